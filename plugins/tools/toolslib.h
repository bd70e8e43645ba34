#pragma once

#include "pluginoffers.h"

#include <QObject>

// The plug-in object of the tools plug-in: offers the device-log tool. It keeps no state.
class ToolsLib : public QObject, public PluginOffers::OfferingPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID MarvoPluginInterface_iid)
    Q_INTERFACES(MarvoPluginInterface)

public:
    explicit ToolsLib(QObject* parent = nullptr);
    ~ToolsLib() override;
};
