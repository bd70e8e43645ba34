#include "buserrorrecord.h"

#include "kvcontroller.h"
#include "kvdevice.h"
#include "kvhandler.h"
#include "kvmsgservice.h"
#include "simsender.h"

#include <QMutexLocker>
#include <QTimer>

#include <algorithm>

namespace {

// The port thread's watch timer: its turns show the thread running. A gap of more than a few
// periods is a hold; a shorter one is the usual lateness of a loaded machine.
constexpr int kWatchPeriodMs = 10;
constexpr qint64 kHoldNs = 3 * kWatchPeriodMs * 1'000'000LL;

QString kindName(BusError::Kind kind)
{
    switch (kind) {
    case BusError::Timeout:
        return QStringLiteral("time-out");
    case BusError::Nack:
        return QStringLiteral("nack");
    case BusError::Crc:
        return QStringLiteral("CRC error");
    case BusError::Sync:
        return QStringLiteral("sync error");
    case BusError::Other:
        break;
    }
    return QStringLiteral("other error");
}

} // namespace

QString BusError::describe(qint64 originNs) const
{
    const QString text = QStringLiteral("%1 device %2: %3 (%4) at +%5 ms")
                             .arg(port)
                             .arg(device)
                             .arg(kindName(kind), message)
                             .arg((atNs - originNs) / 1'000'000);
    if (heldFromNs < 0)
        return text;
    return text + QStringLiteral(", its port's thread held from +%1 ms").arg((heldFromNs - originNs) / 1'000'000);
}

BusErrorRecord::BusErrorRecord(QObject* parent) : QObject(parent) {}

void BusErrorRecord::watch(KVHandler* handler)
{
    // The port's thread waits while the handler tells of its opening: the devices it creates
    // afterwards are all seen from their creation on.
    // (A port that is opening does not count as open yet.)
    const auto watchAll = [this, handler] {
        for (KVController* controller : handler->ControllerGetAll(false))
            watchController(controller);
    };
    connect(handler, &KVHandler::sigControllerOpening, this, watchAll);
    watchAll();
}

void BusErrorRecord::watchController(KVController* controller)
{
    if (m_controllers.contains(controller))
        return;
    m_controllers.insert(controller);
    connect(controller, &QObject::destroyed, this, [this](QObject* gone) { m_controllers.remove(gone); });
    const QString port = controller->pipeName;
    // Called in the port's thread as the device is made, before any request of it.
    connect(
        controller, &KVController::sigDeviceCreated, this,
        [this, controller, port](const QString&, quint8 deviceId) {
            watchReceiver(port, controller);
            if (KVDevice* device = controller->deviceGet(deviceId))
                watchDevice(port, device);
        },
        Qt::DirectConnection);
    const QList<KVDevice*> devices = controller->deviceGetAll();
    if (!devices.isEmpty())
        watchReceiver(port, controller);
    for (KVDevice* device : devices)
        watchDevice(port, device);
}

void BusErrorRecord::watchReceiver(const QString& port, KVController* controller)
{
    // The open port's frame layer: its report of each request's outcome runs the controller's
    // handling first, which counts a communication error at once, and then this record's.
    KVMsgService* receiver = controller->findChild<KVMsgService*>();
    if (!receiver || !startWatching(receiver))
        return;
    // The watch is made in the port's thread, which may be this one.
    QMetaObject::invokeMethod(receiver, [this, port, receiver] { watchPortThread(port, receiver); });
    connect(
        receiver, &KVMsgService::sigReceiverStatus, this,
        [this, port](quint8, quint8, quint8, RxStates state, const QByteArray&, quint32) {
            settleCommunicationError(port, state == RxSync);
        },
        Qt::DirectConnection);
}

void BusErrorRecord::watchPortThread(const QString& port, QObject* receiver)
{
    auto* timer = new QTimer(receiver);
    timer->setTimerType(Qt::PreciseTimer);
    qint64 lastTurnNs = 0;
    connect(timer, &QTimer::timeout, receiver, [this, port, lastTurnNs]() mutable {
        const qint64 now = SimSender::nowNs();
        if (lastTurnNs > 0 && now - lastTurnNs > kHoldNs) {
            QMutexLocker locker(&m_mutex);
            m_holds[port].append({lastTurnNs, now});
        }
        lastTurnNs = now;
    });
    timer->start(kWatchPeriodMs);
}

bool BusErrorRecord::startWatching(QObject* object)
{
    {
        QMutexLocker locker(&m_mutex);
        if (m_watched.contains(object))
            return false;
        m_watched.insert(object);
    }
    connect(
        object, &QObject::destroyed, this,
        [this](QObject* gone) {
            QMutexLocker locker(&m_mutex);
            m_watched.remove(gone);
        },
        Qt::DirectConnection);
    return true;
}

