#include "addressfield.h"
#include "comboslider.h"
#include "combosliderscale.h"
#include "combosliderunit.h"
#include "fieldmark.h"
#include "lineedit.h"
#include "lineeditnumber.h"
#include "lineeditnumberng.h"
#include "lineeditpowerng.h"
#include "rangedinputslider.h"
#include "slidertesthelpers.h"
#include "widgettestmain.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include <functional>
#include <memory>

// Every short sequence of the user's and the device's events on every kind of editable field,
// each step checked against a small model of how an entry goes: what is sent, what the field
// shows, its mark, its "Not taken" notice and tool tip, and that nothing around it moves.

namespace {

enum Event { Read, Change, BadChange, Undo, Return, Up, Tab, Reshow, NoticeEnd, EventCount };

const char* const kEventNames[EventCount] = {"read", "change", "bad", "undo", "Return",
                                             "Up",   "Tab",    "reshow", "notice-end"};

const QString kNotTaken = QStringLiteral("Not taken: ");

// The check of a name field: a device may hold a longer name than the field takes.
QString nameRefusal(const QString& text)
{
    return text.isEmpty() || text.size() > 8 ? QStringLiteral("A name of 1 to 8 characters") : QString();
}

// What sets one kind of field apart from the others. A line edit takes texts its check lets
// through; a number kind takes numbers of its range, with one decimal.
struct Kind {
    const char* name;
    QString initial;       // the device's value when the sequence begins
    QString badText;       // an entry the field refuses
    QString reason;        // why it is refused
    bool steps;            // a number kind: Up steps the shown value by 0.1 and sends it
    bool stepHoldsReads;   // after a step, reads wait until the entry gives way
    bool returnResends;    // Return in a field the user has not changed sends the value in force
    bool shortReadHold;    // a read right after a step shows a moment later

    QString readText(int n) const { return text(20 + n, QStringLiteral("10.0.0.%1"), QStringLiteral("dev%1")); }
    QString changeText(int n) const
    {
        return text(40.5 + n, QStringLiteral("10.0.0.%1"), QStringLiteral("name%1"));
    }
    QString stepped(const QString& shown) const { return QString::number(shown.toDouble() + 0.1, 'f', 1); }
    QString refusal(const QString& entry) const
    {
        if (steps)
            return entry == badText ? reason : QString();
        return name == QLatin1String("name field") ? nameRefusal(entry)
                                                   : AddressField::refusal(AddressField::Ipv4, entry);
    }

private:
    QString text(double value, const QString& address, const QString& deviceName) const
    {
        if (steps)
            return QString::number(value, 'f', 1);
        return (name == QLatin1String("name field") ? deviceName : address).arg(int(value));
    }
};

const QString kTen = QStringLiteral("10.0");
const QString kTooHigh = QStringLiteral("150");
const Kind kKinds[] = {
    {"address field", QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.300"),
     AddressField::refusal(AddressField::Ipv4, QStringLiteral("10.0.0.300")), false, false, true, false},
    // The device's name is longer than the field takes, and the bad entry is the emptied field.
    {"name field", QStringLiteral("device-name-1"), QString(), nameRefusal(QString()), false, false, true, false},
    {"power field", kTen, kTooHigh, QStringLiteral("Allowed range: 0 to 100"), true, true, false, false},
    {"number field", kTen, kTooHigh, QStringLiteral("Allowed range: 0 to 100"), true, true, false, false},
    {"power slider", kTen, kTooHigh, QStringLiteral("Allowed range: 0 to 100 %"), true, false, true, true},
    {"range start", kTen, kTooHigh, QStringLiteral("Allowed range: 2 to 50 nm"), true, false, true, true},
};

const Kind& kindNamed(const QString& name)
{
    for (const Kind& kind : kKinds) {
        if (name == QLatin1String(kind.name))
            return kind;
    }
    return kKinds[0];
}

// The field as the user and the device see it, after each event, from the rules of an entry:
// - a value is sent only for Return, leaving after a change, or a step, and it is the one shown;
// - a change undone (the text back at what the field showed when the entry began, however it
//   began) sends nothing on leaving, and Return takes the last value the field took: the device's
//   read or the user's own commit, whichever came last;
// - reads wait while the user is at work in the focused field; after leaving, the field shows the
//   last read, or the value just taken;
// - a refused entry is marked while the field has the focus (a line edit keeps the text, a number
//   kind shows the value in force) and told "Not taken" once left; any value taken or read, and
//   the user's next edit, end the mark; the view shown again ends any mark.
struct Model {
    explicit Model(const Kind& k)
        : kind(k)
        , shown(k.initial)
        , taken(k.initial)
    {
    }

