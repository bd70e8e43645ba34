// The Tressan bandpass-filter accessory end to end: the built plug-in beside the plug-in of its
// host laser, against the Dusmar set with its accessory at 6 (slot 1 start filter 300.0-700.0 nm,
// slot 2 stop filter 450.0-900.0 nm, slot 3 amplitude) and a second one like it at 7, added by
// the test and listed in the laser's module list. Factory, filter roles
// from the slot setup, band writes with both restrictions, the centre sweep, lamps and texts,
// the view's messages and homing, and the kept settings.
#include "combobox.h"
#include "comboslider.h"
#include "combosliderunit.h"
#include "devicedata.h"
#include "dhextension.h"
#include "dhsettings.h"
#include "indicator.h"
#include "indicatorbutton.h"
#include "kvcontroller.h"
#include "kvdevice.h"
#include "kvhandler.h"
#include "mainview.h"
#include "marvoplugininterface.h"
#include "offercheck.h"
#include "pluginfixture.h"
#include "portthreadhold.h"
#include "rangedinputslider.h"
#include "remotecontrol.h"
#include "simbehaviour.h"
#include "simbus.h"
#include "simconfig.h"
#include "simdevice.h"
#include "viewdriver.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPluginLoader>
#include <QPushButton>
#include <QtTest>
#include <QUrl>

#include <functional>
#include <memory>

namespace {

const QString kPort = QStringLiteral("Dusmar");
const QString kSet = QStringLiteral("dusmar.json");
constexpr quint8 kLaser = 1;
constexpr quint8 kTressan = 6;
constexpr quint8 kSecondTressan = 7;
const char kIdentifier[] = "AEB7942B36F05A2844E6B990F4620AB2";

const Indicator::Color kRed = 0xFFFF0000u, kGreen = 0xFF95D400u, kGrey = 0xFF555555u;

Indicator::Color lamp(QWidget* view, const char* name)
{
    Indicator* indicator = widgetNamed<Indicator>(view, name);
    return indicator ? indicator->color() : 0;
}

QByteArray tenths(int value)
{
    QByteArray bytes(2, '\0');
    bytes[0] = char(value & 0xFF);
    bytes[1] = char((value >> 8) & 0xFF);
    return bytes;
}

// Calls a slot of the extension with one argument, as its view's signal does.
bool call(DHExtension* ext, const char* slot, double value)
{
    return QMetaObject::invokeMethod(ext, slot, Q_ARG(double, value));
}

// The set points written to the register, in order of arrival, a write sent twice (its reply came
// after the response time-out) counted once.
QList<int> setPointsWritten(const PluginFixture& fixture, quint8 address, quint8 registerId)
{
    QList<int> values;
    for (const QByteArray& bytes : fixture.writes(kPort, address, registerId)) {
        const int value = quint8(bytes.at(0)) | (quint8(bytes.at(1)) << 8);
        if (values.isEmpty() || values.last() != value)
            values.append(value);
    }
    return values;
}

// Adds a copy of the set's accessory at 6 as a second one at 7 and lists it in the laser's
// module list (a list entry per address from 1).
bool addSecondTressan(SimBus* bus)
{
    QFile file(PluginFixture::simulatorConfigFolder() + QLatin1Char('/') + kSet);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QJsonObject set = QJsonDocument::fromJson(file.readAll()).object();
    QJsonObject second;
    for (const QJsonValue& device : set.value(QLatin1String("devices")).toArray()) {
        if (device.toObject().value(QLatin1String("address")).toInt() == kTressan)
            second = device.toObject();
    }
    if (second.isEmpty())
        return false;
    second.insert(QStringLiteral("address"), kSecondTressan);
    QJsonObject config{{QStringLiteral("commonRegisters"), set.value(QLatin1String("commonRegisters"))},
                       {QStringLiteral("devices"), QJsonArray{second}}};
    QString error;
    if (!SimConfig::load(QJsonDocument(config).toJson(), bus, &error)) {
        qWarning("%s", qPrintable(error));
        return false;
    }
    SimDevice* laser = bus->device(kLaser).data();
    QByteArray list = laser->registerValue(0x71).leftJustified(kSecondTressan, '\0');
    list[kSecondTressan - 1] = char(0x68);
    laser->setRegister(0x71, list);
    return true;
}

} // namespace

