#pragma once

// Every short sequence of the user's and the device's events on every kind of editable field,
// each step checked against a small model of how an entry goes: what is sent, what the field
// shows, its focus, its mark, its "Not taken" notice and tool tip, and that nothing around it
// moves. The model is written from the rules of an entry, apart from the widgets' code; the
// test programs (tst_entrysequences, tst_entrynumbers, tst_entryhandles, tst_entrywatchdog) each
// run some of the kinds through one EntryRunner.

#include "addressfield.h"
#include "comboslider.h"
#include "combosliderscale.h"
#include "combosliderunit.h"
#include "fieldmark.h"
#include "horizontalslider.h"
#include "indicatorbutton.h"
#include "lineedit.h"
#include "lineeditnumber.h"
#include "lineeditnumberng.h"
#include "lineeditpowerng.h"
#include "rangedinputslider.h"
#include "rangedinputsliderng.h"
#include "rangedscaleslider.h"
#include "scaleslider.h"
#include "scalesliderng.h"
#include "slidertesthelpers.h"
#include "verticalscaleslider.h"
#include "verticalslider.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace EntryModel {

// The first nine are the events of the first version of the sequences; their rows keep their
// names. The others: another window activated and this one again (with a read meanwhile); the
// window minimised and restored; the view locked and unlocked by the program; the kind's handle
// dragged (with a read during the drag); the toggle clicked, and pressed with a read before the
// release. The last ones end a handle's hold otherwise than by a plain release: the view locked
// during the drag; Escape or an arrow key (the NG field's pop-up slider closes on any key in the
// field; other sliders change nothing); another window activated; a second mouse button pressed
// and let go; the handle moved back where it was pressed after a read; a read of the range's other
// row; the device's answer set from the release's own report.
// The values a release takes: the handle let go after a read narrowed the range to below the
// dragged value (a whole number between the press and the handle; the range back afterwards), or
// cut the precision to whole numbers (back at tenths afterwards, with the device's read of the value
// sent).
enum Event {
    Read,
    Change,
    BadChange,
    Undo,
    Return,
    Up,
    Tab,
    Reshow,
    NoticeEnd,
    Away,
    AwayRead,
    Minimise,
    Lock,
    Unlock,
    Drag,
    DragRead,
    Click,
    PressReadRelease,
    DragLock,
    DragEscape,
    DragKey,
    DragAway,
    DragButton,
    DragReadBack,
    DragReadOther,
    DragReport,
    // A hold that ends where the slider does not hear of it, each cancelled (nothing taken, the
    // value in force shown, the window's keys and wheel delivered again): a menu popped up under
    // the pointer takes the release; another widget that grabbed the mouse takes it; a move
    // without the button reaches another widget (the release lost); the field's window
    // deactivated during a pop-up drag while the field itself has no focus (the pop-up is a
    // window of its own, never active); a modal message box opened during the drag.
    DragMenu,
    DragGrab,
    DragMoveAway,
    DragFieldAway,
    DragModal,
    // A release under a range or precision that a read changed during the hold.
    DragShrink,
    DragPrecision,
    EventCount
};
constexpr int kFirstEvents = Away; // the events of the first version

inline const char* eventName(Event e)
{
    static const char* const names[EventCount] = {
        "read",  "change",    "bad",      "undo", "Return", "Up",   "Tab",       "reshow", "notice-end",
        "away",  "away-read", "minimise", "lock", "unlock", "drag", "drag-read", "click",  "press-read-release",
        "drag-lock", "drag-Escape", "drag-key", "drag-away", "drag-button", "drag-read-back", "drag-read-other",
        "drag-report", "drag-menu", "drag-grab", "drag-move-away", "drag-field-away", "drag-modal",
        "drag-shrink", "drag-precision"};
    return names[e];
}

// The user's acts: none of them can be done on a locked view.
inline bool userAct(Event e)
{
    switch (e) {
    case Change:
    case BadChange:
    case Undo:
    case Return:
    case Up:
    case Tab:
    case Drag:
    case DragRead:
    case Click:
    case PressReadRelease:
        return true;
    default:
        return e >= DragLock && e < EventCount;
    }
}

const QString kNotTaken = QStringLiteral("Not taken: ");
// A read of the newer range panel's stop, above any start the sequences drag to.
const QString kOtherRead = QStringLiteral("95.0");

// The check of a name field: a device may hold a longer name than the field takes.
inline QString nameRefusal(const QString& text)
{
    return text.isEmpty() || text.size() > 8 ? QStringLiteral("A name of 1 to 8 characters") : QString();
}

// How a kind writes its values.
enum class Texts { Address, Name, Tenths, Whole, OnOff };
// The handle a drag of the kind takes.
enum class Handle { None, Slider, RangeStart, RangeStop, Panel, Popup, NgRangeStart };

// What sets one kind of field apart from the others.
struct Kind {
    const char* name = "";
    QString initial;  // the device's value when the sequence begins
    QString badText;  // an entry the field refuses
    QString reason;   // why it is refused
    Texts texts = Texts::Tenths;
    bool checked = true;         // the field has an entry check (without one every text fits)
    bool keepsRefused = false;   // a refused text stays in the field to be mended (else the value in force)
    bool steps = false;          // Up steps the shown value by 0.1 and sends it
    bool stepHoldsReads = false; // after a step (or a drag), reads wait until the user leaves the field
    bool returnResends = true;   // Return in a field the user has not changed sends the value in force
    bool shortReadHold = false;  // a read right after a step (or a drag) shows a moment later
    bool leaveCommits = true;    // leaving commits a change; otherwise the typed text stays shown
    bool toggle = false;         // an IndicatorButton
    bool toggleShows = false;    // the toggle's lamp shows a click at once
    Handle handle = Handle::None;
    bool pressTakesFocus = false; // the handle's slider takes the keyboard on a press
    QList<Event> events;         // the events of its sequences
    QList<Event> holdEnds;       // the ends of a handle's hold, in sequences of their own
    QList<Event> valueEnds;      // releases under a range or precision changed during the hold
    bool firstVersion = false;   // the kind's rows of the first version stay as they were

    bool isToggle() const { return toggle; }
    QString readText(int n) const
    {
        if (texts == Texts::OnOff)
            return n % 2 ? QStringLiteral("on") : QStringLiteral("off");
        return text(20 + n, QStringLiteral("dev%1"));
    }
    QString changeText(int n) const { return text(40.5 + n, QStringLiteral("name%1")); }
    QString stepped(const QString& shown) const { return QString::number(shown.toDouble() + 0.1, 'f', 1); }
    QString refusal(const QString& entry) const
    {
        if (!checked)
            return QString();
        if (texts == Texts::Address)
            return AddressField::refusal(AddressField::Ipv4, entry);
        if (texts == Texts::Name)
            return nameRefusal(entry);
        return entry == badText ? reason : QString();
    }

private:
    QString text(double value, const QString& deviceName) const
    {
        switch (texts) {
        case Texts::Address:
            return QStringLiteral("10.0.0.%1").arg(int(value));
        case Texts::Name:
            return deviceName.arg(int(value));
        case Texts::Whole:
            return QString::number(int(value));
        case Texts::Tenths:
        case Texts::OnOff:
            break;
        }
        return QString::number(value, 'f', 1);
    }
};

inline QList<Event> eventsOf(std::initializer_list<Event> events)
{
    return QList<Event>(events);
}

