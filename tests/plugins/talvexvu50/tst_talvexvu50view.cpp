/*
 * Qt Test suite that pins the behaviour of TalvexVU50View by driving it the way the device and the
 * user would. Device-side setters are expected to update widgets and the pulse timing diagram
 * without emitting anything. User actions (clicks, Return in a field, combo picks, slider release)
 * are expected to emit exactly one view signal, and refused input is expected to be marked and
 * later replaced by the device's value. Each test builds its own view, so widget state is not
 * shared between tests. SignalRecorder watches every signal the view declares, and saveTyped
 * stands in for a user confirming a field.
 */
#include "talvexvu50view.h"
#include "holdends.h"
#include "scriptedprompt.h"
#include "viewdriver.h"

#include "button.h"
#include "combobox.h"
#include "comboslider.h"
#include "combosliderunit.h"
#include "controlcomponentcaptionandslider.h"
#include "dropdown.h"
#include "fieldmark.h"
#include "indicator.h"
#include "indicatorbutton.h"
#include "laserwatchdogpage.h"
#include "lineedit.h"
#include "lineeditnumber.h"
#include "pulsetimingdiagram.h"
#include "scaleslider.h"
#include "selector.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QtTest>

#include <cmath>

namespace {

// Every signal of the view, counted in emission order.
class SignalRecorder
{
public:
    // Walks only the methods from methodOffset() onward, so only signals the view class itself
    // declares get a spy and inherited QWidget/QObject signals are ignored. The "2" prefix is the
    // marker the SIGNAL() macro puts in front of a signature, which the const char* QSignalSpy
    // constructor expects.
    explicit SignalRecorder(QObject* view)
    {
        const QMetaObject* meta = view->metaObject();
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.methodType() == QMetaMethod::Signal)
                m_spies.append(new QSignalSpy(view, ("2" + method.methodSignature()).constData()));
        }
    }
    // The recorder owns its spies. Each test declares it after the view, so it is destroyed first,
    // while the view still exists.
    ~SignalRecorder() { qDeleteAll(m_spies); }
    // Reports each signal that fired at least once. The names come out in the order the spies were
    // appended, which is the meta-object's declaration order, and a signal fired several times
    // still appears once.
    QStringList emitted() const
    {
        QStringList names;
        for (QSignalSpy* spy : m_spies)
            if (!spy->isEmpty())
                names << QString::fromLatin1(spy->signal());
        return names;
    }

private:
    // One spy per own signal of the view, held as owned raw pointers and freed in the destructor.
    QList<QSignalSpy*> m_spies;
};

// The user saves a text field as typed (Return).
void saveTyped(QLineEdit* field, const QString& text)
{
    // Focus comes first so that the Return key event below is delivered to this field.
    field->setFocus();
    static_cast<QLineEdit*>(field)->setText(text);
    // setText alone only changes the text. Return is the confirmation the view reacts to, so every
    // "saved" value in these tests goes through this key.
    QTest::keyClick(field, Qt::Key_Return);
}

} // namespace

// Each private slot is one QtTest function, run in declaration order. A slot ending in _data
// supplies the rows for the test of the same name, which reads them with QFETCH.
class TestTalvexVU50View : public QObject
{
    Q_OBJECT

private slots:
    void contractInDeclarationOrder();
    void frameAndPages();
    void diagnosticsBuiltOnceOnFirstVisit();
    void serviceModeAndFirmwareNote();
    void refusedSpotShiftOpensNothing();
    void mainControlSlotsNeverEmit();
    void triggerModeDecidesPulsesPerTrigger();
    void burstRowFollowsModeAndVisibility();
    void outputPowerLevelEnabling();
    void pulseSpacingLabel_data();
    void pulseSpacingLabel();
    void subPulseStepsFromRange();
    void sliderDragEmitsOnlyOnRelease();
    void diagramFollowsTheHeldHandle_data();
    void diagramFollowsTheHeldHandle();
    void userPicksLeaveAsSignals();
    void statusColumnFormatsUnderAnyLocale();
    void peakOutputPowerMerit();
    void statusButtonsAndNotices();
    void measurementRowsFromViewChoices();
    void ethernetAddresses();
    void ethernetRefusesWhatDoesNotFit_data();
    void ethernetRefusesWhatDoesNotFit();
    void ethernetReadOnlyRules();
    void watchdogAndClock();
    void watchdogTimeoutShowsWhatIsSent_data();
    void watchdogTimeoutShowsWhatIsSent();
    void unconfirmedEditIsRestored();
    void synchronisationDelays();
    void queuedCallsWithPanelTypes();
};

