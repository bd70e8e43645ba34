/*
 * Tests the tree item model over the two chains of one DeviceHandlerData tree, and the selector,
 * status, log and upload proxies built on it. Each test function gets a fresh tree from init and
 * loses it in cleanup, so items never carry over between tests or data rows. The tests change the
 * tree only through DeviceHandlerData calls and the items' extension setters, then read the result
 * back through dump, indexForItem, itemForIndex and QSignalSpy on the model's signals.
 * MenuExtension records which column ids the model passes to an extension, so the tool tip and
 * context menu tests can check how a view column becomes an id.
 */
#include "testextension.h"

#include "controllerdata.h"
#include "devicedata.h"
#include "devicehandlerdata.h"
#include "devicelogmodel.h"
#include "deviceselectormodel.h"
#include "devicestatusmodel.h"
#include "deviceuploadmodel.h"
#include "dhtreemodel.h"
#include "maindata.h"

#include <kvhandler.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// An extension that answers a tool tip and adds one menu entry when asked to.
class MenuExtension : public TestExtension
{
public:
    using TestExtension::TestExtension;

    // Records every id it is asked for, and adds its single action only while addAction is set, so
    // a test can tell an empty menu from a shown one.
    void extColumnContextMenu(tChains, DHDataItem*, QWidget*, int columnId, QMenu* menu) override
    {
        askedColumnIds << columnId;
        if (addAction)
            menu->addAction(QStringLiteral("Extension action"));
    }
    // Records the id first and always answers true, with toolTipText even when it is empty, so the
    // model alone decides what an empty answer means.
    bool extColumnToolTip(tChains, DHDataItem*, QWidget*, int columnId, QString& toolTip) override
    {
        askedColumnIds << columnId;
        toolTip = toolTipText;
        return true;
    }

    // Off by default, so the menu stays empty until a test switches it on.
    bool addAction = false;
    QString toolTipText;
    // Filled in call order by both callbacks; tests compare whole lists against it.
    QList<int> askedColumnIds;
};

// The rows below parent as text: "name(children)" per row, names from role Qt::UserRole.
QString dump(const QAbstractItemModel& model, const QModelIndex& parent = QModelIndex())
{
    // Walks the model recursively through hasChildren, so the text nests the same way the model
    // does: port P1 holding device 2, which holds 9, next to device 5, reads "P1(2(9),5)".
    QStringList rows;
    for (int r = 0; r < model.rowCount(parent); ++r) {
        const QModelIndex index = model.index(r, 0, parent);
        // Qt::UserRole carries the item pointer, as itemRoleAndStaleIndexes checks; an item of any
        // other kind prints as "?".
        DHDataItem* item = index.data(Qt::UserRole).value<DHDataItem*>();
        QString name = QStringLiteral("?");
        if (auto* port = qobject_cast<ControllerData*>(item))
            name = port->controllerPipeName();
        else if (auto* device = qobject_cast<DeviceData*>(item))
            name = QString::number(device->deviceId());
        else if (qobject_cast<MainData*>(item))
            name = QStringLiteral("M");
        // Parentheses appear only when the model reports children, so a port whose devices are all
        // filtered out prints as its bare name, e.g. "P1".
        if (model.hasChildren(index))
            name += QLatin1Char('(') + dump(model, index) + QLatin1Char(')');
        rows << name;
    }
    // Commas without spaces, in the model's row order, so a proxy's sorting or filtering shows
    // directly in the compared text.
    return rows.join(QLatin1Char(','));
}

} // namespace

// The tree item model over one chain: rows and cells from the items, column lists per item kind,
// refreshes only of the cells that show a changed id, requests routed to items and extensions,
// and consistency (checked by Qt's model tester) while the tree changes under it and its proxies.
class TestDHTreeModel : public QObject
{
    Q_OBJECT

private slots:
    // Creates the KVHandler first and the tree over it, once per test function and per data row.
    void init();
    // Deletes the tree before the KVHandler it was built over.
    void cleanup();

