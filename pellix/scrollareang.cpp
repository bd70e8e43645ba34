/*
 * Keeps an ordered list of items in step with a layout inside a scroll area. The constructor
 * builds a content widget whose layout follows the chosen style. Append, insert and take change
 * the list and the layout together, and exchange is the only step that reorders both. After each
 * change, refreshItemStates pushes the current flag, the checked flag and the index into every
 * listed item, and wire connects each item's requests back to the area. Scrolling of the content,
 * by the bar or by a scroll event, is re-emitted as contentScrolled and passed on to each wired
 * item.
 */
#include "scrollareang.h"

#include "flowlayout.h"
#include "scrollareangcontainer.h"
#include "scrollareangitem.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QVariant>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QScrollBar>

ScrollAreaNG::ScrollAreaNG(ScrollAreaNG::eLayoutStyle layoutStyle,
                           ScrollAreaNG::eScrollBarColor color, int margin, int spacing,
                           Qt::ScrollBarPolicy policy, QWidget* parent)
    : QScrollArea(parent)
    , m_layoutStyle(layoutStyle)
{
    // The bar type is a dynamic property read by the style sheet; every color other than Red gets
    // the grey bars.
    const QString barType = color == Red ? QStringLiteral("scrollbar-flat-rounded-red")
                                         : QStringLiteral("scrollbar-flat-rounded-grey");
    horizontalScrollBar()->setProperty("type", barType);
    verticalScrollBar()->setProperty("type", barType);

    // An unknown style leaves the area with no content widget and no items layout. Items can then
    // still be listed, but they are never laid out or shown, and no scroll signal is connected.
    if (layoutStyle != Row && layoutStyle != Column && layoutStyle != Flow)
        return;

    m_container = new ScrollAreaNGContainer;
    if (layoutStyle == Flow) {
        // Margin and spacing are used for both spacing arguments.
        auto* flow = new FlowLayout(margin, spacing, spacing);
        m_container->setLayout(flow);
        m_itemsLayout = flow;
    } else {
        const auto direction = layoutStyle == Column ? QBoxLayout::TopToBottom
                                                     : QBoxLayout::LeftToRight;
        auto* items = new QBoxLayout(direction);
        items->setContentsMargins(margin, margin, margin, margin);
        items->setSpacing(spacing);
        // The items sit in an inner layout followed by a stretch, so they pack at the start and
        // leftover space goes to the stretch instead of spreading the items apart.
        auto* outer = new QBoxLayout(direction);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->setSpacing(0);
        outer->addLayout(items);
        outer->addStretch();
        m_container->setLayout(outer);
        m_itemsLayout = items;
    }

    // A row scrolls sideways, a column or a flow vertically. The bar across the scrolling
    // direction is always off, and the caller's policy goes to the other bar.
    QScrollBar* scrolling = verticalScrollBar();
    if (layoutStyle == Row) {
        setHorizontalScrollBarPolicy(policy);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scrolling = horizontalScrollBar();
    } else {
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(policy);
    }
    // valueChanged carries the bar position, but contentScrolled takes no argument, so the value
    // is dropped.
    connect(scrolling, &QScrollBar::valueChanged, this, &ScrollAreaNG::contentScrolled);

    setWidget(m_container);
    // With a resizable widget the content follows the viewport's size, which lets a flow layout
    // wrap at the visible width.
    setWidgetResizable(true);
    m_container->installEventFilter(this);
}

ScrollAreaNG::~ScrollAreaNG()
{
    // The items die with the content widget after this body; they must not call back.
    for (ScrollAreaNGItem* item : qAsConst(m_items))
        disconnect(item, nullptr, this, nullptr);
    m_items.clear();
}

bool ScrollAreaNG::eventFilter(QObject* watched, QEvent* event)
{
    // A scroll event on the content widget counts as scrolling too, besides a change of the bar's
    // value.
    if (watched == m_container && event->type() == QEvent::Scroll)
        emit contentScrolled();
    return QScrollArea::eventFilter(watched, event);
}

bool ScrollAreaNG::holds(ScrollAreaNGItem* item) const
{
    // Null is never held.
    return item && m_items.contains(item);
}

ScrollAreaNGItem* ScrollAreaNG::listItemAt(int index) const
{
    // An index outside the list gives null.
    return m_items.value(index, nullptr);
}

int ScrollAreaNG::listItemCount() const
{
    return m_items.size();
}

ScrollAreaNGItem* ScrollAreaNG::listItemFirst() const
{
    return m_items.isEmpty() ? nullptr : m_items.first();
}

ScrollAreaNGItem* ScrollAreaNG::listItemLast() const
{
    return m_items.isEmpty() ? nullptr : m_items.last();
}

ScrollAreaNGItem* ScrollAreaNG::listItemCurrent() const
{
    return m_current.data();
}

int ScrollAreaNG::listItemIndexOf(ScrollAreaNGItem* listItem) const
{
    return listItem ? m_items.indexOf(listItem) : -1;
}

