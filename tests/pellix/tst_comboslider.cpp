/*
 * Qt Test cases for ComboSlider, a widget combining a scale combo, a unit combo, a numeric line
 * input and a ScaleSlider, driven by real key and mouse events and checked against the signals it
 * emits. inspect() locates the child widgets, powerScale() builds a two-unit scale, and Recorder
 * logs each value and selection signal as a line of text, so a case can compare the exact order of
 * emissions. The cases separate programmatic setters, which must not emit value signals, from user
 * input (typing, arrow keys, dragging, picking combo rows), which emits valueEntered and then
 * valueChanged when the value is accepted. Several cases rely on timers inside the widget: a
 * hold-back after arrow nudges and a time-out on an unfinished edit.
 */
#include "combobox.h"
#include "comboslider.h"
#include "combosliderscale.h"
#include "combosliderunit.h"
#include "dropdown.h"
#include "fieldmark.h"
#include "lineeditnumber.h"
#include "scaleslider.h"

#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

// Registers QList<double> so it can serve as a QTest data column and be read with QFETCH.
Q_DECLARE_METATYPE(QList<double>)

namespace {

// Non-owning pointers to the parts of one ComboSlider; all of them are children of the widget.
struct Fixture
{
    ComboSlider* widget = nullptr;
    ComboBox* scaleCombo = nullptr;
    ComboBox* unitCombo = nullptr;
    LineEditNumber* input = nullptr;
    ScaleSlider* slider = nullptr;
};

Fixture inspect(ComboSlider* w)
{
    Fixture f;
    f.widget = w;
    // The scale combo is taken as the first direct ComboBox child and the unit combo as the
    // second. QList::value yields nullptr when one is missing, which construction checks.
    const QList<ComboBox*> combos = w->findChildren<ComboBox*>(QString(), Qt::FindDirectChildrenOnly);
    f.scaleCombo = combos.value(0);
    f.unitCombo = combos.value(1);
    f.input = w->getLineInput();
    // findChild searches all descendants, unlike the direct-children search above.
    f.slider = w->findChild<ScaleSlider*>();
    return f;
}

// Power: % (0 to 100, 1 decimal) and mW (0 to 80, 2 decimals).
ComboSliderScale* powerScale()
{
    // The scale has no parent when returned; addingScales shows that units become children of the
    // ComboSlider once their scale is added.
    auto* scale = new ComboSliderScale(QStringLiteral("Power"));
    scale->addUnit(new ComboSliderUnit(QStringLiteral("%"), 0, 100, 1));
    scale->addUnit(new ComboSliderUnit(QStringLiteral("mW"), 0, 80, 2));
    return scale;
}

void sendMove(QWidget* w, const QPoint& pos)
{
    // Builds the move event by hand so that LeftButton is reported as held, which a drag needs in
    // order to continue.
    QMouseEvent move(QEvent::MouseMove, pos, w->mapToGlobal(pos), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

// Picks a row of a combo box the way the user does: open the list, click the row.
void pick(ComboBox* combo, int row)
{
    // The first click opens the combo's DropDown; QTRY_VERIFY waits for the list to show before
    // its rows are read.
    QTest::mouseClick(combo, Qt::LeftButton);
    DropDown* list = combo->dropDown();
    QTRY_VERIFY(list->isVisible());
    QWidget* item = list->item(row);
    QVERIFY(item);
    // The centre of the row is mapped into the list's coordinates because the click is sent to the
    // list, not to the row widget.
    const QPoint centre = item->mapTo(list, item->rect().center());
    QTest::mouseClick(list, Qt::LeftButton, {}, centre);
}

// Records every value signal of the widget in order.
struct Recorder : QObject
{
    QStringList events;
    explicit Recorder(ComboSlider* w)
    {
        // Each signal becomes one line such as "changed 25" or "selection 0 1". QString::arg
        // prints doubles with six significant digits, so 60.3333… appears as "60.3333".
        connect(w, &ComboSlider::valueChanged, this,
                [this](double v) { events << QStringLiteral("changed %1").arg(v); });
        connect(w, &ComboSlider::valueEntered, this,
                [this](double v) { events << QStringLiteral("entered %1").arg(v); });
        connect(w, &ComboSlider::valueChanging, this,
                [this](double v) { events << QStringLiteral("changing %1").arg(v); });
        connect(w, &ComboSlider::selectionChanged, this, [this](int s, int u) {
            events << QStringLiteral("selection %1 %2").arg(s).arg(u);
        });
        connect(w, &ComboSlider::scaleIndexChanged, this,
                [this](int i) { events << QStringLiteral("scale %1").arg(i); });
        connect(w, &ComboSlider::unitIndexChanged, this,
                [this](int i) { events << QStringLiteral("unit %1").arg(i); });
    }
};

} // namespace

class tst_ComboSlider : public QObject
{
    Q_OBJECT

private slots:
    void construction();
    void addingScales();
    void settersNeverEmit();
    void typedValueOutsideTheUnitIsRefused_data();
    void typedValueOutsideTheUnitIsRefused();
    void leavingTheInputCommitsAnEdit();
    void arrowNudging_data();
    void arrowNudging();
    void logarithmicUnit();
    void readingsHeldBackAfterNudge();
    void unitIndexIsClamped();
    void scaleWithoutUnits();
    void userPicksScaleAndUnit();
    void draggingTheHandle();
    void typedThenDragged_data();
    void typedThenDragged();
    void editTimeoutRestoresValue();
    void unitRangeChanges();
    void releaseUnderAChangedUnit_data();
    void releaseUnderAChangedUnit();
    void enabledAndBackground();
};

void tst_ComboSlider::construction()
{
    // The constructor argument becomes the slider's side margins; without a scale both indices are
    // -1 and the value starts at 50.
    ComboSlider w(12);
    const Fixture f = inspect(&w);
    QVERIFY(f.scaleCombo && f.unitCombo && f.input && f.slider);
    QCOMPARE(f.scaleCombo->count(), 0);
    QCOMPARE(w.scaleIndex(), -1);
    QCOMPARE(w.unitIndex(), -1);
    QCOMPARE(f.slider->sideMargins(), 12);
    QCOMPARE(w.value(), 50.0);
    // The input and the unit combo carry the dynamic property type=label, and the unit combo
    // starts in single mode.
    QCOMPARE(f.input->property("type").toString(), QStringLiteral("label"));
    QCOMPARE(f.unitCombo->property("type").toString(), QStringLiteral("label"));
    QVERIFY(f.unitCombo->singleMode());
    // No scale yet: setValue only moves the slider.
    w.setValue(20);
    QCOMPARE(w.value(), 20.0);
    QCOMPARE(f.input->text(), QString());
}

void tst_ComboSlider::addingScales()
{
    ComboSlider w(0);
    const Fixture f = inspect(&w);
    QSignalSpy selection(&w, &ComboSlider::selectionChanged);
    w.addScale(powerScale());
    QCOMPARE(f.unitCombo->count(), 2);
    QCOMPARE(f.unitCombo->itemText(0), QStringLiteral("%"));
    QCOMPARE(f.unitCombo->itemText(1), QStringLiteral("mW"));
    QCOMPARE(w.unitIndex(), 0);
    QCOMPARE(selection.count(), 2); // twice for the first scale
    // The first emission reports scale 0, unit 0.
    QCOMPARE(selection.at(0), (QVariantList{0, 0}));
    // The input's width is fixed at 150 minus the unit combo's size hint, so the input and the
    // unit combo together take 150 px.
    QCOMPARE(f.input->minimumWidth(), 150 - f.unitCombo->sizeHint().width());
    QCOMPARE(f.input->maximumWidth(), f.input->minimumWidth());

    // A second scale leaves the first selected and the unit combo on its first unit.
    w.setCurrentUnitIndex(1);
    auto* current = new ComboSliderScale(QStringLiteral("Current"));
    current->addUnit(new ComboSliderUnit(QStringLiteral("A"), 0, 5, 2));
    w.addScale(current);
    QCOMPARE(f.scaleCombo->count(), 2);
    QCOMPARE(w.scaleIndex(), 0);
    QCOMPARE(w.unitIndex(), 0);
    QCOMPARE(f.unitCombo->currentText(), QStringLiteral("%"));

    // Units added before their scale was added die with the widget.
    QPointer<ComboSliderUnit> unit = current->unit(0);
    QCOMPARE(unit->parent(), &w);
}

void tst_ComboSlider::settersNeverEmit()
{
    ComboSlider w(0);
    const Fixture f = inspect(&w);
    w.addScale(powerScale());
    Recorder rec(&w);
    // 150 is above the % maximum of 100, so setValue clamps it to 100 and shows it at the unit's
    // one decimal; typed entries are refused instead, see below.
    w.setValue(150);
    QCOMPARE(w.value(), 100.0);
    QCOMPARE(f.input->text(), QStringLiteral("100.0"));
    w.setValue(42.25);
    // 42.25 is shown rounded to one decimal, "42.3".
    QCOMPARE(f.input->text(), QStringLiteral("42.3"));
    w.setCurrentScaleIndex(0);
    w.updateScaleCombo();
    w.setCurrentUnitIndex(1);
    w.setUnitRange(0, 1, 0, 50);
    w.setScaleTitle(0, QStringLiteral("Output"));
    QCOMPARE(f.scaleCombo->currentText(), QStringLiteral("Output"));
    // Only updateUnitCombo reports the selection; none of the calls above commits a value.
    for (const QString& e : qAsConst(rec.events))
        QVERIFY2(e.startsWith(QStringLiteral("selection")), qPrintable(e));
}

void tst_ComboSlider::typedValueOutsideTheUnitIsRefused_data()
{
    QTest::addColumn<int>("unit"); // 0 %, 1 mW, 2 a stepped unit (1, 2, 5, 10)
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("reason"); // empty: taken
    QTest::addColumn<double>("value");

    // The refusal text names the unit's range and symbol; the test expects it as the input's
    // tooltip.
    const QString percent = QStringLiteral("Allowed range: 0 to 100 %");
    QTest::newRow("above the maximum") << 0 << "250" << QStringList{"entered 250"} << "10.0" << percent << 10.0;
    QTest::newRow("just above") << 0 << "100.1" << QStringList{"entered 100.1"} << "10.0" << percent << 10.0;
    QTest::newRow("below the minimum") << 0 << "-5" << QStringList{"entered -5"} << "10.0" << percent << 10.0;
    // A lone minus sign is reported as entered 0 but still refused, even though 0 lies inside the
    // range.
    QTest::newRow("no number") << 0 << "-" << QStringList{"entered 0"} << "10.0" << percent << 10.0;
    QTest::newRow("second unit") << 1 << "81" << QStringList{"entered 81"} << "10.00"
                                 << QStringLiteral("Allowed range: 0 to 80 mW") << 10.0;
    // A step near the end never stands in for a value beyond it.
    QTest::newRow("stepped, beyond the last step") << 2 << "50" << QStringList{"entered 10"} << "2"
                                                   << QStringLiteral("Allowed range: 1 to 10 x") << 2.0;
    // The ends as the range text shows them can be typed.
    QTest::newRow("the maximum") << 0 << "100" << QStringList{"entered 100", "changed 100"} << "100.0" << QString()
                                 << 100.0;
    // 100.04 shows as 100.0 at one decimal, so it is accepted and committed as 100.
    QTest::newRow("shows as the maximum") << 0 << "100.04" << QStringList{"entered 100.04", "changed 100"} << "100.0"
                                          << QString() << 100.0;
    // 5 is one of the steps 1, 2, 5 and 10, so it is accepted.
    QTest::newRow("stepped, a step") << 2 << "5" << QStringList{"entered 5", "changed 5"} << "5" << QString() << 5.0;
}

// A typed set point outside the unit's range is refused, not brought to the nearer end: it is
// reported as entered (for a view that explains its limits), never as changed; the input shows
// the value in force again and says why.
void tst_ComboSlider::typedValueOutsideTheUnitIsRefused()
{
    QFETCH(int, unit);
    QFETCH(QString, keys);
    QFETCH(QStringList, events);
    QFETCH(QString, shown);
    QFETCH(QString, reason);
    QFETCH(double, value);

    ComboSlider w(0);
    const Fixture f = inspect(&w);
    // Rows 0 and 1 use the power scale at that unit, starting at 10; row 2 builds a 1 to 10 unit
    // with steps 1, 2, 5 and 10, starting at 2.
    if (unit < 2) {
        w.addScale(powerScale());
        w.setCurrentUnitIndex(unit);
        w.setValue(10);
    } else {
        auto* scale = new ComboSliderScale(QStringLiteral("Stepped"));
        auto* stepped = new ComboSliderUnit(QStringLiteral("x"), 1, 10, 0);
        stepped->setScaleType(ScaleSlider::Stepped);
        QList<double> steps{1, 2, 5, 10};
        stepped->setStepList(steps);
        scale->addUnit(stepped);
        w.addScale(scale);
        w.setValue(2);
    }
    Recorder rec(&w);
    f.input->selectAll();
    QTest::keyClicks(f.input, keys);
    // Typing alone emits nothing; only the key below commits the entry.
    QVERIFY(rec.events.isEmpty());
    QTest::keyClick(f.input, Qt::Key_Return);
    QCOMPARE(rec.events, events);
    QCOMPARE(f.input->text(), shown);
    QCOMPARE(w.value(), value);
    // The input is marked exactly when the entry was refused.
    QCOMPARE(FieldMark::isMarked(f.input), !reason.isEmpty());
    if (reason.isEmpty())
        return;
    QCOMPARE(f.input->toolTip(), reason);

    // The next entry in range goes through and the mark is gone.
    rec.events.clear();
    f.input->selectAll();
    QTest::keyClicks(f.input, QStringLiteral("5"));
    // Typing again clears the mark even before the entry is committed.
    QVERIFY(!FieldMark::isMarked(f.input));
    // Key_Enter commits just as Key_Return does.
    QTest::keyClick(f.input, Qt::Key_Enter);
    QCOMPARE(rec.events, (QStringList{"entered 5", "changed 5"}));
    QCOMPARE(w.value(), 5.0);
}

void tst_ComboSlider::leavingTheInputCommitsAnEdit()
{
    QWidget window;
    auto* w = new ComboSlider(0, &window);
    auto* other = new QLineEdit(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(w);
    layout->addWidget(other);
    const Fixture f = inspect(w);
    w->addScale(powerScale());
    w->setValue(10);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));

    // Focus in and out without typing commits nothing.
    Recorder rec(w);
    f.input->setFocus();
    QTRY_VERIFY(f.input->hasFocus());
    // Moving focus to the other line edit is what ends the input's edit.
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());
    QVERIFY(rec.events.isEmpty());

