// The kit's blocking register work on a live bus: a loaded plug-in's extension (the Talvex
// Main-Booster at address 1) reads and writes its simulated module through the kit.
#include "accesswords.h"
#include "deviceextensionbase.h"
#include "devicedata.h"
#include "dhextension.h"
#include "dhsettings.h"
#include "kvdevice.h"
#include "kvhandler.h"
#include "kvtypes.h"
#include "paramsetreader.h"
#include "pluginfixture.h"
#include "simbehaviour.h"
#include "simbus.h"
#include "simdevice.h"
#include "simreaction.h"

#include <QJsonDocument>

#include <QtTest>

#include <memory>

namespace {

// This is the name of the simulated bus that every test here adds and looks up.
const QString kPort = QStringLiteral("Booster");
// Each access word pairs a settings key with the default word used when no usable word is stored.
const AccessWord kUnlock{"KitTest/UnlockWord", "Op3n"};
const AccessWord kRelock{"KitTest/RelockWord", "Cl0s"};

// A bare extension on the kit's base with a settle delay, beside the plug-in's own.
class SettlingExtension : public DeviceExtensionBase
{
public:
    // The extension shares the controller of the plug-in's own extension, so both reach the same
    // simulated module.
    SettlingExtension(PluginFixture* fixture, DHExtension* host, DeviceData* item)
        : DeviceExtensionBase(fixture->mainWindow(), nullptr, fixture->kvHandler(), host->extKVController,
                              fixture->deviceHandler(), item, nullptr)
    {
        attachDevice();
        // 400 ms is the delay that settleDelay measures against.
        setSettleDelay(400);
    }
    DHExtensionId extGetExtensionId() override { return DHExtensionId(); }
    void extMainLoop() override {}
    // This forwards a mode change with no error, so the test can move the device out of Normal and
    // back.
    void modeChanged(DevModes from, DevModes to) { onDeviceModeChanged(m_device, from, to, DevErrors(0)); }
    using DeviceExtensionBase::startupDue;
};

} // namespace

class TestKitDeviceReads : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void paramsetLength_data();
    void paramsetLength();
    void paramsetRead_data();
    void paramsetRead();
    void guardedWrite_data();
    void guardedWrite();
    void settleDelay();

private:
    DHExtension* connect();

    std::unique_ptr<PluginFixture> fixture;
};

void TestKitDeviceReads::initTestCase()
{
    // Settings are isolated once for the whole run; cleanup clears them after each test.
    PluginFixture::isolateSettings();
}

void TestKitDeviceReads::cleanup()
{
    // The fixture is destroyed before the settings are cleared, so each test connects to a fresh
    // bus.
    fixture.reset();
    PluginFixture::clearSettings();
}

// This returns null if the bus cannot be added, the connection fails, or the extension at address
// 1 does not appear within the wait. Callers check it with QVERIFY.
DHExtension* TestKitDeviceReads::connect()
{
    fixture = std::make_unique<PluginFixture>(QStringLiteral(TALVEX_PLUGIN_FILE));
    if (!fixture->addSimulatedBus(kPort, QStringLiteral("talvex-booster.json")) || !fixture->connectAll())
        return nullptr;
    DHExtension* ext = nullptr;
    (void)QTest::qWaitFor([&] { return (ext = fixture->extension(kPort, 1)) != nullptr; }, HALVIO_TEST_WAIT_MS);
    return ext;
}

