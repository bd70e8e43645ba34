/*
 * Tests LineEditNumberNG by typing keys, calling its methods and spying on its signals, to check
 * how a typed entry is kept apart from the accepted value. valueChanging follows each edit.
 * valueChanged comes when an entry is accepted, or when the program calls changeValue or a new
 * range moves the value. A refused entry brings back the shown value and marks the field with a
 * reason. Further cases cover the edit time-out timer, arrow-key steps, range changes, rounding of
 * the reported value, the disabled text, width from digit counts, and the pop-up ScaleSliderNG
 * child, which hides when the main window named by an application property moves. Each test builds
 * its own field; the helpers below collect signal arguments, find the pop-up and type keys.
 */
#include "fieldmark.h"
#include "lineeditnumberng.h"
#include "marvomainwindow.h"
#include "scalesliderng.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <limits>

namespace {

// Reported value and accepted value when a field has infinity enabled; QCOMPARE treats two
// infinities as equal.
const double kInf = std::numeric_limits<double>::infinity();

// Collects the first argument of each recorded emission as a double, in the order emitted, so a
// whole sequence of reports can be compared against one list.
QList<double> firstArgs(const QSignalSpy& spy)
{
    QList<double> values;
    for (const auto& args : spy)
        values << args.at(0).toDouble();
    return values;
}

// The pop-up slider is a child object of the field, so findChild reaches it even while it is a
// hidden top-level window; it returns the first match, or null if there is none.
ScaleSliderNG* popupOf(LineEditNumberNG& field)
{
    return field.findChild<ScaleSliderNG*>();
}

// Typing as the user does it: every key goes through the field's own key filter.
void type(LineEditNumberNG& field, const QString& keys)
{
    // A comma is sent as an explicit Key_Comma click, and every other character as its own
    // keyClicks call, so each character is one key event.
    for (const QChar c : keys) {
        if (c == QLatin1Char(','))
            QTest::keyClick(&field, Qt::Key_Comma, Qt::NoModifier);
        else
            QTest::keyClicks(&field, QString(c));
    }
}

// Pretends to be the main program: the application property names the main window.
struct MainWindowProperty {
    // The destructor sets an empty QVariant again, so later tests see no main-window property.
    explicit MainWindowProperty(const QVariant& value) { qApp->setProperty("APPLICATIONWINDOWPTR", value); }
    ~MainWindowProperty() { qApp->setProperty("APPLICATIONWINDOWPTR", QVariant()); }
};

} // namespace

class tst_LineEditNumberNG : public QObject
{
    Q_OBJECT

private slots:
    void construction();
    void typingAndAccepting_data();
    void typingAndAccepting();
    void typedEntryOutsideTheRangeIsRefused_data();
    void typedEntryOutsideTheRangeIsRefused();
    void acceptingSameTextIsSilent();
    void selectAllAndRangeMark();
    void pastedTextThatIsNoNumber();
    void editTimeoutDropsEntry();
    void programUpdatesWhileEditing();
    void focusOutAcceptsEntry();
    void arrowKeys_data();
    void arrowKeys();
    void rangeChanges();
    void publicValueRounding_data();
    void publicValueRounding();
    void disabledContent();
    void widthFollowsDigits();
    void popupSliderDrivesField();
    void popupHiddenWhenMainWindowMoves_data();
    void popupHiddenWhenMainWindowMoves();
    void indicatorIcon();
};

