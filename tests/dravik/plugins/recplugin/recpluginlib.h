#pragma once

#include "marvoplugininterface.h"

#include <QObject>

// A product plug-in for the device handler tests whose extensions record what happens to them.
// Its descriptors cover every kind the start-up sequence attaches: main boards of both levels
// with a secondary, two device descriptors that accept the same module (the smaller identifier
// must win), an accessory with a device secondary, a port extension, a multi-module system and
// a tool.
class RecPluginLib : public QObject, public MarvoPluginInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID MarvoPluginInterface_iid)
    Q_INTERFACES(MarvoPluginInterface)

public:
    QList<DHExtensionId> extensionIds() override;
    DHExtension* createExtension(QString id, MarvoMainWindow* mainWindow, MainControlPanel* controlPanel,
                                 KVHandler* handler, KVController* controller, DeviceHandler* deviceHandler,
                                 DHDataItem* dataItem, QObject* parent) override;
    QString releaseNotes() override;
};
