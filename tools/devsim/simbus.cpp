/*
 * Implements a simulated bus that holds a device list, pacing settings and a frame log under one
 * mutex, and owns transports created in its own thread. Transports hand the frames they receive to
 * dispatch(). dispatch() records each frame and finds the first device whose acceptsAddress()
 * matches the destination. It then asks that device for a reply, cuts the reply into timed
 * segments with replySegments() and queues them on the transport's sender. Settings and devices
 * may change from other threads while dispatch runs, but m_transports is touched only through
 * inBusThread. waitForFrames() pairs with the wakeAll() in dispatch so a caller can block until
 * frames arrive.
 */
#include "simbus.h"

#include "simptytransport.h"
#include "simticker.h"
#include "simtcptransport.h"
#include "simudptransport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QThread>
#include <QTimer>

SimBus::SimBus(QObject* parent)
    : QObject(parent)
{}

// Closing goes through inBusThread, so when the destructor runs outside the bus thread, that
// thread must still be processing events or the blocking call never returns.
SimBus::~SimBus()
{
    closeTransports();
}

// Runs f directly in the bus thread, because a blocking queued call into one's own thread
// deadlocks. From any other thread it posts f and blocks until the bus thread has run it, which
// keeps locals that f captures by reference valid, such as addTransport's result.
template <typename F> void SimBus::inBusThread(F&& f)
{
    if (QThread::currentThread() == thread())
        f();
    else
        QMetaObject::invokeMethod(this, std::forward<F>(f), Qt::BlockingQueuedConnection);
}

// The returned pointer shares ownership with the bus, so the caller can go on configuring the
// device after it is registered.
QSharedPointer<SimDevice> SimBus::addDevice(quint8 address, quint16 moduleType)
{
    QSharedPointer<SimDevice> dev(new SimDevice(address, moduleType));
    addDevice(dev);
    return dev;
}

// Null is ignored. The scan runs backwards so removeAt() does not shift entries not yet visited.
// It removes every device with the same address, so addresses stay unique. The new device goes to
// the end, which is the last place deviceFor() looks.
void SimBus::addDevice(const QSharedPointer<SimDevice>& device)
{
    if (!device)
        return;
    const quint8 address = device->address();
    QMutexLocker lock(&m_mutex);
    for (int i = m_devices.size() - 1; i >= 0; --i) {
        if (m_devices.at(i)->address() == address)
            m_devices.removeAt(i);
    }
    m_devices.append(device);
}

// Matches the exact address(), unlike deviceFor(), and returns a null pointer when no device has
// it.
QSharedPointer<SimDevice> SimBus::device(quint8 address) const
{
    QMutexLocker lock(&m_mutex);
    for (const auto& d : m_devices) {
        if (d->address() == address)
            return d;
    }
    return {};
}

// Returns a copy taken under the lock, so the caller can iterate while other threads add or remove
// devices.
QList<QSharedPointer<SimDevice>> SimBus::devices() const
{
    QMutexLocker lock(&m_mutex);
    return m_devices;
}

// True when at least one entry went; since addDevice keeps addresses unique, that is normally one.
bool SimBus::removeDevice(quint8 address)
{
    QMutexLocker lock(&m_mutex);
    bool removed = false;
    for (int i = m_devices.size() - 1; i >= 0; --i) {
        if (m_devices.at(i)->address() == address) {
            m_devices.removeAt(i);
            removed = true;
        }
    }
    return removed;
}

void SimBus::removeAllDevices()
{
    QMutexLocker lock(&m_mutex);
    m_devices.clear();
}

// Routes by acceptsAddress(), which may accept destinations other than a device's own address; the
// first match in list order wins. The lock is released on return, so the mutex is not held while
// dispatch calls the device's process().
QSharedPointer<SimDevice> SimBus::deviceFor(quint8 destination) const
{
    QMutexLocker lock(&m_mutex);
    for (const auto& d : m_devices) {
        if (d->acceptsAddress(destination))
            return d;
    }
    return {};
}

bool SimBus::isPaced() const
{
    QMutexLocker lock(&m_mutex);
    return m_paced;
}

void SimBus::setPaced(bool paced)
{
    QMutexLocker lock(&m_mutex);
    m_paced = paced;
}

bool SimBus::refusesAbsent() const
{
    QMutexLocker lock(&m_mutex);
    return m_refusesAbsent;
}

void SimBus::setRefusesAbsent(bool refuse)
{
    QMutexLocker lock(&m_mutex);
    m_refusesAbsent = refuse;
}

int SimBus::inPlaceWaitLimitMs() const
{
    QMutexLocker lock(&m_mutex);
    return m_inPlaceWaitLimitMs;
}

// A negative limit is clamped to 0.
void SimBus::setInPlaceWaitLimitMs(int waitLimitMs)
{
    QMutexLocker lock(&m_mutex);
    m_inPlaceWaitLimitMs = qMax(0, waitLimitMs);
}

SimTicker* SimBus::ticker() const
{
    QMutexLocker lock(&m_mutex);
    return m_ticker.data();
}