void tst_LineEditNumberNG::construction()
{
    LineEditNumberNG field;
    // Defaults of a new field: value 100 at the bottom of the range 100 to 2000, shown with two
    // decimals and right-aligned.
    QCOMPARE(field.text(), QStringLiteral("100.00"));
    QCOMPARE(field.value(), 100.0);
    QCOMPARE(field.minimum(), 100.0);
    QCOMPARE(field.maximum(), 2000.0);
    QCOMPARE(field.valuePrecision(), 2);
    QCOMPARE(field.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    QCOMPARE(field.property("flat").toBool(), true);
    QCOMPARE(field.property("type").toString(), QStringLiteral("label"));

    // The first QTimer child is the edit time-out: single-shot, 3000 ms, and idle until something
    // is typed.
    auto* timer = field.findChild<QTimer*>();
    QVERIFY(timer);
    QCOMPARE(timer->interval(), 3000);
    QVERIFY(timer->isSingleShot());
    QVERIFY(!timer->isActive());

    // The slider exists from construction as a hidden separate window, but no button action is
    // added until the pop-up is enabled.
    ScaleSliderNG* popup = popupOf(field);
    QVERIFY(popup);
    QVERIFY(!popup->isVisible());
    QVERIFY(popup->isWindow());
    QCOMPARE(popup->scaleType(), ScaleSliderNG::Square);
    QCOMPARE(popup->minimumWidth(), 400);
    QVERIFY(field.actions().isEmpty());
}

void tst_LineEditNumberNG::typingAndAccepting_data()
{
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<int>("precision");
    QTest::addColumn<bool>("infinity");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("typedText");
    QTest::addColumn<QList<double>>("changing");
    QTest::addColumn<QString>("acceptedText");
    QTest::addColumn<double>("acceptedValue");

    // Precision 2, keys 1.234: each prefix is reported rounded, "1" and "1." as 1.0, "1.2" as 1.2,
    // "1.23" and "1.234" as 1.23. Return then shows and reports 1.23.
    QTest::newRow("rounded report") << 0.0 << 10.0 << 2 << false << "1.234" << "1.234"
                                    << QList<double>{1.0, 1.0, 1.2, 1.23, 1.23} << "1.23" << 1.23;
    // The comma key inserts a point: "3" and "3." are reported as 3.0, then "3.5" as 3.5.
    QTest::newRow("comma becomes point") << 0.0 << 10.0 << 1 << false << "3,5" << "3.5"
                                         << QList<double>{3.0, 3.0, 3.5} << "3.5" << 3.5;
    // Only the 4 changes the text, so only one valueChanging is emitted; x, y and z are dropped by
    // the key filter.
    QTest::newRow("other letters do nothing") << 0.0 << 10.0 << 1 << false << "4xyz" << "4" << QList<double>{4.0}
                                              << "4.0" << 4.0;
    // "1" is reported as 1.0 and "10" as 10.0; the maximum itself is accepted.
    QTest::newRow("the maximum") << 0.0 << 10.0 << 1 << false << "10" << "10" << QList<double>{1.0, 10.0} << "10.0"
                                 << 10.0;
    // With precision 1, 10.04 rounds to 10.0, which equals the maximum, so it is accepted and
    // shown as 10.0. The refused row 10.06 rounds to 10.1 instead.
    QTest::newRow("shows as the maximum") << 0.0 << 10.0 << 1 << false << "10.04" << "10.04"
                                          << QList<double>{1.0, 10.0, 10.0, 10.0, 10.0} << "10.0" << 10.0;
    // Letters of "inf" are taken in any case: "i" and "iN" are no number and are reported as 0.0,
    // and "iNf" is reported as infinity. The accepted text is the single character built from that
    // code point.
    QTest::newRow("inf any case") << 0.0 << 10.0 << 1 << true << "iNf" << "iNf" << QList<double>{0.0, 0.0, kInf}
                                  << QString(QChar(0x221E)) << kInf;
    // With infinity enabled, an entry above the maximum is taken as infinity instead of being
    // refused.
    QTest::newRow("above maximum is infinity") << 0.0 << 10.0 << 1 << true << "11" << "11"
                                               << QList<double>{1.0, kInf} << QString(QChar(0x221E)) << kInf;
}

void tst_LineEditNumberNG::typingAndAccepting()
{
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(int, precision);
    QFETCH(bool, infinity);
    QFETCH(QString, keys);
    QFETCH(QString, typedText);
    QFETCH(QList<double>, changing);
    QFETCH(QString, acceptedText);
    QFETCH(double, acceptedValue);

    LineEditNumberNG field;
    // Precision and infinity are set before the range so that the range and the start value are
    // shown with this row's settings; the true argument keeps setRange from reporting.
    field.setValuePrecision(precision);
    field.enableInfinity(infinity);
    field.setRange(min, max, true);
    // Every row has min 0, so the start value is 2.0. Selecting all makes the first typed key
    // replace it.
    field.setValue(min == 1.0 ? 5.0 : 2.0);
    field.selectAll();
    const double before = field.value();

    QSignalSpy changingSpy(&field, &LineEditNumberNG::valueChanging);
    QSignalSpy changedSpy(&field, &LineEditNumberNG::valueChanged);
    type(field, keys);
    QCOMPARE(field.text(), typedText); // the entry stays as typed until accepted
    // Typing emits only valueChanging; the stored value stays at the start value until the entry
    // is accepted.
    QCOMPARE(firstArgs(changingSpy), changing);
    QCOMPARE(changedSpy.count(), 0);
    QCOMPARE(field.value(), before);

    // Return accepts: the text is reformatted to the precision, the value is stored, and
    // valueChanged is emitted once with it.
    QTest::keyClick(&field, Qt::Key_Return);
    QCOMPARE(field.text(), acceptedText);
    QCOMPARE(field.value(), acceptedValue);
    QCOMPARE(firstArgs(changedSpy), QList<double>{acceptedValue});
    // After acceptance the whole new text is selected again, so the next key replaces it.
    QCOMPARE(field.selectedText(), acceptedText);
}

void tst_LineEditNumberNG::typedEntryOutsideTheRangeIsRefused_data()
{
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<bool>("infinity");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("reason");

    // The reason names the range ends in their shortest form, 0 and 10, not in the field's
    // precision.
    QTest::newRow("above the maximum") << 0.0 << 10.0 << false << "25" << "Allowed range: 0 to 10";
    QTest::newRow("below the minimum") << 1.0 << 10.0 << false << "0.5" << "Allowed range: 1 to 10";
    QTest::newRow("negative") << 0.0 << 10.0 << false << "-3" << "Allowed range: 0 to 10";
    // A lone minus sign is no number; it is refused even where 0 would lie inside the range.
    QTest::newRow("half-typed, no number") << 1.0 << 10.0 << false << "-" << "Allowed range: 1 to 10";
    QTest::newRow("half-typed, 0 in range") << 0.0 << 10.0 << false << "-" << "Allowed range: 0 to 10";
    QTest::newRow("emptied") << 0.0 << 10.0 << false << "" << "Allowed range: 0 to 10";
    QTest::newRow("inf without infinity") << 0.0 << 10.0 << false << "inf" << "Allowed range: 0 to 10";
    QTest::newRow("below the minimum with infinity") << 2.0 << 10.0 << true << "1" << "Allowed range: 2 to 10";
    // With precision 1, 10.06 rounds to 10.1, above the maximum, so unlike 10.04 it is refused.
    QTest::newRow("beyond what shows as the maximum") << 0.0 << 10.0 << false << "10.06" << "Allowed range: 0 to 10";
}

// A typed value that is no value of the range is refused, never brought to the nearer end and
// reported: the field shows the accepted value again, says why, and reports no change.
void tst_LineEditNumberNG::typedEntryOutsideTheRangeIsRefused()
{
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(bool, infinity);
    QFETCH(QString, keys);
    QFETCH(QString, reason);

    LineEditNumberNG field;
    field.setValuePrecision(1);
    field.enableInfinity(infinity);
    field.setRange(min, max, true);
    field.setValue(5.0);
    QSignalSpy changing(&field, &LineEditNumberNG::valueChanging);
    QSignalSpy changed(&field, &LineEditNumberNG::valueChanged);
    field.selectAll();
    // The emptied row has no keys to type; a Backspace on the selection clears the text instead.
    if (keys.isEmpty())
        QTest::keyClick(&field, Qt::Key_Backspace);
    type(field, keys);
    QTest::keyClick(&field, Qt::Key_Return);

    QCOMPARE(changed.count(), 0);
    QCOMPARE(field.value(), 5.0);
    // The refused entry is replaced by the last accepted value in the field's precision.
    QCOMPARE(field.text(), QStringLiteral("5.0"));
    QVERIFY(FieldMark::isMarked(&field));
    QCOMPARE(field.toolTip(), reason);
    // Whoever followed the entry live is brought back to the accepted value.
    QVERIFY(!changing.isEmpty());
    // The last valueChanging carries 5.0 again, even for rows where the typed prefixes were
    // reported as other values.
    QCOMPARE(changing.last().at(0).toDouble(), 5.0);

    // Return again on the value shown reports nothing either.
    QTest::keyClick(&field, Qt::Key_Return);
    QCOMPARE(changed.count(), 0);
}

void tst_LineEditNumberNG::selectAllAndRangeMark()
{
    LineEditNumberNG field;
    field.setValuePrecision(1);
    field.setRange(0.0, 10.0, true);
    field.setValue(5.0);
    field.setCursorPosition(1);
    // Ctrl+A selects all, so what is typed replaces the value.
    QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&field, QStringLiteral("25"));
    QCOMPARE(field.text(), QStringLiteral("25"));
    QTest::keyClick(&field, Qt::Key_Return);
    // Refused, and the field says why.
    QCOMPARE(field.value(), 5.0);
    QVERIFY(FieldMark::isMarked(&field));
    // Besides FieldMark, the field carries an "invalid" property, which a style sheet can match.
    QVERIFY(field.property("invalid").toBool());
    QCOMPARE(field.toolTip(), QStringLiteral("Allowed range: 0 to 10"));
    // The next edit takes the mark away; a value in range sets none.
    QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&field, QStringLiteral("7"));
    // The mark goes on the first edit after the refusal, before Return is pressed.
    QVERIFY(!FieldMark::isMarked(&field));
    QTest::keyClick(&field, Qt::Key_Return);
    QCOMPARE(field.value(), 7.0);
    QVERIFY(!FieldMark::isMarked(&field));
    QCOMPARE(field.toolTip(), QString());
}

