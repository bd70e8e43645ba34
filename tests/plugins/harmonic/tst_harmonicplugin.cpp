// The harmonic modules plug-in end to end: the built plug-in beside the Talvex plug-in, against
// the simulated Talvex laser with an SHG module at address 5, and beside the host lasers' plug-ins
// against their sets. Descriptors and factory, release notes, the modules' start-up, register
// reads, the views' requests and the guarded wavelength and spot changes.
#include "viewdriver.h"

#include "combobox.h"
#include "comboslider.h"
#include "combosliderunit.h"
#include "devicedata.h"
#include "dhextension.h"
#include "harmonicsrelaypanel.h"
#include "kvdevice.h"
#include "kvtypes.h"
#include "mainview.h"
#include "marvoplugininterface.h"
#include "pluginfixture.h"
#include "remotecontrol.h"
#include "indicator.h"
#include "simdevice.h"
#include "talvexfs10remotecontrol.h"
#include "talvexremotecontrol.h"
#include "ulvaneremotecontrol.h"

#include <QCheckBox>
#include <QLabel>
#include <QPluginLoader>
#include <QProgressBar>
#include <QtTest>

#include <memory>
#include <tuple>

namespace {

const QString kPort = QStringLiteral("Laser");
constexpr quint8 kAddress = 5;     // SHG
constexpr quint8 kZephraAddress = 6; // SHG-Zephra
constexpr quint8 kThgiAddress = 7;   // THGi
constexpr quint8 kThgAddress = 8;    // THG, outside the laser's module list: no laser panel
const QString kHostPort = QStringLiteral("Host"); // a host laser's set, in the tables' cases

} // namespace

// Qt Test case for the harmonic plug-in. It loads the plug-in once for the descriptor and
// release-note checks. Every other test builds its own PluginFixture on a simulated bus. init
// clears the stored settings before each test, and cleanup fails any test that left connection
// warnings.
class TestHarmonicPlugin : public QObject
{
    Q_OBJECT

private slots:
    // Runs once for the whole run, before any test; init and cleanup below run around each test.
    void initTestCase();
    void init();
    void cleanup();

    void descriptorsAndFactory();
    void releaseNotes();
    void shgStartsWithLimitsAndSwitchesTheOvenOn();
    void shgRequestsBecomeWrites_data();
    void shgRequestsBecomeWrites();
    void shgLimitsOfTheWrongLengthKeepItNotReady();
    void zephraStartsUnderTheLaserPanel();
    void zephraRequestsBecomeWrites_data();
    void zephraRequestsBecomeWrites();
    void zephraEmissionRequestsReachTheLaserOnlyAsChanges();
    void ovenModePicksWriteTheChosenEntry_data();
    void ovenModePicksWriteTheChosenEntry();
    void thgiSpotsAndTheirRunTimes();
    void thgiFaultTextsKeepTheLastText();
    void vu50ServesItsHarmonicsModuleItself();
    void thgStartsAloneAndShowsItsOutputs();
    void thgFaultTexts_data();
    void thgFaultTexts();
    void thgRequestsBecomeWrites_data();
    void thgRequestsBecomeWrites();
    void thgSpotChangeWithEmissionThatStaysOnWritesNothing_data();
    void thgSpotChangeWithEmissionThatStaysOnWritesNothing();
    void thgSpotChangeWaitsForTheCrystal();
    void thgSpotRequestCountsAsMovingUntilReached();
    void fhgUnderTheUlvaneFollowsItsPanel();
    void thgSpotChangeUnderTheG3TakesEmissionOffAndBackOn();
    void thgUnderTheG3AsksTheLaserForItsOutput();
    void zephraUnderTheGorvikAsksOnlyForChanges();
    void zephraUnderTheFs10ShowsTheLaserPower();
    void thgiUnderTheUlvaneFollowsItsWavelength();
    void moduleReadsDeliveredAfterTheLinkAreIgnored_data();
    void moduleReadsDeliveredAfterTheLinkAreIgnored();
    void thgiShowsThePowerOfTheLasersOutput_data();
    void thgiShowsThePowerOfTheLasersOutput();
    void thgiUnderTheG3ShowsTheSwitchingPowers_data();
    void thgiUnderTheG3ShowsTheSwitchingPowers();
    void viewOptionsOutliveTheSession_data();
    void viewOptionsOutliveTheSession();
    void systemTypesDecideWhatIsServed_data();
    void systemTypesDecideWhatIsServed();

private:
    // Builds the Talvex-plus-harmonic fixture on kPort from harmonic.json. start() calls it when
    // no fixture exists. Tests that patch simulated registers before connecting call it first
    // themselves.
    void makeFixture();
    // Connects all buses. With waitForReady it waits up to 15 s for the SHG at kAddress to be
    // ready with its main control enabled. With false it shortens the fixture's ready wait and
    // returns right after connecting, for tests that wait on another module or expect no
    // readiness.
    bool start(bool waitForReady = true);
    // Polls up to 15 s until the extension at address on kPort exists, is ready and has an enabled
    // main control. It needs a fixture that has already connected.
    bool moduleReady(quint8 address);
    // A host laser's plug-in and set beside the harmonic plug-in; true once the module at
    // address is ready with the laser's panel in its view.
    bool startUnderHost(const char* pluginFile, const QString& port, const QString& set, quint8 address);
    // The same with the current row's "pluginFile", "set" and "address", on the port kHostPort.
    bool startUnderTheRowsHost();
    bool zephraReady() { return moduleReady(kZephraAddress); }
    // Shortcuts for the SHG at kAddress; both are null until the fixture has created that module's
    // extension and view.
    DHExtension* ext() const { return fixture->extension(kPort, kAddress); }
    MainView* view() const { return fixture->view(kPort, kAddress); }

    // Kept for the whole run so the loaded library, and with it plugin, stays valid across tests.
    QPluginLoader loader;
    MarvoPluginInterface* plugin = nullptr;
    // Replaced by every test that needs a bus. cleanup resets it, so no fixture carries into the
    // next test.
    std::unique_ptr<PluginFixture> fixture;
};

void TestHarmonicPlugin::initTestCase()
{
    // Settings are isolated once, before the plug-in loads. init then clears them before each
    // test, so view options stored by one test do not reach the next.
    PluginFixture::isolateSettings();
    loader.setFileName(QStringLiteral(HARMONIC_PLUGIN_FILE));
    // instance() loads the library; when it returns null, the loader's error string becomes the
    // failure text.
    QObject* instance = loader.instance();
    QVERIFY2(instance, qPrintable(loader.errorString()));
    // descriptorsAndFactory and releaseNotes use this interface directly; the other tests reach
    // the plug-in through PluginFixture.
    plugin = qobject_cast<MarvoPluginInterface*>(instance);
    QVERIFY(plugin);
}

void TestHarmonicPlugin::init()
{
    PluginFixture::clearSettings();
}

