#pragma once

#include "indicator.h"
#include "mainview.h"

#include <QDialog>
#include <QMap>
#include <QPointer>
#include <QtGlobal>

class Button;
class ComboBox;
class ComboSlider;
class ComboSliderUnit;
class HarmonicProgressTicker;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;

class QLabel;
class QRadioButton;

// Common layout and flows of the SHG-Zephra, THGi and THG module views: the "Control", "Harmonic
// Generator" and "View" pages, the status column, the emission-off confirmation with its
// waiting window, the crystal-spot wait and the all-spots table. The extension pushes values into
// the public slots (no echo) and connects the signals by signature text. The views differ in a
// few texts and rows (chosen by Variant at construction) and in their wavelength and crystal-spot
// flows.
class HarmonicModuleView : public MainView
{
    Q_OBJECT
    // The emission state last reported, as the guarded changes read it.
    Q_PROPERTY(bool emissionOn READ emission)

public:
    // Registers the argument types of the views' signals and slots for queued connections.
    static void registerMetaTypes();

    int currentWavelengthIndex() const { return m_currentWavelength; }
    int shutterPosition() const { return m_shutterPosition; }
    bool emission() const { return m_emission; }
    bool dynamicWavelengthEnabled() const { return m_dwlsEnabled; }
    QWidget* emissionWaitingWindow() const { return m_emissionWindow; }
    HarmonicProgressTicker* emissionTicker() const { return m_emissionTicker; }

signals:
    void setEmissionState(bool on);
    void wavelengthSelectorComboChanged(int index);
    void ovenModeComboChanged(int index);
    void oven1SetpointChanged(double setpoint);
    void oven2SetpointChanged(double setpoint);
    void crystalSpotSliderChanged(double value);
    void dynamicWavelengthFeature(int index);
    void laserPowerSliderChanged(double value);
    void dynamicWLS_SaveSetpoint();
    void systemInfoViewChanged(bool view);
    void humidityViewChanged(bool view);
    void closeCrystalSpotWarningWindow();
    void closeEmissionWaitingWindow();

public slots:
    void setPowerMeasuredIR_W(double value);
    void setPowerMeasuredIR_WVisibility(bool visible);
    void setPowerMeasuredGreen_W(double value);
    void setPowerMeasuredGreen_WVisibility(bool visible);
    void setPowerMeasuredUV_W(double value);
    void setPowerMeasuredUV_WVisibility(bool visible);
    void setPowerMeasuredDUV_W(double value);
    void setPowerMeasuredDUV_WVisibility(bool visible);
    void setOutputPowerIRMeasuredW(double value);
    void setOutputPowerIRMeasuredWVisibility(bool visible);
    void setOutputPowerGreenMeasuredW(double value);
    void setOutputPowerGreenMeasuredWVisibility(bool visible);
    void setOutputPowerUVMeasuredW(double value);
    void setOutputPowerUVMeasuredWVisibility(bool visible);
    void setOutputPowerDUVMeasuredW(double value);
    void setOutputPowerDUVMeasuredWVisibility(bool visible);
    void setOven1TempActual(double temperature);
    void setOven1TempActualVisibility(bool visible);
    void setOven2TempActual(double temperature);
    void setOven2TempActualVisibility(bool visible);
    void setDynamicWLS_IR_W(double value);
    void setDynamicWLS_IR_Percent(double percent);
    void setDynamicWLS_IR_Visibility(bool visible);
    void setDynamicWLS_Green_W(double value);
    void setDynamicWLS_Green_Percent(double percent);
    void setDynamicWLS_Green_Visibility(bool visible);
    void setDynamicWLS_UV_W(double value);
    void setDynamicWLS_UV_Percent(double percent);
    void setDynamicWLS_UV_Visibility(bool visible);
    void setDynamicWLS_DUV_W(double value);
    void setDynamicWLS_DUV_Percent(double percent);
    void setDynamicWLS_DUV_Visibility(bool visible);
    void setHumidityMonitor(int humidity);
    void setHumidityMonitorVisibility(bool visible);

