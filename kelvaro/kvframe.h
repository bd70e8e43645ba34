#pragma once

// The register-bus frame as pure code: CRC, byte stuffing, the frame encoder, the master address
// cycle and the byte-by-byte receive state machine. Nothing here needs an event loop, so the
// message service, the unit tests and the fuzzer drive it directly.
//
// On the wire a frame is
//   0x0D | destination | source | message type | register id | data ... | CRC high | CRC low | 0x0A
// Every byte between start and end byte (the CRC bytes included) that is 0x0D, 0x0A or 0x5E is
// sent as 0x5E followed by the value + 0x40. The CRC (polynomial 0x1021, start 0, no reflection,
// no final XOR) runs over the unstuffed bytes from destination to the last data byte; run over
// the whole unstuffed frame body including its two CRC bytes it ends in 0.

#include "kelvaro_global.h"
#include "kvtypes.h"

#include <QByteArray>
#include <QtGlobal>

namespace KVFrame {

constexpr quint8 StartByte = 0x0D;
constexpr quint8 EndByte = 0x0A;
constexpr quint8 EscapeByte = 0x5E;
constexpr quint8 EscapeOffset = 0x40;

// A frame body (destination up to the CRC low byte, unstuffed) holds at least this many bytes.
constexpr int MinBodyBytes = 6;
// The receiver gives up (overrun) when its buffer reaches this many bytes; so an accepted body
// holds at most MaxBodyBytes - 1 bytes.
constexpr int MaxBodyBytes = 256;

// Source address of requests sent in legacy mode.
constexpr quint8 LegacyMasterAddress = 0x42;
// The master address cycles through FirstMasterAddress..LastMasterAddress.
constexpr quint8 FirstMasterAddress = 0xFA;
constexpr quint8 LastMasterAddress = 0xFF;

// Register that holds a device's bus address; a plain write to it changes the address, and the
// device already answers with its new address.
constexpr quint8 BusAddressRegister = 0x60;
// Access-code register of every module. Words written to it unlock protected functions, so the
// trace never shows the data of a write to it.
constexpr quint8 AccessCodeRegister = 0x63;
// A reply from this source is accepted for any requested device.
constexpr quint8 AnyDeviceAddress = 0xFF;

// One byte-wise CRC-16 update of crc with byte.
KELVARO_EXPORT quint16 crc16Update(quint8 byte, quint16 crc);
// The CRC of all bytes, starting from crc.
KELVARO_EXPORT quint16 crc16(const QByteArray& bytes, quint16 crc = 0);

// True for the three values that must be stuffed between start and end byte.
KELVARO_EXPORT bool needsEscape(quint8 byte);
// Appends byte to frame; stuffed when escape is set and the value needs it.
KELVARO_EXPORT void appendByte(QByteArray& frame, quint8 byte, bool escape);

// The complete stuffed frame, start and end byte included.
KELVARO_EXPORT QByteArray encodeFrame(quint8 destination, quint8 source, quint8 msgType,
                                      quint8 registerId, const QByteArray& data = QByteArray());

// The master address that follows current: 0xFA..0xFE advance by one, every other value
// (0xFF, the legacy address, anything else) leads to 0xFA.
KELVARO_EXPORT quint8 nextMasterAddress(quint8 current);

} // namespace KVFrame

// Receive state machine for the reply to one request. Bytes are fed one at a time as they come
// from the transport; the outcome of a request is final once a complete frame was checked, the
// buffer overran or the caller reported a time-out, and every later byte is ignored until the
// next request starts. The buffer never holds more than KVFrame::MaxBodyBytes bytes.
//
// A reply is accepted (RxOk) only when it is addressed to the request's master address, comes
// from the requested device (or from 0xFF, or from the new address of a bus address change) and
// names the requested register; anything else is a sync error (RxSync), so a reply that arrives
// after its request timed out is never taken for the answer to a later request.
class KELVARO_EXPORT KVFrameReceiver
{
public:
    // What the receiver needs to know of the request whose reply it waits for.
    struct Request {
        quint8 masterAddress = 0; // the source address the request carried
        quint8 deviceAddress = 0; // the destination address the request carried
        quint8 msgType = 0;
        quint8 registerId = 0;
        QByteArray data;          // only its first byte matters (bus address change)
    };

    // Outcomes counted since the last takeCounters().
    struct Counters {
        int telegrams = 0; // accepted replies
        int timeouts = 0;
        int crcErrors = 0;
        int garbageErrors = 0;
        int overrunErrors = 0;
        int syncErrors = 0;
    };

    KVFrameReceiver();

    // Starts waiting for the reply to request (state RxWaitStart).
    void startRequest(const Request& request);

    // Handles one received byte. Returns true when this byte made the outcome of the current
    // request final (state RxOk, RxCrcError, RxGarbage, RxOverrun or RxSync).
    bool feed(quint8 byte);

    // The response time ran out. Only a request still waiting (RxWaitStart, RxReceiving) becomes
    // RxTimeout; returns true then, false when the expiry is to be ignored.
    bool expire();

    RxStates state() const { return m_state; }
    static bool isFinal(RxStates state) { return state >= RxOk; }
    bool isFinal() const { return isFinal(m_state); }

    // Message type of the accepted reply, MsgLocalError for every other state.
    quint8 replyType() const;
    // Data bytes of the accepted reply (without addresses, type, register id and CRC); empty for
    // every other state.
    QByteArray replyData() const;

    // Unstuffed bytes collected since the start byte.
    const QByteArray& buffer() const { return m_buffer; }
    bool escapePending() const { return m_escape; }
    quint16 runningCrc() const { return m_crc; }
    const Request& request() const { return m_request; }

    const Counters& counters() const { return m_counters; }
    // Returns the counters and sets them to zero.
    Counters takeCounters();

private:
    void completeFrame();

    Request m_request;
    RxStates m_state = RxIdle;
    bool m_escape = false;
    quint16 m_crc = 0;
    QByteArray m_buffer;
    Counters m_counters;
};