void TestHarmonicPlugin::cleanup()
{
    // Warnings are taken before reset(), because destroying the fixture would lose them. The check
    // comes last so that a failing check still releases the fixture.
    const QStringList warnings = fixture ? fixture->connectionWarnings() : QStringList();
    fixture.reset();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

void TestHarmonicPlugin::makeFixture()
{
    // Both plug-ins load into one fixture: the Talvex one serves the laser the modules hang under,
    // and the harmonic one serves the modules.
    fixture = std::make_unique<PluginFixture>(
        QStringList{QStringLiteral(TALVEX_PLUGIN_FILE), QStringLiteral(HARMONIC_PLUGIN_FILE)});
    // The set holds the laser at address 1 and the harmonic modules at the addresses named by the
    // constants above.
    QVERIFY(fixture->addSimulatedBus(kPort, QStringLiteral("harmonic.json")));
}

bool TestHarmonicPlugin::start(bool waitForReady)
{
    // A test that already called makeFixture keeps its fixture and any registers it patched.
    if (!fixture) {
        makeFixture();
        if (!fixture)
            return false;
    }
    // Tests that expect a module never to become ready, or that wait on a module other than the
    // SHG, pass false.
    if (!waitForReady)
        fixture->shortenReadyWait();
    if (!fixture->connectAll())
        return false;
    // True at once when not waiting; otherwise the SHG must be ready and enabled within 15 s.
    return !waitForReady || QTest::qWaitFor([this] {
        DHExtension* e = ext();
        return e && e->extIsReady() && e->extMainControl && e->extMainControl->isEnabled();
    }, 15000);
}

void TestHarmonicPlugin::descriptorsAndFactory()
{
    // Four descriptors in a fixed order (SHG, SHG-Zephra, THGi, THG), matched row by row against
    // names and moduleTypes.
    const QList<DHExtensionId> ids = plugin->extensionIds();
    QCOMPARE(ids.size(), 4);
    const QStringList names = {QStringLiteral("SHG Extension"), QStringLiteral("SHG-Zephra Extension"),
                               QStringLiteral("THGi Extension"), QStringLiteral("THG Extension")};
    const QList<quint16> moduleTypes = {0x86, 0x90, 0x93, 0x8D};
    // A second call must give the same identifiers and table sizes, row by row.
    const QList<DHExtensionId> again = plugin->extensionIds();
    for (int row = 0; row < ids.size(); ++row) {
        const DHExtensionId& id = ids.at(row);
        QCOMPARE(again.at(row).extensionId(1), id.extensionId(1));
        QCOMPARE(again.at(row).deviceTypes.size(), id.deviceTypes.size());
        QCOMPARE(id.type, 8);
        QCOMPARE(id.name, names.at(row));
        QCOMPARE(id.title, names.at(row));
        QCOMPARE(id.libraryFile, QStringLiteral("HarmonicPlugin.dll"));
        QCOMPARE(id.version, QStringLiteral("1.0.24.1700"));
        // Only the THG (row 3) carries 16 entries, for system types 0 to 15; each other module
        // serves system type 0 alone.
        const int entries = row == 3 ? 16 : 1;
        QCOMPARE(id.deviceTypes.size(), entries);
        for (int i = 0; i < entries; ++i) {
            const DevTypeEntry& entry = id.deviceTypes.at(i);
            QCOMPARE(entry.deviceType, moduleTypes.at(row));
            // Entry i carries system type i, so the tables count up from 0 with no gaps.
            QCOMPARE(int(entry.sysType), i); // SHG with system type 1 and THG with 16 are not served
            QCOMPARE(int(entry.addressMin), 0);
            QCOMPARE(int(entry.addressMax), 0);
            QCOMPARE(int(entry.fwVersionMax), 0xFFFF);
        }
    }

    // The identifier hashes type, name, title and library, not the version.
    DHExtensionId other = ids.first();
    other.version = QStringLiteral("9.9.9.9");
    QCOMPARE(other.extensionId(1), ids.first().extensionId(1));

    const QString shg = ids.first().extensionId(1);
    // Only the exact identifier creates an extension: lower case, a trailing space or an empty
    // string each return null.
    for (const QString& id : {shg, shg.toLower(), shg + QLatin1Char(' '), QString()}) {
        std::unique_ptr<DHExtension> created(
            plugin->createExtension(id, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
        QCOMPARE(bool(created), id == shg);
        if (created) {
            // The first descriptor creates the class SHGExt, and the result reports the same
            // identifier back.
            QCOMPARE(created->metaObject()->className(), "SHGExt");
            QCOMPARE(created->extGetExtensionId().extensionId(1), shg);
        }
    }
}

void TestHarmonicPlugin::releaseNotes()
{
    const QString notes = plugin->releaseNotes();
    // Two calls must return identical text.
    QCOMPARE(plugin->releaseNotes(), notes);
    // Lines are separated by CRLF. The 29 parts include an empty first part (the text opens with
    // CRLF) and an empty last part.
    const QStringList lines = notes.split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 29);
    QCOMPARE(lines.at(0), QString());
    QCOMPARE(lines.at(1), QStringLiteral("Harmonic plugin release notes"));
    QCOMPARE(lines.at(2), QStringLiteral("   1.0.24   SHGz Changed to support DWLS in TalvexG3 & UlvaneXP."));
    QCOMPARE(lines.at(19), QStringLiteral("    1.0.7   Corrected a bug in Emission handling on spot changes."));
    QCOMPARE(lines.at(26), QStringLiteral("    1.0.0   Initial release."));
    // A rule of 79 dashes closes the list, followed by the final CRLF.
    QCOMPARE(lines.at(27), QString(79, QLatin1Char('-')));
    QCOMPARE(lines.at(28), QString());
}

void TestHarmonicPlugin::shgStartsWithLimitsAndSwitchesTheOvenOn()
{
    makeFixture();
    // Frames are cleared before connecting, so the oven write made at the very first start-up is
    // counted below.
    fixture->clearFrames();
    QVERIFY(start());
    MainView* v = view();
    QVERIFY(v);
    // 1800 at offset 6, 1200 at offset 8: the set-point range.
    auto* unit = v->findChild<ComboSliderUnit*>();
    QVERIFY(unit);
    // Tenths of a degree: 1200 shows as 120.0 and 1800 as 180.0.
    QCOMPARE(unit->minValue(), 120.0);
    QCOMPARE(unit->maxValue(), 180.0);
    // The first start-up switches the oven on; the read-back reaches the view.
    QTRY_COMPARE(fixture->writes(kPort, kAddress, 0x30), QList<QByteArray>{hexBytes("02")});

    DeviceData* item = fixture->deviceItem(kPort, kAddress);
    // In the selector chain, the SHG's item is parented under the laser's item at address 1.
    QCOMPARE(item->dhParent(SelectorChain), static_cast<DHDataItem*>(fixture->deviceItem(kPort, 1)));
    // The laser's panel sits in the view as its remote control widget.
    QVERIFY(qobject_cast<RemoteControl*>(v->remoteControlWidget()));
    QCOMPARE(item->deviceKVDevice()->deviceUserArea(), QStringLiteral("SHG"));
    // Register 0x8D is not written at start-up, and the start-up leaves no messages.
    QVERIFY(fixture->writes(kPort, kAddress, 0x8D).isEmpty());
    QVERIFY(ext()->extGetMessages().isEmpty());

    // Dropping ready and coming back makes no second oven write.
    fixture->clearFrames();
    // The slot is invoked by name with enable false. Ready drops at once, and the extension
    // becomes ready again by itself, as the QTRY below shows.
    QVERIFY(QMetaObject::invokeMethod(ext(), "onDeviceEnableChanged", Q_ARG(KVDevice*, item->deviceKVDevice()),
                                      Q_ARG(bool, false)));
    QVERIFY(!ext()->extIsReady());
    QTRY_VERIFY(ext()->extIsReady());
    // 600 ms gives a late oven write time to appear before the check for none.
    QTest::qWait(600);
    QVERIFY(fixture->writes(kPort, kAddress, 0x30).isEmpty());
}

void TestHarmonicPlugin::shgRequestsBecomeWrites_data()
{
    // registers and written pair up index by index, in the order the writes must appear on the
    // bus.
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QVariant>("argument");
    QTest::addColumn<QList<int>>("registers");
    QTest::addColumn<QList<QByteArray>>("written");
    // Set points go out in tenths, low byte first: 45.67 becomes 456 = 0x01C8, sent as c8 01.
    QTest::newRow("set point 45.67") << QByteArray("ovenTempSetpointChanged") << QVariant(45.67)
                                     << QList<int>{0x21} << QList<QByteArray>{hexBytes("c801")};
    // A small negative set point must come out as 0x0000.
    QTest::newRow("set point -0.05") << QByteArray("ovenTempSetpointChanged") << QVariant(-0.05)
                                     << QList<int>{0x21} << QList<QByteArray>{hexBytes("0000")};
    // One wavelength request writes two registers, 0x20 and then 0x38, each with 0x0001.
    QTest::newRow("wavelength 1") << QByteArray("wavelengthChanged") << QVariant(1) << QList<int>{0x20, 0x38}
                                  << QList<QByteArray>{hexBytes("0100"), hexBytes("0100")};
    // The oven was switched on at start-up. Off writes 00, and on writes 02 again even though the
    // register already holds 02.
    QTest::newRow("oven off while on") << QByteArray("ovenControlChanged") << QVariant(false) << QList<int>{0x30}
                                       << QList<QByteArray>{hexBytes("00")};
    QTest::newRow("oven on while on") << QByteArray("ovenControlChanged") << QVariant(true) << QList<int>{0x30}
                                      << QList<QByteArray>{hexBytes("02")};
}

void TestHarmonicPlugin::shgRequestsBecomeWrites()
{
    QFETCH(QByteArray, request);
    QFETCH(QVariant, argument);
    QFETCH(QList<int>, registers);
    QFETCH(QList<QByteArray>, written);
    QVERIFY(start());
    // The oven is on by now (start-up write, read back).
    QTRY_VERIFY(fixture->simDevice(kPort, kAddress)->registerValue(0x30) == hexBytes("02"));
    // Waiting past the start-up traffic lets clearFrames leave only the request's own writes.
    QTest::qWait(1200);
    fixture->clearFrames();
    // The spy is attached before the request so it catches the wavelength report that follows the
    // read-back.
    QSignalSpy reported(ext(), SIGNAL(setWavelength(int)));
    bool ok = false;
    // The QVariant's type picks the slot signature: double, bool, and otherwise int.
    if (argument.type() == QVariant::Double)
        ok = QMetaObject::invokeMethod(view(), request.constData(), Q_ARG(double, argument.toDouble()));
    else if (argument.type() == QVariant::Bool)
        ok = QMetaObject::invokeMethod(view(), request.constData(), Q_ARG(bool, argument.toBool()));
    else
        ok = QMetaObject::invokeMethod(view(), request.constData(), Q_ARG(int, argument.toInt()));
    QVERIFY(ok);
    QStringList expected; // in this order on the bus
    for (int i = 0; i < registers.size(); ++i) {
        QTRY_COMPARE(fixture->writes(kPort, kAddress, quint8(registers.at(i))), QList<QByteArray>{written.at(i)});
        // Each expected write renders as address:register=bytes, for example 5:21=c801, the same
        // form allWrites returns.
        expected << QStringLiteral("%1:%2=%3").arg(kAddress).arg(registers.at(i), 2, 16, QLatin1Char('0'))
                        .arg(QString::fromLatin1(written.at(i).toHex()));
    }
    // allWrites covers every register on the port, so this fails on any extra write, on any other
    // register, or on a different order.
    QCOMPARE(fixture->allWrites(kPort), expected);
    if (request == "wavelengthChanged") { // applied and read back
        QTRY_VERIFY(!reported.isEmpty() && reported.last().first().toInt() == 1);
        // The report moves the selector without asking the user or writing again.
        QTest::qWait(600);
        QVERIFY(!QApplication::activeModalWidget());
        // Still one write to 0x20: the report did not send the value back to the module.
        QCOMPARE(fixture->writes(kPort, kAddress, 0x20).size(), 1);
    }
}

void TestHarmonicPlugin::shgLimitsOfTheWrongLengthKeepItNotReady()
{
    makeFixture();
    // Set before connecting so that the very first read of 0x51 already returns 14 bytes.
    fixture->simDevice(kPort, kAddress)->setRegister(0x51, QByteArray(14, '\0'));
    // No ready wait: the SHG is expected to stay not ready here.
    QVERIFY(start(false));
    // At least two messages show the failure is reported more than once; 30 s allows for that.
    QTRY_VERIFY_WITH_TIMEOUT(ext() && ext()->extGetMessages().size() >= 2, 30000);
    // The first nine characters of each message are skipped. The rest must be this text every
    // time, even though the bus read itself succeeded.
    for (const QString& line : ext()->extGetMessages())
        QCOMPARE(line.mid(9), QStringLiteral("Error reading reg. 0x51 - Register read was successfull"));
    QVERIFY(!ext()->extIsReady());
    QVERIFY(ext()->extMainControl && !ext()->extMainControl->isEnabled());
    // Never ready, so the start-up oven write never happens.
    QVERIFY(fixture->writes(kPort, kAddress, 0x30).isEmpty());
}

bool TestHarmonicPlugin::moduleReady(quint8 address)
{
    return QTest::qWaitFor([this, address] {
        DHExtension* e = fixture->extension(kPort, address);
        return e && e->extIsReady() && e->extMainControl && e->extMainControl->isEnabled();
    }, 15000);
}

void TestHarmonicPlugin::zephraStartsUnderTheLaserPanel()
{
    QVERIFY(start());
    // start() waits only for the SHG; the Zephra is waited for separately.
    QVERIFY(zephraReady());
    DHExtension* e = fixture->extension(kPort, kZephraAddress);
    QCOMPARE(e->metaObject()->className(), "SHGZExt");
    MainView* v = fixture->view(kPort, kZephraAddress);
    QVERIFY(qobject_cast<RemoteControl*>(v->remoteControlWidget()));
    DeviceData* item = fixture->deviceItem(kPort, kZephraAddress);
    QCOMPARE(item->deviceKVDevice()->deviceUserArea(), QStringLiteral("SHG-Zephra"));
    QVERIFY(e->extGetMessages().isEmpty());

    // Fault texts by code; codes outside the table show nothing.
    auto* status = widgetNamed<QLabel>(v, "statusText");
    QVERIFY(status);
    SimDevice* sim = fixture->simDevice(kPort, kZephraAddress);
    // 0x15 is code 21 and has a text. 0x05 is code 5, outside the table, so the line empties. 0x08
    // is code 8, and 0 clears the line.
    sim->setRegister(0x67, hexBytes("1500"));
    QTRY_COMPARE(status->text(), QStringLiteral("21: 3V3 Supply Out of Range"));
    sim->setRegister(0x67, hexBytes("0500"));
    QTRY_COMPARE(status->text(), QString());
    sim->setRegister(0x67, hexBytes("0800"));
    QTRY_COMPARE(status->text(), QStringLiteral("8: Oven 1 Temperature"));
    sim->setRegister(0x67, hexBytes("0000"));
    QTRY_COMPARE(status->text(), QString());
}

void TestHarmonicPlugin::zephraRequestsBecomeWrites_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QVariant>("argument");
    QTest::addColumn<int>("registerId");
    QTest::addColumn<QByteArray>("written"); // empty: nothing
    // Zephra set points are hundredths, low byte first: 25.379 gives 2537 = 0x09E9, sent e9 09.
    QTest::newRow("oven 1 set point 25.379") << QByteArray("oven1SetpointChanged") << QVariant(25.379) << 0x25
                                             << hexBytes("e909");
    // Negative set points are two's complement: -5.5 gives -550 = 0xFDDA, sent da fd.
    QTest::newRow("oven 2 set point -5.5") << QByteArray("oven2SetpointChanged") << QVariant(-5.5) << 0x27
                                           << hexBytes("dafd");
    // Index 3 goes to 0x32 as one byte.
    QTest::newRow("wavelength UV") << QByteArray("wavelengthSelectorComboChanged") << QVariant(3) << 0x32
                                   << hexBytes("03");
    // Index 5 lies outside 0 to 4, and nothing is written.
    QTest::newRow("wavelength outside 0-4") << QByteArray("wavelengthSelectorComboChanged") << QVariant(5) << 0x32
                                            << QByteArray();
    // The ovens read on: each entry writes itself, whatever the last read.
    QTest::newRow("oven mode Enabled") << QByteArray("ovenModeComboChanged") << QVariant(1) << 0x30 << hexBytes("01");
    QTest::newRow("oven mode Disabled") << QByteArray("ovenModeComboChanged") << QVariant(0) << 0x30 << hexBytes("00");
    // Index 2 is not an entry of the oven mode selector, and nothing is written.
    QTest::newRow("oven mode outside the selector") << QByteArray("ovenModeComboChanged") << QVariant(2) << 0x30
                                                    << QByteArray();
}

void TestHarmonicPlugin::zephraRequestsBecomeWrites()
{
    QFETCH(QByteArray, request);
    QFETCH(QVariant, argument);
    QFETCH(int, registerId);
    QFETCH(QByteArray, written);
    QVERIFY(start());
    QVERIFY(zephraReady());
    QTest::qWait(600); // the start-up reads are in
    fixture->clearFrames();
    QObject* v = fixture->view(kPort, kZephraAddress);
    const bool ok = argument.type() == QVariant::Double
        ? QMetaObject::invokeMethod(v, request.constData(), Q_ARG(double, argument.toDouble()))
        : QMetaObject::invokeMethod(v, request.constData(), Q_ARG(int, argument.toInt()));
    QVERIFY(ok);
    // For no-write rows, 1.5 s gives a stray write time to appear before the test asserts none
    // did.
    if (written.isEmpty()) {
        QTest::qWait(1500);
        QVERIFY(fixture->writes(kPort, kZephraAddress, quint8(registerId)).isEmpty());
    } else {
        QTRY_COMPARE(fixture->writes(kPort, kZephraAddress, quint8(registerId)), QList<QByteArray>{written});
    }
}

void TestHarmonicPlugin::zephraEmissionRequestsReachTheLaserOnlyAsChanges()
{
    QVERIFY(start());
    QVERIFY(zephraReady());
    QObject* v = fixture->view(kPort, kZephraAddress);
    fixture->clearFrames();
    // The laser reports off: asking for off writes nothing.
    QVERIFY(QMetaObject::invokeMethod(v, "setEmissionState", Q_ARG(bool, false)));
    QTest::qWait(1500);
    // Address 1 is the laser, and its 0x30 is where an emission request lands.
    QVERIFY(fixture->writes(kPort, 1, 0x30).isEmpty());
    // 0x31 is the Zephra's own laser-on register, which neither request writes.
    QVERIFY(fixture->writes(kPort, kZephraAddress, 0x31).isEmpty());
    // Asking for on reaches the laser, not the module.
    QVERIFY(QMetaObject::invokeMethod(v, "setEmissionState", Q_ARG(bool, true)));
    QTRY_VERIFY(!fixture->writes(kPort, 1, 0x30).isEmpty());
    QVERIFY(fixture->writes(kPort, kZephraAddress, 0x31).isEmpty());
}

void TestHarmonicPlugin::ovenModePicksWriteTheChosenEntry_data()
{
    QTest::addColumn<int>("address");
    // Both modules have an oven mode selector; the THG does not, so it is left out.
    QTest::newRow("SHG-Zephra") << int(kZephraAddress);
    QTest::newRow("THGi") << int(kThgiAddress);
}

void TestHarmonicPlugin::ovenModePicksWriteTheChosenEntry()
{
    QFETCH(int, address);
    QVERIFY(start());
    QVERIFY(moduleReady(quint8(address)));
    auto* selector = widgetNamed<ComboBox>(fixture->view(kPort, quint8(address)), "ovenModeCombo");
    QVERIFY(selector);
    QTRY_COMPARE(selector->currentText(), QStringLiteral("Enabled")); // the ovens read on
    fixture->clearFrames();

    // "Disabled", then "Enabled" before the module reports back: the ovens stay on (the
    // register sends only its newest value when the first has not left yet).
    const quint8 module = quint8(address);
    PluginFixture::pick(selector, 0);
    PluginFixture::pick(selector, 1);
    // The test waits for the set to hold 01 and then for reads made after that, so the selector
    // shows a read-back rather than the pick.
    QTRY_COMPARE(fixture->simDevice(kPort, module)->registerValue(0x30), hexBytes("01"));
    QVERIFY(fixture->waitForFreshReads(kPort, module, 0x30));
    QList<QByteArray> written = fixture->writes(kPort, module, 0x30);
    // One write if only the newest value left, two if both did; either way the last one is 01.
    QVERIFY(!written.isEmpty() && written.size() <= 2);
    QCOMPARE(written.last(), hexBytes("01"));
    QCOMPARE(selector->currentText(), QStringLiteral("Enabled"));

    // "Disabled" switches them off; the read-back shows it and writes nothing more.
    PluginFixture::pick(selector, 0);
    QTRY_COMPARE(fixture->simDevice(kPort, module)->registerValue(0x30), hexBytes("00"));
    QVERIFY(fixture->waitForFreshReads(kPort, module, 0x30));
    QCOMPARE(selector->currentText(), QStringLiteral("Disabled"));
    // The writes so far plus a single 00 must be the whole list, so the read-back wrote nothing
    // more.
    written << hexBytes("00");
    QCOMPARE(fixture->writes(kPort, module, 0x30), written);
}

void TestHarmonicPlugin::thgiSpotsAndTheirRunTimes()
{
    QVERIFY(start());
    QVERIFY(moduleReady(kThgiAddress));
    DHExtension* e = fixture->extension(kPort, kThgiAddress);
    QCOMPARE(e->metaObject()->className(), "THGiExt");
    QCOMPARE(fixture->deviceItem(kPort, kThgiAddress)->deviceKVDevice()->deviceUserArea(), QStringLiteral("THGi"));
    QVERIFY(e->extGetMessages().isEmpty());
    SimDevice* sim = fixture->simDevice(kPort, kThgiAddress);

    // Two spots: the third word of the run times is dropped; the current spot's run time follows.
    QSignalSpy runtimes(e, SIGNAL(setCrystalAllRuntimes(QMap<int,quint64>)));
    QSignalSpy current(e, SIGNAL(setCrystalCurRuntime(qulonglong)));
    // 0x3C becomes 0x0004, and 0x72 becomes three little-endian 32-bit words: 3725, 10000 and 32.
    sim->setRegister(0x3C, hexBytes("0400"));
    sim->setRegister(0x72, hexBytes("8d0e0000" "10270000" "20000000"));
    using Runtimes = QMap<int, quint64>;
    // Returns the newest map emitted, or an empty map before any emission, so the QTRY can poll
    // from the start.
    const auto lastRuntimes = [&runtimes] {
        return runtimes.isEmpty() ? Runtimes() : qvariant_cast<Runtimes>(runtimes.last().first());
    };
    QTRY_COMPARE(lastRuntimes().keys(), QList<int>({1, 2}));
    // Spot 1 gets 3725 = 0x0E8D, the first word.
    QCOMPARE(lastRuntimes().value(1), quint64(3725));
    // The current-spot signal must also reach 3725.
    QTRY_VERIFY(!current.isEmpty() && current.last().first().toULongLong() == 3725);

    // A spot request is written; the module reports the move in status bit 13 and its end.
    QSignalSpy moving(e, SIGNAL(setCrystalMovingStatus(bool)));
    fixture->clearFrames();
    // Invoked on the extension rather than the view; the double 2.0 is written as the single byte
    // 02.
    QVERIFY(QMetaObject::invokeMethod(e, "crystalSpotSliderChanged", Q_ARG(double, 2.0)));
    QTRY_COMPARE(fixture->writes(kPort, kThgiAddress, 0x3A), QList<QByteArray>{hexBytes("02")});
    QTRY_VERIFY(!moving.isEmpty() && moving.last().first().toBool());
    // The move's end must arrive as a false within 6 s.
    QTRY_VERIFY_WITH_TIMEOUT(!moving.last().first().toBool(), 6000);

    // A spot that does not fit the register is not written.
    fixture->clearFrames();
    // 300 does not fit the one-byte spot register.
    QVERIFY(QMetaObject::invokeMethod(e, "crystalSpotSliderChanged", Q_ARG(double, 300.0)));
    // 1.2 s gives a stray write time to appear.
    QTest::qWait(1200);
    QVERIFY(fixture->writes(kPort, kThgiAddress, 0x3A).isEmpty());
}

void TestHarmonicPlugin::thgiFaultTextsKeepTheLastText()
{
    QVERIFY(start());
    QVERIFY(moduleReady(kThgiAddress));
    auto* status = widgetNamed<QLabel>(fixture->view(kPort, kThgiAddress), "statusText");
    QVERIFY(status);
    SimDevice* sim = fixture->simDevice(kPort, kThgiAddress);
    // 0x11 is code 17.
    sim->setRegister(0x67, hexBytes("1100"));
    QTRY_COMPARE(status->text(), QStringLiteral("17: Humidity Error"));
    // A code without a text leaves the line as it was.
    sim->setRegister(0x67, hexBytes("0000"));
    QTest::qWait(1200);
    QCOMPARE(status->text(), QStringLiteral("17: Humidity Error"));
}

void TestHarmonicPlugin::vu50ServesItsHarmonicsModuleItself()
{
    // This set needs the VU50 laser plug-in in place of the Talvex one, so the fixture is built
    // here.
    fixture = std::make_unique<PluginFixture>(
        QStringList{QStringLiteral(TALVEXVU50_PLUGIN_FILE), QStringLiteral(HARMONIC_PLUGIN_FILE)});
    // This set lives in the test's sim directory, unlike harmonic.json.
    QVERIFY(fixture->addSimulatedBus(kPort, QStringLiteral(HARMONIC_TEST_SIM_DIR "/harmonic-vu50.json")));
    QVERIFY(fixture->connectAll());
    // The laser at address 1 serves the module here, so the test waits up to 20 s on the laser,
    // not on a module.
    QTRY_VERIFY_WITH_TIMEOUT(fixture->extension(kPort, 1) && fixture->extension(kPort, 1)->extIsReady(), 20000);
    DHExtension* vu50 = fixture->extension(kPort, 1);
    // The module hangs under the laser and keeps no extension of its own.
    DeviceData* module = fixture->deviceItem(kPort, 7);
    QVERIFY(module);
    QTRY_COMPARE(module->dhParent(SelectorChain), static_cast<DHDataItem*>(fixture->deviceItem(kPort, 1)));
    // Checked again after 1.5 s, so an extension created late at address 7 is also caught.
    QTRY_VERIFY(!fixture->extension(kPort, 7));
    QTest::qWait(1500);
    QVERIFY(!fixture->extension(kPort, 7));
    QVERIFY2(vu50->extGetMessages().isEmpty(), qPrintable(vu50->extGetMessages().join(QLatin1Char('\n'))));

    // Every register of the module is polled for the laser's extension alone: none that only
    // the module's own extension read (its laser-on status), and the status byte, which the
    // laser reads at low priority, less often than the ovens it reads at high priority.
    fixture->clearFrames();
    // Three seconds of polling after the clear give the read counts compared below.
    QTest::qWait(3000);
    const QMap<quint8, int> reads = fixture->reads(kPort, 7);
    // Formats the counts as "0x30: n, ..." for the failure text.
    const auto text = [&reads] {
        QStringList lines;
        for (auto it = reads.cbegin(); it != reads.cend(); ++it)
            lines.append(QStringLiteral("0x%1: %2").arg(it.key(), 2, 16, QLatin1Char('0')).arg(it.value()));
        return lines.join(QStringLiteral(", "));
    };
    QVERIFY2(reads.value(0x30) > 0, qPrintable(text()));
    QVERIFY2(!reads.contains(0x31), qPrintable(text()));
    // The status byte 0x33 must be read less than half as often as the oven register 0x30.
    QVERIFY2(reads.value(0x33) * 2 < reads.value(0x30), qPrintable(text()));

    // The laser's "Harmonics" tab shows the module and sends it the user's set point.
    MainView* v = fixture->view(kPort, 1);
    QVERIFY(widgetNamed<QWidget>(v, "harmonicsTab"));
    // The set reports an oven 1 temperature that shows starting with 61.0.
    QTRY_VERIFY(labelNamedText(v, "oven1TemperatureLabel").startsWith(QStringLiteral("61.0")));
    fixture->clearFrames();
    // 62 degC goes out in hundredths: 6200 = 0x1838, sent 38 18.
    PluginFixture::enterValue(widgetNamed<ComboSlider>(v, "oven1SetpointSlider"), 62);
    QTRY_COMPARE(fixture->writes(kPort, 7, 0x25), QList<QByteArray>{hexBytes("3818")});
}

void TestHarmonicPlugin::thgStartsAloneAndShowsItsOutputs()
{
    QVERIFY(start());
    QVERIFY(moduleReady(kThgAddress));
    DHExtension* e = fixture->extension(kPort, kThgAddress);
    QCOMPARE(e->metaObject()->className(), "THGExt");
    QVERIFY2(e->extGetMessages().isEmpty(), qPrintable(e->extGetMessages().join(QLatin1Char('\n'))));
    DeviceData* item = fixture->deviceItem(kPort, kThgAddress);
    QCOMPARE(item->deviceKVDevice()->deviceUserArea(), QStringLiteral("THG"));
    MainView* v = fixture->view(kPort, kThgAddress);
    QCOMPARE(v->metaObject()->className(), "THGView");
    // No remote control widget: the THG has no laser panel in this set.
    QVERIFY(!v->remoteControlWidget());

    // System type 7: IR, Green and UV offered, DUV not.
    auto* selector = widgetNamed<ComboBox>(v, "wavelengthCombo");
    // Four entries by index: 0 IR, 1 Green, 2 UV and 3 DUV. Which entries are visible depends on
    // the system type.
    QCOMPARE(selector->count(), 4);
    QTRY_VERIFY(selector->hasItemVisibility(2));
    QVERIFY(selector->hasItemVisibility(0) && selector->hasItemVisibility(1) && !selector->hasItemVisibility(3));
    // The DUV output row is hidden along with the DUV entry.
    QVERIFY(widgetNamed<QWidget>(v, "outputPowerRow3")->isHidden());

    // Wavelength IR: 0x10 = 1500 is IR power, 0x11 = 200 the DUV power.
    QTRY_COMPARE(labelNamedText(v, "outputPowerLabel0"), QStringLiteral("1.500W"));
    QTRY_COMPARE(labelNamedText(v, "outputPowerLabel3"), QStringLiteral("0.200W"));
    QCOMPARE(labelNamedText(v, "outputPowerLabel1"), QStringLiteral("0.000W"));
    QCOMPARE(labelNamedText(v, "outputPowerLabel2"), QStringLiteral("0.000W"));
    // UV selected: the monitors move to Green and UV.
    fixture->simDevice(kPort, kThgAddress)->setRegister(0x30, hexBytes("02"));
    QTRY_COMPARE(labelNamedText(v, "outputPowerLabel1"), QStringLiteral("1.500W"));
    QTRY_COMPARE(labelNamedText(v, "outputPowerLabel2"), QStringLiteral("0.200W"));
    QCOMPARE(labelNamedText(v, "outputPowerLabel0"), QStringLiteral("0.000W"));
    // The read-back also moves the selector to index 2.
    QCOMPARE(selector->currentIndex(), 2);
    // The UV control power row shows and the IR one hides.
    QVERIFY(!widgetNamed<QWidget>(v, "controlPowerRow2")->isHidden());
    QVERIFY(widgetNamed<QWidget>(v, "controlPowerRow0")->isHidden());

    // Limits 40-80 degC; six spots, the third current; run hours; humidity 45 % under its limit.
    auto* oven2 = widgetNamed<ComboSlider>(v, "oven2Slider");
    QVERIFY(oven2);
    const auto units = oven2->findChildren<ComboSliderUnit*>();
    QVERIFY(!units.isEmpty());
    QCOMPARE(units.first()->minValue(), 40.0);
    QCOMPARE(units.first()->maxValue(), 80.0);
    // The crystal slider shows spot 3, the current one.
    QTRY_COMPARE(qRound(widgetNamed<ComboSlider>(v, "crystalSlider")->value()), 3);
    QTRY_VERIFY(!widgetNamed<QWidget>(v, "crystalSlider")->isHidden());
    QVERIFY(widgetNamed<QWidget>(v, "showAllRow")->isHidden());
    QTRY_COMPARE(labelNamedText(v, "crystalRunLabel"), QStringLiteral("1 hours of 10"));
    QTRY_COMPARE(labelNamedText(v, "humidityLabel"), QStringLiteral("45%"));
    QVERIFY(widgetNamed<QWidget>(v, "ovenModeRow")->isHidden());
    fixture->simDevice(kPort, kThgAddress)->setRegister(0x15, hexBytes("7117")); // one count above
    // 0x1771 is 6001, and the lamp turns red.
    QTRY_COMPARE(widgetNamed<Indicator>(v, "humidityStatusLamp")->color(), Indicator::Red);
}

void TestHarmonicPlugin::thgFaultTexts_data()
{
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<QString>("text");
    // A code without an entry reads "Error code N."; 0x0003 is code 3.
    QTest::newRow("3 has no text") << hexBytes("0300") << QStringLiteral("Error code 3.");
    QTest::newRow("18") << hexBytes("1200") << QStringLiteral("18: Temperature T4 out of range");
    // 0x12 is 18, 0x1D is 29 and 0x1E is 30.
    QTest::newRow("29") << hexBytes("1D00") << QStringLiteral("29: Humidity error");
    QTest::newRow("30 has no text") << hexBytes("1E00") << QStringLiteral("Error code 30.");
    QTest::newRow("cleared") << hexBytes("0000") << QString();
}

void TestHarmonicPlugin::thgFaultTexts()
{
    QFETCH(QByteArray, code);
    QFETCH(QString, text);
    QVERIFY(start());
    QVERIFY(moduleReady(kThgAddress));
    auto* status = widgetNamed<QLabel>(fixture->view(kPort, kThgAddress), "statusText");
    QVERIFY(status);
    // Each row starts from code 4's text, so every row sees a change, the cleared row included.
    fixture->simDevice(kPort, kThgAddress)->setRegister(0x67, hexBytes("0400"));
    QTRY_COMPARE(status->text(), QStringLiteral("4: Memory Problem"));
    fixture->simDevice(kPort, kThgAddress)->setRegister(0x67, code);
    QTRY_COMPARE(status->text(), text);
    // The line is visible exactly when its text is not empty.
    QCOMPARE(status->isVisibleTo(fixture->view(kPort, kThgAddress)), !text.isEmpty());
}

void TestHarmonicPlugin::thgRequestsBecomeWrites_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QVariant>("argument");
    QTest::addColumn<int>("registerId");
    QTest::addColumn<QByteArray>("written"); // empty: nothing
    // THG set points are hundredths: 45.678 gives 4567 = 0x11D7, sent d7 11.
    QTest::newRow("oven 1 set point 45.678") << QByteArray("oven1SetpointChanged") << QVariant(45.678) << 0x31
                                             << hexBytes("d711");
    // 61.5 gives 6150 = 0x1806, sent 06 18.
    QTest::newRow("oven 2 set point 61.5") << QByteArray("oven2SetpointChanged") << QVariant(61.5) << 0x32
                                           << hexBytes("0618");
    QTest::newRow("wavelength UV") << QByteArray("wavelengthSelectorComboChanged") << QVariant(2) << 0x30
                                   << hexBytes("02");
    // Index 4 is past the selector's four entries, and nothing is written.
    QTest::newRow("wavelength 4") << QByteArray("wavelengthSelectorComboChanged") << QVariant(4) << 0x30
                                  << QByteArray();
    // A spot of 5.9 is written as 5, dropping the fraction.
    QTest::newRow("spot 5.9") << QByteArray("crystalSpotSliderChanged") << QVariant(5.9) << 0x34 << hexBytes("05");
    // 256 does not fit one byte, and nothing is written.
    QTest::newRow("spot 256") << QByteArray("crystalSpotSliderChanged") << QVariant(256.0) << 0x34 << QByteArray();
    // On the THG the oven mode request writes nothing to 0x30, which here is the wavelength
    // register.
    QTest::newRow("oven mode") << QByteArray("ovenModeComboChanged") << QVariant(1) << 0x30 << QByteArray();
}

