// Port controller against the simulator: the serial speed change on a pseudo-terminal, and
// the failures and peculiarities of TCP and UDP ports.
#include "controllerfixture.h"
#include "kvcontroller.h"
#include "kvdevice.h"
#include "kvhandler.h"
#include "simbus.h"
#include "simdevice.h"
#include "simframe.h"
#include "simframedecoder.h"

#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QTcpSocket>
#include <QUdpSocket>
#include <QtTest>

namespace {

QList<SimFrameRecord> writesTo(SimBus* bus, int registerId)
{
    QList<SimFrameRecord> out;
    for (const SimFrameRecord& f : bus->frames()) {
        if (f.registerId == registerId && f.type == 5)
            out.append(f);
    }
    return out;
}

void scanOnly(ControllerFixture& fx, quint8 first, quint8 last)
{
    fx.handler()->SetAdvancedSettingsEnabled(true);
    fx.handler()->SetSpecificScanRangeStatus(true);
    fx.handler()->SetSpecificScanRange(first, last);
}

void forceMode(KVDevice* device, DevModes mode)
{
    QMetaObject::invokeMethod(device, "setForcedMode", Qt::QueuedConnection, Q_ARG(DevModes, mode));
}

} // namespace

class TestKVControllerPorts : public QObject
{
    Q_OBJECT

private slots:
    void speedChangeToMainboardCapability();
    void speedFallsBackWithoutWriteOnTimeout();
    void atMostThreeSpeedWrites();
    void failedSpeedWriteKeepsSpeed();
    void noSpeedChangeOnNetworkPort();
    void tcpPeerCloseClosesPort();
    void tcpRefusedConnectFailsQuickly();
    void udpFramePerDatagramAndStrangersIgnored();
};

void TestKVControllerPorts::speedChangeToMainboardCapability()
{
    ControllerFixture fx;
    scanOnly(fx, 1, 1);
    auto sim = fx.bus()->addDevice(1, 0x0071);
    sim->addStandardRegisters();
    sim->setRegister(0x68, QByteArray::fromHex("03"));
    // The serial port's longest response time: a shorter one can miss the simulator's answers
    // on a busy machine, and the scan, or the speed write, then fails on its own.
    fx.start(fx.addPtyPort(250));

    QTRY_VERIFY_WITH_TIMEOUT(fx.log().contains("speed 3"), 20000);
    QTRY_COMPARE(fx.ptyBaudRate(), 921600);
    const QList<SimFrameRecord> writes = writesTo(fx.bus(), 0x68);
    QCOMPARE(writes.size(), 1);
    QCOMPARE(int(writes.first().destination), 1);
    QCOMPARE(writes.first().data, QByteArray::fromHex("03"));
    // The device is serviced at the new speed.
    const int mark = fx.bus()->frameCount();
    QTRY_VERIFY(fx.bus()->frameCount() > mark + 10);
    QCOMPARE(fx.controller()->deviceGet(1)->deviceMode(), DevModeNormal);
}

void TestKVControllerPorts::speedFallsBackWithoutWriteOnTimeout()
{
    ControllerFixture fx;
    scanOnly(fx, 1, 1);
    auto sim = fx.bus()->addDevice(1, 0x0071);
    sim->addStandardRegisters();
    sim->setRegister(0x68, QByteArray::fromHex("02"));
    fx.start(fx.addPtyPort(250));
    QTRY_COMPARE_WITH_TIMEOUT(fx.ptyBaudRate(), 460800, 20000);

    // The mainboard stops answering: back to the base speed, without a write.
    sim->setDefaultBehaviour(SimBehaviour::silence());
    QTRY_VERIFY_WITH_TIMEOUT(fx.log().contains("mode 1 3>5"), 20000);
    QTRY_VERIFY(fx.log().contains("speed 0"));
    QTRY_COMPARE(fx.ptyBaudRate(), 115200);
    QCOMPARE(writesTo(fx.bus(), 0x68).size(), 1);
}

