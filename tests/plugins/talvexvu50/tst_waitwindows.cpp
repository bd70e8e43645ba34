/*
 * Tests the panel's modal wait windows and the progress ticker that drives them: tick counts and
 * limits, fixed texts, shutter position names, accept and reject outcomes, the seed recalibration
 * states, and the view opening the seed window. Every window goes through init, which builds it
 * and then shortens its tick. showAndWait blocks, so each test acts from inside the modal in one
 * of two ways. It either connects sigTickChecker to closeWindow, or it registers an onNextModal
 * callback before the call, and the callback runs once the window is up. Results are then checked
 * after showAndWait returns.
 */
#include "crystalwarningwindow.h"
#include "emissionwaitwindow.h"
#include "harmonicsshutterwaitwindow.h"
#include "progressticker.h"
#include "shiftsesamspotwaitwindow.h"
#include "talvexvu50view.h"
#include "viewdriver.h"

#include "button.h"

#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

// The panel's modal waits, run on a 10 ms tick so that a "second" passes quickly.
class TestWaitWindows : public QObject
{
    Q_OBJECT

private slots:
    void tickerElapsesOneTickBeforeItsLimit();
    void windowTextsAndTitles();
    void shutterPositionNames_data();
    void shutterPositionNames();
    void timeOutRejectsAndCheckerAccepts();
    void cancelledWindowKeepsTickingUntilItsChecker();
    void seedWindowFollowsTheProcedure_data();
    void seedWindowFollowsTheProcedure();
    void seedWindowNeverTimesOut();
    void isFinishedOnlyForEndStates();
    void acceptedSpotShiftOpensSeedWindowModally();
};

namespace {

// Tick interval in milliseconds. The ticker's default of 1000 is checked in the first test.
const int Tick = 10;

// Every window in these tests is set up here. initWindow comes first, and only after it is
// ticker() used to change the interval.
template<typename Window>
void init(Window& window)
{
    window.initWindow();
    window.ticker()->setTickInterval(Tick);
}

} // namespace

void TestWaitWindows::tickerElapsesOneTickBeforeItsLimit()
{
    ProgressTicker ticker;
    QCOMPARE(ticker.property("flat").toBool(), true);
    QCOMPARE(ticker.maximum(), 1);
    QCOMPARE(ticker.value(), 0);
    QVERIFY(!ticker.isTextVisible());
    QCOMPARE(ticker.tickInterval(), 1000);

    ticker.setTickInterval(Tick);
    QSignalSpy ticks(&ticker, &ProgressTicker::sigTickChecker);
    QSignalSpy elapsed(&ticker, &ProgressTicker::sigTimeElapsed);
    ticker.startTicker(20);
    // startTicker counts the first step at once. The value is 1 of 20, so 19 further ticks are
    // needed to reach 20 and emit sigTimeElapsed.
    QCOMPARE(ticker.value(), 1);
    QCOMPARE(ticker.maximum(), 20);
    QTRY_COMPARE(elapsed.count(), 1);
    // A 20 s wait elapses 19 ticks after it started.
    QCOMPARE(ticks.count(), 19);
    QCOMPARE(ticker.value(), 20);
    QVERIFY(!ticker.isTicking());
}

void TestWaitWindows::windowTextsAndTitles()
{
    EmissionWaitWindow emission;
    CrystalWarningWindow crystal;
    ShiftSESAMSpotWaitWindow seed;
    init(emission);
    init(crystal);
    init(seed);
    QVERIFY(!emission.parent());
    QVERIFY(emission.isModal());
    QVERIFY(!(emission.windowFlags() & Qt::WindowContextHelpButtonHint));
    QCOMPARE(emission.minimumWidth(), 400);
    QCOMPARE(emission.messageLabel()->text(), QStringLiteral("Waiting for emission to turn off, please wait"));
    QCOMPARE(emission.findChild<QLabel*>(QStringLiteral("waitHeader"))->text(), QStringLiteral("** Attention **"));
    QCOMPARE(emission.button()->text(), QStringLiteral("Cancel"));
    QCOMPARE(crystal.messageLabel()->text(), QStringLiteral("The current spot is changing, please wait"));
    QCOMPARE(seed.findChild<QLabel*>(QStringLiteral("waitHeader"))->text(), QStringLiteral("Recalibrate seed"));
    QCOMPARE(seed.messageLabel()->text(), QStringLiteral("Unknown"));
}

