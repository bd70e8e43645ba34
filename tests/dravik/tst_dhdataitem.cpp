/*
 * Qt Test suite that checks DHDataItem through the TestItem and TestExtension helpers. Every item
 * gets a fresh owner object built in init and deleted in cleanup. The tests cover two child chains
 * that keep separate parents and rows, a single primary extension, secondary extensions kept one
 * per identifier, icons, and the current-item call that climbs the selector chain. The tests
 * expect refused or cleared extensions to be deleted later, not at once, so QTRY_VERIFY spins the
 * event loop until that deferred deletion has run.
 */
#include "testextension.h"

#include <QSignalSpy>
#include <QtTest>

// Tree items and their extensions: the two chains, attaching and refusing extensions, icons,
// and the current-item question climbing the selector chain.
class TestDHDataItem : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void childLookupsOutOfRange();
    void insertPositionsAndParents();
    void takeClearsOnlyThatChain();
    void swapChildren();

    void primaryAttachAndRefusal();
    void primaryBlockedIsDiscarded();
    void primaryAcceptedAfterDestroyed();
    void nullPrimaryStillAnnounced();
    void clearPrimary();
    void secondaryOnePerIdentifier();
    void secondaryBlockedIsDiscarded();
    void secondaryFilters();
    void clearSecondaries();
    void extensionsGoWithTheItem();

    void defaultIconsAndChanges();

    void currentStatusChainAsksNobody();
    void currentClimbsUntilHandled();
    void currentSkipsDestroyedPrimary();

private:
    // Parent for every TestItem in one test; it is recreated per test so items from one test never
    // outlive it.
    QObject* owner = nullptr;
};

void TestDHDataItem::init()
{
    // Qt Test calls init before each test slot, so owner is never null inside a test.
    owner = new QObject;
}

void TestDHDataItem::cleanup()
{
    // Stack items have already left their scope and detached from owner by now; deleting owner
    // only destroys items still alive on the heap.
    delete owner;
    owner = nullptr;
}

void TestDHDataItem::childLookupsOutOfRange()
{
    TestItem parent(owner), child(owner), stranger(owner);
    parent.dhAddChild(SelectorChain, &child);
    // Both -1 and 1 fall outside a one-child chain and give nullptr instead of failing.
    QCOMPARE(parent.dhChildAt(SelectorChain, -1), nullptr);
    QCOMPARE(parent.dhChildAt(SelectorChain, 1), nullptr);
    QCOMPARE(parent.dhChildAt(SelectorChain, 0), &child);
    QCOMPARE(parent.dhRowOfChild(SelectorChain, &stranger), -1);
    // The child belongs to the selector chain only, so the status chain reports no row for it.
    QCOMPARE(parent.dhRowOfChild(StatusChain, &child), -1);
    QVERIFY(parent.dhHasChildren(SelectorChain));
    QVERIFY(!parent.dhHasChildren(StatusChain));
}

void TestDHDataItem::insertPositionsAndParents()
{
    TestItem parent(owner), statusParent(owner), a(owner), b(owner), c(owner), d(owner);
    statusParent.dhAddChild(StatusChain, &a);

    // The status chain of a already has statusParent; inserting into the selector chain must not
    // move that link.
    parent.dhInsertChild(SelectorChain, 5, &a);  // beyond the count: appends
    parent.dhInsertChild(SelectorChain, -3, &b); // negative: in front
    parent.dhInsertChild(SelectorChain, 1, &c);  // between
    parent.dhInsertChild(SelectorChain, 3, &d);  // at the count: appends

    // Trace of the inserts: a appends to [a], b at -3 goes in front giving [b, a], c at 1 gives
    // [b, c, a], and d at 3 equals the count and appends, giving [b, c, a, d].
    QCOMPARE(parent.dhChildren(SelectorChain), (QList<DHDataItem*>{&b, &c, &a, &d}));
    QCOMPARE(parent.dhChildCount(SelectorChain), 4);
    QCOMPARE(a.dhParent(SelectorChain), &parent);
    QCOMPARE(a.dhParent(StatusChain), &statusParent); // the other chain is untouched
    // Row 2 comes from the trace above, not from the order the inserts were made.
    QCOMPARE(parent.dhRowOfChild(SelectorChain, &a), 2);
}

