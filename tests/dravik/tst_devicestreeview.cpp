#include "testextension.h"

#include "availablefwdelegate.h"
#include "childtableview.h"
#include "columnselectormenu.h"
#include "controllerdata.h"
#include "devicedata.h"
#include "devicehandlerdata.h"
#include "deviceselectormodel.h"
#include "devicestatusmodel.h"
#include "devicestreeview.h"
#include "dhstyleddevicedelegate.h"
#include "dhtreeheaderview.h"
#include "hvcheckbox.h"

#include <kvhandler.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// A view that records, per column, how often its contents were measured and how wide the
// viewport was at that moment.
class MeasuringView : public DevicesTreeView
{
public:
    using DevicesTreeView::DevicesTreeView;

    int sizeHintForColumn(int column) const override
    {
        ++measured[column];
        viewportRects << viewport()->geometry();
        return DevicesTreeView::sizeHintForColumn(column);
    }

    mutable QMap<int, int> measured;
    mutable QList<QRect> viewportRects;
};

// A device-column delegate whose cells keep a line edit open.
class EditorDelegate : public DHStyledDeviceDelegate
{
public:
    using DHStyledDeviceDelegate::DHStyledDeviceDelegate;
    bool hasPersistentEditor() const override { return true; }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return new QLineEdit(parent);
    }
};

// Runs action on the first popup menu that opens while it is alive and closes whatever is still
// open afterwards, so that a modal menu never blocks the test.
class PopupDriver : public QObject
{
public:
    explicit PopupDriver(std::function<void(QMenu*)> action)
        : action(std::move(action))
    {
        timer.setInterval(10);
        connect(&timer, &QTimer::timeout, this, [this] {
            QMenu* menu = openMenu();
            if (!menu)
                return;
            if (!done) {
                done = true;
                this->action(menu);
            }
            while (QMenu* still = openMenu())
                still->close();
        });
        timer.start();
    }

    bool done = false;

private:
    static QMenu* openMenu()
    {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
            return menu;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* menu = qobject_cast<QMenu*>(widget); menu && menu->isVisible())
                return menu;
        }
        return nullptr;
    }

    std::function<void(QMenu*)> action;
    QTimer timer;
};

QStringList menuTexts(QMenu* menu)
{
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// A right click on the header, as the window system delivers it.
void rightClickHeader(DevicesTreeView& view, int x = 5)
{
    QHeaderView* header = view.header();
    const QPoint pos(x, header->height() / 2);
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, header->viewport()->mapToGlobal(pos));
    QApplication::sendEvent(header->viewport(), &event);
}

} // namespace

// The device tree view: construction options, the header menu (driven by real mouse and key
// events), header state out and in, automatic resizing with its throttle and its full pass,
// context-menu and tool-tip requests, persistent editors of inserted rows, and the companions
// (header with widgets, check-box header, table view).
class TestDevicesTreeView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void options_data();
    void options();
    void columnActions();
    void headerMenuContents_data();
    void headerMenuContents();
    void headerMenuDrivenByMouseAndKeys();
    void settingsOutAndIn();
    void autoResizeKeepsWidthsPrivate();
    void throttledResize();
    void fullResizeWithHugeViewport();
    void downKeyKeepsCurrentRowWhole_data();
    void downKeyKeepsCurrentRowWhole();
    void requestsOnCells();
    void persistentEditorsForInsertedRows();
    void treeHeaderKeepsWidgets();
    void checkBoxHeader();
    void childTableRequests();

private:
    void fillTree();
    void setSelectorColumns(DeviceSelectorModel& model);

    std::unique_ptr<KVHandler> kvHandler;
    DeviceHandlerData* tree = nullptr;
};

void TestDevicesTreeView::init()
{
    kvHandler.reset(new KVHandler);
    tree = new DeviceHandlerData(nullptr, kvHandler.get(), nullptr, nullptr);
}

void TestDevicesTreeView::cleanup()
{
    delete tree;
    tree = nullptr;
    kvHandler.reset();
}

