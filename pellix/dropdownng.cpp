/*
 * A QComboBox that keeps every item in its own table, keyed by item index, and lists only the
 * visible items. Each change calls refreshCombo, which rebuilds the combo rows with signals
 * blocked and fills m_rows, the map from item index to combo row. currentIndex, setCurrentIndex
 * and the int activated relay translate between the two numberings through m_rows. Switching the
 * enabled state selects m_disabledIndex or m_lastIndex.
 */
#include "dropdownng.h"

#include <QtCore/QEvent>
#include <QtGui/QFontMetrics>

DropDownNG::DropDownNG(QWidget* parent)
    : QComboBox(parent)
{
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(this, &QComboBox::textActivated, this,
            QOverload<const QString&>::of(&DropDownNG::slotActivated));
    // The int signals carry combo row numbers. activated is turned into an item index, while
    // highlighted and currentIndexChanged pass the row number on unchanged.
    connect(this, QOverload<int>::of(&QComboBox::activated), this,
            QOverload<int>::of(&DropDownNG::slotActivated));
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &DropDownNG::slotCurrentIndexChanged);
    connect(this, &QComboBox::currentTextChanged, this, &DropDownNG::slotCurrentTextChanged);
    connect(this, &QComboBox::editTextChanged, this, &DropDownNG::slotEditTextChanged);
    connect(this, &QComboBox::textHighlighted, this,
            QOverload<const QString&>::of(&DropDownNG::slotHighlighted));
    connect(this, QOverload<int>::of(&QComboBox::highlighted), this,
            QOverload<int>::of(&DropDownNG::slotHighlighted));
    refreshCombo();
}

DropDownNG::~DropDownNG() = default;

void DropDownNG::addItem(const QString& text, const QVariant& userData)
{
    addItem(QIcon(), text, userData);
}

void DropDownNG::addItem(const QIcon& icon, const QString& text, const QVariant& userData)
{
    Item item;
    item.icon = icon;
    item.text = text;
    item.userData = userData;
    // Keys always run from 0 to count minus one, because inserts overwrite or append and removal
    // renumbers. So the size is the next free key.
    m_items.insert(m_items.size(), item);
    refreshCombo();
}

void DropDownNG::addItems(const QStringList& texts)
{
    for (const QString& text : texts) {
        Item item;
        item.text = text;
        m_items.insert(m_items.size(), item);
    }
    refreshCombo();
}

void DropDownNG::insertItem(int index, const QString& text, const QVariant& userData)
{
    insertItem(index, QIcon(), text, userData);
}

void DropDownNG::insertItem(int index, const QIcon& icon, const QString& text,
                            const QVariant& userData)
{
    // Replaces the item at index; index == count() appends. Other indices would leave a gap in
    // the table and are ignored.
    if (index < 0 || index > m_items.size())
        return;
    Item item;
    item.icon = icon;
    item.text = text;
    item.userData = userData;
    m_items.insert(index, item);
    refreshCombo();
}

void DropDownNG::insertItems(int index, const QStringList& texts)
{
    if (index < 0 || index > m_items.size())
        return;
    for (const QString& text : texts) {
        Item item;
        item.text = text;
        // Each text overwrites the item at the next index, or appends once past the end. For
        // example, index 1 with three texts over items 0 to 2 replaces items 1 and 2 and adds item
        // 3.
        m_items.insert(index++, item);
    }
    refreshCombo();
}

void DropDownNG::removeItem(int index)
{
    if (!validIndex(index))
        return;
    QMap<int, Item> items;
    int next = 0;
    // Copies all other items under consecutive keys; for example, removing item 1 from items 0 to
    // 3 moves the old items 2 and 3 to keys 1 and 2.
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
        if (it.key() != index)
            items.insert(next++, it.value());
    }
    m_items = items;
    refreshCombo();
}

void DropDownNG::setItemVisibility(int index, const bool& visible)
{
    if (!validIndex(index))
        return;
    // An invisible item keeps its index and data but gets no combo row.
    m_items[index].visible = visible;
    refreshCombo();
}

void DropDownNG::setItemIcon(int index, const QIcon& icon)
{
    if (!validIndex(index))
        return;
    m_items[index].icon = icon;
    refreshCombo();
}

void DropDownNG::setItemText(int index, const QString& text)
{
    if (!validIndex(index))
        return;
    m_items[index].text = text;
    refreshCombo();
}

void DropDownNG::setItemUserData(int index, const QVariant& userData)
{
    if (!validIndex(index))
        return;
    m_items[index].userData = userData;
    refreshCombo();
}

bool DropDownNG::itemVisibility(int index)
{
    return validIndex(index) ? m_items.value(index).visible : false;
}

QIcon DropDownNG::itemIcon(int index)
{
    return validIndex(index) ? m_items.value(index).icon : QIcon();
}

