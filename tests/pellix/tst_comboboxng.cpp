/*
 * Qt Test cases for ComboBoxNG and DropDownNG. Each slot builds its own widget and checks
 * behaviour through the public API, the model's flags and data, and QSignalSpy counts; no state is
 * shared between slots. The ComboBoxNG cases cover per-item visibility, an enabled flag mirrored
 * in Qt::UserRole, tooltip relay, setting the index without signals, and wheel turns that depend
 * on focus. The DropDownNG cases cover the split between the full item list and the rows QComboBox
 * actually shows, insert and remove rules, the index shown while disabled, and a fixed width
 * derived from the item text.
 */
#include "comboboxng.h"
#include "comboboxngitemmodel.h"
#include "dropdownng.h"

#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>

class tst_ComboBoxNG : public QObject
{
    Q_OBJECT

private slots:
    void hiddenDisabledAndTips();
    void setWithoutEmits();
    void wheelNeedsFocus();
    void dropDownHiddenItems();
    void dropDownTableEdits();
    void dropDownDisabledIndex();
    void dropDownWidth();
};

void tst_ComboBoxNG::hiddenDisabledAndTips()
{
    ComboBoxNG box;
    QCOMPARE(box.objectName(), QStringLiteral("ComboBoxNG"));
    box.addItems({"a", "b", "c"});
    box.setItemVisible(1, false);
    QVERIFY(!box.isItemVisible(1));
    QVERIFY(box.isItemVisible(0));
    // Indices past the end report false instead of failing, for visibility here and for the
    // enabled flag below.
    QVERIFY(!box.isItemVisible(5));
    QCOMPARE(box.count(), 3);

    box.setItemEnabled(2, false);
    QVERIFY(!box.isItemEnabled(2));
    QVERIFY(box.isItemEnabled(0));
    QVERIFY(!box.isItemEnabled(9));
    // A disabled item keeps Qt::ItemIsEnabled but loses Qt::ItemIsSelectable, so it stays in the
    // list yet cannot be chosen; the same state is mirrored as a bool under Qt::UserRole.
    const Qt::ItemFlags flags = box.model()->flags(box.model()->index(2, 0));
    QVERIFY(!(flags & Qt::ItemIsSelectable));
    QVERIFY(flags & Qt::ItemIsEnabled);
    QCOMPARE(box.itemData(0, Qt::UserRole), QVariant(true));
    QCOMPARE(box.itemData(2, Qt::UserRole), QVariant(false));
    // Removing a disabled item forgets its flag.
    box.removeItem(2);
    // The new item lands at index 2, the slot the disabled item held, so this checks that the
    // disabled state does not stay attached to the position.
    box.addItem(QStringLiteral("d"));
    QVERIFY(box.isItemEnabled(2));

    box.setItemToolTip(0, QStringLiteral("first tip"));
    QCOMPARE(box.itemTooltip(0), QStringLiteral("first tip"));
    // refreshToolTip copies the current item's tip to the box only while relaying is on; item 0 is
    // current after addItems, so once relayed the box shows "first tip".
    box.refreshToolTip();
    QCOMPARE(box.toolTip(), QString()); // not relayed yet
    box.setRelayItemToolTip(true);
    QVERIFY(box.hasReayItemTooltip());
    box.refreshToolTip();
    QCOMPARE(box.toolTip(), QStringLiteral("first tip"));

    // With a foreign model nothing is enabled and nothing is relayed.
    box.setModel(new QStandardItemModel(&box));
    QVERIFY(!box.isItemEnabled(0));
}

void tst_ComboBoxNG::setWithoutEmits()
{
    ComboBoxNG box;
    box.addItems({"a", "b", "c"});
    // QOverload selects the int variant of currentIndexChanged; the spy counts every emission from
    // here on.
    QSignalSpy changed(&box, QOverload<int>::of(&QComboBox::currentIndexChanged));
    box.blockSignals(true);
    box.setCurrentIndexWithoutEmits(2);
    QCOMPARE(box.currentIndex(), 2);
    QVERIFY(!box.signalsBlocked()); // unblocked afterwards whatever the state before
    // Signals are unblocked now, so nothing emitted here shows that setCurrentIndexWithoutEmits
    // suppresses the signal on its own.
    box.setCurrentIndexWithoutEmits(1);
    QCOMPARE(changed.count(), 0);
    // A plain setCurrentIndex emits exactly once, which confirms the spy is connected.
    box.setCurrentIndex(0);
    QCOMPARE(changed.count(), 1);
}

void tst_ComboBoxNG::wheelNeedsFocus()
{
    QWidget window;
    auto* other = new QLineEdit(&window);
    auto* box = new ComboBoxNG(&window);
    box->move(0, 40);
    box->addItems({"a", "b", "c"});
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());

    // Sends one wheel notch downward (angle delta -120) at a point inside the box and returns
    // whether the box accepted it; an event left unaccepted goes on to the parent.
    auto turn = [box] {
        const QPoint pos(5, 5);
        QWheelEvent event(pos, box->mapToGlobal(pos), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(box, &event);
        return event.isAccepted();
    };
    QVERIFY(!box->hasFocus());
    QVERIFY(!turn()); // passed on to the page
    QCOMPARE(box->currentIndex(), 0);

    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    turn();
    // With focus, the same notch moves the index one step, from 0 to 1.
    QCOMPARE(box->currentIndex(), 1);
}

