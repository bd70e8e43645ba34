#pragma once

#include "waitwindow.h"

// Waits for the harmonics crystal to stop moving to its new spot.
class CrystalWarningWindow : public WaitWindow
{
    Q_OBJECT

public:
    explicit CrystalWarningWindow(QWidget* parent = nullptr);

    QString waitText() const override;
};