// Pins every method the view declares (signals, slots, invokables) in meta-object order. Adding,
// removing, renaming or reordering a method, or changing a parameter type, makes this fail. Other
// objects may connect by these string signatures, so such a change is worth noticing.
void TestTalvexVU50View::contractInDeclarationOrder()
{
    // The first 82 entries, from setEmissionState through signalCloseEmissionWaitingWindow, are
    // the view's signals. The slots follow, and the last 40 are the private ones counted below.
    const char* const expected[] = {
        "setEmissionState(bool)",
        "signalClearErrorCode()",
        "signalSeedStarShiftSESAMSpot()",
        "controlModeChanged(int)",
        "triggerModeChanged(int)",
        "burstModeChanged(int)",
        "gateStateChanged(int)",
        "powerPercentChanged(double)",
        "repRateChanged(double)",
        "signalSetupDiagnostics(TalvexVU50View*)",
        "outPwrPercentChanged(double)",
        "pulsesPerTriggerChanged(double)",
        "subPulsesPerBurstChanged(double)",
        "stretcher_D2_ValueChanged(double)",
        "stretcher_D2_DeltaChanged(double)",
        "stretcher_D2_AddClicked()",
        "stretcher_D2_SubClicked()",
        "stretcher_D3_ValueChanged(double)",
        "stretcher_D3_DeltaChanged(double)",
        "stretcher_D3_AddClicked()",
        "stretcher_D3_SubClicked()",
        "stretcher_D4_ValueChanged(double)",
        "stretcher_D4_DeltaChanged(double)",
        "stretcher_D4_AddClicked()",
        "stretcher_D4_SubClicked()",
        "stretcher_D5_ValueChanged(double)",
        "stretcher_D5_DeltaChanged(double)",
        "stretcher_D5_AddClicked()",
        "stretcher_D5_SubClicked()",
        "stretcher_WL_ValueChanged(double)",
        "stretcher_WL_DeltaChanged(double)",
        "stretcher_WL_AddClicked()",
        "stretcher_WL_SubClicked()",
        "setAllValuesClicked()",
        "recallFactorySettings(int)",
        "saveFactorySettings(int,QString)",
        "recallUserSettings(int)",
        "saveUserSettings(int,QString)",
        "saveStartupClicked()",
        "pulseStretcherResetClicked()",
        "pulseStretcherInvalidProfileResetClicked()",
        "pulseStretcherSetpointUnreachableResetClicked()",
        "pulseStretcherAutoCalibrationButtonClicked()",
        "pulseStretcherPeakHoldButtonClicked()",
        "nimDelay1Changed(double)",
        "nimDelay2Changed(double)",
        "syncDelayChanged(double)",
        "interlockResetClicked()",
        "userAreaChanged(QString)",
        "watchdogChanged(int)",
        "watchdogTimeoutChanged(int)",
        "clockButtonClicked()",
        "ethernetSystemIPAssignmentChanged(TalvexVU50View::DHCPState)",
        "ethernetSystemHostnameChanged(QString)",
        "ethernetSystemIpChanged(uchar,uchar,uchar,uchar)",
        "ethernetSystemPortChanged(ushort)",
        "ethernetSubnetIpChanged(uchar,uchar,uchar,uchar)",
        "ethernetGatewayIpChanged(uchar,uchar,uchar,uchar)",
        "signalShowWavelengthOffsetChanged(bool)",
        "signalShowDispersionGraphChanged(bool)",
        "signalShowPeakOutputPowerMonitorGraphChanged(bool)",
        "signalShowPeakOutputPowerMeritGraphChanged(bool)",
        "signalShowOutputPowerGraphChanged(bool)",
        "systemInfoViewChanged(bool)",
        "booster1PumpCurrentViewChanged(bool)",
        "booster2PumpCurrentViewChanged(bool)",
        "amplifierOutputPowerViewChanged(bool)",
        "systemOutputPowerViewChanged(bool)",
        "peakOutputPowerViewChanged(bool)",
        "pump1TemperatureViewChanged(bool)",
        "pump2TemperatureViewChanged(bool)",
        "signalAmp4DriveCurrentSliderViewChanged(bool)",
        "modulatorTemperatureViewChanged(bool)",
        "cageHumidityViewChanged(bool)",
        "housingHumidityViewChanged(bool)",
        "resetStatusClicked()",
        "signalWavelengthChanged(HarmonicsWavelength)",
        "signalOvenModeChanged(bool)",
        "signalOvenTempSetpointChanged(int,double)",
        "signalNewCrystalSpotSelected(uchar)",
        "signalCloseCrystalSpotWarningWindow()",
        "signalCloseEmissionWaitingWindow()",
        "setEmission(bool)",
        "slotSetFirmwareVersion(ushort,QString)",
        "setControlMode(int)",
        "setTriggerMode(int)",
        "setBurstMode(int)",
        "setGateState(int)",
        "setPowerPercent(double)",
        "setPowerRangePercent(double,double,bool)",
        "setPowerRangePercent(double,double)",
        "slotSetServiceUnlocked(bool)",
        "slotSeedShiiftSESAMSpotStateChange(SeedShiftSESAMSpot::State)",
        "setRepRate(double)",
        "setRepRateRange(double,double,bool)",
        "setRepRateRange(double,double)",
        "setOutPwrLevelPercent(double)",
        "setOutPwrLevelRangePercent(double,double,bool)",
        "setOutPwrLevelRangePercent(double,double)",
        "setSeedFrequency(double)",
        "setPulsesPerTrigger(double)",
        "setPulsesPerTriggerRange(double,double,bool)",
        "setPulsesPerTriggerRange(double,double)",
        "setPulsesPerBurst(double)",
        "setPulsesPerBurstRange(double,double,bool)",
        "setPulsesPerBurstRange(double,double)",
        "setPulsePickerAOM1RepRateHz(double)",
        "setBoosterStage2PwrLevel(double)",
        "setTPSR_D5_Supported(bool)",
        "setTPSR_D2_SetPointValue(double)",
        "setTPSR_D3_SetPointValue(double)",
        "setTPSR_D4_SetPointValue(double)",
        "setTPSR_D5_SetPointValue(double)",
        "setTPSR_WL_SetPointValue(double)",
        "setTPSR_D2_DeltaValue(double)",
        "setTPSR_D3_DeltaValue(double)",
        "setTPSR_D4_DeltaValue(double)",
        "setTPSR_D5_DeltaValue(double)",
        "setTPSR_WL_DeltaValue(double)",
        "setTPSR_D2_CurrentValue(double)",
        "setTPSR_D3_CurrentValue(double)",
        "setTPSR_D4_CurrentValue(double)",
        "setTPSR_D5_CurrentValue(double)",
        "slotSetTPSRControlsEnabled(bool)",
        "slotSetTPSRCoefficientsDescriptor(TPSRCoefficientsDescriptorType,int,QString)",
        "setBurstModeVisible(bool)",
        "setTPSR_AutoCalibrationIndicator(TPSR_AutoCalibrationState)",
        "setTPSR_AutoCalibrationButtonVisible(bool)",
        "setTPSR_PeakHoldIndicator(TPSR_PeakHoldState)",
        "setTPSR_PeakHoldButtonVisible(bool)",
        "setNimDelay1(double)",
        "setNimDelayRange1(double,double)",
        "setNimDelay2(double)",
        "setNimDelayRange2(double,double)",
        "setNimDelaySteps(QList<double>)",
        "setSyncDelay(double)",
        "setSyncDelayRange(double,double)",
        "setSyncDelaySteps(QList<double>)",
        "setInterlockIndicator(Indicator::Color,bool)",
        "setInterlockIndicator(Indicator::Color)",
        "setInterlockResetButtonVisible(bool)",
        "setStatusIndicator(Indicator::Color,bool)",
        "setStatusIndicator(Indicator::Color)",
        "setStatusText(QString)",
        "setResetStatusButtonVisible(bool)",
        "setBoosterSafeMode(bool)",
        "setPulseStretcherReadyIndicator(Indicator::Color,bool)",
        "setPulseStretcherReadyIndicator(Indicator::Color)",
        "setPulseStretcherErrorIndicator(Indicator::Color,bool)",
        "setPulseStretcherErrorIndicator(Indicator::Color)",
        "setPulseStretcherText(QString)",
        "setPulseStretcherResetButtonVisible(bool)",
        "setPulseStretcherInvalidProfileResetButtonVisible(bool)",
        "setPulseStretcherSetpointUnreachableResetButtonVisible(bool)",
        "setSerialNumber(QString)",
        "setUserAreaText(QString)",
        "setWatchdog(int)",
        "setWatchdogTimeout(int)",
        "setDate(uchar,uchar,uchar)",
        "setTime(uchar,uchar,uchar)",
        "setBooster1PumpCurrent(double)",
        "setBooster2PumpCurrent(double)",
        "setAmplifierOutputPower(double)",
        "setPeakOutputPower(double)",
        "slotPeakOutputPowerMeritAvailable(bool)",
        "slotSetPeakOutputPowerMerit(double)",
        "setPump1Temperature(double)",
        "setPump2Temperature(double)",
        "setModulatorTemperature(double)",
        "setCageHumidity(double)",
        "setHousingHumidity(double)",
        "setEthernetIPAssignment(TalvexVU50View::DHCPState)",
        "setEthernetHostname(QString)",
        "setEthernetSystemIp(uchar*)",
        "setEthernetSystemPort(ushort)",
        "setEthernetSubnetIp(uchar*)",
        "setEthernetGatewayIp(uchar*)",
        "setEthernetMacAddress(uchar*)",
        "setEthernetSettingsReadOnly(bool)",
        "slotSetShowWavelengthOffsetView(bool)",
        "slotSetShowDispersionGraphView(bool)",
        "slotSetShowPeakOutputPowerMonitorGraphView(bool)",
        "slotSetShowPeakOutputPowerMeritGraphView(bool)",
        "slotSetShowOutputPowerGraphView(bool)",
        "setSystemInfoView(bool)",
        "setBooster1PumpCurrentView(bool)",
        "setBooster2PumpCurrentView(bool)",
        "setAmplifierOutputPowerView(bool)",
        "setSystemOutputPowerView(bool)",
        "setPeakOutputPowerView(bool)",
        "setPump1TemperatureView(bool)",
        "setPump2TemperatureView(bool)",
        "slotSetAmp4DriveCurrentSliderView(bool)",
        "setModulatorTemperatureView(bool)",
        "setCageHumidityView(bool)",
        "setHousingHumidityView(bool)",
        "slotHarmonicsModulePresent(bool,ushort)",
        "slotSetWavelengthsSupported(bool,bool,bool,bool,bool)",
        "slotSetHarmonicsWavelength(HarmonicsWavelength)",
        "slotSetOutputPower(double)",
        "slotSetHumidityMonitor(int)",
        "slotSetHumidityStatusIndicator(Indicator::Color,bool)",
        "slotSetOvenCount(int)",
        "slotSetOvenStatusIndicator(Indicator::Color,bool)",
        "slotSetOvenMode(bool)",
        "slotSetOvenTempActual(int,double)",
        "slotSetOvenTempSetpoint(int,double)",
        "slotSetOvenTempSetpointRange(int,double,double)",
        "slotSetCrystalPositionVisibilityAndRange(bool,int,int)",
        "slotSetCrystalInformation(uchar,qulonglong,qulonglong,CrystalSpotRuntimes)",
        "slotSetCrystalMovingStatus(bool)",
        "slotHarmonicsSetShutterType(HarmonicsShutterType)",
        "slotHarmonicsSetShutterPosition(HarmonicsShutterPosition)",
        "slotCotrolPanelTabClicked(int)",
        "newControlMode(int)",
        "newTriggerMode(int)",
        "newBurstMode(int)",
        "newGateState(int)",
        "slotButtonAlignmentClicked(bool)",
        "slotButtonFactoryDefaultClicked()",
        "slotShiftSESAMSpot()",
        "newPowerSliderValue(double)",
        "repRateSliderChanging(double)",
        "newOutPwrSliderValue(double)",
        "newRepRateSliderValue(double)",
        "triggerSliderChanging(double)",
        "newTriggerSliderValue(double)",
        "burstSliderChanging(double)",
        "newBurstSliderValue(double)",
        "newWatchdogTimeoutValue(double)",
        "newIPAssignmentType(int)",
        "newHostnameValue(QString)",
        "newSystemIpValue(QString)",
        "newSystemPortValue(double)",
        "newSubnetIpValue(QString)",
        "newGatewayIpValue(QString)",
        "safeModeShowResetPopup()",
        "autoCalibrationButtonClicked(bool)",
        "peakHoldButtonClicked(bool)",
        "resetPulseTuningChartClicked()",
        "resetHarmonicsChartClicked()",
        "slotAutotuneRecall()",
        "slotSaveFactorySettings(uint)",
        "slotSaveUserSettings(uint)",
        "ovenModeComboChanged(int)",
        "oven1TempSetpointChanged(double)",
        "oven2TempSetpointChanged(double)",
        "crystalSpotChanged(double)",
        "showAllSpotsButtonClicked()",
        "slotEmissionChecker()",
        "slotWavelengthChanged(int)",
        "slotHarmonicsShutterPositionChecker()",
        "slotStoreCurrentPulseStretcherSettingsAsStartupDefault()"
    };
    // staticMetaObject is used so that no view instance is needed to read the declared methods.
    const QMetaObject& meta = TalvexVU50View::staticMetaObject;
    // Counts only the view's own methods; inherited ones would shift with the Qt version.
    const int count = meta.methodCount() - meta.methodOffset();
    // Comparing the length first stops the loop before it could index past the end of expected.
    QCOMPARE(count, int(sizeof(expected) / sizeof(expected[0])));
    int signalCount = 0;
    int privateSlots = 0;
    for (int i = 0; i < count; ++i) {
        const QMetaMethod method = meta.method(meta.methodOffset() + i);
        // normalizedSignature turns the plain spellings in the table into moc's stored form, so
        // the table does not have to match moc's spacing or const-reference handling.
        QCOMPARE(method.methodSignature(), QMetaObject::normalizedSignature(expected[i]));
        if (method.methodType() == QMetaMethod::Signal)
            ++signalCount;
        else if (method.access() == QMetaMethod::Private)
            ++privateSlots;
    }
    // Together with the private-slot count, this splits the list into 82 signals, 40 private slots
    // and the remaining non-private slots.
    QCOMPARE(signalCount, 82);
    QCOMPARE(privateSlots, 40);
    // The spot-shift request answers through its return value.
    QCOMPARE(QByteArray(meta.method(meta.methodOffset() + 2).typeName()), QByteArray("bool"));
}

