/*
 * Reads a main board's start-up limits: a private table maps each Limit to its register and
 * failure text, and read passes both to the kit's blocking start-up read, then turns four bytes
 * into hertz.
 */
#include "mainboardlimits.h"

#include "kvhandler.h"
#include "talvexextkit.h"

#include <QString>

namespace MainBoardLimits {

namespace {

struct Entry
{
    quint8 id;
    const char* failure;
};

const Entry kEntries[] = {
    {0x7C, "Error reading Minimum reprate reg. 0x7C - "},
    {0xE5, "Error reading Maximum reprate reg. 0xE5 - "},
    {0x7A, "Error reading Seed frequency reg. 0x7A - "},
};

} // namespace

quint8 registerOf(Limit limit)
{
    // Indexed by the enum value, so the table rows must stay in Limit order.
    return kEntries[limit].id;
}

bool read(DHExtension* ext, quint8 address, Limit limit, quint32* hertz)
{
    QByteArray data;
    const Entry& entry = kEntries[limit];
    if (!TalvexExtKit::startupRead(ext, address, entry.id, QLatin1String(entry.failure), true, &data))
        return false;
    *hertz = quint32(KVHandler::GetInt32(data, 0));
    return true;
}

} // namespace MainBoardLimits
