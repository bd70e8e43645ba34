/*
 * Tests the text field LineEdit, the numeric field LineEditNumber, and the free formatting helpers
 * they rely on. LineEdit keeps a saved text apart from the shown one. Return commits it through
 * textSaved; with enableTimeout an untouched edit rolls back through textReset, and leaving the
 * field commits. LineEditNumber adds a per-character filter, refuses some keys, reports arrows to
 * its owner and offers nudge. A nudge commits a stepped value, then holds back program-set texts
 * for a short time. The timed tests wait in real time on the event loop.
 */
#include "lineedit.h"
#include "lineeditnumber.h"

#include <QtGui/QClipboard>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

// Text and number fields: editing cycle, time-out, filter, keys, nudging and the number texts.
class tst_LineEditNumber : public QObject
{
    Q_OBJECT

private slots:
    void significantDigits_data();
    void significantDigits();
    void withoutTrailingZeros_data();
    void withoutTrailingZeros();
    void significantNudgeStep_data();
    void significantNudgeStep();
    void characterFilter_data();
    void characterFilter();

    void returnCommitsWithoutTimeout();
    void timeoutRollsBackEdit();
    void keystrokesKeepEditAlive();
    void disablingTimeoutRemovesIt();
    void focusOutCommitsEdit();

    void setTextFiltersCharacters();
    void setNumberFormats_data();
    void setNumberFormats();
    void keyHandling();
    void selectionKeys_data();
    void selectionKeys();
    void commaTypesPeriod();
    void arrowsReportDirection();
    void nudgeCommits_data();
    void nudgeCommits();
    void textsHeldBackAfterNudge();
};

// digits counts significant figures, and zeros are kept up to that count: 0 with 3 gives 0.00.
// Halves round upward, so 125 with 2 gives 130 and -25 with 1 gives -20. Large values come out in
// plain digits.
void tst_LineEditNumber::significantDigits_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("digits");
    QTest::addColumn<QString>("text");
    QTest::newRow("1234.5/3") << 1234.5 << 3 << "1230";
    QTest::newRow("987/2") << 987.0 << 2 << "990";
    QTest::newRow("0.012345/3") << 0.012345 << 3 << "0.0123";
    QTest::newRow("-0.5/2") << -0.5 << 2 << "-0.50";
    QTest::newRow("7/1") << 7.0 << 1 << "7";
    QTest::newRow("zero/3") << 0.0 << 3 << "0.00";
    QTest::newRow("zero/1") << 0.0 << 1 << "0";
    QTest::newRow("no digits") << 12.5 << 0 << "0";
    QTest::newRow("12.3/3") << 12.3 << 3 << "12.3";
    QTest::newRow("halves up") << 125.0 << 2 << "130";
    QTest::newRow("negative halves up") << -25.0 << 1 << "-20";
    QTest::newRow("large") << 123456789.0 << 2 << "120000000";
}

void tst_LineEditNumber::significantDigits()
{
    QFETCH(double, value);
    QFETCH(int, digits);
    QFETCH(QString, text);
    QCOMPARE(numberWithSignificantDigits(value, digits), text);
}

// Rounds to the given decimals, then drops trailing zeros after the point and a bare point. Zeros
// before the point stay, so 100 remains 100, and -0.0001 rounding to zero gives 0 with no minus
// sign.
void tst_LineEditNumber::withoutTrailingZeros_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    QTest::newRow("1 mW with six decimals") << 1.0 << 6 << "1";
    QTest::newRow("0.002") << 0.002 << 6 << "0.002";
    QTest::newRow("rounded") << 0.0025 << 3 << "0.003";
    QTest::newRow("whole") << 16383.0 << 0 << "16383";
    QTest::newRow("tens kept") << 100.0 << 1 << "100";
    QTest::newRow("negative zero") << -0.0001 << 2 << "0";
}

void tst_LineEditNumber::withoutTrailingZeros()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(numberWithoutTrailingZeros(value, decimals), text);
}

// The step is one unit in the place of the last significant digit as written: 12.3 with 3 gives
// 0.1, 12300 gives 100, and 0.046 with 2 gives 0.001. A zero value, or a text with fewer digits
// than asked, gives 0. Digits below 1 give the number's magnitude.
void tst_LineEditNumber::significantNudgeStep_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("digits");
    QTest::addColumn<double>("step");
    QTest::newRow("12.3/3") << "12.3" << 3 << 0.1;
    QTest::newRow("12300/3") << "12300" << 3 << 100.0;
    QTest::newRow("0.046/2") << "0.046" << 2 << 0.001;
    QTest::newRow("-4.5/2") << "-4.5" << 2 << 0.1;
    QTest::newRow("7/1") << "7" << 1 << 1.0;
    QTest::newRow("0.00/3") << "0.00" << 3 << 0.0;
    QTest::newRow("0.0123/3") << "0.0123" << 3 << 0.0001;
    QTest::newRow("digits below 1") << "-2.5" << 0 << 2.5;
    QTest::newRow("text too short") << "12" << 3 << 0.0;
}

