#pragma once

#include "secondsticker.h"

// The VU-50 panel's seconds counter for its wait windows: a flat bar that starts at 1 of the
// given seconds, ticks once a second and elapses when it reaches the limit.
class ProgressTicker : public SecondsTicker
{
    Q_OBJECT

public:
    explicit ProgressTicker(QWidget* parent = nullptr);
};
