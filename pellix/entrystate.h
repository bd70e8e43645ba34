#pragma once

#include "pellix_global.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QTimer>

#include <functional>

class QLineEdit;

// The state of the user's entry in one editable field, the same for every kind of field: a line
// edit with an entry check, the numeric fields, the combo slider's input and the range inputs.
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
//            FieldMark::kNoticeMs, the reason popped up once.
//
// What is handed on is always the text shown at the user's act, or, for a change undone (the text
// back at what the field showed when the entry began), the text the field took last. A read that
// comes while the user is at work in the field is held back and shown when the entry gives way.
// Any value the field takes, a read of another text included, ends a refusal and its notice.
class PELLIX_EXPORT EntryState : public QObject
{
    Q_OBJECT

public:
    enum class Phase { Shown, Stepped, Entry, Refused, Notice };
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
    // The user is at work in the field: an entry of theirs is shown and the field has the focus
    // (or its window is not shown at all), or they stepped and are still in it.
    bool userAtWork() const;
    // The user's entry, shown in the field, is one the check refuses: a step has nothing to go
    // from, and the entry is committed (and refused) instead.
    bool entryRefused() const;
    QTimer* noticeTimer() { return &m_noticeTimer; }

    // The events. read: the program's (a device's) text. changed: the user changed the text.
    // commit: Return, or another commit of the shown text.
    // step: an arrow step or nudge, the text it gives (taken at once). leave: the focus left the
    // field for good; commitChange: leaving commits a change (it has been committed before this
    // call when so). timedOut: the edit time-out. shownAgain: the field's view is shown again.
    Outcome read(const QString& text);
    void changed();
    Outcome commit();
    Outcome step(const QString& text);
    Outcome leave();
    Outcome timedOut();
    Outcome shownAgain();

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
};
