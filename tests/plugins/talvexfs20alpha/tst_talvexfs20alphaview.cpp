// The RI-20 Alpha panel offscreen, driven through its slots: the enable and output-power rules of
// the Main control tab, the pulse interval and energies of its diagrams, and its signal list.
#include "talvexfs20alphaview.h"

#include "button.h"
#include "dropdownng.h"
#include "ethernetfieldchecks.h"
#include "holdends.h"
#include "lineedit.h"
#include "selector.h"
#include "viewdriver.h"
#include "pulsesview.h"
#include "subpulsesview.h"
#include "triggeractionview.h"
#include "verticalslider.h"

#include <QCheckBox>
#include <QLabel>
#include <QMetaMethod>
#include <QTabWidget>
#include <QMessageBox>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>

// Tests the RI-20 Alpha view widget in isolation, with a fresh view built by init() and deleted by
// cleanup() around every test function. Each test drives the view through its public setters, its
// child widgets (found by object name), or emitted child signals. It then checks widget state,
// displayed text or QSignalSpy counts. The drag tests hold a slider handle through HoldTest
// helpers and check that refreshes from outside do not override the held value until the drag is
// taken or given up.
class TstTalvexFS20AlphaView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void signalsInDeclarationOrder();
    void enableRule();
    void outputPowerFollowsSeedAndRate();
    void pulseIntervalAndEnergy_data();
    void pulseIntervalAndEnergy();
    void slidersRelayAcceptedValues();
    void diagramsFollowTheHeldHandle_data();
    void diagramsFollowTheHeldHandle();
    void headerTabsAndPages();
    void stretcherLockedWhileEitherPromptShows();
    void formats();
    void refusedAddressGivesWay_data();
    void refusedAddressGivesWay();
    void watchdogTimeoutIsRefusedWhenItDoesNotFit();
    void safeModeResetAsksBeforeTheNote();
    void viewOptions();

private:
    // Finds a descendant by object name, searching recursively; every test reaches the view's
    // inner widgets this way instead of through accessors.
    template <typename T>
    T* child(const char* name) const
    {
        return view->findChild<T*>(QLatin1String(name));
    }
    bool enabled(const char* name) const { return child<QWidget>(name)->isEnabled(); }

    TalvexFS20AlphaView* view = nullptr;
};

// QtTest calls this before each test function, so no state carries from one test to the next.
void TstTalvexFS20AlphaView::init()
{
    view = new TalvexFS20AlphaView();
}

void TstTalvexFS20AlphaView::cleanup()
{
    delete view;
    view = nullptr;
}

// Starting at methodOffset() skips QObject's own methods, so only signals the view declares are
// collected. moc lists them in declaration order, so the fixed indices pin both the count and the
// order of the signals.
void TstTalvexFS20AlphaView::signalsInDeclarationOrder()
{
    QStringList own;
    const QMetaObject* meta = view->metaObject();
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        if (meta->method(i).methodType() == QMetaMethod::Signal)
            own.append(QString::fromLatin1(meta->method(i).methodSignature()));
    }
    QCOMPARE(own.size(), 66);
    QCOMPARE(own.first(), QStringLiteral("controlModeChanged(int)"));
    QCOMPARE(own.at(8), QStringLiteral("subPulsesPerBurstChanged(double)"));
    QCOMPARE(own.at(35), QStringLiteral("saveStartupClicked()"));
    QCOMPARE(own.at(48), QStringLiteral("ethernetSystemIPAssignmentChanged(TalvexFS20AlphaView::DHCPState)"));
    QCOMPARE(own.at(50), QStringLiteral("ethernetSystemIpChanged(uchar,uchar,uchar,uchar)"));
    QCOMPARE(own.at(54), QStringLiteral("systemInfoViewChanged(bool)"));
    QCOMPARE(own.last(), QStringLiteral("safeModeResetClicked()"));
    // The burst slider and the sub-pulse diagram both start hidden, before any burst mode is set.
    QCOMPARE(view->findChild<QWidget*>(QStringLiteral("burstSlider"))->isVisibleTo(view), false);
    QCOMPARE(view->findChild<QWidget*>(QStringLiteral("subPulsesView"))->isVisibleTo(view), false);
}

