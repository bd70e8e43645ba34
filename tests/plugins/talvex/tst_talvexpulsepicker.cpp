// The Talvex pulse picker with its pulse stretcher end to end: the built plug-in against the
// simulated module on its own (address 1) and under a simulated main laser (address 4 of the
// laser's bus). Set values, steps, profiles and the stretcher reset reach the module as exact
// register writes; status bits, error codes and the module's values reach the view.
#include "button.h"
#include "comboslider.h"
#include "devicedata.h"
#include "dhdataitem.h"
#include "dhextension.h"
#include "indicator.h"
#include "kvhandler.h"
#include "lineeditnumber.h"
#include "mainview.h"
#include "marvomainwindow.h"
#include "pluginfixture.h"
#include "remotecontrol.h"
#include "simdevice.h"

#include <QCheckBox>
#include <QLabel>
#include <QtTest>

#include <memory>

namespace {

// The port names under which the fixture registers its simulated buses: alone, the picker sits at
// address 1 of kPort; under the laser, at kUnderLaserAddress of kLaserPort.
const QString kPort = QStringLiteral("PulsePicker");
const QString kLaserPort = QStringLiteral("Laser");
constexpr quint8 kUnderLaserAddress = 4;

// The float is encoded with the plug-in's own KVHandler at offset 0, so the expected register
// bytes match the module's encoding without being spelled out here.
QByteArray floatBytes(float value)
{
    QByteArray bytes;
    KVHandler::SetFloat32(bytes, value, 0);
    return bytes;
}

// A missing label yields "<no name>" instead of a null dereference, so a failed comparison names
// the label that was not found.
QString labelText(QWidget* view, const char* name)
{
    QLabel* label = widgetNamed<QLabel>(view, name);
    return label ? label->text() : QStringLiteral("<no %1>").arg(QLatin1String(name));
}

} // namespace

// Each case builds its own fixture through connectAlone or connectUnderLaser; init clears the
// settings before every case, and cleanup drops the fixture after reading its connection warnings.
class TestTalvexPulsePicker : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void aloneRecognisedAndShowsTheModule();
    void setValueAndCommandsBecomeExactWrites_data();
    void setValueAndCommandsBecomeExactWrites();
    void stepWritesClampsAndAppliesLater_data();
    void stepWritesClampsAndAppliesLater();
    void profileRecallReadsBackTheActiveSetPoints();
    void stepSizeIsUsedAndKept();
    void invalidProfileLocksTheStretcherControls();
    void statusBitsAndErrorCodesReachTheStatusColumn();
    void underMainLaserUsesItsPanelAndOnlyItsOwnSelection();

private:
    bool connectAlone();
    bool connectUnderLaser();
    bool waitReady(const QString& port, quint8 address);
    // view() always addresses kPort at address 1; the case under the laser looks up its view
    // itself.
    MainView* view() const { return fixture->view(kPort, 1); }

    // The fixture is owned per case and reset in cleanup. In stepSizeIsUsedAndKept it is also
    // reset mid-case, which ends one session before the next begins.
    std::unique_ptr<PluginFixture> fixture;
};

// isolateSettings runs once before all cases and clearSettings before each, so a kept value such
// as the D3 step survives only within one case.
void TestTalvexPulsePicker::initTestCase()
{
    PluginFixture::isolateSettings();
}

void TestTalvexPulsePicker::init()
{
    PluginFixture::clearSettings();
}

