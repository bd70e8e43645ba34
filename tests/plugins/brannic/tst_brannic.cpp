// The Brannic triggered pulsed laser end to end: the built plug-in against its simulated set
// (laser at 1 with an external module at 4, a second laser with old firmware at 2). Factory and
// release notes, the start-up reads and what they decide, power and repetition rate on one
// register, trigger modes and the page layout, status texts and lamps, emission requests,
// watchdog and user text, old firmware, and the kept view options.
#include "combobox.h"
#include "comboslider.h"
#include "combosliderunit.h"
#include "devicedata.h"
#include "dhextension.h"
#include "dhsettings.h"
#include "indicator.h"
#include "kvdevice.h"
#include "kvhandler.h"
#include "kvregister.h"
#include "lineedit.h"
#include "lineeditnumber.h"
#include "mainview.h"
#include "marvoplugininterface.h"
#include "offercheck.h"
#include "pluginfixture.h"
#include "remotecontrol.h"
#include "simdevice.h"
#include "viewdriver.h"

#include "comboboxng.h"

#include <QCheckBox>
#include <QLabel>
#include <QPluginLoader>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

const QString kPort = QStringLiteral("Brannic");
constexpr quint8 kLaser = 1;
constexpr quint8 kOldLaser = 2;
constexpr quint8 kModule = 4;
const char kIdentifier[] = "012D1D3B75CBE769EA16F0BF3732FF7A";

const Indicator::Color kRed = 0xFFFF0000u, kGreen = 0xFF95D400u, kGrey = 0xFF555555u, kOrange = 0xFFF58B2Eu;

Indicator::Color lamp(QWidget* view, const char* name)
{
    Indicator* indicator = widgetNamed<Indicator>(view, name);
    return indicator ? indicator->color() : 0;
}

// The scale chooser of a combo slider (its first chooser).
ComboBox* scaleChooser(ComboSlider* slider)
{
    return slider->findChild<ComboBox*>();
}

// Counts the reads of a device's registers that were asked for (read requests), per register.
class RequestedReads : public QObject
{
public:
    RequestedReads(KVDevice* device, const QList<quint8>& ids)
    {
        for (quint8 id : ids) {
            KVRegister* reg = KVHandler::registerGet(device, id);
            if (!reg)
                continue;
            connect(reg, &KVRegister::sigRegisterRead, this,
                    [this, id](KVRegister*, RegGetStatusTypes, RegDataTypes, QByteArray, quint32, bool requested) {
                        if (requested)
                            ++counts[id];
                    });
        }
    }
    QMap<quint8, int> counts;
};

} // namespace

class TestBrannic : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void factoryAndReleaseNotes();
    void moduleListHangsModulesUnderTheLaser_data();
    void moduleListHangsModulesUnderTheLaser();
    void triggerLimitsOfAnotherSizeNeverGetReady_data();
    void triggerLimitsOfAnotherSizeNeverGetReady();
    void powerAndRepRateShareTheRegister_data();
    void powerAndRepRateShareTheRegister();
    void triggerModesWriteAndArrangeThePage();
    void statusTexts_data();
    void statusTexts();
    void errorLeavesAPendingInterlockTextAndResetCloses();
    void statusBitLamps_data();
    void statusBitLamps();
    void emissionFollowsTheRequestAndTheLampTheReport();
    void watchdogAndUserText();
    void oldFirmwareHidesThePowerReadOut_data();
    void oldFirmwareHidesThePowerReadOut();
    void viewOptionsSurviveAReconnect();

private:
    // Loads the set (once per fixture), connects and, unless told not to, waits until the
    // laser at address is ready with its view enabled.
    bool start(quint8 address = kLaser, bool waitForReady = true);
    void makeFixture();
    DHExtension* ext(quint8 address = kLaser) const { return fixture->extension(kPort, address); }
    MainView* view(quint8 address = kLaser) const { return fixture->view(kPort, address); }
    SimDevice* sim(quint8 address = kLaser) const { return fixture->simDevice(kPort, address); }

    QPluginLoader loader;
    MarvoPluginInterface* plugin = nullptr;
    std::unique_ptr<PluginFixture> fixture;
};