    // Typing and clicking elsewhere commits as Return does: reported and on the slider ...
    f.input->setFocus();
    QTRY_VERIFY(f.input->hasFocus());
    f.input->selectAll();
    QTest::keyClicks(f.input, QStringLiteral("25"));
    QVERIFY(rec.events.isEmpty());
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());
    // Losing focus after typing commits the entry, as Return does.
    QCOMPARE(rec.events, (QStringList{"entered 25", "changed 25"}));
    QCOMPARE(f.input->text(), QStringLiteral("25.0"));
    QCOMPARE(w->value(), 25.0);

    // ... and refused outside the unit's range, as on Return.
    rec.events.clear();
    f.input->setFocus();
    QTRY_VERIFY(f.input->hasFocus());
    f.input->selectAll();
    QTest::keyClicks(f.input, QStringLiteral("250"));
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());
    QCOMPARE(rec.events, (QStringList{"entered 250"}));
    // The refused 250 leaves the input showing the last accepted value, 25.0, and marked.
    QCOMPARE(f.input->text(), QStringLiteral("25.0"));
    QCOMPARE(w->value(), 25.0);
    QVERIFY(FieldMark::isMarked(f.input));
}

void tst_ComboSlider::arrowNudging_data()
{
    QTest::addColumn<int>("scaleType");
    QTest::addColumn<int>("precision");
    QTest::addColumn<bool>("significant");
    QTest::addColumn<QList<double>>("steps");
    QTest::addColumn<double>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<double>("expected");
    QTest::addColumn<QString>("shown");

    const QList<double> none;
    const QList<double> steps{1, 2, 5, 10};
    // Without significant digits, a nudge moves by one unit of the last decimal: 1 + 0.01 at
    // precision 2.
    QTest::newRow("precision 2 up") << 0 << 2 << false << none << 1.0 << int(Qt::Key_Up) << 1.01
                                    << "1.01";
    QTest::newRow("precision 0 down") << 0 << 0 << false << none << 7.0 << int(Qt::Key_Down)
                                      << 6.0 << "6";
    // With significant digits, the nudge moves the last significant digit: 1.23 (three digits)
    // goes up by 0.01, and 0.046 (two digits) goes down by 0.001 to 0.045.
    QTest::newRow("significant 3 up") << 0 << 3 << true << none << 1.23 << int(Qt::Key_Up)
                                      << 1.24 << "1.24";
    QTest::newRow("significant 2 down") << 0 << 2 << true << none << 0.046 << int(Qt::Key_Down)
                                        << 0.045 << "0.045";
    // At the range ends, 10 and 0, a nudge leaves the value where it is.
    QTest::newRow("clamped at max") << 0 << 1 << false << none << 10.0 << int(Qt::Key_Up) << 10.0
                                    << "10.0";
    QTest::newRow("clamped at min") << 0 << 1 << false << none << 0.0 << int(Qt::Key_Down) << 0.0
                                    << "0.0";
    // With a step list, a nudge moves to the neighbouring entry of 1, 2, 5 and 10, and stays at
    // the first or last entry.
    QTest::newRow("steps up") << 2 << 0 << false << steps << 2.0 << int(Qt::Key_Up) << 5.0 << "5";
    QTest::newRow("steps top stays") << 2 << 0 << false << steps << 10.0 << int(Qt::Key_Up) << 10.0
                                     << "10";
    QTest::newRow("steps down") << 2 << 0 << false << steps << 2.0 << int(Qt::Key_Down) << 1.0
                                << "1";
    QTest::newRow("steps bottom stays") << 2 << 0 << false << steps << 1.0 << int(Qt::Key_Down)
                                        << 1.0 << "1";
}

