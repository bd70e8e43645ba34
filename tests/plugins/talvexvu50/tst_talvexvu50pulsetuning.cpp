/*
 * Drives the panel of the pulse-tuning tab on its own, with no extension or device behind it. Each
 * test builds a fresh view, drives it through its public setters and slots or by clicking children
 * found by object name, and reads back visibility, enabled state, texts, lamp colours, emitted
 * signals and chart records. Chart tests stop the view's sample timer and call sampleCharts()
 * themselves, so every tick happens exactly where the test puts it. Layout tests take the tab's
 * scroll area or a chart view out of its parent, size it, collect clipped buttons and texts, and
 * hand it back.
 */
#include "talvexvu50view.h"
#include "pagefit.h"
#include "viewdriver.h"

#include "button.h"
#include "comboslider.h"
#include "indicator.h"
#include "indicatorbutton.h"
#include "lineeditnumber.h"
#include "stretchersettingsbutton.h"
#include "stretchersettingsbuttonsgroup.h"

#include <QCheckBox>
#include <QLabel>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTabWidget>
#include <QLineSeries>
#include <QSignalSpy>
#include <QValueAxis>
#include <QtTest>

#include <cmath>

// The "Pulse tuning" tab and settings page of the VU-50 panel: dispersion rows, settings-slot
// buttons, autotune and peak hold, show options and the chart tick.
class TestTalvexVU50PulseTuning : public QObject
{
    Q_OBJECT

private slots:
    void rowsFollowAdvancedBoxSupportAndOption();
    void d5SupportDrivesRowLineAndDiagnostics();
    void rowsRelayTheUsersRequests();
    void descriptorsOfferSlotsWithPlainTextTips();
    void saveFactoryOnlyWhileUnlocked();
    void runningProcedureDecidesWhichButtonWorks();
    void autotuneStates_data();
    void autotuneStates();
    void peakHoldStates_data();
    void peakHoldStates();
    void stoppingAutotuneAsksFirst();
    void peakHoldAndRecallEmitAtOnce();
    void showOptionsDriveLinesAndReport();
    void chartTickSamplesAndScales();
    void chartTimerRunsFromConstruction();
    void tabFitsItsRoom_data();
    void tabFitsItsRoom();
    void chartTickLabelsWhole_data();
    void chartTickLabelsWhole();
};

namespace {

// Lamp colours as 32-bit ARGB values, all fully opaque. The state tables store them in uint
// columns and turn them back into Indicator::Color for comparison.
const Indicator::Color Grey = 0xFF555555u;
const Indicator::Color Green = 0xFF95D400u;
const Indicator::Color Red = 0xFFFF0000u;
const Indicator::Color Orange = 0xFFF58B2Eu;

// Looks up one dispersion row widget of the view by its object name.
QWidget* row(TalvexVU50View& view, const char* name)
{
    return part<QWidget>(view, name);
}

// The texts of chart's scene that do not show whole, settled as a user sees them.
QStringList cutChartTexts(const QtCharts::QChartView* chart)
{
    PageFit::settle();
    QStringList cut;
    LayoutChecks::cutViewTexts(chart, cut);
    return cut;
}

} // namespace

// By default only the D2 row shows. The advanced box adds D3 and D4, while D5 also needs device
// support and WL also needs its own show box. Unticking the advanced box hides all four again,
// even with D5 supported and the WL box ticked.
void TestTalvexVU50PulseTuning::rowsFollowAdvancedBoxSupportAndOption()
{
    TalvexVU50View view;
    auto* advanced = part<QCheckBox>(view, "advancedStretcherCheckBox");
    QVERIFY(!row(view, "tpsrD2Row")->isHidden());
    for (const char* name : {"tpsrD3Row", "tpsrD4Row", "tpsrD5Row", "tpsrWLRow"})
        QVERIFY(row(view, name)->isHidden());

    advanced->click();
    QVERIFY(!row(view, "tpsrD3Row")->isHidden());
    QVERIFY(!row(view, "tpsrD4Row")->isHidden());
    QVERIFY(row(view, "tpsrD5Row")->isHidden());
    QVERIFY(row(view, "tpsrWLRow")->isHidden());

    view.setTPSR_D5_Supported(true);
    QVERIFY(!row(view, "tpsrD5Row")->isHidden());
    part<QCheckBox>(view, "showWavelengthOffsetCheckBox")->click();
    QVERIFY(!row(view, "tpsrWLRow")->isHidden());

    advanced->click();
    QVERIFY(!row(view, "tpsrD2Row")->isHidden());
    for (const char* name : {"tpsrD3Row", "tpsrD4Row", "tpsrD5Row", "tpsrWLRow"})
        QVERIFY(row(view, name)->isHidden());
}