    void consistentThroughScriptedTree();
    void freshModelShowsPortAndDevices();
    void columnListsPerKind();
    void emptyColumnListsShowNoIndexes();
    void itemRoleAndStaleIndexes();
    void everyRemovalLeavesItsIndexesStale_data();
    void everyRemovalLeavesItsIndexesStale();
    void dataChangedRefreshesFirstColumnOnly();
    void extensionsInvalidateFilterAndExpand();
    void headerEdits_data();
    void headerEdits();
    void toolTipRequests();
    void contextMenuOnlyWithActions();

private:
    // Creates a device of module type 0x61 with a primary extension; the selector proxies show
    // only devices that have one.
    DeviceData* deviceWithExtension(const QString& pipe, quint8 address);

    // Owned here and outlives the tree, which only gets its raw pointer.
    std::unique_ptr<KVHandler> kvHandler;
    DeviceHandlerData* tree = nullptr;
};

void TestDHTreeModel::init()
{
    kvHandler.reset(new KVHandler);
    // Only the KVHandler is given; the other three arguments stay null in every test.
    tree = new DeviceHandlerData(nullptr, kvHandler.get(), nullptr, nullptr);
}

void TestDHTreeModel::cleanup()
{
    // The tree goes first, while its KVHandler still exists.
    delete tree;
    tree = nullptr;
    kvHandler.reset();
}

DeviceData* TestDHTreeModel::deviceWithExtension(const QString& pipe, quint8 address)
{
    DeviceData* device = tree->createDeviceData(pipe, address, 0x61);
    device->extensionSetPri(new TestExtension(descriptorOf(DevicePrimary, QStringLiteral("Dev")), device));
    return device;
}

void TestDHTreeModel::consistentThroughScriptedTree()
{
    // Two plain tree models, one per chain, plus five proxies, all over the same tree so that
    // every change below reaches each of them.
    DHTreeModel selector(tree, SelectorChain);
    DHTreeModel status(tree, StatusChain);
    // Bounds 0,0 show every address; 1,8 leave out device 9, as the first dumps show.
    DeviceSelectorModel allSelector(tree, 0, 0);
    DeviceSelectorModel rangeSelector(tree, 1, 8);
    DeviceStatusModel statusProxy(tree);
    DeviceLogModel logProxy(tree);
    DeviceUploadModel uploadProxy(tree);
    // Sorting on column 0 makes later top-level order depend on item text, not on insertion order.
    allSelector.sort(0);
    const QList<QAbstractItemModel*> models = {&selector,   &status,        &allSelector, &rangeSelector,
                                               &statusProxy, &logProxy, &uploadProxy};
    // Each tester checks its model after every change and fails the test through QtTest; being
    // declared last, the testers are destroyed before the models they watch.
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
    for (QAbstractItemModel* model : models)
        testers.emplace_back(new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest));

    // Created out of address order; every dump lists them by address: 2, 5, 7, 9.
    DeviceData* d5 = deviceWithExtension("P1", 5);
    DeviceData* d2 = deviceWithExtension("P1", 2);
    DeviceData* d9 = deviceWithExtension("P1", 9);
    tree->createDeviceData("P1", 7, 0x61); // no extension: hidden in the selectors
    // The plain selector model shows device 7 without an extension; only the proxies hide it.
    QCOMPARE(dump(selector), QStringLiteral("P1(2,5,7,9)"));
    QCOMPARE(dump(allSelector), QStringLiteral("P1(2,5,9)"));
    QCOMPARE(dump(rangeSelector), QStringLiteral("P1(2,5)"));
    QCOMPARE(dump(statusProxy), QStringLiteral("P1(2,5,7,9)"));

    // Moving d9 under d2 nests it in the selector chain only; the status chain stays flat, as the
    // next dump shows.
    tree->moveDeviceData("P1", d9, d2);
    QCOMPARE(dump(selector), QStringLiteral("P1(2(9),5,7)"));
    QCOMPARE(dump(status), QStringLiteral("P1(2,5,7,9)"));
    QCOMPARE(dump(allSelector), QStringLiteral("P1(2(9),5)"));

    // After this, the selector chain holds main item M with P1 below it, while the status chain
    // has no main item at all.
    MainData* main = tree->createMainData();
    deviceWithExtension("P0", 1);
    tree->moveControllerData("P1", main);
    QCOMPARE(dump(selector), QStringLiteral("M(P1(2(9),5,7)),P0(1)"));
    QCOMPARE(dump(status), QStringLiteral("P1(2,5,7,9),P0(1)"));

    // Column changes reset every model that gets them.
    selector.setColumnIds({2, 3}, {2, 7, 8}, {0, 3, 5, 6});
    // The column count is the length of the longest of the three lists: max(0, 1, 2) = 2 here,
    // max(0, 3, 5) = 5 for statusProxy.
    allSelector.setColumnIds({}, {2}, {3, 55});
    statusProxy.setColumnIds({}, {2, 7, 8}, {0, 0, 0, 3, 5});
    QCOMPARE(allSelector.columnCount(), 2);
    QCOMPARE(statusProxy.columnCount(), 5);

    // Removing d5's extension drops it from allSelector, leaving P1 with only 2 and its child 9.
    d5->extensionClrPri();
    QCOMPARE(dump(allSelector), QStringLiteral("P0(1),M(P1(2(9)))")); // a port name sorts before an empty text
    // Removing d2 also takes its child 9 out of both chains.
    tree->removeDeviceData("P1", d2);
    QCOMPARE(dump(selector), QStringLiteral("M(P1(5,7)),P0(1)"));
    QCOMPARE(dump(status), QStringLiteral("P1(5,7),P0(1)"));
    // With the main item gone, P1 returns to the top level after P0 in the selector chain.
    tree->removeMainData(main);
    QCOMPARE(dump(selector), QStringLiteral("P0(1),P1(5,7)"));
    // P1 remains as a bare port: 5 has lost its extension and 7 never had one.
    QCOMPARE(dump(allSelector), QStringLiteral("P0(1),P1"));
    tree->removeControllerData("P0");
    QCOMPARE(dump(status), QStringLiteral("P1(5,7)"));
    // A full clear must leave every model, proxies included, with no rows.
    tree->dataClearAll();
    for (QAbstractItemModel* model : models)
        QCOMPARE(model->rowCount(), 0);

    // The deferred deletions run while the models still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A device added after the clear must still reach the sorted proxy, showing that the models
    // keep following the tree.
    deviceWithExtension("P3", 4);
    QCOMPARE(dump(allSelector), QStringLiteral("P3(4)"));
}

