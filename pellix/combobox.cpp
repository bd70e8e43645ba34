/*
 * Implements a label-based choice widget whose items live in a DropDown pop-up that it owns. The
 * label's text mirrors the current item, and addItem makes the first item current. The setters
 * change index and text without signals. A selection from the list always emits activated, and
 * emits currentIndexChanged only for a new index. A left click toggles the list, which is placed
 * under the box's right side; losing focus hides it unless the list took the focus.
 */
#include "combobox.h"

#include "dropdown.h"

#include <QtGui/QFocusEvent>
#include <QtGui/QMouseEvent>

ComboBox::ComboBox(QWidget* parent)
    : QLabel(parent)
    , m_list(new DropDown(this))
{
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setIndent(0);
    connect(m_list, &DropDown::itemSelected, this, &ComboBox::checkCurrentIndex);
}

ComboBox::~ComboBox() = default;

int ComboBox::addItem(const QString& text)
{
    const int index = count();
    m_list->addItem(text);
    if (index == 0) {
        m_currentIndex = 0;
        setText(text);
    }
    // Re-applied so the "single-mode" property follows the new count: it is true only when single
    // mode is on and there is exactly one item.
    setSingleMode(m_singleMode);
    return index;
}

int ComboBox::addItem(const QString& text, const QString& icon)
{
    const int index = count();
    m_list->addItem(text, icon);
    if (index == 0) {
        m_currentIndex = 0;
        setText(text);
    }
    setSingleMode(m_singleMode);
    return index;
}

void ComboBox::addItems(const QStringList& texts)
{
    for (const QString& text : texts)
        addItem(text);
}

int ComboBox::currentIndex() const
{
    return m_currentIndex;
}

void ComboBox::setCurrentIndex(int index)
{
    // The upper clamp comes first: on an empty box this gives -1.
    if (index >= count())
        index = count() - 1;
    else if (index < 0)
        index = 0;
    // Clamped: with 3 items, index 5 becomes 2 and index -3 becomes 0.
    m_currentIndex = index;
    setText(itemText(index));
}

QString ComboBox::currentText() const
{
    return itemText(m_currentIndex);
}

QString ComboBox::itemText(int index) const
{
    return m_list->itemText(index);
}

void ComboBox::setItemText(int index, const QString& text)
{
    if (index < 0 || index >= count())
        return;
    m_list->setItemText(index, text);
    if (index == m_currentIndex)
        setText(text);
}

void ComboBox::setItemVisibility(int index, bool visible)
{
    m_list->setItemVisibility(index, visible);
}

bool ComboBox::hasItemVisibility(int index)
{
    return m_list->hasItemVisibility(index);
}

bool ComboBox::isItemVisible(int index)
{
    return m_list->isItemVisible(index);
}

int ComboBox::count() const
{
    return m_list->count();
}

bool ComboBox::setProperty(const char* name, const QVariant& value)
{
    m_list->setProperty(name, value);
    return QLabel::setProperty(name, value);
}

void ComboBox::setSingleMode(bool on)
{
    m_singleMode = on;
    setProperty("single-mode", on && count() == 1);
}

void ComboBox::showIcons(IconLabel::IconDisplay display)
{
    m_list->showIcons(display);
}

void ComboBox::clear()
{
    m_list->clear();
    // -1 marks that there is no current item until addItem makes the first one current.
    m_currentIndex = -1;
    setText(QString());
}

void ComboBox::checkCurrentIndex(int index)
{
    if (index != m_currentIndex) {
        m_currentIndex = index;
        setText(itemText(index));
        emit currentIndexChanged(index);
    }
    emit activated(index);
}

void ComboBox::setDropDownPosition()
{
    // The list's right edge sits 20 px left of the box's right edge and its top at the box's
    // bottom. The point is mapped to screen coordinates before the list is moved there.
    const QPoint local(width() - m_list->width() - 20, height());
    m_list->move(mapToGlobal(local));
}

void ComboBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A box in single mode with only one item never opens.
    if (m_singleMode && count() == 1)
        return;
    if (m_list->isVisible()) {
        m_list->hide();
        return;
    }
    m_list->show();
    setDropDownPosition();
    m_list->updateGeometry();
    m_list->setFocus(Qt::OtherFocusReason);
    // Shown once more so that it is drawn at its final place with its final size.
    m_list->hide();
    m_list->show();
}

void ComboBox::focusOutEvent(QFocusEvent* event)
{
    // The press hands focus to the list, so hiding only when the list lacks focus keeps it open
    // while the user picks an item.
    if (event->type() == QEvent::FocusOut && !m_list->hasFocus() && m_list->isVisible())
        m_list->hide();
    QLabel::focusOutEvent(event);
}
