/*
 * Shows a caption row with a combo box whose items stand for device values, and translates between
 * item indexes and those values through two maps. addItem fills both maps. currentValue and the
 * outgoing signal read index-to-value, and slotSetIndex reads value-to-index, so device values
 * never need to match item positions.
 */
#include "controlcomponentcaptionandcombobox.h"

#include "combobox.h"
#include "controlcomponentcaptionsandvalues.h"

ControlComponentCaptionAndComboBox::ControlComponentCaptionAndComboBox(ControlComponentCaptionsAndValues* grid,
                                                                       const char* caption)
    : ControlComponentCaptionAndX(grid, caption)
    , m_combo(new ComboBox(grid->parentWidget()))
{
    m_combo->setProperty("type", QStringLiteral("label"));
    connect(m_combo, &ComboBox::currentIndexChanged, this, &ControlComponentCaptionAndComboBox::slotIndexChanged);
    addRow(grid->styles()->labelStyle(), m_combo);
}

void ControlComponentCaptionAndComboBox::addItem(const char* text, int value)
{
    const int index = m_combo->count();
    // Example: three items added without a value get 0, 1 and 2; an item then added with value 7
    // sits at index 3 and maps 7 to 3. A repeated value overwrites its value-to-index entry, so
    // slotSetIndex selects the later item.
    if (value == -1)
        value = index;
    m_combo->addItem(QString::fromUtf8(text));
    m_valueToIndex[value] = index;
    m_indexToValue[index] = value;
}

int ControlComponentCaptionAndComboBox::currentValue() const
{
    // An index with no mapping, such as -1 for an empty combo, gives -1.
    return m_indexToValue.value(m_combo->currentIndex(), -1);
}

void ControlComponentCaptionAndComboBox::setEnabled(bool enabled)
{
    m_combo->setEnabled(enabled);
}

void ControlComponentCaptionAndComboBox::setVisible(bool visible)
{
    ControlComponentCaptionAndX::setVisible(visible);
    m_combo->setVisible(visible);
}

void ControlComponentCaptionAndComboBox::slotSetIndex(int index)
{
    // The argument is a device value; a value never added maps to -1, which clears the selection.
    m_combo->setCurrentIndex(m_valueToIndex.value(index, -1));
}

void ControlComponentCaptionAndComboBox::slotIndexChanged(int index)
{
    // Indexes with no mapping, such as -1 after a cleared selection, emit nothing.
    const auto it = m_indexToValue.constFind(index);
    if (it != m_indexToValue.constEnd())
        emit signalIndexChanged(it.value());
}