void tst_LineEditNumber::significantNudgeStep()
{
    QFETCH(QString, text);
    QFETCH(int, digits);
    QFETCH(double, step);
    // The global scope operator picks the free function rather than this test slot of the same
    // name.
    QCOMPARE(::significantNudgeStep(text, digits), step);
}

// Signs, the point, digits and both cases of x map to themselves. A comma becomes a point;
// anything else, including e and non-Latin digits, becomes a space.
void tst_LineEditNumber::characterFilter_data()
{
    QTest::addColumn<QChar>("in");
    QTest::addColumn<QChar>("out");
    // Iterating the QByteArray yields its characters without the terminating zero, so no row for
    // it is added.
    for (const char c : QByteArray("+-.0123456789Xx"))
        QTest::addRow("%c", c) << QChar(c) << QChar(c);
    QTest::newRow("comma") << QChar(',') << QChar('.');
    QTest::newRow("letter") << QChar('a') << QChar(' ');
    QTest::newRow("e") << QChar('e') << QChar(' ');
    QTest::newRow("blank") << QChar(' ') << QChar(' ');
    QTest::newRow("arabic digit") << QChar(0x0663) << QChar(' ');
}

void tst_LineEditNumber::characterFilter()
{
    QFETCH(QChar, in);
    QFETCH(QChar, out);
    // processCharacter is static and is tested without a widget.
    QCOMPARE(LineEditNumber::processCharacter(in), out);
}

// A fresh LineEdit reports the flat property as true. Without a time-out, typing changes text but
// not savedText, and Return commits with neither textEditing nor textReset.
void tst_LineEditNumber::returnCommitsWithoutTimeout()
{
    LineEdit edit;
    QCOMPARE(edit.property("flat"), QVariant(true));
    edit.setText(QStringLiteral("10"));
    QSignalSpy saved(&edit, &LineEdit::textSaved);
    QSignalSpy editing(&edit, &LineEdit::textEditing);
    QSignalSpy reset(&edit, &LineEdit::textReset);

    // selectAll makes the typed characters replace the whole text.
    edit.selectAll();
    QTest::keyClicks(&edit, QStringLiteral("12"));
    QCOMPARE(edit.text(), QStringLiteral("12"));
    QCOMPARE(edit.savedText(), QStringLiteral("10"));
    QTest::keyClick(&edit, Qt::Key_Return);
    QCOMPARE(saved.count(), 1);
    QCOMPARE(saved.at(0).at(0).toString(), QStringLiteral("12"));
    QCOMPARE(edit.savedText(), QStringLiteral("12"));
    QCOMPARE(editing.count(), 0);
    QCOMPARE(reset.count(), 0);
}

// With the time-out on, the first keystroke opens an editing period and emits textEditing. Left
// alone, the text rolls back to savedText through textReset, with no commit.
void tst_LineEditNumber::timeoutRollsBackEdit()
{
    LineEdit edit;
    edit.enableTimeout(true);
    edit.setText(QStringLiteral("10"));
    QSignalSpy editing(&edit, &LineEdit::textEditing);
    QSignalSpy reset(&edit, &LineEdit::textReset);
    QSignalSpy saved(&edit, &LineEdit::textSaved);

    edit.selectAll();
    QTest::keyClicks(&edit, QStringLiteral("12"));
    QCOMPARE(editing.count(), 1); // once per editing period
    QVERIFY(edit.isEditing());

    // Waits up to 7000 ms, beyond the time-out restarted by the last keystroke.
    QTRY_COMPARE_WITH_TIMEOUT(reset.count(), 1, 7000);
    QCOMPARE(edit.text(), QStringLiteral("10"));
    QVERIFY(!edit.isEditing());
    QCOMPARE(saved.count(), 0);

    // A new period starts with the next edit.
    QTest::keyClick(&edit, Qt::Key_5);
    QCOMPARE(editing.count(), 2);
    QTest::keyClick(&edit, Qt::Key_Return);
    QCOMPARE(saved.count(), 1);
    QVERIFY(!edit.isEditing());
}

