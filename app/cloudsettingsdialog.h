#pragma once

#include <QDialog>

class QAbstractButton;

namespace Ui {
class CloudSettingsDialog;
}

// Lets the user allow or forbid the transfer of device log data to the maker's cloud. Every
// click on either choice is reported at once by sigCloudSettingsChanged; the dialog stores
// nothing itself.
class CloudSettingsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CloudSettingsDialog(bool enabled, QWidget* parent = nullptr);
    ~CloudSettingsDialog() override;

signals:
    void sigCloudSettingsChanged(bool enabled);

public slots:
    void cloudEnableDisableChanged(QAbstractButton* button);

private:
    Ui::CloudSettingsDialog* ui;
};
