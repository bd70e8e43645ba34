#pragma once

#include "pluginoffers.h"

#include <QObject>

// The plug-in object of the Dusmar main laser: offers its one extension descriptor. It keeps
// no state.
class DusmarLib : public QObject, public PluginOffers::OfferingPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID MarvoPluginInterface_iid)
    Q_INTERFACES(MarvoPluginInterface)

public:
    explicit DusmarLib(QObject* parent = nullptr);
    ~DusmarLib() override;
};
