/*
 * Runs the bus library against the simulator for tests: two logs turn controller and facade
 * signals into short text lines, and a fixture owns a facade, a simulator runner and at most one
 * port thread it builds itself. The fixture's constructor reacts to the facade's opening signal,
 * so controllers the facade opens itself are logged by the same controller log as the one create()
 * builds. create() sets a controller up the way the facade does, and start() adds open(). The
 * destructor runs stop() first, then closes the facade's ports, then destroys the runner and the
 * facade, in that order.
 */
#include "controllerfixture.h"

#include "kvcontroller.h"
#include "kvdevice.h"
#include "kvhandler.h"
#include "simbus.h"
#include "simptytransport.h"
#include "simrunner.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QThread>
#include <QtTest>

// ---------------------------------------------------------------------------------------------
// ControllerEventLog

ControllerEventLog::ControllerEventLog(QObject* parent)
    : QObject(parent)
{
}

void ControllerEventLog::add(const QString& event)
{
    // add(), events() and clear() all take m_mutex, so the list can be read from a thread other
    // than the one adding to it.
    QMutexLocker locker(&m_mutex);
    m_events.append(event);
}

QStringList ControllerEventLog::events() const
{
    QMutexLocker locker(&m_mutex);
    // Returns a copy made under the lock, so callers go through it without holding the mutex.
    return m_events;
}

QStringList ControllerEventLog::withPrefix(const QString& prefix) const
{
    QStringList out;
    // Goes through the copy from events() rather than m_events, so the lock is held only while
    // copying.
    for (const QString& e : events()) {
        if (e.startsWith(prefix))
            out.append(e);
    }
    return out;
}

void ControllerEventLog::clear()
{
    QMutexLocker locker(&m_mutex);
    m_events.clear();
}

void ControllerEventLog::watch(KVController* c)
{
    // Every logging connection is queued, so add() runs in this log's thread, in the order the
    // controller emitted, and a line appears only once that thread processes its events.
    const auto q = Qt::QueuedConnection;
    connect(c, &KVController::sigOpening, this, [this](QString) { add("opening"); }, q);
    connect(c, &KVController::sigOpened, this, [this](QString) { add("opened"); }, q);
    connect(c, &KVController::sigOpenFail, this, [this](QString, QString msg) { add("openFail " + msg); }, q);
    connect(c, &KVController::sigClosing, this, [this](QString) { add("closing"); }, q);
    connect(c, &KVController::sigClosed, this, [this](QString) { add("closed"); }, q);
    connect(c, &KVController::sigBusScanStarted, this, [this](QString) { add("scanStarted"); }, q);
    // For example, cur 3 and max 247 give "progress 3/247".
    connect(c, &KVController::sigBusScanProgress, this,
            [this](QString, quint8 cur, quint8 max) { add(QStringLiteral("progress %1/%2").arg(cur).arg(max)); }, q);
    connect(c, &KVController::sigBusScanDeviceFound, this,
            [this](QString, quint8 id, quint16 type) {
                // The type is written as four hexadecimal digits padded with zeros, so 0x1a gives
                // "001a".
                add(QStringLiteral("found %1 %2").arg(id).arg(type, 4, 16, QLatin1Char('0')));
            },
            q);
    connect(c, &KVController::sigBusScanEnded, this,
            [this](QString, bool aborted) { add(QStringLiteral("scanEnded %1").arg(int(aborted))); }, q);
    connect(c, &KVController::sigDeviceCreated, this,
            [this](QString, quint8 id, quint16 type, quint8) {
                add(QStringLiteral("created %1 %2").arg(id).arg(type, 4, 16, QLatin1Char('0')));
            },
            q);
    // Runs in the port thread as the device is created, before it is serviced, so that no
    // mode change is missed.
    connect(c, &KVController::sigDeviceCreated, c,
            [this, c](QString, quint8 id, quint16, quint8) {
                // With a direct connection this runs in the emitting port thread right after
                // creation; an address with no device is skipped.
                KVDevice* device = c->deviceGet(id);
                if (!device)
                    return;
                connect(device, &KVDevice::sigDeviceModeChanged, this,
                        [this](KVDevice* d, DevModes oldMode, DevModes newMode, DevErrors) {
                            // For example, device 5 going from mode 1 to mode 2 gives "mode 5
                            // 1>2".
                            add(QStringLiteral("mode %1 %2>%3").arg(d->deviceId()).arg(int(oldMode)).arg(int(newMode)));
                        },
                        Qt::QueuedConnection);
            },
            Qt::DirectConnection);
    connect(c, &KVController::sigChangeSerialSpeed, this,
            [this](qint8 speed) { add(QStringLiteral("speed %1").arg(int(speed))); }, q);
    connect(c, &KVController::sigDeviceRemoved, this,
            [this](QString, quint8 id, quint16, quint8) { add(QStringLiteral("removed %1").arg(id)); }, q);
}

