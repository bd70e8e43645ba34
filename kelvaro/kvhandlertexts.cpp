// KVHandler: status texts of the bus enumerations and the module type names.

#include "kvhandler.h"

#include <QCoreApplication>

#include <algorithm>
#include <iterator>

namespace {

// Context for every runtime lookup. It matches the first argument of each QT_TRANSLATE_NOOP below,
// so the marked strings are found in the translation catalog.
const char* const kContext = "KVHandler";

// Translates a marked text at call time. The tables hold only source strings, so a language change
// takes effect on the next call.
QString trHandler(const char* text)
{
    return QCoreApplication::translate(kContext, text);
}

// Register status texts stay untranslated: they end up in diagnostics and in messages built
// around a register number ("Error reading reg. 0x32 - ...").
const char* const kGetStatusTexts[] = {
    "Register read was successfull",
    "Register read was busy",
    "Register read was nacked",
    "Register read had CRC error",
    "Register read had timeout",
    "Register read had communication error",
    "Register read port closed",
    "Register read port not found",
    "Register read emergency timeout",
};

// Indexed by the RegSetStatusTypes value cast to int, so the row order must follow that enum. It
// has nine rows, like the read table.
const char* const kSetStatusTexts[] = {
    "Register set was successfull",
    "Register set was busy",
    "Register set was nacked",
    "Register set had CRC error",
    "Register set had timeout",
    "Register set had communication error",
    "Register set port closed",
    "Register set port not found",
    "Register set emergency timeout",
};

// Fallback for status values beyond the tables, e.g. a status value of 9 or more.
const char* const kUndefinedStatus = "Undefined status!!";
// Fallback for unknown mode, error and upload-error values. Like the status texts, it is not
// translated.
const char* const kUnknownValue = "????";

// Indexed by the DevModes value. Values 1 and 2 both give Analyze, and 12 or more give the unknown
// marker.
const char* const kModeTexts[] = {
    QT_TRANSLATE_NOOP("KVHandler", "Disabled"),
    QT_TRANSLATE_NOOP("KVHandler", "Analyze"),
    QT_TRANSLATE_NOOP("KVHandler", "Analyze"),
    QT_TRANSLATE_NOOP("KVHandler", "Normal"),
    QT_TRANSLATE_NOOP("KVHandler", "Downloading Log"),
    QT_TRANSLATE_NOOP("KVHandler", "Timeout"),
    QT_TRANSLATE_NOOP("KVHandler", "Upload start"),
    QT_TRANSLATE_NOOP("KVHandler", "Upload error"),
    QT_TRANSLATE_NOOP("KVHandler", "Uploading"),
    QT_TRANSLATE_NOOP("KVHandler", "Upload complete"),
    QT_TRANSLATE_NOOP("KVHandler", "Upload needs FW"),
    QT_TRANSLATE_NOOP("KVHandler", "Power cycling required"),
};

// Indexed by the DevErrors value, with ten rows for 0 to 9.
const char* const kErrorTexts[] = {
    QT_TRANSLATE_NOOP("KVHandler", "No error"),
    QT_TRANSLATE_NOOP("KVHandler", "CRC error on read"),
    QT_TRANSLATE_NOOP("KVHandler", "Timeout error on read"),
    QT_TRANSLATE_NOOP("KVHandler", "Communication error on read"),
    QT_TRANSLATE_NOOP("KVHandler", "Application error on read"),
    QT_TRANSLATE_NOOP("KVHandler", "CRC error on write"),
    QT_TRANSLATE_NOOP("KVHandler", "Timeout error on write"),
    QT_TRANSLATE_NOOP("KVHandler", "Communication error on write"),
    QT_TRANSLATE_NOOP("KVHandler", "Application error on write"),
    QT_TRANSLATE_NOOP("KVHandler", "Upload error"),
};

// Indexed by the DevUplErrorTypes value, with thirteen rows for 0 to 12.
const char* const kUploadErrorTexts[] = {
    QT_TRANSLATE_NOOP("KVHandler", "No error"),
    QT_TRANSLATE_NOOP("KVHandler", "Upload package error"),
    QT_TRANSLATE_NOOP("KVHandler", "AVR Read bootload status failed"),
    QT_TRANSLATE_NOOP("KVHandler", "AVR Write bootload mode failed"),
    QT_TRANSLATE_NOOP("KVHandler", "AVR Write linecount failed"),
    QT_TRANSLATE_NOOP("KVHandler", "AVR Write data error"),
    QT_TRANSLATE_NOOP("KVHandler", "PIC Read bootload status failed"),
    QT_TRANSLATE_NOOP("KVHandler", "PIC Write bootload mode failed"),
    QT_TRANSLATE_NOOP("KVHandler", "PIC Write data error"),
    QT_TRANSLATE_NOOP("KVHandler", "Enter upload error"),
    QT_TRANSLATE_NOOP("KVHandler", "Synchronization error"),
    QT_TRANSLATE_NOOP("KVHandler", "Module says error"),
    QT_TRANSLATE_NOOP("KVHandler", "Record count error"),
};

// Indexed by the LogTypes value, rows 0 to 3. Other values get a numbered text in GetLogTypeName.
const char* const kLogTypeTexts[] = {
    QT_TRANSLATE_NOOP("KVHandler", "Fast log"),
    QT_TRANSLATE_NOOP("KVHandler", "Slow log"),
    QT_TRANSLATE_NOOP("KVHandler", "Main log"),
    QT_TRANSLATE_NOOP("KVHandler", "Text log"),
};

// Each row adds one speed step. Row 0 doubles as the fallback in GetModSpeedCap.
const char* const kSpeedCapTexts[] = {
    QT_TRANSLATE_NOOP("KVHandler", "Fixed 115.2 kbit/s"),
    QT_TRANSLATE_NOOP("KVHandler", "115.2 & 230.4 kbit/s"),
    QT_TRANSLATE_NOOP("KVHandler", "115.2, 230.4 & 460.8 kbit/s"),
    QT_TRANSLATE_NOOP("KVHandler", "115.2, 230.4, 460.8 & 921.6 kbit/s"),
};

// Looks a value up in a text table; nullptr when the value has no row.
template<std::size_t N>
const char* tableText(const char* const (&table)[N], int value)
{
    // The sign is checked before the cast, so a negative value cannot wrap to a huge size_t and
    // pass. E.g. with nine rows, -1 and 9 both give nullptr while 8 gives the last row.
    if (value < 0 || static_cast<std::size_t>(value) >= N)
        return nullptr;
    return table[value];
}

// Module types whose speed capability sets the speed of their port.
const quint16 kMainboardTypes[] = {
    0x20, 0x32, 0x34, 0x60, 0x71, 0x72, 0x74, 0x76, 0x77, 0x78, 0x7C,
    0x7D, 0x80, 0x83, 0x84, 0x85, 0x88, 0x8B, 0x8E, 0x8F, 0x91, 0x95,
};

// One row of the name table. moduleName binary-searches these rows by type.
struct ModuleName {
    quint16 type;
    const char* name;
};

// Names of the module types whose name does not depend on the system type; sorted by type.
// The types named by system type (0x34, 0x3B, 0x60, 0x78, 0x8B, 0x8D) are handled in
// moduleNameBySystem().
const ModuleName kModuleNames[] = {
    {0x01, QT_TRANSLATE_NOOP("KVHandler", "OWZ MB")},
    {0x20, QT_TRANSLATE_NOOP("KVHandler", "Communication module")},
    {0x21, QT_TRANSLATE_NOOP("KVHandler", "Fiberlaser module")},
    {0x22, QT_TRANSLATE_NOOP("KVHandler", "Single clad preamp")},
    {0x23, QT_TRANSLATE_NOOP("KVHandler", "Double clad amp")},
    {0x24, QT_TRANSLATE_NOOP("KVHandler", "Multiplexer")},
    {0x25, QT_TRANSLATE_NOOP("KVHandler", "Fan and heat control unit")},
    {0x26, QT_TRANSLATE_NOOP("KVHandler", "Memory and report module")},
    {0x30, QT_TRANSLATE_NOOP("KVHandler", "Trovel")},
    {0x31, QT_TRANSLATE_NOOP("KVHandler", "AWG2")},
    {0x32, QT_TRANSLATE_NOOP("KVHandler", "MCMB, 40 channel")},
    {0x33, QT_TRANSLATE_NOOP("KVHandler", "NUVRO")},
    {0x35, QT_TRANSLATE_NOOP("KVHandler", "LARVOX")},
    {0x36, QT_TRANSLATE_NOOP("KVHandler", "TIVMO")},
    {0x37, QT_TRANSLATE_NOOP("KVHandler", "Melqui MUX (R417)")},
    {0x38, QT_TRANSLATE_NOOP("KVHandler", "WENDAL Frontpanel")},
    {0x3A, QT_TRANSLATE_NOOP("KVHandler", "LARVOX HP")},
    {0x61, QT_TRANSLATE_NOOP("KVHandler", "Display")},
    {0x62, QT_TRANSLATE_NOOP("KVHandler", "Seed")},
    {0x63, QT_TRANSLATE_NOOP("KVHandler", "Preamp")},
    {0x64, QT_TRANSLATE_NOOP("KVHandler", "Pulse picker")},
    {0x65, QT_TRANSLATE_NOOP("KVHandler", "Booster")},
    {0x66, QT_TRANSLATE_NOOP("KVHandler", "RF-Driver")},
    {0x67, QT_TRANSLATE_NOOP("KVHandler", "Olvair")},
    {0x68, QT_TRANSLATE_NOOP("KVHandler", "Tressan")},
    {0x69, QT_TRANSLATE_NOOP("KVHandler", "Chiller")},
    {0x6A, QT_TRANSLATE_NOOP("KVHandler", "Marvo Booster")},
    {0x6B, QT_TRANSLATE_NOOP("KVHandler", "Cuvelo")},
    {0x6C, QT_TRANSLATE_NOOP("KVHandler", "NIM board")},
    {0x70, QT_TRANSLATE_NOOP("KVHandler", "Tambrel interface")},
    {0x71, QT_TRANSLATE_NOOP("KVHandler", "Talvex")},
    {0x72, QT_TRANSLATE_NOOP("KVHandler", "MCMB, 16 channel")},
    {0x74, QT_TRANSLATE_NOOP("KVHandler", "BrannicG4")},
    {0x75, QT_TRANSLATE_NOOP("KVHandler", "Seed-Preamp")},
    {0x76, QT_TRANSLATE_NOOP("KVHandler", "Main-Booster")},
    {0x77, QT_TRANSLATE_NOOP("KVHandler", "Vantor Kresto")},
    {0x79, QT_TRANSLATE_NOOP("KVHandler", "Rivanto Pulse Picker")},
    {0x7A, QT_TRANSLATE_NOOP("KVHandler", "Rivanto Controller")},
    {0x7B, QT_TRANSLATE_NOOP("KVHandler", "Pulse Picker")},
    {0x7C, QT_TRANSLATE_NOOP("KVHandler", "Rivanto Mainboard")},
    {0x7D, QT_TRANSLATE_NOOP("KVHandler", "Vantor Hexlow")},
    {0x7E, QT_TRANSLATE_NOOP("KVHandler", "Rostel Olvair")},
    {0x7F, QT_TRANSLATE_NOOP("KVHandler", "Ultra-Fast Timing Board")},
    {0x80, QT_TRANSLATE_NOOP("KVHandler", "Vantor Dusmar Mainboard")},
    {0x81, QT_TRANSLATE_NOOP("KVHandler", "EthernetToSerial")},
    {0x82, QT_TRANSLATE_NOOP("KVHandler", "Booster RUVA")},
    {0x83, QT_TRANSLATE_NOOP("KVHandler", "Mainboard RUVA")},
    {0x84, QT_TRANSLATE_NOOP("KVHandler", "Seed 10W")},
    {0x85, QT_TRANSLATE_NOOP("KVHandler", "FS10 mainboard")},
    {0x86, QT_TRANSLATE_NOOP("KVHandler", "SHG module")},
    {0x87, QT_TRANSLATE_NOOP("KVHandler", "FS10 preamp")},
    {0x88, QT_TRANSLATE_NOOP("KVHandler", "Vantor G3 Mainboard")},
    {0x89, QT_TRANSLATE_NOOP("KVHandler", "Vantor G3 Frontpanel")},
    {0x8A, QT_TRANSLATE_NOOP("KVHandler", "Talvex monitor & shutter")},
    {0x8C, QT_TRANSLATE_NOOP("KVHandler", "UJ24 Control Board")},
    {0x8E, QT_TRANSLATE_NOOP("KVHandler", "Quisma Mainboard")},
    {0x8F, QT_TRANSLATE_NOOP("KVHandler", "Zendor Main-Booster-Pro")},
    {0x90, QT_TRANSLATE_NOOP("KVHandler", "SHG Zephra")},
    {0x91, QT_TRANSLATE_NOOP("KVHandler", "Faltrek 2019 Optical Engine")},
    {0x92, QT_TRANSLATE_NOOP("KVHandler", "Faltrek 2019 Optical Preamp 1")},
    {0x93, QT_TRANSLATE_NOOP("KVHandler", "THGi")},
    {0x94, QT_TRANSLATE_NOOP("KVHandler", "Quisma pulse generator")},
    {0x95, QT_TRANSLATE_NOOP("KVHandler", "UXP/UXPS System")},
    {0x96, QT_TRANSLATE_NOOP("KVHandler", "Quisma attenuation controller")},
    {0x97, QT_TRANSLATE_NOOP("KVHandler", "IVU Wirrel Mainboard")},
    {0x98, QT_TRANSLATE_NOOP("KVHandler", "IVU Wirrel Oscillator")},
    {0x99, QT_TRANSLATE_NOOP("KVHandler", "Vantor Optical filter module")},
    {0x9A, QT_TRANSLATE_NOOP("KVHandler", "Quisma PSU module")},
    {0x9B, QT_TRANSLATE_NOOP("KVHandler", "Olbrin Mainboard")},
    {0x9C, QT_TRANSLATE_NOOP("KVHandler", "Olbrin Lightboard")},
    {0x9D, QT_TRANSLATE_NOOP("KVHandler", "Talvex G3 mainboard")},
    {0x9E, QT_TRANSLATE_NOOP("KVHandler", "JUREL module controller")},
    {0x9F, QT_TRANSLATE_NOOP("KVHandler", "Quisma AF mainboard")},
    {0xA0, QT_TRANSLATE_NOOP("KVHandler", "Quisma AF timingboard")},
    {0xA1, QT_TRANSLATE_NOOP("KVHandler", "Pexton module")},
    {0xA2, QT_TRANSLATE_NOOP("KVHandler", "Vintel module")},
    {0xA3, QT_TRANSLATE_NOOP("KVHandler", "Quisma v2 PSU module")},
    {0xA4, QT_TRANSLATE_NOOP("KVHandler", "Wirrel mainboard")},
    {0xA5, QT_TRANSLATE_NOOP("KVHandler", "Bristo module")},
    {0xA6, QT_TRANSLATE_NOOP("KVHandler", "Sandrel module")},
    {0xA7, QT_TRANSLATE_NOOP("KVHandler", "Pimbel module")},
    {0xA8, QT_TRANSLATE_NOOP("KVHandler", "Storra module")},
    {0xA9, QT_TRANSLATE_NOOP("KVHandler", "Caddro module")},
};

// Names of the module types that also depend on the system type; nullptr for other types.
const char* moduleNameBySystem(quint16 moduleType, quint8 systemType)
{
    // Each inner switch returns directly, so no case falls through to the next module type.
    switch (moduleType) {
    case 0x34:
        switch (systemType) {
        // System types 0 and 1 have their own names. Every other system type gets the combined
        // name.
        case 0: return QT_TRANSLATE_NOOP("KVHandler", "FEYRO");
        case 1: return QT_TRANSLATE_NOOP("KVHandler", "WENDAL");
        default: return QT_TRANSLATE_NOOP("KVHandler", "Feyro/Wendal");
        }
    case 0x3B:
        switch (systemType) {
        case 1: return QT_TRANSLATE_NOOP("KVHandler", "SANDREL GW - Red SHG");
        case 2: return QT_TRANSLATE_NOOP("KVHandler", "SANDREL GW - Green SHG");
        case 3: return QT_TRANSLATE_NOOP("KVHandler", "SANDREL GW - DFG");
        case 4: return QT_TRANSLATE_NOOP("KVHandler", "SANDREL GW - SFG");
        case 5: return QT_TRANSLATE_NOOP("KVHandler", "SANDREL GW - UV resonant SHG");
        // System type 0 and anything above 5 give the plain name.
        default: return QT_TRANSLATE_NOOP("KVHandler", "SANDREL GW");
        }
    case 0x60:
        switch (systemType) {
        case 1: return QT_TRANSLATE_NOOP("KVHandler", "VN Gorvik");
        case 2: return QT_TRANSLATE_NOOP("KVHandler", "VN Gorvik 20W");
        // Here system type 0 falls to the default name, unlike 0x34 and 0x78.
        default: return QT_TRANSLATE_NOOP("KVHandler", "VN Nembril");
        }
    case 0x78:
        switch (systemType) {
        case 0: return QT_TRANSLATE_NOOP("KVHandler", "Hexlow Main-Booster");
        case 1: return QT_TRANSLATE_NOOP("KVHandler", "Talvex Main-Booster");
        default: return QT_TRANSLATE_NOOP("KVHandler", "Main-Booster");
        }
    case 0x8B:
        // Only system type 2 selects FS20. Every other value, 0 included, gives VU50.
        return systemType == 2 ? QT_TRANSLATE_NOOP("KVHandler", "Talvex FS20 Mainboard")
                               : QT_TRANSLATE_NOOP("KVHandler", "Talvex VU50 Mainboard");
    case 0x8D:
        // Only system type 11 selects FHG. All others give THG.
        return systemType == 11 ? QT_TRANSLATE_NOOP("KVHandler", "FHG Module")
                                : QT_TRANSLATE_NOOP("KVHandler", "THG Module");
    default:
        // nullptr tells moduleName to search kModuleNames instead.
        return nullptr;
    }
}

// Resolves a name in two steps: the system-dependent switch first, then a binary search of the
// sorted table.
const char* moduleName(quint16 moduleType, quint8 systemType)
{
    // No type at or above 0xAA has a name, since the highest table row is 0xA9. Such types are
    // rejected before either lookup.
    if (moduleType >= 0xAA)
        return nullptr;
    if (const char* name = moduleNameBySystem(moduleType, systemType))
        return name;
    // lower_bound relies on kModuleNames staying sorted by type. It finds the first row whose type
    // is not less than moduleType, e.g. 0x39 lands on the 0x3A row.
    const auto it = std::lower_bound(std::begin(kModuleNames), std::end(kModuleNames), moduleType,
                                     [](const ModuleName& row, quint16 type) { return row.type < type; });
    // A row with a different type means there is no exact match, as in the 0x39 example, so the
    // type has no name.
    if (it == std::end(kModuleNames) || it->type != moduleType)
        return nullptr;
    return it->name;
}

} // namespace

