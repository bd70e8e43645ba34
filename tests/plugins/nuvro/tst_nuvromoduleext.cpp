// The Nuvro module extension end to end: the built plug-in against the simulated "Nuvro" modules
// (addresses 3 and 5) and the "Tivmo" module (address 4), through the device handler.
// Descriptors and factory, start-up reads and their failures, the features the setup and
// configuration bits decide, decoding, the frames the user's commands put on the bus, the tree
// cells, and a Wendal system's Nuvro module beside the Feyro plug-in.
#include "combobox.h"
#include "comboslider.h"
#include "devicedata.h"
#include "devicehandlerdata.h"
#include "dhextension.h"
#include "dhextsynchronizer.h"
#include "dhsettings.h"
#include "dhindicator.h"
#include "kvdevice.h"
#include "kvhandler.h"
#include "kvregister.h"
#include "mainview.h"
#include "marvoplugininterface.h"
#include "pluginfixture.h"
#include "remotecontrol.h"
#include "simbehaviour.h"
#include "simbus.h"
#include "simdevice.h"
#include "simframe.h"
#include "simframerecord.h"

#include <QPixmap>
#include <QPluginLoader>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Bus port carrying the two Nuvro modules from nuvro.json.
const QString kNuvroPort = QStringLiteral("Nuvro");
// Bus port carrying the single Tivmo module from tivmo.json.
const QString kTivmoPort = QStringLiteral("Tivmo");
// The module most tests drive; kOther is the second Nuvro on the same bus.
constexpr quint8 kNuvro = 3;
constexpr quint8 kOther = 5;
constexpr quint8 kTivmo = 4;
// Module extension identifier; its synchronizer's settings group is built from it as well.
const char kModuleId[] = "8BB57B74A81E401533AABD70882470F5";
// Identifier of the group extension, whose one child is the module entry.
const char kMultiId[] = "641F4904F7E420BA5F0D785A215CE4D5";

// Builds a firmware register reply: the version with its low byte first, then the text and a
// terminating NUL; firmware(112) starts with 70 00.
QByteArray firmware(quint16 version)
{
    QByteArray bytes;
    bytes.append(char(version & 0xFF)).append(char(version >> 8));
    return bytes + QByteArray("V1.xx 2026 N1") + '\0';
}

// Two-byte register value made by KVHandler::SetInt16 at offset 0, used for setup and
// configuration words and for signed readings such as u16(quint16(-53)).
QByteArray u16(quint16 value)
{
    QByteArray bytes;
    KVHandler::SetInt16(bytes, value, 0);
    return bytes;
}

// Colour of the indicator a column publishes under IndicatorRole; an invalid QColor when there is
// none, so a comparison fails instead of dereferencing null.
QColor lampColor(DHExtension* ext, int column)
{
    const QPointer<DHIndicator> lamp =
        ext->extColumnData(column, DHIndicator::IndicatorRole).value<QPointer<DHIndicator>>();
    return lamp ? QColor::fromRgba(lamp->indicatorColor()) : QColor();
}

// The power slider's unit chooser (the one that offers dBm).
ComboBox* unitChooser(ComboSlider* slider)
{
    // Takes the first combo box whose first item is dBm and gives nullptr when there is none.
    for (ComboBox* box : slider->findChildren<ComboBox*>()) {
        if (box->count() > 0 && box->itemText(0) == QLatin1String("dBm"))
            return box;
    }
    return nullptr;
}

QWidget* wavelengthPage(QWidget* view)
{
    return widgetNamed<QWidget>(view, "wavelengthModulationPage");
}

// The arguments of the last emission of a spied signal; empty when it was not emitted.
QList<QVariant> last(const QSignalSpy& spy)
{
    // An empty list stands for "not emitted", so it can be compared against an expected argument
    // list.
    return spy.isEmpty() ? QList<QVariant>() : spy.last();
}

} // namespace

// Each test except descriptorsFactoryAndReleaseNotes builds a fresh fixture, and cleanup()
// destroys it; the loaded plug-in is shared by all tests.
class TestNuvroModuleExt : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void descriptorsFactoryAndReleaseNotes();
    void moduleOfSystemType1IsNotServed();
    void startupPublishesLimitsAndSetPoints();
    void startupWithoutPowerRangeHidesThePowerSlider();
    void emptyReferenceReplyKeepsTheModuleNotReady();
    void tivmoIconsAndNoGainPolling();
    void gating_data();
    void gating();
    void tivmoGating_data();
    void tivmoGating();
    void decoding();
    void errorTexts();
    void nackedIntegratingIntervalIsPolledAgainAfterReadiness();
    void frames();
    void tivmoGetsNoGainOrIntegratingWrites();
    void emissionFollowsTheRequest();
    void columns();
    void triggerTypeFromTheModuleSwapsTheViewsRows();
    void viewOptionsAreShared();
    void wendalNuvroIsServedByFeyro();

private:
    // prepare gets the fixture after the bus is added and before connectAll, so simulator
    // registers set there are what start-up reads.
    bool start(const QString& port, const QString& config, std::function<void(PluginFixture*)> prepare = {});
    bool startNuvro(std::function<void(PluginFixture*)> prepare = {})
    {
        return start(kNuvroPort, QStringLiteral("nuvro.json"), prepare);
    }
    bool startTivmo(std::function<void(PluginFixture*)> prepare = {})
    {
        return start(kTivmoPort, QStringLiteral("tivmo.json"), prepare);
    }
    DHExtension* ext(const QString& port, quint8 address) const { return fixture->extension(port, address); }
    bool ready(const QString& port, quint8 address) const
    {
        DHExtension* e = ext(port, address);
        // Ready means the extension exists, reports itself ready and has an enabled main control;
        // an extension can exist with a disabled control, as
        // emptyReferenceReplyKeepsTheModuleNotReady shows.
        return e && e->extIsReady() && e->extMainControl && e->extMainControl->isEnabled();
    }
    // Sets a register in the simulator and waits until the extension has read the new value.
    bool setAndRead(const QString& port, quint8 address, quint8 reg, const QByteArray& value);
    QList<SimFrameRecord> framesTo(const QString& port, quint8 address, quint8 reg) const;

    // Loaded once in initTestCase; plugin points into the instance the loader keeps for the whole
    // run.
    QPluginLoader loader;
    MarvoPluginInterface* plugin = nullptr;
    std::unique_ptr<PluginFixture> fixture;
};

