/*
 * Builds the constant Talvex edition of OmbralEdition.
 */
#include "ombraledition.h"

#include "ombralext.h"
#include "ombralview.h"

const OmbralEdition& OmbralEdition::talvex()
{
    // Built once on the first call and shared afterwards. Fields not set keep the struct's
    // defaults: mW, tenths, two mode bits, no NIM slider.
    static const OmbralEdition edition = [] {
        OmbralEdition e;
        e.descriptor = &OmbralExt::buildExtensionId;
        e.newView = [](QWidget* parent) -> OmbralView* { return new OmbralView(parent); };
        e.icon16 = QStringLiteral(":/Ombral/images/Ombral_16.png");
        e.icon32 = QStringLiteral(":/Ombral/images/Ombral_32.png");
        e.tinyHeader = QStringLiteral("Talvex\n");
        e.emptyUserText = QStringLiteral("Talvex");
        return e;
    }();
    return edition;
}
