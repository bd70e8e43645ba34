#pragma once

#include "marvoplugininterface.h"

#include <QObject>

// The plug-in object of the tools plug-in: offers the device-log tool. It keeps no state.
class ToolsLib : public QObject, public MarvoPluginInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID MarvoPluginInterface_iid)
    Q_INTERFACES(MarvoPluginInterface)

public:
    explicit ToolsLib(QObject* parent = nullptr);
    ~ToolsLib() override;

    QList<DHExtensionId> extensionIds() override;
    DHExtension* createExtension(QString id, MarvoMainWindow* mainWindow, MainControlPanel* controlPanel,
                                 KVHandler* handler, KVController* controller, DeviceHandler* deviceHandler,
                                 DHDataItem* dataItem, QObject* parent) override;
    QString releaseNotes() override;
};
