/*
 * Declares the extension that carries a Feyro module's register traffic. Start-up steps read the
 * module's lists, limits and units, then the register-read slots turn each polled value into a
 * cached member and a signal to the view. User actions arrive on the public slots, which build
 * register writes from those cached members. A write to a shared word (the set-up bits, the
 * modulation set-up or the front-panel set-up) therefore relies on that word having been read
 * first. extColumnData and extRemoteControl read the same cache, and sub-devices and extra
 * registers are held through QPointer, so each reads as null once its object is destroyed.
 */
#pragma once

#include "deviceextensionbase.h"
#include "kvdevice.h"
#include "indicator.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVector>

// Only pointers to these appear here, so forward declarations suffice and their headers stay out
// of every file that includes this one.
class DeviceData;
class DeviceSelectorModel;
class FEYROModuleExtSynchronizer;
class DeviceHandlerData;
class KVRegister;

// Device logic of a Feyro module (module type 0x34). System type 0 is the module on its own;
// system type 1 is a Wendal system, in which the module is the main board of a Nuvro module
// (0x33, the wavelength), optionally a Larvox module (0x35, the output power), a front panel
// (0x38), and with newer firmware a Larvox HP amplifier (0x3A at 0x40) and a booster (0x6A at
// 0x60). The extension hangs the system's devices under its own row, serves the Wendal
// sub-modules itself (their own extensions are dropped and blocked), reads the module's limits
// and power units until it is ready, decodes every polled register into its signals and turns
// the view's actions into queued register writes.
class FEYROModuleExt : public DeviceExtensionBase
{
    Q_OBJECT
    // The pause after each verified block of a waveform upload (500 ms; tests shorten it).
    Q_PROPERTY(int uploadPauseMs MEMBER m_uploadPauseMs)

public:
    FEYROModuleExt(MarvoMainWindow* mainWindow, MainControlPanel* controlPanel, KVHandler* handler,
                   KVController* controller, DeviceHandler* deviceHandler, DHDataItem* item, QObject* parent);
    ~FEYROModuleExt() override;

    // Static so the id is available without an instance; extGetExtensionId returns the same value.
    static DHExtensionId buildExtensionId();
    DHExtensionId extGetExtensionId() override { return buildExtensionId(); }

    // Shows the view for the module's row, and the child-device list for it and its sub-device
    // rows.
    void extItemCurrent(tChains chain, DHDataItem* sourceItem, DHDataItem::ExtCurrentFlags& flags) override;

    // The modulation panel of the view's remote-control area, wired to this extension.
    QWidget* extRemoteControl() override;
    // The device-tree columns 100 to 118 of the module's row.
    QVariant extColumnData(int columnId, int role) override;

    // Reads the system-type flag, not the module type: false means a Wendal system.
    bool isFeyroModule() const { return m_feyroSysType; }
    quint16 moduleOptionBits() const { return m_moduleOptionBits; }
    // Each list is returned by value, so a caller cannot change the extension's own lists through
    // it.
    QList<quint8> subModuleAddresses() const { return m_subModuleAddresses; }
    QList<quint8> adoptedModuleAddresses() const { return m_adoptedModuleAddresses; }
    QList<quint8> secondaryDeviceAddresses() const { return m_secondaryDeviceAddresses; }
    // Each converts its QPointer, so the result is null while that sub-device is unset or after it
    // has been destroyed.
    KVDevice* nuvroModule() const { return m_nuvroModule; }
    KVDevice* larvoxModule() const { return m_larvoxModule; }
    KVDevice* larvoxHPModule() const { return m_larvoxHPModule; }
    KVDevice* boosterModule() const { return m_boosterModule; }
    KVDevice* frontpanelModule() const { return m_frontpanelModule; }

    // The interlock and error texts of the status line.
    static QString interlockText(quint16 value);
    static QString errorText(quint16 errorCode, quint8 ownAddress);
    // A status lamp code (register 0x6A) as colour and blinking.
    static Indicator::Color statusColor(quint8 code, bool* blink = nullptr);

signals:
    // Status panel.
    void updateTinyHeader(QString text);
    void setStatus(Indicator::Color color, bool blink);
    void setInterlock(Indicator::Color color, bool blink);
    void setResetButtonVisibility(bool visible);
    void setStatusText(QString text);
    void setSerialNumber(QString title, QString text);
    void setFirmwareRevision(QString text);
    void setSystemTemperature(QString title, double value);
    void setSubSystemTemperature(QString title, double value);
    void setUserAreaText(QString text);
    void setEmission(bool on);
    void setWatchdog(int on);
    void setWatchdogTimeout(int timeout);
    void setDate(uchar day, uchar month, uchar year);
    void setTime(uchar hour, uchar minute, uchar second);

