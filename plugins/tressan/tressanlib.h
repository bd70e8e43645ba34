#pragma once

#include "pluginoffers.h"

#include <QObject>

// The plug-in object of the Tressan bandpass-filter accessory: offers its one extension
// descriptor. It keeps no state.
class TressanLib : public QObject, public PluginOffers::OfferingPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID MarvoPluginInterface_iid)
    Q_INTERFACES(MarvoPluginInterface)

public:
    explicit TressanLib(QObject* parent = nullptr);
    ~TressanLib() override;
};