// ---------------------------------------------------------------------------------------------
// HandlerEventLog

HandlerEventLog::HandlerEventLog(KVHandler* h, QObject* parent)
    : QObject(parent)
{
    // Formats types the same way as the controller log, four hexadecimal digits padded with zeros.
    auto hex = [](quint16 type) { return QStringLiteral("%1").arg(type, 4, 16, QLatin1Char('0')); };
    // These connections use the default type: they are direct when the facade emits in this log's
    // thread and queued otherwise. m_events has no lock.
    connect(h, &KVHandler::sigControllerOpening, this, [this](QString p) { add("opening", p); });
    connect(h, &KVHandler::sigControllerOpened, this, [this](QString p) { add("opened", p); });
    connect(h, &KVHandler::sigControllerOpenFail, this, [this](QString p, QString) { add("openFail", p); });
    connect(h, &KVHandler::sigControllerClosing, this, [this](QString p) { add("closing", p); });
    connect(h, &KVHandler::sigControllerClosed, this, [this](QString p) { add("closed", p); });
    connect(h, &KVHandler::sigControllerBusScanStarted, this, [this](QString p) { add("scanStarted", p); });
    connect(h, &KVHandler::sigControllerBusScanDeviceFound, this, [this, hex](QString p, quint8 a, quint16 t) {
        add("found", p, QStringLiteral("%1 %2").arg(a).arg(hex(t)));
    });
    connect(h, &KVHandler::sigControllerBusScanEnded, this,
            [this](QString p, bool aborted) { add("scanEnded", p, QString::number(int(aborted))); });
    connect(h, &KVHandler::sigDeviceCreated, this, [this, hex](QString p, quint8 a, quint16 t, quint8) {
        add("created", p, QStringLiteral("%1 %2").arg(a).arg(hex(t)));
    });
    connect(h, &KVHandler::sigDeviceRemoved, this,
            [this](QString p, quint8 a, quint16, quint8) { add("removed", p, QString::number(a)); });
    connect(h, &KVHandler::sigDeviceUploadStarted, this,
            [this](QString p, quint8 a, quint16, quint8) { add("uplStarted", p, QString::number(a)); });
    connect(h, &KVHandler::sigDeviceUploadProgress, this, [this](QString p, quint8 a, quint16, quint8, int pct) {
        add("uplProgress", p, QStringLiteral("%1 %2").arg(a).arg(pct));
    });
    connect(h, &KVHandler::sigDeviceUploadEnded, this, [this](QString p, quint8 a, quint16, quint8, DevUplErrorTypes e) {
        add("uplEnded", p, QStringLiteral("%1 %2").arg(a).arg(int(e)));
    });
    connect(h, &KVHandler::sigPortsOpening, this, [this] { add("portsOpening"); });
    connect(h, &KVHandler::sigPortsClosed, this, [this] { add("portsClosed"); });
    connect(h, &KVHandler::sigBusScanningStarted, this, [this] { add("busScanningStarted"); });
    connect(h, &KVHandler::sigBusScanningCompleted, this,
            [this](bool aborted) { add("busScanningCompleted", QString(), QString::number(int(aborted))); });
}

void HandlerEventLog::add(const QString& event, const QString& port, const QString& rest)
{
    // The port is replaced by its alias when one was set. An empty port or rest is left out, so
    // "portsOpening" stands alone and "busScanningCompleted 1" has no port word.
    QStringList parts{ event };
    if (!port.isEmpty())
        parts << m_aliases.value(port, port);
    if (!rest.isEmpty())
        parts << rest;
    m_events.append(parts.join(QLatin1Char(' ')));
}