    // Wavelength and power.
    void setWavelengthOffsetRange(double min, double max);
    void setWavelengthOffset(double value);
    void setWavelength(double value);
    void setWavelengthRange(double min, double max);
    void setReferenceWavelength(double value);
    void setActualWavelength(double value);
    void disableWavelengthModulationFeatures(bool disable);
    void setWavelengthFeaturesVisible(bool visible);
    void setPowerRange_mW(double min, double max, int decimals, QString unit);
    void setPowerControl_mW(double value);
    void setPowerRange_dBm(double min, double max, int decimals, QString unit);
    void setPowerControl_dBm(double value);
    void setOutputPower_mW(QString text);
    void setOutputPower_dBm(QString text);
    void disablePowerFeatures(bool disable);
    void setPowerSliderVisible(bool visible);
    void disablePowerCurrentModePage(bool disable);
    void setPowerCurrentMode(int index);
    void setPumpCurrentVisible(bool visible);
    void setPumpCurrentActual(QString text);

    // Modulation.
    void setWavelengthModulation(bool on);
    void setAmplitudeModulation(bool on);
    void setWavelengthModulationRange(int index);
    void setWavelengthModulationPhase(int index);
    void setWavelengthModulationCoupling(int index);
    void disableWavelengthPhaseCompensation(bool disable);
    void disableWavelengthModulationIntegrating(bool disable);
    void disableWavelengthModulationGain(bool disable);
    void disableAmplitudeModulationFeatures(bool disable);
    void setWavelengthModulationIntegrating(double value);
    void setWavelengthModulationGainName(QString name);
    void setWavelengthModulationGain(double value);
    void setWavelengthModulationSource(int index);
    void setWavelengthModulationSignalType(int type);
    void setWavelengthModulationFrequencyRangeHz(double min, double max);
    void setWavelengthModulationFrequency0(double hz);
    void setWavelengthModulationFrequency1(double hz);
    void setWavelengthModulationAmplitude(double value);
    void setWavelengthModulationOffset(double value);
    void setWavelengthModulationSampleRate(double value);
    void setAmplitudeModulationSource(int index);
    void setAmplitudeModulationSignalType(int type);
    void setAmplitudeModulationFrequencyRangeHz(double min, double max);
    void setAmplitudeModulationFrequency0(double hz);
    void setAmplitudeModulationFrequency1(double hz);
    void setAmplitudeModulationMaxPower(double value);
    void setAmplitudeModulationDepth(double value);
    void setAmplitudeModulationSampleRate(double value);

    // Settings pages.
    void setEthernetSystemIp(uchar* ip);
    void setEthernetSystemPort(ushort port);
    void setEthernetComputerIp(uchar* ip);
    void setEthernetComputerPort(ushort port);
    void setEthernetMacAddress(uchar* mac);
    void setEthernetSettingsReadOnly(bool readOnly);
    void setFrontPanelPageVisible(bool visible);
    void setFrontpanelDisplayFocus(bool on);
    void setFrontpanelWavelength(bool on);
    void setFrontpanelPowerUnit(bool on);
    void setFrontpanelPowerBadge(bool on);
    void setFrontpanelDisplaySleepTimer(double value);
    void setFrontpanelDisplayBrightness(double value);
    void setFrontpanelButtonLEDBrightness(double value);

    // The end of a waveform upload: its outcome as a line for the user.
    void uploadFinished(bool succeeded, QString text);
    // An upload that stopped at a block, with the cause.
    void uploadFailed(int block, QString cause);

public slots:
    void extMainLoop() override;

