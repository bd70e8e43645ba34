#pragma once

#include "pellix_global.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>

class QMouseEvent;
class QWidget;

// The user's hold of a slider's handle, the same for every painted slider. A hold begins on the
// press of one mouse button (no other button down) on a handle of an enabled slider, and it ends
// exactly once:
//   taken      by the release of that button that reaches the slider, wherever the pointer is; the
//              slider says whether the value differs from the value at the press;
//   cancelled  when the slider is disabled or hidden (its pop-up window closed included), its
//              window or the window of a field it sets (countWindowOf) is deactivated (another
//              window activated, a modal box opened), the button is let go, or pressed again,
//              where the slider does not hear of it (a menu popped up during the hold, a widget
//              that grabbed the mouse, another window), or a move comes anywhere in the program
//              without that button held: the slider puts its handles back at the press.
// While it lasts, other mouse buttons, keys and the wheel in the slider's window change nothing.
// The hold is cleared before its end is reported, so that a value set from that report is shown.
// A hold whose widgets go ends at once and unheard (abandon): once the slider, a field it sets, or
// a widget that holds either begins to be destroyed, nothing is put back and nothing is emitted.
//
// Handles are given as a mask, one bit per handle (bit 0 the first handle); two overlapping
// handles may be held together until the first move chooses one of them.
class PELLIX_EXPORT SliderHold : public QObject
{
    Q_OBJECT

public:
    // restore: puts the given handles back at the press, after a hold that ended without a change.
    SliderHold(QWidget* slider, std::function<void(int handles)> restore);
    ~SliderHold() override;

    QWidget* slider() const { return m_slider; }
    bool isHeld() const { return m_handles != 0; }
    bool holds(int index) const { return (m_handles >> index) & 1; }
    int handles() const { return m_handles; }

    // The press on these handles (0: none) begins a hold; whether it did.
    bool begin(const QMouseEvent* press, int handles);
    // Whether a move drags the held handles: the hold's button is down. A move without it cancels
    // the hold.
    bool drags(const QMouseEvent* move);
    // The slider moved the held handles in a drag step.
    void step();
    // The first move chose these of the overlapping handles held.
    void narrow(int handles);
    // Whether the release ends the hold (it is of the hold's button).
    bool isRelease(const QMouseEvent* release) const;
    // The hold's button was let go; changed: the value differs from the value at the press.
    void release(bool changed);
    // Ends the hold without a change, nothing taken.
    void cancel();
    // The hold is also cancelled when this widget's window is deactivated: the window of a field
    // the slider sets, which counts even where the slider is a pop-up window of its own (never
    // active itself).
    void countWindowOf(QWidget* widget);

    // What one follower of the hold does in each part of it; a part left empty is not heard.
    struct Follower {
        std::function<void()> begun;           // the press took the handle
        std::function<void()> stepped;         // the handle moved in a drag step
        std::function<void()> dropped;         // the handle is no longer held (overlapping handles narrowed)
        std::function<void(bool taken)> ended; // the hold of the handle ended, taken or not
    };
    // The one path from a hold to those who follow it, fields and views alike: each part of the
    // hold of this handle (index; -1: any handle) reaches the follower once, for as long as
    // context lives. Followers hear the hold in the order they were added.
    void follow(QObject* context, int index, Follower follower);

signals:
    void begun();
    void stepped();
    // These handles are no longer held (a hold of overlapping handles narrowed).
    void dropped(int handles);
    // The hold of these handles ended; taken: released at a value other than the press's.
    void ended(int handles, bool taken);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void end(bool taken);
    // Whether this widget is the slider or lies in it: an event there is the slider's to handle.
    bool inSlider(const QWidget* widget) const;
    // Whether the deactivation of this window ends the hold.
    bool counts(const QWidget* window) const;
    // Whether the slider, a field it sets or a widget that holds either has begun to be destroyed
    // since the press.
    bool lineageGoing() const;
    // Ends the hold at once without a word: the slider or a field it sets is being destroyed.
    // Nothing is put back and nothing is emitted; keys and buttons reach the window again.
    void abandon();

    // A widget that holds the slider or a field it sets (or is one), with its class at the press.
    struct Forebear {
        QPointer<QWidget> widget;
        const QMetaObject* meta;
    };

    QPointer<QWidget> m_slider;
    std::function<void(int)> m_restore;
    QList<QPointer<QWidget>> m_windowsOf;
    QList<Forebear> m_lineage;
    int m_handles = 0;
    int m_button = 0;
};