// The break adds each event once, even when several prefixes match it.
QStringList HandlerEventLog::withPrefix(const QStringList& prefixes) const
{
    QStringList out;
    for (const QString& e : m_events) {
        for (const QString& p : prefixes) {
            if (e.startsWith(p)) {
                out.append(e);
                break;
            }
        }
    }
    return out;
}

QStringList HandlerEventLog::ofPort(const QString& alias) const
{
    QStringList out;
    for (const QString& e : m_events) {
        // The port is taken as the second space-separated word. For example, "found A 5 001a"
        // asked for alias "A" gives "found 5 001a".
        QStringList parts = e.split(QLatin1Char(' '));
        if (parts.size() >= 2 && parts.at(1) == alias) {
            parts.removeAt(1);
            out.append(parts.join(QLatin1Char(' ')));
        }
    }
    return out;
}

QStringList HandlerEventLog::aggregate() const
{
    // "ports" matches portsOpening and portsClosed, and "busScanning" matches busScanningStarted
    // and busScanningCompleted. No per-port event word begins with either.
    return withPrefix({ QStringLiteral("ports"), QStringLiteral("busScanning") });
}

// ---------------------------------------------------------------------------------------------
// ControllerFixture

ControllerFixture::ControllerFixture()
    : m_handler(new KVHandler), m_runner(new SimRunner)
{
    // The port thread waits in its opening relay while this runs, so nothing is missed.
    QObject::connect(m_handler.get(), &KVHandler::sigControllerOpening, &m_log, [this](QString port) {
        // The controller is found by name in the facade's list. m_watched keeps one controller
        // from being watched twice when the signal comes again for it.
        KVController* c = controllerOf(port);
        if (c && !m_watched.contains(c)) {
            m_watched.append(c);
            m_log.watch(c);
        }
    });
}

ControllerFixture::~ControllerFixture()
{
    // The fixture's own port thread is ended first, then the facade's controllers are closed while
    // the simulator still runs. The simulator goes before the facade.
    stop();
    m_handler->ControllerCloseAll();
    m_runner.reset();
    m_handler.reset();
}

void ControllerFixture::openAll(const QStringList& ports, bool autoMode, bool liveMode)
{
    m_handler->ControllerOpenAll(ports, autoMode, liveMode);
}

KVController* ControllerFixture::controllerOf(const QString& port) const
{
    // The first controller whose pipeName equals the port is returned; null when none does.
    for (KVController* c : m_handler->ControllerGetAll(false)) {
        if (c->pipeName == port)
            return c;
    }
    return nullptr;
}

KVDevice* ControllerFixture::waitForDevice(const QString& port, quint8 address, DevModes mode, int timeoutMs)
{
    // qWaitFor processes events while it polls, so queued signals and port state keep moving. Its
    // result is ignored because found tells the outcome. A device that exists but is in another
    // mode at the deadline gives null.
    KVDevice* found = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            KVController* c = controllerOf(port);
            KVDevice* d = c ? m_handler->deviceGet(c, address) : nullptr;
            if (d && d->deviceMode() == mode)
                found = d;
            return found != nullptr;
        },
        timeoutMs);
    return found;
}

void ControllerFixture::scanOnly(quint8 first, quint8 last)
{
    // Advanced settings and the specific range status are switched on before the range is set;
    // only ports opened afterwards use it.
    m_handler->SetAdvancedSettingsEnabled(true);
    m_handler->SetSpecificScanRangeStatus(true);
    m_handler->SetSpecificScanRange(first, last);
}

SimBus* ControllerFixture::bus() const
{
    return m_runner->bus();
}