int ScrollAreaNG::listItemCurrentIndex() const
{
    return listItemIndexOf(m_current.data());
}

void ScrollAreaNG::refreshItemStates()
{
    // Each item's flags and index are written only when they differ, and only then is the item
    // repainted and the matching signal emitted, so untouched items cost nothing. An item no
    // longer in the list is not visited and keeps its last flags and index.
    for (int i = 0; i < m_items.size(); ++i) {
        ScrollAreaNGItem* item = m_items.at(i);
        const bool selected = item == m_current.data();
        if (item->m_selected != selected) {
            item->m_selected = selected;
            item->update();
            emit item->selectionChanged(selected);
        }
        const bool checked = item == m_checked.data();
        if (item->m_checked != checked) {
            item->m_checked = checked;
            item->update();
            emit item->checkedChanged(checked);
        }
        if (item->m_index != i) {
            item->m_index = i;
            item->update();
            emit item->indexChanged(i);
        }
    }
}

void ScrollAreaNG::addToLayout(ScrollAreaNGItem* item)
{
    // addWidget makes the content widget the item's parent.
    if (m_itemsLayout)
        m_itemsLayout->addWidget(item);
}

void ScrollAreaNG::showInList(ScrollAreaNGItem* item)
{
    // Only an item the items layout has taken into the content widget is shown. Without that
    // layout (a layout style the area does not know) the item keeps the parent it came with,
    // possibly none, and showing it would give it a window of its own.
    if (m_itemsLayout)
        item->show();
}

void ScrollAreaNG::wire(ScrollAreaNGItem* item)
{
    // UniqueConnection matters most for contentScrolled. removeFromList cuts only the connections
    // from the item to the area, so for an item taken and appended again this connection still
    // exists and must not be doubled.
    connect(item, &ScrollAreaNGItem::listItemSetCurrent, this, &ScrollAreaNG::listItemSetCurrent,
            Qt::UniqueConnection);
    connect(item, &ScrollAreaNGItem::listItemSetChecked, this, &ScrollAreaNG::listItemSetChecked,
            Qt::UniqueConnection);
    connect(this, &ScrollAreaNG::contentScrolled, item, &ScrollAreaNGItem::contentScrolled,
            Qt::UniqueConnection);
    // An item deleted by its owner leaves the list instead of dangling in it.
    connect(item, &QObject::destroyed, this, [this, item] {
        if (m_items.removeAll(item) > 0)
            refreshItemStates();
    });
}

void ScrollAreaNG::exchange(int first)
{
    // Precondition: first and first + 1 are both valid indexes.
    ScrollAreaNGItem* a = m_items.at(first);
    ScrollAreaNGItem* b = m_items.at(first + 1);
    if (auto* flow = qobject_cast<FlowLayout*>(m_itemsLayout)) {
        flow->swap(a, b);
    } else if (m_itemsLayout) {
        // A box layout has no swap, so a placeholder is used. It takes a's slot, a takes b's slot,
        // and b takes the placeholder's slot, so no widget is ever in the layout twice. Each
        // replaceWidget returns the layout item it replaced, which is deleted; the widgets are
        // not.
        auto* placeholder = new QWidget;
        delete m_itemsLayout->replaceWidget(a, placeholder, Qt::FindChildrenRecursively);
        delete m_itemsLayout->replaceWidget(b, a, Qt::FindChildrenRecursively);
        delete m_itemsLayout->replaceWidget(placeholder, b, Qt::FindChildrenRecursively);
        delete placeholder;
        m_itemsLayout->invalidate();
    }
    // The list is swapped last, so m_items keeps the layout's order.
    m_items.swapItemsAt(first, first + 1);
}

void ScrollAreaNG::listItemAppend(ScrollAreaNGItem* listItem)
{
    if (!listItem || holds(listItem))
        return;
    // The item is hidden first so it does not appear before the layout places it.
    // refreshItemStates runs before showInList so its index and flags are right when it first
    // paints.
    listItem->hide();
    m_items.append(listItem);
    addToLayout(listItem);
    wire(listItem);
    refreshItemStates();
    showInList(listItem);
}

void ScrollAreaNG::listItemAppend(QList<ScrollAreaNGItem*> listItems)
{
    for (ScrollAreaNGItem* item : qAsConst(listItems)) {
        // A duplicate inside the batch is caught too, because its first occurrence has already
        // been appended.
        if (!item || holds(item))
            continue;
        item->hide();
        m_items.append(item);
        addToLayout(item);
        wire(item);
    }
    // Items are shown only after all of them are in the layout. An item the area held before the
    // call also passes this test and is shown again.
    for (ScrollAreaNGItem* item : qAsConst(listItems)) {
        if (holds(item))
            showInList(item);
    }
    refreshItemStates();
}