// Every kind of every test program.
inline const QList<Kind>& allKinds()
{
    static const QList<Kind> kinds = [] {
        QList<Kind> list;
        const QString ten = QStringLiteral("10.0");
        const QString tooHigh = QStringLiteral("150");
        const QList<Event> firstNine = eventsOf({Read, Change, BadChange, Undo, Return, Up, Tab, Reshow, NoticeEnd});
        const QList<Event> window = eventsOf({Away, AwayRead, Minimise, Lock, Unlock});
        const QList<Event> drags = eventsOf({Drag, DragRead});
        const QList<Event> holdEnds = eventsOf(
            {DragLock, DragKey, DragAway, DragButton, DragReadBack, DragReport, DragMenu, DragGrab, DragMoveAway});
        const QList<Event> valueEnds = eventsOf({DragShrink, DragPrecision});

        Kind k;
        k.name = "address field";
        k.initial = QStringLiteral("10.0.0.1");
        k.badText = QStringLiteral("10.0.0.300");
        k.reason = AddressField::refusal(AddressField::Ipv4, k.badText);
        k.texts = Texts::Address;
        k.keepsRefused = true;
        k.events = firstNine + window;
        k.firstVersion = true;
        list << k;

        // The device's name is longer than the field takes, and the bad entry is the emptied field.
        k = Kind();
        k.name = "name field";
        k.initial = QStringLiteral("device-name-1");
        k.reason = nameRefusal(QString());
        k.texts = Texts::Name;
        k.keepsRefused = true;
        k.events = firstNine + window;
        k.firstVersion = true;
        list << k;

        for (const char* name : {"power field", "number field"}) {
            k = Kind();
            k.name = name;
            k.initial = ten;
            k.badText = tooHigh;
            k.reason = QStringLiteral("Allowed range: 0 to 100");
            k.steps = true;
            k.stepHoldsReads = true;
            k.returnResends = false;
            k.handle = Handle::Popup;
            k.events = firstNine + window + drags;
            // Escape closes the pop-up; the pop-up is a window of its own, its field's window counts.
            k.holdEnds = holdEnds + eventsOf({DragEscape, DragFieldAway, DragModal});
            k.valueEnds = valueEnds;
            k.firstVersion = true;
            list << k;
        }

        k = Kind();
        k.name = "power slider";
        k.initial = ten;
        k.badText = tooHigh;
        k.reason = QStringLiteral("Allowed range: 0 to 100 %");
        k.steps = true;
        k.shortReadHold = true;
        k.handle = Handle::Slider;
        k.events = firstNine + window + drags;
        k.holdEnds = holdEnds;
        k.valueEnds = valueEnds;
        k.firstVersion = true;
        list << k;

        k.name = "range start";
        k.reason = QStringLiteral("Allowed range: 2 to 50 nm");
        k.handle = Handle::RangeStart;
        list << k;

        // The stop input has no edit time-out; it commits a change on leaving all the same.
        k.name = "range stop";
        k.initial = QStringLiteral("40.0");
        k.handle = Handle::RangeStop;
        k.firstVersion = false;
        list << k;

        // A number field without a check, its arrow keys nudging, as the range start's.
        k = Kind();
        k.name = "plain number";
        k.initial = ten;
        k.checked = false;
        k.steps = true;
        k.shortReadHold = true;
        k.events = eventsOf({Read, Change, Undo, Return, Up, Tab, Reshow}) + window;
        list << k;

        // A text field without a check and without the edit time-out: only Return commits.
        k = Kind();
        k.name = "plain text";
        k.initial = QStringLiteral("device-name-1");
        k.texts = Texts::Name;
        k.checked = false;
        k.leaveCommits = false;
        k.events = eventsOf({Read, Change, Undo, Return, Tab, Reshow}) + window;
        list << k;

        for (const char* name : {"horizontal slider panel", "vertical slider panel", "vertical scale slider panel"}) {
            k = Kind();
            k.name = name;
            k.initial = ten;
            k.badText = tooHigh;
            k.reason = QStringLiteral("Allowed range: 0 to 100");
            k.steps = true;
            k.stepHoldsReads = true;
            k.returnResends = false;
            k.handle = Handle::Panel;
            k.pressTakesFocus = true;
            k.events = eventsOf({Read, Change, BadChange, Return, Up, Tab, Drag, DragRead, Lock, Unlock});
            k.holdEnds = holdEnds;
            k.valueEnds = valueEnds;
            list << k;
        }

        // The start row of the newer range panel, its stop at 100.
        k.name = "NG range start";
        k.handle = Handle::NgRangeStart;
        k.holdEnds = holdEnds + eventsOf({DragReadOther});
        list << k;

        for (bool shows : {true, false}) {
            k = Kind();
            k.name = shows ? "toggle" : "lamp toggle";
            k.initial = QStringLiteral("off");
            k.texts = Texts::OnOff;
            k.checked = false;
            k.toggle = true;
            k.toggleShows = shows;
            k.events = eventsOf({Read, Click, PressReadRelease, Away, Lock, Unlock});
            list << k;
        }

        // The watchdog page's time-out in whole seconds, 0 to 255.
        k = Kind();
        k.name = "watchdog time-out";
        k.initial = QStringLiteral("10");
        k.badText = QStringLiteral("300");
        k.reason = FieldMark::rangeText(0, 255, 0, QStringLiteral("s"));
        k.texts = Texts::Whole;
        k.keepsRefused = true;
        k.events = eventsOf({Read, Change, BadChange, Undo, Return, Tab, Reshow, NoticeEnd}) + window;
        list << k;
        return list;
    }();
    return kinds;
}

inline const Kind* kindNamed(const QString& name)
{
    for (const Kind& kind : allKinds()) {
        if (name == QLatin1String(kind.name))
            return &kind;
    }
    return nullptr;
}

// The field as the user and the device see it, after each event, from the rules of an entry:
// - a value is sent only for Return, leaving after a change, a step, or a handle's release, and it
//   is the one shown;
// - a change undone (the text back at what the field showed when the entry began, however it
//   began) sends nothing on leaving, and Return takes the last value the field took: the device's
//   read or the user's own commit, whichever came last;
// - reads wait while the user is at work in the field (it is its window's focus widget, whether
//   that window is active or not); after leaving, the field shows the last read, or the value
//   just taken;
// - a refused entry is marked while the field has the focus (a line edit keeps the text, a number
//   kind shows the value in force) and told "Not taken" once left; any value taken or read, and
//   the user's next edit, end the mark; the view shown again by the program ends any mark;
// - another window, and the window minimised and restored, change nothing of the entry;
// - a lock by the program sends nothing: the entry gives way to the value in force and a standing
//   mark ends untold; reads show while locked; the unlock shows the value in force;
// - pressing a handle ends an entry not committed, sending nothing; reads during the drag are
//   superseded by the release, which takes the dragged value as a step does;
// - a toggle sends the opposite of the state it showed at the press; a read during the press
//   shows after the release.
struct Model {
    explicit Model(const Kind& k)
        : kind(k)
        , shown(k.initial)
        , taken(k.initial)
    {
    }

    enum Entry { NoEntry, Typed, Refused };
    enum Mark { NoMark, Standing, Notice };
    // Whether the "Not taken" tool tip is on screen; Either after a minimised window, where the
    // window system may take it away or not.
    enum Tip { NoTip, TipShown, Either };

    const Kind& kind;
    QString shown;
    QString taken; // the last value the field took: the device's read or the user's commit
    QString start; // what the field showed when the user's entry began
    Entry entry = NoEntry;
    bool stepped = false; // the last act was a step, and the field has not been left since
    bool hadStep = false; // Up was pressed or a handle released: a read may show a moment later
    bool focus = false;
    bool locked = false;
    Mark mark = NoMark;
    Tip tip = NoTip;
    QStringList sent;
    int reads = 0;
    int changes = 0;

    bool refused(const QString& text) const { return !kind.refusal(text).isEmpty(); }
    bool atWork() const { return focus && (entry != NoEntry || (stepped && kind.stepHoldsReads)); }
    bool undone() const { return entry != NoEntry && shown == start; }