void TestTalvexVU50PulseTuning::d5SupportDrivesRowLineAndDiagnostics()
{
    TalvexVU50View view;
    QSignalSpy diagnostics(&view.d5DiagnosticsVisibility, &DiagnosticsTableVisibilitySignal::signalSetVisible);
    // The β5 chart line starts hidden and is tied to D5 support, not to the advanced box.
    QVERIFY(!view.beta5Record().visible);
    view.setTPSR_D5_Supported(true);
    // The advanced box is off: the row stays hidden, the line follows β4.
    QVERIFY(row(view, "tpsrD5Row")->isHidden());
    // With the advanced box clear, D5 support still makes the controls available and shows the
    // chart line and the diagnostics entry; only the row stays hidden.
    QVERIFY(view.tpsrD5Controls().isAvailable());
    QVERIFY(view.beta5Record().visible);
    QVERIFY(view.beta5Record().series->isVisible());
    QVERIFY(view.d5DiagnosticsVisibility.isVisible());

    part<QCheckBox>(view, "advancedStretcherCheckBox")->click();
    QVERIFY(!row(view, "tpsrD5Row")->isHidden());
    view.setTPSR_D5_Supported(false);
    QVERIFY(row(view, "tpsrD5Row")->isHidden());
    QVERIFY(!view.beta5Record().visible);
    QVERIFY(!view.d5DiagnosticsVisibility.isVisible());
    // Two signals: one when support was switched on and one when it was switched off. The
    // advanced-box click in between emits none.
    QCOMPARE(diagnostics.count(), 2);
}

void TestTalvexVU50PulseTuning::rowsRelayTheUsersRequests()
{
    TalvexVU50View view;
    QSignalSpy value(&view, &TalvexVU50View::stretcher_D3_ValueChanged);
    QSignalSpy delta(&view, &TalvexVU50View::stretcher_D2_DeltaChanged);
    QSignalSpy add(&view, &TalvexVU50View::stretcher_WL_AddClicked);
    QSignalSpy sub(&view, &TalvexVU50View::stretcher_D4_SubClicked);
    QSignalSpy setAll(&view, &TalvexVU50View::setAllValuesClicked);
    QSignalSpy startup(&view, &TalvexVU50View::saveStartupClicked);

    // A setpoint coming from the device moves the slider but does not echo back as a user change.
    view.setTPSR_D3_SetPointValue(12.5);
    QCOMPARE(view.tpsrD3Controls().slider->value(), 12.5);
    QCOMPARE(value.count(), 0);
    // The step field reports what it is given (the extension stores it).
    view.setTPSR_D2_DeltaValue(0.25);
    QCOMPARE(view.tpsrD2Controls().stepEdit->text(), QStringLiteral("0.3"));
    QCOMPARE(delta.count(), 1);
    QCOMPARE(delta.at(0).at(0).toDouble(), 0.3);
    view.setTPSR_D2_DeltaValue(0.25);
    QCOMPARE(delta.count(), 1);

    emit view.tpsrWLControls().upButton->pressed();
    emit view.tpsrD4Controls().downButton->pressed();
    QCOMPARE(add.count(), 1);
    QCOMPARE(sub.count(), 1);
    emit part<Button>(view, "setAllButton")->pressed();
    QCOMPARE(setAll.count(), 1);
    part<Button>(view, "storeStartupDefaultButton")->click();
    QCOMPARE(startup.count(), 1);

    QSignalSpy recallFactory(&view, &TalvexVU50View::recallFactorySettings);
    QSignalSpy recallUser(&view, &TalvexVU50View::recallUserSettings);
    // Group buttons count from 0 but the signals carry slot numbers from 1: factory button 1 sends
    // 2 and user button 0 sends 1.
    view.recallFactoryGroup()->button(1)->click();
    view.recallUserGroup()->button(0)->click();
    QCOMPARE(recallFactory.count(), 1);
    QCOMPARE(recallFactory.at(0).at(0).toInt(), 2);
    QCOMPARE(recallUser.count(), 1);
    QCOMPARE(recallUser.at(0).at(0).toInt(), 1);
}

