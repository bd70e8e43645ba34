// No window flashes while the program builds what it shows: in a "--simulator" session's main
// window, while every product's view is built from its simulated set, while each view's pages are
// opened, after a Disconnect and a Connect, and while the menus and the windows they open come and
// go, every widget that becomes a shown window is one of the program's own (tests/support/
// windowwatch.h). A widget made visible before a layout takes it is a window of its own for that
// moment, which a window manager frames in a corner of the screen.
#include "devicehandler.h"
#include "mainview.h"
#include "mainwindow.h"
#include "simulatorsession.h"
#include "startup.h"
#include "ttmenu.h"

#include "sessionviews.h"
#include "windowwatch.h"

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

// The views the session's simulated sets show, one of each kind (as the layout test counts them).
const int kViewKinds = 22;

// Fails with every window the watch kept, each on a line of its own (a failure message is cut
// after a thousand characters).
QString report(const WindowWatch& watch)
{
    const QStringList strays = watch.strays();
    for (const QString& stray : strays)
        qInfo().noquote() << "unmeant window:" << stray;
    return QStringLiteral("%1 unmeant windows, the first: %2").arg(strays.size()).arg(strays.value(0));
}

} // namespace

class TestUnmeantWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void theWatchSeesAWidgetShownBeforeItsLayout();
    void viewsAreBuiltWithoutWindows();
    void everyPageOpensWithoutWindows();
    void aReconnectBuildsWithoutWindows();
    void menuWindowsOpenWithoutOthers();

private:
    void waitForViews();

    QTemporaryDir m_home;
    std::unique_ptr<WindowWatch> m_watch;
    std::unique_ptr<SimulatorSession> m_session;
    std::unique_ptr<MainWindow> m_window;
};

