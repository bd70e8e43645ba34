/*
 * Builds a combo slider holding one translated scale with one unit, and applies register parameter
 * sets to it. applyParameterSet is static so caption-and-slider rows can share it. It sets the
 * unit's range, maps the unit code to a text through unitText, then refreshes the slider and its
 * unit combo.
 */
#include "controlcomponentslider.h"

#include "combosliderscale.h"
#include "combosliderunit.h"

#include <QVariant>
#include <QCoreApplication>

ControlComponentSlider::ControlComponentSlider(int margin, QWidget* parent, const char* scaleTitle,
                                               const char* unit, double min, double max, int precision)
    : ComboSlider(margin, parent)
    , m_scale(new ComboSliderScale(QCoreApplication::translate("ControlComponent", scaleTitle)))
    , m_unit(new ComboSliderUnit(QCoreApplication::translate("ControlComponent", unit), min, max, precision))
{
    setProperty("widget-color", QStringLiteral("light-grey"));
    m_scale->addUnit(m_unit);
    addScale(m_scale);
}

QString ControlComponentSlider::unitText(int unitCode, const QString& current)
{
    // 21 entries indexed by unit code, matching the bound of 20 below; code 0 gives an empty text.
    static const char* const texts[] = {
        "",    "mV",  "V",       "\u00B5A", "mA",  "A",   "\u00B5W", "cmW", "dmW", "mW", "W",
        "m°C", "c°C", "d°C",     "pm",      "dnm", "nm",  "%",       "\u2030", "cmA", "dmA"};
    // Example: -1 keeps the current text, 2 gives "V", 17 gives "%" and 21 gives "?".
    if (unitCode == -1)
        return current;
    if (unitCode < 0 || unitCode > 20)
        return QStringLiteral("?");
    return QString::fromUtf8(texts[unitCode]);
}

void ControlComponentSlider::applyParameterSet(ComboSlider* slider, ComboSliderUnit* unit, int unitCode,
                                               double min, double max)
{
    // The range and text are set before both updates so the slider and unit combo redraw with the
    // new values.
    unit->setRange(min, max);
    unit->setText(unitText(unitCode, unit->text()));
    slider->updateSlider();
    slider->updateUnitCombo();
}

void ControlComponentSlider::slotSetParameterSet(int unit, double min, double max, double, double)
{
    // The current and factory-default values are ignored.
    applyParameterSet(this, m_unit, unit, min, max);
}

void ControlComponentSlider::slotSetVisible(bool visible)
{
    setVisible(visible);
}