void TestKitDeviceReads::paramsetLength_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("value3");
    QTest::addColumn<int>("value7");

    // These are the 16 bytes of a full parameter set. The rows below cut or extend them.
    const QByteArray full = hexBytes("0300E803D007B80B00007017581BA00F");
    // Exact takes only 16 bytes. Fifteen or seventeen bytes are refused, and a refused decode is
    // expected to leave the fields at 0.
    QTest::newRow("16 bytes") << full << int(ParamsetReader::Exact) << true << 3000 << 4000;
    QTest::newRow("15 bytes refused") << full.left(15) << int(ParamsetReader::Exact) << false << 0 << 0;
    QTest::newRow("17 bytes refused") << full + '\0' << int(ParamsetReader::Exact) << false << 0 << 0;
    // ShortReadsZero accepts 8 bytes: value3 comes from the bytes present, and value7, past the
    // end, reads as 0.
    QTest::newRow("short, missing as 0") << full.left(8) << int(ParamsetReader::ShortReadsZero) << true << 3000 << 0;
}

void TestKitDeviceReads::paramsetLength()
{
    QFETCH(QByteArray, data);
    QFETCH(int, length);
    QFETCH(bool, accepted);
    QFETCH(int, value3);
    QFETCH(int, value7);
    tParamset set;
    QCOMPARE(ParamsetReader::decode(data, &set, ParamsetReader::Length(length)), accepted);
    QCOMPARE(int(set.value3), value3);
    QCOMPARE(int(set.value7), value7);
    if (accepted)
        QCOMPARE(int(set.unit), 3);
}

void TestKitDeviceReads::paramsetRead_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("message");

    // Sixteen bytes are accepted. Ten bytes, or a nacked read, are refused with a message naming
    // register 0x5E.
    QTest::newRow("16 bytes") << hexBytes("0100000000000000F401140000000000") << true << QString();
    QTest::newRow("10 bytes") << hexBytes("000000000000F4011400") << false
                              << QStringLiteral("Error reading reg. 0x5E - ");
    QTest::newRow("none") << QByteArray() << false << QStringLiteral("Error reading reg. 0x5E - ");
}

void TestKitDeviceReads::paramsetRead()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, accepted);
    QFETCH(QString, message);
    DHExtension* ext = connect();
    QVERIFY(ext);
    // With no content the module nacks register 0x5E instead of holding a short value.
    if (content.isEmpty())
        fixture->simDevice(kPort, 1)->setBehaviour(0x5E, SimBehaviour::nack());
    else
        fixture->simDevice(kPort, 1)->setRegister(0x5E, content);
    // Only messages added by this read are checked, not those from connecting.
    const int before = ext->extGetMessages().size();
    tParamset set;
    // The 7 is a marker: a refused read must leave the whole struct untouched.
    set.value3 = 7;
    QCOMPARE(ParamsetReader::read(ext, 1, 0x5E, &set), accepted);
    const QStringList messages = ext->extGetMessages().mid(before);
    if (accepted) {
        QCOMPARE(int(set.value4), 500);
        QCOMPARE(int(set.value5), 20);
        QVERIFY(messages.isEmpty());
    } else {
        QCOMPARE(int(set.value3), 7);
        // A refused read adds exactly one message.
        QCOMPARE(messages.size(), 1);
        // The time, the register and the bus status's own text.
        QVERIFY2(messages.first().contains(message) && !messages.first().endsWith(message), qPrintable(messages.first()));
    }
}

void TestKitDeviceReads::guardedWrite_data()
{
    QTest::addColumn<QByteArray>("readBack");
    QTest::addColumn<bool>("nackUnlock");
    QTest::addColumn<bool>("granted");

    // Only a status of 01 after the unlock grants the write. A status of 00 or 02 is refused, and
    // so is a nacked unlock even when the status reads 01.
    QTest::newRow("granted") << hexBytes("01") << false << true;
    QTest::newRow("read back 0") << hexBytes("00") << false << false;
    QTest::newRow("read back 2") << hexBytes("02") << false << false;
    QTest::newRow("unlock nacked") << hexBytes("01") << true << false;
}

