/*
 * Keeps a scale's title and its units in adding order. A unit lookup outside the list gives null,
 * so setUnitRange with such an index changes nothing.
 */
#include "combosliderscale.h"

#include "combosliderunit.h"

ComboSliderScale::ComboSliderScale(QString title, QObject* parent)
    : QObject(parent)
    , m_title(title)
{
}

ComboSliderScale::~ComboSliderScale() = default;

QStringList ComboSliderScale::unitTexts() const
{
    QStringList texts;
    for (const ComboSliderUnit* u : m_units)
        texts.append(u->text());
    return texts;
}

ComboSliderUnit* ComboSliderScale::unit(int i) const
{
    if (i < 0 || i >= m_units.size())
        return nullptr;
    return m_units.at(i);
}

void ComboSliderScale::addUnit(ComboSliderUnit* unit)
{
    if (!unit)
        return;
    // Units become children of the scale's parent, not of the scale, and removeLastUnit only drops
    // the pointer from the list.
    unit->setParent(parent());
    m_units.append(unit);
}

void ComboSliderScale::removeLastUnit()
{
    if (!m_units.isEmpty())
        m_units.removeLast();
}

void ComboSliderScale::setUnitRange(int i, double min, double max)
{
    if (ComboSliderUnit* u = unit(i))
        u->setRange(min, max);
}