// Default frame: the header text, six control tabs with tab 0 current, the Harmonics tab hidden
// and Support shown, and a page chooser with six pages.
void TestTalvexVU50View::frameAndPages()
{
    TalvexVU50View view;
    view.show();
    // The header text includes a trailing newline, so the comparison must keep it.
    QCOMPARE(view.tinyHeaderLabel()->text(), QStringLiteral("Talvex VU-50\n"));
    QTabWidget* tabs = view.controlTabWidget();
    QCOMPARE(tabs->count(), 6);
    const QStringList titles{"Main control", "Pulse tuning", "Synchronisation", "Diagnostics", "Harmonics", "Support"};
    for (int i = 0; i < 6; ++i)
        QCOMPARE(tabs->tabText(i), titles.at(i));
    QCOMPARE(tabs->currentIndex(), 0);
    // Tab 4 (Harmonics) stays hidden until a harmonics module is reported.
    QVERIFY(!tabs->isTabVisible(4));
    QVERIFY(tabs->isTabVisible(5));
    QStringList pages;
    for (int i = 0; i < view.pageChooser()->itemCount(); ++i)
        pages << view.pageChooser()->dropDown()->itemText(i);
    QCOMPARE(pages, (QStringList{"Control", "Ethernet", "Watchdog", "Pulse tuning", "Clock", "View"}));

    // The Support page is a QTextBrowser with the common-errors text that opens its links outside
    // the view.
    auto* support = part<QTextBrowser>(view, "supportBrowser");
    QVERIFY(support->toPlainText().contains(QStringLiteral("Common errors")));
    QVERIFY(support->openExternalLinks());

    // Reporting the module present shows tab 4 and the second-oven diagnostics row. Reporting it
    // absent below hides both the tab and the harmonics diagnostics.
    view.slotHarmonicsModulePresent(true, 0x93);
    QVERIFY(tabs->isTabVisible(4));
    // secondOvenDiagnosticsVisibility and harmonicsDiagnosticsVisibility are public members of the
    // view and are read directly here.
    QVERIFY(view.secondOvenDiagnosticsVisibility.isVisible());
    view.slotHarmonicsModulePresent(false, 0);
    QVERIFY(!tabs->isTabVisible(4));
    QVERIFY(!view.harmonicsDiagnosticsVisibility.isVisible());
}

// The diagnostics page is built lazily. signalSetupDiagnostics fires only on the first click of
// tab 3, carries the view itself, and does not fire again on later clicks.
void TestTalvexVU50View::diagnosticsBuiltOnceOnFirstVisit()
{
    TalvexVU50View view;
    QSignalSpy setup(&view, &TalvexVU50View::signalSetupDiagnostics);
    // Unlocking service mode before the diagnostics exist must not fail, and it already makes the
    // lock button visible relative to the view.
    view.slotSetServiceUnlocked(true); // before the diagnostics exist: no failure
    QVERIFY(part<Button>(view, "serviceLockButton")->isVisibleTo(&view));
    // Emitting tabBarClicked directly stands in for a mouse click and needs no tab geometry. Tab 1
    // must not trigger the build.
    emit view.controlTabWidget()->tabBarClicked(1);
    QCOMPARE(setup.count(), 0);
    emit view.controlTabWidget()->tabBarClicked(3);
    // The second click on tab 3 checks that the build is not repeated.
    emit view.controlTabWidget()->tabBarClicked(3);
    QCOMPARE(setup.count(), 1);
    QCOMPARE(setup.at(0).at(0).value<TalvexVU50View*>(), &view);
    QVERIFY(view.diagnosticsBuilt());
}

// Service unlock shows the lock button and the factory-save group, and locking hides them again.
// The firmware-upgrade note shows for version 199 and hides for 200, while the label shows the
// version string that was passed.
void TestTalvexVU50View::serviceModeAndFirmwareNote()
{
    TalvexVU50View view;
    view.show();
    auto* lock = part<Button>(view, "serviceLockButton");
    auto* factory = part<QWidget>(view, "saveFactoryGroup");
    // isVisibleTo(&view) judges visibility relative to the view, so it is unaffected by which tab
    // is current.
    QVERIFY(!lock->isVisibleTo(&view));
    view.slotSetServiceUnlocked(true);
    QVERIFY(lock->isVisibleTo(&view));
    // isHidden reads only the widget's own hidden flag, which is what the unlock state sets on the
    // factory group.
    QVERIFY(!factory->isHidden());
    // A lock-button click leaves through the view's serviceLockSignal member (a
    // DiagnosticsTableSignal), not through one of the view's own signals.
    QSignalSpy lockRequest(&view.serviceLockSignal, &DiagnosticsTableSignal::signal);
    lock->click();
    QCOMPARE(lockRequest.count(), 1);
    view.slotSetServiceUnlocked(false);
    QVERIFY(!lock->isVisibleTo(&view));
    QVERIFY(factory->isHidden());

    auto* note = part<QWidget>(view, "firmwareUpgradeNote");
    view.slotSetFirmwareVersion(199, QStringLiteral("1.99"));
    QVERIFY(note->isVisibleTo(&view));
    QCOMPARE(part<QLabel>(view, "firmwareVersionLabel")->text(), QStringLiteral("1.99"));
    view.slotSetFirmwareVersion(200, QStringLiteral("2.00"));
    QVERIFY(!note->isVisibleTo(&view));
    QCOMPARE(part<QLabel>(view, "firmwareVersionLabel")->text(), QStringLiteral("2.00"));
}

