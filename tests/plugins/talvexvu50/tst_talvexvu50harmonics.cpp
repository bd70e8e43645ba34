/*
 * Exercises the Harmonics part of TalvexVU50View on its own, with no bus behind it: each case
 * builds a view, feeds it reports through its slots as the extension would, and checks labels,
 * chart records and the signals the view sends back. Fixture turns the requests the view makes of
 * the extension into an ordered list of event strings, and onModal injects reports while a modal
 * wait window runs its own event loop. Because a guarded change blocks inside that loop, every
 * onModal must be armed before the pick or invoke that opens the window. Tick sets the wait
 * windows' tick length, so a 20-tick window ends after about 200 ms.
 */
#include "talvexvu50view.h"
#include "viewdriver.h"

#include "button.h"
#include "combobox.h"
#include "comboslider.h"
#include "progressticker.h"

#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineSeries>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTabWidget>
#include <QValueAxis>
#include <QtTest>

// The "Harmonics" tab of the VU-50 panel, its crystal run times and its guarded wavelength and
// crystal-spot changes. Wait windows tick every 10 ms; the extension's reports are made from
// inside the waits, as they arrive in the running panel.
class TestTalvexVU50Harmonics : public QObject
{
    Q_OBJECT

private slots:
    void startValues();
    void wavelengthReport_data();
    void wavelengthReport();
    void modulePresence_data();
    void modulePresence();
    void ovenCountDecidesRows_data();
    void ovenCountDecidesRows();
    void readingsAndOvenRequests();
    void crystalGroupAndShutterLabel();
    void runTimesAndTheAllSpotsTable();
    void crystalMovingReports();
    void wavelengthWithoutEmissionOrShutter();
    void wavelengthWaitsForEmissionOff();
    void wavelengthGivesUpWhenEmissionStaysOn();
    void twoPositionShutterAsksForOn();
    void perWavelengthShutter();
    void crystalChangeSwitchesEmissionBackOnAfterStop();
    void crystalWaitTimedOutLeavesEmissionOff();
    void crystalChangeWithoutMove();
    void harmonicsChartTick();
};

namespace {

// Wait-window tick length in milliseconds, also used as the unit for the short qWait pauses inside
// modal actions.
const int Tick = 10;

// Every signal of the panel, by name, in emission order.
class SignalLog : public QObject
{
public:
    explicit SignalLog(TalvexVU50View& view)
    {
        // Starting at methodOffset takes only the signals TalvexVU50View declares itself, not
        // inherited ones such as QObject::destroyed.
        const QMetaObject* meta = view.metaObject();
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.methodType() != QMetaMethod::Signal)
                continue;
            // The "2" prefix is the code Qt's SIGNAL() macro puts before a signature, which this
            // QSignalSpy constructor expects.
            auto* spy = new QSignalSpy(&view, ("2" + method.methodSignature()).constData());
            m_spies.append(spy);
        }
    }
    // The log owns its spies, so they stop recording when it goes out of scope.
    ~SignalLog() override { qDeleteAll(m_spies); }
    // Sum of every signal seen since construction; a total of 0 shows that a report from the
    // extension was not echoed back as a request.
    int total() const
    {
        int n = 0;
        for (QSignalSpy* spy : m_spies)
            n += spy->count();
        return n;
    }

private:
    QList<QSignalSpy*> m_spies;
};

