/*
 * Declares the amplifier's extension, which caches raw register values in integer fields and sends
 * them out through its signals as scaled readings, ranges and lamp colours for the panel. Each
 * register the extension creates sits in m_regs under its Reg index, and the fifteen-entry lamp
 * array is sized the same way by LampCount. The line card and booster are held in QPointer fields.
 * An Internal record bundles a pointer to one of those fields with its register, register id and
 * read-slot name. lineCardModule and boosterModule each build such a record, and connectInternal
 * and disconnectInternal each take one.
 */
#pragma once

#include "larvoxmoduleextbase.h"
#include "dhindicator.h"
#include "larvoxextparts.h"
#include "kvdevice.h"
#include "talvexstatustexts.h"

#include <QByteArray>
#include <QPointer>
#include <QString>

// These types are only used through pointers or as declared parameter types here, so forward
// declarations are enough.
class DeviceData;
class KVRegister;
class LarvoxAMPModuleExtSynchronizer;

// Device logic of the Larvox benchtop amplifier (module type 0x3A): takes over its internal line
// card (own address + 16) and booster (+ 32) as the module list 0x72 names them, reading the
// input power and pump current from them; reads the wavelength and set-point parameter sets at
// start-up, keeps its fifteen registers polled, writes the user's set points, mode, emission and
// user text, and turns status bits and error code into lamps and the status text.
class LarvoxAMPModuleExt : public LarvoxModuleExtBase
{
    Q_OBJECT

public:
    LarvoxAMPModuleExt(MarvoMainWindow* mainWindow, MainControlPanel* controlPanel, KVHandler* handler,
                       KVController* controller, DeviceHandler* deviceHandler, DHDataItem* item, QObject* parent);
    ~LarvoxAMPModuleExt() override;

    static DHExtensionId buildExtensionId();
    // Returns the same descriptor as the static builder, so the descriptor is also available
    // without an instance.
    DHExtensionId extGetExtensionId() override { return buildExtensionId(); }
    QVariant extColumnData(int column, int role) override;

    // Both accessors read a QPointer, so they return null once the device object has been
    // destroyed.
    KVDevice* internalLineCard() const { return m_lineCard; }
    KVDevice* internalBooster() const { return m_booster; }

signals:
    // Each reading or range goes out in the unit its name carries. The dBm, W and mA variants are
    // separate signals, and none of them converts between units.
    void setInputPowermW(double power);
    void setOutputPowerdBm(double power);
    void setOutputPowerW(double power);
    void setPowerControldBm(double power);
    void setPowerRangedBm(double min, double max);
    void setPowerControlW(double power);
    void setPowerRangeW(double min, double max);
    void setCurrentControlmA(double current);
    void setCurrentRangemA(double min, double max);
    // The lamp signals default to a steady lamp; blink must be passed explicitly.
    void setInterlockLed(DHIndicator::Color color, bool blink = false);
    void setInputPowerLed(DHIndicator::Color color, bool blink = false);
    void setInputWavelengthLed(DHIndicator::Color color, bool blink = false);
    void setStatusLed(DHIndicator::Color color, bool blink = false);
    void setWavelengthRange(QString text);
    // Each details signal fills one row of module, address, serial and firmware text.
    void setLarvoxAMPDetails(QString name, QString address, QString serial, QString firmware);
    void setLarvoxLCDetails(QString name, QString address, QString serial, QString firmware);
    void setLarvoxBoosterDetails(QString name, QString address, QString serial, QString firmware);
    void setSystemTemperature1(double value);
    void setSystemTemperature2(double value);
    void setSystemTemperature3(double value);
    void setSystemTemperature4(double value);
    void setPumpCurrent_mA(double current);

public slots:
    void extMainLoop() override;
    void outputPowerUnitChanged(int index);
    void powerdBmChanged(double value);
    void powerWChanged(double value);
    void powerUnitChanged(int index);
    void currentmAChanged(double value);
    void emissionChanged(bool on) override;
    void userAreaChanged(QString text);
    void powerCurrentModeChanged(int index);

protected slots:
    void onDeviceStatusBitsChanged(KVDevice* device, quint32 statusBits) override;
    void onDeviceModuleSerialChanged(KVDevice* device, QString serialStr) override;