    // dragged: the value the user dragged the handle to.
    void apply(Event event, const QString& dragged = QString())
    {
        if (kind.isToggle()) {
            applyToToggle(event);
            return;
        }
        switch (event) {
        case Read:
            read();
            return;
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
            if (!kind.leaveCommits)
                giveWay(); // a typed text left in the field gives way when the view shows again
            mark = NoMark;
            tip = NoTip;
            return;
        case NoticeEnd:
            if (mark == Notice) {
                mark = NoMark;
                tip = NoTip;
            }
            return;
        case Away:
            tip = NoTip; // the window going inactive takes any tool tip away
            return;
        case AwayRead:
            tip = NoTip;
            read();
            return;
        case Minimise:
            if (tip == TipShown)
                tip = Either;
            return;
        case Lock:
            locked = true;
            if (focus) {
                focus = false; // a locked field cannot keep the focus
                tip = NoTip;
            } else if (tip == TipShown) {
                tip = Either; // the focus leaving another widget of the view may take it away
            }
            giveWay();
            if (mark == Standing)
                mark = NoMark;
            return;
        case Unlock:
            locked = false;
            giveWay();
            return;
        case Drag:
        case DragRead:
        case DragButton:
        case DragReadOther:
            grab();
            if (event == DragRead)
                taken = kind.readText(++reads); // superseded by the release
            release(dragged);
            return;
        case DragLock:
            grab();
            apply(Lock); // the hold ends with nothing taken
            return;
        case DragEscape:
        case DragKey:
        case DragAway:
            if (kind.handle == Handle::Popup) {
                // The key, or leaving for another window, closes the pop-up: its hold ends with
                // nothing taken; the key then does what it does in the field.
                press();
                grab();
                if (event == DragKey)
                    apply(Up);
                return;
            }
            grab();
            if (event == DragAway)
                return; // the window gave up the mouse: nothing taken
            release(dragged); // the key changed nothing
            return;
        case DragReadBack:
            grab();
            taken = kind.readText(++reads);
            giveWay(); // let go where it was pressed: the read is shown
            return;
        case DragReport:
            grab();
            release(dragged);
            readText(answerTo(dragged));
            return;
        case DragMenu:
        case DragGrab:
        case DragMoveAway:
        case DragFieldAway:
        case DragModal:
            grab(); // the hold cancelled: nothing taken, the value in force shown
            return;
        case DragShrink:
            grab();
            release(dragged); // the range's end the handle shows
            return;
        case DragPrecision:
            grab();
            release(dragged);
            shown = QString::number(dragged.toDouble(), 'f', 0); // the whole number taken
            readText(dragged); // the device's read of it at tenths again
            return;
        case Click:
        case PressReadRelease:
        case EventCount:
            return;
        }
    }

    // The device's answer to a value sent: the value rounded down to a whole number.
    static QString answerTo(const QString& sent)
    {
        return QString::number(std::floor(sent.toDouble()), 'f', 1);
    }
    // The press on a handle: any tool tip goes, a slider that steps with the keys takes the focus
    // (not a leaving), and an entry not committed ends.
    void grab()
    {
        tip = NoTip;
        if (kind.pressTakesFocus)
            focus = false;
        giveWay();
        mark = NoMark;
    }
    // The handle let go at another value: taken as a step is, held reads only while the user is in
    // the field.
    void release(const QString& dragged)
    {
        take(dragged);
        stepped = focus;
        hadStep = true;
    }

    // A toggle keeps its own state, which each click flips and each read sets (taken); the lamp
    // shows it at once (toggleShows) or only what was read. A click asks for the opposite of the
    // state at the press; a read while the button is held shows after the release.
    void applyToToggle(Event event)
    {
        const QString opposite = taken == QLatin1String("on") ? QStringLiteral("off") : QStringLiteral("on");
        switch (event) {
        case Read:
            taken = shown = kind.readText(++reads);
            return;
        case Click:
            sent << opposite;
            taken = opposite;
            if (kind.toggleShows)
                shown = opposite;
            return;
        case PressReadRelease:
            sent << opposite;
            taken = shown = kind.readText(++reads);
            return;
        case Lock:
            locked = true;
            return;
        case Unlock:
            locked = false;
            return;
        default:
            return;
        }
    }

    void read() { readText(kind.readText(++reads)); }
    void readText(const QString& text)
    {
        taken = text;
        if (atWork())
            return; // held back until the entry gives way
        shown = taken;
        entry = NoEntry;
        mark = NoMark;
        tip = NoTip;
    }
    // A key pressed in the field, which the user first clicks into.
    void press()
    {
        focus = true;
        tip = NoTip;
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
        if (kind.keepsRefused) { // a line edit keeps the refused text for the user to mend
            entry = Refused;
        } else {
            giveWay();
        }
    }
    void leave()
    {
        focus = false;
        tip = NoTip;
        if (!kind.leaveCommits) {
            // Nothing is committed: the typed text stays shown, no longer worked on.
            if (undone())
                giveWay();
            stepped = false;
            mark = NoMark;
            return;
        }
        if (entry == Typed && !undone() && !refused(shown)) {
            take(shown);
        } else if ((entry != NoEntry && !undone()) || mark == Standing) {
            mark = Notice;
            tip = TipShown;
        } else {
            mark = NoMark; // a notice of an earlier leaving goes with this one
        }
        giveWay();
    }
};

// Builds the field of a kind the shared code does not know (the watchdog page's, in the program
// that links its library); false when it does not know it either.
struct FieldView;
using ExtraBuilder = std::function<bool(const Kind&, QVBoxLayout* layout, QWidget* context, FieldView& view)>;

// The field of one kind in a view of its own, put at the top of the test's window, above the
// plain field that the focus goes to on Tab.
struct FieldView {
    QStringList sent; // before the view: a field may still send while the view goes
    std::function<void(const QString&)> read;
    std::unique_ptr<QWidget> view;
    QLineEdit* input = nullptr;
    IndicatorButton* toggle = nullptr;
    // The kind's handles.
    ScaleSlider* slider = nullptr;
    RangedScaleSlider* range = nullptr;
    ScaleSliderNG* panelSlider = nullptr;
    QString dragged;  // the value of the last drag
    QStringList held; // what went wrong while a read came during the drag
    // The value the handle shows, and the value in force it has to show after a drag.
    std::function<QString()> handleShown;
    std::function<QString()> inForce;
    // The range's other row: a read of it, and what its input shows.
    std::function<void(const QString&)> readOther;
    std::function<QString()> otherShown;
    // Called once with the next value sent, as the device's answer would be.
    std::function<void(const QString&)> answer;
    // The numbers sent, as sent; the kind's range (low to high) and a read of another range or
    // precision; the value in force as the field holds it, where that is not the handle's.
    QList<double> sentValues;
    double low = 0.0;
    double high = 100.0;
    std::function<void(double, double)> readRange;
    std::function<void(int)> readPrecision;
    std::function<double()> valueInForce;

