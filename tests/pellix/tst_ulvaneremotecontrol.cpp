/*
 * Exercises the UlvaneRemoteControl panel through Qt Test: its four indicator buttons, its
 * meta-object signature list, how a reported state byte becomes a lamp pattern, and the split
 * between request signals (from clicks and write slots) and report signals. Most tests build a
 * fresh panel, drive it into a state with slotFSMStateChanged first, and only then attach spies,
 * so that only the effect of the step under test is counted. Lamp patterns are compared as one
 * string that lampStates builds from the captions in kCaptions, in that order. Layout, signature
 * lists, shortcut checks and shared report rows come from OperatingPanelFixture.
 */
#include "ulvaneremotecontrol.h"

#include "operatingpanelfixture.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace OperatingPanelFixture;

using PanelAction = std::function<void(UlvaneRemoteControl&)>;
// Registering the callable type lets QTest data columns hold PanelAction values, which
// deviceSideNeverRequests_data fills with lambdas.
Q_DECLARE_METATYPE(PanelAction)

namespace {

// lampButton finds a button by its caption text, so the output caption must match exactly,
// including its embedded newline.
const QString kOutput = QStringLiteral("Output\nenable");
const QString kLaserOn = QStringLiteral("Laser On");
const QString kStandby = QStringLiteral("Standby");
const QString kListen = QStringLiteral("Listen");
// This order fixes both the order of the cells in every panelState string and the top-to-bottom
// order checked in construction.
const QStringList kCaptions = {kOutput, kLaserOn, kStandby, kListen};

// Returns one space-separated cell per caption in kCaptions order; for example, state 6 reads
// "+on:ffff0000 +on:ffff0000 +off +off", with the output and laser-on cells first.
QString panelState(QWidget& panel)
{
    return lampStates(panel, kCaptions);
}

// Request-side signals: only user clicks and request-side slots may emit them.
const QByteArrayList kRequestSignals = {
    "outEnableChanged(bool)",
    "laserOnChanged(bool)",
    "standbyChanged(bool)",
    "listenChanged(bool)",
    "sigWriteDWLSFeature(bool)",
    "sigWriteDWLSSetpoints()",
    "sigWriteDynamicWavelength(uchar)",
    "sigWriteLaserPowerSetpoint(double)",
};

} // namespace

// Each private slot is run as a test; a slot ending in _data supplies the rows for the slot of the
// same name without the suffix.
class tst_UlvaneRemoteControl : public QObject
{
    Q_OBJECT

private slots:
    void construction();
    void signalsAndSlotsBySignature();
    void stateTable_data();
    void stateTable();
    void unknownStateKeepsButtons();
    void clicksAreRequests_data();
    void clicksAreRequests();
    void laserOnRouting_data();
    void laserOnRouting();
    void deviceSideNeverRequests_data();
    void deviceSideNeverRequests();
    void requestSide();
    void shortcutReachesVisiblePanelOnly();
    void spaceDoesNotSwitchOutput();
};

void tst_UlvaneRemoteControl::construction()
{
    UlvaneRemoteControl panel;
    QCOMPARE(panel.findChildren<IndicatorButton*>().size(), 4);
    // Before any state report arrives, all four lamps read "-off" and emission is false.
    QCOMPARE(panelState(panel), QStringLiteral("-off -off -off -off"));
    QVERIFY(!panel.getEmission());

    IndicatorButton* output = lampButton(panel, kOutput);
    // The output button is the emission button and the only one with a tooltip; the loop below
    // checks that the other three have neither.
    QVERIFY(output->button()->isEmissionButton());
    QCOMPARE(output->button()->toolTip(), QStringLiteral("Toggle output on/off"));
    for (const QString& caption : {kLaserOn, kStandby, kListen}) {
        QVERIFY(!lampButton(panel, caption)->button()->isEmissionButton());
        QVERIFY(lampButton(panel, caption)->button()->toolTip().isEmpty());
    }
    for (IndicatorButton* button : panel.findChildren<IndicatorButton*>()) {
        QCOMPARE(button->button()->property("button-color").toString(), QStringLiteral("dark-grey"));
        // 0xFF555555 is the lamp colour every button starts with; stateTable expects the same grey
        // in the dark phase of a blink.
        QCOMPARE(button->indicator()->currentColor(), Indicator::Color(0xFF555555));
    }
    QCOMPARE(lampButton(panel, kStandby)->onColor(), Indicator::Color(0xFFF58B2E));
    QCOMPARE(lampButton(panel, kListen)->onColor(), Indicator::Color(0xFF95D400));

    // One column at the right edge, in the order output, laser on, standby, listen.
    panel.resize(400, 300);
    panel.show();
    // The geometry is only settled once the window is exposed, so checkColumnAtRightEdge must run
    // after this wait.
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    checkColumnAtRightEdge(panel, kCaptions);

    // With no setpoint reported yet, the maximum laser power is 0.0 and the unit is an empty
    // string.
    QCOMPARE(panel.getSetpointLaserPowerMax(), 0.0);
    QCOMPARE(panel.getSetpointLaserPowerUnit(), QString());
}

