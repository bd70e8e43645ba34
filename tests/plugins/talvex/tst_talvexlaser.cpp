// The Talvex main laser end to end: the built plug-in, loaded by the extension catalogue, runs
// against the product's simulated device set (main board 1, booster 2, front panel 3, pulse
// picker 4). What the view does reaches the simulator as exact register writes; what the
// simulated device reports reaches the view, and nothing goes back.
#include "button.h"
#include "combobox.h"
#include "comboslider.h"
#include "devicedata.h"
#include "devicehandlerdata.h"
#include "dhdataitem.h"
#include "dhextension.h"
#include "dhextsynchronizer.h"
#include "dhsettings.h"
#include "dropdown.h"
#include "extensionscollection.h"
#include "marvomainwindow.h"
#include "indicator.h"
#include "lineeditnumber.h"
#include "mainview.h"
#include "pluginfixture.h"
#include "remotecontrol.h"
#include "runningclock.h"
#include "selector.h"
#include "simbus.h"
#include "simdevice.h"
#include "stackwidget.h"

#include <QCheckBox>
#include <QLabel>
#include <QtTest>

#include <memory>

namespace {

const QString kPort = QStringLiteral("Talvex");



QString labelText(QWidget* view, const char* name)
{
    QLabel* label = widgetNamed<QLabel>(view, name);
    return label ? label->text() : QStringLiteral("<no %1>").arg(QLatin1String(name));
}

} // namespace

class TestTalvexLaser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void recognisedRehungAndReady();
    void viewShowsTheDevice();
    void viewActionsBecomeExactWrites_data();
    void viewActionsBecomeExactWrites();
    void dividerScaleWritesTheDivider();
    void externPageOpensOnceShown();
    void emissionButtonFollowsTheDevice();
    void emissionRequestsAgainstReportedStates_data();
    void emissionRequestsAgainstReportedStates();
    void clockButtonWritesTheComputerClock();
    void safeModeResetWritesAndExplains();
    void interlockResetAndErrorCodesReachTheStatusColumn();
    void deviceChangesReachTheViewWithoutEcho();
    void twoLasersShareOneSynchroniser();
    void viewOptionSurvivesAReconnect();
    void wiringGuardCatchesAMisspelledName();

private:
    // A connected fixture with one simulated main laser (or as many as given).
    bool connectLasers(int count = 1);
    MainView* view(int laser = 0) const;

    std::unique_ptr<PluginFixture> fixture;
};

void TestTalvexLaser::initTestCase()
{
    PluginFixture::isolateSettings();
}

void TestTalvexLaser::init()
{
    PluginFixture::clearSettings();
}