// m_ticker is a QPointer, so ticker() returns null once the ticker object has been destroyed.
void SimBus::setTicker(SimTicker* ticker)
{
    QMutexLocker lock(&m_mutex);
    m_ticker = ticker;
}

int SimBus::baudRate() const
{
    QMutexLocker lock(&m_mutex);
    return m_baud;
}

// Zero or negative rates are ignored and the previous rate (115200 by default) stays.
void SimBus::setBaudRate(int baud)
{
    QMutexLocker lock(&m_mutex);
    if (baud > 0)
        m_baud = baud;
}

QList<SimFrameRecord> SimBus::frames() const
{
    QMutexLocker lock(&m_mutex);
    return m_frames.kept();
}

QList<SimFrameRecord> SimBus::framesSince(int first) const
{
    QMutexLocker lock(&m_mutex);
    return m_frames.since(first);
}

int SimBus::frameCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_frames.total();
}

int SimBus::frameRecordCapacity() const
{
    QMutexLocker lock(&m_mutex);
    return m_frames.capacity();
}

void SimBus::setFrameRecordCapacity(int capacity)
{
    QMutexLocker lock(&m_mutex);
    m_frames.setCapacity(capacity);
}

void SimBus::clearFrames()
{
    QMutexLocker lock(&m_mutex);
    m_frames.clear();
}

// A negative timeout counts as 0: one check, then false. In the bus thread, blocking on the
// condition would stall dispatch, which runs in that thread. So this thread polls frameCount(),
// processing events for up to 5 ms per pass with a 200 µs sleep between passes.
bool SimBus::waitForFrames(int count, int timeoutMs)
{
    QDeadlineTimer deadline(qMax(0, timeoutMs));
    if (QThread::currentThread() == thread()) {
        while (frameCount() < count) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::usleep(200);
        }
        return true;
    }
    QMutexLocker lock(&m_mutex);
    while (m_frames.total() < count) {
        // The loop re-checks the total after every wake, including spurious ones. On deadline it
        // does one last check, in case a frame landed just as the wait expired.
        if (!m_framesChanged.wait(&m_mutex, deadline))
            return m_frames.total() >= count;
    }
    return true;
}

QString SimBus::errorString() const
{
    QMutexLocker lock(&m_mutex);
    return m_error;
}

void SimBus::setError(const QString& error)
{
    QMutexLocker lock(&m_mutex);
    m_error = error;
}

// A null address is rejected explicitly before the loopback test; listenTcp and bindUdp refuse
// anything this rejects.
bool SimBus::isLoopback(const QHostAddress& address)
{
    return !address.isNull() && address.isLoopback();
}

// Creates one transport of type T in the bus's thread and opens it with open(t). An opened
// transport is kept and value(t) returned; otherwise the transport's error is kept and an empty
// result returned.
template <typename T, typename Open, typename Value>
auto SimBus::addTransport(Open&& open, Value&& value) -> decltype(value(static_cast<T*>(nullptr)))
{
    // Default-constructed, so a failed open yields "" for openPty and 0 for the port calls.
    decltype(value(static_cast<T*>(nullptr))) result{};
    inBusThread([&] {
        // Parented to the bus and created in the bus thread, so the transport shares the bus's
        // thread as QObject parenting requires.
        auto* t = new T(this);
        if (!open(t)) {
            // Only failure writes m_error; a later success leaves an older message in place.
            setError(t->errorString());
            delete t;
            return;
        }
        m_transports.append(t);
        result = value(t);
    });
    return result;
}

QString SimBus::openPty()
{
    return addTransport<SimPtyTransport>([](SimPtyTransport* t) { return t->isOpen(); },
                                         [](SimPtyTransport* t) { return t->slavePath(); });
}

// A non-loopback address is refused before any transport is made. The lambda captures address and
// port by reference, which is valid because inBusThread blocks until the lambda has run.
quint16 SimBus::listenTcp(quint16 port, const QHostAddress& address)
{
    if (!isLoopback(address)) {
        setError(tr("Refusing to listen on %1: only loopback addresses are allowed")
                     .arg(address.toString()));
        return 0;
    }
    return addTransport<SimTcpTransport>([&](SimTcpTransport* t) { return t->listen(address, port); },
                                         [](SimTcpTransport* t) { return t->port(); });
}

quint16 SimBus::bindUdp(quint16 port, const QHostAddress& address)
{
    if (!isLoopback(address)) {
        setError(tr("Refusing to bind %1: only loopback addresses are allowed")
                     .arg(address.toString()));
        return 0;
    }
    return addTransport<SimUdpTransport>([&](SimUdpTransport* t) { return t->bind(address, port); },
                                         [](SimUdpTransport* t) { return t->port(); });
}

void SimBus::closeTransports()
{
    inBusThread([&] {
        // The member list is emptied before any transport's destructor runs.
        const QList<QObject*> transports = m_transports;
        m_transports.clear();
        qDeleteAll(transports);
    });
}

