// Every kind of product view in the real main window of a "--simulator" session, each picked in the
// Device Selector, on a laptop's screen (1366x768) and a larger one (1600x1000), maximised and at
// the program's default size, each once more with the Device Monitor docked at the bottom, on every
// tab of its control page and every settings page the user may open: the Device Selector and the
// Application Log keep a width that shows what they hold, the same on every page; the emission and
// shutter buttons are wholly in sight; the status lamps, status text and System info are in sight
// without scrolling, except where the Device Monitor is docked and the status column is shorter
// than its content (there they count as every other status-column line below); no value lies beyond
// the right edge; every button, label and status-column line is in sight or below it with a
// vertical scroll bar that reaches it; no text is cut (a Device Monitor cell waiting for its
// column's next resize pass excepted); and where the status column cuts one of its lines above the
// operating panel, a line is drawn between the two.
// Besides: the rate slider's labels stand at their values, the connect dialog's and the port
// configuration's port names read in full, the Device Selector's icons are square, the checks
// themselves see a cut caption and a scroll-bar handle drawn in its groove's colour, and on a
// laptop's screen the Quick Connect button stays under the pointer through Disconnect and Connect.
#include "button.h"
#include "comboslider.h"
#include "dhdataitem.h"
#include "dhextension.h"
#include "deviceselector.h"
#include "devicestatus.h"
#include "devicestreeview.h"
#include "dialogconnect.h"
#include "dialogportconfig.h"
#include "indicator.h"
#include "kvhandler.h"
#include "mainview.h"
#include "mainwindow.h"
#include "quickconnect.h"
#include "scaleslider.h"
#include "scrollarea.h"
#include "simulatorsession.h"
#include "stackwidget.h"
#include "startup.h"

#include "layoutchecks.h"
#include "sessionviews.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLabel>
#include <QListWidget>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSet>
#include <QFile>
#include <QHash>
#include <QItemSelectionModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Below these a dock no longer shows what it is for: port and device names in the selector,
// a time stamp and some text in the log.
const int kSelectorMinimum = 200;
const int kLogMinimum = 260;

// What a desktop leaves a window on a screen: a panel (task bar) takes this much of its height,
// and a window's title bar this much again.
const int kPanelHeight = 30;
const int kTitleBarHeight = 30;

// A window size to try: the screen it is on, and the room inside the window's frame.
struct WindowCase
{
    QString name;
    QSize screen;
    QSize client;
    bool maximised;
};

// Maximised and at the program's default size, on a laptop's screen and a larger one. Where
// the default size is the maximised one, one case covers both.
QList<WindowCase> windowCases()
{
    QList<WindowCase> cases;
    for (const QSize& screen : {QSize(1366, 768), QSize(1600, 1000)}) {
        const QSize available(screen.width(), screen.height() - kPanelHeight);
        const QSize maximised(available.width(), available.height() - kTitleBarHeight);
        const QSize byDefault = MainWindow::defaultWindowSize(available) - QSize(0, kTitleBarHeight);
        const QString on = QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height());
        if (byDefault == maximised) {
            cases.append({on + QStringLiteral(" maximised = default"), screen, maximised, true});
        } else {
            cases.append({on + QStringLiteral(" maximised"), screen, maximised, true});
            cases.append({on + QStringLiteral(" default"), screen, byDefault, false});
        }
    }
    return cases;
}