void tst_UlvaneRemoteControl::signalsAndSlotsBySignature()
{
    // The plug-ins connect by signature text: exactly these, no more and no fewer.
    QStringList expected = laserPanelSignalsAndSlots() + harmonicsRelaySignalsAndSlots();
    // The panel adds these seven members to the shared laser-panel and harmonics-relay lists.
    expected << "signal outEnableChanged(bool)"
             << "signal laserOnChanged(bool)"
             << "signal standbyChanged(bool)"
             << "signal listenChanged(bool)"
             << "slot slotFSMStateChanged(uchar)"
             << "slot laserOnClicked(bool)"
             << "slot enableOutEnableButton(bool)";
    // Sorting makes the comparison independent of the order in which the lists were joined and the
    // members were declared.
    expected.sort();
    QCOMPARE(signalsAndSlots(UlvaneRemoteControl::staticMetaObject), expected);
}

void tst_UlvaneRemoteControl::stateTable_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("emission");

    // Each row gives a reported state, the expected lamp string and the expected emission flag;
    // only state 6 reports emission, state 2 blinks standby in orange and state 4 blinks laser on
    // in red.
    QTest::newRow("0") << 0 << "-off -off -off -off" << false;
    QTest::newRow("1") << 1 << "-off -off +off +on:ff95d400" << false;
    QTest::newRow("2") << 2 << "-off -off +blink:fff58b2e +off" << false;
    QTest::newRow("3") << 3 << "-off +off +on:fff58b2e +off" << false;
    QTest::newRow("4") << 4 << "-off +blink:ffff0000 +off +off" << false;
    QTest::newRow("5") << 5 << "+off +on:ffff0000 +off +off" << false;
    QTest::newRow("6") << 6 << "+on:ffff0000 +on:ffff0000 +off +off" << true;
}

void tst_UlvaneRemoteControl::stateTable()
{
    QFETCH(int, state);
    QFETCH(QString, shown);
    QFETCH(bool, emission);

    // Every state must look the same whichever state came before it.
    for (int previous = 0; previous <= 6; ++previous) {
        UlvaneRemoteControl panel;
        panel.slotFSMStateChanged(static_cast<unsigned char>(previous));
        // The spy is attached after the first state call, so it sees only the report caused by the
        // state under test.
        QSignalSpy spy(&panel, &UlvaneRemoteControl::sigEmissionStateChanged);
        panel.slotFSMStateChanged(static_cast<unsigned char>(state));
        QCOMPARE(panelState(panel), shown);
        // The buttons' own states follow the lamps, so the next click asks for the opposite.
        const QStringList cells = shown.split(QLatin1Char(' '));
        for (int i = 0; i < kCaptions.size(); ++i)
            QCOMPARE(lampButton(panel, kCaptions.at(i))->isActive(), cells.at(i).contains(QLatin1String("on:")));
        // Exactly one emission report per state call, even when previous equals state and nothing
        // visible changes.
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toBool(), emission);
        QCOMPARE(panel.getEmission(), emission);
    }

    // A blinking lamp alternates between its colour and grey as its timer ticks.
    UlvaneRemoteControl panel;
    panel.slotFSMStateChanged(static_cast<unsigned char>(state));
    for (IndicatorButton* button : panel.findChildren<IndicatorButton*>()) {
        Indicator* lamp = button->indicator();
        // Only blinking lamps are checked: the first phase shows the lamp's second colour, and one
        // toggleBlink turns it grey.
        if (!lamp->isBlinking())
            continue;
        QCOMPARE(lamp->currentColor(), lamp->secondColor());
        lamp->toggleBlink();
        QCOMPARE(lamp->currentColor(), Indicator::Color(0xFF555555));
    }
}

void tst_UlvaneRemoteControl::unknownStateKeepsButtons()
{
    UlvaneRemoteControl panel;
    panel.slotFSMStateChanged(6);
    const QString before = panelState(panel);
    // States above 6 up to 255, the largest unsigned char, leave the state-6 lamps as they were,
    // yet each still reports emission as false and clears getEmission.
    for (int state : {7, 100, 255}) {
        QSignalSpy spy(&panel, &UlvaneRemoteControl::sigEmissionStateChanged);
        panel.slotFSMStateChanged(static_cast<unsigned char>(state));
        QCOMPARE(panelState(panel), before);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toBool(), false);
        QVERIFY(!panel.getEmission());
    }
}

