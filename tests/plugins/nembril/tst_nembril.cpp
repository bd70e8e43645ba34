// The Nembril laser end to end: the built plug-in, loaded by the extension catalogue, runs
// against the product's simulated sets: "nembril.json" (mainboard 1, front panel 2, Marvo
// booster 3, pulse picker 4) and "nembril-gorvik.json" (system type 1, booster 0x65 at 3).
#include "combosliderunit.h"
#include "comboslider.h"
#include "devicedata.h"
#include "dhextension.h"
#include "dhextensionid.h"
#include "dhsettings.h"
#include "kvhandler.h"
#include "mainview.h"
#include "marvoplugininterface.h"
#include "pluginfixture.h"
#include "productstart.h"
#include "simbus.h"
#include "simdevice.h"

#include <QCheckBox>
#include <QLabel>
#include <QPluginLoader>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Bus port name used by every fixture lookup in this file; the laser itself sits at address 1 on
// it.
const QString kPort = QStringLiteral("Nembril");
// Identifier the plug-in reports for its single extension; the settings key in
// systemInfoOptionIsKept is built from it too.
const QString kNembrilId = QStringLiteral("DCF919A03D90A461AD755B185CF05907");

} // namespace

// Each test slot builds its own fixture through start(), and cleanup() destroys it, so no two
// tests share a bus, an extension or a view.
class TestNembril : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void descriptorIdentifierAndFactory();
    void systemInfoOptionIsKept();
    void readyWithItsModulesAndRates();
    void actionsBecomeExactWrites_data();
    void actionsBecomeExactWrites();
    void marvoBoosterSafeModeAndReset();
    void boosterSafeModeAtStartAndReset();
    void safeModeWatchHeardOnceWhileStartUpRepeats();
    void errorCodeOfAnotherModule();
    void gorvik20WHeaderAndUserText();
    void missingModulesAreReportedEachTurn_data();
    void missingModulesAreReportedEachTurn();

private:
    bool start(const std::function<void(SimBus*)>& prepare = {}, bool waitReady = true,
               const QString& config = QStringLiteral("nembril.json"));
    DHExtension* ext() const { return fixture->extension(kPort, 1); }
    MainView* view() const { return fixture->view(kPort, 1); }
    QString statusText() const { return widgetNamed<QLabel>(view(), "statusText")->text(); }

    std::unique_ptr<PluginFixture> fixture;
};

void TestNembril::initTestCase()
{
    // Settings are redirected once for the whole run, before any fixture exists.
    PluginFixture::isolateSettings();
}

void TestNembril::init()
{
    // Every test starts from empty settings, so the option saved in systemInfoOptionIsKept cannot
    // reach a later test.
    PluginFixture::clearSettings();
}