    void setInterlockIndicator(Indicator::Color color, bool blink);
    void setInterlockIndicator(Indicator::Color color);
    void setInterlockIndicatorVisibility(bool visible);
    void setStatusIndicator(Indicator::Color color, bool blink);
    void setStatusIndicator(Indicator::Color color);
    void setStatusIndicatorVisibility(bool visible);
    void setOvenStatusIndicator(Indicator::Color color, bool blink);
    void setOvenStatusIndicator(Indicator::Color color);
    void setOvenStatusIndicatorVisibility(bool visible);
    void setHumidityStatusIndicator(Indicator::Color color, bool blink);
    void setHumidityStatusIndicator(Indicator::Color color);
    void setHumidityStatusIndicatorVisibility(bool visible);

    void setAddress(int address);
    virtual void setWavelengthSelectorCombo(int index);
    void setWavelengthSelectorComboItemVisibility(int index, bool visible);
    void setWavelengthSelectorComboVisibility(bool visible);
    virtual void setShutterPosition(int index);
    void setEmission(bool state);
    void setStatusText(QString text);
    void setSerialNumber(QString text);
    void setFirmwareVersion(QString text);
    void setSystemInfoView(bool view);
    void setHumidityView(bool view);
    void setOvenMode(int index);
    void setOvenModeVisibility(bool visible);
    void setOvenModeReadOnly(bool readonly);
    void setOven1TempSetpoint(double setpoint);
    void setOven2TempSetpoint(double setpoint);
    void setOven1TempSetpointRange(double min, double max);
    void setOven2TempSetpointRange(double min, double max);
    void setOven1TempSetpointVisibility(bool visible);
    void setOven2TempSetpointVisibility(bool visible);
    virtual void setCrystalPosition(int index);
    void setCrystalPositionRange(int min, int max);
    void setCrystalPositionReadOnly(bool readOnly);
    virtual void setCrystalPositionVisibility(bool visible);
    void setCrystalCurRuntime(qulonglong seconds);
    void setCrystalMaxRuntime(qulonglong seconds);
    void setCrystalAllRuntimes(QMap<int, quint64> runtimes);
    virtual void setDynamicWavelengthFeature(int index);
    virtual void setDynamicWavelengthFeatureVisibility(bool visible);
    void setMeasuredLaserPower(double measuredPower, double maximumPower);
    void setLaserPowerSetpoint(double power);
    void setLaserPowerSetpointRange(double min, double max, int dec, QString unit);
    void setLaserPowerVisibility(bool visible);

protected slots:
    virtual void newWavelengthSelected(int index) = 0;
    virtual void newCrystalSpotSelected(double value) = 0;
    void newDynamicWavelengthFeatureChanged(QAbstractButton* button);
    void showAllSpotsButtonClicked();
    void slotEmissionChecker();

protected:
    enum class Variant { Zephra, THGi, THG };
    enum Colour { IR = 0, Green = 1, UV = 2, DUV = 3 };

    // fhg: the THG layout's fourth-harmonic edition (its header and three captions say FHG).
    HarmonicModuleView(Variant variant, QWidget* parent, bool fhg = false);

    // The confirmation flows. Each dialog is modal and runs a nested event loop in which the
    // extension's reports keep arriving.
    bool confirmEmissionOff();
    bool confirmShutterMove(int nameIndex, int requiredPosition);
    // A modal dialog of the views' frame (header, text, optional ticker, buttons in the order
    // given; the first "OK" accepts, the rest reject). Not yet shown.
    QDialog* makeDialog(const QString& header, const QString& text, QWidget* ticker,
                        const QStringList& buttons);

    void restoreWavelengthSelector();
    // Rounded value the crystal spot slider shows.
    int sliderSpot() const;

    // The crystal-spot move of the THGi and THG modules: emission off first (waiting for the
    // laser's report), the request, a window until the module reports the crystal stopped, and
    // emission back on only after that report; else the user is told it stays off.
    void createCrystalSpotWarningWindow();
    void changeCrystalSpot(double value);
    void crystalMovingReported(bool moving);

    const Variant m_variant;
    const bool m_fhg;
    int m_currentWavelength = 0;
    int m_shutterPosition = 0;
    bool m_emission = false;
    bool m_dwlsEnabled = false;
    bool m_hasCurrentSpot = false;
    int m_currentSpot = 0;
    quint64 m_crystalCurRuntime = 0;
    quint64 m_crystalMaxRuntime = 0;
    QMap<int, quint64> m_allRuntimes;

