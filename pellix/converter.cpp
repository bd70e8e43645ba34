#include "converter.h"

namespace {

const char* const kUnitTexts[4] = {"W", "mW", "uW", "nW"};

// Display type by input unit. For W and mW a value belongs to row r when it is at least the
// bound of row r (tested from row 0 down); anything below the last bound is type 11.
const double kLowerBoundsW[11] = {100.0,      10.0,       1.0,        0.1,
                                  0.01,       0.001,      0.0001,     0.00001,
                                  0.000001,   0.0000001,  0.00000001};
const double kLowerBoundsMW[11] = {100000.0, 10000.0, 1000.0, 100.0, 10.0, 1.0,
                                   0.1,      0.01,    0.001,  0.0001, 0.00001};

// For uW and nW the rows above the input unit switch only above the .9 values; from the input
// unit downwards the bounds are again "at least" bounds.
struct Bound
{
    double value;
    bool strict; // true: value > bound, false: value >= bound
};

const Bound kBoundsUW[11] = {{99999999.9, true}, {9999999.9, true}, {999999.9, true},
                             {99999.9, true},    {9999.9, true},    {999.9, true},
                             {100.0, false},     {10.0, false},     {1.0, false},
                             {0.1, false},       {0.01, false}};
const Bound kBoundsNW[11] = {{99999999999.9, true}, {9999999999.9, true}, {999999999.9, true},
                             {99999999.9, true},    {9999999.9, true},    {999999.9, true},
                             {99999.9, true},       {9999.9, true},       {999.9, true},
                             {100.0, false},        {10.0, false}};

// 1000 ^ (display unit - input unit), indexed by the difference + 3.
const double kFactors[7] = {0.000000001, 0.000001, 0.001, 1.0, 1000.0, 1000000.0, 1000000000.0};

int displayType(int inputUnit, double value)
{
    for (int row = 0; row < 11; ++row) {
        switch (inputUnit) {
        case 0:
            if (value >= kLowerBoundsW[row])
                return row;
            break;
        case 1:
            if (value >= kLowerBoundsMW[row])
                return row;
            break;
        default: {
            const Bound& b = inputUnit == 2 ? kBoundsUW[row] : kBoundsNW[row];
            if (b.strict ? value > b.value : value >= b.value)
                return row;
            break;
        }
        }
    }
    return 11; // zero, negative and very small values (and NaN)
}

} // namespace

Converter::pwrType Converter::getPowerType(pwrType type, double value, double& factor,
                                           int& decimals, QString& unit)
{
    const int t = static_cast<int>(type);
    if (t < 0 || t > 11)
        return W_1;
    const int inputUnit = t / 3;
    const int display = displayType(inputUnit, value);
    const int displayUnit = display / 3;
    factor = kFactors[displayUnit - inputUnit + 3];
    decimals = display % 3 + 1;
    unit = QString::fromLatin1(kUnitTexts[displayUnit]);
    return static_cast<pwrType>(display);
}

int Converter::getPowerTypePrecision(pwrType type)
{
    const int t = static_cast<int>(type);
    if (t < 0 || t > 11)
        return 1;
    return t % 3 + 1;
}

QString Converter::getPowerTypeStr(pwrType type, QString text)
{
    const int t = static_cast<int>(type);
    const int unitIndex = (t < 0 || t > 11) ? 0 : t / 3;
    return text + QString::fromLatin1(kUnitTexts[unitIndex]);
}

namespace {

// Registered when the library is loaded, so the type can travel in queued connections under
// both its short and its qualified name.
struct PowerTypeRegistration
{
    PowerTypeRegistration()
    {
        qRegisterMetaType<Converter::pwrType>("pwrType");
        qRegisterMetaType<Converter::pwrType>("Converter::pwrType");
    }
};

const PowerTypeRegistration powerTypeRegistration;

} // namespace