// Control mode 1 disables the power, trigger, burst and output sliders, while rate and trigger
// mode stay usable. Under mode 0, the trigger slider is enabled only in trigger mode 2, not in
// mode 0.
void TstTalvexFS20AlphaView::enableRule()
{
    view->setControlMode(1);
    for (const char* name : {"powerSlider", "triggerSlider", "burstSlider", "outPwrSlider"})
        QVERIFY2(!enabled(name), name);
    QVERIFY(enabled("repRateSlider"));
    QVERIFY(enabled("triggerModeDropDown"));

    view->setTriggerMode(0);
    view->setControlMode(0);
    QVERIFY(enabled("powerSlider"));
    QVERIFY(enabled("outPwrSlider"));
    QVERIFY(!enabled("triggerSlider"));

    view->setTriggerMode(2);
    QVERIFY(enabled("triggerSlider"));

    // An unknown trigger mode leaves every control as it was.
    view->setControlMode(1);
    view->setTriggerMode(3);
    view->setControlMode(0);
    // The values set under control mode 1 survive the switch back to mode 0 while trigger mode 3
    // is set.
    QVERIFY(!enabled("powerSlider"));
    QVERIFY(!enabled("triggerSlider"));
}

// The output power slider is enabled only when the rep rate is strictly below the seed frequency:
// 40 against 40 disables it, while 39.9 enables it.
void TstTalvexFS20AlphaView::outputPowerFollowsSeedAndRate()
{
    view->setSeedFrequency(40);
    view->setRepRate(40);
    QVERIFY(!enabled("outPwrSlider"));
    view->setRepRate(39.9);
    QVERIFY(enabled("outPwrSlider"));
}

// The interval is 1000/rate rounded to the nearest whole number, for example 1000/3 = 333.3, which
// is shown as 333. A rate of zero gives an interval of 0 rather than a division by zero.
void TstTalvexFS20AlphaView::pulseIntervalAndEnergy_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("interval");
    QTest::newRow("40 kHz") << 40.0 << 25.0;
    QTest::newRow("3 kHz") << 3.0 << 333.0;
    QTest::newRow("0.005 kHz") << 0.005 << 200000.0;
    QTest::newRow("no rate") << 0.0 << 0.0;
}

void TstTalvexFS20AlphaView::pulseIntervalAndEnergy()
{
    QFETCH(double, rate);
    QFETCH(double, interval);
    view->setRepRate(rate);
    QCOMPARE(child<PulsesView>("pulsesView")->pulseInterval(), interval);

    auto* pulses = child<PulsesView>("pulsesView");
    auto* subPulses = child<SubPulsesView>("subPulsesView");
    // A stage 2 power level of 1000 with a picker rate of 200000 Hz is expected to give a pulse
    // energy of 50. A picker rate of 0 gives an energy of 0.
    view->setBoosterStage2PwrLevel(1000);
    view->setPulsePickerAOM1RepRateHz(200000);
    QCOMPARE(pulses->pulseEnergy(), 50.0);
    view->setPulsesPerBurst(5);
    // In burst mode 1 the energy is split over the pulses per burst, so 50 / 5 = 10. In burst mode
    // 0 it stays at 50. The count is set again after each mode change, so each check runs under
    // the new mode.
    view->setBurstMode(1);
    view->setPulsesPerBurst(5);
    QCOMPARE(subPulses->subPulseEnergy(), 10.0);
    view->setBurstMode(0);
    view->setPulsesPerBurst(5);
    QCOMPARE(subPulses->subPulseEnergy(), 50.0);
    view->setPulsePickerAOM1RepRateHz(0);
    QCOMPARE(pulses->pulseEnergy(), 0.0);
}

