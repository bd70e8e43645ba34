/*
 * Simulates a bus module that holds two internal logs, one per channel, which tests fill and
 * inspect directly and a bus client reads through registers. Each Log keeps one of three stores:
 * ring slots, a linear map or a text byte string. It also keeps a running serial for generated
 * records and the list of indexes read. configure or the public setters build a log. handleRequest
 * first runs any due timed events, then answers head, tail, interval, parameter and record reads,
 * where a record read returns the record at the index last written to the record-index register.
 * One mutex guards all log state, and the *Locked helpers expect it to be held.
 */
#include "simlogdevice.h"

#include "simconfig.h"
#include "simframe.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QMutexLocker>

namespace {

// Register ids: 0x84 to 0x87 select the primary log and 0x88 to 0x8B the secondary; handleRequest
// relies on the primary ones forming one contiguous range.
constexpr quint8 kPrimaryHead = 0x84;
constexpr quint8 kPrimaryTail = 0x85;
constexpr quint8 kPrimaryInterval = 0x86;
constexpr quint8 kPrimaryRecord = 0x87;
constexpr quint8 kSecondaryHead = 0x88;
constexpr quint8 kSecondaryTail = 0x89;
constexpr quint8 kSecondaryInterval = 0x8A;
constexpr quint8 kSecondaryRecord = 0x8B;
constexpr quint8 kLogParameters = 0x8E;
constexpr quint8 kRecordIndex = 0x8F;
// A stored ring record of exactly this many bytes is answered with a kRecordHeaderBytes header
// holding its slot number; records of other sizes go out bare.
constexpr int kHeaderedRecordSize = 32;
constexpr int kRecordHeaderBytes = 4;
// The largest record or text chunk a read answers in one frame. A ring record of
// kHeaderedRecordSize bytes travels with its header, well within a frame.
constexpr int kMaxRecordBytes = SimFrame::MaxData;
static_assert(kHeaderedRecordSize + kRecordHeaderBytes <= kMaxRecordBytes, "a headered record fits a frame");
// Slot count reported in the log-parameters reply for a channel that holds no ring log.
constexpr quint32 kNoRingSlots = 0x40000;

// Little-endian encoding, e.g. 0x01020304 becomes the bytes 04 03 02 01.
QByteArray le32(quint32 v)
{
    QByteArray out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[i] = char((v >> (8 * i)) & 0xFF);
    return out;
}

// Reads at most four bytes, lowest first; bytes past the fourth are ignored and a shorter array
// gives only its low bytes, e.g. the single byte 05 gives 5 and an empty array gives 0.
quint32 fromLe32(const QByteArray& data)
{
    quint32 v = 0;
    for (int i = 0; i < 4 && i < data.size(); ++i)
        v |= quint32(quint8(data.at(i))) << (8 * i);
    return v;
}

} // namespace

SimLogDevice::SimLogDevice(quint8 address, quint16 moduleType)
    : SimDevice(address, moduleType)
{
    // Event due times are milliseconds on this clock, so they count from construction.
    m_clock.start();
}

void SimLogDevice::addEvent(const LogEvent& event)
{
    QMutexLocker lock(&m_logMutex);
    m_events << event;
    // The due time starts at atMs; runDueEventsLocked advances it by everyMs, or sets it to -1
    // once a one-shot event has run.
    m_eventDue << event.atMs;
}

void SimLogDevice::runDueEventsLocked()
{
    const qint64 now = m_clock.elapsed();
    for (int i = 0; i < m_events.size(); ++i) {
        const LogEvent& e = m_events.at(i);
        // A repeating event catches up a bounded number of periods at a time.
        for (int round = 0; round < 1000 && m_eventDue.at(i) >= 0 && m_eventDue.at(i) <= now; ++round) {
            Log& l = log(e.primary);
            // A resize changes the last index only for a ring log but empties a log of any kind,
            // as reset does; the new last index is kept at 2 or more.
            if (e.reset || e.resize > 0) {
                if (e.resize > 0 && isRing(l))
                    l.settings.lastIndex = qMax<quint32>(e.resize, 2);
                resetLocked(l);
            }
            // Appending comes after any reset, so an event with both leaves only its fresh
            // records.
            appendGeneratedLocked(l, e.append);
            // -1 marks a one-shot event as done, and the loop condition never runs it again.
            m_eventDue[i] = e.everyMs > 0 ? m_eventDue.at(i) + e.everyMs : -1;
        }
    }
}

