// The view base: pages and settings pages, the chooser, the remote-control area and the warning
// sign, with a small product view that runs through the whole frame.
#include "dropdown.h"
#include "maincontrolpanel.h"
#include "mainview.h"
#include "marvomainwindow.h"
#include "centertabwidget.h"
#include "pellixstyle.h"
#include "scrollarea.h"
#include "selector.h"
#include "stackwidget.h"

#include <QtCore/QPointer>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>

namespace {

// Every message above info level logged during the whole run; the list is never cleared, so
// cleanup sees messages from earlier tests as well.
QStringList g_warnings;
// The handler that was active before ours, kept so each message still reaches it after being
// recorded.
QtMessageHandler g_previous = nullptr;

// Records warnings, criticals and fatals, and drops debug and info messages from the list, then
// hands every message on to the previous handler so normal output is unchanged.
void recordWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        g_warnings.append(message);
    if (g_previous)
        g_previous(type, context, message);
}

// A product view as a plug-in would build it: a control page with two tabs, two settings pages,
// header texts and an operating panel in the remote-control area.
class DemoView : public MainView
{
public:
    // Builds three pages in order, so index 0 is the control page and 1 and 2 are the settings
    // pages the chooser offers (the tests read access as false for 0 and true for 1 and 2). Then
    // it adds two tabs, sets both header texts and installs a button as the remote-control widget.
    // It shows page 0 last, so the view starts in its control state with the tab bar shown.
    explicit DemoView(QWidget* parent = nullptr)
        : MainView(parent)
    {
        control = new QLabel(QStringLiteral("control"));
        laser = new QLabel(QStringLiteral("laser settings"));
        network = new QLabel(QStringLiteral("network settings"));
        addControlPage(QStringLiteral("Control"), control);
        addControlPage(QStringLiteral("Laser"), laser);
        addControlPage(QStringLiteral("Network"), network);
        // The tab bar's visibility is decided when page 0 is shown (see tabBarFollowsItsTabs), so
        // these tabs must exist before the setControlPage(0) below or the bar would stay hidden.
        controlPageTabBar()->addTab(QStringLiteral("Output"));
        controlPageTabBar()->addTab(QStringLiteral("Timing"));
        setHeader(QStringLiteral("Demo"));
        setTinyHeader(QStringLiteral("SN 0001"));
        panel = new QPushButton(QStringLiteral("Emission"));
        setRemoteControlWidget(panel);
        setControlPage(0);
    }

    // Guarded pointers, so the tests can tell whether a replacement or the view's own deletion
    // took these widgets with it.
    QPointer<QWidget> control;
    QPointer<QWidget> laser;
    QPointer<QWidget> network;
    QPointer<QWidget> panel;
};

// Picks a page the way a user would: a click opens the chooser's drop-down, QTRY waits until it is
// visible, and a second click lands on the centre of row index, mapped into drop-down coordinates.
// Row numbers match page numbers, so choose(view, 1) shows the laser page. index must name an
// existing row, because the row pointer is used unchecked.
void choose(MainView& view, int index)
{
    Selector* chooser = view.pageChooser();
    QTest::mouseClick(chooser, Qt::LeftButton);
    QTRY_VERIFY(chooser->dropDown()->isVisible());
    IconLabel* row = chooser->dropDown()->item(index);
    QTest::mouseClick(chooser->dropDown(), Qt::LeftButton, Qt::NoModifier,
                      row->mapTo(chooser->dropDown(), row->rect().center()));
}

} // namespace

class TestMainView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void frameAtConstruction();
    void choosingASettingsPageAndClosingIt();
    void restrictedPageCannotBeShown();
    void tabBarFollowsItsTabs();
    void outOfRangePagesChangeNothing_data();
    void outOfRangePagesChangeNothing();
    void headerVisibility();
    void remoteControlReplacement();
    void warningButton();
    void sidePanelNeverScrollsSideways();
    void demoViewInTheMainWindow();
};

// The recorder is installed before the fonts and stylesheet load, so font-loading and
// stylesheet-parsing warnings are caught from the start.
void TestMainView::initTestCase()
{
    g_previous = qInstallMessageHandler(recordWarnings);
    Pellix::loadApplicationFonts();
    qApp->setStyleSheet(Pellix::getApplicationStylesheet());
}

