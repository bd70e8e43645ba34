#pragma once

#include "pluginoffers.h"

#include <QObject>

// The plug-in object of the Talvex G3 laser: offers its one extension descriptor. It keeps no
// state.
class TalvexG3Lib : public QObject, public PluginOffers::OfferingPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID MarvoPluginInterface_iid)
    Q_INTERFACES(MarvoPluginInterface)

public:
    explicit TalvexG3Lib(QObject* parent = nullptr);
    ~TalvexG3Lib() override;
};