// The model is built after the items exist, so it must show them from its first call, without any
// insert signals.
void TestDHTreeModel::freshModelShowsPortAndDevices()
{
    // Device 7 is created before device 3, yet row 0 under the port is d3: rows follow address
    // order.
    DeviceData* d7 = tree->createDeviceData("P1", 7, 0x61);
    DeviceData* d3 = tree->createDeviceData("P1", 3, 0x61);
    DHTreeModel model(tree, SelectorChain);

    // Before setColumnIds the model shows one column, id 55 for devices, as the header check
    // confirms.
    QCOMPARE(model.columnCount(), 1);
    QCOMPARE(model.rowCount(), 1);
    const QModelIndex port = model.index(0, 0);
    QCOMPARE(model.rowCount(port), 2);
    QCOMPARE(model.itemForIndex(model.index(0, 0, port)), static_cast<DHDataItem*>(d3));
    QCOMPARE(model.itemForIndex(model.index(1, 0, port)), static_cast<DHDataItem*>(d7));
    QCOMPARE(model.parent(model.index(1, 0, port)), port);
    QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::DisplayRole), DeviceData::columnHeader(55, Qt::DisplayRole));
    // Only horizontal headers carry text.
    QCOMPARE(model.headerData(0, Qt::Vertical, Qt::DisplayRole), QVariant());
    // Id 55 of the device: address and user text; id 17 of the port: its name.
    QCOMPARE(model.index(0, 0, port).data().toString(), d3->columnData(55, Qt::DisplayRole).toString());
    QCOMPARE(port.data().toString(), QStringLiteral("P1"));
}