void TestTalvexLaser::cleanup()
{
    // The view is wired by signature text while the fixture connects: every case checks that
    // no connection named a signal or slot that does not exist.
    const QStringList warnings = fixture ? fixture->connectionWarnings() : QStringList();
    fixture.reset();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

bool TestTalvexLaser::connectLasers(int count)
{
    fixture = std::make_unique<PluginFixture>(QStringLiteral(TALVEX_PLUGIN_FILE));
    for (int i = 0; i < count; ++i) {
        if (!fixture->addSimulatedBus(i == 0 ? kPort : kPort + QString::number(i + 1), QStringLiteral("talvex.json")))
            return false;
    }
    if (!fixture->connectAll())
        return false;
    // Ready, with the view built and enabled.
    for (int i = 0; i < count; ++i) {
        const QString port = i == 0 ? kPort : kPort + QString::number(i + 1);
        if (!QTest::qWaitFor([&] {
                DHExtension* ext = fixture->extension(port, 1);
                return ext && ext->extIsReady() && ext->extMainControl && ext->extMainControl->isEnabled();
            }, HALVIO_TEST_WAIT_MS))
            return false;
    }
    return true;
}

MainView* TestTalvexLaser::view(int laser) const
{
    return fixture->view(laser == 0 ? kPort : kPort + QString::number(laser + 1), 1);
}

void TestTalvexLaser::recognisedRehungAndReady()
{
    QVERIFY(connectLasers());
    DeviceData* board = fixture->deviceItem(kPort, 1);
    QVERIFY(board);
    DHExtension* ext = board->extensionGetPri();
    QVERIFY(ext);
    QCOMPARE(ext->metaObject()->className(), "TalvexExt");
    QVERIFY(ext->extIsReady());
    QVERIFY(fixture->appLogLines().contains(
        QStringLiteral("Setting DeviceExtension on Talvex address 1 name:Talvex Extension")));

    // Booster, front panel and pulse picker hang under the main laser in the selector.
    for (quint8 address : {2, 3, 4}) {
        DeviceData* item = fixture->deviceItem(kPort, address);
        QVERIFY(item);
        QCOMPARE(item->dhParent(SelectorChain), static_cast<DHDataItem*>(board));
    }
    // The board's icons come from the plug-in's resources.
    QVERIFY(!board->getIconH16().isNull());
    QCOMPARE(board->getIconH32().width(), 32);

    // The view sits hidden in the control panel until its item becomes current.
    MainView* v = view();
    QVERIFY(v);
    QVERIFY(!ext->extMainControl->isVisible());
    fixture->mainWindow()->show();
    fixture->selectItem(board);
    QTRY_VERIFY(ext->extMainControl->isVisible());
    QCOMPARE(v->headerLabel()->text(), QStringLiteral("1"));
    QVERIFY(qobject_cast<RemoteControl*>(v->remoteControlWidget()));
    // No failed start-up step was recorded.
    QVERIFY2(ext->extGetMessages().isEmpty(), qPrintable(ext->extGetMessages().join(QLatin1Char('\n'))));
}

void TestTalvexLaser::viewShowsTheDevice()
{
    QVERIFY(connectLasers());
    MainView* v = view();
    QVERIFY(v);
    // Values of the simulated set (plugins/talvex/sim/talvex.json).
    QTRY_COMPARE(labelText(v, "serialNumberValue"), QStringLiteral("SIM00001"));
    QTRY_COMPARE(labelText(v, "firmwareVersionValue"), QStringLiteral("3.00"));
    QTRY_COMPARE(labelText(v, "statusText"), QStringLiteral("Interlock: Waiting for reset<br>(Click to reset)"));
    QTRY_COMPARE(widgetNamed<Indicator>(v, "interlockIndicator")->color(), Indicator::Orange);
    QVERIFY(!widgetNamed<Button>(v, "interlockResetButton")->isHidden());
    QTRY_COMPARE(widgetNamed<Indicator>(v, "statusIndicator")->color(), Indicator::Green);
    QTRY_COMPARE(labelText(v, "runtimeValue"), QStringLiteral("1234 hours"));
    QTRY_COMPARE(labelText(v, "pumpTemperatureValue"), QStringLiteral("25.3 ") + QChar(0x00B0) + QStringLiteral("C"));
    QTRY_COMPARE(labelText(v, "pumpCurrentValue"), QStringLiteral("2.8 A"));
    QTRY_COMPARE(labelText(v, "powerMonitorValue"), QStringLiteral("1.5 W"));
    QTRY_COMPARE(labelText(v, "reflectionValue"), QStringLiteral("12 mW"));
    QTRY_COMPARE(labelText(v, "inputMonitorValue"), QStringLiteral("150 mW"));
    QTRY_COMPARE(labelText(v, "extFeedbackValue"), QStringLiteral("2.50 V"));
    QTRY_COMPARE(widgetNamed<Indicator>(v, "powerlockIndicator")->color(), Indicator::Green);
    QVERIFY(!widgetNamed<Button>(v, "safeModeResetButton")->isHidden());

    // Set points in percent, the output power computed from the booster's maximum (2000) and
    // rates (40 of 80 MHz): 50 % gives 10, halved.
    ComboSlider* power = widgetNamed<ComboSlider>(v, "powerSlider");
    QCOMPARE(power->unitIndex(), 1);
    QTRY_COMPARE(power->value(), 50.0);
    QTRY_COMPARE(widgetNamed<ComboBox>(v, "outputPowerChooser")->itemText(0), QStringLiteral("5.0 W"));
    QCOMPARE(widgetNamed<ComboBox>(v, "operatingModeChooser")->currentIndex(), 0);
    // Capability bits 0x1F: every operating mode, the Extern page's rows.
    for (int i = 0; i < 5; ++i)
        QVERIFY(widgetNamed<ComboBox>(v, "operatingModeChooser")->hasItemVisibility(i));
    // Divider 2 of 80 MHz; the pulse picker makes the repetition rate available.
    ComboSlider* rate = widgetNamed<ComboSlider>(v, "repRateSlider");
    QVERIFY(!rate->isHidden());
    QTRY_COMPARE(rate->value(), 40.0);
    QTRY_COMPARE(widgetNamed<ComboSlider>(v, "nimDelaySlider")->value(), 25.0);
    // The module's clock runs on from 12:30:00 on 13/12/2026: the view shows it as last read,
    // at some moment since the set was loaded.
    QTRY_COMPARE(widgetNamed<QWidget>(v, "dateField")->property("text").toString(), QStringLiteral("13/12/2026"));
    QTRY_VERIFY2(showsRunningClock(v, *fixture->simDevice(kPort, 1), QTime(12, 30)), qPrintable(shownTimeText(v)));
    // The user text is a register of low priority, read seldom.
    QTRY_COMPARE(widgetNamed<QWidget>(v, "userTextField")->property("text").toString(), QStringLiteral("TALVEX"));
}

void TestTalvexLaser::viewActionsBecomeExactWrites_data()
{
    QTest::addColumn<QString>("widget");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("registerId");
    QTest::addColumn<QByteArray>("bytes");

    // Slider entries (number field confirmed with Return) and chooser picks (value = index).
    QTest::newRow("power 12.34 %") << "powerSlider" << 12.34 << 1 << 0x37 << hexBytes("7b00");
    QTest::newRow("power 100 %") << "powerSlider" << 100.0 << 1 << 0x37 << hexBytes("e803");
    QTest::newRow("power 12.35 %") << "powerSlider" << 12.35 << 1 << 0x37 << hexBytes("7c00");
    QTest::newRow("power 0.05 %") << "powerSlider" << 0.05 << 1 << 0x37 << hexBytes("0100");
    QTest::newRow("current 7.25 %") << "currentSlider" << 7.25 << 1 << 0x38 << hexBytes("4900");
    QTest::newRow("NIM 100 ps") << "nimDelaySlider" << 100.0 << 1 << 0x39 << hexBytes("0c00");
    QTest::newRow("NIM 9200 ps") << "nimDelaySlider" << 9200.0 << 1 << 0x39 << hexBytes("ff03");
    QTest::newRow("rate 10 MHz") << "repRateSlider" << 10.0 << 1 << 0x34 << hexBytes("0800");
    QTest::newRow("mode constant current") << "operatingModeChooser" << 1.0 << 1 << 0x31 << hexBytes("0000");
    QTest::newRow("mode power modulation") << "operatingModeChooser" << 2.0 << 1 << 0x31 << hexBytes("0300");
    QTest::newRow("mode external powerlock") << "operatingModeChooser" << 4.0 << 1 << 0x31 << hexBytes("0400");
    QTest::newRow("watchdog on") << "watchdogChooser" << 1.0 << 1 << 0x36 << hexBytes("05");
    QTest::newRow("watchdog timeout 12") << "watchdogTimeout" << 12.9 << 1 << 0x36 << hexBytes("0c");
    // A time-out the byte cannot hold writes nothing (no bytes in the row).
    QTest::newRow("watchdog timeout 300 refused") << "watchdogTimeout" << 300.0 << 1 << 0x36 << QByteArray();
    QTest::newRow("watchdog timeout -2 refused") << "watchdogTimeout" << -2.0 << 1 << 0x36 << QByteArray();
    QTest::newRow("extern modulation on") << "externModulationChooser" << 1.0 << 2 << 0x31 << hexBytes("02");
    QTest::newRow("extern trigger on") << "externTriggerChooser" << 1.0 << 2 << 0x31 << hexBytes("04");
    QTest::newRow("powerlock interval") << "powerlockIntervalSlider" << 250.0 << 2 << 0xBF << hexBytes("fa00");
}

void TestTalvexLaser::viewActionsBecomeExactWrites()
{
    QFETCH(QString, widget);
    QFETCH(double, value);
    QFETCH(int, address);
    QFETCH(int, registerId);
    QFETCH(QByteArray, bytes);

    QVERIFY(connectLasers());
    MainView* v = view();
    QVERIFY(v);
    fixture->clearFrames();

    QWidget* target = v->findChild<QWidget*>(widget);
    QVERIFY2(target, qPrintable(widget));
    if (auto* slider = qobject_cast<ComboSlider*>(target)) {
        PluginFixture::enterValue(slider, value);
    } else if (auto* chooser = qobject_cast<ComboBox*>(target)) {
        PluginFixture::pick(chooser, int(value));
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
    QTRY_COMPARE(fixture->writes(kPort, quint8(address), quint8(registerId)), QList<QByteArray>{bytes});
    // That write and nothing else.
    QCOMPARE(fixture->allWrites(kPort).size(), 1);
}

void TestTalvexLaser::dividerScaleWritesTheDivider()
{
    QVERIFY(connectLasers());
    ComboSlider* rate = widgetNamed<ComboSlider>(view(), "repRateSlider");
    // The user switches the slider to its divider scale (the scale chooser comes first); the
    // stored divider shows, then an entry goes to the board as it is.
    PluginFixture::pick(rate->findChildren<ComboBox*>().first(), 1);
    QCOMPARE(rate->scaleIndex(), 1);
    QTRY_COMPARE(rate->value(), 2.0);
    fixture->clearFrames();
    PluginFixture::enterValue(rate, 16);
    QTRY_COMPARE(fixture->writes(kPort, 1, 0x34), QList<QByteArray>{hexBytes("1000")});
    QTRY_COMPARE(rate->value(), 16.0);
}

// The extension builds the view hidden and sets the Extern rows from the booster's capability
// bits (0x1F: all three) before the view is first shown. Shown, the user opens the page from the
// settings chooser and each of its controls writes its booster register.
void TestTalvexLaser::externPageOpensOnceShown()
{
    QVERIFY(connectLasers());
    MainView* v = view();
    QVERIFY(v);
    QVERIFY(!v->isVisible());
    fixture->selectItem(fixture->deviceItem(kPort, 1));
    fixture->mainWindow()->show();
    QVERIFY(QTest::qWaitForWindowExposed(fixture->mainWindow()));
    QTRY_VERIFY(v->isVisible());

    Selector* chooser = v->pageChooser();
    QTest::mouseClick(chooser, Qt::LeftButton);
    QTRY_VERIFY(chooser->dropDown()->isVisible());
    IconLabel* row = chooser->dropDown()->item(3);
    QVERIFY(row && row->isVisible());
    QTest::mouseClick(chooser->dropDown(), Qt::LeftButton, Qt::NoModifier,
                      row->mapTo(chooser->dropDown(), row->rect().center()));
    QTRY_COMPARE(v->pageStack()->currentIndex(), 3);

    auto* modulation = widgetNamed<ComboBox>(v, "externModulationChooser");
    auto* trigger = widgetNamed<ComboBox>(v, "externTriggerChooser");
    auto* interval = widgetNamed<ComboSlider>(v, "powerlockIntervalSlider");
    QVERIFY(modulation && trigger && interval);
    QVERIFY(modulation->isVisible() && trigger->isVisible() && interval->isVisible());
    fixture->clearFrames();
    PluginFixture::pick(modulation, 1);
    QTRY_COMPARE(fixture->writes(kPort, 2, 0x31), QList<QByteArray>{hexBytes("02")});
    // Both controls share the booster's setup byte, which the extension takes from its last
    // read: a person picks the second control long after the first write was read back.
    QTest::qWait(500);
    PluginFixture::pick(trigger, 1);
    QTRY_COMPARE(fixture->writes(kPort, 2, 0x31), (QList<QByteArray>{hexBytes("02"), hexBytes("06")}));
    PluginFixture::enterValue(interval, 250);
    QTRY_COMPARE(fixture->writes(kPort, 2, 0xBF), QList<QByteArray>{hexBytes("fa00")});
    QCOMPARE(fixture->allWrites(kPort).size(), 3);
}

void TestTalvexLaser::emissionButtonFollowsTheDevice()
{
    QVERIFY(connectLasers());
    MainView* v = view();
    auto* remote = qobject_cast<RemoteControl*>(v->remoteControlWidget());
    QVERIFY(remote);
    fixture->clearFrames();

    // While the interlock waits for its reset the board refuses emission (a reaction of the
    // simulated set): the request is written, the lamp stays off.
    emit remote->emissionChangedByRC(true);
    QTRY_COMPARE(fixture->writes(kPort, 1, 0x30), QList<QByteArray>{hexBytes("04")});
    QTest::qWait(300);
    QVERIFY(!remote->getEmission());
    QTest::mouseClick(widgetNamed<Button>(v, "interlockResetButton"), Qt::LeftButton);
    QTRY_COMPARE(widgetNamed<Indicator>(v, "interlockIndicator")->color(), Indicator::Green);
    fixture->clearFrames();

    // Off: 3 + one booster in the module list.
    emit remote->emissionChangedByRC(true);
    QTRY_COMPARE(fixture->writes(kPort, 1, 0x30), QList<QByteArray>{hexBytes("04")});
    // The simulated board reports it, its status bits follow, the button lamp follows.
    QTRY_VERIFY(remote->getEmission());
    QCOMPARE(fixture->simDevice(kPort, 1)->registerValue(0x66), hexBytes("01000000"));
    QCOMPARE(fixture->simDevice(kPort, 2)->registerValue(0x66), hexBytes("01000000"));

    emit remote->emissionChangedByRC(false);
    QTRY_COMPARE(fixture->writes(kPort, 1, 0x30), (QList<QByteArray>{hexBytes("04"), hexBytes("00")}));
    QTRY_VERIFY(!remote->getEmission());
    QCOMPARE(fixture->simDevice(kPort, 1)->registerValue(0x66), hexBytes("00000000"));
}

void TestTalvexLaser::emissionRequestsAgainstReportedStates_data()
{
    QTest::addColumn<QByteArray>("reported");
    QTest::addColumn<bool>("request");
    QTest::addColumn<QByteArray>("written");
    // One booster in the module list: on is 3 + 1. A request is the state asked for, whatever
    // the panel last saw; it never turns into its opposite.
    QTest::newRow("off, on asked") << hexBytes("00") << true << hexBytes("04");
    QTest::newRow("off, off asked") << hexBytes("00") << false << hexBytes("00");
    QTest::newRow("on, off asked") << hexBytes("04") << false << hexBytes("00");
    QTest::newRow("on, on asked") << hexBytes("04") << true << hexBytes("04");
}

void TestTalvexLaser::emissionRequestsAgainstReportedStates()
{
    QFETCH(QByteArray, reported);
    QFETCH(bool, request);
    QFETCH(QByteArray, written);
    QVERIFY(connectLasers());
    auto* remote = qobject_cast<RemoteControl*>(view()->remoteControlWidget());
    QVERIFY(remote);
    fixture->simDevice(kPort, 1)->setRegister(0x30, reported);
    QTRY_COMPARE(remote->getEmission(), reported != hexBytes("00"));
    fixture->clearFrames();

    emit remote->emissionChangedByRC(request);
    QTRY_COMPARE(fixture->writes(kPort, 1, 0x30), QList<QByteArray>{written});
}

void TestTalvexLaser::clockButtonWritesTheComputerClock()
{
    QVERIFY(connectLasers());
    MainView* v = view();
    fixture->clearFrames();
    const QDateTime before = QDateTime::currentDateTime();
    QTest::mouseClick(widgetNamed<Button>(v, "clockSetButton"), Qt::LeftButton);
    QTRY_COMPARE(fixture->writes(kPort, 1, 0x33).size(), 1);
    const QByteArray bytes = fixture->writes(kPort, 1, 0x33).first();
    QCOMPARE(bytes.size(), 6);
    const QDateTime written(QDate(2000 + quint8(bytes[5]), quint8(bytes[4]), quint8(bytes[3])),
                            QTime(quint8(bytes[2]), quint8(bytes[1]), quint8(bytes[0])));
    QVERIFY2(qAbs(written.secsTo(before)) <= 2, qPrintable(written.toString(Qt::ISODate)));
    // The device now holds the new time and the view shows it.
    QTRY_COMPARE(widgetNamed<QWidget>(v, "dateField")->property("text").toString(), written.toString(QStringLiteral("dd/MM/yyyy")));
}

void TestTalvexLaser::safeModeResetWritesAndExplains()
{
    QVERIFY(connectLasers());
    MainView* v = view();
    QTRY_VERIFY(!widgetNamed<Button>(v, "safeModeResetButton")->isHidden());
    fixture->clearFrames();
    // The reset goes to the extension first, then the modal message box explains it.
    QString shown;
    QTimer::singleShot(0, this, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
                shown = label->text();
            box->close();
        }
    });
    QTest::mouseClick(widgetNamed<Button>(v, "safeModeResetButton"), Qt::LeftButton);
    QCOMPARE(shown, QStringLiteral("Power cycle or emission on to complete reset operation."));
    QTRY_COMPARE(fixture->writes(kPort, 2, 0xB7), QList<QByteArray>{hexBytes("00")});
    // The booster reports no level reduction any more: the button goes.
    QTRY_VERIFY(widgetNamed<Button>(v, "safeModeResetButton")->isHidden());
}

