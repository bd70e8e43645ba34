/*
 * Checks that the remote-control panel keeps user requests apart from device reports. A click or
 * an RC setter emits emissionChanged and the ByRC signals, while the LS setters emit only the ByLS
 * signals and emissionStateUpdated. Recorder logs each signal with the emission flag the panel
 * holds at that moment, so the tests can see whether the flag changes before or after a signal.
 * Data-driven slots encode clicks and reports as short strings or lambdas and replay them on a
 * fresh panel. The lamp of the emission button is checked too: it follows the reported state, not
 * requests.
 */
#include "remotecontrol.h"

#include "operatingpanelfixture.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace OperatingPanelFixture;

using PanelAction = std::function<void(RemoteControl&)>;
// Registers the std::function type with the meta-type system, so a test row can carry a lambda in
// a column and QFETCH can read it back.
Q_DECLARE_METATYPE(PanelAction)

namespace {

// Returns the first IndicatorButton child found. The tests assume the panel has one; construction
// checks it with the fixture helper.
IndicatorButton* emissionButton(RemoteControl& panel)
{
    return panel.findChild<IndicatorButton*>();
}

// Records every signal of the panel in order, with the emission state the receiver reads.
struct Recorder
{
    // Holds one entry per signal, formatted as name(value) stored=N. N is getEmission() read
    // inside the slot, so emissionChangedByRC(true) stored=0 means the flag was still off while
    // that signal ran.
    QStringList log;

    explicit Recorder(RemoteControl& panel)
    {
        // The lambdas capture this recorder and the panel by reference, so a Recorder is only
        // valid while both are alive.
        auto add = [this, &panel](const char* name, const QVariant& value) {
            // QVariant::toString turns a bool into true or false and an unsigned short into its
            // decimal digits, so one formatter serves every signal.
            log << QStringLiteral("%1(%2) stored=%3")
                       .arg(QLatin1String(name), value.toString())
                       .arg(panel.getEmission() ? 1 : 0);
        };
        QObject::connect(&panel, &RemoteControl::emissionChanged, [add](bool on) { add("emissionChanged", on); });
        QObject::connect(&panel, &RemoteControl::emissionChangedByRC, [add](bool on) { add("emissionChangedByRC", on); });
        QObject::connect(&panel, &RemoteControl::emissionChangedByLS, [add](bool on) { add("emissionChangedByLS", on); });
        QObject::connect(&panel, &RemoteControl::emissionStateUpdated, [add](bool on) { add("emissionStateUpdated", on); });
        QObject::connect(&panel, &RemoteControl::powerChangedByRC, [add](unsigned short v) { add("powerChangedByRC", v); });
        QObject::connect(&panel, &RemoteControl::powerChangedByLS, [add](unsigned short v) { add("powerChangedByLS", v); });
        QObject::connect(&panel, &RemoteControl::currentChangedByRC, [add](unsigned short v) { add("currentChangedByRC", v); });
        QObject::connect(&panel, &RemoteControl::currentChangedByLS, [add](unsigned short v) { add("currentChangedByLS", v); });
    }

    // Cuts each entry at its first opening parenthesis, so powerChangedByLS(12) stored=0 becomes
    // powerChangedByLS. This serves tests that care about the order of signals but not their
    // values.
    QStringList names() const
    {
        QStringList result;
        for (const QString& entry : log)
            result << entry.section(QLatin1Char('('), 0, 0);
        return result;
    }
};

// These signals ask the device for a change. deviceSideNeverRequests fails if any of them follows
// a device-side call.
const QStringList kRequestSignals = {QStringLiteral("emissionChanged"),
                                     QStringLiteral("emissionChangedByRC"),
                                     QStringLiteral("powerChangedByRC"),
                                     QStringLiteral("currentChangedByRC")};

} // namespace

// QTest runs each private slot as a test in declaration order. A slot ending in _data supplies the
// rows for the slot of the same name.
class tst_RemoteControl : public QObject
{
    Q_OBJECT

private slots:
    void construction();
    void clickIsARequest();
    void requestsFollowReportedState_data();
    void requestsFollowReportedState();
    void deviceSideNeverRequests_data();
    void deviceSideNeverRequests();
    void partialEmission_data();
    void partialEmission();
    void levels_data();
    void levels();
    void shortcutReachesVisiblePanelOnly();
    void spaceDoesNotSwitchEmission();
};

