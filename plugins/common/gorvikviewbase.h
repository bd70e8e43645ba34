#pragma once

#include "indicator.h"
#include "talvexbaseview.h"

#include <QList>
#include <QString>
#include <QStringList>

class Button;
class ComboSlider;
class ComboSliderUnit;
class LaserEthernetPage;
class QGridLayout;
class QVBoxLayout;

// The control view that the Gorvik and G3 lasers share: a status column (interlock and status
// lamps with their RESET buttons, status text, powerlock and system information), the "Control"
// page (operating mode, power, repetition rate or divider on one slider, NIM trigger delay) and
// the settings pages "Ethernet", "External Feedback", "Watchdog", "Clock" and "View". A product
// view adds its own rows through the layouts below and its own View-page check boxes.
//
// No device logic: slots show what the extension sends, signals report the user's actions.
class GorvikViewBase : public TalvexBaseView
{
    Q_OBJECT

public:
    // How the laser's network module gets its address; the values are the combo indexes.
    enum DHCPState { Static = 0, DHCP = 1 };
    Q_ENUM(DHCPState)

    // The tiny header, and the product's check boxes after "External powerlock" and
    // "System info" on the View page.
    GorvikViewBase(const QString& tinyHeader, const QStringList& extraViewBoxes, QWidget* parent = nullptr);
    ~GorvikViewBase() override;

    ComboSlider* powerSlider() const { return m_powerSlider; }
    ComboSlider* repRateSlider() const { return m_repRateSlider; }
    ComboSlider* nimDelaySlider() const { return m_nimSlider; }
    ComboSlider* powerlockIntervalSlider() const { return m_intervalSlider; }
    LaserEthernetPage* ethernetPage() const { return m_ethernetPage; }

signals:
    void operatingModeChanged(int index);
    void powerChanged(double value);
    void repRateChanged(double value);
    void repRateDividerChanged(double value);
    void nimDelayChanged(double value);
    void interlockResetClicked();
    void externPowerLockIntervalChanged(double interval);
    void powerlockViewChanged(bool view);
    void systemInfoViewChanged(bool view);
    void resetClicked();
    void ethernetSystemIPAssignmentChanged(GorvikViewBase::DHCPState state);
    void ethernetSystemHostnameChanged(QString hostname);
    void ethernetSystemIpChanged(uchar val1, uchar val2, uchar val3, uchar val4);
    void ethernetSystemPortChanged(ushort value);
    void ethernetSubnetIpChanged(uchar val1, uchar val2, uchar val3, uchar val4);
    void ethernetGatewayIpChanged(uchar val1, uchar val2, uchar val3, uchar val4);

public slots:
    void setAddress(int address);
    void setInterlockIndicator(Indicator::Color color, bool blink = false);
    void setStatusIndicator(Indicator::Color color, bool blink = false);
    void setPowerlockIndicator(Indicator::Color color, bool blink = false);
    void setInterlockResetButtonVisible(bool visible);
    void setResetButtonVisible(bool visible);
    void setStatusText(QString text);
    void setPowerlockFeedback(double value);
    void setSerialNumber(QString text);
    void setFirmwareVersion(QString text);
    void setPowerlockInterval(double interval);
    void setNimDelay(double value);
    void setNimDelayRange(double min, double max);
    void setNimDelaySteps(QList<double> list);

    void setPower(double value);
    void setPowerRange(double min, double max);
    void setOperatingMode(int index);
    void setAllowExtFeedback(bool allow);
    void setRepRate(double value);
    void setRepRateRange(double min, double max);
    void setRepRateSteps(QList<double> list);
    void setRepRateDivider(double value);
    void setRepRateDividerRange(double min, double max);
    void setRepRateDividerSteps(QList<double> list);
    void setRepRateSliderVisibility(bool visible);
    void setRepetitionRateVisibility(bool visible);
    void setPowerlockView(bool view);
    void setSystemInfoView(bool view);

    void setEthernetIPAssignment(GorvikViewBase::DHCPState state);
    void setEthernetHostname(QString hostname);
    void setEthernetSystemIp(uchar val1, uchar val2, uchar val3, uchar val4);
    void setEthernetSystemPort(ushort value);
    void setEthernetSubnetIp(uchar val1, uchar val2, uchar val3, uchar val4);
    void setEthernetGatewayIp(uchar val1, uchar val2, uchar val3, uchar val4);
    void setEthernetMacAddress(uchar val1, uchar val2, uchar val3, uchar val4, uchar val5, uchar val6);
    void setEthernetSettingsReadOnly(bool readOnly);

    void newOperationMode(int index);
    void newPowerSliderValue(double value);
    void newRepRateSliderValue(double value);
    void updateRepRateSlider(int scaleIndex);
    void refreshPowerlockVisibility();
    void newIPAssignmentType(int index);
    void showResetPopup();

protected:
    // The status column's interlock grid (rows 0-2 taken) and the column itself, below the
    // system information (a product appends its panels there).
    QGridLayout* statusGrid() const { return m_statusGrid; }
    QVBoxLayout* statusColumn() const { return m_statusColumn; }
    // The "Control" page's column; the power slider's position in it.
    QVBoxLayout* controlColumn() const { return m_controlColumn; }
    int powerSliderPosition() const;
    // The product's View-page check boxes, in the order given.
    QList<QCheckBox*> productViewBoxes() const { return m_productBoxes; }

private:
    void createStatusPanel();
    QWidget* createControlPage();
    QWidget* createFeedbackPage();
    static Button* resetButton(const char* name);

    QGridLayout* m_statusGrid = nullptr;
    QVBoxLayout* m_statusColumn = nullptr;
    QVBoxLayout* m_controlColumn = nullptr;
    Indicator* m_interlockIndicator = nullptr;
    Indicator* m_statusIndicator = nullptr;
    Indicator* m_powerlockIndicator = nullptr;
    Button* m_interlockReset = nullptr;
    Button* m_statusReset = nullptr;
    QLabel* m_statusText = nullptr;
    QWidget* m_powerlockPanel = nullptr;
    QLabel* m_feedback = nullptr;
    QWidget* m_systemInfoPanel = nullptr;
    QLabel* m_serialNumber = nullptr;
    QLabel* m_firmwareVersion = nullptr;

    ComboBox* m_modeChooser = nullptr;
    ComboSlider* m_powerSlider = nullptr;
    QLabel* m_repRateCaption = nullptr;
    ComboSlider* m_repRateSlider = nullptr;
    ComboSliderUnit* m_repRateUnit = nullptr;
    ComboSliderUnit* m_dividerUnit = nullptr;
    ComboSlider* m_nimSlider = nullptr;
    ComboSliderUnit* m_nimUnit = nullptr;
    ComboSlider* m_intervalSlider = nullptr;
    LaserEthernetPage* m_ethernetPage = nullptr;
    QCheckBox* m_powerlockBox = nullptr;
    QCheckBox* m_systemInfoBox = nullptr;
    QList<QCheckBox*> m_productBoxes;

    int m_operatingMode = 0;
    bool m_extFeedbackAllowed = false;
    double m_powerMin = 0;
    double m_powerMax = 0;
    double m_repRate = 0;
    double m_repRateDivider = 0;
    double m_power = 0;
};

Q_DECLARE_METATYPE(GorvikViewBase::DHCPState)