    // User commands: each queues a write; the module's read-back updates the view.
    void emissionChanged(bool on);
    void wavelengthModulationChanged(bool on);
    void amplitudeModulationChanged(bool on);
    void interlockResetPressed();
    void userAreaChanged(QString text);
    void watchdogChanged(int on);
    void watchdogTimeoutChanged(int value);
    void clockButtonClicked();
    void wavelengthChanged(double nm);
    void wavelengthOffsetChanged(double pm);
    void power_dBm_Changed(double value);
    void power_mW_Changed(double value);
    void powerCurrentModeChanged(int index);
    void wavelengthModulationCouplingChanged(int index);
    void wavelengthModulationRangeChanged(int index);
    void wavelengthModulationPhaseCompensationChanged(int index);
    void wavelengthModulationSourceChanged(int index);
    void wavelengthModulationSignalTypeChanged(int type);
    void amplitudeModulationSourceChanged(int index);
    void amplitudeModulationSignalTypeChanged(int type);
    void wavelenghtIntegratingIntervalChanged(double value);
    void wavelengthModulationFrequency0Changed(double hz);
    void wavelengthModulationFrequency1Changed(double hz);
    void wavelengthModulationGainChanged(double value);
    void wavelengthModulationAmplitudeChanged(double value);
    void wavelengthModulationOffsetChanged(double value);
    void wavelengthModulationSampleRateChanged(double value);
    void amplitudeModulationFrequency0Changed(double hz);
    void amplitudeModulationFrequency1Changed(double hz);
    void amplitudeModulationMaxPowerChanged(double value);
    void amplitudeModulationDepthChanged(double value);
    void amplitudeModulationSampleRateChanged(double value);
    void ethernetSystemPortChanged(ushort value);
    void ethernetSystemIpChanged(uchar val1, uchar val2, uchar val3, uchar val4);
    void ethernetRemotePortChanged(ushort value);
    void ethernetRemoteIpChanged(uchar val1, uchar val2, uchar val3, uchar val4);
    void frontpanelDisplayFocusChanged(int index);
    void frontpanelWavelengthChanged(int index);
    void frontpanelPowerBadgeChanged(int index);
    void frontpanelPowerUnitChanged(int index);
    void frontpanelDisplayBrightnessChanged(double value);
    void frontpanelDisplaySleepTimerChanged(double value);
    void frontpanelButtonLEDBrightnessChanged(double value);
    void wavelengthModulationCustomDataChanged(int size, short* data);
    void amplitudeModulationCustomDataChanged(int size, short* data);
    void dataLoggerChanged(bool on);
    void sampleIntervalChanged(int value);

protected slots:
    void onDeviceStatusBitsChanged(KVDevice* device, quint32 statusBits) override;
    void onDeviceErrorCodeChanged(KVDevice* device, quint16 errorCode) override;
    void onDeviceFwVerChanged(KVDevice* device, quint16 firmwareVer, QString firmwareStr) override;
    void onDeviceModuleSerialChanged(KVDevice* device, QString serialStr) override;

private slots:
// Every register-read slot shares this signature; the macro spells it once and is undefined right
// after, so the name does not reach files that include this header.
#define FEYRO_READ_SLOT(name)                                                                                      \
    void name(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray data, quint32 readIndex, \
              bool requested)
    FEYRO_READ_SLOT(onRegEmissionBroadcastRead);
    FEYRO_READ_SLOT(onRegClockRead);
    FEYRO_READ_SLOT(onRegSetupBitsBroadcastRead);
    FEYRO_READ_SLOT(onRegStatusLedRead);
    FEYRO_READ_SLOT(onRegInterlockRead);
    FEYRO_READ_SLOT(onRegModuleTemperatureRead);
    FEYRO_READ_SLOT(onRegUserAreaStrRead);
    FEYRO_READ_SLOT(onRegWatchdogRead);
    FEYRO_READ_SLOT(onRegIntegratingIntervalRead);
    FEYRO_READ_SLOT(onRegModulationSetupRead);
    FEYRO_READ_SLOT(onregWavelengthModGainSetRead);
    FEYRO_READ_SLOT(onRegWavelengthModFreqRead);
    FEYRO_READ_SLOT(onRegWavelengthModPhaseRead);
    FEYRO_READ_SLOT(onRegWavelengthModAmpRead);
    FEYRO_READ_SLOT(onRegWavelengthModOfsRead);
    FEYRO_READ_SLOT(onRegAmplitudeModFreqRead);
    FEYRO_READ_SLOT(onRegAmplitudeModPhaseRead);
    FEYRO_READ_SLOT(onRegAmplitudeModMaxPowerRead);
    FEYRO_READ_SLOT(onRegAmplitudeModDepthRead);
    FEYRO_READ_SLOT(onRegSystemIpRead);
    FEYRO_READ_SLOT(onRegSystemPortRead);
    FEYRO_READ_SLOT(onRegComputerIpRead);
    FEYRO_READ_SLOT(onRegComputerPortRead);
    FEYRO_READ_SLOT(onRegMacAddressRead);
    FEYRO_READ_SLOT(onRegFrontpanelSetupRead);
    FEYRO_READ_SLOT(onRegFrontpanelSleepRead);
    FEYRO_READ_SLOT(onRegFrontpanelBrigthnessRead);
    FEYRO_READ_SLOT(onRegWavelengthModPatSize);
    FEYRO_READ_SLOT(onRegWavelengthModPatRate);
    FEYRO_READ_SLOT(onRegAmplitudeModPatSize);
    FEYRO_READ_SLOT(onRegAmplitudeModPatRate);
    FEYRO_READ_SLOT(onRegWavelengthOfsRead);
    FEYRO_READ_SLOT(onRegWavelengthModBroadcastRead);
    FEYRO_READ_SLOT(onRegAmplitudeModBroadcastRead);
    FEYRO_READ_SLOT(onRegPowerModuleInfoRead);
    FEYRO_READ_SLOT(onRegPowerLevelSet_mWRead);
    FEYRO_READ_SLOT(onRegPowerLevelSet_dBmRead);
    FEYRO_READ_SLOT(onRegWendalPowerLevelActmWRead);
    FEYRO_READ_SLOT(onRegWendalPowerLevelActdBmRead);
    FEYRO_READ_SLOT(onRegWendalWavelengthActRead);
    FEYRO_READ_SLOT(onRegWendalWavelengthStdRead);
    FEYRO_READ_SLOT(onRegLarvoxLCSetupBitsRead);
    FEYRO_READ_SLOT(onRegLarvoxAMPSystemTemperatureRead);
    FEYRO_READ_SLOT(onRegFrontpanelButtonLEDBrightnessRead);
#undef FEYRO_READ_SLOT

public:
    // The fixed registers of the module, in creation order.
    enum Reg {
        RegEmission, RegClock, RegSetupBits, RegStatusLed, RegInterlock, RegModuleTemperature, RegUserArea,
        RegWatchdog, RegIntegratingInterval, RegModulationSetup, RegModGain, RegWlModFreq, RegWlModPhase,
        RegWlModAmp, RegWlModOfs, RegAmModFreq, RegAmModPhase, RegAmModMaxPower, RegAmModDepth, RegSystemIp,
        RegSystemPort, RegComputerIp, RegComputerPort, RegMacAddress, RegFrontpanelSetup, RegFrontpanelSleep,
        RegFrontpanelBrightness, RegWlPatSize, RegWlPatRate, RegAmPatSize, RegAmPatRate, RegWavelengthOfs,
        RegWlModBroadcast, RegAmModBroadcast, RegPowerModuleInfo, RegCount
    };

