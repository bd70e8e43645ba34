#include "scrollarea.h"

#include <QtCore/QTimer>
#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtWidgets/QLayout>
#include <QtWidgets/QScrollBar>

ScrollArea::ScrollArea(bool fixedWidth, QWidget* parent)
    : QScrollArea(parent)
    , m_fixedWidth(fixedWidth)
{
    m_inner = new QWidget();
    m_inner->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_inner->setProperty("widget-color", QStringLiteral("white"));
    setProperty("flat", true);
    setWidget(m_inner);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(m_fixedWidth ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    m_inner->installEventFilter(this);
}

void ScrollArea::setLayout(QLayout* layout)
{
    m_inner->setLayout(layout);
}

bool ScrollArea::setWidgetProperty(const char* name, const QVariant& value)
{
    return m_inner->setProperty(name, value);
}

bool ScrollArea::eventFilter(QObject* watched, QEvent* event)
{
    // The content's needs changed (a page shown, a row added): the scroll area lays it out
    // again, so content that grew wider or taller than the area scrolls instead of being
    // squeezed below its minimum size.
    if (!m_fixedWidth && watched == m_inner && !m_fitPending
        && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show
            || (event->type() == QEvent::Resize && widgetResizable()
                && (m_inner->width() < m_inner->minimumSizeHint().width()
                    || m_inner->height() < m_inner->minimumSizeHint().height())))) {
        m_fitPending = true;
        QTimer::singleShot(0, this, [this] {
            m_fitPending = false;
            if (QLayout* layout = m_inner->layout())
                layout->activate();
            QEvent request(QEvent::LayoutRequest);
            QCoreApplication::sendEvent(this, &request);
        });
    }
    // The bar's size hint, not its geometry: a bar that has never been shown has no real width.
    if (m_fixedWidth && watched == m_inner && event->type() == QEvent::Resize)
        setMinimumWidth(m_inner->minimumSizeHint().width() + verticalScrollBar()->sizeHint().width());
    return QScrollArea::eventFilter(watched, event);
}
