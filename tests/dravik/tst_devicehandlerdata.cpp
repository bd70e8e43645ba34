/*
 * Drives DeviceHandlerData, the tree with a selector chain and a status chain, through Qt Test and
 * checks it from outside. Each test builds ports, devices and main items with the create, move and
 * remove calls, then compares either the resulting parent and child lists or a text log of the
 * model signals. init gives every test a fresh tree bound to its own KVHandler, and cleanup
 * deletes the tree before the handler. record must be called after any setup whose signals should
 * stay out of the log, because it connects only from that moment on. nameOf turns items into short
 * labels such as selRoot, P1, P1:5 or main0, so the logs read like scripts; the last test instead
 * lets a simulated bus drive a separate tree through the handler's signals.
 */
#include "testextension.h"

#include "controllerdata.h"
#include "devicedata.h"
#include "devicehandlerdata.h"
#include "dhextsynchronizer.h"
#include "maindata.h"

#include <controllerfixture.h>
#include <kvcontroller.h>
#include <kvdevice.h>
#include <kvhandler.h>
#include <maincontrolpanel.h>
#include <simbus.h>
#include <simdevice.h>

#include <QFrame>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

// The device tree: the model signals of every change in their exact order, bus-address order of
// devices, moves and their refusals, removals that leave nothing behind, clearing, the
// synchroniser registry and the current row.
class TestDeviceHandlerData : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init before and cleanup after every test function, and again for each data row
    // of a data-driven test.
    void init();
    void cleanup();

    void scriptedSignalSequence();
    void devicesInAddressOrder();
    // Each _data function fills a table of rows; Qt Test runs the matching test once per row, and
    // QFETCH reads that row's columns.
    void insertPosition_data();
    void insertPosition();
    void moveDeviceRefusals_data();
    void moveDeviceRefusals();
    void moveDeviceKeepsStatusChain();
    void moveController();
    void removeControllerLeavesNothing();
    void removeDeviceTakesItsSubtree();
    void clearAll();
    void removeMainReturnsPorts();
    void queries();
    void relaysItemSignals();
    void synchronizers();
    void currentRowOnceAndRelayed();
    void currentRowHidesUnusedControlAreas_data();
    void currentRowHidesUnusedControlAreas();
    void endToEndWithSimulator();

private:
    // Records the tree's model-facing signals as text, naming items by what they stand for.
    void record();
    // Identity is checked first (the two roots), then the class via qobject_cast. A main item is
    // numbered by its index in the tree's main list, so its label shifts when an earlier main item
    // goes, and one the list no longer holds prints as main-1.
    QString nameOf(DHDataItem* item) const;

    // Owned here and handed to the tree as a plain pointer; cleanup deletes the tree first, so the
    // tree never outlives it.
    std::unique_ptr<KVHandler> kvHandler;
    // Created in init and deleted in cleanup, once per test or data row.
    DeviceHandlerData* tree = nullptr;
    // One text line per recorded signal, in emission order; init empties it so each test starts
    // from nothing.
    QStringList log;
};

void TestDeviceHandlerData::init()
{
    kvHandler.reset(new KVHandler);
    // Only the handler is supplied; the other arguments are null, and the test that needs a
    // control panel assigns tree->controlPanel itself.
    tree = new DeviceHandlerData(nullptr, kvHandler.get(), nullptr, nullptr);
    log.clear();
}

void TestDeviceHandlerData::cleanup()
{
    // The tree goes before the handler it was constructed with.
    delete tree;
    tree = nullptr;
    kvHandler.reset();
}

QString TestDeviceHandlerData::nameOf(DHDataItem* item) const
{
    if (!item)
        return QStringLiteral("null");
    if (item == tree->rootItem(SelectorChain))
        return QStringLiteral("selRoot");
    if (item == tree->rootItem(StatusChain))
        return QStringLiteral("staRoot");
    // A port is tried before device and main casts; qobject_cast yields null for any other class,
    // so the first match decides the label.
    if (auto* port = qobject_cast<ControllerData*>(item))
        return port->controllerPipeName();
    // Devices read as pipe:address; the item created with ("P1", 5, …) prints as P1:5, since
    // deviceId is the bus address.
    if (auto* device = qobject_cast<DeviceData*>(item))
        return QStringLiteral("%1:%2").arg(device->devicePipeName()).arg(device->deviceId());
    if (auto* main = qobject_cast<MainData*>(item))
        return QStringLiteral("main%1").arg(tree->dataGetAllMainData().indexOf(main));
    return QStringLiteral("?");
}

