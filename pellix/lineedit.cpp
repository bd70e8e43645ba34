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
    m_entry = new EntryState(this, EntryState::OnRefusal::KeepEntry, nullptr);
    connect(this, &QLineEdit::returnPressed, this, &LineEdit::saveText);
    connect(this, &QLineEdit::textEdited, this, [this] { m_entry->changed(); });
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
    return m_entry->taken();
}

void LineEdit::setEntryCheck(EntryCheck check)
{
    m_entry->setCheck(std::move(check));
}

void LineEdit::setRefusedEntryKept(bool kept)
{
    m_entry->setOnRefusal(kept ? EntryState::OnRefusal::KeepEntry : EntryState::OnRefusal::ShowValueInForce);
}

void LineEdit::apply(const EntryState::Outcome& outcome)
{
    if (outcome.show)
        QLineEdit::setText(outcome.text);
    // Any phase but an entry ends the edit period.
    if (m_entry->phase() != EntryState::Phase::Entry) {
        m_editTimer.stop();
        m_editing = false;
    }
}

void LineEdit::takeUserValue(const QString& text)
{
    apply(m_entry->step(text));
}

EntryState::HandleField LineEdit::handleField(std::function<QString(double)> text)
{
    EntryState::HandleField field;
    field.grab = [this] { apply(m_entry->grab()); };
    field.follow = [this, text](double value) { apply(m_entry->dragged(text(value))); };
    field.take = [this, text](double value) { apply(m_entry->release(text(value))); };
    field.giveWay = [this] { apply(m_entry->cancel()); };
    return field;
}

void LineEdit::setText(QString text)
{
    apply(m_entry->read(text));
}

void LineEdit::saveText()
{
    const EntryState::Outcome outcome = m_entry->commit();
    apply(outcome);
    if (!outcome.send)
        return; // refused: the entry state marked the field
    emit textSaved(text());
}

void LineEdit::resetText()
{
    apply(m_entry->timedOut());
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
    m_entry->focusLost(event->reason(), [this] { leave(); });
    QLineEdit::focusOutEvent(event);
}

void LineEdit::leave()
{
    if (!isEnabled()) {
        apply(m_entry->lock()); // disabled by the program: nothing of the user's is taken
        return;
    }
    const bool commitsOnLeaving = m_timeoutEnabled || m_commitOnLeaving;
    if (!commitsOnLeaving && m_entry->hasChange() && !m_entry->entryRefused())
        return; // stays shown for Return, until the program's next text
    // A change is committed as by Return where leaving commits (a refusal then is told at once);
    // whatever is not in force gives way.
    const bool commits = commitsOnLeaving && m_entry->hasChange();
    if (commits)
        emit returnPressed();
    if (!commits || m_entry->phase() == EntryState::Phase::Refused)
        apply(m_entry->leave());
}

void LineEdit::showEvent(QShowEvent* event)
{
    // Only a show by the program: restoring a minimised window keeps the entry.
    if (!event->spontaneous())
        apply(m_entry->shownAgain());
    QLineEdit::showEvent(event);
}

void LineEdit::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        apply(m_entry->lock());
    QLineEdit::changeEvent(event);
}
