// The facade's blocking register calls against the simulator: the statuses the device's
// answers turn into, the frames they cost, and the port-side results (closed, not found,
// emergency time-out, a close during the wait).
#include "controllerfixture.h"
#include "kvcontroller.h"
#include "kvdevice.h"
#include "kvhandler.h"
#include "simbus.h"
#include "simdevice.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>

Q_DECLARE_METATYPE(SimBehaviour)

namespace {

constexpr quint8 kDevice = 1;
constexpr quint8 kRegister = 0x40;
constexpr int kPortTimeoutMs = 100; // emergency time-out 2 x (2 x 100 + 500) = 1400 ms

int framesTo(SimBus* bus, int address, int registerId, int from = 0)
{
    int n = 0;
    const QList<SimFrameRecord> frames = bus->frames();
    for (int i = from; i < frames.size(); ++i) {
        if (frames.at(i).destination == address && frames.at(i).registerId == registerId)
            ++n;
    }
    return n;
}

// The blocking call named "read", "write" or "writeRead" on register 0x40 of address 1; the
// write calls write AA BB.
int blockingCall(KVHandler* h, KVController* controller, const QString& call, QByteArray* out)
{
    QByteArray data = QByteArray::fromHex("AABB");
    if (call == QLatin1String("read"))
        return h->registerRead(controller, kDevice, kRegister, out);
    if (call == QLatin1String("write"))
        return h->registerWrite(controller, kDevice, kRegister, data);
    return h->registerWriteRead(controller, kDevice, kRegister, data, out);
}

// A TCP port "P" with an analysed module at address 1 holding 01 02 03 04 in register 0x40.
// A port's time-out is fixed in its port list entry before the port opens: the port thread
// reads it for every request, so it is never changed while the port runs. A second port "Q"
// to the same bus, with a time-out of its own, is opened beside it when asked for.
struct Bench {
    ControllerFixture fx;
    QSharedPointer<SimDevice> sim;
    QString port;
    KVController* controller = nullptr;
    QString secondPort;
    KVController* secondController = nullptr;

    bool start(bool autoMode = true, int timeoutMs = kPortTimeoutMs, int secondTimeoutMs = 0)
    {
        fx.scanOnly(kDevice, kDevice);
        sim = fx.bus()->addDevice(kDevice, 0x0062);
        sim->addStandardRegisters();
        sim->setRegister(kRegister, QByteArray::fromHex("01020304"));
        port = fx.addTcpPort(timeoutMs, QStringLiteral("P"));
        QStringList ports{ port };
        if (secondTimeoutMs > 0) {
            secondPort = fx.addTcpPort(secondTimeoutMs, QStringLiteral("Q"));
            ports << secondPort;
        }
        fx.openAll(ports, autoMode, true);
        for (const QString& name : qAsConst(ports)) {
            if (autoMode && !fx.waitForDevice(name, kDevice, DevModeNormal))
                return false;
            if (!QTest::qWaitFor([&] { return fx.handler()->ControllerGet(name) != nullptr; }, HALVIO_TEST_WAIT_MS))
                return false;
        }
        controller = fx.handler()->ControllerGet(port);
        if (secondTimeoutMs > 0)
            secondController = fx.handler()->ControllerGet(secondPort);
        return controller != nullptr && (secondTimeoutMs == 0 || secondController != nullptr);
    }
};

} // namespace

class TestKVHandlerBlocking : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { qRegisterMetaType<SimBehaviour>(); }
    void statusesFromTheDevice_data();
    void statusesFromTheDevice();
    void closedPortAnswersAtOnce();
    void emergencyTimeoutLeavesDataUnchanged();
    void closeDuringTheWait();
    void callFromTheClosingSignal();
    void replyWinsOverALateReturn_data();
    void replyWinsOverALateReturn();
};

