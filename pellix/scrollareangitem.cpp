#include "scrollareangitem.h"

#include <QtGui/QPainter>
#include <QtWidgets/QStyleOption>

ScrollAreaNGItem::ScrollAreaNGItem(QWidget* parent)
    : QWidgetNG(parent)
{
}

ScrollAreaNGItem::~ScrollAreaNGItem() = default;

void ScrollAreaNGItem::paintEvent(QPaintEvent*)
{
    QStyleOption option;
    option.initFrom(this);
    // The style sheet tells the current item, and the current item that is also checked, from
    // the others; a checked item that is not current paints like any other.
    if (!m_selected)
        option.state |= QStyle::State_Off;
    else if (m_checked)
        option.state |= QStyle::State_On;
    else
        option.state |= QStyle::State_Selected;
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void ScrollAreaNGItem::setCheckedFlag(bool checked)
{
    if (m_checked == checked)
        return;
    m_checked = checked;
    update();
    emit checkedChanged(checked);
}
