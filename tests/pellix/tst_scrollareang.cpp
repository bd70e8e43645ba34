/*
 * Qt Test cases for FlowLayout placement and for the ScrollAreaNG item list. The list cases cover
 * insertion with clamped indexes, rejection of null and duplicate items, current and checked state
 * with their signals, moving, taking and deleting items. Each case builds its list or host widget
 * on the stack and fills it with heap items. The tests never free items that stay in the list;
 * they free by hand only a taken item and a widget with no parent.
 */
#include "flowlayout.h"
#include "scrollareang.h"
#include "scrollareangitem.h"

#include <QtTest/QtTest>
#include <QtWidgets/QScrollBar>

// Lets the data table and QFETCH carry a QList<QPoint> column.
Q_DECLARE_METATYPE(QList<QPoint>)

namespace {

// Widget whose size hint and minimum size hint are both fixed, so layout results depend only on
// the size passed in.
class SizedWidget : public QWidget
{
public:
    explicit SizedWidget(QSize hint, QWidget* parent = nullptr)
        : QWidget(parent)
        , m_hint(hint)
    {
    }
    QSize sizeHint() const override { return m_hint; }
    QSize minimumSizeHint() const override { return m_hint; }

private:
    QSize m_hint;
};

// Smallest concrete list item, with a fixed 80 x 30 hint.
class Item : public ScrollAreaNGItem
{
public:
    QSize sizeHint() const override { return QSize(80, 30); }
};

// Reads the list's order through its public index accessors so that whole orders can be compared
// with one QCOMPARE.
QList<ScrollAreaNGItem*> order(const ScrollAreaNG& list)
{
    QList<ScrollAreaNGItem*> items;
    for (int i = 0; i < list.listItemCount(); ++i)
        items.append(list.listItemAt(i));
    return items;
}

} // namespace

class tst_ScrollAreaNG : public QObject
{
    Q_OBJECT

private slots:
    // QSignalSpy and QVariant::value need this registration to record and read ScrollAreaNGItem*
    // signal arguments.
    void initTestCase() { qRegisterMetaType<ScrollAreaNGItem*>(); }
    void flowGeometry_data();
    void flowGeometry();
    void flowMinimumSizeAndSwap();
    void insertPositions();
    void appendIgnoresHeldItems();
    void currentItemSignals();
    void checkedAndIndexStates();
    void moveForwardAndBackward();
    void takeAndDelete();
    void flowListOrder();
};

void tst_ScrollAreaNG::flowGeometry_data()
{
    // Columns are the container width, the expected top-left corner of each item, and the expected
    // heightForWidth.
    QTest::addColumn<int>("width");
    QTest::addColumn<QList<QPoint>>("positions");
    // At width 300 the x positions are 5, 111 and 217; the third item would end at 317, past 295,
    // so it wraps to y = 5 + 30 + 6 = 41, and the height is 41 + 30 + 5 = 76.
    QTest::addColumn<int>("height");
    // Margin 5, spacings 6, three items 100 x 30.
    QTest::newRow("300: two and one") << 300 << QList<QPoint>{{5, 5}, {111, 5}, {5, 41}} << 76;
    // At width 330, 217 + 100 = 317 fits within 325, so the height is 5 + 30 + 5 = 40.
    QTest::newRow("330: all on one line")
        << 330 << QList<QPoint>{{5, 5}, {111, 5}, {217, 5}} << 40;
    // At width 200 the second item would end at 211, past 195, so every item wraps; the rows start
    // at y 5, 41 and 77, and the height is 77 + 30 + 5 = 112.
    QTest::newRow("200: one per line")
        << 200 << QList<QPoint>{{5, 5}, {5, 41}, {5, 77}} << 112;
    // Items wider than the container keep their 100 width and still stack one per line.
    QTest::newRow("50: too narrow, not shrunk")
        << 50 << QList<QPoint>{{5, 5}, {5, 41}, {5, 77}} << 112;
}

