/*
 * Declares an abstract harmonics module base with two concrete modules. The base holds the
 * register handles, the last decoded status values and the oven limits, and it declares every
 * signal the view listens to and every slot the view drives. Subclasses supply moduleType and may
 * override status derivation, error texts, register creation and crystal-spot writing; most
 * decoded state sits in public fields.
 */
#pragma once

#include "indicator.h"
#include "kvtypes.h"
#include "talvexvu50types.h"

#include <QObject>
#include <QPointer>

#include "kvregister.h"

class KVController;
class KVDevice;
class KVHandler;
class KVRegister;

// The logic of a harmonics module on the VU-50 bus (second or third harmonic). Not an extension
// of its own: the VU-50 extension owns it, relays its signals to the view and its view requests
// to it. It owns no registers; the registers it creates stay with the module's device.
class TalvexVU50HarmonicsExt : public QObject
{
    Q_OBJECT

public:
    TalvexVU50HarmonicsExt(KVController* controller, KVHandler* handler, quint8 address);
    ~TalvexVU50HarmonicsExt() override;

    // The module type code; the SHG class returns 0x90 and the THG class returns 0x93.
    virtual quint8 moduleType() const = 0;
    // The base version always returns true; see the definition for how it behaves when the same
    // device is attached again.
    virtual bool attachDevice(quint8 address);
    virtual void updateStatus();
    virtual bool readOvenTemperatureLimits();
    virtual QString errorText(quint16 code) const;
    virtual void createRegisters();
    // Cuts this object's connections to every register made through createRegister and forgets
    // those registers.
    virtual void disconnectRegisters();
    virtual void writeCrystalSpot(quint8 spot);

    // Reads the limits of a single oven, which must be 1 or 2; any other number returns false and
    // changes nothing.
    bool readOvenTemperatureLimits(int ovenNo);
    // Why the last oven-limit read failed, as one line for the message list; empty after a
    // successful read.
    QString ovenLimitsError() const { return m_ovenLimitsError; }
    KVDevice* device() const { return m_device.data(); }

    // The device's status bits: bit 1 and bit 2 mean oven ready, bit 8 means a humidity fault and
    // bit 13 means the crystal is moving.
    quint32 deviceStatusBits = 0;
    // The last 32-bit word read from register 0x33; its bits give the oven count, the supported
    // wavelengths and, for THG, the shutter type.
    quint32 statusWord = 0;
    // Updated only when the module reports one or two ovens; in any other case it keeps its last
    // value.
    bool ovenReady = false;
    // The last wavelength read from the module; the output-power reader uses it to gate its
    // replies.
    HarmonicsWavelength wavelength = HarmonicsWavelengthUnknown;
    // The module's bus address as passed to the constructor; it is used in error texts.
    quint8 address = 0;

signals:
    void signalSetWavelength(HarmonicsWavelength wavelength);
    // "off" is always sent as false by the base updateStatus.
    void signalSetWavelengthsSupported(bool off, bool ir, bool green, bool uv, bool duv);
    void signalSetOutputPower(double value);
    void signalSetHumidityMonitor(int humidity);
    void signalSetHumidityStatusIndicator(Indicator::Color color, bool blink);
    void signalSetOvenCount(int count);
    void signalSetOvenStatusIndicator(Indicator::Color color, bool blink);
    void signalSetOvenMode(bool enabled);
    void signalSetOvenTempActual(int ovenNo, double value);
    void signalSetOvenTempSetpoint(int ovenNo, double value);
    void signalSetOvenTempSetpointRange(int ovenNo, double min, double max);
    void signalSetCrystalPositionVisibilityAndRange(bool visible, int min, int max);
    void signalSetCrystalInformation(uchar currentCrystalSpot, qulonglong currentCrystalRuntime,
                                     qulonglong maxCrystalRuntime, CrystalSpotRuntimes crystalSpotRuntimes);
    void signalSetCrystalMovingStatus(bool moving);
    void signalSetShutterType(HarmonicsShutterType type);
    void signalSetShutterPosition(HarmonicsShutterPosition position);

public slots:
    void slotWavelengthChanged(HarmonicsWavelength wavelength);
    void slotOvenModeChanged(bool enabled);
    void slotOvenTempSetpointChanged(int ovenNo, double value);
    void slotNewCrystalSpotSelected(double spot);