void TestDHDataItem::takeClearsOnlyThatChain()
{
    TestItem parent(owner), child(owner);
    parent.dhAddChild(SelectorChain, &child);
    // One child sits in both chains of the same parent, and each chain keeps its own parent link.
    parent.dhAddChild(StatusChain, &child);

    // Taking row 0 hands the child back and clears only its selector parent, which the next checks
    // confirm.
    QCOMPARE(parent.dhTakeChild(SelectorChain, 0), &child);
    QCOMPARE(child.dhParent(SelectorChain), nullptr);
    QCOMPARE(child.dhParent(StatusChain), &parent);
    QCOMPARE(parent.dhChildCount(SelectorChain), 0);
    QCOMPARE(parent.dhChildCount(StatusChain), 1);
}

void TestDHDataItem::swapChildren()
{
    TestItem parent(owner), a(owner), b(owner), c(owner);
    parent.dhAddChild(StatusChain, &a);
    parent.dhAddChild(StatusChain, &b);
    parent.dhAddChild(StatusChain, &c);
    // Swapping rows 0 and 2 of [a, b, c] leaves b in place and gives [c, b, a].
    parent.dhSwapChildren(StatusChain, 0, 2);
    QCOMPARE(parent.dhChildren(StatusChain), (QList<DHDataItem*>{&c, &b, &a}));
}

void TestDHDataItem::primaryAttachAndRefusal()
{
    TestItem item(owner);
    // Argument 1 of sigExtensionPriAdded carries the extension, which is what the spy checks
    // below.
    QSignalSpy added(&item, &DHDataItem::sigExtensionPriAdded);
    QPointer<TestExtension> first = new TestExtension(descriptorOf(DevicePrimary, QStringLiteral("A")));
    QPointer<TestExtension> second = new TestExtension(descriptorOf(DevicePrimary, QStringLiteral("B")));

    // The first primary is kept, reparented to the item and announced once.
    item.extensionSetPri(first);
    QCOMPARE(item.extensionGetPri(), first.data());
    QCOMPARE(first->parent(), &item);
    QCOMPARE(added.count(), 1);
    QCOMPARE(added.at(0).at(1).value<DHExtension*>(), static_cast<DHExtension*>(first.data()));

    // While a live primary exists, another is refused: no signal and the first stays. The refused
    // one is still reparented to the item and scheduled for deletion.
    item.extensionSetPri(second);
    QCOMPARE(added.count(), 1);
    QCOMPARE(item.extensionGetPri(), first.data());
    QCOMPARE(second->parent(), &item);
    QTRY_VERIFY(second.isNull()); // deleted later, not leaked
    QVERIFY(!first.isNull());
}

void TestDHDataItem::primaryBlockedIsDiscarded()
{
    TestItem item(owner);
    // extensionsBlocked is a TestItem field; while it is true, every primary offered is discarded.
    item.extensionsBlocked = true;
    QSignalSpy added(&item, &DHDataItem::sigExtensionPriAdded);
    QPointer<TestExtension> ext = new TestExtension(descriptorOf(DevicePrimary, QStringLiteral("A")));
    item.extensionSetPri(ext);
    QCOMPARE(item.extensionGetPri(), nullptr);
    QCOMPARE(added.count(), 0);
    QTRY_VERIFY(ext.isNull());
    item.extensionSetPri(nullptr); // ignored, no signal
    QCOMPARE(added.count(), 0);
}

void TestDHDataItem::primaryAcceptedAfterDestroyed()
{
    TestItem item(owner);
    auto* first = new TestExtension(descriptorOf(DevicePrimary, QStringLiteral("A")));
    item.extensionSetPri(first);
    // Deleting the primary directly must empty the slot, so the item has to notice destruction
    // rather than keep a dangling pointer.
    delete first;
    QCOMPARE(item.extensionGetPri(), nullptr);

    auto* second = new TestExtension(descriptorOf(DevicePrimary, QStringLiteral("B")));
    // The slot freed by the deletion accepts a new primary without a clear call first.
    item.extensionSetPri(second);
    QCOMPARE(item.extensionGetPri(), second);
}

