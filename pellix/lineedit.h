#pragma once

#include "pellix_global.h"

#include <QtCore/QMetaObject>
#include <QtCore/QTimer>
#include <QtWidgets/QLineEdit>

#include <functional>

// Single-line text field that tells the text being typed from the last committed ("saved")
// text. Return commits; with the edit time-out enabled, an edit left alone for 5000 ms is
// rolled back to the saved text, and leaving the field commits it. An entry check, when set,
// sees the text before it is committed: a text it gives a reason for is refused (not saved,
// textSaved not emitted) and stays in the field, marked with that reason (FieldMark), while the
// field has the focus.
//
// A field with an entry check shows a value of the program (a device's) whenever the user is not
// at work in it. The user is at work in the focused field from their first change until Return
// is taken or the field is left; a refused entry keeps them at work. A text the program sets
// meanwhile is kept back; any other is shown at once, focused or not, and takes any mark away,
// so Return in a field the user has not changed commits the program's last text. An entry whose
// text is the one the field showed when the user began (a change undone) is no entry: Return
// commits the program's last text, and leaving the field commits nothing. An entry that is
// not in force (refused, or typed and not confirmed) gives way to the program's last text when the
// focus leaves the field (not for a pop-up menu or another window), when the edit time-out rolls
// it back and when the field is shown again. An entry the check refuses that gives way on leaving
// or by the time-out leaves a notice (FieldMark::notice): the field stays marked for a few
// seconds with "Not taken: " and the reason.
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
    void setDarkBackground();

    QString savedText() const { return m_savedText; }
    bool isEditing() const { return m_editing; }

signals:
    void textSaved(QString text);
    void gotFocus();
    void textReset();
    void textEditing();

public slots:
    // Program-set text: becomes the saved text and is shown. Hides QLineEdit::setText.
    void setText(QString text);
    void saveText();
    void resetText();
    void checkForNewText();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Whether the user is at work in the field: the focus is in it and the shown text is their
    // entry, changed and not yet taken.
    bool userAtWork() const;
    // Whether the user's entry is back at the text the field showed when they began.
    bool entryUndone() const;
    // Shows the text in place of the user's entry, which is no longer theirs, and takes the mark
    // away; with notice, an entry that the check refuses leaves the "Not taken" mark.
    void endEntry(const QString& text, bool notice);

    QString m_savedText;
    // The text the program set last (setText), the one an entry not in force gives way to.
    QString m_programText;
    EntryCheck m_entryCheck;
    QTimer m_editTimer;
    bool m_timeoutEnabled = false;
    bool m_editing = false;
    // The shown text is the user's entry (changed by them or refused), not the program's and not
    // taken; only of use with an entry check.
    bool m_userEntry = false;
    // The text the field showed when the user began their entry.
    QString m_entryStart;
    QMetaObject::Connection m_timeoutConnections[4];
};
