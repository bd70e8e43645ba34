/*
 * Builds SimBehaviour values through named factories that start from answer(count) or ofKind and
 * set one spoiling field. It maps the kinds to and from their names and counts requests for the
 * every rule. applyTo copies the spoiling fields onto an outgoing SimReply; it never changes what
 * the reply answers, only its CRC, addresses, chunking, noise and delays.
 */
#include "simbehaviour.h"

#include "simreply.h"

SimBehaviour SimBehaviour::withBadCrc(int count)
{
    SimBehaviour b = answer(count);
    b.badCrc = true;
    return b;
}

SimBehaviour SimBehaviour::toWrongDestination(int count, int address)
{
    SimBehaviour b = answer(count);
    b.wrongDestination = true;
    b.destinationAddress = address;
    return b;
}

SimBehaviour SimBehaviour::fromWrongSource(int count, int address)
{
    SimBehaviour b = answer(count);
    b.wrongSource = true;
    b.sourceAddress = address;
    return b;
}

SimBehaviour SimBehaviour::chunked(const QList<int>& sizes, const QList<int>& delaysMs, int count)
{
    SimBehaviour b = answer(count);
    b.chunkSizes = sizes;
    b.chunkDelaysMs = delaysMs;
    return b;
}

SimBehaviour SimBehaviour::withNoise(const QByteArray& bytes, int count)
{
    SimBehaviour b = answer(count);
    b.noise = bytes;
    return b;
}

SimBehaviour SimBehaviour::delayed(int ms, int count)
{
    SimBehaviour b = answer(count);
    b.delayMs = ms;
    return b;
}

SimBehaviour SimBehaviour::late(int ms, int every, int count)
{
    SimBehaviour b = answer(count);
    b.lateMs = ms;
    b.every = every;
    return b;
}

bool SimBehaviour::takesThisRequest()
{
    // An every of 1, 0 or below takes every request. Otherwise m_seen counts modulo every: with
    // every = 3 it runs 1, 2, 0, so the third, sixth, ninth request is taken.
    if (every <= 1)
        return true;
    m_seen = (m_seen + 1) % every;
    return m_seen == 0;
}

QByteArray SimBehaviour::defaultNoise()
{
    // Line garbage without a start byte: stray end and escape bytes among others.
    return QByteArray::fromHex("FF005E0A41");
}

SimBehaviour SimBehaviour::replyWith(const QByteArray& bytes, int count)
{
    SimBehaviour b = ofKind(Content, count);
    b.content = bytes;
    b.readsOnly = true;
    return b;
}

SimBehaviour SimBehaviour::discardWrites(int count)
{
    SimBehaviour b = ofKind(Discard, count);
    b.writesOnly = true;
    return b;
}

QString SimBehaviour::kindName(Kind kind)
{
    switch (kind) {
    case Answer: return QStringLiteral("answer");
    case Busy: return QStringLiteral("busy");
    case Nack: return QStringLiteral("nack");
    case CrcError: return QStringLiteral("crcError");
    case Silence: return QStringLiteral("silence");
    case Content: return QStringLiteral("content");
    case Discard: return QStringLiteral("discard");
    }
    return QString();
}

bool SimBehaviour::kindFromName(const QString& name, Kind* kind)
{
    // The comparison ignores case, so "CRCERROR" gives CrcError. When no name matches, *kind is
    // left untouched and false is returned.
    for (Kind k : {Answer, Busy, Nack, CrcError, Silence, Content, Discard}) {
        if (name.compare(kindName(k), Qt::CaseInsensitive) == 0) {
            *kind = k;
            return true;
        }
    }
    return false;
}

// The result always differs from the request's master. 0xFF wraps to 0xFA, 0xFC gives 0xFD, 0x42
// gives 0xFA, and any other master has its lowest bit flipped: 0x10 gives 0x11.
static quint8 otherMaster(quint8 master)
{
    // Masters cycle through 0xFA..0xFF (legacy 0x42); the next one in the cycle is the
    // address a stale reply would carry.
    if (master >= 0xFA)
        return master == 0xFF ? 0xFA : quint8(master + 1);
    if (master == 0x42)
        return 0xFA;
    return quint8(master ^ 0x01);
}

// For example, 0x05 gives 0x06, while 0xFE and 0xFF both wrap to 0x01 because their next value
// would reach 0xFF.
static quint8 otherSource(quint8 address)
{
    // Neither the device itself nor 0xFF, which a master accepts from anyone.
    const int next = address + 1;
    return next >= 0xFF ? 0x01 : quint8(next);
}

void SimBehaviour::applyTo(SimReply& reply, quint8 requestMaster, quint8 deviceAddress) const
{
    // A silent reply sends nothing, so there is nothing to spoil and even the delays are not
    // added.
    if (reply.silent)
        return;
    if (badCrc)
        reply.badCrc = true;
    if (wrongDestination)
        reply.destination = destinationAddress >= 0 ? (destinationAddress & 0xFF)
                                                    : otherMaster(requestMaster);
    if (wrongSource)
        reply.source = sourceAddress >= 0 ? (sourceAddress & 0xFF) : otherSource(deviceAddress);
    // Chunk delays are copied only together with non-empty sizes. Delays alone leave the reply's
    // own chunking in place.
    if (!chunkSizes.isEmpty()) {
        reply.chunkSizes = chunkSizes;
        reply.chunkDelaysMs = chunkDelaysMs;
    }
    if (!noise.isEmpty())
        reply.noise = noise;
    // Delays are added to what the reply already carries rather than replacing it, so a device
    // default and a register behaviour can stack.
    reply.delayMs += delayMs;
    reply.lateMs += lateMs;
}
