/*
 * Qt Test cases that drive the VU-50 panel's View settings page through its check boxes, setters
 * and change signals, with each widget looked up with part by object name. Each test builds its
 * own TalvexVU50View, so no state carries between them. The tests check that a row's visibility
 * follows its box and that the measurements group hides once all its rows are hidden. They also
 * check that forced rows stay hidden, that setters emit only on a real change, and that user text
 * is reported only when Return commits it. A local Synchroniser relays one option between two
 * panels to show that the echo between them stops after one round.
 */
#include "talvexvu50view.h"
#include "viewdriver.h"

#include "comboslider.h"
#include "lineedit.h"

#include <QCheckBox>
#include <QSignalSpy>
#include <QtTest>

// The "View" settings page of the VU-50 panel and its exchange with the extension's
// synchroniser, which keeps one choice for all panels.
class TestTalvexVU50ViewPage : public QObject
{
    Q_OBJECT

private slots:
    void pageHoldsTheChoicesInOrder();
    void clearingABoxHidesItsRowAndReportsOnce();
    void measurementsGroupFollowsItsRows();
    void forcedRowsStayHidden();
    void setterReportsOnlyAChange();
    void driveCurrentSliderRow();
    void userText();
    void twoPanelsOnOneSynchroniserStayInStep();
};

namespace {

// Wraps part for check boxes, so tests only pass the box's object name.
QCheckBox* box(TalvexVU50View& view, const char* name)
{
    return part<QCheckBox>(view, name);
}

// What the extension's synchroniser does for one option: store it and give it to every panel.
class Synchroniser : public QObject
{
    Q_OBJECT

public:
    // Counts each call of the relay slot; the last test uses it to prove the exchange ends.
    int stores = 0;
    // Starts true, like the first measurement box, which is checked on a new page.
    bool value = true;

signals:
    void setBooster1PumpCurrentView(bool visible);

public slots:
    // Stores the value and emits it to every connected panel, the sender included. After a click
    // on the first panel there are two stores: the click, then the second panel changing and
    // reporting back. Neither panel changes on the final echo, so nothing is emitted and the
    // exchange ends.
    void booster1PumpCurrentViewChanged(bool visible)
    {
        ++stores;
        value = visible;
        emit setBooster1PumpCurrentView(visible);
    }
};

} // namespace

void TestTalvexVU50ViewPage::pageHoldsTheChoicesInOrder()
{
    TalvexVU50View view;
    const QStringList texts{"System info", "Amp 3 diode current", "Amp 4 diode current", "Amplifier output power",
                            "System output power", "Peak output power", "Amp 3 diode temperature",
                            "Amp 4 diode temperature", "Amp 4 drive current slider", "Modulator temperature",
                            "Cage humidity", "Housing humidity"};
    // findChildren returns the boxes in creation order, and the texts list relies on that order.
    const QList<QCheckBox*> boxes = part<QWidget>(view, "viewPage")->findChildren<QCheckBox*>();
    QCOMPARE(boxes.size(), 12);
    for (int i = 0; i < 12; ++i) {
        QCOMPARE(boxes.at(i)->text(), texts.at(i));
        // Indices 3, 9, 10 and 11 are forced hidden, for example "Amplifier output power".
        const bool forced = i == 3 || i >= 9;
        QCOMPARE(boxes.at(i)->isHidden(), forced);
        // Initial choices: everything that can be shown is, except the drive current slider.
        QCOMPARE(boxes.at(i)->isChecked(), !forced && i != 8);
    }
}

void TestTalvexVU50ViewPage::clearingABoxHidesItsRowAndReportsOnce()
{
    TalvexVU50View view;
    QSignalSpy changed(&view, &TalvexVU50View::booster1PumpCurrentViewChanged);
    // The box starts checked, so one click unchecks it and reports false.
    box(view, "booster1PumpCurrentCheckBox")->click();
    QVERIFY(part<QWidget>(view, "measurementRow0")->isHidden());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toBool(), false);
}

void TestTalvexVU50ViewPage::measurementsGroupFollowsItsRows()
{
    TalvexVU50View view;
    auto* group = part<QWidget>(view, "measurementsWidget");
    // These six are every measurement box that starts visible and checked.
    for (const char* name : {"booster1PumpCurrentCheckBox", "booster2PumpCurrentCheckBox", "systemOutputPowerCheckBox",
                             "peakOutputPowerCheckBox", "pump1TemperatureCheckBox", "pump2TemperatureCheckBox"})
        box(view, name)->click();
    QVERIFY(group->isHidden());
    // The system info widget sits outside the group, so hiding it leaves the group hidden.
    view.setSystemInfoView(false);
    QVERIFY(part<QWidget>(view, "systemInfoWidget")->isHidden());
    QVERIFY(!box(view, "systemInfoCheckBox")->isChecked());
    QVERIFY(group->isHidden());
    // Checking any single row again is enough to show the group.
    box(view, "pump2TemperatureCheckBox")->click();
    QVERIFY(!group->isHidden());
}