// Runs an action once the given window is the active modal one (polled every 5 ms, for 10 s).
void onModal(QWidget* window, std::function<void()> action)
{
    // The timer has no parent and removes itself with deleteLater, either once the window is found
    // or after the 10 s deadline; in the latter case the action never runs and nothing is
    // reported.
    auto* timer = new QTimer();
    timer->setInterval(5);
    const QDeadlineTimer deadline(10000);
    QObject::connect(timer, &QTimer::timeout, [timer, window, deadline, action]() {
        // Checking visibility as well keeps the action from running against a window that is still
        // closing.
        if (QApplication::activeModalWidget() == window && window->isVisible()) {
            // Stopping before the action matters because actions such as the one in
            // twoPositionShutterAsksForOn call QTest::qWait, which would otherwise let this timer
            // fire again and run the action a second time.
            timer->stop();
            timer->deleteLater();
            action();
        } else if (deadline.hasExpired()) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

// The user picks an item of a selector.
void pick(ComboBox* combo, int index)
{
    // The signal is emitted by hand so that the view's reaction comes from the same signal a
    // user's choice would send.
    combo->setCurrentIndex(index);
    emit combo->currentIndexChanged(index);
}

struct Fixture
{
    Fixture()
    {
        // Short ticks keep the guarded waits brief; the chart timer is stopped so no sampling runs
        // during the nested event loops.
        view.setWaitTickInterval(Tick);
        view.chartSampleTimer().stop();
        combo = part<ComboBox>(view, "wavelengthCombo");
        // The view is the context object of each connection, so the lambdas are dropped with it;
        // events keeps the requests in the order the view sent them.
        QObject::connect(&view, &TalvexVU50View::setEmissionState, &view,
                         [this](bool on) { events << (on ? QStringLiteral("emission on") : QStringLiteral("emission off")); });
        QObject::connect(&view, &TalvexVU50View::signalWavelengthChanged, &view,
                         [this](HarmonicsWavelength w) { events << QStringLiteral("wavelength %1").arg(int(w)); });
        QObject::connect(&view, &TalvexVU50View::signalNewCrystalSpotSelected, &view,
                         [this](uchar spot) { events << QStringLiteral("spot %1").arg(int(spot)); });
    }

    TalvexVU50View view;
    ComboBox* combo = nullptr;
    QStringList events;
};

} // namespace

// A fresh view before any report: the confirmed item is the OFF entry at index 0, and shutter type
// and position read -1 until the extension reports them.
void TestTalvexVU50Harmonics::startValues()
{
    TalvexVU50View view;
    QCOMPARE(view.confirmedWavelengthItem(), view.wavelengthItem(HarmonicsWavelengthOff));
    QCOMPARE(view.confirmedWavelengthItem(), 0);
    QVERIFY(!view.crystalMoving());
    QCOMPARE(int(view.shutterType()), -1);
    QCOMPARE(int(view.shutterPosition()), -1);
    QCOMPARE(part<QLabel>(view, "shutterPositionLabel")->text(), QStringLiteral("Unknown"));
    QCOMPARE(part<ComboBox>(view, "wavelengthCombo")->currentText(), QStringLiteral("OFF"));
    QCOMPARE(part<QLabel>(view, "crystalRuntimeLabel")->text(), QStringLiteral("???"));
    QCOMPARE(view.ovenTemperatureAxis()->min(), -100.0);
    QCOMPARE(view.harmonicsOutputPowerAxis()->titleText(), QStringLiteral("Output power (W)"));
}

void TestTalvexVU50Harmonics::wavelengthReport_data()
{
    // The five flags follow the wavelength numbers 0 to 4 (OFF, IR, Green, UV, DUV), as the "uv
    // not offered" row shows by clearing index 3.
    QTest::addColumn<QList<bool>>("supported");
    QTest::addColumn<int>("wavelength");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("name");
    const QList<bool> all{true, true, true, true, true};
    QTest::newRow("green") << all << 2 << "Green" << "Green output power";
    QTest::newRow("ir") << all << 1 << "IR" << "Infrared output power";
    QTest::newRow("duv") << all << 4 << "DUV" << "Deep Ultra-violet output power";
    // A reported wavelength that is not offered, hidden or out of range leaves the selector on OFF
    // and the generic "Output power" captions.
    QTest::newRow("uv not offered") << QList<bool>{false, true, true, false, false} << 3 << "OFF" << "Output power";
    QTest::newRow("off hidden") << QList<bool>{false, true, true, true, true} << 0 << "OFF" << "Output power";
    QTest::newRow("invalid") << all << -1 << "OFF" << "Output power";
}

void TestTalvexVU50Harmonics::wavelengthReport()
{
    QFETCH(QList<bool>, supported);
    QFETCH(int, wavelength);
    QFETCH(QString, shown);
    QFETCH(QString, name);
    TalvexVU50View view;
    view.chartSampleTimer().stop();
    view.slotSetWavelengthsSupported(supported[0], supported[1], supported[2], supported[3], supported[4]);
    // One sample is taken first so that the check at the end can show the wavelength report
    // cleared the output power record.
    view.sampleCharts();
    QVERIFY(!view.outputPowerRecord().points.isEmpty());
    SignalLog log(view);
    // A report is a slot call and must not make the view emit anything.
    view.slotSetHarmonicsWavelength(static_cast<HarmonicsWavelength>(wavelength));
    QCOMPARE(log.total(), 0);
    auto* combo = part<ComboBox>(view, "wavelengthCombo");
    QCOMPARE(combo->currentText(), shown);
    // The reported wavelength becomes the confirmed one, so a later refused change can fall back
    // to it.
    QCOMPARE(view.confirmedWavelengthItem(), combo->currentIndex());
    QCOMPARE(view.outputPowerSeries()->name(), name);
    // Both axes and the series share the name, with " (W)" added to the axis titles.
    QCOMPARE(view.outputPowerAxis()->titleText(), name + QStringLiteral(" (W)"));
    QCOMPARE(view.harmonicsOutputPowerAxis()->titleText(), name + QStringLiteral(" (W)"));
    QCOMPARE(part<QWidget>(view, "measurementRow3")->findChildren<QLabel*>().first()->text(), name + QLatin1Char(':'));
    QCOMPARE(part<QWidget>(view, "measurementRow3")->findChildren<QLabel*>().last()->text(), QStringLiteral("-"));
    QVERIFY(view.outputPowerRecord().points.isEmpty());
}

void TestTalvexVU50Harmonics::modulePresence_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<int>("moduleType");
    QTest::addColumn<bool>("secondOven");
    QTest::addColumn<QString>("caption");
    // Module type 0x93 also shows the second oven's diagnostics rows, 0x90 does not; with the
    // module absent, the caption falls back to the plain output power text.
    QTest::newRow("0x90") << true << 0x90 << false << "Harmonics output power:";
    QTest::newRow("0x93") << true << 0x93 << true << "Harmonics output power:";
    QTest::newRow("absent") << false << 0 << false << "Output power:";
}

void TestTalvexVU50Harmonics::modulePresence()
{
    QFETCH(bool, present);
    QFETCH(int, moduleType);
    QFETCH(bool, secondOven);
    QFETCH(QString, caption);
    TalvexVU50View view;
    view.chartSampleTimer().stop();
    // The sample gives each chart one point, so the checks can tell a cleared record from one that
    // was kept.
    view.sampleCharts();
    QSignalSpy harmonicsRows(&view.harmonicsDiagnosticsVisibility, &DiagnosticsTableVisibilitySignal::signalSetVisible);
    view.slotHarmonicsModulePresent(present, ushort(moduleType));
    QCOMPARE(view.controlTabWidget()->isTabVisible(4), present);
    QCOMPARE(view.harmonicsDiagnosticsVisibility.isVisible(), present);
    // The harmonics diagnostics visibility signal fires exactly once per presence report.
    QCOMPARE(harmonicsRows.count(), 1);
    QCOMPARE(view.secondOvenDiagnosticsVisibility.isVisible(), secondOven);
    QCOMPARE(part<QWidget>(view, "measurementRow3")->findChildren<QLabel*>().first()->text(), caption);
    // The series name is the caption without its trailing colon, for example "Harmonics output
    // power".
    QCOMPARE(view.outputPowerSeries()->name(), caption.chopped(1));
    // The main chart's peak monitor line is cleared on a module report, while the harmonics
    // chart's single point stays.
    QVERIFY(view.peakMonitorRecord().points.isEmpty());
    // The harmonics chart keeps its lines.
    QCOMPARE(view.harmonicsPeakPowerRecord().points.size(), 1);
}

void TestTalvexVU50Harmonics::ovenCountDecidesRows_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("none") << 0;
    QTest::newRow("one") << 1;
    QTest::newRow("two") << 2;
}