void tst_LineEditNumberNG::acceptingSameTextIsSilent()
{
    LineEditNumberNG field;
    field.setRange(0.0, 10.0);
    field.setValue(4.0);
    field.selectAll();
    QSignalSpy changed(&field, &LineEditNumberNG::valueChanged);
    type(field, QStringLiteral("4.001"));
    QTest::keyClick(&field, Qt::Key_Enter);
    // 4.001 at precision 2 shows as 4.00, the value already held, so accepting it emits no
    // valueChanged.
    QCOMPARE(field.text(), QStringLiteral("4.00"));
    QCOMPARE(changed.count(), 0);

    // Other consumed keys neither edit nor reach the parent.
    QTest::keyClick(&field, Qt::Key_Escape);
    // Escape and Ctrl+C leave the text unchanged here.
    QTest::keyClick(&field, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(field.text(), QStringLiteral("4.00"));
    QCOMPARE(changed.count(), 0);
}

void tst_LineEditNumberNG::pastedTextThatIsNoNumber()
{
    LineEditNumberNG field;
    field.setRange(-5.0, 5.0);
    field.setValue(3.0);
    QSignalSpy changing(&field, &LineEditNumberNG::valueChanging);
    field.selectAll();
    field.insert(QStringLiteral("nan")); // as a paste through the context menu
    // Text inserted as a whole gives a single report; "nan" is no number and is reported as 0.0.
    QCOMPARE(firstArgs(changing), QList<double>{0.0});
    QTest::keyClick(&field, Qt::Key_Return);
    // No number is no value: refused, whatever 0 would be.
    QCOMPARE(field.value(), 3.0);
    QCOMPARE(field.text(), QStringLiteral("3.00"));
    QVERIFY(FieldMark::isMarked(&field));
}

void tst_LineEditNumberNG::editTimeoutDropsEntry()
{
    LineEditNumberNG field;
    field.setRange(0.0, 10.0);
    field.setValue(7.0);
    field.setEditTimeout(60); // the default 3000 ms behaves alike, only slower
    field.selectAll();

    QSignalSpy changing(&field, &LineEditNumberNG::valueChanging);
    QSignalSpy changed(&field, &LineEditNumberNG::valueChanged);
    type(field, QStringLiteral("5"));
    QCOMPARE(field.text(), QStringLiteral("5"));
    // QTRY_COMPARE polls until the 60 ms time-out fires and the field puts the accepted value
    // back.
    QTRY_COMPARE(field.text(), QStringLiteral("7.00"));
    // The time-out reports the accepted value again, so anyone following the entry live goes back
    // to 7.0.
    QCOMPARE(firstArgs(changing), (QList<double>{5.0, 7.0}));
    // As after acceptance, the restored text is selected.
    QCOMPARE(field.selectedText(), QStringLiteral("7.00"));
    QCOMPARE(changed.count(), 0);

    // Nothing is pending any more: Return reports nothing.
    QTest::keyClick(&field, Qt::Key_Return);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(field.value(), 7.0);

    // Even a consumed key starts the time-out, which then reports the accepted value again.
    changing.clear();
    QTest::keyClick(&field, Qt::Key_Escape);
    // Escape changes no text, yet it restarts the timer, whose expiry emits exactly one
    // valueChanging.
    QTRY_COMPARE(changing.count(), 1);
    QCOMPARE(changing.first().at(0).toDouble(), 7.0);

    // Without the time-out an entry stays until it is accepted.
    field.enableEditTimeout(false);
    field.selectAll();
    type(field, QStringLiteral("3"));
    // 150 ms is more than twice the 60 ms time-out, so a still-running timer would have cleared
    // the entry by now.
    QTest::qWait(150);
    QCOMPARE(field.text(), QStringLiteral("3"));
}

void tst_LineEditNumberNG::programUpdatesWhileEditing()
{
    LineEditNumberNG field;
    field.setRange(0.0, 100.0);
    field.selectAll();
    type(field, QStringLiteral("12"));

    QSignalSpy changed(&field, &LineEditNumberNG::valueChanged);
    // setValue stores 50 but does not replace the entry being typed; it emits no valueChanged.
    field.setValue(50.0); // the user's entry stays on display
    QCOMPARE(field.text(), QStringLiteral("12"));
    QCOMPARE(field.value(), 50.0);
    // changeValue stores and reports 60 at once, still without touching the entry.
    field.changeValue(60.0);
    QCOMPARE(field.text(), QStringLiteral("12"));
    QCOMPARE(firstArgs(changed), QList<double>{60.0});

    // The pending entry 12 wins over both program values when it is accepted, and is reported
    // after 60.
    QTest::keyClick(&field, Qt::Key_Return);
    QCOMPARE(field.value(), 12.0);
    QCOMPARE(firstArgs(changed), (QList<double>{60.0, 12.0}));

    // Not editing: the program's value is shown, silently.
    changed.clear();
    // With no entry pending, setValue reformats the text to the new value.
    field.setValue(33.0);
    QCOMPARE(field.text(), QStringLiteral("33.00"));
    QCOMPARE(changed.count(), 0);
}

void tst_LineEditNumberNG::focusOutAcceptsEntry()
{
    QWidget window;
    auto* field = new LineEditNumberNG(&window);
    auto* other = new QLineEdit(&window);
    field->setGeometry(10, 10, 120, 24);
    other->setGeometry(10, 50, 120, 24);
    field->setValuePrecision(1);
    field->setRange(0.0, 10.0, true);
    field->setValue(2.0);
    // Enabling the pop-up adds the button action that is triggered below.
    field->popUpSliderEnable(true, false);
    window.resize(300, 120);
    window.show();
    // The window is made active and waited for so that setFocus really gives focus and leaving the
    // field sends a focus-out event.
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    QTRY_VERIFY(field->hasFocus());

    // An open pop-up closes with the focus, and the typed entry is taken as by Return: one
    // outside the range is refused.
    field->actions().constFirst()->trigger();
    ScaleSliderNG* popup = popupOf(*field);
    QVERIFY(popup->isVisible());
    QVERIFY(field->hasFocus());

    QSignalSpy changed(field, &LineEditNumberNG::valueChanged);
    field->selectAll();
    field->insert(QStringLiteral("25")); // as typed: the field's own textEdited follows
    QCOMPARE(field->text(), QStringLiteral("25"));
    QCOMPARE(changed.count(), 0);

    other->setFocus();
    QTRY_VERIFY(other->hasFocus());
    QVERIFY(!popup->isVisible());
    // Leaving the field with an out-of-range entry works as Return does: the field shows the
    // accepted 2.0 again and reports nothing.
    QCOMPARE(field->text(), QStringLiteral("2.0"));
    QCOMPARE(field->value(), 2.0);
    QCOMPARE(changed.count(), 0);
    QVERIFY(FieldMark::isMarked(field));
    QVERIFY(!field->findChild<QTimer*>()->isActive()); // the entry is over: no time-out follows

    // One inside is accepted.
    field->setFocus();
    QTRY_VERIFY(field->hasFocus());
    field->selectAll();
    field->insert(QStringLiteral("7"));
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());
    // An in-range entry is accepted on focus loss, reformatted to precision 1 and reported once.
    QCOMPARE(field->text(), QStringLiteral("7.0"));
    QCOMPARE(firstArgs(changed), QList<double>{7.0});

    // Leaving again without an edit reports nothing.
    field->setFocus();
    QTRY_VERIFY(field->hasFocus());
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());
    // Entering and leaving without an edit emits no second valueChanged.
    QCOMPARE(changed.count(), 1);
}