void TestBrannic::initTestCase()
{
    PluginFixture::isolateSettings();
    loader.setFileName(QStringLiteral(BRANNIC_PLUGIN_FILE));
    QObject* instance = loader.instance();
    QVERIFY2(instance, qPrintable(loader.errorString()));
    plugin = qobject_cast<MarvoPluginInterface*>(instance);
    QVERIFY(plugin);
}

void TestBrannic::init()
{
    PluginFixture::clearSettings();
}

void TestBrannic::cleanup()
{
    const QStringList warnings = fixture ? fixture->connectionWarnings() : QStringList();
    fixture.reset();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

void TestBrannic::makeFixture()
{
    fixture = std::make_unique<PluginFixture>(QStringLiteral(BRANNIC_PLUGIN_FILE));
    QVERIFY(fixture->addSimulatedBus(kPort, QStringLiteral("brannic.json")));
}

bool TestBrannic::start(quint8 address, bool waitForReady)
{
    if (!fixture) {
        makeFixture();
        if (!fixture)
            return false;
    }
    if (!waitForReady)
        fixture->shortenReadyWait();
    if (!fixture->connectAll())
        return false;
    return !waitForReady || QTest::qWaitFor([this, address] {
        DHExtension* e = ext(address);
        return e && e->extIsReady() && e->extMainControl && e->extMainControl->isEnabled();
    }, HALVIO_TEST_WAIT_MS);
}

// ---- Plug-in ----------------------------------------------------------------------------------

void TestBrannic::factoryAndReleaseNotes()
{
    const QStringList notes = {
        QString(),
        QStringLiteral("BRANNIC plugin release notes"),
        QStringLiteral("    1.3.3   Modified to suit the new emission functionality in Halvio."),
        QStringLiteral("    1.3.2   Added support for 16bit moduletypes."),
        QStringLiteral("    1.3.1   Corrected a bug in the Interlock handling."),
        QStringLiteral("    1.3.0   Project restructured for new CI/CD pipeline."),
        QStringLiteral("    1.2.2   Modified to meet new index based registers in the communication kernel."),
        QStringLiteral("    1.2.1   Corrected a bug resulting in slow updating of the user controls."),
        QStringLiteral("    1.2.0   Stored settings moved from registry to ini files."),
        QStringLiteral("    1.0.5   Corrected slider control calculations."),
        QStringLiteral("    1.0.4   Initial release."),
        QString(79, QLatin1Char('-')),
        QString(),
    };
    verifySingleOffer(plugin, {kIdentifier, 6, 0x74, 0, "1.3.3.1700", "BRANNICExt", notes});
}

// ---- Start-up ---------------------------------------------------------------------------------

void TestBrannic::moduleListHangsModulesUnderTheLaser_data()
{
    QTest::addColumn<QByteArray>("moduleList");
    QTest::addColumn<bool>("moduleUnderLaser");
    QByteArray listed(40, '\0');
    listed[3] = 0x0A;
    QTest::newRow("0x0A at index 3") << listed << true;
    QTest::newRow("own address everywhere") << QByteArray(40, char(kLaser)) << false;
}

void TestBrannic::moduleListHangsModulesUnderTheLaser()
{
    QFETCH(QByteArray, moduleList);
    QFETCH(bool, moduleUnderLaser);
    makeFixture();
    sim(kLaser)->setRegister(0x79, moduleList);
    // A laser of system type 1 is not this plug-in's.
    sim(kOldLaser)->setRegister(0x6B, hexBytes("01"));
    QVERIFY(start());

    DeviceData* laserItem = fixture->deviceItem(kPort, kLaser);
    DHDataItem* moduleParent = fixture->deviceItem(kPort, kModule)->dhParent(SelectorChain);
    QCOMPARE(moduleParent == laserItem, moduleUnderLaser);
    QVERIFY(ext()->extGetMessages().isEmpty());
    QVERIFY(fixture->deviceItem(kPort, kOldLaser));
    QVERIFY(!ext(kOldLaser));
}

void TestBrannic::triggerLimitsOfAnotherSizeNeverGetReady_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("15 bytes") << 15;
    QTest::newRow("17 bytes") << 17;
}

