/*
 * Implements the device-log tool extension. The constructor builds a hidden, window-modal dialog
 * with a help text and a DeviceLogStatus form over the device handler's tree, and a QAction that
 * opens it. Each main-loop pass enables the action only while some device reports a fast, slow,
 * main or text log, and the first pass marks the extension ready. The dialog and the action are
 * held through QPointer, so either one reads as null once Qt has deleted it.
 */
#include "tooldevicelogext.h"

#include "devicedata.h"
#include "devicehandler.h"
#include "devicehandlerdata.h"
#include "devicelogstatus.h"
#include "kvdevice.h"
#include "marvomainwindow.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

ToolDeviceLogExt::ToolDeviceLogExt(MarvoMainWindow* mainWindow, MainControlPanel* controlPanel, KVHandler* handler,
                                   KVController* controller, DeviceHandler* deviceHandler, DHDataItem* dataItem,
                                   QObject* parent)
    : DHExtension(mainWindow, controlPanel, handler, controller, deviceHandler, dataItem, parent)
{
    // Parented to the main window, so the dialog is also deleted with the main window; the
    // QPointer then turns null.
    logDialog = new QDialog(mainWindow);
    logDialog->setWindowTitle(tr("Log downloading"));
    // Window-modal: while the dialog is open it blocks input only to the main window.
    logDialog->setWindowModality(Qt::WindowModal);
    logDialog->setWindowFlags(logDialog->windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto* help = new QLabel(
        tr("To download and save log, simply Right click on the log percentage and select Save Log. If the "
           "percentage is not 100%,\r\nthe log will be collected before saving. It's possible to start more than "
           "one download at a time.\r\n\r\nPlease note! - The system or module will be unavailable, until the "
           "download completes.\r\n"));
    // Created without a parent; setLayout below makes the dialog its parent.
    auto* form = new DeviceLogStatus(deviceHandler, nullptr);
    auto* layout = new QVBoxLayout;
    layout->addWidget(help);
    layout->addWidget(form);
    logDialog->setLayout(layout);
    logDialog->hide();

    toolAction = new QAction(QStringLiteral("Log Download"), this);
    // A string-based connection, checked only at run time.
    connect(toolAction, SIGNAL(triggered()), this, SLOT(invokeTool()));
}

ToolDeviceLogExt::~ToolDeviceLogExt()
{
    // Deleting a null QPointer does nothing, so an action that was already deleted elsewhere is
    // skipped.
    delete toolAction.data();
    // The dialog is deleted later from the event loop rather than here.
    if (logDialog)
        logDialog->deleteLater();
}

DHExtensionId ToolDeviceLogExt::buildExtensionId()
{
    DHExtensionId id;
    id.type = Tool;
    id.name = QStringLiteral("Tool Device Log");
    id.title = QStringLiteral("Tool for retreiving and saving device logs");
    id.libraryFile = QStringLiteral("ToolsPlugin.dll");
    id.version = QStringLiteral("1.3.2.1700");
    return id;
}

QDialog* ToolDeviceLogExt::dialog() const
{
    return logDialog.data();
}

QAction* ToolDeviceLogExt::extToolAction()
{
    return toolAction;
}

void ToolDeviceLogExt::extItemCurrent(tChains chain, DHDataItem* sourceItem, DHDataItem::ExtCurrentFlags& flags)
{
    // This extension has no data item of its own, so changes of the current item need no action.
    Q_UNUSED(chain) Q_UNUSED(sourceItem) Q_UNUSED(flags)
}

bool ToolDeviceLogExt::anyDeviceHasLog() const
{
    if (!extDeviceHandler || !extDeviceHandler->deviceHandlerData())
        return false;
    const QList<DeviceData*> items = extDeviceHandler->deviceHandlerData()->dataGetAllDeviceData();
    for (DeviceData* item : items) {
        // Null entries and entries without a KV device are skipped rather than counted.
        const KVDevice* device = item ? item->deviceKVDevice() : nullptr;
        if (!device)
            continue;
        if (device->deviceHasFastLog() || device->deviceHasSlowLog() || device->deviceHasMainLog()
            || device->deviceHasTextLog())
            return true;
    }
    return false;
}

void ToolDeviceLogExt::extMainLoop()
{
    if (toolAction)
        toolAction->setEnabled(anyDeviceHasLog());
    // Ready is set only once, so the signal is emitted only on the first pass.
    if (!extReady) {
        extReady = true;
        emit sigExtReadyChanged(true);
    }
}

void ToolDeviceLogExt::invokeTool()
{
    if (!logDialog)
        return;
    logDialog->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // show, not exec: the call returns at once while the dialog stays open.
    logDialog->show();
}