void tst_LineEditNumberNG::arrowKeys_data()
{
    QTest::addColumn<int>("cursor");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");

    // Text "123.45" from the default precision 2. The cursor position picks the step by the digit
    // to its left: at 6, after the 5, it steps hundredths. At 5, after the 4, it steps tenths. At
    // 4 and 3, next to the point, it steps ones.
    QTest::newRow("end steps hundredths") << 6 << int(Qt::Key_Up) << "123.46";
    QTest::newRow("between 4 and 5 steps tenths") << 5 << int(Qt::Key_Up) << "123.55";
    QTest::newRow("right of point steps ones") << 4 << int(Qt::Key_Up) << "124.45";
    QTest::newRow("left of point steps ones") << 3 << int(Qt::Key_Down) << "122.45";
    // After the leading 1 the step is that digit's place, 100.
    QTest::newRow("after leading digit steps hundreds") << 1 << int(Qt::Key_Up) << "223.45";
    // At position 0 no digit is to the left, so the step is one place above the leading digit:
    // 1000.
    QTest::newRow("start steps thousands") << 0 << int(Qt::Key_Up) << "1123.45";
    // Same key as the row above, but with maximum 1000, so 1123.45 is clamped and shown as
    // 1000.00.
    QTest::newRow("clamped at the maximum") << 0 << int(Qt::Key_Up) << "1123.45";
}

