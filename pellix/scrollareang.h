/*
 * Declares the list scroll area. It offers queries by index and by item, slots that change the
 * list and the current or checked item, and signals for the current item and for scrolling. The
 * private helpers carry each change into the layout and the items.
 */
#pragma once

#include "pellix_global.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtWidgets/QScrollArea>

class QLayout;
class ScrollAreaNGContainer;
class ScrollAreaNGItem;

// Scroll area holding an ordered list of items in one row, one column or a wrapping flow. It
// keeps one current and one checked item and tells every item its state and index.
class PELLIX_EXPORT ScrollAreaNG : public QScrollArea
{
    Q_OBJECT

public:
    // With any other value, the constructor sets up no content widget and no layout.
    enum eLayoutStyle { Row = 0, Column = 1, Flow = 2 };
    Q_ENUM(eLayoutStyle)
    enum eScrollBarColor { Red = 0, Grey = 1 };
    Q_ENUM(eScrollBarColor)

    ScrollAreaNG(ScrollAreaNG::eLayoutStyle layoutStyle, ScrollAreaNG::eScrollBarColor color,
                 int margin, int spacing, Qt::ScrollBarPolicy policy, QWidget* parent = nullptr);
    ~ScrollAreaNG() override;

    ScrollAreaNGItem* listItemAt(int index) const;
    int listItemCount() const;
    ScrollAreaNGItem* listItemFirst() const;
    ScrollAreaNGItem* listItemLast() const;
    ScrollAreaNGItem* listItemCurrent() const;
    int listItemIndexOf(ScrollAreaNGItem* listItem) const;
    int listItemCurrentIndex() const;
    ScrollAreaNGItem* listItemTake(ScrollAreaNGItem* listItem);
    ScrollAreaNGItem* listItemTakeAt(int index);
    // This is public so callers can push the states again; it emits signals only for items whose
    // state changed.
    void refreshItemStates();

    eLayoutStyle layoutStyle() const { return m_layoutStyle; }
    // For Row and Column this is the inner box layout that holds only the items, not the content
    // widget's top layout.
    QLayout* itemsLayout() const { return m_itemsLayout; }

signals:
    void currentIndexChanged(int index);
    void currentItemChanged(ScrollAreaNGItem* listItem);
    // Emitted when the scrolling bar's value changes or the content gets a scroll event; each
    // wired item's contentScrolled is connected to it.
    void contentScrolled();

public slots:
    void listItemAppend(ScrollAreaNGItem* listItem);
    void listItemAppend(QList<ScrollAreaNGItem*> listItems);
    void listItemInsert(int index, ScrollAreaNGItem* listItem);
    void listItemDelete(ScrollAreaNGItem* listItem);
    void listItemDeleteIndex(int index);
    void listItemDeleteAll();
    bool listItemMoveBackward(ScrollAreaNGItem* listItem);
    bool listItemMoveForward(ScrollAreaNGItem* listItem);
    void listItemSetCurrent(ScrollAreaNGItem* listItem, bool forced = false);
    void listItemSetCurrentIndex(int currentIndex, bool forced = false);
    void listItemSetChecked(ScrollAreaNGItem* listItem);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool holds(ScrollAreaNGItem* item) const;
    void addToLayout(ScrollAreaNGItem* item);
    // Shows an item that the items layout holds (see addToLayout).
    void showInList(ScrollAreaNGItem* item);
    void wire(ScrollAreaNGItem* item);
    void exchange(int first); // swaps the items at first and first + 1
    void removeFromList(ScrollAreaNGItem* item);
    void scrollToCurrent();

    eLayoutStyle m_layoutStyle;
    // A QPointer, so a deleted item clears it on its own.
    QPointer<ScrollAreaNGItem> m_current;
    QPointer<ScrollAreaNGItem> m_checked;
    // Null when the style is unknown; every layout call checks for this.
    QLayout* m_itemsLayout = nullptr;
    ScrollAreaNGContainer* m_container = nullptr;
    // The list's order is the order in the layout, and exchange keeps the two in step.
    QList<ScrollAreaNGItem*> m_items;
};
