/*
 * Adapts the shared main-laser extension to the Dusmar by handing it a single edition record. The
 * extension, its view and its synchronizer all read that same record. edition() builds it once, on
 * the first call, from the descriptor, view and synchronizer factories, icons, texts, status table
 * and feature flags.
 */
#include "dusmarmain.h"

#include "talvexedition.h"
#include "talvexextkit.h"

DusmarMainExt::DusmarMainExt(MarvoMainWindow* mainWindow, MainControlPanel* controlPanel, KVHandler* handler,
                             KVController* controller, DeviceHandler* deviceHandler, DHDataItem* item,
                             QObject* parent)
    : MainLaserExt(edition(), mainWindow, controlPanel, handler, controller, deviceHandler, item, parent)
{
}

DHExtensionId DusmarMainExt::buildExtensionId()
{
    return TalvexExtKit::descriptor(MainboardDevice1Primary, QStringLiteral("Dusmar Main Extension"), 0x0080, 0,
                                    QStringLiteral("DusmarPlugin.dll"), QStringLiteral("1.3.3.1700"));
}

const TalvexEdition& DusmarMainExt::edition()
{
    // A function-local static set by a lambda is initialized exactly once, and thread-safely, so
    // every caller gets the same record.
    static const TalvexEdition edition = [] {
        TalvexEdition e;
        e.descriptor = &DusmarMainExt::buildExtensionId;
        // Factories rather than instances: the shared code builds as many views and synchronizers
        // as it needs.
        e.newView = [](QWidget* parent) -> TalvexView* { return new DusmarMainView(parent); };
        e.newSynchronizer = [](const QString& name) -> TalvexExtSynchronizer* {
            return new DusmarMainExtSynchronizer(name);
        };
        e.icon16 = QStringLiteral(":/dusmarmain/images/main_Dusmar_16.png");
        e.icon32 = QStringLiteral(":/dusmarmain/images/main_Dusmar_32.png");
        e.tinyHeader = QStringLiteral("Vantor\nDusmar");
        e.emptyUserText = QStringLiteral("Dusmar");
        e.context = "DusmarMainExt";
        e.statusTable = &TalvexStatusTexts::dusmarTable();
        e.emissionBase = 1;
        e.mainBoardRunTime = true;
        e.measurementBoxes = false;
        return e;
    }();
    return edition;
}

DusmarMainView::DusmarMainView(QWidget* parent)
    : TalvexView(DusmarMainExt::edition(), parent)
{
}

DusmarMainExtSynchronizer::DusmarMainExtSynchronizer(const QString& name, QObject* parent)
    : TalvexExtSynchronizer(name, parent)
{
}