void tst_LineEditNumberNG::arrowKeys()
{
    QFETCH(int, cursor);
    QFETCH(int, key);
    QFETCH(QString, text);

    LineEditNumberNG field;
    // The row is picked by its data tag: only the clamped row gets maximum 1000; all others get
    // 5000.
    field.setRange(0.0, QByteArray(QTest::currentDataTag()).startsWith("clamped") ? 1000.0 : 5000.0);
    field.setValue(123.45);
    field.setCursorPosition(cursor);

    QSignalSpy changing(&field, &LineEditNumberNG::valueChanging);
    QSignalSpy changed(&field, &LineEditNumberNG::valueChanged);
    QTest::keyClick(&field, Qt::Key(key));

    // The clamped row's text column is overridden here by the maximum in precision 2.
    const QString expected = field.maximum() == 1000.0 ? QStringLiteral("1000.00") : text;
    QCOMPARE(field.text(), expected);
    QCOMPARE(changing.count(), 1);
    // An arrow step is accepted at once: one valueChanging and one valueChanged per key press.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changing.first().at(0).toDouble(), expected.toDouble());
    // Accepted at once; the report carries the stored sum.
    QCOMPARE(field.value(), changed.first().at(0).toDouble());
    // The stored sum, for instance 123.45 + 0.01, need not equal the parsed text exactly, so only
    // a difference below 1e-9 is required.
    QVERIFY(std::abs(field.value() - expected.toDouble()) < 1e-9);
}