    // Control page.
    QWidget* m_wavelengthRow = nullptr;
    ComboBox* m_wavelengthCombo = nullptr;
    QWidget* m_controlPowerRow[4] = {};
    QLabel* m_controlPowerLabel[4] = {};
    QWidget* m_dwlsControlRow = nullptr;
    Button* m_dwlsSaveButton = nullptr;
    QWidget* m_laserPowerGroup = nullptr;
    QWidget* m_laserPowerTitleRow = nullptr;
    QLabel* m_measuredLaserPowerLabel = nullptr;
    ComboSlider* m_laserPowerSlider = nullptr;
    ComboSliderUnit* m_laserPowerUnit = nullptr;

    // Status column.
    QWidget* m_interlockRow = nullptr;
    Indicator* m_interlockLamp = nullptr;
    QWidget* m_statusRow = nullptr;
    Indicator* m_statusLamp = nullptr;
    QLabel* m_statusText = nullptr;
    QWidget* m_ovenStatusRow = nullptr;
    Indicator* m_ovenStatusLamp = nullptr;
    QWidget* m_humidityStatusRow = nullptr;
    Indicator* m_humidityStatusLamp = nullptr;
    QLabel* m_shutterLabel = nullptr; // SHG-Zephra only
    QWidget* m_dwlsTable = nullptr;
    Indicator* m_dwlsLamp = nullptr;
    QLabel* m_dwlsCaption[4] = {};
    QLabel* m_dwlsWatt[4] = {};
    QLabel* m_dwlsPercent[4] = {};
    QWidget* m_systemInfoBlock = nullptr;
    QLabel* m_serialLabel = nullptr;
    QLabel* m_firmwareLabel = nullptr;
    QWidget* m_measurementsBlock = nullptr;
    QWidget* m_statusHumidityRow = nullptr;
    QLabel* m_statusHumidityLabel = nullptr;

    // Harmonic Generator page.
    QLabel* m_dwlsHeading = nullptr;
    QWidget* m_dwlsRadioRow = nullptr;
    QRadioButton* m_enableRadio = nullptr;
    QRadioButton* m_disableRadio = nullptr;
    QButtonGroup* m_dwlsGroup = nullptr;
    QWidget* m_outputPowerRow[4] = {};
    QLabel* m_outputPowerLabel[4] = {};
    QLabel* m_humidityHeading = nullptr;
    QWidget* m_humidityRow = nullptr;
    QLabel* m_humidityLabel = nullptr;
    QWidget* m_ovenModeRow = nullptr;
    ComboBox* m_ovenModeCombo = nullptr;
    QWidget* m_oven1Row = nullptr;
    QLabel* m_oven1Label = nullptr;
    ComboSlider* m_oven1Slider = nullptr;
    ComboSliderUnit* m_oven1Unit = nullptr;
    QWidget* m_oven2Row = nullptr;
    QLabel* m_oven2Label = nullptr;
    ComboSlider* m_oven2Slider = nullptr;
    ComboSliderUnit* m_oven2Unit = nullptr;
    QLabel* m_crystalHeading = nullptr;
    QWidget* m_showAllRow = nullptr;
    QWidget* m_crystalRunRow = nullptr;
    QLabel* m_crystalRunLabel = nullptr;
    ComboSlider* m_crystalSlider = nullptr;
    ComboSliderUnit* m_crystalUnit = nullptr;

    // View page.
    QCheckBox* m_systemInfoCheck = nullptr;
    QCheckBox* m_humidityCheck = nullptr;

    QPointer<QDialog> m_emissionWindow;
    HarmonicProgressTicker* m_emissionTicker = nullptr;
    bool m_crystalMoving = false;
    // Set when the module reports the crystal stopped during a wait.
    bool m_crystalStopReported = false;
    QPointer<QDialog> m_crystalWindow;
    HarmonicProgressTicker* m_crystalTicker = nullptr;

private:
    void createControlPage();
    void createStatusPanel();
    void createHarmonicGeneratorPage();
    void createViewPage();
    void createEmissionWaitingWindow();

    void setPowerText(QLabel* label, double value);
    void setLamp(Indicator* lamp, Indicator::Color color, bool blink);
    void showCrystalRuntime();
};

