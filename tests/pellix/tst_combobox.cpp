// The label combo box, its pop-up list and the selector: only the user's choice emits, setters
// never do; clicks pick visible rows only.
#include "combobox.h"
#include "dropdown.h"
#include "pellixstyle.h"
#include "selector.h"

#include <QtTest/QtTest>
#include <QtWidgets/QApplication>

namespace {

// Clicks the middle of an item's row in the open list.
void clickRow(DropDown* list, int index)
{
    // QVERIFY returns early from this void helper when the row is missing. The click lands on the
    // row's centre, mapped into the list's coordinates, because the list receives the click.
    IconLabel* row = list->item(index);
    QVERIFY(row);
    QTest::mouseClick(list, Qt::LeftButton, Qt::NoModifier, row->mapTo(list, row->rect().center()));
}

void openList(QWidget* owner, DropDown* list)
{
    // A left click on the owner toggles the list. QTRY_VERIFY polls because the pop-up window
    // appears asynchronously.
    QTest::mouseClick(owner, Qt::LeftButton);
    QTRY_VERIFY(list->isVisible());
}

} // namespace

class TestComboBox : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void addItemMakesFirstCurrentSilently();
    void setCurrentIndexClamps_data();
    void setCurrentIndexClamps();
    void settersNeverEmit_data();
    void settersNeverEmit();
    void userChoiceEmits_data();
    void userChoiceEmits();
    void clickOpensAndClosesTheList();
    void hiddenRowIsSkipped();
    void clickOutsideRowsKeepsListOpen();
    void singleModeWithOneItem();
    void propertyGoesToListAndBox();
    void selectorListsAllButTheFirst();
};

void TestComboBox::initTestCase()
{
    // Runs once before every test. The fonts and style sheet give the later pointer tests the
    // styled row geometry they click on.
    Pellix::loadApplicationFonts();
    qApp->setStyleSheet(Pellix::getApplicationStylesheet());
}

// Only the first addItem makes its row current. Out-of-range itemText returns a null string, and
// none of these calls emit. After clear(), the index drops to -1, and the next addItem becomes
// current again.
void TestComboBox::addItemMakesFirstCurrentSilently()
{
    ComboBox box;
    QSignalSpy changed(&box, &ComboBox::currentIndexChanged);
    QSignalSpy activated(&box, &ComboBox::activated);
    QCOMPARE(box.currentIndex(), -1);
    QCOMPARE(box.addItem(QStringLiteral("mW")), 0);
    QCOMPARE(box.currentIndex(), 0);
    QCOMPARE(box.text(), QStringLiteral("mW"));
    QCOMPARE(box.addItem(QStringLiteral("W")), 1);
    box.addItems({QStringLiteral("uW"), QStringLiteral("nW")});
    QCOMPARE(box.count(), 4);
    QCOMPARE(box.currentIndex(), 0);
    QCOMPARE(box.itemText(3), QStringLiteral("nW"));
    QCOMPARE(box.itemText(4), QString());
    QCOMPARE(box.itemText(-1), QString());
    QCOMPARE(changed.count() + activated.count(), 0);

    box.clear();
    QCOMPARE(box.currentIndex(), -1);
    QCOMPARE(box.text(), QString());
    QCOMPARE(box.count(), 0);
    QCOMPARE(box.addItem(QStringLiteral("again")), 0);
    QCOMPARE(box.currentIndex(), 0);
    QCOMPARE(box.currentText(), QStringLiteral("again"));
}

// Out-of-range indices are clamped into the items: with 3 items, 7 becomes 2 and -3 becomes 0. The
// empty rows also check that a later addItem still makes row 0 current.
void TestComboBox::setCurrentIndexClamps_data()
{
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("expected");
    QTest::newRow("in range") << 3 << 1 << 1;
    QTest::newRow("past the end") << 3 << 7 << 2;
    QTest::newRow("negative") << 3 << -3 << 0;
    QTest::newRow("empty, zero") << 0 << 0 << -1;
    QTest::newRow("empty, negative") << 0 << -1 << 0;
}

void TestComboBox::setCurrentIndexClamps()
{
    QFETCH(int, items);
    QFETCH(int, index);
    QFETCH(int, expected);
    ComboBox box;
    for (int i = 0; i < items; ++i)
        box.addItem(QStringLiteral("item %1").arg(i));
    QSignalSpy changed(&box, &ComboBox::currentIndexChanged);
    box.setCurrentIndex(index);
    QCOMPARE(box.currentIndex(), expected);
    // For an expected index of -1, the label must equal itemText(-1), which is the null string.
    QCOMPARE(box.text(), box.itemText(expected));
    QCOMPARE(changed.count(), 0);
    if (items == 0) {
        box.addItem(QStringLiteral("first"));
        QCOMPARE(box.currentIndex(), 0);
    }
}