void tst_LineEditNumberNG::rangeChanges()
{
    LineEditNumberNG field;
    field.setRange(0.0, 10.0, true);
    field.setValue(4.0);
    QSignalSpy changed(&field, &LineEditNumberNG::valueChanged);

    // Inside: nothing reported, the shown text stays.
    field.setRange(-5.0, 8.0);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(field.text(), QStringLiteral("4.00"));

    // Outside: clamped, shown and reported unless told otherwise.
    field.setRange(5.0, 8.0);
    QCOMPARE(field.value(), 5.0);
    QCOMPARE(field.text(), QStringLiteral("5.00"));
    QCOMPARE(firstArgs(changed), QList<double>{5.0});
    // With the third argument true, the clamp to 6 still happens, but valueChanged is not emitted;
    // the count stays at the one report from 5.0.
    field.setRange(6.0, 8.0, true);
    QCOMPARE(field.value(), 6.0);
    QCOMPARE(changed.count(), 1);

    // An inverted range warns and is used between its two ends.
    QTest::ignoreMessage(QtWarningMsg, "LineEditNumberNG::setRange - min: 5 max: 3");
    field.setRange(5.0, 3.0);
    // The value 6 is clamped into 3 to 5, the range between the two ends, giving 5; setValue(1.0)
    // then clamps up to 3.
    QCOMPARE(field.value(), 5.0);
    field.setValue(1.0);
    QCOMPARE(field.value(), 3.0);

    // The pop-up slider follows the range, one step further with infinity.
    field.setRange(0.0, 10.0);
    ScaleSliderNG* popup = popupOf(field);
    QCOMPARE(popup->maximum(), 10.0);
    field.enableInfinity(true);
    // With infinity, the slider reaches one step of the last shown digit beyond the maximum: 10 +
    // 0.01 at precision 2. At precision 0 it is 10 + 1 = 11.
    QCOMPARE(popup->maximum(), 10.01);
    field.setValuePrecision(0);
    field.enableInfinity(true);
    QCOMPARE(popup->maximum(), 11.0);
}

