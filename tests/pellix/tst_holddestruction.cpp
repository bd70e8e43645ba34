#include "slidertesthelpers.h"
#include "widgettestmain.h"

#include "comboslider.h"
#include "combosliderscale.h"
#include "combosliderunit.h"
#include "horizontalslider.h"
#include "lineeditnumberng.h"
#include "rangedinputslider.h"
#include "rangedinputsliderng.h"
#include "rangedscaleslider.h"
#include "scaleslider.h"
#include "scalesliderng.h"
#include "sliderhold.h"

#include <QAction>
#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPair>
#include <QPointer>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <functional>

// A handle held while the widgets around it are deleted: the field as a window of its own, the
// window that holds the field (of a class of the program's, or a plain QWidget), the field's
// pop-up slider, or a page that the program removes with deleteLater from a window that stays
// open. The hold goes with them: nothing of the field, its
// slider or the hold is heard once the deletion began (no restore, no put-back, no end of the
// hold), and the window that stays takes its keys again once the button is let go.

namespace {

enum class Kind { Panel, RangeNG, Popup, Combo, OldRange };
enum class Way { OwnWindow, Window, PlainWindow, Popup, PageLater };

// A window or page of the program's own classes: its destructor runs before QWidget's, which
// hides the window and hands the activation on.
class Page : public QWidget
{
    Q_OBJECT

public:
    std::function<void()> going;
    ~Page() override
    {
        if (going)
            going();
    }
};

// Every signal of the watched objects that arrives while recording.
class LateSignals : public QObject
{
    Q_OBJECT

public:
    // The signals that the program's classes of the object declare. (Qt's own line edit tells of
    // the focus its window loses while the window goes, as for any window.)
    void watch(QObject* object)
    {
        const QMetaObject* meta = object->metaObject();
        const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("arrived()"));
        for (int i = firstOwnMethod(meta); i < meta->methodCount(); ++i) {
            const QMetaMethod signal = meta->method(i);
            if (signal.methodType() != QMetaMethod::Signal)
                continue;
            m_names.insert({object, i}, QString::fromLatin1(meta->className()) + QStringLiteral("::")
                                            + QString::fromLatin1(signal.methodSignature()));
            connect(object, signal, this, slot);
        }
    }
    void start() { m_on = true; }
    void stop() { m_on = false; }
    QStringList arrivals;

private slots:
    void arrived()
    {
        if (m_on)
            arrivals << m_names.value({sender(), senderSignalIndex()});
    }

private:
    static int firstOwnMethod(const QMetaObject* meta)
    {
        const QList<const QMetaObject*> qts{&QObject::staticMetaObject, &QWidget::staticMetaObject,
                                            &QFrame::staticMetaObject, &QLabel::staticMetaObject,
                                            &QLineEdit::staticMetaObject};
        for (const QMetaObject* m = meta; m; m = m->superClass()) {
            if (qts.contains(m))
                return m->methodCount();
        }
        return 0;
    }

    QHash<QPair<const QObject*, int>, QString> m_names;
    bool m_on = false;
};

struct HandleProbe : ScaleSliderNG
{
    static QPoint centre(const ScaleSliderNG* slider, int index)
    {
        return (slider->*(&HandleProbe::getHandleRect))(index).center();
    }
};

// The slider of the field's own (not the pop-up of one of its inputs).
template <class Slider>
Slider* sliderOf(QWidget* field)
{
    for (Slider* slider : field->findChildren<Slider*>()) {
        if (!slider->isWindow())
            return slider;
    }
    return nullptr;
}

// The kind of field, its handle at the low end of the range.
QWidget* makeField(Kind kind)
{
    switch (kind) {
    case Kind::Panel: {
        auto* panel = new HorizontalSlider(10, ScaleSliderNG::Linear);
        panel->setValuePrecision(1);
        panel->setRange(0, 100, true);
        panel->setValue(10);
        return panel;
    }
    case Kind::RangeNG: {
        auto* range = new RangedInputSliderNG(0);
        range->setPrecision(1);
        range->setRange(0, 100, true);
        range->setDoubleRange(0, 100, true);
        range->setStopValue(100);
        return range;
    }
    case Kind::Popup: {
        auto* field = new LineEditNumberNG;
        field->setValuePrecision(1);
        field->setRange(0, 100, true);
        field->setValue(10);
        field->popUpSliderEnable(true, false);
        ScaleSliderNG* popup = field->findChild<ScaleSliderNG*>();
        // A desktop never activates the pop-up (it asks not to take the focus); the offscreen
        // platform activates every window it shows but a tool tip.
        popup->setWindowFlags((popup->windowFlags() & ~Qt::WindowType_Mask) | Qt::ToolTip);
        return field;
    }
    case Kind::Combo: {
        auto* combo = new ComboSlider(0);
        auto* scale = new ComboSliderScale(QStringLiteral("Power"));
        scale->addUnit(new ComboSliderUnit(QStringLiteral("%"), 0, 100, 1));
        combo->addScale(scale);
        combo->setValue(10);
        return combo;
    }
    case Kind::OldRange:
        return SliderTest::rangeTwoToFifty();
    }
    return nullptr;
}