// A silent reply yields no segments, which dispatch records as unanswered. A negative destination
// or source in the reply means the default: the request's master, and the answering device's
// address. Noise is prepended to the encoded frame, so it travels in the first segment.
QList<SimSender::Segment> SimBus::replySegments(const SimReply& reply, const SimRequest& request,
                                                quint8 deviceAddress)
{
    QList<SimSender::Segment> out;
    if (reply.silent)
        return out;
    const quint8 dest = reply.destination >= 0 ? quint8(reply.destination) : request.master;
    const quint8 src = reply.source >= 0 ? quint8(reply.source) : deviceAddress;
    const QByteArray bytes = reply.noise
        + SimFrame::encode(dest, src, reply.type, request.registerId, reply.data,
                           reply.badCrc ? 0x0001 : 0x0000);

    int pos = 0;
    // Each chunkSizes entry cuts that many bytes (at least 1), stopping early when bytes run out.
    // Any remainder becomes one final segment. Example: 10 bytes with chunkSizes {3, 0} gives
    // segments of 3, 1 and 6 bytes.
    for (int i = 0; i < reply.chunkSizes.size() && pos < bytes.size(); ++i) {
        const int size = qMax(1, reply.chunkSizes.at(i));
        SimSender::Segment seg;
        seg.bytes = bytes.mid(pos, size);
        pos += seg.bytes.size();
        out.append(seg);
    }
    if (pos < bytes.size()) {
        SimSender::Segment seg;
        seg.bytes = bytes.mid(pos);
        out.append(seg);
    }
    // The first segment gets delayMs. Segment i gets chunkDelaysMs[i-1], and the last entry
    // repeats for any further segments. With chunkDelaysMs {5}, the three segments above wait
    // delayMs, 5 and 5. When the list is empty, later segments keep Segment's default delay.
    for (int i = 0; i < out.size(); ++i) {
        if (i == 0) {
            out[i].delayMs = reply.delayMs;
        } else if (!reply.chunkDelaysMs.isEmpty()) {
            out[i].delayMs = reply.chunkDelaysMs.at(qMin(i - 1, reply.chunkDelaysMs.size() - 1));
        }
    }
    return out;
}

void SimBus::dispatch(const QList<SimFrame>& frames, const QString& transport, SimSender* sender,
                      int lineBaud)
{
    for (const SimFrame& frame : frames) {
        SimFrameRecord rec;
        rec.raw = frame.raw;
        rec.wellFormed = frame.wellFormed;
        rec.crcOk = frame.crcOk;
        rec.destination = frame.destination;
        rec.source = frame.source;
        rec.type = frame.type;
        rec.registerId = frame.registerId;
        rec.data = frame.data;
        // UTC: the same instant, without the time-zone lookup that local time costs on every
        // frame while the reply waits.
        rec.timestamp = QDateTime::currentDateTimeUtc();
        rec.receivedNs = frame.receivedNs;
        rec.transport = transport;

        QList<SimSender::Segment> segments;
        int lateMs = 0;
        // Malformed frames are recorded but never answered. rec.replyType stays -1 whenever no
        // segments are produced.
        if (frame.wellFormed) {
            if (const auto dev = deviceFor(frame.destination)) {
                const SimRequest request(frame, transport);
                const SimReply reply = dev->process(request);
                rec.handledBy = dev->address();
                rec.index = reply.index;
                segments = replySegments(reply, request, dev->address());
                rec.answered = !segments.isEmpty();
                rec.replyType = rec.answered ? reply.type : -1;
                lateMs = reply.lateMs;
            } else if (frame.type == SimMsg::Read && frame.registerId == SimDevice::ModuleTypeRegister && refusesAbsent()) {
                const SimRequest request(frame, transport);
                segments = replySegments(SimReply::nack(), request, frame.destination);
                rec.answered = !segments.isEmpty();
                rec.replyType = rec.answered ? int(SimMsg::Nack) : -1;
            }
        }

        int baud = 0;
        int inPlaceWaitLimitMs = 0;
        {
            QMutexLocker lock(&m_mutex);
            if (m_paced)
                baud = lineBaud > 0 ? lineBaud : m_baud;
            inPlaceWaitLimitMs = m_inPlaceWaitLimitMs;
            m_frames.append(rec);
        }
        m_framesChanged.wakeAll();

        if (!segments.isEmpty() && sender) {
            if (lateMs > 0) {
                // Out of turn: queued on the connection only when it is due, behind whatever
                // is queued then.
                QTimer::singleShot(lateMs, Qt::PreciseTimer, sender,
                                   [sender, segments, baud] { sender->send(segments, baud); });
                continue;
            }
            // In paced mode the reply cannot start before the request itself has crossed the
            // line.
            const qint64 notBefore = baud > 0
                ? frame.receivedNs + qint64(frame.raw.size()) * SimSender::byteTimeNs(baud)
                : 0;
            // The limit is set on the sender before every send, so a change through
            // setInPlaceWaitLimitMs applies from the next reply; milliseconds become nanoseconds
            // here.
            sender->setInPlaceWaitLimit(qint64(inPlaceWaitLimitMs) * 1'000'000);
            sender->send(segments, baud, notBefore);
        }
    }
}
