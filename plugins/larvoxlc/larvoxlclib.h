#pragma once

#include "pluginoffers.h"

#include <QObject>

// The plug-in object of the Larvox amplifier line card: offers its one extension descriptor. It
// keeps no state.
class LarvoxLCLib : public QObject, public PluginOffers::OfferingPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID MarvoPluginInterface_iid)
    Q_INTERFACES(MarvoPluginInterface)

public:
    explicit LarvoxLCLib(QObject* parent = nullptr);
    ~LarvoxLCLib() override;
};