QString DropDownNG::itemText(int index)
{
    return validIndex(index) ? m_items.value(index).text : QString();
}

QVariant DropDownNG::itemUserData(int index)
{
    return validIndex(index) ? m_items.value(index).userData : QVariant();
}

int DropDownNG::count() const
{
    return m_items.size();
}

int DropDownNG::currentIndex() const
{
    const int row = QComboBox::currentIndex();
    if (row < 0)
        return -1;
    // Reverse lookup of the row. Rows are numbered without repeats, so at most one key matches.
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
        if (it.value() == row)
            return it.key();
    }
    return -1;
}

QString DropDownNG::currentText() const
{
    if (QComboBox::currentIndex() < 0)
        return QString();
    return QComboBox::currentText();
}

QVariant DropDownNG::currentData(int role) const
{
    if (QComboBox::currentIndex() < 0)
        return QVariant();
    return QComboBox::currentData(role);
}

void DropDownNG::adjustSize()
{
    int width = 50;
    if (!m_items.isEmpty()) {
        const QFontMetrics fm(font());
        width = 25;
        // The width is the widest visible text, at least 25, plus 25. A widest text of 80 px gives
        // 105, and all items invisible give 50. Equal minimum and maximum widths keep layouts from
        // stretching the widget.
        for (const Item& item : qAsConst(m_items)) {
            if (item.visible)
                width = qMax(width, fm.boundingRect(item.text).width());
        }
        width += 25;
    }
    setMinimumWidth(width);
    setMaximumWidth(width);
}

void DropDownNG::refreshCombo()
{
    // Blocking keeps the clear and refill from emitting index or text changes, so listeners and
    // m_lastIndex never see a rebuild.
    const bool wasBlocked = blockSignals(true);
    // The selection is carried over by text, so when several items share a text, the first of
    // those rows ends up current.
    const QString previous = currentText();
    QComboBox::clear();
    m_rows.clear();
    int row = 0;
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
        if (!it.value().visible)
            continue;
        // Only visible items get an entry. m_rows.value returns 0 for any other index, which is
        // why setCurrentIndex checks visibility first.
        m_rows.insert(it.key(), row);
        QComboBox::insertItem(row, it.value().icon, it.value().text, it.value().userData);
        ++row;
    }
    QComboBox::setCurrentText(previous);
    blockSignals(wasBlocked);
    adjustSize();
}

void DropDownNG::clear()
{
    m_items.clear();
    refreshCombo();
}

void DropDownNG::clearEditText()
{
    QComboBox::clearEditText();
}

void DropDownNG::setCurrentIndex(int index)
{
    if (!validIndex(index) || !m_items.value(index).visible)
        return;
    const bool wasBlocked = blockSignals(true);
    // Signals are blocked, so a programmatic selection reports nothing and leaves m_lastIndex as
    // it was.
    QComboBox::setCurrentIndex(m_rows.value(index));
    blockSignals(wasBlocked);
}

void DropDownNG::setCurrentText(const QString& text)
{
    QComboBox::setCurrentText(text);
}

void DropDownNG::setEditText(const QString& text)
{
    QComboBox::setEditText(text);
}

void DropDownNG::setDisabledIndex(int index)
{
    // Only stored; it takes effect at the next change of enabled state.
    m_disabledIndex = index;
}

void DropDownNG::slotActivated(const QString& text)
{
    emit sigActivated(text);
}

void DropDownNG::slotActivated(int row)
{
    // A row with no item behind it emits nothing.
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
        if (it.value() == row) {
            emit sigActivated(it.key());
            return;
        }
    }
}

void DropDownNG::slotCurrentIndexChanged(int index)
{
    // Changes made while disabled are neither recorded nor relayed. m_lastIndex holds the row
    // number from the last change made while enabled.
    if (!isEnabled())
        return;
    m_lastIndex = index;
    emit sigCurrentIndexChanged(index);
}

void DropDownNG::slotCurrentTextChanged(const QString& text)
{
    emit sigCurrentTextChanged(text);
}

void DropDownNG::slotEditTextChanged(const QString& text)
{
    emit sigEditTextChanged(text);
}

void DropDownNG::slotHighlighted(const QString& text)
{
    emit sigHighlighted(text);
}

void DropDownNG::slotHighlighted(int index)
{
    emit sigHighlighted(index);
}

void DropDownNG::resizeEvent(QResizeEvent* event)
{
    // The width is fixed again from the texts on every resize.
    adjustSize();
    QComboBox::resizeEvent(event);
}

void DropDownNG::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        const bool wasBlocked = blockSignals(true);
        // Disabling selects m_disabledIndex and enabling brings back m_lastIndex; an index that
        // setCurrentIndex refuses leaves the selection unchanged.
        setCurrentIndex(isEnabled() ? m_lastIndex : m_disabledIndex);
        blockSignals(wasBlocked);
    }
    QComboBox::changeEvent(event);
}
