/*
 * Tests the proxy models that sit over the device tree (selector, status, log and upload) by
 * building a small tree per test and reading each proxy level back as a list of names. init()
 * gives every test slot a fresh KVHandler and DeviceHandlerData, and cleanup() tears them down
 * again, so no state carries over between slots. The device() helper adds a device under a port
 * and by default gives it a primary TestExtension, which the selector needs before it lists a
 * device. Most slots attach a QAbstractItemModelTester before inserting rows, so every insert and
 * filter change is checked for model consistency. Selection tests drive each proxy's
 * itemSelectionModel and read back the current item per proxy and on the tree.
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

#include <kvdevice.h>
#include <kvhandler.h>

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

// The item names of the rows below parent, in proxy order: ports by name, devices by address.
QStringList rowNames(const QAbstractItemModel& model, const QModelIndex& parent = QModelIndex())
{
    QStringList names;
    for (int r = 0; r < model.rowCount(parent); ++r) {
        // Each row carries its tree item as a DHDataItem pointer under Qt::UserRole; main data
        // becomes "M" and any other type "?", so an unexpected item shows up in the compared list.
        DHDataItem* item = model.index(r, 0, parent).data(Qt::UserRole).value<DHDataItem*>();
        if (auto* port = qobject_cast<ControllerData*>(item))
            names << port->controllerPipeName();
        else if (auto* device = qobject_cast<DeviceData*>(item))
            names << QString::number(device->deviceId());
        else if (qobject_cast<MainData*>(item))
            names << QStringLiteral("M");
        else
            names << QStringLiteral("?");
    }
    return names;
}

// An invalid current index yields an empty QVariant, so this returns nullptr when the proxy has no
// current row.
DHDataItem* currentItem(const DeviceSelectorModel& proxy)
{
    return proxy.itemSelectionModel->currentIndex().data(Qt::UserRole).value<DHDataItem*>();
}

// Same lookup for the status chain, needed because the two proxy types are distinct.
DHDataItem* currentItem(const DeviceStatusModel& proxy)
{
    return proxy.itemSelectionModel->currentIndex().data(Qt::UserRole).value<DHDataItem*>();
}

} // namespace

// The proxies over the tree: selector filtering by primary extension and address range, sorting
// of ports and devices, the log and upload filters, and the current row kept in step across
// views of one chain while the other chain stays as it was.
class TestDeviceSelectorModel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void addressRange_data();
    void addressRange();
    void hiddenUntilPrimaryExtension();
    void sortsPortsByNameDevicesByAddress();
    void currentRowInStepAcrossViews();
    void currentRowOfHiddenItem();
    void logFilter();
    void uploadFilter();
    void requestsPassSourceIndexes();

private:
    // moduleType defaults to 0x61; withExtension false leaves the device without a primary
    // extension, which keeps it out of the selector.
    DeviceData* device(const QString& pipe, quint8 address, quint16 moduleType = 0x61, bool withExtension = true);

    // Owned here and passed by raw pointer to the tree, so it must outlive the tree.
    std::unique_ptr<KVHandler> kvHandler;
    DeviceHandlerData* tree = nullptr;
    // Bus devices attached to tree items in the log and upload tests; kept alive until cleanup().
    std::vector<std::unique_ptr<KVDevice>> busDevices;
};

void TestDeviceSelectorModel::init()
{
    kvHandler.reset(new KVHandler);
    tree = new DeviceHandlerData(nullptr, kvHandler.get(), nullptr, nullptr);
}

void TestDeviceSelectorModel::cleanup()
{
    // The tree holds the handler pointer and the attached bus devices, so it is deleted before
    // either of them.
    delete tree;
    tree = nullptr;
    busDevices.clear();
    kvHandler.reset();
}

DeviceData* TestDeviceSelectorModel::device(const QString& pipe, quint8 address, quint16 moduleType,
                                            bool withExtension)
{
    // A pipe with no port yet gets one, which is why the tests never create "P1" explicitly.
    DeviceData* item = tree->createDeviceData(pipe, address, moduleType);
    if (withExtension)
        item->extensionSetPri(new TestExtension(descriptorOf(DevicePrimary, QStringLiteral("Dev")), item));
    return item;
}

// A zero at either end switches the range off entirely: with 5..0 address 1 is still listed
// although it is below 5; limits are inclusive, as 128..128 shows.
void TestDeviceSelectorModel::addressRange_data()
{
    QTest::addColumn<int>("addressMin");
    QTest::addColumn<int>("addressMax");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("1 to 128") << 1 << 128 << QStringList{"1", "128"};
    QTest::newRow("no lower limit") << 0 << 128 << QStringList{"1", "128", "160"};
    QTest::newRow("no upper limit") << 5 << 0 << QStringList{"1", "128", "160"};
    QTest::newRow("one address") << 128 << 128 << QStringList{"128"};
}

void TestDeviceSelectorModel::addressRange()
{
    QFETCH(int, addressMin);
    QFETCH(int, addressMax);
    QFETCH(QStringList, shown);
    DeviceSelectorModel proxy(tree, quint8(addressMin), quint8(addressMax));
    // Created before the devices, so the tester watches every row insertion into the filtered
    // proxy.
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    device("P1", 160);
    device("P1", 1);
    device("P1", 128);
    QCOMPARE(rowNames(proxy), QStringList{"P1"});
    QCOMPARE(rowNames(proxy, proxy.index(0, 0)), shown);
}

void TestDeviceSelectorModel::hiddenUntilPrimaryExtension()
{
    DeviceSelectorModel selector(tree, 0, 0);
    DeviceSelectorModel second(tree, 1, 128);
    DeviceStatusModel status(tree);
    QAbstractItemModelTester t1(&selector, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester t2(&status, QAbstractItemModelTester::FailureReportingMode::QtTest);

    // Without a primary extension the device is in the tree but hidden by both selectors, while
    // the status proxy lists it.
    DeviceData* item = device("P1", 3, 0x61, false);
    // The port has no extension either but is shown: only device items hide without one.
    QCOMPARE(rowNames(selector), QStringList{"P1"});
    QCOMPARE(rowNames(selector, selector.index(0, 0)), QStringList());
    QCOMPARE(rowNames(second, second.index(0, 0)), QStringList());
    QCOMPARE(rowNames(status, status.index(0, 0)), QStringList{"3"});

    // Setting the extension afterwards must re-run the filter by itself: no invalidate() is called
    // before the device appears in both selectors.
    item->extensionSetPri(new TestExtension(descriptorOf(DevicePrimary, QStringLiteral("Dev")), item));
    QCOMPARE(rowNames(selector, selector.index(0, 0)), QStringList{"3"});
    QCOMPARE(rowNames(second, second.index(0, 0)), QStringList{"3"});

    // Clearing it hides the device from the selector again; the status proxy is unaffected.
    item->extensionClrPri();
    QCOMPARE(rowNames(selector, selector.index(0, 0)), QStringList());
    QCOMPARE(rowNames(status, status.index(0, 0)), QStringList{"3"});
}

void TestDeviceSelectorModel::sortsPortsByNameDevicesByAddress()
{
    DeviceSelectorModel proxy(tree, 0, 0);
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Sorting is switched on before any rows exist, so the rows below are placed by the sort as
    // they are inserted.
    proxy.sort(0, Qt::AscendingOrder);
    // Display texts of id 55 begin with the address: as text "10: " would come before "9: ".
    device("Pb", 10);
    device("Pb", 9);
    device("Pa", 2);
    tree->createMainData();
    QCOMPARE(rowNames(proxy), (QStringList{"Pa", "Pb", "M"}));
    // indexForItem maps a tree item to this proxy's index in the given column.
    QCOMPARE(rowNames(proxy, proxy.indexForItem(tree->dataGetControllerData("Pb"), 0)), (QStringList{"9", "10"}));

    // Descending reverses the whole top level, so the main row comes first and mid(1) leaves only
    // the ports.
    proxy.sort(0, Qt::DescendingOrder);
    QCOMPARE(rowNames(proxy, proxy.indexForItem(tree->dataGetControllerData("Pb"), 0)), (QStringList{"10", "9"}));
    QCOMPARE(rowNames(proxy).mid(1), (QStringList{"Pb", "Pa"}));

    // Devices hung under a device sort among themselves by address as well.
    DeviceData* parent = tree->dataGetAllDeviceData("Pb").first();
    DeviceData* child20 = device("Pb", 20);
    DeviceData* child15 = device("Pb", 15);
    // Devices 20 and 15 are re-parented under a device of Pb, created in the order 20 then 15, so
    // ascending order must swap them.
    tree->moveDeviceData("Pb", child20, parent);
    tree->moveDeviceData("Pb", child15, parent);
    proxy.sort(0, Qt::AscendingOrder);
    QCOMPARE(rowNames(proxy, proxy.indexForItem(parent, 0)), (QStringList{"15", "20"}));
}

void TestDeviceSelectorModel::currentRowInStepAcrossViews()
{
    DeviceSelectorModel selectorA(tree, 0, 0);
    DeviceSelectorModel selectorB(tree, 1, 128);
    DeviceStatusModel status(tree);
    DeviceLogModel logs(tree);
    // B is sorted while A is not, so the current row has to be matched by item, not by row number.
    selectorB.sort(0);
    DeviceData* d4 = device("P1", 4);
    DeviceData* d2 = device("P2", 2);
    // The cast gives access to the counters TestExtension keeps of current-row notifications.
    auto* extension = static_cast<TestExtension*>(d4->extensionGetPri());
    QSignalSpy selectorChanges(tree, &DeviceHandlerData::sigSetSelectorCurrentRowItem);
    QSignalSpy statusChanges(tree, &DeviceHandlerData::sigSetStatusCurrentRowItem);

    // A view makes d4 current in selector A.
    selectorA.itemSelectionModel->setCurrentIndex(selectorA.indexForItem(d4, 0),
                                                  QItemSelectionModel::SelectCurrent | QItemSelectionModel::Rows);
    // One setCurrentIndex on A reaches B through the tree: B gets the same current item and a
    // selected row, d4's extension is told once with SelectorChain, and the tree emits one
    // selector change.
    QCOMPARE(currentItem(selectorA), static_cast<DHDataItem*>(d4));
    QCOMPARE(currentItem(selectorB), static_cast<DHDataItem*>(d4));
    QVERIFY(selectorB.itemSelectionModel->isRowSelected(selectorB.indexForItem(d4, 0).row(),
                                                        selectorB.indexForItem(d4, 0).parent()));
    QCOMPARE(extension->currentCalls, 1);
    QCOMPARE(extension->lastChain, SelectorChain);
    QCOMPARE(selectorChanges.count(), 1);
    QCOMPARE(tree->selectorCurrentItem(), static_cast<DHDataItem*>(d4));
    // The status chain is independent.
    QVERIFY(!status.itemSelectionModel->currentIndex().isValid());
    QVERIFY(!logs.itemSelectionModel->currentIndex().isValid());
    QCOMPARE(statusChanges.count(), 0);

    // The other way round: the device monitor moves, the selectors stay.
    status.itemSelectionModel->setCurrentIndex(status.indexForItem(d2, 0),
                                               QItemSelectionModel::SelectCurrent | QItemSelectionModel::Rows);
    // The status chain carries its own current item to the log proxy; selector counts and d4's
    // extension count stay as they were.
    QCOMPARE(currentItem(status), static_cast<DHDataItem*>(d2));
    QCOMPARE(currentItem(logs), static_cast<DHDataItem*>(d2));
    QCOMPARE(statusChanges.count(), 1);
    QCOMPARE(currentItem(selectorA), static_cast<DHDataItem*>(d4));
    QCOMPARE(currentItem(selectorB), static_cast<DHDataItem*>(d4));
    QCOMPARE(extension->currentCalls, 1);

    // Selector B moves to the port of d2; A follows.
    ControllerData* port2 = tree->dataGetControllerData("P2");
    // A port row propagates like a device row, giving the second selector change.
    selectorB.itemSelectionModel->setCurrentIndex(selectorB.indexForItem(port2, 0),
                                                  QItemSelectionModel::SelectCurrent | QItemSelectionModel::Rows);
    QCOMPARE(currentItem(selectorA), static_cast<DHDataItem*>(port2));
    QCOMPARE(selectorChanges.count(), 2);
}

void TestDeviceSelectorModel::currentRowOfHiddenItem()
{
    DeviceSelectorModel all(tree, 0, 0);
    DeviceSelectorModel low(tree, 1, 10);
    DeviceData* d4 = device("P1", 4);
    DeviceData* d40 = device("P1", 40);
    low.itemSelectionModel->setCurrentIndex(low.indexForItem(d4, 0),
                                            QItemSelectionModel::SelectCurrent | QItemSelectionModel::Rows);
    QCOMPARE(currentItem(all), static_cast<DHDataItem*>(d4));

    // d40 is outside the low view's range: that view is left without a current row.
    all.itemSelectionModel->setCurrentIndex(all.indexForItem(d40, 0),
                                            QItemSelectionModel::SelectCurrent | QItemSelectionModel::Rows);
    // d40 lies outside 1..10, so the low view has no index for it and its current index is cleared
    // instead of staying on d4, while the tree records d40.
    QVERIFY(!low.indexForItem(d40, 0).isValid());
    QVERIFY(!low.itemSelectionModel->currentIndex().isValid());
    QCOMPARE(tree->selectorCurrentItem(), static_cast<DHDataItem*>(d40));
}

void TestDeviceSelectorModel::logFilter()
{
    DeviceLogModel logs(tree);
    QAbstractItemModelTester tester(&logs, QAbstractItemModelTester::FailureReportingMode::QtTest);
    struct Entry {
        quint8 address;
        // The switch below maps 0..3 to the fast, slow, main and text log flags.
        int logKind; // -1: no log; 0-3 fast, slow, main, text
    };
    const QList<Entry> entries = {{1, -1}, {2, 0}, {3, 1}, {4, 2}, {5, 3}};
    for (const Entry& entry : entries) {
        DeviceData* item = device("P1", entry.address);
        busDevices.emplace_back(new KVDevice(entry.address, 0x61, true, true, nullptr));
        KVDevice* bus = busDevices.back().get();
        switch (entry.logKind) {
        case 0: bus->setDeviceHasFastLog(true); break;
        case 1: bus->setDeviceHasSlowLog(true); break;
        case 2: bus->setDeviceHasMainLog(true); break;
        case 3: bus->setDeviceHasTextLog(true); break;
        default: break;
        }
        // Attaching must succeed for the log flags of the bus device to reach the filter.
        QVERIFY(item->attachKVDevice(bus));
    }
    device("P1", 6); // detached: no bus device, always listed
    // An empty port is still listed by the log proxy.
    tree->createControllerData("P2");
    // Re-runs the filter now that all bus devices are attached.
    logs.invalidate();

    QCOMPARE(rowNames(logs), (QStringList{"P1", "P2"}));
    // Only address 1, attached with no log, is filtered out; detached 6 stays.
    QCOMPARE(rowNames(logs, logs.index(0, 0)), (QStringList{"2", "3", "4", "5", "6"}));
}

void TestDeviceSelectorModel::uploadFilter()
{
    DeviceUploadModel upload(tree);
    QAbstractItemModelTester tester(&upload, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QList<QPair<quint8, quint16>> devices = {{1, 0x61}, {2, 0x62}, {3, 0x61}};
    for (const auto& entry : devices) {
        DeviceData* item = device("P1", entry.first, entry.second);
        busDevices.emplace_back(new KVDevice(entry.first, entry.second, true, true, nullptr));
        QVERIFY(item->attachKVDevice(busDevices.back().get()));
    }
    device("P1", 4, 0x61); // detached
    upload.invalidate();

    // Before any filter is set the module type is 0: no device matches, the port is listed.
    QCOMPARE(upload.deviceFilterModuleType(), quint16(0));
    QCOMPARE(rowNames(upload), QStringList{"P1"});
    QCOMPARE(rowNames(upload, upload.index(0, 0)), QStringList());

    upload.setDeviceFilter(0x61, 0);
    QCOMPARE(rowNames(upload, upload.index(0, 0)), (QStringList{"1", "3"}));
    upload.setDeviceFilter(0x62, 7);
    QCOMPARE(rowNames(upload, upload.index(0, 0)), QStringList{"2"});
    // Nothing has been checked, so both queries come back empty.
    QVERIFY(!upload.devicesAnyChecked());
    QVERIFY(upload.getDeviceDataAll().isEmpty());
}

void TestDeviceSelectorModel::requestsPassSourceIndexes()
{
    DeviceSelectorModel proxy(tree, 0, 0);
    // Argument order is main, controller, device, as the three getters below confirm.
    proxy.setColumnIds({}, {2}, {3, 5});
    QCOMPARE(proxy.getDeviceColumnIds(), (QList<int>{3, 5}));
    QCOMPARE(proxy.getControllerColumnIds(), QList<int>{2});
    QVERIFY(proxy.getMainColumnIds().isEmpty());
    DeviceData* d4 = device("P1", 4);

    QSignalSpy menus(&proxy, &DeviceSelectorModel::sigItemContextMenu);
    QSignalSpy tips(&proxy, &DeviceSelectorModel::sigItemToolTipRequest);
    QSignalSpy expands(&proxy, &DeviceSelectorModel::sigExpandNode);
    const QModelIndex cell = proxy.indexForItem(d4, 1);
    proxy.slotItemContextMenu(cell, nullptr, 1, QPoint(3, 4));
    proxy.slotItemToolTipRequest(cell, nullptr, 1, QPoint(3, 4));
    // An invalid index emits no request, so each count stays at one.
    proxy.slotItemContextMenu(QModelIndex(), nullptr, 1, QPoint(3, 4));
    QCOMPARE(menus.count(), 1);
    QCOMPARE(tips.count(), 1);
    // The first argument is the source index in the tree model, not the proxy index that came in,
    // with the column kept.
    const QModelIndex source = menus.at(0).at(0).value<QModelIndex>();
    QCOMPARE(source.model(), proxy.sourceModel());
    QCOMPARE(source, proxy.treeModel()->indexForItem(d4, 1));
    QCOMPARE(menus.at(0).at(3).toPoint(), QPoint(3, 4));

    // The tree's expand request reaches the proxy's views as a proxy index.
    emit tree->sigExpandNode(d4);
    QCOMPARE(expands.count(), 1);
    QCOMPARE(expands.at(0).at(0).value<QModelIndex>(), proxy.indexForItem(d4, 0));
}

QTEST_MAIN(TestDeviceSelectorModel)
#include "tst_deviceselectormodel.moc"