void TestTalvexLaser::interlockResetAndErrorCodesReachTheStatusColumn()
{
    QVERIFY(connectLasers());
    MainView* v = view();
    QTRY_COMPARE(labelText(v, "statusText"), QStringLiteral("Interlock: Waiting for reset<br>(Click to reset)"));
    fixture->clearFrames();

    // The board closes its interlock on the reset (a reaction of the simulated set).
    QTest::mouseClick(widgetNamed<Button>(v, "interlockResetButton"), Qt::LeftButton);
    QTRY_COMPARE(fixture->writes(kPort, 1, 0x32), QList<QByteArray>{hexBytes("01")});
    QTRY_COMPARE(widgetNamed<Indicator>(v, "interlockIndicator")->color(), Indicator::Green);
    QTRY_COMPARE(labelText(v, "statusText"), QString());
    QVERIFY(widgetNamed<Button>(v, "interlockResetButton")->isHidden());

    // An error reported by the booster's address: split, red.
    SimDevice* board = fixture->simDevice(kPort, 1);
    board->setRegister(0x67, hexBytes("0502"));
    QTRY_COMPARE(labelText(v, "statusText"), QStringLiteral("Error on address 2\nError code 5"));
    QTRY_COMPARE(widgetNamed<Indicator>(v, "statusIndicator")->color(), Indicator::Red);
    // An interlock opening now keeps the error text on the status line.
    board->setRegister(0x32, hexBytes("0002"));
    QTRY_COMPARE(widgetNamed<Indicator>(v, "interlockIndicator")->color(), Indicator::Red);
    QCOMPARE(labelText(v, "statusText"), QStringLiteral("Error on address 2\nError code 5"));
    // Cleared error: the interlock text is held, so the line stays as it was.
    board->setRegister(0x67, hexBytes("0000"));
    QTRY_COMPARE(widgetNamed<Indicator>(v, "statusIndicator")->color(), Indicator::Green);
    QCOMPARE(labelText(v, "statusText"), QStringLiteral("Error on address 2\nError code 5"));
    // The board's own watchdog code.
    board->setRegister(0x67, hexBytes("0501"));
    QTRY_COMPARE(labelText(v, "statusText"), QStringLiteral("Watchdog timeout."));
}