void ScrollAreaNG::listItemInsert(int index, ScrollAreaNGItem* listItem)
{
    if (!listItem || holds(listItem))
        return;
    // The index is clamped: -5 becomes 0, and anything past the end appends.
    const int target = qBound(0, index, m_items.size());
    listItem->hide();
    m_items.append(listItem);
    addToLayout(listItem);
    wire(listItem);
    // The item is appended and then moved back one exchange at a time. With three items and index
    // 1, the size is 4: exchange(2) moves it to 2, exchange(1) moves it to 1, and the loop stops.
    for (int j = m_items.size() - 1; j > target; --j)
        exchange(j - 1);
    refreshItemStates();
    showInList(listItem);
}

void ScrollAreaNG::removeFromList(ScrollAreaNGItem* item)
{
    // removeWidget leaves the item's parent as it is, so a taken item is still a child of the
    // content widget.
    m_items.removeAll(item);
    if (m_itemsLayout)
        m_itemsLayout->removeWidget(item);
    // This cuts the item's requests and its destroyed handler, so a later deletion does not touch
    // the list. The area's contentScrolled connection to the item stays.
    disconnect(item, nullptr, this, nullptr);
}

ScrollAreaNGItem* ScrollAreaNG::listItemTake(ScrollAreaNGItem* listItem)
{
    if (!holds(listItem))
        return nullptr;
    removeFromList(listItem);
    refreshItemStates();
    return listItem;
}

ScrollAreaNGItem* ScrollAreaNG::listItemTakeAt(int index)
{
    // An index outside the list takes nothing, but the states are still refreshed.
    ScrollAreaNGItem* item = listItemAt(index);
    if (item)
        removeFromList(item);
    refreshItemStates();
    return item;
}

void ScrollAreaNG::listItemDelete(ScrollAreaNGItem* listItem)
{
    // The item has already left the list and lost its connections when deleteLater runs, so its
    // destruction causes no second refresh.
    if (ScrollAreaNGItem* item = listItemTake(listItem))
        item->deleteLater();
}

void ScrollAreaNG::listItemDeleteIndex(int index)
{
    if (ScrollAreaNGItem* item = listItemTakeAt(index))
        item->deleteLater();
}

void ScrollAreaNG::listItemDeleteAll()
{
    // Only the current item is cleared here; the checked pointer clears itself once its item is
    // deleted. No refresh runs and no signals are sent.
    m_current = nullptr;
    while (!m_items.isEmpty()) {
        // Taking from the end means no remaining item shifts in the list.
        ScrollAreaNGItem* item = m_items.last();
        removeFromList(item);
        item->deleteLater();
    }
}

void ScrollAreaNG::scrollToCurrent()
{
    if (!m_current)
        return;
    // Pending events are run so a freshly moved or added item has its geometry before the area
    // scrolls to it. Those events may delete the current item, so the QPointer is tested again.
    // Each edge keeps a 50 pixel margin.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (m_current)
        ensureWidgetVisible(m_current, 50, 50);
}

bool ScrollAreaNG::listItemMoveBackward(ScrollAreaNGItem* listItem)
{
    const int index = listItemIndexOf(listItem);
    // Both -1 (not held) and 0 (already first) fail. Example: index 2 becomes 1 through
    // exchange(1), and the moved item becomes current.
    if (index <= 0)
        return false;
    exchange(index - 1);
    m_current = listItem;
    refreshItemStates();
    // The signals are sent even when the item was already current.
    emit currentIndexChanged(index - 1);
    emit currentItemChanged(listItem);
    scrollToCurrent();
    return true;
}

bool ScrollAreaNG::listItemMoveForward(ScrollAreaNGItem* listItem)
{
    const int index = listItemIndexOf(listItem);
    // This fails for an item that is not held and for the last item.
    if (index < 0 || index >= m_items.size() - 1)
        return false;
    exchange(index);
    m_current = listItem;
    refreshItemStates();
    emit currentIndexChanged(index + 1);
    emit currentItemChanged(listItem);
    scrollToCurrent();
    return true;
}

void ScrollAreaNG::listItemSetCurrent(ScrollAreaNGItem* listItem, bool forced)
{
    // An item that is not held clears the current item. Signals go out only when the current index
    // changes or forced is set; scrolling happens either way.
    const int previous = listItemCurrentIndex();
    m_current = holds(listItem) ? listItem : nullptr;
    refreshItemStates();
    const int now = listItemCurrentIndex();
    if (now != previous || forced) {
        emit currentIndexChanged(now);
        emit currentItemChanged(m_current.data());
    }
    scrollToCurrent();
}

void ScrollAreaNG::listItemSetCurrentIndex(int currentIndex, bool forced)
{
    // An index out of range gives null, which clears the current item.
    listItemSetCurrent(listItemAt(currentIndex), forced);
}

void ScrollAreaNG::listItemSetChecked(ScrollAreaNGItem* listItem)
{
    // Only the items hear of the change, through checkedChanged; the area itself emits nothing.
    m_checked = holds(listItem) ? listItem : nullptr;
    refreshItemStates();
}