void TestDeviceHandlerData::record()
{
    // Each connect below takes this as context, and the tree is deleted in cleanup, so connections
    // made in one test never log into the next.
    auto add = [this](const QString& line) { log << line; };
    // rows builds one slot per signal name. The returned lambda formats the begin-rows arguments
    // as "What parent first-last", so inserting row 0 under the status root logs "StaBeginInsert
    // staRoot 0-0". what points to a string literal, which lives for the whole program, so the
    // inner lambda may keep it.
    auto rows = [this, add](const char* what) {
        return [this, add, what](DHDataItem* parent, int first, int last) {
            add(QStringLiteral("%1 %2 %3-%4").arg(QLatin1String(what), nameOf(parent)).arg(first).arg(last));
        };
    };
    connect(tree, &DeviceHandlerData::sigBeginResetModel, this, [add] { add("BeginReset"); });
    connect(tree, &DeviceHandlerData::sigEndResetModel, this, [add] { add("EndReset"); });
    connect(tree, &DeviceHandlerData::sigSelModelBeginInsertRows, this, rows("SelBeginInsert"));
    connect(tree, &DeviceHandlerData::sigSelModelEndInsertRows, this, [add] { add("SelEndInsert"); });
    connect(tree, &DeviceHandlerData::sigStaModelBeginInsertRows, this, rows("StaBeginInsert"));
    connect(tree, &DeviceHandlerData::sigStaModelEndInsertRows, this, [add] { add("StaEndInsert"); });
    connect(tree, &DeviceHandlerData::sigSelModelBeginRemoveRows, this, rows("SelBeginRemove"));
    connect(tree, &DeviceHandlerData::sigSelModelEndRemoveRows, this, [add] { add("SelEndRemove"); });
    connect(tree, &DeviceHandlerData::sigStaModelBeginRemoveRows, this, rows("StaBeginRemove"));
    connect(tree, &DeviceHandlerData::sigStaModelEndRemoveRows, this, [add] { add("StaEndRemove"); });
    // Move signals are logged by name only. None of the expected logs contain a Move line, because
    // the tree reports moves as remove/insert pairs, so any begin-move emission would break those
    // comparisons.
    connect(tree, &DeviceHandlerData::sigSelModelBeginMoveRows, this, [add] { add("SelBeginMove"); });
    connect(tree, &DeviceHandlerData::sigStaModelBeginMoveRows, this, [add] { add("StaBeginMove"); });
    connect(tree, &DeviceHandlerData::sigExpandNode, this,
            [this, add](DHDataItem* item) { add(QStringLiteral("Expand ") + nameOf(item)); });
    connect(tree, &DeviceHandlerData::sigExtensionRemoved, this,
            [this, add](DHDataItem* item) { add(QStringLiteral("ExtRemoved ") + nameOf(item)); });
}

void TestDeviceHandlerData::scriptedSignalSequence()
{
    // Recording starts on the empty tree, so the first logged line comes from the port that the
    // first device creates.
    record();

    DeviceData* d5 = tree->createDeviceData("P1", 5, 0x61);
    DeviceData* d2 = tree->createDeviceData("P1", 2, 0x62);
    // The type argument does not produce a new item: an existing pipe and address pair comes back
    // as is, whatever type is passed.
    QCOMPARE(tree->createDeviceData("P1", 2, 0x99), d2);
    tree->moveDeviceData("P1", d5, d2);
    tree->moveDeviceData("P1", d5, d2); // already there: nothing
    MainData* main = tree->createMainData();
    tree->moveControllerData("P1", main);
    // d5 now sits under d2 in the selector chain, so removing d2 must take d5 along, while in the
    // status chain both are still siblings under P1.
    tree->removeDeviceData("P1", d2);
    tree->createDeviceData("P2", 1, 0x61);
    // P1 is empty by now but still sits under main0 in the selector chain and under the status
    // root.
    tree->removeControllerData("P1");
    tree->dataClearAll();

    const QStringList expected = {
        // createDeviceData P1:5 creates the port first
        "SelBeginInsert selRoot 0-0", "SelEndInsert",
        "StaBeginInsert staRoot 0-0", "StaEndInsert",
        "Expand P1",
        "SelBeginInsert P1 0-0", "SelEndInsert",
        "StaBeginInsert P1 0-0", "StaEndInsert",
        "Expand P1:5",
        // P1:2 goes in front of 5 in both chains; the second 2 returns it silently
        "SelBeginInsert P1 0-0", "SelEndInsert",
        "StaBeginInsert P1 0-0", "StaEndInsert",
        "Expand P1:2",
        // move 5 under 2: selector chain only, a removal and an insertion
        "SelBeginRemove P1 1-1", "SelEndRemove",
        "SelBeginInsert P1:2 0-0", "SelEndInsert",
        "Expand P1:5",
        // main item: appended to the selector root, then the whole selector chain expands
        "SelBeginInsert selRoot 1-1", "SelEndInsert",
        "Expand selRoot", "Expand P1", "Expand P1:2", "Expand P1:5", "Expand main0",
        "Expand main0",
        // port under the main item
        "SelBeginRemove selRoot 0-0", "SelEndRemove",
        "SelBeginInsert main0 0-0", "SelEndInsert",
        "Expand P1", "Expand P1:2", "Expand P1:5",
        // removing 2 takes 5 (below it) first; selector before status each time
        "SelBeginRemove P1:2 0-0", "SelEndRemove",
        "StaBeginRemove P1 1-1", "StaEndRemove",
        "SelBeginRemove P1 0-0", "SelEndRemove",
        "StaBeginRemove P1 0-0", "StaEndRemove",
        // second port with one device
        "SelBeginInsert selRoot 1-1", "SelEndInsert",
        "StaBeginInsert staRoot 1-1", "StaEndInsert",
        "Expand P2",
        "SelBeginInsert P2 0-0", "SelEndInsert",
        "StaBeginInsert P2 0-0", "StaEndInsert",
        "Expand P2:1",
        // removing the emptied port P1: out of the main item, then out of the status root
        "SelBeginRemove main0 0-0", "SelEndRemove",
        "StaBeginRemove staRoot 0-0", "StaEndRemove",
        // clearing: one reset bracket and nothing else
        "BeginReset", "EndReset",
    };
    // On a mismatch, both lists are printed side by side with their index so the first diverging
    // line is easy to find; value(i) yields an empty string past the end of the shorter list.
    if (log != expected) {
        for (int i = 0; i < qMax(log.size(), expected.size()); ++i)
            qDebug().noquote() << i << log.value(i) << "|" << expected.value(i);
    }
    QCOMPARE(log, expected);
}

