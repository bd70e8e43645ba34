#pragma once

#include "pellix_global.h"

#include "lineeditnumberngbase.h"

// The newer numeric input field: one double value inside a range, shown with a fixed number of
// decimals, optionally plus infinity ("∞"), with an edit time-out of 3000 ms, a pop-up slider
// and an indicator icon. The behaviour lives in LineEditNumberNGBase.
class PELLIX_EXPORT LineEditNumberNG : public LineEditNumberNGBase
{
    Q_OBJECT

public:
    explicit LineEditNumberNG(QWidget* parent = nullptr);
    ~LineEditNumberNG() override;
};