void TestTalvexVU50PulseTuning::descriptorsOfferSlotsWithPlainTextTips()
{
    TalvexVU50View view;
    view.show();
    view.slotSetServiceUnlocked(true);
    // Until a valid descriptor arrives the descriptors count as unknown and the fifth user slot
    // stays hidden.
    QVERIFY(!view.coefficientsDescriptorsKnown());
    QVERIFY(view.recallUserGroup()->button(4)->isHidden());

    // Slot 7 and descriptor type 5 are both ignored: neither makes the descriptors known.
    view.slotSetTPSRCoefficientsDescriptor(TPSRUserSettingsSlot, 7, QStringLiteral("nothing"));
    QVERIFY(!view.coefficientsDescriptorsKnown());
    view.slotSetTPSRCoefficientsDescriptor(static_cast<TPSRCoefficientsDescriptorType>(5), 1, QStringLiteral("x"));
    QVERIFY(!view.coefficientsDescriptorsKnown());

    // User slot 5 maps to button index 4 in both the recall and save user groups, which show it
    // with the text as tooltip. Button index 5, slot 6, stays hidden.
    view.slotSetTPSRCoefficientsDescriptor(TPSRUserSettingsSlot, 5, QStringLiteral("Long pulses"));
    for (StretcherSettingsButtonsGroup* group : {view.recallUserGroup(), view.saveUserGroup()}) {
        QVERIFY(!group->button(4)->isHidden());
        QCOMPARE(group->button(4)->toolTip(), QStringLiteral("Long pulses"));
        QVERIFY(group->button(5)->isHidden());
    }
    QVERIFY(view.coefficientsDescriptorsKnown());

    // Factory slot 2 lands on recall button index 1. The save-factory group gets no tooltip from
    // it.
    view.slotSetTPSRCoefficientsDescriptor(TPSRFactorySettingsSlot, 2, QStringLiteral("<b>bold</b> & co"));
    // A text that looks like markup is shown literally.
    const QString tip = view.recallFactoryGroup()->button(1)->toolTip();
    QVERIFY(tip.contains(QStringLiteral("&lt;b&gt;bold&lt;/b&gt; &amp; co")));
    QVERIFY(view.saveFactoryGroup()->button(1)->toolTip().isEmpty());

    // The last autotune result becomes the recall button's tooltip, under a fixed first line.
    view.slotSetTPSRCoefficientsDescriptor(TPSRLastAutotuneResult, 1, QStringLiteral("β2 -1.2"));
    QCOMPARE(part<Button>(view, "autotuneRecallButton")->toolTip(),
             QStringLiteral("Recall last autotune result:\nβ2 -1.2"));
}

void TestTalvexVU50PulseTuning::saveFactoryOnlyWhileUnlocked()
{
    TalvexVU50View view;
    view.show();
    StretcherSettingsButtonsGroup* group = view.saveFactoryGroup();
    // The save-factory group and its buttons stay hidden until service mode is unlocked, and they
    // hide again when it is locked.
    QVERIFY(group->isHidden());
    QVERIFY(group->button(0)->isHidden());
    view.slotSetServiceUnlocked(true);
    QVERIFY(!group->isHidden());
    QVERIFY(!group->button(2)->isHidden());
    view.slotSetServiceUnlocked(false);
    QVERIFY(group->isHidden());
    QVERIFY(group->button(2)->isHidden());
}