void tst_RemoteControl::construction()
{
    RemoteControl panel;
    IndicatorButton* button = emissionButton(panel);
    checkEmissionButton(button);
    // Failures inside the fixture helper return only from the helper, so the test checks
    // currentTestFailed itself before it uses the button pointer.
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!panel.getEmission());
    QCOMPARE(panel.getPowerLevel(), 0.0);
    QCOMPARE(panel.getCurrentLevel(), 0.0);

    // The button sits at the right edge.
    panel.resize(400, 80);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    // QRect::right() is x + width - 1, so equality with width - 1 means the button ends at the
    // panel's last column.
    QCOMPARE(button->geometry().right(), panel.width() - 1);
}

void tst_RemoteControl::clickIsARequest()
{
    RemoteControl panel;
    Recorder recorder(panel);
    emissionButton(panel)->button()->click();

    // One click gives emissionChanged, then emissionChangedByRC, then emissionChanged again, all
    // while the stored flag is still 0. Only after the last signal does getEmission() become true.
    const QStringList expected = {
        QStringLiteral("emissionChanged(true) stored=0"),
        QStringLiteral("emissionChangedByRC(true) stored=0"),
        QStringLiteral("emissionChanged(true) stored=0"),
    };
    QCOMPARE(recorder.log, expected);
    QVERIFY(panel.getEmission());
    // The lamp waits for the device's report.
    QCOMPARE(emissionButton(panel)->indicator()->currentColor(), Indicator::Color(0xFF555555));
}

void tst_RemoteControl::requestsFollowReportedState_data()
{
    QTest::addColumn<QString>("steps");   // c = click, 1/0 = device reports on/off
    QTest::addColumn<QString>("requests"); // emissionChangedByRC values in order

    // Without a report, each request flips the last one: the first click asks for 1, which the
    // panel then holds, so the second click asks for 0. With a report in between, the reported
    // value decides, so c0c asks for 1 twice.
    QTest::newRow("no report: clicks alternate") << "cc" << "10";
    QTest::newRow("reported on: next click asks off") << "1c" << "0";
    QTest::newRow("device refused: asks on again") << "c0c" << "11";
    QTest::newRow("device confirmed: asks off") << "c1c" << "10";
}

void tst_RemoteControl::requestsFollowReportedState()
{
    QFETCH(QString, steps);
    QFETCH(QString, requests);

    RemoteControl panel;
    QSignalSpy spy(&panel, &RemoteControl::emissionChangedByRC);
    // Replays the steps: c clicks the button, and any other character is a device report, which is
    // on only for 1.
    for (QChar step : steps) {
        if (step == QLatin1Char('c'))
            emissionButton(panel)->button()->click();
        else
            panel.setEmissionLS(step == QLatin1Char('1'));
    }
    // Joins the requested values into a string such as 10, so the whole sequence is compared with
    // the row in one step.
    QString got;
    for (const QList<QVariant>& args : spy)
        got += args.at(0).toBool() ? QLatin1Char('1') : QLatin1Char('0');
    QCOMPARE(got, requests);
}

