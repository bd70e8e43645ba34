// libFuzzer target for the frame receive state machine.
//
// Input layout:
//   byte 0: selector bits
//     0x80  legacy master address 0x42 (else the cycle address chosen by bits 0x07)
//     0x40  master address taken from byte 1 as it is
//     0x20  round trip: the rest is encoded as a reply frame and must come back unchanged
//     0x10  request without data (else byte 5 is its first data byte)
//     0x08  request is a plain write to the bus address register
//     0x04  start a new request whenever an outcome is final (raw mode)
//   bytes 1-5: master address (with 0x40), device address, message type, register id,
//              first request data byte
//   rest: raw bytes on the wire, or type, register id and data of the round-trip reply.
// Every step checks the receiver's invariants; above all its buffer never exceeds 256 bytes.

#include "kvframe.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(cond)                                                                         \
    do {                                                                                         \
        if (!(cond)) {                                                                           \
            std::fprintf(stderr, "check failed: %s (line %d)\n", #cond, __LINE__);               \
            std::abort();                                                                        \
        }                                                                                        \
    } while (0)

namespace {

int finalCount(const KVFrameReceiver::Counters& c)
{
    return c.telegrams + c.timeouts + c.crcErrors + c.garbageErrors + c.overrunErrors
           + c.syncErrors;
}

void checkFinal(const KVFrameReceiver& rx)
{
    const QByteArray& buf = rx.buffer();
    switch (rx.state()) {
    case RxOk:
        FUZZ_CHECK(buf.size() >= KVFrame::MinBodyBytes && buf.size() < KVFrame::MaxBodyBytes);
        FUZZ_CHECK(KVFrame::crc16(buf) == 0);
        FUZZ_CHECK(quint8(buf.at(0)) == rx.request().masterAddress);
        FUZZ_CHECK(rx.replyType() == quint8(buf.at(2)));
        FUZZ_CHECK(rx.replyData() == buf.mid(4, buf.size() - KVFrame::MinBodyBytes));
        return;
    case RxGarbage:
        FUZZ_CHECK(buf.size() < KVFrame::MinBodyBytes);
        break;
    case RxCrcError:
        FUZZ_CHECK(buf.size() >= KVFrame::MinBodyBytes && KVFrame::crc16(buf) != 0);
        break;
    case RxOverrun:
        FUZZ_CHECK(buf.size() == KVFrame::MaxBodyBytes);
        break;
    case RxSync:
        FUZZ_CHECK(buf.size() >= KVFrame::MinBodyBytes && KVFrame::crc16(buf) == 0);
        break;
    default:
        FUZZ_CHECK(false && "not a final state after a final byte");
    }
    FUZZ_CHECK(rx.replyType() == quint8(MsgLocalError));
    FUZZ_CHECK(rx.replyData().isEmpty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 6)
        return 0;
    const quint8 sel = data[0];

    KVFrameReceiver::Request req;
    if (sel & 0x40)
        req.masterAddress = data[1];
    else if (sel & 0x80)
        req.masterAddress = KVFrame::LegacyMasterAddress;
    else
        req.masterAddress = quint8(KVFrame::FirstMasterAddress + (sel & 0x07) % 6);
    req.deviceAddress = data[2];
    req.msgType = (sel & 0x08) ? quint8(MsgWrite) : data[3];
    req.registerId = (sel & 0x08) ? KVFrame::BusAddressRegister : data[4];
    if (!(sel & 0x10))
        req.data = QByteArray(1, char(data[5]));

    const uint8_t* rest = data + 6;
    const size_t restSize = size - 6;

    KVFrameReceiver rx;
    rx.startRequest(req);

    if (sel & 0x20) {
        // Round trip: whatever the encoder builds, the receiver takes back unchanged.
        if (restSize < 2)
            return 0;
        const QByteArray payload(reinterpret_cast<const char*>(rest + 2), int(restSize - 2));
        // A reply names the register it answers; one that names another register is a late
        // reply to an earlier request and must never be taken as this one's.
        const bool otherRegister = (rest[1] & 1) && rest[1] != req.registerId;
        const quint8 replyRegister = otherRegister ? rest[1] : req.registerId;
        const QByteArray frame = KVFrame::encodeFrame(req.masterAddress, req.deviceAddress,
                                                      rest[0], replyRegister, payload);
        int finals = 0;
        for (const char c : frame) {
            if (rx.feed(quint8(c)))
                ++finals;
            FUZZ_CHECK(rx.buffer().size() <= KVFrame::MaxBodyBytes);
        }
        FUZZ_CHECK(finals == 1);
        if (payload.size() + KVFrame::MinBodyBytes < KVFrame::MaxBodyBytes && otherRegister) {
            FUZZ_CHECK(rx.state() == RxSync);
            FUZZ_CHECK(rx.counters().syncErrors == 1);
        } else if (payload.size() + KVFrame::MinBodyBytes < KVFrame::MaxBodyBytes) {
            FUZZ_CHECK(rx.state() == RxOk);
            FUZZ_CHECK(rx.replyType() == rest[0]);
            FUZZ_CHECK(rx.replyData() == payload);
        } else {
            FUZZ_CHECK(rx.state() == RxOverrun);
        }
        return 0;
    }

    int finals = 0;
    quint8 master = req.masterAddress;
    for (size_t i = 0; i < restSize; ++i) {
        const RxStates before = rx.state();
        const bool done = rx.feed(rest[i]);
        const RxStates after = rx.state();

        FUZZ_CHECK(rx.buffer().size() <= KVFrame::MaxBodyBytes);
        FUZZ_CHECK(after != RxIdle && after != RxComplete && after != RxTimeout);
        if (KVFrameReceiver::isFinal(before)) {
            // A known outcome stays as it is.
            FUZZ_CHECK(!done && after == before);
        }
        if (done) {
            FUZZ_CHECK(before == RxReceiving);
            checkFinal(rx);
            ++finals;
            if (sel & 0x04) {
                master = KVFrame::nextMasterAddress(master);
                req.masterAddress = master;
                rx.startRequest(req);
                FUZZ_CHECK(rx.buffer().isEmpty() && !rx.escapePending());
            }
        } else {
            FUZZ_CHECK(after == before || (before == RxWaitStart && after == RxReceiving));
        }
    }

    const bool waiting = !rx.isFinal();
    FUZZ_CHECK(rx.expire() == waiting);
    if (waiting) {
        FUZZ_CHECK(rx.state() == RxTimeout);
        ++finals;
    }
    FUZZ_CHECK(!rx.expire());
    FUZZ_CHECK(finalCount(rx.counters()) == finals);
    return 0;
}
