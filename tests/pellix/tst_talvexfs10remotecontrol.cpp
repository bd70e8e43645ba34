/*
 * Tests a panel with five lamp buttons. It checks how device reports set the lamps and the
 * emission flag, and that clicks only emit request signals. Each lamp is read back as text through
 * the OperatingPanelFixture helpers lampStates and lampButton, looked up by its caption. A
 * SignalSpies over kRequestSignals shows which request signals fired. Table rows first report a
 * previous state and an auto-tuning value, then the state under test, because some states keep the
 * lamps of the state before. Signatures are compared as text, because the plug-ins connect to the
 * panel by signature strings.
 */
#include "talvexfs10remotecontrol.h"

#include "operatingpanelfixture.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace OperatingPanelFixture;

using PanelAction = std::function<void(TalvexFS10RemoteControl&)>;
// Lets std::function be used as the type of a QTest data column in deviceSideNeverRequests_data.
Q_DECLARE_METATYPE(PanelAction)

namespace {

// Captions must match the button text exactly, line break included, since lampButton finds buttons
// by caption. kCaptions fixes the order of the cells in every panelState string and the
// top-to-bottom order that checkColumnAtRightEdge expects.
const QString kTuning = QStringLiteral("Pulse stretcher\nAuto-Tuning");
const QString kOutput = QStringLiteral("Output\nenable");
const QString kLaserOn = QStringLiteral("Laser On");
const QString kStandby = QStringLiteral("Standby");
const QString kListen = QStringLiteral("Listen");
const QStringList kCaptions = {kTuning, kOutput, kLaserOn, kStandby, kListen};

QString panelState(QWidget& panel)
{
    return lampStates(panel, kCaptions);
}

// Each of these signatures asks the device to change something. SignalSpies watches them by text,
// so a misspelt entry would make isValid() fail rather than go silently unwatched.
const QByteArrayList kRequestSignals = {
    "tpsrOptimizationChanged(bool)",
    "outEnableChanged(bool)",
    "laserOnChanged(bool)",
    "standbyChanged(bool)",
    "listenChanged(bool)",
    "sigWriteLaserPowerSetpoint(double)",
};

} // namespace

class tst_TalvexFS10RemoteControl : public QObject
{
    Q_OBJECT

private slots:
    void construction();
    void signalsAndSlotsBySignature();
    void stateTable_data();
    void stateTable();
    void emissionAgreesWithSignal();
    void tuningLamp_data();
    void tuningLamp();
    void laserOnRouting_data();
    void laserOnRouting();
    void clicksAreRequests();
    void deviceSideNeverRequests_data();
    void deviceSideNeverRequests();
    void shortcutReachesVisiblePanelOnly();
    void spaceDoesNotSwitchOutput();
};

// A new panel has five buttons, all lamps off, and no emission. Only the output button is checked
// to be an emission button, and only it has a tooltip.
void tst_TalvexFS10RemoteControl::construction()
{
    TalvexFS10RemoteControl panel;
    QCOMPARE(panel.findChildren<IndicatorButton*>().size(), 5);
    QCOMPARE(panelState(panel), QStringLiteral("-off -off -off -off -off"));
    QVERIFY(!panel.getEmission());

    IndicatorButton* tuning = lampButton(panel, kTuning);
    QVERIFY(!tuning->button()->isEmissionButton());
    QVERIFY(tuning->button()->toolTip().isEmpty());
    QCOMPARE(tuning->onColor(), Indicator::Color(0xFFFF0000));
    QCOMPARE(tuning->button()->property("button-color").toString(), QStringLiteral("dark-grey"));
    QVERIFY(lampButton(panel, kOutput)->button()->isEmissionButton());
    QCOMPARE(lampButton(panel, kOutput)->button()->toolTip(), QStringLiteral("Toggle output on/off"));

    // One column at the right edge, auto-tuning on top.
    panel.resize(400, 400);
    // The layout is checked only after the window is exposed, so the geometry of the child widgets
    // has been settled.
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    checkColumnAtRightEdge(panel, kCaptions);

    // slotTPSRbuttonView only hides or shows the auto-tuning button. The same button object is
    // checked both ways.
    panel.slotTPSRbuttonView(false);
    QVERIFY(tuning->isHidden());
    panel.slotTPSRbuttonView(true);
    QVERIFY(!tuning->isHidden());
}