// Status texts are read as Latin-1 and left untranslated. A value outside the table becomes the
// undefined-status text.
QString KVHandler::GetStatusMessage(RegGetStatusTypes status)
{
    const char* text = tableText(kGetStatusTexts, static_cast<int>(status));
    return QString::fromLatin1(text ? text : kUndefinedStatus);
}

// Same lookup as the read variant, against the set-status table.
QString KVHandler::GetStatusMessage(RegSetStatusTypes status)
{
    const char* text = tableText(kSetStatusTexts, static_cast<int>(status));
    return QString::fromLatin1(text ? text : kUndefinedStatus);
}

QString KVHandler::GetModuleModeStr(DevModes mode)
{
    const char* text = tableText(kModeTexts, static_cast<int>(mode));
    // Known modes are translated at call time. Unknown ones give the untranslated unknown marker.
    return text ? trHandler(text) : QString::fromLatin1(kUnknownValue);
}

QString KVHandler::GetModuleErrorStr(DevErrors error)
{
    const char* text = tableText(kErrorTexts, static_cast<int>(error));
    // Same pattern as the mode text: a translated row, or the unknown marker.
    return text ? trHandler(text) : QString::fromLatin1(kUnknownValue);
}

QString KVHandler::GetUploadErrorStr(DevUplErrorTypes error)
{
    const char* text = tableText(kUploadErrorTexts, static_cast<int>(error));
    // Same pattern again, over the thirteen upload-error rows.
    return text ? trHandler(text) : QString::fromLatin1(kUnknownValue);
}

