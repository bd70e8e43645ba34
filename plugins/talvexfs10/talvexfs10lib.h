#pragma once

#include "pluginoffers.h"

#include <QObject>

// The FS-10 plug-in's entry point: one extension descriptor (main board 0x0085, system type 0),
// the factory of TalvexFS10Ext and the release notes.
class TalvexFS10Lib : public QObject, public PluginOffers::OfferingPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID MarvoPluginInterface_iid)
    Q_INTERFACES(MarvoPluginInterface)

public:
    explicit TalvexFS10Lib(QObject* parent = nullptr);
    ~TalvexFS10Lib() override;
};
