#pragma once

#include <QDialog>

namespace Ui {
class AboutDialog;
}

// The about box: logo, program name and version, build date and time, rights notice, the
// end-user licence text and a link to the maker's web site.
class AboutDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AboutDialog(QWidget* parent = nullptr);
    ~AboutDialog() override;

    // The licence resource's bytes as text: UTF-8, up to the first NUL byte.
    static QString licenceText(const QByteArray& bytes);

private slots:
    void on_buttonBox_accepted();

private:
    Ui::AboutDialog* ui;
};