void TestTalvexLaser::deviceChangesReachTheViewWithoutEcho()
{
    QVERIFY(connectLasers());
    MainView* v = view();
    fixture->clearFrames();

    SimDevice* board = fixture->simDevice(kPort, 1);
    board->setRegister(0x37, hexBytes("5802"));   // 60.0 %
    board->setRegister(0x39, hexBytes("0500"));   // 10 + 35 ps
    board->setRegister(0x34, hexBytes("0400"));   // divider 4 of 80 MHz
    board->setRegister(0x31, hexBytes("0000"));   // constant current
    board->setRegister(0x36, hexBytes("07"));     // watchdog 7 s
    board->setRegister(0x6C, QByteArray("Lab 3") + '\0');
    fixture->simDevice(kPort, 2)->setRegister(0xB7, hexBytes("00")); // no level reduction

    QTRY_COMPARE(widgetNamed<ComboSlider>(v, "powerSlider")->value(), 60.0);
    QTRY_COMPARE(widgetNamed<ComboSlider>(v, "nimDelaySlider")->value(), 45.0);
    QTRY_COMPARE(widgetNamed<ComboSlider>(v, "repRateSlider")->value(), 20.0);
    QTRY_COMPARE(widgetNamed<ComboBox>(v, "operatingModeChooser")->currentIndex(), 1);
    QVERIFY(widgetNamed<ComboSlider>(v, "powerSlider")->isHidden());
    QVERIFY(!widgetNamed<ComboSlider>(v, "currentSlider")->isHidden());
    QTRY_COMPARE(widgetNamed<ComboBox>(v, "watchdogChooser")->currentIndex(), 1);
    QTRY_COMPARE(widgetNamed<QWidget>(v, "watchdogTimeout")->property("text").toString(), QStringLiteral("7"));
    QTRY_COMPARE(widgetNamed<QWidget>(v, "userTextField")->property("text").toString(), QStringLiteral("Lab 3"));
    QTRY_VERIFY(widgetNamed<Button>(v, "safeModeResetButton")->isHidden());

    // Values at the edges: a one-byte divider; setup bits without an operating mode; a
    // divider of 0 (no rate); a clock value too short to hold a date.
    board->setRegister(0x34, hexBytes("08"));
    QTRY_COMPARE(widgetNamed<ComboSlider>(v, "repRateSlider")->value(), 10.0);
    board->setRegister(0x31, hexBytes("0500"));
    board->setRegister(0x33, hexBytes("0102"));
    board->setRegister(0x34, hexBytes("0000"));
    // Rate 0, shown at the lower end of the slider (80 MHz / largest divider 32).
    QTRY_COMPARE(widgetNamed<ComboSlider>(v, "repRateSlider")->value(), 2.5);
    QCOMPARE(widgetNamed<ComboBox>(v, "operatingModeChooser")->currentIndex(), 1);
    QCOMPARE(widgetNamed<QWidget>(v, "dateField")->property("text").toString(), QStringLiteral("13/12/2026"));

    // Several more polling rounds: the view sent nothing back.
    QTest::qWait(1200);
    QCOMPARE(fixture->allWrites(kPort), QStringList());
}