void TestKVControllerPorts::atMostThreeSpeedWrites()
{
    ControllerFixture fx;
    scanOnly(fx, 1, 1);
    auto sim = fx.bus()->addDevice(1, 0x0071);
    sim->addStandardRegisters();
    sim->setRegister(0x68, QByteArray::fromHex("01"));
    // The longest response time a serial port takes: on a busy machine the simulator may not
    // answer within a shorter one, and then a speed write that times out is a try spent without
    // a switch, and standard reads that time out send the device to mode Timeout (and the port
    // to the base speed) on its own, besides the changes this test makes.
    KVController* c = fx.start(fx.addPtyPort(250));
    QTRY_COMPARE(fx.ptyBaudRate(), 230400);
    KVDevice* device = c->deviceGet(1);

    for (int round = 2; round <= 4; ++round) {
        forceMode(device, DevModeTimeout);
        // Back at the base speed once the port has taken the change: the terminal also reads
        // the base speed for a moment while the port reopens.
        QTRY_COMPARE(fx.log().withPrefix("speed").count(QStringLiteral("speed 0")), round - 1);
        QTRY_COMPARE(fx.ptyBaudRate(), 115200);
        forceMode(device, DevModeNormal);
        if (round <= 3) {
            QTRY_COMPARE(writesTo(fx.bus(), 0x68).size(), round);
            QTRY_COMPARE(fx.ptyBaudRate(), 230400);
        }
    }
    // The fourth request finds no tries left: no write, the port stays at the base speed while
    // the device is serviced on.
    QTRY_COMPARE(fx.log().withPrefix("mode").count(QStringLiteral("mode 1 5>3")), 3);
    const int mark = fx.bus()->frameCount();
    QTRY_VERIFY(fx.bus()->frameCount() > mark + 10);
    QCOMPARE(writesTo(fx.bus(), 0x68).size(), 3);
    QCOMPARE(fx.ptyBaudRate(), 115200);
}

void TestKVControllerPorts::failedSpeedWriteKeepsSpeed()
{
    ControllerFixture fx;
    scanOnly(fx, 1, 1);
    auto sim = fx.bus()->addDevice(1, 0x0071);
    sim->addStandardRegisters();
    sim->setRegister(0x68, QByteArray::fromHex("03"));
    KVController* c = fx.start(fx.addPtyPort(250));
    QTRY_VERIFY_WITH_TIMEOUT(fx.log().contains("mode 1 2>3"), 20000);
    QTRY_COMPARE(writesTo(fx.bus(), 0x68).size(), 1);
    QTRY_COMPARE(fx.ptyBaudRate(), 921600);
    // The write was answered; now make the next one fail.
    sim->setBehaviour(0x68, SimBehaviour::nack());
    forceMode(c->deviceGet(1), DevModeTimeout);
    QTRY_VERIFY(fx.log().contains("speed 0"));
    QTRY_COMPARE(fx.ptyBaudRate(), 115200);
    forceMode(c->deviceGet(1), DevModeNormal);
    QTRY_COMPARE(writesTo(fx.bus(), 0x68).size(), 2);
    // The device is serviced on at the base speed.
    const int mark = fx.bus()->frameCount();
    QTRY_VERIFY(fx.bus()->frameCount() > mark + 10);
    QCOMPARE(fx.ptyBaudRate(), 115200);
    QCOMPARE(fx.log().withPrefix("speed"), QStringList({ "speed 3", "speed 0" }));
}

void TestKVControllerPorts::noSpeedChangeOnNetworkPort()
{
    ControllerFixture fx;
    scanOnly(fx, 1, 1);
    auto sim = fx.bus()->addDevice(1, 0x0071);
    sim->addStandardRegisters();
    sim->setRegister(0x68, QByteArray::fromHex("03"));
    fx.start(fx.addTcpPort(30));
    QTRY_VERIFY(fx.log().contains("mode 1 2>3"));
    QTest::qWait(200);
    QVERIFY(fx.log().withPrefix("speed").isEmpty());
    QVERIFY(writesTo(fx.bus(), 0x68).isEmpty());
}

