// Writes held in order on this side of a register (the shutter writes of the Lisarn filter, the
// sweep points of the Tressan filter): what waits is dropped when the module's device goes away
// or its port closes, so that a port closed and opened again never gets an old write, and no
// more waits than a register's own write queue holds. Every accepted write either reaches the
// module or is counted as dropped in the log, and nothing stays queued on a register of a port
// that closed. A simulated filter module reached through the real bus library on loopback TCP
// ports and a pseudo-terminal; the port's thread is held, or the module's answers to writes held
// back, so that writes wait.

#include "controllerfixture.h"
#include "droppedwrites.h"
#include "kvcontroller.h"
#include "kvdevice.h"
#include "kvhandler.h"
#include "kvregister.h"
#include "orderedwrites.h"
#include "portthreadhold.h"
#include "simbus.h"
#include "simdevice.h"
#include "simframe.h"
#include "simframerecord.h"

#include <QRegularExpression>
#include <QtTest>

#include <memory>

namespace {

constexpr quint8 kModule = 1;
constexpr quint16 kFilterModuleType = 0x0099;
constexpr quint8 kShutter = 0x30;
constexpr quint8 kPower = 0x31;
constexpr quint8 kFilters = 0x32;
const QString kPortAlias = QStringLiteral("P");

QByteArray u16(int value)
{
    QByteArray bytes;
    KVHandler::SetInt16(bytes, quint16(value), 0);
    return bytes;
}

} // namespace

class TstOrderedWrites : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void waitingWritesNeverReachTheReopenedPort_data();
    void waitingWritesNeverReachTheReopenedPort();
    void waitingIsBoundedLikeTheRegisterQueue();
    void portEndsWithAWriteOnTheWire_data();
    void portEndsWithAWriteOnTheWire();
    void quickCloseAndReopenCycles();

private:
    // Opens the port (again) and waits until the module is in mode Normal; null on time-out.
    KVDevice* openPort();
    // Asks the port to close and waits until it reports closed.
    bool closePort();
    KVController* port() const { return m_fx->handler()->ControllerGet(m_port); }
    // Data of the write frames that reached the module's register since the mark, a write sent
    // again after a late reply counted once.
    QList<QByteArray> sent(quint8 regId) const;
    // Read frames of the module's register since the frame numbered first.
    int readsSince(int first, quint8 regId) const;
    // Waits until the port has reported opened count times in all; then for its module in
    // mode Normal (null on time-out).
    KVDevice* waitOpened(const QString& port, const QString& alias, int count);

    std::unique_ptr<ControllerFixture> m_fx;
    std::unique_ptr<HandlerEventLog> m_log;
    QString m_port;
    int m_mark = 0;
};

void TstOrderedWrites::init()
{
    m_fx.reset(new ControllerFixture);
    m_fx->scanOnly(kModule, kModule);
    QSharedPointer<SimDevice> module = m_fx->bus()->addDevice(kModule, kFilterModuleType);
    module->addStandardRegisters();
    module->setRegister(kShutter, QByteArray::fromHex("00"));
    module->setRegister(kPower, QByteArray::fromHex("0000"));
    module->setRegister(kFilters, QByteArray::fromHex("0000"));
    // A held port thread: on a pseudo-terminal, the port has been seen to report a read error
    // when let go, and close.
    m_port = m_fx->addTcpPort(50, QStringLiteral("OrderedWritesPort"));
    QVERIFY(!m_port.isEmpty());
    m_fx->handler()->addPreDefinedDevice(m_port, kModule, kFilterModuleType);
    m_log.reset(new HandlerEventLog(m_fx->handler()));
    m_log->setAlias(m_port, kPortAlias);
}

void TstOrderedWrites::cleanup()
{
    m_log.reset();
    m_fx.reset();
    m_mark = 0;
}

KVDevice* TstOrderedWrites::openPort()
{
    m_fx->openAll({m_port});
    return m_fx->waitForDevice(m_port, kModule, DevModeNormal);
}

bool TstOrderedWrites::closePort()
{
    const int closed = m_log->events().count(QStringLiteral("closed ") + kPortAlias);
    m_fx->handler()->ControllerShutdownAll({m_port});
    return QTest::qWaitFor(
        [&] { return m_log->events().count(QStringLiteral("closed ") + kPortAlias) > closed; },
        HALVIO_TEST_WAIT_MS);
}