void TestTalvexLaser::twoLasersShareOneSynchroniser()
{
    QVERIFY(connectLasers(2));
    MainView* first = view(0);
    MainView* second = view(1);
    QVERIFY(first && second && first != second);

    // One synchroniser under the main-laser identifier serves both views.
    const QString id = fixture->extension(kPort, 1)->extGetExtensionId().extensionId(1);
    const QList<DHExtSynchronizer*> synchronizers = fixture->tree()->findChildren<DHExtSynchronizer*>();
    QCOMPARE(synchronizers.size(), 1);
    QCOMPARE(synchronizers.first()->name, id);

    // Defaults: powerlock panel and system info shown, every measurement row hidden.
    for (MainView* v : {first, second}) {
        QVERIFY(!widgetNamed<QWidget>(v, "systemInfoPanel")->isHidden());
        QVERIFY(!widgetNamed<QWidget>(v, "powerlockPanel")->isHidden());
        QVERIFY(widgetNamed<QWidget>(v, "measurementsPanel")->isHidden());
    }
    // A View-page choice in one view reaches the other.
    widgetNamed<QCheckBox>(first, "runtimeViewBox")->click();
    for (MainView* v : {first, second}) {
        QVERIFY(widgetNamed<QCheckBox>(v, "runtimeViewBox")->isChecked());
        QVERIFY(!widgetNamed<QWidget>(v, "runtimeRow")->isHidden());
        QVERIFY(!widgetNamed<QWidget>(v, "measurementsPanel")->isHidden());
    }
    widgetNamed<QCheckBox>(second, "systemInfoViewBox")->click();
    for (MainView* v : {first, second})
        QVERIFY(widgetNamed<QWidget>(v, "systemInfoPanel")->isHidden());
    // View options never reach the devices.
    QCOMPARE(fixture->allWrites(kPort), QStringList());
}