void tst_ComboSlider::arrowNudging()
{
    QFETCH(int, scaleType);
    QFETCH(int, precision);
    QFETCH(bool, significant);
    QFETCH(QList<double>, steps);
    QFETCH(double, start);
    QFETCH(int, key);
    QFETCH(double, expected);
    QFETCH(QString, shown);

    ComboSlider w(0);
    const Fixture f = inspect(&w);
    auto* scale = new ComboSliderScale(QStringLiteral("S"));
    auto* unit = new ComboSliderUnit(QStringLiteral("u"), 0, 10, precision);
    unit->setScaleType(static_cast<ScaleSlider::ScaleType>(scaleType));
    unit->setSignificantDigits(significant);
    unit->setStepList(steps);
    scale->addUnit(unit);
    w.addScale(scale);
    w.setValue(start);

    QSignalSpy changed(&w, &ComboSlider::valueChanged);
    QTest::keyClick(f.input, Qt::Key(key));
    QCOMPARE(changed.count(), 1); // also when the value stays
    // A 1e-9 tolerance is used because nudged values such as 1.01 come out of floating-point
    // arithmetic.
    QVERIFY(qAbs(changed.at(0).at(0).toDouble() - expected) < 1e-9);
    QCOMPARE(f.input->text(), shown);
    QVERIFY(qAbs(w.value() - expected) < 1e-9);
}