void tst_TalvexFS10RemoteControl::signalsAndSlotsBySignature()
{
    // The plug-ins connect by signature text. Unlike the Ulvane panel this one has no
    // wavelength reports and no write relays.
    QStringList expected = laserPanelSignalsAndSlots();
    // Adds the panel's own five request signals and five slots to the shared laser-panel list. The
    // list is sorted because signalsAndSlots is compared to it as an ordered list.
    expected << "signal tpsrOptimizationChanged(bool)"
             << "signal outEnableChanged(bool)"
             << "signal laserOnChanged(bool)"
             << "signal standbyChanged(bool)"
             << "signal listenChanged(bool)"
             << "slot slotFSMStateChanged(uchar)"
             << "slot laserOnClicked(bool)"
             << "slot enableOutEnableButton(bool)"
             << "slot slotTPSRbuttonView(bool)"
             << "slot slotTPSRbuttonState(int)";
    expected.sort();
    QCOMPARE(signalsAndSlots(TalvexFS10RemoteControl::staticMetaObject), expected);
}

void tst_TalvexFS10RemoteControl::stateTable_data()
{
    // Lamp cells use the lampStates format: a sign, then off, on or blink, then the colour for lit
    // lamps. Only states 6 and 8 are expected to report emission.
    QTest::addColumn<int>("previous");
    QTest::addColumn<int>("tuning"); // auto-tuning report applied after the previous state
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("emission");

    const QString red = QStringLiteral("ffff0000");
    // State 0 from state 6 turns every lamp off, even though the auto-tuning report of 2 was
    // applied just before.
    QTest::newRow("0") << 6 << 2 << 0 << "-off -off -off -off -off" << false;
    QTest::newRow("1") << 6 << 2 << 1 << "-off -off -off +off +on:ff95d400" << false;
    QTest::newRow("2") << 6 << 2 << 2 << "-off -off -off +blink:fff58b2e +off" << false;
    QTest::newRow("3") << 6 << 2 << 3 << "-off -off +off +on:fff58b2e +off" << false;
    QTest::newRow("4") << 6 << 2 << 4 << "-off -off +blink:ffff0000 +off +off" << false;
    QTest::newRow("5") << 6 << 2 << 5 << "-off +off +on:ffff0000 +off +off" << false;
    // From state 8 with tuning at 2, state 6 turns the tuning lamp off, while row "8 after 6"
    // keeps it lit red. So the result depends on the previous state.
    QTest::newRow("6 switches tuning off") << 8 << 2 << 6 << "+off +on:ffff0000 +on:ffff0000 +off +off" << true;
    QTest::newRow("7 after 6 keeps lamps")
        << 6 << 1 << 7 << "+blink:fff58b2e -on:ffff0000 -on:ffff0000 -off -off" << false;
    QTest::newRow("7 after 2 keeps lamps")
        << 2 << 0 << 7 << "-off -off -off -blink:fff58b2e -off" << false;
    QTest::newRow("8 after 6 keeps tuning")
        << 6 << 2 << 8 << "+on:ffff0000 +on:ffff0000 +on:ffff0000 +off +off" << true;
    QTest::newRow("8 after 0 enables tuning")
        << 0 << 1 << 8 << "+blink:fff58b2e +on:ffff0000 +on:ffff0000 +off +off" << true;
    // State 9 leaves the lamps of state 4 in place, including the orange blink set by tuning
    // report 1.
    QTest::newRow("9 changes nothing")
        << 4 << 1 << 9 << "-blink:fff58b2e -off +blink:ffff0000 +off +off" << false;
}

void tst_TalvexFS10RemoteControl::stateTable()
{
    QFETCH(int, previous);
    QFETCH(int, tuning);
    QFETCH(int, state);
    QFETCH(QString, shown);
    QFETCH(bool, emission);

    TalvexFS10RemoteControl panel;
    // The setup reports come before the spy exists, so the spy counts only the emission report
    // from the state under test.
    panel.slotFSMStateChanged(static_cast<unsigned char>(previous));
    panel.slotTPSRbuttonState(tuning);
    QSignalSpy spy(&panel, &TalvexFS10RemoteControl::sigEmissionStateChanged);
    panel.slotFSMStateChanged(static_cast<unsigned char>(state));

    QCOMPARE(panelState(panel), shown);
    // Exactly one emission report is expected per state report. emissionAgreesWithSignal shows
    // this holds even when the value does not change.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toBool(), emission);
    QCOMPARE(panel.getEmission(), emission);

    // Button states follow the lamps that are on, so the next click asks for the opposite.
    const QStringList cells = shown.split(QLatin1Char(' '));
    // Only cells with "on:" count as active; a blinking lamp is inactive. An active button's next
    // click therefore asks for off, and an inactive one asks for on.
    for (int i = 0; i < kCaptions.size(); ++i)
        QCOMPARE(lampButton(panel, kCaptions.at(i))->isActive(), cells.at(i).contains(QLatin1String("on:")));
}

