#pragma once

#include "scriptrecords.h"

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QTextBlockUserData>

// tScriptData (one compiled line), tScriptDataBank (500 of them), MAXBANKS and MAXLINES are
// shared with the plug-in's store.

// The module's script array: line l of bank b is element b x 500 + l.
constexpr int SCRIPT_ARRAY_ELEMENTS = MAXBANKS * MAXLINES;
// A record in the module's script array: command, index, value little-endian.
constexpr int SCRIPT_IMAGE_SIZE = 10;

// True for the all-zero record (what lines past a script's end hold).
inline bool isZeroRecord(const tScriptData& record)
{
    return record.command == 0 && record.index == 0 && record.value == 0;
}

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

Q_DECLARE_METATYPE(ScriptLineData)
Q_DECLARE_METATYPE(ScriptLineDataList)
