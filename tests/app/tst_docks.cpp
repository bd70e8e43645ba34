// The dock widgets of the main window: the quick-connect button following the connection state,
// the device selector's choice of the first row with an extension, its width that fits the rows
// of every port and that it keeps from one connection to the next, its tool tips for rows that do
// not fit and its current row kept in sight, and the application log viewer that follows new
// lines only while its scroll bar sits at the bottom.

#include "applicationlog.h"
#include "applog.h"
#include "button.h"
#include "devicedata.h"
#include "devicehandler.h"
#include "devicehandlerdata.h"
#include "deviceselector.h"
#include "deviceselectormodel.h"
#include "devicestreeview.h"
#include "dhextension.h"
#include "kvhandler.h"
#include "mainwindow.h"
#include "quickconnect.h"
#include "startup.h"

#include <QDockWidget>
#include <QFile>
#include <QHelpEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolTip>
#include <QtTest>

namespace {

// Enough lines that the log view can scroll.
void writeLines(const QString& prefix, int count)
{
    for (int i = 0; i < count; ++i)
        _AppLog::GetInstance()->WriteLogLine(QStringLiteral("%1 %2").arg(prefix).arg(i));
}

bool documentEndsWith(const QString& text)
{
    return _AppLog::GetInstance()->getLogDocument()->toPlainText().endsWith(text);
}

// The least an extension needs to be one.
class BareExtension : public DHExtension
{
public:
    explicit BareExtension(DHDataItem* item)
        : DHExtension(nullptr, nullptr, nullptr, nullptr, nullptr, item, nullptr)
    {
    }
    DHExtensionId extGetExtensionId() override { return DHExtensionId(); }
    void extItemCurrent(tChains, DHDataItem*, DHDataItem::ExtCurrentFlags&) override {}
    void extMainLoop() override {}
};

DHDataItem* currentSelectorItem(DeviceSelector* selector)
{
    return selector->selectorModel()->itemSelectionModel->currentIndex().data(Qt::UserRole).value<DHDataItem*>();
}

// Every row of the tree, in the order it shows them (all of them expanded).
QList<QModelIndex> treeRows(QTreeView* view)
{
    QList<QModelIndex> rows;
    for (QModelIndex index = view->model()->index(0, 0); index.isValid(); index = view->indexBelow(index))
        rows.append(index);
    return rows;
}

// The texts of the rows whose icon and text do not fit the tree's width: cut at its right edge
// (when the tree does not scroll sideways) or beyond it.
QStringList cutRows(QTreeView* view)
{
    QStringList cut;
    const int offset = view->horizontalScrollBar()->value();
    for (const QModelIndex& index : treeRows(view)) {
        const int left = view->visualRect(index).left() + offset;
        if (left + view->sizeHintForIndex(index).width() > view->viewport()->width())
            cut << index.data().toString();
    }
    return cut;
}

// A device row as a plug-in makes it: with its extension (else the selector hides it) and its
// large icon, which makes its row taller than a port's.
DeviceData* addDevice(DeviceHandlerData* tree, const QString& port, quint8 address)
{
    DeviceData* device = tree->createDeviceData(port, address, 0x71);
    if (!device)
        return nullptr;
    QPixmap large(32, 32);
    large.fill(Qt::darkRed);
    QPixmap small(16, 16);
    small.fill(Qt::darkRed);
    device->setIcons(small, large);
    device->extensionSetPri(new BareExtension(device));
    return device;
}

QDockWidget* selectorDock(MainWindow& window)
{
    for (QDockWidget* dock : window.findChildren<QDockWidget*>()) {
        if (qobject_cast<DeviceSelector*>(dock->widget()))
            return dock;
    }
    return nullptr;
}

// Shows the window at the size a laptop's screen leaves it; its selector dock, null when it was
// not shown or has none.
QDockWidget* showOnLaptop(MainWindow& window)
{
    // Not maximised on the small offscreen screen, so that it takes this size.
    window.setWindowState(Qt::WindowNoState);
    window.resize(1366, 708);
    window.show();
    return QTest::qWaitForWindowExposed(&window) ? selectorDock(window) : nullptr;
}

// The row wholly inside the visible part of the tree.
bool rowInSight(QTreeView* view, const QModelIndex& index)
{
    const QRect row = view->visualRect(index);
    return row.isValid() && view->viewport()->rect().contains(QRect(0, row.top(), 1, row.height()));
}

} // namespace

