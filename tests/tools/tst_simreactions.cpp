// Reactions of simulated devices to register writes, loaded from configuration files: the
// conditions, the actions, other devices as targets, and refused entries.
#include "simbus.h"
#include "simconfig.h"
#include "simdevice.h"
#include "simframe.h"
#include "simreaction.h"
#include "simrequest.h"

#include <QtTest>

namespace {

// Builds an already decoded write request with a good CRC from master 0xFE, handed straight to
// SimDevice::process without any transport or frame encoding.
SimRequest writeRequest(quint8 address, quint8 registerId, const QByteArray& data)
{
    SimRequest request;
    request.destination = address;
    request.master = 0xFE;
    request.type = SimMsg::Write;
    request.registerId = registerId;
    request.data = data;
    request.crcOk = true;
    return request;
}

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// Device 1 has reactions on writes to 0x30, 0x32, 0x37, 0x3B, 0x40 and 0x50; some target device 2,
// and one targets device 9, which the file never adds to the bus.
const char kConfig[] = R"({ "devices": [
  { "address": 1, "moduleType": "0x71",
    "registers": { "0x66": "00000000", "0x32": "0100", "0x40": "00" },
    "reactions": [
      { "onWrite": "0x30", "when": "nonzero", "register": "0x66", "setBits": "0x01" },
      { "onWrite": "0x30", "when": "zero", "register": "0x66", "clearBits": "0x01" },
      { "onWrite": "0x30", "when": "nonzero", "device": 2, "register": "0x66", "setBits": "0x0100" },
      { "onWrite": "0x30", "when": "any", "device": 9, "register": "0x66", "setBits": 1 },
      { "onWrite": "0x32", "when": "01", "value": "0200" },
      { "onWrite": "0x37", "register": "0x38", "copy": true },
      { "onWrite": "0x3B", "when": "01", "register": "0x3D", "copyFrom": "0x37" },
      { "onWrite": "0x40", "register": "0x41", "setBits": "0x00010000" },
      { "onWrite": "0x50", "unless": { "register": "0x32", "equals": "0200" }, "value": "00" },
      { "onWrite": "0x50", "if": { "device": 2, "register": "0x66", "equals": "0001" }, "register": "0x51", "copy": true }
    ] },
  { "address": 2, "moduleType": "0x6A", "registers": { "0x66": "00" } }
] })";

} // namespace

class TstSimReactions : public QObject
{
    Q_OBJECT

private slots:
    void writesTriggerTheirReactions();
    void badEntriesAreRefused_data();
    void badEntriesAreRefused();
};

void TstSimReactions::writesTriggerTheirReactions()
{
    SimBus bus;
    QString error;
    // Loading fills the bus with both devices; the error text is printed if it refuses.
    QVERIFY2(SimConfig::load(kConfig, &bus, &error), qPrintable(error));
    const auto board = bus.device(1);
    const auto booster = bus.device(2);

    // A non-zero write sets the bits here and on the other device (whose value grows to hold
    // the mask); a device that is not on the bus is skipped.
    QCOMPARE(int(board->process(writeRequest(1, 0x30, hex("04"))).type), int(SimMsg::Ack));
    QCOMPARE(board->registerValue(0x30), hex("04"));
    QCOMPARE(board->registerValue(0x66), hex("01000000"));
    QCOMPARE(booster->registerValue(0x66), hex("0001"));
    // Zero matches only the clearBits reaction here; device 2 keeps 0001 because its reaction
    // needs a non-zero write.
    board->process(writeRequest(1, 0x30, hex("00")));
    QCOMPARE(board->registerValue(0x66), hex("00000000"));
    QCOMPARE(booster->registerValue(0x66), hex("0001"));

    // An exact match replaces the written value; another value stays as written.
    board->process(writeRequest(1, 0x32, hex("01")));
    QCOMPARE(board->registerValue(0x32), hex("0200"));
    board->process(writeRequest(1, 0x32, hex("02")));
    QCOMPARE(board->registerValue(0x32), hex("02"));

    // The copy reaction puts the written bytes of 0x37 into 0x38 unchanged.
    board->process(writeRequest(1, 0x37, hex("7b00")));
    QCOMPARE(board->registerValue(0x38), hex("7b00"));
    // A command copies another register's content; another command value does nothing.
    board->process(writeRequest(1, 0x3B, hex("02")));
    // 0x3D was never set, so it still reads as an empty array.
    QCOMPARE(board->registerValue(0x3D), QByteArray());
    board->process(writeRequest(1, 0x3B, hex("01")));
    QCOMPARE(board->registerValue(0x3D), hex("7b00"));
    // A missing target register is created, as long as the mask needs.
    board->process(writeRequest(1, 0x40, hex("01")));
    QCOMPARE(board->registerValue(0x41), hex("000001"));
    // Reads and writes to registers without reactions change nothing else.
    board->process(writeRequest(1, 0x50, hex("09")));
    QCOMPARE(board->registerValue(0x66), hex("00000000"));
}