void TestBrannic::triggerLimitsOfAnotherSizeNeverGetReady()
{
    QFETCH(int, size);
    const QByteArray limits = hexBytes("01000000000088136400000000000000");
    makeFixture();
    sim()->setRegister(0x54, (limits + QByteArray(1, '\0')).left(size));
    QVERIFY(start(kLaser, false));

    // A line per turn, each for the limits; never ready, the view stays disabled.
    QTRY_VERIFY_WITH_TIMEOUT(ext() && ext()->extGetMessages().size() >= 2, 30000);
    for (const QString& line : ext()->extGetMessages())
        QCOMPARE(line.mid(9), QStringLiteral("Error reading reg. 0x54 - Register read was successfull"));
    QVERIFY(!ext()->extIsReady());
    QVERIFY(ext()->extMainControl && !ext()->extMainControl->isEnabled());

    // Once the limits are a parameter set, the next turn gets ready and asks for one fresh read
    // of each value register, the watchdog last: the view was built after their first reads.
    KVDevice* device = fixture->deviceItem(kPort, kLaser)->deviceKVDevice();
    const QList<quint8> fresh = {0x67, 0x30, 0x32, 0x34, 0x31, 0x24, 0x33, 0x8D, 0x71, 0x7A, 0x35};
    RequestedReads requested(device, fresh);
    sim()->setRegister(0x54, limits);
    QTRY_VERIFY(ext()->extIsReady());
    QTRY_COMPARE(requested.counts.size(), fresh.size());
    QTest::qWait(1000);
    for (quint8 id : fresh)
        QVERIFY2(requested.counts.value(id) == 1, qPrintable(QString::number(id, 16)));
    // The limits are the trigger level's range in volts.
    auto* levelUnit = view()->findChild<ComboSlider*>(QStringLiteral("triggerLevelSlider"))->findChild<ComboSliderUnit*>();
    QCOMPARE(levelUnit->minValue(), 0.1);
    QCOMPARE(levelUnit->maxValue(), 5.0);
}

// ---- Power and repetition rate ----------------------------------------------------------------

void TestBrannic::powerAndRepRateShareTheRegister_data()
{
    QTest::addColumn<QByteArray>("maximum");
    QTest::addColumn<int>("scale");
    QTest::addColumn<double>("entered");
    QTest::addColumn<QByteArray>("written"); // empty: nothing
    QTest::addColumn<double>("power");
    QTest::addColumn<double>("repRate");
    QTest::newRow("25 %") << hexBytes("80380100") << 0 << 25.0 << hexBytes("204e0000") << 25.0 << 20.0;
    QTest::newRow("10.5 kHz") << hexBytes("80380100") << 1 << 10.5 << hexBytes("04290000") << 13.0 << 10.5;
    QTest::newRow("no maximum: 25 %") << hexBytes("00000000") << 0 << 25.0 << QByteArray() << 0.0 << 0.0;
}

