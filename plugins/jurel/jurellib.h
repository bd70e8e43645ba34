#pragma once

#include "pluginoffers.h"

#include <QObject>

// The plug-in object of the Jurel line-card module: offers its one extension descriptor (all
// five system kinds). It keeps no state.
class JurelLib : public QObject, public PluginOffers::OfferingPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID MarvoPluginInterface_iid)
    Q_INTERFACES(MarvoPluginInterface)

public:
    explicit JurelLib(QObject* parent = nullptr);
    ~JurelLib() override;
};