void TestDevicesTreeView::fillTree()
{
    for (quint8 address : {2, 5}) {
        DeviceData* item = tree->createDeviceData("P1", address, 0x61);
        item->extensionSetPri(new TestExtension(descriptorOf(DevicePrimary, QStringLiteral("Dev")), item));
    }
}

void TestDevicesTreeView::setSelectorColumns(DeviceSelectorModel& model)
{
    // Column titles: "Module" (device 55), "Addr" (device 3), "RxTlgsSec" (port 8).
    model.setColumnIds({}, {17, 7, 8}, {55, 3, 0});
}

void TestDevicesTreeView::options_data()
{
    QTest::addColumn<bool>("sortable");
    QTest::addColumn<bool>("columnMenu");
    QTest::addColumn<bool>("movable");
    QTest::addColumn<bool>("autoResizeOption");
    QTest::newRow("plain") << false << false << false << false;
    QTest::newRow("selector") << true << false << false << false;
    QTest::newRow("column menu") << false << true << true << false;
    QTest::newRow("auto-resize option") << false << false << false << true;
}

void TestDevicesTreeView::options()
{
    QFETCH(bool, sortable);
    QFETCH(bool, columnMenu);
    QFETCH(bool, movable);
    QFETCH(bool, autoResizeOption);
    DevicesTreeView view(sortable, columnMenu, movable, autoResizeOption);
    const bool menu = columnMenu || autoResizeOption;
    QCOMPARE(view.isSortingEnabled(), sortable);
    QCOMPARE(view.header()->sectionsMovable(), movable);
    QCOMPARE(view.header()->toolTip().isEmpty(), !menu);
    QCOMPARE(view.header()->contextMenuPolicy(), menu ? Qt::CustomContextMenu : Qt::DefaultContextMenu);
    QCOMPARE(view.contextMenuPolicy(), Qt::CustomContextMenu);
    QCOMPARE(view.selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(view.selectionBehavior(), QAbstractItemView::SelectRows);
    // Without the option the columns always follow their contents.
    QCOMPARE(view.isAutoResize(), !autoResizeOption);
    QCOMPARE(view.autoResizeMenuAction()->text(), QStringLiteral("Autoresize columns"));
    QVERIFY(view.autoResizeMenuAction()->isCheckable());
    QVERIFY(!view.autoResizeMenuAction()->isChecked());
}

void TestDevicesTreeView::columnActions()
{
    DevicesTreeView view(true, true, true, true);
    DeviceSelectorModel selector(tree, 0, 0);
    view.setModel(&selector);
    // The default lists: one column, whose action is never checkable.
    QCOMPARE(view.columnActions().size(), 1);
    QCOMPARE(view.columnActions().at(0)->text(), QStringLiteral("Module"));
    QVERIFY(!view.columnActions().at(0)->isCheckable());

    // A model reset rebuilds the actions; a column with no id anywhere gets an empty action.
    selector.setColumnIds({}, {17, 7, 0, 8}, {55, 3});
    const QList<QAction*> actions = view.columnActions();
    QCOMPARE(actions.size(), 4);
    QCOMPARE(actions.at(1)->text(), QStringLiteral("Addr"));
    QVERIFY(actions.at(1)->isCheckable() && actions.at(1)->isChecked());
    QVERIFY(actions.at(2)->text().isEmpty());
    QVERIFY(!actions.at(2)->isCheckable());
    QCOMPARE(actions.at(3)->text(), QStringLiteral("RxTlgsSec"));

    // Column 0 is never hidden, whatever its action says.
    actions.at(0)->trigger();
    QVERIFY(!view.isColumnHidden(0));
    actions.at(3)->trigger();
    QVERIFY(view.isColumnHidden(3));

    // Over a status model the view has no column actions.
    DeviceStatusModel status(tree);
    view.setModel(&status);
    QVERIFY(view.columnActions().isEmpty());
}

void TestDevicesTreeView::headerMenuContents_data()
{
    QTest::addColumn<bool>("columnMenu");
    QTest::addColumn<bool>("autoResizeOption");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("no menu") << false << false << QStringList();
    QTest::newRow("auto-resize only") << false << true << QStringList{"Autoresize columns"};
    QTest::newRow("columns only") << true << false << QStringList{"Module", "Addr", "RxTlgsSec"};
    QTest::newRow("both") << true << true << QStringList{"Module", "Addr", "RxTlgsSec", "-", "Autoresize columns"};
}

void TestDevicesTreeView::headerMenuContents()
{
    QFETCH(bool, columnMenu);
    QFETCH(bool, autoResizeOption);
    QFETCH(QStringList, texts);
    DevicesTreeView view(false, columnMenu, false, autoResizeOption);
    DeviceSelectorModel selector(tree, 0, 0);
    setSelectorColumns(selector);
    view.setModel(&selector);
    view.resize(400, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    QStringList shown;
    bool isColumnMenu = false;
    PopupDriver driver([&](QMenu* menu) {
        shown = menuTexts(menu);
        isColumnMenu = qobject_cast<ColumnSelectorMenu*>(menu) != nullptr;
    });
    rightClickHeader(view);
    QCOMPARE(driver.done, !texts.isEmpty());
    QCOMPARE(shown, texts);
    QCOMPARE(isColumnMenu, !texts.isEmpty());
}

void TestDevicesTreeView::headerMenuDrivenByMouseAndKeys()
{
    fillTree();
    DevicesTreeView view(false, true, true, true);
    DeviceSelectorModel selector(tree, 0, 0);
    setSelectorColumns(selector);
    view.setModel(&selector);
    view.resize(400, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QSignalSpy settings(&view, &DevicesTreeView::sigSettingsChanged);
    QSignalSpy autoResize(&view, &DevicesTreeView::sigAutoResizeChanged);

    QStringList steps;
    {
    PopupDriver driver([&](QMenu* menu) {
        const QList<QAction*> actions = menu->actions();
        auto click = [menu](QAction* action) {
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
        };
        // A click on "Addr" hides its column and leaves the menu open.
        click(actions.at(1));
        steps << QStringLiteral("addr hidden %1 open %2").arg(view.isColumnHidden(1)).arg(menu->isVisible());
        // Down to "RxTlgsSec", Return: hidden too, still open.
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
        steps << QStringLiteral("rx hidden %1 open %2").arg(view.isColumnHidden(2)).arg(menu->isVisible());
        // Down again skips the separator; Enter switches automatic resizing on.
        QTest::keyClick(menu, Qt::Key_Down);
        steps << QStringLiteral("active %1").arg(menu->activeAction() ? menu->activeAction()->text() : QString());
        QTest::keyClick(menu, Qt::Key_Enter);
        steps << QStringLiteral("auto %1 open %2").arg(view.isAutoResize()).arg(menu->isVisible());
        // Column 0's action is not checkable: choosing it closes the menu and hides nothing.
        click(actions.at(0));
        steps << QStringLiteral("module hidden %1 open %2").arg(view.isColumnHidden(0)).arg(menu->isVisible());
    });
    rightClickHeader(view);
    QVERIFY(driver.done);
    }

    QCOMPARE(steps, (QStringList{"addr hidden 1 open 1", "rx hidden 1 open 1", "active Autoresize columns",
                                 "auto 1 open 1", "module hidden 0 open 0"}));
    QCOMPARE(autoResize.count(), 1);
    QCOMPARE(autoResize.at(0).at(0).toBool(), true);
    QVERIFY(view.autoResizeMenuAction()->isChecked());
    // Every choice of a column reports the header state, the last one after column 0.
    QVERIFY(settings.count() >= 3);
    QCOMPARE(settings.last().at(0).toByteArray(), view.header()->saveState());

    // The next menu shows the actions checked as the columns are.
    QList<bool> checked;
    PopupDriver second([&](QMenu* menu) {
        for (QAction* action : menu->actions())
            checked << action->isChecked();
    });
    rightClickHeader(view);
    QCOMPARE(checked, (QList<bool>{false, false, false, false, true}));
}

void TestDevicesTreeView::settingsOutAndIn()
{
    fillTree();
    DevicesTreeView first(false, true, true, false);
    DeviceSelectorModel firstModel(tree, 0, 0);
    setSelectorColumns(firstModel);
    first.setModel(&firstModel);
    first.setAutoResize(false);
    QSignalSpy settings(&first, &DevicesTreeView::sigSettingsChanged);

    first.columnActions().at(2)->trigger();
    first.header()->moveSection(1, 2);
    first.header()->resizeSection(0, 150);
    QVERIFY(settings.count() >= 3);
    const QByteArray state = settings.last().at(0).toByteArray();
    QCOMPARE(state, first.header()->saveState());

    // The plug-in keeps the state in its settings and hands it to another view of its kind.
    {
        QSettings store(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("treeviews-test"),
                        QStringLiteral("views"));
        store.setValue(QStringLiteral("ChildModules/Header"), state);
        store.sync();
        QCOMPARE(store.status(), QSettings::NoError);
    }
    QSettings store(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("treeviews-test"),
                    QStringLiteral("views"));
    const QByteArray readBack = store.value(QStringLiteral("ChildModules/Header")).toByteArray();
    QCOMPARE(readBack, state);

    DevicesTreeView second(false, true, true, false);
    DeviceSelectorModel secondModel(tree, 0, 0);
    setSelectorColumns(secondModel);
    second.setModel(&secondModel);
    second.setSettings(readBack);
    QVERIFY(second.isColumnHidden(2));
    QVERIFY(!second.isColumnHidden(1));
    QCOMPARE(second.header()->visualIndex(1), 2);
    QCOMPARE(second.header()->sectionSize(0), 150);
    QCOMPARE(second.header()->saveState(), state);

    // The view's own state comes back without effect; bytes the header refuses change nothing.
    settings.clear();
    first.setSettings(state);
    QCOMPARE(settings.count(), 0);
    QCOMPARE(first.header()->saveState(), state);
    second.setSettings(QByteArray("not a header state"));
    QCOMPARE(second.header()->saveState(), state);
}

void TestDevicesTreeView::autoResizeKeepsWidthsPrivate()
{
    DevicesTreeView view(false, false, false, true);
    DeviceSelectorModel selector(tree, 0, 0);
    setSelectorColumns(selector);
    view.setModel(&selector);
    QSignalSpy settings(&view, &DevicesTreeView::sigSettingsChanged);
    QSignalSpy switched(&view, &DevicesTreeView::sigAutoResizeChanged);

    // Off (the option's start): a user's resize is reported.
    view.header()->resizeSection(1, 90);
    QCOMPARE(settings.count(), 1);

    view.setAutoResize(true);
    view.setAutoResize(true);
    QCOMPARE(switched.count(), 1);
    QVERIFY(view.autoResizeMenuAction()->isChecked());
    view.header()->resizeSection(1, 120);
    QCOMPARE(settings.count(), 1);

    view.autoResizeMenuAction()->trigger(); // the menu entry switches it off again
    QVERIFY(!view.isAutoResize());
    QCOMPARE(switched.count(), 2);
    view.header()->resizeSection(1, 60);
    QCOMPARE(settings.count(), 2);
}

void TestDevicesTreeView::throttledResize()
{
    DeviceData* device = tree->createDeviceData("P1", 3, 0x61);
    qint64 now = 10000;
    MeasuringView view(false, false, false, false);
    view.setTimeSource([&now] { return now; });
    DeviceStatusModel status(tree);
    status.setColumnIds({}, {2, 0}, {55, 29});
    view.setModel(&status);
    view.expandAll();
    QCoreApplication::processEvents(); // the full pass after expanding runs queued
    view.measured.clear();
    const int widthBefore = view.columnWidth(1);

    // Changes within the interval since the last resize wait, remembered once per column.
    now += 1000;
    device->onKVDeviceUserAreaChanged(nullptr, QStringLiteral("a user text long enough to widen its column"));
    now += 1500; // exactly 2500 ms: still waiting
    device->onKVDeviceUserAreaChanged(nullptr, QStringLiteral("a user text long enough to widen its column!"));
    QVERIFY(view.measured.isEmpty());
    QCOMPARE(view.pendingResizes(), (QList<int>{1, 0}));
    QCOMPARE(view.columnWidth(1), widthBefore);

    // The first change after the interval resizes every remembered column once.
    now += 1;
    emit device->sigDataChanged(device, 29);
    QCOMPARE(view.measured, (QMap<int, int>{{0, 1}, {1, 1}}));
    QVERIFY(view.pendingResizes().isEmpty());
    QVERIFY(view.columnWidth(1) > widthBefore);

    // The clock restarted with that pass.
    view.measured.clear();
    now += 100;
    emit device->sigDataChanged(device, 29);
    QVERIFY(view.measured.isEmpty());
    QCOMPARE(view.pendingResizes(), QList<int>{1});

    // With automatic resizing off nothing is remembered.
    DevicesTreeView fixed(false, false, false, true);
    fixed.setModel(&status);
    now += 10000;
    emit device->sigDataChanged(device, 29);
    QVERIFY(fixed.pendingResizes().isEmpty());
}

void TestDevicesTreeView::fullResizeWithHugeViewport()
{
    fillTree();
    QWidget window;
    auto* view = new MeasuringView(false, false, false, false, &window);
    DeviceSelectorModel selector(tree, 0, 0);
    selector.setColumnIds({}, {17, 2, 7, 8}, {55, 3, 5, 6});
    view->setModel(&selector);
    // The viewport does not start at the view's left edge.
    view->setStyleSheet(QStringLiteral("QTreeView { border: 40px solid black; }"));
    view->setGeometry(10, 10, 300, 200);
    window.resize(400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect viewportBefore = view->viewport()->geometry();
    QVERIFY(viewportBefore.left() >= 40);
    view->measured.clear();
    view->viewportRects.clear();

    // Expanding queues the full pass: it runs after the view's own layout, once
    // for any number of expanded items.
    view->expandAll();
    QVERIFY(view->measured.isEmpty());
    QCoreApplication::processEvents();
    QCOMPARE(view->measured, (QMap<int, int>{{0, 1}, {1, 1}, {2, 1}, {3, 1}}));
    for (const QRect& rect : qAsConst(view->viewportRects)) {
        // As wide as a widget may be, and no coordinate wrapped around.
        QVERIFY2(rect.width() >= 1000000, qPrintable(QString::number(rect.width())));
        QVERIFY(rect.right() > rect.left());
        QCOMPARE(rect.topLeft(), viewportBefore.topLeft());
    }
    // The viewport is back inside the view.
    QVERIFY(view->viewport()->width() <= view->width());
    QCOMPARE(view->viewport()->pos(), viewportBefore.topLeft());
    QVERIFY(view->isVisible());
    for (int c = 0; c < 4; ++c)
        QVERIFY(view->columnWidth(c) > 0 && view->columnWidth(c) < 2000);

    // A view its owner hid stays hidden.
    view->hide();
    view->onResizeAllColumnsToContent();
    QVERIFY(view->isHidden());
}

void TestDevicesTreeView::downKeyKeepsCurrentRowWhole_data()
{
    QTest::addColumn<bool>("byPixels");
    QTest::newRow("by rows (Device Monitor)") << false;
    QTest::newRow("by pixels (Device Selector)") << true;
}

void TestDevicesTreeView::downKeyKeepsCurrentRowWhole()
{
    QFETCH(bool, byPixels);
    // The Device Monitor's columns over five ports where nothing answered and one with eight
    // devices: port rows are taller than device rows, so that more rows fit at the end of the
    // list than at its start.
    for (int port = 1; port <= 6; ++port)
        tree->createControllerData(QStringLiteral("P%1").arg(port));
    for (quint8 address = 1; address <= 8; ++address)
        tree->createDeviceData(QStringLiteral("P6"), address, 0x61);
    DevicesTreeView view(false, false, false, false);
    view.setVerticalScrollMode(byPixels ? QAbstractItemView::ScrollPerPixel : QAbstractItemView::ScrollPerItem);
    DeviceStatusModel status(tree);
    status.setColumnIds({}, {2, 7, 8}, {0, 0, 0, 3, 5, 6, 7, 10, 31, 32, 34, 19, 26, 27, 28, 30, 58, 61, 40, 41,
                                          42, 43, 36, 37, 38, 39, 35, 0});
    view.setTreeModel(&status);
    view.expandAll();
    view.resize(500, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setFocus();

    QList<QPersistentModelIndex> rows;
    for (QModelIndex row = status.index(0, 0); row.isValid(); row = view.indexBelow(row))
        rows << row;
    QCOMPARE(rows.size(), 14);
    const int portRow = view.visualRect(rows.first()).height();
    const int deviceRow = view.visualRect(rows.last()).height();
    QVERIFY2(portRow > deviceRow, qPrintable(QStringLiteral("%1, %2").arg(portRow).arg(deviceRow)));
    // Room for six device rows: the sixth port row, sixth from the top, is cut at the bottom
    // by six times the difference in height.
    view.resize(view.width(), view.height() + 6 * deviceRow - view.viewport()->height());
    QTRY_COMPARE(view.viewport()->height(), 6 * deviceRow);
    QVERIFY(view.verticalScrollBar()->maximum() > 0);

    // The Down key through every row: the current row is wholly in sight each time.
    view.setCurrentIndex(rows.first());
    const QRect area = view.viewport()->rect();
    for (int r = 1; r < rows.size(); ++r) {
        QTest::keyClick(&view, Qt::Key_Down);
        QCOMPARE(QPersistentModelIndex(view.currentIndex()), rows.at(r));
        const QRect shown = view.visualRect(view.currentIndex());
        QVERIFY2(area.contains(shown), qPrintable(QStringLiteral("row %1 at y %2..%3, viewport 0..%4, bar %5 of %6")
                                                      .arg(r)
                                                      .arg(shown.top())
                                                      .arg(shown.bottom())
                                                      .arg(area.bottom())
                                                      .arg(view.verticalScrollBar()->value())
                                                      .arg(view.verticalScrollBar()->maximum())));
    }
    // The last row ends the list at the viewport's bottom.
    QCOMPARE(view.verticalScrollBar()->value(), view.verticalScrollBar()->maximum());
}

void TestDevicesTreeView::requestsOnCells()
{
    fillTree();
    DevicesTreeView view(false, false, false, false);
    DeviceStatusModel status(tree);
    status.setColumnIds({}, {2}, {3, 5});
    view.setModel(&status);
    view.expandAll();
    view.resize(300, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QSignalSpy menus(&view, &DevicesTreeView::sigContextMenuRequest);
    QSignalSpy tips(&view, &DevicesTreeView::sigToolTipRequest);
    QSignalSpy modelMenus(&status, &DeviceStatusModel::sigItemContextMenu);
    PopupDriver closer([](QMenu*) {});

    DeviceData* d5 = tree->dataGetAllDeviceData("P1").first();
    const QModelIndex cell = status.indexForItem(d5, 1);
    const QPoint pos = view.visualRect(cell).center();
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, pos, view.viewport()->mapToGlobal(pos));
    QApplication::sendEvent(view.viewport(), &menuEvent);
    QCOMPARE(menus.count(), 1);
    QCOMPARE(menus.at(0).at(0).value<QModelIndex>(), cell);
    QCOMPARE(menus.at(0).at(1).value<QWidget*>(), &view);
    QCOMPARE(menus.at(0).at(2).toInt(), 1);
    QCOMPARE(menus.at(0).at(3).toPoint(), view.viewport()->mapToGlobal(pos));
    // The request reached the model as the proxy's source request.
    QCOMPARE(modelMenus.count(), 1);

    const QPoint below(10, view.viewport()->height() - 5);
    QVERIFY(!view.indexAt(below).isValid());
    QContextMenuEvent emptyEvent(QContextMenuEvent::Mouse, below, view.viewport()->mapToGlobal(below));
    QApplication::sendEvent(view.viewport(), &emptyEvent);
    QCOMPARE(menus.count(), 1);

    QHelpEvent tipEvent(QEvent::ToolTip, pos, view.viewport()->mapToGlobal(pos));
    QApplication::sendEvent(view.viewport(), &tipEvent);
    QCOMPARE(tips.count(), 1);
    QCOMPARE(tips.at(0).at(0).value<QModelIndex>(), cell);
    QCOMPARE(tips.at(0).at(2).toInt(), 1);
    QCOMPARE(tips.at(0).at(3).toPoint(), view.viewport()->mapToGlobal(pos));
    QHelpEvent emptyTip(QEvent::ToolTip, below, view.viewport()->mapToGlobal(below));
    QApplication::sendEvent(view.viewport(), &emptyTip);
    QCOMPARE(tips.count(), 1);
}

void TestDevicesTreeView::persistentEditorsForInsertedRows()
{
    DeviceData* before = tree->createDeviceData("P1", 1, 0x61);
    DevicesTreeView view(false, false, false, false);
    DeviceStatusModel status(tree);
    status.setColumnIds({}, {2, 0, 0}, {3, 5, 20});
    view.setModel(&status);
    view.setItemDelegateForColumn(1, new EditorDelegate(5, &view));
    // The firmware column got the firmware delegate of the device items.
    QVERIFY(qobject_cast<AvailableFWDelegate*>(view.itemDelegateForColumn(2)));

    DeviceData* inserted = tree->createDeviceData("P1", 2, 0x61);
    tree->createControllerData("P2");
    DeviceData* onNewPort = tree->createDeviceData("P2", 7, 0x61);

    for (DeviceData* device : {inserted, onNewPort}) {
        QVERIFY(!view.isPersistentEditorOpen(status.indexForItem(device, 0)));
        QVERIFY(view.isPersistentEditorOpen(status.indexForItem(device, 1)));
        QVERIFY(view.isPersistentEditorOpen(status.indexForItem(device, 2)));
    }
    // Rows there before the model was set, and top-level rows, get none.
    QVERIFY(!view.isPersistentEditorOpen(status.indexForItem(before, 1)));
    QVERIFY(!view.isPersistentEditorOpen(status.indexForItem(before, 2)));
    ControllerData* port = tree->dataGetControllerData("P2");
    for (int c = 0; c < 3; ++c)
        QVERIFY(!view.isPersistentEditorOpen(status.indexForItem(port, c)));
}

void TestDevicesTreeView::treeHeaderKeepsWidgets()
{
    DevicesTreeView view(true, false, false, false);
    DeviceStatusModel status(tree);
    status.setColumnIds({}, {2, 7}, {3, 5});
    view.setModel(&status);
    auto* header = qobject_cast<DHTreeHeaderView*>(view.header());
    QVERIFY(header);
    QCOMPARE(header->orientation(), Qt::Horizontal);
    QVERIFY(header->sectionsClickable());
    QVERIFY(view.isSortingEnabled());
    QVERIFY(header->isSortIndicatorShown());

    QPointer<QWidget> first = new QWidget;
    header->setHeaderWidget(1, first);
    QCOMPARE(first->parent(), header);
    QCOMPARE(header->headerWidget(1), first.data());
    QPointer<QWidget> second = new QWidget;
    header->setHeaderWidget(1, second);
    QCOMPARE(header->headerWidget(1), second.data());
    QVERIFY(first); // deleted later, not at once
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!first);
    QVERIFY(second);
    // A widget its owner deletes is not kept as a dangling pointer.
    delete second;
    QCOMPARE(header->headerWidget(1), nullptr);
}

void TestDevicesTreeView::checkBoxHeader()
{
    QStandardItemModel model(2, 3);
    QTableView table;
    auto* header = new HVCheckBox(Qt::Horizontal, &table);
    table.setHorizontalHeader(header);
    table.setModel(&model);
    header->setText(QStringLiteral("All"));
    header->setColumnPosition(1);
    table.resize(400, 200);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    header->viewport()->grab(); // paints the sections: the check box learns its place
    const QRect box = header->checkBoxGeometry();
    QVERIFY(box.isValid());
    QCOMPARE(box.left(), header->sectionViewportPosition(1) + 3);
    QCOMPARE(box.right(), header->sectionViewportPosition(1) + header->sectionSize(1) - 1 - 2);

    QSignalSpy toggled(header, &HVCheckBox::toggled);
    QSignalSpy pressed(header, &QHeaderView::sectionPressed);
    header->setChecked(true);
    QVERIFY(header->isChecked());
    QCOMPARE(toggled.count(), 0);
    header->setEnabled(false);
    header->setChecked(false);
    QVERIFY(header->isChecked());
    header->setEnabled(true);

    // While the header is disabled a press on the box does nothing.
    header->setEnabled(false);
    QTest::mousePress(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(box.left() + 4, box.center().y()));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(box.left() + 4, box.center().y()));
    QCOMPARE(toggled.count(), 0);
    QVERIFY(header->isChecked());
    header->setEnabled(true);

    // A press on the box toggles it and is not seen by the base header.
    QTest::mousePress(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(box.left() + 4, box.center().y()));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(box.left() + 4, box.center().y()));
    QCOMPARE(toggled.count(), 1);
    QCOMPARE(toggled.at(0).at(0).toBool(), false);
    QCOMPARE(pressed.count(), 0);
    // The 3-pixel strip left of the box, and other sections, belong to the base header.
    const QPoint strip(header->sectionViewportPosition(1) + 1, box.center().y());
    QTest::mousePress(header->viewport(), Qt::LeftButton, Qt::NoModifier, strip);
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, Qt::NoModifier, strip);
    QCOMPARE(toggled.count(), 1);
    const QPoint other(header->sectionViewportPosition(2) + header->sectionSize(2) / 2, box.center().y());
    QTest::mousePress(header->viewport(), Qt::LeftButton, Qt::NoModifier, other);
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, Qt::NoModifier, other);
    QCOMPARE(toggled.count(), 1);
    QCOMPARE(pressed.count(), 1);
    QCOMPARE(pressed.at(0).at(0).toInt(), 2);
}

