/*
 * Lays out two panes in a vertical splitter: the upper one for main controls and the lower one for
 * child controls. Each pane is a frame with a grid. showInPane registers a widget in that pane's
 * guarded list the first time it sees it, puts it in the next grid row, and shows at most one
 * registered widget at a time. Moving the splitter emits its saved state, which setSplitterState
 * can later restore.
 */
#include "maincontrolpanel.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QSplitter>

namespace {

// Hands the grid back through the reference. The frame starts hidden and stays so until showInPane
// shows a widget in it, so an unused pane takes no room in the splitter.
QFrame* makePane(QGridLayout*& grid)
{
    auto* frame = new QFrame();
    frame->setFrameStyle(QFrame::NoFrame);
    grid = new QGridLayout(frame);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    frame->hide();
    return frame;
}

} // namespace

MainControlPanel::MainControlPanel(QWidget* parent)
    : QWidget(parent)
{
    m_splitter = new QSplitter(Qt::Vertical);
    m_splitter->setHandleWidth(10);
    // Neither pane can be dragged down to zero height.
    m_splitter->setChildrenCollapsible(false);

    m_upperFrame = makePane(m_upperGrid);
    m_lowerFrame = makePane(m_lowerGrid);
    m_splitter->addWidget(m_upperFrame);
    m_splitter->addWidget(m_lowerFrame);
    // Extra height goes to the upper pane, and the lower pane keeps its size when the panel is
    // resized.
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_splitter);

    connect(m_splitter, &QSplitter::splitterMoved, this, &MainControlPanel::onSplitterMoved);
}

MainControlPanel::~MainControlPanel() = default;

void MainControlPanel::showMainControl(QWidget* widget, bool showState)
{
    showInPane(widget, showState, m_upperFrame, m_upperGrid, m_mainWidgets);
}

void MainControlPanel::showChildControl(QWidget* widget, bool showState)
{
    showInPane(widget, showState, m_lowerFrame, m_lowerGrid, m_childWidgets);
}

void MainControlPanel::showInPane(QWidget* widget, bool showState, QFrame* frame, QGridLayout* grid,
                                  QList<QPointer<QWidget>>& registered)
{
    // A null widget hides every registered widget and the pane itself; the registrations stay.
    if (!widget) {
        for (const QPointer<QWidget>& w : qAsConst(registered)) {
            if (w)
                w->hide();
        }
        frame->hide();
    } else {
        // A widget is added to the grid only once. A new widget passed with showState false is
        // registered and hidden, and the pane is left as it was.
        if (!registered.contains(widget)) {
            widget->hide();
            registered.append(widget);
            // The next free row: an empty grid still reports one row.
            grid->addWidget(widget, grid->count() == 0 ? 0 : grid->rowCount(), 0);
        }
        // With showState false, a widget that is already registered is not hidden; nothing
        // changes.
        if (showState) {
            for (const QPointer<QWidget>& w : qAsConst(registered)) {
                if (w && w != widget)
                    w->hide();
            }
            widget->show();
            frame->show();
        }
    }
    // QPointer entries of deleted widgets have turned null; dropping them keeps the list to live
    // widgets only.
    registered.removeAll(QPointer<QWidget>());
}

void MainControlPanel::setSplitterState(QByteArray state)
{
    m_splitter->restoreState(state);
}

void MainControlPanel::onSplitterMoved(int /*pos*/, int /*index*/)
{
    // The saved bytes can be stored and later passed back to setSplitterState.
    emit splitterStateChanged(m_splitter->saveState());
}