void TestKVHandlerBlocking::statusesFromTheDevice_data()
{
    QTest::addColumn<SimBehaviour>("behaviour");
    QTest::addColumn<SimBehaviour>("then"); // once the first one has run out
    QTest::addColumn<QString>("call");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("frames");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("stored"); // register content on the module afterwards

    const QByteArray old = QByteArray::fromHex("01020304");
    const QByteArray data = QByteArray::fromHex("AABB");
    const QByteArray none;
    // A read is tried once and four more times after time-outs; a busy module is asked ten
    // times in all; a nack is final at once.
    QTest::newRow("read") << SimBehaviour::answer() << SimBehaviour::answer() << QStringLiteral("read") << 0 << 1 << old << old;
    QTest::newRow("read timeout") << SimBehaviour::silence() << SimBehaviour::answer() << QStringLiteral("read") << 4 << 5 << none << old;
    QTest::newRow("read busy") << SimBehaviour::busy() << SimBehaviour::answer() << QStringLiteral("read") << 1 << 10 << none << old;
    QTest::newRow("read nack") << SimBehaviour::nack() << SimBehaviour::answer() << QStringLiteral("read") << 2 << 1 << none << old;
    // A plain write is never read back.
    QTest::newRow("write") << SimBehaviour::answer() << SimBehaviour::answer() << QStringLiteral("write") << 0 << 1 << none << data;
    QTest::newRow("write nack") << SimBehaviour::nack() << SimBehaviour::answer() << QStringLiteral("write") << 2 << 1 << none << old;
    // Write and read back: 0 only when both succeeded.
    QTest::newRow("write-read") << SimBehaviour::answer() << SimBehaviour::answer() << QStringLiteral("writeRead") << 0 << 2 << data << data;
    QTest::newRow("write-read, read-back nacked")
        << SimBehaviour::answer(1) << SimBehaviour::nack() << QStringLiteral("writeRead") << 2 << 2 << none << data;
    QTest::newRow("write-read, write times out")
        << SimBehaviour::silence() << SimBehaviour::answer() << QStringLiteral("writeRead") << 4 << 5 << none << old;
}

void TestKVHandlerBlocking::statusesFromTheDevice()
{
    QFETCH(SimBehaviour, behaviour);
    QFETCH(SimBehaviour, then);
    QFETCH(QString, call);
    QFETCH(int, status);
    QFETCH(int, frames);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, stored);

    Bench b;
    QVERIFY(b.start());
    b.sim->setBehaviour(kRegister, behaviour);
    b.sim->addBehaviour(kRegister, then);
    KVHandler* h = b.fx.handler();
    const int mark = b.fx.bus()->frameCount();

    QByteArray result("stale");
    const int got = blockingCall(h, b.controller, call, &result);

    QCOMPARE(got, status);
    QCOMPARE(framesTo(b.fx.bus(), kDevice, kRegister, mark), frames);
    if (call != QLatin1String("write"))
        QCOMPARE(result, out); // cleared, then filled only on success
    b.sim->clearBehaviours();
    QCOMPARE(b.sim->registerValue(kRegister), stored);
}

void TestKVHandlerBlocking::closedPortAnswersAtOnce()
{
    Bench b;
    QVERIFY(b.start(false));
    KVHandler* h = b.fx.handler();
    HandlerEventLog log(h);
    h->ControllerShutdownAll();
    QTRY_VERIFY(log.contains("closed P"));
    const int mark = b.fx.bus()->frameCount();

    QByteArray data("keep");
    QByteArray out("keep");
    QCOMPARE(h->registerRead(b.controller, kDevice, kRegister, &out), RegGetPortClosed);
    QCOMPARE(h->registerWrite(b.controller, kDevice, kRegister, data), RegSetPortClosed);
    QCOMPARE(h->registerWriteRead(b.controller, kDevice, kRegister, data, &out), RegSetPortClosed);
    QCOMPARE(out, QByteArray("keep"));
    QCOMPARE(b.fx.bus()->frameCount(), mark);
}

void TestKVHandlerBlocking::emergencyTimeoutLeavesDataUnchanged()
{
    Bench b;
    QVERIFY(b.start());
    // Address 9 has no device on the port: after its first time-out the request waits for a
    // turn of that device, which never comes while device 1 is served.
    QByteArray out("keep");
    QCOMPARE(b.fx.handler()->registerRead(b.controller, 9, kRegister, &out), RegGetEmergencyTimeout);
    QCOMPARE(out, QByteArray("keep"));
    QCOMPARE(framesTo(b.fx.bus(), 9, kRegister), 1);
}

