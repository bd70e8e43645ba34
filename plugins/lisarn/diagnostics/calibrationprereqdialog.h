#pragma once

#include "prereqdialog.h"

class QCheckBox;
class QLabel;
class QPushButton;

// Prerequisites of the self-calibration: collimator confirmed, shutter open, emission on with
// the interlock OK, and more than 30 minutes of emission (or the warm-up bypassed).
class CalibrationPreReqDialog : public PreReqDialog
{
    Q_OBJECT

public:
    // Emission seconds after which the warm-up counts as fulfilled (strictly more).
    static constexpr int WarmupSeconds = 1800;

    explicit CalibrationPreReqDialog(QWidget* parent = nullptr);

public slots:
    void setWarmupTimeStatus(int seconds);

private slots:
    void priEmissionOnClicked();
    void priWarmupBypassClicked();

private:
    QCheckBox* m_warmupCheck = nullptr;
    QLabel* m_warmupLabel = nullptr;
    bool m_warmupBypassed = false;
    QPushButton* m_bypassButton = nullptr;
};
