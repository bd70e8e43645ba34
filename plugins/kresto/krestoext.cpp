/*
 * Builds the Kresto main-laser extension out of the shared main-laser code by filling one
 * TalvexEdition with its descriptor, the factories for its view and synchronizer, icons, header,
 * default user text and feature switches. The extension and view constructors both pass that same
 * edition to their bases. The edition's factories create the view and the synchronizer, so the one
 * edition ties extension, view and synchronizer together.
 */
#include "krestoext.h"

#include "talvexedition.h"
#include "talvexextkit.h"

KrestoExt::KrestoExt(MarvoMainWindow* mainWindow, MainControlPanel* controlPanel, KVHandler* handler,
                     KVController* controller, DeviceHandler* deviceHandler, DHDataItem* item, QObject* parent)
    : MainLaserExt(edition(), mainWindow, controlPanel, handler, controller, deviceHandler, item, parent)
{
}

DHExtensionId KrestoExt::buildExtensionId()
{
    return TalvexExtKit::descriptor(MainboardDevice1Primary, QStringLiteral("Vantor Kresto Extension"), 0x0077, 0,
                                    QStringLiteral("KrestoPlugin.dll"), QStringLiteral("1.3.3.1700"));
}

const TalvexEdition& KrestoExt::edition()
{
    // Built once, on the first call, and kept for the life of the program. C++11 makes this
    // function-local static initialisation thread-safe, so the extension and view constructors
    // always share one edition.
    static const TalvexEdition edition = [] {
        TalvexEdition e;
        e.descriptor = &KrestoExt::buildExtensionId;
        e.newView = [](QWidget* parent) -> TalvexView* { return new KrestoView(parent); };
        e.newSynchronizer = [](const QString& name) -> TalvexExtSynchronizer* {
            return new KrestoExtSynchronizer(name);
        };
        e.icon16 = QStringLiteral(":/Kresto/images/Vantor_Kresto_16.png");
        e.icon32 = QStringLiteral(":/Kresto/images/Vantor_Kresto_32.png");
        e.tinyHeader = QStringLiteral("Vantor\nKresto");
        e.emptyUserText = QStringLiteral("KRESTO");
        e.context = "KrestoExt";
        e.frontPanel = false;
        e.boosterRepRates = false;
        e.mainBoardRunTime = true;
        e.dividerMin = 1;
        e.plainPowerlockAndExtern = true;
        return e;
    }();
    return edition;
}

KrestoView::KrestoView(QWidget* parent)
    : TalvexView(KrestoExt::edition(), parent)
{
}

KrestoExtSynchronizer::KrestoExtSynchronizer(const QString& name, QObject* parent)
    : TalvexExtSynchronizer(name, parent)
{
}