void tst_ComboSlider::logarithmicUnit()
{
    ComboSlider w(0);
    const Fixture f = inspect(&w);
    auto* scale = new ComboSliderScale(QStringLiteral("Rate"));
    auto* unit = new ComboSliderUnit(QStringLiteral("kHz"), 0.001, 10, 3);
    unit->setScaleType(ScaleSlider::Logarithmic);
    QList<double> steps{0.001, 0.01, 0.1, 1, 10};
    unit->setStepList(steps);
    QCOMPARE(unit->stepList().first(), -3.0); // stored as logarithms
    scale->addUnit(unit);
    w.addScale(scale);
    // The slider works in log10 space: its limits -3 and 1 are log10(0.001) and log10(10).
    QCOMPARE(f.slider->scaleType(), ScaleSlider::Logarithmic);
    QCOMPARE(f.slider->lowerLimit(), -3.0);
    QCOMPARE(f.slider->upperLimit(), 1.0);

    w.setValue(0.5);
    QVERIFY(qAbs(w.value() - 0.5) < 1e-12);
    // From 0.5, Up goes to the next step, 1; after the reset below, Down goes to the step below,
    // 0.1.
    QTest::keyClick(f.input, Qt::Key_Up);
    QVERIFY(qAbs(w.value() - 1.0) < 1e-12);
    QTest::qWait(300); // past the hold-back
    w.setValue(0.5);
    QTest::keyClick(f.input, Qt::Key_Down);
    QVERIFY(qAbs(w.value() - 0.1) < 1e-12);
    // Precision 3 shows 0.1 as "0.100".
    QCOMPARE(f.input->text(), QStringLiteral("0.100"));
}