    FieldView(const Kind& kind, QVBoxLayout* column, const ExtraBuilder& extra)
        : view(new QWidget)
    {
        const QString name = QLatin1String(kind.name);
        auto* layout = new QVBoxLayout(view.get());
        layout->setContentsMargins(0, 0, 0, 0);
        QWidget* context = view.get();
        const auto sendNumber = [this](double value) {
            sentValues << value;
            sent << QString::number(value, 'f', 1);
            if (answer) {
                const auto answerNow = std::move(answer);
                answer = nullptr;
                answerNow(sent.last());
            }
        };
        const auto tenths = [](double value) { return QString::number(value, 'f', 1); };
        // What a range panel reports for its other row: never sent in these sequences.
        const auto sendOther = [this](double value) { sent << QStringLiteral("other %1").arg(value, 0, 'f', 1); };
        if (kind.isToggle()) {
            toggle = new IndicatorButton(QStringLiteral("Emission"), IndicatorButton::Left);
            toggle->enableToggle(kind.toggleShows);
            QObject::connect(toggle, &IndicatorButton::toggled, context,
                             [this](bool on) { sent << (on ? QStringLiteral("on") : QStringLiteral("off")); });
            read = [this](const QString& text) { toggle->setActive(text == QLatin1String("on")); };
            layout->addWidget(toggle);
        } else if (kind.texts == Texts::Address || kind.texts == Texts::Name) {
            auto* field = new LineEdit;
            if (kind.texts == Texts::Address)
                AddressField::apply(field, AddressField::Ipv4);
            else if (kind.checked)
                field->setEntryCheck(nameRefusal);
            field->enableTimeout(kind.leaveCommits);
            QObject::connect(field, &LineEdit::textSaved, context, [this](const QString& text) { sent << text; });
            read = [field](const QString& text) { field->setText(text); };
            input = field;
            layout->addWidget(field);
        } else if (name == QLatin1String("plain number")) {
            auto* field = new LineEditNumber;
            field->enableTimeout(true);
            field->allowNudge(0.1);
            QObject::connect(field, &LineEditNumber::arrowPressed, field, &LineEditNumber::nudge);
            QObject::connect(field, &LineEdit::textSaved, context, [this](const QString& text) { sent << text; });
            read = [field](const QString& text) { field->setNumber(text.toDouble(), 1); };
            input = field;
            layout->addWidget(field);
        } else if (kind.handle == Handle::Slider) {
            auto* combo = new ComboSlider(0);
            auto* scale = new ComboSliderScale(QStringLiteral("Power"));
            auto* unit = new ComboSliderUnit(QStringLiteral("%"), 0, 100, 1);
            scale->addUnit(unit);
            combo->addScale(scale);
            readRange = [combo](double lo, double hi) { combo->setUnitRange(0, 0, lo, hi); };
            readPrecision = [combo, unit](int decimals) {
                unit->setPrecision(decimals);
                combo->updateSlider();
            };
            QObject::connect(combo, &ComboSlider::valueChanged, context, sendNumber);
            read = [combo](const QString& text) { combo->setValue(text.toDouble()); };
            input = combo->getLineInput();
            slider = combo->findChild<ScaleSlider*>();
            handleShown = [this, tenths] { return tenths(slider->currentValue()); };
            layout->addWidget(combo);
        } else if (kind.handle == Handle::RangeStart || kind.handle == Handle::RangeStop) {
            RangedInputSlider* panel = SliderTest::rangeTwoToFifty();
            const bool start = kind.handle == Handle::RangeStart;
            low = 2.0;
            high = 50.0;
            readRange = [panel, start](double lo, double hi) {
                if (start)
                    panel->setStartRange(lo, hi);
                else
                    panel->setStopRange(lo, hi);
            };
            readPrecision = [panel](int decimals) { panel->setPrecision(decimals); };
            if (start) {
                QObject::connect(panel, &RangedInputSlider::startValueChanged, context, sendNumber);
                QObject::connect(panel, &RangedInputSlider::stopValueChanged, context, sendOther);
                read = [panel](const QString& text) { panel->setStartValue(text.toDouble()); };
                read(QStringLiteral("20"));
            } else {
                panel->setStartValue(10);
                QObject::connect(panel, &RangedInputSlider::stopValueChanged, context, sendNumber);
                QObject::connect(panel, &RangedInputSlider::startValueChanged, context, sendOther);
                read = [panel](const QString& text) { panel->setStopValue(text.toDouble()); };
                read(QStringLiteral("30"));
            }
            for (LineEditNumber* field : panel->findChildren<LineEditNumber*>()) {
                if (field->text() == QLatin1String(start ? "20.0" : "30.0"))
                    input = field;
            }
            // The arrow keys nudge by the input's step, wired as the owners of a nudged number
            // field wire them.
            if (auto* field = qobject_cast<LineEditNumber*>(input))
                QObject::connect(field, &LineEditNumber::arrowPressed, field, &LineEditNumber::nudge,
                                 Qt::UniqueConnection);
            range = panel->findChild<RangedScaleSlider*>();
            handleShown = [this, start, tenths] {
                return tenths(start ? range->currentValueMin() : range->currentValueMax());
            };
            layout->addWidget(panel);
        } else if (kind.handle == Handle::Panel) {
            SliderInputPanel* panel = nullptr;
            if (name == QLatin1String("horizontal slider panel"))
                panel = new HorizontalSlider(10, ScaleSliderNG::Linear);
            else if (name == QLatin1String("vertical slider panel"))
                panel = new VerticalSlider(ScaleSliderNG::Linear, false);
            else
                panel = new VerticalScaleSlider(ScaleSliderNG::Linear, false);
            panel->setValuePrecision(1);
            panel->setRange(0, 100, true);
            panel->input->setEditTimeout(600000); // no time-out during a sequence
            if (panel->slider->orientation() == Qt::Vertical)
                panel->setFixedHeight(260);
            QObject::connect(panel, &SliderInputPanel::valueChanged, context, sendNumber);
            read = [panel](const QString& text) { panel->setValue(text.toDouble()); };
            readRange = [panel](double lo, double hi) { panel->setRange(lo, hi, true); };
            readPrecision = [panel](int decimals) { panel->setValuePrecision(decimals); };
            input = panel->input;
            panelSlider = panel->slider;
            handleShown = [this, tenths] { return tenths(panelSlider->value0()); };
            layout->addWidget(panel);
        } else if (kind.handle == Handle::Popup) {
            LineEditNumberNGBase* field = nullptr;
            if (name == QLatin1String("power field"))
                field = new LineEditPowerNG;
            else
                field = new LineEditNumberNG;
            field->setValuePrecision(1);
            field->setRange(0, 100, true);
            field->setEditTimeout(600000); // no time-out during a sequence
            field->popUpSliderEnable(true, false);
            QObject::connect(field, &LineEditNumberNGBase::valueChanged, context, sendNumber);
            read = [field](const QString& text) { field->setValue(text.toDouble()); };
            readRange = [field](double lo, double hi) { field->setRange(lo, hi, true); };
            readPrecision = [field](int decimals) { field->setValuePrecision(decimals); };
            valueInForce = [field] { return field->value(); };
            input = field;
            // The pop-up's handle stands at the field's value in force (the field itself may
            // show the user's value while reads wait).
            handleShown = [field, tenths] { return tenths(field->findChild<ScaleSliderNG*>()->value0()); };
            inForce = [field, tenths] { return tenths(field->value()); };
            layout->addWidget(field);
        } else if (kind.handle == Handle::NgRangeStart) {
            auto* panel = new RangedInputSliderNG(0);
            panel->setPrecision(1);
            panel->setRange(0, 100, true);
            panel->setDoubleRange(0, 100, true);
            panel->setStopValue(100);
            QObject::connect(panel, &RangedInputSliderNG::startValueChanged, context, sendNumber);
            QObject::connect(panel, &RangedInputSliderNG::stopValueChanged, context, sendOther);
            read = [panel](const QString& text) { panel->setStartValue(text.toDouble()); };
            readOther = [panel](const QString& text) { panel->setStopValue(text.toDouble()); };
            // The whole range back brings the stop's read of 100 back too.
            readRange = [this, panel](double lo, double hi) {
                panel->setRange(lo, hi, true);
                if (lo == low && hi == high)
                    panel->setStopValue(100);
            };
            readPrecision = [panel](int decimals) { panel->setPrecision(decimals); };
            const QList<LineEditNumberNG*> inputs =
                panel->findChildren<LineEditNumberNG*>(QString(), Qt::FindDirectChildrenOnly);
            for (LineEditNumberNG* field : inputs)
                field->setEditTimeout(600000); // no time-out during a sequence
            input = inputs.value(0);
            LineEditNumberNG* stop = inputs.value(1);
            otherShown = [stop] { return stop->text(); };
            panelSlider = panel->findChild<ScaleSliderNG*>(QString(), Qt::FindDirectChildrenOnly);
            handleShown = [this, tenths] { return tenths(panelSlider->value0()); };
            layout->addWidget(panel);
        } else if (!extra || !extra(kind, layout, context, *this)) {
            return;
        }
        read(kind.initial);
        column->insertWidget(0, view.get());
        view->show();
    }

    // What the kind shows: the field's text, or the toggle's lamp.
    QString shown() const
    {
        if (toggle)
            return toggle->indicator()->color() == toggle->onColor() ? QStringLiteral("on") : QStringLiteral("off");
        return input ? input->text() : QString();
    }
};

// Where every widget of the window lies, to see that a mark moves nothing.
using Layout = QList<QPair<const QWidget*, QRect>>;