void TestDHDataItem::nullPrimaryStillAnnounced()
{
    TestItem item(owner);
    QSignalSpy added(&item, &DHDataItem::sigExtensionPriAdded);
    // Unlike the blocked case, an unblocked item announces a null primary, with nullptr as the
    // extension argument.
    item.extensionSetPri(nullptr);
    QCOMPARE(added.count(), 1);
    QCOMPARE(added.at(0).at(1).value<DHExtension*>(), nullptr);
    QCOMPARE(item.extensionGetPri(), nullptr);
}

void TestDHDataItem::clearPrimary()
{
    TestItem item(owner);
    QSignalSpy removed(&item, &DHDataItem::sigExtensionRemoved);
    // Clearing an empty primary emits no removal signal.
    item.extensionClrPri();
    QCOMPARE(removed.count(), 0);

    QPointer<TestExtension> ext = new TestExtension(descriptorOf(DevicePrimary, QStringLiteral("A")));
    item.extensionSetPri(ext);
    // Clearing detaches the extension at once and emits one removal, but deletion waits for the
    // event loop.
    item.extensionClrPri();
    QCOMPARE(removed.count(), 1);
    QCOMPARE(item.extensionGetPri(), nullptr);
    QVERIFY(!ext.isNull()); // deferred
    QTRY_VERIFY(ext.isNull());
}

void TestDHDataItem::secondaryOnePerIdentifier()
{
    TestItem item(owner);
    QSignalSpy added(&item, &DHDataItem::sigExtensionSecAdded);
    const DHExtensionId descriptor = descriptorOf(DeviceSecondary, QStringLiteral("Sec"));
    DHExtensionId sameIdOtherVersion = descriptor;
    // Only the version differs, so identifier matching ignores version and the copy counts as a
    // duplicate.
    sameIdOtherVersion.version = QStringLiteral("2.0.0.1700");

    auto* first = new TestExtension(descriptor);
    QPointer<TestExtension> duplicate = new TestExtension(sameIdOtherVersion);
    QVERIFY(item.extensionAddSec(first));
    QVERIFY(!item.extensionAddSec(duplicate));
    // A null secondary is refused too; across the three calls only the first emits, so the count
    // stays at 1.
    QVERIFY(!item.extensionAddSec(nullptr));
    QCOMPARE(added.count(), 1);
    // An empty type list and an empty id string apply no filter.
    QCOMPARE(item.extensionGetSec({}, QString()), (QList<DHExtension*>{first}));
    QTRY_VERIFY(duplicate.isNull());

    // Once the first is gone, its identifier is free again.
    delete first;
    // A new extension with the exact same descriptor is accepted once the earlier one is
    // destroyed.
    auto* replacement = new TestExtension(descriptor);
    QVERIFY(item.extensionAddSec(replacement));
    QCOMPARE(item.extensionGetSec({}, QString()), (QList<DHExtension*>{replacement}));
}

void TestDHDataItem::secondaryBlockedIsDiscarded()
{
    TestItem item(owner);
    // Secondaries have their own block flag, separate from extensionsBlocked; a refusal returns
    // false and discards the extension.
    item.secExtensionsBlocked = true;
    QPointer<TestExtension> ext = new TestExtension(descriptorOf(DeviceSecondary, QStringLiteral("Sec")));
    QVERIFY(!item.extensionAddSec(ext));
    QVERIFY(item.extensionGetSec({}, QString()).isEmpty());
    QTRY_VERIFY(ext.isNull());
}

