#include "fluorophoreresources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static bool registerFluorophoreResources()
{
    Q_INIT_RESOURCE(fluorophore);
    return true;
}

void initFluorophoreResources()
{
    static const bool registered = registerFluorophoreResources();
    Q_UNUSED(registered)
}