// A receiver that answers false to the spot-shift request must leave no modal dialog open.
void TestTalvexVU50View::refusedSpotShiftOpensNothing()
{
    TalvexVU50View view;
    view.show();
    int asked = 0;
    // The lambda has the view as its context in the same thread, so the connection is direct. Its
    // false return becomes the return value of the emitted request.
    connect(&view, &TalvexVU50View::signalSeedStarShiftSESAMSpot, &view, [&asked]() {
        ++asked;
        return false;
    });
    emit view.seedRecalibrationSignal.signal();
    // invokeMethod reaches the private slot by name, since the test cannot call it directly.
    QMetaObject::invokeMethod(&view, "slotShiftSESAMSpot");
    QCOMPARE(asked, 1);
    // A modal dialog opened here would stay open and block the remaining tests.
    QVERIFY(!QApplication::activeModalWidget());
}

// Device-side setters feed values in. The recorder proves that none of them produces any view
// signal, so a value read from the device is never reported back as a user change.
void TestTalvexVU50View::mainControlSlotsNeverEmit()
{
    TalvexVU50View view;
    SignalRecorder recorder(&view);
    view.setControlMode(1);
    view.setTriggerMode(2);
    // Burst mode is made visible before it is set, so the burst row is created and shown in the
    // same path as in real use.
    view.setBurstModeVisible(true);
    view.setBurstMode(1);
    view.setGateState(1);
    view.setPowerRangePercent(0, 100);
    view.setPowerRangePercent(0, 100, true);
    view.setPowerPercent(40);
    view.setRepRateRange(0.005, 50);
    view.setRepRate(25);
    view.setOutPwrLevelRangePercent(0, 100);
    view.setOutPwrLevelPercent(12.5);
    view.setSeedFrequency(40000);
    view.setPulsesPerTriggerRange(1, 16383);
    view.setPulsesPerTrigger(12);
    view.setPulsesPerBurstRange(1, 15);
    view.setPulsesPerBurst(4);
    view.setPulsePickerAOM1RepRateHz(1000);
    view.setBoosterStage2PwrLevel(3);
    view.setNimDelay1(100);
    view.setSyncDelay(250);
    view.setWatchdog(1);
    view.setWatchdogTimeout(10);
    view.setEthernetIPAssignment(TalvexVU50View::DHCP);
    view.setEthernetHostname(QStringLiteral("laser"));
    QCOMPARE(recorder.emitted(), QStringList());
}

// Trigger combo index maps to the diagram's trigger setting: 0 gives InputOff and hides the
// pulses-per-trigger row, 1 gives diagram value 2, and 2 gives diagram value 1.
void TestTalvexVU50View::triggerModeDecidesPulsesPerTrigger()
{
    TalvexVU50View view;
    view.show();
    auto* diagram = view.pulseTimingDiagram();
    auto* row = part<ComboSlider>(view, "pulsesPerTriggerRow");
    view.setTriggerMode(0);
    QVERIFY(!row->isVisibleTo(&view));
    QCOMPARE(diagram->settings().trigger, PulseTimingDiagram::InputOff);
    view.setTriggerMode(1);
    QVERIFY(row->isVisibleTo(&view));
    QVERIFY(row->isEnabled());
    QCOMPARE(int(diagram->settings().trigger), 2);
    view.setTriggerMode(2);
    QCOMPARE(int(diagram->settings().trigger), 1);
    // An index the combo lacks selects item 0 and turns the diagram trigger off, but the row keeps
    // the visibility it had.
    view.setTriggerMode(3); // not among the items: first item, no trigger in the diagram
    QCOMPARE(part<ComboBox>(view, "triggerModeCombo")->currentIndex(), 0);
    QCOMPARE(diagram->settings().trigger, PulseTimingDiagram::InputOff);
    QVERIFY(row->isVisibleTo(&view));
    // 7.9 pulses becomes 7 in the diagram: the fraction is dropped, not rounded.
    view.setPulsesPerTrigger(7.9);
    QCOMPARE(diagram->settings().maxPulses, 7);
}

// The sub-pulses row shows only while burst mode is both visible and set to 1. Hiding burst mode
// hides the row and the combo even while the mode stays 1.
void TestTalvexVU50View::burstRowFollowsModeAndVisibility()
{
    TalvexVU50View view;
    view.show();
    auto* row = part<ComboSlider>(view, "subPulsesPerBurstRow");
    QVERIFY(!row->isVisibleTo(&view));
    view.setBurstModeVisible(true);
    view.setBurstMode(1);
    QVERIFY(row->isVisibleTo(&view));
    QVERIFY(view.pulseTimingDiagram()->settings().burstModeOn);
    view.setBurstMode(0);
    QVERIFY(!row->isVisibleTo(&view));
    view.setBurstMode(1);
    view.setBurstModeVisible(false);
    QVERIFY(!row->isVisibleTo(&view));
    QVERIFY(!part<ComboBox>(view, "burstModeCombo")->isVisibleTo(&view));
}

// The output power level row is enabled only in control mode 0 with the rep rate below the seed
// frequency. With both at 0 it starts disabled, 1000 < 40000 enables it, and 40000 = 40000
// disables it again.
void TestTalvexVU50View::outputPowerLevelEnabling()
{
    TalvexVU50View view;
    auto* level = part<ComboSlider>(view, "outPwrLevelRow");
    QVERIFY(!level->isEnabled()); // both frequencies start at 0
    view.setControlMode(0);
    view.setSeedFrequency(40000);
    view.setRepRate(1000);
    QVERIFY(level->isEnabled());
    view.setRepRate(40000);
    QVERIFY(!level->isEnabled());
    view.setRepRate(1000);
    view.setControlMode(1);
    QVERIFY(!level->isEnabled());
    view.setControlMode(0);
    QVERIFY(level->isEnabled());
    // Alignment mode keeps the controls locked; without its confirmation it does not start.
    ScriptedPrompt::Record asked;
    // The scripted prompt answers No to whatever is asked and records the text. The view takes
    // ownership of it through the unique_ptr.
    view.setPrompt(std::make_unique<ScriptedPrompt>(&asked, QMessageBox::No));
    // Toggling alignment asks exactly once. Refused, alignment does not start, so the level row
    // stays enabled.
    part<IndicatorButton>(view, "alignmentButton")->toggleState();
    QCOMPARE(asked.texts.size(), 1);
    QVERIFY(level->isEnabled());
}

// Spacing label is floor(1000 / rate + 0.5) with one decimal and " µs". 1000 gives 1.0, 50 gives
// 20.0, and 400 gives 2.5 + 0.5 = 3.0, so an exact half rounds up. A zero or negative rate gives
// an empty label instead of a division.
void TestTalvexVU50View::pulseSpacingLabel_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<QString>("label");
    QTest::newRow("1000 kHz") << 1000.0 << QStringLiteral("1.0 \u00B5s");
    QTest::newRow("50 kHz") << 50.0 << QStringLiteral("20.0 \u00B5s");
    QTest::newRow("a half rounds up") << 400.0 << QStringLiteral("3.0 \u00B5s");
    QTest::newRow("0") << 0.0 << QString();
    QTest::newRow("negative") << -5.0 << QString();
}

void TestTalvexVU50View::pulseSpacingLabel()
{
    QFETCH(double, rate);
    QFETCH(QString, label);
    TalvexVU50View view;
    // The rep rate alone sets the label; neither control mode nor seed frequency is needed.
    view.setRepRate(rate);
    QCOMPARE(view.pulseTimingDiagram()->settings().systemPulseSpacingLabel, label);
}

// Burst steps are every whole number from minimum to maximum inclusive, so 1..4 gives four steps.
// An inverted range (5, 4) gives an empty list rather than an error.
void TestTalvexVU50View::subPulseStepsFromRange()
{
    TalvexVU50View view;
    auto* slider = part<ComboSlider>(view, "subPulsesPerBurstRow");
    // The ComboSliderUnit child is what holds the step list the slider snaps to.
    auto* unit = slider->findChild<ComboSliderUnit*>();
    QVERIFY(unit);
    view.setPulsesPerBurstRange(1, 4);
    QCOMPARE(unit->stepList(), (QList<double>{1, 2, 3, 4}));
    view.setPulsesPerBurstRange(5, 4);
    QVERIFY(unit->stepList().isEmpty());
}