void tst_LineEditNumberNG::publicValueRounding_data()
{
    QTest::addColumn<int>("precision");
    QTest::addColumn<double>("input");
    QTest::addColumn<double>("reported");

    // At precision 2, 30 000 000 scales to 3e9, beyond the 32-bit int range of 2147483647, yet it
    // must come back unchanged.
    QTest::newRow("30 000 000 with precision 2") << 2 << 30000000.0 << 30000000.0;
    // 5e9 + 0.0004 at precision 3 rounds to 5e9; 5e9 itself is beyond 32 bits.
    QTest::newRow("beyond 32 bits") << 3 << 5e9 + 0.0004 << 5e9;
    // Halves are rounded up: 2.5 becomes 3 at precision 0.
    QTest::newRow("half up") << 0 << 2.5 << 3.0;
    // Negative halves are rounded toward plus infinity as well: -2.5 becomes -2, not -3.
    QTest::newRow("negative half toward plus") << 0 << -2.5 << -2.0;
    QTest::newRow("two decimals") << 2 << 1.006 << 1.01;
}

void tst_LineEditNumberNG::publicValueRounding()
{
    QFETCH(int, precision);
    QFETCH(double, input);
    QFETCH(double, reported);

    LineEditNumberNG field;
    field.setValuePrecision(precision);
    // The wide, silent range keeps clamping out of these cases.
    field.setRange(-1e12, 1e12, true);
    QCOMPARE(field.publicValue(input), reported);

    QSignalSpy changed(&field, &LineEditNumberNG::valueChanged);
    // changeValue reports the same rounded value that publicValue returns.
    field.changeValue(input);
    QCOMPARE(firstArgs(changed), QList<double>{reported});

    field.enableInfinity(true);
    // Infinity passes publicValue unrounded once it is enabled.
    QCOMPARE(field.publicValue(kInf), kInf);
}

void tst_LineEditNumberNG::disabledContent()
{
    LineEditNumberNG field;
    field.setRange(0.0, 10.0);
    field.setDisabledContent(QStringLiteral("---"));
    field.setEnabled(false);
    // While disabled, the field shows the disabled content instead of the number; a later setValue
    // is stored but not shown until the field is enabled again.
    QCOMPARE(field.text(), QStringLiteral("---"));
    field.setValue(7.0);
    QCOMPARE(field.text(), QStringLiteral("---"));
    QCOMPARE(field.value(), 7.0);
    field.setEnabled(true);
    QCOMPARE(field.text(), QStringLiteral("7.00"));
}

void tst_LineEditNumberNG::widthFollowsDigits()
{
    LineEditNumberNG field;
    field.setRange(0.0, 10.0);
    const QFontMetrics metrics(field.font());

    field.setIntegerDigits(3, true);
    // Three integer digits at the default precision 2 give a fixed width, minimum equal to
    // maximum, measured as the advance of "0000.000" in the field's font.
    QCOMPARE(field.minimumWidth(), metrics.horizontalAdvance(QStringLiteral("0000.000")));
    QCOMPARE(field.maximumWidth(), field.minimumWidth());

    field.setValuePrecision(0);
    // Precision 0 shrinks the measure to "00000".
    QCOMPARE(field.minimumWidth(), metrics.horizontalAdvance(QStringLiteral("00000")));

    field.popUpSliderEnable(true, false);
    field.setRange(-100000.0, 10.0);
    field.setIntegerDigits(2, false);
    // With the pop-up enabled, a range from -100000 and setIntegerDigits(2, false), the width is
    // that of eleven zeros.
    QCOMPARE(field.minimumWidth(), metrics.horizontalAdvance(QStringLiteral("00000000000")));
}

