#pragma once

#include "pluginoffers.h"

#include <QObject>

// The plug-in object of the Larvox benchtop amplifier: offers its one extension descriptor. It
// keeps no state.
class LarvoxAMPLib : public QObject, public PluginOffers::OfferingPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID MarvoPluginInterface_iid)
    Q_INTERFACES(MarvoPluginInterface)

public:
    explicit LarvoxAMPLib(QObject* parent = nullptr);
    ~LarvoxAMPLib() override;
};
