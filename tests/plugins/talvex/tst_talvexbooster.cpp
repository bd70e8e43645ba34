// The Talvex Main-Booster end to end: the built plug-in against the simulated Main-Booster
// (address 1, system type 1) with a front panel behind it (address 2). The view's controls
// reach the simulator as exact register writes; the module's values reach the view.
#include "button.h"
#include "combobox.h"
#include "comboslider.h"
#include "devicedata.h"
#include "dhdataitem.h"
#include "dhextension.h"
#include "dhsettings.h"
#include "indicator.h"
#include "lineeditnumber.h"
#include "mainview.h"
#include "marvomainwindow.h"
#include "pluginfixture.h"
#include "remotecontrol.h"
#include "runningclock.h"
#include "simdevice.h"

#include <QCheckBox>
#include <QLabel>
#include <QtTest>

#include <memory>

namespace {

const QString kPort = QStringLiteral("Booster");

QString labelText(QWidget* view, const char* name)
{
    QLabel* label = widgetNamed<QLabel>(view, name);
    return label ? label->text() : QStringLiteral("<no %1>").arg(QLatin1String(name));
}

} // namespace

class TestTalvexBooster : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void systemTypeSelectsTheExtension_data();
    void systemTypeSelectsTheExtension();
    void recognisedClaimsItsModulesAndIsReady();
    void viewShowsTheModule();
    void controlsBecomeExactWrites_data();
    void controlsBecomeExactWrites();
    void feedbackModeSurvivesTheReadBack_data();
    void feedbackModeSurvivesTheReadBack();
    void emissionFollowsTheInterlock();
    void ethernetPageIsHiddenAndInert();
    void systemInfoOptionIsKept();

private:
    // A connected fixture; with setupSystemType >= 0 the module reports that system type.
    bool connectBooster(int systemType = 1, bool waitReady = true);
    MainView* view() const { return fixture->view(kPort, 1); }

    std::unique_ptr<PluginFixture> fixture;
};

void TestTalvexBooster::initTestCase()
{
    PluginFixture::isolateSettings();
}

void TestTalvexBooster::init()
{
    PluginFixture::clearSettings();
}