void TestWaitWindows::shutterPositionNames_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("name");
    QTest::newRow("off") << 0 << "OFF";
    QTest::newRow("ir") << 1 << "IR";
    QTest::newRow("green") << 2 << "Green";
    QTest::newRow("uv") << 3 << "UV";
    QTest::newRow("duv") << 4 << "DUV";
    // The mapping is not contiguous: 99 names "ON", while 5 and the out-of-range -1 both fall back
    // to "Unknown".
    QTest::newRow("on") << 99 << "ON";
    QTest::newRow("unknown") << 5 << "Unknown";
    QTest::newRow("invalid") << -1 << "Unknown";
}

void TestWaitWindows::shutterPositionNames()
{
    QFETCH(int, position);
    QFETCH(QString, name);
    HarmonicsShutterWaitWindow window;
    init(window);
    // The checker lets the window go as soon as it has been shown.
    connect(&window, &WaitWindow::sigTickChecker, &window, &WaitWindow::closeWindow);
    // Closing through the checker on the first tick makes showAndWait return Accepted, and the
    // message label keeps the text set for the position.
    QCOMPARE(window.showAndWait(static_cast<HarmonicsShutterPosition>(position), 60), int(QDialog::Accepted));
    QCOMPARE(window.messageLabel()->text(), QStringLiteral("Please move the shutter to %1 to continue.").arg(name));
}

void TestWaitWindows::timeOutRejectsAndCheckerAccepts()
{
    EmissionWaitWindow window;
    init(window);
    QSignalSpy ticks(&window, &WaitWindow::sigTickChecker);
    int firstValue = -1;
    onNextModal([&](QWidget*) { firstValue = window.ticker()->value(); });
    // With no checker closing the window, the full 20 steps pass and the wait ends Rejected.
    QCOMPARE(window.showAndWait(20), int(QDialog::Rejected));
    // The value seen when the modal first appears is already 1, so the ticker starts before the
    // window is shown.
    QCOMPARE(firstValue, 1);
    QCOMPARE(window.ticker()->maximum(), 20);
    QCOMPARE(ticks.count(), 19);

    // A checker that finds its condition met on the first tick ends the wait at once.
    connect(&window, &WaitWindow::sigTickChecker, &window, &WaitWindow::closeWindow);
    ticks.clear();
    QCOMPARE(window.showAndWait(20), int(QDialog::Accepted));
    // Only one tick fires: closeWindow ends the wait and stops the ticker, as the next line
    // checks.
    QCOMPARE(ticks.count(), 1);
    QVERIFY(!window.ticker()->isTicking());
}

void TestWaitWindows::cancelledWindowKeepsTickingUntilItsChecker()
{
    CrystalWarningWindow window;
    init(window);
    bool conditionMet = false;
    connect(&window, &WaitWindow::sigTickChecker, &window, [&] {
        if (conditionMet)
            window.closeWindow();
    });
    answerNextModal(QStringLiteral("Cancel"));
    QCOMPARE(window.showAndWait(1000), int(QDialog::Rejected));
    // Rejecting with Cancel returns Rejected, but the ticker goes on emitting sigTickChecker for
    // the lambda above.
    QVERIFY(window.ticker()->isTicking());
    conditionMet = true;
    // Once the condition holds, the lambda's closeWindow stops the ticker and leaves the window
    // hidden.
    QTRY_VERIFY(!window.ticker()->isTicking());
    QVERIFY(window.isHidden());
    // Reopening starts again from 1.
    conditionMet = false;
    onNextModal([&](QWidget*) {
        QCOMPARE(window.ticker()->value(), 1);
        // Rejecting from inside the modal leaves the ticker running again, which is why it is
        // stopped explicitly after showAndWait returns.
        window.reject();
    });
    window.showAndWait(1000);
    window.ticker()->stopTicker();
}

void TestWaitWindows::seedWindowFollowsTheProcedure_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("finished");
    QTest::newRow("0") << 0 << "Unknown" << false;
    QTest::newRow("1") << 1 << "Turning off emission..." << false;
    QTest::newRow("2") << 2 << "Recalibrating seed..." << false;
    QTest::newRow("3") << 3 << "Calibrate emission..." << false;
    QTest::newRow("4") << 4 << "Calibrating emission..." << false;
    QTest::newRow("5") << 5 << "Calibrated emission..." << false;
    QTest::newRow("6") << 6 << "Timeout" << true;
    QTest::newRow("7") << 7 << "Error" << true;
    QTest::newRow("8") << 8 << "Success" << true;
    // Both 0 and the out-of-range 9 show "Unknown" and count as unfinished, so the button stays
    // "Cancel" and the ticker stays visible.
    QTest::newRow("9") << 9 << "Unknown" << false;
}

