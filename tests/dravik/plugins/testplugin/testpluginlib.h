#pragma once

#include "marvoplugininterface.h"

#include <QObject>

// A small product plug-in for the catalogue tests. Built twice (variants 1 and 2) with the same
// descriptors, so a test can see which file won; variant 1 offers one descriptor more.
class TestPluginLib : public QObject, public MarvoPluginInterface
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
