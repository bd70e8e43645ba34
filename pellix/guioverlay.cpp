/*
 * Keeps a veil widget sized and stacked over its parent. It filters the parent's events to follow
 * its size, its new children and its enabled state, and moves that filter along when the overlay
 * is reparented. paintEvent draws the veil and a centred message box only while the parent is
 * disabled or an overlay message is set.
 */
#include "guioverlay.h"

#include <QtGui/QFont>
#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtGui/QResizeEvent>

GUIOverlay::GUIOverlay(QWidget* parent)
    : QWidget(parent)
    , m_disabledMessage(tr("Unavailable"))
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Clicks pass through to the widgets underneath the overlay.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (parent)
        followParent();
}

void GUIOverlay::followParent()
{
    QWidget* parent = parentWidget();
    if (!parent)
        return;
    parent->installEventFilter(this);
    resize(parent->size());
    raise();
}

void GUIOverlay::setDisabledMessage(QString message)
{
    m_disabledMessage = message;
    update();
}

void GUIOverlay::setOverlayMessage(QString message)
{
    m_overlayMessage = message;
    update();
}

bool GUIOverlay::event(QEvent* event)
{
    if (event->type() == QEvent::ParentAboutToChange) {
        // The filter is taken off the old parent before the move, and followParent puts it on the
        // new parent afterwards.
        if (parent())
            parent()->removeEventFilter(this);
    } else if (event->type() == QEvent::ParentChange) {
        followParent();
    }
    return QWidget::event(event);
}

bool GUIOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent()) {
        if (event->type() == QEvent::Resize)
            resize(static_cast<QResizeEvent*>(event)->size());
        else if (event->type() == QEvent::ChildAdded)
            raise();
        else if (event->type() == QEvent::EnabledChange)
            update(); // the veil follows the parent's enabled state
    }
    // The parent's events are only watched here, never consumed.
    return QWidget::eventFilter(watched, event);
}

void GUIOverlay::paintEvent(QPaintEvent* /*event*/)
{
    const QWidget* parent = parentWidget();
    const bool parentEnabled = !parent || parent->isEnabled();
    if (parentEnabled && m_overlayMessage.isEmpty())
        return;
    // A set overlay message takes precedence over the disabled message.
    const QString text = m_overlayMessage.isEmpty() ? m_disabledMessage : m_overlayMessage;

    QPainter painter(this);
    const QPen pen(QColor(0x55, 0x55, 0x55));
    const QBrush brush(QColor(255, 255, 255, 100));
    QFont font(QStringLiteral("Calibri"));
    font.setPointSize(48);

    painter.fillRect(rect(), QColor(100, 100, 100, 128));

    const QRect textRect = QFontMetrics(font).boundingRect(text);
    const int boxWidth = textRect.width() + 40;
    const int boxHeight = textRect.height() + 40;
    // Example: a 200 by 100 overlay has its centre at 99,49. A box 100 wide then starts at 99
    // minus 49, which is 50, and ends at 149.
    const QPoint centre = QRect(0, 0, width() - 1, height() - 1).center();
    const QRect box(centre.x() - (boxWidth - 1) / 2, centre.y() - (boxHeight - 1) / 2, boxWidth, boxHeight);

    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pen);
    painter.setBrush(brush);
    painter.setFont(font);
    painter.drawRoundedRect(box, 25, 25, Qt::AbsoluteSize);
    painter.drawText(box, Qt::AlignCenter, text);
}
