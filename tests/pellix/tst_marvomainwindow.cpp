// The main-window base: the central tab registry with its Welcome tab, the generic docks and
// their reset, and the move and resize reports.
#include "centertabwidget.h"
#include "dockwidget.h"
#include "marvomainwindow.h"

#include <QtCore/QPointer>
#include <QtGui/QScreen>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>

namespace {

// Counts the move and resize events a widget receives.
class EventCounter : public QObject
{
public:
    int moves = 0;
    int resizes = 0;

protected:
    // Counts the event and passes it on; the base filter returns false, so the window still
    // receives every event.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Move)
            ++moves;
        else if (event->type() == QEvent::Resize)
            ++resizes;
        return QObject::eventFilter(watched, event);
    }
};

// A main window that shows its protected dock list to the test.
class TestWindow : public MarvoMainWindow
{
public:
    // The generic list is returned by value; the accessory list is returned by reference so a test
    // can append docks to it directly.
    QList<QPointer<DockWidget>> generic() const { return m_genericDocks; }
    QList<QPointer<QDockWidget>>& accessory() { return m_accessoryDocks; }
};

QTabWidget* tabs(MarvoMainWindow& w)
{
    return w.centerTabWidget()->tabWidget();
}

// Runs only the pending deleteLater deletions, without starting an event loop, so a test can check
// that a removal really deleted its widgets.
void flushDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestMarvoMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void welcomeTabIsFirstPersistentAndCurrent();
    void toolWindowsOpenCentredOverTheMainWindow();
    void removeAllRemovesOnlyNonPersistentTabs();
    void entriesFollowTheirTabs();
    void removeUnknownOrNullWidgetDoesNothing();
    void widgetDeletedElsewhereDropsItsEntry();
    void selectByNameIgnoresCase();
    void genericDocksAreCreatedAndRemoved();
    void resetBringsDocksBackToTheirDefaults();
    void accessoryDocksAreRemoved();
    void moveAndResizeReportOncePerEvent();
};

void TestMarvoMainWindow::welcomeTabIsFirstPersistentAndCurrent()
{
    MarvoMainWindow w;
    // The tab container is the central widget, and it starts with only the Welcome tab.
    QCOMPARE(w.centralWidget(), w.centerTabWidget());
    QCOMPARE(tabs(w)->count(), 1);
    QCOMPARE(tabs(w)->tabText(0), QStringLiteral("Welcome"));
    QCOMPARE(tabs(w)->currentIndex(), 0);
    // No move or resize has been reported yet, so the stored geometry is an empty rectangle.
    QCOMPARE(w.lastGeometry(), QRect());

    QWidget* welcome = tabs(w)->widget(0);
    // Removing Welcome, alone or with all the others, leaves it in place and current.
    w.removeSystemWidget(welcome);
    w.removeAllSystemWidgets();
    flushDeferredDeletes();
    QCOMPARE(tabs(w)->count(), 1);
    QCOMPARE(tabs(w)->widget(0), welcome);
    QCOMPARE(tabs(w)->currentIndex(), 0);
}

void TestMarvoMainWindow::removeAllRemovesOnlyNonPersistentTabs()
{
    MarvoMainWindow w;
    QPointer<QWidget> a = new QLabel(QStringLiteral("a"));
    QPointer<QWidget> b = new QLabel(QStringLiteral("b"));
    QPointer<QWidget> keep = new QLabel(QStringLiteral("keep"));
    // The two flags are persistent and make-current: A is selected, Keep survives removeAll and B
    // is neither. The four tabs are Welcome plus these three.
    w.createSystemWidget(a, QStringLiteral("A"), false, true);
    w.createSystemWidget(keep, QStringLiteral("Keep"), true, false);
    w.createSystemWidget(b, QStringLiteral("B"), false, false);
    QCOMPARE(tabs(w)->count(), 4);
    QCOMPARE(tabs(w)->currentWidget(), a.data());

    // A persistent tab is kept even when removed by name.
    w.removeSystemWidget(keep);
    w.removeAllSystemWidgets();
    // Welcome and Keep remain, and the current index falls back to Welcome at 0.
    QCOMPARE(tabs(w)->count(), 2);
    QCOMPARE(tabs(w)->currentIndex(), 0);
    QCOMPARE(tabs(w)->widget(1), keep.data());
    // Deletion is deferred to the event loop.
    QVERIFY(a && b);
    flushDeferredDeletes();
    QVERIFY(a.isNull());
    QVERIFY(b.isNull());
    QVERIFY(!keep.isNull());
}