QString KVHandler::GetLogTypeName(LogTypes logType)
{
    const char* text = tableText(kLogTypeTexts, static_cast<int>(logType));
    if (text)
        return trHandler(text);
    // Unknown log types are named with their number, e.g. a LogTypes value of 7 gives Unknown
    // logId 7. The text is translated before the number is inserted.
    return QCoreApplication::translate(kContext, "Unknown logId %1").arg(static_cast<int>(logType));
}

QString KVHandler::GetModSpeedCap(qint8 speedCap)
{
    // 0 and every value without a text of its own mean the fixed base speed.
    const char* text = tableText(kSpeedCapTexts, speedCap);
    // tableText takes an int, so the qint8 widens first and a negative value is rejected. E.g. 2
    // gives the 460.8 kbit/s text, while 4 or -1 give row 0.
    return trHandler(text ? text : kSpeedCapTexts[0]);
}

bool KVHandler::IsModuleTypeMainboard(quint16 moduleType)
{
    // Linear search over the 22 listed types. The order of that list does not matter here.
    return std::find(std::begin(kMainboardTypes), std::end(kMainboardTypes), moduleType)
           != std::end(kMainboardTypes);
}

bool KVHandler::IsModuleTypePIC(quint16 moduleType)
{
    // The range is inclusive, so the 16 types 0x20 to 0x2F count as PIC. 0x20 is also in the
    // mainboard list.
    return moduleType >= 0x20 && moduleType <= 0x2F;
}

QString KVHandler::GetModuleTypeStr(quint16 moduleType, quint8 systemType)
{
    // Found names are translated at call time.
    if (const char* name = moduleName(moduleType, systemType))
        return trHandler(name);
    // Unknown types are shown as four uppercase hex digits, e.g. type 0xB3 with system type 2
    // gives Unknown 0x00B3, 2.
    const QString hex = QStringLiteral("%1").arg(moduleType, 4, 16, QLatin1Char('0')).toUpper();
    return QCoreApplication::translate(kContext, "Unknown 0x%1, %2").arg(hex, QString::number(systemType));
}