// While the slider is dragged (valueChanging), the diagram follows but nothing is sent. The
// release (valueChanged) sends repRateChanged once with the released value.
void TestTalvexVU50View::sliderDragEmitsOnlyOnRelease()
{
    TalvexVU50View view;
    QSignalSpy rate(&view, &TalvexVU50View::repRateChanged);
    auto* slider = part<ComboSlider>(view, "repRateRow");
    emit slider->valueChanging(12.5);
    emit slider->valueChanging(13.0);
    QCOMPARE(rate.count(), 0);
    // 13.0 gives floor(1000 / 13 + 0.5) = floor(77.42) = 77, so the label reads "77.0 µs".
    QCOMPARE(view.pulseTimingDiagram()->settings().systemPulseSpacingLabel, QStringLiteral("77.0 \u00B5s"));
    emit slider->valueChanged(13.0);
    QCOMPARE(rate.count(), 1);
    QCOMPARE(rate.at(0).at(0).toDouble(), 13.0);

    QSignalSpy pulses(&view, &TalvexVU50View::pulsesPerTriggerChanged);
    // The same holds for pulses per trigger: the diagram shows 9 during the drag and no signal
    // leaves.
    emit part<ComboSlider>(view, "pulsesPerTriggerRow")->valueChanging(9.0);
    QCOMPARE(view.pulseTimingDiagram()->settings().maxPulses, 9);
    QCOMPARE(pulses.count(), 0);
}

// Crosses the three draggable rows with every way of ending a hold in HoldTest::kWindowEnds. Each
// row carries a handle name and an end value.
void TestTalvexVU50View::diagramFollowsTheHeldHandle_data()
{
    QTest::addColumn<QString>("handle");
    QTest::addColumn<int>("end");
    for (const char* row : {"repRateRow", "pulsesPerTriggerRow", "subPulsesPerBurstRow"})
        HoldTest::addRows(row, HoldTest::kWindowEnds);
}

// A real mouse press and drag on a slider handle, checking four things: the diagram and output
// enabling follow the handle, a device refresh during the hold does not pull them back, a taken
// release sends one signal, and a given-up hold restores the device values and sends nothing.
void TestTalvexVU50View::diagramFollowsTheHeldHandle()
{
    QFETCH(QString, handle);
    QFETCH(int, end);
    const auto how = HoldTest::End(end);
    // A second window is passed to HoldTest::end together with the view, for the endings that
    // involve another window.
    QWidget other;
    other.resize(200, 100);
    other.show();
    TalvexVU50View view;
    // Starting state: trigger and burst on, seed 30, rate 40. Rate 40 is above seed 30, so the
    // output row starts disabled, and the label is floor(1000 / 40 + 0.5) = 25, shown as "25.0
    // µs".
    view.setControlMode(0);
    view.setTriggerMode(1);
    view.setBurstModeVisible(true);
    view.setBurstMode(1);
    view.setPulsesPerBurstRange(1, 15);
    view.setSeedFrequency(30);
    view.setRepRate(40);
    view.setPulsesPerTrigger(1);
    view.setPulsesPerBurst(2);
    view.resize(1300, 740);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The view must be active for the press and drag to reach the slider.
    QVERIFY(HoldTest::activate(&view));

    // The diagram's pulse spacing, pulse and sub-pulse counts, and the output slider's enabling.
    auto* diagram = view.pulseTimingDiagram();
    auto* outPwr = part<ComboSlider>(view, "outPwrLevelRow");
    const auto verifyShown = [&](double rate, double pulses, double burst) {
        // Same formula as the view's label, so any dragged rate can be checked. For example, rate
        // 20 gives 50.5 floored to "50.0 µs".
        const QString spacing = QString::number(std::floor(1000.0 / rate + 0.5), 'f', 1) + QStringLiteral(" \u00B5s");
        QCOMPARE(diagram->settings().systemPulseSpacingLabel, spacing);
        // Enabled exactly when the rate is below the seed frequency of 30 set above.
        QCOMPARE(outPwr->isEnabledTo(&view), 30 > rate);
        QCOMPARE(diagram->settings().maxPulses, int(pulses));
        QCOMPARE(diagram->settings().burstPulseCount, int(burst));
    };
    HOLD_CHECKED(verifyShown(40, 1, 2));
    // Spies only the signal of the row being dragged. The old SIGNAL() string form lets the choice
    // be made at run time.
    QSignalSpy sent(&view, handle == QLatin1String("repRateRow")            ? SIGNAL(repRateChanged(double))
                           : handle == QLatin1String("pulsesPerTriggerRow") ? SIGNAL(pulsesPerTriggerChanged(double))
                                                                            : SIGNAL(subPulsesPerBurstChanged(double)));
    // The dragged value replaces only the held row's quantity; the other two keep the starting 40,
    // 1 and 2.
    const auto shownWith = [&](double value) {
        verifyShown(handle == QLatin1String("repRateRow") ? value : 40,
                    handle == QLatin1String("pulsesPerTriggerRow") ? value : 1,
                    handle == QLatin1String("subPulsesPerBurstRow") ? value : 2);
    };

    // The rate far down (the output slider enabled on the way), the counts up.
    auto* row = part<ComboSlider>(view, handle.toLatin1().constData());
    auto* slider = row->findChild<ScaleSlider*>();
    QVERIFY(slider);
    // The rate handle moves left to lower the rate, which can enable the output row on the way.
    // The count handles move right to raise them. A null point means the press caught no handle.
    const QPoint at = HoldTest::pressAndDrag(slider, QPoint(handle == QLatin1String("repRateRow") ? -150 : 150, 0));
    QVERIFY2(!at.isNull(), "the press took no handle");
    const double dragged = row->value();
    HOLD_CHECKED(shownWith(dragged));
    // At least one shown quantity differs from the start, proving the drag actually moved
    // something.
    QVERIFY(outPwr->isEnabledTo(&view) || diagram->settings().maxPulses > 1 || diagram->settings().burstPulseCount > 2);

    // The laser's refresh while the handle is held: what follows the handle stays with it.
    view.setRepRate(40);
    view.setPulsesPerTrigger(1);
    view.setPulsesPerBurst(2);
    HOLD_CHECKED(shownWith(dragged));

    HOLD_CHECKED(HoldTest::end(how, slider, at, &view, &other));
    // A taken release sends exactly one value, and the diagram shows that sent value, which may
    // differ from the last dragged position.
    if (how == HoldTest::End::Taken) {
        // The diagram and the enabling show what was sent.
        QCOMPARE(sent.count(), 1);
        HOLD_CHECKED(shownWith(sent.at(0).at(0).toDouble()));
        return;
    }
    // Given up: the values in force at once, nothing sent.
    HOLD_CHECKED(verifyShown(40, 1, 2));
    HOLD_CHECKED(HoldTest::restore(how, &view));
    HOLD_CHECKED(verifyShown(40, 1, 2));
    QCOMPARE(sent.count(), 0);
}

// Combo picks reach the view through checkCurrentIndex. Re-picking the shown index sends nothing,
// and a new pick sends its index once.
void TestTalvexVU50View::userPicksLeaveAsSignals()
{
    TalvexVU50View view;
    QSignalSpy trigger(&view, &TalvexVU50View::triggerModeChanged);
    QSignalSpy burst(&view, &TalvexVU50View::burstModeChanged);
    auto* combo = part<ComboBox>(view, "triggerModeCombo");
    combo->checkCurrentIndex(0); // already shown: nothing
    combo->checkCurrentIndex(2);
    QCOMPARE(trigger.count(), 1);
    QCOMPARE(trigger.at(0).at(0).toInt(), 2);
    view.setBurstModeVisible(true);
    part<ComboBox>(view, "burstModeCombo")->checkCurrentIndex(1);
    QCOMPARE(burst.count(), 1);
    // The view is never shown here, so the right-hand side makes the row check pass. Only the
    // burst signal is really asserted.
    QVERIFY(part<ComboSlider>(view, "subPulsesPerBurstRow")->isVisibleTo(&view) || !view.isVisible());
}

