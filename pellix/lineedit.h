#pragma once

#include "pellix_global.h"

#include "entrystate.h"

#include <QtCore/QMetaObject>
#include <QtCore/QTimer>
#include <QtWidgets/QLineEdit>

#include <functional>

// Single-line text field that tells the text being typed from the last committed ("saved")
// text. Return commits; with the edit time-out enabled, an edit left alone for 5000 ms is
// rolled back to the saved text, and leaving the field commits it.
//
// Every field follows the entry rules of every editable field (EntryState). An entry check, when
// set, sees each text before it is committed, and a text it gives a reason for is refused (not
// saved, textSaved not emitted) and marked with that reason (FieldMark) while the user is at work
// in the field; without a check every text is taken. The refused text stays in the field for the
// user to mend, or, for a field made to show the value in force (setRefusedEntryKept(false)), the
// text the field took last is shown again. What is committed is the text shown at the user's act;
// a change undone (the text back at what the field showed when the entry began, however it began)
// sends nothing on leaving, and Return then commits the text the field took last: the program's
// last text or the user's last commit, whichever came last. A text the program sets while the
// user is at work in the field (it is its window's focus widget, the window active or not) is
// kept back and shown when the entry gives way; any other is shown at once and ends any mark.
//
// Leaving the field for good (the focus moved to another widget of its window, not for a pop-up
// menu or another window) commits a change where the edit time-out is on or commitOnLeaving is
// set, a refusal then told at once; in a field that does not commit on leaving a change the check
// takes stays shown, uncommitted, until Return or the next text of the program. An entry not in
// force gives way to the text the field took last when the edit time-out rolls it back and when
// the program shows the field again (restoring a minimised window does not count); a refused
// entry that gives way on leaving or by the time-out is told by a notice (FieldMark::kNoticeMs,
// "Not taken: " and the reason), which showing the field again ends. Disabling the field is the
// program's act, not the user's: nothing is committed, and the entry gives way to the text the
// field took last without a notice.
class PELLIX_EXPORT LineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit LineEdit(QWidget* parent = nullptr);
    ~LineEdit() override;

    void enableTimeout(bool enable);

    // The reason an entry is refused, empty when it is taken.
    using EntryCheck = std::function<QString(const QString& text)>;
    void setEntryCheck(EntryCheck check);
    // Whether a refused entry stays in the field (the default) or the field shows the text it
    // took last again. Only of use with an entry check.
    void setRefusedEntryKept(bool kept);
    // The user's own value from an arrow step or nudge that the owner hands on itself: shown and
    // taken at once, ending any refusal. textSaved is not emitted.
    void takeUserValue(const QString& text);
    // Whether leaving the field commits a change also without the edit time-out.
    void setCommitOnLeaving(bool commits) { m_commitOnLeaving = commits; }
    // The field's part in the drag of a handle of the same control that sets its value
    // (EntryState::follow): text gives the field's text for a handle value.
    EntryState::HandleField handleField(std::function<QString(double)> text);
    // The field's entry state.
    EntryState* entryState() const { return m_entry; }
    void setDarkBackground();

    QString savedText() const;
    bool isEditing() const { return m_editing; }

signals:
    void textSaved(QString text);
    void gotFocus();
    void textReset();
    void textEditing();

public slots:
    // Program-set text: becomes the saved text and is shown (with an entry check, kept back while
    // the user is at work in the field). Hides QLineEdit::setText.
    void setText(QString text);
    void saveText();
    void resetText();
    void checkForNewText();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Acts on what the entry state says: shows its text in place of the field's own.
    void apply(const EntryState::Outcome& outcome);
    // The focus left the field for good.
    void leave();

    EntryState* m_entry = nullptr;
    bool m_commitOnLeaving = false;
    QTimer m_editTimer;
    bool m_timeoutEnabled = false;
    bool m_editing = false;
    QMetaObject::Connection m_timeoutConnections[4];
};