void TestDHTreeModel::columnListsPerKind()
{
    tree->createDeviceData("P1", 4, 0x61);
    DHTreeModel model(tree, StatusChain);
    // Counts resets, so a single setColumnIds must reset the model exactly once.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    // Lists are main, port, device in that order; the port list {2, 7, 8} names columns 0 to 2 and
    // the device list places id 3 in column 3.
    model.setColumnIds({}, {2, 7, 8}, {0, 0, 0, 3});
    QCOMPARE(resets.count(), 1);
    QCOMPARE(model.columnCount(), 4);

    const QModelIndex port = model.index(0, 0);
    QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("P1"));
    // Column 1 of the port row shows the port's id 7; column 3 lies beyond its list, so it shows
    // nothing but stays selectable and enabled.
    QCOMPARE(model.index(0, 1).data(), QVariant(0));
    QCOMPARE(model.index(0, 3).data(), QVariant());
    QCOMPARE(model.flags(model.index(0, 3)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    // Device ids 0 fill the first three columns, and id 0 shows no data.
    for (int c = 0; c < 3; ++c)
        QCOMPARE(model.index(0, c, port).data(), QVariant());
    // Id 3 in column 3 shows 4, the address the device was created with.
    QCOMPARE(model.index(0, 3, port).data().toInt(), 4);

    // A column's header comes from the device id where it is nonzero, and from the port id where
    // the device id is 0.
    QCOMPARE(model.headerData(3, Qt::Horizontal).toString(), DeviceData::columnHeader(3, Qt::DisplayRole).toString());
    for (int c = 0; c < 3; ++c) {
        const int portId = QList<int>{2, 7, 8}.at(c);
        QCOMPARE(model.headerData(c, Qt::Horizontal).toString(),
                 ControllerData::columnHeader(portId, Qt::DisplayRole).toString());
    }
    // Column 4 is past the longest list, so its header is empty.
    QCOMPARE(model.headerData(4, Qt::Horizontal), QVariant());
}

void TestDHTreeModel::emptyColumnListsShowNoIndexes()
{
    tree->createDeviceData("P1", 4, 0x61);
    DHTreeModel model(tree, SelectorChain);
    // All lists empty gives zero columns.
    model.setColumnIds({}, {}, {});
    QCOMPARE(model.columnCount(), 0);
    // No index exists without a column, yet rowCount still reports the port.
    QVERIFY(!model.index(0, 0).isValid());
    QCOMPARE(model.rowCount(), 1);
    // A later extension change must not announce a cell the model does not have.
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    DeviceData* device = tree->dataGetAllDeviceData("P1").first();
    device->extensionSetPri(new TestExtension(descriptorOf(DevicePrimary, QStringLiteral("Dev")), device));
    device->extensionClrPri();
    QCOMPARE(changes.count(), 0);
}

void TestDHTreeModel::itemRoleAndStaleIndexes()
{
    MainData* main = tree->createMainData();
    DeviceData* device = tree->createDeviceData("P1", 4, 0x61);
    ControllerData* port = tree->dataGetControllerData("P1");
    DHTreeModel model(tree, SelectorChain);

    const QModelIndex mainIndex = model.indexForItem(main, 0);
    const QModelIndex portIndex = model.indexForItem(port, 0);
    const QModelIndex deviceIndex = model.indexForItem(device, 0);
    QCOMPARE(mainIndex.data(Qt::UserRole).value<DHDataItem*>(), static_cast<DHDataItem*>(main));
    QCOMPARE(portIndex.data(Qt::UserRole).value<DHDataItem*>(), static_cast<DHDataItem*>(port));
    QCOMPARE(deviceIndex.data(Qt::UserRole).value<DHDataItem*>(), static_cast<DHDataItem*>(device));
    // The chain's root item is never shown, so it gets no index and validDataItem refuses it.
    QVERIFY(!model.indexForItem(tree->rootItem(SelectorChain), 0).isValid());
    QVERIFY(!model.indexForItem(nullptr, 0).isValid());
    // A negative column gives no index even for a shown item.
    QVERIFY(!model.indexForItem(device, -1).isValid());
    QCOMPARE(model.validDataItem(tree->rootItem(SelectorChain)), nullptr);

    // A copy of an index outlives the item whose deletion is deferred.
    const QModelIndex stale = model.index(deviceIndex.row(), 0, portIndex);
    tree->removeDeviceData("P1", device);
    // A copy of the index outlives the deferred removal: it must yield no item, no data, no flags,
    // no children, no parent, and refuse edits.
    QCOMPARE(model.data(stale, Qt::UserRole).value<DHDataItem*>(), nullptr);
    QCOMPARE(model.data(stale, Qt::DisplayRole), QVariant());
    QCOMPARE(model.flags(stale), Qt::NoItemFlags);
    QCOMPARE(model.rowCount(stale), 0);
    QVERIFY(!model.setData(stale, QVariant(1), Qt::EditRole));
    QVERIFY(!model.parent(stale).isValid());
}

void TestDHTreeModel::everyRemovalLeavesItsIndexesStale_data()
{
    // Each row names one removal; the test body maps it to the indexes expected to go stale.
    QTest::addColumn<QString>("removal");
    QTest::newRow("device") << "device";
    QTest::newRow("port with its devices") << "port";
    QTest::newRow("main item") << "main";
    QTest::newRow("whole tree") << "all";
}

void TestDHTreeModel::everyRemovalLeavesItsIndexesStale()
{
    QFETCH(QString, removal);
    // Builds main item, then P1 with device 4 below it, and a second port P2 with device 1 outside
    // the main item.
    MainData* main = tree->createMainData();
    DeviceData* device = tree->createDeviceData("P1", 4, 0x61);
    ControllerData* port = tree->dataGetControllerData("P1");
    tree->moveControllerData("P1", main);
    DeviceData* other = tree->createDeviceData("P2", 1, 0x61);
    DHTreeModel model(tree, SelectorChain);

    const QModelIndex mainIndex = model.indexForItem(main, 0);
    const QModelIndex portIndex = model.indexForItem(port, 0);
    const QModelIndex deviceIndex = model.indexForItem(device, 0);
    const QModelIndex otherIndex = model.indexForItem(other, 0);
    QVERIFY(mainIndex.isValid() && portIndex.isValid() && deviceIndex.isValid() && otherIndex.isValid());

    // Removing a port takes its device indexes with it; removing the main item stales only its own
    // index, since P1 survives it.
    QList<QModelIndex> gone;
    if (removal == QLatin1String("device")) {
        tree->removeDeviceData("P1", device);
        gone = {deviceIndex};
    } else if (removal == QLatin1String("port")) {
        tree->removeControllerData("P1");
        gone = {portIndex, deviceIndex};
    } else if (removal == QLatin1String("main")) {
        tree->removeMainData(main);
        gone = {mainIndex};
    } else {
        tree->dataClearAll();
        gone = {mainIndex, portIndex, deviceIndex, otherIndex};
    }
    // Each stale index must resolve to no item, no data and no children.
    for (const QModelIndex& stale : gone) {
        QCOMPARE(model.itemForIndex(stale), nullptr);
        QCOMPARE(model.data(stale, Qt::DisplayRole), QVariant());
        QCOMPARE(model.rowCount(stale), 0);
    }
    // What stays in the tree is still found through its index.
    if (removal != QLatin1String("all"))
        QCOMPARE(model.itemForIndex(model.indexForItem(other, 0)), static_cast<DHDataItem*>(other));
    // The port under the removed main item is still found through a fresh index.
    if (removal == QLatin1String("main"))
        QCOMPARE(model.itemForIndex(model.indexForItem(port, 0)), static_cast<DHDataItem*>(port));
}

void TestDHTreeModel::dataChangedRefreshesFirstColumnOnly()
{
    DeviceData* device = tree->createDeviceData("P1", 4, 0x61);
    DHTreeModel model(tree, StatusChain);
    // Device ids {3, 5, 31, 4, 6, 31} put id 31 in columns 2 and 5.
    model.setColumnIds({}, {2}, {3, 5, 31, 4, 6, 31});
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

    emit device->sigDataChanged(device, 99); // shown nowhere
    QCOMPARE(changes.count(), 0);
    emit device->sigDataChanged(device, 31); // at positions 2 and 5
    QCOMPARE(changes.count(), 1);
    // A single signal whose top-left and bottom-right are both the cell in column 2, the first
    // column showing id 31, and that cell belongs to the device.
    const QModelIndex cell = changes.at(0).at(0).value<QModelIndex>();
    QCOMPARE(cell.column(), 2);
    QCOMPARE(changes.at(0).at(1).value<QModelIndex>(), cell);
    QCOMPARE(model.itemForIndex(cell), static_cast<DHDataItem*>(device));

    // Headers: the first column showing the id of the item's kind.
    qRegisterMetaType<Qt::Orientation>();
    QSignalSpy headers(&model, &QAbstractItemModel::headerDataChanged);
    emit device->sigHeaderChanged(device, 31);
    QCOMPARE(headers.count(), 1);
    // Argument 1 of headerDataChanged is the first section, column 2 again.
    QCOMPARE(headers.at(0).at(1).toInt(), 2);

    // A removed item's late signal is ignored.
    tree->removeDeviceData("P1", device);
    // Cleared so only signals after the removal count.
    changes.clear();
    emit device->sigDataChanged(device, 31);
    QCOMPARE(changes.count(), 0);
}

void TestDHTreeModel::extensionsInvalidateFilterAndExpand()
{
    // The device starts without an extension, so each extension change below is counted from zero.
    DeviceData* device = tree->createDeviceData("P1", 4, 0x61);
    DHTreeModel model(tree, SelectorChain);
    QSignalSpy invalidations(&model, &DHTreeModel::sigInvalidateFilter);
    QSignalSpy expands(&model, &DHTreeModel::sigExpandNode);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

    // Setting a primary extension invalidates the proxies' filter once and asks the views to
    // expand the device's index.
    device->extensionSetPri(new TestExtension(descriptorOf(DevicePrimary, QStringLiteral("Dev")), device));
    QCOMPARE(invalidations.count(), 1);
    QCOMPARE(expands.count(), 1);
    QCOMPARE(expands.at(0).at(0).value<QModelIndex>(), model.indexForItem(device, 0));

    // Adding a secondary extension does the same again.
    device->extensionAddSec(new TestExtension(descriptorOf(DeviceSecondary, QStringLiteral("Sec")), device));
    QCOMPARE(invalidations.count(), 2);
    QCOMPARE(expands.count(), 2);

    // Clearing the secondary invalidates the filter and refreshes the device's column 0 cell once.
    device->extensionClrSec();
    QCOMPARE(invalidations.count(), 3);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.at(0).at(0).value<QModelIndex>(), model.indexForItem(device, 0));
}

