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
// at work in it: an entry that is not in force (refused, or typed and not confirmed) gives way to
// the text the program set last when the focus leaves the field (not for a pop-up menu or another
// window) and when the field is shown again, and the mark goes. A text the program sets while the
// user is at work in the focused field is kept back until then; otherwise it is shown at once and
// takes any mark away.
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
    // The text the program set last (setText), the one a refused entry gives way to.
    QString programText() const { return m_programText; }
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
    // Whether the shown text is the user's and not in force: the focused field of an entry check
    // that shows another text than the saved one.
    bool userAtWork() const;
    // Shows the program's text in place of an entry that is not in force, and takes the mark away.
    void showProgramText();

    QString m_savedText;
    QString m_programText;
    EntryCheck m_entryCheck;
    QTimer m_editTimer;
    bool m_timeoutEnabled = false;
    bool m_editing = false;
    QMetaObject::Connection m_timeoutConnections[4];
};
