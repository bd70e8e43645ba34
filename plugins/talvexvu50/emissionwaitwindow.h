#pragma once

#include "waitwindow.h"

// Waits for the laser's emission to go off before a harmonics change.
class EmissionWaitWindow : public WaitWindow
{
    Q_OBJECT

public:
    explicit EmissionWaitWindow(QWidget* parent = nullptr);

    QString waitText() const override;
};