class TestDocks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void quickConnectFollowsState_data();
    void quickConnectFollowsState();

    void selectorPicksFirstRowWithExtension();
    void selectorFitsRowsOfEveryPort();
    void selectorKeepsItsWidthBetweenConnections();
    void selectorKeepsCurrentRowInSight_data();
    void selectorKeepsCurrentRowInSight();

    void logFollowsOnlyAtBottom();
    void logShownFirstTimeAtNewestLine();

private:
    QTemporaryDir m_home;
};

void TestDocks::initTestCase()
{
    // Settings of its own: no window state of an earlier run replaces the default layout.
    QVERIFY(m_home.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.path() + QStringLiteral("/config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.path() + QStringLiteral("/data")));
    setApplicationIdentity();
}

void TestDocks::quickConnectFollowsState_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("opens");
    QTest::addColumn<int>("closes");

    // A click on the button and a direct call of the click handler, in each state.
    QTest::newRow("disconnected") << int(DeviceHandler::Disconnected) << true << "Connect" << 2 << 0;
    QTest::newRow("connecting") << int(DeviceHandler::Connecting) << false << "Connecting" << 0 << 0;
    QTest::newRow("connected") << int(DeviceHandler::Connected) << true << "Disconnect" << 0 << 2;
    QTest::newRow("disconnecting") << int(DeviceHandler::Disconnecting) << false << "Disconnecting" << 0 << 0;
}

void TestDocks::quickConnectFollowsState()
{
    QFETCH(int, state);
    QFETCH(bool, enabled);
    QFETCH(QString, text);
    QFETCH(int, opens);
    QFETCH(int, closes);

    MainWindow window;
    auto* quick = window.findChild<QuickConnect*>();
    QVERIFY(quick);
    auto* button = quick->findChild<Button*>(QStringLiteral("connectButton"));
    QVERIFY(button);
    DeviceHandler* handler = window.deviceHandlerObject();
    QCOMPARE(button->text(), QStringLiteral("Connect"));
    QVERIFY(button->isEnabled());

    // The requests are only watched here; no port is opened.
    QVERIFY(disconnect(quick, &QuickConnect::sigOpenPorts, handler, &DeviceHandler::slotOpenPorts));
    QVERIFY(disconnect(quick, &QuickConnect::sigClosePorts, handler, &DeviceHandler::slotClosePorts));
    QSignalSpy open(quick, &QuickConnect::sigOpenPorts);
    QSignalSpy close(quick, &QuickConnect::sigClosePorts);

    emit handler->sigConnectStateChanged(DeviceHandler::eConnectState(state));
    QCOMPARE(button->isEnabled(), enabled);
    QCOMPARE(button->text(), text);

    button->click();
    quick->onConnectButtonClick();
    QCOMPARE(open.count(), opens);
    for (const QList<QVariant>& request : qAsConst(open))
        QVERIFY(request.at(0).toStringList().isEmpty()); // every port
    QCOMPARE(close.count(), closes);
}

void TestDocks::selectorPicksFirstRowWithExtension()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* selector = window.findChild<DeviceSelector*>();
    QVERIFY(selector);
    DeviceHandler* handler = window.deviceHandlerObject();
    DeviceHandlerData* tree = handler->deviceHandlerData();

    tree->createControllerData(QStringLiteral("P"));
    tree->createDeviceData(QStringLiteral("P"), 1, 0x71);
    DeviceData* second = tree->createDeviceData(QStringLiteral("P"), 2, 0x71);
    QVERIFY(second);

    // No row with an extension yet: the current row stays as it was.
    DHDataItem* before = currentSelectorItem(selector);
    emit handler->sigSelectFirstItem();
    QCOMPARE(currentSelectorItem(selector), before);

    // The device below the port is reached: the view opens port rows as devices appear.
    second->extensionSetPri(new BareExtension(second));
    emit handler->sigSelectFirstItem();
    QTRY_COMPARE(currentSelectorItem(selector), static_cast<DHDataItem*>(second));
}

