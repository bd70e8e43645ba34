#pragma once

#include "laserstatusextbase.h"
#include "indicator.h"
#include "kvdevice.h"
#include "kvtypes.h"
#include "talvexstatustexts.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>

class DeviceHandlerData;
class KVRegister;

// Device logic of the Nembril laser mainboard (module type 0x60) in its three models (system
// type 0 Nembril, 1 Gorvik, 2 Gorvik 20W), with a front panel (0x61), a booster (0x65 or 0x6A)
// and optionally a pulse picker (0x64) on one bus. It polls the mainboard's registers, turns
// them into signals for its view NembrilView and the view's actions into queued writes. Once
// the board is in normal mode its main loop builds the view and runs seven start-up steps
// (module list and booster, booster limits, front-panel rate facts, booster capabilities); the
// booster's live limit register then tells when it falls into safe mode.
class NembrilExt : public LaserStatusExtBase
{
    Q_OBJECT

public:
    NembrilExt(MarvoMainWindow* mainWindow, MainControlPanel* controlPanel, KVHandler* handler,
               KVController* controller, DeviceHandler* deviceHandler, DHDataItem* item, QObject* parent);
    ~NembrilExt() override;

    // "Vantor NEMBRIL Extension" for module type 0x60, system types 0, 1 and 2.
    static DHExtensionId buildExtensionId();

    DHExtensionId extGetExtensionId() override;
    QWidget* extRemoteControl() override;

    // The model: 0 Nembril (also any unknown system type), 1 Gorvik, 2 Gorvik 20W.
    int model() const { return m_model; }
    static QString defaultUserText(int model);

    // Start-up steps, in their order; each returns false to end the turn.
    bool readReg71();
    bool readBoosterPowerLimits();
    bool readBoosterCurrentLimits();
    bool readFrontpanelReg3A();
    bool readFrontpanelRegB1();
    bool readFrontpanelReg38();
    bool readBoosterCapabilities();

    QByteArray moduleMap() const { return m_moduleMap; }
    KVDevice* boosterDevice() const { return m_booster.data(); }

signals:
    void setEmission(bool on);
    void setAddress(int address);
    void setRepRateSliderVisibility(bool visible);
    void setRepetitionRateVisibility(bool visible);
    void setStatusIndicator(Indicator::Color color, bool blink);
    void setUserAreaText(QString text);
    void setDate(quint8 day, quint8 month, quint8 year);
    void setTime(quint8 hour, quint8 min, quint8 sec);
    void viewSystemInfo(bool view);
    void setPower(double value);
    void setCurrent(double value);
    void setOperatingMode(int index);
    void setPowerOperatingModeVisibility(bool visible);
    void setCurrentOperatingModeVisibility(bool visible);
    void setModulationOperatingModeVisibility(bool visible);
    void setPowerLockOperatingModeVisibility(bool visible);
    void setPowerRange(double min, double max);
    void setCurrentRange(double min, double max);
    void setRepRate(double value);
    void setRepRateDivider(double value);
    void setRepRateRange(double min, double max);
    void setRepRateDividerSteps(QList<double> list);
    void setRepRateSteps(QList<double> list);
    void setNimDelay(double value);
    void setResetButtonVisible(bool visible);

public slots:
    void extMainLoop() override;
    void onDeviceErrorCodeChanged(KVDevice* device, quint16 errorCode) override;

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
    void onRegSetupBitsRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                            quint32 readIndex, bool requested);
    void onRegRepRateDividerRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                 QByteArray readData, quint32 readIndex, bool requested);
    void onRegNimDelayRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                           quint32 readIndex, bool requested);
    // The booster's live limit register (safe-mode watch).
    void onRegBoosterLimitRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                               QByteArray readData, quint32 readIndex, bool requested);

    // Emission panel and view actions.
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
    void repRateChanged(double value);
    void repRateDividerChanged(double value);
    void nimDelayChanged(double value);
    void resetClicked();

private:
    enum Reg { RegEmission, RegInterlock, RegWatchdog, RegUserText, RegClock, RegPowerLevel, RegCurrentLevel,
               RegSetupBits, RegRepRateDivider, RegNimDelay, RegCount };

    void createView();
    void readSettings();
    void writeSettings();
    // The booster's registers differ by its module type: the 0x6A booster's, or the other's.
    bool marvoBooster() const;
    quint8 boosterLiveRegister() const { return marvoBooster() ? 0xB7 : 0x56; }
    // A booster step's read; no booster device fails the step ("Unable to detect Booster
    // module") without addressing anything.
    bool boosterRead(quint8 id, QByteArray* data);
    int frontPanelAddress() const;
    bool frontPanelRead(quint8 id, const QString& prefix, bool needBytes, QByteArray* data);

    DeviceHandlerData* m_handlerData = nullptr;
    QPointer<KVDevice> m_booster;
    int m_model = 0;
    QString m_userText;
    bool m_viewSystemInfo = false;
    quint8 m_emission = 0;
    QByteArray m_moduleMap;
    double m_baseRepRate = 0;
    double m_maxDivider = 0;
    QPointer<KVRegister> m_regs[RegCount];
};