void TestDeviceHandlerData::devicesInAddressOrder()
{
    DeviceData* d5 = tree->createDeviceData("P1", 5, 0x61);
    DeviceData* d2 = tree->createDeviceData("P1", 2, 0x61);
    DeviceData* d9 = tree->createDeviceData("P1", 9, 0x61);
    // Recording begins after the three creations, so only the repeated create of address 2 is
    // checked for silence.
    record();
    QCOMPARE(tree->createDeviceData("P1", 2, 0x62), d2);
    QVERIFY(log.isEmpty());

    ControllerData* port = tree->dataGetControllerData("P1");
    const QList<DHDataItem*> order = {d2, d5, d9};
    // Both chains order children by address (2, 5, 9) although they were created as 5, 2, 9.
    QCOMPARE(port->dhChildren(SelectorChain), order);
    QCOMPARE(port->dhChildren(StatusChain), order);
    // The port's list keeps creation order.
    QCOMPARE(tree->dataGetAllDeviceData("P1"), (QList<DeviceData*>{d5, d2, d9}));
}

void TestDeviceHandlerData::insertPosition_data()
{
    QTest::addColumn<QList<int>>("addresses");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("row");
    // An equal address goes in front of the existing one: with 1, 3, 4 and address 3 the expected
    // row is 1, before the present 3, not 2.
    QTest::newRow("in front of an equal address") << QList<int>{1, 3, 4} << 3 << 1;
    QTest::newRow("after all") << QList<int>{1, 3, 4} << 7 << 3;
    QTest::newRow("in front of all") << QList<int>{1, 3, 4} << 0 << 0;
    // With no devices, the port comes only from createControllerData below and the expected row is
    // 0.
    QTest::newRow("no children") << QList<int>{} << 5 << 0;
}

void TestDeviceHandlerData::insertPosition()
{
    QFETCH(QList<int>, addresses);
    QFETCH(int, address);
    QFETCH(int, row);
    for (int a : addresses)
        tree->createDeviceData("P1", quint8(a), 0x61);
    // Called after the devices, so it yields the port they created, or a new empty port in the
    // no-children row.
    ControllerData* port = tree->createControllerData("P1");
    // getDeviceInsertPos is static and works from the port's children in the given chain. Both
    // chains must agree here, because every device sits directly under the port in each.
    QCOMPARE(DeviceHandlerData::getDeviceInsertPos(SelectorChain, port, quint8(address)), row);
    QCOMPARE(DeviceHandlerData::getDeviceInsertPos(StatusChain, port, quint8(address)), row);
}

void TestDeviceHandlerData::moveDeviceRefusals_data()
{
    QTest::addColumn<QString>("case_");
    QTest::newRow("unknown pipe") << "unknownPipe";
    QTest::newRow("item of another port") << "foreignItem";
    QTest::newRow("parent of another port") << "foreignParent";
    QTest::newRow("parent is the item") << "self";
    QTest::newRow("parent is the item's child") << "child";
    QTest::newRow("parent is the item's grandchild") << "grandchild";
    QTest::newRow("parent already") << "same";
    QTest::newRow("removed parent") << "removedParent";
}