void TstSimReactions::badEntriesAreRefused_data()
{
    QTest::addColumn<QString>("reaction");
    QTest::addColumn<QString>("error");

    // Each row is one reaction entry and the error text expected after the "config: device 1: "
    // prefix.
    QTest::newRow("no register written") << R"({ "value": "00" })" << "reaction: bad onWrite";
    QTest::newRow("bad condition") << R"({ "onWrite": 48, "when": "sometimes", "value": "00" })" << "reaction: bad when";
    QTest::newRow("no action") << R"({ "onWrite": 48 })"
                               << "reaction: bad action (exactly one of value, copy, copyFrom, setBits, clearBits)";
    QTest::newRow("two actions") << R"({ "onWrite": 48, "value": "00", "copy": true })"
                                 << "reaction: bad action (exactly one of value, copy, copyFrom, setBits, clearBits)";
    // 0x1FF does not fit a one-byte register id.
    QTest::newRow("copy from no register") << R"({ "onWrite": 48, "copyFrom": "0x1FF" })"
                                           << "reaction: bad copyFrom";
    QTest::newRow("odd hex") << R"({ "onWrite": 48, "value": "123" })" << "reaction: bad value";
    // A negative mask is refused as out of range.
    QTest::newRow("mask out of range") << R"({ "onWrite": 48, "setBits": -1 })" << "reaction: bad setBits";
    QTest::newRow("both guards") << R"({ "onWrite": 48, "if": { "register": 1, "equals": "00" }, "unless": { "register": 1, "equals": "01" }, "value": "00" })"
                                 << "reaction: bad guard (one of if, unless)";
    QTest::newRow("guard without bytes") << R"({ "onWrite": 48, "if": { "register": 1 }, "value": "00" })"
                                         << "reaction: bad if equals";
    QTest::newRow("device out of range") << R"({ "onWrite": 48, "device": 300, "value": "00" })"
                                         << "reaction: bad device";
}

void TstSimReactions::badEntriesAreRefused()
{
    QFETCH(QString, reaction);
    QFETCH(QString, error);
    // Wraps the row's entry as the only reaction of device 1, whose module type is given as the
    // number 113.
    const QByteArray config = R"({ "devices": [ { "address": 1, "moduleType": 113, "reactions": [ )"
        + reaction.toUtf8() + " ] } ] }";
    SimBus bus;
    QString message;
    // Load returns false and fills message with the device prefix followed by the reaction error.
    QVERIFY(!SimConfig::load(config, &bus, &message));
    QCOMPARE(message, QStringLiteral("config: device 1: ") + error);
    // A refused file leaves the bus untouched.
    QVERIFY(bus.devices().isEmpty());
}

QTEST_GUILESS_MAIN(TstSimReactions)
#include "tst_simreactions.moc"