void TestTalvexVU50ViewPage::forcedRowsStayHidden()
{
    TalvexVU50View view;
    QSignalSpy cage(&view, &TalvexVU50View::cageHumidityViewChanged);
    view.setCageHumidityView(true);
    view.setAmplifierOutputPowerView(true);
    view.setModulatorTemperatureView(true);
    view.setHousingHumidityView(true);
    // The setters above ask for these rows to be shown, but they must stay hidden.
    for (int row : {2, 7, 8, 9})
        QVERIFY(part<QWidget>(view, qPrintable(QStringLiteral("measurementRow%1").arg(row)))->isHidden());
    for (const char* name : {"cageHumidityCheckBox", "amplifierOutputPowerCheckBox", "modulatorTemperatureCheckBox",
                             "housingHumidityCheckBox"})
        QVERIFY(!box(view, name)->isChecked());
    // The box stays unchecked, so no change is reported.
    QCOMPARE(cage.count(), 0);
}

void TestTalvexVU50ViewPage::setterReportsOnlyAChange()
{
    TalvexVU50View view;
    QSignalSpy changed(&view, &TalvexVU50View::systemOutputPowerViewChanged);
    // The box starts checked, so this call is a change and emits once.
    view.setSystemOutputPowerView(false);
    QVERIFY(!box(view, "systemOutputPowerCheckBox")->isChecked());
    QVERIFY(part<QWidget>(view, "measurementRow3")->isHidden());
    QCOMPARE(changed.count(), 1);
    // A repeat with the same value is not a change and emits nothing.
    view.setSystemOutputPowerView(false);
    QCOMPARE(changed.count(), 1);
}

void TestTalvexVU50ViewPage::driveCurrentSliderRow()
{
    TalvexVU50View view;
    // The slider row starts hidden because its box is the one visible box left unchecked.
    auto* slider = part<ComboSlider>(view, "amp4DriveCurrentRow");
    QVERIFY(slider->isHidden());
    QSignalSpy changed(&view, &TalvexVU50View::signalAmp4DriveCurrentSliderViewChanged);
    box(view, "amp4DriveCurrentSliderCheckBox")->click();
    QVERIFY(!slider->isHidden());
    QCOMPARE(changed.count(), 1);
    view.slotSetAmp4DriveCurrentSliderView(false);
    QVERIFY(slider->isHidden());
    QVERIFY(!box(view, "amp4DriveCurrentSliderCheckBox")->isChecked());
}

void TestTalvexVU50ViewPage::userText()
{
    TalvexVU50View view;
    // Showing the view gives it a window, so the focus call and key click can reach the edit.
    view.show();
    view.setControlPage(5);
    auto* edit = part<LineEdit>(view, "userTextEdit");
    QSignalSpy saved(&view, &TalvexVU50View::userAreaChanged);
    // Setting the text from code must not report a save.
    view.setUserAreaText(QStringLiteral("Lab 3"));
    QCOMPARE(edit->text(), QStringLiteral("Lab 3"));
    QCOMPARE(saved.count(), 0);
    edit->setFocus();
    // Calls QLineEdit's setText directly, not through LineEdit.
    edit->QLineEdit::setText(QStringLiteral("Lab 4"));
    // Return commits the edit and emits the typed text once.
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(saved.count(), 1);
    QCOMPARE(saved.at(0).at(0).toString(), QStringLiteral("Lab 4"));
}

void TestTalvexVU50ViewPage::twoPanelsOnOneSynchroniserStayInStep()
{
    TalvexVU50View first;
    TalvexVU50View second;
    Synchroniser sync;
    // Each panel reports to the synchroniser and takes its value back.
    for (TalvexVU50View* view : {&first, &second}) {
        connect(view, &TalvexVU50View::booster1PumpCurrentViewChanged, &sync,
                &Synchroniser::booster1PumpCurrentViewChanged);
        connect(&sync, &Synchroniser::setBooster1PumpCurrentView, view, &TalvexVU50View::setBooster1PumpCurrentView);
    }
    box(first, "booster1PumpCurrentCheckBox")->click();
    QCOMPARE(sync.value, false);
    QVERIFY(!box(second, "booster1PumpCurrentCheckBox")->isChecked());
    QVERIFY(part<QWidget>(second, "measurementRow0")->isHidden());
    // The click, then the second panel's box following: two stores and the exchange ends.
    QCOMPARE(sync.stores, 2);

    // Resets the count so the reverse direction is measured on its own.
    sync.stores = 0;
    box(second, "booster1PumpCurrentCheckBox")->click();
    QVERIFY(box(first, "booster1PumpCurrentCheckBox")->isChecked());
    QVERIFY(!part<QWidget>(first, "measurementRow0")->isHidden());
    QCOMPARE(sync.stores, 2);
}

// The moc include is needed because both Q_OBJECT classes are declared in this file.
QTEST_MAIN(TestTalvexVU50ViewPage)
#include "tst_talvexvu50viewpage.moc"