void TestDeviceHandlerData::moveDeviceRefusals()
{
    QFETCH(QString, case_);
    DeviceData* d1 = tree->createDeviceData("P1", 1, 0x61);
    DeviceData* d2 = tree->createDeviceData("P1", 2, 0x61);
    DeviceData* d3 = tree->createDeviceData("P1", 3, 0x61);
    DeviceData* d4 = tree->createDeviceData("P1", 4, 0x61);
    DeviceData* other = tree->createDeviceData("P2", 1, 0x61);
    tree->moveDeviceData("P1", d2, d1);
    // d2 under d1 and d3 under d2 in the selector chain; d4 stays directly under the port.
    tree->moveDeviceData("P1", d3, d2); // chain 1 > 2 > 3

    // For each item, its selector parent with its own label, then its status parent, so any change
    // of placement in either chain alters the list.
    auto snapshot = [&] {
        QStringList shape;
        for (DHDataItem* item : QList<DHDataItem*>{d1, d2, d3, d4, other})
            shape << nameOf(item->dhParent(SelectorChain)) + ">" + nameOf(item) << nameOf(item->dhParent(StatusChain));
        return shape;
    };

    // d4 is removed before the snapshot and the recording, so that the move below names a parent
    // the tree no longer holds.
    if (case_ == "removedParent")
        tree->removeDeviceData("P1", d4);
    const QStringList before = snapshot();
    record();

    // Every case names an unknown pipe, mixes items of two ports, would make a cycle (d1 under
    // itself, its child or its grandchild), or repeats the current placement of d3 under d2. Each
    // must leave both signals and shape unchanged.
    if (case_ == "unknownPipe")
        tree->moveDeviceData("P9", d2, nullptr);
    else if (case_ == "foreignItem")
        tree->moveDeviceData("P1", other, d1);
    else if (case_ == "foreignParent")
        tree->moveDeviceData("P1", d1, other);
    else if (case_ == "self")
        tree->moveDeviceData("P1", d1, d1);
    else if (case_ == "child")
        tree->moveDeviceData("P1", d1, d2);
    else if (case_ == "grandchild")
        tree->moveDeviceData("P1", d1, d3);
    else if (case_ == "same")
        tree->moveDeviceData("P1", d3, d2);
    else if (case_ == "removedParent")
        tree->moveDeviceData("P1", d1, d4);

    // Nothing may be emitted, not even a begin signal without its end.
    QCOMPARE(log, QStringList());
    QCOMPARE(snapshot(), before);

    // Removing the port still ends and leaves no item behind.
    tree->removeControllerData("P1");
    QVERIFY(tree->dataGetAllDeviceData("P1").isEmpty());
    QVERIFY(!tree->existsDeviceData(d1));
    QVERIFY(!tree->existsDeviceData(d3));
}

void TestDeviceHandlerData::moveDeviceKeepsStatusChain()
{
    DeviceData* d1 = tree->createDeviceData("P1", 1, 0x61);
    DeviceData* d7 = tree->createDeviceData("P1", 7, 0x61);
    DeviceData* d3 = tree->createDeviceData("P1", 3, 0x61);
    ControllerData* port = tree->dataGetControllerData("P1");

    tree->moveDeviceData("P1", d7, d1);
    // d3 is moved second but ends in front of d7, because children under a device are kept in
    // address order too.
    tree->moveDeviceData("P1", d3, d1);
    // Under d1 in address order; the status chain still has all three under the port.
    QCOMPARE(d1->dhChildren(SelectorChain), (QList<DHDataItem*>{d3, d7}));
    QCOMPARE(port->dhChildren(StatusChain), (QList<DHDataItem*>{d1, d3, d7}));
    // Given an item, dataGetAllDeviceData returns only its direct device children in the selector
    // chain: the port has just d1, and d1 has d3 and d7.
    QCOMPARE(tree->dataGetAllDeviceData(port), (QList<DeviceData*>{d1}));
    QCOMPARE(tree->dataGetAllDeviceData(d1), (QList<DeviceData*>{d3, d7}));

    // Back under the port at its address position.
    record();
    // A null parent moves d3 back under the port, where address order puts it at row 1 after d1.
    // Only selector signals appear; the status chain is untouched.
    tree->moveDeviceData("P1", d3, nullptr);
    QCOMPARE(port->dhChildren(SelectorChain), (QList<DHDataItem*>{d1, d3}));
    QCOMPARE(log, (QStringList{"SelBeginRemove P1:1 0-0", "SelEndRemove", "SelBeginInsert P1 1-1", "SelEndInsert",
                               "Expand P1:3"}));
}