void TestTalvexPulsePicker::cleanup()
{
    // The warnings are read before the fixture is destroyed, since they come from it. The check
    // follows the reset, so a failing case still tears the fixture down. A case that never
    // connected leaves fixture null and gives an empty list.
    const QStringList warnings = fixture ? fixture->connectionWarnings() : QStringList();
    fixture.reset();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

bool TestTalvexPulsePicker::waitReady(const QString& port, quint8 address)
{
    // The extension is polled until it exists, reports ready and has an enabled main control; on
    // early polls it may not exist yet, hence the null checks.
    return QTest::qWaitFor([&] {
        DHExtension* ext = fixture->extension(port, address);
        return ext && ext->extIsReady() && ext->extMainControl && ext->extMainControl->isEnabled();
    }, HALVIO_TEST_WAIT_MS);
}

bool TestTalvexPulsePicker::connectAlone()
{
    // The fixture loads the built plug-in file named at build time and serves it one simulated bus
    // described by the JSON file.
    fixture = std::make_unique<PluginFixture>(QStringLiteral(TALVEX_PLUGIN_FILE));
    if (!fixture->addSimulatedBus(kPort, QStringLiteral("talvex-pulsepicker.json")) || !fixture->connectAll()
        || !waitReady(kPort, 1))
        return false;
    // The start-up read of the active set points becomes the set values (four writes); the
    // cases start after it.
    return QTest::qWaitFor([&] { return fixture->writes(kPort, 1, 0xBA).size() == 1; }, HALVIO_TEST_WAIT_MS);
}

bool TestTalvexPulsePicker::connectUnderLaser()
{
    fixture = std::make_unique<PluginFixture>(QStringLiteral(TALVEX_PLUGIN_FILE));
    // Both the laser at address 1 and the picker at address 4 must be ready, since the picker's
    // view and data item are looked up by that address afterwards.
    return fixture->addSimulatedBus(kLaserPort, QStringLiteral("talvex-laser-pp.json")) && fixture->connectAll()
        && waitReady(kLaserPort, 1) && waitReady(kLaserPort, kUnderLaserAddress);
}

void TestTalvexPulsePicker::aloneRecognisedAndShowsTheModule()
{
    QVERIFY(connectAlone());
    DeviceData* item = fixture->deviceItem(kPort, 1);
    DHExtension* ext = item->extensionGetPri();
    // The class names show that the plug-in chose its pulse-picker extension, and below its view,
    // for this device.
    QCOMPARE(ext->metaObject()->className(), "OmbralPPExt");
    QVERIFY(!item->getIconH16().isNull());
    // An empty message list means no start-up read failed; otherwise the joined messages become
    // the failure text.
    QVERIFY2(ext->extGetMessages().isEmpty(), qPrintable(ext->extGetMessages().join(QLatin1Char('\n'))));
    // The start-up took over the active set points 10.0, -5.0, 0, 0.
    QTRY_COMPARE(fixture->writes(kPort, 1, 0xB7), QList<QByteArray>{floatBytes(10.0f)});
    QTRY_COMPARE(fixture->writes(kPort, 1, 0xB8), QList<QByteArray>{floatBytes(-5.0f)});

    MainView* v = view();
    QCOMPARE(v->metaObject()->className(), "OmbralPPView");
    QCOMPARE(v->headerLabel()->text(), QStringLiteral("1"));
    // Alone on its bus the picker gets no remote-control panel; under a laser it gets the laser's
    // panel instead.
    QVERIFY(!v->remoteControlWidget());
    QTRY_COMPARE(widgetNamed<ComboSlider>(v, "D2Slider")->value(), 10.0);
    QTRY_COMPARE(widgetNamed<ComboSlider>(v, "D3Slider")->value(), -5.0);
    QTRY_COMPARE(labelText(v, "D2ActualValue"), QStringLiteral("10.0"));
    QTRY_COMPARE(labelText(v, "D3ActualValue"), QStringLiteral("-5.0"));
    QTRY_COMPARE(labelText(v, "psFirmwareValue"), QStringLiteral("PS 1.02"));
    QTRY_COMPARE(widgetNamed<Indicator>(v, "readyIndicator")->color(), Indicator::Color(0xFF95D400u));
    QVERIFY(!widgetNamed<Indicator>(v, "readyIndicator")->isBlinking());
    // The module reports its divider steps: only the divider scale is offered.
    ComboSlider* rate = widgetNamed<ComboSlider>(v, "repRateSlider");
    QVERIFY(!widgetNamed<QWidget>(v, "repRateBlock")->isHidden());
    // With scale 1 selected and scale 0 hidden, entries are dividers, and the value 1.0 read back
    // is the current divider.
    QCOMPARE(rate->scaleIndex(), 1);
    QVERIFY(!rate->isScaleVisible(0));
    QTRY_COMPARE(rate->value(), 1.0);
    // D4 and WL stay hidden.
    QVERIFY(widgetNamed<QWidget>(v, "D4Row")->isHidden());
    QVERIFY(widgetNamed<QWidget>(v, "WLRow")->isHidden());
}

void TestTalvexPulsePicker::setValueAndCommandsBecomeExactWrites_data()
{
    QTest::addColumn<QString>("widget");
    QTest::addColumn<double>("value"); // a slider entry; NaN: a click
    QTest::addColumn<int>("registerId");
    QTest::addColumn<QByteArray>("bytes");

    // NaN marks rows whose widget is a button; the body enters values only into ComboSliders, so
    // NaN is never entered.
    const double click = qQNaN();
    // Entering a set value writes only its own register; no apply command 0xBB follows, which the
    // single-write count in the body checks.
    QTest::newRow("D2 set value, not applied") << "D2Slider" << 12.5 << 0xB7 << floatBytes(12.5f);
    QTest::newRow("D3 set value") << "D3Slider" << -99.9 << 0xB8 << floatBytes(-99.9f);
    // The divider is written to 0x32 as two bytes, low byte first: 8 becomes 08 00.
    QTest::newRow("divider 8") << "repRateSlider" << 8.0 << 0x32 << hexBytes("0800");
    QTest::newRow("set all") << "setAllButton" << click << 0xBB << hexBytes("01");
    QTest::newRow("save user 2") << "saveUser2Button" << click << 0xBE << hexBytes("02");
    QTest::newRow("stretcher reset") << "stretcherResetButton" << click << 0x3A << hexBytes("01");
}

void TestTalvexPulsePicker::setValueAndCommandsBecomeExactWrites()
{
    QFETCH(QString, widget);
    QFETCH(double, value);
    QFETCH(int, registerId);
    QFETCH(QByteArray, bytes);

    QVERIFY(connectAlone());
    // Start-up frames are dropped so that only the writes caused by this row are counted.
    fixture->clearFrames();
    QWidget* target = view()->findChild<QWidget*>(widget);
    QVERIFY2(target, qPrintable(widget));
    if (auto* slider = qobject_cast<ComboSlider*>(target))
        PluginFixture::enterValue(slider, value);
    else
        QTest::mouseClick(target, Qt::LeftButton);
    QTRY_COMPARE(fixture->writes(kPort, 1, quint8(registerId)), QList<QByteArray>{bytes});
    // 400 ms is longer than the roughly 250 ms after which a step's apply command follows, so a
    // delayed 0xBB or any other extra write would show in the count below.
    QTest::qWait(400);
    QCOMPARE(fixture->allWrites(kPort).size(), 1);
}

void TestTalvexPulsePicker::stepWritesClampsAndAppliesLater_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<double>("start");
    QTest::addColumn<float>("expected");
    // Steps use the default step 0.1: 10.0 goes to 10.1 or 9.9, and 99.95 + 0.1 = 100.05 is
    // clamped to 100, as the mirror case is clamped to -100.
    QTest::newRow("up from 10") << "D2Up" << 10.0 << 10.1f;
    QTest::newRow("down from 10") << "D2Down" << 10.0 << 9.9f;
    QTest::newRow("up from 99.95 clamps at 100") << "D2Up" << 99.95 << 100.0f;
    QTest::newRow("down from -99.95 clamps at -100") << "D2Down" << -99.95 << -100.0f;
}

