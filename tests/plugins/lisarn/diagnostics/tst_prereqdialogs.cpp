// The prerequisite dialogs of the self-test and the self-calibration, driven directly: ticks,
// request buttons, the interlock note, the warm-up text and its bypass, acceptance and cancel.
#include "calibrationprereqdialog.h"
#include "diagnosticprereqdialog.h"
#include "diagnosticstesthelpers.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Returns every checkbox in findChildren order. The tests address the ticks by position (2 is
// emission, 3 is warm-up), so adding or reordering ticks would shift these indexes.
QList<QCheckBox*> ticks(QDialog* d)
{
    return d->findChildren<QCheckBox*>();
}

// Returns the first label whose text begins with prefix, or nullptr if none does. Prefix matching
// lets the tests ignore whatever the label shows after its fixed text.
QLabel* labelStartingWith(QWidget* root, const QString& prefix)
{
    for (QLabel* l : root->findChildren<QLabel*>()) {
        if (l->text().startsWith(prefix))
            return l;
    }
    return nullptr;
}

} // namespace

class TestPreReqDialogs : public QObject
{
    Q_OBJECT

private slots:
    void selfTestWaitsForTheConfirmation();
    void interlockHidesTheEmissionButton_data();
    void interlockHidesTheEmissionButton();
    void requestButtons();
    void warmupText_data();
    void warmupText();
    void warmupStaysTickedWhenEmissionStops();
    void bypass();
    void calibrationAcceptsWithAllFour();
    void cancelRejects();
};

void TestPreReqDialogs::selfTestWaitsForTheConfirmation()
{
    DiagnosticPreReqDialog d;
    QCOMPARE(d.windowTitle(), QStringLiteral("LISARN - Self-Test"));
    QVERIFY(d.isModal());
    QVERIFY(!(d.windowFlags() & Qt::WindowContextHelpButtonHint));
    QSignalSpy finished(&d, &QDialog::finished);
    // The ticks only mirror reported states, so the user can never check them by hand.
    for (QCheckBox* box : ticks(&d))
        QVERIFY(!box->isEnabled());
    // Shutter open, emission off and interlock OK meet all the self-test conditions, yet the
    // dialog does not finish until the confirmation is given.
    d.setShutterStatus(true);
    d.setEmissionStatus(false);
    d.setInterlockStatus(true);
    QCOMPARE(finished.count(), 0);
    // Once a condition holds, its request button is hidden.
    QVERIFY(widgetWithText(&d, QStringLiteral("Open shutter"))->isHidden());
    QVERIFY(widgetWithText(&d, QStringLiteral("Turn off emission"))->isHidden());
    QAbstractButton* confirm = widgetWithText(&d, QStringLiteral("Please confirm"));
    // The click both hides the confirmation button and, with every other condition already met,
    // accepts the dialog at once.
    confirm->click();
    QVERIFY(confirm->isHidden());
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Accepted));
}

void TestPreReqDialogs::interlockHidesTheEmissionButton_data()
{
    QTest::addColumn<bool>("calibration");
    QTest::newRow("self-test") << false;
    QTest::newRow("self-calibration") << true;
}

void TestPreReqDialogs::interlockHidesTheEmissionButton()
{
    QFETCH(bool, calibration);
    // Both dialogs share the PreReqDialog base. The self-test needs emission off and the
    // calibration needs it on, so the button text and the emission value passed below flip with
    // the data row.
    QScopedPointer<PreReqDialog> d(calibration ? static_cast<PreReqDialog*>(new CalibrationPreReqDialog)
                                               : new DiagnosticPreReqDialog);
    const QString buttonText = calibration ? QStringLiteral("Turn on emission") : QStringLiteral("Turn off emission");
    QAbstractButton* button = widgetWithText(d.data(), buttonText);
    QLabel* note = labelStartingWith(d.data(), QStringLiteral("Interlock not OK"));
    QVERIFY(button && note);
    // Emission in the state the procedure needs, but the interlock is not OK.
    d->setEmissionStatus(calibration);
    d->setInterlockStatus(false);
    // Index 2 is the emission tick. The checks below show that it is checked only when emission is
    // in the required state and the interlock is also OK.
    QCheckBox* emissionTick = ticks(d.data()).at(2);
    QVERIFY(!emissionTick->isChecked());
    QVERIFY(button->isHidden());
    QVERIFY(!note->isHidden());
    // With the interlock OK and emission already as required, the tick is checked, the note is
    // hidden, and the button stays hidden because there is nothing to request.
    d->setInterlockStatus(true);
    QVERIFY(emissionTick->isChecked());
    QVERIFY(note->isHidden());
    QVERIFY(button->isHidden());
    // Emission in the other state: the button asks for the change.
    d->setEmissionStatus(!calibration);
    QVERIFY(!emissionTick->isChecked());
    QVERIFY(!button->isHidden());
    // The emission button shows only while the interlock is OK. Losing the interlock hides it
    // again, even though emission is still in the wrong state.
    d->setInterlockStatus(false);
    QVERIFY(button->isHidden());
}

