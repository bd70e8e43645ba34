#pragma once

#include "pellix_global.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

#include <functional>

class QLineEdit;
class SliderHold;

// The state of the user's entry in one editable field, the same for every kind of field: every
// line edit (with or without an entry check: without one, every text fits), the numeric fields,
// the combo slider's input and the range inputs.
// The field reports each event to it and acts on the outcome (what to show, what to hand on); the
// state itself never sets the field's text. It draws the field's mark and notice (FieldMark) and
// owns the notice's timer.
//
// Phases:
//   Shown    the field shows the text it took last: the device's read or the user's commit;
//   Stepped  (only for a field whose steps hold reads back, setStepHoldsReads) the user's arrow
//            step was taken and the user is still in the field: reads wait until they leave it;
//   Entry    the user has changed the text and not committed it;
//   Refused  the check refused the user's commit; the field is marked with the reason while the
//            user is in it (it has the focus, or is not shown). The refused text stays in
//            the field for the user to mend, or the field shows the value in force again;
//   Notice   the refused entry has given way (the user left the field, or the edit time-out):
//            the field shows the value in force, marked "Not taken: <reason>" for
//            FieldMark::kNoticeMs, the reason popped up once;
//   Dragged  the user holds a handle that sets the field's value (a slider of the same control):
//            the field shows the handle's value, reads wait, and the release takes that value.
//
// The user is at work in a field while it is its window's focus widget, whether that window is
// active or not: another window, a pop-up or minimising the window end nothing. Only leaving for
// good (the focus moved to another widget of the same window, or the field hidden by the program)
// ends an entry, and only a show by the program counts as the field shown again. A lock (the
// program disables the field) is not the user's act: nothing is handed on, and the entry gives way
// to the value in force without a notice. Pressing a handle ends an entry not yet committed,
// handing nothing on.
//
// What is handed on is always the text shown at the user's act, or, for a change undone (the text
// back at what the field showed when the entry began), the text the field took last. A read that
// comes while the user is at work in the field is held back and shown when the entry gives way.
// Any value the field takes, a read of another text included, ends a refusal and its notice.
//
// A drag of a handle that sets the field's value ends once, as the handle's hold does (SliderHold):
// let go on the slider at another value, the field takes it; let go where it was pressed, or the
// hold cancelled (the slider locked or hidden, its pop-up closed, the field's window or the
// slider's given up, the button let go or a move without it anywhere but on the slider), nothing
// is taken and the field shows the value in force, a read held during the hold included. Leaving
// the field, the edit time-out and a lock end a drag the same way.
class PELLIX_EXPORT EntryState : public QObject
{
    Q_OBJECT

public:
    enum class Phase { Shown, Stepped, Entry, Refused, Notice, Dragged };
    // What a refused commit leaves in the field.
    enum class OnRefusal { KeepEntry, ShowValueInForce };
    // The reason a text is refused, empty when it fits.
    using Check = std::function<QString(const QString& text)>;

    // What the field does after an event: show text in place of its own (show), hand text on as
    // the user's value (send). Both may be false.
    struct Outcome {
        bool show = false;
        bool send = false;
        QString text;
    };

    // A child of the field; the field's text at this moment is the text it took.
    EntryState(QLineEdit* field, OnRefusal onRefusal, Check check);
    ~EntryState() override;

    // The state of a field, null when it has none.
    static EntryState* of(const QWidget* field);

    void setCheck(Check check);
    void setOnRefusal(OnRefusal onRefusal) { m_onRefusal = onRefusal; }
    void setStepHoldsReads(bool holds) { m_stepHoldsReads = holds; }

