#include "mainview.h"

#include "dropdown.h"
#include "scrollarea.h"
#include "selector.h"
#include "stackwidget.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayoutItem>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

MainView::MainView(QWidget* parent)
    : QWidget(parent)
{
    // Header row: logo at the left, header texts at the right.
    m_header = new QLabel();
    m_header->setProperty("type", QStringLiteral("header"));
    m_header->setAlignment(Qt::AlignCenter);
    m_header->hide();
    m_tinyHeader = new QLabel();
    m_tinyHeader->setProperty("type", QStringLiteral("tiny-header"));
    m_tinyHeader->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto* logo = new QLabel();
    logo->setAlignment(Qt::AlignVCenter);
    logo->setPixmap(QPixmap(QStringLiteral(":/Pellix/images/images/marvoLogo.png")));

    auto* headerRow = new QHBoxLayout();
    headerRow->setContentsMargins(25, 10, 25, 0);
    headerRow->addWidget(logo, 0, Qt::AlignVCenter);
    headerRow->addStretch();
    headerRow->addWidget(m_tinyHeader, 0, Qt::AlignVCenter);
    headerRow->addWidget(m_header, 0, Qt::AlignVCenter);

    // "Settings" title bar with its close button.
    m_settingsBar = new QWidget();
    auto* title = new QLabel(tr("Settings"));
    title->setProperty("type", QStringLiteral("title"));
    m_closeButton = new QPushButton();
    m_closeButton->setProperty("style", QStringLiteral("close"));
    connect(m_closeButton, &QPushButton::clicked, this, &MainView::closeSettings);
    auto* titleRow = new QHBoxLayout(m_settingsBar);
    titleRow->setContentsMargins(25, 0, 25, 0);
    titleRow->addWidget(title);
    titleRow->addStretch();
    titleRow->addWidget(m_closeButton, 0, Qt::AlignTop);

    m_pages = new stackWidget();

    m_pageColumn = new QWidget();
    m_pageColumn->setProperty("widget-color", QStringLiteral("white-logo"));

    // A page wider than the column scrolls inside it: the view's own minimum width, and with
    // it the room left to the main window's docks, does not change from page to page.
    m_pageScroller = new ScrollArea(false);
    auto* scrollerLayout = new QVBoxLayout();
    scrollerLayout->setContentsMargins(0, 0, 0, 0);
    scrollerLayout->addWidget(m_pages);
    scrollerLayout->addStretch(1);
    m_pageScroller->setLayout(scrollerLayout);

    m_tabBar = new QTabBar();
    m_tabBar->setProperty("type", QStringLiteral("mainview-tabbar"));
    m_tabBar->setExpanding(false);
    // Tabs keep their whole text; a row too long for the column scrolls.
    m_tabBar->setElideMode(Qt::ElideNone);
    m_tabBar->setUsesScrollButtons(true);
    m_tabBar->hide();

    m_pageColumnLayout = new QVBoxLayout();
    m_pageColumnLayout->setContentsMargins(0, 0, 0, 0);
    m_pageColumnLayout->addLayout(headerRow);
    m_pageColumnLayout->addWidget(m_settingsBar);
    m_pageColumnLayout->addWidget(m_tabBar);
    m_pageColumnLayout->addWidget(m_pageScroller);
    m_pageColumn->setLayout(m_pageColumnLayout);

    // Red side panel: warning sign and page chooser, then the remote-control area.
    // Its scroll bar is drawn light on the red, so that a column taller than its room shows
    // that it scrolls.
    m_sidePanel = new ScrollArea(true);
    m_sidePanel->setWidgetProperty("widget-color", QStringLiteral("red"));
    m_sidePanel->setProperty("panel", QStringLiteral("red"));

    m_chooser = new Selector(QStringLiteral("Settings"), this);
    m_chooser->setProperty("type", QStringLiteral("settings"));
    connect(m_chooser, &Selector::itemSelected, this, &MainView::setControlPage);
    connect(m_chooser, &Selector::itemSelected, this, &MainView::controlPageChanged);

    m_warningButton = new QPushButton();
    m_warningButton->setProperty("style", QStringLiteral("warning"));
    m_warningButton->setContentsMargins(0, 0, 0, 0);
    m_warningButton->setMinimumSize(22, 22);
    connect(m_warningButton, &QPushButton::clicked, this, &MainView::warningClicked);

    auto* chooserRow = new QHBoxLayout();
    chooserRow->setContentsMargins(25, 25, 25, 0);
    chooserRow->addWidget(m_warningButton);
    chooserRow->addStretch();
    chooserRow->addWidget(m_chooser);

    statusArea = new QWidget();
    m_remoteArea = new QWidget();

    auto* sideLayout = new QVBoxLayout();
    sideLayout->setContentsMargins(0, 0, 0, 0);
    sideLayout->addLayout(chooserRow);
    sideLayout->addWidget(statusArea);
    sideLayout->addStretch(1);
    m_sidePanel->setLayout(sideLayout);

    // A status panel taller than its room is cut at its lower edge, right above the operating
    // panel: while it is, a light rule along the cut and some red below it keep the lines it
    // cuts from looking as if the buttons covered them. A panel that fits keeps all its height.
    m_sideEdge = new QWidget();
    auto* rule = new QWidget();
    rule->setProperty("widget-color", QStringLiteral("light-red"));
    rule->setFixedHeight(1);
    auto* edgeLayout = new QVBoxLayout(m_sideEdge);
    edgeLayout->setContentsMargins(0, 0, 0, 10);
    edgeLayout->setSpacing(0);
    edgeLayout->addWidget(rule);
    m_sideEdge->hide();
    connect(m_sidePanel->verticalScrollBar(), &QScrollBar::rangeChanged, this, &MainView::showSideEdge);

    // The operating panel stays below the scrolling status panel, always in sight: emission
    // and shutter never lie below the fold however tall the status panel grows.
    m_sideColumn = new QWidget();
    m_sideColumn->setProperty("widget-color", QStringLiteral("red"));
    auto* sideColumnLayout = new QVBoxLayout(m_sideColumn);
    sideColumnLayout->setContentsMargins(0, 0, 0, 0);
    sideColumnLayout->setSpacing(0);
    sideColumnLayout->addWidget(m_sidePanel, 1);
    sideColumnLayout->addWidget(m_sideEdge, 0);
    sideColumnLayout->addWidget(m_remoteArea, 0);

    auto* viewLayout = new QHBoxLayout(this);
    viewLayout->setContentsMargins(0, 0, 0, 0);
    viewLayout->setSpacing(0);
    viewLayout->addWidget(m_pageColumn, 3);
    viewLayout->addWidget(m_sideColumn, 1);

    m_warningButton->hide();
}

