#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QTextBlockUserData>

#include <array>

// One compiled script line as the filter module runs it: a command byte, an index byte and a
// 64-bit value whose bits carry the operands.
struct tScriptData
{
    quint8 command = 0;
    quint8 index = 0;
    quint64 value = 0;

    bool isZero() const { return command == 0 && index == 0 && value == 0; }
    bool operator==(const tScriptData& other) const
    {
        return command == other.command && index == other.index && value == other.value;
    }
    bool operator!=(const tScriptData& other) const { return !(*this == other); }
};

constexpr int MAXBANKS = 8;
constexpr int MAXLINES = 500;
// The module's script array: line l of bank b is element b x 500 + l.
constexpr int SCRIPT_ARRAY_ELEMENTS = MAXBANKS * MAXLINES;
// A record in the module's script array: command, index, value little-endian.
constexpr int SCRIPT_IMAGE_SIZE = 10;

// One bank: exactly 500 records, element l being line l.
using tScriptDataBank = std::array<tScriptData, MAXLINES>;

namespace ScriptImage {
// The 10-byte module image of a record.
QByteArray encode(const tScriptData& record);
// Appends the image of the record to the bytes.
void append(QByteArray& bytes, const tScriptData& record);
// The record whose image starts at the offset; bytes past the end read as 0.
tScriptData decode(const QByteArray& bytes, int offset = 0);
} // namespace ScriptImage

// The parse result of one script text line. Attached to the editor's text blocks, which then
// own it.
class ScriptLineData : public QTextBlockUserData
{
public:
    ScriptLineData() = default;
    ScriptLineData(const ScriptLineData& other) = default;
    ScriptLineData& operator=(const ScriptLineData& other) = default;
    ~ScriptLineData() override;

    bool parsePending = true; // text changed and not parsed since
    bool breakPoint = false;
    int errorPos = 0;         // zero-based character position of the first error
    int errorCode = 0;        // 0 when the line compiled
    QString errorText;
    QString text;             // the text as parsed
    tScriptData scriptData;   // the compiled record
};

using ScriptLineDataList = QList<ScriptLineData>;

// Declares the scripting types that travel through queued connections, under the names
// "tScriptData", "tScriptDataBank", "ScriptLineData", "ScriptLineDataList" and "QList<int>".
// Safe to call often.
void registerScriptMetaTypes();

Q_DECLARE_METATYPE(tScriptData)
Q_DECLARE_METATYPE(tScriptDataBank)
Q_DECLARE_METATYPE(ScriptLineData)
Q_DECLARE_METATYPE(ScriptLineDataList)