void TestBrannic::powerAndRepRateShareTheRegister()
{
    QFETCH(QByteArray, maximum);
    QFETCH(int, scale);
    QFETCH(double, entered);
    QFETCH(QByteArray, written);
    QFETCH(double, power);
    QFETCH(double, repRate);
    makeFixture();
    sim()->setRegister(0x36, maximum);
    QVERIFY(start());
    auto* slider = view()->findChild<ComboSlider*>(QStringLiteral("powerRepRateSlider"));
    QVERIFY(slider);
    const bool maximumKnown = maximum != hexBytes("00000000");

    // 40000 Hz of 80000: 50 % on the power scale, 40 kHz on the rate scale.
    QCOMPARE(slider->scaleIndex(), 0);
    QTRY_COMPARE(slider->value(), maximumKnown ? 50.0 : 0.0);
    // Without a maximum the rate scale ends at 0 kHz.
    PluginFixture::pick(scaleChooser(slider), 1);
    QTRY_COMPARE(slider->value(), maximumKnown ? 40.0 : 0.0);

    PluginFixture::pick(scaleChooser(slider), scale);
    fixture->clearFrames();
    PluginFixture::enterValue(slider, entered);
    if (written.isEmpty()) {
        QTest::qWait(1500);
        QVERIFY(fixture->writes(kPort, kLaser, 0x33).isEmpty());
    } else {
        QTRY_COMPARE(fixture->writes(kPort, kLaser, 0x33), QList<QByteArray>{written});
    }
    // Each scale keeps its own value.
    PluginFixture::pick(scaleChooser(slider), 0);
    QTRY_COMPARE(slider->value(), power);
    PluginFixture::pick(scaleChooser(slider), 1);
    QTRY_COMPARE(slider->value(), repRate);
}

// ---- Trigger modes ----------------------------------------------------------------------------

void TestBrannic::triggerModesWriteAndArrangeThePage()
{
    QVERIFY(start());
    MainView* v = view();
    auto* chooser = widgetNamed<ComboBox>(v, "triggerModeChooser");
    auto* slider = widgetNamed<ComboSlider>(v, "powerRepRateSlider");
    auto* level = widgetNamed<ComboSlider>(v, "triggerLevelSlider");
    auto* burst = widgetNamed<ComboSlider>(v, "burstCountSlider");
    QVERIFY(chooser && slider && level && burst);
    // Internal trigger: no trigger level, no burst count, power and rate.
    QTRY_VERIFY(level->isHidden());
    QVERIFY(burst->isHidden() && !slider->isHidden());
    QVERIFY(!widgetNamed<QWidget>(v, "outputPanel")->isHidden());
    QSignalSpy scaleReports(v, SIGNAL(powerRepRateScaleChanged(int)));

    fixture->clearFrames();
    PluginFixture::pick(chooser, 2);
    QTRY_COMPARE(fixture->writes(kPort, kLaser, 0x31), QList<QByteArray>{hexBytes("03")});
    // A reading taken before the write may still arrive and show the old mode for a moment;
    // the page then follows the module's report of the new one.
    QVERIFY(fixture->waitForFreshReads(kPort, kLaser, 0x31));
    QTRY_VERIFY(!burst->isHidden());
    // Burst mode: the rate scale only, switched without a report.
    QCOMPARE(slider->scaleIndex(), 1);
    QVERIFY(!slider->isScaleVisible(0));
    QVERIFY(!burst->isHidden() && !level->isHidden());
    QVERIFY(widgetNamed<QWidget>(v, "outputPanel")->isHidden());
    QCOMPARE(scaleReports.count(), 0);

    // A register value without a choice changes nothing.
    sim()->setRegister(0x31, hexBytes("0200"));
    QTest::qWait(1000);
    QCOMPARE(chooser->currentIndex(), 2);

    PluginFixture::pick(chooser, 1);
    QTRY_COMPARE(fixture->writes(kPort, kLaser, 0x31), (QList<QByteArray>{hexBytes("03"), hexBytes("01")}));
    QVERIFY(fixture->waitForFreshReads(kPort, kLaser, 0x31));
    QTRY_VERIFY(slider->isHidden());
    QVERIFY(!level->isHidden() && burst->isHidden());
    QVERIFY(slider->isScaleVisible(0));
    QCOMPARE(scaleReports.count(), 0);
}

// ---- Status -----------------------------------------------------------------------------------

