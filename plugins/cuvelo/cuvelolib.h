#pragma once

#include "marvoplugininterface.h"

#include <QObject>

// The plug-in object of the Cuvelo UV accessory: offers its one extension descriptor. It keeps
// no state.
class CuveloLib : public QObject, public MarvoPluginInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID MarvoPluginInterface_iid)
    Q_INTERFACES(MarvoPluginInterface)

public:
    explicit CuveloLib(QObject* parent = nullptr);
    ~CuveloLib() override;

    QList<DHExtensionId> extensionIds() override;
    DHExtension* createExtension(QString id, MarvoMainWindow* mainWindow, MainControlPanel* controlPanel,
                                 KVHandler* handler, KVController* controller, DeviceHandler* deviceHandler,
                                 DHDataItem* dataItem, QObject* parent) override;
    QString releaseNotes() override;
};
