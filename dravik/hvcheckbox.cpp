/*
 * A header view that draws a check box in the section at columnPosition and flips it when a press
 * lands in the box. paintSection records where the box was last drawn, and mousePressEvent
 * hit-tests against that rectangle, so a press before the first paint never toggles.
 */
#include "hvcheckbox.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

HVCheckBox::HVCheckBox(Qt::Orientation orientation, QWidget* parent)
    : QHeaderView(orientation, parent)
{
    setSectionsClickable(true);
}

HVCheckBox::~HVCheckBox() = default;

void HVCheckBox::setChecked(bool isOn)
{
    // A disabled header keeps its state, and an unchanged value causes no repaint.
    if (!isEnabled() || checked == isOn)
        return;
    checked = isOn;
    updateSection(columnPosition);
}

void HVCheckBox::setColumnPosition(int colpos)
{
    columnPosition = colpos;
}

void HVCheckBox::setText(QString text)
{
    checkBoxText = text;
}

void HVCheckBox::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    // Saved and restored so that painter changes made by the base section paint do not carry into
    // the check box drawing.
    painter->save();
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();
    if (logicalIndex != columnPosition)
        return;

    QStyleOptionButton option;
    option.state = isEnabled() ? QStyle::State_Enabled : QStyle::State_None;
    option.state |= checked ? QStyle::State_On : QStyle::State_Off;
    option.text = checkBoxText;
    option.rect = QRect(QPoint(rect.left() + 3, rect.top()), QPoint(rect.right() - 2, rect.bottom()));
    style()->drawControl(QStyle::CE_CheckBox, &option, painter);
    // Cached for mousePressEvent; the member is mutable because painting is const.
    checkBoxRect = option.rect;
}

void HVCheckBox::mousePressEvent(QMouseEvent* event)
{
    if (isEnabled()) {
        const QPoint pos = event->localPos().toPoint();
        const int section = logicalIndexAt(orientation() == Qt::Horizontal ? pos.x() : pos.y());
        // A press on the box is consumed: the base handler is skipped, so no section click
        // follows.
        if (section == columnPosition && checkBoxRect.contains(pos)) {
            checked = !checked;
            updateSection(columnPosition);
            emit toggled(checked);
            return;
        }
    }
    QHeaderView::mousePressEvent(event);
}
