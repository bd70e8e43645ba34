/*
 * Keeps an ordered list of guarded widget pointers beside a vertical layout that holds every added
 * widget; indices follow the list, not the layout. setCurrentIndex shows the widget at its index
 * and hides every other one, so until it is first called, all added widgets stay as the layout
 * shows them.
 */
#include "stackwidget.h"

#include <QtWidgets/QVBoxLayout>

stackWidget::stackWidget(QWidget* parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
{
}

stackWidget::~stackWidget() = default;

int stackWidget::count() const
{
    return m_widgets.size();
}

int stackWidget::currentIndex() const
{
    return m_currentIndex;
}

QWidget* stackWidget::currentWidget() const
{
    if (m_currentIndex < 0 || m_currentIndex >= m_widgets.size())
        return nullptr;
    return m_widgets.at(m_currentIndex);
}

QWidget* stackWidget::widgetAt(int index)
{
    if (index < 0 || index >= m_widgets.size())
        return nullptr;
    return m_widgets.at(index);
}

int stackWidget::indexOf(QWidget* widget) const
{
    if (!widget)
        return -1;
    for (int i = 0; i < m_widgets.size(); ++i) {
        if (m_widgets.at(i) == widget)
            return i;
    }
    return -1;
}

int stackWidget::addWidget(QWidget* widget)
{
    if (!widget)
        return -1;
    m_layout->addWidget(widget);
    m_widgets.append(widget);
    // Returns the first match, so a widget added twice reports its earlier index.
    return indexOf(widget);
}

int stackWidget::insertWidget(int index, QWidget* widget)
{
    if (!widget)
        return -1;
    m_layout->addWidget(widget);
    // The layout always appends; only the list takes the clamped index. For example, index 9 with
    // three widgets becomes 3, and -1 becomes 0.
    m_widgets.insert(qBound(0, index, m_widgets.size()), widget);
    return indexOf(widget);
}

void stackWidget::removeWidget(QWidget* widget)
{
    const int index = indexOf(widget);
    if (index < 0)
        return;
    m_widgets.removeAt(index);
    m_layout->removeWidget(widget);
    emit widgetRemoved(index);
}

void stackWidget::removeWidgetAt(int index)
{
    if (index < 0 || index >= m_widgets.size() || m_currentIndex < 0)
        return;
    QPointer<QWidget> widget = m_widgets.takeAt(index);
    if (widget)
        m_layout->removeWidget(widget);
    emit widgetRemoved(index);
}

void stackWidget::setCurrentIndex(int index)
{
    // An out-of-range or already current index leaves visibility alone and emits nothing;
    // destroyed entries, null through QPointer, are skipped in the loop.
    if (index < 0 || index >= m_widgets.size() || index == m_currentIndex)
        return;
    for (int i = 0; i < m_widgets.size(); ++i) {
        if (QWidget* w = m_widgets.at(i))
            w->setVisible(i == index);
    }
    m_currentIndex = index;
    emit currentChanged(index);
}

void stackWidget::setCurrentWidget(QWidget* widget)
{
    setCurrentIndex(indexOf(widget));
}