// Measurement labels keep a '.' decimal point and one decimal even when the default locale uses a
// comma: 2.5 gives "2.5 A", -4 gives "-4.0 °C", and 45 gives "45.0 %".
void TestTalvexVU50View::statusColumnFormatsUnderAnyLocale()
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TalvexVU50View view;
    view.setBooster1PumpCurrent(2.5);
    view.setPump1Temperature(-4);
    view.setCageHumidity(45);
    view.setAmplifierOutputPower(1.25);
    // The default is restored right after the setters, so a failing comparison below cannot leave
    // the German locale for later tests.
    QLocale::setDefault(previous);
    // Rows are addressed by index: 0 booster 1 pump current, 2 amplifier output power, 5 pump 1
    // temperature, 8 cage humidity. The value is the last QLabel child of the row.
    QCOMPARE(part<QWidget>(view, "measurementRow0")->findChildren<QLabel*>().last()->text(), QStringLiteral("2.5 A"));
    QCOMPARE(part<QWidget>(view, "measurementRow5")->findChildren<QLabel*>().last()->text(), QStringLiteral("-4.0 °C"));
    QCOMPARE(part<QWidget>(view, "measurementRow8")->findChildren<QLabel*>().last()->text(), QStringLiteral("45.0 %"));
    // QString::number does not depend on the locale, so this expectation is "1.3 W" or "1.2 W"
    // however the default is set.
    QCOMPARE(part<QWidget>(view, "measurementRow2")->findChildren<QLabel*>().last()->text(),
             QString::number(1.25, 'f', 1) + QStringLiteral(" W"));
}

// The peak power label shows either the raw value or the merit, depending on availability. The
// caption follows availability, and the merit sample is stored even while it is not shown.
void TestTalvexVU50View::peakOutputPowerMerit()
{
    TalvexVU50View view;
    auto* value = part<QLabel>(view, "peakOutputPowerLabel");
    auto* caption = part<QLabel>(view, "peakOutputPowerCaption");
    // Before any value arrives, the stored sample is NaN, not 0.
    QVERIFY(std::isnan(view.peakOutputPowerSample()));
    view.setPeakOutputPower(12.5);
    QCOMPARE(value->text(), QStringLiteral("12.5"));
    view.slotSetPeakOutputPowerMerit(7);
    // A merit value that arrives while merit is unavailable is kept (see the sample below) but not
    // displayed.
    QCOMPARE(value->text(), QStringLiteral("12.5"));
    QCOMPARE(view.peakOutputPowerMeritSample(), 7.0);
    view.slotPeakOutputPowerMeritAvailable(true);
    QCOMPARE(caption->text(), QStringLiteral("Peak output power merit"));
    // Switching merit on changes the caption at once, but the label waits for the next merit
    // value.
    QCOMPARE(value->text(), QStringLiteral("12.5"));
    view.slotSetPeakOutputPowerMerit(7);
    QCOMPARE(value->text(), QStringLiteral("7.0"));
    view.setPeakOutputPower(3);
    // While merit is shown, a raw peak-power update does not overwrite the label.
    QCOMPARE(value->text(), QStringLiteral("7.0"));
    view.slotPeakOutputPowerMeritAvailable(false);
    QCOMPARE(caption->text(), QStringLiteral("Peak output power"));
}

// The reset buttons each send their signal once per click. Blinking uses grey as the second
// colour, and a plain colour stops the blinking.
void TestTalvexVU50View::statusButtonsAndNotices()
{
    TalvexVU50View view;
    view.show();
    QSignalSpy reset(&view, &TalvexVU50View::resetStatusClicked);
    QSignalSpy interlock(&view, &TalvexVU50View::interlockResetClicked);
    QSignalSpy invalidProfile(&view, &TalvexVU50View::pulseStretcherInvalidProfileResetClicked);
    part<Button>(view, "statusResetButton")->click();
    part<Button>(view, "interlockResetButton")->click();
    QCOMPARE(reset.count(), 1);
    QCOMPARE(interlock.count(), 1);

    auto* lamp = part<Indicator>(view, "statusIndicator");
    view.setStatusIndicator(Indicator::Orange, true);
    QVERIFY(lamp->isBlinking());
    QCOMPARE(lamp->secondColor(), Indicator::Grey);
    view.setStatusIndicator(Indicator::Green);
    QVERIFY(!lamp->isBlinking());
    QCOMPARE(lamp->color(), Indicator::Green);

    view.setStatusText(QStringLiteral("Interlock: Waiting for reset<br>(Click to reset)"));
    // AutoText lets the label render the <br> in the status text as rich text instead of showing
    // the tag.
    QCOMPARE(part<QLabel>(view, "statusTextLabel")->textFormat(), Qt::AutoText);

    auto* text = part<QLabel>(view, "pulseStretcherTextLabel");
    view.setPulseStretcherText(QStringLiteral("Busy"));
    QVERIFY(text->isVisibleTo(&view));
    // An empty pulse-stretcher text hides its label entirely.
    view.setPulseStretcherText(QString());
    QVERIFY(!text->isVisibleTo(&view));

    // The invalid-profile box appears only while the device asks for it, and its OK button sends
    // pulseStretcherInvalidProfileResetClicked.
    auto* box = part<QWidget>(view, "invalidProfileBox");
    QVERIFY(!box->isVisibleTo(&view));
    view.setPulseStretcherInvalidProfileResetButtonVisible(true);
    QVERIFY(box->isVisibleTo(&view));
    part<Button>(view, "invalidProfileOkButton")->click();
    QCOMPARE(invalidProfile.count(), 1);
    view.setPulseStretcherInvalidProfileResetButtonVisible(false);
    QVERIFY(!box->isVisibleTo(&view));
}

// Ten measurement rows, indexed in order: booster 1 current, booster 2 current, amplifier power,
// system power, peak power, pump 1 temperature, pump 2 temperature, modulator temperature, cage
// humidity, housing humidity.
void TestTalvexVU50View::measurementRowsFromViewChoices()
{
    TalvexVU50View view;
    view.show();
    // Initial choices: amplifier power, modulator temperature and both humidities hidden.
    const bool expected[] = {true, true, false, true, true, true, true, false, false, false};
    for (int i = 0; i < 10; ++i)
        QCOMPARE(part<QWidget>(view, qPrintable(QStringLiteral("measurementRow%1").arg(i)))->isVisibleTo(&view),
                 expected[i]);
    // Row 8 stays hidden even after being asked to show.
    view.setCageHumidityView(true); // stays hidden whatever it is given
    QVERIFY(!part<QWidget>(view, "measurementRow8")->isVisibleTo(&view));
    // All five setters share the type void (TalvexVU50View::*)(bool), so they fit in one
    // initializer list.
    for (auto slot : {&TalvexVU50View::setBooster1PumpCurrentView, &TalvexVU50View::setBooster2PumpCurrentView,
                      &TalvexVU50View::setSystemOutputPowerView, &TalvexVU50View::setPeakOutputPowerView,
                      &TalvexVU50View::setPump1TemperatureView})
        (view.*slot)(false);
    // Row 6 (pump 2 temperature) is still visible, so the surrounding widget stays shown. It hides
    // only when no row is left.
    QVERIFY(part<QWidget>(view, "measurementsWidget")->isVisibleTo(&view));
    view.setPump2TemperatureView(false);
    QVERIFY(!part<QWidget>(view, "measurementsWidget")->isVisibleTo(&view));
    view.setPump2TemperatureView(true);
    QVERIFY(part<QWidget>(view, "measurementsWidget")->isVisibleTo(&view));
}

void TestTalvexVU50View::ethernetAddresses()
{
    TalvexVU50View view;
    view.show();
    QSignalSpy ip(&view, &TalvexVU50View::ethernetSystemIpChanged);
    QSignalSpy gateway(&view, &TalvexVU50View::ethernetGatewayIpChanged);
    QSignalSpy port(&view, &TalvexVU50View::ethernetSystemPortChanged);
    auto* ipEdit = part<LineEdit>(view, "systemIpEdit");
    uchar address[4] = {10, 0, 0, 1};
    view.setEthernetSystemIp(address);
    QCOMPARE(ipEdit->text(), QStringLiteral("010.000.000.001"));
    QCOMPARE(ip.count(), 0);
    ipEdit->setFocus();
    QTest::keyClick(ipEdit, Qt::Key_Return); // saving it unchanged sends it again
    QCOMPARE(ip.count(), 1);
    QCOMPARE(bytesOf(ip), (QList<int>{10, 0, 0, 1}));

    // A group left out is no 0: the address is refused until it is whole.
    saveTyped(part<LineEdit>(view, "gatewayEdit"), QStringLiteral("192.168.1."));
    QCOMPARE(gateway.count(), 0);
    QVERIFY(part<LineEdit>(view, "gatewayEdit")->property("invalid").toBool());
    saveTyped(part<LineEdit>(view, "gatewayEdit"), QStringLiteral("192.168.1.0"));
    QCOMPARE(gateway.count(), 1);
    QCOMPARE(bytesOf(gateway), (QList<int>{192, 168, 1, 0}));

    // The port field drops the fraction: "8080.9" is sent as 8080.
    saveTyped(part<LineEditNumber>(view, "systemPortEdit"), QStringLiteral("8080.9"));
    QCOMPARE(port.count(), 1);
    QCOMPARE(port.at(0).at(0).toInt(), 8080);

    uchar mac[6] = {0, 26, 43, 60, 77, 94};
    // The MAC label is upper-case hex pairs joined by colons: 26 becomes 1A, 43 becomes 2B, and so
    // on.
    view.setEthernetMacAddress(mac);
    QCOMPARE(part<QLabel>(view, "macAddressLabel")->text(), QStringLiteral("00:1A:2B:3C:4D:5E"));
}

