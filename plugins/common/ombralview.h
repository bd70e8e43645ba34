/*
 * Declares a TalvexBaseView subclass that the device side drives through public slots and that
 * reports user actions only through signals. A few const accessors expose its main widgets and the
 * measurement bit set so tests can inspect them. Widget types are forward-declared; Indicator is
 * included for the Color enum in the lamp slots and QList for the step-list slot. The edition is
 * held by reference, so the object passed to the second constructor must stay alive as long as the
 * view.
 */
#pragma once

#include "indicator.h"
#include "talvexbaseview.h"

#include <QList>

class Button;
class ComboBox;
class ComboSlider;
class ComboSliderUnit;
class LineEdit;
class LineEditNumber;
class QCheckBox;
class QLabel;

// Control panel of the Main-Booster module: a status column (interlock, status, system info,
// measurements), the "Control" page with the operating mode and its power or current slider and
// the NIM trigger delay, an "Ethernet" page, and the shared "Watchdog", "Clock" and "View" pages.
// It keeps only the operating-mode choice and which measurements are shown; everything else
// arrives through slots and leaves through signals.
struct OmbralEdition;

class OmbralView : public TalvexBaseView
{
    Q_OBJECT

public:
    explicit OmbralView(QWidget* parent = nullptr);
    // The view of another Main-Booster product (the edition outlives the view).
    explicit OmbralView(const OmbralEdition& edition, QWidget* parent = nullptr);
    ~OmbralView() override;

    // Widgets, for tests.
    ComboBox* operatingModeChooser() const { return m_modeChooser; }
    ComboSlider* powerSlider() const { return m_powerSlider; }
    ComboSlider* currentSlider() const { return m_currentSlider; }
    ComboSlider* nimDelaySlider() const { return m_nimSlider; }
    // Bit 0 is set while the power-monitor row is shown and bit 2 while the module temperature is
    // shown, so 5 means both are shown.
    quint8 measurementBits() const { return m_measurementBits; }

signals:
    void operatingModeChanged(int index);
    void powerChanged(double value);
    void currentChanged(double value);
    void nimDelayChanged(double value);
    void interlockResetClicked();
    void resetClicked();
    // The IP signals carry the four octets as separate values. The port signals carry a ushort, so
    // ports range from 0 to 65535.
    void ethernetSystemIpChanged(uchar val1, uchar val2, uchar val3, uchar val4);
    void ethernetRemoteIpChanged(uchar val1, uchar val2, uchar val3, uchar val4);
    void ethernetSystemPortChanged(ushort value);
    void ethernetRemotePortChanged(ushort value);
    void systemInfoViewChanged(bool view);
    void powerMonitorViewChanged(bool view);
    void pumpTemperatureViewChanged(bool view);

public slots:
    void setAddress(int address);
    // Unlike a choice made in the chooser, calling this emits no operatingModeChanged.
    void setOperatingMode(int index);
    // The four visibility slots address chooser items 0 to 3 by fixed index.
    void setCurrentOperatingModeVisibility(bool visible);
    void setPowerOperatingModeVisibility(bool visible);
    void setExtFeedbackHWOperatingModeVisibility(bool visible);
    void setExtFeedbackFWOperatingModeVisibility(bool visible);
    void setPower(double value);
    void setCurrent(double value);
    void setNimDelay(double value);
    void setPowerRange(double min, double max);
    void setCurrentRange(double min, double max);
    void setNimDelayRange(double min, double max);
    void setNimDelaySteps(QList<double> list);
    void setNimDelaySliderVisibility(bool visible);
    // blink defaults to false in both lamp slots.
    void setInterlockIndicator(Indicator::Color color, bool blink = false);
    void setStatusIndicator(Indicator::Color color, bool blink = false);
    void setInterlockResetButtonVisible(bool visible);
    void setResetButtonVisible(bool visible);
    void setStatusText(QString text);
    void setSerialNumber(QString text);
    void setFirmwareVersion(QString text);
    void setPowerMonitor(double value);
    void setPumpTemperature(double value);
    void setSystemInfoView(bool view);
    void setPowerMonitorView(bool view);
    void setPumpTemperatureView(bool view);
    void setEthernetSettingsVisible(bool visible);
    // The Ethernet values are not shown (the extension reads none).
    void setEthernetSystemPort(ushort value);
    void setEthernetSystemIp(uchar* values);
    void setEthernetComputerPort(ushort value);
    void setEthernetComputerIp(uchar* values);
    void setEthernetMacAddress(uchar* values);
    void setEthernetSettingsReadOnly(bool readOnly);

private slots:
    void newOperationMode(int index);
    void newPowerSliderValue(double value);
    void newCurrentSliderValue(double value);
    void newSystemIpValue(QString text);
    void newComputerIpValue(QString text);
    void newSystemPortValue(double value);
    void newComputerPortValue(double value);
    void showResetPopup();

private:
    // A reference bound once in the constructor; the view keeps no copy of the edition.
    const OmbralEdition& m_edition;
    // The values are bit positions in m_measurementBits; bit 1 belongs to neither.
    enum Measurement { PowerMonitor = 0, PumpTemperature = 2 };

    void createStatusColumn();
    QWidget* createControlPage();
    QWidget* createEthernetPage();
    QWidget* createOmbralViewPage();
    // Shared by both measurement setters: m picks the bit, and row and box are the widgets to show
    // and check.
    void setMeasurementView(Measurement m, QWidget* row, QCheckBox* box, bool view);

    // Status-column widgets, copied out of the StatusWidgets record in createStatusColumn.
    Button* m_interlockReset = nullptr;
    Button* m_reset = nullptr;
    Indicator* m_interlockIndicator = nullptr;
    Indicator* m_statusIndicator = nullptr;
    QLabel* m_statusText = nullptr;
    QWidget* m_systemInfoPanel = nullptr;
    QLabel* m_serialNumber = nullptr;
    QLabel* m_firmwareVersion = nullptr;
    QWidget* m_measurementsPanel = nullptr;
    QWidget* m_powerMonitorRow = nullptr;
    QLabel* m_powerMonitor = nullptr;
    QWidget* m_pumpTemperatureRow = nullptr;
    QLabel* m_pumpTemperature = nullptr;

    // Of the slider units only the NIM unit is kept, as the NIM range and steps are set on the
    // unit itself.
    ComboBox* m_modeChooser = nullptr;
    ComboSlider* m_powerSlider = nullptr;
    ComboSlider* m_currentSlider = nullptr;
    ComboSlider* m_nimSlider = nullptr;
    ComboSliderUnit* m_nimUnit = nullptr;

    // Ethernet fields; their values leave through the new...Value slots when saved.
    LineEdit* m_systemIp = nullptr;
    LineEditNumber* m_systemPort = nullptr;
    LineEdit* m_computerIp = nullptr;
    LineEditNumber* m_computerPort = nullptr;

    QCheckBox* m_systemInfoBox = nullptr;
    QCheckBox* m_powerMonitorBox = nullptr;
    QCheckBox* m_pumpTemperatureBox = nullptr;
    // Starts at 0; the constructor's two measurement setters raise it to 5.
    quint8 m_measurementBits = 0;
};