QList<QByteArray> TstOrderedWrites::sent(quint8 regId) const
{
    QList<QByteArray> data;
    for (const SimFrameRecord& f : m_fx->bus()->framesSince(m_mark)) {
        if (f.destination != kModule || f.registerId != regId || f.type < SimMsg::Write || f.type == SimMsg::Data)
            continue;
        if (data.isEmpty() || data.last() != f.data)
            data.append(f.data);
    }
    return data;
}

KVDevice* TstOrderedWrites::waitOpened(const QString& port, const QString& alias, int count)
{
    const QString opened = QStringLiteral("opened ") + alias;
    if (!QTest::qWaitFor([&] { return m_log->events().count(opened) >= count; }, HALVIO_TEST_WAIT_MS))
        return nullptr;
    return m_fx->waitForDevice(port, kModule, DevModeNormal);
}

int TstOrderedWrites::readsSince(int first, quint8 regId) const
{
    int reads = 0;
    for (const SimFrameRecord& f : m_fx->bus()->framesSince(first))
        reads += f.destination == kModule && f.registerId == regId && f.type == SimMsg::Read;
    return reads;
}

void TstOrderedWrites::waitingWritesNeverReachTheReopenedPort_data()
{
    QTest::addColumn<bool>("removeDevice");
    QTest::addColumn<QString>("why");
    // The port closes with the writes waiting; or the module's device is taken off the port
    // first, and the port is closed afterwards.
    QTest::newRow("port closes") << false << QStringLiteral("its port closes");
    QTest::newRow("device removed") << true << QStringLiteral("its device went away");
}

void TstOrderedWrites::waitingWritesNeverReachTheReopenedPort()
{
    QFETCH(bool, removeDevice);
    QFETCH(QString, why);

    KVDevice* device = openPort();
    QVERIFY(device);
    KVRegister* shutter = KVHandler::registerCreate(device, kShutter, PriorityHigh, RegDataRaw);
    QVERIFY(shutter);
    OrderedWrites writes;
    // Each write its own byte, so that each can be told apart on the wire.
    const QByteArray first = QByteArray::fromHex("02");
    const QByteArray waitingA = QByteArray::fromHex("00");
    const QByteArray waitingB = QByteArray::fromHex("12");
    m_mark = m_fx->bus()->frameCount();

    DroppedWrites dropped;
    {
        // A port that lags behind: the first write is queued on the register, the others wait.
        PortThreadHold hold(port());
        QVERIFY(hold.held());
        QVERIFY(writes.write(shutter, first));
        QVERIFY(writes.write(shutter, waitingA));
        QVERIFY(writes.write(shutter, waitingB));
        QCOMPARE(writes.waiting(shutter), 2);
        // Taken up by the port thread as soon as it is let go.
        if (removeDevice)
            QVERIFY(QMetaObject::invokeMethod(port(), "deviceRemove", Qt::QueuedConnection, Q_ARG(quint8, kModule)));
        else
            m_fx->handler()->ControllerShutdownAll({m_port});
    }
    QTRY_COMPARE(writes.waiting(shutter), 0);
    if (removeDevice)
        QVERIFY(closePort());
    else
        QTRY_VERIFY(m_log->contains(QStringLiteral("closed ") + kPortAlias));
    QCOMPARE(writes.waiting(shutter), 0);
    // The write queued on the register may have gone out before the port took the close or
    // the removal; every other write is counted as dropped, for that reason, and nothing
    // stays queued on the register.
    QVERIFY(!OrderedWrites::unsent(shutter));
    const int firstSent = sent(kShutter).contains(first) ? 1 : 0;
    QVERIFY2(dropped.count() + firstSent == 3, qPrintable(dropped.lines().join(QLatin1Char('\n'))));
    for (const QString& line : dropped.lines())
        QVERIFY2(line.endsWith(QStringLiteral("dropped unsent: ") + why), qPrintable(line));

    // The old register belongs to a module that is gone: nothing more waits for it.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^Ordered write to register 30 of device 1 refused: the "
                                                           "device went away or its port closed$")));
    QVERIFY(!writes.write(shutter, QByteArray::fromHex("22")));
    QCOMPARE(writes.waiting(shutter), 0);

    // Opened again: a new device and register; a new write reaches the module, and the port
    // then goes on polling the register. A write queued anywhere would go out ahead of polling.
    KVDevice* again = openPort();
    QVERIFY(again);
    QVERIFY(again != device);
    KVRegister* newShutter = KVHandler::registerCreate(again, kShutter, PriorityHigh, RegDataRaw);
    QVERIFY(newShutter && newShutter != shutter);
    const QByteArray fresh = QByteArray::fromHex("32");
    QVERIFY(writes.write(newShutter, fresh));
    QTRY_VERIFY(sent(kShutter).contains(fresh));
    const int afterFresh = m_fx->bus()->frameCount();
    QTRY_VERIFY(readsSince(afterFresh, kShutter) >= 3);

    const QList<QByteArray> onWire = sent(kShutter);
    QVERIFY2(!onWire.contains(waitingA) && !onWire.contains(waitingB) && !onWire.contains(QByteArray::fromHex("22")),
             qPrintable(QStringLiteral("written: %1").arg(QString::fromLatin1(onWire.join(' ').toHex(' ')))));
    QCOMPARE(onWire.last(), fresh);
    QCOMPARE(writes.waiting(newShutter), 0);
}

