/*
 * Declares the amplifier panel widget. The private enums index and size its widget arrays, and the
 * private create functions build the status column and pages that the constructor adds. The
 * four-by-four details grid and the four temperature labels are fixed-size arrays of labels. The
 * two UnitValues objects keep the per-unit values of the power and current sliders.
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

// Control panel of the Larvox benchtop amplifier: four status lamps with the status text,
// system info and measurements in the status column; the "Control" page with the input and
// output read-outs, the power slider (dBm and W, each with its own range and value, never
// converted here) and the current slider; the "Power/current mode" and "View" pages, the latter
// with the system details of the amplifier and its internal modules. Values arrive through
// slots, the user's changes leave through signals.
class LarvoxAMPView : public MainView
{
    Q_OBJECT

public:
    explicit LarvoxAMPView(QWidget* parent = nullptr);
    ~LarvoxAMPView() override;

    // Both lamps are created in the constructor, so these accessors return valid widgets once the
    // view exists.
    DHIndicator* interlockIndicator() const { return m_lamps[Interlock]; }
    DHIndicator* statusIndicator() const { return m_lamps[Status]; }

signals:
    void outputPowerUnitChanged(int index);
    void powerdBmChanged(double value);
    void powerWChanged(double value);
    void powerUnitChanged(int index);
    void currentmAChanged(double value);
    void powerCurrentModeChanged(int index);
    void userAreaChanged(QString text);
    void moduleInfoViewChanged(bool view);
    void measurementsViewChanged(bool view);

public slots:
    void setAddress(int address);
    void setEmission(bool on);
    void setInputPowermW(double power);
    void setOutputPowerdBm(double power);
    void setOutputPowerW(double power);
    void setOutputPowerUnitIndex(int index);
    void setPowerControldBm(double power);
    void setPowerRangedBm(double min, double max);
    void setPowerControlW(double power);
    void setPowerRangeW(double min, double max);
    void setPowerUnitIndex(int index);
    void setCurrentControlmA(double current);
    void setCurrentRangemA(double min, double max);
    void setPowerSliderVisible(bool visible);
    void setCurrentSliderVisible(bool visible);
    void disablePowerCurrentModePage(bool disable);
    void setPowerCurrentMode(int index);
    void setInterlockLed(DHIndicator::Color color, bool blink = false);
    void setInputPowerLed(DHIndicator::Color color, bool blink = false);
    void setInputWavelengthLed(DHIndicator::Color color, bool blink = false);
    void setStatusLed(DHIndicator::Color color, bool blink = false);
    void setStatusText(QString text);
    void setSerialNumber(QString text);
    void setFirmwareRevision(QString text);
    void setWavelengthRange(QString text);
    void setSystemTemperature1(double value);
    void setSystemTemperature2(double value);
    void setSystemTemperature3(double value);
    void setSystemTemperature4(double value);
    void setPumpCurrent_mA(double current);
    void setLarvoxAMPDetails(QString name, QString address, QString serial, QString firmware);
    void setLarvoxLCDetails(QString name, QString address, QString serial, QString firmware);
    void setLarvoxBoosterDetails(QString name, QString address, QString serial, QString firmware);
    void setLarvoxReservedDetails(QString name, QString address, QString serial, QString firmware);
    void setUserAreaText(QString text);
    void setModuleInfoView(bool view);
    void setMeasurementsView(bool view);
    // Connected to the power slider's unit selection; only the unit index is used.
    void updatePowerSliderValue(int scaleIndex, int unitIndex);
    void updateCurrentSliderValue(int scaleIndex, int unitIndex);
    void newPowerValue(double value);
    void newCurrentValue(double value);

private:
    // The order must match the captions and object names in createStatusColumn; LampCount sizes
    // m_lamps.
    enum Lamp { Interlock, InputPower, InputWavelength, Status, LampCount };
    // Used as both the output combo box item indexes and the UnitValues unit indexes, so both
    // lists must keep dBm first.
    enum PowerUnit { Dbm = 0, W = 1 };
    // Sizes the temperature labels and the details grid; setDetails rows run from 0 to DetailRows
    // - 1.
    enum { Temperatures = 4, DetailRows = 4, DetailColumns = 4 };

    void createStatusColumn();
    QWidget* createControlPage();
    QWidget* createModePage();
    QWidget* createViewPage();
    void setTemperature(int index, double value);
    void setDetails(int row, const QString& name, const QString& address, const QString& serial,
                    const QString& firmware);

    // Plain objects owned here through unique_ptr rather than through the widget tree.
    std::unique_ptr<LarvoxViewParts::UnitValues> m_power;
    std::unique_ptr<LarvoxViewParts::UnitValues> m_currentValues;

    // The widgets are owned by their Qt parents; these members only point at them for later
    // updates.
    QLabel* m_inputPower = nullptr;
    ComboBox* m_output = nullptr;
    ComboSlider* m_powerSlider = nullptr;
    ComboSliderUnit* m_dbmUnit = nullptr;
    ComboSliderUnit* m_wUnit = nullptr;
    ComboSlider* m_currentSlider = nullptr;
    ComboSliderUnit* m_mAUnit = nullptr;
    DHIndicator* m_lamps[LampCount] = {};
    QLabel* m_statusText = nullptr;
    QWidget* m_systemInfo = nullptr;
    QLabel* m_serialNumber = nullptr;
    QLabel* m_firmware = nullptr;
    QLabel* m_wavelengthRange = nullptr;
    QWidget* m_measurements = nullptr;
    QLabel* m_temperatures[Temperatures] = {};
    QLabel* m_pumpCurrent = nullptr;
    ComboBox* m_modeBox = nullptr;
    QCheckBox* m_systemInfoBox = nullptr;
    QCheckBox* m_measurementsBox = nullptr;
    // One label per row and column, filled by setDetails.
    QLabel* m_details[DetailRows][DetailColumns] = {};
    LineEdit* m_userText = nullptr;
};