void TestTalvexLaser::viewOptionSurvivesAReconnect()
{
    QVERIFY(connectLasers());
    widgetNamed<QCheckBox>(view(), "pumpCurrentViewBox")->click();
    widgetNamed<QCheckBox>(view(), "systemInfoViewBox")->click();
    QVERIFY(fixture->disconnectAll());

    // Written at the disconnect under the synchroniser's group.
    const QString group = QStringLiteral("Synchronizers/") + fixture->collection()
                                                                 ->GetExtensionIds({MainboardDevice1Primary}, nullptr)
                                                                 .first()
                                                                 .extensionId(1);
    {
        DHSettings settings;
        QCOMPARE(settings.value(group + QStringLiteral("/pumpCurrentView")).toBool(), true);
        QCOMPARE(settings.value(group + QStringLiteral("/systemInfoView")).toBool(), false);
        QCOMPARE(settings.value(group + QStringLiteral("/runtimeView")).toBool(), false);
    }

    QVERIFY(fixture->connectAll());
    QTRY_VERIFY(fixture->extension(kPort, 1) && fixture->extension(kPort, 1)->extIsReady());
    MainView* v = view();
    QVERIFY(v);
    QVERIFY(widgetNamed<QCheckBox>(v, "pumpCurrentViewBox")->isChecked());
    QVERIFY(!widgetNamed<QWidget>(v, "pumpCurrentRow")->isHidden());
    QVERIFY(!widgetNamed<QCheckBox>(v, "systemInfoViewBox")->isChecked());
    QVERIFY(widgetNamed<QWidget>(v, "systemInfoPanel")->isHidden());

    // The extension's unit choices are written back as the view set them.
    fixture.reset();
    DHSettings settings;
    const QString extGroup = QStringLiteral("Extensions/") + group.mid(QStringLiteral("Synchronizers/").size());
    QCOMPARE(settings.value(extGroup + QStringLiteral("/currentIndex")).toInt(), 1);
    QCOMPARE(settings.value(extGroup + QStringLiteral("/powerIndex")).toInt(), 1);
    QCOMPARE(settings.value(extGroup + QStringLiteral("/outputPowerIndex")).toInt(), 0);
}

void TestTalvexLaser::wiringGuardCatchesAMisspelledName()
{
    // The guard the cases above rely on does see a connection that names nothing.
    QStringList warnings;
    {
        ConnectionWarningGuard local;
        QObject a, b;
        QVERIFY(!QObject::connect(&a, SIGNAL(noSuchSignal()), &b, SLOT(deleteLater())));
        QVERIFY(!QObject::connect(&a, SIGNAL(destroyed()), &b, SLOT(noSuchSlot())));
        warnings = local.warnings();
    }
    QCOMPARE(warnings.size(), 2);
    QVERIFY(warnings.at(0).contains(QLatin1String("No such signal")));
    QVERIFY(warnings.at(1).contains(QLatin1String("No such slot")));
}

QTEST_MAIN(TestTalvexLaser)
#include "tst_talvexlaser.moc"
