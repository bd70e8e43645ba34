#pragma once

#include "dhindicator.h"
#include "mainview.h"

class ComboBox;
class IndicatorButton;
class LineEdit;
class LineEditNumberNG;
class QCheckBox;
class QLabel;
class QWidget;

// Control panel of one Jurel line-card module, for all five system kinds: the "Control" page
// (power, conversion efficiency with the two autotune buttons, TEC, status rows), the status
// column (power and status lamps with the status text, module info, measurements), the
// "Settings" page (PID, TEC, PD with the autoscale button) and the "View" page (three view
// options and the user text). The system kind picks the header, the groups shown, three row
// captions and whether "Settings" opens. It shows what its extension sends; only the user's
// entries leave it.
class JurelView : public MainView
{
    Q_OBJECT

public:
    enum tSystemType { UnknownSystemType = 0, AJurel = 1, EJurel = 2, EJurel2 = 3, SandrelLC = 4 };

    explicit JurelView(QWidget* parent = nullptr);
    ~JurelView() override;

    DHIndicator* powerIndicator() const { return m_powerLamp; }
    DHIndicator* statusIndicator() const { return m_statusLamp; }
    tSystemType systemType() const { return m_systemType; }

signals:
    void sigSHGConvWideTuneChanged(bool on);
    void sigSHGConvNarrowTuneChanged(bool on);
    void sigTECTempSetpointChanged(double value);
    void sigPIDParam_P_Changed(double value);
    void sigPIDParam_I_Changed(double value);
    void sigPIDParam_D_Changed(double value);
    void sigTECOnOffStateChanged(int index);
    void sigTECTempChangeLimitChanged(double value);
    void sigPDOutputSetpointChanged(double value);
    void sigPDOutputAutoScaleChanged(bool on);
    void sigModuleInfoViewChanged(bool view);
    void sigModuleCurrentViewChanged(bool view);
    void sigMCU3V3VoltageViewChanged(bool view);
    void sigUserAreaChanged(QString text);
    // Declared for the extension's wiring; the module is switched by the extension's own panel.
    void sigModuleOnOffChanged(bool on);

public slots:
    void setAddress(int address);
    void setSystemType(JurelView::tSystemType sType);
    void setUserAreaText(QString text);
    void setMainboardTemperature(QString text);
    void setTECDCDCBoardTemperature(QString text);
    void setAdditionalTemperature(QString text);
    void setAdditionalTemperatureVisible(bool visible);
    void setTECActualTemperature(QString text);
    void setInputPower(QString text);
    void setOutputPower(QString text);
    void set12VInputVoltage(QString text);
    void setTECDCDCInputVoltage(QString text);
    void set12VTECInputCurrent(QString text);
    void setRFAmpModulePowerValue(QString text);
    void set3V3MCUVoltage(QString text);
    void setSHGConvEfficiency(QString text);
    void setCabinetTemperature(QString text);
    void setRFGainVoltage(double value);
    void setTECSetpointTemperature(double value);
    void setTEC_P_Setpoint(double value);
    void setTEC_I_Setpoint(double value);
    void setTEC_D_Setpoint(double value);
    void setPDScaleSetpoint(double value);
    void setTECChangeLimitSetpoint(double value);
    void setTECEnableOnOff(bool on);
    void setPDAutoScaleState(int state);
    void setSHGConvAutoTuneState(int state);
    void setPowerLed(DHIndicator::Color color, int blinkFreq);
    void setPowerLed(DHIndicator::Color color);
    void setStatusLed(DHIndicator::Color color, int blinkFreq);
    void setStatusLed(DHIndicator::Color color);
    void setStatusText(QString text);
    void setSerialNumber(QString text);
    void setFirmwareRevision(QString text);
    void setModuleInfoView(bool view);
    void setModuleCurrentView(bool view);
    void setMCU3V3VoltageView(bool view);

private:
    QWidget* createControlPage();
    void createStatusColumn();
    QWidget* createSettingsPage();
    QWidget* createViewPage();
    // A row: caption, stretch, value ("??"), unit; the value label goes to *value.
    QWidget* valueRow(const QString& caption, const QString& unit, const char* name, QLabel** value,
                      QLabel** captionLabel = nullptr);
    LineEditNumberNG* numberField(const char* name, int decimals);
    IndicatorButton* stateButton(const QString& caption, const char* name);
    void updateMeasurementsBlock();

    tSystemType m_systemType = UnknownSystemType;

    // Control page.
    QWidget* m_powerGroup = nullptr;
    QLabel* m_inputPower = nullptr;
    QLabel* m_outputPower = nullptr;
    QWidget* m_conversionGroup = nullptr;
    QLabel* m_efficiency = nullptr;
    IndicatorButton* m_wideTune = nullptr;
    IndicatorButton* m_narrowTune = nullptr;
    QWidget* m_tecGroup = nullptr;
    QLabel* m_shgTecTitle = nullptr;
    QLabel* m_fbgTecTitle = nullptr;
    QLabel* m_tecTemperature = nullptr;
    LineEditNumberNG* m_tecSetpoint = nullptr;
    QLabel* m_mainboardTemperature = nullptr;
    QLabel* m_boardTemperature = nullptr;
    QLabel* m_boardTemperatureCaption = nullptr;
    QWidget* m_additionalTemperatureRow = nullptr;
    QLabel* m_additionalTemperature = nullptr;
    QLabel* m_inputVoltage = nullptr;
    QLabel* m_supplyVoltage = nullptr;
    QLabel* m_supplyVoltageCaption = nullptr;
    QLabel* m_power = nullptr;
    QLabel* m_powerCaption = nullptr;

    // Status column.
    DHIndicator* m_powerLamp = nullptr;
    DHIndicator* m_statusLamp = nullptr;
    QLabel* m_statusText = nullptr;
    QWidget* m_moduleInfo = nullptr;
    QLabel* m_serialNumber = nullptr;
    QLabel* m_firmwareRevision = nullptr;
    QWidget* m_measurements = nullptr;
    QWidget* m_moduleCurrentRow = nullptr;
    QLabel* m_moduleCurrent = nullptr;
    QWidget* m_mcuVoltageRow = nullptr;
    QLabel* m_mcuVoltage = nullptr;

    // Settings page.
    QWidget* m_pidBlock = nullptr;
    LineEditNumberNG* m_p = nullptr;
    LineEditNumberNG* m_i = nullptr;
    LineEditNumberNG* m_d = nullptr;
    QWidget* m_tecBlock = nullptr;
    ComboBox* m_tecOnOff = nullptr;
    LineEditNumberNG* m_tecChangeLimit = nullptr;
    QWidget* m_pdBlock = nullptr;
    LineEditNumberNG* m_pdScale = nullptr;
    IndicatorButton* m_autoScale = nullptr;

    // View page.
    QCheckBox* m_moduleInfoBox = nullptr;
    QCheckBox* m_moduleCurrentBox = nullptr;
    QCheckBox* m_mcuVoltageBox = nullptr;
    LineEdit* m_userText = nullptr;
};

Q_DECLARE_METATYPE(JurelView::tSystemType)
