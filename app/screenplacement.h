#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QScreen;
class QWidget;

// Placing top-level windows so that their frames, title bar included, lie within the screen's
// available area. Geometry is set and kept as the client area; the frame is the client area
// plus the frame margins.
namespace ScreenPlacement {

// What the window's frame adds around its client area. The platform knows it once the window
// has been shown with its frame; until then (and where a platform never tells) a reserve that
// holds a usual title bar and border stands in: the parent window's own margins where they are
// known, else a generous guess. A frameless window has none.
QMargins frameMargins(const QWidget* window);

// The frame rectangle of a client area at `client` (position and size) whose frame adds
// `margins`, moved as little as needed to lie within `available`. A frame larger than the area
// has its top left corner on the area's, so that the title bar stays reachable.
QRect frameWithin(const QRect& available, const QMargins& margins, const QRect& client);

// The screen the window lies on, or, for a window not yet shown, the one of its parent's window;
// the primary screen where neither is known.
QScreen* screenOf(const QWidget* window);

// Moves the window (not shown, or shown) so that its frame lies within the available area of
// its screen; a window that already lies there stays where it is.
void keepOnScreen(QWidget* window);

} // namespace ScreenPlacement
