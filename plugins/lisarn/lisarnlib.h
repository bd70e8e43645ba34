#pragma once

#include "marvoplugininterface.h"

#include <QObject>

// The plug-in object of the tunable-filter product: one extension, for the optical filter
// module (module type 0x0099).
class LisarnLib : public QObject, public MarvoPluginInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID MarvoPluginInterface_iid)
    Q_INTERFACES(MarvoPluginInterface)

public:
    ~LisarnLib() override;

    QList<DHExtensionId> extensionIds() override;
    DHExtension* createExtension(QString extensionId, MarvoMainWindow* mainWindow, MainControlPanel* controlPanel,
                                 KVHandler* handler, KVController* controller, DeviceHandler* deviceHandler,
                                 DHDataItem* item, QObject* parent) override;
    QString releaseNotes() override;
};