// Where the view's status column cuts one of its lines (a text, a value, a lamp, a button) at
// its lower edge above the operating panel, the two are set off by a line drawn across the
// column between them: lines that the edge cuts must not look as if the buttons covered them.
// Empty when they are, else what is wrong.
QString statusEdgeFault(MainView* view)
{
    QWidget* panel = view->remoteControlWidget();
    if (!panel || !panel->isVisible())
        return QString();
    const QList<QWidget*> lines = view->statusAreaWidget()->findChildren<QWidget*>();
    const auto cut = [](const QWidget* line) {
        return line->isVisible() && (LayoutChecks::showsAValue(line) || qobject_cast<const QAbstractButton*>(line))
               && !LayoutChecks::isFullyShown(line);
    };
    if (std::none_of(lines.cbegin(), lines.cend(), cut))
        return QString();
    QWidget* shown = view->sidePanel()->viewport();
    QWidget* window = view->window();
    const QPoint edge = shown->mapTo(window, QPoint(0, shown->height()));
    const int between = panel->mapTo(window, QPoint()).y() - edge.y();
    if (between <= 0)
        return QStringLiteral("operating panel against the status column's lower edge");
    // The column's fill: beside the operating panel, in the margin its area keeps at the left.
    QWidget* area = view->remoteControlArea();
    if (panel->mapTo(area, QPoint()).x() <= 0)
        return QStringLiteral("operating panel without a margin at its left");
    const QImage image =
        window->grab(QRect(area->mapTo(window, QPoint()).x(), edge.y(), area->width(), between + panel->height()))
            .toImage();
    const qreal scale = image.devicePixelRatio();
    const QRgb fill = image.pixel(0, int((between + panel->height() / 2) * scale));
    // A row between the edge and the panel that differs clearly from the fill nearly all across.
    const auto differs = [fill](QRgb pixel) {
        return qMax(qAbs(qRed(pixel) - qRed(fill)), qMax(qAbs(qGreen(pixel) - qGreen(fill)),
                                                          qAbs(qBlue(pixel) - qBlue(fill)))) >= 48;
    };
    for (int y = 0; y < int(between * scale); ++y) {
        int drawn = 0;
        for (int x = 0; x < image.width(); ++x)
            drawn += differs(image.pixel(x, y)) ? 1 : 0;
        if (drawn * 10 >= image.width() * 9)
            return QString();
    }
    return QStringLiteral("no line drawn in the %1 px between the status column's lower edge and the operating panel")
        .arg(between);
}

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
}

} // namespace

class TestLayoutFit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void viewFitsTheWindow_data();
    void viewFitsTheWindow();
    void rateSliderLabelsMatchTheirValues();
    void scanProgressTextsFit();
    void portConfigurationNamesFit();
    void treeIconsAreSquare();
    void checksSeeCutCaptionsAndHiddenHandles();
    void quickConnectStaysUnderThePointer();

private:
    QDockWidget* dock(const QString& title) const;
    MainView* viewOf(const char* className) const;
    QStringList checkPage(MainView* view, const QString& page, int selectorWidth, int logWidth) const;

    QTemporaryDir m_home;
    std::unique_ptr<SimulatorSession> m_session;
    std::unique_ptr<MainWindow> m_window;
};