void TestHarmonicPlugin::thgRequestsBecomeWrites()
{
    QFETCH(QByteArray, request);
    QFETCH(QVariant, argument);
    QFETCH(int, registerId);
    QFETCH(QByteArray, written);
    QVERIFY(start());
    QVERIFY(moduleReady(kThgAddress));
    QTest::qWait(600);
    fixture->clearFrames();
    QObject* v = fixture->view(kPort, kThgAddress);
    const bool ok = argument.type() == QVariant::Double
        ? QMetaObject::invokeMethod(v, request.constData(), Q_ARG(double, argument.toDouble()))
        : QMetaObject::invokeMethod(v, request.constData(), Q_ARG(int, argument.toInt()));
    QVERIFY(ok);
    if (written.isEmpty()) {
        QTest::qWait(1200);
        QVERIFY(fixture->writes(kPort, kThgAddress, quint8(registerId)).isEmpty());
    } else {
        QTRY_COMPARE(fixture->writes(kPort, kThgAddress, quint8(registerId)), QList<QByteArray>{written});
    }
    // Emission is the laser's: the module's laser-on register is never written.
    QVERIFY(fixture->writes(kPort, kThgAddress, 0x3F).isEmpty());
}

void TestHarmonicPlugin::thgSpotChangeWithEmissionThatStaysOnWritesNothing_data()
{
    QTest::addColumn<QString>("host");   // plug-in file of the laser beside the harmonic plug-in
    QTest::addColumn<QString>("set");
    QTest::addColumn<int>("address");    // the THG
    QTest::addColumn<int>("laser");      // the laser asked to switch off; 0: none is asked
    QTest::addColumn<QString>("answer"); // the user's answer to the waiting window; empty: none
    // Nobody can switch emission off; the user gives up waiting.
    QTest::newRow("no laser panel, cancelled") << QStringLiteral(TALVEX_PLUGIN_FILE) << QStringLiteral("harmonic.json")
                                               << int(kThgAddress) << 0 << QStringLiteral("Cancel");
    // The laser is asked, ignores it and keeps reporting emission on until the wait runs out.
    QTest::newRow("Gorvik ignoring the request, timed out")
        << QStringLiteral(GORVIK_PLUGIN_FILE) << QStringLiteral(HARMONIC_TEST_SIM_DIR "/harmonic-gorvik-stuck.json") << 5
        << 1 << QString();
}