// Zero ovens hide the first oven's row and slider; fewer than two also hide the second oven and
// the whole crystal spot group, and the chart records' visibility follows the same count.
void TestTalvexVU50Harmonics::ovenCountDecidesRows()
{
    QFETCH(int, count);
    TalvexVU50View view;
    view.slotSetOvenCount(count);
    QCOMPARE(view.ovenCount(), count);
    for (const char* name : {"oven1TemperatureRow", "oven1SetpointSlider"})
        QCOMPARE(part<QWidget>(view, name)->isHidden(), count < 1);
    for (const char* name : {"oven2TemperatureRow", "oven2SetpointSlider", "crystalSpotHeading", "showAllSpotsButton",
                             "crystalRuntimeRow", "crystalSpotSlider"})
        QCOMPARE(part<QWidget>(view, name)->isHidden(), count < 2);
    QCOMPARE(view.oven1TemperatureRecord().visible, count >= 1);
    QCOMPARE(view.oven2TemperatureRecord().visible, count >= 2);
    QCOMPARE(view.oven2TemperatureRecord().series->isVisible(), count >= 2);
}

void TestTalvexVU50Harmonics::readingsAndOvenRequests()
{
    TalvexVU50View view;
    SignalLog log(view);
    // 180.456 is shown with one decimal as 180.5°C.
    view.slotSetOvenTempActual(1, 180.456);
    QCOMPARE(part<QLabel>(view, "oven1TemperatureLabel")->text(), QStringLiteral("180.5°C"));
    // Oven number 3 is outside the one-or-two range and changes neither label.
    view.slotSetOvenTempActual(3, 20.0);
    QCOMPARE(part<QLabel>(view, "oven1TemperatureLabel")->text(), QStringLiteral("180.5°C"));
    QCOMPARE(part<QLabel>(view, "oven2TemperatureLabel")->text(), QStringLiteral("???"));
    view.slotSetHumidityMonitor(37);
    QCOMPARE(part<QLabel>(view, "humidityLabel")->text(), QStringLiteral("37%"));
    view.slotSetOutputPower(2.0);
    QCOMPARE(part<QWidget>(view, "measurementRow3")->findChildren<QLabel*>().last()->text(), QStringLiteral("2.0 W"));
    QCOMPARE(view.outputPowerSample(), 2.0);
    view.slotSetHumidityStatusIndicator(0xFFFF0000u, true);
    QCOMPARE(part<Indicator>(view, "humidityIndicator")->color(), Indicator::Color(0xFFFF0000u));
    QVERIFY(part<Indicator>(view, "humidityIndicator")->isBlinking());
    view.slotSetOvenTempSetpointRange(2, 20.0, 200.0);
    view.slotSetOvenTempSetpoint(2, 150.0);
    QCOMPARE(part<ComboSlider>(view, "oven2SetpointSlider")->value(), 150.0);
    view.slotSetOvenMode(true);
    auto* mode = part<ComboBox>(view, "ovenModeCombo");
    QCOMPARE(mode->currentText(), QStringLiteral("Enabled"));
    // None of the reports above, setpoints and mode included, emitted a signal.
    QCOMPARE(log.total(), 0);

    QSignalSpy ovenMode(&view, &TalvexVU50View::signalOvenModeChanged);
    QSignalSpy setpoint(&view, &TalvexVU50View::signalOvenTempSetpointChanged);
    // Picking index 0 of the mode selector is a user choice and sends
    // signalOvenModeChanged(false).
    pick(mode, 0);
    QCOMPARE(ovenMode.count(), 1);
    QCOMPARE(ovenMode.at(0).at(0).toBool(), false);
    // A slider change sends the oven number first (1) and the new setpoint second (45.5).
    emit part<ComboSlider>(view, "oven1SetpointSlider")->valueChanged(45.5);
    QCOMPARE(setpoint.count(), 1);
    QCOMPARE(setpoint.at(0).at(0).toInt(), 1);
    QCOMPARE(setpoint.at(0).at(1).toDouble(), 45.5);
}

