/*
 * A frameless pop-up window that shows one IconLabel row per item inside a single frame, and every
 * change to the list rebuilds the frame's layout through refresh. Each row carries its own
 * visibility flag besides Qt's hidden state. A left click on a row that is both flagged and shown
 * emits that row's index and hides the pop-up.
 */
#include "dropdown.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

DropDown::DropDown(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , m_frame(new QFrame(this))
{
    setMinimumHeight(40);
    setMinimumWidth(80);
    setAttribute(Qt::WA_TranslucentBackground, true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);
}

DropDown::~DropDown() = default;

IconLabel* DropDown::newRow(const QString& text)
{
    // The row has no parent until refresh puts it into the frame's layout.
    auto* row = new IconLabel(text);
    row->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    row->setIconDisplay(m_display);
    return row;
}

void DropDown::addItem(const QString& text)
{
    m_items.append(newRow(text));
    refresh();
}

void DropDown::addItem(const QString& text, const QString& icon)
{
    IconLabel* row = newRow(text);
    row->setIcon(icon);
    m_items.append(row);
    refresh();
}

QString DropDown::itemText(int index) const
{
    return validIndex(index) ? m_items.at(index)->text() : QString();
}

int DropDown::count() const
{
    return m_items.size();
}

IconLabel* DropDown::item(int index) const
{
    return validIndex(index) ? m_items.at(index) : nullptr;
}

void DropDown::setItemText(int index, const QString& text)
{
    if (validIndex(index))
        m_items.at(index)->setText(text);
}

void DropDown::setIcon(int index, const QString& icon)
{
    if (validIndex(index))
        m_items.at(index)->setIcon(icon);
}

bool DropDown::hasItemVisibility(int index)
{
    return validIndex(index) && m_items.at(index)->visibility();
}

bool DropDown::isItemVisible(int index)
{
    return validIndex(index) && m_items.at(index)->isVisible();
}

void DropDown::setItemVisibility(int index, bool visible)
{
    if (!validIndex(index))
        return;
    m_items.at(index)->setVisible(visible);
    // Both states are set: isItemVisible reads Qt's state, while hasItemVisibility, refresh and
    // the click test read the row's flag.
    m_items.at(index)->setVisibility(visible);
}

void DropDown::showIcons(IconLabel::IconDisplay display)
{
    m_display = display;
    for (IconLabel* row : qAsConst(m_items))
        row->setIconDisplay(display);
}

void DropDown::clear()
{
    while (!m_items.isEmpty())
        delete m_items.takeFirst();
    refresh();
}

void DropDown::refresh()
{
    // A widget that already has a layout refuses another, so the old layout is deleted first; its
    // rows stay children of the frame.
    delete m_frame->layout();
    auto* rows = new QVBoxLayout();
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    for (IconLabel* row : qAsConst(m_items)) {
        rows->addWidget(row, 0);
        // A row hidden through the list stays hidden when it is re-parented into the frame.
        if (!row->visibility())
            row->hide();
    }
    m_frame->setLayout(rows);
}

void DropDown::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Row geometry is in frame coordinates. The frame fills this window with no margins, so the
    // press position can be compared with it directly.
    const int y = int(std::lround(event->localPos().y()));
    for (int i = 0; i < m_items.size(); ++i) {
        IconLabel* row = m_items.at(i);
        // Skipped rows still count toward i, so the emitted index is the item's place in the whole
        // list, not its place among the shown rows.
        if (!row->visibility() || row->isHidden())
            continue;
        const int top = row->geometry().top();
        // A press between rows or below the last row leaves the pop-up open.
        if (y >= top && y < top + row->height()) {
            emit itemSelected(i);
            hide();
            return;
        }
    }
}