void tst_RemoteControl::deviceSideNeverRequests_data()
{
    QTest::addColumn<PanelAction>("action");
    QTest::addColumn<QStringList>("signalsOut");
    QTest::addColumn<bool>("emission");
    QTest::addColumn<quint32>("lamp");

    // Every device-side emission change emits exactly these two signals in this order, and none of
    // the request signals.
    const QStringList reported = {QStringLiteral("emissionChangedByLS"),
                                  QStringLiteral("emissionStateUpdated")};
    QTest::newRow("setEmissionLS(true)")
        << PanelAction([](RemoteControl& p) { p.setEmissionLS(true); }) << reported << true << 0xFFFF0000u;
    // A repeated report is not filtered out: each call emits both signals again.
    QTest::newRow("setEmissionLS(true) twice")
        << PanelAction([](RemoteControl& p) { p.setEmissionLS(true); p.setEmissionLS(true); })
        << (reported + reported) << true << 0xFFFF0000u;
    // setEmission behaves like a device report here, not like a click.
    QTest::newRow("setEmission(true)")
        << PanelAction([](RemoteControl& p) { p.setEmission(true); }) << reported << true << 0xFFFF0000u;
    QTest::newRow("setEmissionLS(false)")
        << PanelAction([](RemoteControl& p) { p.setEmissionLS(false); }) << reported << false << 0xFF555555u;
    QTest::newRow("setEmissionPartialLS(true, false)")
        << PanelAction([](RemoteControl& p) { p.setEmissionPartialLS(true, false); }) << reported << true << 0xFFFF0000u;
    QTest::newRow("setEmissionPartial(false, false)")
        << PanelAction([](RemoteControl& p) { p.setEmissionPartial(false, false); }) << reported << false << 0xFF555555u;
    // Level reports leave the emission flag off and the lamp grey, and they emit only their own
    // ByLS signal.
    QTest::newRow("setPowerLevelLS(12)")
        << PanelAction([](RemoteControl& p) { p.setPowerLevelLS(12); })
        << QStringList{QStringLiteral("powerChangedByLS")} << false << 0xFF555555u;
    QTest::newRow("setCurrentLevelLS(7)")
        << PanelAction([](RemoteControl& p) { p.setCurrentLevelLS(7); })
        << QStringList{QStringLiteral("currentChangedByLS")} << false << 0xFF555555u;
}

void tst_RemoteControl::deviceSideNeverRequests()
{
    QFETCH(PanelAction, action);
    QFETCH(QStringList, signalsOut);
    QFETCH(bool, emission);
    QFETCH(quint32, lamp);

    RemoteControl panel;
    Recorder recorder(panel);
    action(panel);
    QCOMPARE(recorder.names(), signalsOut);
    // Names the request signal that was found, so a failure shows which one leaked.
    for (const QString& name : recorder.names())
        QVERIFY2(!kRequestSignals.contains(name), qPrintable(name));
    QCOMPARE(panel.getEmission(), emission);
    QCOMPARE(emissionButton(panel)->indicator()->currentColor(), Indicator::Color(lamp));
    // No row here turns partial emission on, so the lamp must be steady.
    QVERIFY(!emissionButton(panel)->indicator()->isBlinking());

    // The reported state decides the next request: a click asks for the opposite.
    QSignalSpy spy(&panel, &RemoteControl::emissionChangedByRC);
    // After setEmissionLS(true) the click asks for false. After a level report it asks for true,
    // because the flag is still off.
    emissionButton(panel)->button()->click();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toBool(), !emission);
}

void tst_RemoteControl::partialEmission_data()
{
    QTest::addColumn<bool>("on");
    QTest::addColumn<bool>("partial");
    QTest::addColumn<bool>("blinking");
    QTest::addColumn<quint32>("first");  // shown at once
    QTest::addColumn<quint32>("second"); // shown after one blink tick

    // With partial set, the lamp starts orange and one tick later shows the on or off colour.
    // Without it, the lamp is steady, so both colour columns match.
    QTest::newRow("on, partial: red and orange") << true << true << true << 0xFFF58B2Eu << 0xFFFF0000u;
    QTest::newRow("off, partial: grey and orange") << false << true << true << 0xFFF58B2Eu << 0xFF555555u;
    QTest::newRow("on, whole: steady red") << true << false << false << 0xFFFF0000u << 0xFFFF0000u;
    QTest::newRow("off, whole: steady grey") << false << false << false << 0xFF555555u << 0xFF555555u;
}

void tst_RemoteControl::partialEmission()
{
    QFETCH(bool, on);
    QFETCH(bool, partial);
    QFETCH(bool, blinking);
    QFETCH(quint32, first);
    QFETCH(quint32, second);

    RemoteControl panel;
    Indicator* lamp = emissionButton(panel)->indicator();
    // Flipping both flags first makes the second call a real change in every row, so the result
    // cannot come from the panel's initial state.
    panel.setEmissionPartialLS(!on, !partial); // start from the opposite
    panel.setEmissionPartialLS(on, partial);
    QCOMPARE(lamp->isBlinking(), blinking);
    QCOMPARE(lamp->currentColor(), Indicator::Color(first));
    // Advances the blink by hand instead of waiting for a timer. On a steady lamp the colour stays
    // the same.
    lamp->toggleBlink();
    QCOMPARE(lamp->currentColor(), Indicator::Color(second));
    QCOMPARE(panel.getEmission(), on);

    // A plain report does not stop the partial blink.
    panel.setEmissionLS(on);
    QCOMPARE(lamp->isBlinking(), blinking);
}