void TestHarmonicPlugin::thgSpotChangeWithEmissionThatStaysOnWritesNothing()
{
    QFETCH(QString, host);
    QFETCH(QString, set);
    QFETCH(int, address);
    QFETCH(int, laser);
    QFETCH(QString, answer);
    // Each row loads its own host plug-in, so the fixture is built here rather than by
    // makeFixture.
    fixture = std::make_unique<PluginFixture>(QStringList{host, QStringLiteral(HARMONIC_PLUGIN_FILE)});
    QVERIFY(fixture->addSimulatedBus(kPort, set));
    // start(false) only connects; the row's own address is waited for below.
    QVERIFY(start(false));
    QVERIFY(moduleReady(quint8(address)));
    MainView* v = fixture->view(kPort, quint8(address));
    // A laser panel exists exactly when the row names a laser to ask.
    QCOMPARE(v->remoteControlWidget() != nullptr, laser != 0);
    auto* slider = widgetNamed<ComboSlider>(v, "crystalSlider");
    QTRY_COMPARE(qRound(slider->value()), 3);
    // The module's laser-on register set to 01 makes the view report emission on.
    fixture->simDevice(kPort, quint8(address))->setRegister(0x3F, hexBytes("01"));
    QTRY_VERIFY(v->property("emissionOn").toBool());
    // The wait for emission off counts 20 ticks; here they are short.
    QVERIFY(widgetNamed<QWidget>(v, "emissionTicker")->setProperty("tickInterval", 25));
    fixture->clearFrames();
    QString waitingText;
    // Installed before the request. It gathers the waiting window's label texts and presses the
    // row's answer; with no answer, the window ends when its wait runs out.
    onNextModal([&waitingText, answer](QWidget* window) {
        for (QLabel* label : window->findChildren<QLabel*>())
            waitingText += label->text();
        if (!answer.isEmpty())
            clickButton(window, answer);
    });
    PluginFixture::enterValue(slider, 6);
    QVERIFY(waitingText.contains(QStringLiteral("Waiting for emission to turn off, please wait")));
    // The move is abandoned, so the slider goes back to spot 3 and emission is still on.
    QCOMPARE(qRound(slider->value()), 3);
    QVERIFY(v->property("emissionOn").toBool());
    QTest::qWait(600);
    // Neither the spot register 0x34 nor the module's 0x3F is written.
    QVERIFY(fixture->writes(kPort, quint8(address), 0x34).isEmpty());
    QVERIFY(fixture->writes(kPort, quint8(address), 0x3F).isEmpty());
    if (laser != 0) // asked once for off, never for on again
        QCOMPARE(fixture->writes(kPort, quint8(laser), 0x30), QList<QByteArray>{hexBytes("00")});
}

