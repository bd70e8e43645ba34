#pragma once

#include "pellix_global.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

class QLabel;
class QPushButton;
class QTabBar;
class QVBoxLayout;
class ScrollArea;
class Selector;
class stackWidget;

// Base of every product view: a white page column (logo, header, tab bar, page stack, "Settings"
// title bar) and a red side panel (warning button, settings page chooser, remote-control area).
// Page 0 is the control page; pages 1 and higher are settings pages.
class PELLIX_EXPORT MainView : public QWidget
{
    Q_OBJECT

public:
    explicit MainView(QWidget* parent = nullptr);
    ~MainView() override;

    int addControlPage(const QString& name, QWidget* page);
    void setRemoteControlWidget(QWidget* widget);
    QTabBar* controlPageTabBar();
    void showSettings(bool show);
    void setSettingsPageAccess(int index, bool access);
    bool getSettingsPageAccess(int index);
    QString currentWidgetInfo();

    // Parts of the frame, for derived views and inspection.
    stackWidget* pageStack() const { return m_pages; }
    Selector* pageChooser() const { return m_chooser; }
    QWidget* settingsTitleBar() const { return m_settingsBar; }
    QPushButton* settingsCloseButton() const { return m_closeButton; }
    QPushButton* warningButton() const { return m_warningButton; }
    QLabel* headerLabel() const { return m_header; }
    QLabel* tinyHeaderLabel() const { return m_tinyHeader; }
    QWidget* remoteControlArea() const { return m_remoteArea; }
    // The status column's place: an empty widget without a layout between the chooser row and
    // the remote-control area. A product view gives it a layout with its lamps and texts.
    QWidget* statusAreaWidget() const { return statusArea; }
    QWidget* remoteControlWidget() const { return m_remoteWidget; }
    QWidget* pageColumn() const { return m_pageColumn; }
    ScrollArea* sidePanel() const { return m_sidePanel; }

signals:
    void closeClicked();
    void warningClicked();
    void controlPageChanged(int index);

public slots:
    void setTinyHeader(QString text);
    void setHeader(QString text);
    void setControlPage(int index);
    void closeSettings();
    void showWarning(bool show);
    void setWarningTooltip(QString text);

protected:
    QWidget* statusArea = nullptr;

private:
    // Shows the rule below the side panel while the panel is cut above an operating panel.
    void showSideEdge();

    QWidget* m_remoteArea = nullptr;
    QPointer<QWidget> m_remoteWidget; // the operating panel in the remote-control area
    QWidget* m_pageColumn = nullptr;
    QTabBar* m_tabBar = nullptr;
    stackWidget* m_pages = nullptr;
    QVBoxLayout* m_pageColumnLayout = nullptr;
    QWidget* m_settingsBar = nullptr;
    QPushButton* m_closeButton = nullptr;
    QLabel* m_header = nullptr;
    QLabel* m_tinyHeader = nullptr;
    Selector* m_chooser = nullptr;
    QPushButton* m_warningButton = nullptr;
    ScrollArea* m_pageScroller = nullptr;
    ScrollArea* m_sidePanel = nullptr;
    QWidget* m_sideColumn = nullptr; // the scrolling side panel above the remote-control area
    QWidget* m_sideEdge = nullptr;   // rule and room below the side panel while it is cut
};