void tst_ComboBoxNG::dropDownHiddenItems()
{
    DropDownNG box;
    box.addItem(QStringLiteral("one"), 1);
    box.addItem(QStringLiteral("two"), 2);
    box.addItem(QStringLiteral("three"), 3);
    box.setItemVisibility(1, false);
    QCOMPARE(box.count(), 3);
    // DropDownNG::count counts every item, while QComboBox::count counts only shown rows: three
    // items with one hidden gives 2, and shown row 1 is "three".
    QCOMPARE(box.QComboBox::count(), 2);
    QCOMPARE(box.QComboBox::itemText(1), QStringLiteral("three"));

    QSignalSpy activated(&box, QOverload<int>::of(&DropDownNG::sigActivated));
    // The user chooses the second shown row.
    emit box.QComboBox::activated(1);
    QCOMPARE(activated.count(), 1);
    QCOMPARE(activated.at(0).at(0).toInt(), 2);

    box.setCurrentIndex(2);
    QCOMPARE(box.currentIndex(), 2);
    QCOMPARE(box.currentData(), QVariant(3));
    box.setCurrentIndex(1); // hidden: ignored
    QCOMPARE(box.currentIndex(), 2);

    // Hiding the current item makes the first shown one current, silently.
    QSignalSpy changed(&box, &DropDownNG::sigCurrentIndexChanged);
    // Item 2 was current and item 1 is already hidden, so index 0 becomes current, and
    // sigCurrentIndexChanged does not fire.
    box.setItemVisibility(2, false);
    QCOMPARE(box.currentIndex(), 0);
    QCOMPARE(changed.count(), 0);
}

void tst_ComboBoxNG::dropDownTableEdits()
{
    DropDownNG box;
    box.addItems({"a", "b", "c"});
    // An insert at an index below count replaces that item rather than shifting: "b" becomes "B"
    // and the count stays 3.
    box.insertItem(1, QStringLiteral("B"));
    QCOMPARE(box.count(), 3);
    QCOMPARE(box.itemText(1), QStringLiteral("B"));
    box.insertItem(3, QStringLiteral("d")); // at count: appends
    QCOMPARE(box.count(), 4);
    box.insertItem(9, QStringLiteral("x")); // would leave a gap: ignored
    QCOMPARE(box.count(), 4);

    // The list was a, B, c, d; removing index 0 shifts the rest down, and their visibility moves
    // with them.
    box.removeItem(0);
    QCOMPARE(box.count(), 3);
    QCOMPARE(box.itemText(0), QStringLiteral("B"));
    QCOMPARE(box.itemText(1), QStringLiteral("c"));
    QVERIFY(box.itemVisibility(1));
    // Removing an index past the end leaves the list unchanged.
    box.removeItem(7);
    QCOMPARE(box.count(), 3);

    // Past the end, the getters answer false, a null string and an invalid QVariant.
    QVERIFY(!box.itemVisibility(5));
    QVERIFY(box.itemText(5).isNull());
    QVERIFY(!box.itemUserData(5).isValid());
    box.setItemUserData(0, 42);
    QCOMPARE(box.itemUserData(0), QVariant(42));
}

void tst_ComboBoxNG::dropDownDisabledIndex()
{
    DropDownNG box;
    box.addItems({"a", "b", "c"});
    QSignalSpy changed(&box, &DropDownNG::sigCurrentIndexChanged);
    QSignalSpy textChanged(&box, &DropDownNG::sigCurrentTextChanged);
    // A choice the box reports while enabled becomes the last index.
    box.QComboBox::setCurrentIndex(2);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), 2);

    // While disabled, the box shows the disabled index, 0 by default; enabling restores the last
    // index, 2. Neither switch emits, so both spies stay at 1.
    box.setEnabled(false);
    QCOMPARE(box.currentIndex(), 0);
    box.setEnabled(true);
    QCOMPARE(box.currentIndex(), 2);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(textChanged.count(), 1);

    // With the disabled index set to 1, disabling shows item 1 instead.
    box.setDisabledIndex(1);
    QCOMPARE(box.disabledIndex(), 1);
    box.setEnabled(false);
    QCOMPARE(box.currentIndex(), 1);
}

void tst_ComboBoxNG::dropDownWidth()
{
    DropDownNG box;
    // An empty box is fixed at 50 px. With items, the width is the text's bounding width plus 25,
    // never below 50, with minimum and maximum kept equal; clear returns it to 50.
    QCOMPARE(box.minimumWidth(), 50);
    QCOMPARE(box.maximumWidth(), 50);
    box.addItem(QStringLiteral("a rather long item text"));
    const int expected = box.fontMetrics().boundingRect(QStringLiteral("a rather long item text")).width() + 25;
    QCOMPARE(box.minimumWidth(), qMax(50, expected));
    QCOMPARE(box.maximumWidth(), box.minimumWidth());
    box.clear();
    QCOMPARE(box.count(), 0);
    QCOMPARE(box.minimumWidth(), 50);
}

QTEST_MAIN(tst_ComboBoxNG)
#include "tst_comboboxng.moc"