void TestMarvoMainWindow::entriesFollowTheirTabs()
{
    MarvoMainWindow w;
    QPointer<QWidget> a = new QLabel();
    QPointer<QWidget> b = new QLabel();
    // Neither is made current, so Welcome keeps index 0.
    w.createSystemWidget(a, QStringLiteral("A"), false, false);
    w.createSystemWidget(b, QStringLiteral("B"), false, false);
    QCOMPARE(tabs(w)->currentIndex(), 0);

    // Removing A shifts B down to index 1, right after Welcome.
    w.removeSystemWidget(a);
    QCOMPARE(tabs(w)->count(), 2);
    QCOMPARE(tabs(w)->widget(1), b.data());
    w.removeSystemWidget(b);
    QCOMPARE(tabs(w)->count(), 1);
    flushDeferredDeletes();
    QVERIFY(a.isNull() && b.isNull());
}

void TestMarvoMainWindow::removeUnknownOrNullWidgetDoesNothing()
{
    MarvoMainWindow w;
    auto* a = new QLabel();
    w.createSystemWidget(a, QStringLiteral("A"), false, true);
    QLabel stranger;
    QPointer<QLabel> strangerGuard(&stranger);
    // An unregistered widget and a null pointer are both ignored; the stack label must not be
    // deleted, or its destructor would run a second time at scope exit.
    w.removeSystemWidget(&stranger);
    w.removeSystemWidget(nullptr);
    flushDeferredDeletes();
    QCOMPARE(tabs(w)->count(), 2);
    QVERIFY(strangerGuard);
}

void TestMarvoMainWindow::widgetDeletedElsewhereDropsItsEntry()
{
    MarvoMainWindow w;
    auto* a = new QLabel();
    QPointer<QWidget> b = new QLabel();
    w.createSystemWidget(a, QStringLiteral("A"), false, false);
    w.createSystemWidget(b, QStringLiteral("B"), false, false);
    // QTabWidget drops the tab of a deleted page, leaving Welcome and B.
    delete a; // its tab goes with it
    QCOMPARE(tabs(w)->count(), 2);

    // The registry still matches the tabs: B is found and removed, and the names select right.
    w.centerTabWidget()->selectCenterWidget(QStringLiteral("b"));
    QCOMPARE(tabs(w)->currentWidget(), b.data());
    w.removeSystemWidget(b);
    QCOMPARE(tabs(w)->count(), 1);
    flushDeferredDeletes();
    QVERIFY(b.isNull());
}

void TestMarvoMainWindow::selectByNameIgnoresCase()
{
    MarvoMainWindow w;
    auto* a = new QLabel();
    w.createSystemWidget(a, QStringLiteral("Control Panel"), false, true);
    QCOMPARE(tabs(w)->currentWidget(), a);
    // Tab names match regardless of case, and an unknown name leaves the selection unchanged.
    w.centerTabWidget()->selectCenterWidget(QStringLiteral("welcome"));
    QCOMPARE(tabs(w)->currentIndex(), 0);
    w.centerTabWidget()->selectCenterWidget(QStringLiteral("CONTROL PANEL"));
    QCOMPARE(tabs(w)->currentWidget(), a);
    w.centerTabWidget()->selectCenterWidget(QStringLiteral("nothing"));
    QCOMPARE(tabs(w)->currentWidget(), a);
}