    // A parameter set as the module reports it, with the unit it is shown in.
    struct ParamSet
    {
        // The raw register integer; min and max bound it in the same raw units.
        int value = 0;
        int min = 0;
        int max = 0;
        QString unit;
        // Raw times scale gives the shown number, e.g. value 1234 with scale 0.01, decimals 2 and
        // unit "mW" is shown as "12.34 mW" in the device tree.
        double scale = 1.0;
        int decimals = 0;
    };
    // The display part of a ParamSet without value or limits, used for the actual-power readings
    // shown in columns 108 and 110.
    struct Unit
    {
        QString unit;
        double scale = 1.0;
        int decimals = 0;
    };

private:
    void createView();
    void connectView(QObject* view);
    void createChildView();
    void showView(bool show);
    void showChildView(bool show);
    FEYROModuleExtSynchronizer* synchronizer();
    DeviceData* findSubModuleItem(quint8 address) const;
    void attachFrontpanel(KVDevice* device);
    void applySetupBits();
    bool amplitudeFeaturesDisabled() const;
    // False when the device was never set or has been destroyed, since QPointer resets to null.
    bool present(const QPointer<KVDevice>& device) const { return !device.isNull(); }
    void disconnectHeld(KVRegister* reg);
    KVRegister* createHeld(KVDevice* device, quint8 id, PriorityTypes priority, const char* slotName);
    void publishPowerSets();
    static int clamped(const ParamSet& set, int value);
    static void clampValue(ParamSet* set);
    // Changes one bit of the cached set-up word and writes the whole word.
    void setSetupBit(int bit, bool on);
    void writeModulationSetup(quint16 bits);
    void writeFrontpanelBit(int bit, bool on);
    // Sets the two-bit source field of the modulation set-up word that starts at lowBit.
    void sourceChanged(int index, int lowBit);
    // Writes both frequency slots of a register together; store is their cache.
    void frequencyChanged(KVRegister* reg, qint32* store, int slot, double hz);
    void ethernetWrite(KVRegister* reg, const QByteArray& bytes);
    // Keeps a copy of the address in keep before writing it.
    void ethernetIpWrite(Reg reg, uchar* keep, const uchar (&ip)[4]);
    // Writes value in tenths and caches the raw number in store.
    void writeTenths(Reg reg, double value, qint16* store);

