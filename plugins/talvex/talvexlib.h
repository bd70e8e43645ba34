#pragma once

#include "marvoplugininterface.h"

#include <QObject>

// The plug-in object of the Talvex main-laser plug-in: lists its three extension descriptors
// (main laser, pulse picker, Main-Booster), creates an extension by identifier and gives its
// release notes. It keeps no state: every answer is built anew.
class TalvexLib : public QObject, public MarvoPluginInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID MarvoPluginInterface_iid)
    Q_INTERFACES(MarvoPluginInterface)

public:
    explicit TalvexLib(QObject* parent = nullptr);
    ~TalvexLib() override;

    QList<DHExtensionId> extensionIds() override;
    DHExtension* createExtension(QString id, MarvoMainWindow* mainWindow, MainControlPanel* controlPanel,
                                 KVHandler* handler, KVController* controller, DeviceHandler* deviceHandler,
                                 DHDataItem* dataItem, QObject* parent) override;
    QString releaseNotes() override;

    // The descriptors of the pulse-picker and Main-Booster extensions.
    static DHExtensionId pulsePickerExtensionId();
    static DHExtensionId mainBoosterExtensionId();
};