void TestMarvoMainWindow::genericDocksAreCreatedAndRemoved()
{
    TestWindow w;
    QPointer<QWidget> content = new QLabel(QStringLiteral("log"));
    // The arguments are content, title, dock area and initial visibility; the title becomes both
    // the dock's object name and its window title.
    w.createGenericDockWidget(content, QStringLiteral("Application Log"), Qt::RightDockWidgetArea, false);
    w.createGenericDockWidget(new QLabel(), QStringLiteral("Quick Connect"), Qt::LeftDockWidgetArea, true);
    QCOMPARE(w.generic().size(), 2);
    QPointer<DockWidget> log = w.generic().at(0);
    QCOMPARE(log->objectName(), QStringLiteral("Application Log"));
    QCOMPARE(log->windowTitle(), QStringLiteral("Application Log"));
    QCOMPARE(log->widget(), content.data());
    QCOMPARE(w.dockWidgetArea(log), Qt::RightDockWidgetArea);
    // Created with visibility false, the log dock starts hidden while the second one shows.
    QVERIFY(log->isHidden());
    QVERIFY(!w.generic().at(1)->isHidden());

    // The list is emptied at once, but the docks are deleted later, and the content goes with its
    // dock.
    w.removeAllGenericDocks();
    QVERIFY(w.generic().isEmpty());
    flushDeferredDeletes();
    QVERIFY(log.isNull());
    QVERIFY(content.isNull());
}

void TestMarvoMainWindow::resetBringsDocksBackToTheirDefaults()
{
    TestWindow w;
    w.resize(900, 600);
    w.createGenericDockWidget(new QLabel(QStringLiteral("left")), QStringLiteral("Device Selector"), Qt::LeftDockWidgetArea, true);
    w.createGenericDockWidget(new QLabel(QStringLiteral("bottom")), QStringLiteral("Device Monitor"), Qt::BottomDockWidgetArea, false);
    w.createGenericDockWidget(new QLabel(QStringLiteral("right")), QStringLiteral("Application Log"), Qt::RightDockWidgetArea, true);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    DockWidget* left = w.generic().at(0);
    DockWidget* bottom = w.generic().at(1);
    DockWidget* right = w.generic().at(2);
    // The default size is recorded once the dock is first laid out, which happens after showing,
    // hence QTRY.
    QTRY_VERIFY(left->getDefSize().isValid());
    // Hidden when the window was shown, the bottom dock was never laid out and so has no default.
    QVERIFY(!bottom->getDefSize().isValid()); // never laid out: no default size
    const QSize leftDefault = left->getDefSize();

    // The user floats one dock, closes another, shows the hidden one and moves one elsewhere.
    left->setFloating(true);
    right->close();
    bottom->show();
    w.addDockWidget(Qt::TopDockWidgetArea, bottom);
    left->resize(500, 400);
    // A later resize does not overwrite the recorded size.
    QCOMPARE(left->getDefSize(), leftDefault); // recorded once only

    // Each dock returns to its creation area, docked, with its creation visibility, and the left
    // dock regains its recorded width.
    w.resetAllGenericDocks();
    QVERIFY(!left->isFloating());
    QCOMPARE(w.dockWidgetArea(left), Qt::LeftDockWidgetArea);
    QCOMPARE(w.dockWidgetArea(bottom), Qt::BottomDockWidgetArea);
    QCOMPARE(w.dockWidgetArea(right), Qt::RightDockWidgetArea);
    QVERIFY(!left->isHidden());
    QVERIFY(bottom->isHidden());
    QVERIFY(!right->isHidden());
    QTRY_COMPARE(left->width(), leftDefault.width());
}