void TestTalvexVU50Harmonics::crystalGroupAndShutterLabel()
{
    TalvexVU50View view;
    view.slotSetCrystalPositionVisibilityAndRange(false, 0, 0);
    for (const char* name : {"crystalSpotHeading", "showAllSpotsRow", "crystalRuntimeRow", "crystalSpotSlider"})
        QVERIFY(part<QWidget>(view, name)->isHidden());
    view.slotSetCrystalPositionVisibilityAndRange(true, 1, 6);
    for (const char* name : {"crystalSpotHeading", "showAllSpotsRow", "crystalRuntimeRow", "crystalSpotSlider"})
        QVERIFY(!part<QWidget>(view, name)->isHidden());

    const QStringList names{"OFF", "IR", "Green", "UV", "DUV"};
    for (int position = 0; position < 5; ++position) {
        // Positions 0 to 4 show the same names as the wavelengths, in the same order.
        view.slotHarmonicsSetShutterPosition(static_cast<HarmonicsShutterPosition>(position));
        QCOMPARE(part<QLabel>(view, "shutterPositionLabel")->text(), names.at(position));
    }
    // HarmonicsShutterOn has no name of its own here: the label reads "Unknown" while the stored
    // position is 99.
    view.slotHarmonicsSetShutterPosition(HarmonicsShutterOn);
    QCOMPARE(part<QLabel>(view, "shutterPositionLabel")->text(), QStringLiteral("Unknown"));
    QCOMPARE(int(view.shutterPosition()), 99);
}

