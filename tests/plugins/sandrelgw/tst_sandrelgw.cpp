// The Sandrel harmonics gateway end to end: the built plug-in beside the Talvex plug-in, against
// the simulated Talvex laser with a red SHG gateway at address 7, a green one at 8 and a UV
// resonant one (system type 5, not offered) at 9. Factory, readiness, registers and columns,
// lamps and texts, the firmware text, and the UV gateway's own registers.
#include "combobox.h"
#include "comboslider.h"
#include "devicedata.h"
#include "dhextension.h"
#include "dhsettings.h"
#include "indicator.h"
#include "kvdevice.h"
#include "kvhandler.h"
#include "kvregister.h"
#include "mainview.h"
#include "marvoplugininterface.h"
#include "pluginfixture.h"
#include "remotecontrol.h"
#include "simdevice.h"

#include <QCheckBox>
#include <QLabel>
#include <QPluginLoader>
#include <QtTest>

#include <memory>

namespace {

// Three gateways sit on the laser bus. Extensions are expected at addresses 7 and 8 but not at 9.
const QString kPort = QStringLiteral("Laser");
constexpr quint8 kRedSHG = 7;
constexpr quint8 kGreenSHG = 8;
constexpr quint8 kUnserved = 9;

// These are the identifiers the tests pass to the factory. kOwn is the descriptor every created
// variant reports as its own.
const char kH7X[] = "21DF14691160B128ADC8945AD4165B77";
const char kH5X[] = "4CD160AFE9D2D98E3306B92C379E61F1";
const char kH81[] = "715E8D9B473EC4D4760CBC70F16F8915";
const char kHxx[] = "65308CE98762CA1B5D30B320A3FF172F";
const char kH31[] = "71A5C90504B3180AB74E17FEAD018F7D";
const char kOwn[] = "A28DCE708FC3A7F1810AD6E0E8A7FB4B";

// These are the colour values the lamps and the status signals are compared against.
const Indicator::Color red = 0xFFFF0000u, green = 0xFF95D400u, orange = 0xFFF58B2Eu;

Indicator::Color lamp(QWidget* view, const char* name)
{
    // A missing indicator gives 0, which equals none of the three colours, so the check fails.
    Indicator* indicator = widgetNamed<Indicator>(view, name);
    return indicator ? indicator->color() : 0;
}

// The colours a lamp signal of the extension carried, in order.
QList<Indicator::Color> colours(const QSignalSpy& spy)
{
    // Takes the first argument of each recorded emission. This needs the metatype that
    // initTestCase registers.
    QList<Indicator::Color> list;
    for (const QList<QVariant>& args : spy)
        list << args.at(0).value<Indicator::Color>();
    return list;
}

} // namespace

class TestSandrelGW : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void descriptorsAndReleaseNotes();
    void factory_data();
    void factory();
    void redSHGOnTheSimulator();
    void statusBitsAndErrorCode();
    void uvGatewayCreatedDirectly();
    void systemInfoViewIsSharedAndKept();

private:
    bool start();
    DHExtension* ext(quint8 address = kRedSHG) const { return fixture->extension(kPort, address); }
    MainView* view(quint8 address = kRedSHG) const { return fixture->view(kPort, address); }
    // An extension made by the factory for the item at address, as the framework would make it.
    std::unique_ptr<DHExtension> create(const char* identifier, quint8 address);

    // The loader is a member, so the plug-in stays loaded for the whole case. The factory tests
    // use the plugin pointer without any fixture.
    QPluginLoader loader;
    MarvoPluginInterface* plugin = nullptr;
    std::unique_ptr<PluginFixture> fixture;
};

void TestSandrelGW::initTestCase()
{
    PluginFixture::isolateSettings();
    qRegisterMetaType<Indicator::Color>("Indicator::Color"); // for the lamp spies
    // The plug-in is loaded once before any test runs. A failure here skips the whole case.
    loader.setFileName(QStringLiteral(SANDRELGW_PLUGIN_FILE));
    QObject* instance = loader.instance();
    QVERIFY2(instance, qPrintable(loader.errorString()));
    plugin = qobject_cast<MarvoPluginInterface*>(instance);
    QVERIFY(plugin);
}

