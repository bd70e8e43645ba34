// The main window in this process: title and window property, the Connect menu's entries and
// coded strings, and a whole connect / close-all / close-while-connected cycle against the
// device simulator on loopback TCP; the dock layout across two windows, the instruction manual
// and the log line of a failed firmware upload.

#include "applog.h"
#include "devicestatus.h"
#include "devicestatusmodel.h"
#include "dialogconnect.h"
#include "kvhandler.h"
#include "kvpipelisthandler.h"
#include "deviceselector.h"
#include "mainwindow.h"
#include "simulatorsession.h"
#include "startup.h"
#include "ttmenu.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTextDocument>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(QMargins)

namespace {

QAction* findAction(QMenu* menu, const QString& text)
{
    const QList<QAction*> actions = menu->actions();
    for (QAction* action : actions) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

QString rectText(const QRect& rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

QStringList entryTexts(QMenu* menu)
{
    QStringList texts;
    const QList<QAction*> actions = menu->actions();
    for (QAction* action : actions)
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// Takes the place of the desktop's handler for file URLs.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls << url; }
};

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void titleAndWindowProperty();
    void connectMenuEntriesAndEscaping();
    void portToolTipShowsNameAsWritten();
    void firstStartOpensAtASensibleSize();
    void firstStartFrameLiesOnTheScreen_data();
    void firstStartFrameLiesOnTheScreen();
    void connectMenuHandlerDecodes_data();
    void connectMenuHandlerDecodes();
    void toolsMenuEndsWithTheOverview();
    void connectCollectionThenCloseAll();
    void closingWhileConnectedEndsCleanly();
    void simulatorSessionShowsItsDevices();
    void dockLayoutSurvivesRestart();
    void helpManual_data();
    void helpManual();
    void failedUploadWritesLogLine_data();
    void failedUploadWritesLogLine();

private:
    void addNetworkPort(const QString& name, const QString& collection);

    std::unique_ptr<SimulatorSession> simulator;
};

void TestMainWindow::initTestCase()
{
    setApplicationIdentity();
    qApp->setProperty("BUILDDATE", QStringLiteral("2024-04-18"));
    // The simulator with its port and collection in this test's private settings.
    simulator.reset(new SimulatorSession);
    QString error;
    QVERIFY2(simulator->start(&error), qPrintable(error));
}

void TestMainWindow::init()
{
    // Every case starts from the simulator's port list alone.
    KVHandler kv;
    const QStringList collections = kv.GetCollectionNames();
    for (const QString& collection : collections) {
        if (collection != QLatin1String(SimulatorSession::CollectionName))
            kv.CollectionDel(collection);
    }
    for (const QString& port : kv.GetPipeNames(true)) {
        if (port != QLatin1String(SimulatorSession::PortName))
            kv.NetworkPipeDel(port);
    }
    kv.SavePipeSettings();
}

void TestMainWindow::addNetworkPort(const QString& name, const QString& collection)
{
    KVHandler kv;
    QCOMPARE(kv.NetworkPipeAdd(name, QStringLiteral("127.0.0.1"), 0, QStringLiteral("127.0.0.1"), 9, QAbstractSocket::TcpSocket,
                               30, false),
             PipeOk);
    kv.CollectionAdd(collection);
    kv.CollectionAddPipe(collection, name);
    kv.SavePipeSettings();
}

void TestMainWindow::titleAndWindowProperty()
{
    MainWindow window;
    QCOMPARE(window.windowTitle(), QStringLiteral("Halvio - Version 1.3.8.1700 - Date 2024-04-18"));
    QCOMPARE(qApp->property("APPLICATIONWINDOWPTR").value<QMainWindow*>(), static_cast<QMainWindow*>(&window));
    QCOMPARE(window.connectStateShown(), DeviceHandler::Disconnected);
    QCOMPARE(window.connectMenuObject()->title(), QStringLiteral("&Connect"));
}

namespace {

QList<KVPipeListHandler::tSerialPortFound> serialPortWithMarkup()
{
    KVPipeListHandler::tSerialPortFound port;
    port.portName = QStringLiteral("ttyS7");
    port.manufacturer = QStringLiteral("Smith & Sons <UK>");
    return {port};
}

} // namespace

// The tool tip of a serial port shows its extended name as written: "&" as "&", markup as text.
void TestMainWindow::portToolTipShowsNameAsWritten()
{
    KVPipeListHandler::setSerialPortSource(serialPortWithMarkup);
    const auto restore = qScopeGuard([] { KVPipeListHandler::setSerialPortSource(nullptr); });
    MainWindow window;
    window.updateConnectMenu();
    QAction* port = findAction(window.connectMenuObject(), QStringLiteral("Open ttyS7"));
    QVERIFY(port);
    const QString extended = window.busHandler()->GetExtendedPipeName(QStringLiteral("ttyS7"));
    QVERIFY2(extended.contains(QStringLiteral("Smith & Sons <UK>")), qPrintable(extended));

    // What QToolTip shows: rich text rendered, anything else as it stands.
    const QString tip = port->toolTip();
    QTextDocument shown;
    if (Qt::mightBeRichText(tip))
        shown.setHtml(tip);
    else
        shown.setPlainText(tip);
    QCOMPARE(shown.toPlainText().trimmed(), extended);
}

// A first start (no stored geometry) opens on the whole of a laptop's screen and on most of a
// larger one, centred, with the docks as narrow and low as their content allows; on a window
// narrower than 1920 px the Application Log is a tab beside the Device Monitor below the
// product view. "Restore layout to default" brings back those sizes and the tabs.
void TestMainWindow::firstStartOpensAtASensibleSize()
{
    QCOMPARE(MainWindow::defaultWindowSize(QSize(1366, 738)), QSize(1366, 738));
    QCOMPARE(MainWindow::defaultWindowSize(QSize(1600, 1000)), QSize(1600, 1000));
    QCOMPARE(MainWindow::defaultWindowSize(QSize(1024, 600)), QSize(1024, 600));
    QCOMPARE(MainWindow::defaultWindowSize(QSize(1920, 1050)), QSize(1632, 893));
    QCOMPARE(MainWindow::defaultWindowSize(QSize(3840, 2160)), QSize(2240, 1400));
    QVERIFY(!MainWindow::logInColumnOfItsOwn(MainWindow::defaultWindowSize(QSize(1920, 1050))));
    QVERIFY(MainWindow::logInColumnOfItsOwn(MainWindow::defaultWindowSize(QSize(2560, 1410))));

    {
        // The offscreen screen is a small one: the window takes its whole free area, maximised,
        // with its frame, title bar included, on the screen.
        MainWindow first;
        const QRect screen = first.screen()->availableGeometry();
        QVERIFY(!first.hasLogColumn());
        first.show();
        QVERIFY(QTest::qWaitForWindowExposed(&first));
        QTRY_COMPARE(first.frameGeometry(), screen);
        QVERIFY(first.isMaximized());
        QVERIFY(first.geometry().height() < screen.height());
        // Restored, it keeps its frame on the screen too.
        first.setWindowState(Qt::WindowNoState);
        QTRY_VERIFY(!first.isMaximized());
        QTRY_VERIFY2(screen.contains(first.frameGeometry()), qPrintable(rectText(first.frameGeometry())));
    }

    // The docks' first sizes, as on a 1600 x 1000 screen.
    MainWindow window;
    window.setWindowState(Qt::WindowNoState);
    window.resize(MainWindow::defaultWindowSize(QSize(1600, 1000)));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const auto dock = [&](const QString& title) {
        QDockWidget* found = window.findChild<QDockWidget*>(title);
        if (!found)
            qFatal("no dock %s", qPrintable(title));
        return found;
    };
    QDockWidget* log = dock(QStringLiteral("Application Log"));
    QDockWidget* monitor = dock(QStringLiteral("Device Monitor"));
    QDockWidget* quick = dock(QStringLiteral("Quick Connect"));
    QTRY_VERIFY(dock(QStringLiteral("Device Selector"))->width() >= DeviceSelector::kNarrowest);
    QVERIFY(dock(QStringLiteral("Device Selector"))->width() <= DeviceSelector::kWidest);
    const int selectorWidth = dock(QStringLiteral("Device Selector"))->width();
    QTRY_VERIFY(quick->height() <= quick->widget()->sizeHint().height() + 40);
    log->show();
    monitor->show();
    QCOMPARE(window.dockWidgetArea(log), Qt::BottomDockWidgetArea);
    QVERIFY(window.tabifiedDockWidgets(monitor).contains(log));
    QTRY_VERIFY2(monitor->height() >= 130 && monitor->height() <= 260 + 40, qPrintable(QString::number(monitor->height())));
    QTRY_VERIFY(log->width() >= 1000);

    // The user narrows the selector, floats the log and hides the monitor; the default layout
    // comes back.
    window.resizeDocks({dock(QStringLiteral("Device Selector"))}, {120}, Qt::Horizontal);
    log->setFloating(true);
    monitor->hide();
    QTRY_VERIFY(dock(QStringLiteral("Device Selector"))->width() < 200);
    window.restoreDockWindows();
    QTRY_COMPARE(dock(QStringLiteral("Device Selector"))->width(), selectorWidth);
    QVERIFY(dock(QStringLiteral("Device Selector"))->isVisible());
    QVERIFY(!monitor->isVisible());
    QVERIFY(!log->isFloating());
    log->show();
    monitor->show();
    QCOMPARE(window.dockWidgetArea(log), Qt::BottomDockWidgetArea);
    QTRY_VERIFY(window.tabifiedDockWidgets(monitor).contains(log));
}

// Screens as laptops and desktops have them, with a panel's share taken from the free area, and
// frames as a desktop draws them: at the first start the frame, title bar included, lies within
// the free area; below 1920 px the window is maximised, above it has its default size.
void TestMainWindow::firstStartFrameLiesOnTheScreen_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QMargins>("margins");
    QTest::addColumn<bool>("maximised");

    const QMargins usual(4, 30, 4, 4);
    QTest::newRow("1366x768, panel below") << QRect(0, 0, 1366, 738) << usual << true;
    QTest::newRow("1366x768, no frame known") << QRect(0, 0, 1366, 768) << QMargins() << true;
    QTest::newRow("1280x720, panel above") << QRect(0, 27, 1280, 693) << usual << true;
    QTest::newRow("1600x1000") << QRect(0, 0, 1600, 960) << usual << true;
    QTest::newRow("1920x1080") << QRect(0, 0, 1920, 1050) << usual << false;
    QTest::newRow("1920x1080, second screen") << QRect(1366, 0, 1920, 1050) << QMargins(1, 24, 1, 1) << false;
    QTest::newRow("1920x1080, frame too tall for the rest") << QRect(0, 0, 1920, 1050) << QMargins(4, 200, 4, 4)
                                                            << true;
    QTest::newRow("3840x2160") << QRect(0, 0, 3840, 2120) << QMargins(8, 40, 8, 8) << false;
}

void TestMainWindow::firstStartFrameLiesOnTheScreen()
{
    QFETCH(QRect, available);
    QFETCH(QMargins, margins);
    QFETCH(bool, maximised);

    bool isMaximised = !maximised;
    const QRect frame = MainWindow::firstStartFrame(available, margins, &isMaximised);
    QCOMPARE(isMaximised, maximised);
    QVERIFY2(available.contains(frame), qPrintable(rectText(frame)));
    if (maximised) {
        QCOMPARE(frame, available);
    } else {
        QCOMPARE(frame.marginsRemoved(margins).size(), MainWindow::defaultWindowSize(available.size()));
        QVERIFY(qAbs(frame.center().x() - available.center().x()) <= 1);
        QVERIFY(qAbs(frame.center().y() - available.center().y()) <= 1);
    }
}

void TestMainWindow::connectMenuEntriesAndEscaping()
{
    // A port and a collection whose names hold "&" and markup.
    addNetworkPort(QStringLiteral("R&D <lab>"), QStringLiteral("Lab & Co"));
    MainWindow window;
    TTMenu* menu = window.connectMenuObject();
    window.updateConnectMenu();

    // No serial ports here: separator, the collections, separator, Config.
    const QStringList texts = entryTexts(menu);
    QCOMPARE(texts.last(), QStringLiteral("Config"));
    QAction* lab = findAction(menu, QStringLiteral("Open Lab && Co"));
    QVERIFY2(lab, qPrintable(texts.join(QLatin1Char('|'))));
    QVERIFY2(lab->toolTip().contains(QStringLiteral("R&amp;D &lt;lab&gt;")), qPrintable(lab->toolTip()));
    QVERIFY(!lab->toolTip().contains(QStringLiteral("<lab>")));

    QAction* sim = findAction(menu, QStringLiteral("Open Simulator"));
    QVERIFY(sim);
    QVERIFY(sim->isEnabled());
    QCOMPARE(sim->toolTip(), QStringLiteral("<b>Simulator TCP</b>"));

    // Choosing a collection asks for its ports in the collection's order.
    QSignalSpy open(&window, &MainWindow::sigOpenPorts);
    window.connectMenuHandler(QStringLiteral("c:Lab & Co"));
    QCOMPARE(open.count(), 1);
    QCOMPARE(open.at(0).at(0).toStringList(), QStringList{QStringLiteral("R&D <lab>")});
}

void TestMainWindow::connectMenuHandlerDecodes_data()
{
    QTest::addColumn<QString>("coded");
    QTest::addColumn<int>("opens");
    QTest::addColumn<QStringList>("ports");
    QTest::addColumn<int>("closes");

    QTest::newRow("port") << "s:COM3" << 1 << QStringList{QStringLiteral("COM3")} << 0;
    QTest::newRow("collection") << "c:Simulator" << 1 << QStringList{QStringLiteral("Simulator TCP")} << 0;
    QTest::newRow("close all") << "CLOSE ALL PORTS" << 0 << QStringList() << 1;
    QTest::newRow("close all, other case") << "close all ports" << 0 << QStringList() << 0;
    QTest::newRow("unknown prefix") << "x:COM3" << 0 << QStringList() << 0;
    QTest::newRow("upper-case prefix") << "S:COM3" << 0 << QStringList() << 0;
    QTest::newRow("empty") << "" << 0 << QStringList() << 0;
}

void TestMainWindow::connectMenuHandlerDecodes()
{
    QFETCH(QString, coded);
    QFETCH(int, opens);
    QFETCH(QStringList, ports);
    QFETCH(int, closes);

    MainWindow window;
    QSignalSpy open(&window, &MainWindow::sigOpenPorts);
    QSignalSpy close(&window, &MainWindow::sigClosePorts);
    window.connectMenuHandler(coded);
    QCOMPARE(open.count(), opens);
    if (opens)
        QCOMPARE(open.at(0).at(0).toStringList(), ports);
    QCOMPARE(close.count(), closes);
}

void TestMainWindow::toolsMenuEndsWithTheOverview()
{
    MainWindow window;
    window.updateToolMenu();
    // The tool extensions' actions (the tools plug-in's "Log Download") come first, a separator
    // parts them from the overview, which is always the last entry.
    const QStringList tools = entryTexts(window.toolsMenuObject());
    QCOMPARE(tools.last(), QStringLiteral("&Extensions Overview"));
    QVERIFY2(tools.size() >= 3, qPrintable(tools.join(QLatin1Char('|'))));
    QCOMPARE(tools.at(tools.size() - 2), QStringLiteral("-"));
    QVERIFY2(tools.contains(QStringLiteral("Log Download")), qPrintable(tools.join(QLatin1Char('|'))));
    window.updateWindowMenu();
    const QStringList windows = entryTexts(window.windowMenuObject());
    QCOMPARE(windows.mid(0, 4), (QStringList{QStringLiteral("Application Log"), QStringLiteral("Quick Connect"),
                                             QStringLiteral("Device Selector"), QStringLiteral("Device Monitor")}));
    QCOMPARE(windows.last(), QStringLiteral("Restore layout to default"));
}

void TestMainWindow::connectCollectionThenCloseAll()
{
    MainWindow window;
    window.show();
    TTMenu* menu = window.connectMenuObject();
    window.updateConnectMenu();
    QAction* open = findAction(menu, QStringLiteral("Open Simulator"));
    QVERIFY(open);

    // A short scan may show and hide the dialog between two looks; the look right after the
    // dialog took the scan report (it was connected first, in the GUI thread) cannot miss it.
    bool dialogSeen = false;
    QMetaObject::Connection watch = connect(window.busHandler(), &KVHandler::sigControllerBusScanStarted, this,
                                            [&] { dialogSeen = dialogSeen || window.connectDialog()->isVisible(); },
                                            Qt::DirectConnection);
    open->trigger();
    QTRY_VERIFY(window.connectDialog()->isVisible() || dialogSeen);
    QTRY_COMPARE_WITH_TIMEOUT(window.connectStateShown(), DeviceHandler::Connected, 30000);
    disconnect(watch);
    QTRY_VERIFY(!window.connectDialog()->isVisible());
    QCOMPARE(menu->title(), QStringLiteral("&Disconnect"));
    QCOMPARE(entryTexts(menu), QStringList{QStringLiteral("Close all")});
    QCOMPARE(window.busHandler()->ControllerGetAll(false).size(), 1);

    findAction(menu, QStringLiteral("Close all"))->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(window.connectStateShown(), DeviceHandler::Disconnected, 20000);
    QVERIFY(window.busHandler()->ControllerGetAll(false).isEmpty());
    QCOMPARE(menu->title(), QStringLiteral("&Connect"));
    QVERIFY(findAction(menu, QStringLiteral("Open Simulator")));
}

void TestMainWindow::closingWhileConnectedEndsCleanly()
{
    auto* window = new MainWindow;
    window->show();
    window->updateConnectMenu();
    QAction* open = findAction(window->connectMenuObject(), QStringLiteral("Open Simulator"));
    QVERIFY(open);
    open->trigger();
    // Also run under valgrind, many times slower than the program itself: the wait is bounded by
    // the clock, not by a count of turns that each may take long there.
    QVERIFY2(QTest::qWaitFor([window] { return window->connectStateShown() == DeviceHandler::Connected; }, 180000),
             qPrintable(QStringLiteral("connect state %1").arg(int(window->connectStateShown()))));

    QPointer<KVHandler> bus = window->busHandler();
    QVERIFY(window->close());
    delete window;
    QVERIFY(bus.isNull());
    // Deferred deletions of the closed window's docks find nothing left to trip over.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// A newcomer's start with "--simulator": the port's settings fit the port editor, the monitor
// and the log are shown where the window has room for them beside the view (here a small
// screen: shown from the Window menu), and the simulated devices appear in the monitor.
void TestMainWindow::simulatorSessionShowsItsDevices()
{
    {
        KVHandler kv;
        const int timeout = kv.GetPipe(QLatin1String(SimulatorSession::PortName)).pipeTimeout();
        QVERIFY2(timeout >= 100 && timeout <= 255, qPrintable(QString::number(timeout)));
    }

    MainWindow window;
    simulator->showIn(&window);
    window.show();
    QDockWidget* monitor = window.findChild<QDockWidget*>(QStringLiteral("Device Monitor"));
    QDockWidget* log = window.findChild<QDockWidget*>(QStringLiteral("Application Log"));
    QVERIFY(monitor && log);
    QVERIFY(!window.hasLogColumn());
    QVERIFY(!monitor->isVisible());
    QVERIFY(!log->isVisible());
    monitor->show();

    auto* status = qobject_cast<DeviceStatus*>(monitor->widget());
    QVERIFY(status);
    QAbstractItemModel* model = status->statusModel();
    QTRY_VERIFY_WITH_TIMEOUT(model->rowCount() == 1 && model->rowCount(model->index(0, 0)) == 2, 20000);
    QCOMPARE(model->index(0, 0).data().toString(), QLatin1String(SimulatorSession::PortName));
    QTRY_COMPARE_WITH_TIMEOUT(window.connectStateShown(), DeviceHandler::Connected, 30000);
    QVERIFY(window.close());
}

void TestMainWindow::dockLayoutSurvivesRestart()
{
    const auto forget = qScopeGuard([] {
        QSettings settings(QSettings::IniFormat, QSettings::UserScope, QCoreApplication::organizationName(),
                           QCoreApplication::applicationName());
        settings.remove(QStringLiteral("MainWindow"));
    });
    {
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* log = window.findChild<QDockWidget*>(QStringLiteral("Application Log"));
        auto* monitor = window.findChild<QDockWidget*>(QStringLiteral("Device Monitor"));
        QVERIFY(log && monitor);
        QVERIFY(log->isHidden() && monitor->isHidden());
        log->setFloating(true);
        log->show();
        monitor->show();
        QVERIFY(window.close());
    }
    // The state was saved while every dock still existed.
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* log = window.findChild<QDockWidget*>(QStringLiteral("Application Log"));
    auto* monitor = window.findChild<QDockWidget*>(QStringLiteral("Device Monitor"));
    QVERIFY(log && monitor);
    QTRY_VERIFY(log->isFloating() && log->isVisible());
    QTRY_VERIFY(monitor->isVisible());
    QVERIFY(!monitor->isFloating());
}

void TestMainWindow::helpManual_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QString>("opened");

    QTest::newRow("no folder") << QStringList() << QStringList() << QString();
    QTest::newRow("nothing that matches")
        << QStringList{QStringLiteral("notes.txt"), QStringLiteral("Orvane Halvio - Instruction Manual")}
        << QStringList{QStringLiteral("Orvane Halvio - Instruction Manual.pdf")} << QString();
    // "#" and blanks are part of the file's name, not a fragment of its address.
    QTest::newRow("name with # and blanks")
        << QStringList{QStringLiteral("Orvane Halvio - Instruction Manual #2 (en).pdf")} << QStringList()
        << QStringLiteral("Orvane Halvio - Instruction Manual #2 (en).pdf");
}

void TestMainWindow::helpManual()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, folders);
    QFETCH(QString, opened);

    QDir manual(QCoreApplication::applicationDirPath() + QStringLiteral("/Manual"));
    const auto cleanUp = qScopeGuard([manual]() mutable {
        manual.removeRecursively();
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    });
    QVERIFY(manual.removeRecursively());
    if (!files.isEmpty() || !folders.isEmpty())
        QVERIFY(manual.mkpath(QStringLiteral(".")));
    for (const QString& name : qAsConst(files)) {
        QFile file(manual.absoluteFilePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    for (const QString& name : qAsConst(folders))
        QVERIFY(manual.mkpath(name));

    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    MainWindow window;
    window.showHelpManual();
    if (opened.isEmpty()) {
        QVERIFY(catcher.urls.isEmpty());
    } else {
        QCOMPARE(catcher.urls.size(), 1);
        QCOMPARE(catcher.urls.first().toLocalFile(), manual.absoluteFilePath(opened));
    }
}

void TestMainWindow::failedUploadWritesLogLine_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("result");

    QTest::newRow("failure") << "COM3" << int(UplErrAvrWriteData);
    QTest::newRow("port name with a percent sign") << "Lab%2 %1" << int(UplErrPackage);
    QTest::newRow("success writes nothing") << "COM7" << int(UplErrNone);
}

void TestMainWindow::failedUploadWritesLogLine()
{
    QFETCH(QString, port);
    QFETCH(int, result);

    MainWindow window;
    QTextDocument* log = _AppLog::GetInstance()->getLogDocument();
    const quint16 type = 0x0012;
    const quint8 sysType = 1;
    emit window.busHandler()->sigDeviceUploadEnded(port, 12, type, sysType, DevUplErrorTypes(result));
    // A marker line after it, so that "nothing written" is seen, not assumed.
    const QString marker = QStringLiteral("marker %1").arg(QLatin1String(QTest::currentDataTag()));
    _AppLog::GetInstance()->WriteLogLine(marker);
    QTRY_VERIFY(log->toPlainText().endsWith(marker));

    const QString expected = QStringLiteral("Firmware upload failed on %1, address 12, %2: %3")
                                 .arg(port, KVHandler::GetModuleTypeStr(type, sysType),
                                      KVHandler::GetUploadErrorStr(DevUplErrorTypes(result)));
    QVERIFY2(log->toPlainText().contains(expected) == (result != UplErrNone), qPrintable(log->toPlainText().right(600)));
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
