#pragma once

#include "indicator.h"
#include "talvexbaseview.h"

#include <QList>

class Button;
class ComboBox;
class ComboSlider;
class ComboSliderUnit;
class QCheckBox;
class QLabel;
class QWidget;

// The control panel of a Nembril laser: interlock and status lamps with their RESET buttons, a
// status text and the system information; the "Control" page (operating mode, one slider for
// power or current as the mode says, repetition rate or divider, NIM trigger delay) and the
// "Watchdog", "Clock" and "View" pages. Values arrive through slots and leave through signals;
// a value shown never comes back as a signal.
class NembrilView : public TalvexBaseView
{
    Q_OBJECT

public:
    // model: 1 Gorvik, 2 Gorvik 20W, anything else Nembril (the header).
    explicit NembrilView(int model, QWidget* parent = nullptr);
    ~NembrilView() override;

signals:
    void operatingModeChanged(int index);
    void powerChanged(double value);
    void currentChanged(double value);
    void repRateChanged(double value);
    void repRateDividerChanged(double value);
    void nimDelayChanged(double value);
    void interlockResetClicked();
    void systemInfoViewChanged(bool view);
    void resetClicked();

public slots:
    void setAddress(int address);
    void setRepRateSliderVisibility(bool visible);
    void setRepetitionRateVisibility(bool visible);
    void setOperatingMode(int index);
    void setPowerOperatingModeVisibility(bool visible);
    void setCurrentOperatingModeVisibility(bool visible);
    void setModulationOperatingModeVisibility(bool visible);
    void setPowerLockOperatingModeVisibility(bool visible);
    void setPower(double value);
    void setCurrent(double value);
    void setPowerRange(double min, double max);
    void setCurrentRange(double min, double max);
    void setRepRate(double value);
    void setRepRateDivider(double value);
    void setRepRateRange(double min, double max);
    void setRepRateDividerSteps(QList<double> list);
    void setRepRateSteps(QList<double> list);
    void setNimDelay(double value);
    void setNimDelayRange(double min, double max);
    void setNimDelaySteps(QList<double> list);
    void setInterlockIndicator(Indicator::Color color, bool blink = false);
    void setInterlockResetButtonVisible(bool visible);
    void setStatusIndicator(Indicator::Color color, bool blink = false);
    void setResetButtonVisible(bool visible);
    void setStatusText(QString text);
    void setSerialNumber(QString text);
    void setFirmwareVersion(QString text);
    void setSystemInfoView(bool view);

    void newOperationMode(int index);
    void newPowerSliderValue(double value);
    void newRepRateSliderValue(double value);
    void updateRepRateSlider(int scaleIndex);
    void showResetPopup();

private:
    void createStatusArea();
    QWidget* createControlPage();
    // Modes 0 and 2 set the power, the others the current.
    static bool powerMode(int index) { return index == 0 || index == 2; }

    ComboBox* m_modeChooser = nullptr;
    ComboSlider* m_levelSlider = nullptr;
    QLabel* m_repRateCaption = nullptr;
    ComboSlider* m_repRateSlider = nullptr;
    ComboSliderUnit* m_repRateUnit = nullptr;
    ComboSliderUnit* m_dividerUnit = nullptr;
    ComboSlider* m_nimSlider = nullptr;
    ComboSliderUnit* m_nimUnit = nullptr;
    StatusWidgets m_status;
    QCheckBox* m_systemInfoBox = nullptr;

    double m_powerMin = 0, m_powerMax = 100, m_currentMin = 0, m_currentMax = 100;
    double m_power = 0, m_current = 0;
    double m_repRate = 0, m_divider = 0;
};