QByteArray SimLogDevice::generatedRecord(quint32 serial, quint32 runtime, int size)
{
    // A negative size gives an empty record. Every byte starts from the pattern serial*7 + i*13,
    // truncated to 8 bits, and then the first ten bytes are overwritten.
    QByteArray r(qMax(size, 0), '\0');
    for (int i = 0; i < r.size(); ++i)
        r[i] = char((serial * 7 + quint32(i) * 13) & 0xFF);
    const QByteArray s = le32(serial);
    const QByteArray t = le32(runtime);
    // Bytes 0-1 take the low two bytes of the serial, 2-5 the four runtime bytes and 6-9 the whole
    // serial, all little-endian; a record shorter than ten bytes keeps only the prefix that fits,
    // e.g. size 4 holds two serial bytes and two runtime bytes.
    for (int i = 0; i < r.size() && i < 10; ++i) {
        if (i < 2)
            r[i] = s.at(i);
        else if (i < 6)
            r[i] = t.at(i - 2);
        else
            r[i] = s.at(i - 6);
    }
    return r;
}

void SimLogDevice::setLog(bool primary, const LogSettings& settings)
{
    QMutexLocker lock(&m_logMutex);
    Log& l = log(primary);
    // Replacing the whole Log also clears its records, text, read list and serial, so generated
    // numbering restarts at 0.
    l = Log();
    l.settings = settings;
    // A last index below 2 would leave a ring with no usable slot, since one slot always stays
    // free.
    if (l.settings.lastIndex < 2)
        l.settings.lastIndex = 2;
}

SimLogDevice::LogSettings SimLogDevice::logSettings(bool primary) const
{
    QMutexLocker lock(&m_logMutex);
    return log(primary).settings;
}

void SimLogDevice::appendLocked(Log& l, const QByteArray& record)
{
    // Trace with lastIndex 3 (capacity 2): A and B fill slots 1 and 2, leaving next at 3. C goes
    // into slot 3 and next wraps to 1. Count 3 now exceeds 2, so slot 1 is dropped and tail moves
    // to 2.
    if (isRing(l)) {
        l.entries.insert(l.next, record);
        l.next = l.next + 1 > l.settings.lastIndex ? 1 : l.next + 1;
        // One slot stays free, so that head equal to tail means empty.
        if (++l.count > l.settings.lastIndex - 1) {
            l.entries.remove(l.tail);
            l.tail = l.tail + 1 > l.settings.lastIndex ? 1 : l.tail + 1;
            l.count = l.settings.lastIndex - 1;
        }
    } else {
        // A main log keys each record by the map's current size, so its keys stay contiguous from
        // 0.
        l.entries.insert(quint32(l.entries.size()), record);
    }
}

void SimLogDevice::appendRecords(bool primary, int count)
{
    QMutexLocker lock(&m_logMutex);
    appendGeneratedLocked(log(primary), count);
}

void SimLogDevice::appendGeneratedLocked(Log& l, int count)
{
    for (int i = 0; i < count; ++i) {
        // The serial advances even for a None log and for text lines, so each appended item uses
        // up one number.
        const quint32 serial = l.serial++;
        if (l.settings.kind == Text) {
            l.text += QByteArray("line ") + QByteArray::number(serial) + QByteArray(" of the text log\n");
            continue;
        }
        if (l.settings.kind == None)
            continue;
        // Run time steps once every recordsPerRuntime records: with runtimeStart 1000 and 4 per
        // step, serials 0-3 give 1000 and serial 5 gives 1001. A value below 1 counts as 1, which
        // avoids division by zero.
        const quint32 runtime =
            l.settings.runtimeStart + serial / quint32(qMax(1, l.settings.recordsPerRuntime));
        appendLocked(l, generatedRecord(serial, runtime, l.settings.recordSize));
    }
}