void TestComboBox::settersNeverEmit_data()
{
    QTest::addColumn<QString>("operation");
    QTest::newRow("setCurrentIndex") << "setCurrentIndex";
    QTest::newRow("addItem") << "addItem";
    QTest::newRow("setItemText") << "setItemText";
    QTest::newRow("setItemVisibility") << "setItemVisibility";
    QTest::newRow("setSingleMode") << "setSingleMode";
    QTest::newRow("clear") << "clear";
}

// Each row performs one program-side change, and neither currentIndexChanged nor activated may
// fire. setItemText updates the label only for the current row and ignores index 9. Hiding the
// current row keeps it current.
void TestComboBox::settersNeverEmit()
{
    QFETCH(QString, operation);
    ComboBox box;
    box.addItems({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    QSignalSpy changed(&box, &ComboBox::currentIndexChanged);
    QSignalSpy activated(&box, &ComboBox::activated);
    if (operation == QLatin1String("setCurrentIndex")) {
        box.setCurrentIndex(2);
    } else if (operation == QLatin1String("addItem")) {
        box.addItem(QStringLiteral("D"), QStringLiteral(":/Pellix/images/images/settings.png"));
    } else if (operation == QLatin1String("setItemText")) {
        box.setItemText(0, QStringLiteral("A2"));
        QCOMPARE(box.text(), QStringLiteral("A2")); // the current item's label follows
        box.setItemText(1, QStringLiteral("B2"));
        QCOMPARE(box.text(), QStringLiteral("A2"));
        box.setItemText(9, QStringLiteral("none"));
    } else if (operation == QLatin1String("setItemVisibility")) {
        box.setItemVisibility(0, false);
        QCOMPARE(box.currentIndex(), 0);
    } else if (operation == QLatin1String("setSingleMode")) {
        box.setSingleMode(true);
    } else {
        box.clear();
    }
    QCOMPARE(changed.count(), 0);
    QCOMPARE(activated.count(), 0);
}

// Choosing the current row again emits only activated. Choosing another row emits
// currentIndexChanged and then activated, in that order.
void TestComboBox::userChoiceEmits_data()
{
    QTest::addColumn<int>("chosen");
    QTest::addColumn<QStringList>("expectedSignals");
    QTest::newRow("current row again") << 0 << QStringList{QStringLiteral("activated 0 A")};
    QTest::newRow("another row") << 2 << QStringList{QStringLiteral("changed 2 C"), QStringLiteral("activated 2 C")};
}

void TestComboBox::userChoiceEmits()
{
    QFETCH(int, chosen);
    QFETCH(QStringList, expectedSignals);
    ComboBox box;
    box.addItems({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));

    // The label already shows the new text when the signals arrive.
    QStringList seen;
    // The lambdas record box.text() at emission time, which proves that the label is updated
    // before either signal is sent. Passing this as the context ties each connection to the test
    // object.
    connect(&box, &ComboBox::currentIndexChanged, this,
            [&](int i) { seen << QStringLiteral("changed %1 %2").arg(i).arg(box.text()); });
    connect(&box, &ComboBox::activated, this,
            [&](int i) { seen << QStringLiteral("activated %1 %2").arg(i).arg(box.text()); });

    openList(&box, box.dropDown());
    clickRow(box.dropDown(), chosen);
    QCOMPARE(seen, expectedSignals);
    QCOMPARE(box.currentIndex(), chosen);
    QVERIFY(!box.dropDown()->isVisible());
}

void TestComboBox::clickOpensAndClosesTheList()
{
    ComboBox box;
    box.addItems({QStringLiteral("one"), QStringLiteral("two")});
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    DropDown* list = box.dropDown();
    // isItemVisible reports whether a row is on screen, so it is false while the list is closed.
    // hasItemVisibility reports the row's visibility flag instead.
    QVERIFY(!box.isItemVisible(0)); // closed list: no row on screen
    // A right click must not open the list.
    QTest::mouseClick(&box, Qt::RightButton);
    QVERIFY(!list->isVisible());
    openList(&box, list);
    QVERIFY(box.isItemVisible(1));
    // The opened list is a separate top-level window, which is why its position is compared in
    // global coordinates.
    QVERIFY(list->isWindow());
    // Opens below the box, right edge 20 pixels in from the box's right edge.
    QCOMPARE(list->pos(), box.mapToGlobal(QPoint(box.width() - list->width() - 20, box.height())));
    // A second left click on the box closes the open list.
    QTest::mouseClick(&box, Qt::LeftButton);
    QVERIFY(!list->isVisible());
}

void TestComboBox::hiddenRowIsSkipped()
{
    ComboBox box;
    box.addItems({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    box.setItemVisibility(1, false);
    QVERIFY(!box.hasItemVisibility(1));
    QVERIFY(box.hasItemVisibility(2));
    // An index past the end reports no visibility. Hiding a row does not remove it, so count()
    // stays at 3.
    QVERIFY(!box.hasItemVisibility(5));
    QCOMPARE(box.count(), 3);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QSignalSpy changed(&box, &ComboBox::currentIndexChanged);

    openList(&box, box.dropDown());
    QVERIFY(!box.isItemVisible(1));
    // Row C sits right below A now; a click there picks C, with its own index.
    clickRow(box.dropDown(), 2);
    // The click picks C at visual position 1, but the signal carries C's own index, 2.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), 2);
    QCOMPARE(box.currentText(), QStringLiteral("C"));
}

void TestComboBox::clickOutsideRowsKeepsListOpen()
{
    ComboBox box;
    box.addItems({QStringLiteral("A"), QStringLiteral("B")});
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QSignalSpy activated(&box, &ComboBox::activated);
    DropDown* list = box.dropDown();
    openList(&box, list);
    const int firstTop = list->item(0)->geometry().top();
    const int lastBottom = list->item(1)->geometry().bottom();
    QVERIFY(firstTop > 0); // the list's padding
    // The three clicks land in the list's top padding, in its bottom padding and, with the right
    // button, on a row. None of them may activate an item or close the list.
    QTest::mouseClick(list, Qt::LeftButton, Qt::NoModifier, QPoint(10, firstTop / 2));
    QVERIFY(lastBottom + 1 < list->height());
    QTest::mouseClick(list, Qt::LeftButton, Qt::NoModifier, QPoint(10, list->height() - 2));
    QTest::mouseClick(list, Qt::RightButton, Qt::NoModifier, list->item(0)->geometry().center());
    QCOMPARE(activated.count(), 0);
    QVERIFY(list->isVisible());
}

void TestComboBox::singleModeWithOneItem()
{
    ComboBox box;
    // "single-mode" stays unset until setSingleMode is called. With one item in single mode, a
    // click does not open the list. Adding a second item turns the property to false and lets the
    // list open.
    QVERIFY(!box.property("single-mode").isValid());
    box.setSingleMode(true);
    box.addItem(QStringLiteral("W"));
    QCOMPARE(box.property("single-mode").toBool(), true);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QTest::mouseClick(&box, Qt::LeftButton);
    QVERIFY(!box.dropDown()->isVisible());

    box.addItem(QStringLiteral("mW"));
    QCOMPARE(box.property("single-mode").toBool(), false);
    openList(&box, box.dropDown());
}

void TestComboBox::propertyGoesToListAndBox()
{
    ComboBox box;
    // QObject::setProperty returns false for a name that is not a declared property; it stores a
    // dynamic one instead. The box copies the value onto its list so both can be styled alike.
    QVERIFY(!box.setProperty("type", QStringLiteral("heading"))); // a dynamic property
    QCOMPARE(box.property("type").toString(), QStringLiteral("heading"));
    QCOMPARE(box.dropDown()->property("type").toString(), QStringLiteral("heading"));
    box.setSingleMode(false);
    QCOMPARE(box.dropDown()->property("single-mode").toBool(), false);
}

// The selector's caption stays "Settings" while it holds three added items. The first item is kept
// out of the list. Choosing row 1 emits itemSelected(1) and closes the list.
void TestComboBox::selectorListsAllButTheFirst()
{
    Selector selector(QStringLiteral("Settings"));
    selector.addItem(QStringLiteral("Control"));
    selector.addItem(QStringLiteral("Laser"));
    selector.addItem(QStringLiteral("Network"));
    QCOMPARE(selector.itemCount(), 3);
    QVERIFY(!selector.hasItemVisibility(0));
    QVERIFY(selector.hasItemVisibility(1));
    QVERIFY(selector.hasItemVisibility(2));
    selector.show();
    QVERIFY(QTest::qWaitForWindowExposed(&selector));

    QSignalSpy selected(&selector, &Selector::itemSelected);
    openList(&selector, selector.dropDown());
    // Unlike the ComboBox, the selector's list opens with its right edge flush with the selector's
    // right edge, with no 20-pixel inset.
    QCOMPARE(selector.dropDown()->pos(),
             selector.mapToGlobal(QPoint(selector.width() - selector.dropDown()->width(), selector.height())));
    clickRow(selector.dropDown(), 1);
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.at(0).at(0).toInt(), 1);
    QCOMPARE(selector.text(), QStringLiteral("Settings"));
    QVERIFY(!selector.dropDown()->isVisible());
}

QTEST_MAIN(TestComboBox)
#include "tst_combobox.moc"