// Fails the test when any recorded message mentions "Unable to load", fonts or parsing, in any
// letter case for the last two; other warnings are tolerated.
void TestMainView::cleanup()
{
    QStringList bad;
    for (const QString& w : qAsConst(g_warnings)) {
        if (w.contains(QLatin1String("Unable to load")) || w.contains(QLatin1String("font"), Qt::CaseInsensitive)
            || w.contains(QLatin1String("parse"), Qt::CaseInsensitive))
            bad << w;
    }
    QVERIFY2(bad.isEmpty(), qPrintable(bad.join(QLatin1Char('\n'))));
}

// A bare view with no pages, never shown; the string properties checked here are the values the
// application stylesheet matches on.
void TestMainView::frameAtConstruction()
{
    MainView view;
    // No page is current before any is added, so the stack index is -1.
    QCOMPARE(view.pageStack()->currentIndex(), -1);
    // isHidden is used rather than isVisible, because in an unshown window isVisible is false for
    // every child.
    QVERIFY(!view.settingsTitleBar()->isHidden());
    QVERIFY(view.controlPageTabBar()->isHidden());
    QVERIFY(view.headerLabel()->isHidden());
    QVERIFY(view.warningButton()->isHidden());
    QCOMPARE(view.pageChooser()->text(), QStringLiteral("Settings"));
    QCOMPARE(view.pageChooser()->property("type").toString(), QStringLiteral("settings"));
    QCOMPARE(view.controlPageTabBar()->property("type").toString(), QStringLiteral("mainview-tabbar"));
    QCOMPARE(view.headerLabel()->property("type").toString(), QStringLiteral("header"));
    QCOMPARE(view.tinyHeaderLabel()->property("type").toString(), QStringLiteral("tiny-header"));
    QCOMPARE(view.warningButton()->property("style").toString(), QStringLiteral("warning"));
    QCOMPARE(view.settingsCloseButton()->property("style").toString(), QStringLiteral("close"));
    QCOMPARE(view.pageColumn()->property("widget-color").toString(), QStringLiteral("white-logo"));
    QCOMPARE(view.sidePanel()->innerWidget()->property("widget-color").toString(), QStringLiteral("red"));
    // With no pages at all, asking about page 0 reports no access.
    QCOMPARE(view.getSettingsPageAccess(0), false);
    QCOMPARE(view.currentWidgetInfo().left(14), QStringLiteral("Stack height: "));
}

void TestMainView::choosingASettingsPageAndClosingIt()
{
    DemoView view;
    view.resize(1200, 800);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCOMPARE(view.pageStack()->currentWidget(), view.control.data());
    QVERIFY(!view.getSettingsPageAccess(0));
    QVERIFY(view.getSettingsPageAccess(1));
    QVERIFY(view.getSettingsPageAccess(2));

    // controlPageChanged carries the page index as its first argument.
    QSignalSpy changed(&view, &MainView::controlPageChanged);
    choose(view, 1);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), 1);
    QCOMPARE(view.pageStack()->currentWidget(), view.laser.data());
    // Showing a settings page swaps the tab bar for the settings title bar.
    QVERIFY(view.settingsTitleBar()->isVisible());
    QVERIFY(!view.controlPageTabBar()->isVisible());
    QVERIFY(!view.control->isVisible());
    QVERIFY(view.laser->isVisible());

    // Choosing the shown page again still reports it.
    choose(view, 1);
    QCOMPARE(changed.count(), 2);

    // The close button goes back to page 0 and reports it, which makes the third emission.
    QTest::mouseClick(view.settingsCloseButton(), Qt::LeftButton);
    QCOMPARE(changed.count(), 3);
    QCOMPARE(changed.last().at(0).toInt(), 0);
    QCOMPARE(view.pageStack()->currentWidget(), view.control.data());
    QVERIFY(!view.settingsTitleBar()->isVisible());
    QVERIFY(view.controlPageTabBar()->isVisible());

    // Shown directly, a page does not report itself.
    view.setControlPage(2);
    QCOMPARE(changed.count(), 3);
    QCOMPARE(view.pageStack()->currentWidget(), view.network.data());
    // The debug text includes the shown page's height, here the network page's.
    QVERIFY(view.currentWidgetInfo().contains(QStringLiteral("Front height: %1").arg(view.network->height())));
}

