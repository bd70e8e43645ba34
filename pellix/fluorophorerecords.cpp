/*
 * Registers the four fluorophore record types with Qt's meta-type system; a function-local static
 * runs the registration only once, however often this is called.
 */
#include "fluorophorerecords.h"

void tFluorophoreDetails::registerMetaTypes()
{
    static const bool registered = [] {
        qRegisterMetaType<tFluorophoreDetails>("tFluorophoreDetails");
        qRegisterMetaType<tFluorophoreData>("tFluorophoreData");
        qRegisterMetaType<tFluorophoreDetailsList>("tFluorophoreDetailsList");
        qRegisterMetaType<tFluorophoreDataList>("tFluorophoreDataList");
        return true;
    }();
    Q_UNUSED(registered)
}
