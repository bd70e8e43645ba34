#pragma once

#include "pluginoffers.h"

#include <QObject>

// The plug-in object of the Nembril laser (three models): offers its one extension
// descriptor. It keeps no state.
class NembrilLib : public QObject, public PluginOffers::OfferingPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID MarvoPluginInterface_iid)
    Q_INTERFACES(MarvoPluginInterface)

public:
    explicit NembrilLib(QObject* parent = nullptr);
    ~NembrilLib() override;
};