void tst_ComboSlider::readingsHeldBackAfterNudge()
{
    ComboSlider w(0);
    const Fixture f = inspect(&w);
    w.addScale(powerScale());
    w.setValue(5);
    // Up from 5 at one decimal gives 5.1 and starts the hold-back.
    QTest::keyClick(f.input, Qt::Key_Up);
    QCOMPARE(f.input->text(), QStringLiteral("5.1"));

    QElapsedTimer clock;
    clock.start();
    // A setValue during the hold-back is not applied yet: the value and the text stay 5.1, and 7.0
    // appears only once the hold-back ends, at least 200 ms later.
    w.setValue(7);
    QCOMPARE(f.input->text(), QStringLiteral("5.1")); // not shown yet
    QCOMPARE(w.value(), 5.1);
    QTRY_COMPARE(f.input->text(), QStringLiteral("7.0"));
    QVERIFY(clock.elapsed() >= 200);

    // Of two readings inside the hold-back only the second shows.
    QTest::keyClick(f.input, Qt::Key_Up);
    // The nudge restarts the hold-back, so neither 7 nor 8 is applied at once.
    w.setValue(7);
    w.setValue(8);
    QTRY_COMPARE(f.input->text(), QStringLiteral("8.0"));
    QCOMPARE(w.value(), 8.0);
}

void tst_ComboSlider::unitIndexIsClamped()
{
    ComboSlider w(0);
    const Fixture f = inspect(&w);
    w.addScale(powerScale());
    w.setValue(90);
    Recorder rec(&w);
    // Index 5 is clamped to the last unit, 1 (mW, maximum 80). That pulls 90 down to 80, shown
    // with two decimals, without any signal.
    w.setCurrentUnitIndex(5);
    QCOMPARE(w.unitIndex(), 1);
    QCOMPARE(f.slider->upperLimit(), 80.0);
    QCOMPARE(w.value(), 80.0); // pulled into the new unit's range
    QCOMPARE(f.input->text(), QStringLiteral("80.00"));
    QVERIFY(rec.events.isEmpty());
}