    // Waveform upload: 18 verified blocks of 120 samples through the index register 0x8F and
    // the data register, then the size (half the sample count) to the size register.
    bool uploadPattern(quint8 dataRegister, quint8 sizeRegister, int count, const qint16* samples);
    bool writeReadInt32(quint8 id, int value);
    bool writeReadInt16(quint8 id, quint16 value);
    void reportUpload(bool succeeded, const QString& text);

    // Start-up steps of a main-loop turn, in order.
    bool readReg71();
    bool readSubModuleList();
    bool adoptSubModules();
    bool readSecondaryDeviceList();
    bool readReg79();
    bool readModuleOptions();
    bool readWavelengthOffsetLimits();
    bool setupPowerRegisters();
    bool ensureReg6CBits();
    bool readSystemSerialNumber();
    bool readParamSet(KVDevice* device, quint8 id, int unitCode, ParamSet* set, bool isSigned);
    bool readUnit(quint8 id, Unit* unit);
    void readyStep();

    DeviceHandlerData* m_handlerData = nullptr;
    // True for the module on its own; extColumnData then leaves columns 100, 101, 103, 108 and 110
    // empty for every role.
    bool m_feyroSysType = true;
    quint16 m_deviceType = 0;
    quint16 m_firmwareVersion = 0;

    QList<quint8> m_subModuleAddresses;
    QList<quint8> m_adoptedModuleAddresses;
    QList<quint8> m_secondaryDeviceAddresses;
    // Bit 0x2 must be set before an integrating-interval write is sent.
    quint16 m_moduleOptionBits = 0;
    // present() tests these; the button-LED brightness is written only while m_frontpanelModule is
    // set.
    QPointer<KVDevice> m_nuvroModule;
    QPointer<KVDevice> m_larvoxModule;
    QPointer<KVDevice> m_frontpanelModule;
    QPointer<KVDevice> m_larvoxHPModule;
    QPointer<KVDevice> m_boosterModule;

    // Zero-initialised and indexed by Reg; a slot stays null until its register is created.
    KVRegister* m_regs[RegCount] = {};
    // Held apart from m_regs; a power write is skipped while its register is null, though the new
    // value is still cached.
    QPointer<KVRegister> m_regPowerSetMW;
    QPointer<KVRegister> m_regPowerSetDBm;
    QPointer<KVRegister> m_regPowerActMW;
    QPointer<KVRegister> m_regPowerActDBm;
    QPointer<KVRegister> m_regWavelengthAct;
    QPointer<KVRegister> m_regWavelengthStd;
    QPointer<KVRegister> m_regLarvoxLCSetupBits;
    QPointer<KVRegister> m_regSubSystemTemperature;
    QPointer<KVRegister> m_regHPLedBrightness;
    QPointer<KVRegister> m_regButtonLedBrightness;

    // Its min equal to its max (both 0 before any read) disables wavelength modulation in the
    // panel.
    ParamSet m_wavelengthOffsetSet;
    ParamSet m_powerSetMW;
    ParamSet m_powerSetDBm;
    Unit m_powerActMWUnit;
    Unit m_powerActDBmUnit;
    quint16 m_larvoxLCSetupBits = 0;