void TestDHDataItem::secondaryFilters()
{
    TestItem item(owner);
    auto* devSec = new TestExtension(descriptorOf(DeviceSecondary, QStringLiteral("D")));
    auto* accSec = new TestExtension(descriptorOf(AccessorySecondary, QStringLiteral("A")));
    auto* devSec2 = new TestExtension(descriptorOf(DeviceSecondary, QStringLiteral("E")));
    QVERIFY(item.extensionAddSec(devSec));
    QVERIFY(item.extensionAddSec(accSec));
    QVERIFY(item.extensionAddSec(devSec2));

    // Filtering by type keeps insertion order, so devSec comes before devSec2 even though accSec
    // was added between them.
    QCOMPARE(item.extensionGetSec({DeviceSecondary}, QString()), (QList<DHExtension*>{devSec, devSec2}));
    QCOMPARE(item.extensionGetSec({}, QString()), (QList<DHExtension*>{devSec, accSec, devSec2}));
    // The id filter takes the string the descriptor yields here, and the test compares it to the
    // extension's own.
    const QString accId = accSec->descriptor.extensionId(1);
    QCOMPARE(item.extensionGetSec({}, accId), (QList<DHExtension*>{accSec}));
    // The type and id filters must both match: accSec matches the id but not DeviceSecondary, so
    // nothing is returned.
    QVERIFY(item.extensionGetSec({DeviceSecondary}, accId).isEmpty());
}

void TestDHDataItem::clearSecondaries()
{
    TestItem item(owner);
    QList<QPointer<TestExtension>> extensions;
    for (const char* name : {"A", "B", "C"}) {
        auto* ext = new TestExtension(descriptorOf(DeviceSecondary, QString::fromLatin1(name)));
        QVERIFY(item.extensionAddSec(ext));
        extensions.append(ext);
    }
    delete extensions.at(1).data(); // a dead entry is dropped with its own signal
    QSignalSpy removed(&item, &DHDataItem::sigExtensionRemoved);
    item.extensionClrSec();
    // Two removals are for the live extensions and one for the dead entry; the live ones are
    // deleted only after the event loop runs.
    QCOMPARE(removed.count(), 3);
    QVERIFY(item.extensionGetSec({}, QString()).isEmpty());
    QTRY_VERIFY(extensions.at(0).isNull() && extensions.at(2).isNull());
}

void TestDHDataItem::extensionsGoWithTheItem()
{
    // The item is on the heap so it can be deleted in the middle of the test.
    auto* item = new TestItem(owner);
    QCOMPARE(item->parent(), owner);
    QPointer<TestExtension> primary = new TestExtension(descriptorOf(DevicePrimary, QStringLiteral("P")));
    QPointer<TestExtension> secondary = new TestExtension(descriptorOf(DeviceSecondary, QStringLiteral("S")));
    item->extensionSetPri(primary);
    item->extensionAddSec(secondary);
    delete item;
    // Deleting the item destroys its extensions at once, with no event-loop turn, unlike clearing.
    QVERIFY(primary.isNull());
    QVERIFY(secondary.isNull());
}

void TestDHDataItem::defaultIconsAndChanges()
{
    TestItem item(owner);
    // Default icons already have their nominal sizes before setIcons is called.
    QCOMPARE(item.getIconH16().size(), QSize(16, 16));
    QCOMPARE(item.getIconH32().size(), QSize(32, 32));

    QSignalSpy iconChanged(&item, &DHDataItem::sigIconChanged);
    QPixmap red(16, 16);
    red.fill(Qt::red);
    QPixmap blue(32, 32);
    blue.fill(Qt::blue);
    // A listener may read the item: the lock is released before the signal.
    QSize seenInSignal;
    connect(&item, &DHDataItem::sigIconChanged, this, [&] { seenInSignal = item.getIconH32().size(); });
    item.setIcons(red, blue);
    // Setting both icons yields two sigIconChanged signals.
    QCOMPARE(iconChanged.count(), 2);
    QCOMPARE(item.getIconH16().toImage().pixelColor(0, 0), QColor(Qt::red));
    QCOMPARE(item.getIconH32().toImage().pixelColor(0, 0), QColor(Qt::blue));
    // The lambda read the new 32-pixel icon from inside the signal, which shows the value was
    // already stored when it ran.
    QCOMPARE(seenInSignal, QSize(32, 32));
}

