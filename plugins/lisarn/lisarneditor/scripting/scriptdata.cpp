/*
 * Converts compiled records to and from their 10-byte module image and registers the scripting
 * types with Qt's meta-type system so they can cross queued connections.
 */
#include "scriptdata.h"

#include <QMetaType>

ScriptLineData::~ScriptLineData() = default;

namespace ScriptImage {

void append(QByteArray& bytes, const tScriptData& record)
{
    bytes.append(char(record.command));
    bytes.append(char(record.index));
    // The value follows least significant byte first, e.g. value 0x0102 gives bytes 02 01 and then
    // six zeros.
    for (int i = 0; i < 8; ++i)
        bytes.append(char((record.value >> (8 * i)) & 0xFF));
}

QByteArray encode(const tScriptData& record)
{
    QByteArray bytes;
    bytes.reserve(SCRIPT_IMAGE_SIZE);
    append(bytes, record);
    return bytes;
}

tScriptData decode(const QByteArray& bytes, int offset)
{
    const auto byteAt = [&bytes](int pos) -> quint8 {
        // Bytes before the start or past the end read as 0, so a short array or a negative offset
        // yields a partly zero record instead of failing.
        return pos >= 0 && pos < bytes.size() ? quint8(bytes.at(pos)) : 0;
    };
    tScriptData record;
    record.command = byteAt(offset);
    record.index = byteAt(offset + 1);
    for (int i = 0; i < 8; ++i)
        record.value |= quint64(byteAt(offset + 2 + i)) << (8 * i);
    return record;
}

} // namespace ScriptImage

namespace {
template <typename T> void registerOnce(const char* name)
{
    // Only names still unknown to the meta-type system are registered, so repeated calls register
    // nothing twice.
    if (QMetaType::type(name) == QMetaType::UnknownType)
        qRegisterMetaType<T>(name);
}
} // namespace

void registerScriptMetaTypes()
{
    registerOnce<tScriptData>("tScriptData");
    registerOnce<tScriptDataBank>("tScriptDataBank");
    registerOnce<ScriptLineData>("ScriptLineData");
    registerOnce<ScriptLineDataList>("ScriptLineDataList");
    registerOnce<QList<int>>("QList<int>");
}