void TestTalvexVU50PulseTuning::runningProcedureDecidesWhichButtonWorks()
{
    TalvexVU50View view;
    auto* autotune = part<IndicatorButton>(view, "autotuneButton");
    auto* peakHold = part<IndicatorButton>(view, "peakHoldButton");
    // While peak hold runs, disabling the controls leaves only the peak-hold button usable, so it
    // can still be stopped. With autotune running instead, the roles swap.
    view.setTPSR_PeakHoldIndicator(PeakHoldRunning);
    view.slotSetTPSRControlsEnabled(false);
    QVERIFY(!autotune->button()->isEnabled());
    QVERIFY(peakHold->button()->isEnabled());
    QVERIFY(!part<Button>(view, "autotuneRecallButton")->isEnabled());
    QVERIFY(!row(view, "tpsrD2Row")->isEnabled());
    QVERIFY(!part<Button>(view, "setAllButton")->isEnabled());
    QVERIFY(!view.recallUserGroup()->button(0)->isEnabled());

    view.setTPSR_PeakHoldIndicator(PeakHoldIdle);
    view.setTPSR_AutoCalibrationIndicator(AutoCalibrationRunning);
    view.slotSetTPSRControlsEnabled(true);
    QVERIFY(autotune->button()->isEnabled());
    QVERIFY(!peakHold->button()->isEnabled());
    QVERIFY(row(view, "tpsrD2Row")->isEnabled());
    QVERIFY(view.recallUserGroup()->button(0)->isEnabled());
}

void TestTalvexVU50PulseTuning::autotuneStates_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::addColumn<uint>("lamp");
    QTest::addColumn<bool>("blink");
    // States 8 and 50 leave caption and status text empty with an orange lamp, while 99 falls to
    // "Unknown state" in red. The peak-low text begins with a space.
    QTest::newRow("idle") << 0 << "Start" << "" << Grey << false;
    QTest::newRow("running") << 1 << "Stop" << "Running" << Grey << true;
    QTest::newRow("success") << 2 << "Start" << "Success" << Green << false;
    QTest::newRow("timed out") << 3 << "Start" << "Error:\nTimed out" << Red << false;
    QTest::newRow("no emission") << 4 << "Start" << "Error:\nNo emission" << Red << false;
    QTest::newRow("peak low") << 5 << "Start" << "Error:\n Peak monitor low" << Red << false;
    QTest::newRow("reverted") << 6 << "Start" << "Error:\nHalted and reverted\nby user" << Red << false;
    QTest::newRow("retained") << 7 << "Start" << "Error:\nHalted and retained\nby user" << Red << false;
    QTest::newRow("8") << 8 << "" << "" << Orange << false;
    QTest::newRow("50") << 50 << "" << "" << Orange << false;
    QTest::newRow("unknown") << 99 << "Start" << "Unknown state" << Red << false;
}

void TestTalvexVU50PulseTuning::autotuneStates()
{
    QFETCH(int, state);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    QFETCH(uint, lamp);
    QFETCH(bool, blink);
    TalvexVU50View view;
    auto* button = part<IndicatorButton>(view, "autotuneButton");
    // Hidden panels still follow the reports; a blinking state never outlives the next one.
    view.setTPSR_AutoCalibrationIndicator(AutoCalibrationRunning);
    view.setTPSR_AutoCalibrationIndicator(static_cast<TPSR_AutoCalibrationState>(state));
    // The panel stays hidden until setTPSR_AutoCalibrationButtonVisible(true), yet its texts and
    // lamp are already updated.
    QVERIFY(part<QWidget>(view, "autotunePanel")->isHidden());
    QCOMPARE(button->button()->text(), caption);
    QCOMPARE(part<QLabel>(view, "autotuneStatusLabel")->text(), text);
    QCOMPARE(button->indicator()->color(), Indicator::Color(lamp));
    QCOMPARE(button->indicator()->isBlinking(), blink);
    if (blink)
        QCOMPARE(button->indicator()->secondColor(), Orange);
    // Clicking does not make the button active by itself; it takes its state only from the
    // reported states.
    QVERIFY(!button->isActive());
    QCOMPARE(view.autotuneRunning(), state == 1);
    view.setTPSR_AutoCalibrationButtonVisible(true);
    QVERIFY(!part<QWidget>(view, "autotunePanel")->isHidden());
}