void TestTalvexVU50Harmonics::runTimesAndTheAllSpotsTable()
{
    TalvexVU50View view;
    auto* button = part<Button>(view, "showAllSpotsButton");
    // Before any crystal information arrives, the button opens no table.
    button->click();
    QVERIFY(!view.findChild<QDialog*>(QStringLiteral("allSpotsDialog")));

    // Spot 2 has run 7199 s of a 72000 s limit; the label truncates to whole hours, giving "1
    // hours of 20".
    view.slotSetCrystalInformation(2, 7199, 7200 * 10, CrystalSpotRuntimes{{1, 3599}, {2, 7199}, {3, 0}});
    QCOMPARE(part<QLabel>(view, "crystalRuntimeLabel")->text(), QStringLiteral("1 hours of 20"));
    QCOMPARE(view.currentCrystalSpot(), 2);
    QCOMPARE(part<ComboSlider>(view, "crystalSpotSlider")->value(), 2.0);
    quint64 hours = 0;
    quint64 minutes = 0;
    // splitSeconds truncates: 3599 s gives 0 hours and 59 minutes, and the remaining 59 s are
    // dropped.
    TalvexVU50View::splitSeconds(3599, hours, minutes);
    QCOMPARE(hours, 0u);
    QCOMPARE(minutes, 59u);

    button->click();
    auto* table = view.findChild<QDialog*>(QStringLiteral("allSpotsDialog"));
    QVERIFY(table);
    QVERIFY(table->isModal());
    auto* grid = qobject_cast<QGridLayout*>(table->layout());
    // One heading row plus one row for each of the three spots gives four rows.
    QCOMPARE(grid->rowCount(), 4);
    auto text = [grid](int row, int column) {
        return qobject_cast<QLabel*>(grid->itemAtPosition(row, column)->widget())->text();
    };
    QCOMPARE(text(0, 1), QStringLiteral("Current runtime"));
    QCOMPARE(text(1, 0), QStringLiteral("1"));
    QCOMPARE(text(1, 1), QStringLiteral("0 hours 59 minutes"));
    QCOMPARE(text(2, 1), QStringLiteral("1 hours 59 minutes"));
    // Column 2 of spot 3's row reads 20 hours 0 minutes, which equals the 72000 s given above.
    QCOMPARE(text(3, 2), QStringLiteral("20 hours 0 minutes"));
    table->close();
    // Each press builds a new table; the closed one stays, hidden.
    button->click();
    QCOMPARE(view.findChildren<QDialog*>(QStringLiteral("allSpotsDialog")).size(), 2);
    QVERIFY(table->isHidden());
}

void TestTalvexVU50Harmonics::crystalMovingReports()
{
    TalvexVU50View view;
    // The close request is sent only when a report of moving turns into a report of not moving;
    // repeated or initial false reports send nothing.
    QSignalSpy close(&view, &TalvexVU50View::signalCloseCrystalSpotWarningWindow);
    view.slotSetCrystalMovingStatus(false);
    QCOMPARE(close.count(), 0);
    view.slotSetCrystalMovingStatus(true);
    view.slotSetCrystalMovingStatus(true);
    QCOMPARE(close.count(), 0);
    view.slotSetCrystalMovingStatus(false);
    QCOMPARE(close.count(), 1);
    view.slotSetCrystalMovingStatus(false);
    QCOMPARE(close.count(), 1);
}