// Two 3500 ms pauses total 7000 ms, longer than the 5000 ms time-out, but no reset occurs because
// neither pause alone reaches it. The reset then comes about 1500 ms later and restores the text
// 1.
void tst_LineEditNumber::keystrokesKeepEditAlive()
{
    LineEdit edit;
    edit.enableTimeout(true);
    edit.setText(QStringLiteral("1"));
    QSignalSpy reset(&edit, &LineEdit::textReset);
    QTest::keyClick(&edit, Qt::Key_2);
    QTest::qWait(3500);
    QTest::keyClick(&edit, Qt::Key_3); // restarts the 5000 ms
    QTest::qWait(3500);
    QCOMPARE(reset.count(), 0);
    QCOMPARE(edit.text(), QStringLiteral("123"));
    QTRY_COMPARE_WITH_TIMEOUT(reset.count(), 1, 4000);
    QCOMPARE(edit.text(), QStringLiteral("1"));
}

// enableTimeout(false) removes the time-out fully: no textEditing, no editing state, and no reset
// even after 5600 ms.
void tst_LineEditNumber::disablingTimeoutRemovesIt()
{
    LineEdit edit;
    edit.enableTimeout(true);
    edit.enableTimeout(false);
    edit.setText(QStringLiteral("1"));
    QSignalSpy editing(&edit, &LineEdit::textEditing);
    QSignalSpy reset(&edit, &LineEdit::textReset);
    QTest::keyClick(&edit, Qt::Key_2);
    QCOMPARE(editing.count(), 0);
    QVERIFY(!edit.isEditing());
    QTest::qWait(5600);
    QCOMPARE(reset.count(), 0);
    QCOMPARE(edit.text(), QStringLiteral("12"));
}

void tst_LineEditNumber::focusOutCommitsEdit()
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* timed = new LineEdit(&window);
    auto* plain = new LineEdit(&window);
    auto* other = new QLineEdit(&window);
    layout->addWidget(timed);
    layout->addWidget(plain);
    layout->addWidget(other);
    timed->enableTimeout(true);
    timed->setText(QStringLiteral("10"));
    plain->setText(QStringLiteral("20"));
    window.show();
    QApplication::setActiveWindow(&window);
    // Focus changes are only delivered to an active window, so the test waits for activation, then
    // polls focus with QTRY_VERIFY.
    QVERIFY(QTest::qWaitForWindowActive(&window));

    // Focus starts on the plain QLineEdit so that focusing timed is a real change and gotFocus
    // fires exactly once.
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());
    QSignalSpy gotFocus(timed, &LineEdit::gotFocus);
    QSignalSpy timedSaved(timed, &LineEdit::textSaved);
    QSignalSpy plainSaved(plain, &LineEdit::textSaved);

    timed->setFocus();
    QTRY_VERIFY(timed->hasFocus());
    QCOMPARE(gotFocus.count(), 1);
    timed->selectAll();
    QTest::keyClicks(timed, QStringLiteral("15"));
    // Moving focus to the other field commits the typed 15 from timed without any Return.
    QTest::mouseClick(other, Qt::LeftButton);
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());
    QCOMPARE(timedSaved.count(), 1);
    QCOMPARE(timedSaved.at(0).at(0).toString(), QStringLiteral("15"));

    // Without the time-out, leaving the field does not commit.
    plain->setFocus();
    QTRY_VERIFY(plain->hasFocus());
    QTest::keyClick(plain, Qt::Key_5);
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());
    QCOMPARE(plainSaved.count(), 0);
    QCOMPARE(plain->savedText(), QStringLiteral("20"));
}

// setText runs each character through the filter: in 1,5 mW the comma becomes a point and the rest
// are dropped, giving 1.5, which is saved and reported by numberChanged. A text with no accepted
// characters becomes empty and reads as 0.
void tst_LineEditNumber::setTextFiltersCharacters()
{
    LineEditNumber edit;
    QCOMPARE(edit.alignment(), Qt::AlignRight);
    QSignalSpy changed(&edit, &LineEditNumber::numberChanged);
    edit.setText(QStringLiteral("1,5 mW"));
    QCOMPARE(edit.text(), QStringLiteral("1.5"));
    QCOMPARE(edit.savedText(), QStringLiteral("1.5"));
    QCOMPARE(edit.number(), 1.5);
    QCOMPARE(changed.last().at(0).toDouble(), 1.5);

    edit.setText(QStringLiteral("abc"));
    QCOMPARE(edit.text(), QString());
    QCOMPARE(changed.last().at(0).toDouble(), 0.0);
    QCOMPARE(edit.number(), 0.0);

    // Through the base class the filter is bypassed.
    static_cast<LineEdit&>(edit).setText(QStringLiteral("2 W"));
    QCOMPARE(edit.text(), QStringLiteral("2 W"));
    QCOMPARE(edit.number(), 0.0);
}