    enum Entry { NoEntry, Typed, Refused };
    enum Mark { NoMark, Standing, Notice };

    const Kind& kind;
    QString shown;
    QString taken; // the last value the field took: the device's read or the user's commit
    QString start; // what the field showed when the user's entry began
    Entry entry = NoEntry;
    bool stepped = false; // the last act was a step, and the field has not been left since
    bool hadStep = false; // Up was pressed: a read may show a moment later
    bool focus = false;
    Mark mark = NoMark;
    bool tip = false; // a "Not taken" tool tip is on screen
    QStringList sent;
    int reads = 0;
    int changes = 0;

    bool refused(const QString& text) const { return !kind.refusal(text).isEmpty(); }
    bool atWork() const { return focus && (entry != NoEntry || (stepped && kind.stepHoldsReads)); }
    bool undone() const { return entry != NoEntry && shown == start; }

    void apply(Event event)
    {
        switch (event) {
        case Read: {
            taken = kind.readText(++reads);
            if (atWork())
                return; // held back until the entry gives way
            shown = taken;
            mark = NoMark;
            tip = false;
            return;
        }
        case Change:
            type(kind.changeText(++changes));
            return;
        case BadChange:
            type(kind.badText);
            return;
        case Undo:
            type(entry == NoEntry ? shown : start);
            return;
        case Return:
            press();
            if (undone() || entry == NoEntry) {
                // No change of the user's: the field takes the last value it took.
                giveWay();
            }
            if (refused(shown)) {
                refuse();
            } else if (entry == NoEntry) {
                if (kind.returnResends)
                    sent << shown;
                mark = NoMark;
            } else {
                take(shown);
            }
            return;
        case Up:
            press();
            if (!kind.steps)
                return;
            hadStep = true;
            if (refused(shown)) {
                refuse();
                return;
            }
            take(kind.stepped(shown));
            stepped = true;
            return;
        case Tab:
            if (focus)
                leave();
            return;
        case Reshow:
            if (focus)
                leave();
            mark = NoMark;
            tip = false;
            return;
        case NoticeEnd:
            if (mark == Notice) {
                mark = NoMark;
                tip = false;
            }
            return;
        case EventCount:
            return;
        }
    }

    // A key pressed in the field, which the user first clicks into.
    void press()
    {
        focus = true;
        tip = false;
    }
    void type(const QString& text)
    {
        press();
        if (text.isEmpty() && shown.isEmpty())
            return; // nothing to delete: no edit
        if (entry == NoEntry)
            start = shown;
        entry = Typed;
        shown = text;
        mark = NoMark; // the user's edit takes the mark away
    }
    void take(const QString& value)
    {
        sent << value;
        taken = value;
        shown = value;
        entry = NoEntry;
        stepped = false;
        mark = NoMark;
    }
    void giveWay()
    {
        shown = taken;
        entry = NoEntry;
        stepped = false;
    }
    void refuse()
    {
        if (entry == NoEntry)
            start = shown; // a refused Return in a field the user has not changed begins an entry
        mark = Standing;
        if (!kind.steps) { // a line edit keeps the refused text for the user to mend
            entry = Refused;
        } else {
            giveWay();
        }
    }
    void leave()
    {
        focus = false;
        tip = false;
        if (entry == Typed && !undone() && !refused(shown)) {
            take(shown);
        } else if ((entry != NoEntry && !undone()) || mark == Standing) {
            mark = Notice;
            tip = true;
        } else {
            mark = NoMark; // a notice of an earlier leaving goes with this one
        }
        giveWay();
    }
};

// The field of one kind in a view of its own, put at the top of the test's window, above the
// plain field that the focus goes to on Tab.
struct FieldView {
    QStringList sent; // before the view: a field may still send while the view goes
    std::function<void(const QString&)> read;
    std::unique_ptr<QWidget> view;
    QLineEdit* input = nullptr;