void TstTalvexFS20AlphaView::slidersRelayAcceptedValues()
{
    QSignalSpy rate(view, SIGNAL(repRateChanged(double)));
    QSignalSpy power(view, SIGNAL(powerPercentChanged(double)));
    auto* rateSlider = child<VerticalSlider>("repRateSlider");
    // Emitting the slider's own signal stands in for a user change. The view forwards it as
    // repRateChanged and updates the diagram: 1000/20 = 50.
    emit rateSlider->valueChanged(20.0);
    QCOMPARE(rate.size(), 1);
    QCOMPARE(rate.first().at(0).toDouble(), 20.0);
    QCOMPARE(child<PulsesView>("pulsesView")->pulseInterval(), 50.0);
    // Values the extension sets are shown without a signal.
    view->setPowerPercent(12.5);
    QVERIFY(power.isEmpty());
    QCOMPARE(child<VerticalSlider>("powerSlider")->input->value(), 12.5);
}

// One row for each of the two sliders and each way of ending a hold that HoldTest lists.
void TstTalvexFS20AlphaView::diagramsFollowTheHeldHandle_data()
{
    QTest::addColumn<QString>("handle");
    QTest::addColumn<int>("end");
    for (const char* slider : {"repRateSlider", "triggerSlider"})
        HoldTest::addRows(slider, HoldTest::kWindowEnds);
}

void TstTalvexFS20AlphaView::diagramsFollowTheHeldHandle()
{
    QFETCH(QString, handle);
    QFETCH(int, end);
    const auto how = HoldTest::End(end);
    const bool rate = handle == QLatin1String("repRateSlider");
    // A second shown window, handed to HoldTest::end for the ways of ending that involve another
    // window.
    QWidget other;
    other.resize(200, 100);
    other.show();
    // The starting state is 40 kHz against a 30 kHz seed, with one pulse per trigger, so the
    // output slider starts disabled.
    view->setControlMode(0);
    view->setTriggerMode(1);
    view->setSeedFrequency(30);
    view->setRepRate(40);
    view->setPulsesPerTrigger(1);
    view->resize(1300, 740);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view));
    QVERIFY(HoldTest::activate(view));

    // Both diagrams' pulse interval, the pulse count, and the output slider's enabling.
    auto* pulses = child<PulsesView>("pulsesView");
    auto* trigger = child<TriggerActionView>("triggerActionView");
    auto* outPwr = child<QWidget>("outPwrSlider");
    const auto verifyShown = [&](double kHz, double count) {
        // Worked example: 40 kHz gives floor(25 + 0.5) = 25. The output slider is expected to be
        // enabled only once the rate falls below the seed of 30.
        const double interval = std::floor(1000.0 / kHz + 0.5);
        QCOMPARE(pulses->pulseInterval(), interval);
        QCOMPARE(trigger->pulseInterval(), interval);
        QCOMPARE(outPwr->isEnabledTo(view), 30 > kHz);
        QCOMPARE(trigger->pulseCount(), int(count));
    };
    // When the rate handle is dragged, the value is a rate and the count stays 1. When the trigger
    // handle is dragged, the rate stays 40 and the value is the count.
    const auto shownWith = [&](double value) { verifyShown(rate ? value : 40, rate ? 1 : value); };
    HOLD_CHECKED(verifyShown(40, 1));
    QSignalSpy sent(view, rate ? SIGNAL(repRateChanged(double)) : SIGNAL(pulsesPerTriggerChanged(double)));

    // The rate far down (the output slider enabled on the way), the count up.
    ScaleSliderNG* slider = child<VerticalSlider>(handle.toLatin1().constData())->slider;
    // The rate slider is dragged 150 pixels down and the trigger slider 150 pixels up. A null
    // point means the press missed the handle.
    const QPoint at = HoldTest::pressAndDrag(slider, 0, QPoint(0, rate ? 150 : -150));
    QVERIFY2(!at.isNull(), "the press took no handle");
    const double dragged = slider->value0();
    HOLD_CHECKED(shownWith(dragged));
    // At least one effect of the drag must show: either the rate fell below the seed or the count
    // rose above one.
    QVERIFY(outPwr->isEnabledTo(view) || trigger->pulseCount() > 1);

    // The laser's refresh while the handle is held: what follows the handle stays with it.
    view->setRepRate(40);
    view->setPulsesPerTrigger(1);
    HOLD_CHECKED(shownWith(dragged));

    HOLD_CHECKED(HoldTest::end(how, slider, at, view, &other));
    // A taken drag sends exactly one signal, and the view then shows the value that was sent.
    if (how == HoldTest::End::Taken) {
        // The diagrams and the enabling show what was sent.
        QCOMPARE(sent.count(), 1);
        HOLD_CHECKED(shownWith(sent.at(0).at(0).toDouble()));
        return;
    }
    // Given up: the values in force at once, nothing sent.
    HOLD_CHECKED(verifyShown(40, 1));
    // After HoldTest restores the view, the starting values must still be shown.
    HOLD_CHECKED(HoldTest::restore(how, view));
    HOLD_CHECKED(verifyShown(40, 1));
    QCOMPARE(sent.count(), 0);
}

