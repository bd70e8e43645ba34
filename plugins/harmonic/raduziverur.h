#pragma once

#include "pluginoffers.h"

#include <QObject>

// The plug-in object of the harmonic-generator modules: offers the SHG, SHG-Zephra, THGi and
// THG (also FHG) extension descriptors. It keeps no state.
class RaduziveRur : public QObject, public PluginOffers::OfferingPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID MarvoPluginInterface_iid)
    Q_INTERFACES(MarvoPluginInterface)

public:
    explicit RaduziveRur(QObject* parent = nullptr);
    ~RaduziveRur() override;
};
