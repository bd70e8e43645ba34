/*
 * Arranges items in rows that wrap at the layout's width. doLayout walks the items in list order,
 * placing each after the previous one and starting a new row when the item would pass the right
 * edge. setGeometry runs it to place the items, and heightForWidth runs the same pass without
 * placing them to report the height needed. The layout owns its items and deletes them when
 * destroyed; insertItem and swap change the list order and invalidate, so the next pass uses the
 * new order.
 */
#include "flowlayout.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

FlowLayout::FlowLayout(QWidget* parent, int margin, int hSpacing, int vSpacing)
    : QLayout(parent)
    , m_hSpace(hSpacing)
    , m_vSpace(vSpacing)
{
    setContentsMargins(margin, margin, margin, margin);
}

FlowLayout::FlowLayout(int margin, int hSpacing, int vSpacing)
    : m_hSpace(hSpacing)
    , m_vSpace(vSpacing)
{
    setContentsMargins(margin, margin, margin, margin);
}

FlowLayout::~FlowLayout()
{
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

void FlowLayout::insertItem(int index, QLayoutItem* item)
{
    // Out-of-range indexes are clamped: a negative index puts the item first, and one past the end
    // puts it last.
    if (index <= 0)
        m_items.prepend(item);
    else if (index >= m_items.size())
        m_items.append(item);
    else
        m_items.insert(index, item);
    invalidate();
}

int FlowLayout::indexOfWidget(QWidget* widget) const
{
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i)->widget() == widget)
            return i;
    }
    return -1;
}

void FlowLayout::swap(QWidget* a, QWidget* b)
{
    // Does nothing for a null widget, the same widget twice, or a widget the layout does not hold.
    if (!a || !b || a == b)
        return;
    const int ia = indexOfWidget(a);
    const int ib = indexOfWidget(b);
    if (ia < 0 || ib < 0)
        return;
    m_items.swapItemsAt(ia, ib);
    invalidate();
}

int FlowLayout::horizontalSpacing() const
{
    if (m_hSpace >= 0)
        return m_hSpace;
    return smartSpacing(QStyle::PM_LayoutHorizontalSpacing);
}

int FlowLayout::verticalSpacing() const
{
    if (m_vSpace >= 0)
        return m_vSpace;
    return smartSpacing(QStyle::PM_LayoutVerticalSpacing);
}

int FlowLayout::smartSpacing(QStyle::PixelMetric pm) const
{
    // A widget parent gives the style's metric and a layout parent gives its own spacing. With no
    // parent the result is -1, which doLayout replaces with the style's push-button spacing.
    QObject* p = parent();
    if (!p)
        return -1;
    if (p->isWidgetType()) {
        auto* pw = static_cast<QWidget*>(p);
        return pw->style()->pixelMetric(pm, nullptr, pw);
    }
    return static_cast<QLayout*>(p)->spacing();
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    return {};
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

int FlowLayout::heightForWidth(int width) const
{
    return doLayout(QRect(0, 0, width, 0), true);
}

int FlowLayout::count() const
{
    return m_items.size();
}

QLayoutItem* FlowLayout::itemAt(int index) const
{
    return m_items.value(index, nullptr);
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

QSize FlowLayout::minimumSize() const
{
    // The result is the widest and tallest single item minimum, not the wrapped size; with no
    // items it is the margins less one pixel in each direction.
    QSize size(-1, -1);
    for (const QLayoutItem* item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    size += QSize(m.left() + m.right(), m.top() + m.bottom());
    return size;
}

QSize FlowLayout::sizeHint() const
{
    return minimumSize();
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    doLayout(rect, false);
}

int FlowLayout::doLayout(const QRect& rect, bool testOnly) const
{
    int left, top, right, bottom;
    getContentsMargins(&left, &top, &right, &bottom);
    const QRect effective = rect.adjusted(left, top, -right, -bottom);
    int x = effective.x();
    int y = effective.y();
    int lineHeight = 0;

    for (QLayoutItem* item : m_items) {
        const QWidget* w = item->widget();
        const QStyle* style = w ? w->style() : QApplication::style();
        // Spacing is resolved for each item because each widget may have its own style.
        int spaceX = horizontalSpacing();
        if (spaceX == -1)
            spaceX = style->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton,
                                          Qt::Horizontal);
        int spaceY = verticalSpacing();
        if (spaceY == -1)
            spaceY = style->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton,
                                          Qt::Vertical);
        // An item wider than a whole line is narrowed to the line, down to its minimum: cut at
        // the right edge, it would hide what it shows.
        QSize hint = item->sizeHint();
        if (hint.width() > effective.width()) {
            // The minimum wins over the line width, so an item whose minimum is wider than the
            // line still runs past the edge.
            hint.setWidth(qMax(item->minimumSize().width(), effective.width()));
            if (item->hasHeightForWidth())
                hint.setHeight(item->heightForWidth(hint.width()));
        }
        int nextX = x + hint.width() + spaceX;
        // Example: a line from 0 to 99, items 40 wide and spacing 10. The second item starts at 50
        // and ends at 90, which fits. The third would start at 100 and end at 140, past 99, so it
        // moves to the next row. A row with no height yet never wraps, so its first item stays on
        // it even when too wide.
        if (nextX - spaceX > effective.right() && lineHeight > 0) {
            x = effective.x();
            y = y + lineHeight + spaceY;
            nextX = x + hint.width() + spaceX;
            lineHeight = 0;
        }
        if (!testOnly)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x = nextX;
        lineHeight = qMax(lineHeight, hint.height());
    }
    // This is the height measured from the rect's top: the top margin comes in through y and the
    // bottom margin is added explicitly.
    return y + lineHeight - rect.y() + bottom;
}
