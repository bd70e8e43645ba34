#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

struct SimReply;

// A scripted way of answering, for one register of a device or as the device's default. It
// applies to the next `count` requests it sees (or to all of them when count is negative).
//
// The kind says what the device does with the request: Answer processes it normally (a write
// is stored); Busy, Nack and CrcError answer with that message type without processing it;
// Silence neither processes nor answers. The remaining fields spoil or delay whatever reply
// is sent.
//
// With every above 1 the behaviour takes only one request in every `every` it sees (the last of
// each run of that many); the others are answered normally and do not use up its count.
struct SimBehaviour
{
    // Content: a read is answered with `content` (possibly no byte at all), whatever the
    // register holds. Discard: a write is acknowledged but not stored (nor its reactions run).
    enum Kind { Answer, Busy, Nack, CrcError, Silence, Content, Discard };
    static constexpr int Always = -1;

    Kind kind = Answer;
    int count = Always;

    bool badCrc = false;           // reply with a wrong CRC
    bool wrongDestination = false; // reply to another master address
    int destinationAddress = -1;   // that address; -1 picks another master address
    bool wrongSource = false;      // reply from another device address
    int sourceAddress = -1;        // that address; -1 picks a neighbouring address
    QList<int> chunkSizes;         // reply leaves in pieces of these sizes...
    QList<int> chunkDelaysMs;      // ...with these pauses between them (last value repeats)
    QByteArray noise;              // bytes sent before the reply's start byte
    int delayMs = 0;               // extra pause before the reply
    // A late reply: it leaves this long after the request, while replies to later requests
    // go out as usual (delayMs instead holds back every reply queued behind it). Longer than
    // the master's response time-out, it arrives while the master waits for another request.
    int lateMs = 0;
    int every = 1;                 // one request in every `every` (see above)
    bool writesOnly = false;       // applies to write requests only; reads pass it by untaken
    bool readsOnly = false;        // applies to read requests only; writes pass it by untaken
    QByteArray content;            // the reply data of a Content behaviour

    static SimBehaviour answer(int count = Always) { return ofKind(Answer, count); }
    static SimBehaviour busy(int count = Always) { return ofKind(Busy, count); }
    static SimBehaviour nack(int count = Always) { return ofKind(Nack, count); }
    static SimBehaviour crcError(int count = Always) { return ofKind(CrcError, count); }
    static SimBehaviour silence(int count = Always) { return ofKind(Silence, count); }
    static SimBehaviour withBadCrc(int count = Always);
    static SimBehaviour toWrongDestination(int count = Always, int address = -1);
    static SimBehaviour fromWrongSource(int count = Always, int address = -1);
    static SimBehaviour chunked(const QList<int>& sizes, const QList<int>& delaysMs,
                                int count = Always);
    static SimBehaviour withNoise(const QByteArray& bytes = defaultNoise(), int count = Always);
    static SimBehaviour delayed(int ms, int count = Always);
    static SimBehaviour late(int ms, int every = 1, int count = Always);
    // Reads answered with these bytes; writes pass untaken.
    static SimBehaviour replyWith(const QByteArray& bytes, int count = Always);
    // Writes acknowledged but not stored; reads pass untaken.
    static SimBehaviour discardWrites(int count = Always);
    // The same behaviour, restricted to write requests.
    SimBehaviour onWrites() const
    {
        SimBehaviour b = *this;
        b.writesOnly = true;
        return b;
    }

    static QByteArray defaultNoise();
    static QString kindName(Kind kind);
    static bool kindFromName(const QString& name, Kind* kind);

    // Applies the spoiling fields to a reply that is going to be sent.
    void applyTo(SimReply& reply, quint8 requestMaster, quint8 deviceAddress) const;

    // Counts one request seen; false when `every` lets this one pass untouched.
    bool takesThisRequest();

private:
    int m_seen = 0;

    static SimBehaviour ofKind(Kind kind, int count)
    {
        SimBehaviour b;
        b.kind = kind;
        b.count = count;
        return b;
    }
};
