#pragma once

#include "pluginoffers.h"

#include <QObject>

// The plug-in object of the Sandrel harmonics gateway: offers the H7X and H5X descriptors and
// creates any of the five variants by identifier. It keeps no state.
class SandrelGWLib : public QObject, public PluginOffers::OfferingPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID MarvoPluginInterface_iid)
    Q_INTERFACES(MarvoPluginInterface)

public:
    explicit SandrelGWLib(QObject* parent = nullptr);
    ~SandrelGWLib() override;
};
