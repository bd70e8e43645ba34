#include "mainwindow.h"

#include "aboutdialog.h"
#include "applicationlog.h"
#include "applog.h"
#include "deviceselector.h"
#include "devicestatus.h"
#include "dialogconnect.h"
#include "dialogportconfig.h"
#include "dialoguploading.h"
#include "dhsettings.h"
#include "dockwidget.h"
#include "extensiondialog.h"
#include "extensionscollection.h"
#include "kvhandler.h"
#include "optionsdialog.h"
#include "pellixstyle.h"
#include "quickconnect.h"
#include "screenplacement.h"
#include "settingsmigration.h"
#include "ttmenu.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QLayout>
#include <QMenuBar>
#include <QScreen>
#include <QSettings>
#include <QSignalMapper>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>

namespace {

const QString kGeometryKey = QStringLiteral("MainWindow/Geometry");
const QString kWindowStateKey = QStringLiteral("MainWindow/WindowState");
const QString kCloseAllPorts = QStringLiteral("CLOSE ALL PORTS");

// A window at least this wide gives the Application Log a column of its own beside the product
// view; a narrower one shows it as a tab beside the Device Monitor below the view, so that the
// view keeps the width it needs.
const int kLogColumnWindowWidth = 1920;
// Screens narrower than this give a program the whole free area at the first start.
const int kSmallScreenWidth = 1920;
// The bottom docks' share of the window's height in the default layout, within these bounds.
const int kBottomDockMinimum = 130;
const int kBottomDockMaximum = 260;

// The application's settings file; a save that cannot be written is told in the application log.
QSettings* openApplicationSettings()
{
    return new DHSettings;
}

// Menu texts show "&" as a mnemonic marker; a name's own "&" must be doubled to show.
QString menuText(const QString& text)
{
    QString escaped = text;
    return escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

MainWindow::MainWindow(QWidget* parent)
    : MarvoMainWindow(parent)
{
    qRegisterMetaType<MainWindow*>("MainWindow*");
    qApp->setProperty("APPLICATIONWINDOWPTR", QVariant::fromValue<MainWindow*>(this));

    _AppLog::GetInstance()->LoadLog();
    _AppLog::GetInstance()->WriteLogLine(
        tr("***** Application startup %1  *****").arg(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))));

    setWindowTitle(QCoreApplication::applicationName() + QStringLiteral(" - Version ")
                   + QCoreApplication::applicationVersion() + QStringLiteral(" - Date ")
                   + qApp->property("BUILDDATE").toString());

    Pellix::loadApplicationFonts();
    qApp->setStyleSheet(Pellix::getApplicationStylesheet());

    kvHandler = new KVHandler(this);
    connect(kvHandler, SIGNAL(sigWriteLogMessage(QString)), this, SLOT(slotWriteLogMessage(QString)));
    connect(kvHandler, &KVHandler::sigDeviceUploadEnded, this, &MainWindow::onDeviceUploadEnded);

    QString logPath;
    QString logError;
    if (!kvHandler->startDeviceLogger(logPath, logError))
        _AppLog::GetInstance()->WriteLogLine(QStringLiteral("Error opening ") + logPath + QStringLiteral(" - Err:")
                                             + logError);

    extensionsCollection = new ExtensionsCollection(this, ExtensionsCollection::defaultPluginFolders(), this);

    connectMenuMapper = new QSignalMapper(this);
    connect(connectMenuMapper, SIGNAL(mapped(QString)), this, SLOT(connectMenuHandler(QString)));

