#pragma once

#include "indicator.h"
#include "mainview.h"

class ComboBox;
class ComboSlider;
class ComboSliderUnit;
class IndicatorButton;
class QCheckBox;
class QLabel;
class RangedInputSlider;

// Control panel of the Tressan bandpass-filter accessory. "Control" holds the band (centre and
// bandwidth sliders, the start/stop control), the amplitude and the centre sweep; the status
// area the two output-shutter, interlock and status lamps with the status text, the system
// info and the output power monitor; the settings pages are "Reset" (homing), "View" (which
// status panels show) and "Bandwidth restrictions". The band controls start hidden: the
// extension shows those the fitted filters need. Values pushed in are shown without being sent
// back; the check boxes also report their own changes.
class TressanView : public MainView
{
    Q_OBJECT

public:
    explicit TressanView(QWidget* parent = nullptr);
    ~TressanView() override;

signals:
    void centerChanged(double value);
    void bandwidthChanged(double value);
    void startChanged(double value);
    void stopChanged(double value);
    void amplitudeChanged(double value);
    void sweepTypeChanged(int index);
    void sweepStartWavelengthChanged(double value);
    void sweepStopWavelengthChanged(double value);
    void sweepStepChanged(double value);
    void sweepSpeedChanged(double seconds);
    void sweepButtonClicked(bool on);
    void systemInfoViewChanged(bool displayed);
    void outputPowerMonitorViewChanged(bool displayed);
    void largeBandwidthAllowed(bool allowed);
    void smallBandwidthAllowed(bool allowed);
    void homeFilterClicked();

public slots:
    void setAddress(int address);
    void setInterlockIndicator(Indicator::Color color, bool blink = false);
    void setOutputShutterIndicator(Indicator::Color color, bool blink = false);
    void setIrShutterIndicator(Indicator::Color color, bool blink = false);
    void setStatusIndicator(Indicator::Color color, bool blink = false);
    void setStatusText(QString text);
    void setSerialNumber(QString text);
    void setFirmwareVersion(QString text);
    void setMonitorInputGain(double value);
    void setMonitorInput(double value);
    void setCenter(double value);
    void setCenterRange(double min, double max);
    void setBandwidth(double value);
    void setBandwidthRange(double min, double max);
    void setStart(double value);
    void setStartRange(double min, double max);
    void setStop(double value);
    void setStopRange(double min, double max);
    void setFixedStart(bool fixed, double value);
    void setFixedStop(bool fixed, double value);
    void setAmplitude(double value);
    void setAmplitudeRange(double min, double max);
    void setSweepType(int index);
    void setSweepStartWavelength(double value);
    void setSweepStopWavelength(double value);
    void setSweepStartStopWavelengthRange(double min, double max);
    void setSweepStep(double value);
    void setSweepStepRange(double min, double max);
    void setSweepSpeed(double seconds);
    void setSweepSpeedRange(double min, double max);
    void setSweepWavelengthValue(double value);
    void setSweepStatus(bool on);
    void enableBandwidth(bool enable);
    void enableStartStop(bool enable);
    void enableAmplitude(bool enable);
    void enableCenterSweep(bool enable);
    void setSystemInfoView(bool view);
    void setOutputPowerMonitorView(bool view);
    void setAllowLargeBandwidth(bool allow);
    void setAllowSmallBandwidth(bool allow);
    // Tells the user, in a message box, how to allow a typed bandwidth beyond a restriction.
    void checkEnteredBandwidth(double value);

private:
    struct Slider
    {
        ComboSlider* slider = nullptr;
        ComboSliderUnit* unit = nullptr;
    };

    QWidget* createControlPage();
    QWidget* createSweepGroup();
    void createStatusArea();
    QWidget* createResetPage();
    // A page with a heading and flat check boxes (returned in order).
    QWidget* createCheckBoxPage(const QString& heading, const QStringList& texts, QList<QCheckBox*>* boxes);
    Slider newSlider(const QString& scale, const QString& unit, double min, double max, const char* name);
    static void setRange(const Slider& slider, double min, double max);

    Slider m_center;
    Slider m_bandwidth;
    Slider m_amplitude;
    Slider m_sweepStep;
    Slider m_sweepSpeed;
    RangedInputSlider* m_startStop = nullptr;
    RangedInputSlider* m_sweepRange = nullptr;
    QWidget* m_sweepGroup = nullptr;
    ComboBox* m_sweepType = nullptr;
    QLabel* m_sweepWavelength = nullptr;
    IndicatorButton* m_sweepButton = nullptr;

    Indicator* m_outputShutter = nullptr;
    Indicator* m_irShutter = nullptr;
    Indicator* m_interlock = nullptr;
    Indicator* m_status = nullptr;
    QLabel* m_statusText = nullptr;
    QWidget* m_systemInfo = nullptr;
    QLabel* m_serialNumber = nullptr;
    QLabel* m_firmwareVersion = nullptr;
    QWidget* m_monitor = nullptr;
    QLabel* m_monitorGain = nullptr;
    QLabel* m_monitorSignal = nullptr;

    QCheckBox* m_systemInfoBox = nullptr;
    QCheckBox* m_monitorBox = nullptr;
    QCheckBox* m_largeBox = nullptr;
    QCheckBox* m_smallBox = nullptr;
};