void TestDHDataItem::currentStatusChainAsksNobody()
{
    TestItem root(owner), device(owner);
    root.dhAddChild(StatusChain, &device);
    root.dhAddChild(SelectorChain, &device);
    auto* ext = new TestExtension(descriptorOf(DevicePrimary, QStringLiteral("Dev")));
    device.extensionSetPri(ext);

    DHDataItem::ExtCurrentFlags flags;
    // On the status chain no extension is asked and the flags stay zero.
    device.dhItemCurrent(StatusChain, &device, flags);
    QCOMPARE(ext->currentCalls, 0);
    QCOMPARE(int(flags), 0);
}

void TestDHDataItem::currentClimbsUntilHandled()
{
    TestItem root(owner), mainItem(owner), port(owner), device(owner);
    root.dhAddChild(SelectorChain, &mainItem);
    mainItem.dhAddChild(SelectorChain, &port);
    port.dhAddChild(SelectorChain, &device);

    auto* deviceExt = new TestExtension(descriptorOf(DevicePrimary, QStringLiteral("Dev")));
    auto* portExt = new TestExtension(descriptorOf(ControllerPrimary, QStringLiteral("Port")));
    auto* mainExt = new TestExtension(descriptorOf(MultiPrimary, QStringLiteral("Main")));
    device.extensionSetPri(deviceExt);
    port.extensionSetPri(portExt);
    mainItem.extensionSetPri(mainExt);

    // The device's extension shows its view without handling: the port's handles it.
    deviceExt->flagsToSet = DHDataItem::MainControlShown;
    portExt->flagsToSet = DHDataItem::CurrentHandled;
    DHDataItem::ExtCurrentFlags flags;
    // Trace: the device extension sets MainControlShown without CurrentHandled, so the call climbs
    // to port. The port extension sets CurrentHandled, so mainItem is never asked. The source
    // stays the device, and the chain is passed through unchanged.
    device.dhItemCurrent(SelectorChain, &device, flags);
    QCOMPARE(deviceExt->currentCalls, 1);
    QCOMPARE(portExt->currentCalls, 1);
    QCOMPARE(mainExt->currentCalls, 0);
    QCOMPARE(portExt->lastSource, &device);
    QCOMPARE(portExt->lastChain, SelectorChain);
    // Flags collect across the climb, ORing the device's and the port's bits.
    QCOMPARE(flags, DHDataItem::ExtCurrentFlags(DHDataItem::MainControlShown | DHDataItem::CurrentHandled));

    // Handled at the device: nobody above is asked.
    deviceExt->flagsToSet = DHDataItem::CurrentHandled | DHDataItem::MainControlShown;
    // Flags are reset by hand because dhItemCurrent only adds bits to what it is given.
    flags = {};
    device.dhItemCurrent(SelectorChain, &device, flags);
    QCOMPARE(deviceExt->currentCalls, 2);
    QCOMPARE(portExt->currentCalls, 1);
}

void TestDHDataItem::currentSkipsDestroyedPrimary()
{
    TestItem root(owner), port(owner), device(owner);
    root.dhAddChild(SelectorChain, &port);
    port.dhAddChild(SelectorChain, &device);
    auto* deviceExt = new TestExtension(descriptorOf(DevicePrimary, QStringLiteral("Dev")));
    auto* portExt = new TestExtension(descriptorOf(ControllerPrimary, QStringLiteral("Port")));
    device.extensionSetPri(deviceExt);
    port.extensionSetPri(portExt);
    // With the device primary destroyed, the climb skips the device and goes straight to port,
    // still naming the device as source.
    delete deviceExt;

    DHDataItem::ExtCurrentFlags flags;
    device.dhItemCurrent(SelectorChain, &device, flags);
    QCOMPARE(portExt->currentCalls, 1);
    QCOMPARE(portExt->lastSource, &device);
}

// QTEST_MAIN generates main with the application object that pixmaps and the event-loop waits in
// QTRY_VERIFY need.
QTEST_MAIN(TestDHDataItem)
#include "tst_dhdataitem.moc"