void TestLayoutFit::initTestCase()
{
    QVERIFY(m_home.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.path() + QStringLiteral("/config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.path() + QStringLiteral("/data")));
    setApplicationIdentity();
    m_session = std::make_unique<SimulatorSession>();
    QString error;
    QVERIFY2(m_session->start(&error), qPrintable(error));
    QVERIFY2(m_session->startProducts(SimulatorSession::defaultProductFolder(), &error), qPrintable(error));
    m_window = std::make_unique<MainWindow>();
    // Not maximised on the small offscreen screen, so that each case can give it its size.
    m_window->setWindowState(Qt::WindowNoState);
    m_window->show();
    m_session->showIn(m_window.get());
    QTRY_COMPARE_WITH_TIMEOUT(m_window->connectStateShown(), DeviceHandler::Connected, 60000);
}

void TestLayoutFit::cleanupTestCase()
{
    if (m_window)
        m_window->close();
    m_window.reset();
    if (m_session)
        m_session->stop();
}

QDockWidget* TestLayoutFit::dock(const QString& title) const
{
    for (QDockWidget* d : m_window->findChildren<QDockWidget*>()) {
        if (d->windowTitle() == title)
            return d;
    }
    return nullptr;
}

MainView* TestLayoutFit::viewOf(const char* className) const
{
    for (MainView* view : m_window->findChildren<MainView*>()) {
        if (view->inherits(className))
            return view;
    }
    return nullptr;
}

QStringList TestLayoutFit::checkPage(MainView* view, const QString& page, int selectorWidth, int logWidth) const
{
    settle();
    QStringList faults;
    const int selector = dock(QStringLiteral("Device Selector"))->width();
    QDockWidget* logDock = dock(QStringLiteral("Application Log"));
    const int log = logDock->width();
    if (selector < kSelectorMinimum || selector != selectorWidth)
        faults << QStringLiteral("%1: Device Selector %2 px (was %3)").arg(page).arg(selector).arg(selectorWidth);
    if (logDock->isVisible() && (log < kLogMinimum || log != logWidth))
        faults << QStringLiteral("%1: Application Log %2 px (was %3)").arg(page).arg(log).arg(logWidth);

    // The operating panel's emission and shutter buttons, wholly in sight.
    bool emissionWanted = false;
    if (QWidget* panel = view->remoteControlWidget()) {
        for (Button* button : panel->findChildren<Button*>())
            emissionWanted = emissionWanted || button->isEmissionButton();
    }
    bool emission = false;
    for (Button* button : view->findChildren<Button*>()) {
        const QString caption = button->text().toLower();
        if (!button->isVisible())
            continue;
        if (button->isEmissionButton() || caption.contains(QLatin1String("shutter"))) {
            emission = emission || button->isEmissionButton();
            if (!LayoutChecks::isFullyShown(button))
                faults << QStringLiteral("%1: \"%2\" not wholly in sight").arg(page, button->text());
        }
    }
    if (emissionWanted && !emission)
        faults << QStringLiteral("%1: no emission button shown").arg(page);

    // The status column: its lamps, its texts and its System info, without scrolling. With the
    // Device Monitor docked below the view a laptop's screen may leave the column less height
    // than its content beside the operating panel: there the column scrolls, and every line of
    // it must be reached by its shown scroll bar (below).
    if (!dock(QStringLiteral("Device Monitor"))->isVisible()
        || !LayoutChecks::scrollsItsContent(view->statusAreaWidget())) {
        for (const QString& hidden : LayoutChecks::statusHidden(view->statusAreaWidget()))
            faults << page + QStringLiteral(": ") + hidden;
    }
    // No value or lamp behind the right edge, wherever the page scrolls.
    for (const QString& hidden : LayoutChecks::hiddenSideways(view))
        faults << page + QStringLiteral(": ") + hidden;
    // Every button, label and status-column line in sight, or reached by a vertical scroll bar.
    for (const QString& hidden : LayoutChecks::hiddenWidgets(view, view->statusAreaWidget()))
        faults << page + QStringLiteral(": ") + hidden;
    // The Device Monitor's columns follow their contents at most every 2.5 s while values
    // change (its telegram counters each second, a log's percentage while it downloads): a cell
    // whose text just grew is cut until the next pass. Only the columns held for that pass are
    // excused.
    QStringList waiting;
    auto* monitorView = m_window->findChild<DeviceStatus*>()->treeView();
    if (monitorView->isVisible()) {
        for (int column : monitorView->pendingResizes()) {
            waiting << QStringLiteral("DevicesTreeView in DeviceStatus %1 cell ")
                           .arg(LayoutChecks::columnName(monitorView->model(), column));
        }
    }
    for (const QString& cut : LayoutChecks::cutTexts(m_window.get())) {
        const auto held = [&cut](const QString& prefix) { return cut.startsWith(prefix); };
        if (std::none_of(waiting.cbegin(), waiting.cend(), held))
            faults << page + QStringLiteral(": ") + cut;
    }
    return faults;
}

void TestLayoutFit::viewFitsTheWindow_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("monitorDocked");
    // Every kind of view the session's devices show, each reached through the Device Selector.
    const QList<MainView*> views = SessionViews::viewsInTree(m_window.get());
    QVERIFY(views.size() >= 22);
    for (MainView* view : views) {
        for (const WindowCase& window : windowCases()) {
            for (const bool monitor : {false, true}) {
                QTest::addRow("%s %s%s", view->metaObject()->className(), qPrintable(window.name),
                              monitor ? " + Device Monitor" : "")
                    << QString::fromLatin1(view->metaObject()->className()) << window.client << monitor;
            }
        }
    }
}

void TestLayoutFit::viewFitsTheWindow()
{
    QFETCH(QString, view);
    QFETCH(QSize, size);
    QFETCH(bool, monitorDocked);

    // The docks as the session shows them, or with the Device Monitor shown from the Window menu
    // and docked at the bottom; the window's layout is put back after the case.
    m_window->resize(size);
    const QByteArray docksBefore = m_window->saveState();
    QDockWidget* monitor = dock(QStringLiteral("Device Monitor"));
    QVERIFY(monitor);
    const auto restoreDocks = qScopeGuard([this, docksBefore] {
        m_window->restoreState(docksBefore);
        settle();
    });
    if (monitorDocked) {
        if (monitor->isFloating())
            monitor->setFloating(false);
        if (m_window->dockWidgetArea(monitor) != Qt::BottomDockWidgetArea)
            m_window->addDockWidget(Qt::BottomDockWidgetArea, monitor);
        if (!monitor->isVisible())
            monitor->toggleViewAction()->trigger();
        monitor->raise();
        QTRY_VERIFY(monitor->isVisible());
        // The height the default layout gives the bottom docks, whatever an earlier case left.
        m_window->resizeDocks({monitor}, {MainWindow::defaultBottomDockHeight(m_window->height())},
                              Qt::Vertical);
    }
    MainView* shown = viewOf(view.toLatin1().constData());
    QVERIFY2(shown, qPrintable(view + QStringLiteral(" not built")));
    QVERIFY(SessionViews::select(m_window.get(), shown));
    QTRY_VERIFY(shown->isVisible());
    shown->setControlPage(0);
    settle();
    const int selectorWidth = dock(QStringLiteral("Device Selector"))->width();
    const int logWidth = dock(QStringLiteral("Application Log"))->width();
    // Each fault once, with the pages that show it.
    QStringList faults;
    QHash<QString, QStringList> pagesOf;
    const auto collect = [&faults, &pagesOf](const QString& page, const QStringList& found) {
        for (const QString& fault : found) {
            const QString what = fault.mid(page.size() + 2);
            if (!pagesOf.contains(what))
                faults << what;
            pagesOf[what] << page;
        }
    };
    // Every tab of the control page, then every settings page the user may open.
    SessionViews::visitPages(shown, [&](const QString& page) {
        collect(page, checkPage(shown, page, selectorWidth, logWidth));
    });
    settle();
    const QString edge = statusEdgeFault(shown);
    if (!edge.isEmpty()) {
        faults << edge;
        pagesOf[edge] << QStringLiteral("control");
    }

    if (!qEnvironmentVariableIsEmpty("HALVIO_LAYOUT_SHOTS")) {
        const QString file = QStringLiteral("%1/%2-%3x%4.png")
                                 .arg(qEnvironmentVariable("HALVIO_LAYOUT_SHOTS"),
                                      view + (monitorDocked ? QStringLiteral("-monitor") : QString()))
                                 .arg(size.width())
                                 .arg(size.height());
        m_window->grab().save(file);
    }
    for (QString& fault : faults) {
        QStringList& pages = pagesOf[fault];
        pages.removeDuplicates();
        fault = pages.join(QStringLiteral(", ")) + QStringLiteral(": ") + fault;
    }
    // Each fault on a line of its own: a failure message is cut after a thousand characters.
    for (const QString& fault : qAsConst(faults))
        qInfo().noquote() << fault;
    QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 faults, the first: %2").arg(faults.size()).arg(
                                   faults.value(0))));
}