void tst_LineEditNumber::setNumberFormats_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("precision");
    QTest::addColumn<bool>("significant");
    QTest::addColumn<QString>("text");
    // The fixed form takes precision as decimals (-0.125 with 1 gives -0.1); the significant form
    // formats as numberWithSignificantDigits does.
    QTest::newRow("fixed") << 2.5 << 2 << false << "2.50";
    QTest::newRow("significant") << 1234.5 << 3 << true << "1230";
    QTest::newRow("significant zero") << 0.0 << 3 << true << "0.00";
    QTest::newRow("fixed negative") << -0.125 << 1 << false << "-0.1";
}

void tst_LineEditNumber::setNumberFormats()
{
    QFETCH(double, value);
    QFETCH(int, precision);
    QFETCH(bool, significant);
    QFETCH(QString, text);
    LineEditNumber edit;
    QSignalSpy saved(&edit, &LineEditNumber::numberSaved);
    // The third argument selects significant digits; the two-argument call keeps fixed decimals.
    if (significant)
        edit.setNumber(value, precision, true);
    else
        edit.setNumber(value, precision);
    QCOMPARE(edit.text(), text);
    QCOMPARE(saved.count(), 0); // a program-set number is not a commit
}

void tst_LineEditNumber::keyHandling()
{
    // The clipboard holds 999 so that a paste would be visible. A, Ctrl+V, Escape and Space then
    // leave both the text and the cursor unchanged.
    QApplication::clipboard()->setText(QStringLiteral("999"));
    LineEditNumber edit;
    edit.setText(QStringLiteral("12.5"));
    edit.setCursorPosition(4);

    QTest::keyClick(&edit, Qt::Key_A);
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(&edit, Qt::Key_Escape);
    QTest::keyClick(&edit, Qt::Key_Space);
    QCOMPARE(edit.text(), QStringLiteral("12.5"));
    QCOMPARE(edit.cursorPosition(), 4);
    // Home and End move as in any line edit.
    QTest::keyClick(&edit, Qt::Key_Home);
    QCOMPARE(edit.cursorPosition(), 0);
    QTest::keyClick(&edit, Qt::Key_End);
    QCOMPARE(edit.cursorPosition(), 4);

    // Left moves the cursor from 4 to 3, and Backspace removes the point, giving 125 with the
    // cursor at 2. Minus and x are then inserted there, giving 12-x5, so the filter does not check
    // position.
    QTest::keyClick(&edit, Qt::Key_Left);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QCOMPARE(edit.text(), QStringLiteral("125"));
    QTest::keyClick(&edit, Qt::Key_Minus);
    QTest::keyClick(&edit, Qt::Key_X);
    QCOMPARE(edit.text(), QStringLiteral("12-x5"));

    // Ctrl+X is the X key: it cuts.
    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(edit.text(), QString());
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("12-x5"));
}

void tst_LineEditNumber::selectionKeys_data()
{
    // A field showing 125 with the cursor where a click left it (after the 1); the keys, then
    // typing 30.
    QTest::addColumn<QList<int>>("keys"); // key codes; Shift or Control given by the next column
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("result");
    // From the cursor after the 1 in 125, Shift+Home selects 1, so typing 30 gives 3025; End then
    // Shift+Home selects everything.
    QTest::newRow("ctrl+a replaces all") << QList<int>{Qt::Key_A} << int(Qt::ControlModifier) << "30";
    QTest::newRow("home types in front") << QList<int>{Qt::Key_Home} << int(Qt::NoModifier) << "30125";
    QTest::newRow("end types behind") << QList<int>{Qt::Key_End} << int(Qt::NoModifier) << "12530";
    QTest::newRow("shift+home replaces the start") << QList<int>{Qt::Key_Home} << int(Qt::ShiftModifier) << "3025";
    QTest::newRow("end, shift+home replaces all")
        << QList<int>{Qt::Key_End, Qt::Key_Home} << int(Qt::ShiftModifier) << "30";
}

void tst_LineEditNumber::selectionKeys()
{
    QFETCH(QList<int>, keys);
    QFETCH(int, modifiers);
    QFETCH(QString, result);
    LineEditNumber edit;
    edit.setText(QStringLiteral("125"));
    edit.setCursorPosition(1);
    for (int i = 0; i < keys.size(); ++i) {
        // The modifier goes with the last key (End then Shift+Home).
        const auto mods = i == keys.size() - 1 ? Qt::KeyboardModifiers(modifiers) : Qt::NoModifier;
        QTest::keyClick(&edit, Qt::Key(keys.at(i)), mods);
    }
    QTest::keyClicks(&edit, QStringLiteral("30"));
    QCOMPARE(edit.text(), result);
}

