#pragma once

#include "marvoplugininterface.h"

#include <QObject>

// The VU-50 plug-in's entry point: one extension descriptor, the factory of TalvexVU50Ext and
// the release notes.
class TalvexVU50Lib : public QObject, public MarvoPluginInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID MarvoPluginInterface_iid)
    Q_INTERFACES(MarvoPluginInterface)

public:
    virtual QList<DHExtensionId> extensionIds() override;
    virtual DHExtension* createExtension(QString id, MarvoMainWindow* mainWindow, MainControlPanel* controlPanel,
                                         KVHandler* handler, KVController* controller, DeviceHandler* deviceHandler,
                                         DHDataItem* dataItem, QObject* parent) override;
    virtual QString releaseNotes() override;
};