void TestLayoutFit::rateSliderLabelsMatchTheirValues()
{
    MainView* view = viewOf("TalvexView");
    QVERIFY(view);
    QVERIFY(SessionViews::select(m_window.get(), view));
    QTRY_VERIFY(view->isVisible());
    auto* combo = view->findChild<ComboSlider*>(QStringLiteral("repRateSlider"));
    QVERIFY(combo);
    ScaleSlider* slider = combo->findChild<ScaleSlider*>();
    QVERIFY(slider);
    settle();
    const auto labels = slider->scaleLabels();
    QVERIFY(labels.size() >= 2);
    const double before = slider->currentValue();
    for (const ScaleSlider::Label& label : labels) {
        // The value of the label, set: the handle's mark must land on the label's tick.
        slider->setCurrentValue(label.second.toDouble());
        const int mark = slider->handlePosition() + 17;
        QVERIFY2(std::abs(mark - label.first) <= 3,
                 qPrintable(QStringLiteral("label \"%1\" at x %2, its value %3 puts the handle at x %4")
                                .arg(label.second)
                                .arg(label.first)
                                .arg(slider->currentValue())
                                .arg(mark)));
    }
    slider->setCurrentValue(before);
}

void TestLayoutFit::scanProgressTextsFit()
{
    // The connect dialog's rows with long port names: each row shows its whole text.
    DialogConnect* dialog = m_window->connectDialog();
    KVHandler* bus = m_window->busHandler();
    const QStringList ports{QStringLiteral("Simulator Talvex with pulse picker 1"),
                            QStringLiteral("Simulator Talvex Main-Booster 2")};
    for (const QString& port : ports)
        emit bus->sigControllerOpening(port);
    QTRY_VERIFY(dialog->isVisible());
    settle();
    const QStringList cut = LayoutChecks::cutTexts(dialog);
    for (const QString& port : ports)
        emit bus->sigControllerClosed(port);
    QTRY_VERIFY(!dialog->isVisible());
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
}

