#include "entrystate.h"

#include "fieldmark.h"
#include "sliderhold.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolTip>

EntryState::EntryState(QLineEdit* field, OnRefusal onRefusal, Check check)
    : QObject(field)
    , m_field(field)
    , m_onRefusal(onRefusal)
    , m_check(std::move(check))
    , m_taken(field->text())
{
    m_noticeTimer.setSingleShot(true);
    m_noticeTimer.setInterval(FieldMark::kNoticeMs);
    connect(&m_noticeTimer, &QTimer::timeout, this, [this] {
        endMark();
        m_phase = Phase::Shown;
    });
}

EntryState::~EntryState() = default;

EntryState* EntryState::of(const QWidget* field)
{
    return field ? field->findChild<EntryState*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void EntryState::setCheck(Check check)
{
    m_check = std::move(check);
}

QString EntryState::shownText() const
{
    return m_field->text();
}

QString EntryState::refusal(const QString& text) const
{
    return m_check ? m_check(text) : QString();
}

bool EntryState::hasChange() const
{
    return m_phase == Phase::Entry && shownText() != m_start;
}

bool EntryState::refusedEntryKept() const
{
    return m_phase == Phase::Refused && m_onRefusal == OnRefusal::KeepEntry;
}

bool EntryState::entryShown() const
{
    return m_phase == Phase::Entry || refusedEntryKept();
}

bool EntryState::isWindowFocus() const
{
    return m_field->window()->focusWidget() == m_field;
}

bool EntryState::userAtWork() const
{
    if (m_phase == Phase::Dragged)
        return true;
    if (m_phase == Phase::Stepped)
        return isWindowFocus();
    if (isWindowFocus() && m_field->isVisible())
        return entryShown();
    // A field in a window not shown at all is typed in by the program alone, as the user would:
    // a change not yet committed is still theirs there. A refused entry left standing there is
    // not worked on by anyone, and gives way to the next read.
    return m_phase == Phase::Entry && !m_field->window()->isVisible();
}

bool EntryState::entryRefused() const
{
    return (hasChange() || refusedEntryKept()) && !refusal(shownText()).isEmpty();
}

EntryState::Outcome EntryState::read(const QString& text)
{
    m_taken = text;
    if (userAtWork())
        return {}; // shown when the entry gives way
    Outcome out;
    out.show = true;
    out.text = text;
    if (m_phase == Phase::Notice && text == shownText())
        return out; // the notice stays on the value it was given for
    endMark(); // a value taken ends any refusal

    m_phase = Phase::Shown;
    return out;
}

void EntryState::changed()
{
    if (m_phase == Phase::Entry)
        return;
    // The entry begins at what the field showed: the text it took, the user's step, or a refused
    // text kept for the user to mend.
    if (m_phase == Phase::Stepped)
        m_start = m_stepText;
    else if (!refusedEntryKept())
        m_start = m_taken;
    endMark();
    m_phase = Phase::Entry;
}

EntryState::Outcome EntryState::commit()
{
    const QString shown = shownText();
    QString candidate = shown;
    // A change undone is no entry (nor is a refused entry the user has not changed since it began),
    // nor a step: what is taken is the text the field took last.
    if ((entryShown() && shown == m_start) || m_phase == Phase::Stepped)
        candidate = m_taken;
    if (m_phase == Phase::Stepped)
        m_start = m_stepText; // an entry that begins with this commit
    else if (!entryShown())
        m_start = m_taken;
    const QString reason = refusal(candidate);
    Outcome out;
    if (!reason.isEmpty()) {
        const QString shownAfter = m_onRefusal == OnRefusal::KeepEntry ? candidate : m_taken;
        out.show = shownAfter != shown;
        out.text = shownAfter;
        m_reason = reason;
        m_phase = Phase::Refused;
        m_noticeTimer.stop(); // a notice before gives way to this refusal
        if (m_field->isVisible() && !isWindowFocus()) {
            // A field already left: the value in force, told at once.
            out.show = m_taken != shown;
            out.text = m_taken;
            tellNotice(reason);
        } else {
            FieldMark::mark(m_field, reason);
        }
        emit refused(candidate);
        return out;
    }
    m_taken = candidate;
    m_phase = Phase::Shown;
    endMark();
    out.show = candidate != shown;
    out.send = true;
    out.text = candidate;
    return out;
}

EntryState::Outcome EntryState::step(const QString& text)
{
    m_taken = text;
    m_stepText = text;
    m_phase = m_stepHoldsReads ? Phase::Stepped : Phase::Shown;
    endMark();
    Outcome out;
    out.show = true;
    out.send = true;
    out.text = text;
    return out;
}

EntryState::Outcome EntryState::leave()
{
    switch (m_phase) {
    case Phase::Entry:
        return giveWay(hasChange() ? refusal(shownText()) : QString());
    case Phase::Refused:
        return giveWay(m_reason);
    case Phase::Stepped:
    case Phase::Notice:
    case Phase::Dragged: // the handle's value is not taken
        return giveWay(QString()); // a notice of an earlier leaving goes with this one
    case Phase::Shown:
        break;
    }
    return {};
}

EntryState::Outcome EntryState::timedOut()
{
    if (m_phase == Phase::Entry)
        return giveWay(hasChange() ? refusal(shownText()) : QString());
    if (m_phase == Phase::Stepped || m_phase == Phase::Dragged)
        return giveWay(QString());
    if (refusedEntryKept())
        return giveWay(m_reason);
    return {}; // a refusal of a field showing the value in force stands while the user is there
}

EntryState::Outcome EntryState::shownAgain()
{
    if (m_phase == Phase::Shown)
        return {};
    endMark();
    m_phase = Phase::Shown;
    Outcome out;
    out.show = shownText() != m_taken;
    out.text = m_taken;
    return out;
}

EntryState::Outcome EntryState::lock()
{
    // A notice tells of the user's earlier leaving, and stays.
    if (m_phase == Phase::Shown || m_phase == Phase::Notice)
        return {};
    // Not the user's act: nothing is handed on, nor told.
    return giveWay(QString());
}

EntryState::Outcome EntryState::grab()
{
    // An entry not yet committed ends with the press, handing nothing on.
    Outcome out = giveWay(QString());
    m_phase = Phase::Dragged;
    return out;
}

EntryState::Outcome EntryState::dragged(const QString& text)
{
    if (m_phase != Phase::Dragged)
        grab();
    Outcome out;
    out.show = shownText() != text;
    out.text = text;
    return out;
}

EntryState::Outcome EntryState::release(const QString& text)
{
    // Reads held during the drag are older than the user's act: the handle's value is taken. Reads
    // wait afterwards, as after a step, only while the user is in the field itself.
    Outcome out = step(text);
    if (m_phase == Phase::Stepped && !isWindowFocus())
        m_phase = Phase::Shown;
    return out;
}

EntryState::Outcome EntryState::cancel()
{
    if (m_phase != Phase::Dragged)
        return {};
    return giveWay(QString()); // a read held during the hold is shown now
}

void EntryState::addDragPartner(QWidget* partner)
{
    if (partner && !m_dragPartners.contains(partner))
        m_dragPartners.append(partner);
}

void EntryState::follow(SliderHold* hold, int index, HandleField field, std::function<double()> value,
                        std::function<void()> putBack)
{
    addDragPartner(hold->slider());
    hold->countWindowOf(m_field); // the field's window given up ends the hold, a pop-up's too
    SliderHold::Follower follower;
    follower.begun = field.grab;
    follower.stepped = [follow = field.follow, value] { follow(value()); };
    follower.dropped = field.giveWay;
    follower.ended = [field, value, putBack](bool taken) {
        if (taken) {
            field.take(value());
            return;
        }
        field.giveWay();
        if (putBack)
            putBack();
    };
    hold->follow(this, index, std::move(follower));
}

void EntryState::focusLost(Qt::FocusReason reason, std::function<void()> leave)
{
    // A pop-up menu or another window leaves the field its window's focus widget: not left.
    if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
        return;
    if (reason == Qt::MouseFocusReason && leavingMayBeDrag()) {
        // The press that took the focus may grab a handle, which ends the entry; leaving is done
        // once the press has been handled.
        QTimer::singleShot(0, this, [this, leave = std::move(leave)] {
            if (!isWindowFocus())
                leave();
        });
        return;
    }
    leave();
}

bool EntryState::leavingMayBeDrag() const
{
    const QWidget* now = QApplication::focusWidget();
    if (!now)
        return false;
    for (const QPointer<QWidget>& partner : m_dragPartners) {
        if (partner && (partner == now || now->isAncestorOf(partner)))
            return true;
    }
    return false;
}

EntryState::Outcome EntryState::giveWay(const QString& reason)
{
    Outcome out;
    out.show = shownText() != m_taken;
    out.text = m_taken;
    if (reason.isEmpty()) {
        endMark();
        m_phase = Phase::Shown;
    } else {
        tellNotice(reason);
    }
    return out;
}

void EntryState::tellNotice(const QString& reason)
{
    m_reason = reason;
    m_phase = Phase::Notice;
    FieldMark::showNotice(m_field, reason);
    m_noticeTimer.start();
}

void EntryState::endMark()
{
    m_noticeTimer.stop();
    FieldMark::clear(m_field);
}