void TestTalvexBooster::cleanup()
{
    const QStringList warnings = fixture ? fixture->connectionWarnings() : QStringList();
    fixture.reset();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

bool TestTalvexBooster::connectBooster(int systemType, bool waitReady)
{
    fixture = std::make_unique<PluginFixture>(QStringLiteral(TALVEX_PLUGIN_FILE));
    if (!fixture->addSimulatedBus(kPort, QStringLiteral("talvex-booster.json")))
        return false;
    fixture->simDevice(kPort, 1)->setRegister(0x6B, QByteArray(1, char(systemType)));
    if (!fixture->connectAll()) {
        qWarning("the bus did not connect");
        return false;
    }
    if (!waitReady)
        return true;
    const bool ready = QTest::qWaitFor([&] {
        DHExtension* ext = fixture->extension(kPort, 1);
        return ext && ext->extIsReady() && ext->extMainControl && ext->extMainControl->isEnabled();
    }, HALVIO_TEST_WAIT_MS);
    if (!ready) {
        DHExtension* ext = fixture->extension(kPort, 1);
        qWarning("the extension did not become ready: %s",
                 ext ? qPrintable(ext->extGetMessages().join(QLatin1String("; "))) : "no extension");
    }
    return ready;
}

void TestTalvexBooster::systemTypeSelectsTheExtension_data()
{
    QTest::addColumn<int>("systemType");
    QTest::addColumn<QString>("extension");
    QTest::newRow("system type 1: Main-Booster") << 1 << "OmbralExt";
    QTest::newRow("system type 0: none") << 0 << "";
}

void TestTalvexBooster::systemTypeSelectsTheExtension()
{
    QFETCH(int, systemType);
    QFETCH(QString, extension);
    QVERIFY(connectBooster(systemType, false));
    DeviceData* item = fixture->deviceItem(kPort, 1);
    QVERIFY(item);
    if (extension.isEmpty()) {
        // Several main-loop turns: still nothing of this plug-in takes the module.
        QTest::qWait(1500);
        QVERIFY(!item->extensionGetPri());
        QVERIFY(!fixture->view(kPort, 1));
        QVERIFY(fixture->allWrites(kPort).isEmpty());
    } else {
        QTRY_VERIFY(item->extensionGetPri());
        QCOMPARE(QString::fromLatin1(item->extensionGetPri()->metaObject()->className()), extension);
        QTRY_VERIFY(qobject_cast<MainView*>(fixture->view(kPort, 1)));
        QCOMPARE(fixture->view(kPort, 1)->metaObject()->className(), "OmbralView");
    }
}

void TestTalvexBooster::recognisedClaimsItsModulesAndIsReady()
{
    QVERIFY(connectBooster());
    DeviceData* booster = fixture->deviceItem(kPort, 1);
    DHExtension* ext = booster->extensionGetPri();
    QVERIFY(ext->extIsReady());
    QVERIFY(fixture->appLogLines().contains(
        QStringLiteral("Setting DeviceExtension on Booster address 1 name:Talvex Main-Booster Extension")));
    // The module map has two bytes: the front panel at address 2 hangs under the booster.
    DeviceData* panel = fixture->deviceItem(kPort, 2);
    QVERIFY(panel);
    QCOMPARE(panel->dhParent(SelectorChain), static_cast<DHDataItem*>(booster));
    QVERIFY(!booster->getIconH16().isNull());
    QCOMPARE(booster->getIconH32().width(), 32);

    // Hidden until its item becomes current, then shown with a remote control.
    MainView* v = view();
    QVERIFY(v);
    QVERIFY(!ext->extMainControl->isVisible());
    fixture->mainWindow()->show();
    fixture->selectItem(booster);
    QTRY_VERIFY(ext->extMainControl->isVisible());
    QCOMPARE(v->headerLabel()->text(), QStringLiteral("1"));
    QVERIFY(qobject_cast<RemoteControl*>(v->remoteControlWidget()));
    QVERIFY2(ext->extGetMessages().isEmpty(), qPrintable(ext->extGetMessages().join(QLatin1Char('\n'))));
}

void TestTalvexBooster::viewShowsTheModule()
{
    QVERIFY(connectBooster());
    MainView* v = view();
    // Values of plugins/talvex/sim/talvex-booster.json.
    QTRY_COMPARE(labelText(v, "serialNumberValue"), QStringLiteral("SIM00001"));
    QTRY_COMPARE(labelText(v, "firmwareVersionValue"), QStringLiteral("3.00"));
    QTRY_COMPARE(labelText(v, "statusText"), QStringLiteral("Interlock: Waiting for reset<br>(Click to reset)"));
    QTRY_COMPARE(widgetNamed<Indicator>(v, "interlockIndicator")->color(), Indicator::Orange);
    QTRY_COMPARE(widgetNamed<Indicator>(v, "statusIndicator")->color(), Indicator::Green);
    QTRY_COMPARE(labelText(v, "powerMonitorValue"), QStringLiteral("48 mW"));
    QTRY_COMPARE(labelText(v, "pumpTemperatureValue"), QStringLiteral("25.3 ") + QChar(0x00B0) + QStringLiteral("C"));
    QVERIFY(widgetNamed<Button>(v, "resetButton")->isHidden());

    // Constant power: the power slider at 50.0 in its range 2-50 (tenths at bytes 8-9 and 6-7).
    auto* mode = widgetNamed<ComboBox>(v, "operatingModeChooser");
    QTRY_COMPARE(mode->currentIndex(), 1);
    ComboSlider* power = widgetNamed<ComboSlider>(v, "powerSlider");
    QTRY_COMPARE(power->value(), 50.0);
    QVERIFY(!power->isHidden());
    QVERIFY(widgetNamed<ComboSlider>(v, "currentSlider")->isHidden());
    // Capability bits 0x0F: all four modes.
    for (int i = 0; i < 4; ++i)
        QVERIFY(mode->hasItemVisibility(i));
    // The NIM delay slider is hidden; it still shows bits 0 and 1 (10 + 15 ps).
    ComboSlider* nim = widgetNamed<ComboSlider>(v, "nimDelaySlider");
    QVERIFY(nim->isHidden());
    QTRY_COMPARE(nim->value(), 25.0);
    // The module's clock runs on from 12:30:00 on 13/12/2026.
    QTRY_COMPARE(widgetNamed<QWidget>(v, "dateField")->property("text").toString(), QStringLiteral("13/12/2026"));
    QTRY_VERIFY2(showsRunningClock(v, *fixture->simDevice(kPort, 1), QTime(12, 30)), qPrintable(shownTimeText(v)));
    // The module holds no user text.
    QTRY_COMPARE(widgetNamed<QWidget>(v, "userTextField")->property("text").toString(), QStringLiteral("Talvex"));
}

void TestTalvexBooster::controlsBecomeExactWrites_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("widget");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("registerId");
    QTest::addColumn<QByteArray>("bytes");

    // mode: the operating mode picked before (the module starts in constant power, 1).
    QTest::newRow("constant current") << 1 << "operatingModeChooser" << 0.0 << 0x31 << hexBytes("0000");
    QTest::newRow("constant power") << 0 << "operatingModeChooser" << 1.0 << 0x31 << hexBytes("0100");
    QTest::newRow("external feedback") << 1 << "operatingModeChooser" << 2.0 << 0x31 << hexBytes("0200");
    QTest::newRow("digital external feedback") << 1 << "operatingModeChooser" << 3.0 << 0x31 << hexBytes("0300");
    QTest::newRow("power 12.5 mW") << 1 << "powerSlider" << 12.5 << 0x21 << hexBytes("7d00");
    QTest::newRow("power in external feedback") << 2 << "powerSlider" << 20.0 << 0x21 << hexBytes("c800");
    QTest::newRow("current 12.34 mA") << 0 << "currentSlider" << 12.34 << 0x20 << hexBytes("7b00");
    QTest::newRow("NIM 12 ps is bit 0") << 1 << "nimDelaySlider" << 12.0 << 0x3B << hexBytes("0100");
    QTest::newRow("NIM 9200 ps") << 1 << "nimDelaySlider" << 9200.0 << 0x3B << hexBytes("ff03");
    QTest::newRow("watchdog on") << 1 << "watchdogChooser" << 1.0 << 0x36 << hexBytes("05");
    QTest::newRow("watchdog timeout 12") << 1 << "watchdogTimeout" << 12.9 << 0x36 << hexBytes("0c");
    // A time-out the byte cannot hold writes nothing (no bytes in the row).
    QTest::newRow("watchdog timeout 256 refused") << 1 << "watchdogTimeout" << 256.0 << 0x36 << QByteArray();
    QTest::newRow("watchdog timeout -1 refused") << 1 << "watchdogTimeout" << -1.0 << 0x36 << QByteArray();
}