void SimLogDevice::appendText(const QByteArray& text)
{
    QMutexLocker lock(&m_logMutex);
    // Text sent to a secondary log of any other kind is dropped.
    if (m_secondary.settings.kind == Text)
        m_secondary.text += text;
}

void SimLogDevice::resetLog(bool primary)
{
    QMutexLocker lock(&m_logMutex);
    resetLocked(log(primary));
}

void SimLogDevice::resetLocked(Log& l)
{
    // Only the position, records and text go; settings, the read list and the serial are kept.
    l.next = 1;
    l.tail = 1;
    l.count = 0;
    l.entries.clear();
    l.text.clear();
}

void SimLogDevice::resizeLog(bool primary, quint32 lastIndex)
{
    {
        QMutexLocker lock(&m_logMutex);
        // The last index is set for any kind, though only ring logs use it; the lock is released
        // before resetLog, which takes it again.
        log(primary).settings.lastIndex = qMax<quint32>(lastIndex, 2);
    }
    resetLog(primary);
}

quint32 SimLogDevice::reportedHead(const Log& l)
{
    switch (l.settings.kind) {
    case Fast:
    case Slow:
        // An empty ring keeps next at 1 and reports 1, equal to its tail; the 0 case requires
        // count above zero, which tells a just-wrapped ring apart from an empty one.
        return (l.next == 1 && l.count > 0) ? 0 : l.next;
    case Main:
        // A main log's head is its record count, which is also the index the next record gets.
        return quint32(l.entries.size());
    case Text:
        return quint32(l.text.size());
    case None:
        break;
    }
    return 0;
}

quint32 SimLogDevice::head(bool primary) const
{
    QMutexLocker lock(&m_logMutex);
    return reportedHead(log(primary));
}

quint32 SimLogDevice::tail(bool primary) const
{
    QMutexLocker lock(&m_logMutex);
    const Log& l = log(primary);
    // Only ring logs have a moving tail; other kinds report 0.
    return isRing(l) ? l.tail : 0;
}

QByteArray SimLogDevice::record(bool primary, quint32 index) const
{
    QMutexLocker lock(&m_logMutex);
    const Log& l = log(primary);
    if (l.settings.kind == Text) {
        if (index >= quint32(l.text.size()))
            return QByteArray();
        // A read near the end returns fewer than chunkSize bytes; a read at or past the length
        // returns nothing.
        return l.text.mid(int(index), l.settings.chunkSize);
    }
    // Unlike a bus read, this neither records the index nor fills unwritten slots with zeros.
    return l.entries.value(index);
}

QList<QByteArray> SimLogDevice::records(bool primary) const
{
    QMutexLocker lock(&m_logMutex);
    const Log& l = log(primary);
    if (l.settings.kind == Text)
        return { l.text };
    QList<QByteArray> out;
    if (!isRing(l))
        return l.entries.values();
    // A ring is walked from the tail for count slots, wrapping from lastIndex back to 1.
    quint32 slot = l.tail;
    for (quint32 i = 0; i < l.count; ++i) {
        out << l.entries.value(slot);
        slot = slot + 1 > l.settings.lastIndex ? 1 : slot + 1;
    }
    return out;
}

QByteArray SimLogDevice::text() const
{
    QMutexLocker lock(&m_logMutex);
    return m_secondary.text;
}

QList<quint32> SimLogDevice::recordReads(bool primary) const
{
    QMutexLocker lock(&m_logMutex);
    return log(primary).reads;
}

void SimLogDevice::clearRecordReads()
{
    QMutexLocker lock(&m_logMutex);
    m_primary.reads.clear();
    m_secondary.reads.clear();
}

QByteArray SimLogDevice::readRecordLocked(Log& l, quint32 index)
{
    // The index is recorded even when the read answers nothing.
    l.reads << index;
    if (l.settings.kind == Text)
        return index >= quint32(l.text.size()) ? QByteArray() : l.text.mid(int(index), l.settings.chunkSize);
    QByteArray r = l.entries.value(index);
    if (isRing(l)) {
        // An unwritten ring slot answers recordSize zero bytes, so every ring read has the full
        // record length.
        if (r.isEmpty())
            r = QByteArray(l.settings.recordSize, '\0');
        if (r.size() == kHeaderedRecordSize)
            r.prepend(le32(index));
    }
    return r;
}

