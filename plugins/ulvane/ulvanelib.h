#pragma once

#include "pluginoffers.h"

#include <QObject>

// The plug-in object of the Ulvane XP pulsed laser: offers its one extension descriptor. It keeps
// no state.
class UlvaneLib : public QObject, public PluginOffers::OfferingPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID MarvoPluginInterface_iid)
    Q_INTERFACES(MarvoPluginInterface)

public:
    explicit UlvaneLib(QObject* parent = nullptr);
    ~UlvaneLib() override;
};
