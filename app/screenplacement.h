#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <functional>

class QScreen;
class QWidget;
class QWindow;

// Placing top-level windows so that their frames, title bar included, lie within the screen's
// available area. Geometry is set and kept as the client area; the frame is the client area
// plus the frame margins.
namespace ScreenPlacement {

// What the window's frame adds around its client area: what the window system reported for
// this window once it was shown with its frame (kept while it is hidden again), else a reserve
// that holds a usual title bar and border. A frameless window has none. The margins of another
// window never stand in: a maximised main window, for one, is drawn without the borders a
// dialog has.
QMargins frameMargins(const QWidget* window);

// What the window system reports of a shown window's frame (null while it does not know it).
// A test stands in for a window manager's frame on a platform that draws none (offscreen);
// an empty function gives the platform's own report back.
using FrameReport = std::function<QMargins(const QWindow* window)>;
void setFrameReport(FrameReport report);

// The frame rectangle of a client area at `client` (position and size) whose frame adds
// `margins`, moved as little as needed to lie within `available`. A frame larger than the area
// has its top left corner on the area's, so that the title bar stays reachable.
QRect frameWithin(const QRect& available, const QMargins& margins, const QRect& client);

// The screen the window lies on, or, for a window not yet shown, the one of its parent's window;
// the primary screen where neither is known.
QScreen* screenOf(const QWidget* window);

} // namespace ScreenPlacement