    FieldView(const Kind& kind, QVBoxLayout* column)
        : view(new QWidget)
    {
        const QString name = QLatin1String(kind.name);
        auto* layout = new QVBoxLayout(view.get());
        layout->setContentsMargins(0, 0, 0, 0);
        QWidget* context = view.get();
        const auto sendNumber = [this](double value) { sent << QString::number(value, 'f', 1); };
        if (!kind.steps) {
            auto* field = new LineEdit;
            if (name == QLatin1String("address field"))
                AddressField::apply(field, AddressField::Ipv4);
            else
                field->setEntryCheck(nameRefusal);
            field->enableTimeout(true);
            QObject::connect(field, &LineEdit::textSaved, context, [this](const QString& text) { sent << text; });
            read = [field](const QString& text) { field->setText(text); };
            input = field;
            layout->addWidget(field);
        } else if (name == QLatin1String("power slider")) {
            auto* slider = new ComboSlider(0);
            auto* scale = new ComboSliderScale(QStringLiteral("Power"));
            scale->addUnit(new ComboSliderUnit(QStringLiteral("%"), 0, 100, 1));
            slider->addScale(scale);
            QObject::connect(slider, &ComboSlider::valueChanged, context, sendNumber);
            read = [slider](const QString& text) { slider->setValue(text.toDouble()); };
            input = slider->getLineInput();
            layout->addWidget(slider);
        } else if (name == QLatin1String("range start")) {
            RangedInputSlider* range = SliderTest::rangeTwoToFifty();
            QObject::connect(range, &RangedInputSlider::startValueChanged, context, sendNumber);
            read = [range](const QString& text) { range->setStartValue(text.toDouble()); };
            read(QStringLiteral("20"));
            for (LineEditNumber* start : range->findChildren<LineEditNumber*>()) {
                if (start->text() == QLatin1String("20.0"))
                    input = start;
            }
            // The arrow keys nudge by the input's step, wired as the owners of a nudged number
            // field wire them.
            if (auto* start = qobject_cast<LineEditNumber*>(input))
                QObject::connect(start, &LineEditNumber::arrowPressed, start, &LineEditNumber::nudge,
                                 Qt::UniqueConnection);
            layout->addWidget(range);
        } else {
            LineEditNumberNGBase* field = nullptr;
            if (name == QLatin1String("power field"))
                field = new LineEditPowerNG;
            else
                field = new LineEditNumberNG;
            field->setValuePrecision(1);
            field->setRange(0, 100, true);
            field->setEditTimeout(600000); // no time-out during a sequence
            QObject::connect(field, &LineEditNumberNGBase::valueChanged, context, sendNumber);
            read = [field](const QString& text) { field->setValue(text.toDouble()); };
            input = field;
            layout->addWidget(field);
        }
        read(kind.initial);
        column->insertWidget(0, view.get());
        view->show();
    }
};

// Where every widget of the window lies, to see that a mark moves nothing.
using Layout = QList<QPair<const QWidget*, QRect>>;

Layout layoutOf(const QWidget& window)
{
    // A layout that a size change asks for is done when the event loop gets to it, the inner one
    // first.
    for (int i = 0; i < 4; ++i)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    Layout placed;
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->isWindow() && w->isVisible())
            placed << qMakePair(w, QRect(w->mapTo(&window, QPoint(0, 0)), w->size()));
    }
    return placed;
}

// The first widget placed otherwise than before, empty when none is.
QString movedIn(const Layout& before, const Layout& now)
{
    const auto text = [](const QRect& r) {
        return QStringLiteral("%1x%2 at %3,%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
    };
    for (int i = 0; i < before.size(); ++i) {
        if (i >= now.size() || now.at(i) != before.at(i)) {
            return QStringLiteral("%1 from %2 to %3")
                .arg(QLatin1String(before.at(i).first->metaObject()->className()), text(before.at(i).second),
                     i < now.size() ? text(now.at(i).second) : QStringLiteral("gone"));
        }
    }
    return now.size() > before.size() ? QStringLiteral("a widget more") : QString();
}

// The tool tip on screen, empty when none is or when the one there is on its way out (a hidden
// tool tip goes after a delay of 300 ms, on a timer of its own).
QString toolTipOnScreen()
{
    if (!QToolTip::isVisible())
        return QString();
    for (const QWidget* tip : QApplication::topLevelWidgets()) {
        if (tip->objectName() != QLatin1String("qtooltip_label") || !tip->isVisible())
            continue;
        for (const QAbstractEventDispatcher::TimerInfo& timer :
             QAbstractEventDispatcher::instance()->registeredTimers(const_cast<QWidget*>(tip))) {
            if (timer.interval == 300)
                return QString();
        }
    }
    return QToolTip::text();
}

bool notTakenTipShown()
{
    return toolTipOnScreen().startsWith(kNotTaken);
}

// Hides any tool tip at once (a key press does; QToolTip::hideText takes its time).
void hideToolTipNow()
{
    QObject receiver;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&receiver, &press);
}