    // Stores the new bits and re-derives all indicators through updateStatus.
    void onDeviceStatusBitsChanged(KVDevice* device, quint32 bits);
    void onRegStatusRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data, uint index, bool requested);
    void onRegWavelengthRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data, uint index, bool requested);
    void onRegOutputPowerRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data, uint index, bool requested);
    void onRegHumidityRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data, uint index, bool requested);
    void onRegOvenModeRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data, uint index, bool requested);
    void onRegOven1TempActualRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data, uint index, bool requested);
    void onRegOven1TempSetpointRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data, uint index, bool requested);
    void onRegOven2TempActualRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data, uint index, bool requested);
    void onRegOven2TempSetpointRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data, uint index, bool requested);
    void onRegShutterPositionRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data, uint index, bool requested);

protected:
    using ReadSlot = void (TalvexVU50HarmonicsExt::*)(KVRegister*, RegGetStatusTypes, RegDataTypes, QByteArray, uint, bool);
    KVRegister* createRegister(quint8 id, PriorityTypes priority, ReadSlot slot);
    static bool usable(RegGetStatusTypes status, const QByteArray& data);
    void queue(KVRegister* reg, const QByteArray& bytes);

    QPointer<KVDevice> m_device;
    QPointer<KVController> m_controller;
    QPointer<KVHandler> m_handler;
    // Guarded pointers, so a register deleted elsewhere shows up as null rather than as a dangling
    // pointer.
    QList<QPointer<KVRegister>> m_created;

    // Set-point limits of ovens 1 and 2 in °C, once read.
    struct OvenLimits
    {
        bool known = false;
        double minimum = 0;
        double maximum = 0;
    };
    // Index 0 holds oven 1 and index 1 holds oven 2.
    OvenLimits m_ovenLimits[2];
    // Set only by the single-oven read: an empty string after a success, or a cause after a
    // failure.
    QString m_ovenLimitsError;

    // One handle for each polled register; a handle stays null if its register could not be
    // created.
    QPointer<KVRegister> regStatus;
    QPointer<KVRegister> regWavelength;
    QPointer<KVRegister> regOutputPower;
    QPointer<KVRegister> regHumidity;
    QPointer<KVRegister> regOvenMode;
    QPointer<KVRegister> regOven1Actual;
    QPointer<KVRegister> regOven1Setpoint;
    QPointer<KVRegister> regOven2Actual;
    QPointer<KVRegister> regOven2Setpoint;
    QPointer<KVRegister> regShutterPosition;
};

// Second-harmonic module (0x90).
class TalvexVU50HarmonicsSHGExt : public TalvexVU50HarmonicsExt
{
    Q_OBJECT

public:
    using TalvexVU50HarmonicsExt::TalvexVU50HarmonicsExt;

    quint8 moduleType() const override { return 0x90; }
    void updateStatus() override;
    QString errorText(quint16 code) const override;
};

// Third-harmonic module (0x93), with selectable crystal spots and their run times.
class TalvexVU50HarmonicsTHGExt : public TalvexVU50HarmonicsExt
{
    Q_OBJECT

public:
    using TalvexVU50HarmonicsExt::TalvexVU50HarmonicsExt;

    quint8 moduleType() const override { return 0x93; }
    void updateStatus() override;
    void createRegisters() override;
    void writeCrystalSpot(quint8 spot) override;

    void updateCrystalPositionRange();
    void emitCrystalInformation();

    quint16 crystalConfig = 0;
    // Zero means not yet read, and it holds back emitCrystalInformation.
    quint64 maxCrystalRuntime = 0; // seconds
    // Spot numbers start at 1; a value of 0 means no spot is known yet.
    quint8 currentCrystalSpot = 0;
    // Run times keyed by spot number from 1, never more entries than the configured spot count.
    CrystalSpotRuntimes spotRuntimes;

public slots:
    void onRegCrystalConfigRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data, uint index, bool requested);
    void onRegCrystalSpotRuntimesRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data, uint index, bool requested);
    void onRegCurrentCrystalSpotRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data, uint index, bool requested);
    void onRegMaxCrystalRuntimeRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data, uint index, bool requested);

private:
    // Handles for the THG-only registers, created after the base registers.
    QPointer<KVRegister> regCrystalConfig;
    QPointer<KVRegister> regSpotRuntimes;
    QPointer<KVRegister> regCurrentSpot;
    QPointer<KVRegister> regMaxRuntime;
};
