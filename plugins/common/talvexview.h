#pragma once

#include "indicator.h"
#include "laserpanelviewbase.h"

#include <QList>

class Button;
class ComboBox;
class ComboSlider;
class ComboSliderUnit;
class QCheckBox;
class QLabel;
struct TalvexEdition;

// The control view of the main laser with booster: the "Control" page (operating mode, power
// and current set points, output read-outs, repetition rate and NIM delay), the settings pages
// "Watchdog", "Clock", "Extern" and "View", and the status column (interlock and status lamps
// with their reset buttons, powerlock panel, system information, measurements).
//
// Values, ranges, texts and visibilities arrive through slots and never emit; every user action
// leaves through a signal named like the extension slot that receives it. The view keeps the
// last values it was given, so that it can show them again when the user switches units, scales
// or operating modes.
class TalvexView : public LaserPanelViewBase
{
    Q_OBJECT

public:
    // The measurement rows of the status column, by their bit in the visibility set.
    enum Measurement { PowerMonitor, PumpCurrent, PumpTemperature, Reflection, InputMonitor, Runtime, ServiceCounter,
                       MeasurementCount };
    // Settings pages, by their index.
    enum Page { ControlPage = 0, WatchdogPage = 1, ClockPage = 2, ExternPage = 3, ViewPage = 4 };

    explicit TalvexView(QWidget* parent = nullptr);
    // The view of another main-laser product (the edition outlives the view).
    explicit TalvexView(const TalvexEdition& edition, QWidget* parent = nullptr);
    ~TalvexView() override;

    // Widgets, for the derived views of other products and for inspection.
    ComboBox* operatingModeChooser() const { return m_modeChooser; }
    ComboBox* outputPowerChooser() const { return m_outputPowerChooser; }
    ComboBox* outputCurrentChooser() const { return m_outputCurrentChooser; }
    QWidget* outputPowerRow() const { return m_outputPowerRow; }
    QWidget* outputCurrentRow() const { return m_outputCurrentRow; }
    ComboSlider* powerSlider() const { return m_power.slider; }
    ComboSlider* currentSlider() const { return m_current.slider; }
    QLabel* repRateCaption() const { return m_repRateCaption; }
    ComboBox* externModulationChooser() const { return m_externModulationChooser; }
    ComboBox* externTriggerChooser() const { return m_externTriggerChooser; }
    ComboSlider* powerlockIntervalSlider() const { return m_powerlockIntervalSlider; }
    QWidget* externModulationRow() const { return m_externModulationRow; }
    QWidget* externTriggerRow() const { return m_externTriggerRow; }
    Button* interlockResetButton() const { return m_interlockReset; }
    Button* safeModeResetButton() const { return m_safeModeReset; }
    Indicator* interlockIndicator() const { return m_interlockIndicator; }
    Indicator* statusIndicator() const { return m_statusIndicator; }
    Indicator* powerlockIndicator() const { return m_powerlockIndicator; }
    QLabel* statusTextLabel() const { return m_statusText; }
    QLabel* extFeedbackLabel() const { return m_extFeedback; }
    QLabel* serialNumberLabel() const { return m_serialNumber; }
    QLabel* firmwareVersionLabel() const { return m_firmwareVersion; }
    QWidget* powerlockPanel() const { return m_powerlockPanel; }
    QWidget* systemInfoPanel() const { return m_systemInfoPanel; }
    QWidget* measurementsPanel() const { return m_measurementsPanel; }
    QWidget* measurementRow(Measurement m) const { return m_measurements[m].row; }
    QLabel* measurementValue(Measurement m) const { return m_measurements[m].value; }
    QCheckBox* powerlockViewBox() const { return m_powerlockBox; }
    QCheckBox* systemInfoViewBox() const { return m_systemInfoBox; }
    QCheckBox* measurementViewBox(Measurement m) const { return m_measurements[m].box; }
    quint8 measurementBits() const { return m_measurementBits; }

signals:
    void operatingModeChanged(int index);
    void outputPowerIndexChanged(int index);
    void powerMwChanged(double value);
    void powerPercentChanged(double value);
    void powerIndexChanged(int index);
    void outputCurrentIndexChanged(int index);
    void currentMaChanged(double value);
    void currentPercentChanged(double value);
    void currentIndexChanged(int index);
    void nimDelayChanged(double value);
    void interlockResetClicked();
    void externPowerLockIntervalChanged(double value);
    void externModulationChanged(int index);
    void externTriggerChanged(int index);
    void safeModeResetClicked();