void TestLayoutFit::portConfigurationNamesFit()
{
    // The session's ports, the collection "Simulator" picked: every port name in both lists
    // reads in full, without scrolling sideways.
    std::unique_ptr<DialogPortConfig> dialog(m_window->busHandler()->GetPortConfigDialog(
        QStringLiteral("Port Configuration"), true, -1, -1, m_window.get()));
    QVERIFY(dialog);
    auto* collections = dialog->findChild<QComboBox*>(QStringLiteral("comboBoxCollection"));
    QVERIFY(collections);
    const int simulator = collections->findText(QString::fromLatin1(SimulatorSession::CollectionName));
    QVERIFY(simulator > 0);
    collections->setCurrentIndex(simulator);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    settle();
    auto* ports = dialog->findChild<QListWidget*>(QStringLiteral("listWidgetCollections"));
    QVERIFY(ports && ports->count() >= 5);
    const QStringList cut = LayoutChecks::cutListEntries(dialog.get()) + LayoutChecks::cutTexts(dialog.get());
    dialog->close();
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
}

void TestLayoutFit::treeIconsAreSquare()
{
    // The selector draws every device's icon in the same square: artwork of another shape is
    // squeezed into a thin bar.
    int icons = 0;
    for (const auto& row : SessionViews::extensionRows(m_window.get())) {
        const QPixmap small = row.second->getIconH16();
        const QPixmap large = row.second->getIconH32();
        QVERIFY2(small.size() == QSize(16, 16) && large.size() == QSize(32, 32),
                 qPrintable(row.first.data().toString()));
        ++icons;
    }
    QVERIFY(icons >= 5);
}

void TestLayoutFit::checksSeeCutCaptionsAndHiddenHandles()
{
    // Check boxes narrower than their indicator and text, beside the window's others and in a
    // chart's scene, are seen as cut; one as wide as it asks is not.
    QWidget window;
    window.resize(400, 300);
    auto* cutBox = new QCheckBox(QStringLiteral("Excitation"), &window);
    cutBox->setGeometry(0, 0, cutBox->sizeHint().width() - 8, cutBox->sizeHint().height());
    auto* wholeBox = new QCheckBox(QStringLiteral("Emission"), &window);
    wholeBox->setGeometry(0, 30, wholeBox->sizeHint().width(), wholeBox->sizeHint().height());
    auto* chart = new QGraphicsView(&window);
    chart->setGeometry(0, 60, 300, 80);
    QGraphicsScene scene(0, 0, 280, 60);
    chart->setScene(&scene);
    auto* embedded = new QCheckBox(QStringLiteral("Dynamic"));
    embedded->resize(embedded->sizeHint().width() - 8, embedded->sizeHint().height());
    scene.addWidget(embedded);

    // A scroll area whose bar has a dark frame: its handle, in the groove's colour, is no sign.
    auto* area = new QScrollArea(&window);
    area->setGeometry(0, 150, 200, 100);
    auto* tall = new QLabel(QStringLiteral("Below"));
    tall->setAlignment(Qt::AlignBottom);
    tall->setMinimumSize(150, 400);
    area->setWidget(tall);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    const QString bar = QStringLiteral(
        "QScrollBar:vertical { width: 16px; border: 2px solid black; background: #C0C0C0; margin: 0px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; }"
        "QScrollBar::handle:vertical { min-height: 20px; background: %1; }");
    area->setStyleSheet(bar.arg(QStringLiteral("#C0C0C0")));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    settle();

    const QStringList cut = LayoutChecks::cutTexts(&window);
    QCOMPARE(cut.size(), 2);
    QVERIFY2(cut.at(0).contains(QLatin1String("\"Excitation\"")), qPrintable(cut.at(0)));
    QVERIFY2(cut.at(1).contains(QLatin1String("in its scene: QCheckBox \"Dynamic\"")), qPrintable(cut.at(1)));

    QVERIFY(!LayoutChecks::barToBeSeen(area->verticalScrollBar()));
    QVERIFY(LayoutChecks::hiddenWidgets(&window).join(QLatin1Char('\n')).contains(QLatin1String("no scroll bar to be seen")));
    area->setStyleSheet(bar.arg(QStringLiteral("#404040")));
    settle();
    QVERIFY(LayoutChecks::barToBeSeen(area->verticalScrollBar()));
    QVERIFY(LayoutChecks::hiddenWidgets(&window).isEmpty());
}