void TestPreReqDialogs::requestButtons()
{
    DiagnosticPreReqDialog test;
    QSignalSpy shutter(&test, &PreReqDialog::reqShutterState);
    QSignalSpy emission(&test, &PreReqDialog::reqEmissionState);
    // The shutter is never reported here, so its open button stays visible. Emission on is the
    // wrong state for the self-test, so the "Turn off emission" button is visible too.
    test.setInterlockStatus(true);
    test.setEmissionStatus(true);
    widgetWithText(&test, QStringLiteral("Open shutter"))->click();
    widgetWithText(&test, QStringLiteral("Turn off emission"))->click();
    QCOMPARE(shutter.count(), 1);
    // The shutter request carries true for open, and the emission request carries false for off.
    QCOMPARE(shutter.at(0).at(0).toBool(), true);
    QCOMPARE(emission.count(), 1);
    QCOMPARE(emission.at(0).at(0).toBool(), false);

    CalibrationPreReqDialog calibration;
    QSignalSpy on(&calibration, &PreReqDialog::reqEmissionState);
    calibration.setInterlockStatus(true);
    calibration.setEmissionStatus(false);
    widgetWithText(&calibration, QStringLiteral("Turn on emission"))->click();
    QCOMPARE(on.count(), 1);
    // The calibration requires emission on, so its request carries true.
    QCOMPARE(on.at(0).at(0).toBool(), true);
}

void TestPreReqDialogs::warmupText_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ticked");
    // The seconds are shown as mm:ss, for example 65 becomes 01:05. A value of 1800 still shows
    // 30:00 and stays unticked, while 1801 switches to the fulfilled text and checks the tick, so
    // the condition needs more than 1800 seconds.
    QTest::newRow("0") << 0 << "Laser warm-up 00:00 time:" << false;
    QTest::newRow("65") << 65 << "Laser warm-up 01:05 time:" << false;
    QTest::newRow("1800") << 1800 << "Laser warm-up 30:00 time:" << false;
    QTest::newRow("1801") << 1801 << "Laser warm-up time - fulfilled:" << true;
}

void TestPreReqDialogs::warmupText()
{
    QFETCH(int, seconds);
    QFETCH(QString, text);
    QFETCH(bool, ticked);
    CalibrationPreReqDialog d;
    // A new dialog shows 00:00 before any warm-up status arrives.
    QVERIFY(labelStartingWith(&d, QStringLiteral("Laser warm-up 00:00 time:")));
    d.setWarmupTimeStatus(seconds);
    QVERIFY(labelStartingWith(&d, text));
    QCOMPARE(ticks(&d).at(3)->isChecked(), ticked);
}

void TestPreReqDialogs::warmupStaysTickedWhenEmissionStops()
{
    CalibrationPreReqDialog d;
    d.setWarmupTimeStatus(2000);
    // Once the warm-up is fulfilled, a later report of 0 resets the shown time to 00:00 but does
    // not clear the tick.
    d.setWarmupTimeStatus(0);
    QVERIFY(labelStartingWith(&d, QStringLiteral("Laser warm-up 00:00 time:")));
    QVERIFY(ticks(&d).at(3)->isChecked());
}

void TestPreReqDialogs::bypass()
{
    CalibrationPreReqDialog d;
    QAbstractButton* bypass = widgetWithText(&d, QStringLiteral("Bypass warm-up"));
    // Bypassing hides the button and checks the warm-up tick. Later warm-up reports do not replace
    // the bypassed text.
    bypass->click();
    QVERIFY(bypass->isHidden());
    QVERIFY(ticks(&d).at(3)->isChecked());
    QVERIFY(labelStartingWith(&d, QStringLiteral("Laser warm-up time - bypassed:")));
    d.setWarmupTimeStatus(5);
    QVERIFY(labelStartingWith(&d, QStringLiteral("Laser warm-up time - bypassed:")));
}

void TestPreReqDialogs::calibrationAcceptsWithAllFour()
{
    CalibrationPreReqDialog d;
    QSignalSpy finished(&d, &QDialog::finished);
    d.setShutterStatus(true);
    d.setEmissionStatus(true);
    d.setInterlockStatus(true);
    widgetWithText(&d, QStringLiteral("Please confirm"))->click();
    // The confirmation is remembered. When the warm-up later reports 1801 seconds, the dialog
    // accepts by itself without a second click.
    QCOMPARE(finished.count(), 0); // the warm-up is missing
    d.setWarmupTimeStatus(1801);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(d.result(), int(QDialog::Accepted));
}

void TestPreReqDialogs::cancelRejects()
{
    CalibrationPreReqDialog d;
    QSignalSpy shutter(&d, &PreReqDialog::reqShutterState);
    QSignalSpy emission(&d, &PreReqDialog::reqEmissionState);
    QSignalSpy finished(&d, &QDialog::finished);
    // Cancel rejects the dialog and sends neither a shutter request nor an emission request.
    widgetWithText(&d, QStringLiteral("Cancel"))->click();
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Rejected));
    QCOMPARE(shutter.count() + emission.count(), 0);
}

QTEST_MAIN(TestPreReqDialogs)
#include "tst_prereqdialogs.moc"