void tst_LineEditNumber::commaTypesPeriod()
{
    LineEditNumber edit;
    QTest::keyClicks(&edit, QStringLiteral("3"));
    // A comma typed as a key event is turned into a point, as in setText.
    QTest::keyClick(&edit, Qt::Key_Comma, Qt::NoModifier);
    QTest::keyClicks(&edit, QStringLiteral("25"));
    QCOMPARE(edit.text(), QStringLiteral("3.25"));
}

// Shift does not change the direction: Up gives 1 and Shift+Down gives -1, both through
// arrowPressed.
void tst_LineEditNumber::arrowsReportDirection()
{
    LineEditNumber edit;
    edit.allowNudge(1.0);
    edit.setText(QStringLiteral("5"));
    QSignalSpy arrows(&edit, &LineEditNumber::arrowPressed);
    QTest::keyClick(&edit, Qt::Key_Up);
    QTest::keyClick(&edit, Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(arrows.count(), 2);
    QCOMPARE(arrows.at(0).at(0).toInt(), 1);
    QCOMPARE(arrows.at(1).at(0).toInt(), -1);
    // The owner decides what an arrow does: the field does not nudge by itself.
    QCOMPARE(edit.text(), QStringLiteral("5"));
}

void tst_LineEditNumber::nudgeCommits_data()
{
    QTest::addColumn<double>("step");
    QTest::addColumn<int>("direction");
    QTest::addColumn<QString>("text");
    // Each row gives the step, the sign passed to nudge, and the text expected from 1.0. A whole
    // step shows no decimals (2), 0.05 shows two (0.95) and 0.001 shows three (1.001).
    QTest::newRow("0.5 up") << 0.5 << 1 << "1.5";
    QTest::newRow("1 up") << 1.0 << 1 << "2";
    QTest::newRow("0.05 down") << 0.05 << -1 << "0.95";
    QTest::newRow("0.25 up") << 0.25 << 1 << "1.3"; // one decimal for 0.25
    QTest::newRow("0.001 up") << 0.001 << 1 << "1.001";
}

void tst_LineEditNumber::nudgeCommits()
{
    QFETCH(double, step);
    QFETCH(int, direction);
    QFETCH(QString, text);
    LineEditNumber edit;
    edit.enableTimeout(true);
    edit.setText(QStringLiteral("1.0"));
    edit.allowNudge(step);
    QSignalSpy textSaved(&edit, &LineEdit::textSaved);
    QSignalSpy numberSaved(&edit, &LineEditNumber::numberSaved);
    // A nudge is a commit: exactly one textSaved and one numberSaved carrying the shown value,
    // even with the time-out enabled.
    edit.nudge(direction);
    QCOMPARE(edit.text(), text);
    QCOMPARE(textSaved.count(), 1);
    QCOMPARE(numberSaved.count(), 1);
    QCOMPARE(numberSaved.at(0).at(0).toDouble(), text.toDouble());
}

void tst_LineEditNumber::textsHeldBackAfterNudge()
{
    LineEditNumber edit;
    edit.setText(QStringLiteral("1.0"));
    QSignalSpy numberSaved(&edit, &LineEditNumber::numberSaved);

    // A step of 0 makes nudge do nothing: the text stays and nothing is saved.
    edit.allowNudge(0.0);
    edit.nudge(1);
    QCOMPARE(edit.text(), QStringLiteral("1.0"));
    QCOMPARE(numberSaved.count(), 0);

    edit.allowNudge(0.5);
    edit.nudge(1);
    QCOMPARE(edit.text(), QStringLiteral("1.5"));

    // Device values arriving right after the nudge wait; only the last survives.
    edit.setText(QStringLiteral("7"));
    edit.setText(QStringLiteral("8"));
    QCOMPARE(edit.text(), QStringLiteral("1.5"));
    // QTRY_COMPARE keeps running the event loop until the hold-back ends and the last held text,
    // 8, shows.
    QTRY_COMPARE(edit.text(), QStringLiteral("8"));

    // Once the hold-back is over, values show at once.
    QTest::qWait(300);
    // After a further 300 ms wait, setText shows at once, so the hold-back has ended by then.
    edit.setText(QStringLiteral("9"));
    QCOMPARE(edit.text(), QStringLiteral("9"));
}

QTEST_MAIN(tst_LineEditNumber)
#include "tst_lineeditnumber.moc"