    // Lamp code passed to statusColor for column 105.
    quint8 m_statusLed = 0;
    quint8 m_emissionOn = 0;
    // Only 0x0002 shows a green interlock lamp in column 116; any other value shows red.
    quint16 m_interlockState = 0;
    QString m_interlockText;
    // Tenths of a degree Celsius: 253 is shown as "25.3 °C".
    qint16 m_moduleTemperature = 0;
    qint16 m_subSystemTemperature = 0;
    QString m_userAreaText;
    // 0 while the watchdog is off; watchdogChanged writes 5 for on.
    quint8 m_watchdogTimeout = 0;
    // Set-up word: bit 0 phase compensation, bit 1 modulation range, bit 3 coupling, bit 8
    // power/current mode; bit 1 also picks the active gain slot.
    quint16 m_setupBits = 0;
    // Guards writes: setSetupBit does nothing until the word was read, so bits not yet known are
    // never written as 0.
    bool m_setupBitsRead = false;
    // Modulation set-up word: wavelength source in bits 10 and 11 and its signal type in 12 to 14,
    // amplitude source in bits 2 and 3 and its signal type in 4 to 6.
    quint16 m_modulationSetup = 0;
    // Gates sourceChanged and both signal-type setters the same way.
    bool m_modulationSetupRead = false;
    quint16 m_integratingInterval = 10;
    // In shown units, while the gain register takes tenths; slot 0 is in use while set-up bit 1 is
    // set, otherwise slot 1.
    double m_modulationGain[2] = {0.0, 0.0};
    // Millihertz; both slots go out together in one 8-byte write.
    qint32 m_wavelengthModFrequency[2] = {0, 0};
    qint16 m_wavelengthModPhase[2] = {0, 0};
    // Tenths of the shown value, as writeTenths stores them; the same holds for the offset below.
    qint16 m_wavelengthModAmplitude = 0;
    qint16 m_wavelengthModOffset = 0;
    qint32 m_amplitudeModFrequency[2] = {0, 0};
    qint16 m_amplitudeModPhase[2] = {0, 0};
    // Tenths as well, for maximum power and depth alike.
    qint16 m_amplitudeModMaxPower = 0;
    qint16 m_amplitudeModDepth = 0;
    qint16 m_wavelengthPatternSize = 0;
    // Sample rate as written, a whole number from 0 to 65535.
    quint16 m_wavelengthSampleRate = 0;
    qint16 m_amplitudePatternSize = 0;
    quint16 m_amplitudeSampleRate = 0;
    // Four address bytes in the order the view gives them, val1 first.
    uchar m_systemIp[4] = {};
    uchar m_computerIp[4] = {};
    quint16 m_systemPort = 0;
    quint16 m_computerPort = 0;
    uchar m_macAddress[6] = {};
    // Bit 15 (0x8000) marks a front panel as present; bits 0, 1, 2 and 8 are the view's switches.
    quint16 m_frontpanelSetup = 0;
    bool m_frontpanelSetupRead = false;
    // 0 or 1; the modulation slots flip these rather than copy the view's bool.
    quint8 m_wavelengthModOn = 0;
    quint8 m_amplitudeModOn = 0;
    quint8 m_powerModuleInfo[2] = {0, 0};
    // In 0.0001 nm steps: 15500000 is shown as "1550.0000 nm".
    qint32 m_referenceWavelength = 0;
    // Offset from the reference in the same 0.0001 nm step, which equals 0.1 pm: 123 shows as
    // "12.3 pm" in column 103 and is added to the reference for column 101.
    qint32 m_actualWavelength = 0;
    // Raw readings, scaled for display by m_powerActMWUnit and m_powerActDBmUnit.
    quint16 m_actualPowerMW = 0;
    qint16 m_actualPowerDBm = 0;
    quint8 m_buttonLedBrightness = 0;
    QString m_systemSerial;

    QPointer<FEYROModuleExtSynchronizer> m_synchronizer;
    DeviceSelectorModel* m_childViewModel = nullptr;

    QVector<qint16> m_wavelengthPattern = QVector<qint16>(2048, 0);
    bool m_uploading = false;
    int m_uploadPauseMs = 500;
};
