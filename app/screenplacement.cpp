#include "screenplacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace ScreenPlacement {

namespace {

// Larger than most desktops' title bar and border: a frame guessed too large keeps the window a
// little further inside the screen, one guessed too small would put its title bar off it.
const QMargins kReserve(8, 40, 8, 8);

// The margins the platform reports for a window shown with its frame; null where it does not
// know them (yet).
QMargins knownMargins(const QWidget* window)
{
    const QWindow* handle = window ? window->windowHandle() : nullptr;
    if (!handle || !handle->handle() || !window->isVisible())
        return QMargins();
    return handle->frameMargins();
}

} // namespace

QMargins frameMargins(const QWidget* window)
{
    if (!window || !window->isWindow() || (window->windowFlags() & Qt::FramelessWindowHint))
        return QMargins();
    const QMargins own = knownMargins(window);
    if (!own.isNull())
        return own;
    const QWidget* parent = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    const QMargins parents = knownMargins(parent);
    return parents.isNull() ? kReserve : parents;
}

QRect frameWithin(const QRect& available, const QMargins& margins, const QRect& client)
{
    QRect frame = client.marginsAdded(margins);
    if (!available.isValid())
        return frame;
    // Right and bottom first, then left and top: where the frame does not fit, its top left
    // corner wins.
    if (frame.right() > available.right())
        frame.moveRight(available.right());
    if (frame.bottom() > available.bottom())
        frame.moveBottom(available.bottom());
    if (frame.left() < available.left())
        frame.moveLeft(available.left());
    if (frame.top() < available.top())
        frame.moveTop(available.top());
    return frame;
}

QScreen* screenOf(const QWidget* window)
{
    if (window && window->isVisible() && window->screen())
        return window->screen();
    const QWidget* parent = window && window->parentWidget() ? window->parentWidget()->window() : nullptr;
    if (parent && parent->screen())
        return parent->screen();
    if (window && window->screen())
        return window->screen();
    return QGuiApplication::primaryScreen();
}

void keepOnScreen(QWidget* window)
{
    const QScreen* screen = screenOf(window);
    if (!window || !screen)
        return;
    const QMargins margins = frameMargins(window);
    const QRect client = frameWithin(screen->availableGeometry(), margins, window->geometry()).marginsRemoved(margins);
    if (client.topLeft() != window->geometry().topLeft())
        window->setGeometry(client);
}

} // namespace ScreenPlacement