void TestHarmonicPlugin::thgSpotChangeWaitsForTheCrystal()
{
    QVERIFY(start());
    QVERIFY(moduleReady(kThgAddress));
    MainView* v = fixture->view(kPort, kThgAddress);
    auto* slider = widgetNamed<ComboSlider>(v, "crystalSlider");
    QTRY_COMPARE(qRound(slider->value()), 3);
    fixture->clearFrames();
    // Emission is already off, so the view must make no emission request at all.
    QSignalSpy emission(v, SIGNAL(setEmissionState(bool)));
    // Emission is off: the move is asked at once and its window stays until 0x33 reports 5.
    QElapsedTimer waited;
    waited.start();
    bool windowShown = false;
    onNextModal([&windowShown](QWidget* window) {
        // Records whether the modal window shown is the spot wait window.
        windowShown = window->objectName() == QLatin1String("crystalSpotWaitWindow");
    });
    PluginFixture::enterValue(slider, 5);
    QVERIFY2(windowShown, qPrintable(QString::number(waited.elapsed())));
    // At least 1.5 s pass before enterValue returns, because the window waits for 0x33 to report
    // the new spot.
    QVERIFY2(waited.elapsed() >= 1500, qPrintable(QString::number(waited.elapsed())));
    QCOMPARE(fixture->writes(kPort, kThgAddress, 0x34), QList<QByteArray>{hexBytes("05")});
    QCOMPARE(fixture->simDevice(kPort, kThgAddress)->registerValue(0x33), hexBytes("05"));
    QTRY_COMPARE(qRound(slider->value()), 5);
    QVERIFY(emission.isEmpty());
}

void TestHarmonicPlugin::thgSpotRequestCountsAsMovingUntilReached()
{
    QVERIFY(start());
    QVERIFY(moduleReady(kThgAddress));
    DHExtension* e = fixture->extension(kPort, kThgAddress);
    QTRY_COMPARE(qRound(widgetNamed<ComboSlider>(fixture->view(kPort, kThgAddress), "crystalSlider")->value()), 3);
    QSignalSpy moving(e, SIGNAL(setCrystalMovingStatus(bool)));
    QSignalSpy position(e, SIGNAL(setCrystalPosition(int)));
    // Moving from the request on, before any reply: a target read already on its way with the
    // old spot must not report a stop.
    QVERIFY(QMetaObject::invokeMethod(e, "crystalSpotSliderChanged", Q_ARG(double, 5.0)));
    // Exactly one signal right after the invoke, and it is true: moving is reported within the
    // request itself.
    QCOMPARE(moving.count(), 1);
    QVERIFY(moving.first().first().toBool());
    QTRY_VERIFY(!moving.last().first().toBool());
    // After the stop, the position is 5.
    QCOMPARE(position.last().first().toInt(), 5);
    // Every signal before the last one must be true, so no stop was reported before the target was
    // reached.
    for (int i = 0; i < moving.count() - 1; ++i)
        QVERIFY2(moving.at(i).first().toBool(), qPrintable(QStringLiteral("stop reported at %1").arg(i)));
}