QString describe(const QList<Event>& events)
{
    QStringList names;
    for (Event e : events)
        names << QLatin1String(kEventNames[e]);
    return names.join(QLatin1Char(' '));
}

} // namespace

class tst_EntrySequences : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyShortSequence_data();
    void everyShortSequence();

private:
    // Does to the field what the user or the device does in the event; false when the event
    // could not be done (the field would not take the focus, a typed text did not show).
    bool perform(FieldView& w, const Model& before, Event event, QString* why);
    // What the field shows and tells that the model does not expect; empty when all agree.
    QString mismatch(FieldView& w, const Model& m);

    std::unique_ptr<QWidget> m_window;
    QVBoxLayout* m_column = nullptr;
    QLineEdit* m_next = nullptr;
};

// One shown, active window for all sequences: a new one each time would cost more than the
// sequence.
void tst_EntrySequences::initTestCase()
{
    m_window = std::make_unique<QWidget>();
    m_column = new QVBoxLayout(m_window.get());
    m_next = new QLineEdit;
    m_column->addWidget(m_next);
    m_window->show();
    QApplication::setActiveWindow(m_window.get());
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void tst_EntrySequences::everyShortSequence_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QList<int>>("events");
    const auto add = [](const Kind& kind, const QList<int>& events) {
        QList<Event> named;
        for (int e : events)
            named << Event(e);
        QTest::addRow("%s: %s", kind.name, qPrintable(describe(named))) << QString::fromLatin1(kind.name) << events;
    };
    for (const Kind& kind : kKinds) {
        // Every sequence of four events on a line edit (what the user does after taking an entry
        // needs four); of three on a number kind, where a step holds reads back for a while, and
        // a fixed sample of longer ones, the same in every run.
        const int length = kind.steps ? 3 : 4;
        int count = 1;
        for (int i = 0; i < length; ++i)
            count *= EventCount;
        for (int n = 0; n < count; ++n) {
            QList<int> events;
            for (int i = 0, rest = n; i < length; ++i, rest /= EventCount)
                events.prepend(rest % EventCount);
            add(kind, events);
        }
        if (!kind.steps)
            continue;
        QRandomGenerator random(20261215);
        for (int n = 0; n < 100; ++n) {
            QList<int> events;
            const int longer = 4 + int(random.bounded(3));
            for (int i = 0; i < longer; ++i)
                events << int(random.bounded(int(EventCount)));
            add(kind, events);
        }
    }
}

bool tst_EntrySequences::perform(FieldView& w, const Model& before, Event event, QString* why)
{
    QLineEdit* input = w.input;
    const auto focusIn = [&] {
        if (!input->hasFocus())
            input->setFocus(Qt::MouseFocusReason);
        if (!input->hasFocus())
            *why = QStringLiteral("the field did not take the focus");
        return input->hasFocus();
    };
    const auto typeOver = [&](const QString& text) {
        if (!focusIn())
            return false;
        input->selectAll();
        if (text.isEmpty())
            QTest::keyClick(input, Qt::Key_Backspace);
        QTest::keyClicks(input, text);
        if (input->text() != text)
            *why = QStringLiteral("typed \"%1\", the field shows \"%2\"").arg(text, input->text());
        return input->text() == text;
    };
    switch (event) {
    case Read:
        w.read(before.kind.readText(before.reads + 1));
        return true;
    case Change:
        return typeOver(before.kind.changeText(before.changes + 1));
    case BadChange:
        return typeOver(before.kind.badText);
    case Undo:
        if (before.entry != Model::NoEntry)
            return typeOver(before.start);
        if (!focusIn())
            return false;
        QTest::keyClick(input, Qt::Key_End);
        QTest::keyClick(input, Qt::Key_5);
        QTest::keyClick(input, Qt::Key_Backspace);
        return true;
    case Return:
        if (!focusIn())
            return false;
        QTest::keyClick(input, Qt::Key_Return);
        return true;
    case Up:
        if (!focusIn())
            return false;
        QTest::keyClick(input, Qt::Key_End); // the step of the last digit
        QTest::keyClick(input, Qt::Key_Up);
        return true;
    case Tab:
        if (input->hasFocus())
            QTest::keyClick(input, Qt::Key_Tab);
        return true;
    case Reshow:
        w.view->hide();
        w.view->show();
        return true;
    case NoticeEnd:
        if (QTimer* notice = FieldMark::noticeTimer(input)) {
            if (notice->isActive()) {
                notice->setInterval(0);
                const bool ended = QTest::qWaitFor([notice] { return !notice->isActive(); }, 2000);
                notice->setInterval(FieldMark::kNoticeMs);
                if (!ended)
                    *why = QStringLiteral("the notice timer did not fire");
                return ended;
            }
        }
        return true;
    case EventCount:
        break;
    }
    return false;
}

