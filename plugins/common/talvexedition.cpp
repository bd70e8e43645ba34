/*
 * Defines the Talvex edition: a single constant object that plugs the Talvex descriptor, view,
 * synchroniser, icons and texts into the common main-laser code.
 */
#include "talvexedition.h"

#include "talvexext.h"
#include "talvexextsynchronizer.h"
#include "talvexview.h"

const TalvexEdition& TalvexEdition::talvex()
{
    // A function-local static, built once by the lambda on first call; every other field keeps its
    // default from the struct.
    static const TalvexEdition edition = [] {
        TalvexEdition e;
        e.descriptor = &TalvexExt::buildExtensionId;
        e.newView = [](QWidget* parent) -> TalvexView* { return new TalvexView(parent); };
        e.newSynchronizer = [](const QString& name) { return new TalvexExtSynchronizer(name, nullptr); };
        e.icon16 = QStringLiteral(":/Talvex/images/Talvex_16.png");
        e.icon32 = QStringLiteral(":/Talvex/images/Talvex_32.png");
        e.tinyHeader = QStringLiteral("Talvex\n");
        e.emptyUserText = QStringLiteral("TALVEX");
        return e;
    }();
    return edition;
}