void TestDevicesTreeView::childTableRequests()
{
    QStandardItemModel model(3, 2);
    for (int r = 0; r < 3; ++r)
        model.setItem(r, 0, new QStandardItem(QStringLiteral("row %1").arg(r)));
    ChildTableView table;
    table.setModel(&model);
    table.resize(300, 300);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    QCOMPARE(table.selectionBehavior(), QAbstractItemView::SelectRows);
    QVERIFY(!table.showGrid());
    QSignalSpy menus(&table, &ChildTableView::sigContextMenuRequest);
    QSignalSpy tips(&table, &ChildTableView::sigToolTipRequest);

    const QModelIndex cell = model.index(1, 1);
    const QPoint pos = table.visualRect(cell).center();
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, pos, table.viewport()->mapToGlobal(pos));
    QApplication::sendEvent(table.viewport(), &menuEvent);
    QCOMPARE(menus.count(), 1);
    QCOMPARE(menus.at(0).at(0).value<QModelIndex>(), cell);
    QCOMPARE(menus.at(0).at(1).toInt(), 1);
    const QPoint below(5, table.viewport()->height() - 3);
    QContextMenuEvent emptyEvent(QContextMenuEvent::Mouse, below, table.viewport()->mapToGlobal(below));
    QApplication::sendEvent(table.viewport(), &emptyEvent);
    QCOMPARE(menus.count(), 1);

    QHelpEvent tipEvent(QEvent::ToolTip, pos, table.viewport()->mapToGlobal(pos));
    QApplication::sendEvent(table.viewport(), &tipEvent);
    QCOMPARE(tips.count(), 1);
    QCOMPARE(tips.at(0).at(1).toInt(), 1);

    table.onCurrentChanged(model.index(2, 1), QModelIndex());
    QVERIFY(table.selectionModel()->isRowSelected(2, QModelIndex()));
    model.setData(model.index(0, 0), QStringLiteral("a much longer text than the column had before"));
    const int before = table.columnWidth(0);
    table.onDataChanged(model.index(0, 0), model.index(0, 0));
    QVERIFY(table.columnWidth(0) > before);
}

QTEST_MAIN(TestDevicesTreeView)
#include "tst_devicestreeview.moc"