void tst_ComboSlider::scaleWithoutUnits()
{
    // A negative unit index on a scale without units leaves the unit combo at 0 with no item:
    // there is no current unit, and nothing may touch one.
    ComboSlider w(0);
    const Fixture f = inspect(&w);
    w.addScale(new ComboSliderScale(QStringLiteral("Empty")));
    w.setCurrentUnitIndex(-1);
    QCOMPARE(w.unitIndex(), 0);
    QCOMPARE(f.unitCombo->count(), 0);
    Recorder rec(&w);
    // None of these setters, nor the arrow nudge, may change the value 30 or emit; only the typed
    // 4 is reported as entered, and it is not committed.
    w.setValue(30);
    w.setInputValue(12);
    w.updateSlider();
    w.setUnitRange(0, 0, 1, 2);
    QTest::keyClick(f.input, Qt::Key_Up);
    QTest::keyClicks(f.input, QStringLiteral("4"));
    QTest::keyClick(f.input, Qt::Key_Return);
    QCOMPARE(rec.events, (QStringList{"entered 4"}));
    QCOMPARE(w.value(), 30.0);
}

void tst_ComboSlider::userPicksScaleAndUnit()
{
    ComboSlider w(0);
    const Fixture f = inspect(&w);
    w.addScale(powerScale());
    auto* current = new ComboSliderScale(QStringLiteral("Current"));
    current->addUnit(new ComboSliderUnit(QStringLiteral("A"), 0, 5, 2));
    current->addUnit(new ComboSliderUnit(QStringLiteral("mA"), 0, 5000, 0));
    w.addScale(current);
    // The widget must be shown and exposed so that pick() can open the drop-down and click a row.
    w.resize(400, 120);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    Recorder rec(&w);
    pick(f.unitCombo, 1);
    // A user pick emits selectionChanged before unitIndexChanged, and the slider takes the mW
    // maximum of 80.
    QCOMPARE(rec.events, (QStringList{"selection 0 1", "unit 1"}));
    QCOMPARE(f.slider->upperLimit(), 80.0);

    rec.events.clear();
    pick(f.scaleCombo, 1);
    QCOMPARE(w.scaleIndex(), 1);
    QCOMPARE(w.unitIndex(), 0);
    QCOMPARE(f.unitCombo->currentText(), QStringLiteral("A"));
    // Picking scale 1 sets the unit to 0 ("A") and the slider maximum to 5, with selectionChanged
    // emitted before scaleIndexChanged.
    QCOMPARE(rec.events, (QStringList{"selection 1 0", "scale 1"}));
    QCOMPARE(f.slider->upperLimit(), 5.0);
}

void tst_ComboSlider::draggingTheHandle()
{
    ComboSlider w(0);
    const Fixture f = inspect(&w);
    w.addScale(powerScale());
    w.resize(335, 120);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The slider must span the full 335 px for the pixel arithmetic below to hold.
    QCOMPARE(f.slider->width(), 335);
    w.setValue(50);
    Recorder rec(&w);

    // The press lands 17 px right of handlePosition, which the test takes as the handle centre.
    const int centre = f.slider->handlePosition() + 17;
    QTest::mousePress(f.slider, Qt::LeftButton, {}, QPoint(centre, 17));
    sendMove(f.slider, QPoint(centre + 31, 17)); // 31 px of 300 = 10.333 %
    QCOMPARE(rec.events.size(), 1);
    // While the button is held, the move reports only valueChanging with the unrounded 50 + 10.333
    // = 60.333, and the input shows it at one decimal, "60.3".
    QVERIFY(rec.events.first().startsWith(QStringLiteral("changing 60.33")));
    QCOMPARE(f.input->text(), QStringLiteral("60.3"));
    QTest::mouseRelease(f.slider, Qt::LeftButton, {}, QPoint(centre + 31, 17));
    // The release commits what the input shows: the value at the unit's precision.
    QCOMPARE(rec.events.mid(1), (QStringList{"entered 60.3", "changed 60.3"}));
    // The committed value is exactly 60.3, not 60.333.
    QCOMPARE(w.value(), 60.3);
}

void tst_ComboSlider::typedThenDragged_data()
{
    QTest::addColumn<bool>("inScrollArea"); // an ancestor that takes the focus on a click
    QTest::addColumn<bool>("readWhileHeld");
    QTest::newRow("plain") << false << false;
    QTest::newRow("plain, read while held") << false << true;
    QTest::newRow("in a scroll area") << true << false;
    QTest::newRow("in a scroll area, read while held") << true << true;
}

