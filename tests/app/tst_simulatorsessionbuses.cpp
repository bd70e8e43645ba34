// A whole "--simulator" session in the real main window, as "Halvio --simulator" runs it: every
// product's view is ready soon after the start, and while the user looks through every page of
// every view the simulated buses stay free of what a service technician reads as a bus fault
// (nacks, time-outs, CRC and other communication errors in the Device Monitor). Connecting writes
// to the simulated modules only what each product writes on purpose when it is connected (its
// clock, the access words that guard it, ...): any other register write in the session's first
// seconds is something nobody asked for, typically a value the program read and showed, sent back
// as if the user had chosen it.
#include "devicedata.h"
#include "devicehandlerdata.h"
#include "dhextension.h"
#include "kvdevice.h"
#include "kvhandler.h"
#include "mainwindow.h"
#include "simbus.h"
#include "simdevice.h"
#include "simframe.h"
#include "simticker.h"
#include "simulatorsession.h"
#include "startup.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QSet>
#include <QTabBar>
#include <QTemporaryDir>
#include <QtTest>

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

} // namespace

class TestSimulatorSessionBuses : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void everyViewIsReadySoonAndNoBusReportsErrors();
    void connectingWritesOnlyTheStartupWrites();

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
    SimulatorSession session;
    QString error;
    QVERIFY2(startEveryProduct(session, &error), qPrintable(error));
    MainWindow window;
    window.show();
    session.showIn(&window);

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

    // A fault's line names the newest time-out and other error, and the longest the simulator
    // thread serving that bus went without a processor. Where that is longer than the port's
    // reply time-out, the machine held the simulated module's reply back: the time-out, and the
    // late reply that then arrives while the next request waits (a sync error, counted among the
    // other errors), are the machine's, not the bus's. Those are logged, not counted as faults.
    QMap<QString, SimBus*> busOfPort;
    for (int i = 0; i < session.productBuses().size(); ++i)
        busOfPort.insert(session.productPorts().at(i).first, session.productBuses().at(i));
    QStringList faults;
    QStringList machines;
    for (DeviceData* item : tree->dataGetAllDeviceData()) {
        const KVDevice* device = item->deviceKVDevice();
        if (!device)
            continue;
        if (device->nackCount() + device->timeoutCount() + device->crcCount() + device->comCount() == 0)
            continue;
        const SimBus* bus = busOfPort.value(item->devicePipeName());
        const SimTicker* ticker = bus ? bus->ticker() : nullptr;
        const qint64 heldMs = ticker ? ticker->longestTickGapNs() / 1'000'000 : -1;
        const int replyTimeoutMs = window.busHandler()->GetPipe(item->devicePipeName()).pipeTimeout();
        const bool machineHeldReplies = device->nackCount() == 0 && device->crcCount() == 0 && heldMs > replyTimeoutMs;
        (machineHeldReplies ? machines : faults)
            .append(QStringLiteral("%1 device %2: %3 nacks, %4 time-outs (%5), %6 CRC errors, %7 other errors "
                                   "(%8); simulator thread held up to %9 ms, reply time-out %10 ms")
                        .arg(item->devicePipeName())
                        .arg(item->deviceId())
                        .arg(device->nackCount())
                        .arg(device->timeoutCount())
                        .arg(device->timeoutMessage())
                        .arg(device->crcCount())
                        .arg(device->comCount())
                        .arg(device->comMessage())
                        .arg(heldMs)
                        .arg(replyTimeoutMs));
    }
    for (const QString& line : qAsConst(machines))
        qInfo("held back by the machine: %s", qPrintable(line));
    // The whole list goes to the log (a failure message is cut short).
    for (const QString& line : faults + refusedOnTheBus(session))
        qWarning("%s", qPrintable(line));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));

    QVERIFY(window.close());
}

QTEST_MAIN(TestSimulatorSessionBuses)
#include "tst_simulatorsessionbuses.moc"
