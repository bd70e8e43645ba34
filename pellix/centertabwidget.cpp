/*
 * Keeps a QTabWidget and a matching list of entries whose positions equal the tab indexes, so
 * removal can use an entry's position as its tab index. Persistent entries, such as the Welcome
 * page built here, are never removed by removeCenterWidget(). Each added widget's destroyed signal
 * prunes the list.
 */
#include "centertabwidget.h"

#include "splashimage.h"

#include <QtGui/QPalette>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

CenterTabWidget::CenterTabWidget(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    m_tabs = new QTabWidget();
    layout->addWidget(m_tabs);

    // Welcome page: the splash picture in the middle ten twelfths both ways.
    auto* welcome = new QWidget();
    auto* grid = new QGridLayout(welcome);
    grid->addWidget(new SplashImage(welcome), 1, 1, 1, 1);
    for (int i = 0; i < 3; ++i) {
        grid->setColumnStretch(i, i == 1 ? 10 : 1);
        grid->setRowStretch(i, i == 1 ? 10 : 1);
    }
    appendCenterWidget(welcome, tr("Welcome"), true, true);

    QPalette pal = welcome->palette();
    // Copies the active window colour into every colour group and fills the background, so the
    // page keeps its look while the window is inactive.
    pal.setColor(QPalette::All, QPalette::Window, pal.color(QPalette::Active, QPalette::Window));
    welcome->setPalette(pal);
    welcome->setAutoFillBackground(true);
}

CenterTabWidget::~CenterTabWidget()
{
    // The tabs go first, while the registry that follows their destruction still exists.
    delete m_tabs;
    m_tabs = nullptr;
}

void CenterTabWidget::appendCenterWidget(QWidget* widget, QString widgetName, bool persistent, bool selectWidget)
{
    const int index = m_tabs->addTab(widget, widgetName);
    if (selectWidget)
        m_tabs->setCurrentIndex(index);
    // Appended right after addTab so that entry i still describes tab i.
    m_entries.append(Entry{widgetName, persistent, widget});
    if (widget)
        connect(widget, &QObject::destroyed, this, &CenterTabWidget::dropDeletedEntries, Qt::UniqueConnection);
}

void CenterTabWidget::dropDeletedEntries(QObject* destroyed)
{
    // The guard may not be cleared yet while the widget is being destroyed: compare addresses.
    for (int i = m_entries.size() - 1; i >= 0; --i) {
        const QWidget* widget = m_entries.at(i).widget.data();
        if (!widget || static_cast<const QObject*>(widget) == destroyed)
            m_entries.removeAt(i);
    }
}

void CenterTabWidget::removeCenterWidget(QWidget* widget)
{
    for (int i = 0; i < m_entries.size(); ++i) {
        const Entry& entry = m_entries.at(i);
        if (!widget || entry.widget != widget || entry.persistent)
            continue;
        // The entry's position doubles as the tab index, which holds only while entries and tabs
        // stay in step.
        m_tabs->removeTab(i);
        // Deletion is deferred; when the widget is finally destroyed, dropDeletedEntries finds its
        // entry already gone.
        widget->deleteLater();
        m_entries.removeAt(i);
        return;
    }
}

void CenterTabWidget::removeAllCenterWidgets()
{
    // The pointers are copied first because removeCenterWidget() shrinks m_entries while the loop
    // runs; it skips persistent widgets, so those stay.
    QList<QWidget*> widgets;
    widgets.reserve(m_entries.size());
    for (const Entry& entry : qAsConst(m_entries))
        widgets.append(entry.widget);
    for (QWidget* widget : qAsConst(widgets))
        removeCenterWidget(widget);
    // Selects the first remaining tab, which is the Welcome page while that page is still first.
    m_tabs->setCurrentIndex(0);
}

void CenterTabWidget::selectCenterWidget(QWidget* widget)
{
    const int index = m_tabs->indexOf(widget);
    if (index >= 0 && index != m_tabs->currentIndex())
        m_tabs->setCurrentIndex(index);
}

void CenterTabWidget::selectCenterWidget(QString widgetName)
{
    // Names are compared in upper case, so "welcome" selects the "Welcome" tab; the first match
    // wins.
    const QString wanted = widgetName.toUpper();
    for (const Entry& entry : qAsConst(m_entries)) {
        if (entry.name.toUpper() == wanted) {
            selectCenterWidget(entry.widget);
            return;
        }
    }
}