void TestDHTreeModel::headerEdits_data()
{
    QTest::addColumn<int>("section");
    // Orientation and role are stored as int and cast back in the test body.
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("accepted");
    // Section 0 carries device id 2; section 2 carries only port id 7; section 3 has no id,
    // because the port list is too short and the device id is 0.
    QTest::newRow("check state of a device column") << 0 << int(Qt::Horizontal) << int(Qt::CheckStateRole) << true;
    QTest::newRow("check state of a port-only column") << 2 << int(Qt::Horizontal) << int(Qt::CheckStateRole)
                                                       << true;
    QTest::newRow("display role") << 0 << int(Qt::Horizontal) << int(Qt::DisplayRole) << false;
    QTest::newRow("vertical") << 0 << int(Qt::Vertical) << int(Qt::CheckStateRole) << false;
    QTest::newRow("no id in any list") << 3 << int(Qt::Horizontal) << int(Qt::CheckStateRole) << false;
    QTest::newRow("negative section") << -1 << int(Qt::Horizontal) << int(Qt::CheckStateRole) << false;
}

void TestDHTreeModel::headerEdits()
{
    QFETCH(int, section);
    QFETCH(int, orientation);
    QFETCH(int, role);
    QFETCH(bool, accepted);
    DHTreeModel model(tree, StatusChain);
    model.setColumnIds({}, {2, 0, 7}, {2, 0, 0, 0});
    const QVariant before = model.headerData(0, Qt::Horizontal, Qt::CheckStateRole);
    // setHeaderData returns true only for a horizontal check-state request on a column with an id
    // in some list.
    QCOMPARE(model.setHeaderData(section, Qt::Orientation(orientation), QVariant(int(Qt::Checked)), role), accepted);
    // Headers are not editable: the check state stays.
    QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::CheckStateRole), before);
}