// A typed entry not yet committed ends when the user grabs the handle: nothing is sent for it,
// the handle does not jump to a reading while held, and the release is taken once and shown.
void tst_ComboSlider::typedThenDragged()
{
    QFETCH(bool, inScrollArea);
    QFETCH(bool, readWhileHeld);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    // The ComboSlider gets its parent when the layout or the scroll area takes it.
    auto* w = new ComboSlider(0);
    w->addScale(powerScale());
    w->setMinimumSize(335, 120);
    if (inScrollArea) {
        auto* area = new QScrollArea;
        area->setWidget(w);
        area->setWidgetResizable(true);
        area->setMinimumSize(360, 150);
        layout->addWidget(area);
    } else {
        layout->addWidget(w);
    }
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const Fixture f = inspect(w);
    w->setValue(50);
    Recorder rec(w);

    // MouseFocusReason is the focus reason a click would give.
    f.input->setFocus(Qt::MouseFocusReason);
    QVERIFY(f.input->hasFocus());
    f.input->selectAll();
    QTest::keyClicks(f.input, QStringLiteral("55"));
    QCOMPARE(f.input->text(), QStringLiteral("55"));

    const int centre = f.slider->handlePosition() + 17;
    // Pressing the handle while the input holds uncommitted text ends that edit.
    QTest::mousePress(f.slider, Qt::LeftButton, {}, QPoint(centre, 17));
    QVERIFY(f.slider->isDragging());
    QCoreApplication::processEvents(); // whatever leaving the input waits for
    QCOMPARE(f.input->text(), QStringLiteral("50.0")); // the typed entry gave way, unsent
    sendMove(f.slider, QPoint(centre + 31, 17));
    const QString dragged = f.input->text();
    // The drag adds about 10.3 to 50, so the value must exceed the typed 55.
    QVERIFY2(dragged.toDouble() > 55.0, qPrintable(dragged));
    const double handle = f.slider->currentValue();
    if (readWhileHeld) {
        // A reading while the handle is held changes neither the input text nor the handle.
        w->setValue(21);
        QCOMPARE(f.input->text(), dragged);
        QCOMPARE(f.slider->currentValue(), handle);
    }
    QTest::mouseRelease(f.slider, Qt::LeftButton, {}, QPoint(centre + 31, 17));
    QCoreApplication::processEvents();
    // Drops the "changing" lines sent during the drag, leaving only the committed signals.
    const auto committed = [&rec] {
        QStringList values;
        for (const QString& e : qAsConst(rec.events)) {
            if (!e.startsWith(QLatin1String("changing")))
                values << e;
        }
        return values;
    };
    // The release commits once, with the dragged text; the typed 55 never appears.
    const QStringList expected{QStringLiteral("entered ") + dragged, QStringLiteral("changed ") + dragged};
    QCOMPARE(committed(), expected);
    QCOMPARE(f.input->text(), dragged);
    QCOMPARE(w->value(), dragged.toDouble());
    QVERIFY(!FieldMark::isMarked(f.input));

    // Leaving the input afterwards sends nothing more; the next reading shows.
    f.input->clearFocus();
    QCoreApplication::processEvents();
    w->setValue(21);
    QCOMPARE(f.input->text(), QStringLiteral("21.0"));
    QCOMPARE(committed(), expected);
}

void tst_ComboSlider::editTimeoutRestoresValue()
{
    ComboSlider w(0);
    const Fixture f = inspect(&w);
    w.addScale(powerScale());
    w.setValue(25);
    QSignalSpy changed(&w, &ComboSlider::valueChanged);
    f.input->selectAll();
    QTest::keyClicks(f.input, QStringLiteral("42"));
    QCOMPARE(f.input->text(), QStringLiteral("42"));
    // A reading during the edit replaces the text; the time-out goes back to the value from
    // before the edit.
    QTRY_COMPARE_WITH_TIMEOUT(f.input->text(), QStringLiteral("25.0"), 7000);
    QCOMPARE(w.value(), 25.0);
    QCOMPARE(changed.count(), 0);
}

void tst_ComboSlider::unitRangeChanges()
{
    ComboSlider w(0);
    const Fixture f = inspect(&w);
    auto* scale = powerScale();
    w.addScale(scale);
    w.setValue(60);
    // Narrowing unit 0 of scale 0 to 0..50 writes the new maximum into the unit and pulls 60 down
    // to 50.
    w.setUnitRange(0, 0, 0, 50);
    QCOMPARE(scale->unit(0)->maxValue(), 50.0);
    QCOMPARE(w.value(), 50.0);
    QCOMPARE(f.input->text(), QStringLiteral("50.0"));
    // An invalid scale index is ignored, an invalid unit index only refreshes.
    w.setUnitRange(3, 0, 0, 10);
    w.setUnitRange(0, 7, 0, 10);
    w.setUnitRange(-1, 0, 0, 10);
    QCOMPARE(scale->unit(0)->maxValue(), 50.0);
    // unit(-1) returns nullptr for an out-of-range index.
    QCOMPARE(scale->unit(-1), nullptr);
}