void tst_UlvaneRemoteControl::clicksAreRequests_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QByteArray>("signal");
    QTest::addColumn<bool>("value");

    // Each row gives the state set before the click, the caption clicked, the one request expected
    // and its argument; a click asks for the opposite of the button's current state, and laser on
    // at state 3 asks for output enable.
    QTest::newRow("output enable at 5 asks on") << 5 << kOutput << QByteArray("outEnableChanged(bool)") << true;
    QTest::newRow("output enable at 6 asks off") << 6 << kOutput << QByteArray("outEnableChanged(bool)") << false;
    QTest::newRow("laser on at 3 asks output") << 3 << kLaserOn << QByteArray("outEnableChanged(bool)") << true;
    QTest::newRow("standby at 2") << 2 << kStandby << QByteArray("standbyChanged(bool)") << true;
    QTest::newRow("standby at 3 asks off") << 3 << kStandby << QByteArray("standbyChanged(bool)") << false;
    QTest::newRow("listen at 1 asks off") << 1 << kListen << QByteArray("listenChanged(bool)") << false;
}

void tst_UlvaneRemoteControl::clicksAreRequests()
{
    QFETCH(int, state);
    QFETCH(QString, caption);
    QFETCH(QByteArray, signal);
    QFETCH(bool, value);

    UlvaneRemoteControl panel;
    panel.slotFSMStateChanged(static_cast<unsigned char>(state));
    const QString before = panelState(panel);

    // Spying on every request signal means any extra or wrong emission shows up in fired(), not
    // just the expected one.
    SignalSpies requests(&panel, kRequestSignals);
    QVERIFY(requests.isValid());
    lampButton(panel, caption)->button()->click();

    // fired() must list exactly the one expected signature, so a click must not also emit a second
    // request.
    QCOMPARE(requests.fired(), QByteArrayList{signal});
    QCOMPARE(requests.firstArgument(signal).toBool(), value);
    // Lamps wait for the next reported state.
    QCOMPARE(panelState(panel), before);
}

void tst_UlvaneRemoteControl::laserOnRouting_data()
{
    QTest::addColumn<bool>("outputShown");
    QTest::addColumn<int>("state");
    QTest::addColumn<QByteArray>("signal");

    const QByteArray output("outEnableChanged(bool)");
    const QByteArray standby("standbyChanged(bool)");
    // With the output button shown, laserOnClicked always requests output enable; with it hidden,
    // states 0 and 3 still do, while states 4, 5 and the unknown state 200 request standby.
    QTest::newRow("shown, state 3") << true << 3 << output;
    QTest::newRow("shown, state 5") << true << 5 << output;
    QTest::newRow("hidden, state 0") << false << 0 << output;
    QTest::newRow("hidden, state 3") << false << 3 << output;
    QTest::newRow("hidden, state 4") << false << 4 << standby;
    QTest::newRow("hidden, state 5") << false << 5 << standby;
    QTest::newRow("hidden, state 200") << false << 200 << standby;
}

void tst_UlvaneRemoteControl::laserOnRouting()
{
    QFETCH(bool, outputShown);
    QFETCH(int, state);
    QFETCH(QByteArray, signal);

    UlvaneRemoteControl panel;
    // enableOutEnableButton shows or hides the output button, and the next line checks the hidden
    // flag matches.
    panel.enableOutEnableButton(outputShown);
    QCOMPARE(lampButton(panel, kOutput)->isHidden(), !outputShown);
    panel.slotFSMStateChanged(static_cast<unsigned char>(state));

    SignalSpies requests(&panel, kRequestSignals);
    QVERIFY(requests.isValid());
    // The slot is called directly rather than through a button click, testing the routing alone.
    panel.laserOnClicked(true);
    QCOMPARE(requests.fired(), QByteArrayList{signal});
    QCOMPARE(requests.firstArgument(signal).toBool(), true);
}

void tst_UlvaneRemoteControl::deviceSideNeverRequests_data()
{
    QTest::addColumn<PanelAction>("action");
    QTest::addColumn<PanelAction>("check");

    // Each row has an action, applied twice, and a check that runs afterwards; the fixture adds
    // the rows for the laser panel and harmonics relay reports.
    QTest::newRow("state 6")
        << PanelAction([](UlvaneRemoteControl& p) { p.slotFSMStateChanged(6); })
        << PanelAction([](UlvaneRemoteControl& p) { QVERIFY(p.getEmission()); });
    addLaserPanelReportRows<UlvaneRemoteControl>();
    addHarmonicsRelayReportRows<UlvaneRemoteControl>();
}

