// A whole "--simulator" session in the real main window, as "Halvio --simulator" runs it: every
// product's view is ready soon after the start, and while the user looks through every page of
// every view the simulated buses stay free of what a service technician reads as a bus fault
// (nacks, time-outs, CRC and other communication errors in the Device Monitor). Connecting writes
// to the simulated modules only what each product writes on purpose when it is connected (its
// clock, the access words that guard it, ...): any other register write in the session's first
// seconds is something nobody asked for, typically a value the program read and showed, sent back
// as if the user had chosen it.
//
// A loaded machine may hold a simulator thread back longer than a port's reply time-out: the
// errors that explains are the machine's, and only those are forgiven (BusErrorRecord). It may
// hold a port's thread as well, which then counts such an error only when it runs again.
#include "buserrorrecord.h"
#include "devicedata.h"
#include "devicehandlerdata.h"
#include "dhextension.h"
#include "kvcontroller.h"
#include "kvhandler.h"
#include "mainwindow.h"
#include "simbehaviour.h"
#include "simbus.h"
#include "simdevice.h"
#include "simframe.h"
#include "simsender.h"
#include "simticker.h"
#include "simulatorsession.h"
#include "startup.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QSettings>
#include <QTabBar>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <memory>

namespace {

// How long the buses are watched once every view is ready: HALVIO_SIM_WATCH_SECONDS, else 20 s
// (long enough for every polled register to be read many times over).
int watchSeconds()
{
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("HALVIO_SIM_WATCH_SECONDS", &ok);
    return ok && seconds > 0 ? seconds : 20;
}

// The registers the simulated modules refused or ignored, as "port: device N register 0xNN".
QStringList refusedOnTheBus(const SimulatorSession& session)
{
    QSet<QString> found;
    const auto ports = session.productPorts();
    const auto buses = session.productBuses();
    for (int i = 0; i < buses.size(); ++i) {
        for (const SimFrameRecord& frame : buses.at(i)->frames()) {
            if (frame.handledBy < 0 || (frame.answered && frame.replyType != SimMsg::Nack))
                continue;
            found.insert(QStringLiteral("%1: device %2 register 0x%3 %4")
                             .arg(ports.at(i).first)
                             .arg(frame.handledBy)
                             .arg(frame.registerId, 2, 16, QLatin1Char('0'))
                             .arg(frame.answered ? QStringLiteral("nacked") : QStringLiteral("unanswered")));
        }
    }
    QStringList lines = found.values();
    lines.sort();
    return lines;
}

// The writes a product makes by itself when it is connected, by module type and register; with a
// product set's name, only on that set's bus.
struct StartupWrite
{
    quint16 moduleType;
    quint8 registerId;
    const char* productSet;
};

const StartupWrite kStartupWrites[] = {
    // Talvex pulse picker: the stretcher's set values take over the active set points read at
    // start-up (nothing is applied).
    {0x007B, 0xB7, nullptr},
    {0x007B, 0xB8, nullptr},
    {0x007B, 0xB9, nullptr},
    {0x007B, 0xBA, nullptr},
    // VU-50 main board: the stretcher's auto-calibration reset, once per connection.
    {0x008B, 0xE7, nullptr},
    // SHG module: the oven switched on, once per connection.
    {0x0086, 0x30, nullptr},
    // Lisarn filter: the script breakpoints cleared while no script editor watches.
    {0x0099, 0xF5, nullptr},
    // Wendal system: the front panel's button brightness carried over to the HP amplifier's lamps.
    {0x003A, 0x35, "Wendal"},
};

// The index register: the index of an index register's element is written to it before that
// element is read or written. It holds no setting; the element's own write is checked.
constexpr quint8 kIndexRegister = 0x8F;

bool isStartupWrite(const QString& productSet, quint16 moduleType, quint8 registerId)
{
    for (const StartupWrite& write : kStartupWrites) {
        if (write.moduleType == moduleType && write.registerId == registerId
            && (!write.productSet || productSet == QLatin1String(write.productSet)))
            return true;
    }
    return false;
}

bool isWrite(quint8 type)
{
    return type == SimMsg::Write || type == SimMsg::Write6 || type == SimMsg::Write7 || type == SimMsg::Write9;
}

// Starts the simulator with every product's simulated set, as "Halvio --simulator" does.
bool startEveryProduct(SimulatorSession& session, QString* error)
{
    if (!session.start(error) || !session.startProducts(SimulatorSession::defaultProductFolder(), error))
        return false;
    if (session.productPorts().size() < 6) {
        *error = QStringLiteral("only %1 product sets").arg(session.productPorts().size());
        return false;
    }
    return true;
}

// Makes every product view current once, as a click in the device selector does; with everyTab
// each enabled tab of the view is clicked in turn as well. False when a view did not show.
bool showEveryView(DeviceHandlerData* tree, bool everyTab)
{
    for (DeviceData* item : tree->dataGetAllDeviceData()) {
        DHExtension* extension = item->extensionGetPri();
        if (!extension)
            continue;
        tree->slotDeviceSelectorCurrentRowChanged(item);
        const auto shown = [extension] { return extension->extMainControl && extension->extMainControl->isVisible(); };
        if (!QTest::qWaitFor(shown))
            return false;
        if (!everyTab)
            continue;
        for (QTabBar* bar : extension->extMainControl->findChildren<QTabBar*>()) {
            if (!bar->isVisible())
                continue;
            for (int i = 0; i < bar->count(); ++i) {
                if (!bar->isTabEnabled(i))
                    continue;
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
                QTest::qWait(200);
            }
        }
    }
    return true;
}

// How long the session's writes are recorded once every view is ready.
constexpr int kStartWindowMs = 10000;

// The reply time-out of each product port.
QHash<QString, int> replyTimeouts(const SimulatorSession& session, MainWindow& window)
{
    QHash<QString, int> timeouts;
    for (const auto& port : session.productPorts())
        timeouts.insert(port.first, window.busHandler()->GetPipe(port.first).pipeTimeout());
    return timeouts;
}

// Shows the window and lets it connect to the session, as "Halvio --simulator" does; from before
// it connects, every error of its ports is recorded with its time, and every time a simulator
// thread serving a product bus goes longer than the bus's reply time-out without serving it is
// recorded as a stall.
void showRecordingErrorsAndStalls(const SimulatorSession& session, MainWindow& window, BusErrorRecord* errors)
{
    const QHash<QString, int> timeouts = replyTimeouts(session, window);
    QHash<SimTicker*, int> shortest;
    for (int i = 0; i < session.productBuses().size(); ++i) {
        SimTicker* ticker = session.productBuses().at(i)->ticker();
        const int timeout = timeouts.value(session.productPorts().at(i).first);
        if (ticker)
            shortest.insert(ticker, qMin(timeout, shortest.value(ticker, timeout)));
    }
    for (auto it = shortest.cbegin(); it != shortest.cend(); ++it)
        it.key()->setStallThresholdMs(it.value());
    errors->watch(window.busHandler());
    window.show();
    session.showIn(&window);
}

// The session's errors so far, judged by the stalls of the simulator threads serving their buses.
// The errors are taken first: a stall still going on is then recorded up to now.
BusErrorJudgement judgeSession(const SimulatorSession& session, MainWindow& window, const BusErrorRecord& errors)
{
    const QList<BusError> recorded = errors.errors();
    QHash<QString, QVector<SimTicker::Stall>> stalls;
    for (int i = 0; i < session.productBuses().size(); ++i) {
        const SimBus* bus = session.productBuses().at(i);
        if (const SimTicker* ticker = bus->ticker())
            stalls.insert(session.productPorts().at(i).first, ticker->stalls(bus));
    }
    return judgeBusErrors(recorded, stalls, replyTimeouts(session, window));
}

// Logs the stalls of the session's simulator threads and the errors judged, the excused ones as
// the machine's; returns the faults, the devices' untimed errors among them.
QStringList logJudgement(const SimulatorSession& session, const BusErrorJudgement& judgement,
                         const BusErrorRecord& errors, qint64 originNs)
{
    for (int i = 0; i < session.productBuses().size(); ++i) {
        const SimBus* bus = session.productBuses().at(i);
        if (const SimTicker* ticker = bus->ticker()) {
            for (const SimTicker::Stall& stall : ticker->stalls(bus))
                qInfo("simulator thread of %s held from +%lld to +%lld ms, %d replies late on it",
                      qPrintable(session.productPorts().at(i).first),
                      static_cast<long long>((stall.startNs - originNs) / 1'000'000),
                      static_cast<long long>((stall.endNs - originNs) / 1'000'000), stall.lateReplies);
        }
    }
    for (const BusError& error : judgement.excused)
        qInfo("held back by the machine: %s", qPrintable(error.describe(originNs)));
    QStringList faults = errors.untimed();
    for (const BusError& error : judgement.faults)
        faults.append(error.describe(originNs));
    return faults;
}

// Stall and error times in milliseconds as text, for the judging table: stalls
// "start-end[/late replies] ...", with the replies each made late (none unless given), errors
// "[port:]<kind><ms>[~<ms>] ...", kind T(ime-out), N(ack), C(RC), S(ync) or O(ther), the time
// after "~" the start of the hold of the port's thread it was counted at the end of; the port is
// "A" unless given. Each error's message is its own text, so that errorsAsText gives back the
// items of a list.
QVector<SimTicker::Stall> stallsFromText(const QString& text)
{
    QVector<SimTicker::Stall> stalls;
    for (const QString& item : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList parts = item.split(QLatin1Char('/'));
        const QStringList ends = parts.at(0).split(QLatin1Char('-'));
        stalls.append({ends.at(0).toLongLong() * 1'000'000, ends.at(1).toLongLong() * 1'000'000,
                       parts.size() > 1 ? parts.at(1).toInt() : 0});
    }
    return stalls;
}

QList<BusError> errorsFromText(const QString& text)
{
    QList<BusError> errors;
    for (const QString& token : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        QString item = token;
        BusError error;
        error.message = token;
        error.port = QStringLiteral("A");
        const int colon = item.indexOf(QLatin1Char(':'));
        if (colon > 0) {
            error.port = item.left(colon);
            item = item.mid(colon + 1);
        }
        error.kind = BusError::Kind(QStringLiteral("TNCSO").indexOf(item.at(0)));
        const QStringList times = item.mid(1).split(QLatin1Char('~'));
        error.atNs = times.at(0).toLongLong() * 1'000'000;
        if (times.size() > 1)
            error.heldFromNs = times.at(1).toLongLong() * 1'000'000;
        errors.append(error);
    }
    return errors;
}

QString errorsAsText(const QList<BusError>& errors)
{
    QStringList items;
    for (const BusError& error : errors)
        items.append(error.message);
    return items.join(QLatin1Char(' '));
}

// A session of the Talvex product set alone (a copy of the program's), shown in a main window
// that records its bus errors and the stalls of its simulator thread, for the cases that need a
// real bus but not every product.
struct OneBusSession
{
    SimulatorSession session;
    QTemporaryDir products;
    BusErrorRecord errors;
    std::unique_ptr<MainWindow> window; // made once the product's port exists
    SimBus* bus = nullptr;
    QString port;