void TestKVHandlerBlocking::closeDuringTheWait()
{
    Bench b;
    QVERIFY(b.start());
    b.sim->setBehaviour(kRegister, SimBehaviour::silence());
    KVHandler* h = b.fx.handler();
    bool requested = false;
    // The close is asked for once the request is on the wire.
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        if (!requested && framesTo(b.fx.bus(), kDevice, kRegister) > 0) {
            requested = true;
            h->ControllerShutdownAll();
        }
    });
    poll.start(5);
    QByteArray out("keep");
    QCOMPARE(h->registerRead(b.controller, kDevice, kRegister, &out), RegGetPortClosed);
    QVERIFY(requested);
    QCOMPARE(out, QByteArray("keep"));
}

// A call made while the port is closing (here from the closing signal itself, while the port
// thread still reports the port opened) answers "closed" at once instead of waiting for an
// emergency time-out that the closing port will never beat.
void TestKVHandlerBlocking::callFromTheClosingSignal()
{
    Bench b;
    QVERIFY(b.start(true, 5000)); // emergency time-out 2 x (2 x 5000 + 500) = 21 s
    KVHandler* h = b.fx.handler();
    int result = -1;
    bool sawOpened = false;
    qint64 elapsedMs = -1;
    connect(h, &KVHandler::sigControllerClosing, this, [&](const QString&) {
        sawOpened = b.controller->opened;
        QElapsedTimer clock;
        clock.start();
        QByteArray out("keep");
        result = h->registerRead(b.controller, kDevice, kRegister, &out);
        elapsedMs = clock.elapsed();
    });
    h->ControllerShutdownAll();
    QTRY_VERIFY_WITH_TIMEOUT(result != -1, 30000);
    QVERIFY(sawOpened);
    QCOMPARE(result, int(RegGetPortClosed));
    QVERIFY2(elapsedMs < 5000, qPrintable(QString::number(elapsedMs)));
}

void TestKVHandlerBlocking::replyWinsOverALateReturn_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("out");

    QTest::newRow("read") << QStringLiteral("read") << 0 << QByteArray::fromHex("01020304");
    QTest::newRow("write") << QStringLiteral("write") << 0 << QByteArray("keep");
    QTest::newRow("write-read") << QStringLiteral("writeRead") << 0 << QByteArray::fromHex("AABB");
}

// A second blocking call made while the first one waits runs its own loop inside the first
// one's. When it lasts longer than the first call's emergency time-out, the first loop only
// returns after its timer has run out, although the first call's answer came long before:
// that answer is its result.
void TestKVHandlerBlocking::replyWinsOverALateReturn()
{
    QFETCH(QString, call);
    QFETCH(int, status);
    QFETCH(QByteArray, out);

    Bench b;
    QVERIFY(b.start(true, kPortTimeoutMs, 300));
    KVHandler* h = b.fx.handler();
    // The inner call asks address 9, where no device answers, so that it waits for its own
    // emergency time-out. It is made on the second port, whose longer time-out gives it
    // 2 x (2 x 300 + 500) = 2200 ms against the outer call's 1400 ms (1800 ms for write-read);
    // the time-outs' timers are kept within 5 %.
    int inner = -1;
    qint64 innerMs = -1;
    QTimer::singleShot(0, this, [&] {
        QElapsedTimer clock;
        clock.start();
        QByteArray ignored;
        inner = h->registerRead(b.secondController, 9, kRegister, &ignored);
        innerMs = clock.elapsed();
    });

    QElapsedTimer clock;
    clock.start();
    QByteArray result("keep");
    const int got = blockingCall(h, b.controller, call, &result);
    const qint64 outerMs = clock.elapsed();

    // The inner call did nest and ran past the outer call's emergency time-out.
    QCOMPARE(inner, int(RegGetEmergencyTimeout));
    const int outerEmergencyMs = call == QLatin1String("writeRead") ? 1800 : 1400;
    QVERIFY2(innerMs > outerEmergencyMs * 105 / 100, qPrintable(QString::number(innerMs)));
    QVERIFY2(outerMs >= innerMs, qPrintable(QString::number(outerMs)));
    // The answer that came is the outer call's result.
    QCOMPARE(got, status);
    QCOMPARE(result, out);
    QCOMPARE(framesTo(b.fx.bus(), kDevice, kRegister), call == QLatin1String("writeRead") ? 2 : 1);
}

QTEST_GUILESS_MAIN(TestKVHandlerBlocking)
#include "tst_kvhandlerblocking.moc"