void tst_ScrollAreaNG::flowGeometry()
{
    QFETCH(int, width);
    QFETCH(QList<QPoint>, positions);
    QFETCH(int, height);

    QWidget host;
    // Margin 5 and spacing 6 each way, matching the data rows.
    auto* flow = new FlowLayout(&host, 5, 6, 6);
    QList<QWidget*> widgets;
    for (int i = 0; i < 3; ++i) {
        widgets.append(new SizedWidget(QSize(100, 30), &host));
        flow->addWidget(widgets.last());
    }
    QVERIFY(flow->hasHeightForWidth());
    QCOMPARE(flow->heightForWidth(width), height);
    // The height of 400 exceeds every expected height, so vertical room does not affect placement.
    flow->setGeometry(QRect(0, 0, width, 400));
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(widgets.at(i)->geometry().topLeft(), positions.at(i));
        // No item is resized, even at width 50.
        QCOMPARE(widgets.at(i)->size(), QSize(100, 30));
    }
}

void tst_ScrollAreaNG::flowMinimumSizeAndSwap()
{
    FlowLayout empty(5, 6, 6);
    QCOMPARE(empty.minimumSize(), QSize(9, 9));
    QCOMPARE(empty.horizontalSpacing(), 6);
    FlowLayout smart(0, -1, -1);
    QCOMPARE(smart.horizontalSpacing(), -1); // no parent: no smart spacing

    QWidget host;
    auto* flow = new FlowLayout(&host, 0, 0, 0);
    auto* a = new SizedWidget(QSize(50, 10), &host);
    auto* b = new SizedWidget(QSize(60, 20), &host);
    auto* stranger = new SizedWidget(QSize(10, 10));
    flow->addWidget(a);
    flow->addWidget(b);
    // With zero margins, the minimum is the largest width (60) and the largest height (20) among
    // the items.
    QCOMPARE(flow->minimumSize(), QSize(60, 20));

    // Swapping a widget with itself, with a widget outside the layout, or with null leaves the
    // order unchanged, as the next check shows.
    flow->swap(a, a);
    flow->swap(a, stranger);
    flow->swap(a, nullptr);
    QCOMPARE(flow->itemAt(0)->widget(), a);
    flow->swap(b, a);
    QCOMPARE(flow->itemAt(0)->widget(), b);
    QCOMPARE(flow->itemAt(1)->widget(), a);
    // Indexes outside the range give null, not a crash.
    QCOMPARE(flow->itemAt(2), nullptr);
    QCOMPARE(flow->itemAt(-1), nullptr);

    auto* c = new SizedWidget(QSize(5, 5), &host);
    // A negative insert index puts the item at the front.
    flow->insertItem(-3, new QWidgetItem(c));
    QCOMPARE(flow->itemAt(0)->widget(), c);
    // stranger has no parent, so nothing else frees it.
    delete stranger;
}

void tst_ScrollAreaNG::insertPositions()
{
    // The scroll bar's "type" property records the colour chosen at construction.
    ScrollAreaNG list(ScrollAreaNG::Column, ScrollAreaNG::Red, 2, 2, Qt::ScrollBarAsNeeded);
    QCOMPARE(list.verticalScrollBar()->property("type").toString(),
             QStringLiteral("scrollbar-flat-rounded-red"));
    auto* a = new Item;
    auto* b = new Item;
    auto* c = new Item;
    list.listItemAppend(QList<ScrollAreaNGItem*>{a, b, c});
    auto* first = new Item;
    // -5 clamps to the front and 99 clamps to the end; index 2 lands before b.
    list.listItemInsert(-5, first);
    QCOMPARE(order(list), (QList<ScrollAreaNGItem*>{first, a, b, c}));
    auto* last = new Item;
    list.listItemInsert(99, last);
    auto* middle = new Item;
    list.listItemInsert(2, middle);
    QCOMPARE(order(list), (QList<ScrollAreaNGItem*>{first, a, middle, b, c, last}));
    // The layout follows the list, and every item knows its index.
    auto* box = list.itemsLayout();
    for (int i = 0; i < list.listItemCount(); ++i) {
        QCOMPARE(box->itemAt(i)->widget(), list.listItemAt(i));
        QCOMPARE(list.listItemAt(i)->index(), i);
    }
    // An inserted item is shown, not left hidden.
    QVERIFY(!middle->isHidden());
}

