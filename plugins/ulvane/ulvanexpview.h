/*
 * Declares the control panel widget for one Ulvane XP pulsed laser. It shows device state through
 * its public slots and reports user edits through its signals. Each editing widget feeds a private
 * new* slot, which turns the widget's value into one of the signals. The set* slots push values
 * reported from outside back into the widgets. The widgets are built by the private create*
 * functions, and the pointer fields stay null until those functions run. The settings pages and
 * the status column share state: the system-info checkbox and the digital-gate radio buttons both
 * drive widgets in the status column.
 */
#pragma once

#include "indicator.h"
#include "mainview.h"

#include <QList>
#include <QString>

class Button;
class ComboBox;
class ComboSlider;
class ComboSliderScale;
class ComboSliderUnit;
class LaserClockPage;
class LaserEthernetPage;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QRadioButton;

// The control panel of one Ulvane XP pulsed laser: a status column (interlock and status lamps,
// status text, digital-gate display, system info), the "Control" page (operating mode, power,
// repetition rate and divider, division, linear stage) and five settings pages ("View",
// "Temperature Details", "System settings", "Ethernet", "Clock"). It holds no device logic:
// slots show what the extension reports, signals carry the user's edits.
class UlvaneXPView : public MainView
{
    Q_OBJECT

public:
    // How the laser's network interface gets its address.
    enum DHCPState { Static = 0, DHCP = 1 };
    // Registers DHCPState with Qt's meta-object system, so its values have names and can be
    // carried in QVariant and queued signal arguments.
    Q_ENUM(DHCPState)

    explicit UlvaneXPView(QWidget* parent = nullptr);
    ~UlvaneXPView() override;

    // Non-owning accessors to widgets built by the page-creation functions; they return null if
    // called before those functions have run.
    ComboBox* operatingModeBox() const { return m_operatingMode; }
    ComboSlider* powerSlider() const { return m_powerSlider; }
    ComboSlider* repRateSlider() const { return m_rateSlider; }
    ComboSlider* divisionSlider() const { return m_divisionSlider; }
    ComboSlider* linearStageSlider() const { return m_stageSlider; }
    LaserEthernetPage* ethernetPage() const { return m_ethernetPage; }
    LaserClockPage* clockPage() const { return m_clockPage; }
    Button* cliButton() const { return m_cliButton; }

signals:
    // Emitted from the matching new* slots when the user edits a control, not when a set* slot
    // updates the widget.
    void operatingModeChanged(int index);
    void power_W_Changed(double value);
    void repRateChanged(double value);
    void repRateDividerChanged(double value);
    void repRateScaleIndexChanged(int index);
    void divisionChanged(double value);
    void linearStage_um_Changed(double value);
    void interlockResetClicked();
    void statusResetClicked();
    // Settings pages.
    void digitalGateModeChanged(int index);
    // Emitted only after the user confirms the warning dialog shown by switchToCLIRequest.
    void cliEnableRequest();
    // The enum is written with its class qualifier so the signature moc records matches the one
    // used in connections made from outside the class.
    void ethernetSystemIPAssignmentChanged(UlvaneXPView::DHCPState state);
    void ethernetSystemHostnameChanged(QString hostname);
    // The four octets of the address, from first to last.
    void ethernetSystemIpChanged(uchar val1, uchar val2, uchar val3, uchar val4);
    void ethernetSystemPortChanged(ushort value);
    void ethernetSubnetIpChanged(uchar val1, uchar val2, uchar val3, uchar val4);
    void ethernetGatewayIpChanged(uchar val1, uchar val2, uchar val3, uchar val4);
    void clockButtonClicked();
    // Emitted on every toggle of the "System info" checkbox, after the status column's system-info
    // panel has already been shown or hidden.
    void systemInfoViewChanged(bool view);
    void watchdogChanged(int index);
    void watchdogTimeoutChanged(int value);

public slots:
    // Display-side slots, called with values reported by the device; they update widgets without
    // emitting the change signals.
    void setAddress(int address);
    void setOperatingMode(int mode);
    void setPowerMeasuredIR_W(double value);
    void setPowerSetpoint_W(double setpoint);
    void setPowerRange_W(double min, double max);
    void setPowerSliderVisibility(bool visible);
    void setOutputRepRate(double value);
    void setOutputRepRateVisibility(bool visible);
    void setRepRate(double value);
    void setRepRateDivider(double value);
    void setRepRateSteps(QList<double> list);
    void setRepRateDividerSteps(QList<double> list);
    void setRepRateSliderVisibility(bool visible);
    void setRepRateSliderDisabled(bool disabled);
    void setRepRateScaleIndex(int scaleIndex);
    void setDivision(double value);
    void setDivisionRange(double min, double max);
    void setDivisionSliderVisibility(bool visible);
    void setDivisionSliderDisabled(bool disabled);
    void setLinearStageActual_um(double value);
    void setLinearStageSetpoint_um(double setpoint);
    void setLinearStageRange_um(double min, double max);
    void setLinearStageVisibility(bool visible);
    void setInterlockIndicator(Indicator::Color color, bool blink = false);
    void setInterlockResetButtonVisible(bool visible);
    void setStatusIndicator(Indicator::Color color, bool blink = false);
    void setResetButtonVisible(bool visible);
    void setStatusText(QString text);
    void setSerialNumber(QString strSerial);
    void setFirmwareVersion(QString strVersion);
    // Shows or hides the system-info panel and syncs the checkbox without echoing
    // systemInfoViewChanged.
    void setSystemInfoView(bool view);

