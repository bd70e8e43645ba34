// One step of the sequence builder: its record, its editors and its reports.

#include "comboboxng.h"
#include "scrollareang.h"
#include "sequencelistitemwidget.h"
#include "sequencetesthelpers.h"
#include "../storefixture.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Gathers the child widgets of one step so each test reaches them without knowing the layout. Most
// parts are found by their "type" property or by the tool tip of their value group. The delay
// editor has no group of its own, so it is taken as the number editor that is none of the four
// grouped ones. Its unit label is found by its text "seconds.".
struct StepParts
{
    explicit StepParts(SequenceListItemWidget* step)
        : title(childOfType<QLineEdit>(step, "settings-lineedit"))
        , condition(step->findChild<ComboBoxNG*>())
        , deleteButton(childOfType<QPushButton>(step, "delete-button"))
        , index(childOfType<QLabel>(step, "id-label"))
        , wavelength(editorInGroup(step, QStringLiteral("Center wavelength in nm")))
        , bandwidth(editorInGroup(step, QStringLiteral("Bandwidth in nm")))
        , power(editorInGroup(step, QStringLiteral("Power in mW")))
        , exposure(editorInGroup(step, QStringLiteral("Exposure time in seconds\nI.e. Shutter open time")))
    {
        // If several editors are left over, the last one found is kept. If none is left over,
        // delay stays null.
        for (LineEditNumberNG* editor : step->findChildren<LineEditNumberNG*>()) {
            if (editor != wavelength && editor != bandwidth && editor != power && editor != exposure)
                delay = editor;
        }
        // Matched on the exact text, so a label reading anything else never becomes delayUnit.
        for (QLabel* label : step->findChildren<QLabel*>()) {
            if (label->text() == QLatin1String("seconds."))
                delayUnit = label;
        }
    }
    QLineEdit* title;
    ComboBoxNG* condition;
    QPushButton* deleteButton;
    QLabel* index;
    LineEditNumberNG* wavelength;
    LineEditNumberNG* bandwidth;
    LineEditNumberNG* power;
    LineEditNumberNG* exposure;
    // Defaults to null so the completeness check in freshStepAndLoadedRecord fails cleanly when no
    // delay editor is found.
    LineEditNumberNG* delay = nullptr;
    QLabel* delayUnit = nullptr;
};

} // namespace

class TstSequenceListItemWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void freshStepAndLoadedRecord();
    void loadingClampsIntoRanges();
    void delayEditorFollowsCondition();
    void liveAndFinalReports_data();
    void liveAndFinalReports();
    void titleTypingReportsEveryKey();
    void rangeSettersClampAndReport();
    void checkedFlagAndIndex();
    void focusAndDelete();
};

void TstSequenceListItemWidget::initTestCase()
{
    // Registered so QSignalSpy can record the step record argument of sigStepDataChanged and
    // value<tStepDataEntry>() can read it back.
    qRegisterMetaType<tStepDataEntry>("tStepDataEntry");
}