void TestDeviceHandlerData::moveController()
{
    tree->createControllerData("P1");
    MainData* main = tree->createMainData();
    ControllerData* port = tree->dataGetControllerData("P1");

    tree->moveControllerData("P1", main);
    // Moving a port changes only its selector parent; in the status chain it stays under the
    // status root.
    QCOMPARE(port->dhParent(SelectorChain), main);
    QCOMPARE(port->dhParent(StatusChain), tree->rootItem(StatusChain));
    QCOMPARE(tree->dataGetAllMainControllerData(main), (QList<ControllerData*>{port}));
    // With P1 under the main item, no port is left directly under the selector root.
    QVERIFY(tree->dataGetAllTopControllerData().isEmpty());

    // A main item the tree does not hold, and an unknown pipe: nothing.
    auto stray = std::make_unique<MainData>(tree);
    record();
    tree->moveControllerData("P1", stray.get());
    tree->moveControllerData("P9", nullptr);
    // P1 already sits under main, so this call is silent as well.
    tree->moveControllerData("P1", main);
    QVERIFY(log.isEmpty());

    // A null main moves the port back under the selector root, appended at row 1 after main0,
    // which took row 0 when P1 left.
    tree->moveControllerData("P1", nullptr);
    QCOMPARE(port->dhParent(SelectorChain), tree->rootItem(SelectorChain));
    QCOMPARE(log, (QStringList{"SelBeginRemove main0 0-0", "SelEndRemove", "SelBeginInsert selRoot 1-1",
                               "SelEndInsert", "Expand P1"}));
}

void TestDeviceHandlerData::removeControllerLeavesNothing()
{
    DeviceData* d1 = tree->createDeviceData("P1", 1, 0x61);
    DeviceData* d2 = tree->createDeviceData("P1", 2, 0x61);
    DeviceData* d3 = tree->createDeviceData("P1", 3, 0x61);
    tree->moveDeviceData("P1", d2, d1);
    tree->moveDeviceData("P1", d3, d2);
    ControllerData* port = tree->dataGetControllerData("P1");
    auto* portExtension = new TestExtension(descriptorOf(10, "Port"));
    // The extension is handed to the port; the gone list below expects it to be destroyed together
    // with the port.
    port->extensionSetPri(portExtension);
    auto* deviceExtension = new TestExtension(descriptorOf(6, "Dev"));
    d1->extensionSetPri(deviceExtension);
    // A second port keeps both roots non-empty, so the checks can show that only P1 disappeared.
    tree->createDeviceData("P2", 1, 0x61);

    // A QPointer turns null once its object is destroyed, which also covers objects deleted later
    // from the event loop.
    QList<QPointer<QObject>> gone = {port, d1, d2, d3, portExtension, deviceExtension};
    record();
    tree->removeControllerData("P1");

    const QStringList expected = {
        "ExtRemoved P1",
        // d3 is the last of the list; everything below a device goes before it
        "SelBeginRemove P1:2 0-0", "SelEndRemove", "StaBeginRemove P1 2-2", "StaEndRemove",
        "SelBeginRemove P1:1 0-0", "SelEndRemove", "StaBeginRemove P1 1-1", "StaEndRemove",
        "ExtRemoved P1:1",
        "SelBeginRemove P1 0-0", "SelEndRemove", "StaBeginRemove P1 0-0", "StaEndRemove",
        "SelBeginRemove selRoot 0-0", "SelEndRemove", "StaBeginRemove staRoot 0-0", "StaEndRemove",
    };
    QCOMPARE(log, expected);

    QVERIFY(!tree->existsControllerData("P1"));
    QVERIFY(tree->dataGetAllDeviceData("P1").isEmpty());
    QCOMPARE(tree->dataGetAllDeviceData().size(), 1);
    QCOMPARE(tree->rootItem(SelectorChain)->dhChildCount(SelectorChain), 1);
    QCOMPARE(tree->rootItem(StatusChain)->dhChildCount(StatusChain), 1);
    // QTRY_VERIFY spins the event loop until the condition holds or it times out, so deferred
    // deletions get the chance to run.
    for (const QPointer<QObject>& object : gone)
        QTRY_VERIFY(object.isNull());
}

void TestDeviceHandlerData::removeDeviceTakesItsSubtree()
{
    DeviceData* d1 = tree->createDeviceData("P1", 1, 0x61);
    DeviceData* d2 = tree->createDeviceData("P1", 2, 0x61);
    DeviceData* d3 = tree->createDeviceData("P1", 3, 0x61);
    tree->moveDeviceData("P1", d2, d1);
    tree->moveDeviceData("P1", d3, d1);

    // d2 and d3 are d1's children in the selector chain but its siblings in the status chain; both
    // must still go from both chains.
    tree->removeDeviceData("P1", d1);
    QVERIFY(!tree->existsDeviceData(d1) && !tree->existsDeviceData(d2) && !tree->existsDeviceData(d3));
    QVERIFY(tree->dataGetAllDeviceData("P1").isEmpty());
    QCOMPARE(tree->dataGetControllerData("P1")->dhChildCount(SelectorChain), 0);
    QCOMPARE(tree->dataGetControllerData("P1")->dhChildCount(StatusChain), 0);

    // A device the tree does not hold (any more) changes nothing.
    record();
    // d1 is already gone and P9 does not exist; neither call may emit anything.
    tree->removeDeviceData("P1", d1);
    tree->removeDeviceData("P9", d1);
    QVERIFY(log.isEmpty());
}