MainView::~MainView() = default;

int MainView::addControlPage(const QString& name, QWidget* page)
{
    m_chooser->addItem(name);
    return m_pages->addWidget(page);
}

void MainView::setControlPage(int index)
{
    if (index == 0) {
        m_settingsBar->hide();
        m_tabBar->setVisible(m_tabBar->count() > 0);
        m_pages->setCurrentIndex(0);
        return;
    }
    if (index < 0 || !m_chooser->hasItemVisibility(index))
        return;
    m_settingsBar->show();
    m_tabBar->hide();
    m_pages->setCurrentIndex(index);
}

void MainView::closeSettings()
{
    setControlPage(0);
    emit controlPageChanged(0);
}

void MainView::setHeader(QString text)
{
    m_header->setVisible(!text.isEmpty());
    m_header->setText(text);
}

void MainView::setTinyHeader(QString text)
{
    m_tinyHeader->setText(text);
}

void MainView::showWarning(bool show)
{
    m_warningButton->setVisible(show);
}

void MainView::setWarningTooltip(QString text)
{
    m_warningButton->setToolTip(text);
}

void MainView::setRemoteControlWidget(QWidget* widget)
{
    if (!widget || widget == m_remoteWidget)
        return;
    if (QLayout* old = m_remoteArea->layout()) {
        if (QLayoutItem* item = old->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        delete old;
    }
    auto* layout = new QVBoxLayout();
    layout->setContentsMargins(25, 0, 25, 25);
    layout->addWidget(widget, 0);
    m_remoteArea->setLayout(layout);
    m_remoteWidget = widget;
    showSideEdge();
}

void MainView::showSideEdge()
{
    // Only a panel that cuts one of its widgets needs the edge; the empty margins below its last
    // widget may be cut. The room the edge takes counts as the panel's own, so a panel that fits
    // without the edge shows none and one that needs it keeps it.
    QWidget* content = m_sidePanel->innerWidget();
    int room = m_sidePanel->viewport()->height();
    if (!m_sideEdge->isHidden())
        room += m_sideEdge->sizeHint().height();
    const auto shown = [content](const QObject* object) {
        return object->isWidgetType() && static_cast<const QWidget*>(object)->isVisibleTo(content);
    };
    int lowest = 0;
    for (const QWidget* widget : content->findChildren<QWidget*>()) {
        const QObjectList& inside = widget->children();
        if (shown(widget) && std::none_of(inside.cbegin(), inside.cend(), shown))
            lowest = qMax(lowest, widget->mapTo(content, QPoint(0, widget->height())).y());
    }
    m_sideEdge->setVisible(m_remoteWidget && lowest > room);
}

QTabBar* MainView::controlPageTabBar()
{
    return m_tabBar;
}

void MainView::showSettings(bool show)
{
    m_chooser->setVisible(show);
}

void MainView::setSettingsPageAccess(int index, bool access)
{
    if (index < 0 || index >= m_chooser->itemCount())
        return;
    m_chooser->setItemVisibility(index, access);
}

bool MainView::getSettingsPageAccess(int index)
{
    if (index <= 0 || index >= m_chooser->itemCount())
        return false;
    return m_chooser->hasItemVisibility(index);
}

QString MainView::currentWidgetInfo()
{
    const QWidget* front = m_pages->currentWidget();
    return QStringLiteral("Stack height: %1, Front height: %2")
        .arg(m_pages->height())
        .arg(front ? front->height() : 0);
}
