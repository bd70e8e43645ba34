// The main laser's start-up against variants of its simulated device set: the module list,
// the front panel's repetition-rate data, the booster's capabilities, rates and powerlock, and
// start-up reads that fail.
#include "combobox.h"
#include "comboslider.h"
#include "devicedata.h"
#include "devicehandlerdata.h"
#include "dhextension.h"
#include "indicator.h"
#include "kvhandler.h"
#include "mainview.h"
#include "pluginfixture.h"
#include "remotecontrol.h"
#include "simbehaviour.h"
#include "simbus.h"
#include "simdevice.h"

#include <QCheckBox>
#include <QLabel>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// The one simulated bus is registered under this name. The start-up messages name address 2 the
// booster and address 3 the front panel.
const QString kPort = QStringLiteral("Talvex");



} // namespace

// Each case builds its own fixture through start, which can change the simulated device set before
// connecting; init clears settings, and cleanup checks the fixture's connection warnings.
class TestTalvexStartup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void highestBoosterServesAndCountsInTheEmissionByte();
    void missingFrontPanelIsReportedEachTurn();
    void failingReadsGiveTheirMessageAndAreRetried_data();
    void failingReadsGiveTheirMessageAndAreRetried();
    void repetitionRateSlider_data();
    void repetitionRateSlider();
    void capabilityBits();
    void outputPowerFollowsTheRates_data();
    void outputPowerFollowsTheRates();
    void powerlockLamp_data();
    void powerlockLamp();
    void silentBoardLeavesNormalModeAndComesBack();

private:
    // Loads the product set, lets prepare change it, connects; waits for ready when asked.
    bool start(const std::function<void(SimBus*)>& prepare, bool waitReady = true);
    // Both helpers look up the laser at address 1. While the start-up is still building the
    // extension, ext() may be null, so the polling callers check it.
    DHExtension* ext() const { return fixture->extension(kPort, 1); }
    MainView* view() const { return fixture->view(kPort, 1); }

    std::unique_ptr<PluginFixture> fixture;
};

void TestTalvexStartup::initTestCase()
{
    PluginFixture::isolateSettings();
}

void TestTalvexStartup::init()
{
    PluginFixture::clearSettings();
}

