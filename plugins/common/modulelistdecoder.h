#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QtGlobal>

#include <functional>

// The module list of a main board (register 0x79, or 0x71 on the Talvex laser): the module type
// at each internal bus address. A short reply holds one byte per address, a longer one a 16-bit
// word per address; a full word list (240 bytes, addresses 1 to 120) may continue in register
// 0x7A. Pure decoding: the caller reads the registers, so tables of replies test it directly.
class ModuleListDecoder
{
public:
    static constexpr int FullWordList = 240;
    static constexpr quint8 ContinuationRegister = 0x7A;

    struct Layout
    {
        // Replies of up to this many bytes hold one byte per address, longer ones one word;
        // a negative value reads every reply as bytes.
        int byteEntriesUpTo = 32;
        // A full word list continues in register 0x7A: its word i is the type at 121 + i.
        bool pagesToContinuation = false;
        // The continuation counts only from this many bytes on; with continuationEndsAtHalfLength
        // the entry for address a sits at offset 2 (a - 121) for a below half the reply's length
        // (the VU-50, whose 0x7A is not a module list and so yields nothing).
        int continuationMinBytes = 1;
        bool continuationEndsAtHalfLength = false;
        // Entries above this address are left out.
        int lastAddress = 255;
    };

    // Reads the module type of the module at a bus address (its register 0x61); false when the
    // read failed.
    using TypeRead = std::function<bool(quint8 address, quint16* type)>;

    // Reads the continuation register; false when the read failed (then it counts nothing).
    using ContinuationRead = std::function<bool(QByteArray* data)>;

    // Every entry of the reply, the last included, by address: entries of type 0 and the
    // board's own address are left out. A continuation is read only when the layout asks for
    // one and the list is full.
    static QMap<quint8, quint16> decode(const QByteArray& list, int ownAddress, const Layout& layout,
                                        const ContinuationRead& readContinuation = {});

    // A list of bus addresses, one byte each (register 0x73 of the FS-10): each listed address but 0 and the board's own gets the type readType
    // gives; an address whose type cannot be read, or reads as 0, is appended to unread (in list
    // order) and left out. Addresses above lastAddress are left out without a read.
    static QMap<quint8, quint16> decodeAddressList(const QByteArray& list, int ownAddress, const Layout& layout,
                                                   const TypeRead& readType, QList<quint8>* unread = nullptr);

    // The map every address 0..lastAddress holds, type 0 where the decoded map has none.
    static QMap<quint8, quint16> withEmptyAddresses(const QMap<quint8, quint16>& modules, int lastAddress);
};