void BusErrorRecord::watchDevice(const QString& port, KVDevice* device)
{
    if (!startWatching(device))
        return;
    // Each counter tells of its error in the port's thread as it counts it.
    const auto record = [this, port](BusError::Kind kind) {
        return [this, port, kind](KVDevice* d, quint64, const QString& message) { add(port, d, kind, message); };
    };
    const auto direct = Qt::DirectConnection;
    connect(device, &KVDevice::sigDeviceTimeoutCountChanged, this, record(BusError::Timeout), direct);
    connect(device, &KVDevice::sigDeviceNackCountChanged, this, record(BusError::Nack), direct);
    connect(device, &KVDevice::sigDeviceCrcCountChanged, this, record(BusError::Crc), direct);
    connect(device, &KVDevice::sigDeviceComCountChanged, this, record(BusError::Other), direct);

    const quint64 before = device->timeoutCount() + device->nackCount() + device->crcCount() + device->comCount();
    if (before > 0) {
        QMutexLocker locker(&m_mutex);
        m_untimed.append(QStringLiteral("%1 device %2: %3 errors before their time was recorded")
                             .arg(port)
                             .arg(device->deviceId())
                             .arg(before));
    }
}

void BusErrorRecord::add(const QString& port, KVDevice* device, BusError::Kind kind, const QString& message)
{
    BusError error;
    error.atNs = SimSender::nowNs();
    error.port = port;
    error.device = device->deviceId();
    error.kind = kind;
    error.message = message;
    QMutexLocker locker(&m_mutex);
    // A communication error stays "other" unless the receiver's report it came from tells it
    // is a sync error.
    if (kind == BusError::Other)
        m_unsettled.insert(port, m_errors.size());
    else
        m_unsettled.remove(port);
    m_errors.append(error);
}

void BusErrorRecord::settleCommunicationError(const QString& port, bool sync)
{
    QMutexLocker locker(&m_mutex);
    const int index = m_unsettled.value(port, -1);
    m_unsettled.remove(port);
    if (sync && index >= 0)
        m_errors[index].kind = BusError::Sync;
}

QList<BusError> BusErrorRecord::errors() const
{
    QMutexLocker locker(&m_mutex);
    QList<BusError> errors = m_errors;
    // The thread's sockets are served before its timers: an error it counts as it comes back is
    // counted before the watch's turn that ends the hold.
    for (BusError& error : errors) {
        for (const QPair<qint64, qint64>& hold : m_holds.value(error.port)) {
            if (hold.first < error.atNs && error.atNs <= hold.second) {
                error.heldFromNs = hold.first;
                break;
            }
        }
    }
    return errors;
}

QStringList BusErrorRecord::untimed() const
{
    QMutexLocker locker(&m_mutex);
    return m_untimed;
}

BusErrorJudgement judgeBusErrors(QList<BusError> errors, const QHash<QString, QVector<SimTicker::Stall>>& stallsOfPort,
                                 const QHash<QString, int>& replyTimeoutMsOfPort)
{
    // What a stall has explained on one bus so far: its time-out, and the late replies.
    struct Explained
    {
        qint64 timeoutAtNs = -1;
        qint64 lateReplyAtNs = -1;
        int lateReplies = 0;
    };
    QHash<QString, QVector<Explained>> explainedOfPort;
    for (auto it = stallsOfPort.cbegin(); it != stallsOfPort.cend(); ++it)
        explainedOfPort.insert(it.key(), QVector<Explained>(it.value().size()));

    std::stable_sort(errors.begin(), errors.end(),
                     [](const BusError& a, const BusError& b) { return a.atNs < b.atNs; });
    BusErrorJudgement judgement;
    for (const BusError& error : qAsConst(errors)) {
        const QVector<SimTicker::Stall> stalls = stallsOfPort.value(error.port);
        QVector<Explained>& explained = explainedOfPort[error.port];
        const auto timeoutIt = replyTimeoutMsOfPort.constFind(error.port);
        const qint64 replyTimeoutNs =
            timeoutIt != replyTimeoutMsOfPort.cend() ? qint64(timeoutIt.value()) * 1'000'000 : -1;
        bool excused = false;
        // Counted as its port's thread came back from a hold: it happened from the hold's start
        // on.
        const qint64 earliestNs = error.heldFromNs >= 0 ? error.heldFromNs : error.atNs;
        // The stalls of one thread follow one another: the first that can take the error
        // leaves the later ones to the later errors.
        for (int i = 0; replyTimeoutNs >= 0 && i < stalls.size() && !excused; ++i) {
            const SimTicker::Stall& stall = stalls.at(i);
            Explained& by = explained[i];
            const bool inWindow = error.atNs >= stall.startNs && earliestNs <= stall.endNs + replyTimeoutNs;
            if (error.kind == BusError::Timeout) {
                excused = inWindow && by.timeoutAtNs < 0;
                if (excused)
                    by.timeoutAtNs = error.atNs;
            } else if (error.kind == BusError::Sync && by.timeoutAtNs >= 0 && by.lateReplies <= stall.lateReplies) {
                // The first late reply arrives within the window, after the time-out. The request
                // that it ends is sent again at once, and its own reply is then late for the
                // request after it: each further late reply comes while the request sent at the
                // one before waits, within a reply time-out of it. No more of them than the
                // simulator sent late, and one more: the last may cross the next request on
                // the wire, written before that request came in but after it was sent, which
                // the simulator cannot tell from a reply in time.
                excused = by.lateReplyAtNs < 0 ? inWindow : earliestNs - by.lateReplyAtNs <= replyTimeoutNs;
                if (excused) {
                    by.lateReplyAtNs = error.atNs;
                    ++by.lateReplies;
                }
            }
        }
        (excused ? judgement.excused : judgement.faults).append(error);
    }
    return judgement;
}