void TestTalvexStartup::cleanup()
{
    const QStringList warnings = fixture ? fixture->connectionWarnings() : QStringList();
    fixture.reset();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

// The hook runs after the product set is loaded but before connectAll, so changed or removed
// registers are already in place for the very first start-up read.
bool TestTalvexStartup::start(const std::function<void(SimBus*)>& prepare, bool waitReady)
{
    fixture = std::make_unique<PluginFixture>(QStringLiteral(TALVEX_PLUGIN_FILE));
    // A null bus means the JSON set could not be loaded, and the case then fails at its QVERIFY.
    SimBus* bus = fixture->addSimulatedBus(kPort, QStringLiteral("talvex.json"));
    if (!bus)
        return false;
    if (prepare)
        prepare(bus);
    // A laser that never becomes ready holds the start-up only briefly; one that is not meant
    // to become ready holds it hardly at all, and its attempts come in short turns.
    fixture->deviceHandler()->setWaitLimits(-1, 3000, waitReady ? 2000 : 200);
    if (!fixture->connectAll())
        return false;
    if (!waitReady) {
        // The main-loop timer is set to 100 ms, so a laser that is not ready loops often and the
        // cases waiting for repeated messages finish quickly.
        if (ext())
            ext()->extMainLoopTimer->setInterval(100);
        return true;
    }
    // Readiness is waited for up to 10 s.
    return QTest::qWaitFor([this] { return ext() && ext()->extIsReady(); }, 10000);
}

void TestTalvexStartup::highestBoosterServesAndCountsInTheEmissionByte()
{
    QVERIFY(start([](SimBus* bus) {
        // The module list gains a fifth byte, 0x6A, the same type given to the device added at
        // address 5.
        bus->device(1)->setRegister(0x71, hexBytes("716A61646A"));
        auto second = bus->addDevice(5, 0x6A);
        second->addStandardRegisters();
        const auto registers = bus->device(2)->registers();
        // The second booster copies the first one's registers apart from 0x61 to 0x6E, so its
        // start-up reads find what the first booster's do.
        for (auto it = registers.cbegin(); it != registers.cend(); ++it) {
            if (it.key() < 0x61 || it.key() > 0x6E)
                second->setRegister(it.key(), it.value());
        }
        second->setRegister(0x97, hexBytes("2C01")); // 30.0 degrees at the second booster
    }));
    // Both boosters and the other modules hang under the laser.
    for (quint8 address : {2, 3, 4, 5})
        QCOMPARE(fixture->deviceItem(kPort, address)->dhParent(SelectorChain),
                 static_cast<DHDataItem*>(fixture->deviceItem(kPort, 1)));
    // The booster at the highest address is the one read.
    QTRY_COMPARE(widgetNamed<QLabel>(view(), "pumpTemperatureValue")->text(),
                 QStringLiteral("30.0 ") + QChar(0x00B0) + QStringLiteral("C"));

    // Start-up frames are dropped, so the emission write is the only 0x30 frame.
    fixture->clearFrames();
    auto* remote = qobject_cast<RemoteControl*>(view()->remoteControlWidget());
    emit remote->emissionChangedByRC(true);
    // With the second booster at address 5 serving, switching emission on writes 05 to the laser's
    // 0x30.
    QTRY_COMPARE(fixture->writes(kPort, 1, 0x30), QList<QByteArray>{hexBytes("05")});
}

void TestTalvexStartup::missingFrontPanelIsReportedEachTurn()
{
    // Compared with the list restored later, the third byte here is zero. With waitReady false,
    // start returns right after connecting.
    QVERIFY(start([](SimBus* bus) { bus->device(1)->setRegister(0x71, hexBytes("716A0064")); }, false));
    // Turn after turn the attempt ends at the first front-panel step, and says why.
    QTRY_VERIFY(ext() && ext()->extGetMessages().size() >= 2);
    QVERIFY(!ext()->extIsReady());
    // Each message begins with a time stamp, so only its end is checked.
    for (const QString& message : ext()->extGetMessages())
        QVERIFY2(message.endsWith(QLatin1String(" Unable to detect Frontpanel module")), qPrintable(message));
    // Built, but disabled until ready; the module at address 3 is within the list, so it hangs
    // under the laser although the list gives it no type.
    QVERIFY(ext()->extMainControl);
    QVERIFY(!ext()->extMainControl->isEnabled());
    QCOMPARE(fixture->deviceItem(kPort, 3)->dhParent(SelectorChain),
             static_cast<DHDataItem*>(fixture->deviceItem(kPort, 1)));

    // Once the board lists its front panel, the laser comes up.
    fixture->simDevice(kPort, 1)->setRegister(0x71, hexBytes("716A6164"));
    // The 5 s allow several of the short turns set up in start.
    QTRY_VERIFY_WITH_TIMEOUT(ext()->extIsReady(), 5000);
    QTRY_VERIFY(ext()->extMainControl->isEnabled());
}

void TestTalvexStartup::failingReadsGiveTheirMessageAndAreRetried_data()
{
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("registerId");
    QTest::addColumn<QString>("prefix");

    QTest::newRow("module list") << 1 << 0x71 << "Error reading reg. 0x71 - ";
    QTest::newRow("base rate") << 3 << 0x3A << "Error reading Fronpanel reg. 0x3A - ";
    QTest::newRow("largest divider") << 3 << 0xB1 << "Error reading Frontpanel reg. 0xB1 - ";
    QTest::newRow("dividers") << 3 << 0x38 << "Error reading Frontpanel reg. 0x38 - ";
    QTest::newRow("power range") << 2 << 0x55 << "Error reading Booster reg. 0x55 - ";
    QTest::newRow("power range %") << 2 << 0xE2 << "Error reading Booster reg. 0xE2 - ";
    QTest::newRow("current range") << 2 << 0x52 << "Error reading Booster reg. 0x52 - ";
    QTest::newRow("current range %") << 2 << 0xE0 << "Error reading Booster reg. 0xE0 - ";
    QTest::newRow("maximum power") << 2 << 0xB1 << "Error reading Booster reg. 0xB1 - ";
    QTest::newRow("capabilities") << 2 << 0xB0 << "Error reading Booster reg. 0xB0 - ";
}

void TestTalvexStartup::failingReadsGiveTheirMessageAndAreRetried()
{
    QFETCH(int, address);
    QFETCH(int, registerId);
    QFETCH(QString, prefix);

    // The register is missing at first (the module nacks it), then appears.
    QByteArray content;
    QVERIFY(start(
        [&](SimBus* bus) {
            // The content is saved before the register is removed, so it can be put back once the
            // failures have been seen.
            content = bus->device(quint8(address))->registerValue(quint8(registerId));
            bus->device(quint8(address))->removeRegister(quint8(registerId));
        },
        false));
    // The expected line is the step's prefix followed by KVHandler's text for a nacked read.
    const QString expected = prefix + KVHandler::GetStatusMessage(RegGetNacked);
    QTRY_VERIFY_WITH_TIMEOUT(ext() && ext()->extGetMessages().size() >= 2, 5000);
    QVERIFY(!ext()->extIsReady());
    for (const QString& line : ext()->extGetMessages())
        QCOMPARE(line.mid(9), expected); // after "hh:mm:ss "

    // Restoring the register lets the next turn pass this step and the laser become ready.
    fixture->simDevice(kPort, quint8(address))->setRegister(quint8(registerId), content);
    QTRY_VERIFY_WITH_TIMEOUT(ext()->extIsReady(), 5000);
}

void TestTalvexStartup::repetitionRateSlider_data()
{
    QTest::addColumn<QByteArray>("moduleList");
    QTest::addColumn<QByteArray>("dividers");
    QTest::addColumn<QByteArray>("largestDivider");
    QTest::addColumn<bool>("slider");
    QTest::addColumn<bool>("section");
    QTest::addColumn<double>("minRate");
    QTest::addColumn<double>("maxRate");

    // Dividers are 16-bit values, low byte first: 02 00 04 00 08 00 00 00 gives 2, 4, 8 and 0.
    // With largest divider 4 the range is 80/4 = 20 to 80/2 = 40 MHz.
    QTest::newRow("dividers up to the largest") << hexBytes("716A6164") << hexBytes("0200040008000000") << hexBytes("0400") << true
                                                << true << 20.0 << 40.0;
    QTest::newRow("two bytes, with pulse picker") << hexBytes("716A6164") << hexBytes("0200") << hexBytes("2000") << true << true
                                                  << 0.16 << 80.0;
    // Without the pulse picker in the list, dividers 1 to 8 give 80/8 = 10 to 80/1 = 80 MHz, yet
    // neither the slider nor the section is shown.
    QTest::newRow("without pulse picker") << hexBytes("716A61") << hexBytes("0100020004000800") << hexBytes("2000") << false
                                          << false << 10.0 << 80.0;
    // Largest divider 1 excludes 2 and 4, so the slider is hidden while the section stays.
    QTest::newRow("no divider allowed") << hexBytes("716A6164") << hexBytes("02000400") << hexBytes("0100") << false << true
                                        << 0.16 << 80.0;
}

void TestTalvexStartup::repetitionRateSlider()
{
    QFETCH(QByteArray, moduleList);
    QFETCH(QByteArray, dividers);
    QFETCH(QByteArray, largestDivider);
    QFETCH(bool, slider);
    QFETCH(bool, section);
    QFETCH(double, minRate);
    QFETCH(double, maxRate);

    QVERIFY(start([&](SimBus* bus) {
        bus->device(1)->setRegister(0x71, moduleList);
        bus->device(3)->setRegister(0x38, dividers);
        bus->device(3)->setRegister(0xB1, largestDivider);
    }));
    ComboSlider* rate = widgetNamed<ComboSlider>(view(), "repRateSlider");
    // The flags are compared as visibilities; the caption and the NIM delay slider both follow the
    // section flag.
    QCOMPARE(!rate->isHidden(), slider);
    QCOMPARE(!widgetNamed<QLabel>(view(), "repRateCaption")->isHidden(), section);
    QCOMPARE(!widgetNamed<ComboSlider>(view(), "nimDelaySlider")->isHidden(), section);

    // The ends of the slider's range (from the allowed dividers of the 80 MHz base rate) reach
    // the board as dividers.
    fixture->clearFrames();
    // Values are entered even when the slider is hidden. The maximum's write is awaited first, so
    // the two writes come in a known order.
    PluginFixture::enterValue(rate, maxRate);
    QTRY_COMPARE(fixture->writes(kPort, 1, 0x34).size(), 1);
    PluginFixture::enterValue(rate, minRate);
    // The lambda rounds 80 / rate to the nearest whole divider and packs it low byte first: 0.16
    // MHz gives 500, that is F4 01, and 40 MHz gives 2, that is 02 00.
    const auto divider = [](double rateMHz) {
        const quint16 d = quint16(qFloor(80.0 / rateMHz + 0.5));
        return QByteArray(1, char(d & 0xFF)) + char(d >> 8);
    };
    QTRY_COMPARE(fixture->writes(kPort, 1, 0x34), (QList<QByteArray>{divider(maxRate), divider(minRate)}));
}

void TestTalvexStartup::capabilityBits()
{
    // With this capability value the first four operating modes and external modulation are
    // offered, while the powerlock and external-trigger controls are hidden.
    QVERIFY(start([](SimBus* bus) { bus->device(2)->setRegister(0xB0, hexBytes("0700")); }));
    ComboBox* modes = widgetNamed<ComboBox>(view(), "operatingModeChooser");
    for (int i = 0; i < 4; ++i)
        QVERIFY(modes->hasItemVisibility(i));
    QVERIFY(!modes->hasItemVisibility(4));
    QVERIFY(widgetNamed<QCheckBox>(view(), "powerlockViewBox")->isHidden());
    QVERIFY(widgetNamed<QWidget>(view(), "powerlockPanel")->isHidden());
    QVERIFY(!widgetNamed<ComboBox>(view(), "externModulationChooser")->parentWidget()->isHidden());
    QVERIFY(widgetNamed<ComboBox>(view(), "externTriggerChooser")->parentWidget()->isHidden());
    QVERIFY(widgetNamed<ComboSlider>(view(), "powerlockIntervalSlider")->isHidden());
}

void TestTalvexStartup::outputPowerFollowsTheRates_data()
{
    QTest::addColumn<QByteArray>("actualRate");
    QTest::addColumn<QByteArray>("standardRate");
    QTest::addColumn<QString>("shown");

    // Maximum power 2000, set point 50 %: 10 before scaling.
    QTest::newRow("half the standard rate") << hexBytes("005A6202") << hexBytes("00B4C404") << "5.0 W";
    // Above the standard rate the power is not raised past 10.0 W, and a standard rate of 0 leaves
    // it unscaled.
    QTest::newRow("above the standard rate") << hexBytes("00B4C404") << hexBytes("005A6202") << "10.0 W";
    QTest::newRow("standard rate 0") << hexBytes("005A6202") << hexBytes("00000000") << "10.0 W";
}

void TestTalvexStartup::outputPowerFollowsTheRates()
{
    QFETCH(QByteArray, actualRate);
    QFETCH(QByteArray, standardRate);
    QFETCH(QString, shown);
    QVERIFY(start([&](SimBus* bus) {
        bus->device(2)->setRegister(0x33, actualRate);
        bus->device(2)->setRegister(0x34, standardRate);
    }));
    // Item 0 of the chooser shows the computed output power.
    QTRY_COMPARE(widgetNamed<ComboBox>(view(), "outputPowerChooser")->itemText(0), shown);
}

void TestTalvexStartup::powerlockLamp_data()
{
    QTest::addColumn<QByteArray>("setup");
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<quint32>("colour");

    // Register 0x39 enables the lamp and 0x3A chooses its colour; with 06, bits 1 and 2 are both
    // set and bit 1 decides.
    QTest::newRow("bit 0: orange") << hexBytes("01") << hexBytes("01") << quint32(Indicator::Orange);
    QTest::newRow("bit 1 wins over bit 2: green") << hexBytes("01") << hexBytes("06") << quint32(Indicator::Green);
    QTest::newRow("bit 2: red") << hexBytes("01") << hexBytes("04") << quint32(Indicator::Red);
    QTest::newRow("none: grey") << hexBytes("01") << hexBytes("00") << quint32(Indicator::Grey);
    // With setup 00 the status 04 is ignored.
    QTest::newRow("setup 0 leaves the lamp") << hexBytes("00") << hexBytes("04") << quint32(Indicator::Grey);
}

void TestTalvexStartup::powerlockLamp()
{
    QFETCH(QByteArray, setup);
    QFETCH(QByteArray, status);
    QFETCH(quint32, colour);
    QVERIFY(start([&](SimBus* bus) {
        bus->device(2)->setRegister(0x39, setup);
        bus->device(2)->setRegister(0x3A, status);
    }));
    // The fixed wait gives the status reads time to reach the lamp; a QTRY alone could match a
    // colour shown before them.
    QTest::qWait(600);
    QTRY_COMPARE(widgetNamed<Indicator>(view(), "powerlockIndicator")->color(), colour);
}

void TestTalvexStartup::silentBoardLeavesNormalModeAndComesBack()
{
    // Without a hook the unchanged product set starts, and readiness is waited for.
    QVERIFY(start(nullptr));
    QVERIFY(ext()->extMainControl->isEnabled());

    // The board stops answering: it leaves normal mode, the laser is no longer ready and its
    // view is disabled.
    SimDevice* board = fixture->simDevice(kPort, 1);
    // The silence behaviour stops the board from answering; the 15 s limit covers its leaving
    // normal mode.
    board->setDefaultBehaviour(SimBehaviour::silence());
    QTRY_VERIFY_WITH_TIMEOUT(!ext()->extIsReady(), 15000);
    QTRY_VERIFY(!ext()->extMainControl->isEnabled());

    // It answers again: the start-up runs anew and the same view comes back to life.
    QPointer<QWidget> container = ext()->extMainControl.data();
    // Clearing the behaviours makes the board answer again.
    board->clearBehaviours();
    QTRY_VERIFY_WITH_TIMEOUT(ext()->extIsReady(), 20000);
    QTRY_VERIFY(ext()->extMainControl->isEnabled());
    // The QPointer becomes null if the container is deleted, so equality shows the same widget was
    // reused rather than rebuilt.
    QCOMPARE(ext()->extMainControl.data(), container.data());
}

QTEST_MAIN(TestTalvexStartup)
#include "tst_talvexstartup.moc"
