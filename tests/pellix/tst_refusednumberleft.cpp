#include "comboslider.h"
#include "combosliderscale.h"
#include "combosliderunit.h"
#include "fieldmark.h"
#include "lineeditnumber.h"
#include "lineeditpowerng.h"
#include "rangedinputslider.h"
#include "slidertesthelpers.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QLayout>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace {

// A shown, active window with a number field of the given kind, its value 20 in the range 2 to
// 50, and a plain field after it for the focus to go to.
struct NumberWindow {
    QWidget window;
    QWidget* owner = nullptr; // the widget the field belongs to, hidden and shown as its view is
    QLineEdit* input = nullptr;
    std::unique_ptr<QSignalSpy> written; // the value the owner hands on
    QString reason;
    std::function<void(double)> read; // a value read from the device

    explicit NumberWindow(const QString& kind)
    {
        auto* layout = new QVBoxLayout(&window);
        if (kind == QLatin1String("power slider")) {
            auto* slider = new ComboSlider(0);
            auto* scale = new ComboSliderScale(QStringLiteral("Power"));
            scale->addUnit(new ComboSliderUnit(QStringLiteral("%"), 2, 50, 1));
            slider->addScale(scale);
            slider->setValue(20);
            owner = slider;
            input = slider->getLineInput();
            written = std::make_unique<QSignalSpy>(slider, &ComboSlider::valueChanged);
            reason = QStringLiteral("Allowed range: 2 to 50 %");
            read = [slider](double v) { slider->setValue(v); };
        } else if (kind == QLatin1String("power field")) {
            auto* field = new LineEditPowerNG;
            field->setValuePrecision(1);
            field->setRange(2, 50, true);
            field->setValue(20);
            owner = input = field;
            written = std::make_unique<QSignalSpy>(field, &LineEditPowerNG::valueChanged);
            reason = QStringLiteral("Allowed range: 2 to 50");
            read = [field](double v) { field->setValue(v); };
        } else {
            auto* range = SliderTest::rangeTwoToFifty();
            range->setStartValue(20);
            owner = range;
            for (LineEditNumber* start : range->findChildren<LineEditNumber*>()) {
                if (start->text() == QLatin1String("20.0"))
                    input = start;
            }
            written = std::make_unique<QSignalSpy>(range, &RangedInputSlider::startValueChanged);
            reason = QStringLiteral("Allowed range: 2 to 50 nm");
            read = [range](double v) { range->setStartValue(v); };
        }
        layout->addWidget(owner);
        layout->addWidget(below);
        window.show();
        QApplication::setActiveWindow(&window);
    }

    // The field focused, with the text typed over its value.
    bool typeOver(const QString& typed)
    {
        if (!QTest::qWaitForWindowActive(&window) || !input)
            return false;
        input->setFocus();
        if (!QTest::qWaitFor([this] { return input->hasFocus(); }))
            return false;
        input->selectAll();
        QTest::keyClicks(input, typed);
        return input->text() == typed;
    }

    QLineEdit* below = new QLineEdit;
};

} // namespace

class tst_RefusedNumberLeft : public QObject
{
    Q_OBJECT

private slots:
    void leftEntryIsToldForAWhile_data();
    void leftEntryIsToldForAWhile();
    void refusalAfterwards_data();
    void refusalAfterwards();
};

void tst_RefusedNumberLeft::leftEntryIsToldForAWhile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("ending"); // how the user leaves the field with 150 typed
    for (const char* kind : {"power slider", "power field", "range start"}) {
        for (const char* ending : {"Tab", "Return, then Tab", "view switched"})
            QTest::addRow("%s, %s", kind, ending) << QString::fromLatin1(kind) << QString::fromLatin1(ending);
    }
}

