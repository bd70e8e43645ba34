#pragma once

#include "laserstatusextbase.h"
#include "indicator.h"
#include "kvtypes.h"
#include "talvexstatustexts.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>

class DeviceData;
class DeviceHandlerData;
class KVDevice;
class KVRegister;
struct OmbralEdition;

// Device logic of the Main-Booster module (module type 0x78, system type 1): a booster stage
// run in one of four operating modes with a power or current level, a NIM trigger delay, a
// watchdog, a clock, an interlock and a user text. It polls the module's registers, turns them
// into signals for its view OmbralView and the view's actions into queued register writes. Once
// the module is in normal mode its main loop builds the view and runs the start-up reads
// (module map, power and current ranges, mode capabilities); the module map moves the items of
// the modules behind the booster under its own item.
//
// The Ethernet values have read and write slots but no registers: their ids are not settled,
// so nothing is read or written and the view keeps its Ethernet page hidden.
class OmbralExt : public LaserStatusExtBase
{
    Q_OBJECT

public:
    OmbralExt(MarvoMainWindow* mainWindow, MainControlPanel* controlPanel, KVHandler* handler,
              KVController* controller, DeviceHandler* deviceHandler, DHDataItem* item, QObject* parent);
    // The Main-Booster of the given edition (a constant that outlives the extension).
    OmbralExt(const OmbralEdition& edition, MarvoMainWindow* mainWindow, MainControlPanel* controlPanel,
              KVHandler* handler, KVController* controller, DeviceHandler* deviceHandler, DHDataItem* item,
              QObject* parent);
    ~OmbralExt() override;

    // The descriptor "Talvex Main-Booster Extension" and its identifier (the settings group).
    static DHExtensionId buildExtensionId();
    static QString extensionIdentifier();

    DHExtensionId extGetExtensionId() override;
    QWidget* extRemoteControl() override;

    // Start-up reads; each returns false (with a message) when the read failed.
    bool readReg79();
    bool readReg51();
    bool readReg50();
    bool readReg3C();

    void createView();
    void readSettings();
    void writeSettings();

    // The operating mode of a view index as written to the setup bits, and back; one mapping
    // both ways, so a picked mode survives its read-back. -1: no index for that value.
    static quint16 modeValueOf(int index);
    static int modeIndexOf(quint16 setupBits);

    bool emissionState() const { return m_emission != 0; }
    bool systemInfoView() const { return m_viewSystemInfo; }

signals:
    void setEmission(bool on);
    void setAddress(int address);
    void setEthernetSettingsVisible(bool visible);
    void setStatusIndicator(Indicator::Color color, bool blink);
    void setUserAreaText(QString text);
    void setDate(uchar day, uchar month, uchar year);
    void setTime(uchar hour, uchar min, uchar sec);
    void viewSystemInfo(bool view);
    void setPower(double value);
    void setCurrent(double value);
    void setPowerMonitor(double value);
    void setPumpTemperature(double value);
    void setOperatingMode(int index);
    void setCurrentOperatingModeVisibility(bool visible);
    void setPowerOperatingModeVisibility(bool visible);
    void setExtFeedbackHWOperatingModeVisibility(bool visible);
    void setExtFeedbackFWOperatingModeVisibility(bool visible);
    void setPowerRange(double min, double max);
    void setCurrentRange(double min, double max);
    void setNimDelay(double value);
    void setEthernetSystemPort(ushort value);
    void setEthernetSystemIp(uchar* values);
    void setEthernetComputerPort(ushort value);
    void setEthernetComputerIp(uchar* values);
    void setEthernetMacAddress(uchar* values);
    void setEthernetSettingsReadOnly(bool readOnly);
    void setResetButtonVisible(bool visible);

public slots:
    void extMainLoop() override;

    void onDeviceErrorCodeChanged(KVDevice* device, quint16 errorCode) override;
    // The safe-mode check; nothing is connected to it (which device should drive it is open).
    void onBoosterErrorCodeChanged(KVDevice* device, quint16 errorCode);

    void onRegEmissionRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                           quint32 readIndex, bool requested);
    void onRegUserTextRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                           quint32 readIndex, bool requested);
    void onRegClockRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                        quint32 readIndex, bool requested);
    void onRegPowerLevelRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                             quint32 readIndex, bool requested);
    void onRegCurrentLevelRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                               QByteArray readData, quint32 readIndex, bool requested);
    void onRegOutputPowerRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                              quint32 readIndex, bool requested);
    void onRegSetupBitsRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                            quint32 readIndex, bool requested);
    void onRegNimDelayRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                           quint32 readIndex, bool requested);
    void onRegPumpTempRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                           quint32 readIndex, bool requested);
    // Ethernet values (no registers, so never reached from the bus).
    void onRegSystemIpRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                           quint32 readIndex, bool requested);
    void onRegSystemPortRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                             quint32 readIndex, bool requested);
    void onRegComputerIpRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                             quint32 readIndex, bool requested);
    void onRegComputerPortRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                               QByteArray readData, quint32 readIndex, bool requested);
    void onRegMacAddressRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                             quint32 readIndex, bool requested);

    // View actions.
    void emissionChanged(bool on);
    void interlockResetClicked();
    void userAreaChanged(QString text);
    void watchdogChanged(int index);
    void watchdogTimeoutChanged(int value);
    void systemInfoViewChanged(bool view);
    void clockButtonClicked();
    void powerChanged(double value);
    void currentChanged(double value);
    void operatingModeChanged(int index);
    void nimDelayChanged(double value);
    void ethernetSystemPortChanged(ushort value);
    void ethernetSystemIpChanged(uchar val1, uchar val2, uchar val3, uchar val4);
    void ethernetRemotePortChanged(ushort value);
    void ethernetRemoteIpChanged(uchar val1, uchar val2, uchar val3, uchar val4);
    void resetClicked();

private:
    enum Reg { RegEmission, RegInterlock, RegWatchdog, RegUserText, RegClock, RegPowerLevel, RegCurrentLevel,
               RegOutputPower, RegSetupBits, RegNimDelay, RegPumpTemp, RegCount };
    // The Ethernet registers; never created.
    enum EthReg { EthSystemIp, EthSystemPort, EthComputerIp, EthComputerPort, EthMac, EthRegCount };

    bool readRange(quint8 id, double* min, double* max);

    const OmbralEdition& m_edition;
    DeviceHandlerData* m_handlerData = nullptr;
    QString m_userText;
    bool m_viewSystemInfo = false;
    quint8 m_emission = 0;

    uchar m_systemIp[4] = {0, 0, 0, 0};
    ushort m_systemPort = 0;
    uchar m_computerIp[4] = {0, 0, 0, 0};
    ushort m_computerPort = 0;
    uchar m_mac[6] = {0, 0, 0, 0, 0, 0};

    QPointer<KVRegister> m_regs[RegCount];
    QPointer<KVRegister> m_ethRegs[EthRegCount];
};
