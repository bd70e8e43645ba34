#pragma once

#include "pluginoffers.h"

#include <QObject>

// The plug-in object of the Feyro modules: offers the multi descriptor (with the module
// descriptor as its child) and the module descriptor. It keeps no state.
class FeyroLib : public QObject, public PluginOffers::OfferingPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID MarvoPluginInterface_iid)
    Q_INTERFACES(MarvoPluginInterface)

public:
    explicit FeyroLib(QObject* parent = nullptr);
    ~FeyroLib() override;

    // The multi descriptor, with the module descriptor as its only child.
    static DHExtensionId multiExtensionId();
};
