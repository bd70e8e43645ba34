/*
 * Places a title row in the grid: the caption styled as a title, with no value widget.
 */
#include "controlcomponenttitle.h"

#include "controlcomponentcaptionsandvalues.h"

ControlComponentTitle::ControlComponentTitle(ControlComponentCaptionsAndValues* grid, const char* text)
    : ControlComponentCaptionAndX(grid, text)
{
    addRow(grid->styles()->titleStyle(), nullptr);
}
