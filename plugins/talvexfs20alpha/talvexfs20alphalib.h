#pragma once

#include "pluginoffers.h"

#include <QObject>

// The plug-in object of the RI-20 Alpha laser: offers its one extension descriptor (main board
// 0x8B, system type 2), creates TalvexFS20AlphaExt and hands out the release notes. It keeps
// no state.
class TalvexFS20AlphaLib : public QObject, public PluginOffers::OfferingPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID MarvoPluginInterface_iid)
    Q_INTERFACES(MarvoPluginInterface)

public:
    explicit TalvexFS20AlphaLib(QObject* parent = nullptr);
    ~TalvexFS20AlphaLib() override;
};
