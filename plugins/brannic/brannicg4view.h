#pragma once

#include "indicator.h"
#include "talvexbaseview.h"

class Button;
class ComboBox;
class ComboSlider;
class ComboSliderUnit;
class LaserWatchdogPage;
class QCheckBox;
class QLabel;
class QWidget;

// Control panel of the Brannic triggered pulsed laser. The "Control" page holds the trigger
// mode, the trigger-level and burst-count sliders, the power read-out, the measured rate and
// one slider for power and repetition rate: its scale decides what a number means ("Set
// power" in percent, "Rep. rate" in kHz), and each scale keeps its own value. The page's layout
// follows the trigger mode. The status area shows the trigger, pulse-overrun, interlock and
// status lamps with the status text and the system info; "Watchdog" and "View" are the
// settings pages. Values pushed in are shown without being sent back; only the user's actions
// leave the view.
class BrannicG4View : public TalvexBaseView
{
    Q_OBJECT

public:
    enum PowerRepRateScale { PowerScale = 0, RepRateScale = 1 };

    explicit BrannicG4View(QWidget* parent = nullptr);
    ~BrannicG4View() override;

    ComboSlider* powerRepRateSlider() const { return m_powerRepRate; }
    ComboSlider* triggerLevelSlider() const { return m_triggerLevel; }
    ComboSlider* burstCountSlider() const { return m_burstCount; }
    ComboBox* triggerModeChooser() const { return m_triggerMode; }
    LaserWatchdogPage* watchdogPage() const { return m_watchdogPage; }

signals:
    void interlockResetClicked();
    void triggerModeChanged(int index);
    void powerChanged(double value);
    void repRateChanged(double value);
    void powerRepRateScaleChanged(int index);
    void triggerLevelChanged(double value);
    void burstCountChanged(double value);
    void systemInfoViewChanged(bool view);

public slots:
    void setAddress(int address);
    void setInterlockIndicator(Indicator::Color color, bool blink = false);
    void setPulseOverrunIndicator(Indicator::Color color, bool blink = false);
    void setTriggerUpIndicator(Indicator::Color color, bool blink = false);
    void setTriggerDownIndicator(Indicator::Color color, bool blink = false);
    void setStatusIndicator(Indicator::Color color, bool blink = false);
    void setInterlockResetButtonVisible(bool visible);
    void setStatusText(QString text);
    void setSerialNumber(QString text);
    void setFirmwareVersion(QString text);
    // The watchdog page's values (the page refuses time-outs a byte cannot hold).
    void setWatchdog(int index);
    void setWatchdogTimeout(int timeout);
    void setTriggerMode(int index);
    void setPower(double value);
    void setRepRate(double value);
    void setPowerRange(double min, double max);
    void setRepRateRange(double min, double max);
    void setPowerRepRateScale(int index);
    void setCurrentRepRateScale(int index);
    void setPowerScaleVisible(bool visible);
    void setTriggerLevel(double value);
    void setTriggerLevelRange(double min, double max);
    void setBurstCount(double value);
    void setBurstCountRange(double min, double max);
    void setPowerPercentage(double value);
    void setPowerPercentageVisible(bool visible);
    void setMeasuredRepRate(double value);
    void setSystemInfoView(bool view);
    // Rearranges the "Control" page for a trigger mode (0 to 4; other values change nothing).
    void adjustComboSliders(int index);
    void newPowerRepRateValue(double value);
    void updatePowerRepRateScale(int index);

private:
    QWidget* createControlPage();
    void createStatusArea();
    // A slider with one scale of one unit.
    static ComboSlider* newSlider(const QString& scale, const QString& unit, double min, double max, int precision,
                                  const char* name, ComboSliderUnit** unitOut);
    // Sets a unit's range; when its scale is the selected one, redraws and shows value again.
    void setUnitRange(ComboSlider* slider, int scale, ComboSliderUnit* unit, double min, double max, double value);

    ComboBox* m_triggerMode = nullptr;
    ComboSlider* m_triggerLevel = nullptr;
    ComboSliderUnit* m_triggerLevelUnit = nullptr;
    QWidget* m_placeholder = nullptr;
    ComboSlider* m_burstCount = nullptr;
    ComboSliderUnit* m_burstCountUnit = nullptr;
    QWidget* m_outputPanel = nullptr;
    QLabel* m_powerPercentage = nullptr;
    QWidget* m_measuredPanel = nullptr;
    QLabel* m_measuredRepRate = nullptr;
    ComboSlider* m_powerRepRate = nullptr;
    ComboSliderUnit* m_powerUnit = nullptr;
    ComboSliderUnit* m_repRateUnit = nullptr;

    Indicator* m_triggerUp = nullptr;
    Indicator* m_triggerDown = nullptr;
    Indicator* m_pulseOverrun = nullptr;
    Indicator* m_interlock = nullptr;
    Indicator* m_status = nullptr;
    Button* m_resetButton = nullptr;
    QLabel* m_statusText = nullptr;
    QWidget* m_systemInfo = nullptr;
    QLabel* m_serialNumber = nullptr;
    QLabel* m_firmwareVersion = nullptr;

    LaserWatchdogPage* m_watchdogPage = nullptr;
    QCheckBox* m_systemInfoBox = nullptr;

    double m_power = 0.0;
    double m_repRate = 0.0;
    double m_triggerLevelValue = 0.0;
    double m_burstCountValue = 0.0;
    bool m_powerPercentageVisible = true;
};