QString ControllerFixture::addPtyPort(int timeoutMs)
{
    // The transport is made here rather than through the bus so that its terminal settings
    // stay visible to the test.
    SimBus* simBus = bus();
    SimPtyTransport* transport = nullptr;
    // A blocking queued call runs the lambda in the bus's thread and waits for it, so the
    // transport is created in its parent's thread and is set when the call returns. It would
    // deadlock if called from the bus's own thread.
    QMetaObject::invokeMethod(
        simBus, [&] { transport = new SimPtyTransport(simBus); }, Qt::BlockingQueuedConnection);
    // On failure m_pty keeps its previous value and an empty name is returned.
    if (!transport || !transport->isOpen())
        return QString();
    m_pty = transport;
    const QString path = transport->slavePath();
    // The facade's serial time-out is set before the pipe is added, so the new port takes it.
    m_handler->SetSerialportTimeout(quint8(timeoutMs));
    if (!m_handler->SerialPipeAdd(path))
        return QString();
    return path;
}

int ControllerFixture::ptyBaudRate() const
{
    return m_pty ? m_pty->baudRate() : 0;
}

QString ControllerFixture::addTcpPort(int timeoutMs, const QString& name)
{
    // Port 0 leaves the choice of port to the simulator. The code treats a returned 0 as failure.
    const quint16 port = bus()->listenTcp(0);
    if (port == 0)
        return QString();
    // Any result but PipeOk gives an empty name; the simulator's listener stays open either way.
    if (m_handler->NetworkPipeAdd(name, QStringLiteral("127.0.0.1"), 0, QStringLiteral("127.0.0.1"), port,
                                  QAbstractSocket::TcpSocket, timeoutMs, false)
        != PipeOk)
        return QString();
    return name;
}

QString ControllerFixture::addUdpPort(int timeoutMs, const QString& name)
{
    const quint16 port = bus()->bindUdp(0);
    if (port == 0)
        return QString();
    if (m_handler->NetworkPipeAdd(name, QStringLiteral("127.0.0.1"), 0, QStringLiteral("127.0.0.1"), port,
                                  QAbstractSocket::UdpSocket, timeoutMs, false)
        != PipeOk)
        return QString();
    return name;
}

KVController* ControllerFixture::create(const QString& port, bool autoMode, bool liveMode,
                                        const QMap<quint8, quint16>& predefined)
{
    // Only one port thread built by the fixture at a time; stop() clears m_thread before another
    // create().
    Q_ASSERT(!m_thread);
    m_thread = new QThread;
    m_thread->setObjectName(port);
    // The controller gets no parent because Qt cannot move an object that has a parent to another
    // thread.
    auto* controller = new KVController(m_handler.get(), port, autoMode, liveMode, nullptr);
    controller->moveToThread(m_thread);
    // mainloop starts in the new thread as soon as the thread starts. On finished, deleteLater
    // deletes the controller in that thread.
    QObject::connect(m_thread, SIGNAL(started()), controller, SLOT(mainloop()));
    QObject::connect(m_thread, &QThread::finished, controller, &QObject::deleteLater);
    // Predefined devices and the log watch are set before the thread starts, so nothing mainloop
    // emits is missed.
    for (auto it = predefined.cbegin(); it != predefined.cend(); ++it)
        controller->addPreDefinedDevice(it.key(), it.value());
    m_log.watch(controller);
    // Held by QPointer, so controller() turns null once the thread has deleted the controller.
    m_controller = controller;
    m_thread->start(QThread::InheritPriority);
    return controller;
}

KVController* ControllerFixture::start(const QString& port, bool autoMode, bool liveMode,
                                       const QMap<quint8, quint16>& predefined)
{
    KVController* controller = create(port, autoMode, liveMode, predefined);
    controller->open();
    return controller;
}

KVController* ControllerFixture::controller() const
{
    return m_controller.data();
}

bool ControllerFixture::stop(int timeoutMs)
{
    if (!m_thread)
        return true;
    QDeadlineTimer deadline(timeoutMs);
    if (KVController* c = m_controller.data()) {
        // close() is repeated every 5 ms, with events processed in between, until the controller
        // is neither opened nor asked to open, or the deadline passes.
        while ((c->opened || c->openRequested) && !deadline.hasExpired()) {
            c->close();
            QTest::qWait(5);
        }
    }
    m_thread->quit();
    // Waits at least 100 ms for the thread, even when closing used up the whole deadline.
    const bool ended = m_thread->wait(qMax<qint64>(100, deadline.remainingTime()));
    if (ended)
        delete m_thread;
    // A thread that does not end is left alone rather than destroyed while it runs.
    m_thread = nullptr;
    return ended;
}