void tst_TalvexFS10RemoteControl::emissionAgreesWithSignal()
{
    TalvexFS10RemoteControl panel;
    QSignalSpy spy(&panel, &TalvexFS10RemoteControl::sigEmissionStateChanged);
    // Covers every byte value. Each call adds one signal, so after state n the spy holds n + 1
    // entries; for example, 256 after state 255.
    for (int state = 0; state <= 255; ++state) {
        panel.slotFSMStateChanged(static_cast<unsigned char>(state));
        QCOMPARE(spy.count(), state + 1);
        const bool reported = spy.last().at(0).toBool();
        QCOMPARE(reported, state == 6 || state == 8);
        QCOMPARE(panel.getEmission(), reported);
    }
}

void tst_TalvexFS10RemoteControl::tuningLamp_data()
{
    QTest::addColumn<int>("report");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("active");

    // Row -1 expects the same steady red as 2, so it is not treated like 0 or 1.
    QTest::newRow("0 off") << 0 << "+off" << false;
    QTest::newRow("1 blinks orange") << 1 << "+blink:fff58b2e" << false;
    QTest::newRow("2 steady red") << 2 << "+on:ffff0000" << true;
    QTest::newRow("-1 steady red") << -1 << "+on:ffff0000" << true;
}

void tst_TalvexFS10RemoteControl::tuningLamp()
{
    QFETCH(int, report);
    QFETCH(QString, shown);
    QFETCH(bool, active);

    TalvexFS10RemoteControl panel;
    // State 6 followed by report 1 makes the lamp blink first, so every row shows the lamp
    // actually moving to its report.
    panel.slotFSMStateChanged(6);
    panel.slotTPSRbuttonState(1); // start from a blinking lamp
    panel.slotTPSRbuttonState(report);
    IndicatorButton* tuning = lampButton(panel, kTuning);
    QCOMPARE(describe(tuning), shown);
    QCOMPARE(tuning->isActive(), active);

    // Reports alone move the lamp; a click only asks.
    QSignalSpy spy(&panel, &TalvexFS10RemoteControl::tpsrOptimizationChanged);
    // The click asks for the opposite of isActive(). For example, steady red (active) emits false,
    // and the lamp text stays exactly as before.
    tuning->button()->click();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toBool(), !active);
    QCOMPARE(describe(tuning), shown);
}

void tst_TalvexFS10RemoteControl::laserOnRouting_data()
{
    QTest::addColumn<bool>("outputShown");
    QTest::addColumn<int>("state");
    QTest::addColumn<QByteArray>("signal");

    // With the output button shown, laserOnClicked always emits laserOnChanged. With it hidden,
    // the state decides: 0 and 3 go to outEnableChanged, while 4 and 8 go to standbyChanged.
    QTest::newRow("shown, state 3") << true << 3 << QByteArray("laserOnChanged(bool)");
    QTest::newRow("shown, state 6") << true << 6 << QByteArray("laserOnChanged(bool)");
    QTest::newRow("hidden, state 0") << false << 0 << QByteArray("outEnableChanged(bool)");
    QTest::newRow("hidden, state 3") << false << 3 << QByteArray("outEnableChanged(bool)");
    QTest::newRow("hidden, state 4") << false << 4 << QByteArray("standbyChanged(bool)");
    QTest::newRow("hidden, state 8") << false << 8 << QByteArray("standbyChanged(bool)");
}

void tst_TalvexFS10RemoteControl::laserOnRouting()
{
    QFETCH(bool, outputShown);
    QFETCH(int, state);
    QFETCH(QByteArray, signal);

    TalvexFS10RemoteControl panel;
    panel.enableOutEnableButton(outputShown);
    panel.slotFSMStateChanged(static_cast<unsigned char>(state));
    // The spies start after the setup, so fired() lists only what the click emitted. It must be
    // exactly one signal, carrying the clicked value false.
    SignalSpies requests(&panel, kRequestSignals);
    QVERIFY(requests.isValid());

    panel.laserOnClicked(false);
    QCOMPARE(requests.fired(), QByteArrayList{signal});
    QCOMPARE(requests.firstArgument(signal).toBool(), false);
}