void TestKVControllerPorts::tcpPeerCloseClosesPort()
{
    ControllerFixture fx;
    scanOnly(fx, 1, 1);
    fx.bus()->addDevice(1, 0x0071)->addStandardRegisters();
    QStringList logLines;
    QObject::connect(fx.handler(), &KVHandler::sigWriteLogMessage, fx.handler(),
                     [&](QString line) { logLines.append(line); }, Qt::QueuedConnection);
    const QString port = fx.addTcpPort(30);
    fx.start(port);
    QTRY_VERIFY(fx.log().contains("mode 1 2>3"));

    fx.bus()->closeTransports();
    QTRY_VERIFY(fx.log().contains("closed"));
    QCOMPARE(logLines.size(), 1);
    QVERIFY(logLines.first().startsWith(QStringLiteral("Closing communication on SimTcp due to: ")));
    QVERIFY(logLines.first().size() > QStringLiteral("Closing communication on SimTcp due to: ").size());
    const QStringList events = fx.log().events();
    QCOMPARE(events.mid(events.size() - 3), QStringList({ "closing", "removed 1", "closed" }));
    QVERIFY(!fx.controller()->opened);
}

void TestKVControllerPorts::tcpRefusedConnectFailsQuickly()
{
    ControllerFixture fx;
    // Bound but not listening: connections are refused, and no one else can take the port.
    QTcpSocket refusing;
    QVERIFY(refusing.bind(QHostAddress(QHostAddress::LocalHost), 0));
    QCOMPARE(fx.handler()->NetworkPipeAdd("Refusing", "127.0.0.1", 0, "127.0.0.1", refusing.localPort(),
                                          QAbstractSocket::TcpSocket, 30, false),
             PipeOk);
    QElapsedTimer clock;
    clock.start();
    fx.start(QStringLiteral("Refusing"));
    QTRY_VERIFY(fx.log().contains("closed"));
    QVERIFY(clock.elapsed() < 2000);
    QCOMPARE(fx.log().events(),
             QStringList({ "opening", "openFail The connection was refused by the peer (or timed out).", "closing",
                           "closed" }));
}

void TestKVControllerPorts::udpFramePerDatagramAndStrangersIgnored()
{
    // The laser system's end, played by this test: it answers address 5 only; a stranger
    // answers every query at once with a well-made reply that claims a device.
    QUdpSocket system;
    QVERIFY(system.bind(QHostAddress(QHostAddress::LocalHost), 0));
    QUdpSocket stranger;
    QVERIFY(stranger.bind(QHostAddress(QHostAddress::LocalHost), 0));

    ControllerFixture fx;
    scanOnly(fx, 4, 6);
    // This thread plays the system and answers each query only when it gets round to it: on a
    // busy machine that may take longer than a short response time, and an address whose every
    // answer comes too late counts as empty.
    QCOMPARE(fx.handler()->NetworkPipeAdd("Udp", "127.0.0.1", 0, "127.0.0.1", system.localPort(),
                                          QAbstractSocket::UdpSocket, 250, false),
             PipeOk);
    fx.start(QStringLiteral("Udp"), false);
    QTRY_VERIFY(fx.log().contains("opened"));
    fx.controller()->startBusScan();

    int datagrams = 0;
    QElapsedTimer clock;
    clock.start();
    while (!fx.log().contains("scanEnded 0") && clock.elapsed() < HALVIO_TEST_WAIT_MS) {
        if (!system.hasPendingDatagrams()) {
            QTest::qWait(2);
            continue;
        }
        const QNetworkDatagram dg = system.receiveDatagram();
        ++datagrams;
        SimFrameDecoder decoder;
        const QList<SimFrame> frames = decoder.feed(dg.data());
        QCOMPARE(frames.size(), 1); // one whole frame per datagram
        QVERIFY(!decoder.inFrame());
        const SimFrame& f = frames.first();
        QVERIFY(f.crcOk);
        const QByteArray claim = SimFrame::encode(f.source, f.destination, 8, f.registerId,
                                                  QByteArray::fromHex("7100"));
        stranger.writeDatagram(claim, dg.senderAddress(), quint16(dg.senderPort()));
        if (f.destination == 5) {
            QTest::qWait(5);
            system.writeDatagram(SimFrame::encode(f.source, 5, 8, f.registerId, QByteArray::fromHex("6200")),
                                 dg.senderAddress(), quint16(dg.senderPort()));
        }
    }
    QVERIFY(fx.log().contains("scanEnded 0"));
    QCOMPARE(fx.log().withPrefix("found"), QStringList({ "found 5 0062" }));
    QCOMPARE(datagrams, 5); // 4 twice, 5 once, 6 twice
}

QTEST_GUILESS_MAIN(TestKVControllerPorts)
#include "tst_kvcontrollerports.moc"