void TestTalvexVU50PulseTuning::peakHoldStates_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::addColumn<uint>("lamp");
    QTest::newRow("idle") << 0 << "Start" << "" << Grey;
    QTest::newRow("running") << 1 << "Stop" << "Running" << Grey;
    // Peak-hold state 2 leaves caption and text empty with an orange lamp, as autotune states 8
    // and 50 do.
    QTest::newRow("2") << 2 << "" << "" << Orange;
    QTest::newRow("autotune") << 3 << "Start" << "Error:\nAutotune running" << Red;
    QTest::newRow("emission off") << 4 << "Start" << "Error:\nEmission off" << Red;
    QTest::newRow("peak low") << 5 << "Start" << "Error:\nPeak power low" << Red;
    QTest::newRow("unknown") << 99 << "Start" << "Unknown state" << Red;
}

void TestTalvexVU50PulseTuning::peakHoldStates()
{
    QFETCH(int, state);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    QFETCH(uint, lamp);
    TalvexVU50View view;
    auto* button = part<IndicatorButton>(view, "peakHoldButton");
    view.setTPSR_PeakHoldIndicator(static_cast<TPSR_PeakHoldState>(state));
    QCOMPARE(button->button()->text(), caption);
    QCOMPARE(part<QLabel>(view, "peakHoldStatusLabel")->text(), text);
    QCOMPARE(button->indicator()->color(), Indicator::Color(lamp));
    // Only the running state blinks, and only that state counts as peak hold running.
    QCOMPARE(button->indicator()->isBlinking(), state == 1);
    QCOMPARE(view.peakHoldRunning(), state == 1);
}

void TestTalvexVU50PulseTuning::stoppingAutotuneAsksFirst()
{
    TalvexVU50View view;
    view.show();
    view.setTPSR_AutoCalibrationButtonVisible(true);
    auto* button = part<IndicatorButton>(view, "autotuneButton");
    QSignalSpy request(&view, &TalvexVU50View::pulseStretcherAutoCalibrationButtonClicked);
    // While autotune is idle, a click emits at once without any dialog.
    button->button()->click();
    QCOMPARE(request.count(), 1);
    QVERIFY(!QApplication::activeModalWidget());

    view.setTPSR_AutoCalibrationIndicator(AutoCalibrationRunning);
    QString question;
    // The confirmation is answered with No, so no request goes out. The second click, answered
    // Yes, sends it.
    onNextModal([&](QWidget* modal) {
        question = modal->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->text();
        clickButton(modal, QStringLiteral("No"));
    });
    button->button()->click();
    QCOMPARE(request.count(), 1);
    QVERIFY(question.startsWith(QStringLiteral("Manually stopping Autotune will revert")));

    answerNextModal(QStringLiteral("Yes"));
    button->button()->click();
    QCOMPARE(request.count(), 2);
    // The lamp shows only what the extension reports.
    QVERIFY(!button->isActive());
}

void TestTalvexVU50PulseTuning::peakHoldAndRecallEmitAtOnce()
{
    TalvexVU50View view;
    // Unlike autotune, peak hold sends its click at once even while running, with no confirmation.
    view.setTPSR_PeakHoldIndicator(PeakHoldRunning);
    QSignalSpy peakHold(&view, &TalvexVU50View::pulseStretcherPeakHoldButtonClicked);
    QSignalSpy recall(&view, &TalvexVU50View::recallFactorySettings);
    part<IndicatorButton>(view, "peakHoldButton")->button()->click();
    QCOMPARE(peakHold.count(), 1);
    part<Button>(view, "autotuneRecallButton")->click();
    QCOMPARE(recall.count(), 1);
    // The autotune recall button goes out as a factory recall with argument 99, not as a signal of
    // its own.
    QCOMPARE(recall.at(0).at(0).toInt(), 99);
}

