#pragma once

#include "controlcomponentcaptionandx.h"

// A title row: the caption is the title; no value widget.
class ControlComponentTitle : public ControlComponentCaptionAndX
{
    Q_OBJECT

public:
    ControlComponentTitle(ControlComponentCaptionsAndValues* grid, const char* text);
};
