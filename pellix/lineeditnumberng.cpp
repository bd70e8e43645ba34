/*
 * Defines only construction and destruction; every behaviour comes from LineEditNumberNGBase.
 */
#include "lineeditnumberng.h"

LineEditNumberNG::LineEditNumberNG(QWidget* parent)
    : LineEditNumberNGBase(parent)
{
}

LineEditNumberNG::~LineEditNumberNG() = default;
