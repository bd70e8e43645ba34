#pragma once

#include "pluginoffers.h"

#include <QObject>

// The plug-in object of the Brannic triggered pulsed laser: offers its one extension
// descriptor. It keeps no state.
class BrannicLib : public QObject, public PluginOffers::OfferingPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID MarvoPluginInterface_iid)
    Q_INTERFACES(MarvoPluginInterface)

public:
    explicit BrannicLib(QObject* parent = nullptr);
    ~BrannicLib() override;
};
