#pragma once

#include "gorvikviewbase.h"

// The control view of the Gorvik laser: the shared Gorvik view with its own header.
class GorvikView : public GorvikViewBase
{
    Q_OBJECT

public:
    // The integer is not used.
    explicit GorvikView(int unused = 0, QWidget* parent = nullptr);
    ~GorvikView() override;
};