void TestHarmonicPlugin::fhgUnderTheUlvaneFollowsItsPanel()
{
    const QString port = QStringLiteral("Ulvane");
    // In the Ulvane set the FHG sits at address 3 under the laser.
    constexpr quint8 address = 3;
    fixture = std::make_unique<PluginFixture>(
        QStringList{QStringLiteral(ULVANE_PLUGIN_FILE), QStringLiteral(HARMONIC_PLUGIN_FILE)});
    QVERIFY(fixture->addSimulatedBus(port, QStringLiteral("ulvane.json")));
    QVERIFY(fixture->connectAll());
    // Ready plus a laser panel in the view, polled for up to 20 s. The result is checked below
    // with a diagnostic text.
    const bool linked = QTest::qWaitFor([&] {
        DHExtension* e = fixture->extension(port, address);
        return e && e->extIsReady() && fixture->view(port, address)
               && fixture->view(port, address)->remoteControlWidget();
    }, 20000);
    DHExtension* e = fixture->extension(port, address);
    QVERIFY2(linked, qPrintable(QStringLiteral("ext %1 ready %2 view %3 messages %4")
                                    .arg(e != nullptr).arg(e && e->extIsReady())
                                    .arg(fixture->view(port, address) != nullptr)
                                    .arg(e ? e->extGetMessages().join(QLatin1Char('|')) : QString())));
    // The FHG is served by the THG class.
    QCOMPARE(e->metaObject()->className(), "THGExt");
    QVERIFY2(e->extGetMessages().isEmpty(), qPrintable(e->extGetMessages().join(QLatin1Char('\n'))));
    QCOMPARE(fixture->deviceItem(port, address)->deviceKVDevice()->deviceUserArea(), QStringLiteral("FHG"));
    MainView* v = fixture->view(port, address);
    // The small header shows the user area, with "module" on a second line.
    QCOMPARE(v->tinyHeaderLabel()->text(), QStringLiteral("FHG\nmodule"));
    auto* panel = qobject_cast<UlvaneRemoteControl*>(v->remoteControlWidget());
    QVERIFY(panel);
    // System type 11: IR, Green and DUV.
    auto* selector = widgetNamed<ComboBox>(v, "wavelengthCombo");
    QTRY_VERIFY(selector->hasItemVisibility(3));
    QVERIFY(selector->hasItemVisibility(0) && selector->hasItemVisibility(1) && !selector->hasItemVisibility(2));
    // The laser's panel owns emission and wavelength: the module's 0x3F and 0x30 are cut off.
    SimDevice* sim = fixture->simDevice(port, address);
    // The module's own laser-on and wavelength values are set, then read afresh; the view must
    // still match the panel.
    sim->setRegister(0x3F, hexBytes("01"));
    sim->setRegister(0x30, hexBytes("03"));
    QVERIFY(fixture->waitForFreshReads(port, address, 0x3F));
    QVERIFY(fixture->waitForFreshReads(port, address, 0x30));
    // Posted events are delivered so that any update from those reads reaches the view before the
    // comparison.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(v->property("emissionOn").toBool(), panel->getEmission());
    QCOMPARE(selector->currentIndex(), int(panel->getDynamicWavelength()));
    // The laser power group shows under the Ulvane.
    QVERIFY(!widgetNamed<QWidget>(v, "laserPowerGroup")->isHidden());
}

bool TestHarmonicPlugin::startUnderHost(const char* pluginFile, const QString& port, const QString& set,
                                        quint8 address)
{
    // A new fixture for the host's plug-in beside the harmonic one, replacing any earlier fixture.
    fixture = std::make_unique<PluginFixture>(
        QStringList{QString::fromLatin1(pluginFile), QStringLiteral(HARMONIC_PLUGIN_FILE)});
    if (!fixture->addSimulatedBus(port, set))
        return false;
    if (!fixture->connectAll())
        return false;
    // Polled for up to 30 s until the module at address is ready and its view holds the laser's
    // panel.
    return QTest::qWaitFor([&] {
        DHExtension* e = fixture->extension(port, address);
        MainView* v = fixture->view(port, address);
        return e && e->extIsReady() && v && v->remoteControlWidget();
    }, 30000);
}

bool TestHarmonicPlugin::startUnderTheRowsHost()
{
    // QFETCH reads the calling test's current row, so this only works from a data-driven test that
    // has these three columns.
    QFETCH(QByteArray, pluginFile);
    QFETCH(QString, set);
    QFETCH(int, address);
    return startUnderHost(pluginFile.constData(), kHostPort, set, quint8(address));
}

void TestHarmonicPlugin::thgSpotChangeUnderTheG3TakesEmissionOffAndBackOn()
{
    const QString port = QStringLiteral("G3");
    constexpr quint8 laser = 1;
    // In the G3 set the laser is at 1 and the THG at 6.
    constexpr quint8 thg = 6;
    QVERIFY(startUnderHost(TALVEXG3_PLUGIN_FILE, port, QStringLiteral("talvexg3.json"), thg));
    MainView* v = fixture->view(port, thg);
    auto* panel = qobject_cast<TalvexRemoteControl*>(v->remoteControlWidget());
    QVERIFY(panel);
    QVERIFY2(fixture->extension(port, thg)->extGetMessages().isEmpty(),
             qPrintable(fixture->extension(port, thg)->extGetMessages().join(QLatin1Char('\n'))));
    auto* slider = widgetNamed<ComboSlider>(v, "crystalSlider");
    // Spot 3 before the move to 6.
    QTRY_COMPARE(qRound(slider->value()), 3);
    // The laser emits; the module's view learns it from the laser's panel.
    fixture->simDevice(port, laser)->setRegister(0x30, hexBytes("04"));
    QTRY_VERIFY(v->property("emissionOn").toBool());
    fixture->clearFrames();

    // The windows the move opens: an emission wait if the laser's report comes late, the spot
    // wait, and the laser panel's own question before emission goes back on (the set's THGi
    // reports no harmonic output), answered with OK.
    QStringList windows;
    // The maximum of the spot window's progress bar, in seconds.
    int spotWindowSeconds = 0;
    QTimer watcher;
    watcher.setInterval(10);
    QPointer<QWidget> seen;
    // Polled every 10 ms because the windows are modal and enterValue blocks. Each newly visible
    // modal is logged once, through seen, and answered with OK.
    connect(&watcher, &QTimer::timeout, this, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == seen || !modal->isVisible())
            return;
        seen = modal;
        windows << modal->objectName();
        if (modal->objectName() == QLatin1String("crystalSpotWaitWindow")) {
            if (auto* ticker = modal->findChild<QProgressBar*>())
                spotWindowSeconds = ticker->maximum();
        }
        clickButton(modal, QStringLiteral("OK"));
    });
    watcher.start();
    PluginFixture::enterValue(slider, 6);
    watcher.stop();
    QVERIFY2(windows.contains(QStringLiteral("crystalSpotWaitWindow")), qPrintable(windows.join(QLatin1Char(','))));
    // The move from spot 3 to spot 6 covers three spots.
    QCOMPARE(spotWindowSeconds, 60); // 20 s a spot, three spots
    QCOMPARE(fixture->writes(port, thg, 0x34), QList<QByteArray>{hexBytes("06")});
    QCOMPARE(fixture->simDevice(port, thg)->registerValue(0x33), hexBytes("06"));
    // The laser's 0x30 gets 00 and then 04: off before the move, and back to the value it reported
    // before.
    QTRY_COMPARE(fixture->writes(port, laser, 0x30), (QList<QByteArray>{hexBytes("00"), hexBytes("04")}));
    QVERIFY(fixture->writes(port, thg, 0x3F).isEmpty());
    // Off, then the move, then on again.
    QStringList order;
    // allWrites keeps bus order, so filtering for the laser's 0x30 and the THG's 0x34 leaves the
    // sequence.
    for (const QString& write : fixture->allWrites(port)) {
        if (write.startsWith(QStringLiteral("1:30=")) || write.startsWith(QStringLiteral("6:34=")))
            order << write;
    }
    QCOMPARE(order, (QStringList{QStringLiteral("1:30=00"), QStringLiteral("6:34=06"), QStringLiteral("1:30=04")}));
}

void TestHarmonicPlugin::thgUnderTheG3AsksTheLaserForItsOutput()
{
    const QString port = QStringLiteral("G3");
    constexpr quint8 thg = 6;
    constexpr quint8 thgi = 4;
    QVERIFY(startUnderHost(TALVEXG3_PLUGIN_FILE, port, QStringLiteral("talvexg3.json"), thg));
    // The THGi at address 4 also needs its laser panel, since its view is checked below.
    QVERIFY(QTest::qWaitFor([&] { return fixture->view(port, thgi) && fixture->view(port, thgi)->remoteControlWidget(); }, 15000));
    MainView* v = fixture->view(port, thg);
    auto* panel = qobject_cast<TalvexRemoteControl*>(v->remoteControlWidget());
    QVERIFY(panel);
    // With DWLS on the laser's panel, the switching controls show.
    QTRY_VERIFY(panel->getDWLSFeature());
    QVERIFY(!widgetNamed<QWidget>(v, "laserPowerGroup")->isHidden());
    QVERIFY(!widgetNamed<QWidget>(v, "dwlsTable")->isHidden());
    QVERIFY(!widgetNamed<QWidget>(v, "dwlsControlRow")->isHidden());
    QTest::qWait(600);
    fixture->clearFrames();
    // Switching is on (the laser has Green): "UV" goes to the laser, not to the module.
    QTRY_COMPARE(widgetNamed<ComboBox>(v, "wavelengthCombo")->currentIndex(), 1);
    PluginFixture::pick(widgetNamed<ComboBox>(v, "wavelengthCombo"), 2);
    // The laser's 0xB2 receives 02, the UV index.
    QTRY_COMPARE(fixture->writes(port, 1, 0xB2), QList<QByteArray>{hexBytes("02")});
    QTest::qWait(600);
    QVERIFY(fixture->writes(port, thg, 0x30).isEmpty());

    // The THGi's selector has OFF first: its "Green" is the laser's output 1.
    MainView* thgiView = fixture->view(port, thgi);
    auto* thgiSelector = widgetNamed<ComboBox>(thgiView, "wavelengthCombo");
    QTRY_COMPARE(thgiSelector->currentText(), QStringLiteral("UV")); // the laser reports output 2
    // Its two-position shutter stands open, so the pick asks nothing (a question would be refused).
    fixture->simDevice(port, thgi)->setRegister(0x1A, hexBytes("03"));
    QTest::qWait(1200);
    fixture->clearFrames();
    // Cancel is queued in case a question appears.
    answerNextModal(QStringLiteral("Cancel"));
    PluginFixture::pick(thgiSelector, 2);
    // The THGi's index 2 reaches the laser as 01, one less because of the OFF entry.
    QTRY_COMPARE(fixture->writes(port, 1, 0xB2), QList<QByteArray>{hexBytes("01")});
    QTest::qWait(600);
    // The THGi's own wavelength register 0x32 stays unwritten.
    QVERIFY(fixture->writes(port, thgi, 0x32).isEmpty());

    // The modules' own laser-on and wavelength registers no longer count.
    for (auto [address, view, laserOn, wavelength] :
         {std::make_tuple(thg, v, quint8(0x3F), quint8(0x30)), std::make_tuple(thgi, thgiView, quint8(0x31), quint8(0x32))}) {
        const int shown = widgetNamed<ComboBox>(view, "wavelengthCombo")->currentIndex();
        fixture->simDevice(port, address)->setRegister(laserOn, hexBytes("01"));
        fixture->simDevice(port, address)->setRegister(wavelength, hexBytes("03"));
        QVERIFY(fixture->waitForFreshReads(port, address, laserOn));
        QVERIFY(fixture->waitForFreshReads(port, address, wavelength));
        QCoreApplication::sendPostedEvents();
        QCOMPARE(view->property("emissionOn").toBool(), panel->getEmission());
        QCOMPARE(widgetNamed<ComboBox>(view, "wavelengthCombo")->currentIndex(), shown);
    }
}

