#include "sliderhold.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <algorithm>

SliderHold::SliderHold(QWidget* slider, std::function<void(int handles)> restore)
    : QObject(slider)
    , m_slider(slider)
    , m_restore(std::move(restore))
{
}

SliderHold::~SliderHold()
{
    if (isHeld())
        QCoreApplication::instance()->removeEventFilter(this);
}

bool SliderHold::begin(const QMouseEvent* press, int handles)
{
    if (isHeld() || handles == 0 || !m_slider || !m_slider->isEnabled() || press->buttons() != press->button())
        return false;
    m_handles = handles;
    m_button = int(press->button());
    m_lineage.clear();
    QList<QWidget*> ends{m_slider};
    for (const QPointer<QWidget>& widget : qAsConst(m_windowsOf))
        ends.append(widget);
    for (QWidget* widget : qAsConst(ends)) {
        for (; widget; widget = widget->parentWidget()) {
            const bool known = std::any_of(m_lineage.cbegin(), m_lineage.cend(),
                                           [widget](const Forebear& f) { return f.widget == widget; });
            if (!known)
                m_lineage.append({widget, widget->metaObject()});
        }
    }
    // Whatever else comes while the handle is held passes here first.
    QCoreApplication::instance()->installEventFilter(this);
    emit begun();
    return true;
}

bool SliderHold::drags(const QMouseEvent* move)
{
    if (!isHeld())
        return false;
    if (!(int(move->buttons()) & m_button)) {
        cancel(); // the button was let go where the slider never heard of it
        return false;
    }
    return true;
}

void SliderHold::step()
{
    if (isHeld())
        emit stepped();
}

void SliderHold::narrow(int handles)
{
    const int left = m_handles & ~handles;
    m_handles &= handles;
    if (left)
        emit dropped(left);
}

bool SliderHold::isRelease(const QMouseEvent* release) const
{
    return isHeld() && int(release->button()) == m_button;
}

void SliderHold::release(bool changed)
{
    end(changed);
}

void SliderHold::cancel()
{
    end(false);
}

void SliderHold::countWindowOf(QWidget* widget)
{
    if (widget && !m_windowsOf.contains(widget))
        m_windowsOf.append(widget);
}

void SliderHold::follow(QObject* context, int index, Follower follower)
{
    const auto held = [this, index] { return index < 0 || holds(index); };
    const auto among = [index](int handles) { return index < 0 || ((handles >> index) & 1); };
    if (follower.begun) {
        connect(this, &SliderHold::begun, context, [held, begun = follower.begun] {
            if (held())
                begun();
        });
    }
    if (follower.stepped) {
        connect(this, &SliderHold::stepped, context, [held, stepped = follower.stepped] {
            if (held())
                stepped();
        });
    }
    if (follower.dropped) {
        connect(this, &SliderHold::dropped, context, [among, dropped = follower.dropped](int handles) {
            if (among(handles))
                dropped();
        });
    }
    if (follower.ended) {
        connect(this, &SliderHold::ended, context, [among, ended = follower.ended](int handles, bool taken) {
            if (among(handles))
                ended(taken);
        });
    }
}

bool SliderHold::inSlider(const QWidget* widget) const
{
    return m_slider && (widget == m_slider || m_slider->isAncestorOf(widget));
}

bool SliderHold::counts(const QWidget* window) const
{
    if (!m_slider)
        return false;
    // A slider in a pop-up of its own that the window system made active after all is still held.
    if (window != m_slider->window() && QApplication::activeWindow() == m_slider->window())
        return false;
    if (window == m_slider->window())
        return true;
    for (const QPointer<QWidget>& widget : m_windowsOf) {
        if (widget && widget->window() == window)
            return true;
    }
    return false;
}

bool SliderHold::lineageGoing() const
{
    // A widget's destructor is under way where its class no longer answers for it: once the
    // destructor of its own class is done, its virtual functions, metaObject() too, are those of
    // the base class whose destructor runs (its own parts are gone, and what of them a hold's end
    // reaches). A plain QWidget shows it by leaving its window's focus chain (its next one null),
    // early in QWidget's destructor, before the window is hidden and deactivated; every widget
    // here shares a focus chain with the slider or a field, but a pop-up slider, which its class
    // tells. A QPointer still holds the widget until QObject's destructor.
    return std::any_of(m_lineage.cbegin(), m_lineage.cend(), [](const Forebear& f) {
        return !f.widget || f.widget->metaObject() != f.meta || !f.widget->nextInFocusChain();
    });
}

void SliderHold::abandon()
{
    if (!isHeld())
        return;
    m_handles = 0;
    m_button = 0;
    m_lineage.clear();
    QCoreApplication::instance()->removeEventFilter(this);
}

void SliderHold::end(bool taken)
{
    if (!isHeld())
        return;
    const int handles = m_handles;
    abandon();
    if (!taken && m_restore)
        m_restore(handles);
    emit ended(handles, taken);
}

bool SliderHold::eventFilter(QObject* watched, QEvent* event)
{
    if (!isHeld())
        return false;
    // Whatever the widgets being destroyed are sent (hidden, deactivated) ends the hold unheard.
    if (lineageGoing()) {
        abandon();
        return false;
    }
    if (!watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::EnabledChange:
        if (widget == m_slider && !m_slider->isEnabled())
            cancel();
        return false;
    case QEvent::Hide:
        if (widget == m_slider)
            cancel();
        return false;
    case QEvent::WindowDeactivate:
        if (widget->isWindow() && counts(widget))
            cancel();
        return false;
    case QEvent::MouseMove:
        // The slider itself cancels on a move without the button (drags); anywhere else the
        // button was let go where the slider never heard of it.
        if (!inSlider(widget) && !(int(static_cast<QMouseEvent*>(event)->buttons()) & m_button))
            cancel();
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
        // The hold's button let go, or pressed anew, where the slider does not hear of it: a menu
        // popped up during the hold, a widget that grabbed the mouse, another window. Seen first
        // where it is delivered (an event passed on to the parents comes here again, the hold
        // ended by then); one that reaches the slider is the slider's to take.
        if (int(static_cast<QMouseEvent*>(event)->button()) == m_button) {
            if (!inSlider(widget))
                cancel();
            return false;
        }
        break;
    default:
        break;
    }
    if (widget->window() != m_slider->window())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
        // Another button, pressed or let go, while this one holds the handle.
        event->accept();
        return true;
    case QEvent::ShortcutOverride: // taken, so that no shortcut acts on the key either
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
        event->accept();
        return true;
    default:
        return false;
    }
}