    deviceHandler = new DeviceHandler(this, kvHandler, extensionsCollection, nullptr, false, this);
    connect(this, &MainWindow::sigOpenPorts, deviceHandler, &DeviceHandler::slotOpenPorts);
    connect(this, &MainWindow::sigClosePorts, deviceHandler, &DeviceHandler::slotClosePorts);
    connect(deviceHandler, &DeviceHandler::sigConnectStateChanged, this, &MainWindow::onConnectStateChanged);
    connect(deviceHandler, SIGNAL(sigCreateSystemWidget(QWidget*,QString,bool,bool)), this,
            SLOT(createSystemWidget(QWidget*,QString,bool,bool)));
    connect(deviceHandler, SIGNAL(sigRemoveAllSystemWidgets()), this, SLOT(removeAllSystemWidgets()));
    connect(deviceHandler, SIGNAL(sigCreateAccessoryWidget(QWidget*,quint8,quint16)), this,
            SLOT(createAccessoryWidget(QWidget*,unsigned char,unsigned short)));
    connect(deviceHandler, SIGNAL(sigRemoveAllAccessoryDocks()), this, SLOT(removeAllAccessoryDocks()));
    connectState = deviceHandler->getConnectState();

    dialogConnect = new DialogConnect(kvHandler, this);
    dialogUploading = new DialogUploading(kvHandler, this);

    // Before anything reads the port list from the bus library's file.
    SettingsMigration::migrateIfNeeded();
    kvHandler->LoadPipeSettings();

    createDocks();
    createActions();
    createMenus();

    restoreMainWindowState();
}

MainWindow::~MainWindow()
{
    _AppLog::GetInstance()->SaveLog();
    if (kvHandler)
        kvHandler->SavePipeSettings();

    // The docks show the device tree: they go first, then the device handler with its
    // extensions, whose views still sit in the window's widgets. The bus handler and the rest
    // follow as children.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    while (!m_genericDocks.isEmpty())
        delete m_genericDocks.takeLast().data();
    releaseDeviceHandler();
}

// ---- Window state -----------------------------------------------------------------------------

void MainWindow::saveMainWindowState()
{
    QScopedPointer<QSettings> settings(openApplicationSettings());
    settings->setValue(kGeometryKey, saveGeometry());
    settings->setValue(kWindowStateKey, saveState(0));
}

void MainWindow::restoreMainWindowState()
{
    QScopedPointer<QSettings> settings(openApplicationSettings());
    if (!restoreGeometry(settings->value(kGeometryKey, QByteArray()).toByteArray()))
        applyDefaultGeometry();
    // The dock layout is applied once the window has been shown and laid out.
    QTimer::singleShot(1, this, SLOT(restoreStateOnly()));
}

QSize MainWindow::defaultWindowSize(const QSize& availableScreen)
{
    // A laptop's screen has no room to spare: the product view needs all of it.
    if (availableScreen.width() < kSmallScreenWidth)
        return availableScreen;
    const QSize comfortable(2240, 1400);
    const QSize mostOfScreen = availableScreen * 0.85;
    return mostOfScreen.boundedTo(comfortable);
}

int MainWindow::defaultBottomDockHeight(int windowHeight)
{
    return qBound(kBottomDockMinimum, windowHeight / 5, kBottomDockMaximum);
}

bool MainWindow::logInColumnOfItsOwn(const QSize& window)
{
    return window.width() >= kLogColumnWindowWidth;
}

QSize MainWindow::availableScreenSize() const
{
    const QScreen* screen = this->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().size() : QSize();
}

QRect MainWindow::firstStartFrame(const QRect& available, const QMargins& frameMargins, bool* maximised)
{
    QRect frame(QPoint(), defaultWindowSize(available.size()).grownBy(frameMargins));
    // A laptop's screen gives the window its whole free area: maximised, the desktop puts the
    // frame within it. So does a screen whose free area does not hold the frame around the
    // default size.
    const bool whole = available.width() < kSmallScreenWidth || frame.width() > available.width()
        || frame.height() > available.height();
    if (maximised)
        *maximised = whole;
    if (whole)
        return available;
    frame.moveCenter(available.center());
    return frame;
}

