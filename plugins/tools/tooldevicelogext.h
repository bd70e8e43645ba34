#pragma once

#include "dhextension.h"

#include <QPointer>

class DeviceLogStatus;
class QAction;
class QDialog;

// The device-log tool: the Tools-menu entry "Log Download", enabled while any device on the
// open ports holds a fast, slow, main or text log, and its window "Log downloading" with the
// device-log form. Created once by the device handler, without a data item. GUI thread only.
class ToolDeviceLogExt : public DHExtension
{
    Q_OBJECT

public:
    ToolDeviceLogExt(MarvoMainWindow* mainWindow, MainControlPanel* controlPanel, KVHandler* handler,
                     KVController* controller, DeviceHandler* deviceHandler, DHDataItem* dataItem,
                     QObject* parent = nullptr);
    ~ToolDeviceLogExt() override;

    static DHExtensionId buildExtensionId();

    DHExtensionId extGetExtensionId() override { return buildExtensionId(); }
    QAction* extToolAction() override;
    void extItemCurrent(tChains chain, DHDataItem* sourceItem, DHDataItem::ExtCurrentFlags& flags) override;

    QDialog* dialog() const;

public slots:
    void extMainLoop() override;
    void invokeTool();

private:
    bool anyDeviceHasLog() const;

    QPointer<QAction> toolAction;
    QPointer<QDialog> logDialog;
};
