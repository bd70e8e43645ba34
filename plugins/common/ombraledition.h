#pragma once

#include "dhextensionid.h"

#include <QString>

class OmbralView;
class QWidget;

// What one Main-Booster product changes in the common Main-Booster extension (OmbralExt) and
// its view (OmbralView): its descriptor, names, texts, units and the few behaviours in which
// the products differ. One constant object per product.
struct OmbralEdition
{
    // The product's extension descriptor; its identifier names the settings group.
    DHExtensionId (*descriptor)() = nullptr;
    OmbralView* (*newView)(QWidget* parent) = nullptr;

    QString icon16;
    QString icon32;
    QString tinyHeader;
    // Shown (and kept) when the module's user text is empty.
    QString emptyUserText;
    // Unit of the power slider and of the output power in the status column.
    QString powerUnit = QStringLiteral("mW");
    // Current set point, limits and readback in whole milliamperes (otherwise in tenths).
    bool wholeMilliamperes = false;
    // The setup bits are read as 16 bits, of which the low three give the mode; modes 4-7
    // select nothing (otherwise the low byte's two low bits give the mode).
    bool threeModeBits = false;
    // The NIM trigger delay slider is offered.
    bool nimDelayShown = false;
    // An empty module list (register 0x79) fails the start-up like a failed read; otherwise it
    // is a list of no modules.
    bool emptyModuleListFails = false;
    // Translation context of the status texts.
    const char* context = "OmbralExt";

    QString identifier() const { return descriptor().extensionId(1); }

    // The Talvex Main-Booster (system type 1).
    static const OmbralEdition& talvex();
};