void TestDocks::selectorFitsRowsOfEveryPort()
{
    // A laptop's screen; the ports of a collection open together and finish their scans one
    // after the other.
    MainWindow window;
    QDockWidget* dock = showOnLaptop(window);
    QVERIFY(dock);
    auto* selector = qobject_cast<DeviceSelector*>(dock->widget());
    DevicesTreeView* view = selector->treeView();
    // The default layout: an empty tree gets the narrowest selector.
    QTRY_COMPARE(dock->width(), int(DeviceSelector::kNarrowest));
    KVHandler* bus = window.busHandler();
    DeviceHandler* handler = window.deviceHandlerObject();
    DeviceHandlerData* tree = handler->deviceHandlerData();

    const QString bench = QStringLiteral("Simulator Bench");
    const QString picker = QStringLiteral("Simulator Talvex PP 1");
    emit bus->sigControllerOpening(bench);
    emit bus->sigControllerOpening(picker);
    QVERIFY(addDevice(tree, bench, 1));
    emit bus->sigControllerBusScanEnded(bench, false);
    // The start-up of the devices found so far (the bus library reports every scan ended while
    // the second port has not reported its opening yet); the second port's rows come after.
    emit handler->sigSelectFirstItem();
    QTRY_VERIFY(currentSelectorItem(selector));
    QVERIFY(addDevice(tree, picker, 1));
    QVERIFY(addDevice(tree, picker, 2));
    emit bus->sigControllerBusScanEnded(picker, false);
    QTRY_VERIFY2(cutRows(view).isEmpty(), qPrintable(cutRows(view).join(QStringLiteral(", "))));
    const int fitted = dock->width();
    QVERIFY(fitted > DeviceSelector::kNarrowest);

    // A port opened later, with a longer name: the dock, still as the default layout made it,
    // follows its rows.
    const QString booster = QStringLiteral("Simulator Talvex PP 123");
    emit bus->sigControllerOpening(booster);
    QVERIFY(addDevice(tree, booster, 3));
    emit bus->sigControllerBusScanEnded(booster, false);
    QTRY_VERIFY2(cutRows(view).isEmpty(), qPrintable(cutRows(view).join(QStringLiteral(", "))));
    QVERIFY(dock->width() > fitted);
    QVERIFY(dock->width() <= DeviceSelector::kWidest);

    // The user makes the dock narrower: it stays so when rows come; a row that does not fit
    // has its whole text as its tool tip, a row that fits has not.
    window.resizeDocks({dock}, {DeviceSelector::kNarrowest}, Qt::Horizontal);
    QTRY_COMPARE(dock->width(), int(DeviceSelector::kNarrowest));
    const QString late = QStringLiteral("Simulator port opened late with a long name");
    emit bus->sigControllerOpening(late);
    QVERIFY(addDevice(tree, late, 4));
    emit bus->sigControllerBusScanEnded(late, false);
    QTRY_VERIFY(cutRows(view).contains(late));
    QCOMPARE(dock->width(), int(DeviceSelector::kNarrowest));

    const auto toolTipAt = [view](const QModelIndex& index) {
        QToolTip::hideText();
        const QPoint pos = view->visualRect(index).center();
        QHelpEvent help(QEvent::ToolTip, pos, view->viewport()->mapToGlobal(pos));
        QCoreApplication::sendEvent(view->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    const QStringList cut = cutRows(view);
    int shown = 0;
    for (const QModelIndex& index : treeRows(view)) {
        const QString text = index.data().toString();
        view->scrollTo(index);
        if (cut.contains(text)) {
            QCOMPARE(toolTipAt(index), text);
            ++shown;
        } else {
            QVERIFY2(toolTipAt(index) != text, qPrintable(text));
        }
    }
    QVERIFY(shown >= 1);
    QToolTip::hideText();
}

void TestDocks::selectorKeepsItsWidthBetweenConnections()
{
    // The Quick Connect button sits centred above the selector, in the same column: the rows
    // that go at Disconnect leave the column as it is, and the next connection's rows, here
    // narrower, take it only once its start-up has ended.
    MainWindow window;
    QDockWidget* dock = showOnLaptop(window);
    QVERIFY(dock);
    auto* selector = qobject_cast<DeviceSelector*>(dock->widget());
    const QAbstractItemModel* rows = selector->treeView()->model();
    QTRY_COMPARE(dock->width(), int(DeviceSelector::kNarrowest));
    KVHandler* bus = window.busHandler();
    DeviceHandler* handler = window.deviceHandlerObject();
    DeviceHandlerData* tree = handler->deviceHandlerData();
    QSignalSpy settled(selector, &DeviceSelector::rowsSettled);

    const QString wide = QStringLiteral("Simulator Talvex with pulse picker 1");
    emit bus->sigControllerOpening(wide);
    QVERIFY(addDevice(tree, wide, 1));
    emit bus->sigControllerBusScanEnded(wide, false);
    emit handler->sigSelectFirstItem();
    QTRY_VERIFY(dock->width() > DeviceSelector::kNarrowest && dock->width() == selector->fittingWidth());
    const int connected = dock->width();

    // Disconnect: the port closes and its rows go.
    settled.clear();
    tree->removeControllerData(wide);
    emit bus->sigControllerClosed(wide);
    QVERIFY(settled.wait());
    QCOMPARE(rows->rowCount(), 0);
    QCOMPARE(dock->width(), connected);

    // The next connection's rows come and its start-up ends.
    const QString narrow = QStringLiteral("P");
    emit bus->sigControllerOpening(narrow);
    QVERIFY(addDevice(tree, narrow, 1));
    settled.clear();
    emit bus->sigControllerBusScanEnded(narrow, false);
    QVERIFY(settled.wait());
    QVERIFY(rows->rowCount() > 0);
    QCOMPARE(dock->width(), connected);
    emit handler->sigSelectFirstItem();
    QTRY_COMPARE(dock->width(), int(DeviceSelector::kNarrowest));
}

void TestDocks::selectorKeepsCurrentRowInSight_data()
{
    QTest::addColumn<bool>("keyboard");
    QTest::addColumn<int>("height"); // the selector dock's, 0 for the default layout's

    QTest::newRow("keyboard") << true << 0;
    QTest::newRow("keyboard, low dock") << true << 150;
    QTest::newRow("program") << false << 0;
    QTest::newRow("program, low dock") << false << 150;
}

void TestDocks::selectorKeepsCurrentRowInSight()
{
    QFETCH(bool, keyboard);
    QFETCH(int, height);

    MainWindow window;
    QDockWidget* dock = showOnLaptop(window);
    QVERIFY(dock);
    auto* selector = qobject_cast<DeviceSelector*>(dock->widget());
    DevicesTreeView* view = selector->treeView();
    DeviceHandlerData* tree = window.deviceHandlerObject()->deviceHandlerData();

    // Tall device rows first, then many low port rows without devices: more rows than the
    // tree shows, of different heights.
    for (int p = 0; p < 3; ++p) {
        const QString port = QStringLiteral("Port %1").arg(p);
        for (quint8 address = 1; address <= 6; ++address)
            QVERIFY(addDevice(tree, port, address));
    }
    for (int p = 3; p < 30; ++p)
        tree->createControllerData(QStringLiteral("Port %1").arg(p, 2, 10, QLatin1Char('0')));
    if (height > 0) {
        // The Quick Connect dock above it takes the rest of the column.
        QDockWidget* above = nullptr;
        for (QDockWidget* other : window.findChildren<QDockWidget*>()) {
            if (other != dock && other->isVisible() && window.dockWidgetArea(other) == window.dockWidgetArea(dock))
                above = other;
        }
        QVERIFY(above);
        QTRY_VERIFY(dock->height() > 0 && above->height() > 0);
        window.resizeDocks({above, dock}, {above->height() + dock->height() - height, height}, Qt::Vertical);
    }
    const int rowCount = 3 * 7 + 27;
    QTRY_COMPARE(treeRows(view).size(), rowCount);
    QTRY_VERIFY(view->verticalScrollBar()->maximum() > 0);
    if (height > 0)
        QTRY_VERIFY(dock->height() <= height + 30);

    const QList<QModelIndex> rows = treeRows(view);
    QItemSelectionModel* selection = view->selectionModel();
    selection->setCurrentIndex(rows.first(), QItemSelectionModel::SelectCurrent);
    QVERIFY(rowInSight(view, rows.first()));
    if (keyboard) {
        // Down to the last row and back up.
        view->setFocus();
        for (int step = 1; step < 2 * rows.size(); ++step) {
            QTest::keyClick(view, step < rows.size() ? Qt::Key_Down : Qt::Key_Up);
            const QModelIndex current = selection->currentIndex();
            QVERIFY2(rowInSight(view, current), qPrintable(QStringLiteral("%1 after %2 keys, at %3 of %4")
                                                               .arg(current.data().toString())
                                                               .arg(step)
                                                               .arg(view->visualRect(current).bottom())
                                                               .arg(view->viewport()->height())));
        }
        QCOMPARE(selection->currentIndex(), rows.first());
    } else {
        // To the next row, then far and near jumps in both directions.
        for (int i = 0; i < 2 * rows.size(); ++i) {
            const QModelIndex index = rows.at(i < rows.size() ? i : (i * 17) % rows.size());
            selection->setCurrentIndex(index, QItemSelectionModel::SelectCurrent);
            QVERIFY2(rowInSight(view, index), qPrintable(index.data().toString()));
        }
    }
}

void TestDocks::logFollowsOnlyAtBottom()
{
    ApplicationLog log;
    log.resize(300, 150);
    log.show();
    QVERIFY(QTest::qWaitForWindowExposed(&log));
    QScrollBar* bar = log.textEdit()->verticalScrollBar();

    writeLines(QStringLiteral("first"), 60);
    QTRY_VERIFY(documentEndsWith(QStringLiteral("first 59")));
    QTRY_VERIFY(bar->maximum() > 0);
    QTRY_COMPARE(bar->value(), bar->maximum());
    QVERIFY(log.autoScroll());

    // The user scrolls up: new lines leave the view where it is.
    bar->setValue(bar->minimum() + 1);
    QVERIFY(!log.autoScroll());
    const int oldMaximum = bar->maximum();
    writeLines(QStringLiteral("second"), 20);
    QTRY_VERIFY(documentEndsWith(QStringLiteral("second 19")));
    QTRY_VERIFY(bar->maximum() > oldMaximum);
    QCOMPARE(bar->value(), bar->minimum() + 1);
    QVERIFY(!log.autoScroll());

    // Back at the bottom: the next lines are followed, the newest included.
    bar->setValue(bar->maximum());
    QVERIFY(log.autoScroll());
    const int bottom = bar->maximum();
    writeLines(QStringLiteral("third"), 5);
    QTRY_VERIFY(documentEndsWith(QStringLiteral("third 4")));
    QTRY_VERIFY(bar->maximum() > bottom);
    QTRY_COMPARE(bar->value(), bar->maximum());
    QVERIFY(log.autoScroll());
}

void TestDocks::logShownFirstTimeAtNewestLine()
{
    ApplicationLog log;
    log.resize(300, 150);
    writeLines(QStringLiteral("hidden"), 60);
    QTRY_VERIFY(documentEndsWith(QStringLiteral("hidden 59")));

    log.show();
    QVERIFY(QTest::qWaitForWindowExposed(&log));
    QScrollBar* bar = log.textEdit()->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);
    QTRY_COMPARE(bar->value(), bar->maximum());
}

QTEST_MAIN(TestDocks)
#include "tst_docks.moc"