void TestTalvexVU50Harmonics::wavelengthWithoutEmissionOrShutter()
{
    // With no shutter and emission off, nothing guards the change: the request goes out at once
    // and no window opens.
    Fixture f;
    f.view.slotHarmonicsSetShutterType(HarmonicsShutterNone);
    pick(f.combo, 2);
    QCOMPARE(f.events, QStringList{"wavelength 2"});
    QCOMPARE(f.combo->currentText(), QStringLiteral("Green"));
    // The selector shows the pick, but the confirmed item stays 0 until the extension reports the
    // new wavelength.
    QCOMPARE(f.view.confirmedWavelengthItem(), 0);
    QVERIFY(!QApplication::activeModalWidget());
}

void TestTalvexVU50Harmonics::wavelengthWaitsForEmissionOff()
{
    Fixture f;
    f.view.setEmission(true);
    // Armed before the pick, since the pick blocks inside the wait window's event loop until the
    // wait ends.
    onModal(&f.view.emissionWaitWindow(), [&] {
        f.events << QStringLiteral("window");
        f.view.setEmission(false); // the extension's report
    });
    pick(f.combo, 3);
    // The order is: request emission off, wait in the window until the report arrives, then
    // request the wavelength.
    QCOMPARE(f.events, (QStringList{"emission off", "window", "wavelength 3"}));
    QVERIFY(!f.view.emissionOn());
}

void TestTalvexVU50Harmonics::wavelengthGivesUpWhenEmissionStaysOn()
{
    Fixture f;
    // IR is reported first so it is the confirmed item the selector returns to after the failed
    // wait.
    f.view.slotSetHarmonicsWavelength(HarmonicsWavelengthIR);
    f.view.setEmission(true);
    // Tick signals are counted on the emission wait window itself, independently of the view's own
    // signals.
    QSignalSpy ticks(&f.view.emissionWaitWindow(), &WaitWindow::sigTickChecker);
    pick(f.combo, 2);
    // The 20 s window elapsed 19 ticks after it opened.
    QCOMPARE(ticks.count(), 19);
    QCOMPARE(f.view.emissionWaitWindow().ticker()->maximum(), 20);
    // Only the emission-off request went out; the wavelength was never requested.
    QCOMPARE(f.events, QStringList{"emission off"});
    QCOMPARE(f.combo->currentText(), QStringLiteral("IR"));
}

void TestTalvexVU50Harmonics::twoPositionShutterAsksForOn()
{
    Fixture f;
    // Type 1 is the two-position shutter; the report of Off makes a change away from OFF wait for
    // the shutter.
    f.view.slotHarmonicsSetShutterType(HarmonicsShutterType1);
    f.view.slotHarmonicsSetShutterPosition(HarmonicsShutterOff);
    QString asked;
    bool openAfterTwo = false;
    onModal(&f.view.harmonicsShutterWaitWindow(), [&] {
        asked = f.view.harmonicsShutterWaitWindow().messageLabel()->text();
        // A Green report is not the position awaited, so the window is expected to stay open over
        // the next five ticks.
        f.view.slotHarmonicsSetShutterPosition(HarmonicsShutterGreen);
        QTest::qWait(5 * Tick);
        openAfterTwo = f.view.harmonicsShutterWaitWindow().isVisible();
        // The UV report matches the required position 3 and ends the wait, after which the
        // wavelength is requested.
        f.view.slotHarmonicsSetShutterPosition(HarmonicsShutterUV);
    });
    pick(f.combo, 2);
    QCOMPARE(asked, QStringLiteral("Please move the shutter to ON to continue."));
    QVERIFY(openAfterTwo);
    QCOMPARE(f.view.harmonicsShutterWaitWindow().ticker()->maximum(), 60);
    QCOMPARE(int(f.view.requiredShutterPosition()), 3);
    QCOMPARE(f.events, QStringList{"wavelength 2"});

    // Back to "OFF" needs the shutter closed; nobody closes it, so the choice is undone.
    f.events.clear();
    // Green is confirmed so the refused change to OFF has a value to fall back to.
    f.view.slotSetHarmonicsWavelength(HarmonicsWavelengthGreen);
    onModal(&f.view.harmonicsShutterWaitWindow(),
            [&] { asked = f.view.harmonicsShutterWaitWindow().messageLabel()->text(); });
    // No report arrives, so the 60-tick shutter wait runs out.
    pick(f.combo, 0);
    QCOMPARE(asked, QStringLiteral("Please move the shutter to OFF to continue."));
    QVERIFY(f.events.isEmpty());
    QCOMPARE(f.combo->currentText(), QStringLiteral("Green"));
}