void TstOrderedWrites::waitingIsBoundedLikeTheRegisterQueue()
{
    KVDevice* device = openPort();
    QVERIFY(device);
    KVRegister* power = KVHandler::registerCreate(device, kPower, PriorityHigh, RegDataRaw);
    KVRegister* filters = KVHandler::registerCreate(device, kFilters, PriorityHigh, RegDataRaw);
    QVERIFY(power && filters);
    OrderedWrites writes;
    m_mark = m_fx->bus()->frameCount();

    QList<QByteArray> accepted;
    {
        PortThreadHold hold(port());
        QVERIFY(hold.held());
        // The register's own queue holds as many as wait here at most.
        int queued = 0;
        while (queued < 1000 && filters->setWriteContent(u16(queued)))
            ++queued;
        QCOMPARE(queued, OrderedWrites::MaxWaiting);

        // One queued on the register, the rest waiting here up to the bound.
        for (int i = 0; i <= OrderedWrites::MaxWaiting; ++i) {
            accepted.append(u16(i + 1));
            QVERIFY(writes.write(power, accepted.last()));
        }
        QCOMPARE(writes.waiting(power), OrderedWrites::MaxWaiting);
        // Beyond it the newest is refused, as a full register queue refuses it, and said so.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^Ordered write to register 31 of device 1 refused: "
                                                               "100 writes wait already$")));
        QVERIFY(!writes.write(power, u16(0xFFFF)));
        QCOMPARE(writes.waiting(power), OrderedWrites::MaxWaiting);
    }
    // Every accepted write reaches the module, in order; the refused one never.
    QTRY_COMPARE(sent(kPower), accepted);
    QCOMPARE(writes.waiting(power), 0);
}

void TstOrderedWrites::portEndsWithAWriteOnTheWire_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("terminal");
    // The port is closed while the module takes its time to acknowledge the write on the wire;
    // or the line is lost (the network peer closes, the terminal's far side goes) while the
    // module does not answer the write at all.
    QTest::newRow("port closes") << QStringLiteral("close") << false;
    QTest::newRow("network line lost") << QStringLiteral("lost") << false;
    QTest::newRow("terminal line lost") << QStringLiteral("lost") << true;
}

void TstOrderedWrites::portEndsWithAWriteOnTheWire()
{
    QFETCH(QString, how);
    QFETCH(bool, terminal);
    const bool lost = how == QLatin1String("lost");

    QString port;
    if (terminal) {
        port = m_fx->bus()->openPty();
        QVERIFY(!port.isEmpty());
        m_fx->handler()->SetSerialportTimeout(250);
        QVERIFY(m_fx->handler()->SerialPipeAdd(port));
    } else {
        port = m_fx->addTcpPort(2000, QStringLiteral("InFlightPort"));
        QVERIFY(!port.isEmpty());
    }
    m_fx->handler()->addPreDefinedDevice(port, kModule, kFilterModuleType);
    m_log->setAlias(port, QStringLiteral("Q"));
    m_fx->openAll({port});
    KVDevice* device = m_fx->waitForDevice(port, kModule, DevModeNormal);
    QVERIFY(device);
    KVRegister* shutter = KVHandler::registerCreate(device, kShutter, PriorityHigh, RegDataRaw);
    QVERIFY(shutter);
    QList<QPair<QByteArray, int>> results;
    QObject resultsHere;
    connect(shutter, &KVRegister::sigRegisterWrite, &resultsHere,
            [&](KVRegister*, RegSetStatusTypes status, QByteArray data, quint32, quint8) {
                results.append({data, int(status)});
            });
    SimBehaviour answer = lost ? SimBehaviour::silence() : SimBehaviour::delayed(300);
    m_fx->bus()->device(kModule)->setBehaviour(kShutter, answer.onWrites());

    OrderedWrites writes;
    DroppedWrites dropped;
    QList<QByteArray> accepted;
    m_mark = m_fx->bus()->frameCount();
    for (int i = 0; i < 6; ++i) {
        accepted.append(QByteArray(1, char(0x40 + i)));
        QVERIFY(writes.write(shutter, accepted.last()));
    }
    QTRY_VERIFY(sent(kShutter).contains(accepted.first()));
    if (lost)
        m_fx->bus()->closeTransports();
    else
        m_fx->handler()->ControllerShutdownAll({port});
    QTRY_VERIFY(m_log->contains(QStringLiteral("closed Q")));

    // Each write either reached the module, with one result, or is counted as dropped.
    const QList<QByteArray> onWire = sent(kShutter);
    QCOMPARE(onWire, accepted.mid(0, onWire.size()));
    QVERIFY2(onWire.size() + dropped.count() == accepted.size(),
             qPrintable(QStringLiteral("on the wire %1; %2").arg(onWire.size()).arg(dropped.lines().join(", "))));
    QTRY_COMPARE(results.size(), onWire.size());
    for (int i = 0; i < results.size(); ++i)
        QCOMPARE(results.at(i).first, onWire.at(i));
    // The write the lost line left unanswered ends with it, not at its time-out.
    if (lost)
        QCOMPARE(results.last().second, int(RegSetPortClosed));
    // Nothing stays queued, here or on the register.
    QVERIFY(!OrderedWrites::unsent(shutter));
    QCOMPARE(writes.waiting(shutter), 0);
}

