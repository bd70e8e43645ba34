#pragma once

#include "mainlaserext.h"
#include "talvexextsynchronizer.h"
#include "talvexview.h"

struct TalvexEdition;

// The Kresto main laser (main board 0x77 with its booster, no front panel): the common
// main-laser extension with the Kresto edition (no front-panel reads, output power divided by
// the divider, run time on the main board, the powerlock choice kept per view).
class KrestoExt : public MainLaserExt
{
    Q_OBJECT

public:
    KrestoExt(MarvoMainWindow* mainWindow, MainControlPanel* controlPanel, KVHandler* handler,
              KVController* controller, DeviceHandler* deviceHandler, DHDataItem* item, QObject* parent);

    // "Vantor Kresto Extension" for module type 0x77.
    static DHExtensionId buildExtensionId();
    static const TalvexEdition& edition();
};

// The Kresto control panel: the common main-laser view with the divider scale from 1 and the
// plain powerlock panel and Extern rows.
class KrestoView : public TalvexView
{
    Q_OBJECT

public:
    explicit KrestoView(QWidget* parent = nullptr);
};

// The view options shared by all Kresto lasers (the powerlock panel's choice is not among them).
class KrestoExtSynchronizer : public TalvexExtSynchronizer
{
    Q_OBJECT

public:
    explicit KrestoExtSynchronizer(const QString& name, QObject* parent = nullptr);
};