void tst_ScrollAreaNG::appendIgnoresHeldItems()
{
    ScrollAreaNG list(ScrollAreaNG::Row, ScrollAreaNG::Grey, 0, 0, Qt::ScrollBarAsNeeded);
    auto* a = new Item;
    list.listItemAppend(a);
    // The spies attach after the first append, so they count only the rejected calls that follow.
    QSignalSpy index(a, &ScrollAreaNGItem::indexChanged);
    QSignalSpy current(&list, &ScrollAreaNG::currentIndexChanged);
    // Appending a held item again, appending null, and inserting a held item are all ignored
    // without signals.
    list.listItemAppend(a);
    list.listItemAppend(nullptr);
    list.listItemInsert(0, a);
    QCOMPARE(list.listItemCount(), 1);
    QCOMPARE(index.count(), 0);
    QCOMPARE(current.count(), 0);
}

void tst_ScrollAreaNG::currentItemSignals()
{
    ScrollAreaNG list(ScrollAreaNG::Column, ScrollAreaNG::Red, 0, 0, Qt::ScrollBarAsNeeded);
    auto* a = new Item;
    auto* b = new Item;
    list.listItemAppend(QList<ScrollAreaNGItem*>{a, b});
    QSignalSpy index(&list, &ScrollAreaNG::currentIndexChanged);
    QSignalSpy item(&list, &ScrollAreaNG::currentItemChanged);
    QSignalSpy selected(b, &ScrollAreaNGItem::selectionChanged);

    list.listItemSetCurrent(b);
    // Setting the same current item a second time is a no-op; passing true at 190 forces the
    // signal anyway.
    list.listItemSetCurrent(b);
    QCOMPARE(index.count(), 1);
    QCOMPARE(index.at(0).at(0).toInt(), 1);
    QCOMPARE(item.at(0).at(0).value<ScrollAreaNGItem*>(), b);
    QCOMPARE(selected.count(), 1);
    QVERIFY(b->isSelected());
    list.listItemSetCurrent(b, true);
    QCOMPARE(index.count(), 2);

    // The item asks for itself.
    emit a->listItemSetCurrent(a);
    QCOMPARE(list.listItemCurrent(), a);
    QCOMPARE(index.count(), 3);
    QVERIFY(!b->isSelected());

    list.listItemSetCurrent(nullptr);
    QCOMPARE(index.last().at(0).toInt(), -1);
    QCOMPARE(item.last().at(0).value<ScrollAreaNGItem*>(), nullptr);
    // Clearing an already empty current item emits nothing, so the count stays at 4.
    list.listItemSetCurrent(nullptr);
    QCOMPARE(index.count(), 4);

    // Inserting in front of the current item moves its index without a signal.
    list.listItemSetCurrentIndex(1);
    QCOMPARE(index.count(), 5);
    list.listItemInsert(0, new Item);
    QCOMPARE(list.listItemCurrentIndex(), 2);
    QCOMPARE(index.count(), 5);

    // A deleted current item leaves no current item and no signal.
    delete b;
    QCOMPARE(list.listItemCurrent(), nullptr);
    QCOMPARE(list.listItemCount(), 2);
    QCOMPARE(index.count(), 5);
}

void tst_ScrollAreaNG::checkedAndIndexStates()
{
    ScrollAreaNG list(ScrollAreaNG::Column, ScrollAreaNG::Red, 0, 0, Qt::ScrollBarAsNeeded);
    auto* a = new Item;
    auto* b = new Item;
    list.listItemAppend(QList<ScrollAreaNGItem*>{a, b});
    QSignalSpy checked(b, &ScrollAreaNGItem::checkedChanged);
    QSignalSpy current(&list, &ScrollAreaNG::currentIndexChanged);
    // The checked state is separate from the current item: checking changes neither selection nor
    // the current index.
    emit b->listItemSetChecked(b);
    QVERIFY(b->isChecked());
    QVERIFY(!b->isSelected()); // checked but not current paints like any other item
    QCOMPARE(checked.count(), 1);
    QCOMPARE(current.count(), 0);
    // Checking an item the list does not hold clears the check on b and emits once more.
    list.listItemSetChecked(new Item); // not held: none is checked
    QVERIFY(!b->isChecked());
    QCOMPARE(checked.count(), 2);
}

