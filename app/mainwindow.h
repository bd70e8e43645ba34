#pragma once

#include "devicehandler.h"
#include "kvtypes.h"
#include "marvomainwindow.h"

#include <QMargins>
#include <QRect>
#include <QString>
#include <QStringList>

class DialogConnect;
class DialogUploading;
class ExtensionsCollection;
class KVHandler;
class QAction;
class QCloseEvent;
class QDockWidget;
class QMenu;
class QSignalMapper;
class TTMenu;

// The application's only top-level window. Owns the bus facade, the extension catalogue, the
// connection life cycle, the connect and upload progress dialogs, the docks and the menus.
//
// Construction order matters: the application log and the window property come first, then the
// bus handler, the extension catalogue, the Connect menu's mapper, the device handler and the
// dialogs; settings migration runs before the port list is loaded; docks, actions and menus
// follow; the saved geometry is restored last.
class MainWindow : public MarvoMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // For the dock widgets, the simulator session and tests.
    KVHandler* busHandler() const { return kvHandler; }
    DeviceHandler* deviceHandlerObject() const { return deviceHandler; }
    ExtensionsCollection* extensionCatalogue() const { return extensionsCollection; }
    TTMenu* connectMenuObject() const { return connectMenu; }
    QMenu* toolsMenuObject() const { return toolsMenu; }
    QMenu* windowMenuObject() const { return windowMenu; }
    DialogConnect* connectDialog() const { return dialogConnect; }
    DialogUploading* uploadDialog() const { return dialogUploading; }
    DeviceHandler::eConnectState connectStateShown() const { return connectState; }

    // The base name of the instruction manual files in the program's "Manual" folder.
    static QString manualFileNamePattern();

    // The window's size when no stored geometry applies: on a screen narrower than 1920 px its
    // whole free area, on larger ones most of it, but not more than a comfortable working size.
    static QSize defaultWindowSize(const QSize& availableScreen);
    // The window's frame rectangle, title bar included, when no stored geometry applies, on a
    // screen with this free area and for a frame that adds these margins to the client area:
    // the whole free area, the window maximised (`maximised` set), on a screen narrower than
    // 1920 px and where the frame around the default size does not fit; else the default size
    // with its frame, centred. It always lies within the free area.
    static QRect firstStartFrame(const QRect& available, const QMargins& frameMargins, bool* maximised = nullptr);
    // Whether the default dock layout of a window this wide gives the Application Log a column
    // of its own (else it is a tab beside the Device Monitor, below the product view).
    static bool logInColumnOfItsOwn(const QSize& window);
    // The bottom docks' height in the default layout of a window this high: a fifth of it,
    // within bounds.
    static int defaultBottomDockHeight(int windowHeight);
    // Whether this window's default layout gives the Application Log a column of its own.
    bool hasLogColumn() const { return m_logInColumn; }

signals:
    void sigOpenPorts(QStringList pipenames);
    void sigClosePorts();

public slots:
    void saveMainWindowState();
    void restoreMainWindowState();
    void restoreStateOnly();
    void closeApplication();
    void updateConnectMenu();
    void updateToolMenu();
    void updateWindowMenu();
    void connectMenuHandler(QString pipeName);
    void onConnectStateChanged(DeviceHandler::eConnectState connectState);
    void showConnectConfigDialog();
    void showOptionsDialog();
    void showExtensionsDialog();
    void showAboutDialog();
    void showHelpManual();
    void restoreDockWindows();
    void slotWriteLogMessage(QString logMessage);

protected:
    void closeEvent(QCloseEvent* event) override;

private slots:
    // Writes a line to the application log for every firmware upload that did not succeed.
    void onDeviceUploadEnded(QString pipename, quint8 deviceId, quint16 deviceType, quint8 deviceSysType,
                             DevUplErrorTypes result);

private:
    void createDocks();
    void createActions();
    void createMenus();
    // Stops the extensions and deletes the device handler while the window's widgets still
    // exist; safe to call more than once.
    void releaseDeviceHandler();
    // Size and place for a first start on the screen the window opens on: its frame within the
    // screen's free area, maximised where that is the default.
    void applyDefaultGeometry();
    QSize availableScreenSize() const;
    QDockWidget* genericDock(const QString& title) const;
    // The default dock layout beyond each dock's area: on a narrower window the Application Log
    // shares the bottom area with the Device Monitor as a tab.
    void arrangeDefaultDocks();
    // The default docks' sizes in the window's present size.
    void sizeDefaultDocks();
    // Gives the selector dock the width its rows need while it is as the default layout made it.
    // Rows that come or grow widen it at once; it narrows to its rows (mayNarrow) only when a
    // connection's start-up has ended, so rows that go (a port closing, Disconnect) leave the
    // left docks, and the Quick Connect button above the selector, where they are.
    void fitSelectorDock(bool mayNarrow);
    // The width the selector dock's rows need, within the selector's bounds.
    static int selectorWidth(const QDockWidget* dock);
    void sizeBottomDocks();

    DeviceHandler::eConnectState connectState = DeviceHandler::Disconnected;
    QAction* exitAct = nullptr;
    QAction* extensionsAct = nullptr;
    QAction* aboutAct = nullptr;
    QAction* manualAct = nullptr;
    TTMenu* connectMenu = nullptr;
    QSignalMapper* connectMenuMapper = nullptr;
    QMenu* toolsMenu = nullptr;
    QMenu* windowMenu = nullptr;
    QAction* restoreLayoutAct = nullptr;
    DialogConnect* dialogConnect = nullptr;
    DialogUploading* dialogUploading = nullptr;
    ExtensionsCollection* extensionsCollection = nullptr;
    KVHandler* kvHandler = nullptr;
    DeviceHandler* deviceHandler = nullptr;
    bool m_logInColumn = false; // the default layout's Application Log is a column of its own
    bool m_bottomDocksSized = false; // the bottom docks have their size (default or restored)
    int m_defaultSelectorWidth = -1; // the selector dock's width as the default layout made it
};

Q_DECLARE_METATYPE(MainWindow*)