void TestKitDeviceReads::guardedWrite()
{
    QFETCH(QByteArray, readBack);
    QFETCH(bool, nackUnlock);
    QFETCH(bool, granted);
    DHExtension* ext = connect();
    QVERIFY(ext);
    SimDevice* module = fixture->simDevice(kPort, 1);
    // The module's status byte after a word is written: what the unlock reads back.
    SimReaction reaction;
    QString error;
    // This builds the reaction from JSON: a write to register 0x63 answers with the row's status
    // byte.
    const QByteArray json = R"({ "onWrite": "0x63", "value": ")" + readBack.toHex() + R"(" })";
    QVERIFY2(SimReaction::parse(QJsonDocument::fromJson(json).object(), &reaction, &error), qPrintable(error));
    reaction.install(module, fixture->bus(kPort));
    // The unlock write is the one nacked: the port's own polls of the access code register pass.
    if (nackUnlock)
        module->setBehaviour(AccessWords::AccessCodeRegister, SimBehaviour::nack(1).onWrites());
    // A stored word that is not four printable characters is not ours: the default is written.
    DHSettings().setValue(QLatin1String(kRelock.settingsKey), QStringLiteral("toolong"));
    // Frames from connecting are dropped, so allWrites below lists only what guardedWrite sends.
    fixture->clearFrames();
    // This counts how often the guarded action ran; it must run only when access is granted.
    int calls = 0;
    const AccessWords::Result result = AccessWords::guardedWrite(
        ext->extKVHandler, ext->extKVController, 1, kUnlock, kRelock, [&] {
            ++calls;
            QByteArray value = hexBytes("2A");
            // The action writes 0x2A to register 0x5F and returns the write status as an int.
            return int(ext->extKVHandler->registerWrite(ext->extKVController, 1, 0x5F, value));
        });
    QCOMPARE(result.granted, granted);
    QCOMPARE(calls, granted ? 1 : 0);
    QCOMPARE(result.succeeded(), granted);
    // The relock is written and succeeds in every row, whether or not access was granted.
    QCOMPARE(result.relockStatus, RegSetSuccessful);
    // The expected writes are: the unlock word, the guarded write only if granted, then the
    // relock. The relock uses the default word because the stored "toolong" is refused.
    QStringList expected{QStringLiteral("1:63=") + QLatin1String(QByteArray("Op3n").toHex())};
    if (granted)
        expected << QStringLiteral("1:5f=2a");
    expected << QStringLiteral("1:63=") + QLatin1String(QByteArray("Cl0s").toHex());
    // The filter keeps only writes at address 1 to registers 0x63 and 0x5F, ignoring the port's
    // other traffic.
    QCOMPARE(fixture->allWrites(kPort).filter(QRegularExpression(QStringLiteral("^1:(63|5f)="))), expected);
}

void TestKitDeviceReads::settleDelay()
{
    DHExtension* host = connect();
    QVERIFY(host);
    // This is the extension built on the host's controller for the module at address 1.
    SettlingExtension ext(fixture.get(), host, fixture->deviceItem(kPort, 1));
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!ext.startupDue()); // not started yet
    ext.extStart();
    // Right after the start the delay is still running.
    QVERIFY(!ext.startupDue());
    // The delay ends within 3 s, but not before 400 ms have passed since the clock started.
    QTRY_VERIFY_WITH_TIMEOUT(ext.startupDue(), 3000);
    QVERIFY(clock.elapsed() >= 400);
    // Out of mode Normal and back: the delay runs again.
    ext.modeChanged(DevModeNormal, DevModeTimeout);
    // Leaving Normal makes startup not due again.
    QVERIFY(!ext.startupDue());
    ext.modeChanged(DevModeTimeout, DevModeNormal);
    // The clock restarts at the return to Normal, where the second delay begins.
    clock.restart();
    QVERIFY(!ext.startupDue());
    QTRY_VERIFY_WITH_TIMEOUT(ext.startupDue(), 3000);
    QVERIFY(clock.elapsed() >= 400);
    // The extension is stopped before it leaves scope and, after it, the fixture is reset in
    // cleanup.
    ext.extStop();
}

QTEST_MAIN(TestKitDeviceReads)
#include "tst_kitdevicereads.moc"
