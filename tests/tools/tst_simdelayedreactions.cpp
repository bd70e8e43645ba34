// Reactions that take effect some time after the write, as modules do that need time: the
// condition is taken at the write, the effect comes later in the bus's thread.
#include "simbus.h"
#include "simconfig.h"
#include "simdevice.h"
#include "simframe.h"
#include "simrequest.h"
#include "simrunner.h"

#include <QElapsedTimer>
#include <QtTest>

namespace {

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

const char kConfig[] = R"({ "devices": [
  { "address": 3, "moduleType": "0x62", "registers": { "0x30": "00" },
    "reactions": [
      { "onWrite": "0x30", "when": "02", "value": "00", "delayMs": 150 },
      { "onWrite": "0x31", "when": "nonzero", "register": "0x32", "copy": true, "delayMs": 100 }
    ] }
] })";

} // namespace

class TstSimDelayedReactions : public QObject
{
    Q_OBJECT

private slots:
    void effectComesAfterTheDelay();
    void badDelayIsRefused();
};

void TstSimDelayedReactions::effectComesAfterTheDelay()
{
    SimRunner runner;
    QString error;
    QVERIFY2(SimConfig::load(kConfig, runner.bus(), &error), qPrintable(error));
    const auto seed = runner.bus()->device(3);

    // The written value stands first, then the reaction resets it.
    QElapsedTimer clock;
    clock.start();
    QMetaObject::invokeMethod(runner.bus(), [&] { seed->process(writeRequest(3, 0x30, QByteArray::fromHex("02"))); },
                              Qt::BlockingQueuedConnection);
    QCOMPARE(seed->registerValue(0x30), QByteArray::fromHex("02"));
    QTRY_COMPARE(seed->registerValue(0x30), QByteArray::fromHex("00"));
    QVERIFY(clock.elapsed() >= 140);

    // A write that does not meet the condition leaves nothing pending.
    QMetaObject::invokeMethod(runner.bus(), [&] { seed->process(writeRequest(3, 0x30, QByteArray::fromHex("01"))); },
                              Qt::BlockingQueuedConnection);
    QTest::qWait(250);
    QCOMPARE(seed->registerValue(0x30), QByteArray::fromHex("01"));

    // A copy takes the bytes written then.
    QMetaObject::invokeMethod(runner.bus(), [&] { seed->process(writeRequest(3, 0x31, QByteArray::fromHex("0708"))); },
                              Qt::BlockingQueuedConnection);
    QVERIFY(seed->registerValue(0x32).isEmpty());
    QTRY_COMPARE(seed->registerValue(0x32), QByteArray::fromHex("0708"));

    // A device removed before the delay ends is left alone.
    QMetaObject::invokeMethod(runner.bus(), [&] { seed->process(writeRequest(3, 0x30, QByteArray::fromHex("02"))); },
                              Qt::BlockingQueuedConnection);
    QMetaObject::invokeMethod(runner.bus(), [&] { runner.bus()->removeDevice(3); }, Qt::BlockingQueuedConnection);
    QTest::qWait(250);
    QCOMPARE(seed->registerValue(0x30), QByteArray::fromHex("02"));
}

void TstSimDelayedReactions::badDelayIsRefused()
{
    SimBus bus;
    QString error;
    const QByteArray config = R"({ "devices": [ { "address": 1, "moduleType": "0x62",
        "reactions": [ { "onWrite": "0x30", "value": "00", "delayMs": -5 } ] } ] })";
    QVERIFY(!SimConfig::load(config, &bus, &error));
    QVERIFY2(error.contains(QLatin1String("delayMs")), qPrintable(error));
}

QTEST_MAIN(TstSimDelayedReactions)
#include "tst_simdelayedreactions.moc"
