/*
 * Turns a main board's module-list reply into a map from bus address to module type. Types come
 * straight from the reply, or, for an address list, from readType for each address.
 * withEmptyAddresses then widens a result to cover every address.
 */
#include "modulelistdecoder.h"

#include "kvhandler.h"

namespace {

constexpr int FirstContinuationAddress = 121;

} // namespace

QMap<quint8, quint16> ModuleListDecoder::decode(const QByteArray& list, int ownAddress, const Layout& layout,
                                                const ContinuationRead& readContinuation)
{
    QMap<quint8, quint16> modules;
    // Every entry passes this filter: type 0, the board's own address, and addresses past
    // lastAddress or 255 are dropped.
    auto enter = [&](int address, quint16 type) {
        if (type != 0 && address != ownAddress && address <= layout.lastAddress && address <= 255)
            modules.insert(quint8(address), type);
    };

    // With the default of 32, a 24-byte reply gives addresses 1 to 24 from single bytes, and a
    // 240-byte reply gives 120 words for addresses 1 to 120.
    const bool bytes = layout.byteEntriesUpTo < 0 || list.size() <= layout.byteEntriesUpTo;
    if (bytes) {
        for (int i = 0; i < list.size(); ++i)
            enter(i + 1, KVHandler::GetInt8(list, i));
        return modules;
    }
    // An odd last byte is the low byte of the last word.
    for (int i = 0; i < (list.size() + 1) / 2; ++i)
        enter(i + 1, KVHandler::GetInt16(list, 2 * i));

    if (!layout.pagesToContinuation || list.size() != FullWordList || !readContinuation)
        return modules;
    QByteArray more;
    if (!readContinuation(&more) || more.isEmpty() || more.size() < layout.continuationMinBytes)
        return modules;
    // With continuationEndsAtHalfLength, a 300-byte continuation gives 150 - 121 = 29 words
    // (addresses 121 to 149), and one under 242 bytes gives none. Otherwise 300 bytes give 150
    // words, of which enter keeps only the addresses up to 255 and lastAddress.
    const int words = layout.continuationEndsAtHalfLength ? more.size() / 2 - FirstContinuationAddress
                                                         : (more.size() + 1) / 2;
    for (int i = 0; i < words; ++i)
        enter(FirstContinuationAddress + i, KVHandler::GetInt16(more, 2 * i));
    return modules;
}

QMap<quint8, quint16> ModuleListDecoder::decodeAddressList(const QByteArray& list, int ownAddress,
                                                           const Layout& layout, const TypeRead& readType,
                                                           QList<quint8>* unread)
{
    QMap<quint8, quint16> modules;
    for (const char byte : list) {
        const quint8 address = quint8(byte);
        if (address == 0 || address == ownAddress || address > layout.lastAddress)
            continue;
        quint16 type = 0;
        // A null readType sends every address that passes the checks to unread. An address listed
        // twice is read twice.
        if (!readType || !readType(address, &type) || type == 0) {
            if (unread)
                unread->append(address);
            continue;
        }
        modules.insert(address, type);
    }
    return modules;
}

QMap<quint8, quint16> ModuleListDecoder::withEmptyAddresses(const QMap<quint8, quint16>& modules, int lastAddress)
{
    QMap<quint8, quint16> all;
    // Entries of modules above lastAddress are dropped, and a negative lastAddress gives an empty
    // map.
    for (int address = 0; address <= lastAddress && address <= 255; ++address)
        all.insert(quint8(address), modules.value(quint8(address), 0));
    return all;
}