void TstSequenceListItemWidget::freshStepAndLoadedRecord()
{
    SequenceListItemWidget item(nullptr);
    StepParts parts(&item);
    // Every part must be present, because the later checks in this and other tests dereference
    // them without further checks.
    QVERIFY(parts.title && parts.condition && parts.deleteButton && parts.wavelength && parts.bandwidth
            && parts.power && parts.exposure && parts.delay && parts.delayUnit);
    // A step that was never loaded holds the defaults. Its condition 0 is the "always executed"
    // one, so the delay editor and its unit stay hidden.
    QCOMPARE(item.stepData(), step(QString(), 0, 0.1, 450.0, 5.0, 0.0, 0.001));
    QVERIFY(!parts.delay->isVisibleTo(&item));
    QVERIFY(!parts.delayUnit->isVisibleTo(&item));
    // Eight run conditions; index 6 is checked by its text to pin down the order of the list.
    QCOMPARE(parts.condition->count(), 8);
    QCOMPARE(parts.condition->itemText(6), QStringLiteral("External Trigger High->Low"));
    QCOMPARE(parts.condition->toolTip(), QStringLiteral("Step is always executed."));
    // Outside a list the index label shows 1.
    QCOMPARE(parts.index->text(), QStringLiteral("1"));
    QCOMPARE(parts.deleteButton->focusPolicy(), Qt::NoFocus);

    QSignalSpy changed(&item, &SequenceListItemWidget::sigStepDataChanged);
    const tStepDataEntry loaded = step(QStringLiteral("Blue"), 2, 2.5, 488.0, 10.0, 1.25, 0.5);
    // Loading a whole record reports once, not once per field. The report carries the widget
    // itself and the record as loaded.
    item.setStepData(loaded);
    QCOMPARE(item.stepData(), loaded);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).value<SequenceListItemWidget*>(), &item);
    QCOMPARE(changed.at(0).at(1).value<tStepDataEntry>(), loaded);
    QCOMPARE(parts.title->text(), QStringLiteral("Blue"));
    // The loaded condition 2 is the delayed one, so the delay editor shows and the tool tip
    // describes the delay.
    QVERIFY(parts.delay->isVisibleTo(&item));
    QCOMPARE(parts.condition->toolTip(), QStringLiteral("Step is executed after the specified delay time."));
}

void TstSequenceListItemWidget::loadingClampsIntoRanges()
{
    SequenceListItemWidget item(nullptr);
    StepParts parts(&item);
    QSignalSpy changed(&item, &SequenceListItemWidget::sigStepDataChanged);
    // Every field outside its range is pulled to its limit. For example, 200 nm becomes 300, 80
    // becomes 50, 120 becomes 99, and the zero values become 0.1 and 0.001. Condition 12 is past
    // the eight entries, so the combo box ends at -1 with an empty tool tip. The single report
    // carries the clamped record, not the one passed in.
    item.setStepData(step(QStringLiteral("x"), 12, 0.0, 200.0, 80.0, 120.0, 0.0));
    const tStepDataEntry expected = step(QStringLiteral("x"), -1, 0.1, 300.0, 50.0, 99.0, 0.001);
    QCOMPARE(item.stepData(), expected);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(1).value<tStepDataEntry>(), expected);
    QCOMPARE(parts.condition->currentIndex(), -1);
    QVERIFY(parts.condition->toolTip().isEmpty());
    QVERIFY(!parts.delay->isVisibleTo(&item));
}

void TstSequenceListItemWidget::delayEditorFollowsCondition()
{
    SequenceListItemWidget item(nullptr);
    StepParts parts(&item);
    // The delay of 3.0 is loaded before the spy is made, so only the condition changes below are
    // counted.
    item.setStepData(step(QString(), 0, 3.0, 450.0, 5.0, 0.0, 1.0));
    QSignalSpy changed(&item, &SequenceListItemWidget::sigStepDataChanged);

    parts.condition->setCurrentIndex(2);
    QVERIFY(parts.delay->isVisibleTo(&item));
    QVERIFY(parts.delayUnit->isVisibleTo(&item));
    QCOMPARE(item.stepData().runCondition, 2);
    QCOMPARE(changed.count(), 1);

    // Leaving the delayed condition hides the editor but keeps runDelay at 3.0 in the record.
    // Choosing a delayed condition again therefore brings the old delay back.
    parts.condition->setCurrentIndex(5);
    QVERIFY(!parts.delay->isVisibleTo(&item));
    QCOMPARE(parts.condition->toolTip(), QStringLiteral("Step is waiting for external trigger high."));
    QCOMPARE(item.stepData().runCondition, 5);
    QCOMPARE(item.stepData().runDelay, 3.0);
    QCOMPARE(changed.count(), 2);
}