    bool start(QString* error)
    {
        const QString file = QStringLiteral("talvex.json");
        if (!products.isValid()
            || !QFile::copy(SimulatorSession::defaultProductFolder() + QLatin1Char('/') + file,
                            products.filePath(file))) {
            *error = QStringLiteral("cannot copy the product set %1").arg(file);
            return false;
        }
        if (!session.start(error) || !session.startProducts(products.path(), error))
            return false;
        if (session.productBuses().size() != 1) {
            *error = QStringLiteral("%1 buses").arg(session.productBuses().size());
            return false;
        }
        bus = session.productBuses().first();
        port = session.productPorts().first().first;
        window = std::make_unique<MainWindow>();
        showRecordingErrorsAndStalls(session, *window, &errors);
        return true;
    }
};

} // namespace

class TestSimulatorSessionBuses : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void everyViewIsReadySoonAndNoBusReportsErrors();
    void connectingWritesOnlyTheStartupWrites();
    void stallsExcuseOnlyWhatTheyHeldBack_data();
    void stallsExcuseOnlyWhatTheyHeldBack();
    void aStallIsExcusedAndADroppedRequestIsNot();
    void aLateReplyCountedByAHeldPortIsExcused();
    void theRecordTellsSyncErrorsFromMalformedReplies();

