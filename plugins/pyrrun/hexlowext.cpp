/*
 * Supplies the Hexlow extension and view as thin subclasses of OmbralExt and OmbralView. Both are
 * driven by one OmbralEdition built lazily in edition(). Its descriptor points back at
 * buildExtensionId, its newView makes a HexlowView, and both constructors pass it to their bases.
 */
#include "hexlowext.h"

#include "ombraledition.h"
#include "talvexextkit.h"

HexlowExt::HexlowExt(MarvoMainWindow* mainWindow, MainControlPanel* controlPanel, KVHandler* handler,
                     KVController* controller, DeviceHandler* deviceHandler, DHDataItem* item, QObject* parent)
    : OmbralExt(edition(), mainWindow, controlPanel, handler, controller, deviceHandler, item, parent)
{
}

DHExtensionId HexlowExt::buildExtensionId()
{
    return TalvexExtKit::descriptor(MainboardDevice1Primary, QStringLiteral("Vantor Pyrrun Main-Booster Extension"),
                                    0x0078, 0, QStringLiteral("PyrrunPlugin.dll"), QStringLiteral("1.3.3.1700"));
}

const OmbralEdition& HexlowExt::edition()
{
    // A function-local static, built once on the first call. The constructor calls edition() in
    // its base initialiser, so the edition is complete before OmbralExt's constructor runs.
    static const OmbralEdition edition = [] {
        OmbralEdition e;
        e.descriptor = &HexlowExt::buildExtensionId;
        e.newView = [](QWidget* parent) -> OmbralView* { return new HexlowView(parent); };
        e.icon16 = QStringLiteral(":/Pyrrun/images/hexlow_16.png");
        e.icon32 = QStringLiteral(":/Pyrrun/images/hexlow_32.png");
        e.tinyHeader = QStringLiteral("Vantor\nPyrrun");
        e.emptyUserText = QStringLiteral("Vantor Hexlow");
        e.powerUnit = QStringLiteral("lm");
        e.wholeMilliamperes = true;
        e.threeModeBits = true;
        e.nimDelayShown = true;
        e.emptyModuleListFails = true;
        e.context = "HexlowExt";
        return e;
    }();
    return edition;
}

HexlowView::HexlowView(QWidget* parent)
    : OmbralView(HexlowExt::edition(), parent)
{
}