QString tst_EntrySequences::mismatch(FieldView& w, const Model& m)
{
    QLineEdit* input = w.input;
    // A tool tip pops up when the event loop gets to it; a read right after a step may be held
    // back for a moment.
    const bool held = m.kind.shortReadHold && m.hadStep;
    (void)QTest::qWaitFor([&] { return (!m.tip || notTakenTipShown()) && (!held || input->text() == m.shown); },
                          held ? 1000 : 100);

    QStringList wrong;
    const auto expect = [&wrong](const char* what, const QString& actual, const QString& expected) {
        if (actual != expected)
            wrong << QStringLiteral("%1: \"%2\", expected \"%3\"").arg(QLatin1String(what), actual, expected);
    };
    const auto yesNo = [](bool b) { return b ? QStringLiteral("yes") : QStringLiteral("no"); };

    const QString& reason = m.kind.reason;
    expect("sent", w.sent.join(QLatin1String(", ")), m.sent.join(QLatin1String(", ")));
    expect("shown", input->text(), m.shown);
    expect("focus", yesNo(input->hasFocus()), yesNo(m.focus));
    expect("marked", yesNo(FieldMark::isMarked(input)), yesNo(m.mark != Model::NoMark));
    expect("notice", yesNo(FieldMark::hasNotice(input)), yesNo(m.mark == Model::Notice));
    if (m.mark == Model::NoMark)
        expect("tool tip", input->toolTip(), QString());
    else if (m.mark == Model::Notice)
        expect("tool tip", input->toolTip(), kNotTaken + reason);
    else
        expect("tool tip", input->toolTip(), reason);
    expect("\"Not taken\" tool tip on screen", notTakenTipShown() ? toolTipOnScreen() : QString(),
           m.tip ? kNotTaken + reason : QString());
    return wrong.join(QLatin1String("; "));
}

// Runs one sequence on a new field of the kind and checks it against the model after each event.
void tst_EntrySequences::everyShortSequence()
{
    QFETCH(QString, kind);
    QFETCH(QList<int>, events);

    hideToolTipNow();
    const Kind& k = kindNamed(kind);
    m_next->setFocus(Qt::OtherFocusReason);
    QVERIFY(m_next->hasFocus());
    FieldView w(k, m_column);
    QVERIFY(w.input);
    QCOMPARE(w.input->text(), k.initial);
    QVERIFY(!w.input->hasFocus());
    const Layout layout = layoutOf(*m_window);
    QString moved;

    QList<Event> sequence;
    for (int e : events)
        sequence << Event(e);
    Model model(k);
    for (int step = 0; step < sequence.size(); ++step) {
        const Event event = sequence.at(step);
        const QString at = QStringLiteral("%1: %2; step %3 (%4)")
                               .arg(kind, describe(sequence), QString::number(step + 1),
                                    QLatin1String(kEventNames[event]));
        QString why;
        QVERIFY2(perform(w, model, event, &why), qPrintable(at + QStringLiteral(": ") + why));
        model.apply(event);
        const QString wrong = mismatch(w, model);
        if (moved.isEmpty()) {
            const QString widget = movedIn(layout, layoutOf(*m_window));
            if (!widget.isEmpty())
                moved = at + QStringLiteral(": the layout moved: ") + widget;
        }
        // The layout does not change what the field does: the sequence goes on after it moved,
        // and a later fault is told with it.
        QStringList told{at + QStringLiteral(": ") + wrong};
        if (!moved.isEmpty())
            told << moved;
        QVERIFY2(wrong.isEmpty(), qPrintable(told.join(QLatin1String(" / "))));
    }
    QVERIFY2(moved.isEmpty(), qPrintable(moved));
}

HALVIO_WIDGET_TEST_MAIN(tst_EntrySequences)
#include "tst_entrysequences.moc"