void TestTalvexPulsePicker::stepWritesClampsAndAppliesLater()
{
    QFETCH(QString, button);
    QFETCH(double, start);
    QFETCH(float, expected);

    QVERIFY(connectAlone());
    MainView* v = view();
    ComboSlider* slider = widgetNamed<ComboSlider>(v, "D2Slider");
    PluginFixture::enterValue(slider, start);
    // Two 0xB7 writes means the start-up one plus the entered start value. Only then are frames
    // cleared, so the press's write is the only one left.
    QTRY_COMPARE(fixture->writes(kPort, 1, 0xB7).size(), 2);
    fixture->clearFrames();

    QElapsedTimer clock;
    clock.start();
    // Only a press is sent, since the step is taken on the press; the release comes after the
    // delayed apply command has been checked.
    QTest::mousePress(widgetNamed<Button>(v, button.toLatin1().constData()), Qt::LeftButton);
    QTRY_COMPARE(fixture->writes(kPort, 1, 0xB7), QList<QByteArray>{floatBytes(expected)});
    // The slider follows; the apply command comes about 250 ms after the press.
    QCOMPARE(float(slider->value()), qRound(expected * 10) / 10.0f);
    // This is checked right after the step write, before the delay has run. The next QTRY waits
    // for the command, and the clock must show at least 200 ms.
    QVERIFY(fixture->writes(kPort, 1, 0xBB).isEmpty());
    QTRY_COMPARE(fixture->writes(kPort, 1, 0xBB), QList<QByteArray>{hexBytes("01")});
    QVERIFY2(clock.elapsed() >= 200, qPrintable(QString::number(clock.elapsed())));
    QTest::mouseRelease(widgetNamed<Button>(v, button.toLatin1().constData()), Qt::LeftButton);
}

