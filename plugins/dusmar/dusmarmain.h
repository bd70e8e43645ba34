#pragma once

#include "mainlaserext.h"
#include "talvexextsynchronizer.h"
#include "talvexview.h"

struct TalvexEdition;

// The Dusmar main laser (main board 0x80 with its booster): the common main-laser extension
// with the Dusmar edition (one plus the boosters for emission, run time on the main board,
// the Dusmar interlock texts).
class DusmarMainExt : public MainLaserExt
{
    Q_OBJECT

public:
    DusmarMainExt(MarvoMainWindow* mainWindow, MainControlPanel* controlPanel, KVHandler* handler,
                  KVController* controller, DeviceHandler* deviceHandler, DHDataItem* item, QObject* parent);

    // "Dusmar Main Extension" for module type 0x80.
    static DHExtensionId buildExtensionId();
    static const TalvexEdition& edition();
};

// The Dusmar control panel: the common main-laser view without the View-page boxes of the
// measurements the Dusmar does not offer.
class DusmarMainView : public TalvexView
{
    Q_OBJECT

public:
    explicit DusmarMainView(QWidget* parent = nullptr);
};

// The view options shared by all Dusmar lasers.
class DusmarMainExtSynchronizer : public TalvexExtSynchronizer
{
    Q_OBJECT

public:
    explicit DusmarMainExtSynchronizer(const QString& name, QObject* parent = nullptr);
};
