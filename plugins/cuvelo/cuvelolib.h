#pragma once

#include "pluginoffers.h"

#include <QObject>

// The plug-in object of the Cuvelo UV accessory: offers its one extension descriptor. It keeps no state.
class CuveloLib : public QObject, public PluginOffers::OfferingPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID MarvoPluginInterface_iid)
    Q_INTERFACES(MarvoPluginInterface)

public:
    explicit CuveloLib(QObject* parent = nullptr);
    ~CuveloLib() override;
};