void TstTalvexFS20AlphaView::headerTabsAndPages()
{
    // The header text ends in a newline, and exactly three tabs and five pages are expected.
    QCOMPARE(view->tinyHeaderLabel()->text(), QStringLiteral("Talvex RI-20AOM\n"));
    auto* tabs = child<QTabWidget>("controlTabs");
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(tabs->tabText(0), QStringLiteral("Main control"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("Pulse stretcher"));
    QCOMPARE(tabs->tabText(2), QStringLiteral("Synchronisation"));
    QCOMPARE(view->pageChooser()->itemCount(), 5);
    QVERIFY(child<QWidget>("autoCalibrationBox")->isHidden());
}

// The stretcher controls count as locked only if none of the listed widgets is enabled.
void TstTalvexFS20AlphaView::stretcherLockedWhileEitherPromptShows()
{
    const auto locked = [this] {
        for (const char* name : {"stretcherD2Box", "stretcherWLBox", "setAllButton", "recallFactory1Button",
                                 "recallUser3Button", "saveUser2Button"}) {
            if (child<QWidget>(name)->isEnabled())
                return false;
        }
        return true;
    };
    view->setPulseStretcherInvalidProfileResetButtonVisible(true);
    QVERIFY(locked());
    // Showing and then hiding the second prompt must not unlock the controls while the first
    // prompt is still shown, so the lock follows both prompts, not just the last call.
    view->setPulseStretcherSetpointUnreachableResetButtonVisible(true);
    view->setPulseStretcherSetpointUnreachableResetButtonVisible(false);
    QVERIFY(locked());
    view->setPulseStretcherInvalidProfileResetButtonVisible(false);
    QVERIFY(child<QWidget>("stretcherD2Box")->isEnabled());
    QVERIFY(child<QWidget>("saveUser2Button")->isEnabled());
}

void TstTalvexFS20AlphaView::formats()
{
    // The day and month are zero-padded and the two-digit year is shown with a 20 prefix. The time
    // fields are zero-padded as well.
    view->setDate(5, 3, 26);
    view->setTime(9, 4, 0);
    QList<QLineEdit*> clock = child<QWidget>("clockPage")->findChildren<QLineEdit*>();
    QStringList texts;
    for (QLineEdit* edit : clock)
        texts << edit->text();
    QVERIFY2(texts.contains(QStringLiteral("05/03/2026")), qPrintable(texts.join(QLatin1Char(','))));
    QVERIFY(texts.contains(QStringLiteral("09:04:00")));

    // Each octet is padded to three digits, for example 1 becomes 001. The MAC address is shown as
    // uppercase hex pairs separated by colons.
    uchar ip[4] = {192, 168, 1, 10};
    view->setEthernetSystemIp(ip);
    uchar mac[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    view->setEthernetMacAddress(mac);
    texts.clear();
    for (QLineEdit* edit : child<QWidget>("ethernetPage")->findChildren<QLineEdit*>())
        texts << edit->text();
    QVERIFY2(texts.contains(QStringLiteral("192.168.001.010")), qPrintable(texts.join(QLatin1Char(','))));
    QStringList labels;
    for (QLabel* label : child<QWidget>("ethernetPage")->findChildren<QLabel*>())
        labels << label->text();
    QVERIFY(labels.contains(QStringLiteral("00:1A:2B:3C:4D:5E")));

    // The D3 value is shown to one decimal place, so -1.25 becomes -1.3. Peak power is given a MW
    // suffix.
    view->setTPSR_D3_CurrentValue(-1.25);
    QCOMPARE(child<QLabel>("actualD3Label")->text(), QStringLiteral("-1.3"));
    view->setPeakOutputPower(12.3);
    QCOMPARE(child<QLabel>("peakOutputPowerLabel")->text(), QStringLiteral("12.3 MW"));
    // An empty firmware version hides its label instead of showing blank text.
    view->setTPSR_FirmwareVersion(QString());
    QVERIFY(child<QLabel>("stretcherFwVersionLabel")->isHidden());
}

void TstTalvexFS20AlphaView::refusedAddressGivesWay_data()
{
    EthernetFieldChecks::addRows();
}

void TstTalvexFS20AlphaView::refusedAddressGivesWay()
{
    TalvexFS20AlphaView* v = view;
    // Maps each field name to its setter: the port field gets 500 + n, and the address fields get
    // 10.0.0.n. Any other field name falls through to the system IP.
    EthernetFieldChecks::refusedEntryGivesWay(v, [v](const QString& field, int n) {
        uchar bytes[4] = {10, 0, 0, uchar(n)};
        if (field == QLatin1String("systemPortEdit"))
            v->setEthernetSystemPort(ushort(500 + n));
        else if (field == QLatin1String("subnetIpEdit"))
            v->setEthernetSubnetIp(bytes);
        else if (field == QLatin1String("gatewayIpEdit"))
            v->setEthernetGatewayIp(bytes);
        else
            v->setEthernetSystemIp(bytes);
    });
}

void TstTalvexFS20AlphaView::watchdogTimeoutIsRefusedWhenItDoesNotFit()
{
    QSignalSpy timeout(view, SIGNAL(watchdogTimeoutChanged(int)));
    // Both 300 and -2 are refused, so neither may emit watchdogTimeoutChanged.
    view->newWatchdogTimeoutValue(300);
    view->newWatchdogTimeoutValue(-2);
    QVERIFY(timeout.isEmpty());
}

void TstTalvexFS20AlphaView::safeModeResetAsksBeforeTheNote()
{
    QSignalSpy reset(view, SIGNAL(safeModeResetClicked()));
    int emittedBeforeNote = -1;
    QString note;
    // Runs when the next modal window opens. The signal count taken at that moment shows whether
    // the reset signal came before the note. The window is closed so that click() can return.
    onNextModal([&](QWidget* window) {
        emittedBeforeNote = reset.size();
        if (auto* box = qobject_cast<QMessageBox*>(window))
            note = box->text();
        window->close();
    });
    child<Button>("statusResetButton")->click();
    QCOMPARE(emittedBeforeNote, 1);
    QCOMPARE(note, QStringLiteral("Power cycle or emission on to complete reset operation."));
}

void TstTalvexFS20AlphaView::viewOptions()
{
    QSignalSpy pump1(view, SIGNAL(pump1TemperatureViewChanged(bool)));
    // Unchecking the box emits exactly once and hides the pump 1 row.
    child<QCheckBox>("pump1TemperatureCheckBox")->setChecked(false);
    QCOMPARE(pump1.size(), 1);
    QVERIFY(child<QWidget>("pump1TemperatureRow")->isHidden());
    // Rows without a reading stay hidden whatever is asked.
    view->setCageHumidityView(true);
    QVERIFY(child<QWidget>("cageHumidityRow")->isHidden());
    QVERIFY(!child<QCheckBox>("cageHumidityCheckBox")->isChecked());
    // With no row left the measurements block goes.
    for (const char* slot : {"setBooster1PumpCurrentView", "setBooster2PumpCurrentView", "setSystemOutputPowerView",
                             "setPeakOutputPowerView", "setPump2TemperatureView"})
        QMetaObject::invokeMethod(view, slot, Q_ARG(bool, false));
    QVERIFY(child<QWidget>("measurementsWidget")->isHidden());
    view->setPump2TemperatureView(true);
    QVERIFY(!child<QWidget>("measurementsWidget")->isHidden());
}

// Builds the application object and runs each private slot as a test. The .moc include is needed
// because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TstTalvexFS20AlphaView)
#include "tst_talvexfs20alphaview.moc"