void TestNembril::cleanup()
{
    // The warnings have to be taken before the reset destroys the fixture that gathered them; any
    // warning then fails the test that just ran, after its fixture is already gone.
    const QStringList warnings = fixture ? fixture->connectionWarnings() : QStringList();
    fixture.reset();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

bool TestNembril::start(const std::function<void(SimBus*)>& prepare, bool waitReady, const QString& config)
{
    // prepare runs on the simulated bus before the product connects, so the registers it sets are
    // the ones start-up reads; with waitReady false the call does not wait for readiness, for
    // tests whose start-up never finishes.
    return startProduct(fixture, QStringLiteral(NEMBRIL_PLUGIN_FILE), {kPort}, config, prepare, waitReady);
}

void TestNembril::descriptorIdentifierAndFactory()
{
    // The plug-in file is loaded on its own, without a fixture, to check only what it declares.
    QPluginLoader loader(QStringLiteral(NEMBRIL_PLUGIN_FILE));
    auto* plugin = qobject_cast<MarvoPluginInterface*>(loader.instance());
    QVERIFY2(plugin, qPrintable(loader.errorString()));
    QCOMPARE(loader.metaData().value(QStringLiteral("className")).toString(), QStringLiteral("NembrilLib"));
    const QList<DHExtensionId> ids = plugin->extensionIds();
    QCOMPARE(ids.size(), 1);
    QCOMPARE(ids.first().extensionId(1), kNembrilId);
    // Three entries, all device type 0x60, carrying system types 0, 1 and 2 in that order.
    QCOMPARE(ids.first().deviceTypes.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(ids.first().deviceTypes.at(i).deviceType, quint16(0x60));
        QCOMPARE(int(ids.first().deviceTypes.at(i).sysType), i);
    }
    // The Talvex plug-in's identifiers create nothing here.
    QVERIFY(createsNothingForTheOthers(plugin, QStringLiteral(TALVEX_PLUGIN_FILE)));
    const QString notes = plugin->releaseNotes();
    // The notes open with a CRLF and the title line, and the first version line is 1.3.3.
    QVERIFY(notes.startsWith(QStringLiteral("\r\nNEMBRIL plugin release notes\r\n    1.3.3   ")));
    // The last line is 79 dashes followed by a closing CRLF.
    QVERIFY(notes.endsWith(QString(79, QLatin1Char('-')) + QStringLiteral("\r\n")));
}

void TestNembril::readyWithItsModulesAndRates()
{
    QVERIFY(start());
    // The extension made for address 1 is the laser's own class, not a generic one.
    QCOMPARE(ext()->metaObject()->className(), "NembrilExt");
    // 0x71 = 60 61 6A 64 at address 1: the modules at 2, 3 and 4 hang under the laser.
    for (quint8 address : {2, 3, 4})
        QCOMPARE(fixture->deviceItem(kPort, address)->dhParent(SelectorChain),
                 static_cast<DHDataItem*>(fixture->deviceItem(kPort, 1)));
    // The booster's 0xB7 register exists on the device; marvoBoosterSafeModeAndReset later sets it
    // in the simulator.
    QVERIFY(KVHandler::registerGet(fixture->deviceItem(kPort, 3)->deviceKVDevice(), 0xB7));
    MainView* v = view();
    // The header shows the maker and the product name on two lines.
    QCOMPARE(v->tinyHeaderLabel()->text(), QStringLiteral("Vantor\nNEMBRIL"));
    QTRY_COMPARE(widgetNamed<QWidget>(v, "userTextField")->property("text").toString(), QStringLiteral("VN NEMBRIL"));
    // Dividers 1 2 4 8 4096 with maximum 2048 and base 80 MHz: rates 10 to 80.
    const QList<ComboSliderUnit*> units = widgetNamed<ComboSlider>(v, "repRateSlider")->findChildren<ComboSliderUnit*>();
    // The first unit offers the rates 80/8, 80/4, 80/2 and 80/1 MHz; the second lists the dividers
    // 1, 2, 4 and 8 themselves.
    QCOMPARE(units.size(), 2);
    QCOMPARE(units.at(0)->minValue(), 10.0);
    QCOMPARE(units.at(0)->maxValue(), 80.0);
    QCOMPARE(units.at(0)->stepList(), (QList<double>{10, 20, 40, 80}));
    QCOMPARE(units.at(1)->stepList(), (QList<double>{1, 2, 4, 8}));
    QVERIFY(!widgetNamed<QWidget>(v, "repRateSlider")->isHidden());
    // Power limits 10.0-100.0 %: not in safe mode.
    QVERIFY(widgetNamed<QWidget>(v, "resetButton")->isHidden());
    // Start-up reads the user text but writes nothing to 0x6C.
    QCOMPARE(fixture->writes(kPort, 1, 0x6C), QList<QByteArray>());
}

void TestNembril::actionsBecomeExactWrites_data()
{
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("registerId");
    QTest::addColumn<QByteArray>("bytes");
    // Each row names the slot to call, its argument, the register at address 1 that should change
    // and the exact bytes; empty bytes mean that no write may happen at all.
    QTest::newRow("emission on") << QByteArray("emissionChanged") << QVariant(true) << 0x30 << hexBytes("03");
    QTest::newRow("emission off") << QByteArray("emissionChanged") << QVariant(false) << 0x30 << hexBytes("00");
    // 12.35 % in tenths is 123.5, which is written as 124 = 0x007C, low byte first.
    QTest::newRow("power 12.35 %") << QByteArray("powerChanged") << QVariant(12.35) << 0x37 << hexBytes("7c00");
    // 50 % in tenths is 500 = 0x01F4, low byte first.
    QTest::newRow("current 50 %") << QByteArray("currentChanged") << QVariant(50.0) << 0x38 << hexBytes("f401");
    QTest::newRow("30 MHz is divider 3") << QByteArray("repRateChanged") << QVariant(30.0) << 0x34 << hexBytes("0300");
    // A rate of 0 is dropped without any frame on the bus.
    QTest::newRow("rate 0 writes nothing") << QByteArray("repRateChanged") << QVariant(0.0) << 0x34 << QByteArray();
    QTest::newRow("NIM 9200 ps") << QByteArray("nimDelayChanged") << QVariant(9200.0) << 0x39 << hexBytes("ff03");
    QTest::newRow("power lock") << QByteArray("operatingModeChanged") << QVariant(4) << 0x31 << hexBytes("0400");
    // A watchdog timeout of 256 is refused, so register 0x36 gets no write.
    QTest::newRow("watchdog 256 refused") << QByteArray("watchdogTimeoutChanged") << QVariant(256) << 0x36
                                          << QByteArray();
}

void TestNembril::actionsBecomeExactWrites()
{
    QFETCH(QByteArray, slot);
    QFETCH(QVariant, value);
    QFETCH(int, registerId);
    QFETCH(QByteArray, bytes);
    QVERIFY(start());
    // Start-up frames are dropped so that only the slot's own write is compared.
    fixture->clearFrames();
    bool invoked = false;
    // The QVariant's type picks the Q_ARG type, so invokeMethod finds the slot by its exact
    // signature; a mismatch leaves invoked false.
    if (value.type() == QVariant::Bool)
        invoked = QMetaObject::invokeMethod(ext(), slot.constData(), Q_ARG(bool, value.toBool()));
    else if (value.type() == QVariant::Int)
        invoked = QMetaObject::invokeMethod(ext(), slot.constData(), Q_ARG(int, value.toInt()));
    else
        invoked = QMetaObject::invokeMethod(ext(), slot.constData(), Q_ARG(double, value.toDouble()));
    QVERIFY(invoked);
    if (bytes.isEmpty()) {
        // There is no event to wait for when nothing should be written, so the extension gets a
        // fixed 300 ms before the register is checked.
        QTest::qWait(300);
        QCOMPARE(fixture->writes(kPort, 1, quint8(registerId)), QList<QByteArray>());
    } else {
        // Exactly one write, carrying exactly these bytes.
        QTRY_COMPARE(fixture->writes(kPort, 1, quint8(registerId)), QList<QByteArray>{bytes});
    }
}

void TestNembril::marvoBoosterSafeModeAndReset()
{
    QVERIFY(start());
    // The Marvo booster at address 3 goes into safe mode after start-up, when 0xB7 becomes 01.
    fixture->simDevice(kPort, 3)->setRegister(0xB7, hexBytes("01"));
    QTRY_COMPARE(statusText(), QStringLiteral("Reset safe mode"));
    QVERIFY(!widgetNamed<QWidget>(view(), "resetButton")->isHidden());
    fixture->clearFrames();
    QVERIFY(QMetaObject::invokeMethod(ext(), "resetClicked"));
    // Reset clears 0xB7 on the booster, and the write is already recorded when invokeMethod
    // returns, because it is compared without waiting.
    QCOMPARE(fixture->writes(kPort, 3, 0xB7), QList<QByteArray>{hexBytes("00")});
    QVERIFY(widgetNamed<QWidget>(view(), "resetButton")->isHidden());
}

void TestNembril::boosterSafeModeAtStartAndReset()
{
    // Power maximum 999 (99.9 %) on the 0x65 booster: safe mode from the start.
    QVERIFY(start([](SimBus* bus) { bus->device(3)->setRegister(0x56, hexBytes("000000000000E7036400")); }, true,
                  QStringLiteral("nembril-gorvik.json")));
    // The safe mode is seen during start-up, so the reset button is visible as soon as the laser
    // is ready.
    QVERIFY(!widgetNamed<QWidget>(view(), "resetButton")->isHidden());
    QCOMPARE(view()->tinyHeaderLabel()->text(), QStringLiteral("Vantor\nGORVIK"));
    // No pulse picker: the rate controls are hidden.
    QVERIFY(widgetNamed<QWidget>(view(), "repRateSlider")->isHidden());
    fixture->clearFrames();
    QVERIFY(QMetaObject::invokeMethod(ext(), "resetClicked"));
    // On this booster, reset writes 01 to 0xAD instead of clearing 0xB7.
    QCOMPARE(fixture->writes(kPort, 3, 0xAD), QList<QByteArray>{hexBytes("01")});
    QVERIFY(widgetNamed<QWidget>(view(), "resetButton")->isHidden());
}

// The start-up runs again each turn while the front panel is missing; the booster found on each
// turn is the one already watched, and its live register, in safe mode all along, is heard once.
void TestNembril::safeModeWatchHeardOnceWhileStartUpRepeats()
{
    // Held by pointer because the spy can only be made once the extension exists, and it has to
    // hear the extension's very first status texts.
    std::unique_ptr<QSignalSpy> status;
    QVERIFY(start(
        [&](SimBus* bus) {
            // 00 in the front-panel position of the module list keeps start-up repeating turn
            // after turn.
            bus->device(1)->setRegister(0x71, hexBytes("60006A64"));
            bus->device(3)->setRegister(0xB7, hexBytes("01"));
            // Registered in prepare, before the product connects, so the callback is already in
            // place when the extension is created.
            fixture->whenExtensionExists(kPort, 1, [&](DHExtension* e) {
                status = std::make_unique<QSignalSpy>(e, SIGNAL(setStatusText(QString)));
            });
        },
        false));
    QTRY_VERIFY(status);
    // Counts the emissions that carried the reset text; more than one would mean the watch was
    // heard again on a later turn.
    const auto resetTexts = [&status] {
        int n = 0;
        for (const QList<QVariant>& args : *status)
            n += args.at(0).toString() == QLatin1String("Reset safe mode");
        return n;
    };
    QTRY_COMPARE(resetTexts(), 1);
    // Three more turns, and what they queued for the extension taken.
    const int turns = ext()->extGetMessages().size();
    QTRY_VERIFY(ext()->extGetMessages().size() >= turns + 3);
    // Delivers the events still queued for the extension, so any status text they would carry
    // reaches the spy before the last count.
    QCoreApplication::sendPostedEvents();
    QVERIFY(!ext()->extIsReady());
    QCOMPARE(resetTexts(), 1);
}

void TestNembril::errorCodeOfAnotherModule()
{
    QVERIFY(start());
    // The first of the two registers set to show an error reported by another module.
    fixture->simDevice(kPort, 1)->setRegister(0x32, hexBytes("0200"));
    // 0x67 = 02 0A gives error code 2 on address 10, a module other than the laser, so the text
    // names the address.
    fixture->simDevice(kPort, 1)->setRegister(0x67, hexBytes("020A"));
    QTRY_COMPARE(statusText(), QStringLiteral("Error on address 10\nError code 2"));
}

void TestNembril::gorvik20WHeaderAndUserText()
{
    // 0x6B = 02 on the laser picks the GORVIK 20W name for both the header and the user text.
    QVERIFY(start([](SimBus* bus) { bus->device(1)->setRegister(0x6B, hexBytes("02")); }));
    QCOMPARE(view()->tinyHeaderLabel()->text(), QStringLiteral("Vantor\nGORVIK 20W"));
    QTRY_COMPARE(widgetNamed<QWidget>(view(), "userTextField")->property("text").toString(),
                 QStringLiteral("VN GORVIK 20W"));
    // The name shown in the user text is derived from the laser, not written to 0x6C.
    QCOMPARE(fixture->writes(kPort, 1, 0x6C), QList<QByteArray>());
}

void TestNembril::missingModulesAreReportedEachTurn_data()
{
    QTest::addColumn<QByteArray>("moduleList");
    QTest::addColumn<bool>("dropBooster");
    QTest::addColumn<QString>("message");
    // Rows: the booster's 6A left out of the list; the booster listed but its device taken off the
    // bus; 00 in the front-panel position.
    QTest::newRow("no booster listed") << hexBytes("60616464") << false << "Unable to detect Booster module";
    QTest::newRow("listed booster absent") << hexBytes("60616A64") << true << "Unable to detect Booster module";
    QTest::newRow("no front panel") << hexBytes("60006A64") << false << "Unable to detect Frontpanel module";
}

void TestNembril::missingModulesAreReportedEachTurn()
{
    QFETCH(QByteArray, moduleList);
    QFETCH(bool, dropBooster);
    QFETCH(QString, message);
    QVERIFY(start(
        [&](SimBus* bus) {
            // The module list is set on the laser before connecting, so start-up reads it from its
            // first turn on.
            bus->device(1)->setRegister(0x71, moduleList);
            if (dropBooster)
                bus->removeDevice(3);
        },
        false));
    // At least two messages show that start-up has run at least twice; every line has to end in
    // the same missing-module text after a space.
    QTRY_VERIFY(ext() && ext()->extGetMessages().size() >= 2);
    QVERIFY(!ext()->extIsReady());
    for (const QString& line : ext()->extGetMessages())
        QVERIFY2(line.endsWith(QLatin1Char(' ') + message), qPrintable(line));
}

void TestNembril::systemInfoOptionIsKept()
{
    // Default false; the View-page box's choice is saved when the extension goes and read by
    // the next one.
    const QString key = DHExtension::extSettingsGroup(kNembrilId) + QStringLiteral("/viewSystemInfo");
    QVERIFY(start());
    QVERIFY(widgetNamed<QWidget>(view(), "systemInfoPanel")->isHidden());
    // Clicking the View-page box shows the panel at once, without a round trip to the device.
    widgetNamed<QCheckBox>(view(), "systemInfoViewBox")->click();
    QVERIFY(!widgetNamed<QWidget>(view(), "systemInfoPanel")->isHidden());
    // Destroying the fixture removes the extension, and that is when the choice is saved.
    fixture.reset();
    QCOMPARE(DHSettings().value(key).toBool(), true);
    // A second start in the same test reads the saved value back, because init() cleared the
    // settings only before the test began.
    QVERIFY(start());
    QVERIFY(!widgetNamed<QWidget>(view(), "systemInfoPanel")->isHidden());
}

// QTEST_MAIN provides main(), which runs every private slot in order, with init() and cleanup()
// around each test.
QTEST_MAIN(TestNembril)
#include "tst_nembril.moc"
