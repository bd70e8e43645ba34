#pragma once

#include "deviceextensionbase.h"
#include "indicator.h"
#include "talvexstatustexts.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>

class KVRegister;

// Device logic of the Brannic triggered pulsed laser (module type 0x74, system type 0). It
// polls eleven registers (error code, emission, interlock, trigger mode and level, burst count,
// repetition rate, watchdog, user text, measured rate, power) and turns them into signals for
// its view BrannicG4View, and the view's actions into queued writes. Once the laser is in mode
// Normal it builds the view and reads, in one turn, its external-module list (0x79, whose
// modules it hangs under its own item), its maximum repetition rate (0x36) and its
// trigger-level limits (0x54); it is ready when all three have succeeded.
//
// Power and repetition rate are one quantity: the power is the rate in percent of the maximum
// rate. The register always holds the rate in Hz; the view offers percent and kHz.
class BRANNICExt : public DeviceExtensionBase
{
    Q_OBJECT

public:
    BRANNICExt(MarvoMainWindow* mainWindow, MainControlPanel* controlPanel, KVHandler* handler,
               KVController* controller, DeviceHandler* deviceHandler, DHDataItem* item, QObject* parent);
    ~BRANNICExt() override;

    static DHExtensionId buildExtensionId();
    DHExtensionId extGetExtensionId() override { return buildExtensionId(); }
    QWidget* extRemoteControl() override;

    // Register values of the trigger-mode choices "Internal trigger", "External trigger",
    // "Burst mode", "Gated trigger", "Gated trigger inverted"; -1 where a value has no choice.
    static int triggerModeValue(int index);
    static int triggerModeIndex(int value);

    quint32 maximumRepRate() const { return m_maxRepRate; }
    QList<quint8> externalModules() const { return m_externalModules; }

signals:
    void setEmission(bool on);
    void setInterlockIndicator(Indicator::Color color, bool blink = false);
    void setInterlockResetButtonVisible(bool visible);
    void setPulseOverrunIndicator(Indicator::Color color, bool blink = false);
    void setTriggerUpIndicator(Indicator::Color color, bool blink = false);
    void setTriggerDownIndicator(Indicator::Color color, bool blink = false);
    void setStatusIndicator(Indicator::Color color, bool blink = false);
    void setStatusText(QString text);
    void setUserAreaText(QString text);
    void setWatchdog(int index);
    void setWatchdogTimeout(int timeout);
    void setTriggerMode(int index);
    void setPower(double value);
    void setRepRate(double value);
    void setRepRateRange(double min, double max);
    void setTriggerLevel(double value);
    void setTriggerLevelRange(double min, double max);
    void setBurstCount(double value);
    void setPowerPercentage(double value);
    void setMeasuredRepRate(double value);

public slots:
    void extMainLoop() override;

    void onRegErrorCodeRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                            quint32 readIndex, bool requested);
    void onRegEmissionRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                           quint32 readIndex, bool requested);
    void onRegInterlockRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                            quint32 readIndex, bool requested);
    void onRegTriggerModeRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                              quint32 readIndex, bool requested);
    void onRegTriggerLevelRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                               QByteArray readData, quint32 readIndex, bool requested);
    void onRegBurstCountRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                             quint32 readIndex, bool requested);
    void onRegRepRateRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                          quint32 readIndex, bool requested);
    void onRegWatchdogRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                           quint32 readIndex, bool requested);
    void onRegUserTextRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                           quint32 readIndex, bool requested);
    void onRegMeasuredRepRateRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                  QByteArray readData, quint32 readIndex, bool requested);
    void onRegPowerRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                        quint32 readIndex, bool requested);

    // View actions.
    void emissionChanged(bool on);
    void interlockResetClicked();
    void userAreaChanged(QString text);
    void watchdogChanged(int index);
    void watchdogTimeoutChanged(int value);
    void triggerModeChanged(int index);
    void powerChanged(double value);
    void repRateChanged(double value);
    void powerRepRateScaleChanged(int index);
    void triggerLevelChanged(double value);
    void burstCountChanged(double value);
    void systemInfoViewChanged(bool view);

protected slots:
    void onDeviceStatusBitsChanged(KVDevice* device, quint32 statusBits) override;

private:
    enum Reg { RegErrorCode, RegEmission, RegInterlock, RegTriggerMode, RegTriggerLevel, RegBurstCount,
               RegRepRate, RegWatchdog, RegUserText, RegMeasuredRepRate, RegPower, RegCount };

    void readSettings();
    void writeSettings();
    void createView();

    // Start-up reads; each returns false (with a message) when the read failed.
    bool refreshExtModuleTypes();
    bool readRepRateMax();
    bool readTriggerLevelLimits();

    // The power in whole percent of the maximum rate for a rate in Hz; 0 while no maximum is
    // known.
    double powerOfRate(double rateHz) const;
    void writeRepRate(double rateHz);
    void emitStatus(const TalvexStatusTexts::Update& update, bool interlock);

    DeviceHandlerData* m_handlerData = nullptr;
    QPointer<KVRegister> m_regs[RegCount];
    TalvexStatusTexts m_status;
    QList<quint8> m_externalModules;
    quint32 m_maxRepRate = 0;
    bool m_emission = false;
    int m_repRatePowerScaleIndex = 0;
    bool m_viewSystemInfo = false;
};