inline Layout layoutOf(const QWidget& window)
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
inline QString movedIn(const Layout& before, const Layout& now)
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
inline QString toolTipOnScreen()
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

inline bool notTakenTipShown()
{
    return toolTipOnScreen().startsWith(kNotTaken);
}

// Hides any tool tip at once (a key press does; QToolTip::hideText takes its time).
inline void hideToolTipNow()
{
    QObject receiver;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&receiver, &press);
}

inline QString describe(const QList<Event>& events)
{
    QStringList names;
    for (Event e : events)
        names << QLatin1String(eventName(e));
    return names.join(QLatin1Char(' '));
}

// A sequence a user and a program can do: nothing of the user's on a locked view, and a lock
// only of an unlocked one, an unlock only of a locked one.
inline bool doable(const QList<Event>& events)
{
    bool locked = false;
    for (Event e : events) {
        if ((locked && (userAct(e) || e == Lock)) || (!locked && e == Unlock))
            return false;
        if (e == Lock || e == Unlock || e == DragLock)
            locked = e != Unlock;
    }
    return true;
}

// The rows of one kind: its rows of the first version as they were (every sequence of four of
// the first nine events on a line edit; of three, and 100 seeded longer ones, on a number kind),
// then every doable sequence of three of the kind's events not among them, and 100 seeded
// sequences of 4 to 6 of its events.
inline QList<QList<Event>> sequencesOf(const Kind& kind)
{
    QList<QList<Event>> all;
    const auto every = [&all](const QList<Event>& events, int length, bool newOnly) {
        int count = 1;
        for (int i = 0; i < length; ++i)
            count *= events.size();
        for (int n = 0; n < count; ++n) {
            QList<Event> sequence;
            bool hasNew = false;
            for (int i = 0, rest = n; i < length; ++i, rest /= events.size()) {
                sequence.prepend(events.at(rest % events.size()));
                hasNew = hasNew || sequence.first() >= kFirstEvents;
            }
            if ((!newOnly || hasNew) && doable(sequence))
                all << sequence;
        }
    };
    if (kind.firstVersion) {
        QList<Event> first;
        for (int e = 0; e < kFirstEvents; ++e)
            first << Event(e);
        every(first, kind.steps ? 3 : 4, false);
        if (kind.steps) {
            QRandomGenerator random(20261215);
            for (int n = 0; n < 100; ++n) {
                QList<Event> sequence;
                const int longer = 4 + int(random.bounded(3));
                for (int i = 0; i < longer; ++i)
                    sequence << Event(random.bounded(kFirstEvents));
                all << sequence;
            }
        }
    }
    every(kind.events, 3, kind.firstVersion);
    QRandomGenerator random(20270317);
    for (int n = 0, tries = 0; n < 100 && tries < 10000; ++tries) {
        QList<Event> sequence;
        const int longer = 4 + int(random.bounded(3));
        for (int i = 0; i < longer; ++i)
            sequence << kind.events.at(int(random.bounded(kind.events.size())));
        if (doable(sequence)) {
            all << sequence;
            ++n;
        }
    }
    if (kind.holdEnds.isEmpty())
        return all;
    // The ends of a hold: every doable pair with one in it; each after an entry, a step or a read
    // and followed by a read or leaving; and 50 seeded sequences of 4 to 6 of all the kind's events.
    const QList<Event> withEnds = kind.events + kind.holdEnds;
    for (Event a : withEnds) {
        for (Event b : withEnds) {
            const QList<Event> pair{a, b};
            if ((kind.holdEnds.contains(a) || kind.holdEnds.contains(b)) && doable(pair))
                all << pair;
        }
    }
    for (Event before : {Change, Up, Read}) {
        for (Event end : kind.holdEnds) {
            for (Event after : {Read, Tab}) {
                const QList<Event> three{before, end, after};
                if (kind.events.contains(before) && doable(three))
                    all << three;
            }
        }
    }
    QRandomGenerator ends(20280521);
    for (int n = 0, tries = 0; n < 50 && tries < 10000; ++tries) {
        QList<Event> sequence;
        const int longer = 4 + int(ends.bounded(3));
        for (int i = 0; i < longer; ++i)
            sequence << withEnds.at(int(ends.bounded(withEnds.size())));
        const bool hasEnd = std::any_of(sequence.begin(), sequence.end(),
                                        [&kind](Event e) { return kind.holdEnds.contains(e); });
        if (hasEnd && doable(sequence)) {
            all << sequence;
            ++n;
        }
    }
    // The releases under a changed range or precision: each after and before every event of the
    // kind, and each after an entry, a step or a read and followed by a read or leaving.
    const QList<Event> withValueEnds = withEnds + kind.valueEnds;
    for (Event end : kind.valueEnds) {
        for (Event e : withValueEnds) {
            for (const QList<Event>& pair : {QList<Event>{e, end}, QList<Event>{end, e}}) {
                if (doable(pair) && !all.contains(pair))
                    all << pair;
            }
        }
        for (Event before : {Change, Up, Read}) {
            for (Event after : {Read, Tab}) {
                const QList<Event> three{before, end, after};
                if (kind.events.contains(before) && doable(three))
                    all << three;
            }
        }
    }
    return all;
}

// Runs the sequences of some kinds in one shown, active window (a new one for each sequence
// would cost more than the sequence), with a second window to activate in between.
class EntryRunner
{
public:
    ExtraBuilder extra;

    bool init(QString* why)
    {
        m_window = std::make_unique<QWidget>();
        m_window->setWindowTitle(QStringLiteral("Entries"));
        m_column = new QVBoxLayout(m_window.get());
        m_next = new QLineEdit;
        m_column->addWidget(m_next);
        m_window->show();
        m_other = std::make_unique<QWidget>();
        m_other->setWindowTitle(QStringLiteral("Another window"));
        m_other->resize(200, 100);
        m_other->move(600, 400);
        m_other->show();
        if (!activate(m_window.get())) {
            *why = QStringLiteral("the window did not become active");
            return false;
        }
        return true;
    }
    void cleanup()
    {
        m_other.reset();
        m_window.reset();
    }

    static void addRows(const QStringList& kinds)
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QList<int>>("events");
        for (const QString& name : kinds) {
            const Kind* kind = kindNamed(name);
            if (!kind)
                continue;
            for (const QList<Event>& sequence : sequencesOf(*kind)) {
                QList<int> events;
                for (Event e : sequence)
                    events << int(e);
                QTest::addRow("%s: %s", kind->name, qPrintable(describe(sequence))) << name << events;
            }
        }
    }

    // Runs one sequence on a new field of the kind and checks it against the model after each
    // event; the first fault found, empty when there is none.
    QString run(const QString& kindName, const QList<int>& events)
    {
        hideToolTipNow();
        const Kind* k = kindNamed(kindName);
        if (!k)
            return QStringLiteral("no kind named %1").arg(kindName);
        if (!activate(m_window.get()))
            return QStringLiteral("the window is not active");
        m_next->setFocus(Qt::OtherFocusReason);
        if (!m_next->hasFocus())
            return QStringLiteral("the plain field did not take the focus");
        FieldView w(*k, m_column, extra);
        if (!w.input && !w.toggle)
            return QStringLiteral("%1: no field made").arg(kindName);
        if (w.shown() != k->initial)
            return QStringLiteral("%1: shows \"%2\" at first").arg(kindName, w.shown());
        if (w.input && w.input->hasFocus())
            return QStringLiteral("%1: the field has the focus at first").arg(kindName);
        const Layout layout = layoutOf(*m_window);
        QString moved;

        QList<Event> sequence;
        for (int e : events)
            sequence << Event(e);
        Model model(*k);
        for (int step = 0; step < sequence.size(); ++step) {
            const Event event = sequence.at(step);
            const QString at = QStringLiteral("%1: %2; step %3 (%4)")
                                   .arg(kindName, describe(sequence), QString::number(step + 1),
                                        QLatin1String(eventName(event)));
            QString why;
            if (!perform(w, model, event, &why))
                return at + QStringLiteral(": ") + why;
            model.apply(event, w.dragged);
            const QString wrong = mismatch(w, model, event);
            if (moved.isEmpty()) {
                const QString widget = movedIn(layout, layoutOf(*m_window));
                if (!widget.isEmpty())
                    moved = at + QStringLiteral(": the layout moved: ") + widget;
            }
            // The layout does not change what the field does: the sequence goes on after it moved,
            // and a later fault is told with it.
            if (!wrong.isEmpty()) {
                QStringList told{at + QStringLiteral(": ") + wrong};
                if (!moved.isEmpty())
                    told << moved;
                return told.join(QLatin1String(" / "));
            }
        }
        return moved;
    }