void TestTalvexPulsePicker::profileRecallReadsBackTheActiveSetPoints()
{
    QVERIFY(connectAlone());
    MainView* v = view();
    fixture->clearFrames();
    QTest::mouseClick(widgetNamed<Button>(v, "recallFactory1Button"), Qt::LeftButton);
    // The recall, then (after the read-back of 0x3D-0x3F, 0xB0) the active set points written
    // back as the set values: 20.0, 1.5, 0, 0.
    QTRY_COMPARE(fixture->writes(kPort, 1, 0xBA).size(), 1);
    const QStringList all = fixture->allWrites(kPort);
    // Five writes: the recall to 0xBD plus the four set values written back.
    QCOMPARE(all.size(), 5);
    // allWrites gives frames as "address:register=bytes" in lowercase hex, and the recall comes
    // first.
    QCOMPARE(all.first(), QStringLiteral("1:bd=01"));
    QCOMPARE(fixture->writes(kPort, 1, 0xB7), QList<QByteArray>{floatBytes(20.0f)});
    QCOMPARE(fixture->writes(kPort, 1, 0xB8), QList<QByteArray>{floatBytes(1.5f)});
    QCOMPARE(fixture->writes(kPort, 1, 0xB9), QList<QByteArray>{floatBytes(0.0f)});
    QTRY_COMPARE(widgetNamed<ComboSlider>(v, "D2Slider")->value(), 20.0);
    QTRY_COMPARE(widgetNamed<ComboSlider>(v, "D3Slider")->value(), 1.5);
    QTRY_COMPARE(labelText(v, "D2ActualValue"), QStringLiteral("20.0"));

    // A user profile works alike; the next step starts from the recalled value.
    fixture->clearFrames();
    QTest::mouseClick(widgetNamed<Button>(v, "recallUser1Button"), Qt::LeftButton);
    // The recall of user profile 1 goes to 0xBF with 01, and the read-back gives D2 the value 2.5.
    QTRY_COMPARE(fixture->writes(kPort, 1, 0xB7), QList<QByteArray>{floatBytes(2.5f)});
    QCOMPARE(fixture->writes(kPort, 1, 0xBF), QList<QByteArray>{hexBytes("01")});
    // Waiting for 0xBA lets the write-back finish before the step, so the step starts from 2.5 and
    // writes 2.5 + 0.1 = 2.6.
    QTRY_COMPARE(fixture->writes(kPort, 1, 0xBA).size(), 1);
    fixture->clearFrames();
    QTest::mousePress(widgetNamed<Button>(v, "D2Up"), Qt::LeftButton);
    QTRY_COMPARE(fixture->writes(kPort, 1, 0xB7), QList<QByteArray>{floatBytes(2.6f)});
}