void TestTalvexVU50Harmonics::perWavelengthShutter()
{
    Fixture f;
    // Type 2 waits for a shutter position that depends on the wavelength chosen.
    f.view.slotHarmonicsSetShutterType(HarmonicsShutterType2);
    f.view.slotHarmonicsSetShutterPosition(HarmonicsShutterGreen);
    QString asked;
    onModal(&f.view.harmonicsShutterWaitWindow(), [&] {
        asked = f.view.harmonicsShutterWaitWindow().messageLabel()->text();
        // Cancelling the window ends the wait without any request to the extension.
        clickButton(&f.view.harmonicsShutterWaitWindow(), QStringLiteral("Cancel"));
    });
    pick(f.combo, 0);
    QCOMPARE(asked, QStringLiteral("Please move the shutter to OFF to continue."));
    QVERIFY(f.events.isEmpty());
    f.view.harmonicsShutterWaitWindow().ticker()->stopTicker();

    // With the shutter already there no window opens.
    f.view.slotHarmonicsSetShutterPosition(HarmonicsShutterOff);
    f.view.slotSetHarmonicsWavelength(HarmonicsWavelengthGreen);
    pick(f.combo, 0);
    QCOMPARE(f.events, QStringList{"wavelength 0"});
}

void TestTalvexVU50Harmonics::crystalChangeSwitchesEmissionBackOnAfterStop()
{
    Fixture f;
    // Spot 2 is current, so moving to spot 5 is a real change that needs emission off first.
    f.view.slotSetCrystalInformation(2, 0, 0, CrystalSpotRuntimes());
    f.view.setEmission(true);
    int crystalSeconds = 0;
    onModal(&f.view.emissionWaitWindow(), [&] {
        f.events << QStringLiteral("emission window");
        f.view.setEmission(false);
    });
    onModal(&f.view.crystalWarningWindow(), [&] {
        f.events << QStringLiteral("crystal window");
        crystalSeconds = f.view.crystalWarningWindow().ticker()->maximum();
        // While the crystal is reported moving, the window stays open and the view sends nothing.
        f.view.slotSetCrystalMovingStatus(true);
        QTest::qWait(3 * Tick);
        QCOMPARE(f.events.last(), QStringLiteral("crystal window")); // nothing while it moves
        // The end-of-move report closes the crystal window; the view then switches emission back
        // on.
        f.view.slotSetCrystalMovingStatus(false);
    });
    // The slot takes the slider's double, and 5.0 becomes spot 5 in the signal.
    QMetaObject::invokeMethod(&f.view, "crystalSpotChanged", Q_ARG(double, 5.0));
    QCOMPARE(f.events,
             (QStringList{"emission off", "emission window", "spot 5", "crystal window", "emission on"}));
    QCOMPARE(crystalSeconds, 60);
    // A completed move shows no notice that emission stays off.
    QVERIFY(!f.view.findChild<QMessageBox*>(QStringLiteral("emissionStaysOffBox")));
}

