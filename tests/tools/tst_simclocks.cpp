// Clock registers that run like a module's real-time clock, and registers a configuration gives
// every device of its file.

#include "simbus.h"
#include "simconfig.h"
#include "simdevice.h"
#include "simframe.h"
#include "simrequest.h"

#include <QDateTime>
#include <QtTest>

namespace {

// Builds a request that is already decoded and marked with a good CRC, so the device's handling is
// tested without any frame encoding. It goes to address 1 from master 0xFA, and its data is empty
// unless given, as for a read.
SimRequest request(quint8 type, quint8 registerId, const QByteArray& data = QByteArray())
{
    SimRequest r;
    r.destination = 1;
    r.master = 0xFA;
    r.type = type;
    r.registerId = registerId;
    r.data = data;
    r.crcOk = true;
    return r;
}

// Keeps only the reply's data bytes, which for a clock register is its content at the moment of
// the read.
QByteArray readOf(SimDevice* device, quint8 registerId)
{
    return device->process(request(SimMsg::Read, registerId)).data;
}

// Six clock bytes as a date and time (second, minute, hour, day, month, year - 2000).
QDateTime clockTime(const QByteArray& b)
{
    // Fewer than six bytes give a null QDateTime, so a comparison with a real time fails instead
    // of reading past the end.
    if (b.size() < 6)
        return {};
    // The cast to quint8 comes first so that bytes above 0x7F give 128 to 255 rather than negative
    // ints.
    const auto at = [&b](int i) { return int(quint8(b.at(i))); };
    // Field values that are not a date, such as day 0, give an invalid QDateTime here rather than
    // a corrected one.
    return QDateTime(QDate(2000 + at(5), at(4), at(3)), QTime(at(2), at(1), at(0)), Qt::UTC);
}

} // namespace

// Each slot builds its own bus or device, so no clock state or configuration carries from one test
// to the next.
class TstSimClocks : public QObject
{
    Q_OBJECT

private slots:
    void clockRunsFromConfigurationAndFromWrites();
    void contentThatIsNoDateReadsAsItStands();
    void commonRegistersReachEveryDeviceAndOwnOnesWin();
    void badConfigurationIsRefused_data();
    void badConfigurationIsRefused();
};

void TstSimClocks::clockRunsFromConfigurationAndFromWrites()
{
    SimBus bus;
    QString error;
    // 31 December 2026, 23:59:59: the next second turns the year.
    QVERIFY2(SimConfig::load(R"({ "devices": [ { "address": 1, "moduleType": "0x71", "clocks": ["0x33"],
                                   "registers": { "0x33": "3B3B171F0C1A", "0x34": "3B3B171F0C1A" } } ] })",
                             &bus, &error),
             qPrintable(error));
    // The raw pointer is used only while bus is in scope.
    SimDevice* device = bus.device(1).data();
    const QDateTime start(QDate(2026, 12, 31), QTime(23, 59, 59), Qt::UTC);
    QCOMPARE(clockTime(readOf(device, 0x33)), start);
    // Waiting just over one second lets the clock tick once but not twice, so the value read is
    // exactly one second on. Crossing midnight on the last day of the year shows that the day,
    // month and year carry over.
    QTest::qWait(1100);
    QCOMPARE(clockTime(readOf(device, 0x33)), start.addSecs(1));
    // Register 0x34 holds the same bytes but is not listed under clocks, so its content stays
    // frozen.
    QCOMPARE(readOf(device, 0x34), QByteArray::fromHex("3B3B171F0C1A")); // not a clock

    // "Set": the clock runs on from the time written.
    QCOMPARE(device->process(request(SimMsg::Write, 0x33, QByteArray::fromHex("000000010119"))).type,
             quint8(SimMsg::Ack));
    const QDateTime set(QDate(2025, 1, 1), QTime(0, 0, 0), Qt::UTC);
    // Right after the write the read gives the written time itself, not the written time plus the
    // time already run.
    QCOMPARE(clockTime(readOf(device, 0x33)), set);
    QTest::qWait(1100);
    QCOMPARE(clockTime(readOf(device, 0x33)), set.addSecs(1));
}

void TstSimClocks::contentThatIsNoDateReadsAsItStands()
{
    // Built directly, without a bus or configuration, so that setRegister and setClockRegister can
    // be called in turn.
    SimDevice device(1, 0x71);
    device.setRegister(0x33, QByteArray::fromHex("000000000000")); // day 0, month 0
    device.setClockRegister(0x33);
    // A clock register whose content is no valid date is returned unchanged rather than advanced.
    QCOMPARE(readOf(&device, 0x33), QByteArray::fromHex("000000000000"));
    // Content replaced after the register became a clock is still read back as it stands.
    device.setRegister(0x33, QByteArray::fromHex("0102")); // too short
    QCOMPARE(readOf(&device, 0x33), QByteArray::fromHex("0102"));
}

void TstSimClocks::commonRegistersReachEveryDeviceAndOwnOnesWin()
{
    SimBus bus;
    QString error;
    // The common register 0x84 is given empty content. Device 2 has its own 0xFF, which overrides
    // the common one.
    QVERIFY2(SimConfig::load(R"({ "commonRegisters": { "0xFF": "00", "0x84": "" },
                                 "devices": [ { "address": 1, "moduleType": "0x71" },
                                              { "address": 2, "moduleType": "0x6A", "registers": { "0xFF": "05" } } ] })",
                             &bus, &error),
             qPrintable(error));
    QCOMPARE(bus.device(1)->registerValue(0xFF), QByteArray::fromHex("00"));
    QCOMPARE(bus.device(2)->registerValue(0xFF), QByteArray::fromHex("05"));
    for (quint8 address : {quint8(1), quint8(2)}) {
        // An empty register still gets a Data reply, just with no bytes, unlike an unknown
        // register.
        const SimReply reply = bus.device(address)->process(request(SimMsg::Read, 0x84));
        QCOMPARE(reply.type, quint8(SimMsg::Data));
        QVERIFY(reply.data.isEmpty());
        // The standard registers stay.
        QCOMPARE(bus.device(address)->registerValue(0x62), QByteArray::fromHex("02"));
    }
}

void TstSimClocks::badConfigurationIsRefused_data()
{
    // Each row pairs a malformed configuration with the exact error text that load must report.
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("error");
    QTest::newRow("clocks not a list")
        << QByteArray(R"({ "devices": [ { "address": 1, "moduleType": 1, "clocks": "0x33" } ] })")
        << QStringLiteral("config: device 1: bad clocks, expected a list of registers");
    // 0x133 is above 0xFF, so it cannot be a one-byte register id.
    QTest::newRow("clock register out of range")
        << QByteArray(R"({ "devices": [ { "address": 1, "moduleType": 1, "clocks": ["0x133"] } ] })")
        << QStringLiteral("config: device 1: bad clock register");
    QTest::newRow("common register not hex")
        << QByteArray(R"({ "commonRegisters": { "0xFF": "0G" }, "devices": [] })")
        << QStringLiteral("config: bad common register \"0xFF\"");
}

void TstSimClocks::badConfigurationIsRefused()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, error);
    SimBus bus;
    QString got;
    QVERIFY(!SimConfig::load(json, &bus, &got));
    QCOMPARE(got, error);
    // Even when refused, load leaves the bus with no devices.
    QVERIFY(bus.devices().isEmpty());
}

// No GUI is needed, but QTest::qWait still runs the event loop of the core application.
QTEST_GUILESS_MAIN(TstSimClocks)
#include "tst_simclocks.moc"
