/*
 * Registers the program's resource file once, using a function-local static initialised on the
 * first call.
 */
#include "applicationresources.h"

#include <QtGlobal>

void initApplicationResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(application);
        return true;
    }();
    Q_UNUSED(registered)
}