void TestTalvexVU50PulseTuning::showOptionsDriveLinesAndReport()
{
    TalvexVU50View view;
    // Before the synchroniser applies its options six lines show and the boxes are clear.
    QVERIFY(view.beta2Record().visible && view.peakMeritRecord().visible && view.outputPowerRecord().visible);
    QVERIFY(!view.beta5Record().visible);

    QSignalSpy dispersion(&view, &TalvexVU50View::signalShowDispersionGraphChanged);
    // Clearing an already clear box emits nothing but still hides β2 to β4. Setting it emits once
    // and ticks the box; β5 still needs D5 support.
    view.slotSetShowDispersionGraphView(false);
    QCOMPARE(dispersion.count(), 0); // the box was already clear
    QVERIFY(!view.beta2Record().visible && !view.beta3Record().visible && !view.beta4Record().visible);
    view.slotSetShowDispersionGraphView(true);
    QCOMPARE(dispersion.count(), 1);
    QVERIFY(part<QCheckBox>(view, "showDispersionGraphsCheckBox")->isChecked());
    QVERIFY(view.beta2Record().visible && view.beta3Record().visible && view.beta4Record().visible);
    QVERIFY(!view.beta5Record().visible);
    QVERIFY(view.beta4Record().series->isVisible());

    // The merit line needs both the option and the merit.
    QSignalSpy merit(&view, &TalvexVU50View::signalShowPeakOutputPowerMeritGraphChanged);
    part<QCheckBox>(view, "showPeakMeritGraphCheckBox")->click();
    QCOMPARE(merit.count(), 1);
    QCOMPARE(merit.at(0).at(0).toBool(), true);
    QVERIFY(!view.peakMeritRecord().visible);
    view.slotPeakOutputPowerMeritAvailable(true);
    QVERIFY(view.peakMeritRecord().visible);
    view.slotPeakOutputPowerMeritAvailable(false);
    QVERIFY(!view.peakMeritRecord().visible);

    QSignalSpy output(&view, &TalvexVU50View::signalShowOutputPowerGraphChanged);
    QSignalSpy monitor(&view, &TalvexVU50View::signalShowPeakOutputPowerMonitorGraphChanged);
    // Ticking and unticking emits twice and leaves the output line hidden, though it showed at
    // construction. The monitor call below emits nothing, yet it still hides that line.
    part<QCheckBox>(view, "showOutputPowerGraphCheckBox")->click();
    part<QCheckBox>(view, "showOutputPowerGraphCheckBox")->click();
    QCOMPARE(output.count(), 2);
    QVERIFY(!view.outputPowerRecord().visible);
    view.slotSetShowPeakOutputPowerMonitorGraphView(false);
    QCOMPARE(monitor.count(), 0);
    QVERIFY(!view.peakMonitorRecord().visible);
}