// Presses the handle of the field's slider (for a number field, of its pop-up, opened first) and
// drags it to the right in a few moves, as the mouse does; the slider held.
QWidget* pressAndDrag(Kind kind, QWidget* field)
{
    QWidget* slider = nullptr;
    QPoint at;
    switch (kind) {
    case Kind::Panel:
    case Kind::RangeNG:
        slider = sliderOf<ScaleSliderNG>(field);
        at = HandleProbe::centre(static_cast<ScaleSliderNG*>(slider), 0);
        break;
    case Kind::Popup: {
        auto* popup = field->findChild<ScaleSliderNG*>();
        field->actions().constLast()->trigger(); // as the click on the field's slider button
        if (!QTest::qWaitForWindowExposed(popup))
            return nullptr;
        slider = popup;
        at = HandleProbe::centre(popup, 0);
        break;
    }
    case Kind::Combo: {
        auto* old = sliderOf<ScaleSlider>(field);
        slider = old;
        at = QPoint(old->handlePosition() + 17, 17);
        break;
    }
    case Kind::OldRange: {
        auto* range = sliderOf<RangedScaleSlider>(field);
        slider = range;
        at = QPoint(range->startHandlePosition() + RangedScaleSlider::kHandleSize / 2,
                    RangedScaleSlider::kHandleSize / 2);
        break;
    }
    }
    SliderTest::sendMouse(slider, QEvent::MouseButtonPress, at, Qt::LeftButton);
    for (int i = 1; i <= 4; ++i)
        SliderTest::sendMouse(slider, QEvent::MouseMove, at + QPoint(15 * i, 0), Qt::LeftButton);
    return slider;
}

bool showActive(QWidget* window)
{
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        return false;
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window);
}

} // namespace

class tst_HoldDestruction : public QObject
{
    Q_OBJECT

private slots:
    void heldWidgetsDeleted_data();
    void heldWidgetsDeleted();
};

void tst_HoldDestruction::heldWidgetsDeleted_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("way");
    const QList<QPair<Kind, const char*>> kinds{{Kind::Panel, "panel"},
                                                {Kind::RangeNG, "range NG"},
                                                {Kind::Popup, "pop-up"},
                                                {Kind::Combo, "combo slider"},
                                                {Kind::OldRange, "old range"}};
    const QList<QPair<Way, const char*>> ways{{Way::OwnWindow, "own window"},
                                              {Way::Window, "its window"},
                                              {Way::PlainWindow, "its plain window"},
                                              {Way::Popup, "its pop-up"},
                                              {Way::PageLater, "page deleted later"}};
    for (const auto& kind : kinds) {
        for (const auto& way : ways) {
            if (way.first == Way::Popup && kind.first != Kind::Popup)
                continue; // only the number field has a slider of its own window
            QTest::addRow("%s, %s", kind.second, way.second) << int(kind.first) << int(way.first);
        }
    }
}

void tst_HoldDestruction::heldWidgetsDeleted()
{
    QFETCH(int, kind);
    QFETCH(int, way);

    LateSignals late;
    // The window that stays open, with a line edit for the keys; the page or the field itself
    // where that is what goes, else the field's own window beside it.
    QScopedPointer<QWidget> stay(new QWidget);
    auto* stayLayout = new QVBoxLayout(stay.data());
    auto* keys = new QLineEdit;
    stayLayout->addWidget(keys);
    stay->resize(600, 300);

    QWidget* field = makeField(Kind(kind));
    const auto newPage = [&late] {
        auto* page = new Page;
        page->going = [&late] { late.start(); };
        return page;
    };
    QPointer<QWidget> gone; // what the test deletes
    QPointer<QWidget> ownWindow;
    switch (Way(way)) {
    case Way::OwnWindow:
        field->resize(500, field->sizeHint().height());
        ownWindow = field;
        gone = field;
        break;
    case Way::Window:
    case Way::PlainWindow: {
        QWidget* window = Way(way) == Way::Window ? newPage() : new QWidget;
        (new QVBoxLayout(window))->addWidget(field);
        window->resize(500, 300);
        ownWindow = window;
        gone = window;
        break;
    }
    case Way::Popup:
        stayLayout->addWidget(field);
        gone = field->findChild<ScaleSliderNG*>();
        break;
    case Way::PageLater: {
        Page* page = newPage();
        (new QVBoxLayout(page))->addWidget(field);
        stayLayout->addWidget(page);
        gone = page;
        break;
    }
    }
    // Whatever is left at the end, the field's own window first.
    const auto cleanup = qScopeGuard([&ownWindow] { delete ownWindow; });

    QVERIFY(showActive(stay.data()));
    if (ownWindow)
        QVERIFY(showActive(ownWindow));

    QWidget* slider = pressAndDrag(Kind(kind), field);
    QVERIFY(slider);
    QPointer<SliderHold> hold = slider->findChild<SliderHold*>();
    QVERIFY(hold && hold->isHeld());

    late.watch(field);
    for (QObject* part : field->findChildren<QObject*>()) {
        if (qobject_cast<QLineEdit*>(part) || qobject_cast<ScaleSliderNG*>(part) || qobject_cast<ScaleSlider*>(part)
            || qobject_cast<RangedScaleSlider*>(part) || qobject_cast<SliderHold*>(part))
            late.watch(part);
    }

    if (Way(way) == Way::PageLater) {
        gone->deleteLater();
        QTRY_VERIFY(gone.isNull());
    } else {
        late.start();
        delete gone;
    }
    QVERIFY(hold.isNull());

    // The button let go in the window that stays; its keys are taken again.
    SliderTest::sendMouse(stay.data(), QEvent::MouseButtonRelease, QPoint(10, 10), Qt::NoButton);
    keys->setFocus();
    QTest::keyClicks(keys, QStringLiteral("42"));
    QCOMPARE(keys->text(), QStringLiteral("42"));

    late.stop();
    QVERIFY2(late.arrivals.isEmpty(), qPrintable(late.arrivals.join(QStringLiteral(", "))));
}

HALVIO_WIDGET_TEST_MAIN(tst_HoldDestruction)
#include "tst_holddestruction.moc"