void TestTalvexBooster::controlsBecomeExactWrites()
{
    QFETCH(int, mode);
    QFETCH(QString, widget);
    QFETCH(double, value);
    QFETCH(int, registerId);
    QFETCH(QByteArray, bytes);

    QVERIFY(connectBooster());
    MainView* v = view();
    auto* chooser = widgetNamed<ComboBox>(v, "operatingModeChooser");
    QTRY_COMPARE(chooser->currentIndex(), 1);
    if (mode != 1) {
        PluginFixture::pick(chooser, mode);
        QTRY_COMPARE(fixture->simDevice(kPort, 1)->registerValue(0x31), QByteArray(1, char(mode)) + '\0');
        // A read of the mode sent before the write can still bring the old mode back for a moment.
        QVERIFY(fixture->waitForFreshReads(kPort, 1, 0x31));
        QTRY_COMPARE(chooser->currentIndex(), mode);
    }
    fixture->clearFrames();

    QWidget* target = v->findChild<QWidget*>(widget);
    QVERIFY2(target, qPrintable(widget));
    if (auto* slider = qobject_cast<ComboSlider*>(target)) {
        PluginFixture::enterValue(slider, value);
    } else if (auto* box = qobject_cast<ComboBox*>(target)) {
        PluginFixture::pick(box, int(value));
    } else if (auto* field = qobject_cast<LineEditNumber*>(target)) {
        field->clear();
        QTest::keyClicks(field, QString::number(value));
        QTest::keyClick(field, Qt::Key_Return);
        if (bytes.isEmpty()) {
            // Refused: the next entry that fits is the only write.
            bytes = hexBytes("0c");
            field->clear();
            QTest::keyClicks(field, QStringLiteral("12"));
            QTest::keyClick(field, Qt::Key_Return);
        }
    } else {
        QFAIL("unknown widget kind");
    }
    QTRY_COMPARE(fixture->writes(kPort, 1, quint8(registerId)), QList<QByteArray>{bytes});
    QCOMPARE(fixture->allWrites(kPort).size(), 1);
}

void TestTalvexBooster::feedbackModeSurvivesTheReadBack_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("external feedback") << 2;
    QTest::newRow("digital external feedback") << 3;
    QTest::newRow("constant current") << 0;
}

