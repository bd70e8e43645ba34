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
#include <QVBoxLayout>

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
        } else if (kind == QLatin1String("power field")) {
            auto* field = new LineEditPowerNG;
            field->setValuePrecision(1);
            field->setRange(2, 50, true);
            field->setValue(20);
            owner = input = field;
            written = std::make_unique<QSignalSpy>(field, &LineEditPowerNG::valueChanged);
            reason = QStringLiteral("Allowed range: 2 to 50");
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
        }
        layout->addWidget(owner);
        layout->addWidget(new QLineEdit);
        window.show();
        QApplication::setActiveWindow(&window);
    }
};

} // namespace

class tst_RefusedNumberLeft : public QObject
{
    Q_OBJECT

private slots:
    void leftEntryIsToldForAWhile_data();
    void leftEntryIsToldForAWhile();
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
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    QVERIFY(w.input);
    w.input->setFocus();
    QTRY_VERIFY(w.input->hasFocus());
    w.input->selectAll();
    QTest::keyClicks(w.input, QStringLiteral("150"));
    QCOMPARE(w.input->text(), QStringLiteral("150"));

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

QTEST_MAIN(tst_RefusedNumberLeft)
#include "tst_refusednumberleft.moc"