private:
    QTemporaryDir home;
};

// Each session starts from settings of its own.
void TestSimulatorSessionBuses::init()
{
    QVERIFY(home.isValid());
    const QString folder = home.path() + QLatin1Char('/') + QLatin1String(QTest::currentTestFunction());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder + QStringLiteral("/config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(folder + QStringLiteral("/data")));
    // The settings' folder is taken once per process: without this, a session would find the
    // ports of the sessions before it, whose loopback port numbers its own buses may now listen on.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder + QStringLiteral("/config"));
}

void TestSimulatorSessionBuses::connectingWritesOnlyTheStartupWrites()
{
    setApplicationIdentity();
    SimulatorSession session;
    QString error;
    QVERIFY2(startEveryProduct(session, &error), qPrintable(error));
    // Every frame of the session is kept, not only the newest.
    for (SimBus* bus : session.productBuses())
        bus->setFrameRecordCapacity(0);
    MainWindow window;
    window.show();
    session.showIn(&window);

    QTRY_VERIFY_WITH_TIMEOUT(session.productsReady(&window), 60000);

    // The measuring window: every view shown once (showing a view is no request either), then
    // the session left alone until the window is over.
    QElapsedTimer sinceReady;
    sinceReady.start();
    QVERIFY(showEveryView(window.deviceHandlerObject()->deviceHandlerData(), false));
    QTest::qWait(int(qMax<qint64>(0, kStartWindowMs - sinceReady.elapsed())));

    QStringList unexpected;
    const auto ports = session.productPorts();
    const auto buses = session.productBuses();
    const QString prefix = QStringLiteral("Simulator ");
    for (int i = 0; i < buses.size(); ++i) {
        const QString productSet = ports.at(i).first.mid(prefix.size());
        for (const SimFrameRecord& frame : buses.at(i)->frames()) {
            if (!frame.crcOk || !isWrite(frame.type) || frame.registerId == kIndexRegister)
                continue;
            const QSharedPointer<SimDevice> device = buses.at(i)->device(frame.destination);
            const quint16 moduleType = device ? device->moduleType() : 0;
            if (device && isStartupWrite(productSet, moduleType, frame.registerId))
                continue;
            unexpected.append(QStringLiteral("%1: device %2 (module 0x%3) register 0x%4%5 = %6")
                                  .arg(ports.at(i).first)
                                  .arg(frame.destination)
                                  .arg(moduleType, 4, 16, QLatin1Char('0'))
                                  .arg(frame.registerId, 2, 16, QLatin1Char('0'))
                                  .arg(frame.index >= 0 ? QStringLiteral(" [%1]").arg(frame.index) : QString())
                                  .arg(QString::fromLatin1(frame.data.toHex(' '))));
        }
    }
    // The whole list goes to the log (a failure message is cut short).
    for (const QString& line : unexpected)
        qWarning("%s", qPrintable(line));
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(QLatin1Char('\n'))));

    QVERIFY(window.close());
}