// A number outside the range that the user leaves the field with is refused, nothing is handed
// on, and the field shows the value in force, told "Not taken: " with the reason (popped up once)
// until the notice ends; the mark goes with it, and showing the view again does not bring it
// back. A view switched away ends the notice when it is shown again. Return keeps the field
// marked with the reason while the user stays in it.
void tst_RefusedNumberLeft::leftEntryIsToldForAWhile()
{
    QFETCH(QString, kind);
    QFETCH(QString, ending);

    QToolTip::hideText();
    NumberWindow w(kind);
    QVERIFY(w.typeOver(QStringLiteral("150")));

    if (ending == QLatin1String("Return, then Tab")) {
        QTest::keyClick(w.input, Qt::Key_Return);
        QVERIFY(w.input->hasFocus());
        QCOMPARE(w.input->toolTip(), w.reason);
    }
    if (ending == QLatin1String("view switched")) {
        w.owner->hide();
        QVERIFY(!w.input->hasFocus());
        w.owner->show();
    } else {
        QTest::keyClick(w.input, Qt::Key_Tab);
        QTRY_VERIFY(!w.input->hasFocus());
    }
    QCOMPARE(w.input->text(), QStringLiteral("20.0"));
    QCOMPARE(w.written->count(), 0);
    if (ending != QLatin1String("view switched")) {
        const QString told = QStringLiteral("Not taken: ") + w.reason;
        QVERIFY(FieldMark::isMarked(w.input));
        QCOMPARE(w.input->toolTip(), told);
        QTRY_VERIFY(QToolTip::isVisible() && QToolTip::text() == told);
        // The notice ends at its timer's time-out, made short here.
        QTimer* notice = FieldMark::noticeTimer(w.input);
        QVERIFY(notice && notice->isActive());
        notice->setInterval(1);
        QTRY_VERIFY(!FieldMark::isMarked(w.input));
        w.owner->hide();
        w.owner->show();
    }
    QVERIFY(!FieldMark::isMarked(w.input));
    QCOMPARE(w.input->toolTip(), QString());
    QCOMPARE(w.input->text(), QStringLiteral("20.0"));
    QCOMPARE(w.written->count(), 0);
}

void tst_RefusedNumberLeft::refusalAfterwards_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("next"); // what follows the refused Return of 150
    for (const char* kind : {"power slider", "power field", "range start"}) {
        QTest::addRow("%s, layout", kind) << QString::fromLatin1(kind) << QStringLiteral("layout");
        QTest::addRow("%s, new read after leaving", kind) << QString::fromLatin1(kind) << QStringLiteral("read");
    }
    for (const char* kind : {"power slider", "power field"})
        QTest::addRow("%s, arrow step", kind) << QString::fromLatin1(kind) << QStringLiteral("Up");
}

// After a refused Return: the mark neither resizes the field nor moves what is below it; an arrow
// step is the user's value, taken, and ends the refusal (no mark, nothing told on leaving); a new
// read ends the notice at once, its tool tip with it.
void tst_RefusedNumberLeft::refusalAfterwards()
{
    QFETCH(QString, kind);
    QFETCH(QString, next);

    QToolTip::hideText();
    NumberWindow w(kind);
    QVERIFY(w.typeOver(QStringLiteral("150")));
    const QRect field = w.input->geometry();
    const QRect below = w.below->geometry();
    QTest::keyClick(w.input, Qt::Key_Return);
    QVERIFY(FieldMark::isMarked(w.input));
    QCOMPARE(w.written->count(), 0);

    if (next == QLatin1String("layout")) {
        for (QWidget* holder : {w.owner, &w.window}) {
            if (QLayout* layout = holder->layout())
                layout->activate();
        }
        QCOMPARE(w.input->geometry(), field);
        QCOMPARE(w.below->geometry(), below);
        return;
    }
    if (next == QLatin1String("Up")) {
        QTest::keyClick(w.input, Qt::Key_Up);
        QCOMPARE(w.written->count(), 1);
        QCOMPARE(w.written->first().at(0).toDouble(), 20.1);
        QVERIFY(!FieldMark::isMarked(w.input));
        QTest::keyClick(w.input, Qt::Key_Tab);
        QTRY_VERIFY(!w.input->hasFocus());
        QVERIFY(!FieldMark::isMarked(w.input));
        QCOMPARE(w.input->toolTip(), QString());
        QCOMPARE(w.input->text(), QStringLiteral("20.1"));
        return;
    }
    QTest::keyClick(w.input, Qt::Key_Tab);
    QTRY_VERIFY(!w.input->hasFocus());
    const QString told = QStringLiteral("Not taken: ") + w.reason;
    QTRY_VERIFY(QToolTip::isVisible() && QToolTip::text() == told);
    w.read(30);
    QCOMPARE(w.input->text(), QStringLiteral("30.0"));
    QVERIFY(!FieldMark::isMarked(w.input));
    QCOMPARE(w.input->toolTip(), QString());
    // Gone well before the notice's own time would have ended it.
    QTRY_VERIFY_WITH_TIMEOUT(!QToolTip::isVisible(), FieldMark::kNoticeMs / 2);
    QCOMPARE(w.written->count(), 0);
}

QTEST_MAIN(tst_RefusedNumberLeft)
#include "tst_refusednumberleft.moc"