class TestTressan : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void factoryAndReleaseNotes();
    void slotSetupGivesTheRoles_data();
    void slotSetupGivesTheRoles();
    void failingRangeReadKeepsItNotReady();
    void backFromTimeoutReadsAgainOnly();
    void bandWrites_data();
    void bandWrites();
    void sweep_data();
    void sweep();
    void sweepPointsWaitForTheBus();
    void statusBitsAndErrorCode();
    void viewMonitorMessagesAndHoming();
    void settingsPerExtensionAndPerDevice();

private:
    using Setup = std::function<void(PluginFixture&)>;
    bool start(const Setup& setup = {}, bool waitForReady = true);
    bool ready(quint8 address) const;
    // The set's band read back into the view: centre 500, bandwidth 20.
    bool bandShown(quint8 address) const;
    bool setUpSweep(quint8 address, double from, double to, double step, double interval, int type) const;
    DHExtension* ext(quint8 address = kTressan) const { return fixture->extension(kPort, address); }
    MainView* view(quint8 address = kTressan) const { return fixture->view(kPort, address); }
    SimDevice* sim(quint8 address = kTressan) const { return fixture->simDevice(kPort, address); }

    QPluginLoader loader;
    MarvoPluginInterface* plugin = nullptr;
    std::unique_ptr<PluginFixture> fixture;
};

void TestTressan::initTestCase()
{
    PluginFixture::isolateSettings();
    loader.setFileName(QStringLiteral(TRESSAN_PLUGIN_FILE));
    QObject* instance = loader.instance();
    QVERIFY2(instance, qPrintable(loader.errorString()));
    plugin = qobject_cast<MarvoPluginInterface*>(instance);
    QVERIFY(plugin);
}

void TestTressan::init()
{
    PluginFixture::clearSettings();
}

