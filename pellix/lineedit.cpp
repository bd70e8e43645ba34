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
        if (m_entry)
            m_entry->changed();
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

QString LineEdit::savedText() const
{
    return m_entry ? m_entry->taken() : m_savedText;
}

void LineEdit::setEntryCheck(EntryCheck check)
{
    m_entryCheck = std::move(check);
    if (!m_entryCheck) {
        delete m_entry;
        m_entry = nullptr;
        return;
    }
    const auto onRefusal =
        m_refusedEntryKept ? EntryState::OnRefusal::KeepEntry : EntryState::OnRefusal::ShowValueInForce;
    if (!m_entry)
        m_entry = new EntryState(this, onRefusal, m_entryCheck);
    else
        m_entry->setCheck(m_entryCheck);
}

void LineEdit::setRefusedEntryKept(bool kept)
{
    m_refusedEntryKept = kept;
    if (m_entry)
        m_entry->setOnRefusal(kept ? EntryState::OnRefusal::KeepEntry : EntryState::OnRefusal::ShowValueInForce);
}

void LineEdit::apply(const EntryState::Outcome& outcome)
{
    if (outcome.show)
        QLineEdit::setText(outcome.text);
    if (m_entry->phase() != EntryState::Phase::Entry) {
        m_editTimer.stop();
        m_editing = false;
    }
}

void LineEdit::takeUserValue(const QString& text)
{
    if (m_entry)
        apply(m_entry->step(text));
    else
        QLineEdit::setText(text);
    m_savedText = text;
    m_editTimer.stop();
    m_editing = false;
}

void LineEdit::setText(QString text)
{
    m_savedText = text;
    if (!m_entry) {
        QLineEdit::setText(text);
        m_editing = false;
        return;
    }
    apply(m_entry->read(text));
}

void LineEdit::saveText()
{
    if (m_entry) {
        const EntryState::Outcome outcome = m_entry->commit();
        apply(outcome);
        if (!outcome.send)
            return; // refused: the entry state marked the field
    }
    m_savedText = text();
    m_editing = false;
    emit textSaved(m_savedText);
}

void LineEdit::resetText()
{
    if (m_entry) {
        apply(m_entry->timedOut());
        m_editTimer.stop();
        m_editing = false;
    } else {
        QLineEdit::setText(m_savedText);
        m_editTimer.stop();
        m_editing = false;
    }
    emit textReset();
    qDebug().noquote() << "Reset: " + savedText();
}

void LineEdit::checkForNewText()
{
    if (!m_editing && text() != savedText()) {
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
    if (!m_entry) {
        // Leaving the field commits an edit exactly as Return does.
        if (m_editing)
            emit returnPressed();
    } else if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason) {
        // Left for good (not for a pop-up menu or another window): a change is committed as by
        // Return where the edit time-out is on (a refusal then is told at once); whatever is not in
        // force gives way.
        const bool commits = m_timeoutEnabled && m_entry->hasChange();
        if (commits)
            emit returnPressed();
        if (!commits || m_entry->phase() == EntryState::Phase::Refused)
            apply(m_entry->leave());
        m_editTimer.stop();
        m_editing = false;
    }
    QLineEdit::focusOutEvent(event);
}

void LineEdit::showEvent(QShowEvent* event)
{
    if (m_entry)
        apply(m_entry->shownAgain());
    QLineEdit::showEvent(event);
}
