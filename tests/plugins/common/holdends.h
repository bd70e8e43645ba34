#pragma once

// The user's hold of a slider's handle in a view's test: pressed and dragged as the mouse does,
// then ended each way a hold ends.

#include <scaleslider.h>
#include <scalesliderng.h>

#include <QApplication>
#include <QList>
#include <QMap>
#include <QMouseEvent>
#include <QtTest>
#include <QWidget>

namespace HoldTest {

// How a hold ends: let go on the slider (taken), or given up: another window activated, the view
// locked by the program, the window minimised, the release lost (a move comes without the
// button), the pop-up slider closed.
enum class End { Taken, OtherWindow, Lock, Minimise, LostRelease, PopupClosed };

inline const char* nameOf(End end)
{
    static const QMap<End, const char*> names{{End::Taken, "taken"},
                                              {End::OtherWindow, "another window"},
                                              {End::Lock, "lock"},
                                              {End::Minimise, "minimised"},
                                              {End::LostRelease, "release lost"},
                                              {End::PopupClosed, "pop-up closed"}};
    return names.value(end);
}

const QList<End> kWindowEnds{End::Taken, End::OtherWindow, End::Lock, End::Minimise, End::LostRelease};

// Rows of a table with the columns "handle" (QString) and "end" (int): the handle with each end.
inline void addRows(const char* handle, const QList<End>& ends)
{
    for (End end : ends)
        QTest::addRow("%s, %s", handle, nameOf(end)) << QString::fromLatin1(handle) << int(end);
}

inline void sendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

inline bool activate(QWidget* window)
{
    QApplication::setActiveWindow(window);
    window->activateWindow();
    // Activations the window system tells of later are let in first.
    QCoreApplication::processEvents();
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window);
}

// Where a painted slider draws its handles.
struct HandleProbe : ScaleSliderNG
{
    static QPoint centre(const ScaleSliderNG* slider, int index)
    {
        return (slider->*(&HandleProbe::getHandleRect))(index).center();
    }
};

// Presses a handle and drags it by some pixels in a few moves; where the pointer ended, or a null
// point when the press took no handle.
inline QPoint pressAndDrag(ScaleSliderNG* slider, int index, QPoint by)
{
    const QPoint at = HandleProbe::centre(slider, index);
    sendMouse(slider, QEvent::MouseButtonPress, at, Qt::LeftButton);
    if (!slider->isHandleHeld(index))
        return {};
    for (int i = 1; i <= 4; ++i)
        sendMouse(slider, QEvent::MouseMove, at + by * i / 4, Qt::LeftButton);
    return at + by;
}

// The same for the older slider of a combo slider.
inline QPoint pressAndDrag(ScaleSlider* slider, QPoint by)
{
    const QPoint at(slider->handlePosition() + 17, 17);
    sendMouse(slider, QEvent::MouseButtonPress, at, Qt::LeftButton);
    if (!slider->isDragging())
        return {};
    for (int i = 1; i <= 4; ++i)
        sendMouse(slider, QEvent::MouseMove, at + by * i / 4, Qt::LeftButton);
    return at + by;
}

// Ends the hold of the slider's handle, the pointer at `at`. window: the slider's window; other:
// a window of its own to go to.
inline void end(End how, QWidget* slider, QPoint at, QWidget* window, QWidget* other)
{
    switch (how) {
    case End::Taken:
        sendMouse(slider, QEvent::MouseButtonRelease, at, Qt::NoButton);
        break;
    case End::OtherWindow:
        QVERIFY(activate(other));
        break;
    case End::Lock:
        window->setEnabled(false);
        break;
    case End::Minimise:
        window->showMinimized();
        QTRY_VERIFY_WITH_TIMEOUT(window->isMinimized(), 5000);
        break;
    case End::LostRelease:
        sendMouse(slider, QEvent::MouseMove, at + QPoint(5, 0), Qt::NoButton);
        break;
    case End::PopupClosed:
        slider->hide();
        break;
    }
}

// The window as before the hold ended: unlocked, restored and active again.
inline void restore(End how, QWidget* window)
{
    if (how == End::Lock)
        window->setEnabled(true);
    if (how == End::Minimise) {
        window->showNormal();
        QTRY_VERIFY_WITH_TIMEOUT(!window->isMinimized() && window->isVisible(), 5000);
    }
    if (how == End::OtherWindow || how == End::Minimise)
        QVERIFY(activate(window));
}

} // namespace HoldTest

// Runs a helper that checks with QTest's macros and ends the test where it failed.
#define HOLD_CHECKED(call)                                                                                         \
    do {                                                                                                           \
        call;                                                                                                      \
        if (QTest::currentTestFailed())                                                                            \
            return;                                                                                                \
    } while (false)
