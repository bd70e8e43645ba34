/*
 * Keeps one progress bar per device: it is created hidden when the bus handler reports a device
 * and deleted when the handler reports the device gone. An upload start zeroes and shows the
 * device's bar, progress reports set its percentage, and the end hides it and shrinks the dialog a
 * moment later. Every change ends in updateVisibility, which hands the whole row table to the
 * shared row helper. The abort button reaches the devices through the handler's controllers.
 */
#include "dialoguploading.h"
#include "ui_dialoguploading.h"

#include "kvcontroller.h"
#include "kvdevice.h"
#include "kvhandler.h"
#include "progressrowsdialog.h"

#include <QDebug>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

DialogUploading::DialogUploading(KVHandler* handler, QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::DialogUploading)
{
    ui->setupUi(this);

    // The rows lie between the message and the button row, in an area that scrolls where they
    // are more than the screen holds.
    m_handler = handler;
    m_rowsLayout = new QVBoxLayout();
    progressRowsInstall(this, ui->verticalLayout, 1, m_rowsLayout);

    // Without a handler no row is ever made, and the abort button returns at once.
    if (m_handler) {
        // Rows follow the devices one event-loop turn behind the upload reports.
        connect(m_handler, SIGNAL(sigDeviceCreated(QString,quint8,quint16,quint8)), this,
                SLOT(onDeviceCreated(QString,quint8,quint16,quint8)), Qt::QueuedConnection);
        connect(m_handler, SIGNAL(sigDeviceRemoved(QString,quint8,quint16,quint8)), this,
                SLOT(onDeviceRemoved(QString,quint8,quint16,quint8)), Qt::QueuedConnection);
        // The upload reports are not queued, unlike the two above.
        connect(m_handler, SIGNAL(sigDeviceUploadStarted(QString,quint8,quint16,quint8)), this,
                SLOT(onDeviceUploadStarted(QString,quint8,quint16,quint8)));
        connect(m_handler, SIGNAL(sigDeviceUploadProgress(QString,quint8,quint16,quint8,int)), this,
                SLOT(onDeviceUploadProgress(QString,quint8,quint16,quint8,int)));
        connect(m_handler, SIGNAL(sigDeviceUploadEnded(QString,quint8,quint16,quint8,DevUplErrorTypes)), this,
                SLOT(onDeviceUploadEnded(QString,quint8,quint16,quint8,DevUplErrorTypes)));
    }

    // A fixed-size tool window without title-bar buttons.
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint);

    setWindowTitle(tr("Firmware uploading"));
    ui->lbProgressMsg->setText(tr("Firmware uploading"));
    ui->butAbortUpload->setText(tr("Abort"));
    ui->butAbortUpload->setVisible(true);
}

DialogUploading::~DialogUploading()
{
    delete ui;
}

// Joins port name and address: port "COM3" with address 5 gives "COM3_5", so the same address on
// two ports gives two rows.
QString DialogUploading::rowKey(const QString& pipename, quint8 deviceId)
{
    return pipename + QLatin1Char('_') + QString::number(deviceId);
}

void DialogUploading::on_butAbortUpload_clicked()
{
    if (!m_handler)
        return;
    // The rows stay as they are: the upload-ended reports that follow hide them.
    const QList<KVController*> controllers = m_handler->ControllerGetAll(false);
    // Each device that each controller lists is asked to finish its upload.
    for (KVController* controller : controllers) {
        const QList<KVDevice*> devices = controller->deviceGetAll(0);
        for (KVDevice* device : devices)
            device->finishUpload();
    }
    updateVisibility();
}

void DialogUploading::doResize()
{
    progressRowsShrink(this);
}

void DialogUploading::onDeviceCreated(QString pipename, quint8 deviceId, quint16 deviceType, quint8 deviceSysType)
{
    const QString key = rowKey(pipename, deviceId);
    // A repeated creation report for the same port and address keeps the existing row.
    if (!m_rows.contains(key)) {
        auto* row = new QProgressBar();
        row->setProperty("flat", true);
        row->setRange(0, 100);
        // The upload-started report resets this value to zero before the bar is shown.
        row->setValue(1);
        row->hide();
        // The bar puts the percentage in place of %p; the last % stays a percent sign.
        row->setFormat(QStringLiteral("%1 / %2 / %3 %p%")
                           .arg(pipename, QString::number(deviceId),
                                KVHandler::GetModuleTypeStr(deviceType, deviceSysType)));
        // With its text centred, a bar reads for example "COM3 / 5 / <type> 42%".
        row->setAlignment(Qt::AlignCenter);
        m_rows.insert(key, row);
        // Rows are appended in the order the devices are reported.
        m_rowsLayout->addWidget(row, 0);
    }
    updateVisibility();
}

void DialogUploading::onDeviceRemoved(QString pipename, quint8 deviceId, quint16 deviceType, quint8 deviceSysType)
{
    Q_UNUSED(deviceType)
    Q_UNUSED(deviceSysType)
    if (QProgressBar* row = m_rows.take(rowKey(pipename, deviceId))) {
        // take() has already dropped the row from the table, so later reports for this device find
        // none; the bar itself is deleted once control returns to the event loop.
        m_rowsLayout->removeWidget(row);
        row->deleteLater();
    }
    updateVisibility();
}

void DialogUploading::onDeviceUploadStarted(QString pipename, quint8 deviceId, quint16 deviceType,
                                            quint8 deviceSysType)
{
    Q_UNUSED(deviceType)
    Q_UNUSED(deviceSysType)
    qDebug("DialogUploading::onDeviceUploadStarted");
    // A report for a device with no row, such as one whose queued creation has not been handled
    // yet, changes nothing but the visibility check.
    if (QProgressBar* row = m_rows.value(rowKey(pipename, deviceId))) {
        row->setValue(0);
        row->show();
    }
    updateVisibility();
}

void DialogUploading::onDeviceUploadProgress(QString pipename, quint8 deviceId, quint16 deviceType,
                                             quint8 deviceSysType, int percent)
{
    Q_UNUSED(deviceType)
    Q_UNUSED(deviceSysType)
    qDebug("DialogUploading::onDeviceUploadProgress");
    // The percentage goes to the bar as given; QProgressBar ignores a value outside its 0 to 100
    // range.
    if (QProgressBar* row = m_rows.value(rowKey(pipename, deviceId)))
        row->setValue(percent);
    updateVisibility();
}

void DialogUploading::onDeviceUploadEnded(QString pipename, quint8 deviceId, quint16 deviceType,
                                          quint8 deviceSysType, DevUplErrorTypes result)
{
    Q_UNUSED(deviceType)
    Q_UNUSED(deviceSysType)
    Q_UNUSED(result) // success and every failure end alike
    qDebug("DialogUploading::onDeviceUploadEnded");
    if (QProgressBar* row = m_rows.value(rowKey(pipename, deviceId))) {
        row->hide();
        // The shrink waits a millisecond so that it runs after the hidden row has left the
        // layout's size; the row stays in the table for a later upload.
        QTimer::singleShot(1, this, &DialogUploading::doResize);
    }
    updateVisibility();
}

void DialogUploading::updateVisibility()
{
    // The whole table goes to the helper, so the dialog's visibility depends on all rows and not
    // only on the one that changed.
    progressRowsUpdateVisibility(this, m_rows);
}