void TestNuvroModuleExt::initTestCase()
{
    PluginFixture::isolateSettings();
    loader.setFileName(QStringLiteral(NUVRO_PLUGIN_FILE));
    // A null instance ends the run here with the loader's error text.
    QObject* instance = loader.instance();
    QVERIFY2(instance, qPrintable(loader.errorString()));
    plugin = qobject_cast<MarvoPluginInterface*>(instance);
    QVERIFY(plugin);
}

void TestNuvroModuleExt::init()
{
    PluginFixture::clearSettings();
}

void TestNuvroModuleExt::cleanup()
{
    const QStringList warnings = fixture ? fixture->connectionWarnings() : QStringList();
    fixture.reset();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

bool TestNuvroModuleExt::start(const QString& port, const QString& config,
                               std::function<void(PluginFixture*)> prepare)
{
    // Each start replaces any earlier fixture with a new one.
    fixture = std::make_unique<PluginFixture>(QStringLiteral(NUVRO_PLUGIN_FILE));
    if (!fixture->addSimulatedBus(port, config))
        return false;
    if (prepare)
        prepare(fixture.get());
    if (!fixture->connectAll())
        return false;
    // The Tivmo port has one module; the Nuvro port must have both of its modules ready.
    const QList<quint8> addresses = port == kTivmoPort ? QList<quint8>{kTivmo} : QList<quint8>{kNuvro, kOther};
    // Gives false when the modules are not all ready within HALVIO_TEST_WAIT_MS.
    return QTest::qWaitFor([&] {
        for (quint8 address : addresses) {
            if (!ready(port, address))
                return false;
        }
        return true;
    }, HALVIO_TEST_WAIT_MS);
}

bool TestNuvroModuleExt::setAndRead(const QString& port, quint8 address, quint8 reg, const QByteArray& value)
{
    // Frames already seen for this register, the baseline for the two fresh polls.
    const int before = framesTo(port, address, reg).size();
    fixture->simDevice(port, address)->setRegister(reg, value);
    // Two polls after the change (the first may have been answered before it), then the queued
    // read signal.
    const bool polled = QTest::qWaitFor([&] { return framesTo(port, address, reg).size() >= before + 2; }, HALVIO_TEST_WAIT_MS);
    QTest::qWait(50);
    return polled;
}

QList<SimFrameRecord> TestNuvroModuleExt::framesTo(const QString& port, quint8 address, quint8 reg) const
{
    QList<SimFrameRecord> found;
    // Every recorded frame to that address and register counts, reads and writes alike.
    for (const SimFrameRecord& frame : fixture->bus(port)->frames()) {
        if (frame.destination == address && frame.registerId == reg)
            found.append(frame);
    }
    return found;
}

// ---- Plug-in ----------------------------------------------------------------------------------

void TestNuvroModuleExt::descriptorsFactoryAndReleaseNotes()
{
    const QList<DHExtensionId> ids = plugin->extensionIds();
    QCOMPARE(ids.size(), 2);
    // A second call returns the same list size, so the descriptors are not added again on each
    // call.
    QCOMPARE(plugin->extensionIds().size(), 2);
    const DHExtensionId& multi = ids.at(0);
    const DHExtensionId& module = ids.at(1);
    // The group entry comes first with type 1, then the module entry with type 6.
    QCOMPARE(multi.type, 1);
    QCOMPARE(module.type, 6);
    QCOMPARE(multi.extensionId(1), QString::fromLatin1(kMultiId));
    QCOMPARE(module.extensionId(1), QString::fromLatin1(kModuleId));
    QCOMPARE(multi.children.size(), 1);
    // The group's only child has the module's identifier and the same number of device entries.
    QCOMPARE(multi.children.first().extensionId(1), module.extensionId(1));
    QCOMPARE(multi.children.first().deviceTypes.size(), module.deviceTypes.size());
    QCOMPARE(module.version, QStringLiteral("1.3.2.1700"));
    // (0x33, 0) and (0x36, 0): a module of another system type matches neither entry.
    QCOMPARE(module.deviceTypes.size(), 2);
    QCOMPARE(module.deviceTypes.at(0).deviceType, quint16(0x33));
    QCOMPARE(module.deviceTypes.at(1).deviceType, quint16(0x36));
    for (const DevTypeEntry& entry : module.deviceTypes) {
        QCOMPARE(int(entry.sysType), 0);
        QCOMPARE(int(entry.addressMin), 0);
        QCOMPARE(int(entry.addressMax), 0);
        // Neither entry limits the address or the firmware version.
        QCOMPARE(int(entry.fwVersionMax), 0xFFFF);
    }

    // Only the two identifiers, as given, create an extension (the group's only on request).
    for (const QString& id : {QString::fromLatin1(kModuleId), QString::fromLatin1(kModuleId).toLower(),
                              QString::fromLatin1(kMultiId), QString()}) {
        // The unique_ptr deletes whatever is created; all the context pointers are null here.
        std::unique_ptr<DHExtension> created(
            plugin->createExtension(id, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
        QCOMPARE(bool(created), id == QLatin1String(kModuleId) || id == QLatin1String(kMultiId));
    }

    const QStringList lines = plugin->releaseNotes().split(QStringLiteral("\r\n"));
    // 20 lines: a leading empty line, the title, 16 version lines, the dashes and the empty line
    // after the closing CRLF.
    QCOMPARE(lines.size(), 20);
    QCOMPARE(lines.at(0), QString());
    QCOMPARE(lines.at(1), QStringLiteral("NUVRO plugin release notes"));
    QVERIFY(lines.at(2).startsWith(QStringLiteral("    1.3.2   ")));
    QCOMPARE(lines.at(17), QStringLiteral("    1.0.4   Initial release."));
    QCOMPARE(lines.at(18), QString(79, QLatin1Char('-')));
    QCOMPARE(lines.at(19), QString());
    const QStringList versions = {"1.3.2", "1.3.1", "1.3.0", "1.2.2", "1.2.1", "1.2.0", "1.1.3", "1.1.2",
                                  "1.1.1", "1.1.0", "1.0.9", "1.0.8", "1.0.7", "1.0.6", "1.0.5", "1.0.4"};
    for (int i = 0; i < versions.size(); ++i)
        QVERIFY2(lines.at(2 + i).startsWith(QStringLiteral("    ") + versions.at(i) + QStringLiteral("   ")),
                 qPrintable(lines.at(2 + i)));
}

// Both entries ask for system type 0.
void TestNuvroModuleExt::moduleOfSystemType1IsNotServed()
{
    // Set up by hand, because start() would wait for kOther, which never gets an extension here.
    fixture = std::make_unique<PluginFixture>(QStringLiteral(NUVRO_PLUGIN_FILE));
    QVERIFY(fixture->addSimulatedBus(kNuvroPort, QStringLiteral("nuvro.json")));
    // 0x6B = 01 puts module 5 in system type 1.
    fixture->simDevice(kNuvroPort, kOther)->setRegister(0x6B, hexBytes("01"));
    QVERIFY(fixture->connectAll());
    QTRY_VERIFY_WITH_TIMEOUT(ready(kNuvroPort, kNuvro), 15000);
    // Module 5 is on the tree as a device but has no extension.
    QVERIFY(fixture->deviceItem(kNuvroPort, kOther));
    QVERIFY(!ext(kNuvroPort, kOther));
}

// ---- Start-up ---------------------------------------------------------------------------------

// Reference 1550 nm; 0x5A: set point -25, limits -300 and 300 (0.1 pm).
void TestNuvroModuleExt::startupPublishesLimitsAndSetPoints()
{
    fixture = std::make_unique<PluginFixture>(QStringLiteral(NUVRO_PLUGIN_FILE));
    QVERIFY(fixture->addSimulatedBus(kNuvroPort, QStringLiteral("nuvro.json")));
    QVERIFY(fixture->connectAll());
    // The spies below need the extension and its view to exist.
    QTRY_VERIFY_WITH_TIMEOUT(ext(kNuvroPort, kNuvro) && ext(kNuvroPort, kNuvro)->extMainControl, 15000);
    DHExtension* e = ext(kNuvroPort, kNuvro);
    // Spied from the view's creation on; a readiness anew runs the reads again.
    QTRY_VERIFY_WITH_TIMEOUT(ready(kNuvroPort, kNuvro), 15000);
    // The spies are attached after the first readiness, so the mode changes below have to start
    // the reads again for the spies to hear them.
    QSignalSpy offsetRange(e, SIGNAL(setWavelengthOffsetRange(double,double)));
    QSignalSpy offset(e, SIGNAL(setWavelengthOffset(double)));
    QSignalSpy range(e, SIGNAL(setWavelengthRange(double,double)));
    QSignalSpy wavelength(e, SIGNAL(setWavelength(double)));
    QSignalSpy reference(e, SIGNAL(setReferenceWavelength(double)));
    KVDevice* device = fixture->deviceItem(kNuvroPort, kNuvro)->deviceKVDevice();
    // Leaving normal mode and coming back makes the extension ready anew, which runs the start-up
    // reads again.
    emit device->sigDeviceModeChanged(device, DevModeNormal, DevModes(5), DevErrNone);
    emit device->sigDeviceModeChanged(device, DevModes(5), DevModeNormal, DevErrNone);
    QTRY_VERIFY(ready(kNuvroPort, kNuvro));

    QCOMPARE(reference.first().at(0).toDouble(), 1550.0);
    // Limits of -300 and 300 in 0.1 pm become -30 and 30 pm.
    QCOMPARE(offsetRange.first().at(0).toDouble(), -30.0);
    QCOMPARE(offsetRange.first().at(1).toDouble(), 30.0);
    // A set point of -25 in 0.1 pm is -2.5 pm.
    QCOMPARE(offset.first().at(0).toDouble(), -2.5);
    // Reference 1550 nm plus and minus 30 pm gives 1549.97 to 1550.03 nm.
    QCOMPARE(range.first().at(0).toDouble(), 1549.97);
    QCOMPARE(range.first().at(1).toDouble(), 1550.03);
    // 1550 nm minus 2.5 pm = 1549.9975 nm.
    QCOMPARE(wavelength.first().at(0).toDouble(), 1549.9975);
    // Column 100 shows the reference and column 102 the offset.
    QCOMPARE(e->extColumnData(100, Qt::DisplayRole).toString(), QStringLiteral("1550.0000 nm"));
    QTRY_COMPARE(e->extColumnData(102, Qt::DisplayRole).toString(), QStringLiteral("-2.5 pm"));
    QVERIFY(e->extGetMessages().isEmpty());

    // The set holds every register the extensions ask for.
    for (const SimFrameRecord& frame : fixture->bus(kNuvroPort)->frames())
        QVERIFY2(frame.replyType != SimMsg::Nack, qPrintable(QString::number(frame.registerId, 16)));
}

void TestNuvroModuleExt::startupWithoutPowerRangeHidesThePowerSlider()
{
    QVERIFY(startNuvro([](PluginFixture* f) {
        // Only module 3 gets this 0x52 reply; module 5 keeps the set from nuvro.json.
        f->simDevice(kNuvroPort, kNuvro)->setRegister(0x52, hexBytes("0000E803000000000000000000000000"));
    }));
    QWidget* slider = widgetNamed<QWidget>(fixture->view(kNuvroPort, kNuvro), "powerSlider");
    QVERIFY(slider);
    QTRY_VERIFY(slider->isHidden());
    QVERIFY(!widgetNamed<QWidget>(fixture->view(kNuvroPort, kOther), "powerSlider")->isHidden());
}

void TestNuvroModuleExt::emptyReferenceReplyKeepsTheModuleNotReady()
{
    fixture = std::make_unique<PluginFixture>(QStringLiteral(NUVRO_PLUGIN_FILE));
    QVERIFY(fixture->addSimulatedBus(kNuvroPort, QStringLiteral("nuvro.json")));
    // An empty reply to 0x32 on module 3 is the failing first read of each turn.
    fixture->simDevice(kNuvroPort, kNuvro)->setRegister(0x32, QByteArray());
    fixture->shortenReadyWait();
    QVERIFY(fixture->connectAll());
    // Only module 5 is waited for, because module 3 never becomes ready.
    QVERIFY(QTest::qWaitFor([this] { return ready(kNuvroPort, kOther); }, HALVIO_TEST_WAIT_MS));
    DHExtension* e = ext(kNuvroPort, kNuvro);
    // Two messages mean at least two turns, each failing at the same read.
    QTRY_VERIFY(e->extGetMessages().size() >= 2);
    for (const QString& line : e->extGetMessages())
        QVERIFY2(line.endsWith(QStringLiteral(" Error reading reg. 0x32 - Register read was successfull")),
                 qPrintable(line));
    QVERIFY(!e->extIsReady());
    // The view exists but its main control stays disabled.
    QVERIFY(e->extMainControl && !e->extMainControl->isEnabled());
    // The later reads do not run in a turn whose first read failed.
    QVERIFY(framesTo(kNuvroPort, kNuvro, 0x5A).isEmpty());
}

void TestNuvroModuleExt::tivmoIconsAndNoGainPolling()
{
    QVERIFY(startTivmo());
    DeviceData* item = fixture->deviceItem(kTivmoPort, kTivmo);
    // Expected icon from the plug-in's resources; a null image would make the comparison
    // meaningless, hence the check.
    const QImage expected = QPixmap(QStringLiteral(":/NUVRO-TIVMO/images/Melqui_NUVRO-TIVMO_16.png")).toImage();
    QVERIFY(!expected.isNull());
    QCOMPARE(item->getIconH16().toImage(), expected);
    QCOMPARE(fixture->view(kTivmoPort, kTivmo)->tinyHeaderLabel()->text(), QStringLiteral("Melqui\nTIVMO"));
    KVDevice* device = item->deviceKVDevice();
    // 1.5 s gives the extension time for several polling rounds before absence is checked.
    QTest::qWait(1500);
    // 0xA1 and 0xD3 exist on the Tivmo device but are not live, and no frame was ever sent to
    // them.
    for (quint8 reg : {quint8(0xA1), quint8(0xD3)}) {
        QVERIFY(KVHandler::registerGet(device, reg));
        QVERIFY(!KVHandler::registerGet(device, reg)->isLive());
        QVERIFY2(framesTo(kTivmoPort, kTivmo, reg).isEmpty(), qPrintable(QString::number(reg, 16)));
    }
    // 0xB7 was polled, so the missing frames above are not because polling had not started.
    QVERIFY(!framesTo(kTivmoPort, kTivmo, 0xB7).isEmpty());
}

// ---- Features ---------------------------------------------------------------------------------

// The power/current mode page (PCB version with configuration bit 0) and the integrating
// interval (firmware 1.12 with configuration bit 1, narrow range and DC coupling).
void TestNuvroModuleExt::gating_data()
{
    QTest::addColumn<int>("firmware");
    QTest::addColumn<int>("pcb");
    QTest::addColumn<int>("config");
    QTest::addColumn<int>("setup");
    QTest::addColumn<bool>("modePage");
    QTest::addColumn<bool>("integrating");
    // Rows 1 and 2 differ only in the PCB version; rows 3 and 4 only in the firmware; rows 4 and 5
    // only in the setup word.
    QTest::newRow("PCB 1, config 0x0005") << 112 << 1 << 0x0805 << 0x0010 << false << false;
    QTest::newRow("PCB 2, config 0x0005") << 112 << 2 << 0x0805 << 0x0010 << true << false;
    QTest::newRow("firmware 111, setup 0x000A") << 111 << 2 << 0x0802 << 0x000A << false << false;
    QTest::newRow("firmware 112, setup 0x000A") << 112 << 2 << 0x0802 << 0x000A << false << true;
    QTest::newRow("firmware 112, setup 0x0002") << 112 << 2 << 0x0802 << 0x0002 << false << false;
}

void TestNuvroModuleExt::gating()
{
    QFETCH(int, firmware);
    QFETCH(int, pcb);
    QFETCH(int, config);
    QFETCH(int, setup);
    QFETCH(bool, modePage);
    QFETCH(bool, integrating);
    QVERIFY(startNuvro([&](PluginFixture* f) {
        SimDevice* sim = f->simDevice(kNuvroPort, kNuvro);
        // The :: is needed because the local that QFETCH declares, also named firmware, hides the
        // helper.
        sim->setRegister(0x64, ::firmware(quint16(firmware)));
        sim->setRegister(0x62, QByteArray(1, char(pcb)));
        sim->setRegister(0xB2, u16(quint16(config)));
        sim->setRegister(0x31, u16(quint16(setup)));
    }));
    MainView* v = fixture->view(kNuvroPort, kNuvro);
    QWidget* interval = widgetNamed<QWidget>(wavelengthPage(v), "integratingIntervalSlider");
    QVERIFY(interval);
    // The gating arrives with reads that may land after readiness, hence QTRY.
    QTRY_COMPARE(v->getSettingsPageAccess(4), modePage);
    QTRY_COMPARE(!interval->isHidden(), integrating);
    // Auto-start from firmware 1.12 on.
    QCOMPARE(v->getSettingsPageAccess(5), firmware >= 112);
}

// A Tivmo never offers phase compensation, gain or the integrating interval, nor the wavelength
// modulation page or the trigger page; auto-start from firmware 1.01 on.
void TestNuvroModuleExt::tivmoGating_data()
{
    QTest::addColumn<int>("firmware");
    QTest::newRow("firmware 101") << 101;
    QTest::newRow("firmware 100") << 100;
}

void TestNuvroModuleExt::tivmoGating()
{
    QFETCH(int, firmware);
    QVERIFY(startTivmo([&](PluginFixture* f) {
        SimDevice* sim = f->simDevice(kTivmoPort, kTivmo);
        sim->setRegister(0x64, ::firmware(quint16(firmware)));
        // 0xB2 = FFFF and 0x31 = 1E00 set the bits that would open these features on a Nuvro, so
        // only being a Tivmo can hide them.
        sim->setRegister(0xB2, hexBytes("FFFF"));
        sim->setRegister(0x31, hexBytes("1E00"));
    }));
    MainView* v = fixture->view(kTivmoPort, kTivmo);
    // The extension's request after readiness decides last.
    QTRY_VERIFY(v->getSettingsPageAccess(4));
    QTRY_VERIFY(!v->getSettingsPageAccess(1));
    // The gating arrives with the module's configuration and firmware reads, which a loaded
    // machine may deliver after the pages above were settled: wait for each of them.
    QTRY_COMPARE(v->getSettingsPageAccess(5), firmware > 100);
    QTRY_VERIFY(!v->getSettingsPageAccess(3));
    // Each hidden control is checked by name, and a failing one is reported by that name.
    for (const char* name : {"phaseCompensationList", "modulationGainSlider", "integratingIntervalSlider"})
        QTRY_VERIFY2(widgetNamed<QWidget>(wavelengthPage(v), name)->isHidden(), name);
}

// ---- Decoding ---------------------------------------------------------------------------------

void TestNuvroModuleExt::decoding()
{
    QVERIFY(startNuvro());
    DHExtension* e = ext(kNuvroPort, kNuvro);
    MainView* v = fixture->view(kNuvroPort, kNuvro);

    // LED byte 0x59: power green, interlock red, status green, emission green.
    QVERIFY(setAndRead(kNuvroPort, kNuvro, 0x6A, hexBytes("59")));
    QTRY_COMPARE(lampColor(e, 104), QColor::fromRgba(DHIndicator::Green));
    QCOMPARE(lampColor(e, 116), QColor::fromRgba(DHIndicator::Red));
    QCOMPARE(lampColor(e, 105), QColor::fromRgba(DHIndicator::Green));
    QCOMPARE(lampColor(e, 115), QColor::fromRgba(DHIndicator::Green));

    // Trigger bits: type, then one action for both rows; bit 2 leaves the actions alone.
    QSignalSpy type(e, SIGNAL(setTriggerType(int)));
    QSignalSpy input(e, SIGNAL(setTriggerInputAction(int)));
    QSignalSpy output(e, SIGNAL(setTriggerOutputSource(int)));
    // One case: the byte written to 0xB4, the expected type, and the action both rows should
    // receive.
    struct Trigger
    {
        const char* byte;
        int type;
        int action; // -1: not emitted
    };
    // 03 gives type 1 and action 2, 08 type 0 and action 1, 04 type 0 with no action, 00 type 0
    // and action 0.
    for (const Trigger& t : {Trigger{"03", 1, 2}, Trigger{"08", 0, 1}, Trigger{"04", 0, -1}, Trigger{"00", 0, 0}}) {
        // Clearing the spies each round lets last() see only this round, and leaves empty spies as
        // the proof that nothing was emitted.
        type.clear();
        input.clear();
        output.clear();
        QVERIFY(setAndRead(kNuvroPort, kNuvro, 0xB4, hexBytes(t.byte)));
        QTRY_COMPARE(last(type), QList<QVariant>{t.type});
        if (t.action < 0) {
            QVERIFY2(input.isEmpty() && output.isEmpty(), t.byte);
        } else {
            QCOMPARE(last(input), QList<QVariant>{t.action});
            QCOMPARE(last(output), QList<QVariant>{t.action});
        }
    }

    // DDS set-up: types and their frequency ranges.
    QSignalSpy amplitudeType(e, SIGNAL(setAmplitudeModulationType(int)));
    QSignalSpy amplitudeRange(e, SIGNAL(setAmplitudeModulationFrequencyRangeHz(double,double)));
    QSignalSpy wavelengthType(e, SIGNAL(setWavelengthModulationSignalType(int)));
    QSignalSpy wavelengthRange(e, SIGNAL(setWavelengthModulationFrequencyRangeHz(double,double)));
    // The lowest frequency passes through a float, so the expected value is the float widened to
    // double, not 0.008 itself.
    const double lowest = double(0.008f);
    // 0xC8 is 1100 1000: bits 6-7 give wavelength type 3 and bits 2-3 give amplitude type 2, with
    // ranges up to 200 Hz.
    QVERIFY(setAndRead(kNuvroPort, kNuvro, 0xB7, hexBytes("C8")));
    QTRY_COMPARE(last(wavelengthType), QList<QVariant>{3});
    QCOMPARE(last(amplitudeType), QList<QVariant>{2});
    QCOMPARE(last(amplitudeRange), (QList<QVariant>{lowest, 200.0}));
    QCOMPARE(last(wavelengthRange), (QList<QVariant>{lowest, 200.0}));
    // 0x44 is 0100 0100: both types become 1, with ranges up to 100 kHz.
    QVERIFY(setAndRead(kNuvroPort, kNuvro, 0xB7, hexBytes("44")));
    QTRY_COMPARE(last(wavelengthType), QList<QVariant>{1});
    QCOMPARE(last(amplitudeType), QList<QVariant>{1});
    QCOMPARE(last(amplitudeRange), (QList<QVariant>{lowest, 100000.0}));
    QCOMPARE(last(wavelengthRange), (QList<QVariant>{lowest, 100000.0}));

    // Level 30.0 % leaves the offset -70.0 to 70.0.
    QSignalSpy offsetRange(e, SIGNAL(setWavelengthModulationOffsetRange(double,double)));
    // A different level goes first, so that 30.0 % (300) is a fresh value that the extension has
    // to publish.
    QVERIFY(setAndRead(kNuvroPort, kNuvro, 0x2B, u16(100)));
    QVERIFY(setAndRead(kNuvroPort, kNuvro, 0x2B, u16(300)));
    QTRY_COMPARE(last(offsetRange), (QList<QVariant>{-70.0, 70.0}));

    // Unsigned milliwatts, signed dBm; the view's output read-out.
    QVERIFY(setAndRead(kNuvroPort, kNuvro, 0x17, hexBytes("FFFF")));
    QTRY_COMPARE(e->extColumnData(108, Qt::DisplayRole).toString(), QStringLiteral("655.35 mW"));
    // The same bytes read signed are -1, shown as -0.01 dBm.
    QVERIFY(setAndRead(kNuvroPort, kNuvro, 0x90, hexBytes("FFFF")));
    QTRY_COMPARE(e->extColumnData(110, Qt::DisplayRole).toString(), QStringLiteral("-0.01 dBm"));
    // The view's read-out shows the same milliwatt text as its second item.
    QCOMPARE(widgetNamed<ComboBox>(v, "outputPower")->itemText(1), QStringLiteral("655.35 mW"));

    // An empty user text shows the product word, kept on the bus device and never written.
    QCOMPARE(e->extColumnData(118, Qt::DisplayRole).toString(), QStringLiteral("NUVRO"));
    QVERIFY(fixture->writes(kNuvroPort, kNuvro, 0x8D).isEmpty());
}

void TestNuvroModuleExt::errorTexts()
{
    QVERIFY(startNuvro());
    struct Case
    {
        const char* code;
        QString at3;
        QString at5;
    };
    // Each code is an error code followed by an address, written to both modules at once.
    const Case cases[] = {
        {"0705", QStringLiteral("Error on address 5\nError code 7"), QStringLiteral("Temperature out off range.")},
        {"0003", QStringLiteral(""), QStringLiteral("")},
        {"0100", QStringLiteral("Error code 1"), QStringLiteral("Error code 1")},
        {"0803", QStringLiteral("Module disabled."), QStringLiteral("Error on address 3\nError code 8")},
    };
    for (const Case& c : cases) {
        // 07 05: module 5 shows its own text, module 3 names address 5; 00 03 shows nothing;
        // address 00 gives the bare code on both; 08 03 is module 3's own error.
        fixture->simDevice(kNuvroPort, kNuvro)->setRegister(0x67, hexBytes(c.code));
        fixture->simDevice(kNuvroPort, kOther)->setRegister(0x67, hexBytes(c.code));
        QTRY_COMPARE(labelNamedText(fixture->view(kNuvroPort, kNuvro), "statusText"), c.at3);
        QTRY_COMPARE(labelNamedText(fixture->view(kNuvroPort, kOther), "statusText"), c.at5);
    }
}

void TestNuvroModuleExt::nackedIntegratingIntervalIsPolledAgainAfterReadiness()
{
    QVERIFY(startNuvro());
    DHExtension* e = ext(kNuvroPort, kNuvro);
    QSignalSpy interval(e, SIGNAL(setWavelengthModulationIntegrating(double)));
    SimDevice* sim = fixture->simDevice(kNuvroPort, kNuvro);
    // Every read of 0xBD on module 3 is NACKed from now on.
    sim->setBehaviour(0xBD, SimBehaviour::nack());
    KVDevice* device = fixture->deviceItem(kNuvroPort, kNuvro)->deviceKVDevice();
    KVRegister* reg = KVHandler::registerGet(device, 0xBD);
    QTRY_VERIFY(!reg->isLive());
    // While the read is NACKed, the extension publishes 0.0.
    QCOMPARE(last(interval), QList<QVariant>{0.0});

    // Lifting the NACK is not enough: 600 ms later the register is still not live.
    sim->clearBehaviours();
    QTest::qWait(600);
    QVERIFY(!reg->isLive());
    // Readiness is lost at once when the mode leaves normal.
    emit device->sigDeviceModeChanged(device, DevModeNormal, DevModes(5), DevErrNone);
    QVERIFY(!e->extIsReady());
    emit device->sigDeviceModeChanged(device, DevModes(5), DevModeNormal, DevErrNone);
    QTRY_VERIFY(ready(kNuvroPort, kNuvro));
    // Becoming ready again reads 0xBD anew, so the register is live and the simulator's value,
    // 10.0, is published.
    QVERIFY(reg->isLive());
    QTRY_COMPARE(last(interval), QList<QVariant>{10.0});
}

// ---- Writes -----------------------------------------------------------------------------------

void TestNuvroModuleExt::frames()
{
    QVERIFY(startNuvro());
    DHExtension* e = ext(kNuvroPort, kNuvro);
    // Calls a slot on module 3's extension by name with one argument.
    const auto call = [e](const char* slot, QGenericArgument argument) {
        return QMetaObject::invokeMethod(e, slot, argument);
    };
    const auto written = [this](quint8 reg) { return fixture->writes(kNuvroPort, kNuvro, reg); };
    // Setup bits: each write starts from the last, before the read-back.
    QVERIFY(setAndRead(kNuvroPort, kNuvro, 0x31, hexBytes("1204")));
    fixture->clearFrames();
    QVERIFY(call("wavelengthModulationSourceChanged", Q_ARG(int, 1)));
    QVERIFY(call("wavelengthModulationCouplingChanged", Q_ARG(int, 1)));
    // The source write changes 0x0412 to 0x0406; the coupling write adds 0x0008 to that value,
    // giving 0x040E.
    QTRY_COMPARE(written(0x31), (QList<QByteArray>{hexBytes("0604"), hexBytes("0E04")}));

    // DDS set-up: the wavelength type in bits 6-7, then the amplitude type in bits 2-3.
    QVERIFY(setAndRead(kNuvroPort, kNuvro, 0xB7, hexBytes("0F")));
    fixture->clearFrames();
    QVERIFY(call("wavelengthModulationSignalTypeChanged", Q_ARG(int, 3)));
    QVERIFY(call("amplitudeModulationTypeChanged", Q_ARG(int, 0)));
    // Type 3 sets bits 6-7, so 0x0F becomes 0xCF; type 0 then clears bits 2-3 of 0xCF, giving
    // 0xC3.
    QTRY_COMPARE(written(0xB7), (QList<QByteArray>{hexBytes("CF"), hexBytes("C3")}));

    // Trigger bits: the action keeps the type bit; the type keeps the action.
    QVERIFY(setAndRead(kNuvroPort, kNuvro, 0xB4, hexBytes("0B")));
    fixture->clearFrames();
    QVERIFY(call("triggerInputActionChanged", Q_ARG(int, 0)));
    QVERIFY(call("triggerOutputSourceChanged", Q_ARG(int, 2)));
    QVERIFY(call("triggerTypeChanged", Q_ARG(int, 0)));
    // From 0x0B, action 0 gives 01, output source 2 gives 03, and type 0 then gives 02.
    QTRY_COMPARE(written(0xB4), (QList<QByteArray>{hexBytes("01"), hexBytes("03"), hexBytes("02")}));

    // Narrow range: the gain given is the narrow one; the wide one keeps its reading (1.0).
    QVERIFY(setAndRead(kNuvroPort, kNuvro, 0xA1, hexBytes("14000A00")));
    QVERIFY(setAndRead(kNuvroPort, kNuvro, 0x31, hexBytes("0200")));
    fixture->clearFrames();
    QVERIFY(call("wavelengthModulationGainChanged", Q_ARG(double, 2.5)));
    // 2.5 in tenths is 25 = 0x19 in the narrow field; the wide 0x0A stays.
    QTRY_COMPARE(written(0xA1), QList<QByteArray>{hexBytes("19000A00")});

    // Set points: the offset in 0.1 pm (halves up), the wavelength against the reference.
    fixture->clearFrames();
    // -0.25 pm is -2.5 in 0.1 pm, rounded half up to -2 = 0xFFFE, low byte first.
    QVERIFY(call("wavelengthOffsetChanged", Q_ARG(double, -0.25)));
    // 1550.0025 nm against the 1550 nm reference is 2.5 pm, 25 in 0.1 pm = 0x0019.
    QVERIFY(call("wavelengthChanged", Q_ARG(double, 1550.0025)));
    QTRY_COMPARE(written(0x2A), (QList<QByteArray>{hexBytes("FEFF"), hexBytes("1900")}));

    // An empty user text is its terminator alone.
    QVERIFY(call("userAreaChanged", Q_ARG(QString, QString())));
    // Only the terminating NUL goes to 0x8D.
    QTRY_COMPARE(written(0x8D), QList<QByteArray>{hexBytes("00")});

    // The view's actions reach the same slots: a modulation frequency pair.
    QVERIFY(QMetaObject::invokeMethod(fixture->view(kNuvroPort, kNuvro), "amplitudeModulationFrequency1Changed",
                                      Q_ARG(double, 2.0)));
    // The whole frequency pair goes to 0xBA in a single frame.
    QTRY_COMPARE(written(0xBA), QList<QByteArray>{hexBytes("0000C84200000040")});
}

void TestNuvroModuleExt::tivmoGetsNoGainOrIntegratingWrites()
{
    QVERIFY(startTivmo([](PluginFixture* f) {
        f->simDevice(kTivmoPort, kTivmo)->setRegister(0x31, hexBytes("0A00"));
        f->simDevice(kTivmoPort, kTivmo)->setRegister(0xB2, hexBytes("FFFF"));
    }));
    DHExtension* e = ext(kTivmoPort, kTivmo);
    // Lets start-up settle, so that clearFrames drops all of its frames.
    QTest::qWait(600);
    fixture->clearFrames();
    QVERIFY(QMetaObject::invokeMethod(e, "wavelengthModulationGainChanged", Q_ARG(double, 2.5)));
    QVERIFY(QMetaObject::invokeMethod(e, "wavelenghtIntegratingIntervalChanged", Q_ARG(double, 20.0)));
    QVERIFY(QMetaObject::invokeMethod(e, "wavelengthModulationLevelChanged", Q_ARG(double, 12.5)));
    // Only the level reaches the bus: 12.5 in tenths is 125 = 0x7D.
    QTRY_COMPARE(fixture->writes(kTivmoPort, kTivmo, 0x2B), QList<QByteArray>{hexBytes("7D00")});
    QVERIFY(fixture->writes(kTivmoPort, kTivmo, 0xA1).isEmpty());
    QVERIFY(fixture->writes(kTivmoPort, kTivmo, 0xBD).isEmpty());
}

// The request decides: a module reporting emission as 2 is switched off by an off request.
void TestNuvroModuleExt::emissionFollowsTheRequest()
{
    QVERIFY(startNuvro());
    // The module reports emission as 02 before the requests.
    QVERIFY(setAndRead(kNuvroPort, kNuvro, 0x30, hexBytes("02")));
    auto* panel = qobject_cast<RemoteControl*>(fixture->view(kNuvroPort, kNuvro)->remoteControlWidget());
    QVERIFY(panel);
    fixture->clearFrames();
    // The request comes through the remote-control panel's slot, the way a user would switch.
    QVERIFY(QMetaObject::invokeMethod(panel, "emissionChangedByRC", Q_ARG(bool, false)));
    QTRY_COMPARE(fixture->writes(kNuvroPort, kNuvro, 0x30), QList<QByteArray>{hexBytes("00")});
    QVERIFY(QMetaObject::invokeMethod(panel, "emissionChangedByRC", Q_ARG(bool, true)));
    QVERIFY(QMetaObject::invokeMethod(panel, "emissionChangedByRC", Q_ARG(bool, true)));
    // Each request is written, even when it repeats the one before.
    QTRY_COMPARE(fixture->writes(kNuvroPort, kNuvro, 0x30),
                 (QList<QByteArray>{hexBytes("00"), hexBytes("01"), hexBytes("01")}));
    // The module's LED follows: the emission cell turns red.
    QTRY_COMPARE(lampColor(ext(kNuvroPort, kNuvro), 115), QColor::fromRgba(DHIndicator::Red));
}

// ---- Columns ----------------------------------------------------------------------------------

void TestNuvroModuleExt::columns()
{
    QVERIFY(startNuvro());
    DHExtension* e = ext(kNuvroPort, kNuvro);
    // -53 read signed is -5.3 °C.
    QVERIFY(setAndRead(kNuvroPort, kNuvro, 0x1C, u16(quint16(-53))));
    QTRY_COMPARE(e->extColumnData(117, Qt::DisplayRole).toString(), QStringLiteral("-5.3 \u00B0C"));
    // The temperature column sets no alignment, while the dBm column below is right-aligned
    // (Qt::AlignRight is 2).
    QVERIFY(!e->extColumnData(117, Qt::TextAlignmentRole).isValid());
    // -150 in hundredths is -1.50 dBm.
    QVERIFY(setAndRead(kNuvroPort, kNuvro, 0xA0, u16(quint16(-150))));
    QTRY_COMPARE(e->extColumnData(109, Qt::DisplayRole).toString(), QStringLiteral("-1.50 dBm"));
    QCOMPARE(e->extColumnData(109, Qt::TextAlignmentRole).toInt(), 2);
    QTRY_COMPARE(e->extColumnData(101, Qt::DisplayRole).toString(), QStringLiteral("1550.0012 nm"));
    QCOMPARE(e->extColumnData(103, Qt::DisplayRole).toString(), QStringLiteral("1.2 pm"));
    // Column 106 gives an invalid value for every role, including the indicator.
    for (int role : {int(Qt::DisplayRole), int(Qt::TextAlignmentRole), int(Qt::ToolTipRole),
                     DHIndicator::IndicatorRole})
        QVERIFY(!e->extColumnData(106, role).isValid());

    const QString longText = QStringLiteral("Nuvro module in rack 7");
    // The user text as Latin-1 bytes with a terminating NUL.
    QVERIFY(setAndRead(kNuvroPort, kNuvro, 0x8D, longText.toLatin1() + QByteArray(1, '\0')));
    QTRY_COMPARE(e->extColumnData(118, Qt::ToolTipRole).toString(), longText);
    // The cell shows the first 20 characters; the tool tip keeps the whole text.
    QCOMPARE(e->extColumnData(118, Qt::DisplayRole).toString(), longText.left(20));
}

// ---- View and shared options ------------------------------------------------------------------

// The module's trigger type shows its row in the view; the view reports nothing back.
void TestNuvroModuleExt::triggerTypeFromTheModuleSwapsTheViewsRows()
{
    QVERIFY(startNuvro());
    MainView* v = fixture->view(kNuvroPort, kNuvro);
    // Would catch the view reporting a trigger type back to the extension.
    QSignalSpy reported(v, SIGNAL(triggerTypeChanged(int)));
    // Catches the extension passing the module's trigger type to the view.
    QSignalSpy written(ext(kNuvroPort, kNuvro), SIGNAL(setTriggerType(int)));
    // 0x09 selects the type whose output row is shown, with the output source at index 1.
    QVERIFY(setAndRead(kNuvroPort, kNuvro, 0xB4, hexBytes("09")));
    QTRY_VERIFY(widgetNamed<QWidget>(v, "triggerInputAction")->isHidden());
    QVERIFY(!widgetNamed<QWidget>(v, "triggerOutputSource")->isHidden());
    QCOMPARE(widgetNamed<ComboBox>(v, "triggerOutputSource")->currentIndex(), 1);
    QVERIFY(!written.isEmpty());
    // The view does not echo the type back, and nothing is written to 0xB4.
    QVERIFY(reported.isEmpty());
    QVERIFY(fixture->writes(kNuvroPort, kNuvro, 0xB4).isEmpty());
}

// One synchroniser for all modules: a unit or scale chosen in one view reaches the other, and the
// ten options are stored when the tree lets it go.
void TestNuvroModuleExt::viewOptionsAreShared()
{
    QVERIFY(startNuvro());
    // Looked up by the module identifier, so both modules' views share this one synchronizer.
    DHExtSynchronizer* synchronizer = fixture->tree()->extSynchronizerGet(QString::fromLatin1(kModuleId));
    QVERIFY(synchronizer);
    QCOMPARE(synchronizer->metaObject()->className(), "NUVROModuleExtSynchronizer");
    MainView* first = fixture->view(kNuvroPort, kNuvro);
    MainView* second = fixture->view(kNuvroPort, kOther);

    // Picking index 1 of the power unit chooser in the first view alone.
    PluginFixture::pick(unitChooser(widgetNamed<ComboSlider>(first, "powerSlider")), 1);
    auto* otherPower = widgetNamed<ComboSlider>(second, "powerSlider");
    QTRY_COMPARE(otherPower->unitIndex(), 1);
    // The other slider shows the same power in the new unit, 10.0.
    QCOMPARE(otherPower->value(), 10.0);
    // The scale index is set first and then announced, as a user's choice would be.
    QVERIFY(QMetaObject::invokeMethod(second, "setWavelengthScaleIndex", Q_ARG(int, 1)));
    QVERIFY(QMetaObject::invokeMethod(second, "wavelengthScaleChanged", Q_ARG(int, 1)));
    QTRY_COMPARE(widgetNamed<ComboSlider>(first, "wavelengthSlider")->scaleIndex(), 1);
    // The first view keeps its wavelength, 1549.9975 nm, under the new scale.
    QCOMPARE(widgetNamed<ComboSlider>(first, "wavelengthSlider")->value(), 1549.9975);

    // Disconnecting releases the synchronizer, which stores its options.
    QVERIFY(fixture->disconnectAll());
    DHSettings settings;
    settings.beginGroup(QStringLiteral("Synchronizers/") + QLatin1String(kModuleId));
    QStringList keys = settings.childKeys();
    keys.sort();
    // Exactly these ten keys, compared after sorting.
    QCOMPARE(keys, (QStringList{"amplitudeModulationFrequency0UnitIndex", "amplitudeModulationFrequency1UnitIndex",
                                "controlPage", "measurementsView", "moduleInfoView", "outputPowerUnitIndex",
                                "powerUnitIndex", "wavelengthModulationFrequency0UnitIndex",
                                "wavelengthModulationFrequency1UnitIndex", "wavelengthScaleIndex"}));
    QCOMPARE(settings.value(QStringLiteral("powerUnitIndex")).toInt(), 1);
    QCOMPARE(settings.value(QStringLiteral("wavelengthScaleIndex")).toInt(), 1);
}

// ---- Beside the Feyro plug-in -----------------------------------------------------------------

// In a Wendal system the Feyro extension serves the Nuvro module (0x33 at address 2).
void TestNuvroModuleExt::wendalNuvroIsServedByFeyro()
{
    const QString port = QStringLiteral("Wendal");
    // Both plug-ins are loaded into one fixture, so either could serve the module.
    fixture = std::make_unique<PluginFixture>(
        QStringList{QStringLiteral(NUVRO_PLUGIN_FILE), QStringLiteral(FEYRO_PLUGIN_FILE)});
    QVERIFY(fixture->addSimulatedBus(port, QStringLiteral("wendal.json")));
    QVERIFY(fixture->connectAll());
    // Address 1 of the Wendal set needs more time, up to 20 s.
    QTRY_VERIFY_WITH_TIMEOUT(ext(port, 1) && ext(port, 1)->extIsReady(), 20000);
    QCOMPARE(ext(port, 1)->metaObject()->className(), "FEYROModuleExt");
    // The Nuvro module is on the tree as a device at address 2.
    DeviceData* nuvro = fixture->deviceItem(port, 2);
    QVERIFY(nuvro);
    QTRY_VERIFY(!ext(port, 2));
    // The device is marked as blocked for extensions.
    QVERIFY(nuvro->extensionsBlocked);
    // One more second shows that no extension appears later on.
    QTest::qWait(1000);
    QVERIFY(!ext(port, 2));
    // Whatever polled the module before the take-over found its registers.
    for (const SimFrameRecord& frame : fixture->bus(port)->frames())
        QVERIFY2(frame.replyType != SimMsg::Nack,
                 qPrintable(QStringLiteral("%1:%2").arg(frame.destination).arg(frame.registerId, 2, 16)));
}

// QTEST_MAIN provides main(), which runs every private slot in order, with init() and cleanup()
// around each test.
QTEST_MAIN(TestNuvroModuleExt)
#include "tst_nuvromoduleext.moc"