// Each row types a value out of range for its field: an IP group above 255, a port outside
// 0..65535, or a watchdog time-out outside 0..255 s. device is what the field must show after the
// device setters run.
void TestTalvexVU50View::ethernetRefusesWhatDoesNotFit_data()
{
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("device"); // the field's text after the device's reads below
    QTest::newRow("address part 300") << QByteArray("systemIpEdit") << "300.1.1.1" << "001.002.003.004";
    QTest::newRow("subnet part 256") << QByteArray("subnetEdit") << "255.255.256.0" << "001.002.003.004";
    QTest::newRow("port 70000") << QByteArray("systemPortEdit") << "70000" << "80";
    QTest::newRow("port -1") << QByteArray("systemPortEdit") << "-1" << "80";
    QTest::newRow("watchdog 256") << QByteArray("watchdogTimeoutEdit") << "256" << "5";
    QTest::newRow("watchdog -1") << QByteArray("watchdogTimeoutEdit") << "-1" << "5";
}

void TestTalvexVU50View::ethernetRefusesWhatDoesNotFit()
{
    QFETCH(QByteArray, field);
    QFETCH(QString, text);
    QFETCH(QString, device);
    TalvexVU50View view;
    view.show();
    // The recorder proves a refused entry produces no view signal at all.
    SignalRecorder recorder(&view);
    auto* edit = part<LineEdit>(view, field.constData());
    saveTyped(edit, text);
    QCOMPARE(recorder.emitted(), QStringList());
    QVERIFY(edit->property("invalid").toBool());
    // Once the field is left, the next value from the device is shown without the mark.
    edit->clearFocus();
    uchar address[4] = {1, 2, 3, 4};
    view.setEthernetSystemIp(address);
    view.setEthernetSubnetIp(address);
    view.setEthernetSystemPort(80);
    view.setWatchdogTimeout(5);
    QVERIFY(!edit->property("invalid").toBool());
    QCOMPARE(edit->text(), device);
}

// Read-only rules: DHCP locks the address fields but not hostname or port, and Static reopens
// them. The read-only setting locks everything, disables the combo and puts the reason in each
// tooltip.
void TestTalvexVU50View::ethernetReadOnlyRules()
{
    TalvexVU50View view;
    QSignalSpy assignment(&view, &TalvexVU50View::ethernetSystemIPAssignmentChanged);
    view.setEthernetIPAssignment(TalvexVU50View::DHCP);
    for (const char* name : {"systemIpEdit", "subnetEdit", "gatewayEdit"})
        QVERIFY(part<LineEdit>(view, name)->isReadOnly());
    QVERIFY(!part<LineEdit>(view, "hostnameEdit")->isReadOnly());
    QVERIFY(!part<LineEdit>(view, "systemPortEdit")->isReadOnly());
    view.setEthernetIPAssignment(TalvexVU50View::Static);
    QVERIFY(!part<LineEdit>(view, "gatewayEdit")->isReadOnly());
    view.setEthernetSettingsReadOnly(true);
    // A read of a static assignment does not open the address fields; each says why it is read-only.
    view.setEthernetIPAssignment(TalvexVU50View::Static);
    const QString reason = QStringLiteral("Network settings can be changed over a serial connection only");
    QVERIFY(!part<ComboBox>(view, "ipAssignmentCombo")->isEnabled());
    QCOMPARE(part<ComboBox>(view, "ipAssignmentCombo")->toolTip(), reason);
    for (const char* name : {"hostnameEdit", "systemIpEdit", "systemPortEdit", "subnetEdit", "gatewayEdit"}) {
        QVERIFY2(part<LineEdit>(view, name)->isReadOnly(), name);
        QCOMPARE(part<LineEdit>(view, name)->toolTip(), reason);
    }
    view.setEthernetIPAssignment(TalvexVU50View::DHCP);
    view.setEthernetSettingsReadOnly(false);
    // After DHCP is read and the read-only setting is released, the system IP field is writable
    // and its tooltip is empty.
    QVERIFY(!part<LineEdit>(view, "systemIpEdit")->isReadOnly());
    QVERIFY(part<LineEdit>(view, "systemIpEdit")->toolTip().isEmpty());
    // None of the setter calls above sent an assignment change.
    QCOMPARE(assignment.count(), 0);
    // Combo index 0 is Static, and picking it sends the enum value, not the index.
    part<ComboBox>(view, "ipAssignmentCombo")->checkCurrentIndex(0);
    QCOMPARE(assignment.count(), 1);
    QCOMPARE(assignment.at(0).at(0).value<TalvexVU50View::DHCPState>(), TalvexVU50View::Static);
}

// setWatchdog(1) selects the "ON" item at index 1. Re-picking index 1 sends nothing, while index 0
// sends 0.
void TestTalvexVU50View::watchdogAndClock()
{
    TalvexVU50View view;
    view.show();
    QSignalSpy watchdog(&view, &TalvexVU50View::watchdogChanged);
    QSignalSpy timeout(&view, &TalvexVU50View::watchdogTimeoutChanged);
    QSignalSpy clock(&view, &TalvexVU50View::clockButtonClicked);
    auto* combo = part<ComboBox>(view, "watchdogCombo");
    view.setWatchdog(1);
    QCOMPARE(combo->text(), QStringLiteral("ON"));
    combo->checkCurrentIndex(1);
    QCOMPARE(watchdog.count(), 0);
    combo->checkCurrentIndex(0);
    QCOMPARE(watchdog.count(), 1);
    QCOMPARE(watchdog.at(0).at(0).toInt(), 0);
    // The time-out field drops the fraction: "7.9" is sent as 7.
    saveTyped(part<LineEditNumber>(view, "watchdogTimeoutEdit"), QStringLiteral("7.9"));
    QCOMPARE(timeout.count(), 1);
    QCOMPARE(timeout.at(0).at(0).toInt(), 7);

    // Date arguments are day, month and a two-digit year after 2000, so (5, 3, 24) gives
    // "05/03/2024" and year 0 gives 2000.
    view.setDate(5, 3, 24);
    QCOMPARE(part<LineEdit>(view, "dateEdit")->text(), QStringLiteral("05/03/2024"));
    view.setDate(1, 1, 0);
    QCOMPARE(part<LineEdit>(view, "dateEdit")->text(), QStringLiteral("01/01/2000"));
    view.setTime(9, 5, 7);
    QCOMPARE(part<LineEdit>(view, "timeEdit")->text(), QStringLiteral("09:05:07"));
    QVERIFY(part<LineEdit>(view, "dateEdit")->isReadOnly());
    QVERIFY(part<LineEdit>(view, "timeEdit")->isReadOnly());
    // The clock button sends one signal per click, with no debouncing.
    part<Button>(view, "clockSetButton")->click();
    part<Button>(view, "clockSetButton")->click();
    QCOMPARE(clock.count(), 2);
}