// Denying access hides the page's row in the chooser and makes setControlPage refuse the page; an
// index with no page is ignored and still reads as denied.
void TestMainView::restrictedPageCannotBeShown()
{
    DemoView view;
    view.setSettingsPageAccess(1, false);
    view.setSettingsPageAccess(9, false); // ignored
    QVERIFY(!view.getSettingsPageAccess(1));
    QVERIFY(!view.getSettingsPageAccess(9));
    QVERIFY(!view.pageChooser()->hasItemVisibility(1));
    view.setControlPage(1);
    // The refused request leaves the view on page 0, where the constructor put it.
    QCOMPARE(view.pageStack()->currentIndex(), 0);
    QVERIFY(view.settingsTitleBar()->isHidden());

    // Restricting the page that is shown does not leave it.
    view.setControlPage(2);
    view.setSettingsPageAccess(2, false);
    QCOMPARE(view.pageStack()->currentIndex(), 2);
    view.setSettingsPageAccess(1, true);
    // Access granted again, the same call now succeeds.
    view.setControlPage(1);
    QCOMPARE(view.pageStack()->currentIndex(), 1);
}

void TestMainView::tabBarFollowsItsTabs()
{
    MainView view;
    view.addControlPage(QStringLiteral("Control"), new QLabel());
    view.setControlPage(0);
    QVERIFY(view.controlPageTabBar()->isHidden());
    view.controlPageTabBar()->addTab(QStringLiteral("Output"));
    QVERIFY(view.controlPageTabBar()->isHidden()); // decided at the next showing of page 0
    // Showing page 0 again re-evaluates the bar against its new tab count.
    view.setControlPage(0);
    QVERIFY(!view.controlPageTabBar()->isHidden());
}

void TestMainView::outOfRangePagesChangeNothing_data()
{
    // -1 lies below the first page, 3 is one past the last of DemoView's three pages, and 100 is
    // far beyond; each must be refused.
    QTest::addColumn<int>("index");
    QTest::newRow("negative") << -1;
    QTest::newRow("count of pages") << 3;
    QTest::newRow("far beyond") << 100;
}

void TestMainView::outOfRangePagesChangeNothing()
{
    QFETCH(int, index);
    DemoView view;
    QSignalSpy changed(&view, &MainView::controlPageChanged);
    // Each refused index leaves the view exactly as constructed: page 0, tab bar shown and no
    // emission.
    view.setControlPage(index);
    QCOMPARE(view.pageStack()->currentIndex(), 0);
    QVERIFY(view.settingsTitleBar()->isHidden());
    QVERIFY(!view.controlPageTabBar()->isHidden());
    QCOMPARE(changed.count(), 0);
}

void TestMainView::headerVisibility()
{
    DemoView view;
    QVERIFY(!view.headerLabel()->isHidden());
    QCOMPARE(view.headerLabel()->text(), QStringLiteral("Demo"));
    // An empty header hides the label and a non-empty one shows it again.
    view.setHeader(QString());
    QVERIFY(view.headerLabel()->isHidden());
    view.setHeader(QStringLiteral("Again"));
    QVERIFY(!view.headerLabel()->isHidden());
    // The tiny header label stays shown even when its text is empty.
    view.setTinyHeader(QString());
    QVERIFY(!view.tinyHeaderLabel()->isHidden());
}