void tst_ComboSlider::releaseUnderAChangedUnit_data()
{
    QTest::addColumn<double>("maxHeld");      // the unit's maximum a read sets during the hold, 0: none
    QTest::addColumn<int>("precisionHeld");   // the unit's precision a read sets during the hold, -1: none
    QTest::addColumn<double>("sent");
    QTest::addColumn<QString>("shown");
    // The handle held at 31.33 (20 and 34 px of 300).
    QTest::newRow("unchanged") << 0.0 << -1 << 31.3 << QStringLiteral("31.3");
    QTest::newRow("range shrunk to 15") << 15.0 << -1 << 15.0 << QStringLiteral("15.0");
    // An end that is no number of the precision: the nearest number inside the range.
    QTest::newRow("range shrunk to 15.06") << 15.06 << -1 << 15.0 << QStringLiteral("15.0");
    // At precision 0, the held 31.33 is sent as 31.
    QTest::newRow("precision 0") << 0.0 << 0 << 31.0 << QStringLiteral("31");
    QTest::newRow("range shrunk to 15, precision 2") << 15.0 << 2 << 15.0 << QStringLiteral("15.00");
}

// A read that narrows the unit's range or changes its precision while the handle is held: the
// release takes the number the input shows for the handle, within the range in force, and the
// handle stands at it; the same text typed is taken as that number too.
void tst_ComboSlider::releaseUnderAChangedUnit()
{
    QFETCH(double, maxHeld);
    QFETCH(int, precisionHeld);
    QFETCH(double, sent);
    QFETCH(QString, shown);
    ComboSlider w(0);
    const Fixture f = inspect(&w);
    auto* scale = powerScale();
    w.addScale(scale);
    w.resize(335, 120);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(f.slider->width(), 335);
    // From 20, a 34 px move adds 34/300 of 100, about 11.33, giving 31.33, shown as "31.3".
    w.setValue(20);
    QList<double> changed;
    connect(&w, &ComboSlider::valueChanged, &w, [&changed](double v) { changed << v; });

    const int centre = f.slider->handlePosition() + 17;
    QTest::mousePress(f.slider, Qt::LeftButton, {}, QPoint(centre, 17));
    sendMove(f.slider, QPoint(centre + 34, 17));
    QCOMPARE(f.input->text(), QStringLiteral("31.3"));
    // The unit changes while the button is still down, between the move and the release.
    if (precisionHeld >= 0)
        scale->unit(0)->setPrecision(precisionHeld);
    if (maxHeld > 0.0)
        w.setUnitRange(0, 0, 0, maxHeld);
    else
        w.updateSlider();
    QTest::mouseRelease(f.slider, Qt::LeftButton, {}, QPoint(centre + 34, 17));

    QCOMPARE(changed.size(), 1);
    // Exact equality is required: the value sent must be the decimal the input shows. On failure,
    // the 'g' 17 message prints every digit.
    QVERIFY2(changed.first() == sent, qPrintable(QString::number(changed.first(), 'g', 17)));
    QCOMPARE(f.input->text(), shown);
    QVERIFY2(w.value() == sent, qPrintable(QString::number(w.value(), 'g', 17)));
    QVERIFY(!FieldMark::isMarked(f.input));

    // The number sent typed into the same field is taken as it is.
    f.input->setFocus(Qt::MouseFocusReason);
    f.input->selectAll();
    // QString::number writes 15.0 as "15" and 31.3 as "31.3", the same text the user would type.
    QTest::keyClicks(f.input, QString::number(sent));
    QTest::keyClick(f.input, Qt::Key_Return);
    QVERIFY(!FieldMark::isMarked(f.input));
    QCOMPARE(changed.size(), 2);
    QVERIFY2(changed.last() == sent, qPrintable(QString::number(changed.last(), 'g', 17)));
}

void tst_ComboSlider::enabledAndBackground()
{
    ComboSlider w(0);
    const Fixture f = inspect(&w);
    // By default, widget-color is light-grey and the input background is white;
    // setDarkBackground(false) changes them to white and dark.
    QCOMPARE(w.property("widget-color").toString(), QStringLiteral("light-grey"));
    QCOMPARE(f.input->property("background").toString(), QStringLiteral("white"));
    w.setDarkBackground(false);
    QCOMPARE(w.property("widget-color").toString(), QStringLiteral("white"));
    QCOMPARE(f.input->property("background").toString(), QStringLiteral("dark"));
    // Disabling the ComboSlider also disables its slider and input, since Qt passes the disabled
    // state down to child widgets.
    w.setEnabled(false);
    QVERIFY(!f.slider->isEnabled());
    QVERIFY(!f.input->isEnabled());
    w.setEnabled(true);
    QVERIFY(f.slider->isEnabled());
    QVERIFY(f.input->isEnabled());
}

QTEST_MAIN(tst_ComboSlider)
#include "tst_comboslider.moc"
