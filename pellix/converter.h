#pragma once

#include "pellix_global.h"

#include <QtCore/QMetaType>
#include <QtCore/QObject>
#include <QtCore/QString>

// Helpers for optical power values, which travel as a number plus a power type: the unit
// (W, mW, uW, nW) and the count of decimals to show. No instances, no state.
class PELLIX_EXPORT Converter
{
    Q_GADGET

public:
    // value = 3 x unit index (W 0, mW 1, uW 2, nW 3) + decimals - 1
    enum pwrType {
        W_1 = 0,
        W_2 = 1,
        W_3 = 2,
        mW_1 = 3,
        mW_2 = 4,
        mW_3 = 5,
        uW_1 = 6,
        uW_2 = 7,
        uW_3 = 8,
        nW_1 = 9,
        nW_2 = 10,
        nW_3 = 11
    };
    Q_ENUM(pwrType)

    // Base unit of a power field; stored by its users, never interpreted.
    enum ePwrType { Watt = 0, MilliWatt = 1, MicroWatt = 2, NanoWatt = 3 };
    Q_ENUM(ePwrType)

    Converter() = delete;

    // Picks the unit that shows value (given in the unit of type) with at most three integer
    // digits. Writes the factor from the input unit to the display unit, the display decimals
    // and the unit text, and returns the display type. A type above 11 returns 0 and writes
    // nothing.
    static pwrType getPowerType(pwrType type, double value, double& factor, int& decimals,
                                QString& unit);
    static int getPowerTypePrecision(pwrType type);
    // text followed directly by the unit text of type.
    static QString getPowerTypeStr(pwrType type, QString text);
};

Q_DECLARE_METATYPE(Converter::pwrType)
