#pragma once

// Where a progress dialog is put when it appears, and a watch on its window as a window manager
// would see it: every shown window has a frame with a title bar and borders (the offscreen
// platform draws none, so the placement code is told of one), and each resize and move the
// dialog gets is checked against the screen's available area. A shown window's least size is a
// hint the window manager is sent apart from the geometry: one sent while an asked geometry is on
// its way carries an older position, which a window manager takes with the newer size (a frame
// beyond the screen for a moment), so a shown dialog's least size must not change. Header-only,
// for the progress dialogs' tests.

#include "screenplacement.h"

#include <QAbstractButton>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QStringList>
#include <QWidget>
#include <QWindow>

// Where a progress dialog that appears goes: its frame's corner centres it, at the size it shows
// with, on the main window.
inline QPoint centred(const QWidget* main, const QSize& dialog)
{
    return QPoint(main->x() + main->width() / 2 - dialog.width() / 2,
                  main->y() + main->height() / 2 - dialog.height() / 2);
}

// Where the dialog's frame was put: its client area less the frame margins the placement counted
// on. Before a window is first shown they are a reserve, the margins of any window not shown yet.
inline QPoint placedFrame(const QWidget* dialog, const QMargins& counted)
{
    return dialog->geometry().topLeft() - QPoint(counted.left(), counted.top());
}

inline QMargins reserveMargins()
{
    QWidget never;
    return ScreenPlacement::frameMargins(&never);
}

class DialogFrames : public QObject
{
public:
    // A title bar and borders as a usual desktop draws them around a dialog.
    static QMargins frame() { return QMargins(5, 29, 5, 5); }

    DialogFrames(QWidget* dialog, QAbstractButton* button)
        : m_dialog(dialog)
        , m_button(button)
    {
        ScreenPlacement::setFrameReport([](const QWindow*) { return frame(); });
        dialog->installEventFilter(this);
    }
    ~DialogFrames() override
    {
        ScreenPlacement::setFrameReport({});
        if (m_dialog)
            m_dialog->removeEventFilter(this);
    }
    DialogFrames(const DialogFrames&) = delete;
    DialogFrames& operator=(const DialogFrames&) = delete;

    // A report that may change the rows or their texts reaches the dialog (called before the
    // dialog handles it).
    void begin() { m_inReport = true; }

    // The report has been handled: the dialog took one size at the most on the way, and a shown
    // dialog's button lies within the screen. Between reports the only resize is the shrink that
    // the dialog defers by a timer after a row is hidden: a resize there must make it smaller.
    void changed(const QString& change)
    {
        m_inReport = false;
        ++m_changes;
        if (m_resizesOfChange > 1)
            m_faults << QStringLiteral("%1: %2 resizes").arg(change).arg(m_resizesOfChange);
        m_resizesOfChange = 0;
        if (m_dialog->isVisible() && m_dialog->windowHandle()) {
            const QSize least = m_dialog->windowHandle()->minimumSize();
            if (m_shownLeast.isValid() && least != m_shownLeast)
                m_faults << QStringLiteral("%1: the least size hint changed while shown, %2x%3 to %4x%5")
                                .arg(change).arg(m_shownLeast.width()).arg(m_shownLeast.height())
                                .arg(least.width()).arg(least.height());
            m_shownLeast = least;
        } else {
            m_shownLeast = QSize();
        }
        if (m_dialog->isVisible()) {
            const QRect button(m_button->mapToGlobal(QPoint()), m_button->size());
            if (!m_button->isVisible() || !available().contains(button))
                m_faults << QStringLiteral("%1: the button at %2,%3 %4x%5 on %6x%7")
                                .arg(change).arg(button.x()).arg(button.y()).arg(button.width())
                                .arg(button.height()).arg(available().width()).arg(available().height());
        }
    }

    QStringList faults() const { return m_faults; }
    int resizes() const { return m_resizes; }
    int changes() const { return m_changes; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_dialog || (event->type() != QEvent::Resize && event->type() != QEvent::Move))
            return false;
        if (event->type() == QEvent::Resize) {
            ++m_resizes;
            const auto* resize = static_cast<QResizeEvent*>(event);
            if (m_inReport)
                ++m_resizesOfChange;
            else if (resize->size().width() != resize->oldSize().width()
                     || resize->size().height() >= resize->oldSize().height())
                m_faults << QStringLiteral("resized between reports, %1x%2 to %3x%4")
                                .arg(resize->oldSize().width()).arg(resize->oldSize().height())
                                .arg(resize->size().width()).arg(resize->size().height());
        }
        const QRect frame = m_dialog->geometry().marginsAdded(DialogFrames::frame());
        if (!available().contains(frame))
            m_faults << QStringLiteral("%1 to a frame at %2,%3 %4x%5 on %6x%7")
                            .arg(event->type() == QEvent::Resize ? "resized" : "moved")
                            .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())
                            .arg(available().width()).arg(available().height());
        return false;
    }

private:
    QRect available() const { return m_dialog->screen()->availableGeometry(); }

    QPointer<QWidget> m_dialog;
    QPointer<QAbstractButton> m_button;
    QStringList m_faults;
    int m_resizes = 0;
    int m_resizesOfChange = 0;
    int m_changes = 0;
    bool m_inReport = false;
    QSize m_shownLeast; // the least size hint while shown; invalid while hidden
};