void TestDeviceHandlerData::clearAll()
{
    MainData* m0 = tree->createMainData();
    tree->createMainData();
    // Three ports with two devices each; then P2 goes under m0 and one P3 device goes under the
    // other, so clearing meets each kind of nesting.
    for (const char* pipe : {"P1", "P2", "P3"}) {
        tree->createDeviceData(pipe, 1, 0x61);
        tree->createDeviceData(pipe, 4, 0x62);
    }
    tree->moveControllerData("P2", m0);
    // dataGetAllDeviceData keeps creation order, so d is the device at address 1 and the one moved
    // under it has address 4.
    DeviceData* d = tree->dataGetAllDeviceData("P3").first();
    tree->moveDeviceData("P3", tree->dataGetAllDeviceData("P3").last(), d);
    auto* sync = new DHExtSynchronizer;
    tree->extSynchronizerAdd(sync);
    // Both current items point into the tree, and clearing must reset them to null.
    tree->slotDeviceSelectorCurrentRowChanged(d);
    tree->slotDeviceStatusCurrentRowChanged(d);
    QList<QPointer<QObject>> items;
    for (DeviceData* item : tree->dataGetAllDeviceData())
        items << item;
    for (ControllerData* item : tree->dataGetAllControllerData())
        items << item;
    // m0 is tracked for destruction; the second main item is checked only through the empty main
    // list.
    items << m0 << sync;

    record();
    tree->dataClearAll();
    // Clearing is announced as a single model reset, with no per-row removes, even though ports,
    // devices, mains and a synchronizer all go.
    QCOMPARE(log, (QStringList{"BeginReset", "EndReset"}));
    for (tChains chain : {SelectorChain, StatusChain})
        QCOMPARE(tree->rootItem(chain)->dhChildCount(chain), 0);
    QVERIFY(tree->dataGetAllMainData().isEmpty());
    QVERIFY(tree->dataGetAllControllerData().isEmpty());
    QVERIFY(tree->dataGetAllDeviceData().isEmpty());
    QCOMPARE(tree->selectorCurrentItem(), nullptr);
    QCOMPARE(tree->statusCurrentItem(), nullptr);
    QVERIFY(!tree->extSynchronizerGet(QString()));
    for (const QPointer<QObject>& object : items)
        QTRY_VERIFY(object.isNull());
}

void TestDeviceHandlerData::removeMainReturnsPorts()
{
    MainData* main = tree->createMainData();
    for (const char* pipe : {"P1", "P2", "P3"}) {
        tree->createControllerData(pipe);
        tree->moveControllerData(pipe, main);
    }
    QCOMPARE(tree->dataGetAllTopControllerData().size(), 0);
    // Removing a main item returns its ports to the selector root instead of deleting them:
    // afterwards there are three top ports and three root children.
    tree->removeMainData(main);
    QCOMPARE(tree->dataGetAllTopControllerData().size(), 3);
    QVERIFY(!tree->existsMainData(main));
    QCOMPARE(tree->rootItem(SelectorChain)->dhChildCount(SelectorChain), 3);
}

void TestDeviceHandlerData::queries()
{
    tree->createDeviceData("P2", 3, 0x61);
    tree->createDeviceData("P1", 9, 0x61);
    tree->createDeviceData("P1", 1, 0x61);
    QStringList pipes;
    for (ControllerData* port : tree->dataGetAllControllerData())
        pipes << port->controllerPipeName();
    // Ports come back as P1, P2 although P2 was created first.
    QCOMPARE(pipes, (QStringList{"P1", "P2"}));
    QStringList devices;
    for (DeviceData* device : tree->dataGetAllDeviceData())
        devices << nameOf(device);
    // Devices keep creation order within a port: 9 before 1.
    QCOMPARE(devices, (QStringList{"P1:9", "P1:1", "P2:3"}));
    QVERIFY(tree->existsControllerData("P2"));
    // existsControllerData accepts either a pipe name or a port item.
    QVERIFY(tree->existsControllerData(tree->dataGetControllerData("P2")));
    QVERIFY(!tree->existsControllerData("P3"));
    QVERIFY(!tree->dataGetControllerData("P3"));
    QVERIFY(tree->dataGetAllDeviceData("P3").isEmpty());
}

void TestDeviceHandlerData::relaysItemSignals()
{
    DeviceData* device = tree->createDeviceData("P1", 1, 0x61);
    QSignalSpy data(tree, &DeviceHandlerData::sigDataChanged);
    QSignalSpy added(tree, &DeviceHandlerData::sigExtensionPriAdded);
    QSignalSpy upload(tree, &DeviceHandlerData::sigUploadRequested);
    // The item's signals are emitted by hand to show the tree relays them; the second argument
    // arrives unchanged, so 42 is read back from the spy.
    emit device->sigDataChanged(device, 42);
    // Setting a primary extension on the device is relayed as sigExtensionPriAdded.
    device->extensionSetPri(new TestExtension(descriptorOf(6, "Dev")));
    // An upload request with a null source and default firmware details is still relayed once.
    emit device->sigUploadRequested(nullptr, tFirmwareDetails());
    QCOMPARE(data.size(), 1);
    QCOMPARE(data.at(0).at(1).toInt(), 42);
    QCOMPARE(added.size(), 1);
    QCOMPARE(upload.size(), 1);
}

