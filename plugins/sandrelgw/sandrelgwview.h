#pragma once

#include "indicator.h"
#include "mainview.h"

class ControlComponentCaptionAndComboBox;
class ControlComponentCaptionsAndValues;
class ControlComponentCharViewLineSerie;
class ControlComponentStyles;
class QBoxLayout;
class QCheckBox;
class QLabel;

// Control panel of a Sandrel harmonics gateway: the "Control" page (input power, pump input,
// SHG output and temperature groups), the status panel (lamps, status text, system info and
// runtime counters) and the "View" page. Its inputs are the signalSet... signals (and the lamp
// and text slots), its outputs the ...Changed signals; values pushed in never come back out.
class SandrelGWView : public MainView
{
    Q_OBJECT

public:
    explicit SandrelGWView(QWidget* parent = nullptr);
    ~SandrelGWView() override;

    // Builds the pages; called once, right after construction.
    virtual void createPages();

signals:
    void signalTec1SetpointChanged(double value);
    void systemInfoViewChanged(bool view);
    void signalSetSerialNumber(QString text);
    void signalSetFirmwareVersion(QString text);
    void signalSetKestrunSerialNumber(QString string);
    void signalSetKestrunFirmwareVersion(ushort firmwareVersion);
    void signalSetModuleType(QString string);
    void signalSetTec1Setpoint(double value);
    void signalSetActualTec1Value(double value);
    void signalSetActualPumpInput(double value);
    void signalSetActualSHGPower(double value);
    void signalSetOperationTime(double value);
    void signalSetPumpWattHours(double value);
    void signalSetSHGWattHours(double value);
    void signalSetBoardTemperature(double value);
    void signalInputPower0ControlAvailable(bool available);
    void signalInputPower0Setpoint(double value);
    void signalInputPower0ParameterSet(int unit, double min, double max, double current, double factoryDefault);
    void signalInputPower0SetpointChanged(double value);

public slots:
    void setAddress(int address);
    void setInterlockIndicator(Indicator::Color color, bool blink);
    void setInterlockIndicator(Indicator::Color color);
    void setStatusIndicator(Indicator::Color color, bool blink);
    void setStatusIndicator(Indicator::Color color);
    void setStatusText(QString text);
    void setSystemInfoView(bool view);

protected:
    virtual void createControlPage();
    virtual void addTemperatureGroup(QBoxLayout* layout);
    virtual void addPumpInputGroup(QBoxLayout* layout);
    virtual void addSHGOutputGroup(QBoxLayout* layout);
    virtual void addPowerGroup(QBoxLayout* layout);

    // A caption-and-value grid (gateway variant) of the Control page, added to layout, with its
    // title row when there is a title.
    ControlComponentCaptionsAndValues* addGroup(QBoxLayout* layout, const char* title);
    ControlComponentCaptionsAndValues* newGrid(QWidget* parent, ControlComponentStyles* styles = nullptr);
    // A time chart of one value with its "Reset graph" button, added to layout.
    ControlComponentCharViewLineSerie* addValueChart(QBoxLayout* layout, const QString& axisTitle,
                                                     const QString& seriesName, const QColor& color);

private:
    void createStatusPanel();
    void createViewPage();

    Indicator* m_interlock = nullptr;
    Indicator* m_status = nullptr;
    QLabel* m_statusText = nullptr;
    QWidget* m_systemInfo = nullptr;
    QCheckBox* m_systemInfoBox = nullptr;
};

class SandrelGWH7XView : public SandrelGWView
{
    Q_OBJECT

public:
    using SandrelGWView::SandrelGWView;
};

class SandrelGWH5XView : public SandrelGWView
{
    Q_OBJECT

public:
    using SandrelGWView::SandrelGWView;
};

class SandrelGWH81View : public SandrelGWView
{
    Q_OBJECT

public:
    using SandrelGWView::SandrelGWView;
};

class SandrelGWHxxView : public SandrelGWView
{
    Q_OBJECT

public:
    using SandrelGWView::SandrelGWView;
};

// The UV resonant SHG gateway: the "Power" group (PID and power mode), an SHG power setpoint
// under the SHG output chart and the "Monitor" page.
class SandrelGWH31View : public SandrelGWView
{
    Q_OBJECT

public:
    using SandrelGWView::SandrelGWView;

    void createPages() override;

signals:
    void signalPidModeChanged(int index);
    void signalPowerModeChanged(int index);
    void signalSHGPowerSetpointChanged(double value);
    void signalMonitorChanged(int value);
    void signalSetMonitor(int value);
    void signalSetPidMode(int mode);
    void signalSetPowerMode(int mode);
    void signalSetSHGPowerSetpoint(double value);
    void signalSetSHGPowerParameterSet(int unit, double min, double max, double current, double factoryDefault);

protected:
    void addSHGOutputGroup(QBoxLayout* layout) override;
    void addPowerGroup(QBoxLayout* layout) override;

private:
    void createMonitorPage();
    // A selection row whose box follows setSignal and reports to changedSignal.
    void wireBox(ControlComponentCaptionAndComboBox* box, void (SandrelGWH31View::*setSignal)(int),
                 void (SandrelGWH31View::*changedSignal)(int));
};