void TestWaitWindows::seedWindowFollowsTheProcedure()
{
    QFETCH(int, state);
    QFETCH(QString, text);
    QFETCH(bool, finished);
    ShiftSESAMSpotWaitWindow window;
    init(window);
    // Starting from an unfinished state makes every row a real change of state, including the rows
    // that go back to "Unknown".
    window.setState(SeedShiftSESAMSpot::RecalibratingSeed);
    window.setState(static_cast<SeedShiftSESAMSpot::State>(state));
    QCOMPARE(window.messageLabel()->text(), text);
    QCOMPARE(window.isFinished(), finished);
    QCOMPARE(window.button()->text(), finished ? QStringLiteral("OK") : QStringLiteral("Cancel"));
    QCOMPARE(window.ticker()->isHidden(), finished);
}

void TestWaitWindows::seedWindowNeverTimesOut()
{
    ShiftSESAMSpotWaitWindow window;
    init(window);
    // The window is left finished before it is shown. The callback then checks that showAndWait
    // resets it to the unfinished look.
    window.setState(SeedShiftSESAMSpot::Succeeded);
    int valueWhenFull = -1;
    bool stillOpen = false;
    onNextModal([&](QWidget* modal) {
        // The reopened window starts unfinished again.
        QCOMPARE(window.button()->text(), QStringLiteral("Cancel"));
        QVERIFY(!window.ticker()->isHidden());
        // The ticker runs to its limit of 5 and stops. The window stays open 5 ticks longer, so a
        // full ticker does not end this wait.
        QTRY_VERIFY(!window.ticker()->isTicking());
        valueWhenFull = window.ticker()->value();
        QTest::qWait(5 * Tick);
        stillOpen = modal->isVisible();
        window.setState(SeedShiftSESAMSpot::TimedOut);
        QCOMPARE(window.messageLabel()->text(), QStringLiteral("Timeout"));
        QCOMPARE(window.button()->text(), QStringLiteral("OK"));
        clickButton(modal, QStringLiteral("OK"));
    });
    // Clicking "OK" after TimedOut ends the wait as Rejected.
    QCOMPARE(window.showAndWait(5), int(QDialog::Rejected));
    QCOMPARE(valueWhenFull, 5);
    QVERIFY(stillOpen);
}

void TestWaitWindows::isFinishedOnlyForEndStates()
{
    // The range runs past the enum on both sides. Only 6, 7 and 8 (Timeout, Error, Success in the
    // data rows above) are end states.
    for (int state = -1; state <= 12; ++state)
        QCOMPARE(SeedShiftSESAMSpot::isFinished(static_cast<SeedShiftSESAMSpot::State>(state)),
                 state >= 6 && state <= 8);
}

void TestWaitWindows::acceptedSpotShiftOpensSeedWindowModally()
{
    TalvexVU50View view;
    view.setWaitTickInterval(Tick);
    // Qt returns the last connected slot's value from a signal that has a return type. This
    // lambda's true is therefore what the view receives when it emits
    // signalSeedStarShiftSESAMSpot.
    connect(&view, &TalvexVU50View::signalSeedStarShiftSESAMSpot, &view, [] { return true; });
    QString textWhileOpen;
    int minimum = -1;
    int maximum = -1;
    onNextModal([&](QWidget* modal) {
        QCOMPARE(modal, static_cast<QWidget*>(&view.shiftSESAMSpotWaitWindow()));
        minimum = view.shiftSESAMSpotWaitWindow().ticker()->minimum();
        maximum = view.shiftSESAMSpotWaitWindow().ticker()->maximum();
        // The extension's reports arrive while the window blocks.
        view.slotSeedShiiftSESAMSpotStateChange(SeedShiftSESAMSpot::RecalibratingSeed);
        textWhileOpen = view.shiftSESAMSpotWaitWindow().messageLabel()->text();
        view.slotSeedShiiftSESAMSpotStateChange(SeedShiftSESAMSpot::Succeeded);
        clickButton(modal, QStringLiteral("OK"));
    });
    // The slot is invoked by name and blocks inside the modal until the callback clicks "OK". The
    // checks below therefore see the window after it closed.
    QMetaObject::invokeMethod(&view, "slotShiftSESAMSpot");
    QCOMPARE(minimum, 0);
    // The view sets the range 0..34 on the seed window's ticker before showing it.
    QCOMPARE(maximum, 34);
    QCOMPARE(textWhileOpen, QStringLiteral("Recalibrating seed..."));
    QCOMPARE(view.shiftSESAMSpotWaitWindow().messageLabel()->text(), QStringLiteral("Success"));
    // No modal widget is left once the slot has returned.
    QVERIFY(!QApplication::activeModalWidget());
}

QTEST_MAIN(TestWaitWindows)
#include "tst_waitwindows.moc"