void tst_RemoteControl::levels_data()
{
    QTest::addColumn<QStringList>("steps"); // "P" power, "C" current; "r"/"l" request/device side; value
    QTest::addColumn<QStringList>("signalsOut");
    QTest::addColumn<double>("power");
    QTest::addColumn<double>("current");

    // The request stores 40 and emits powerChangedByRC, and the report of the same 40 then emits
    // nothing. The stored= field shows the emission flag, which stays 0 throughout.
    QTest::newRow("request then same report")
        << QStringList{"Pr40", "Pl40"} << QStringList{"powerChangedByRC(40) stored=0"} << 40.0 << 0.0;
    // A report equal to the initial 0 emits nothing, so level signals mark changes only.
    QTest::newRow("report of the initial value")
        << QStringList{"Pl0"} << QStringList{} << 0.0 << 0.0;
    QTest::newRow("report then different request")
        << QStringList{"Pl10", "Pr11"}
        << QStringList{"powerChangedByLS(10) stored=0", "powerChangedByRC(11) stored=0"} << 11.0 << 0.0;
    // A repeated request of the same value is emitted only once.
    QTest::newRow("current request twice")
        << QStringList{"Cr5", "Cr5"} << QStringList{"currentChangedByRC(5) stored=0"} << 0.0 << 5.0;
    // 65535 is the largest unsigned short, so the full range of the signal's type passes through.
    // The stored level becomes the last report, 1.
    QTest::newRow("current report changes")
        << QStringList{"Cl65535", "Cl1"}
        << QStringList{"currentChangedByLS(65535) stored=0", "currentChangedByLS(1) stored=0"} << 0.0 << 1.0;
}

void tst_RemoteControl::levels()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, signalsOut);
    QFETCH(double, power);
    QFETCH(double, current);

    RemoteControl panel;
    Recorder recorder(panel);
    for (const QString& step : steps) {
        // Everything after the kind and side letters is the value, so Cl65535 gives 65535. toUInt
        // then narrows it to unsigned short, the setters' parameter type.
        const auto value = static_cast<unsigned short>(step.mid(2).toUInt());
        const bool request = step.at(1) == QLatin1Char('r');
        if (step.at(0) == QLatin1Char('P'))
            request ? panel.setPowerLevelRC(value) : panel.setPowerLevelLS(value);
        else
            request ? panel.setCurrentLevelRC(value) : panel.setCurrentLevelLS(value);
    }
    QCOMPARE(recorder.log, signalsOut);
    QCOMPARE(panel.getPowerLevel(), power);
    QCOMPARE(panel.getCurrentLevel(), current);
}

void tst_RemoteControl::shortcutReachesVisiblePanelOnly()
{
    // Delegates to the shared fixture template and gives it the panel's request signal to watch.
    checkShortcutReachesVisiblePanelOnly<RemoteControl>(&RemoteControl::emissionChangedByRC, {},
                                                        true);
}

void tst_RemoteControl::spaceDoesNotSwitchEmission()
{
    RemoteControl panel;
    QSignalSpy spy(&panel, &RemoteControl::emissionChanged);
    Button* button = emissionButton(panel)->button();
    // Keyboard activation of the focused button must not request emission; only a click does, as
    // in clickIsARequest.
    QTest::keyClick(button, Qt::Key_Space);
    QCOMPARE(spy.count(), 0);
    QTest::keyClick(button, Qt::Key_Return);
    QCOMPARE(spy.count(), 0);
}

// QTEST_MAIN supplies main together with the application object. The moc include is needed because
// the Q_OBJECT test class is declared in this .cpp file.
QTEST_MAIN(tst_RemoteControl)
#include "tst_remotecontrol.moc"
