#include "lineedit.h"

#include "fieldmark.h"

#include <QtCore/QDebug>
#include <QtGui/QFocusEvent>

LineEdit::LineEdit(QWidget* parent)
    : QLineEdit(parent)
{
    m_editTimer.setSingleShot(true);
    m_editTimer.setInterval(5000);
    setMinimumWidth(50);
    QObject::setProperty("flat", true);
    connect(this, &QLineEdit::returnPressed, this, &LineEdit::saveText);
    connect(this, &QLineEdit::textEdited, this, [this] {
        // Until the user's first change the field shows its saved text.
        if (!m_userEntry)
            m_entryStart = m_savedText;
        m_userEntry = true;
    });
}

LineEdit::~LineEdit() = default;

void LineEdit::enableTimeout(bool enable)
{
    // Connect or disconnect exactly once, so repeated calls never stack connections.
    if (enable == m_timeoutEnabled)
        return;
    m_timeoutEnabled = enable;
    if (enable) {
        m_timeoutConnections[0] =
            connect(this, &QLineEdit::textEdited, &m_editTimer, QOverload<>::of(&QTimer::start));
        m_timeoutConnections[1] = connect(&m_editTimer, &QTimer::timeout, this, &LineEdit::resetText);
        m_timeoutConnections[2] = connect(this, &QLineEdit::returnPressed, &m_editTimer, &QTimer::stop);
        m_timeoutConnections[3] = connect(this, &QLineEdit::textEdited, this, &LineEdit::checkForNewText);
    } else {
        for (QMetaObject::Connection& c : m_timeoutConnections)
            disconnect(c);
        m_editTimer.stop();
    }
}

void LineEdit::setDarkBackground()
{
    QObject::setProperty("background", QStringLiteral("dark"));
}

void LineEdit::setText(QString text)
{
    m_programText = text;
    m_savedText = text;
    if (!m_entryCheck) {
        QLineEdit::setText(text);
        m_editing = false;
        return;
    }
    if (userAtWork())
        return; // shown when the user's entry gives way
    // A notice stays on the text it was given for when that text is read again.
    const bool keepNotice = FieldMark::hasNotice(this) && text == QLineEdit::text();
    QLineEdit::setText(text);
    m_editing = false;
    m_userEntry = false;
    if (!keepNotice)
        FieldMark::clear(this);
}

bool LineEdit::userAtWork() const
{
    return m_userEntry && hasFocus();
}

bool LineEdit::entryUndone() const
{
    return m_entryCheck && m_userEntry && QLineEdit::text() == m_entryStart;
}

void LineEdit::endEntry(const QString& text, bool notice)
{
    const QString entry = QLineEdit::text();
    const QString reason = notice && m_userEntry && entry != text ? m_entryCheck(entry) : QString();
    m_editTimer.stop();
    m_editing = false;
    m_userEntry = false;
    QLineEdit::setText(text);
    FieldMark::clear(this);
    if (!reason.isEmpty())
        FieldMark::notice(this, reason);
}

void LineEdit::setEntryCheck(EntryCheck check)
{
    m_entryCheck = std::move(check);
}

void LineEdit::saveText()
{
    if (m_entryCheck) {
        if (entryUndone()) {
            // No entry: what is taken is the program's last text, as in a field the user has not
            // changed.
            m_userEntry = false;
            QLineEdit::setText(m_programText);
        }
        const QString reason = m_entryCheck(text());
        if (!reason.isEmpty()) {
            // Refused: the entry stays the user's to mend, and the field says why.
            m_userEntry = true;
            FieldMark::mark(this, reason);
            return;
        }
        m_userEntry = false;
    }
    m_savedText = text();
    m_editing = false;
    emit textSaved(m_savedText);
}

void LineEdit::resetText()
{
    if (m_entryCheck) {
        endEntry(m_savedText, true);
    } else {
        QLineEdit::setText(m_savedText);
        m_editTimer.stop();
        m_editing = false;
    }
    emit textReset();
    qDebug().noquote() << "Reset: " + m_savedText;
}

void LineEdit::checkForNewText()
{
    if (!m_editing && text() != m_savedText) {
        m_editing = true;
        emit textEditing();
    }
}

void LineEdit::focusInEvent(QFocusEvent* event)
{
    emit gotFocus();
    QLineEdit::focusInEvent(event);
}

void LineEdit::focusOutEvent(QFocusEvent* event)
{
    const bool leftForGood =
        event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason;
    // Leaving the field commits an edit exactly as Return does; an entry undone is none, and
    // nothing is committed.
    const bool undone = entryUndone();
    if (m_editing && !undone)
        emit returnPressed();
    if (m_entryCheck && leftForGood && (m_userEntry || FieldMark::isMarked(this))) {
        m_savedText = m_programText;
        endEntry(m_programText, !undone);
    }
    QLineEdit::focusOutEvent(event);
}

void LineEdit::showEvent(QShowEvent* event)
{
    if (m_entryCheck && (m_userEntry || FieldMark::isMarked(this))) {
        m_savedText = m_programText;
        endEntry(m_programText, false);
    }
    QLineEdit::showEvent(event);
}
