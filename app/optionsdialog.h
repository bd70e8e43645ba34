#pragma once

#include <QDialog>

class QAbstractButton;

// Frame for option pages: a page tree beside a page stack, with Ok, Cancel and Apply. The
// buttons only report their clicks; the window's close button and Escape close the dialog.
class OptionsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit OptionsDialog(QWidget* parent = nullptr);

public slots:
    void slotDialogButtonHandler(QAbstractButton* clickButton);
};