void tst_ScrollAreaNG::moveForwardAndBackward()
{
    ScrollAreaNG list(ScrollAreaNG::Row, ScrollAreaNG::Red, 0, 0, Qt::ScrollBarAsNeeded);
    auto* a = new Item;
    auto* b = new Item;
    auto* c = new Item;
    list.listItemAppend(QList<ScrollAreaNGItem*>{a, b, c});
    QSignalSpy index(&list, &ScrollAreaNG::currentIndexChanged);
    QSignalSpy item(&list, &ScrollAreaNG::currentItemChanged);

    // The last item cannot move forward and the first cannot move backward; both calls return
    // false and emit nothing.
    QVERIFY(!list.listItemMoveForward(c));
    QVERIFY(!list.listItemMoveBackward(a));
    QCOMPARE(index.count(), 0);

    // A moved item becomes current, so the signals report a at its new index 1, and both swapped
    // items update their indexes.
    QVERIFY(list.listItemMoveForward(a));
    QCOMPARE(order(list), (QList<ScrollAreaNGItem*>{b, a, c}));
    QCOMPARE(list.listItemCurrent(), a);
    QCOMPARE(index.last().at(0).toInt(), 1);
    QCOMPARE(item.last().at(0).value<ScrollAreaNGItem*>(), a);
    QCOMPARE(a->index(), 1);
    QCOMPARE(b->index(), 0);

    QVERIFY(list.listItemMoveBackward(c));
    QCOMPARE(order(list), (QList<ScrollAreaNGItem*>{b, c, a}));
    // The layout order mirrors the list after each move.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(list.itemsLayout()->itemAt(i)->widget(), list.listItemAt(i));
}

void tst_ScrollAreaNG::takeAndDelete()
{
    ScrollAreaNG list(ScrollAreaNG::Column, ScrollAreaNG::Red, 0, 0, Qt::ScrollBarAsNeeded);
    auto* a = new Item;
    auto* b = new Item;
    auto* c = new Item;
    list.listItemAppend(QList<ScrollAreaNGItem*>{a, b, c});
    QCOMPARE(list.listItemTake(a), a);
    // Taking an item succeeds only once; later calls return null.
    QCOMPARE(list.listItemTake(a), nullptr);
    QCOMPARE(list.listItemIndexOf(a), -1);
    QCOMPARE(b->index(), 0);
    QCOMPARE(a->index(), 0); // a removed item keeps its values
    // Its requests no longer reach the list.
    emit a->listItemSetCurrent(a);
    QCOMPARE(list.listItemCurrent(), nullptr);
    // An index out of range gives null.
    QCOMPARE(list.listItemTakeAt(7), nullptr);

    // The QPointer watches c because deletion may be deferred; QTRY_VERIFY runs the event loop
    // until it clears.
    QPointer<ScrollAreaNGItem> gone = c;
    // After a is taken the list is b, c, so index 1 is c.
    list.listItemDeleteIndex(1);
    QCOMPARE(list.listItemCount(), 1);
    QTRY_VERIFY(gone.isNull());

    list.listItemSetCurrent(b);
    QSignalSpy index(&list, &ScrollAreaNG::currentIndexChanged);
    QPointer<ScrollAreaNGItem> lastOne = b;
    // Deleting all items clears the current item without emitting currentIndexChanged.
    list.listItemDeleteAll();
    QCOMPARE(list.listItemCount(), 0);
    QCOMPARE(list.listItemCurrent(), nullptr);
    QCOMPARE(list.listItemFirst(), nullptr);
    QTRY_VERIFY(lastOne.isNull());
    QCOMPARE(index.count(), 0);
    // a was taken out of the list earlier, so the test frees it.
    delete a;
}

void tst_ScrollAreaNG::flowListOrder()
{
    // Flow mode lays items out with a FlowLayout and turns the horizontal scroll bar off
    // regardless of the policy passed in.
    ScrollAreaNG list(ScrollAreaNG::Flow, ScrollAreaNG::Grey, 5, 6, Qt::ScrollBarAsNeeded);
    QVERIFY(qobject_cast<FlowLayout*>(list.itemsLayout()));
    QCOMPARE(list.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    auto* a = new Item;
    auto* b = new Item;
    list.listItemAppend(a);
    list.listItemInsert(0, b);
    QCOMPARE(order(list), (QList<ScrollAreaNGItem*>{b, a}));
    QCOMPARE(list.itemsLayout()->itemAt(0)->widget(), b);

    // The list's contentScrolled signal is passed on to each held item.
    QSignalSpy scrolled(a, &ScrollAreaNGItem::contentScrolled);
    emit list.contentScrolled();
    QCOMPARE(scrolled.count(), 1);
}

// The .moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_ScrollAreaNG)
#include "tst_scrollareang.moc"