void TestSandrelGW::init()
{
    PluginFixture::clearSettings();
}

void TestSandrelGW::cleanup()
{
    // The warnings are taken before the reset and checked after it, so the fixture is always torn
    // down.
    const QStringList warnings = fixture ? fixture->connectionWarnings() : QStringList();
    fixture.reset();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

bool TestSandrelGW::start()
{
    // The Talvex plug-in is loaded beside the gateway because the gateways hang under the Talvex
    // laser item.
    fixture = std::make_unique<PluginFixture>(
        QStringList{QStringLiteral(TALVEX_PLUGIN_FILE), QStringLiteral(SANDRELGW_PLUGIN_FILE)});
    if (!fixture->addSimulatedBus(kPort, QStringLiteral("sandrelgw.json")) || !fixture->connectAll())
        return false;
    // Waits until both the red and the green gateway have an extension that is ready and has an
    // enabled main control. Address 9 is left out because nothing is offered for it. qWaitFor
    // returns false on timeout.
    return QTest::qWaitFor([this] {
        for (quint8 address : {kRedSHG, kGreenSHG}) {
            DHExtension* e = ext(address);
            if (!e || !e->extIsReady() || !e->extMainControl || !e->extMainControl->isEnabled())
                return false;
        }
        return true;
    }, HALVIO_TEST_WAIT_MS);
}

// The new extension borrows the red gateway's window, panels and handlers, so start() must have
// succeeded first. The caller owns the result.
std::unique_ptr<DHExtension> TestSandrelGW::create(const char* identifier, quint8 address)
{
    DHExtension* host = ext(kRedSHG);
    return std::unique_ptr<DHExtension>(plugin->createExtension(
        QString::fromLatin1(identifier), host->extMainWindow, host->extControlPanel, host->extKVHandler,
        host->extKVController, host->extDeviceHandler, fixture->deviceItem(kPort, address), nullptr));
}

void TestSandrelGW::descriptorsAndReleaseNotes()
{
    // Two descriptors are offered. H7X carries system type 1 and H5X system type 2, and both are
    // for device type 0x3B.
    const QList<DHExtensionId> ids = plugin->extensionIds();
    QCOMPARE(ids.size(), 2);
    const char* const expected[] = {kH7X, kH5X};
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(ids.at(i).extensionId(1), QString::fromLatin1(expected[i]));
        QCOMPARE(ids.at(i).type, 8);
        QCOMPARE(ids.at(i).version, QStringLiteral("1.0.0.1700"));
        QCOMPARE(ids.at(i).deviceTypes.size(), 1);
        QCOMPARE(ids.at(i).deviceTypes.first().deviceType, quint16(0x3B));
        QCOMPARE(ids.at(i).deviceTypes.first().sysType, quint8(i + 1));
    }
    // The notes start and end with CRLF, which yields the empty first and last parts. A rule of 79
    // dashes follows the release line.
    const QStringList notes = {QString(), QStringLiteral("SandrelGW plugin release notes"),
                               QStringLiteral("    1.0.0   Initial release."), QString(79, QLatin1Char('-')),
                               QString()};
    QCOMPARE(plugin->releaseNotes().split(QStringLiteral("\r\n")), notes);
}

void TestSandrelGW::factory_data()
{
    QTest::addColumn<QString>("identifier");
    // The three variants that are not offered are still created by the factory. The own descriptor
    // and the lower-case identifier create nothing, so the identifiers are matched
    // case-sensitively.
    QTest::addColumn<QString>("className"); // empty: nothing created
    QTest::newRow("H7X") << kH7X << "SandrelGWH7XExt";
    QTest::newRow("H5X") << kH5X << "SandrelGWH5XExt";
    QTest::newRow("H81, not offered") << kH81 << "SandrelGWH81Ext";
    QTest::newRow("Hxx, not offered") << kHxx << "SandrelGWHxxExt";
    QTest::newRow("H31, not offered") << kH31 << "SandrelGWH31Ext";
    QTest::newRow("own descriptor") << kOwn << "";
    QTest::newRow("lower case") << QString::fromLatin1(kH7X).toLower() << "";
}