void TestSimulatorSessionBuses::everyViewIsReadySoonAndNoBusReportsErrors()
{
    setApplicationIdentity();
    QElapsedTimer sinceStart;
    sinceStart.start();
    const qint64 originNs = SimSender::nowNs();
    SimulatorSession session;
    QString error;
    QVERIFY2(startEveryProduct(session, &error), qPrintable(error));
    BusErrorRecord errors;
    MainWindow window;
    showRecordingErrorsAndStalls(session, window, &errors);

    // Readiness is checked, not timed: the limits here are generous; the time it took is
    // reported (and measured by the idle benchmark).
    QTRY_VERIFY_WITH_TIMEOUT(session.productsReady(&window), 30000);
    qInfo("every product view ready %lld ms after the start (goal: within 5000 ms)",
          static_cast<long long>(sinceStart.elapsed()));

    // Every view once on screen with each of its pages, so that the registers a page reads
    // only once it is shown are on the buses as well.
    DeviceHandlerData* tree = window.deviceHandlerObject()->deviceHandlerData();
    QVERIFY(showEveryView(tree, true));

    QTest::qWait(watchSeconds() * 1000);
    QVERIFY(session.productsReady(&window));

    // Every error the devices counted is a fault unless a stall of the simulator thread serving
    // its bus explains it (the time-out of the reply it held back, and the late reply's sync
    // error); those are logged as the machine's.
    const QStringList faults = logJudgement(session, judgeSession(session, window, errors), errors, originNs);
    // The whole list goes to the log (a failure message is cut short).
    for (const QString& line : faults + refusedOnTheBus(session))
        qWarning("%s", qPrintable(line));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));

    QVERIFY(window.close());
}

