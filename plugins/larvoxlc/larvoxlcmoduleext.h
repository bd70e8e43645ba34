/*
 * Declares the device-side extension for the line card. The base class drives extMainLoop and the
 * register read slots, results go to the view as signals, and user edits arrive through the public
 * slots. Every register read slot takes the same arguments: register, status, data type, raw
 * bytes, read index and whether the read was requested. Registers sit in one array indexed by Reg,
 * each set-point's value and range is cached in a SetPoint, and writes to the card go through
 * write().
 */
#pragma once

#include "larvoxmoduleextbase.h"
#include "dhindicator.h"
#include "larvoxextparts.h"
#include "talvexstatustexts.h"

#include <QByteArray>
#include <QPointer>
#include <QString>

class KVRegister;
class LarvoxLCModuleExtSynchronizer;
struct tParamset;

// Device logic of one Larvox amplifier line card (module type 0x35, system types 0 and 1):
// reads the four set-point parameter sets at start-up, keeps thirteen registers polled, writes
// the user's power (dBm or mW, each in its own register; the card converts), stage currents,
// mode, emission and user text, turns the LED byte into four lamps and the error code into the
// status text, and decides from the setup and configuration bits which controls are reachable.
class LarvoxLCModuleExt : public LarvoxModuleExtBase
{
    Q_OBJECT

public:
    LarvoxLCModuleExt(MarvoMainWindow* mainWindow, MainControlPanel* controlPanel, KVHandler* handler,
                      KVController* controller, DeviceHandler* deviceHandler, DHDataItem* item, QObject* parent);
    ~LarvoxLCModuleExt() override;

    // Static, so the id can be had without an instance; extGetExtensionId only forwards to it, so
    // the two always agree.
    static DHExtensionId buildExtensionId();
    DHExtensionId extGetExtensionId() override { return buildExtensionId(); }
    QVariant extColumnData(int column, int role) override;

signals:
    void setCurrentSliderVisibleSt1(bool visible);
    void setInputPowerMw(double power);
    void setOutputPowerDbm(double power);
    void setOutputPowerMw(double power);
    void setPowerControlDbm(double power);
    void setPowerRangeDbm(double min, double max);
    void setPowerControlMw(double power);
    void setPowerRangeMw(double min, double max);
    void setCurrentControlmASt1(double current);
    void setCurrentRangemASt1(double min, double max);
    void setCurrentControlmA(double current);
    void setCurrentRangemA(double min, double max);
    void setInterlock(DHIndicator::Color color, bool blink);
    void setStatus(DHIndicator::Color color, bool blink);
    void setModuleTemperature(double value);

public slots:
    void extMainLoop() override;
    void powerDbmChanged(double value);
    void powerMwChanged(double value);
    void currentmAChangedSt1(double value);
    void currentmAChanged(double value);
    void powerCurrentModeChanged(int index);
    void userAreaChanged(QString text);
    void emissionChanged(bool on) override;

protected slots:
    void onDeviceFwVerChanged(KVDevice* device, quint16 firmwareVer, QString firmwareStr) override;

    void onRegLEDStatusRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                            quint32 readIndex, bool requested);
    void onRegModuleTemperatureRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                    QByteArray readData, quint32 readIndex, bool requested);
    void onRegPowerInputActmWRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                  QByteArray readData, quint32 readIndex, bool requested);
    void onRegPowerLevelActmWRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                  QByteArray readData, quint32 readIndex, bool requested);
    void onRegPowerLevelActdBmRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                   QByteArray readData, quint32 readIndex, bool requested);
    void onRegPowerLevelSetmWRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                  QByteArray readData, quint32 readIndex, bool requested);
    void onRegPowerLevelSetdBmRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                   QByteArray readData, quint32 readIndex, bool requested);
    void onRegCurrentLevelSetSt1mARead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                       QByteArray readData, quint32 readIndex, bool requested);
    void onRegCurrentLevelSetmARead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                    QByteArray readData, quint32 readIndex, bool requested);

private:
    // Indexes m_regs. RegCount must stay last, because it sizes the array and an entry placed
    // after it would fall outside.
    enum Reg {
        RegLed, RegEmission, RegSetup, RegConfig, RegTemperature, RegUserArea, RegInputMw, RegOutputMw,
        RegOutputDbm, RegSetMw, RegSetDbm, RegSetSt1, RegSetSt2, RegCount
    };
    // A set-point register's value and range as its parameter set gives them.
    struct SetPoint
    {
        // All three are plain ints that default to zero, so a set-point that has not been read yet
        // reports value 0 and range 0..0.
        int value = 0;
        int min = 0;
        int max = 0;
    };

    void createView();
    void controlBitsChanged() override;
    // Takes the parameter set id and an output SetPoint; the bool result tells the caller whether
    // *point was filled.
    bool readSetPoint(quint8 id, bool isSigned, SetPoint* point);
    // Takes a Reg slot rather than a register pointer, so callers name the register by its index
    // and always pass the value as a double.
    void write(Reg reg, double value);

    quint8 m_systemType = 0;
    quint16 m_firmwareNumber = 0;
    // Zero-initialised, so each entry stays null until its register is created; code that reaches
    // it earlier must check for null.
    KVRegister* m_regs[RegCount] = {};
    // One byte per lamp, four lamps in all.
    quint8 m_leds[4] = {};
    // Temperature and the dBm output are signed and the mW readings unsigned, so negative dBm
    // values fit while mW values cannot go below zero.
    qint16 m_temperature = 0;
    quint16 m_inputMw = 0;
    quint16 m_outputMw = 0;
    qint16 m_outputDbm = 0;
    SetPoint m_powerMw;
    SetPoint m_powerDbm;
    SetPoint m_currentSt1;
    SetPoint m_currentSt2;
    // QPointer becomes null on its own when the synchronizer is destroyed, so it can be tested
    // instead of being left dangling.
    QPointer<LarvoxLCModuleExtSynchronizer> m_synchronizer;
};