void TestUnmeantWindows::initTestCase()
{
    QVERIFY(m_home.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.path() + QStringLiteral("/config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.path() + QStringLiteral("/data")));
    setApplicationIdentity();
}

void TestUnmeantWindows::cleanupTestCase()
{
    if (m_window)
        m_window->close();
    m_window.reset();
    if (m_session)
        m_session->stop();
    m_watch.reset();
}

// Waits until the session is connected and every kind of view is built.
void TestUnmeantWindows::waitForViews()
{
    QTRY_COMPARE_WITH_TIMEOUT(m_window->connectStateShown(), DeviceHandler::Connected, 60000);
    QTRY_VERIFY_WITH_TIMEOUT(SessionViews::viewsInTree(m_window.get()).size() >= kViewKinds, 30000);
}

void TestUnmeantWindows::theWatchSeesAWidgetShownBeforeItsLayout()
{
    WindowWatch watch;
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Main"));
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("page"));
    auto* layout = new QVBoxLayout(page);
    window.setCentralWidget(page);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Shown before the layout takes it: a window for a moment.
    auto* early = new QLabel(QStringLiteral("Oven mode"));
    early->setVisible(true);
    layout->addWidget(early);
    // Hidden before, or shown after: never a window.
    auto* hidden = new QLabel(QStringLiteral("Laser power"));
    hidden->setHidden(true);
    layout->addWidget(hidden);
    auto* late = new QLabel(QStringLiteral("Peak power"));
    layout->addWidget(late);
    late->setVisible(true);
    // A panel shown on its own keeps a plain window's type, whatever its title.
    auto* panel = new QWidget;
    panel->setWindowTitle(QStringLiteral("Form"));
    panel->show();
    layout->addWidget(panel);
    // The program's own windows: a titled dialog, a menu, a frameless pop-up.
    QDialog dialog(page);
    dialog.setWindowTitle(QStringLiteral("Settings"));
    dialog.show();
    QMenu menu(page);
    menu.addAction(QStringLiteral("Open"));
    menu.popup(page->mapToGlobal(QPoint(10, 10)));
    QWidget popupSlider(page, Qt::Tool | Qt::FramelessWindowHint);
    popupSlider.show();
    // Drawn by a graphics scene: no window on the screen.
    auto* view = new QGraphicsView(page);
    layout->addWidget(view);
    auto* scene = new QGraphicsScene(view);
    view->setScene(scene);
    auto* toolBar = new QLabel(QStringLiteral("Total power"));
    scene->addWidget(toolBar);
    toolBar->show();

    const QStringList strays = watch.strays();
    QCOMPARE(strays.size(), 2);
    QVERIFY2(strays.at(0).startsWith(QLatin1String("QLabel")) && strays.at(0).contains(QLatin1String("Oven mode"))
                 && strays.at(0).endsWith(QLatin1String("now in QWidget \"page\" < QMainWindow")),
             qPrintable(strays.at(0)));
    QVERIFY2(strays.at(1).startsWith(QLatin1String("QWidget "))
                 && strays.at(1).endsWith(QLatin1String("now in QWidget \"page\" < QMainWindow")),
             qPrintable(strays.at(1)));
    QVERIFY(watch.meantShown() >= 3);
    menu.close();
}

void TestUnmeantWindows::viewsAreBuiltWithoutWindows()
{
    // From the main window's first line on, as the program's "--simulator" session starts.
    m_watch = std::make_unique<WindowWatch>();
    m_session = std::make_unique<SimulatorSession>();
    QString error;
    QVERIFY2(m_session->start(&error), qPrintable(error));
    QVERIFY2(m_session->startProducts(SimulatorSession::defaultProductFolder(), &error), qPrintable(error));
    m_window = std::make_unique<MainWindow>();
    m_session->showIn(m_window.get());
    m_window->show();
    waitForViews();
    QVERIFY2(m_watch->strays().isEmpty(), qPrintable(report(*m_watch)));
}

void TestUnmeantWindows::everyPageOpensWithoutWindows()
{
    QVERIFY(m_window);
    m_watch->clear();
    // Each device's view in turn, each of its pages the user may open.
    const auto rows = SessionViews::viewRows(m_window.get());
    QVERIFY(!rows.isEmpty());
    for (const auto& row : rows) {
        MainView* view = row.second;
        QVERIFY(SessionViews::select(m_window.get(), view));
        QTRY_VERIFY(view->isVisible());
        SessionViews::visitPages(view, [](const QString&) { QCoreApplication::processEvents(); });
    }
    QVERIFY2(m_watch->strays().isEmpty(), qPrintable(report(*m_watch)));
}

void TestUnmeantWindows::aReconnectBuildsWithoutWindows()
{
    QVERIFY(m_window);
    m_watch->clear();
    // Disconnect and Connect from the Connect menu, as the user does.
    const auto trigger = [this](const QString& text) {
        m_window->updateConnectMenu();
        for (QAction* action : m_window->connectMenuObject()->actions()) {
            if (action->text() == text && action->isEnabled()) {
                action->trigger();
                return true;
            }
        }
        return false;
    };
    QVERIFY(trigger(QStringLiteral("Close all")));
    QTRY_COMPARE_WITH_TIMEOUT(m_window->connectStateShown(), DeviceHandler::Disconnected, 60000);
    QVERIFY(SessionViews::viewRows(m_window.get()).isEmpty());
    QVERIFY(trigger(QStringLiteral("Open ") + QLatin1String(SimulatorSession::CollectionName)));
    waitForViews();
    QVERIFY2(m_watch->strays().isEmpty(), qPrintable(report(*m_watch)));
}

void TestUnmeantWindows::menuWindowsOpenWithoutOthers()
{
    QVERIFY(m_window);
    m_watch->clear();
    // Each dialog or tool window a menu opens is closed once it is shown.
    QStringList titles;
    m_watch->onMeantWindow([this, &titles](QWidget* window) {
        if (!window->windowTitle().isEmpty())
            titles << window->windowTitle();
        if (auto* dialog = qobject_cast<QDialog*>(window))
            QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
        else if (window != m_window.get() && window->windowType() != Qt::Popup && window->windowType() != Qt::ToolTip)
            QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection);
    });
    const auto unwatch = qScopeGuard([this] { m_watch->onMeantWindow({}); });

    // Every menu of the menu bar, opened with a click on its title.
    QMenuBar* bar = m_window->menuBar();
    QStringList opened;
    for (QAction* action : bar->actions()) {
        QMenu* menu = action->menu();
        if (!menu)
            continue;
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(action).center());
        QTRY_VERIFY2(menu->isVisible(), qPrintable(action->text()));
        opened << action->text();
        menu->close();
        QTRY_VERIFY(!menu->isVisible());
    }
    QVERIFY2(opened.size() >= 5, qPrintable(opened.join(QLatin1Char(','))));

    // The windows the menus open: the port configuration, each tool, the extensions overview,
    // the about box.
    m_window->showConnectConfigDialog();
    m_window->updateToolMenu();
    const QList<QAction*> tools = m_window->toolsMenuObject()->actions();
    for (QAction* tool : tools) {
        if (!tool->isSeparator() && tool->isEnabled())
            tool->trigger();
        QCoreApplication::processEvents();
    }
    m_window->showAboutDialog();
    qInfo().noquote() << "windows opened:" << titles.join(QStringLiteral(", "));
    for (const QString& title : {QStringLiteral("Port Configuration"), QStringLiteral("Extensions Overview"),
                                 QStringLiteral("About Halvio")})
        QVERIFY2(titles.contains(title), qPrintable(title));
    QVERIFY2(m_watch->strays().isEmpty(), qPrintable(report(*m_watch)));
}

QTEST_MAIN(TestUnmeantWindows)
#include "tst_unmeantwindows.moc"