// The judging by stalls, with port A's (and B's) reply time-out 255 ms; times in milliseconds.
void TestSimulatorSessionBuses::stallsExcuseOnlyWhatTheyHeldBack_data()
{
    QTest::addColumn<QString>("stalls");
    QTest::addColumn<QString>("errors");
    QTest::addColumn<QString>("faults");

    QTest::newRow("no stall") << "" << "T1000 O1010" << "T1000 O1010";
    QTest::newRow("time-out and its sync error in a stall") << "1000-1300/1" << "T1255 S1301" << "";
    QTest::newRow("from the stall's start") << "1000-1300" << "T1000" << "";
    QTest::newRow("before the stall") << "1000-1300" << "T999" << "T999";
    QTest::newRow("up to the end plus the reply time-out") << "1000-1300" << "T1555" << "";
    QTest::newRow("after the end plus the reply time-out") << "1000-1300" << "T1556" << "T1556";
    QTest::newRow("sync error after the window") << "1000-1300/1" << "T1255 S1556" << "S1556";
    QTest::newRow("a second time-out") << "1000-1300" << "T1255 T1510" << "T1510";
    QTest::newRow("late replies one after another") << "1000-1300/4" << "T1255 S1301 S1303 S1306 S1560" << "";
    QTest::newRow("a late reply after a pause") << "1000-1300/3" << "T1255 S1301 S1303 S1559" << "S1559";
    QTest::newRow("more sync errors than late replies and one crossing")
        << "1000-1300/2" << "T1255 S1301 S1303 S1306 S1308 S1310" << "S1308 S1310";
    QTest::newRow("malformed reply among the late ones") << "1000-1300/3" << "T1255 S1301 O1303 S1305" << "O1303";
    QTest::newRow("sync error with no time-out") << "1000-1300/1" << "S1301" << "S1301";
    QTest::newRow("sync error before the time-out") << "1000-1300/1" << "S1100 T1255" << "S1100";
    QTest::newRow("nack and CRC error in a stall") << "1000-1300" << "N1100 C1200" << "N1100 C1200";
    QTest::newRow("counted out of order") << "1000-1300/1" << "S1301 T1255" << "";
    QTest::newRow("one time-out per stall") << "1000-1300 1400-1700" << "T1255 T1500 T1655" << "T1655";
    QTest::newRow("per bus") << "1000-1300/2" << "T1255 B:T1260 B:S1301 S1302 B:S1900" << "B:S1900";
    QTest::newRow("a bus without stalls") << "1000-1300" << "C:T1255" << "C:T1255";
    // The port's thread held from before the window's end: the late reply reached the port
    // within it, but was counted after it.
    QTest::newRow("sync error counted by a port held from within the window")
        << "1000-1300/1" << "T1255 S1900~1500" << "";
    QTest::newRow("time-out counted by a port held from within the window") << "1000-1300" << "T1700~1400" << "";
    QTest::newRow("a chain going on after a held port") << "1000-1300/2" << "T1255 S1301 S1800~1500" << "";
    QTest::newRow("port held from after the window") << "1000-1300/1" << "T1255 S1900~1556" << "S1900~1556";
    QTest::newRow("a hold does not reach back before its start")
        << "1000-1300/2" << "T1255 S1301 S1900~1602" << "S1900~1602";
    QTest::newRow("a hold excuses no nack") << "1000-1300" << "T1255 N1900~1200" << "N1900~1200";
}