void TestDHTreeModel::toolTipRequests()
{
    DeviceData* device = tree->createDeviceData("P1", 4, 0x61);
    auto* extension = new MenuExtension(descriptorOf(DevicePrimary, QStringLiteral("Dev")), device);
    device->extensionSetPri(extension);
    DHTreeModel model(tree, StatusChain);
    // Device list {3, 0}: column 0 is id 3, column 1 is id 0, and column 2 lies beyond it.
    model.setColumnIds({}, {2}, {3, 0});
    QWidget widget;
    const QModelIndex deviceCell = model.indexForItem(device, 0);

    // A column beyond the device list: the extension is not asked.
    model.slotItemToolTipRequest(deviceCell, &widget, 2, QPoint(10, 10));
    QVERIFY(extension->askedColumnIds.isEmpty());
    // A column inside the list asks with its id, 0 included.
    extension->toolTipText = QStringLiteral("lamp ok");
    // Column 1 is asked first and records id 0, then column 0 records id 3, giving {0, 3}.
    model.slotItemToolTipRequest(deviceCell, &widget, 1, QPoint(10, 10));
    model.slotItemToolTipRequest(deviceCell, &widget, 0, QPoint(10, 10));
    QCOMPARE(extension->askedColumnIds, (QList<int>{0, 3}));
    // An empty answer hides the tip.
    extension->toolTipText.clear();
    model.slotItemToolTipRequest(deviceCell, &widget, 0, QPoint(10, 10));
    // The extension is still asked with an empty text, a third record, whatever the model then
    // does with the empty answer.
    QCOMPARE(extension->askedColumnIds.size(), 3);
}