SimReply SimLogDevice::handleRequest(const SimRequest& request)
{
    {
        QMutexLocker lock(&m_logMutex);
        // Due events run under the same lock before the register is looked at, so a read sees
        // every change due by now.
        runDueEventsLocked();
        // Every other register id selects the secondary log, including the shared ones; the cases
        // for 0x8E and 0x8F use the members directly and ignore l.
        const bool primary = request.registerId >= kPrimaryHead && request.registerId <= kPrimaryRecord;
        Log& l = log(primary);
        switch (request.registerId) {
        case kPrimaryHead:
        case kSecondaryHead:
            if (l.settings.kind == None)
                return SimReply::nack();
            if (request.isRead())
                return SimReply::content(le32(reportedHead(l)));
            return SimReply::nack();
        case kPrimaryTail:
        case kSecondaryTail:
            if (!isRing(l))
                return SimReply::nack();
            if (request.isRead())
                return SimReply::content(le32(l.tail));
            return SimReply::nack();
        case kPrimaryInterval:
        case kSecondaryInterval:
            if (l.settings.kind == None || l.settings.kind == Text)
                return SimReply::nack();
            // A fixed two-byte value, the same for every log kind that has an interval.
            if (request.isRead())
                return SimReply::content(QByteArray::fromHex("0A00"));
            return SimReply::nack();
        case kPrimaryRecord:
        case kSecondaryRecord:
            if (l.settings.kind == None || !request.isRead())
                return SimReply::nack();
            // The index is the one last written to the record-index register. It is shared by both
            // channels and stays until overwritten, so one write can serve reads on either
            // channel.
            return SimReply::content(readRecordLocked(l, m_index));
        case kLogParameters:
            if (!request.isRead())
                return SimReply::nack();
            if (m_primary.settings.kind == None && m_secondary.settings.kind == None)
                return SimReply::nack();
            // Each ring channel reports lastIndex + 1 (lastIndex 100 gives 101); a channel without
            // a ring reports kNoRingSlots.
            return SimReply::content(le32(isRing(m_primary) ? m_primary.settings.lastIndex + 1 : kNoRingSlots)
                                     + le32(isRing(m_secondary) ? m_secondary.settings.lastIndex + 1 : kNoRingSlots));
        case kRecordIndex:
            if (request.isWrite()) {
                // Any write is accepted; see fromLe32 for how short or long data is read.
                m_index = fromLe32(request.data);
                return SimReply::ack();
            }
            // A read of the record index is not answered here and goes on to the base device.
            break;
        default:
            break;
        }
    }
    // The inner block ends before this call, so the base handler runs without the log mutex held.
    return SimDevice::handleRequest(request);
}