void MainWindow::applyDefaultGeometry()
{
    const QScreen* screen = this->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The frame's margins are known once the window has been shown; until then a reserve that
    // holds a title bar stands in.
    const QMargins margins = ScreenPlacement::frameMargins(this);
    bool maximised = false;
    const QRect frame = firstStartFrame(screen->availableGeometry(), margins, &maximised);
    // The client area within that frame; a maximised window returns to it when it is restored.
    setGeometry(frame.marginsRemoved(margins));
    if (maximised)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void MainWindow::restoreStateOnly()
{
    QScopedPointer<QSettings> settings(openApplicationSettings());
    // The layout the user arranged, else the default one in the window's real size.
    if (restoreState(settings->value(kWindowStateKey, QByteArray()).toByteArray(), 0))
        m_bottomDocksSized = true;
    else
        sizeDefaultDocks();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Saved before the docks go, so the state still describes all of them.
    saveMainWindowState();
    // Ports still open are shut down while every view of the extensions still exists.
    if (deviceHandler && deviceHandler->getConnectState() != DeviceHandler::Disconnected)
        deviceHandler->shutdownSequence();
    removeAllAccessoryDocks();
    removeAllGenericDocks();
    QWidget::closeEvent(event);
}

void MainWindow::releaseDeviceHandler()
{
    if (!deviceHandler)
        return;
    DeviceHandler* handler = deviceHandler;
    deviceHandler = nullptr;
    if (handler->getConnectState() != DeviceHandler::Disconnected)
        handler->shutdownSequence();
    delete handler;
}

void MainWindow::slotWriteLogMessage(QString logMessage)
{
    _AppLog::GetInstance()->WriteLogLine(logMessage);
}

void MainWindow::onDeviceUploadEnded(QString pipename, quint8 deviceId, quint16 deviceType, quint8 deviceSysType,
                                     DevUplErrorTypes result)
{
    if (result == UplErrNone)
        return;
    // One multi-argument call: a "%" in a port name must not be taken for a placeholder.
    _AppLog::GetInstance()->WriteLogLine(tr("Firmware upload failed on %1, address %2, %3: %4")
                                             .arg(pipename, QString::number(deviceId),
                                                  KVHandler::GetModuleTypeStr(deviceType, deviceSysType),
                                                  KVHandler::GetUploadErrorStr(result)));
}

// ---- Docks ------------------------------------------------------------------------------------

void MainWindow::createDocks()
{
    m_logInColumn = logInColumnOfItsOwn(defaultWindowSize(availableScreenSize()));
    createGenericDockWidget(new ApplicationLog(nullptr), tr("Application Log"),
                            m_logInColumn ? Qt::RightDockWidgetArea : Qt::BottomDockWidgetArea, false);
    createGenericDockWidget(new QuickConnect(deviceHandler, nullptr), tr("Quick Connect"), Qt::LeftDockWidgetArea,
                            true);
    auto* selector = new DeviceSelector(deviceHandler, nullptr);
    createGenericDockWidget(selector, tr("Device Selector"), Qt::LeftDockWidgetArea, true);
    connect(deviceHandler, SIGNAL(sigSelectFirstItem()), selector, SLOT(selectFirstWithExtension()));
    // Once every port that is opening has scanned its bus, and whenever rows change after that.
    selector->followPorts(kvHandler);
    connect(selector, &DeviceSelector::rowsSettled, this, [this] { fitSelectorDock(false); });
    // The end of a start-up: the rows of this connection are all there.
    connect(deviceHandler, &DeviceHandler::sigSelectFirstItem, this, [this] { fitSelectorDock(true); },
            Qt::QueuedConnection);
    createGenericDockWidget(new DeviceStatus(deviceHandler, nullptr), tr("Device Monitor"), Qt::BottomDockWidgetArea,
                            false);
    arrangeDefaultDocks();
    for (const QString& title : {tr("Device Monitor"), tr("Application Log")}) {
        connect(genericDock(title), &QDockWidget::visibilityChanged, this, [this](bool visible) {
            if (visible && !m_bottomDocksSized)
                QTimer::singleShot(0, this, &MainWindow::sizeBottomDocks);
        });
    }
}

QDockWidget* MainWindow::genericDock(const QString& title) const
{
    for (const QPointer<DockWidget>& dock : m_genericDocks) {
        if (dock && dock->objectName() == title)
            return dock;
    }
    return nullptr;
}

void MainWindow::arrangeDefaultDocks()
{
    QDockWidget* log = genericDock(tr("Application Log"));
    QDockWidget* monitor = genericDock(tr("Device Monitor"));
    if (!m_logInColumn && log && monitor)
        tabifyDockWidget(monitor, log);
}

void MainWindow::sizeDefaultDocks()
{
    // The selector docks as narrow and as low as their content allows, the bottom docks low:
    // the rest of the window is the product view's.
    if (QDockWidget* quick = genericDock(tr("Quick Connect")))
        resizeDocks({quick}, {quick->widget()->sizeHint().height()}, Qt::Vertical);
    if (QDockWidget* selector = genericDock(tr("Device Selector"))) {
        m_defaultSelectorWidth = selectorWidth(selector);
        resizeDocks({selector}, {m_defaultSelectorWidth}, Qt::Horizontal);
    }
    m_bottomDocksSized = false;
    sizeBottomDocks();
}

void MainWindow::sizeBottomDocks()
{
    // Once, when the first of them is shown in the default layout: a hidden dock has no size to
    // set, and a shown one would otherwise take the height its content asks for.
    if (m_bottomDocksSized)
        return;
    for (const QString& title : {tr("Device Monitor"), tr("Application Log")}) {
        QDockWidget* dock = genericDock(title);
        if (dock && dock->isVisible() && !dock->isFloating() && dockWidgetArea(dock) == Qt::BottomDockWidgetArea) {
            const int bottom = defaultBottomDockHeight(height());
            // resizeDocks() leaves tabbed docks as they are: the dock is held at the height
            // until the window has laid it out, then let go.
            const int minimum = dock->minimumHeight();
            const int maximum = dock->maximumHeight();
            dock->setFixedHeight(bottom);
            QTimer::singleShot(0, dock, [dock, minimum, maximum] {
                dock->setMinimumHeight(minimum);
                dock->setMaximumHeight(maximum);
            });
            m_bottomDocksSized = true;
            return;
        }
    }
}

void MainWindow::fitSelectorDock(bool mayNarrow)
{
    // Once the rows of every port are there they have their real width: a dock still as the
    // default layout made it follows them; one the user has sized stays as it is. Between two
    // connections it keeps the width of the last one's rows: the Quick Connect button above it,
    // centred in the same column, stays where the user clicked Disconnect, to click Connect.
    QDockWidget* dock = genericDock(tr("Device Selector"));
    const auto* selector = dock ? qobject_cast<const DeviceSelector*>(dock->widget()) : nullptr;
    if (!selector || dock->isFloating() || !dock->isVisible() || m_defaultSelectorWidth < 0 || selector->portsBusy())
        return;
    // A width asked for earlier is in place before the dock's width is compared with it.
    layout()->activate();
    if (dock->width() != m_defaultSelectorWidth)
        return;
    const int width = selector->fittingWidth();
    if (width == dock->width() || (width < dock->width() && !mayNarrow))
        return;
    resizeDocks({dock}, {width}, Qt::Horizontal);
    layout()->activate();
    // What the window could give, which may be less than was asked for.
    m_defaultSelectorWidth = dock->width();
}

int MainWindow::selectorWidth(const QDockWidget* dock)
{
    const auto* selector = qobject_cast<const DeviceSelector*>(dock->widget());
    return selector ? selector->fittingWidth() : int(DeviceSelector::kNarrowest);
}

// ---- Actions and menus ------------------------------------------------------------------------

void MainWindow::createActions()
{
    exitAct = new QAction(tr("&Exit"), this);
    exitAct->setShortcut(QKeySequence(tr("Ctrl+Q"), QKeySequence::NativeText));
    exitAct->setStatusTip(tr("Exit this program"));
    connect(exitAct, SIGNAL(triggered()), this, SLOT(closeApplication()));

    extensionsAct = new QAction(tr("&Extensions Overview"), this);
    extensionsAct->setShortcut(QKeySequence(tr("Ctrl+E"), QKeySequence::NativeText));
    extensionsAct->setStatusTip(tr("Show all found extensions"));
    connect(extensionsAct, SIGNAL(triggered(bool)), this, SLOT(showExtensionsDialog()));

    aboutAct = new QAction(tr("About ") + QCoreApplication::applicationName(), this);
    aboutAct->setStatusTip(tr("About this program"));
    connect(aboutAct, SIGNAL(triggered()), this, SLOT(showAboutDialog()));

    manualAct = new QAction(tr("Show Instruction Manual"), this);
    manualAct->setStatusTip(tr("Show the Orvane Halvio - Instruction Manual"));
    connect(manualAct, SIGNAL(triggered(bool)), this, SLOT(showHelpManual()));

    restoreLayoutAct = new QAction(tr("Restore layout to default"), this);
    restoreLayoutAct->setStatusTip(tr("Restores all windows to their default state and position"));
    connect(restoreLayoutAct, SIGNAL(triggered(bool)), this, SLOT(restoreDockWindows()));
}

void MainWindow::createMenus()
{
    QMenu* fileMenu = menuBar()->addMenu(tr("&File"));
    fileMenu->addAction(exitAct);

    connectMenu = new TTMenu(tr("&Connect"), menuBar());
    menuBar()->addMenu(connectMenu);
    connect(connectMenu, SIGNAL(aboutToShow()), this, SLOT(updateConnectMenu()));

    toolsMenu = menuBar()->addMenu(tr("&Tools"));
    connect(toolsMenu, SIGNAL(aboutToShow()), this, SLOT(updateToolMenu()));

    windowMenu = menuBar()->addMenu(tr("&Window"));
    connect(windowMenu, SIGNAL(aboutToShow()), this, SLOT(updateWindowMenu()));

    QMenu* helpMenu = menuBar()->addMenu(tr("&Help"));
    helpMenu->addAction(aboutAct);
    helpMenu->addAction(manualAct);

    updateConnectMenu();
    updateToolMenu();
    updateWindowMenu();
}

void MainWindow::onConnectStateChanged(DeviceHandler::eConnectState state)
{
    connectState = state;
    updateConnectMenu();
}

void MainWindow::updateConnectMenu()
{
    if (!connectMenu)
        return;
    connectMenu->clear();

    switch (connectState) {
    case DeviceHandler::Disconnected: {
        connectMenu->setTitle(tr("&Connect"));
        // Picks up changes made in the port configuration dialog.
        kvHandler->LoadPipeSettings();

        const QStringList ports = kvHandler->GetPipeNames(false);
        for (const QString& port : ports) {
            QAction* action = connectMenu->addAction(tr("Open ") + menuText(port));
            // As rich text, so that the escaped name shows as written ("&" and not "&amp;").
            action->setToolTip(Qt::convertFromPlainText(kvHandler->GetExtendedPipeName(port), Qt::WhiteSpaceNormal));
            connect(action, SIGNAL(triggered()), connectMenuMapper, SLOT(map()));
            connectMenuMapper->setMapping(action, QStringLiteral("s:") + port);
        }

        connectMenu->addSeparator();
        const QStringList collections = kvHandler->GetCollectionNames();
        for (const QString& collection : collections) {
            QAction* action = connectMenu->addAction(tr("Open ") + menuText(collection));
            action->setEnabled(!kvHandler->CollectionEmpty(collection));
            const QStringList members = kvHandler->GetCollectionPipeNames(collection);
            if (members.isEmpty()) {
                action->setToolTip(QStringLiteral("<b>") + tr("Collection is empty!") + QStringLiteral("</b>"));
                continue;
            }
            QStringList lines;
            for (const QString& member : members) {
                const QString name = member.toHtmlEscaped();
                lines << (kvHandler->CollectionPipeAvailable(collection, member)
                              ? name
                              : QStringLiteral("<s>") + name + QStringLiteral("</s>"));
            }
            action->setToolTip(QStringLiteral("<b>") + lines.join(QStringLiteral("<br>")) + QStringLiteral("</b>"));
            connect(action, SIGNAL(triggered()), connectMenuMapper, SLOT(map()));
            connectMenuMapper->setMapping(action, QStringLiteral("c:") + collection);
        }

        connectMenu->addSeparator();
        QAction* config = connectMenu->addAction(tr("Config"));
        connect(config, SIGNAL(triggered()), this, SLOT(showConnectConfigDialog()));
        break;
    }
    case DeviceHandler::Connecting: {
        connectMenu->setTitle(tr("&Connect"));
        QAction* action = connectMenu->addAction(QStringLiteral("Connecting"));
        action->setEnabled(false);
        break;
    }
    case DeviceHandler::Connected: {
        connectMenu->setTitle(tr("&Disconnect"));
        QAction* action = connectMenu->addAction(QStringLiteral("Close all"));
        connect(action, SIGNAL(triggered()), connectMenuMapper, SLOT(map()));
        connectMenuMapper->setMapping(action, kCloseAllPorts);
        break;
    }
    case DeviceHandler::Disconnecting: {
        connectMenu->setTitle(tr("&Disconnect"));
        QAction* action = connectMenu->addAction(QStringLiteral("Disconnecting"));
        action->setEnabled(false);
        break;
    }
    }
}

void MainWindow::connectMenuHandler(QString pipeName)
{
    if (pipeName == kCloseAllPorts) {
        emit sigClosePorts();
        return;
    }
    if (pipeName.startsWith(QLatin1String("s:"))) {
        emit sigOpenPorts(QStringList{pipeName.mid(2)});
    } else if (pipeName.startsWith(QLatin1String("c:"))) {
        emit sigOpenPorts(kvHandler->GetCollectionPipeNames(pipeName.mid(2)));
    }
}

void MainWindow::updateToolMenu()
{
    if (!toolsMenu)
        return;
    toolsMenu->clear();
    if (deviceHandler)
        deviceHandler->updateToolMenuActions(toolsMenu);
    if (!toolsMenu->actions().isEmpty())
        toolsMenu->addSeparator();
    toolsMenu->addAction(extensionsAct);
}

void MainWindow::updateWindowMenu()
{
    if (!windowMenu)
        return;
    windowMenu->clear();
    for (const QPointer<DockWidget>& dock : qAsConst(m_genericDocks)) {
        if (dock)
            windowMenu->addAction(dock->toggleViewAction());
    }
    windowMenu->addSeparator();
    windowMenu->addSeparator();
    for (const QPointer<QDockWidget>& dock : qAsConst(m_accessoryDocks)) {
        if (dock)
            windowMenu->addAction(dock->toggleViewAction());
    }
    windowMenu->addSeparator();
    for (const QPointer<QDockWidget>& dock : qAsConst(m_furtherDocks)) {
        if (dock)
            windowMenu->addAction(dock->toggleViewAction());
    }
    windowMenu->addSeparator();
    windowMenu->addAction(restoreLayoutAct);
}

// ---- Commands ---------------------------------------------------------------------------------

void MainWindow::closeApplication()
{
    close();
}

void MainWindow::restoreDockWindows()
{
    resetAllGenericDocks();
    arrangeDefaultDocks();
    sizeDefaultDocks();
}

void MainWindow::showConnectConfigDialog()
{
    DialogPortConfig* dialog = kvHandler->GetPortConfigDialog(tr("Port Configuration"), true, x() + 200, y() + 100, this);
    if (!dialog)
        return;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->exec();
}

void MainWindow::showOptionsDialog()
{
    auto* dialog = new OptionsDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->exec();
}

void MainWindow::showExtensionsDialog()
{
    auto* dialog = new ExtensionDialog(extensionsCollection, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->exec();
}

void MainWindow::showAboutDialog()
{
    AboutDialog dialog(this);
    dialog.exec();
}

QString MainWindow::manualFileNamePattern()
{
    // Not translated: the files carry this name whatever the user's language.
    return QStringLiteral("Orvane Halvio - Instruction Manual*");
}

void MainWindow::showHelpManual()
{
    const QDir folder(QCoreApplication::applicationDirPath() + QStringLiteral("/Manual"));
    const QString base = manualFileNamePattern();
    const QStringList filters{base + QStringLiteral(".pdf"), base + QStringLiteral(".html"),
                              base + QStringLiteral(".htm")};
    const QStringList files = folder.entryList(filters, QDir::Files | QDir::NoSymLinks, QDir::Unsorted);
    if (files.isEmpty())
        return;
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder.absoluteFilePath(files.first())));
}