private:
    static bool activate(QWidget* window)
    {
        QApplication::setActiveWindow(window);
        window->activateWindow();
        // The window system tells of activations later, stale ones of windows shown or activated
        // before among them: all are let in now, and this window made the active one after them.
        QCoreApplication::processEvents();
        QApplication::setActiveWindow(window);
        return QTest::qWaitForWindowActive(window);
    }

    // The point of a ScaleSliderNG's first handle, from its value: the handle lies on the strip
    // along the groove, its place in the travel given by the value.
    static QPoint panelHandle(const ScaleSliderNG* s, int handleSize)
    {
        const double f = (s->value0() - s->minimum()) / (s->maximum() - s->minimum());
        if (s->orientation() == Qt::Horizontal) {
            const int travel = s->width() - 2 * s->sideMargins() - handleSize;
            return QPoint(s->sideMargins() + qRound(travel * f) + handleSize / 2, handleSize / 2);
        }
        const int travel = s->height() - handleSize;
        return QPoint(s->width() - handleSize / 2 - 1, qRound(travel * (1.0 - f)) + handleSize / 2);
    }

    // Where the kind's handle is, which way a drag moves it, and what it stands at.
    struct HandleAt {
        QWidget* target = nullptr;
        QPoint grab;
        QPoint by;
        std::function<QString()> value; // the value the handle stands at
        std::function<double()> raw;    // the same, as the slider holds it
        std::function<int()> position;  // where the handle is drawn (none: not followed)
        std::unique_ptr<QSignalSpy> grabbed;
    };
    static bool locate(FieldView& w, const Kind& kind, ScaleSliderNG* popup, HandleAt* at)
    {
        switch (kind.handle) {
        case Handle::Slider:
            at->target = w.slider;
            at->grab = QPoint(w.slider->handlePosition() + 17, 17);
            at->by = QPoint((w.slider->currentValue() < 50 ? 1 : -1) * w.slider->width() * 26 / 100, 0);
            at->value = [s = w.slider] { return QString::number(s->currentValue(), 'f', 1); };
            at->raw = [s = w.slider] { return s->currentValue(); };
            at->position = [s = w.slider] { return s->handlePosition(); };
            at->grabbed = std::make_unique<QSignalSpy>(w.slider, &ScaleSlider::handleGrapped);
            return true;
        case Handle::RangeStart:
        case Handle::RangeStop: {
            const bool start = kind.handle == Handle::RangeStart;
            at->target = w.range;
            at->grab = QPoint((start ? w.range->startHandlePosition() : w.range->stopHandlePosition())
                                  + RangedScaleSlider::kHandleSize / 2,
                              RangedScaleSlider::kHandleSize / 2);
            // Towards the middle: the start from 2 to about 35, the stop from 50 to about 30 and back.
            const bool right = start ? w.range->currentValueMin() < 26 : w.range->currentValueMax() < 30;
            at->by = QPoint((right ? 1 : -1) * w.range->width() * 26 / 100, 0);
            at->value = [r = w.range, start] {
                return QString::number(start ? r->currentValueMin() : r->currentValueMax(), 'f', 1);
            };
            at->raw = [r = w.range, start] { return start ? r->currentValueMin() : r->currentValueMax(); };
            at->position = [r = w.range, start] {
                return start ? r->startHandlePosition() : r->stopHandlePosition();
            };
            at->grabbed = start ? std::make_unique<QSignalSpy>(w.range, &RangedScaleSlider::startHandleGrapped)
                                : std::make_unique<QSignalSpy>(w.range, &RangedScaleSlider::stopHandleGrapped);
            return true;
        }
        case Handle::Panel:
        case Handle::NgRangeStart:
        case Handle::Popup: {
            ScaleSliderNG* s = kind.handle == Handle::Popup ? popup : w.panelSlider;
            const int handleSize = kind.handle == Handle::Popup ? 18 : 35; // the pop-up's handle is small
            at->target = s;
            at->grab = panelHandle(s, handleSize);
            const int towards = s->value0() < (s->minimum() + s->maximum()) / 2 ? 1 : -1;
            at->by = s->orientation() == Qt::Horizontal
                         ? QPoint(towards * (s->width() - 2 * s->sideMargins() - handleSize) * 26 / 100, 0)
                         : QPoint(0, -towards * (s->height() - handleSize) * 26 / 100);
            at->value = [s] { return QString::number(s->value0(), 'f', 1); };
            at->raw = [s] { return s->value0(); };
            at->grabbed = std::make_unique<QSignalSpy>(s, &ScaleSliderNG::handleGrapped);
            return true;
        }
        case Handle::None:
            break;
        }
        return false;
    }

    // The pointer passes over the kind's handle with no button held: never a drag.
    static void hoverOver(FieldView& w, const Kind& kind)
    {
        HandleAt at;
        if (kind.handle == Handle::Popup || !locate(w, kind, nullptr, &at) || !at.target->isVisible())
            return;
        QWindow* window = at.target->window()->windowHandle();
        for (int i = 0; i <= 5; ++i)
            QTest::mouseMove(window, at.target->mapTo(at.target->window(), at.grab + at.by * i / 5));
    }

    // What of a key and a wheel turn sent to the window's plain field does not reach it (a hold
    // left open takes both); empty when both do.
    QString keysAndWheelBlocked()
    {
        struct Counter : QObject {
            int keys = 0;
            int wheels = 0;
            bool eventFilter(QObject*, QEvent* event) override
            {
                keys += event->type() == QEvent::KeyPress;
                wheels += event->type() == QEvent::Wheel;
                return false;
            }
        } counter;
        m_next->installEventFilter(&counter);
        QTest::keyClick(m_next, Qt::Key_Shift);
        const QPoint at = m_next->rect().center();
        QWheelEvent wheel(QPointF(at), QPointF(m_next->mapToGlobal(at)), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(m_next, &wheel);
        m_next->removeEventFilter(&counter);
        QStringList lost;
        if (counter.keys == 0)
            lost << QStringLiteral("a key did not reach the window's other field");
        if (counter.wheels == 0)
            lost << QStringLiteral("a wheel turn did not reach the window's other field");
        return lost.join(QLatin1String(", "));
    }

    // Presses the kind's handle, moves it in steps, does what the event does during the drag, and
    // releases it, as the mouse does; w.dragged is the value it was let go at.
    bool drag(FieldView& w, const Model& before, Event event, QString* why)
    {
        w.dragged.clear();
        w.held.clear();
        QToolButton* opener = nullptr;
        ScaleSliderNG* popup = nullptr;
        if (before.kind.handle == Handle::Popup) {
            // The field's trailing action opens its slider.
            const QList<QAction*> actions = w.input->actions();
            QAction* action = actions.isEmpty() ? nullptr : actions.last();
            for (QToolButton* button : w.input->findChildren<QToolButton*>()) {
                if (action && button->defaultAction() == action)
                    opener = button;
            }
            if (!opener || !opener->isVisible()) {
                *why = QStringLiteral("the field shows no button for its slider");
                return false;
            }
            popup = w.input->findChild<ScaleSliderNG*>();
            // The pop-up asks never to take the focus (WindowDoesNotAcceptFocus), which a
            // desktop's window system honours; the offscreen platform activates every window
            // it shows but a tool tip, so the pop-up is shown as one here.
            if (popup && popup->windowType() != Qt::ToolTip)
                popup->setWindowFlags((popup->windowFlags() & ~Qt::WindowType_Mask) | Qt::ToolTip);
            opener->defaultAction()->trigger(); // as the click on the action's button
            const bool shownAtOnce = popup && popup->isVisible();
            if (!popup || !QTest::qWaitFor([popup] { return popup->isVisible(); }, 10000)
                || !QTest::qWaitForWindowExposed(popup, 10000)) {
                *why = QStringLiteral("the pop-up slider did not show (%1)")
                           .arg(popup ? (popup->isVisible() ? QStringLiteral("shown, not exposed")
                                                            : QStringLiteral("hidden"))
                                      : QStringLiteral("none"))
                       + (shownAtOnce ? QStringLiteral(", shown at first") : QString());
                return false;
            }
        }
        HandleAt at;
        if (!locate(w, before.kind, popup, &at)) {
            *why = QStringLiteral("the kind has no handle");
            return false;
        }
        QWidget* target = at.target;
        QWindow* window = target->window()->windowHandle();
        const auto inWindow = [target](QPoint p) { return target->mapTo(target->window(), p); };
        const QString was = at.value();
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, inWindow(at.grab));
        if (at.grabbed->isEmpty()) {
            QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, inWindow(at.grab));
            // The handle stood there before the press: the press itself moved it.
            *why = QStringLiteral("the press at %1,%2 on the handle (at %3) took no handle; sent: \"%4\"")
                       .arg(at.grab.x())
                       .arg(at.grab.y())
                       .arg(was, w.sent.join(QLatin1String(", ")));
            return false;
        }
        for (int i = 1; i <= 5; ++i)
            QTest::mouseMove(window, inWindow(at.grab + at.by * i / 5));
        if (at.value() == was) {
            QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, inWindow(at.grab + at.by));
            *why = QStringLiteral("the drag did not move the handle from %1").arg(was);
            return false;
        }
        QPoint end = at.grab + at.by;
        bool released = false; // the release was let go during the event
        const auto readDuring = [&](const QString& read) {
            const QString dragged = at.value();
            const int position = at.position ? at.position() : 0;
            w.read(read);
            if (at.position && at.position() != position)
                w.held << QStringLiteral("the handle jumped on a read during the drag");
            if (at.value() != dragged)
                w.held << QStringLiteral("the handle's value went from %1 to %2 on a read during the drag")
                              .arg(dragged, at.value());
            if (w.input->text() == read)
                w.held << QStringLiteral("the input showed the read during the drag");
        };
        // A key to whatever has the keyboard (the field itself for the pop-up's): the step of the
        // field's last digit, or of a slider.
        const auto keys = [&](QList<Qt::Key> keys) {
            for (Qt::Key key : keys) {
                if (QWidget* focus = QApplication::focusWidget())
                    QTest::keyClick(focus, key);
            }
        };
        switch (event) {
        case DragRead:
            readDuring(before.kind.readText(before.reads + 1));
            break;
        case DragLock:
            w.view->setEnabled(false);
            break;
        case DragEscape:
            keys({Qt::Key_Escape});
            break;
        case DragKey:
            keys({Qt::Key_End, Qt::Key_Up, Qt::Key_Right});
            break;
        case DragAway:
            if (!activate(m_other.get())) {
                *why = QStringLiteral("the other window did not become active");
                return false;
            }
            break;
        case DragButton: {
            const QStringList sentBefore = w.sent;
            QTest::mousePress(window, Qt::RightButton, Qt::NoModifier, inWindow(end));
            end += at.by / 5;
            QTest::mouseMove(window, inWindow(end));
            QTest::mouseRelease(window, Qt::RightButton, Qt::NoModifier, inWindow(end));
            if (w.sent != sentBefore)
                w.held << QStringLiteral("the second button sent \"%1\"").arg(w.sent.mid(sentBefore.size()).join(", "));
            const QString before = at.value();
            end += at.by / 5;
            QTest::mouseMove(window, inWindow(end));
            if (at.value() == before)
                w.held << QStringLiteral("the handle no longer followed the pointer after the second button");
            break;
        }
        case DragReadBack:
            readDuring(before.kind.readText(before.reads + 1));
            for (int i = 4; i >= 0; --i)
                QTest::mouseMove(window, inWindow(at.grab + at.by * i / 5));
            end = at.grab;
            break;
        case DragReadOther: {
            const QString other = kOtherRead;
            w.readOther(other);
            if (w.otherShown() != other)
                w.held << QStringLiteral("the other row showed \"%1\", not its read %2, during the drag")
                              .arg(w.otherShown(), other);
            break;
        }
        case DragReport:
            w.answer = [&w](const QString& sent) { w.read(Model::answerTo(sent)); };
            break;
        case DragMenu: {
            // A menu the program pops up under the pointer: Qt hands the release to it.
            QMenu menu;
            menu.addAction(QStringLiteral("Copy"));
            menu.popup(target->mapToGlobal(end));
            if (!QTest::qWaitForWindowExposed(&menu, 10000)) {
                *why = QStringLiteral("the menu did not show");
                return false;
            }
            w.dragged = at.value();
            QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, inWindow(end));
            released = true;
            menu.close();
            break;
        }
        case DragGrab:
            // Another widget of the window takes the mouse during the hold: the release goes to it.
            w.dragged = at.value();
            m_next->grabMouse();
            QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, inWindow(end));
            m_next->releaseMouse();
            released = true;
            break;
        case DragMoveAway: {
            w.dragged = at.value();
            // The button let go where the program never heard of it; a move without the button
            // reaches another widget of the window, delivered as Qt delivers it to the widget under
            // the pointer. The release that still comes to the slider afterwards takes nothing.
            const QPoint over = m_next->rect().center();
            QMouseEvent move(QEvent::MouseMove, over, m_next->mapTo(m_next->window(), over),
                             m_next->mapToGlobal(over), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(m_next, &move);
            break;
        }
        case DragFieldAway:
            w.dragged = at.value();
            if (!activate(m_other.get())) {
                *why = QStringLiteral("the other window did not become active");
                return false;
            }
            break;
        case DragModal: {
            // A device's warning in a modal box: the window is blocked, and the release, let go
            // while the box is open, reaches no widget.
            QMessageBox box(QMessageBox::Warning, QStringLiteral("Module"), QStringLiteral("The module reports a fault."),
                            QMessageBox::Ok, m_window.get());
            box.setWindowModality(Qt::ApplicationModal);
            box.show();
            if (!QTest::qWaitFor([&box] { return QApplication::activeWindow() == &box; }, 5000)) {
                *why = QStringLiteral("the message box did not become active");
                return false;
            }
            w.dragged = at.value();
            QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, inWindow(end));
            released = true;
            box.hide();
            break;
        }
        default:
            break;
        }
        if (event >= DragMenu && event <= DragModal) {
            // Cancelled at once, before a pop-up slider is closed: the handle back at the press,
            // the field no longer on the dragged value, the window's keys and wheel let through.
            if (at.value() != was)
                w.held << QStringLiteral("the handle stayed at %1, not back at %2").arg(at.value(), was);
            if (w.input->text() == w.dragged && w.dragged != was)
                w.held << QStringLiteral("the field still showed the dragged %1").arg(w.dragged);
            const QString blocked = keysAndWheelBlocked();
            if (!blocked.isEmpty())
                w.held << QStringLiteral("after the hold was given up elsewhere: ") + blocked;
        }
        // A read narrows the range to a whole number between the press and the handle, on the side
        // the handle went, or cuts the precision to whole numbers: the release takes the range's
        // end, or the handle's value as a whole number.
        double low = w.low;
        double high = w.high;
        double expected = 0.0;
        const int sentBefore = w.sentValues.size();
        if (event == DragShrink) {
            const double pressed = was.toDouble();
            expected = std::round((pressed + at.raw()) / 2);
            (at.raw() > pressed ? high : low) = expected;
            w.readRange(low, high);
        } else if (event == DragPrecision) {
            expected = QString::number(at.raw(), 'f', 0).toDouble();
            w.readPrecision(0);
        }
        if (!released) {
            if (w.dragged.isEmpty() || event == DragShrink || event == DragPrecision)
                w.dragged = at.value();
            QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, inWindow(end));
        }
        w.answer = nullptr;
        if (event == DragShrink || event == DragPrecision) {
            checkTaken(w, at, event, sentBefore, expected, low, high);
            w.dragged = QString::number(expected, 'f', 1);
            if (event == DragShrink) {
                w.readRange(w.low, w.high);
            } else {
                w.readPrecision(1);
                w.read(w.dragged); // the device's read of the value sent
            }
        }
        if (event == DragReadOther) {
            const QString other = kOtherRead;
            if (w.otherShown() != other)
                w.held << QStringLiteral("the other row showed \"%1\", not its read %2, after the drag")
                              .arg(w.otherShown(), other);
        }
        if (opener && popup->isVisible())
            opener->defaultAction()->trigger(); // closes the pop-up slider again
        if (!activate(m_window.get())) {
            *why = QStringLiteral("the window did not become active again after the drag");
            return false;
        }
        return true;
    }

    // After a release under a range or precision a read changed during the hold: one number sent,
    // the expected one, and it is what the input shows at the precision in force, what the field
    // takes for that text typed, and where the handle stands.
    static void checkTaken(FieldView& w, const HandleAt& at, Event event, int sentBefore, double expected, double low,
                           double high)
    {
        const auto number = [](double v) { return QString::number(v, 'g', 17); };
        const QString what = QLatin1String(event == DragShrink ? "range shrunk to " : "precision 0 in ")
                             + QStringLiteral("%1 to %2 during the hold: ").arg(number(low), number(high));
        if (w.sentValues.size() != sentBefore + 1) {
            w.held << what + QStringLiteral("%1 numbers sent").arg(w.sentValues.size() - sentBefore);
            return;
        }
        const double sent = w.sentValues.last();
        const int decimals = event == DragPrecision ? 0 : 1;
        const QString shown = w.input->text();
        if (sent != expected)
            w.held << what + QStringLiteral("sent %1, not %2").arg(number(sent), number(expected));
        if (shown != QString::number(sent, 'f', decimals) || shown.toDouble() != sent)
            w.held << what + QStringLiteral("sent %1 while the input shows \"%2\"").arg(number(sent), shown);
        double typed = 0.0;
        if (!FieldMark::numberRefusal(shown, &typed, low, high, decimals).isEmpty())
            w.held << what + QStringLiteral("the input shows \"%1\", which the field refuses typed").arg(shown);
        else if (typed != sent)
            w.held << what + QStringLiteral("\"%1\" typed is %2, not the %3 sent").arg(shown, number(typed), number(sent));
        if (at.raw() != sent)
            w.held << what + QStringLiteral("the handle stands at %1, not at the %2 sent").arg(number(at.raw()), number(sent));
        if (w.valueInForce && w.valueInForce() != sent)
            w.held << what + QStringLiteral("the field holds %1, not the %2 sent").arg(number(w.valueInForce()), number(sent));
    }

    // Does to the field what the user or the device does in the event; false when the event
    // could not be done (the field would not take the focus, a typed text did not show).
    bool perform(FieldView& w, const Model& before, Event event, QString* why)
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
        const auto readNext = [&] { w.read(before.kind.readText(before.reads + 1)); };
        switch (event) {
        case Read:
            readNext();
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
                    const bool ended = QTest::qWaitFor([notice] { return !notice->isActive(); }, 10000);
                    notice->setInterval(FieldMark::kNoticeMs);
                    if (!ended)
                        *why = QStringLiteral("the notice timer did not fire");
                    return ended;
                }
            }
            return true;
        case Away:
        case AwayRead:
            if (!activate(m_other.get())) {
                *why = QStringLiteral("the other window did not become active");
                return false;
            }
            if (event == AwayRead)
                readNext();
            if (!activate(m_window.get())) {
                *why = QStringLiteral("the window did not become active again");
                return false;
            }
            return true;
        case Minimise:
            m_window->showMinimized();
            if (!QTest::qWaitFor([this] { return m_window->isMinimized(); }, 5000)) {
                *why = QStringLiteral("the window was not minimised");
                return false;
            }
            m_window->showNormal();
            if (!QTest::qWaitFor([this] { return !m_window->isMinimized() && m_window->isVisible(); }, 5000)) {
                *why = QStringLiteral("the window was not restored");
                return false;
            }
            if (!activate(m_window.get())) {
                *why = QStringLiteral("the restored window did not become active");
                return false;
            }
            return true;
        case Lock:
        case Unlock:
            w.view->setEnabled(event == Unlock);
            if (event == Unlock)
                hoverOver(w, before.kind);
            return true;
        case Drag:
        case DragRead:
        case DragLock:
        case DragEscape:
        case DragKey:
        case DragAway:
        case DragButton:
        case DragReadBack:
        case DragReadOther:
        case DragReport:
        case DragMenu:
        case DragGrab:
        case DragMoveAway:
        case DragFieldAway:
        case DragModal:
        case DragShrink:
        case DragPrecision:
            if (before.kind.handle == Handle::Popup && (event == DragEscape || event == DragKey || event == DragAway)
                && !focusIn())
                return false; // a key in the field itself, or the field left for another window
            return drag(w, before, event, why);
        case Click:
            QTest::mouseClick(w.toggle->button(), Qt::LeftButton);
            return true;
        case PressReadRelease:
            QTest::mousePress(w.toggle->button(), Qt::LeftButton);
            readNext();
            QTest::mouseRelease(w.toggle->button(), Qt::LeftButton);
            return true;
        case EventCount:
            break;
        }
        return false;
    }

    // What the field shows and tells that the model does not expect; empty when all agree.
    QString mismatch(FieldView& w, const Model& m, Event event)
    {
        QStringList wrong;
        const auto expect = [&wrong](const char* what, const QString& actual, const QString& expected) {
            if (actual != expected)
                wrong << QStringLiteral("%1: \"%2\", expected \"%3\"").arg(QLatin1String(what), actual, expected);
        };
        const auto yesNo = [](bool b) { return b ? QStringLiteral("yes") : QStringLiteral("no"); };
        wrong << w.held;
        w.held.clear();
        if (w.toggle) {
            expect("sent", w.sent.join(QLatin1String(", ")), m.sent.join(QLatin1String(", ")));
            expect("shown", w.shown(), m.shown);
            return wrong.join(QLatin1String("; "));
        }

        QLineEdit* input = w.input;
        // A tool tip pops up when the event loop gets to it; a read right after a step may be held
        // back for a moment (the field's own timer). Both are waited for; the bound only ends the
        // wait of a field that never shows them, and a busy machine may hold the timers up.
        const bool held = m.kind.shortReadHold && m.hadStep;
        (void)QTest::qWaitFor(
            [&] { return (m.tip != Model::TipShown || notTakenTipShown()) && (!held || input->text() == m.shown); },
            10000);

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
        if (m.tip != Model::Either)
            expect("\"Not taken\" tool tip on screen", notTakenTipShown() ? toolTipOnScreen() : QString(),
                   m.tip == Model::TipShown ? kNotTaken + reason : QString());
        // After a drag, the handle stands at the value in force.
        if (w.handleShown && (event == Drag || event == DragRead || event >= DragLock))
            expect("handle", w.handleShown(), w.inForce ? w.inForce() : input->text());
        return wrong.join(QLatin1String("; "));
    }

    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<QWidget> m_other;
    QVBoxLayout* m_column = nullptr;
    QLineEdit* m_next = nullptr;
};

// The slots every entry sequence program has: the runner made ready (initTestCase), and one row
// of everyShortSequence_data run against the model.
inline void initRunner(EntryRunner& runner)
{
    QString why;
    QVERIFY2(runner.init(&why), qPrintable(why));
}

inline void runRow(EntryRunner& runner)
{
    QFETCH(QString, kind);
    QFETCH(QList<int>, events);
    const QString fault = runner.run(kind, events);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

} // namespace EntryModel