void TestTalvexPulsePicker::stepSizeIsUsedAndKept()
{
    QVERIFY(connectAlone());
    // The step field starts at 0.1 because init cleared the settings.
    auto* step = widgetNamed<LineEditNumber>(view(), "D3Step");
    QCOMPARE(step->text(), QStringLiteral("0.1"));
    step->clear();
    QTest::keyClicks(step, QStringLiteral("2.5"));
    fixture->clearFrames();
    // The step field writes nothing; the next step uses it.
    QTest::qWait(300);
    // The 300 ms give any delayed write time to appear, and none may.
    QVERIFY(fixture->allWrites(kPort).isEmpty());
    QTest::mousePress(widgetNamed<Button>(view(), "D3Down"), Qt::LeftButton);
    // D3 was -5.0 after start-up; stepping down by 2.5 gives -7.5.
    QTRY_COMPARE(fixture->writes(kPort, 1, 0xB8), QList<QByteArray>{floatBytes(-7.5f)});
    QTest::mouseRelease(widgetNamed<Button>(view(), "D3Down"), Qt::LeftButton);
    // The session ends and the fixture is dropped, but the settings stay, so the next connectAlone
    // reads the kept step.
    QVERIFY(fixture->disconnectAll());
    fixture.reset();

    // The next session starts with the kept step.
    QVERIFY(connectAlone());
    QCOMPARE(widgetNamed<LineEditNumber>(view(), "D3Step")->text(), QStringLiteral("2.5"));
}

void TestTalvexPulsePicker::invalidProfileLocksTheStretcherControls()
{
    QVERIFY(connectAlone());
    MainView* v = view();
    auto* block = widgetNamed<QWidget>(v, "invalidProfileBlock");
    QVERIFY(block->isHidden());
    QTest::mouseClick(widgetNamed<Button>(v, "recallFactory3Button"), Qt::LeftButton);
    // The module sets status bit 7.
    QTRY_VERIFY(!block->isHidden());
    // The listed set-point and profile controls must be disabled while the block shows, and the
    // reset and repetition-rate controls must stay usable.
    const char* const locked[] = {"D2Row", "D3Row", "setAllButton", "recallFactory1Button", "recallFactory3Button",
                                  "recallUser2Button", "saveUser3Button"};
    for (const char* name : locked)
        QVERIFY2(!widgetNamed<QWidget>(v, name)->isEnabled(), name);
    QVERIFY(widgetNamed<QWidget>(v, "stretcherResetButton")->isEnabled());
    QVERIFY(widgetNamed<QWidget>(v, "repRateBlock")->isEnabled());
    QVERIFY(widgetNamed<QWidget>(v, "repRateSlider")->isEnabled());

    // OK restores the previous profile: the lock goes, and the set points are read back.
    fixture->clearFrames();
    QTest::mouseClick(widgetNamed<Button>(v, "invalidProfileOkButton"), Qt::LeftButton);
    // OK writes 01 to 0x75. After it the block hides, the listed controls come back, and the set
    // points are written back once more, seen as one new 0xB7 write.
    QTRY_COMPARE(fixture->writes(kPort, 1, 0x75), QList<QByteArray>{hexBytes("01")});
    QTRY_VERIFY(block->isHidden());
    for (const char* name : locked)
        QVERIFY2(widgetNamed<QWidget>(v, name)->isEnabled(), name);
    QTRY_COMPARE(fixture->writes(kPort, 1, 0xB7).size(), 1);
}