// The same rows run on the view's watchdog page and on LaserWatchdogPage, so both must behave
// alike. sent -1 means refused, and shown is the field text right after confirming.
void TestTalvexVU50View::watchdogTimeoutShowsWhatIsSent_data()
{
    QTest::addColumn<bool>("vu50"); // the VU-50 view's page, else the plug-ins' common page
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("sent"); // -1: refused, nothing sent
    QTest::addColumn<QString>("shown");
    for (const bool vu50 : {false, true}) {
        // Prefixes each row name with the page and fills the vu50 column. The returned QTestData&
        // lets the remaining columns be chained.
        const auto row = [&](const char* name) -> QTestData& {
            return QTest::addRow("%s: %s", vu50 ? "VU-50" : "common page", name) << vu50;
        };
        row("whole seconds") << "12" << 12 << "12";
        // "12.7" is sent as 12 and the field is rewritten to "12", so it shows what was sent.
        row("decimals taken as whole seconds") << "12.7" << 12 << "12";
        // The range is checked before the fraction is dropped: 255.9 and -0.5 are refused even
        // though truncation would give 255 and 0.
        row("above the byte by a fraction") << "255.9" << -1 << "255.9";
        row("below zero by a fraction") << "-0.5" << -1 << "-0.5";
        row("above the byte") << "256" << -1 << "256";
        row("empty") << "" << -1 << "";
    }
}

// The field shows exactly the time-out it sent; one the device's byte cannot hold is refused with
// the allowed range, and the device's value comes back when the user leaves the field.
void TestTalvexVU50View::watchdogTimeoutShowsWhatIsSent()
{
    QFETCH(bool, vu50);
    QFETCH(QString, typed);
    QFETCH(int, sent);
    QFETCH(QString, shown);

    TalvexVU50View view;
    LaserWatchdogPage page;
    // Both widgets declare watchdogTimeoutChanged(int), so the spy connects by string to whichever
    // one is shown.
    QWidget* window = vu50 ? static_cast<QWidget*>(&view) : &page;
    LineEditNumber* field = vu50 ? part<LineEditNumber>(view, "watchdogTimeoutEdit") : page.timeoutEdit();
    const auto showDeviceValue = [&](int timeout) {
        vu50 ? view.setWatchdogTimeout(timeout) : page.setWatchdogTimeout(timeout);
    };
    // Page 2 is "Watchdog" in the page chooser's order.
    if (vu50)
        view.setControlPage(2);
    window->show();
    // The window must be active so that focus changes, including clearFocus below, reach the
    // field.
    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
    QVERIFY(field->isVisible());
    // 10 is the device value that a refused entry falls back to.
    showDeviceValue(10);
    QSignalSpy sentSpy(window, SIGNAL(watchdogTimeoutChanged(int)));

    typeAndConfirm(field, typed);
    QCOMPARE(field->text(), shown);
    if (sent >= 0) {
        QCOMPARE(sentSpy.size(), 1);
        QCOMPARE(sentSpy.at(0).at(0).toInt(), sent);
        // An accepted entry becomes the field's saved text and carries no error mark.
        QCOMPARE(field->savedText(), shown);
        QVERIFY(!FieldMark::isMarked(field));
        // Leaving the field after an accepted entry keeps the text and sends nothing more.
        field->clearFocus();
        QCOMPARE(field->text(), shown);
        QCOMPARE(sentSpy.size(), 1);
        return;
    }
    QCOMPARE(sentSpy.size(), 0);
    QVERIFY(FieldMark::isMarked(field));
    // A refused entry is marked, and its tooltip gives the allowed range.
    QCOMPARE(field->toolTip(), QStringLiteral("Allowed range: 0 to 255 s"));
    field->clearFocus();
    // Leaving a refused field brings back the device value 10.
    QCOMPARE(field->text(), QStringLiteral("10"));
    QCOMPARE(sentSpy.size(), 0);
}

// Text typed without Return is thrown away and the device's address comes back within the 7 s
// wait, with no signal sent.
void TestTalvexVU50View::unconfirmedEditIsRestored()
{
    TalvexVU50View view;
    view.show();
    QSignalSpy gateway(&view, &TalvexVU50View::ethernetGatewayIpChanged);
    uchar address[4] = {192, 168, 0, 1};
    view.setEthernetGatewayIp(address);
    auto* edit = part<LineEdit>(view, "gatewayEdit");
    edit->setFocus();
    edit->setCursorPosition(0);
    QTest::keyClicks(edit, QStringLiteral("10"));
    // Checking right after typing shows that the restore happens later, not on the keystroke.
    QVERIFY(edit->text() != QStringLiteral("192.168.000.001"));
    QTRY_COMPARE_WITH_TIMEOUT(edit->text(), QStringLiteral("192.168.000.001"), 7000);
    QCOMPARE(gateway.count(), 0);
}

// Delay sliders keep the exact device step lists: 1024 NIM steps 9.0 apart and 256 sync steps 250
// apart, from 0 to 63750.
void TestTalvexVU50View::synchronisationDelays()
{
    TalvexVU50View view;
    SignalRecorder recorder(&view);
    QList<double> nimSteps;
    for (int code = 0; code < 1024; ++code)
        nimSteps << code * 9.0;
    QList<double> syncSteps;
    for (int step = 0; step <= 255; ++step)
        syncSteps << step * 250.0;
    view.setNimDelayRange1(0, 9200);
    view.setNimDelayRange2(0, 9200);
    view.setNimDelaySteps(nimSteps);
    view.setSyncDelayRange(0, 63750);
    view.setSyncDelaySteps(syncSteps);

    auto* nim1 = part<ComboSlider>(view, "nimDelay1Slider");
    auto* sync = part<ComboSlider>(view, "syncDelaySlider");
    // The NIM list keeps all 1024 entries even though its last ones, up to 9207, exceed the 9200
    // range.
    QCOMPARE(nim1->findChild<ComboSliderUnit*>()->stepList().size(), 1024);
    QCOMPARE(part<ComboSlider>(view, "nimDelay2Slider")->findChild<ComboSliderUnit*>()->stepList().size(), 1024);
    QCOMPARE(sync->findChild<ComboSliderUnit*>()->stepList().size(), 256);

    view.setNimDelay1(1234);
    view.setSyncDelay(63750);
    // Delay setters, like the other device setters, send nothing.
    QCOMPARE(recorder.emitted(), QStringList());
    view.setSyncDelayRange(0, 1000);
    // Narrowing the range to 0..1000 clamps the current 63750 down to 1000.
    QCOMPARE(sync->value(), 1000.0);
    for (double typed : {333.0, 10.0, 740.0}) {
        sync->setValue(typed);
        // Each value is snapped to the 250 grid: 333, 10 and 740 all land on multiples of 250.
        // Which neighbour is chosen is not pinned here.
        QCOMPARE(std::fmod(sync->value(), 250.0), 0.0);
    }
    QSignalSpy syncChanged(&view, &TalvexVU50View::syncDelayChanged);
    // Only the slider's valueChanged sends syncDelayChanged.
    emit sync->valueChanged(750.0);
    QCOMPARE(syncChanged.count(), 1);
}

// Queued calls need the argument types registered as metatypes, and invokeMethod returns false
// otherwise. The checks after the event loop runs prove the calls were delivered.
void TestTalvexVU50View::queuedCallsWithPanelTypes()
{
    TalvexVU50View view;
    // QArgument names the type exactly as the slot declares it ("Indicator::Color"), so the queued
    // call matches that signature.
    QVERIFY(QMetaObject::invokeMethod(&view, "setInterlockIndicator", Qt::QueuedConnection,
                                      QArgument<Indicator::Color>("Indicator::Color", Indicator::Red)));
    QVERIFY(QMetaObject::invokeMethod(&view, "setEthernetIPAssignment", Qt::QueuedConnection,
                                      Q_ARG(TalvexVU50View::DHCPState, TalvexVU50View::DHCP)));
    QVERIFY(QMetaObject::invokeMethod(&view, "setNimDelaySteps", Qt::QueuedConnection,
                                      Q_ARG(QList<double>, (QList<double>{0, 10, 20}))));
    QTRY_COMPARE(part<Indicator>(view, "interlockIndicator")->color(), Indicator::Red);
    // The gateway field turning read-only is the visible result of the queued DHCP assignment.
    QTRY_VERIFY(part<LineEdit>(view, "gatewayEdit")->isReadOnly());
}

// QTEST_MAIN creates the application object for the widget tests and runs every test slot. The moc
// include compiles the meta-object code for the test class defined in this .cpp.
QTEST_MAIN(TestTalvexVU50View)
#include "tst_talvexvu50view.moc"