void TestTalvexVU50PulseTuning::chartTickSamplesAndScales()
{
    TalvexVU50View view;
    // Stopped so that only the explicit sampleCharts() calls add points.
    view.chartSampleTimer().stop();
    // Without values every axis keeps its default range.
    view.sampleCharts();
    QCOMPARE(view.peakPowerAxis()->min(), 0.0);
    QCOMPARE(view.peakPowerAxis()->max(), 10.0);
    QCOMPARE(view.dispersionAxis()->min(), -100.0);
    QCOMPARE(view.dispersionAxis()->max(), 100.0);
    // A tick with no peak value still adds a point, with NaN as its y value.
    QVERIFY(std::isnan(view.peakMonitorRecord().points.last().y()));

    view.setPeakOutputPower(12.7);
    view.slotSetPeakOutputPowerMerit(30.0);
    view.slotSetOutputPower(2.0);
    view.setTPSR_D2_CurrentValue(-3.2);
    view.setTPSR_D3_CurrentValue(4.6);
    view.setTPSR_D4_CurrentValue(0.0);
    view.setTPSR_D5_CurrentValue(-50.0);
    view.sampleCharts();
    // Peak 12.7 gives a peak axis of 7 to 17, output 2.0 gives 0 to 7, and β values -3.2, 4.6 and
    // 0 give ±9. The merit of 30 is left out because it is not yet available.
    QCOMPARE(view.peakPowerAxis()->min(), 7.0);
    QCOMPARE(view.peakPowerAxis()->max(), 17.0);
    QCOMPARE(view.outputPowerAxis()->min(), 0.0);
    QCOMPARE(view.outputPowerAxis()->max(), 7.0);
    // β5 is neither sampled nor scaled without D5 support; the merit not while unavailable.
    QCOMPARE(view.dispersionAxis()->min(), -9.0);
    QCOMPARE(view.dispersionAxis()->max(), 9.0);
    QVERIFY(view.beta5Record().points.isEmpty());
    QVERIFY(view.peakMeritRecord().points.isEmpty());
    // Two points: the NaN from the first tick and 12.7 from this one.
    QCOMPARE(view.peakMonitorRecord().points.size(), 2);
    // The NaN of the first tick stays in the record but is not handed to the chart.
    QCOMPARE(view.beta2Record().series->count(), 1);

    view.setTPSR_D5_Supported(true);
    view.slotPeakOutputPowerMeritAvailable(true);
    view.sampleCharts();
    // With D5 supported, β5 at -50 widens the dispersion axis to -55. With the merit available, 30
    // raises the peak axis maximum to 35.
    QCOMPARE(view.dispersionAxis()->min(), -55.0);
    QCOMPARE(view.peakPowerAxis()->max(), 35.0);
    QCOMPARE(view.beta5Record().points.size(), 1);

    // A reset empties the pulse tuning lines only.
    QMetaObject::invokeMethod(&view, "resetPulseTuningChartClicked");
    QVERIFY(view.peakMonitorRecord().points.isEmpty());
    QVERIFY(view.beta2Record().series->points().isEmpty());
    QCOMPARE(view.harmonicsOutputPowerRecord().points.size(), 3);
    view.sampleCharts();
    // After the reset the next output point starts again at x = 0.
    QCOMPARE(view.outputPowerRecord().points, (QList<QPointF>{QPointF(0, 2.0)}));
}

void TestTalvexVU50PulseTuning::chartTimerRunsFromConstruction()
{
    TalvexVU50View view;
    // The timer starts in the constructor at 1000 ms. Shortening it to 5 ms lets several ticks
    // run, filling both the pulse-tuning and the harmonics records.
    QVERIFY(view.chartSampleTimer().isActive());
    QCOMPARE(view.chartSampleTimer().interval(), 1000);
    view.chartSampleTimer().setInterval(5);
    QTRY_VERIFY(view.peakMonitorRecord().points.size() >= 3);
    QTRY_VERIFY(view.oven1TemperatureRecord().points.size() >= 3);
}

void TestTalvexVU50PulseTuning::tabFitsItsRoom_data()
{
    // The room the main window gives the tab's scroll area: maximised on a 1366x768 screen
    // (also with the Device Monitor docked below) and on a 1600x1000 one.
    QTest::addColumn<QSize>("room");
    // Viewport sizes of the tab's scroll area, not screen sizes.
    QTest::addRow("1366x768") << QSize(783, 499);
    QTest::addRow("1366x768 with the Device Monitor") << QSize(767, 403);
    QTest::addRow("1600x1000") << QSize(958, 731);
}

void TestTalvexVU50PulseTuning::tabFitsItsRoom()
{
    QFETCH(QSize, room);
    TalvexVU50View view;
    view.chartSampleTimer().stop();
    // Every line of the chart shown: the legend at its longest.
    view.setTPSR_D5_Supported(true);
    // Ticks every show box that is not yet ticked; clicking a ticked one would clear it.
    for (const char* name : {"showDispersionGraphsCheckBox", "showPeakMonitorGraphCheckBox",
                             "showPeakMeritGraphCheckBox", "showOutputPowerGraphCheckBox"}) {
        auto* box = part<QCheckBox>(view, name);
        if (!box->isChecked())
            box->click();
    }
    // The tab on its own, its scroll area sized as in the window; handed back at the end.
    auto* scroll = part<QScrollArea>(view, "pulseTuningTab");
    QTabWidget* tabs = nullptr;
    // Finds the tab widget that holds the page, since the view may contain more than one.
    for (QTabWidget* candidate : view.findChildren<QTabWidget*>()) {
        if (candidate->indexOf(scroll) >= 0)
            tabs = candidate;
    }
    QVERIFY(tabs);
    const int index = tabs->indexOf(scroll);
    // Removing the tab and clearing the parent makes the scroll area a top-level window, whose
    // viewport can then be given exactly the room.
    tabs->removeTab(index);
    scroll->setParent(nullptr);
    scroll->show();
    QVERIFY(QTest::qWaitForWindowExposed(scroll));
    PageFit::sizeViewportTo(scroll, room);

    QStringList faults;
    if (PageFit::scrollsSideways(scroll))
        faults << QStringLiteral("the page scrolls sideways: %1 px wide in %2 px").arg(scroll->widget()->width()).arg(room.width());
    faults << PageFit::buttonsOutOfSight(scroll) << PageFit::chartTextsOutOfSight(scroll);
    // Read while the page still stands alone, before it returns to the tab widget.
    const bool setAllShown = part<Button>(*scroll, "setAllButton")->isVisible();
    // Re-inserted before the checks because QVERIFY2 returns from the function on failure, which
    // would leave the view without this tab.
    tabs->insertTab(index, scroll, QStringLiteral("Pulse tuning"));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    QVERIFY(setAllShown);
}

