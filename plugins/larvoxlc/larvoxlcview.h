/*
 * Declares the panel's slots, signals and widget pointers. The constructor's build methods fill
 * every widget pointer, so they are null only while construction is still running. The three
 * UnitValues helpers are owned through unique_ptr and freed with the view, while the widgets
 * belong to the Qt parents they get when placed in layouts.
 */
#pragma once

#include "dhindicator.h"
#include "larvoxviewparts.h"
#include "mainview.h"

#include <memory>

class ComboBox;
class ComboSlider;
class ComboSliderUnit;
class LineEdit;
class QCheckBox;
class QLabel;

// Control panel of one Larvox amplifier line card: interlock and status lamps with the status
// text, module info and temperature in the status column; the "Control" page with the input and
// output read-outs, the power slider (dBm and mW, each with its own range and set-point, never
// converted here) and the two stage-current sliders; the "Power/current mode" and "View" pages.
// Values arrive through slots, the user's changes leave through signals.
class LarvoxLCView : public MainView
{
    Q_OBJECT

public:
    // systemType1 only chooses the header text.
    LarvoxLCView(bool systemType1, QWidget* parent = nullptr);
    ~LarvoxLCView() override;

    // Gives direct access to the lamps alongside setInterlock and setStatus.
    DHIndicator* interlockIndicator() const { return m_interlock; }
    DHIndicator* statusIndicator() const { return m_status; }

signals:
    // Sent when the user picks the dBm or mW item of the output readout; the index follows
    // PowerUnit.
    void outputPowerUnitChanged(int index);
    // Each power signal carries the value in its own unit; the view never converts between dBm and
    // mW.
    void powerDbmChanged(double value);
    void powerMwChanged(double value);
    void powerUnitChanged(int index);
    void currentmAChangedSt1(double value);
    void currentmAChanged(double value);
    void userAreaChanged(QString text);
    void powerCurrentModeChanged(int index);
    void moduleInfoViewChanged(bool view);
    void measurementsViewChanged(bool view);

public slots:
    void setPowerSliderVisible(bool visible);
    void setCurrentSliderVisibleSt1(bool visible);
    void setCurrentSliderVisible(bool visible);
    void disablePowerCurrentModePage(bool disable);
    void setAddress(int address);
    void setInputPowerMw(double power);
    void setOutputPowerDbm(double power);
    void setOutputPowerMw(double power);
    // This slot and setPowerCurrentMode block their combo's signals, so they never emit the
    // matching change signal.
    void setOutputPowerUnitIndex(int index);
    void setPowerControlDbm(double power);
    void setPowerRangeDbm(double min, double max);
    void setPowerControlMw(double power);
    void setPowerRangeMw(double min, double max);
    void setPowerUnitIndex(int index);
    void setCurrentControlmASt1(double current);
    void setCurrentRangemASt1(double min, double max);
    void setCurrentControlmA(double current);
    void setCurrentRangemA(double min, double max);
    // Blink defaults to false, so a call with only a colour gives a steady lamp.
    void setInterlock(DHIndicator::Color color, bool blink = false);
    void setStatus(DHIndicator::Color color, bool blink = false);
    void setStatusText(QString text);
    void setSerialNumber(QString text);
    void setFirmwareRevision(QString text);
    void setModuleTemperature(double value);
    void setUserAreaText(QString text);
    void setPowerCurrentMode(int index);
    void setModuleInfoView(bool view);
    void setMeasurementsView(bool view);
    // Connected to the power slider's selection change; scaleIndex is not used.
    void updatePowerSliderValue(int scaleIndex, int unitIndex);
    void newPowerValue(double value);
    void newCurrentValueSt1(double value);
    void newCurrentValue(double value);

private:
    // Shared indices of the output readout items and the power UnitValues units; reordering them
    // without reordering both lists would swap dBm and mW.
    enum PowerUnit { Dbm = 0, Mw = 1 };

    void createStatusColumn();
    QWidget* createControlPage();
    QWidget* createModePage();
    QWidget* createViewPage();

    // One UnitValues per slider: m_power holds two units and each stage holds one.
    std::unique_ptr<LarvoxViewParts::UnitValues> m_power;
    std::unique_ptr<LarvoxViewParts::UnitValues> m_stage1;
    std::unique_ptr<LarvoxViewParts::UnitValues> m_stage2;

    QLabel* m_inputReadout = nullptr;
    ComboBox* m_outputReadout = nullptr;
    ComboSlider* m_powerSlider = nullptr;
    ComboSliderUnit* m_dbmUnit = nullptr;
    ComboSliderUnit* m_mwUnit = nullptr;
    ComboSlider* m_st1Slider = nullptr;
    ComboSliderUnit* m_st1Unit = nullptr;
    ComboSlider* m_st2Slider = nullptr;
    ComboSliderUnit* m_st2Unit = nullptr;
    DHIndicator* m_interlock = nullptr;
    DHIndicator* m_status = nullptr;
    QLabel* m_statusText = nullptr;
    QWidget* m_moduleInfoPanel = nullptr;
    QLabel* m_serialNumber = nullptr;
    QLabel* m_firmwareVersion = nullptr;
    LineEdit* m_userText = nullptr;
    QWidget* m_measurementsPanel = nullptr;
    QLabel* m_temperature = nullptr;
    ComboBox* m_modeBox = nullptr;
    QCheckBox* m_moduleInfoBox = nullptr;
    QCheckBox* m_measurementsBox = nullptr;
};
