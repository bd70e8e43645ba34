#pragma once

#include "pluginoffers.h"

#include <QObject>

// The plug-in object of the Nuvro modules (module type 0x33, and 0x36 for the Tivmo edition):
// offers the multi descriptor (with the module descriptor as its child) and the module
// descriptor. It keeps no state.
class NuvroLib : public QObject, public PluginOffers::OfferingPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID MarvoPluginInterface_iid)
    Q_INTERFACES(MarvoPluginInterface)

public:
    explicit NuvroLib(QObject* parent = nullptr);
    ~NuvroLib() override;

    // The multi descriptor, with the module descriptor as its only child.
    static DHExtensionId multiExtensionId();
};