void tst_TalvexFS10RemoteControl::clicksAreRequests()
{
    TalvexFS10RemoteControl panel;
    // After state 6, each caption is clicked once in kCaptions order. The expected arguments are
    // the opposite of each lamp's active state: tuning asks true, output and laser-on ask false,
    // standby asks true.
    panel.slotFSMStateChanged(6);
    const QString before = panelState(panel);
    QSignalSpy tuning(&panel, &TalvexFS10RemoteControl::tpsrOptimizationChanged);
    QSignalSpy output(&panel, &TalvexFS10RemoteControl::outEnableChanged);
    QSignalSpy laserOn(&panel, &TalvexFS10RemoteControl::laserOnChanged);
    QSignalSpy standby(&panel, &TalvexFS10RemoteControl::standbyChanged);
    QSignalSpy listen(&panel, &TalvexFS10RemoteControl::listenChanged);

    for (const QString& caption : kCaptions)
        lampButton(panel, caption)->button()->click();
    QCOMPARE(tuning.count(), 1);
    QCOMPARE(tuning.at(0).at(0).toBool(), true);
    QCOMPARE(output.count(), 1);
    QCOMPARE(output.at(0).at(0).toBool(), false);
    QCOMPARE(laserOn.count(), 1);
    QCOMPARE(laserOn.at(0).at(0).toBool(), false);
    QCOMPARE(standby.count(), 1);
    QCOMPARE(standby.at(0).at(0).toBool(), true);
    QCOMPARE(listen.count(), 1);
    // Clicks emit requests but never move a lamp; only device reports do.
    QCOMPARE(panelState(panel), before);
}

void tst_TalvexFS10RemoteControl::deviceSideNeverRequests_data()
{
    QTest::addColumn<PanelAction>("action");
    QTest::addColumn<PanelAction>("check");

    // Each row pairs a device-side report with a check that it took effect. The shared laser-panel
    // report rows are appended by the fixture.
    QTest::newRow("state 8")
        << PanelAction([](TalvexFS10RemoteControl& p) { p.slotFSMStateChanged(8); })
        << PanelAction([](TalvexFS10RemoteControl& p) { QVERIFY(p.getEmission()); });
    QTest::newRow("auto-tuning state")
        << PanelAction([](TalvexFS10RemoteControl& p) { p.slotTPSRbuttonState(2); })
        << PanelAction([](TalvexFS10RemoteControl&) {});
    QTest::newRow("auto-tuning view")
        << PanelAction([](TalvexFS10RemoteControl& p) { p.slotTPSRbuttonView(false); })
        << PanelAction([](TalvexFS10RemoteControl&) {});
    addLaserPanelReportRows<TalvexFS10RemoteControl>();
}

void tst_TalvexFS10RemoteControl::deviceSideNeverRequests()
{
    QFETCH(PanelAction, action);
    QFETCH(PanelAction, check);

    TalvexFS10RemoteControl panel;
    SignalSpies requests(&panel, kRequestSignals);
    QVERIFY(requests.isValid());
    // Each action runs twice, so a repeated, unchanged report is covered as well. Neither run may
    // emit any request signal.
    action(panel);
    action(panel);
    check(panel);
    QCOMPARE(requests.fired(), QByteArrayList());

    // No slot sets the dynamic wavelength or the DWLS set-points.
    QCOMPARE(panel.getDynamicWavelength(), (unsigned char)0);
    QCOMPARE(panel.getSetpointDWLS_IR(), 0.0);
    QCOMPARE(panel.getSetpointDWLS_SHG(), 0.0);
    QCOMPARE(panel.getSetpointDWLS_THG(), 0.0);
    QCOMPARE(panel.getSetpointDWLS_FHG(), 0.0);
}

void tst_TalvexFS10RemoteControl::shortcutReachesVisiblePanelOnly()
{
    // Uses the fixture's shortcut check on outEnableChanged, with state 8 reported as the setup
    // step before the shortcut is tried.
    checkShortcutReachesVisiblePanelOnly<TalvexFS10RemoteControl>(
        &TalvexFS10RemoteControl::outEnableChanged,
        [](TalvexFS10RemoteControl& panel) { panel.slotFSMStateChanged(8); }, false);
}

void tst_TalvexFS10RemoteControl::spaceDoesNotSwitchOutput()
{
    TalvexFS10RemoteControl panel;
    // State 6 puts the output button in the same state where a mouse click emits outEnableChanged.
    // A Space key press on it must emit nothing.
    panel.slotFSMStateChanged(6);
    QSignalSpy spy(&panel, &TalvexFS10RemoteControl::outEnableChanged);
    QTest::keyClick(lampButton(panel, kOutput)->button(), Qt::Key_Space);
    QCOMPARE(spy.count(), 0);
}

QTEST_MAIN(tst_TalvexFS10RemoteControl)
#include "tst_talvexfs10remotecontrol.moc"