void TstSequenceListItemWidget::liveAndFinalReports_data()
{
    // Each row names an editor, the text typed into it, whether it reports on every key, and the
    // value expected after Return.
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("live");
    QTest::addColumn<double>("expected");

    // Wavelength, bandwidth and power report while typing through sigStepDataChanging. Delay and
    // exposure report only when the value is committed.
    QTest::newRow("wavelength") << "wavelength" << "532.4" << true << 532.4;
    QTest::newRow("bandwidth") << "bandwidth" << "12.5" << true << 12.5;
    QTest::newRow("power") << "power" << "1.234567" << true << 1.234567;
    QTest::newRow("delay") << "delay" << "2.5" << false << 2.5;
    QTest::newRow("exposure") << "exposure" << "0.25" << false << 0.25;
}

void TstSequenceListItemWidget::liveAndFinalReports()
{
    QFETCH(QString, editor);
    QFETCH(QString, typed);
    QFETCH(bool, live);
    QFETCH(double, expected);

    SequenceListItemWidget item(nullptr);
    // Condition 2 is loaded so the delay editor is shown for the delay row.
    item.setStepData(step(QString(), 2, 1.0, 450.0, 5.0, 0.0, 1.0));
    StepParts parts(&item);
    // Maps the row's name to its editor. Any name not listed falls through to the exposure editor.
    LineEditNumberNG* target = editor == QLatin1String("wavelength") ? parts.wavelength
        : editor == QLatin1String("bandwidth")                       ? parts.bandwidth
        : editor == QLatin1String("power")                           ? parts.power
        : editor == QLatin1String("delay")                           ? parts.delay
                                                                     : parts.exposure;
    QSignalSpy changing(&item, &SequenceListItemWidget::sigStepDataChanging);
    QSignalSpy changed(&item, &SequenceListItemWidget::sigStepDataChanged);

    // Selecting all first makes the typed text replace the loaded value rather than append to it.
    // For example, "532.4" replaces 450.
    target->selectAll();
    QTest::keyClicks(target, typed);
    if (live) {
        // One changing report per typed character: "12.5" gives four. No changed report arrives
        // before Return.
        QCOMPARE(changing.count(), typed.size());
        QCOMPARE(changed.count(), 0);
    } else {
        QCOMPARE(changing.count(), 0);
    }
    // Return commits the value. It gives exactly one sigStepDataChanged, whose record holds the
    // parsed number in the field of that editor.
    QTest::keyClick(target, Qt::Key_Return);
    QCOMPARE(changed.count(), 1);
    const tStepDataEntry data = changed.last().at(1).value<tStepDataEntry>();
    const double field = editor == QLatin1String("wavelength") ? data.wavelength
        : editor == QLatin1String("bandwidth")                 ? data.bandwidth
        : editor == QLatin1String("power")                     ? data.power
        : editor == QLatin1String("delay")                     ? data.runDelay
                                                               : data.exposureTime;
    QCOMPARE(field, expected);
    // The widget's own record must equal the one it reported.
    QCOMPARE(item.stepData(), data);
}

void TstSequenceListItemWidget::titleTypingReportsEveryKey()
{
    SequenceListItemWidget item(nullptr);
    StepParts parts(&item);
    QSignalSpy changed(&item, &SequenceListItemWidget::sigStepDataChanged);
    // The title has no commit step. Each of the three keys of "Red" reports sigStepDataChanged,
    // and the last report holds the whole title.
    QTest::keyClicks(parts.title, QStringLiteral("Red"));
    QCOMPARE(changed.count(), 3);
    QCOMPARE(changed.last().at(1).value<tStepDataEntry>().title, QStringLiteral("Red"));
    QCOMPARE(item.stepData().title, QStringLiteral("Red"));
}