void tst_UlvaneRemoteControl::deviceSideNeverRequests()
{
    QFETCH(PanelAction, action);
    QFETCH(PanelAction, check);

    UlvaneRemoteControl panel;
    SignalSpies requests(&panel, kRequestSignals);
    // Only the harmonics relay report signals are counted by reports.total().
    SignalSpies reports(&panel, harmonicsRelayReportSignals());
    QVERIFY(requests.isValid());
    QVERIFY(reports.isValid());

    // Applying the action twice with the same input proves that an unchanged report is still
    // forwarded: the total must be 2 and no request may fire.
    action(panel);
    action(panel);
    check(panel);
    // Every report is passed on, also when nothing changed.
    QCOMPARE(reports.total(), 2);
    QCOMPARE(requests.fired(), QByteArrayList());
}

void tst_UlvaneRemoteControl::requestSide()
{
    UlvaneRemoteControl panel;
    QSignalSpy feature(&panel, &UlvaneRemoteControl::sigWriteDWLSFeature);
    QSignalSpy setpoints(&panel, &UlvaneRemoteControl::sigWriteDWLSSetpoints);
    QSignalSpy wavelength(&panel, &UlvaneRemoteControl::sigWriteDynamicWavelength);
    QSignalSpy power(&panel, &UlvaneRemoteControl::sigWriteLaserPowerSetpoint);
    QSignalSpy featureReport(&panel, &UlvaneRemoteControl::sigDWLSFeatureChanged);

    // slotDWLSSetpointsChanged stores four values: the first reads back through getSetpointDWLS_IR
    // and the fourth through getSetpointDWLS_FHG; slotWriteDWLSSetpoints then emits one write
    // request.
    panel.slotDWLSSetpointsChanged(1, 2, 3, 4);
    panel.slotWriteDWLSSetpoints();
    QCOMPARE(setpoints.count(), 1);
    QCOMPARE(panel.getSetpointDWLS_IR(), 1.0);
    QCOMPARE(panel.getSetpointDWLS_FHG(), 4.0);

    // Each write slot emits its request once and also stores the value, so the matching getter
    // returns it.
    panel.slotWriteDWLSFeature(true);
    QCOMPARE(feature.count(), 1);
    QVERIFY(panel.getDWLSFeature());
    panel.slotWriteDynamicWavelength(2);
    QCOMPARE(wavelength.count(), 1);
    // The signal carries a uchar, so the argument is read with value<unsigned char>() instead of
    // toInt.
    QCOMPARE(wavelength.at(0).at(0).value<unsigned char>(), (unsigned char)2);
    QCOMPARE(panel.getDynamicWavelength(), (unsigned char)2);
    panel.slotWriteLaserPowerSetpoint(4.5);
    QCOMPARE(power.at(0).at(0).toDouble(), 4.5);
    QCOMPARE(panel.getSetpointLaserPower(), 4.5);
    // Requests are not reports.
    QCOMPARE(featureReport.count(), 0);
}

void tst_UlvaneRemoteControl::shortcutReachesVisiblePanelOnly()
{
    // The fixture receives the signal the shortcut should emit, a setup lambda that puts the panel
    // in state 5, and the argument expected from it.
    checkShortcutReachesVisiblePanelOnly<UlvaneRemoteControl>(
        &UlvaneRemoteControl::outEnableChanged,
        [](UlvaneRemoteControl& panel) { panel.slotFSMStateChanged(5); }, true);
}

void tst_UlvaneRemoteControl::spaceDoesNotSwitchOutput()
{
    UlvaneRemoteControl panel;
    // At state 5 a click on output would request "on" (see clicksAreRequests), so a missing
    // emission here is due to the Space key alone.
    panel.slotFSMStateChanged(5);
    QSignalSpy spy(&panel, &UlvaneRemoteControl::outEnableChanged);
    QTest::keyClick(lampButton(panel, kOutput)->button(), Qt::Key_Space);
    QCOMPARE(spy.count(), 0);
    // Space still works on the other buttons.
    QSignalSpy listen(&panel, &UlvaneRemoteControl::listenChanged);
    QTest::keyClick(lampButton(panel, kListen)->button(), Qt::Key_Space);
    // The listen button still reacts to Space with one listenChanged, so only the output button
    // ignores it.
    QCOMPARE(listen.count(), 1);
}

// QTEST_MAIN creates the application and runs every private slot; the moc include is needed
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(tst_UlvaneRemoteControl)
#include "tst_ulvaneremotecontrol.moc"