    void powerlockViewChanged(bool view);
    void systemInfoViewChanged(bool view);
    void powerMonitorViewChanged(bool view);
    void pumpCurrentViewChanged(bool view);
    void pumpTemperatureViewChanged(bool view);
    void reflectionViewChanged(bool view);
    void inputMonitorViewChanged(bool view);
    void runtimeViewChanged(bool view);
    void serviceCounterViewChanged(bool view);

public slots:
    // Header and control page.
    void setOperatingMode(int index);
    void setPowerOperatingModeVisibility(bool visible);
    void setCurrentOperatingModeVisibility(bool visible);
    void setPowerModulationOperatingModeVisibility(bool visible);
    void setCurrentModulationOperatingModeVisibility(bool visible);
    void setPowerLockOperatingModeVisibility(bool visible);
    void setOutputPowerMw(double value);
    void setOutputPowerPercent(double value);
    void setOutputPowerIndex(int index);
    void setOutputPowerIndexVisbility(int index, bool visible);
    void setOutputCurrentMa(double value);
    void setOutputCurrentPercent(double value);
    void setOutputCurrentIndex(int index);
    void setOutputCurrentIndexVisbility(int index, bool visible);
    void setPowerMw(double value);
    void setPowerPercent(double value);
    void setPowerIndex(int index);
    void setPowerIndexVisibility(int index, bool visible);
    void setPowerRangeMw(double min, double max);
    void setPowerRangePercent(double min, double max);
    void setCurrentMa(double value);
    void setCurrentPercent(double value);
    void setCurrentIndex(int index);
    void setCurrentIndexVisibility(int index, bool visible);
    void setCurrentRangeMa(double min, double max);
    void setCurrentRangePercent(double min, double max);
    void setRepRateSteps(QList<double> list);
    void setRepRateSliderVisibility(bool visible);

    // Extern page.
    void setExternModulation(int index);
    void setExternTrigger(int index);
    void setExternPowerlockInterval(double value);
    void setExternModulationVisibility(bool visible);
    void setExternTriggerVisibility(bool visible);
    void setExternPowerLockIntervalVisibility(bool visible);

    // Status column.
    void setSafeModeResetButtonVisible(bool visible);
    void setExtFeedback(double value);
    void setPowerMonitor(double value);
    void setPumpCurrent(double value);
    void setPumpTemperature(double value);
    void setReflection(double value);
    void setInputMonitor(double value);
    void setRuntime(double value);
    void setServiceCounter(double value);
    void setPowerlockView(bool view);
    void setPowerMonitorView(bool view);
    void setPumpCurrentView(bool view);
    void setPumpTemperatureView(bool view);
    void setReflectionView(bool view);
    void setInputMonitorView(bool view);
    void setRuntimeView(bool view);
    void setServiceCounterView(bool view);
    void safeModeShowResetPopup();

    // Internal: connected only inside the view.
    void newOperationMode(int index);
    void newPowerValue(double value);
    void newCurrentValue(double value);

private:
    // A set-point slider with the last value and range of each of its units (0 absolute,
    // 1 percent). Values arriving for the unit not shown are only stored.
    struct Setpoint
    {
        ComboSlider* slider = nullptr;
        double value[2] = {0, 0};
        double min[2] = {0, 0};
        double max[2] = {1000, 100};

        void setValue(int unit, double v);
        void setRange(int unit, double lo, double hi);
        // Applies the stored range and value of the unit the slider shows.
        void show();
        // Stores a value the user set; returns the unit it belongs to.
        int storeUserValue(double v);
    };

    struct MeasurementRow
    {
        QWidget* row = nullptr;
        QLabel* value = nullptr;
        QCheckBox* box = nullptr;
    };

    void createStatusPanel();
    QWidget* createControlPage();
    QWidget* createExternPage();
    QWidget* createTalvexViewPage();
    void setMeasurementView(Measurement m, bool view);
    void setMeasurementValue(Measurement m, double value, int decimals, const QString& unit);
    void updatePowerlockPanel();
    void applyExternPageAccess();

    // Control page.
    ComboBox* m_modeChooser = nullptr;
    QWidget* m_outputPowerRow = nullptr;
    ComboBox* m_outputPowerChooser = nullptr;
    QWidget* m_outputCurrentRow = nullptr;
    ComboBox* m_outputCurrentChooser = nullptr;
    Setpoint m_power;
    Setpoint m_current;

    // Extern page.
    QWidget* m_externModulationRow = nullptr;
    ComboBox* m_externModulationChooser = nullptr;
    QWidget* m_externTriggerRow = nullptr;
    ComboBox* m_externTriggerChooser = nullptr;
    ComboSlider* m_powerlockIntervalSlider = nullptr;

    // Status column.
    Button* m_safeModeReset = nullptr;
    QWidget* m_powerlockPanel = nullptr;
    QLabel* m_extFeedback = nullptr;
    QWidget* m_measurementsPanel = nullptr;
    MeasurementRow m_measurements[MeasurementCount];
    QCheckBox* m_powerlockBox = nullptr;

    // Stored values.
    double m_outputPowerW = 0;
    double m_outputPowerPercent = 0;
    double m_outputCurrentMa = 0;
    double m_outputCurrentPercent = 0;
    quint8 m_measurementBits = 0;
    bool m_powerlockView = true;
    const TalvexEdition& m_edition;
};