    // Settings pages.
    void setTemperaturePump(double temperature);
    void setTemperatureCage(double temperature);
    void setTemperatureCrystal(double temperature);
    void setTemperatureBottomHeater(double temperature);
    void setTemperatureHeatsink(double temperature);
    void setTemperatureSeed(double temperature);
    // 0 selects "AOM open at 0V", 1 selects "AOM closed at 0V"; any other index leaves the radio
    // buttons as they are.
    void setDigitalGate(int index);
    void setDigitalGateVisible(bool visible);
    void setEthernetIPAssignment(UlvaneXPView::DHCPState state);
    void setEthernetHostname(QString hostname);
    // Each array is read by index: four bytes for the IP variants, six for the MAC address; the
    // caller must supply at least that many.
    void setEthernetSystemIp(uchar* values);
    void setEthernetSubnetIp(uchar* values);
    void setEthernetGatewayIp(uchar* values);
    void setEthernetSystemPort(ushort value);
    void setEthernetMacAddress(uchar* values);
    void setEthernetSettingsReadOnly(bool readOnly);
    void setDate(uchar day, uchar month, uchar year);
    void setTime(uchar hour, uchar min, uchar sec);
    void setWatchdog(int index);
    void setWatchdogTimeout(int timeout);

    // Connected to the view's own widgets.
    void newOperationMode(int index);
    void newPowerValue(double value);
    void newRepRateSliderValue(double value);
    void newLinearStageValue(double value);
    // Maps the clicked radio button to gate index 0 or 1, using the same numbering as
    // setDigitalGate.
    void newDigitalGateSelected(QAbstractButton* button);
    // The bool parameter only lets the slot connect to QPushButton::clicked; its value is ignored.
    void switchToCLIRequest(bool checked = false);
    void newIPAssignmentType(int index);
    void newHostnameValue(QString text);
    void newSystemIpValue(QString text);
    void newSubnetIpValue(QString text);
    void newGatewayIpValue(QString text);
    void newSystemPortValue(double value);

private:
    void createStatusPanel();
    QWidget* createControlPage();
    QWidget* createViewPage();
    QWidget* createTemperaturePage();
    QWidget* createSystemSettingsPage();
    void createEthernetAndClockPages();
    void updatePowerSlider();
    // Rewrites the gate text in the status column from whichever radio button is checked.
    void updateDigitalGateLabels();
    void showRateOfScale(int scaleIndex);

    // Control page.
    ComboBox* m_operatingMode = nullptr;
    QLabel* m_measuredPower = nullptr;
    ComboSlider* m_powerSlider = nullptr;
    ComboSliderUnit* m_powerUnit = nullptr;
    double m_powerSetpoint = 0;
    double m_powerMin = 0;
    double m_powerMax = 100;
    QWidget* m_rateHeading = nullptr;
    QLabel* m_outputRate = nullptr;
    QWidget* m_outputRateRow = nullptr;
    ComboSlider* m_rateSlider = nullptr;
    ComboSliderUnit* m_rateUnit = nullptr;
    ComboSliderUnit* m_dividerUnit = nullptr;
    double m_repRate = 0;
    double m_divider = 0;
    ComboSlider* m_divisionSlider = nullptr;
    ComboSliderUnit* m_divisionUnit = nullptr;
    QWidget* m_stageHeading = nullptr;
    QLabel* m_stageReading = nullptr;
    QWidget* m_stageReadingRow = nullptr;
    ComboSlider* m_stageSlider = nullptr;
    ComboSliderUnit* m_stageUnit = nullptr;

    // Status column.
    Button* m_interlockReset = nullptr;
    Indicator* m_interlockLamp = nullptr;
    Indicator* m_statusLamp = nullptr;
    QLabel* m_statusText = nullptr;
    Button* m_statusReset = nullptr;
    QWidget* m_systemInfo = nullptr;
    QLabel* m_serialNumber = nullptr;
    QLabel* m_firmwareVersion = nullptr;
    QLabel* m_gateLead = nullptr;
    QLabel* m_gateCaption1 = nullptr;
    QLabel* m_gateAom1 = nullptr;
    QLabel* m_gateAom2 = nullptr;
    QLabel* m_gateCaption2 = nullptr;
    QWidget* m_gateDisplay = nullptr;

    // Settings pages.
    QCheckBox* m_systemInfoBox = nullptr;
    // Temperature readouts, indexed 0 to 5 in the order pump, cage, crystal, bottom heater, heat
    // sink, seed; each setTemperature* slot writes one fixed index.
    QLabel* m_temperatures[6] = {};
    QRadioButton* m_gateOpenAt0V = nullptr;
    QRadioButton* m_gateClosedAt0V = nullptr;
    // Exclusive group, so at most one of the two gate radio buttons is checked.
    QButtonGroup* m_gateGroup = nullptr;
    // Container for the gate radios; hidden together with m_gateDisplay by setDigitalGateVisible.
    QWidget* m_gateSettings = nullptr;
    Button* m_cliButton = nullptr;
    LaserEthernetPage* m_ethernetPage = nullptr;
    LaserClockPage* m_clockPage = nullptr;
};