void tst_LineEditNumberNG::popupSliderDrivesField()
{
    QWidget window;
    auto* field = new LineEditNumberNG(&window);
    field->setGeometry(100, 50, 120, 24);
    field->setRange(0.0, 10.0);
    field->setValuePrecision(1);
    field->setValue(2.0);
    field->popUpSliderEnable(true, false);
    window.resize(600, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QCOMPARE(field->actions().size(), 1);
    ScaleSliderNG* popup = popupOf(*field);
    // popUpSliderEnable with second argument false makes the slider Linear; with true it is
    // Square, as in the main-window test.
    QCOMPARE(popup->scaleType(), ScaleSliderNG::Linear);
    QCOMPARE(popup->value0(), 2.0);

    field->actions().first()->trigger();
    QVERIFY(popup->isVisible());
    const QPoint fieldCorner = field->mapToGlobal(QPoint(0, 0));
    // The pop-up opens 2 pixels below the field, centred on it horizontally; the x coordinate is
    // truncated to int.
    QCOMPARE(popup->pos().y(), fieldCorner.y() + field->height() + 2);
    QCOMPARE(popup->pos().x(), int(fieldCorner.x() + field->width() * 0.5 - popup->width() * 0.5));

    QSignalSpy changing(field, &LineEditNumberNG::valueChanging);
    QSignalSpy changed(field, &LineEditNumberNG::valueChanged);
    // setHandlePosition0 moves the field's text and emits valueChanging only, as a drag does.
    popup->setHandlePosition0(64000); // as a drag step does
    QCOMPARE(field->text(), QStringLiteral("6.4"));
    QCOMPARE(firstArgs(changing), QList<double>{6.4});
    QCOMPARE(changed.count(), 0);
    // changeHandlePosition0 accepts: the value is stored and valueChanged is emitted.
    popup->changeHandlePosition0(64000); // the slider settles
    QCOMPARE(field->value(), 6.4);
    QCOMPARE(firstArgs(changed), QList<double>{6.4});

    // The button toggles; any key hides it.
    field->actions().first()->trigger();
    QVERIFY(!popup->isVisible());
    field->actions().first()->trigger();
    QVERIFY(popup->isVisible());
    QTest::keyClick(field, Qt::Key_5);
    QVERIFY(!popup->isVisible());

    // Disabled pop-up: the button is gone and cannot open it.
    field->popUpSliderEnable(false, false);
    QVERIFY(field->actions().isEmpty());
    // Calling the visibility slot by name while the pop-up is disabled does not show it.
    QMetaObject::invokeMethod(field, "priPopupSliderVisibilityChange", Q_ARG(bool, false));
    QVERIFY(!popup->isVisible());
}

void tst_LineEditNumberNG::popupHiddenWhenMainWindowMoves_data()
{
    QTest::addColumn<int>("storage"); // how the application property holds the window
    QTest::addColumn<bool>("tracked");

    // The first three rows store the main window as different pointer types in the property; each
    // is expected to be recognised.
    QTest::newRow("as QObject pointer") << 0 << true;
    QTest::newRow("as main window pointer") << 1 << true;
    QTest::newRow("as QWidget pointer") << 2 << true;
    // An int or no property at all gives no window to follow, so the pop-up stays open when the
    // window moves.
    QTest::newRow("not a window") << 3 << false;
    QTest::newRow("no property") << 4 << false;
}

void tst_LineEditNumberNG::popupHiddenWhenMainWindowMoves()
{
    QFETCH(int, storage);
    QFETCH(bool, tracked);

    MarvoMainWindow mainWindow;
    QVariant value;
    switch (storage) {
    case 0: value = QVariant::fromValue<QObject*>(&mainWindow); break;
    case 1: value = QVariant::fromValue(&mainWindow); break;
    case 2: value = QVariant::fromValue<QWidget*>(&mainWindow); break;
    case 3: value = QVariant(42); break;
    default: break;
    }
    // The property is set before the field is created and its pop-up enabled.
    MainWindowProperty property(value);

    mainWindow.resize(500, 300);
    mainWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
    auto* field = new LineEditNumberNG(&mainWindow);
    field->setGeometry(10, 10, 100, 24);
    field->show();
    field->popUpSliderEnable(true, true);
    ScaleSliderNG* popup = popupOf(*field);
    QCOMPARE(popup->scaleType(), ScaleSliderNG::Square);

    field->actions().first()->trigger();
    QVERIFY(popup->isVisible());
    QSignalSpy moved(&mainWindow, &MarvoMainWindow::sigMainWindowMoved);
    // The move is waited for through sigMainWindowMoved, because the window manager applies it
    // asynchronously.
    mainWindow.move(mainWindow.pos() + QPoint(40, 30));
    QTRY_VERIFY(moved.count() > 0);
    if (tracked) {
        QTRY_VERIFY(!popup->isVisible());
        field->actions().first()->trigger();
        QVERIFY(popup->isVisible());
        mainWindow.resize(520, 320);
        // A resize of the main window hides the pop-up too.
        QTRY_VERIFY(!popup->isVisible());
    } else {
        QVERIFY(popup->isVisible());
    }
}

void tst_LineEditNumberNG::indicatorIcon()
{
    LineEditNumberNG field;
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::red);
    field.setIndicatorIcon(pixmap);
    QCOMPARE(field.actions().size(), 1);
    // The indicator icon is one action that is disabled, so it shows but cannot be triggered; a
    // null pixmap removes it.
    QVERIFY(!field.actions().first()->isEnabled());
    field.setIndicatorIcon(QPixmap());
    QVERIFY(field.actions().isEmpty());
}

QTEST_MAIN(tst_LineEditNumberNG)
#include "tst_lineeditnumberng.moc"
