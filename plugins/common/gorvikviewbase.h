#pragma once

#include "indicator.h"
#include "laserpanelviewbase.h"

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
class GorvikViewBase : public LaserPanelViewBase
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
    ComboSlider* powerlockIntervalSlider() const { return m_intervalSlider; }
    LaserEthernetPage* ethernetPage() const { return m_ethernetPage; }

signals:
    void operatingModeChanged(int index);
    void powerChanged(double value);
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
    void setResetButtonVisible(bool visible);
    void setPowerlockFeedback(double value);
    void setPowerlockInterval(double interval);

    void setPower(double value);
    void setPowerRange(double min, double max);
    void setOperatingMode(int index);
    void setAllowExtFeedback(bool allow);
    void setRepRateSteps(QList<double> list);
    void setRepRateDividerRange(double min, double max);
    void setRepRateSliderVisibility(bool visible);
    void setPowerlockView(bool view);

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
    void refreshPowerlockVisibility();
    void newIPAssignmentType(int index);
    // The Ethernet page's confirmed entries, each turned into the view's signal.
    void newHostnameValue(QString text);
    void newSystemIpValue(QString text);
    void newSystemPortValue(double value);
    void newSubnetIpValue(QString text);
    void newGatewayIpValue(QString text);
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
    Button* m_statusReset = nullptr;
    QWidget* m_powerlockPanel = nullptr;
    QLabel* m_feedback = nullptr;

    ComboBox* m_modeChooser = nullptr;
    ComboSlider* m_powerSlider = nullptr;
    ComboSlider* m_intervalSlider = nullptr;
    LaserEthernetPage* m_ethernetPage = nullptr;
    QCheckBox* m_powerlockBox = nullptr;
    QList<QCheckBox*> m_productBoxes;

    int m_operatingMode = 0;
    bool m_extFeedbackAllowed = false;
    double m_powerMin = 0;
    double m_powerMax = 0;
    double m_power = 0;
};

Q_DECLARE_METATYPE(GorvikViewBase::DHCPState)
