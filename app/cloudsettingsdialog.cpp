/*
 * Opens with the radio button that matches the current setting checked. Each click in the button
 * group is forwarded as sigCloudSettingsChanged, which is true only for the enable button.
 */
#include "cloudsettingsdialog.h"
#include "ui_cloudsettingsdialog.h"

#include "applicationresources.h"

#include <QButtonGroup>

CloudSettingsDialog::CloudSettingsDialog(bool enabled, QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::CloudSettingsDialog)
{
    initApplicationResources();
    ui->setupUi(this);

    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // Fixed at the form's preferred size, so the user cannot resize the dialog.
    setFixedSize(sizeHint());

    if (enabled)
        ui->radioEnable->setChecked(true);
    else
        ui->radioDisable->setChecked(true);

    connect(ui->radioGroup, QOverload<QAbstractButton*>::of(&QButtonGroup::buttonClicked), this,
            &CloudSettingsDialog::cloudEnableDisableChanged);
}

CloudSettingsDialog::~CloudSettingsDialog()
{
    delete ui;
}

void CloudSettingsDialog::cloudEnableDisableChanged(QAbstractButton* button)
{
    emit sigCloudSettingsChanged(button == ui->radioEnable);
}