void TestDHTreeModel::contextMenuOnlyWithActions()
{
    tree->createControllerData("P1");
    ControllerData* port = tree->dataGetControllerData("P1");
    auto* primary = new MenuExtension(descriptorOf(ControllerPrimary, QStringLiteral("Port")), port);
    // Both a primary and a secondary extension sit on the same port, so the test can check that
    // each of them is asked.
    port->extensionSetPri(primary);
    auto* secondary = new MenuExtension(descriptorOf(ControllerSecondary, QStringLiteral("PortSec")), port);
    port->extensionAddSec(secondary);
    DHTreeModel model(tree, StatusChain);
    // Only the port has columns here: column 0 is id 2 and column 1 is id 7.
    model.setColumnIds({}, {2, 7}, {});
    QWidget widget;
    const QModelIndex portCell = model.indexForItem(port, 0);

    // Records the menu that pops up and closes it; a safety net closes any menu after a while.
    QStringList shown;
    // Polls every 10 ms for an open popup while slotItemContextMenu runs, recording the popup's
    // action texts before closing it.
    QTimer watcher;
    watcher.setInterval(10);
    connect(&watcher, &QTimer::timeout, this, [&shown] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* action : menu->actions())
                shown << action->text();
            menu->close();
        }
    });
    watcher.start();

    // Column 1 maps to port id 7, and both extensions are asked; neither adds an action, so no
    // menu appears.
    model.slotItemContextMenu(portCell, &widget, 1, QPoint(20, 20));
    QVERIFY(shown.isEmpty());
    QCOMPARE(primary->askedColumnIds, QList<int>{7});
    QCOMPARE(secondary->askedColumnIds, QList<int>{7});

    // Outside the port's list nobody is asked.
    model.slotItemContextMenu(portCell, &widget, 5, QPoint(20, 20));
    QCOMPARE(primary->askedColumnIds.size(), 1);

    secondary->addAction = true;
    // Column 0 maps to id 2; the secondary now adds its action, so the menu shows with that single
    // entry.
    model.slotItemContextMenu(portCell, &widget, 0, QPoint(20, 20));
    QCOMPARE(shown, QStringList{QStringLiteral("Extension action")});
}

QTEST_MAIN(TestDHTreeModel)
#include "tst_dhtreemodel.moc"