void TestSandrelGW::factory()
{
    QFETCH(QString, identifier);
    QFETCH(QString, className);
    std::unique_ptr<DHExtension> created(
        plugin->createExtension(identifier, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    QCOMPARE(created ? QString::fromLatin1(created->metaObject()->className()) : QString(), className);
    if (created) // every variant shares the one own descriptor, and so one settings group
        QCOMPARE(created->extGetExtensionId().extensionId(1), QString::fromLatin1(kOwn));
}

void TestSandrelGW::redSHGOnTheSimulator()
{
    QVERIFY(start());
    MainView* v = view();
    QVERIFY(v);
    DeviceData* item = fixture->deviceItem(kPort, kRedSHG);
    // Under the laser with its emission panel; the product text stays in the program.
    QCOMPARE(item->dhParent(SelectorChain), static_cast<DHDataItem*>(fixture->deviceItem(kPort, 1)));
    QVERIFY(qobject_cast<RemoteControl*>(v->remoteControlWidget()));
    QCOMPARE(item->deviceKVDevice()->deviceUserArea(), QStringLiteral("SANDREL-GW - Red SHG"));
    QCOMPARE(fixture->deviceItem(kPort, kGreenSHG)->deviceKVDevice()->deviceUserArea(),
             QStringLiteral("SANDREL-GW - Green SHG"));
    // Startup writes nothing to register 0x8D of the red gateway.
    QVERIFY(fixture->writes(kPort, kRedSHG, 0x8D).isEmpty());
    QVERIFY(ext()->extGetMessages().isEmpty());
    QVERIFY(!ext(kUnserved));
    // No input-power source is bound: the group is hidden from the first turn on.
    QTRY_VERIFY(widgetNamed<QWidget>(v, "inputPowerGroup")->isHidden());

    // Registers reach the view and the tree columns; the firmware text gains the Kestrun version.
    QTRY_COMPARE(ext()->extColumnData(106, Qt::DisplayRole), QVariant(QStringLiteral("500.0000 mW")));
    QTRY_COMPARE(ext()->extColumnData(108, Qt::DisplayRole), QVariant(QStringLiteral("1000.0000 mW")));
    // The alignment value 2 is Qt::AlignRight.
    QCOMPARE(ext()->extColumnData(106, Qt::TextAlignmentRole), QVariant(2));
    // Column 107 carries no display data.
    QVERIFY(!ext()->extColumnData(107, Qt::DisplayRole).isValid());
    QTRY_COMPARE(labelNamedText(v, "firmwareVersion"), QStringLiteral("FW 1234/2.3"));
    QTRY_COMPARE(labelNamedText(v, "boardTemperature"), QStringLiteral("21.0 °C"));
    QTRY_COMPARE(labelNamedText(v, "moduleType"), QStringLiteral("Red SHG"));
    QTRY_COMPARE(labelNamedText(v, "pumpInputActual"), QStringLiteral("0.50 W"));

    // A TEC 1 setpoint entry is written as a single and read back.
    auto* setpoint = widgetNamed<ComboSlider>(v, "tec1Setpoint");
    QVERIFY(setpoint);
    QTRY_COMPARE(setpoint->value(), 40.0);
    fixture->clearFrames();
    // Clearing the frames before the entry means only the entry's writes are compared.
    PluginFixture::enterValue(setpoint, 45.0);
    // The bytes 00 00 34 42 hold 0x42340000 low byte first, which is the IEEE single-precision
    // value 45.0.
    QTRY_COMPARE(fixture->writes(kPort, kRedSHG, 0xB9), QList<QByteArray>{hexBytes("00003442")});
    // The simulator then holds the same bytes, so the write reached the device.
    QTRY_COMPARE(fixture->simDevice(kPort, kRedSHG)->registers().value(0xB9), hexBytes("00003442"));

    // Leaving mode 3 drops the ready state; the next turn in mode 3 restores it, same view.
    DHExtension* e = ext();
    // Holding the container in a QPointer means a deleted container would turn null and fail the
    // later comparison.
    QPointer<QWidget> container = e->extMainControl;
    QSignalSpy ready(e, SIGNAL(sigExtReadyChanged(bool)));
    // invokeMethod calls the slot directly because the object lives in this thread. The readiness
    // signal can therefore be counted right away, while the disabling is polled.
    QVERIFY(QMetaObject::invokeMethod(e, "onDeviceModeChanged", Q_ARG(KVDevice*, nullptr),
                                      Q_ARG(DevModes, DevModeNormal), Q_ARG(DevModes, DevModeTimeout),
                                      Q_ARG(DevErrors, DevErrors(0))));
    QCOMPARE(ready.size(), 1);
    QTRY_VERIFY(!container->isEnabled());
    QVERIFY(QMetaObject::invokeMethod(e, "onDeviceModeChanged", Q_ARG(KVDevice*, nullptr),
                                      Q_ARG(DevModes, DevModeTimeout), Q_ARG(DevModes, DevModeNormal),
                                      Q_ARG(DevErrors, DevErrors(0))));
    // Back in normal mode the extension is ready and enabled again, with a second readiness
    // signal. The container and the view are the same objects as before, so nothing was rebuilt.
    QTRY_VERIFY(e->extIsReady() && container->isEnabled());
    QCOMPARE(ready.size(), 2);
    QCOMPARE(e->extMainControl, container);
    QCOMPARE(view(), v);

    // Values pushed in are shown with the row's decimals.
    QVERIFY(QMetaObject::invokeMethod(v, "signalSetActualSHGPower", Q_ARG(double, 1.23456)));
    // The SHG power shows three decimals and the pump input two, so 1.23456 becomes 1.235 and 1.23
    // respectively.
    QCOMPARE(labelNamedText(v, "shgPowerActual"), QStringLiteral("1.235 W"));
    QVERIFY(QMetaObject::invokeMethod(v, "signalSetActualPumpInput", Q_ARG(double, 1.23456)));
    QCOMPARE(labelNamedText(v, "pumpInputActual"), QStringLiteral("1.23 W"));
}

void TestSandrelGW::statusBitsAndErrorCode()
{
    QVERIFY(start());
    MainView* v = view();
    SimDevice* sim = fixture->simDevice(kPort, kRedSHG);
    // The spies are created before any register change, so they record every status emission of
    // the extension.
    QSignalSpy statusLamp(ext(), SIGNAL(setStatusIndicator(Indicator::Color, bool)));
    QSignalSpy statusText(ext(), SIGNAL(setStatusText(QString)));

    sim->setRegister(0x66, hexBytes("04000000")); // one interlock bit
    QTRY_COMPARE(labelNamedText(v, "statusText"), QStringLiteral("Interlock: Off in module"));
    QCOMPARE(lamp(v, "interlockLamp"), green);
    sim->setRegister(0x66, hexBytes("0C000000")); // both: no text
    QTRY_COMPARE(labelNamedText(v, "statusText"), QString());

    sim->setRegister(0x66, hexBytes("04000000"));
    QTRY_COMPARE(labelNamedText(v, "statusText"), QStringLiteral("Interlock: Off in module"));
    // The spies are cleared so they record only what follows the change below.
    statusLamp.clear();
    statusText.clear();
    sim->setRegister(0x66, hexBytes("02800000")); // interlock open, fault: the text is held back
    QTRY_COMPARE(lamp(v, "interlockLamp"), red);
    // After the clear the lamp signal is emitted twice, first green and then red. The label keeps
    // the earlier text because no text is emitted.
    QCOMPARE(colours(statusLamp), (QList<Indicator::Color>{green, red}));
    QCOMPARE(lamp(v, "statusLamp"), red);
    QCOMPARE(statusText.count(), 0);
    QCOMPARE(labelNamedText(v, "statusText"), QStringLiteral("Interlock: Off in module"));

    sim->setRegister(0x66, hexBytes("00100000")); // busy
    QTRY_COMPARE(lamp(v, "statusLamp"), orange);
    // The error code 01 01 is 0x0101, which is 257. A non-zero code overrides the orange busy lamp
    // with red.
    sim->setRegister(0x67, hexBytes("0101"));
    QTRY_COMPARE(labelNamedText(v, "statusText"), QStringLiteral("Error code 257."));
    QCOMPARE(lamp(v, "statusLamp"), red);
    // A zero code brings back the green lamp and an empty text.
    sim->setRegister(0x67, hexBytes("0000"));
    QTRY_COMPARE(lamp(v, "statusLamp"), green);
    QCOMPARE(labelNamedText(v, "statusText"), QString());
}

void TestSandrelGW::uvGatewayCreatedDirectly()
{
    QVERIFY(start());
    // Nothing is offered for address 9, so the UV gateway is created directly. Before any read,
    // column 106 has no display data.
    std::unique_ptr<DHExtension> h31 = create(kH31, kUnserved);
    QVERIFY(h31);
    QVERIFY(!h31->extColumnData(106, Qt::DisplayRole).isValid()); // nothing read yet
    int count = 0;
    // The method is reached through the meta-object. It reports one input power source for H31 and
    // two each for H81 and Hxx.
    QVERIFY(QMetaObject::invokeMethod(h31.get(), "inputPowerSourceCount", Q_RETURN_ARG(int, count)));
    QCOMPARE(count, 1);
    for (const char* id : {kH81, kHxx}) {
        // Each extension created in the loop is destroyed at the end of its iteration.
        std::unique_ptr<DHExtension> dfg = create(id, kUnserved);
        QVERIFY(QMetaObject::invokeMethod(dfg.get(), "inputPowerSourceCount", Q_RETURN_ARG(int, count)));
        QCOMPARE(count, 2);
    }

    // One direct pass of the main loop makes the created extension ready and builds its view,
    // which is then found as a child of the main control.
    QVERIFY(QMetaObject::invokeMethod(h31.get(), "extMainLoop"));
    QVERIFY(h31->extIsReady());
    auto* v = h31->extMainControl ? h31->extMainControl->findChild<MainView*>() : nullptr;
    QVERIFY(v);
    QCOMPARE(QString::fromLatin1(v->metaObject()->className()), QStringLiteral("SandrelGWH31View"));
    QCOMPARE(fixture->deviceItem(kPort, kUnserved)->deviceKVDevice()->deviceUserArea(),
             QStringLiteral("SANDREL-GW - UV resonant SHG"));

    // The power mode box writes its item's value; the mode read back sets the setpoint's unit
    // and range and asks for one read of the setpoint.
    auto* powerMode = widgetNamed<ComboBox>(v, "powerMode");
    auto* monitor = widgetNamed<ComboBox>(v, "monitor");
    auto* pid = widgetNamed<ComboBox>(v, "pidMode");
    QVERIFY(powerMode && monitor && pid);
    SimDevice* sim = fixture->simDevice(kPort, kUnserved);
    KVRegister* setpointReg = KVHandler::registerGet(fixture->deviceItem(kPort, kUnserved)->deviceKVDevice(), 0xAA);
    QVERIFY(setpointReg);
    QSignalSpy parameters(h31.get(), SIGNAL(signalSetSHGPowerParameters(int, double, double, double, double)));
    // requestedReads counts only the read emissions whose argument at index 5 is true.
    QSignalSpy reads(setpointReg, &KVRegister::sigRegisterRead);
    const auto requestedReads = [&reads] {
        int n = 0;
        for (const QList<QVariant>& args : reads)
            n += args.at(5).toBool() ? 1 : 0;
        return n;
    };
    fixture->clearFrames();
    PluginFixture::pick(powerMode, 1);
    // Picking item 1 writes the single byte 01 to register 0xA8.
    QTRY_COMPARE(fixture->writes(kPort, kUnserved, 0xA8), QList<QByteArray>{hexBytes("01")});
    // The parameter set read back for mode 1 has 17 as its first argument, a range of -100 to 100,
    // and NaN as its last two arguments.
    QTRY_VERIFY(!parameters.isEmpty() && parameters.last().at(0).toInt() == 17);
    QCOMPARE(parameters.last().at(1).toDouble(), -100.0);
    QCOMPARE(parameters.last().at(2).toDouble(), 100.0);
    QVERIFY(qIsNaN(parameters.last().at(3).toDouble()) && qIsNaN(parameters.last().at(4).toDouble()));
    QTRY_VERIFY(requestedReads() >= 1);

    const int setsBefore = parameters.count();
    const int readsBefore = requestedReads();
    // Mode 2 read from the device requests another setpoint read but emits no new parameter set.
    sim->setRegister(0xA8, hexBytes("02")); // no parameter set for mode 2, only the read
    QTRY_VERIFY(requestedReads() > readsBefore);
    QCOMPARE(parameters.count(), setsBefore);

    QSignalSpy monitorChanged(v, SIGNAL(signalMonitorChanged(int)));
    QSignalSpy pidChanged(v, SIGNAL(signalPidModeChanged(int)));
    // Index 4 selects the monitor item "Piezo voltage (PH 4)". Of the two PID modes set, the last
    // one wins.
    QVERIFY(QMetaObject::invokeMethod(v, "signalSetMonitor", Q_ARG(int, 4)));
    QCOMPARE(monitor->currentText(), QStringLiteral("Piezo voltage (PH 4)"));
    QVERIFY(QMetaObject::invokeMethod(v, "signalSetPidMode", Q_ARG(int, 1)));
    QVERIFY(QMetaObject::invokeMethod(v, "signalSetPidMode", Q_ARG(int, 3)));
    QCOMPARE(pid->currentText(), QStringLiteral("Regulation"));
    // Values set from the module never emit the view's change signals.
    QCOMPARE(monitorChanged.count() + pidChanged.count(), 0);
}

void TestSandrelGW::systemInfoViewIsSharedAndKept()
{
    QVERIFY(start());
    auto* box = widgetNamed<QCheckBox>(view(), "systemInfoBox");
    QVERIFY(box && box->isChecked());
    // The click hides the red gateway's system info only. Each view keeps its own state while
    // running.
    box->click();
    QVERIFY(widgetNamed<QWidget>(view(), "systemInfo")->isHidden());
    QVERIFY(!widgetNamed<QWidget>(view(kGreenSHG), "systemInfo")->isHidden());
    // Both gateways write the one key when they go; the last one written wins, so turn the
    // second one off as well.
    widgetNamed<QCheckBox>(view(kGreenSHG), "systemInfoBox")->click();
    fixture.reset();
    {
        DHSettings settings;
        // Every variant reports the own descriptor, so both gateways share this one key.
        QCOMPARE(settings.value(QStringLiteral("Extensions/%1/viewSystemInfo").arg(QLatin1String(kOwn))).toBool(),
                 false);
    }
    QVERIFY(start());
    // After the restart both views read the saved false, so both boxes are unchecked and both
    // panels hidden.
    for (quint8 address : {kRedSHG, kGreenSHG}) {
        QVERIFY(!widgetNamed<QCheckBox>(view(address), "systemInfoBox")->isChecked());
        QVERIFY(widgetNamed<QWidget>(view(address), "systemInfo")->isHidden());
    }
}

QTEST_MAIN(TestSandrelGW)
#include "tst_sandrelgw.moc"