void TestTalvexBooster::feedbackModeSurvivesTheReadBack()
{
    QFETCH(int, mode);
    QVERIFY(connectBooster());
    auto* chooser = widgetNamed<ComboBox>(view(), "operatingModeChooser");
    QTRY_COMPARE(chooser->currentIndex(), 1);
    PluginFixture::pick(chooser, mode);
    QTRY_COMPARE(fixture->writes(kPort, 1, 0x31).size(), 1);
    // The next polls read the register back: the chosen mode stays.
    fixture->clearFrames();
    const QByteArray before = fixture->simDevice(kPort, 1)->registerValue(0x31);
    QTest::qWait(1500);
    QCOMPARE(before, QByteArray(1, char(mode)) + '\0');
    QCOMPARE(chooser->currentIndex(), mode);
    // A change on the device shows: only the low two bits count (0x05 is constant power).
    fixture->simDevice(kPort, 1)->setRegister(0x31, hexBytes("0500"));
    QTRY_COMPARE(chooser->currentIndex(), 1);
}

void TestTalvexBooster::emissionFollowsTheInterlock()
{
    QVERIFY(connectBooster());
    MainView* v = view();
    auto* remote = qobject_cast<RemoteControl*>(v->remoteControlWidget());
    QVERIFY(remote);
    fixture->clearFrames();

    // Refused while the interlock waits for its reset: written as 2, the lamp stays off.
    emit remote->emissionChangedByRC(true);
    QTRY_COMPARE(fixture->writes(kPort, 1, 0x30), QList<QByteArray>{hexBytes("02")});
    QTest::qWait(300);
    QVERIFY(!remote->getEmission());
    QTest::mouseClick(widgetNamed<Button>(v, "interlockResetButton"), Qt::LeftButton);
    QTRY_COMPARE(fixture->writes(kPort, 1, 0x32), QList<QByteArray>{hexBytes("01")});
    QTRY_COMPARE(widgetNamed<Indicator>(v, "interlockIndicator")->color(), Indicator::Green);
    fixture->clearFrames();

    // A second panel, as another extension borrows it, follows the same state.
    std::unique_ptr<QWidget> second(fixture->extension(kPort, 1)->extRemoteControl());
    auto* secondRemote = qobject_cast<RemoteControl*>(second.get());
    QVERIFY(secondRemote);
    emit remote->emissionChangedByRC(true);
    QTRY_COMPARE(fixture->writes(kPort, 1, 0x30), QList<QByteArray>{hexBytes("02")});
    QTRY_VERIFY(remote->getEmission());
    QTRY_VERIFY(secondRemote->getEmission());

    emit secondRemote->emissionChangedByRC(false);
    QTRY_COMPARE(fixture->writes(kPort, 1, 0x30), (QList<QByteArray>{hexBytes("02"), hexBytes("00")}));
    QTRY_VERIFY(!remote->getEmission());
}

void TestTalvexBooster::ethernetPageIsHiddenAndInert()
{
    QVERIFY(connectBooster());
    MainView* v = view();
    QVERIFY(!v->getSettingsPageAccess(1));
    fixture->clearFrames();
    // Even a confirmed entry in the hidden page writes nothing.
    QVERIFY(QMetaObject::invokeMethod(v, "ethernetSystemIpChanged", Q_ARG(uchar, 10), Q_ARG(uchar, 0),
                                      Q_ARG(uchar, 0), Q_ARG(uchar, 1)));
    QVERIFY(QMetaObject::invokeMethod(v, "ethernetSystemPortChanged", Q_ARG(ushort, 5000)));
    // The status reset (safe mode) writes nothing either and hides its button.
    QVERIFY(QMetaObject::invokeMethod(fixture->extension(kPort, 1), "resetClicked"));
    QTest::qWait(500);
    QVERIFY(fixture->allWrites(kPort).isEmpty());
}

void TestTalvexBooster::systemInfoOptionIsKept()
{
    QVERIFY(connectBooster());
    // Off by default; the View page's box turns it on and the extension keeps it.
    QVERIFY(widgetNamed<QWidget>(view(), "systemInfoPanel")->isHidden());
    widgetNamed<QCheckBox>(view(), "systemInfoViewBox")->setChecked(true);
    QVERIFY(!widgetNamed<QWidget>(view(), "systemInfoPanel")->isHidden());
    QVERIFY(fixture->disconnectAll());
    fixture.reset();

    QVERIFY(connectBooster());
    QVERIFY(!widgetNamed<QWidget>(view(), "systemInfoPanel")->isHidden());
    QVERIFY(widgetNamed<QCheckBox>(view(), "systemInfoViewBox")->isChecked());
}

QTEST_MAIN(TestTalvexBooster)
#include "tst_talvexbooster.moc"