void TestHarmonicPlugin::zephraUnderTheGorvikAsksOnlyForChanges()
{
    const QString port = QStringLiteral("Gorvik");
    // In the Gorvik set the SHG-Zephra sits at address 5.
    constexpr quint8 zephra = 5;
    QVERIFY(startUnderHost(GORVIK_PLUGIN_FILE, port, QStringLiteral("gorvik.json"), zephra));
    QObject* v = fixture->view(port, zephra);
    QVERIFY(qobject_cast<RemoteControl*>(fixture->view(port, zephra)->remoteControlWidget()));
    QVERIFY(fixture->extension(port, zephra)->extGetMessages().isEmpty());
    QTest::qWait(600);
    fixture->clearFrames();
    // The laser reports off: an off request writes nothing; on reaches the laser, not the module.
    QVERIFY(QMetaObject::invokeMethod(v, "setEmissionState", Q_ARG(bool, false)));
    // 1.2 s gives a stray write time to appear before the check for none.
    QTest::qWait(1200);
    QVERIFY(fixture->writes(port, 1, 0x30).isEmpty());
    QVERIFY(QMetaObject::invokeMethod(v, "setEmissionState", Q_ARG(bool, true)));
    QTRY_VERIFY(!fixture->writes(port, 1, 0x30).isEmpty());
    // The module's own 0x31 is not written by the request.
    QVERIFY(fixture->writes(port, zephra, 0x31).isEmpty());
    // The module's laser-on register, which still counts here, follows the laser in the set.
    QTRY_COMPARE(fixture->simDevice(port, zephra)->registerValue(0x31), hexBytes("01"));
    QVERIFY(fixture->waitForFreshReads(port, zephra, 0x31));
    QCoreApplication::sendPostedEvents();
    QVERIFY(fixture->view(port, zephra)->property("emissionOn").toBool());
}

void TestHarmonicPlugin::zephraUnderTheFs10ShowsTheLaserPower()
{
    const QString port = QStringLiteral("FS10");
    // In the FS10 set the SHG-Zephra sits at address 4.
    constexpr quint8 zephra = 4;
    QVERIFY(startUnderHost(TALVEXFS10_PLUGIN_FILE, port, QStringLiteral("talvexfs10.json"), zephra));
    MainView* v = fixture->view(port, zephra);
    QVERIFY(qobject_cast<TalvexFS10RemoteControl*>(v->remoteControlWidget()));
    QVERIFY(fixture->extension(port, zephra)->extGetMessages().isEmpty());
    // The laser's measured power arrives in the IR rows; no switching controls.
    QTRY_VERIFY(labelNamedText(v, "outputPowerLabel0") != QStringLiteral("???"));
    // The control and output IR labels show the same laser power.
    QCOMPARE(labelNamedText(v, "controlPowerLabel0"), labelNamedText(v, "outputPowerLabel0"));
    for (const char* hidden : {"dwlsHeading", "dwlsRadioRow", "dwlsTable", "dwlsControlRow", "laserPowerGroup"})
        QVERIFY2(widgetNamed<QWidget>(v, hidden)->isHidden(), hidden);
    // The module's laser-on register, which still counts here, follows the laser's emitting
    // state in the set: the panel's output-enable request asks for state 6.
    QVERIFY(QMetaObject::invokeMethod(v->remoteControlWidget(), "outEnableChanged", Q_ARG(bool, true)));
    QTRY_COMPARE(fixture->simDevice(port, zephra)->registerValue(0x31), hexBytes("01"));
    QTRY_VERIFY(v->property("emissionOn").toBool());
    QVERIFY(fixture->waitForFreshReads(port, zephra, 0x31));
    QCoreApplication::sendPostedEvents();
    QVERIFY(v->property("emissionOn").toBool());
}

void TestHarmonicPlugin::thgiUnderTheUlvaneFollowsItsWavelength()
{
    const QString port = QStringLiteral("Ulvane");
    constexpr quint8 laser = 1;
    constexpr quint8 thgi = 2;
    QVERIFY(startUnderHost(ULVANE_PLUGIN_FILE, port, QStringLiteral("ulvane.json"), thgi));
    DHExtension* e = fixture->extension(port, thgi);
    QCOMPARE(e->metaObject()->className(), "THGiExt");
    QVERIFY2(e->extGetMessages().isEmpty(), qPrintable(e->extGetMessages().join(QLatin1Char('\n'))));
    MainView* v = fixture->view(port, thgi);
    QVERIFY(qobject_cast<UlvaneRemoteControl*>(v->remoteControlWidget()));
    auto* selector = widgetNamed<ComboBox>(v, "wavelengthCombo");
    QTRY_COMPARE(selector->currentText(), QStringLiteral("IR")); // the laser's output 0
    // The laser's wavelength 2 is the selector's "UV"; the module's own wavelength no longer counts.
    fixture->simDevice(port, laser)->setRegister(0x0E, hexBytes("02"));
    QTRY_COMPARE(selector->currentText(), QStringLiteral("UV"));
    // 0x32 set to 04 on the module itself must not move the selector.
    fixture->simDevice(port, thgi)->setRegister(0x32, hexBytes("04"));
    QVERIFY(fixture->waitForFreshReads(port, thgi, 0x32));
    QCoreApplication::sendPostedEvents();
    QCOMPARE(selector->currentText(), QStringLiteral("UV"));

    // In the set, as on the product, the module follows an output the laser is switched to.
    auto* panel = qobject_cast<UlvaneRemoteControl*>(v->remoteControlWidget());
    // Switching the laser to output 1 makes the set write 02 to the module's 0x32, and the
    // selector then shows Green.
    panel->slotWriteDynamicWavelength(1);
    QTRY_COMPARE(fixture->simDevice(port, thgi)->registerValue(0x32), hexBytes("02"));
    QTRY_COMPARE(selector->currentText(), QStringLiteral("Green"));
}

void TestHarmonicPlugin::moduleReadsDeliveredAfterTheLinkAreIgnored_data()
{
    QTest::addColumn<QByteArray>("pluginFile");
    QTest::addColumn<QString>("set");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("selectorShift"); // the selector's index of the laser's output 0
    QTest::addColumn<QByteArray>("handler");
    QTest::addColumn<QByteArray>("value"); // the module's own, stale value
    // Builds a row from a host choice: the G3 plug-in with talvexg3.json, or the Ulvane plug-in
    // with ulvane.json.
    const auto row = [](const char* name, bool g3, int address, int selectorShift, const char* handler,
                        const char* value) {
        QTest::newRow(name) << QByteArray(g3 ? TALVEXG3_PLUGIN_FILE : ULVANE_PLUGIN_FILE)
                            << (g3 ? QStringLiteral("talvexg3.json") : QStringLiteral("ulvane.json")) << address
                            << selectorShift << QByteArray(handler) << hexBytes(value);
    };
    // Shift 1 for the THGi, whose selector puts OFF first; shift 0 for the FHG and THG.
    row("THGi under the Ulvane, wavelength DUV", false, 2, 1, "onRegWavelengthRead", "04");
    row("THGi under the Ulvane, wavelength OFF", false, 2, 1, "onRegWavelengthRead", "00");
    row("THGi under the Ulvane, laser on", false, 2, 1, "onRegLaserOnStatusRead", "01");
    row("FHG under the Ulvane, wavelength", false, 3, 0, "onRegWavelengthRead", "03");
    row("THGi under the G3, wavelength OFF", true, 4, 1, "onRegWavelengthRead", "00");
    row("THG under the G3, wavelength", true, 6, 0, "onRegWavelengthRead", "03");
    row("THG under the G3, laser on", true, 6, 0, "onRegLaserOnStatusRead", "01");
}

// A read of the module's laser-on or wavelength register that the port thread posted before the
// link cut the register off reaches the extension after the link: the laser's values stay.
void TestHarmonicPlugin::moduleReadsDeliveredAfterTheLinkAreIgnored()
{
    QFETCH(int, address);
    QFETCH(int, selectorShift);
    QFETCH(QByteArray, handler);
    QFETCH(QByteArray, value);
    const QString port = kHostPort;
    QVERIFY(startUnderTheRowsHost());
    DHExtension* e = fixture->extension(port, quint8(address));
    MainView* v = fixture->view(port, quint8(address));
    // The view's remote control must be a HarmonicsRelayPanel so that it can report the laser's
    // output.
    auto* panel = qobject_cast<HarmonicsRelayPanel*>(v->remoteControlWidget());
    QVERIFY(panel);
    auto* selector = widgetNamed<ComboBox>(v, "wavelengthCombo");
    // Selector index = laser output + shift; for example, a THGi with laser output 0 shows index
    // 1.
    QTRY_COMPARE(selector->currentIndex(), panel->getDynamicWavelength() + selectorShift);
    // Captured so that the handler call can be shown to change nothing.
    const int shownOutput = selector->currentIndex();
    const bool shownEmission = v->property("emissionOn").toBool();
    // The module's value differs from the laser's, so taking it would show.
    if (handler == "onRegLaserOnStatusRead")
        QVERIFY(!shownEmission);
    else
        QVERIFY(shownOutput != quint8(value.at(0)));

    // The read as the posted delivery makes it (the handlers do not look at the register).
    QVERIFY(QMetaObject::invokeMethod(e, handler.constData(), Qt::DirectConnection,
                                      Q_ARG(KVRegister*, nullptr), Q_ARG(RegGetStatusTypes, RegGetSuccessful),
                                      Q_ARG(RegDataTypes, RegDataRaw), Q_ARG(QByteArray, value),
                                      Q_ARG(quint32, 0), Q_ARG(bool, false)));
    QCOMPARE(selector->currentIndex(), shownOutput);
    QCOMPARE(v->property("emissionOn").toBool(), shownEmission);
}