bool SimLogDevice::configure(const QJsonObject& logs, QString* error)
{
    const auto fail = [error](const QString& what) {
        if (error)
            *error = QStringLiteral("logs: bad %1").arg(what);
        return false;
    };
    // Channels are applied one after the other, so a bad secondary entry returns false after the
    // primary has already been set up.
    for (const bool primary : { true, false }) {
        const QString channel = primary ? QStringLiteral("primary") : QStringLiteral("secondary");
        if (!logs.contains(channel))
            continue;
        const QJsonObject o = logs.value(channel).toObject();
        LogSettings s;
        const QString kind = o.value(QLatin1String("kind")).toString();
        // The primary channel accepts only fast or main, and the secondary only slow or text; any
        // other or missing kind fails.
        if (primary && kind == QLatin1String("fast"))
            s.kind = Fast;
        else if (primary && kind == QLatin1String("main"))
            s.kind = Main;
        else if (!primary && kind == QLatin1String("slow"))
            s.kind = Slow;
        else if (!primary && kind == QLatin1String("text"))
            s.kind = Text;
        else
            return fail(channel + QStringLiteral(" kind"));
        int n = 0;
        // An absent key keeps the default already in LogSettings and counts as success.
        const auto number = [&](const char* key, int max, int* out) {
            if (!o.contains(QLatin1String(key)))
                return true;
            return SimConfig::parseNumber(o.value(QLatin1String(key)), max, out);
        };
        // n carries the default in, so an absent lastIndex keeps 100.
        n = int(s.lastIndex);
        if (!number("lastIndex", 0x3FFFFFFF, &n) || n < 2)
            return fail(channel + QStringLiteral(" lastIndex"));
        s.lastIndex = quint32(n);
        // A record or chunk is one reply: larger than a frame carries, no read of it would ever
        // be answered.
        const auto fitsFrame = [&](const char* key, int value) {
            if (value <= kMaxRecordBytes)
                return true;
            if (error)
                *error = QStringLiteral("logs: %1 %2 %3 is above %4, the most data a frame carries")
                             .arg(channel, QLatin1String(key))
                             .arg(value)
                             .arg(kMaxRecordBytes);
            return false;
        };
        // Record and chunk sizes are checked against the frame limit after parsing, and that check
        // sets its own error text instead of the generic bad-value one.
        if (!number("recordSize", 0x7FFFFFFF, &s.recordSize))
            return fail(channel + QStringLiteral(" recordSize"));
        if (!fitsFrame("recordSize", s.recordSize))
            return false;
        n = int(s.runtimeStart);
        if (!number("runtimeStart", 0x7FFFFFFF, &n))
            return fail(channel + QStringLiteral(" runtimeStart"));
        s.runtimeStart = quint32(n);
        if (!number("recordsPerRuntime", 1'000'000, &s.recordsPerRuntime))
            return fail(channel + QStringLiteral(" recordsPerRuntime"));
        if (!number("chunkSize", 0x7FFFFFFF, &s.chunkSize) || s.chunkSize < 1)
            return fail(channel + QStringLiteral(" chunkSize"));
        if (!fitsFrame("chunkSize", s.chunkSize))
            return false;
        int records = 0;
        if (!number("records", 10'000'000, &records))
            return fail(channel + QStringLiteral(" records"));
        QList<LogEvent> events;
        for (const QJsonValue& v : o.value(QLatin1String("events")).toArray()) {
            const QJsonObject eo = v.toObject();
            LogEvent e;
            e.primary = primary;
            int at = 0, every = 0, append = 0, resize = 0;
            if (eo.contains(QLatin1String("atMs")) && !SimConfig::parseNumber(eo.value(QLatin1String("atMs")), 86'400'000, &at))
                return fail(channel + QStringLiteral(" event atMs"));
            if (eo.contains(QLatin1String("everyMs"))
                && (!SimConfig::parseNumber(eo.value(QLatin1String("everyMs")), 86'400'000, &every) || every < 1))
                return fail(channel + QStringLiteral(" event everyMs"));
            if (eo.contains(QLatin1String("append"))
                && !SimConfig::parseNumber(eo.value(QLatin1String("append")), 100'000, &append))
                return fail(channel + QStringLiteral(" event append"));
            if (eo.contains(QLatin1String("resize"))
                && (!SimConfig::parseNumber(eo.value(QLatin1String("resize")), 0x3FFFFFFF, &resize) || resize < 2))
                return fail(channel + QStringLiteral(" event resize"));
            // Without atMs an event first falls due after one period, e.g. everyMs 500 first runs
            // at 500; with neither key it runs once at 0, on the first request.
            e.atMs = eo.contains(QLatin1String("atMs")) ? at : every;
            e.everyMs = every;
            e.append = append;
            e.reset = eo.value(QLatin1String("reset")).toBool(false);
            e.resize = quint32(resize);
            events << e;
        }
        // setLog empties the channel and restarts its serial; the initial text, generated records
        // and events are then added, in that order.
        setLog(primary, s);
        if (!primary && o.contains(QLatin1String("text")))
            appendText(o.value(QLatin1String("text")).toString().toUtf8());
        appendRecords(primary, records);
        // Events are added to any already present rather than replacing them.
        for (const LogEvent& e : qAsConst(events))
            addEvent(e);
    }
    return true;
}
