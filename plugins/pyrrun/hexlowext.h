#pragma once

#include "ombralext.h"
#include "ombralview.h"

struct OmbralEdition;

// The Pyrrun Main-Booster (module type 0x78, system type 0): the common Main-Booster extension
// with the Pyrrun edition (power in lm, current in whole mA, three mode bits, NIM delay shown).
class HexlowExt : public OmbralExt
{
    Q_OBJECT

public:
    HexlowExt(MarvoMainWindow* mainWindow, MainControlPanel* controlPanel, KVHandler* handler,
              KVController* controller, DeviceHandler* deviceHandler, DHDataItem* item, QObject* parent);

    // "Vantor Pyrrun Main-Booster Extension" for module type 0x78, system type 0.
    static DHExtensionId buildExtensionId();
    static const OmbralEdition& edition();
};

// The Pyrrun control panel: the common Main-Booster view with the Pyrrun header and units.
class HexlowView : public OmbralView
{
    Q_OBJECT

public:
    explicit HexlowView(QWidget* parent = nullptr);
};