void TestDeviceHandlerData::synchronizers()
{
    auto* first = new DHExtSynchronizer;
    first->name = "ABC";
    auto* second = new DHExtSynchronizer;
    second->name = "ABC";
    // A null synchronizer is ignored. Of two with the same name, the lookup returns the one added
    // first.
    tree->extSynchronizerAdd(nullptr);
    tree->extSynchronizerAdd(first);
    tree->extSynchronizerAdd(second);
    // Adding reparents the synchronizer to the tree; the QTRY below then expects removal to
    // destroy it.
    QCOMPARE(first->parent(), tree);
    QCOMPARE(tree->extSynchronizerGet("ABC"), first);
    QCOMPARE(tree->extSynchronizerGet("XYZ"), nullptr);

    QPointer<DHExtSynchronizer> a(first), b(second);
    // Both are removed and destroyed, including the second one, which the name lookup never
    // returned.
    tree->extSynchronizerRemoveAll();
    QCOMPARE(tree->extSynchronizerGet("ABC"), nullptr);
    QTRY_VERIFY(a.isNull() && b.isNull());
}

void TestDeviceHandlerData::currentRowOnceAndRelayed()
{
    DeviceData* device = tree->createDeviceData("P1", 1, 0x61);
    auto* extension = new TestExtension(descriptorOf(6, "Dev"));
    extension->flagsToSet = DHDataItem::CurrentHandled;
    device->extensionSetPri(extension);
    QSignalSpy selector(tree, &DeviceHandlerData::sigSetSelectorCurrentRowItem);
    QSignalSpy status(tree, &DeviceHandlerData::sigSetStatusCurrentRowItem);

    tree->slotDeviceSelectorCurrentRowChanged(device);
    // Selecting the same item twice calls the extension, and emits sigSetSelectorCurrentRowItem,
    // only once.
    tree->slotDeviceSelectorCurrentRowChanged(device);
    QCOMPARE(extension->currentCalls, 1);
    QCOMPARE(selector.size(), 1);
    QCOMPARE(selector.at(0).at(0).value<DHDataItem*>(), device);

    // The status chain asks no extension but keeps its own current item.
    tree->slotDeviceStatusCurrentRowChanged(device);
    QCOMPARE(extension->currentCalls, 1);
    QCOMPARE(status.size(), 1);

    // A null item is stored but announced nowhere.
    tree->slotDeviceSelectorCurrentRowChanged(nullptr);
    QCOMPARE(selector.size(), 1);
    QCOMPARE(tree->selectorCurrentItem(), nullptr);

    // A removed item is no longer the current one.
    tree->slotDeviceSelectorCurrentRowChanged(device);
    // Removing the device clears both current items: the selector one set just above and the
    // status one set earlier.
    tree->removeDeviceData("P1", device);
    QCOMPARE(tree->selectorCurrentItem(), nullptr);
    QCOMPARE(tree->statusCurrentItem(), nullptr);
}

void TestDeviceHandlerData::currentRowHidesUnusedControlAreas_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<bool>("mainVisible");
    QTest::addColumn<bool>("childVisible");
    // Each row gives the flags the port's extension reports, and whether the panel's upper and
    // lower frames are expected to be visible afterwards.
    QTest::newRow("nobody shows anything") << 0 << false << false;
    QTest::newRow("main shown") << int(DHDataItem::MainControlShown) << true << false;
    QTest::newRow("child shown") << int(DHDataItem::ChildControlShown) << false << true;
    // CurrentHandled leaves both frames as they were, still visible.
    QTest::newRow("handled: nothing hidden")
        << int(DHDataItem::CurrentHandled) << true << true;
}

void TestDeviceHandlerData::currentRowHidesUnusedControlAreas()
{
    QFETCH(int, flags);
    QFETCH(bool, mainVisible);
    QFETCH(bool, childVisible);

    // The panel is shown and both areas are filled first, so every row starts with both frames
    // visible, and any hidden frame was hidden by the tree.
    MainControlPanel panel;
    QWidget mainView, childView;
    panel.show();
    panel.showMainControl(&mainView, true);
    panel.showChildControl(&childView, true);
    QVERIFY(panel.upperFrame()->isVisible() && panel.lowerFrame()->isVisible());
    // Set directly for this test only and reset to null at its end, since the panel lives on this
    // function's stack.
    tree->controlPanel = &panel;

    DeviceData* device = tree->createDeviceData("P1", 1, 0x61);
    auto* extension = new TestExtension(descriptorOf(10, "Port"));
    extension->flagsToSet = DHDataItem::ExtCurrentFlags(flags);
    // The extension goes on the port, not the device: selecting the device asks its port's
    // extension, with the device passed as source.
    tree->dataGetControllerData("P1")->extensionSetPri(extension);

    tree->slotDeviceSelectorCurrentRowChanged(device);
    QCOMPARE(extension->currentCalls, 1);
    QCOMPARE(extension->lastSource, device);
    QCOMPARE(panel.upperFrame()->isVisible(), mainVisible);
    QCOMPARE(panel.lowerFrame()->isVisible(), childVisible);
    tree->controlPanel = nullptr;
}