void TestLayoutFit::quickConnectStaysUnderThePointer()
{
    // On a laptop's screen, in the default layout, connected: the Quick Connect button that
    // says "Disconnect" is clicked, and at the same place once more to connect.
    m_window->resize(1366, 708);
    QTRY_VERIFY_WITH_TIMEOUT(m_session->productsReady(m_window.get()), 60000);
    m_window->restoreDockWindows();
    settle();
    auto* quick = m_window->findChild<QuickConnect*>();
    auto* selector = m_window->findChild<DeviceSelector*>();
    QVERIFY(quick && selector);
    Button* button = quick->connectButton();
    const QAbstractItemModel* rows = selector->treeView()->model();
    // The left docks as wide as the rows, wider than they are without them.
    const int connectedWidth = dock(QStringLiteral("Device Selector"))->width();
    QVERIFY2(connectedWidth > DeviceSelector::kNarrowest, qPrintable(QString::number(connectedWidth)));
    QCOMPARE(button->text(), QStringLiteral("Disconnect"));

    // What lies under the pointer, and where the button's centre is on the screen.
    const QPoint pointer = button->mapToGlobal(button->rect().center());
    const auto place = [&] {
        settle();
        const QWidget* under = m_window->childAt(m_window->mapFromGlobal(pointer));
        const QPoint centre = button->mapToGlobal(button->rect().center());
        return QStringLiteral("%1, button centred at %2,%3")
            .arg(under ? LayoutChecks::describe(under) : QStringLiteral("nothing"))
            .arg(centre.x())
            .arg(centre.y());
    };
    const QString before = place();
    QVERIFY2(before.startsWith(LayoutChecks::describe(button) + QLatin1Char(',')), qPrintable(before));

    bool settledEmpty = false;
    bool startupFitted = false;
    QObject watch;
    // Disconnect: judged once the selector has settled with its rows gone, when the docks have
    // taken whatever width the rows leave them.
    connect(selector, &DeviceSelector::rowsSettled, &watch, [&] { settledEmpty = rows->rowCount() == 0; });
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->mapFromGlobal(pointer));
    QTRY_VERIFY_WITH_TIMEOUT(settledEmpty && m_window->connectStateShown() == DeviceHandler::Disconnected, 60000);
    QCOMPARE(button->text(), QStringLiteral("Connect"));
    QCOMPARE(place(), before);

    // Connect, at the same place: judged once the start-up has ended with the rows back (the
    // window fits the docks to them then) and every view is ready.
    connect(m_window->deviceHandlerObject(), &DeviceHandler::sigSelectFirstItem, &watch,
            [&] { startupFitted = rows->rowCount() > 0; }, Qt::QueuedConnection);
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->mapFromGlobal(pointer));
    QTRY_VERIFY_WITH_TIMEOUT(startupFitted && m_window->connectStateShown() == DeviceHandler::Connected, 60000);
    QTRY_VERIFY_WITH_TIMEOUT(m_session->productsReady(m_window.get()), 60000);
    QCOMPARE(button->text(), QStringLiteral("Disconnect"));
    QCOMPARE(place(), before);
}

QTEST_MAIN(TestLayoutFit)
#include "tst_layoutfit.moc"
