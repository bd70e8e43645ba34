#pragma once

#include <QMetaType>
#include <QtGlobal>

#include <array>

// The compiled form of one script line as the filter module runs it, and a bank of them.

// Banks 0 to 7 of the module, 500 lines each.
constexpr int MAXBANKS = 8;
constexpr int MAXLINES = 500;

// One compiled script line: a command byte, an index byte and a 64-bit operand value.
struct tScriptData
{
    quint8 command = 0;
    quint8 index = 0;
    quint64 value = 0;

    bool operator==(const tScriptData& other) const
    {
        return command == other.command && index == other.index && value == other.value;
    }
    bool operator!=(const tScriptData& other) const { return !(*this == other); }
};

// The 500 lines of one bank, element l being line l; value-initialised to all-zero records.
using tScriptDataBank = std::array<tScriptData, MAXLINES>;

Q_DECLARE_METATYPE(tScriptData)
Q_DECLARE_METATYPE(tScriptDataBank)