void TestTressan::cleanup()
{
    const QStringList warnings = fixture ? fixture->connectionWarnings() : QStringList();
    fixture.reset();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

bool TestTressan::ready(quint8 address) const
{
    DHExtension* e = ext(address);
    return e && e->extIsReady() && e->extMainControl && e->extMainControl->isEnabled();
}

bool TestTressan::bandShown(quint8 address) const
{
    auto* center = widgetNamed<ComboSlider>(view(address), "centerSlider");
    auto* bandwidth = widgetNamed<ComboSlider>(view(address), "bandwidthSlider");
    return center && bandwidth && center->value() == 500.0 && bandwidth->value() == 20.0;
}

// Sweep settings as the view sends them (nm, nm, nm, s); a step or interval of 0 is left as stored.
bool TestTressan::setUpSweep(quint8 address, double from, double to, double step, double interval, int type) const
{
    DHExtension* e = ext(address);
    return call(e, "sweepStartWavelengthChanged", from) && call(e, "sweepStopWavelengthChanged", to)
        && (step <= 0 || call(e, "sweepStepChanged", step)) && (interval <= 0 || call(e, "sweepSpeedChanged", interval))
        && QMetaObject::invokeMethod(e, "sweepTypeChanged", Q_ARG(int, type));
}

bool TestTressan::start(const Setup& setup, bool waitForReady)
{
    if (!fixture) {
        fixture = std::make_unique<PluginFixture>(
            QStringList{QStringLiteral(HOST_PLUGIN_FILE), QStringLiteral(TRESSAN_PLUGIN_FILE)});
        SimBus* bus = fixture->addSimulatedBus(kPort, kSet);
        if (!bus || !addSecondTressan(bus))
            return false;
        if (setup)
            setup(*fixture);
    }
    if (!waitForReady)
        fixture->shortenReadyWait();
    if (!fixture->connectAll())
        return false;
    return !waitForReady || QTest::qWaitFor([this] { return ready(kTressan); }, HALVIO_TEST_WAIT_MS);
}

// ---- Plug-in ----------------------------------------------------------------------------------

void TestTressan::factoryAndReleaseNotes()
{
    const QStringList notes = {
        QString(),
        QStringLiteral("TRESSAN plugin release notes"),
        QStringLiteral("    1.3.1   Added support for 16bit moduletypes."),
        QStringLiteral("    1.3.0   Project restructured for new CI/CD pipeline."),
        QStringLiteral("    1.2.2   Added sweep functionality."),
        QStringLiteral("    1.2.1   Modified to meet new index based registers in the communication kernel."),
        QStringLiteral("    1.2.0   Stored settings moved from registry to ini files."),
        QStringLiteral("    1.0.4   Initial release."),
        QString(79, QLatin1Char('-')),
        QString(),
    };
    verifySingleOffer(plugin, {kIdentifier, 8, 0x68, 0, "1.3.1.1700", "TressanExt", notes});
}

// ---- Start-up ---------------------------------------------------------------------------------

void TestTressan::slotSetupGivesTheRoles_data()
{
    QTest::addColumn<QByteArray>("setup2");
    QTest::addColumn<QByteArray>("setup3");
    QTest::addColumn<bool>("band");      // centre, bandwidth and sweep shown
    QTest::addColumn<bool>("amplitude"); // amplitude shown
    QTest::addColumn<double>("amplitudeMax");
    QTest::newRow("start, stop, amplitude") << hexBytes("09") << hexBytes("03") << true << true << 100.0;
    QTest::newRow("slot 3 not fitted") << hexBytes("09") << hexBytes("02") << true << false << 0.0;
    QTest::newRow("0x0B is the amplitude filter") << hexBytes("0B") << hexBytes("00") << false << true << 900.0;
}

void TestTressan::slotSetupGivesTheRoles()
{
    QFETCH(QByteArray, setup2);
    QFETCH(QByteArray, setup3);
    QFETCH(bool, band);
    QFETCH(bool, amplitude);
    QFETCH(double, amplitudeMax);
    QVERIFY(start([&](PluginFixture& f) {
        SimDevice* device = f.simDevice(kPort, kTressan);
        device->setRegister(0xA0, setup2);
        device->setRegister(0xB0, setup3);
        // A slot without a filter has no range to read: this one would never answer.
        if (!(setup3.at(0) & 1))
            device->setBehaviour(0xB1, SimBehaviour::silence());
        // An accessory of system type 1 is not this plug-in's.
        f.simDevice(kPort, kSecondTressan)->setRegister(0x6B, hexBytes("01"));
    }));
    MainView* v = view();
    QCOMPARE(!widgetNamed<QWidget>(v, "centerSlider")->isHidden(), band);
    QCOMPARE(!widgetNamed<QWidget>(v, "bandwidthSlider")->isHidden(), band);
    QCOMPARE(!widgetNamed<QWidget>(v, "sweepGroup")->isHidden(), band);
    QVERIFY(!widgetNamed<QWidget>(v, "startStopSlider")->isHidden());
    auto* amplitudeSlider = widgetNamed<ComboSlider>(v, "amplitudeSlider");
    QCOMPARE(!amplitudeSlider->isHidden(), amplitude);
    if (amplitude)
        QCOMPARE(amplitudeSlider->findChild<ComboSliderUnit*>()->maxValue(), amplitudeMax);
    QVERIFY(ext()->extGetMessages().isEmpty());
    QVERIFY(!ext(kSecondTressan));

    if (!band) {
        // Only a start filter: the stop stays at that slot's upper limit, whatever is asked.
        fixture->clearFrames();
        QVERIFY(call(ext(), "startChanged", 650.0));
        QTRY_COMPARE(fixture->writes(kPort, kTressan, 0x32), QList<QByteArray>{tenths(6500)});
        auto* startStop = widgetNamed<RangedInputSlider>(v, "startStopSlider");
        QTRY_COMPARE(startStop->findChildren<QLineEdit*>().value(1)->text(), QStringLiteral("700.0"));
        QVERIFY(fixture->writes(kPort, kTressan, 0x33).isEmpty());
    }
}

void TestTressan::failingRangeReadKeepsItNotReady()
{
    QVERIFY(start([](PluginFixture& f) { f.simDevice(kPort, kTressan)->setBehaviour(0xA1, SimBehaviour::silence()); },
                  false));
    // A line per turn, each for the stop slot's range; never ready.
    QTRY_VERIFY_WITH_TIMEOUT(ext() && ext()->extGetMessages().size() >= 2, 30000);
    for (const QString& line : ext()->extGetMessages())
        QCOMPARE(line.mid(9), QStringLiteral("Error reading reg. 0xA1 - Register read had timeout"));
    QVERIFY(!ext()->extIsReady());
    QVERIFY(ext()->extMainControl && !ext()->extMainControl->isEnabled());
}

void TestTressan::backFromTimeoutReadsAgainOnly()
{
    QVERIFY(start());
    QPointer<QWidget> container = ext()->extMainControl.data();
    // A choice the extension holds: reading the settings again would forget it.
    QVERIFY(QMetaObject::invokeMethod(ext(), "sweepTypeChanged", Q_ARG(int, 1)));

    sim()->setDefaultBehaviour(SimBehaviour::silence());
    QTRY_VERIFY_WITH_TIMEOUT(!ext()->extIsReady(), 15000);
    // Meanwhile the amplitude slot's range changes: the reads run again.
    sim()->setRegister(0xB1, hexBytes("0000D007"));
    sim()->clearBehaviours();
    QTRY_VERIFY_WITH_TIMEOUT(ready(kTressan), 20000);
    QCOMPARE(ext()->extMainControl.data(), container.data());
    auto* amplitude = widgetNamed<ComboSlider>(view(), "amplitudeSlider");
    QCOMPARE(amplitude->findChild<ComboSliderUnit*>()->maxValue(), 200.0);
    QCOMPARE(widgetNamed<ComboBox>(view(), "sweepTypeChooser")->currentIndex(), 1);
}

// ---- Band -------------------------------------------------------------------------------------

void TestTressan::bandWrites_data()
{
    // Set points first (start slot 0x32, stop slot 0x33, tenths of nm), then the user's changes
    // in order, each read back before the next; the last writes to both slots.
    QTest::addColumn<int>("startSetPoint");
    QTest::addColumn<int>("stopSetPoint");
    QTest::addColumn<QByteArray>("startRange"); // empty: as the set has it
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("stop");
    const QByteArray asSet;
    QTest::newRow("centre 600, bandwidth 50") << 4900 << 5100 << asSet << QStringList{"bandwidth 50", "center 600"}
                                              << 5750 << 6250;
    QTest::newRow("lower limit 500 shifts the band") << 5000 << 5200 << hexBytes("8813581B")
                                                     << QStringList{"bandwidth 40"} << 5000 << 5400;
    QTest::newRow("bandwidth 25.46 is 25") << 4900 << 5100 << asSet << QStringList{"bandwidth 25.46"} << 4875 << 5125;
    QTest::newRow("large restriction: start 420 leaves the stop")
        << 4500 << 5000 << asSet << QStringList{"large 0", "start 420"} << 4200 << 5000;
    QTest::newRow("large restriction: start 380 moves the stop")
        << 4500 << 5000 << asSet << QStringList{"large 0", "start 380"} << 3800 << 4800;
    QTest::newRow("small restriction: start 495 moves the stop")
        << 4800 << 5000 << asSet << QStringList{"small 0", "start 495"} << 4950 << 5050;
    QTest::newRow("centre 10 stays within the slots")
        << 4900 << 5100 << asSet << QStringList{"bandwidth 40", "center 10"} << 3000 << 4500;
}

void TestTressan::bandWrites()
{
    QFETCH(int, startSetPoint);
    QFETCH(int, stopSetPoint);
    QFETCH(QByteArray, startRange);
    QFETCH(QStringList, changes);
    QFETCH(int, start);
    QFETCH(int, stop);
    QVERIFY(this->start([&](PluginFixture& f) {
        SimDevice* device = f.simDevice(kPort, kTressan);
        device->setRegister(0x32, tenths(startSetPoint));
        device->setRegister(0x33, tenths(stopSetPoint));
        if (!startRange.isEmpty())
            device->setRegister(0x91, startRange);
    }));
    auto* center = widgetNamed<ComboSlider>(view(), "centerSlider");
    QTRY_COMPARE(center->value(), (startSetPoint + stopSetPoint) / 20.0);

    const QMap<QString, const char*> handlers = {{"bandwidth", "bandwidthChanged"}, {"center", "centerChanged"},
                                              {"start", "startChanged"}};
    for (const QString& change : changes) {
        const QStringList parts = change.split(QLatin1Char(' '));
        fixture->clearFrames();
        if (parts.at(0) == QLatin1String("large"))
            QVERIFY(QMetaObject::invokeMethod(ext(), "largeBandwidthAllowed", Q_ARG(bool, false)));
        else if (parts.at(0) == QLatin1String("small"))
            QVERIFY(QMetaObject::invokeMethod(ext(), "smallBandwidthAllowed", Q_ARG(bool, false)));
        else
            QVERIFY(call(ext(), handlers.value(parts.at(0)), parts.at(1).toDouble()));
        // Read back (the filters move for a moment) before the next change.
        QTest::qWait(300);
        QTRY_VERIFY(!(sim()->registerValue(0x66).leftJustified(2, '\0').at(1) & 0x70));
        QTest::qWait(700);
    }
    QCOMPARE(fixture->writes(kPort, kTressan, 0x32), QList<QByteArray>{tenths(start)});
    QCOMPARE(fixture->writes(kPort, kTressan, 0x33), QList<QByteArray>{tenths(stop)});
}

// ---- Sweep ------------------------------------------------------------------------------------

void TestTressan::sweep_data()
{
    // Sweep settings (nm, nm, nm, s; 0 left as stored), type, whether the second accessory
    // sweeps too, and the centres each writes (as start set points, bandwidth 20 around them).
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::addColumn<double>("step");
    QTest::addColumn<double>("interval");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("both");
    QTest::addColumn<QList<int>>("starts");
    QTest::addColumn<bool>("endsIdle");
    QTest::newRow("single") << 500.0 << 501.0 << 0.3 << 1.0 << 0 << false
                            << QList<int>{4900, 4903, 4906, 4909, 4910} << true;
    QTest::newRow("repeat") << 500.0 << 500.3 << 0.3 << 0.2 << 1 << false << QList<int>{4900, 4903, 4900, 4903}
                            << false;
    QTest::newRow("two accessories") << 500.0 << 501.0 << 0.3 << 0.2 << 1 << true
                                     << QList<int>{4900, 4903, 4906} << false;
    QTest::newRow("stored step and interval 0") << 500.0 << 500.3 << 0.0 << 0.0 << 0 << false
                                                << QList<int>{4900, 4901, 4902, 4903} << true;
}

void TestTressan::sweep()
{
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(double, step);
    QFETCH(double, interval);
    QFETCH(int, type);
    QFETCH(bool, both);
    QFETCH(QList<int>, starts);
    QFETCH(bool, endsIdle);
    QVERIFY(start());
    QList<quint8> sweeping{kTressan};
    if (both) {
        sweeping.append(kSecondTressan);
        QTRY_VERIFY(ready(kSecondTressan));
    }
    for (quint8 address : sweeping) {
        // The sweep moves the band read back: started before both set points are in, it would
        // move a band of width 0.
        QTRY_VERIFY(bandShown(address));
        QVERIFY(setUpSweep(address, from, to, step, interval, type));
    }
    fixture->clearFrames();
    QElapsedTimer elapsed;
    elapsed.start();
    for (quint8 address : sweeping)
        widgetNamed<IndicatorButton>(view(address), "sweepButton")->button()->click();

    const auto written = [this](quint8 address) { return setPointsWritten(*fixture, address, 0x32); };
    for (quint8 address : sweeping)
        QTRY_VERIFY_WITH_TIMEOUT(written(address).size() >= starts.size(), 20000);
    auto* button = widgetNamed<IndicatorButton>(view(), "sweepButton");
    if (endsIdle) {
        QTRY_VERIFY(!button->isActive());
        // Every centre but the first held for the interval (or the smallest one).
        QVERIFY(elapsed.elapsed() >= qint64((starts.size() - 1) * std::max(interval, 0.2) * 1000) - 100);
        QTest::qWait(1000);
    } else {
        QVERIFY(button->isActive());
    }
    for (quint8 address : sweeping)
        QCOMPARE(written(address).mid(0, starts.size()), starts);
    QCOMPARE(labelNamedText(view(), "sweepWavelength").isEmpty(), false);
}

void TestTressan::sweepPointsWaitForTheBus()
{
    QVERIFY(start());
    QTRY_VERIFY(bandShown(kTressan));
    QVERIFY(setUpSweep(kTressan, 500.0, 501.0, 0.3, 0.2, 0));
    fixture->clearFrames();
    DHExtension* e = ext();
    {
        // A port that lags behind: the whole sweep's ticks pass while it sends nothing.
        PortThreadHold hold(fixture->kvHandler()->ControllerGet(kPort));
        QVERIFY(hold.held());
        QVERIFY(QMetaObject::invokeMethod(e, "sweepButtonClicked", Q_ARG(bool, true)));
        for (int tick = 0; tick < 20; ++tick)
            QVERIFY(QMetaObject::invokeMethod(e, "sweepLoop"));
    }
    // Each point reaches the module, in order, both edges of the band.
    const QList<int> starts{4900, 4903, 4906, 4909, 4910};
    QTRY_VERIFY(!widgetNamed<IndicatorButton>(view(), "sweepButton")->isActive());
    QTRY_COMPARE(setPointsWritten(*fixture, kTressan, 0x32).value(starts.size() - 1), starts.last());
    QCOMPARE(setPointsWritten(*fixture, kTressan, 0x32), starts);
    QTRY_COMPARE(setPointsWritten(*fixture, kTressan, 0x33), (QList<int>{5100, 5103, 5106, 5109, 5110}));
}

// ---- Status -----------------------------------------------------------------------------------

void TestTressan::statusBitsAndErrorCode()
{
    QVERIFY(start());
    MainView* v = view();
    sim()->setRegister(0x66, hexBytes("04010000")); // one interlock bit, main output shutter
    QTRY_COMPARE(labelNamedText(v, "statusText"), QStringLiteral("Interlock: Off in module"));
    QTRY_COMPARE(lamp(v, "outputShutterLamp"), kGreen);
    QCOMPARE(lamp(v, "irShutterLamp"), kGrey);
    QCOMPARE(lamp(v, "interlockLamp"), kGreen);

    sim()->setRegister(0x67, hexBytes("D204"));
    QTRY_COMPARE(labelNamedText(v, "statusText"), QStringLiteral("Error code 1234."));
    QCOMPARE(lamp(v, "statusLamp"), kRed);
    // Cleared, the interlock text the bits still give is back.
    sim()->setRegister(0x67, hexBytes("0000"));
    QTRY_COMPARE(lamp(v, "statusLamp"), kGreen);
    QCOMPARE(labelNamedText(v, "statusText"), QStringLiteral("Interlock: Off in module"));

    sim()->setRegister(0x66, hexBytes("0C020000")); // both interlock bits: no text; AUX shutter
    QTRY_COMPARE(labelNamedText(v, "statusText"), QString());
    QTRY_COMPARE(lamp(v, "irShutterLamp"), kGreen);
    QCOMPARE(lamp(v, "outputShutterLamp"), kGrey);

    sim()->setRegister(0x66, hexBytes("04800000")); // bit 15: red, the text is not sent
    QTRY_COMPARE(lamp(v, "statusLamp"), kRed);
    QTest::qWait(1000);
    QCOMPARE(labelNamedText(v, "statusText"), QString());
    sim()->setRegister(0x66, hexBytes("02100000")); // interlock open, busy
    QTRY_COMPARE(lamp(v, "interlockLamp"), kRed);
    QTRY_COMPARE(lamp(v, "statusLamp"), 0xFFF58B2Eu);
}

// ---- View -------------------------------------------------------------------------------------

void TestTressan::viewMonitorMessagesAndHoming()
{
    QVERIFY(start());
    MainView* v = view();
    // The set's monitor count 523.
    QTRY_COMPARE(labelNamedText(v, "monitorSignal"), QStringLiteral("52.3 %"));
    QTRY_COMPARE(labelNamedText(v, "monitorGain"), QStringLiteral("5"));
    // Under the laser, with the laser's emission panel; the user text stays on the module.
    QCOMPARE(fixture->deviceItem(kPort, kTressan)->dhParent(SelectorChain),
             static_cast<DHDataItem*>(fixture->deviceItem(kPort, kLaser)));
    QVERIFY(qobject_cast<RemoteControl*>(v->remoteControlWidget()));
    QCOMPARE(fixture->deviceItem(kPort, kTressan)->deviceKVDevice()->deviceUserArea(), QStringLiteral("TRESSAN"));

    // 120 nm with the large bandwidth no longer allowed: one message.
    widgetNamed<QCheckBox>(v, "largeBandwidthBox")->click();
    int messages = 0;
    QString text;
    const std::function<void(QWidget*)> answer = [&](QWidget* box) {
        ++messages;
        text = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->text();
        clickButton(box, QStringLiteral("OK"));
    };
    onNextModal(answer);
    PluginFixture::enterValue(widgetNamed<ComboSlider>(v, "bandwidthSlider"), 120);
    QTRY_COMPARE(messages, 1);
    QCOMPARE(text, QStringLiteral("Values larger than 100 nm can be allowed in the settings."));
    // No second message follows.
    QTest::qWait(500);
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(messages, 1);

    // Homing: the setup bits with bit 0.
    fixture->clearFrames();
    widgetNamed<QPushButton>(v, "homeFilterButton")->click();
    QTRY_COMPARE(fixture->writes(kPort, kTressan, 0x30), QList<QByteArray>{hexBytes("0100")});
}

// ---- Settings ---------------------------------------------------------------------------------

void TestTressan::settingsPerExtensionAndPerDevice()
{
    // A serial number with a slash must not open a settings group of its own.
    QVERIFY(start([](PluginFixture& f) { f.simDevice(kPort, kTressan)->setRegister(0x65, QByteArray("AB/CD", 6)); }));
    MainView* v = view();
    const QString uniqueId = fixture->deviceItem(kPort, kTressan)->deviceKVDevice()->uniqueId();
    QVERIFY(uniqueId.contains(QLatin1Char('/')));
    widgetNamed<QCheckBox>(v, "systemInfoBox")->click();
    widgetNamed<QCheckBox>(v, "smallBandwidthBox")->click();
    QVERIFY(call(ext(), "sweepStartWavelengthChanged", 500.04));
    QVERIFY(call(ext(), "sweepStopWavelengthChanged", 600.06));
    QVERIFY(call(ext(), "sweepStepChanged", 0.25));
    QVERIFY(call(ext(), "sweepSpeedChanged", 1.26));
    QVERIFY(QMetaObject::invokeMethod(ext(), "sweepTypeChanged", Q_ARG(int, 1)));
    fixture.reset();

    DHSettings settings;
    const QString group = QStringLiteral("Extensions/%1/").arg(QLatin1String(kIdentifier));
    QCOMPARE(settings.value(group + "viewSystemInfo").toBool(), true);
    QCOMPARE(settings.value(group + "viewOutputPowerMonitor").toBool(), false);
    QCOMPARE(settings.value(group + "bandwidthLargeRestriction").toBool(), false);
    QCOMPARE(settings.value(group + "bandwidthSmallRestriction").toBool(), true);
    const QString device = group + QString::fromLatin1(QUrl::toPercentEncoding(uniqueId)) + QLatin1Char('/');
    QCOMPARE(settings.value(device + "sweepType").toInt(), 1);
    QCOMPARE(settings.value(device + "sweepStartWavelength").toUInt(), 500000u);
    QCOMPARE(settings.value(device + "sweepStopWavelength").toUInt(), 600100u);
    QCOMPARE(settings.value(device + "sweepStep").toUInt(), 300u);
    QCOMPARE(settings.value(device + "sweepSpeed").toInt(), 13);
}

QTEST_MAIN(TestTressan)
#include "tst_tressan.moc"
