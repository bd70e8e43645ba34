#pragma once

#include "secondsticker.h"

// The module views' seconds counter for their wait windows.
class HarmonicProgressTicker : public SecondsTicker
{
    Q_OBJECT

public:
    using SecondsTicker::SecondsTicker;
};
