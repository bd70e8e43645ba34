#pragma once

#include "dhextensionid.h"
#include "talvexstatustexts.h"

#include <QString>
#include <QtGlobal>

class QWidget;
class TalvexExtSynchronizer;
class TalvexView;
struct TalvexEdition;

// What one main-laser product changes in the common main-laser extension (TalvexExt), its view
// (TalvexView) and its synchroniser: the product's descriptor, names, texts and the few
// behaviours in which the products differ. One constant object per product; the common code
// reads it and never branches on a product name.
struct TalvexEdition
{
    // The product's extension descriptor; its identifier names the settings groups.
    DHExtensionId (*descriptor)() = nullptr;
    // Builders of the product's view and synchroniser classes.
    TalvexView* (*newView)(QWidget* parent) = nullptr;
    TalvexExtSynchronizer* (*newSynchronizer)(const QString& name) = nullptr;

    QString icon16;
    QString icon32;
    // The two-line header of the view.
    QString tinyHeader;
    // Shown (and kept) when the device's user text is empty.
    QString emptyUserText;
    // Translation context of the status texts.
    const char* context = "TalvexExt";
    // The product's interlock and error texts.
    const TalvexStatusTexts::ProductTable* statusTable = &TalvexStatusTexts::mainLaserTable();

    // Emission on writes this value plus the number of boosters in the module list.
    quint8 emissionBase = 3;
    // The front panel (module type 0x61) gives the repetition-rate range at start-up; without
    // one the rate sliders stay hidden for good.
    bool frontPanel = true;
    // The booster's actual and standard repetition rates scale the output power; without them
    // the output power is divided by the main board's divider.
    bool boosterRepRates = true;
    // The run time is the main board's register 0x80 (created with the main-board registers);
    // otherwise it is created with the booster registers.
    bool mainBoardRunTime = false;

    // View: the View-page boxes of power monitor, reflection, input monitor and service
    // counter are offered.
    bool measurementBoxes = true;
    // View: the smallest divider of the divider scale.
    int dividerMin = 2;
    // View: the Powerlock panel and its box follow the booster's capability and the box
    // directly (the box's choice is not shared); the Extern page keeps the access it was
    // given when it was added.
    bool plainPowerlockAndExtern = false;

    // The descriptor's identifier (flag byte 1).
    QString identifier() const { return descriptor().extensionId(1); }

    // The Talvex main laser itself.
    static const TalvexEdition& talvex();
};