// A port opened to the simulator: the tree follows the facade's notices the way the device
// handler drives it, the device items attach to the bus devices and mirror them, and closing
// the port removes everything again.
void TestDeviceHandlerData::endToEndWithSimulator()
{
    ControllerFixture fx;
    KVHandler* handler = fx.handler();
    handler->SetAdvancedSettingsEnabled(true);
    handler->SetSpecificScanRangeStatus(true);
    // Scanning is limited to addresses 1 to 3, which covers both simulated devices at 3 and 1.
    handler->SetSpecificScanRange(1, 3);
    fx.bus()->addDevice(3, 0x0061)->addStandardRegisters();
    fx.bus()->addDevice(1, 0x0071)->addStandardRegisters();
    // Returns the new port's pipe name, checked non-empty before anything is opened.
    const QString port = fx.addTcpPort(30);
    QVERIFY(!port.isEmpty());

    // A separate tree on the fixture's handler; the member tree from init plays no part here.
    DeviceHandlerData simTree(nullptr, handler, nullptr, nullptr);
    // The three connections act for the device handler: opening creates the port, each scan hit
    // creates a device from its address and type, and closing removes the port.
    connect(handler, &KVHandler::sigControllerOpened, &simTree,
            [&simTree](const QString& pipe) { simTree.createControllerData(pipe); });
    connect(handler, &KVHandler::sigControllerBusScanDeviceFound, &simTree,
            [&simTree](const QString& pipe, quint8 address, quint16 type) { simTree.createDeviceData(pipe, address, type); });
    connect(handler, &KVHandler::sigControllerClosed, &simTree,
            [&simTree](const QString& pipe) { simTree.removeControllerData(pipe); });
    QSignalSpy inserted(&simTree, &DeviceHandlerData::sigStaModelBeginInsertRows);

    fx.openAll({port});
    // Devices arrive as the scan finds them, so the test waits until both are present.
    QTRY_COMPARE(simTree.dataGetAllDeviceData(port).size(), 2);
    ControllerData* portItem = simTree.dataGetControllerData(port);
    QVERIFY(portItem);
    // The port item is tied to the handler's controller for this pipe.
    QCOMPARE(portItem->controllerKVController(), handler->ControllerGet(port));
    QCOMPARE(portItem->columnData(4, Qt::DisplayRole), QVariant("Network"));
    QCOMPARE(inserted.size(), 3); // the port, then one row per device

    // Status rows are in address order, so address 1 comes before 3 whichever the scan reports
    // first.
    const QList<DHDataItem*> rows = portItem->dhChildren(StatusChain);
    QCOMPARE(rows.size(), 2);
    auto* first = qobject_cast<DeviceData*>(rows.at(0));
    auto* second = qobject_cast<DeviceData*>(rows.at(1));
    QVERIFY(first && second);
    QCOMPARE(first->deviceId(), quint8(1));
    QCOMPARE(second->deviceId(), quint8(3));
    QVERIFY(first->deviceKVDevice());
    QCOMPARE(first->deviceKVDevice(), handler->deviceGet(handler->ControllerGet(port), 1));

    // The items follow the bus devices through their signals.
    QTRY_COMPARE(second->deviceMode(), DevModeNormal);
    QCOMPARE(second->columnData(5, Qt::DisplayRole), QVariant("0x0061"));
    QCOMPARE(second->deviceUniqueId(), second->deviceKVDevice()->uniqueId());
    QTRY_VERIFY(portItem->columnData(7, Qt::DisplayRole).toInt() > 0);

    QList<QPointer<QObject>> items = {portItem, first, second};
    // Closing goes through the handler, whose sigControllerClosed reaches removeControllerData
    // through the connection above; the test waits for that.
    handler->ControllerCloseAll({port});
    QTRY_VERIFY(!simTree.existsControllerData(port));
    QVERIFY(simTree.dataGetAllDeviceData().isEmpty());
    QCOMPARE(simTree.rootItem(StatusChain)->dhChildCount(StatusChain), 0);
    for (const QPointer<QObject>& object : items)
        QTRY_VERIFY(object.isNull());
}

// QTEST_MAIN creates the application object that the panel test needs and runs each private slot
// in declaration order.
QTEST_MAIN(TestDeviceHandlerData)
#include "tst_devicehandlerdata.moc"