void TestSimulatorSessionBuses::stallsExcuseOnlyWhatTheyHeldBack()
{
    QFETCH(QString, stalls);
    QFETCH(QString, errors);
    QFETCH(QString, faults);

    // Buses A and B are served by one thread; C has a thread of its own that did not stall.
    const QVector<SimTicker::Stall> recorded = stallsFromText(stalls);
    const QHash<QString, QVector<SimTicker::Stall>> stallsOfPort{
        {QStringLiteral("A"), recorded}, {QStringLiteral("B"), recorded}, {QStringLiteral("C"), {}}};
    const QHash<QString, int> timeouts{
        {QStringLiteral("A"), 255}, {QStringLiteral("B"), 255}, {QStringLiteral("C"), 255}};

    const QList<BusError> all = errorsFromText(errors);
    const BusErrorJudgement judgement = judgeBusErrors(all, stallsOfPort, timeouts);
    QCOMPARE(errorsAsText(judgement.faults), faults);
    QCOMPARE(judgement.excused.size() + judgement.faults.size(), all.size());
}

// On a real session bus: a time the simulator thread is held longer than the reply time-out is
// recorded, and the time-out it causes is excused; a request the simulated module drops outside
// any stall is a fault.
void TestSimulatorSessionBuses::aStallIsExcusedAndADroppedRequestIsNot()
{
    setApplicationIdentity();
    const qint64 originNs = SimSender::nowNs();
    OneBusSession one;
    QString error;
    QVERIFY2(one.start(&error), qPrintable(error));
    const SimulatorSession& session = one.session;
    SimBus* bus = one.bus;
    const QString port = one.port;
    const BusErrorRecord& errors = one.errors;
    MainWindow& window = *one.window;
    QTRY_VERIFY_WITH_TIMEOUT(session.productsReady(&window), 60000);
    const qint64 replyTimeoutNs = qint64(window.busHandler()->GetPipe(port).pipeTimeout()) * 1'000'000;
    QVERIFY(replyTimeoutNs > 0);
    SimTicker* ticker = bus->ticker();
    QVERIFY(ticker);

    const auto timeoutsSince = [&errors, &port](qint64 sinceNs) {
        QList<BusError> found;
        for (const BusError& e : errors.errors()) {
            if (e.port == port && e.kind == BusError::Timeout && e.atNs >= sinceNs)
                found.append(e);
        }
        return found;
    };
    const auto faultsSince = [&](qint64 sinceNs) {
        QList<BusError> found;
        for (const BusError& e : judgeSession(session, window, errors).faults) {
            if (e.atNs >= sinceNs)
                found.append(e);
        }
        return found;
    };

    // The simulator thread held once for longer than the reply time-out (but less than two):
    // the request it held back times out, and that is the machine's.
    const qint64 heldAtNs = SimSender::nowNs();
    const int heldMs = int(replyTimeoutNs / 1'000'000) + 150;
    QMetaObject::invokeMethod(ticker, [heldMs] { QThread::msleep(heldMs); }, Qt::QueuedConnection);
    QTRY_VERIFY(!timeoutsSince(heldAtNs).isEmpty());
    // Until the window the stall excuses is over: the held thread serves again, and the reply
    // time-out has passed since (a stall still going on ends now).
    const auto heldWindowOver = [&] {
        for (const SimTicker::Stall& stall : ticker->stalls()) {
            if (stall.endNs >= heldAtNs + heldMs * 1'000'000LL)
                return SimSender::nowNs() > stall.endNs + replyTimeoutNs;
        }
        return false;
    };
    QTRY_VERIFY(heldWindowOver());
    QStringList heldFaults;
    for (const BusError& e : faultsSince(heldAtNs))
        heldFaults.append(e.describe(originNs));
    QVERIFY2(heldFaults.isEmpty(), qPrintable(heldFaults.join(QLatin1Char('\n'))));

    // One request dropped by a module, while the thread serves as usual. A dropped request whose
    // time-out the program does not count, or one a stall of the loaded machine happened to
    // cover, is followed by another.
    const QList<QSharedPointer<SimDevice>> modules = bus->devices();
    QVERIFY(!modules.isEmpty());
    bool dropIsFault = false;
    for (int attempt = 0; attempt < 5 && !dropIsFault; ++attempt) {
        const qint64 droppedAtNs = SimSender::nowNs();
        modules.first()->addDefaultBehaviour(SimBehaviour::silence(1));
        if (!QTest::qWaitFor([&] { return !timeoutsSince(droppedAtNs).isEmpty(); }, 10000))
            continue;
        const BusError dropped = timeoutsSince(droppedAtNs).first();
        for (const BusError& e : faultsSince(droppedAtNs))
            dropIsFault = dropIsFault || (e.kind == BusError::Timeout && e.atNs == dropped.atNs);
        qInfo("dropped request: %s%s", qPrintable(dropped.describe(originNs)),
              dropIsFault ? " (a fault)" : " (excused)");
    }
    QVERIFY(dropIsFault);

    QVERIFY(window.close());
}