void TestBrannic::statusTexts_data()
{
    QTest::addColumn<int>("reg");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("lampName");
    QTest::addColumn<quint32>("colour");
    const QString interlock = QStringLiteral("interlockLamp"), status = QStringLiteral("statusLamp");
    QTest::newRow("0x0102") << 0x32 << hexBytes("0201") << "Interlock: Off" << interlock << quint32(kRed);
    QTest::newRow("0x0402") << 0x32 << hexBytes("0204") << "Interlock: Off" << interlock << quint32(kRed);
    QTest::newRow("0xFF03") << 0x32 << hexBytes("03ff") << "Interlock: Relay contact failure" << interlock
                            << quint32(kRed);
    QTest::newRow("0x0600") << 0x32 << hexBytes("0006") << "iLockStatus: 0x0600" << interlock << quint32(kRed);
    QTest::newRow("error 7 of the laser") << 0x67 << hexBytes("0701") << "Error code 7." << status << quint32(kRed);
    QTest::newRow("error 3 of address 5") << 0x67 << hexBytes("0305") << "Error on address 5." << status
                                          << quint32(kRed);
    QTest::newRow("watchdog") << 0x67 << hexBytes("0501") << "Watchdog timeout." << status << quint32(kRed);
}

void TestBrannic::statusTexts()
{
    QFETCH(int, reg);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(QString, lampName);
    QFETCH(quint32, colour);
    QVERIFY(start());
    QTRY_COMPARE(lamp(view(), "statusLamp"), kGreen);
    sim()->setRegister(quint8(reg), bytes);
    QTRY_COMPARE(labelNamedText(view(), "statusText"), text);
    QTRY_COMPARE(lamp(view(), qPrintable(lampName)), colour);
}

void TestBrannic::errorLeavesAPendingInterlockTextAndResetCloses()
{
    QVERIFY(start());
    MainView* v = view();
    auto* reset = widgetNamed<QPushButton>(v, "interlockResetButton");
    QVERIFY(reset);
    QTRY_COMPARE(lamp(v, "interlockLamp"), kGreen);
    QVERIFY(reset->isHidden());

    // An error holds the line; interlock reads change only their lamp and button meanwhile.
    sim()->setRegister(0x67, hexBytes("0701"));
    QTRY_COMPARE(labelNamedText(v, "statusText"), QStringLiteral("Error code 7."));
    sim()->setRegister(0x32, hexBytes("0100"));
    QTRY_VERIFY(!reset->isHidden());
    QCOMPARE(lamp(v, "interlockLamp"), kOrange);
    QTest::qWait(1000);
    QCOMPARE(labelNamedText(v, "statusText"), QStringLiteral("Error code 7."));
    // Cleared, the line goes back to the interlock text, the status lamp green.
    const QString waiting = QStringLiteral("Interlock: Waiting for reset<br>(Click to reset)");
    sim()->setRegister(0x67, hexBytes("0001"));
    QTRY_COMPARE(lamp(v, "statusLamp"), kGreen);
    QCOMPARE(labelNamedText(v, "statusText"), waiting);
    // A cleared report of another module leaves the line as it is.
    sim()->setRegister(0x67, hexBytes("0005"));
    QTest::qWait(1000);
    QCOMPARE(labelNamedText(v, "statusText"), waiting);

    // RESET writes 1; the laser closes the interlock.
    fixture->clearFrames();
    reset->click();
    QTRY_COMPARE(fixture->writes(kPort, kLaser, 0x32), QList<QByteArray>{hexBytes("01")});
    QTRY_COMPARE(lamp(v, "interlockLamp"), kGreen);
    QTRY_VERIFY(reset->isHidden());
    QCOMPARE(labelNamedText(v, "statusText"), QString());
}

void TestBrannic::statusBitLamps_data()
{
    QTest::addColumn<QByteArray>("bits");
    QTest::addColumn<quint32>("up");
    QTest::addColumn<quint32>("down");
    QTest::addColumn<quint32>("overrun");
    QTest::newRow("none") << hexBytes("00000000") << quint32(kGrey) << quint32(kGreen) << quint32(kGrey);
    QTest::newRow("bit 9") << hexBytes("00020000") << quint32(kGreen) << quint32(kGrey) << quint32(kGrey);
    QTest::newRow("bit 10") << hexBytes("00040000") << quint32(kGreen) << quint32(kGreen) << quint32(kGrey);
    QTest::newRow("bit 8") << hexBytes("00010000") << quint32(kGrey) << quint32(kGreen) << quint32(kOrange);
}