void TestTalvexPulsePicker::statusBitsAndErrorCodesReachTheStatusColumn()
{
    QVERIFY(connectAlone());
    MainView* v = view();
    SimDevice* sim = fixture->simDevice(kPort, 1);

    // Stretcher error (bit 11) and one interlock bit (2): orange at once, red 250 ms later.
    Indicator* errorLamp = widgetNamed<Indicator>(v, "errorIndicator");
    // The register is read low byte first: 0x04 sets bit 2, and 0x08 in the second byte sets bit
    // 11.
    sim->setRegister(0x66, hexBytes("04080000"));
    QTRY_COMPARE(errorLamp->color(), Indicator::Color(0xFFF58B2Eu));
    QElapsedTimer orange;
    orange.start();
    // The clock starts once orange is seen, so red must not follow at once; at least 150 ms must
    // pass.
    QTRY_COMPARE(errorLamp->color(), Indicator::Color(0xFFFF0000u));
    QVERIFY2(orange.elapsed() >= 150, qPrintable(QString::number(orange.elapsed())));
    QCOMPARE(labelText(v, "statusText"), QStringLiteral("Interlock: Off in module"));
    // Not ready: orange blinking.
    QCOMPARE(widgetNamed<Indicator>(v, "readyIndicator")->color(), Indicator::Color(0xFFF58B2Eu));
    QVERIFY(widgetNamed<Indicator>(v, "readyIndicator")->isBlinking());

    // The stretcher reset clears the error.
    QTest::mouseClick(widgetNamed<Button>(v, "stretcherResetButton"), Qt::LeftButton);
    QTRY_COMPARE(widgetNamed<Indicator>(v, "errorIndicator")->color(), Indicator::Color(0xFF555555u));

    // Both interlock bits: no interlock text. An error code is shown whole.
    sim->setRegister(0x66, hexBytes("0C020000"));
    QTRY_COMPARE(labelText(v, "statusText"), QString());
    // Read low byte first, 2A 01 is 0x012A, that is 298, the number expected in the text.
    sim->setRegister(0x67, hexBytes("2A01"));
    QTRY_COMPARE(labelText(v, "statusText"), QStringLiteral("Error code 298."));
    QTRY_COMPARE(widgetNamed<Indicator>(v, "statusIndicator")->color(), Indicator::Color(0xFFFF0000u));
    // A zero code clears both the text and the status lamp's error colour.
    sim->setRegister(0x67, hexBytes("0000"));
    QTRY_COMPARE(labelText(v, "statusText"), QString());
    QTRY_COMPARE(widgetNamed<Indicator>(v, "statusIndicator")->color(), Indicator::Color(0xFF95D400u));
}

void TestTalvexPulsePicker::underMainLaserUsesItsPanelAndOnlyItsOwnSelection()
{
    QVERIFY(connectUnderLaser());
    DeviceData* laser = fixture->deviceItem(kLaserPort, 1);
    DeviceData* picker = fixture->deviceItem(kLaserPort, kUnderLaserAddress);
    // The picker hangs under the laser in the selector chain, which is what gives it the laser's
    // panel.
    QCOMPARE(picker->dhParent(SelectorChain), static_cast<DHDataItem*>(laser));
    DHExtension* ext = picker->extensionGetPri();
    QCOMPARE(ext->metaObject()->className(), "OmbralPPExt");
    MainView* v = fixture->view(kLaserPort, kUnderLaserAddress);
    QVERIFY(v);
    // Under a main laser no repetition-rate scale is offered.
    QVERIFY(widgetNamed<QWidget>(v, "repRateBlock")->isHidden());

    // The laser's emission panel: its button switches the laser's emission register.
    auto* remote = qobject_cast<RemoteControl*>(v->remoteControlWidget());
    QVERIFY(remote);
    fixture->clearFrames();
    // The signal is emitted as the panel's own button would emit it, and it must lead to exactly
    // one write of 0x30 at the laser's address 1.
    emit remote->emissionChangedByRC(true);
    QTRY_COMPARE(fixture->writes(kLaserPort, 1, 0x30).size(), 1);

    // Selecting the laser shows the laser's view, not the pulse picker's; selecting the pulse
    // picker shows its own.
    fixture->mainWindow()->show();
    // The main window is shown first, because widgets of a hidden window never report isVisible.
    fixture->selectItem(laser);
    QTRY_VERIFY(laser->extensionGetPri()->extMainControl->isVisible());
    QVERIFY(!ext->extMainControl->isVisible());
    fixture->selectItem(picker);
    QTRY_VERIFY(ext->extMainControl->isVisible());
    QVERIFY(!laser->extensionGetPri()->extMainControl->isVisible());
}

QTEST_MAIN(TestTalvexPulsePicker)
#include "tst_talvexpulsepicker.moc"