void TestTalvexVU50PulseTuning::chartTickLabelsWhole_data()
{
    // Each chart at the widths the main window gives it, its axes at their defaults (no data
    // yet), then at the ranges of a first tick with values and of a later tick with wider labels.
    QTest::addColumn<QString>("chartName");
    QTest::addColumn<int>("width");
    // Ten rows: each of the two charts at five widths.
    for (const char* name : {"pulseTuningChart", "harmonicsChart"}) {
        for (int width : {700, 760, 840, 900, 960})
            QTest::addRow("%s %d px", name, width) << QString::fromLatin1(name) << width;
    }
}

void TestTalvexVU50PulseTuning::chartTickLabelsWhole()
{
    QFETCH(QString, chartName);
    QFETCH(int, width);
    TalvexVU50View view;
    view.chartSampleTimer().stop();
    view.setTPSR_D5_Supported(true);
    view.slotPeakOutputPowerMeritAvailable(true);
    // The chart on its own at the given width, as tall as it asks to be; handed back at the end.
    auto* chart = part<QtCharts::QChartView>(view, qPrintable(chartName));
    QWidget* parent = chart->parentWidget();
    chart->setParent(nullptr);
    // The guard hands the chart back on every exit, including an early return from a failed
    // QVERIFY.
    const auto handBack = qScopeGuard([&] {
        chart->hide();
        chart->setParent(parent);
    });
    chart->resize(width, chart->minimumHeight());
    chart->show();
    QVERIFY(QTest::qWaitForWindowExposed(chart));

    QStringList faults;
    // Gathers every state's cut texts before failing, so one run reports all states at once.
    const auto check = [&](const QString& state) {
        const QStringList cut = cutChartTexts(chart);
        if (!cut.isEmpty())
            faults << QStringLiteral("%1: %2").arg(state, cut.join(QStringLiteral("; ")));
    };
    check(QStringLiteral("default ranges"));
    const struct
    {
        const char* state;
        double peak, merit, output, beta, oven;
    } ticks[] = {
        {"first values", 12.7, 30.0, 2.0, -3.2, 45.5},
        {"wider values", 1234.5, 2345.6, 987.6, -150.25, 180.75},
    };
    // D3 takes the opposite sign, D4 half and D5 three times the β value. For -150.25 that gives
    // 150.25, -75.125 and -450.75, which makes the labels wider.
    for (const auto& tick : ticks) {
        view.setPeakOutputPower(tick.peak);
        view.slotSetPeakOutputPowerMerit(tick.merit);
        view.slotSetOutputPower(tick.output);
        view.setTPSR_D2_CurrentValue(tick.beta);
        view.setTPSR_D3_CurrentValue(-tick.beta);
        view.setTPSR_D4_CurrentValue(tick.beta / 2);
        view.setTPSR_D5_CurrentValue(tick.beta * 3);
        view.slotSetOvenTempActual(1, tick.oven);
        view.sampleCharts();
        check(QString::fromLatin1(tick.state));
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestTalvexVU50PulseTuning)
#include "tst_talvexvu50pulsetuning.moc"