void TestBrannic::statusBitLamps()
{
    QFETCH(QByteArray, bits);
    QFETCH(quint32, up);
    QFETCH(quint32, down);
    QFETCH(quint32, overrun);
    makeFixture();
    // Bits set now are shown from the start; bits set later as they come.
    sim()->setRegister(0x66, bits);
    QVERIFY(start());
    QTRY_COMPARE(lamp(view(), "triggerUpLamp"), up);
    QCOMPARE(lamp(view(), "triggerDownLamp"), down);
    QCOMPARE(lamp(view(), "pulseOverrunLamp"), overrun);
    auto* upLamp = widgetNamed<Indicator>(view(), "triggerUpLamp");
    QCOMPARE(upLamp->form(), Indicator::TriangleUp);
    QCOMPARE(widgetNamed<Indicator>(view(), "triggerDownLamp")->form(), Indicator::TriangleDown);
    QVERIFY(!upLamp->isBlinking());

    sim()->setRegister(0x66, hexBytes("00050000"));
    QTRY_COMPARE(lamp(view(), "triggerUpLamp"), kGreen);
    QTRY_COMPARE(lamp(view(), "triggerDownLamp"), kGreen);
    QTRY_COMPARE(lamp(view(), "pulseOverrunLamp"), kOrange);
}

// ---- Emission ---------------------------------------------------------------------------------

void TestBrannic::emissionFollowsTheRequestAndTheLampTheReport()
{
    QVERIFY(start());
    auto* remote = qobject_cast<RemoteControl*>(view()->remoteControlWidget());
    QVERIFY(remote);
    QVERIFY(!remote->getEmission());

    // Reported off: an off request asks for off.
    fixture->clearFrames();
    emit remote->emissionChangedByRC(false);
    QTRY_COMPARE(fixture->writes(kPort, kLaser, 0x30), QList<QByteArray>{hexBytes("00")});

    // With the interlock open the laser stays off, and so does the lamp.
    sim()->setRegister(0x32, hexBytes("0100"));
    QTRY_COMPARE(lamp(view(), "interlockLamp"), kOrange);
    fixture->clearFrames();
    emit remote->emissionChangedByRC(true);
    QTRY_COMPARE(fixture->writes(kPort, kLaser, 0x30), QList<QByteArray>{hexBytes("01")});
    QTest::qWait(1000);
    QVERIFY(!remote->getEmission());

    // Closed, the laser goes on and the lamp follows its report.
    sim()->setRegister(0x32, hexBytes("0200"));
    fixture->clearFrames();
    emit remote->emissionChangedByRC(true);
    QTRY_COMPARE(fixture->writes(kPort, kLaser, 0x30), QList<QByteArray>{hexBytes("01")});
    QTRY_VERIFY(remote->getEmission());
    // An on request while on keeps it on.
    fixture->clearFrames();
    emit remote->emissionChangedByRC(true);
    QTRY_COMPARE(fixture->writes(kPort, kLaser, 0x30), QList<QByteArray>{hexBytes("01")});
    QTest::qWait(1000);
    QVERIFY(remote->getEmission());
}

// ---- Watchdog and user text -------------------------------------------------------------------

