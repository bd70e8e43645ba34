#include "screenplacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVariant>
#include <QWidget>
#include <QWindow>

namespace ScreenPlacement {

namespace {

// Larger than most desktops' title bar and border: a frame guessed too large keeps the window a
// little further inside the screen, one guessed too small would put its title bar off it.
const QMargins kReserve(8, 40, 8, 8);

const char* const kKnownMargins = "_halvio_frameMargins";

FrameReport& frameReport()
{
    static FrameReport report;
    return report;
}

// The margins the window system reports for a window shown with its frame; null where it does
// not know them (yet).
QMargins reportedMargins(const QWidget* window)
{
    const QWindow* handle = window->windowHandle();
    if (!handle || !handle->handle() || !window->isVisible())
        return QMargins();
    return frameReport() ? frameReport()(handle) : handle->frameMargins();
}

} // namespace

QMargins frameMargins(const QWidget* window)
{
    if (!window || !window->isWindow() || (window->windowFlags() & Qt::FramelessWindowHint))
        return QMargins();
    const QMargins reported = reportedMargins(window);
    if (!reported.isNull()) {
        // Kept for the next time the window is placed while hidden.
        const QVariantList sides{ reported.left(), reported.top(), reported.right(), reported.bottom() };
        if (window->property(kKnownMargins).toList() != sides)
            const_cast<QWidget*>(window)->setProperty(kKnownMargins, sides);
        return reported;
    }
    const QVariantList known = window->property(kKnownMargins).toList();
    if (known.size() == 4)
        return QMargins(known.at(0).toInt(), known.at(1).toInt(), known.at(2).toInt(), known.at(3).toInt());
    return kReserve;
}

void setFrameReport(FrameReport report)
{
    frameReport() = std::move(report);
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

} // namespace ScreenPlacement