void TestMarvoMainWindow::accessoryDocksAreRemoved()
{
    TestWindow w;
    // The base window creates no accessory docks, so the test fills the list by hand: one live
    // dock and one deleted.
    w.createAccessoryWidget(new QLabel(), 3, 0x1234); // the base window adds nothing
    QVERIFY(w.accessory().isEmpty());
    QPointer<QDockWidget> dock = new QDockWidget(QStringLiteral("Accessory"), &w);
    w.addDockWidget(Qt::LeftDockWidgetArea, dock);
    w.accessory().append(dock);
    auto* gone = new QDockWidget(QStringLiteral("Gone"), &w);
    w.accessory().append(gone);
    // The guarded entry becomes null after delete, and removal must step over it.
    delete gone; // a dead entry is skipped
    w.removeAllAccessoryDocks();
    QVERIFY(w.accessory().isEmpty());
    flushDeferredDeletes();
    QVERIFY(dock.isNull());
}

void TestMarvoMainWindow::moveAndResizeReportOncePerEvent()
{
    MarvoMainWindow w;
    w.setGeometry(100, 100, 400, 300);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Events left over from showing are flushed before counting starts, so only the move and
    // resize below are counted.
    QCoreApplication::processEvents();

    EventCounter counter;
    w.installEventFilter(&counter);
    QSignalSpy moved(&w, &MarvoMainWindow::sigMainWindowMoved);
    QSignalSpy resized(&w, &MarvoMainWindow::sigMainWindowResized);

    const QPoint oldPos = w.pos();
    w.move(w.pos() + QPoint(40, 30));
    QTRY_VERIFY(counter.moves >= 1);
    // Exactly one signal for each Move event the window received.
    QCOMPARE(moved.count(), counter.moves);
    // The second argument is the new top-left of the window geometry.
    QCOMPARE(moved.last().at(1).toPoint(), w.geometry().topLeft());
    // The old position as the event gives it, mapped to global coordinates by the window.
    QCOMPARE(moved.first().at(0).toPoint(), w.mapToGlobal(oldPos));
    QCOMPARE(w.lastGeometry(), w.geometry());

    w.resize(520, 360);
    QTRY_VERIFY(counter.resizes >= 1);
    // Likewise exactly one resize report per Resize event, carrying the new geometry.
    QCOMPARE(resized.count(), counter.resizes);
    QCOMPARE(resized.last().at(0).toRect(), w.geometry());
    QCOMPARE(w.lastGeometry(), w.geometry());
}

void TestMarvoMainWindow::toolWindowsOpenCentredOverTheMainWindow()
{
    MarvoMainWindow main;
    main.setGeometry(60, 40, 700, 500);
    // applicationWindow reads this application property, so the test registers the stack window
    // there.
    qApp->setProperty("APPLICATIONWINDOWPTR", QVariant::fromValue(static_cast<QObject*>(&main)));
    QCOMPARE(MarvoMainWindow::applicationWindow(), &main);

    QWidget tool(nullptr, Qt::Window);
    // The tool takes the requested size and is centred on the main window's frame.
    MarvoMainWindow::placeOverApplicationWindow(&tool, QSize(400, 300));
    QCOMPARE(tool.size(), QSize(400, 300));
    QCOMPARE(tool.geometry().center(), main.frameGeometry().center());

    // Never larger than the screen allows, and wholly on it.
    const QRect screen = main.screen()->availableGeometry();
    // An oversized request is clamped to the available screen area and placed wholly on it.
    MarvoMainWindow::placeOverApplicationWindow(&tool, QSize(5000, 4000));
    QVERIFY(tool.width() <= screen.width() && tool.height() <= screen.height());
    QVERIFY(screen.contains(tool.geometry()));
    // Clearing the property makes applicationWindow return null, so nothing points at the stack
    // window once it is destroyed.
    qApp->setProperty("APPLICATIONWINDOWPTR", QVariant());
    QCOMPARE(MarvoMainWindow::applicationWindow(), nullptr);
}

QTEST_MAIN(TestMarvoMainWindow)
#include "tst_marvomainwindow.moc"
