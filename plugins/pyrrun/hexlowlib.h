#pragma once

#include "pluginoffers.h"

#include <QObject>

// The plug-in object of the Pyrrun Main-Booster: offers its one extension descriptor. It keeps
// no state.
class HexlowLib : public QObject, public PluginOffers::OfferingPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID MarvoPluginInterface_iid)
    Q_INTERFACES(MarvoPluginInterface)

public:
    explicit HexlowLib(QObject* parent = nullptr);
    ~HexlowLib() override;
};