void TestMainView::remoteControlReplacement()
{
    // Declared outside the scope block, so after the view is gone it can show that the last
    // installed panel went with it.
    QPointer<QWidget> second = new QLabel(QStringLiteral("second"));
    {
        DemoView view;
        QPointer<QWidget> first = view.panel;
        QCOMPARE(first->parentWidget(), view.remoteControlArea());

        // A null widget is ignored and the current panel is kept.
        view.setRemoteControlWidget(nullptr);
        QCOMPARE(view.remoteControlWidget(), first.data());
        view.setRemoteControlWidget(first); // the same widget again is kept
        QVERIFY(first);

        view.setRemoteControlWidget(second);
        // The old panel is deleted at once: the guard is null without the event loop having run.
        QVERIFY(first.isNull()); // deleted at once, not later
        QCOMPARE(view.remoteControlWidget(), second.data());
        QCOMPARE(second->parentWidget(), view.remoteControlArea());
        QLayout* layout = view.remoteControlArea()->layout();
        QVERIFY(layout);
        // The area holds exactly one layout item, with margins of 25 left, right and bottom and
        // none at the top.
        QCOMPARE(layout->count(), 1);
        QCOMPARE(layout->contentsMargins(), QMargins(25, 0, 25, 25));

        // An operating panel deleted by its owner leaves no dangling reference.
        delete second.data();
        QCOMPARE(view.remoteControlWidget(), nullptr);
        QPointer<QWidget> third = new QLabel(QStringLiteral("third"));
        view.setRemoteControlWidget(third);
        QCOMPARE(view.remoteControlWidget(), third.data());
        // second now guards the third panel, so the final check covers whatever panel the view
        // held when it was destroyed.
        second = third;
    }
    QVERIFY(second.isNull()); // went with the view
}

void TestMainView::warningButton()
{
    DemoView view;
    view.resize(1000, 700);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Hidden until showWarning(true), even though the view is shown.
    QVERIFY(!view.warningButton()->isVisible());
    view.showWarning(true);
    view.setWarningTooltip(QStringLiteral("Interlock open"));
    QVERIFY(view.warningButton()->isVisible());
    QCOMPARE(view.warningButton()->toolTip(), QStringLiteral("Interlock open"));
    // Top left of the red panel, left of the chooser.
    QVERIFY(view.warningButton()->mapTo(&view, QPoint()).x() >= view.sidePanel()->mapTo(&view, QPoint()).x());
    QVERIFY(view.warningButton()->mapTo(&view, QPoint()).x() < view.pageChooser()->mapTo(&view, QPoint()).x());

    // A click on the sign is reported once through warningClicked.
    QSignalSpy clicked(&view, &MainView::warningClicked);
    QTest::mouseClick(view.warningButton(), Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
    view.showWarning(false);
    QVERIFY(!view.warningButton()->isVisible());
}

void TestMainView::sidePanelNeverScrollsSideways()
{
    DemoView view;
    view.resize(1600, 700);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Horizontal scrolling is switched off outright, and the wide window gives the page column
    // more than twice the side panel's width.
    QCOMPARE(view.sidePanel()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(view.pageColumn()->width() > 2 * view.sidePanel()->width());
    QVERIFY(view.sidePanel()->width() >= view.sidePanel()->minimumWidth());
}

void TestMainView::demoViewInTheMainWindow()
{
    MarvoMainWindow window;
    window.resize(1400, 900);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The first port opened: the control panel becomes a tab and the view goes into it.
    QPointer<MainControlPanel> panel = new MainControlPanel();
    // Not persistent and made current, so the panel becomes the selected tab.
    window.createSystemWidget(panel, QStringLiteral("Control Panel"), false, true);
    QPointer<DemoView> view = new DemoView();
    panel->showMainControl(view, true);
    QTabWidget* tabs = window.centerTabWidget()->tabWidget();
    QCOMPARE(tabs->currentWidget(), panel.data());
    // Showing goes through the event loop, so QTRY waits for the view to become visible.
    QTRY_VERIFY(view->isVisible());
    QVERIFY(view->control->isVisible());

    QSignalSpy changed(view.data(), &MainView::controlPageChanged);
    choose(*view, 2);
    QCOMPARE(changed.count(), 1);
    QVERIFY(view->network->isVisible());
    QVERIFY(!view->control->isVisible());

    // The ports closed: the panel and the view in it go away with the event loop.
    window.removeAllSystemWidgets();
    // Only the persistent Welcome tab remains, and it becomes current.
    QCOMPARE(tabs->count(), 1);
    QCOMPARE(tabs->currentIndex(), 0);
    // The panel is deleted from the event loop, hence QTRY; the view goes with it.
    QTRY_VERIFY(panel.isNull());
    QVERIFY(view.isNull());
}

QTEST_MAIN(TestMainView)
#include "tst_mainview.moc"