    Phase phase() const { return m_phase; }
    // The text the field took last: the device's read or the user's commit, whichever came last.
    QString taken() const { return m_taken; }
    // The text the field showed when the current entry began.
    QString entryStart() const { return m_start; }
    // The reason of the refusal standing or told.
    QString reason() const { return m_reason; }
    // The user has changed the text, and not back to what it was when they began.
    bool hasChange() const;
    // The user is at work in the field: an entry of theirs is shown and the field is its window's
    // focus widget (or its window is not shown at all), they stepped and are still in it, or they
    // hold a handle of the field.
    bool userAtWork() const;
    // The field is its window's focus widget, whether that window is active or not.
    bool isWindowFocus() const;
    // The user's entry, shown in the field, is one the check refuses: a step has nothing to go
    // from, and the entry is committed (and refused) instead.
    bool entryRefused() const;
    QTimer* noticeTimer() { return &m_noticeTimer; }

    // The events. read: the program's (a device's) text. changed: the user changed the text.
    // commit: Return, or another commit of the shown text.
    // step: an arrow step or nudge, the text it gives (taken at once). leave: the focus left the
    // field for good; commitChange: leaving commits a change (it has been committed before this
    // call when so). timedOut: the edit time-out. shownAgain: the field's view is shown again by
    // the program. lock: the program disabled the field. grab: the user pressed a handle of the
    // field; dragged: the handle's value while it is held (shown, not taken); release: the handle
    // let go at this text (taken; reads wait afterwards as after a step, only while the field has
    // the focus); cancel: the hold ended without a change (the value in force shown).
    Outcome read(const QString& text);
    void changed();
    Outcome commit();
    Outcome step(const QString& text);
    Outcome leave();
    Outcome timedOut();
    Outcome shownAgain();
    Outcome lock();
    Outcome grab();
    Outcome dragged(const QString& text);
    Outcome release(const QString& text);
    Outcome cancel();

    // The widgets a press on which may begin a drag of this field's value: a slider of the same
    // control. When the focus leaves the field for one of them (or for a widget that holds one),
    // leaving waits for the press to be handled, so a press on a handle ends the entry before
    // leaving could commit it.
    void addDragPartner(QWidget* partner);
    // Whether leaving the field for the widget that has the focus now has to wait for the press.
    bool leavingMayBeDrag() const;
    // The field lost the focus for this reason: calls leave when the user left it for good (not
    // for a pop-up menu or another window), after the press that took the focus has been handled
    // where that press may grab a handle of the field's control.
    void focusLost(Qt::FocusReason reason, std::function<void()> leave);

    // What the field does in each part of a drag; each kind of field gives its own.
    struct HandleField {
        std::function<void()> grab;         // the press: an entry not committed ends, unsent
        std::function<void(double)> follow; // the handle moved to this value: shown, not taken
        std::function<void(double)> take;   // the handle let go at this changed value: taken
        std::function<void()> giveWay;      // the hold ended without a change: the value in force
    };
    // The one path from a slider's hold to the field: the handle (index) of the hold sets the
    // field's value, read by value. putBack puts the handle at the field's value in force after a
    // hold that ended without a change. The slider becomes a drag partner of the field, and the
    // field's window one whose deactivation cancels the hold.
    void follow(SliderHold* hold, int index, HandleField field, std::function<double()> value,
                std::function<void()> putBack);

signals:
    // A commit of this text was refused.
    void refused(const QString& text);

private:
    QString shownText() const;
    // A refused text stays in the field for the user to mend.
    bool refusedEntryKept() const;
    // The text in the field is the user's: their change, or their refused text kept.
    bool entryShown() const;
    QString refusal(const QString& text) const;
    Outcome giveWay(const QString& reason);
    void tellNotice(const QString& reason);
    void endMark();

    QLineEdit* m_field;
    OnRefusal m_onRefusal;
    Check m_check;
    bool m_stepHoldsReads = false;
    Phase m_phase = Phase::Shown;
    // The text of the user's last step, while the phase is Stepped.
    QString m_stepText;
    QString m_taken;
    QString m_start;
    QString m_reason;
    QTimer m_noticeTimer;
    QList<QPointer<QWidget>> m_dragPartners;
};
