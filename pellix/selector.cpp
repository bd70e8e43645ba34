/*
 * A label that toggles a DropDown below itself on a left click and hides it when focus leaves for
 * anywhere but the list. Items, their visibility and the selected signal are passed through to the
 * list. The first item added is hidden at once.
 */
#include "selector.h"

#include "dropdown.h"

#include <QtGui/QFocusEvent>
#include <QtGui/QMouseEvent>

Selector::Selector(const QString& text, QWidget* parent)
    : QLabel(text, parent)
    , m_list(new DropDown(this))
{
    setFocusPolicy(Qt::StrongFocus);
    connect(m_list, &DropDown::itemSelected, this, &Selector::itemSelected);
}

Selector::~Selector() = default;

void Selector::addItem(const QString& text)
{
    m_list->addItem(text);
    if (m_list->count() == 1)
        m_list->setItemVisibility(0, false);
}

void Selector::setItemVisibility(int index, bool visible)
{
    m_list->setItemVisibility(index, visible);
}

bool Selector::hasItemVisibility(int index)
{
    return m_list->hasItemVisibility(index);
}

int Selector::itemCount()
{
    return m_list->count();
}

void Selector::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A second left click closes the open list.
    if (m_list->isVisible()) {
        m_list->hide();
        return;
    }
    m_list->show();
    // The list is moved after it is shown so its width is known. Its right edge lines up with the
    // label's, and its top with the label's bottom.
    m_list->move(mapToGlobal(QPoint(width() - m_list->width(), height())));
    m_list->setFocus(Qt::OtherFocusReason);
}

void Selector::focusOutEvent(QFocusEvent* event)
{
    // Giving the list focus takes focus from the label; the focus test keeps the list open in that
    // case.
    if (m_list->isVisible() && !m_list->hasFocus())
        m_list->hide();
    QLabel::focusOutEvent(event);
}