    // Every read slot takes the same parameter list as a register-read notification, so any of
    // them can be wired by a signature string such as Internal::slot.
    void onRegSystemSerialRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                               quint32 readIndex, bool requested);
    void onRegSystemTemperature1Read(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                     QByteArray readData, quint32 readIndex, bool requested);
    void onRegSystemTemperature2Read(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                     QByteArray readData, quint32 readIndex, bool requested);
    void onRegSystemTemperature3Read(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                     QByteArray readData, quint32 readIndex, bool requested);
    void onRegSystemTemperature4Read(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                     QByteArray readData, quint32 readIndex, bool requested);
    void onRegPowerActual_WRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                QByteArray readData, quint32 readIndex, bool requested);
    void onRegPowerActual_dBmRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                  QByteArray readData, quint32 readIndex, bool requested);
    void onRegPowerSetpoint_WRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                  QByteArray readData, quint32 readIndex, bool requested);
    void onRegPowerSetpoint_dBmRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                    QByteArray readData, quint32 readIndex, bool requested);
    void onRegCurrentSetpoint_mARead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                     QByteArray readData, quint32 readIndex, bool requested);
    void onRegActualWavelengthRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                   QByteArray readData, quint32 readIndex, bool requested);
    void onRegLarvoxLCPowerActual_mWRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                         QByteArray readData, quint32 readIndex, bool requested);
    void onRegLarvoxBoosterCurrentActual_mARead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                                QByteArray readData, quint32 readIndex, bool requested);

private:
    // The enumerators index m_regs, so RegCount must stay last. The last two entries belong to
    // registers of the internal line card and booster rather than the amplifier itself.
    enum Reg {
        RegEmission, RegSetup, RegConfig, RegTemperature1, RegTemperature2, RegTemperature3, RegTemperature4,
        RegSerial, RegUserArea, RegOutputW, RegOutputDbm, RegSetW, RegSetDbm, RegSetCurrent, RegWavelength,
        RegLineCardInput, RegBoosterCurrent, RegCount
    };
    // LampCount sizes m_lamps, so it must stay last.
    enum Lamp { LampModule, LampEmission, LampInterlock, LampStatus, LampInputPower, LampInputWavelength, LampCount };

    // An internal module: its device, the register read from it and the slot that reads it.
    struct Internal
    {
        // Points at m_lineCard or m_booster itself, so assigning through it updates that member.
        QPointer<KVDevice>* device;
        Reg reg;
        quint8 registerId;
        // Slot signature string used to connect the register's reads to this object.
        const char* slot;
        const char* debugName;
    };

    void createView();
    void controlBitsChanged() override;
    bool findInternalModules();
    // Decodes a parameter set by id into *min and *max; isSigned chooses whether the raw 16-bit
    // values are read as signed.
    bool readParamset(quint8 id, bool isSigned, int* min, int* max);
    void connectInternal(const Internal& module, DeviceData* item);
    void disconnectInternal(const Internal& module);
    Internal lineCardModule();
    Internal boosterModule();
    QString moduleName() const;
    // index selects one of the four entries in m_temperatures and the matching temperature signal.
    void temperatureRead(int index, RegGetStatusTypes status, const QByteArray& readData);
    // isSigned selects signed or unsigned 16-bit encoding for the value written to reg.
    void write(Reg reg, double value, bool isSigned);

    QPointer<KVDevice> m_lineCard;
    QPointer<KVDevice> m_booster;
    // All three entries start at zero before the module list is read.
    quint16 m_moduleList[3] = {};
    // Entries stay null until a register is created for that slot.
    KVRegister* m_regs[RegCount] = {};
    quint8 m_lamps[LampCount] = {};
    // Wavelength limits as read from the parameter set; both stay 0 until the read succeeds.
    int m_wavelengthMin = 0;
    int m_wavelengthMax = 0;
    quint16 m_wavelength = 0;
    // Raw signed readings kept as the register delivers them; the signals carry the scaled values.
    qint16 m_temperatures[4] = {};
    quint16 m_inputPower = 0;
    quint16 m_outputW = 0;
    // The dBm values are signed, while the W and current readings above them are unsigned.
    qint16 m_outputDbm = 0;
    quint16 m_pumpCurrent = 0;
    quint16 m_setW = 0;
    qint16 m_setDbm = 0;
    qint16 m_setCurrent = 0;
    // QPointer, so it reads null once the synchronizer object is gone.
    QPointer<LarvoxAMPModuleExtSynchronizer> m_synchronizer;
};