void TestBrannic::watchdogAndUserText()
{
    QVERIFY(start());
    MainView* v = view();
    // An all-zero user text shows the product name, kept in the device object only.
    QTRY_COMPARE(widgetNamed<LineEdit>(v, "userTextField")->text(), QStringLiteral("BRANNIC"));
    QCOMPARE(fixture->deviceItem(kPort, kLaser)->deviceKVDevice()->deviceUserArea(), QStringLiteral("BRANNIC"));

    auto* watchdog = widgetNamed<ComboBoxNG>(v, "watchdogCombo");
    auto* timeout = widgetNamed<LineEditNumber>(v, "watchdogTimeoutEdit");
    QVERIFY(watchdog && timeout);
    QTRY_COMPARE(watchdog->currentIndex(), 0);
    fixture->clearFrames();
    watchdog->setCurrentIndex(1);
    QTRY_COMPARE(fixture->writes(kPort, kLaser, 0x35), QList<QByteArray>{hexBytes("05")});
    QTRY_COMPARE(timeout->text().toDouble(), 5.0);

    typeAndConfirm(timeout, QStringLiteral("2.9"));
    QTRY_COMPARE(fixture->writes(kPort, kLaser, 0x35), (QList<QByteArray>{hexBytes("05"), hexBytes("02")}));
    typeAndConfirm(timeout, QStringLiteral("-2.9"));
    QTest::qWait(1500);
    QCOMPARE(fixture->writes(kPort, kLaser, 0x35).size(), 2);

    // The extension refuses what a byte cannot hold, whoever sends it.
    QVERIFY(QMetaObject::invokeMethod(ext(), "watchdogTimeoutChanged", Q_ARG(int, -2)));
    QVERIFY(QMetaObject::invokeMethod(ext(), "watchdogTimeoutChanged", Q_ARG(int, 256)));
    QTest::qWait(1500);
    QCOMPARE(fixture->writes(kPort, kLaser, 0x35).size(), 2);
    QVERIFY(fixture->writes(kPort, kLaser, 0x8D).isEmpty());
}

// ---- Firmware ---------------------------------------------------------------------------------

void TestBrannic::oldFirmwareHidesThePowerReadOut_data()
{
    QTest::addColumn<int>("address");
    QTest::addColumn<bool>("old");
    QTest::newRow("firmware 104") << int(kLaser) << false;
    QTest::newRow("firmware 103") << int(kOldLaser) << true;
}

void TestBrannic::oldFirmwareHidesThePowerReadOut()
{
    QFETCH(int, address);
    QFETCH(bool, old);
    QVERIFY(start(quint8(address)));
    MainView* v = view(quint8(address));
    QCOMPARE(v->warningButton()->isHidden(), !old);
    QCOMPARE(v->warningButton()->toolTip(),
             old ? QStringLiteral("Some features are hidden. Update\nfirmware to access all features.") : QString());
    // Internal trigger shows the read-out unless the firmware is old; it is polled all the same.
    QTRY_COMPARE(labelNamedText(v, "powerPercentage"), QStringLiteral("50 %"));
    // The panel follows the trigger mode, which may be read after the power.
    QTRY_COMPARE(widgetNamed<QWidget>(v, "outputPanel")->isHidden(), old);
    QCOMPARE(labelNamedText(v, "measuredRepRate"), QStringLiteral("40.000 kHz"));
}

// ---- Settings ---------------------------------------------------------------------------------

void TestBrannic::viewOptionsSurviveAReconnect()
{
    QVERIFY(start());
    auto* slider = widgetNamed<ComboSlider>(view(), "powerRepRateSlider");
    auto* box = widgetNamed<QCheckBox>(view(), "systemInfoBox");
    QVERIFY(slider && box);
    QVERIFY(!box->isChecked());
    QVERIFY(widgetNamed<QWidget>(view(), "systemInfo")->isHidden());
    PluginFixture::pick(scaleChooser(slider), 1);
    box->click();
    QVERIFY(!widgetNamed<QWidget>(view(), "systemInfo")->isHidden());
    fixture.reset();
    {
        DHSettings settings;
        const QString group = QStringLiteral("Extensions/%1/").arg(QLatin1String(kIdentifier));
        QCOMPARE(settings.value(group + QStringLiteral("repRatePowerScaleIndex")).toInt(), 1);
        QCOMPARE(settings.value(group + QStringLiteral("viewSystemInfo")).toBool(), true);
    }
    QVERIFY(start());
    QCOMPARE(widgetNamed<ComboSlider>(view(), "powerRepRateSlider")->scaleIndex(), 1);
    QVERIFY(widgetNamed<QCheckBox>(view(), "systemInfoBox")->isChecked());
    QVERIFY(!widgetNamed<QWidget>(view(), "systemInfo")->isHidden());
}

QTEST_MAIN(TestBrannic)
#include "tst_brannic.moc"