// On a real session bus: the simulator thread held longer than the reply time-out, and the port's
// thread held from after the time-out of the request the stall held back until after the window
// the stall excuses. The late reply reaches the port within that window but is counted only after
// it; the record knows the port's thread was held, and the sync error is the machine's.
void TestSimulatorSessionBuses::aLateReplyCountedByAHeldPortIsExcused()
{
    setApplicationIdentity();
    const qint64 originNs = SimSender::nowNs();
    OneBusSession one;
    QString error;
    QVERIFY2(one.start(&error), qPrintable(error));
    QTRY_VERIFY_WITH_TIMEOUT(one.session.productsReady(one.window.get()), 60000);
    const int replyTimeoutMs = one.window->busHandler()->GetPipe(one.port).pipeTimeout();
    QVERIFY(replyTimeoutMs > 0);
    const qint64 replyTimeoutNs = qint64(replyTimeoutMs) * 1'000'000;
    SimTicker* ticker = one.bus->ticker();
    KVController* controller = one.window->busHandler()->ControllerGet(one.port);
    QVERIFY(ticker && controller);

    const auto since = [&one](BusError::Kind kind, qint64 sinceNs) {
        QList<BusError> found;
        for (const BusError& e : one.errors.errors()) {
            if (e.port == one.port && e.kind == kind && e.atNs >= sinceNs)
                found.append(e);
        }
        return found;
    };
    // The end of the stall that began at heldAtNs once it is over, else -1.
    const auto stallEnd = [ticker](qint64 heldAtNs) {
        for (const SimTicker::Stall& stall : ticker->stalls()) {
            if (stall.startNs >= heldAtNs - 50'000'000 && stall.endNs < SimSender::nowNs())
                return stall.endNs;
        }
        return qint64(-1);
    };

    // A loaded machine may start the port's hold only after the late reply was counted: then the
    // case is tried again.
    bool countedLate = false;
    for (int attempt = 0; attempt < 5 && !countedLate; ++attempt) {
        const qint64 heldAtNs = SimSender::nowNs();
        const int heldMs = replyTimeoutMs + 150;
        QMetaObject::invokeMethod(ticker, [heldMs] { QThread::msleep(heldMs); }, Qt::QueuedConnection);
        QTRY_VERIFY(!since(BusError::Timeout, heldAtNs).isEmpty());
        const auto released = std::make_shared<std::atomic<bool>>(false);
        QMetaObject::invokeMethod(
            controller,
            [stallEnd, heldAtNs, replyTimeoutNs, released] {
                for (int i = 0; i < 400; ++i) {
                    const qint64 end = stallEnd(heldAtNs);
                    if (end >= 0 && SimSender::nowNs() > end + replyTimeoutNs + 50'000'000)
                        break;
                    QThread::msleep(5);
                }
                *released = true;
            },
            Qt::QueuedConnection);
        QTRY_VERIFY(*released);
        QTRY_VERIFY(!since(BusError::Sync, heldAtNs).isEmpty());
        const BusError late = since(BusError::Sync, heldAtNs).first();
        const qint64 end = stallEnd(heldAtNs);
        QVERIFY(end >= 0);
        countedLate = late.atNs > end + replyTimeoutNs;
        qInfo("late reply: %s, the stall's window over at +%lld ms", qPrintable(late.describe(originNs)),
              static_cast<long long>((end + replyTimeoutNs - originNs) / 1'000'000));
        if (!countedLate)
            continue;
        QVERIFY(late.heldFromNs >= 0 && late.heldFromNs <= end + replyTimeoutNs);
        QStringList faults;
        for (const BusError& e : judgeSession(one.session, *one.window, one.errors).faults) {
            if (e.atNs >= heldAtNs)
                faults.append(e.describe(originNs));
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
    QVERIFY(countedLate);

    QVERIFY(one.window->close());
}

// On a real session bus: a reply too short to be a frame is recorded as another communication
// error, and a reply to another master address as a sync error, the only kind a stall's late
// replies may explain.
void TestSimulatorSessionBuses::theRecordTellsSyncErrorsFromMalformedReplies()
{
    setApplicationIdentity();
    OneBusSession one;
    QString error;
    QVERIFY2(one.start(&error), qPrintable(error));
    QTRY_VERIFY_WITH_TIMEOUT(one.session.productsReady(one.window.get()), 60000);
    const QList<QSharedPointer<SimDevice>> modules = one.bus->devices();
    QVERIFY(!modules.isEmpty());
    const int address = modules.first()->address();

    const struct
    {
        SimBehaviour reply;
        BusError::Kind kind;
        const char* what;
    } wrongReplies[] = {
        // A start and an end byte around two bytes, before the reply itself.
        {SimBehaviour::withNoise(QByteArray::fromHex("0D01020A"), 1), BusError::Other,
         "a malformed reply is recorded as another error"},
        {SimBehaviour::toWrongDestination(1), BusError::Sync, "a reply to another master is recorded as a sync error"},
    };
    for (const auto& wrong : wrongReplies) {
        const qint64 sinceNs = SimSender::nowNs();
        modules.first()->addDefaultBehaviour(wrong.reply);
        const auto recorded = [&] {
            for (const BusError& e : one.errors.errors()) {
                if (e.port == one.port && e.device == address && e.atNs >= sinceNs && e.kind == wrong.kind)
                    return true;
            }
            return false;
        };
        QTRY_VERIFY2(recorded(), wrong.what);
    }

    QVERIFY(one.window->close());
}

QTEST_MAIN(TestSimulatorSessionBuses)
#include "tst_simulatorsessionbuses.moc"