void TestHarmonicPlugin::thgiShowsThePowerOfTheLasersOutput_data()
{
    QTest::addColumn<QByteArray>("pluginFile");
    QTest::addColumn<QString>("set");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("outputRegister"); // the laser's dynamic wavelength
    // The THGi is at 4 under the G3, with the laser's output in 0xB2, and at 2 under the Ulvane,
    // with the output in 0x0E.
    QTest::newRow("G3") << QByteArray(TALVEXG3_PLUGIN_FILE) << QStringLiteral("talvexg3.json") << 4 << 0xB2;
    QTest::newRow("Ulvane") << QByteArray(ULVANE_PLUGIN_FILE) << QStringLiteral("ulvane.json") << 2 << 0x0E;
}

// The THGi's one power monitor (0x10, 2.5 W in the sets) measures the output the laser reports.
void TestHarmonicPlugin::thgiShowsThePowerOfTheLasersOutput()
{
    QFETCH(int, address);
    QFETCH(int, outputRegister);
    const QString port = kHostPort;
    QVERIFY(startUnderTheRowsHost());
    MainView* v = fixture->view(port, quint8(address));
    SimDevice* laser = fixture->simDevice(port, 1);
    // Output 1 (SHG) is the THGi's Green, output 2 (THG) its UV.
    laser->setRegister(quint8(outputRegister), hexBytes("01"));
    QTRY_COMPARE(labelNamedText(v, "outputPowerLabel1"), QStringLiteral("2.500W")); // "Measured Green power"
    // The control row shows the same measured value.
    QCOMPARE(labelNamedText(v, "controlPowerLabel1"), QStringLiteral("2.500W"));
    laser->setRegister(quint8(outputRegister), hexBytes("02"));
    QTRY_COMPARE(labelNamedText(v, "outputPowerLabel2"), QStringLiteral("2.500W"));
    // After the switch to UV, the Green row drops back to zero.
    QCOMPARE(labelNamedText(v, "outputPowerLabel1"), QStringLiteral("0.000W"));
}

void TestHarmonicPlugin::thgiUnderTheG3ShowsTheSwitchingPowers_data()
{
    QTest::addColumn<QByteArray>("maximum");   // booster 0xB1, 0.01 W
    QTest::addColumn<QByteArray>("setpoints"); // laser 0xB3: IR, SHG, THG, FHG in 0.1 %
    QTest::addColumn<QStringList>("watts");
    QTest::addColumn<QStringList>("percents");
    // 0x00C8 = 200 is 2.00 W. The setpoints 500, 250, 100 and 0 tenths of a percent give 50, 25,
    // 10 and 0 %, and each watt value is 2.00 W times that share: 1.00, 0.50, 0.20 and 0.00.
    QTest::newRow("2.0 W; 50, 25, 10, 0 %")
        << hexBytes("c800") << hexBytes("f401" "fa00" "6400" "0000")
        << QStringList{"1.00W", "0.50W", "0.20W", "0.00W"} << QStringList{"50.00%", "25.00%", "10.00%", "0.00%"};
    // 0x07D0 = 2000 is 20.00 W. The setpoints 1000, 125, 333 and 50 give 100, 12.5, 33.3 and 5 %,
    // and 20 W times 0.333 gives 6.66 W.
    QTest::newRow("20.0 W; 100, 12.5, 33.3, 5 %")
        << hexBytes("d007") << hexBytes("e803" "7d00" "4d01" "3200")
        << QStringList{"20.00W", "2.50W", "6.66W", "1.00W"} << QStringList{"100.00%", "12.50%", "33.30%", "5.00%"};
}

void TestHarmonicPlugin::thgiUnderTheG3ShowsTheSwitchingPowers()
{
    QFETCH(QByteArray, maximum);
    QFETCH(QByteArray, setpoints);
    QFETCH(QStringList, watts);
    QFETCH(QStringList, percents);
    const QString port = QStringLiteral("G3");
    constexpr quint8 thgi = 4;
    fixture = std::make_unique<PluginFixture>(
        QStringList{QStringLiteral(TALVEXG3_PLUGIN_FILE), QStringLiteral(HARMONIC_PLUGIN_FILE)});
    QVERIFY(fixture->addSimulatedBus(port, QStringLiteral("talvexg3.json")));
    // Both registers are patched before connecting, so the first reads already carry them: the
    // booster at 3 and the laser at 1.
    fixture->simDevice(port, 3)->setRegister(0xB1, maximum);
    fixture->simDevice(port, 1)->setRegister(0xB3, setpoints);
    QVERIFY(fixture->connectAll());
    QVERIFY(QTest::qWaitFor([&] { return fixture->view(port, thgi) && fixture->view(port, thgi)->remoteControlWidget(); }, 30000));
    MainView* v = fixture->view(port, thgi);
    QVERIFY(qobject_cast<TalvexRemoteControl*>(v->remoteControlWidget()));
    // Colours 0 to 3 follow 0xB3's order: IR, SHG, THG and FHG.
    for (int colour = 0; colour < 4; ++colour) {
        const QByteArray watt = "dwlsWatt" + QByteArray::number(colour);
        const QByteArray percent = "dwlsPercent" + QByteArray::number(colour);
        QTRY_COMPARE(labelNamedText(v, watt.constData()), watts.at(colour));
        QCOMPARE(labelNamedText(v, percent.constData()), percents.at(colour));
    }
}

void TestHarmonicPlugin::viewOptionsOutliveTheSession_data()
{
    QTest::addColumn<int>("address");
    QTest::addColumn<QByteArray>("option"); // its check box
    QTest::addColumn<QByteArray>("block");  // what it hides
    // Both options start checked, and unchecking one hides its block.
    QTest::newRow("SHG system info") << int(kAddress) << QByteArray("systemInfoCheck") << QByteArray("systemInfoBlock");
    QTest::newRow("THGi humidity") << int(kThgiAddress) << QByteArray("humidityCheck") << QByteArray("measurementsBlock");
}

void TestHarmonicPlugin::viewOptionsOutliveTheSession()
{
    QFETCH(int, address);
    QFETCH(QByteArray, option);
    QFETCH(QByteArray, block);
    QVERIFY(start());
    QVERIFY(moduleReady(quint8(address)));
    auto* check = widgetNamed<QCheckBox>(fixture->view(kPort, quint8(address)), option.constData());
    QVERIFY(check && check->isChecked());
    check->click();
    QVERIFY(widgetNamed<QWidget>(fixture->view(kPort, quint8(address)), block.constData())->isHidden());

    // The next session shows the module as it was left; the other modules keep their own choice.
    fixture.reset();
    QVERIFY(start());
    QVERIFY(moduleReady(quint8(address)));
    // The THG is waited for too, since its view is checked below.
    QVERIFY(moduleReady(kThgAddress));
    MainView* v = fixture->view(kPort, quint8(address));
    QVERIFY(!widgetNamed<QCheckBox>(v, option.constData())->isChecked());
    QVERIFY(widgetNamed<QWidget>(v, block.constData())->isHidden());
    // The other option on the same view stays checked.
    const QByteArray other = option == "humidityCheck" ? "systemInfoCheck" : "humidityCheck";
    QVERIFY(widgetNamed<QCheckBox>(v, other.constData())->isChecked());
    // The same option on the THG stays checked: the choice is kept per module.
    QVERIFY(widgetNamed<QCheckBox>(fixture->view(kPort, kThgAddress), option.constData())->isChecked());
}

void TestHarmonicPlugin::systemTypesDecideWhatIsServed_data()
{
    QTest::addColumn<QByteArray>("shgSystemType");
    QTest::addColumn<QByteArray>("thgSystemType");
    QTest::addColumn<bool>("served");
    // Type 0 is the SHG's only served entry and 15 the THG's last one.
    QTest::newRow("SHG 0, THG 15") << hexBytes("0000") << hexBytes("0f00") << true;
    // One past each table: SHG 1 and THG 16.
    QTest::newRow("SHG 1, THG 16") << hexBytes("0100") << hexBytes("1000") << false;
}

void TestHarmonicPlugin::systemTypesDecideWhatIsServed()
{
    QFETCH(QByteArray, shgSystemType);
    QFETCH(QByteArray, thgSystemType);
    QFETCH(bool, served);
    makeFixture();
    // Register 0x6B, patched before connecting, carries the system type, low byte first.
    fixture->simDevice(kPort, kAddress)->setRegister(0x6B, shgSystemType);
    fixture->simDevice(kPort, kThgAddress)->setRegister(0x6B, thgSystemType);
    QVERIFY(start(false));
    QVERIFY(zephraReady()); // the start-up reached the modules
    if (served) {
        QVERIFY(moduleReady(kAddress));
        QVERIFY(moduleReady(kThgAddress));
    } else {
        // Not served: 1.5 s to show that no extension appears.
        QTest::qWait(1500);
    }
    for (const auto& [address, className] : {std::make_pair(kAddress, "SHGExt"), std::make_pair(kThgAddress, "THGExt")}) {
        DHExtension* e = fixture->extension(kPort, address);
        QCOMPARE(e != nullptr, served);
        if (e)
            QCOMPARE(e->metaObject()->className(), className);
    }
}

// QTEST_MAIN provides main with a QApplication, which the views and modal windows need.
QTEST_MAIN(TestHarmonicPlugin)
#include "tst_harmonicplugin.moc"