void TstOrderedWrites::quickCloseAndReopenCycles()
{
    constexpr int Cycles = 30;
    constexpr int PerCycle = 20;
    const QString opened = QStringLiteral("opened ") + kPortAlias;
    // Each write's acknowledgement takes a moment, so that writes wait when the port closes.
    m_fx->bus()->device(kModule)->setBehaviour(kShutter, SimBehaviour::delayed(20).onWrites());
    m_fx->bus()->setFrameRecordCapacity(0); // every frame of the thirty cycles is looked at
    m_mark = m_fx->bus()->frameCount();
    OrderedWrites writes;
    DroppedWrites dropped;
    QList<QPointer<KVRegister>> registers;
    QList<QByteArray> accepted;

    m_fx->openAll({m_port});
    KVDevice* device = waitOpened(m_port, kPortAlias, 1);
    for (int cycle = 0; cycle < Cycles; ++cycle) {
        QVERIFY2(device, qPrintable(QStringLiteral("cycle %1 did not open").arg(cycle)));
        KVRegister* shutter = KVHandler::registerCreate(device, kShutter, PriorityHigh, RegDataRaw);
        QVERIFY(shutter);
        registers.append(shutter);
        for (int i = 0; i < PerCycle; ++i) {
            accepted.append(QByteArray(1, char(cycle)) + char(i));
            QVERIFY(writes.write(shutter, accepted.last()));
        }
        QTRY_VERIFY(sent(kShutter).contains(accepted.at(cycle * PerCycle)));

        // Closed and opened again as soon as the facade reports the port closed.
        m_fx->handler()->ControllerShutdownAll({m_port});
        QVERIFY(!m_fx->handler()->isControllerOpen(m_port));
        m_fx->openAll({m_port});
        KVDevice* again = waitOpened(m_port, kPortAlias, cycle + 2);
        QVERIFY(again != device);
        device = again;
    }
    QVERIFY(device);
    QVERIFY(m_fx->handler()->isControllerOpen(m_port));
    QCOMPARE(m_log->events().count(opened), Cycles + 1);

    // The writes that reached the module did so in the order asked, none of a cycle after a
    // later cycle's; the others are counted as dropped; nothing waits or stays queued.
    const QList<QByteArray> onWire = sent(kShutter);
    for (int i = 1; i < onWire.size(); ++i)
        QVERIFY2(onWire.at(i - 1) < onWire.at(i), qPrintable(QString::fromLatin1(onWire.at(i).toHex())));
    for (const QByteArray& write : onWire)
        QVERIFY(accepted.contains(write));
    QCOMPARE(onWire.size() + dropped.count(), accepted.size());
    for (const QPointer<KVRegister>& reg : qAsConst(registers)) {
        QVERIFY(reg);
        QVERIFY(!OrderedWrites::unsent(reg));
        QCOMPARE(writes.waiting(reg), 0);
    }
}

QTEST_MAIN(TstOrderedWrites)
#include "tst_orderedwrites.moc"
