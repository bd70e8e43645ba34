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
// textSaved not emitted) and stays in the field, marked with that reason (FieldMark).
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

private:
    QString m_savedText;
    EntryCheck m_entryCheck;
    QTimer m_editTimer;
    bool m_timeoutEnabled = false;
    bool m_editing = false;
    QMetaObject::Connection m_timeoutConnections[4];
};