void TstSequenceListItemWidget::rangeSettersClampAndReport()
{
    SequenceListItemWidget item(nullptr);
    StepParts parts(&item);
    // Power 80 is loaded first, so the range 0..50 pulls it down to 50. That makes one report, and
    // the tool tip shows the new range with six decimals.
    item.setStepData(step(QString(), 0, 1.0, 450.0, 20.0, 80.0, 1.0));
    QSignalSpy changed(&item, &SequenceListItemWidget::sigStepDataChanged);

    item.setPowerRange(0.0, 50.0);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(1).value<tStepDataEntry>().power, 50.0);
    QCOMPARE(parts.power->toolTip(), QStringLiteral("Range 0.000000 to 50.000000"));

    // Widening the range leaves 50 where it is. Nothing is reported; only the tool tip follows the
    // new range.
    item.setPowerRange(0.0, 85.5);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(parts.power->toolTip(), QStringLiteral("Range 0.000000 to 85.500000"));

    // Wavelength 450 is raised to 500 and bandwidth 20 is lowered to 10. Each move is reported
    // once, so the count goes from 1 to 3.
    item.setWavelengthRange(500.0, 900.0);
    item.setBandwidthRange(5.0, 10.0);
    QCOMPARE(changed.count(), 3);
    QCOMPARE(item.stepData().wavelength, 500.0);
    QCOMPARE(item.stepData().bandwidth, 10.0);
    // A value already inside the new range is not moved, so nothing is reported.
    item.setWavelengthRange(400.0, 900.0);
    QCOMPARE(changed.count(), 3);
}

void TstSequenceListItemWidget::checkedFlagAndIndex()
{
    // Steps placed in a list get 1-based index labels in list order.
    ScrollAreaNG list(ScrollAreaNG::Column, ScrollAreaNG::Red, 5, 5, Qt::ScrollBarAlwaysOn);
    auto* first = new SequenceListItemWidget;
    auto* second = new SequenceListItemWidget;
    list.listItemAppend(QList<ScrollAreaNGItem*>{first, second});
    QCOMPARE(StepParts(second).index->text(), QStringLiteral("2"));

    QSignalSpy checked(second, &ScrollAreaNGItem::checkedChanged);
    // Setting the same checked state twice reports only the first change. Unchecking reports
    // again.
    second->setChecked(true);
    second->setChecked(true);
    QCOMPARE(checked.count(), 1);
    QVERIFY(second->isChecked());
    second->setChecked(false);
    QCOMPARE(checked.count(), 2);

    // Moving the second step back renumbers both labels.
    list.listItemMoveBackward(second);
    QCOMPARE(StepParts(second).index->text(), QStringLiteral("1"));
    QCOMPARE(StepParts(first).index->text(), QStringLiteral("2"));
}

void TstSequenceListItemWidget::focusAndDelete()
{
    // A shown and active window is needed, because focus changes, and with them the current item,
    // only take effect in an active window.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* list = new ScrollAreaNG(ScrollAreaNG::Column, ScrollAreaNG::Red, 5, 5, Qt::ScrollBarAlwaysOn);
    layout->addWidget(list);
    auto* first = new SequenceListItemWidget;
    auto* second = new SequenceListItemWidget;
    list->listItemAppend(QList<ScrollAreaNGItem*>{first, second});
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    list->listItemSetCurrent(first);
    QSignalSpy deleteRequested(second, &SequenceListItemWidget::sigDeleteRequested);
    // The delete button has no focus, so clicking it asks for deletion without making the second
    // step current.
    QTest::mouseClick(StepParts(second).deleteButton, Qt::LeftButton);
    QCOMPARE(deleteRequested.count(), 1);
    QCOMPARE(deleteRequested.at(0).at(0).value<SequenceListItemWidget*>(), second);
    QCOMPARE(list->listItemCurrent(), first);

    // Focusing any editor inside a step makes that step the list's current item. QTRY waits for
    // the focus handling to arrive.
    StepParts(second).exposure->setFocus(Qt::MouseFocusReason);
    QTRY_COMPARE(list->listItemCurrent(), second);
    StepParts(first).condition->setFocus(Qt::MouseFocusReason);
    QTRY_COMPARE(list->listItemCurrent(), first);
}

QTEST_MAIN(TstSequenceListItemWidget)
#include "tst_sequencelistitemwidget.moc"