void TestTalvexVU50Harmonics::crystalWaitTimedOutLeavesEmissionOff()
{
    Fixture f;
    f.view.slotSetCrystalInformation(2, 0, 0, CrystalSpotRuntimes());
    f.view.setEmission(true);
    onModal(&f.view.emissionWaitWindow(), [&] { f.view.setEmission(false); });
    QSignalSpy ticks(&f.view.crystalWarningWindow(), &WaitWindow::sigTickChecker);
    // No moving report arrives here, so the crystal wait ends on its own after the counted ticks.
    QMetaObject::invokeMethod(&f.view, "crystalSpotChanged", Q_ARG(double, 3.0));
    QCOMPARE(ticks.count(), 19);
    // Emission is not switched back on after the wait ran out; a notice box says so instead.
    QCOMPARE(f.events, (QStringList{"emission off", "spot 3"}));
    auto* notice = f.view.findChild<QMessageBox*>(QStringLiteral("emissionStaysOffBox"));
    QVERIFY(notice);
    QVERIFY(notice->text().contains(QStringLiteral("Emission stays off")));
    notice->close();

    // Cancel ends the same way.
    f.events.clear();
    f.view.setEmission(true);
    onModal(&f.view.emissionWaitWindow(), [&] { f.view.setEmission(false); });
    onModal(&f.view.crystalWarningWindow(),
            [&] { clickButton(&f.view.crystalWarningWindow(), QStringLiteral("Cancel")); });
    QMetaObject::invokeMethod(&f.view, "crystalSpotChanged", Q_ARG(double, 4.0));
    QCOMPARE(f.events, (QStringList{"emission off", "spot 4"}));
    f.view.crystalWarningWindow().ticker()->stopTicker();
}

void TestTalvexVU50Harmonics::crystalChangeWithoutMove()
{
    Fixture f;
    f.view.slotSetCrystalInformation(4, 0, 0, CrystalSpotRuntimes());
    // Choosing the spot already current skips both waits and only requests the spot.
    QMetaObject::invokeMethod(&f.view, "crystalSpotChanged", Q_ARG(double, 4.0));
    QCOMPARE(f.events, QStringList{"spot 4"});

    // Emission that never goes off: the slider goes back and nothing else is sent.
    f.events.clear();
    f.view.setEmission(true);
    auto* slider = part<ComboSlider>(f.view, "crystalSpotSlider");
    // The slider is moved as a user would move it, so the test can check that a failed emission
    // wait puts it back.
    slider->setValue(7);
    QMetaObject::invokeMethod(&f.view, "crystalSpotChanged", Q_ARG(double, 7.0));
    // Emission never goes off, so only the emission-off request is sent; the spot is not requested
    // and the slider returns to 4.
    QCOMPARE(f.events, QStringList{"emission off"});
    QCOMPARE(slider->value(), 4.0);
    // The view still believes emission is on, because no report said otherwise.
    QVERIFY(f.view.emissionOn());
}

void TestTalvexVU50Harmonics::harmonicsChartTick()
{
    TalvexVU50View view;
    view.chartSampleTimer().stop();
    view.slotSetOvenCount(1);
    // The second oven's reading is given while only one oven is counted, so it is not sampled.
    view.slotSetOvenTempActual(1, 180.4);
    view.slotSetOvenTempActual(2, 120.6);
    view.setPeakOutputPower(3.0);
    view.sampleCharts();
    // With only oven 1 at 180.4, the temperature axis spans 175 to 185; a peak power of 3.0 gives
    // an axis maximum of 8.
    QCOMPARE(view.ovenTemperatureAxis()->min(), 175.0);
    QCOMPARE(view.ovenTemperatureAxis()->max(), 185.0);
    QVERIFY(view.oven2TemperatureRecord().points.isEmpty());
    QCOMPARE(view.harmonicsPeakPowerAxis()->max(), 8.0);
    view.slotSetOvenCount(2);
    view.sampleCharts();
    // Once oven 2 at 120.6 is counted, the axis minimum drops to 115 and the second oven's record
    // gets its first point.
    QCOMPARE(view.ovenTemperatureAxis()->min(), 115.0);
    QCOMPARE(view.oven2TemperatureRecord().points.size(), 1);

    // The reset clears the harmonics chart's records only; the main chart's peak monitor keeps the
    // two points from the two samples.
    emit part<Button>(view, "resetHarmonicsGraphButton")->pressed();
    QVERIFY(view.oven1TemperatureRecord().points.isEmpty());
    QVERIFY(view.harmonicsPeakPowerRecord().points.isEmpty());
    QCOMPARE(view.peakMonitorRecord().points.size(), 2);
}

QTEST_MAIN(TestTalvexVU50Harmonics)
#include "tst_talvexvu50harmonics.moc"
