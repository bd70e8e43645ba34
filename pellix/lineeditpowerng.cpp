/*
 * Builds a numeric field on the shared base and keeps a base power type, which starts as watts.
 */
#include "lineeditpowerng.h"

LineEditPowerNG::LineEditPowerNG(QWidget* parent)
    : LineEditNumberNGBase(parent)
{
}

LineEditPowerNG::~LineEditPowerNG() = default;

void LineEditPowerNG::setBasePowerType(Converter::ePwrType basePwrType)
{
    m_basePowerType = basePwrType;
}
