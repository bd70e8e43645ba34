/*
 * Declares the device extension for one Nuvro or Tivmo module: the signals that feed its view, the
 * slots that take the view's commands, and one read slot per polled register. Each read slot keeps
 * the register's raw value in a member, emits the scaled value and refreshes the matching
 * device-tree column. The setup and configuration bits, together with the module type, firmware
 * version, PCB version and the power and offset limits, feed updateFeatures, which decides what
 * the view may offer. The bit-field writers depend on m_read, so they only act once the register
 * in question has been read.
 */
#pragma once

#include "deviceextensionbase.h"
#include "dhindicator.h"
#include "larvoxextparts.h"
#include "talvexstatustexts.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QVariant>

class KVRegister;
class NUVROModuleExtSynchronizer;

// Device logic of one Nuvro module (module type 0x33) or of its Tivmo edition (0x36): reads the
// reference wavelength and the parameter sets of the wavelength offset and the two power
// set points at start-up, keeps 27 registers polled, decides from the setup and configuration
// bits (with module type, firmware and PCB version) which features the view offers, decodes
// every register into its signals and turns the view's actions into queued register writes.
class NUVROModuleExt : public DeviceExtensionBase
{
    Q_OBJECT

public:
    NUVROModuleExt(MarvoMainWindow* mainWindow, MainControlPanel* controlPanel, KVHandler* handler,
                   KVController* controller, DeviceHandler* deviceHandler, DHDataItem* item, QObject* parent);
    ~NUVROModuleExt() override;

    static DHExtensionId buildExtensionId();
    DHExtensionId extGetExtensionId() override { return buildExtensionId(); }

    // The modulation panel of the view's remote-control area, wired to this extension.
    QWidget* extRemoteControl() override;
    // The device-tree columns 100 to 118 of the module's row.
    QVariant extColumnData(int columnId, int role) override;

    // Only 0x36 counts as a Tivmo; every other module type takes the Nuvro branches in
    // updateFeatures and gets the Nuvro default user text.
    bool isTivmo() const { return m_moduleType == 0x36; }
    // Whether the module's gain registers (0xA1, 0xD3) exist: not a Tivmo, firmware above 1.10.
    bool gainSupported() const;
    // PCB version 2 or later with firmware above 1.10.
    bool isExtendedHardware() const;

    // The status line's text of an error code (high byte: reporting address, low byte: code).
    QString errorText(quint16 errorCode) const;

signals:
    // Start-up reads.
    void setReferenceWavelength(double nm);
    // The minimum and maximum of the wavelength offset, in pm.
    void setWavelengthOffsetRange(double min, double max);
    // The offset register holds tenths of a pm, so a reading of 25 arrives here as 2.5.
    void setWavelengthOffset(double pm);
    void setWavelengthRange(double min, double max);
    // Computed as (offset + reference) / 10000. For example, reference 15500000 and offset 25 give
    // 1550.0025 nm.
    void setWavelength(double nm);
    void setWavelengthSliderVisible(bool visible);
    void disableWavelengthModulationFeatures(bool disable);
    // The power registers hold hundredths, so a raw value of 1234 is 12.34 mW.
    void setPowerRangeMw(double min, double max);
    void setPowerControlMw(double value);
    void setPowerRangeDbm(double min, double max);
    void setPowerControlDbm(double value);
    void setPowerSliderVisible(bool visible);
    void setFirmwareRevision(QString text);

    // Features from the setup and configuration bits.
    void setWavelengthModulationRange(int index);
    // Sends setup bit 0 as index 0 or 1.
    void setWavelengthModulationPhase(int index);
    // Index 2 means setup bits 2 and 4 are both set, 1 means only bit 2 is set, and 0 means only
    // bit 4 is set.
    void setWavelengthModulationSource(int index);
    void disableWavelengthModulationOffset(bool disable);
    void disableWavelengthPhaseCompensation(bool disable);
    void setWavelengthModulationCoupling(int index);
    void setWavelengthSignalOutput(int index);
    void setAmplitudeModulationSource(int index);
    void disableWavelengthModulationGain(bool disable);
    void setWavelengthModulationGainName(QString name);
    void setWavelengthModulationGain(double value);
    void setPowerCurrentMode(int index);
    void setAutoStart(bool autoStart);
    void disableWavelengthModulationIntegrating(bool disable);
    void disablePowerCurrentModePage(bool disable);
    void disableAmplitudeModulationFeatures(bool disable);
    void disableAutoStartPage(bool disable);

    // Register readings.
    void setInterlock(DHIndicator::Color color, bool blink);
    // Takes its color from the third two-bit LED field; blink is false in every call the read
    // slots make.
    void setStatus(DHIndicator::Color color, bool blink);
    void setStatusText(QString text);
    void setEmission(bool on);
    void setTriggerType(int index);
    void setTriggerInputAction(int index);
    void setTriggerOutputSource(int index);
    void setWavelengthModulation(bool on);
    void setAmplitudeModulation(bool on);
    void setAmplitudeModulationType(int index);
    // The minimum is always 0.008 Hz. The maximum is 200 Hz for signal types 2 and 3 and 100 kHz
    // for any other type.
    void setAmplitudeModulationFrequencyRangeHz(double min, double max);
    void setWavelengthModulationSignalType(int index);
    void setWavelengthModulationFrequencyRangeHz(double min, double max);
    void setWavelengthModulationFrequency0(double hz);
    void setWavelengthModulationFrequency1(double hz);
    void setAmplitudeModulationFrequency0(double hz);
    void setAmplitudeModulationFrequency1(double hz);
    void setWavelengthModulationIntegrating(double value);
    void setWavelengthModulationLevel(double percent);
    void setWavelengthModulationOffsetRange(double min, double max);
    void setWavelengthModulationOffset(double percent);
    void setAmplitudeModulationDepth(double percent);
    void setModuleTemperature(double celsius);
    void setUserAreaText(QString text);
    void setActualWavelength(double nm);
    void setOutputPowerMw(double value);
    void setOutputPowerDbm(double value);
    // The minimum comes from byte offset 8 of the gain's parameter set and the maximum from offset
    // 6, both in tenths.
    void setWavelengthModulationGainRange(double min, double max);

public slots:
    void extMainLoop() override;

    // User commands: each queues a write; the module's read-back updates the view.
    void emissionChanged(bool on);
    void wavelengthModulationChanged(bool on);
    void amplitudeModulationChanged(bool on);
    void wavelengthChanged(double nm);
    void wavelengthOffsetChanged(double pm);
    void powerDbmChanged(double value);
    void powerMwChanged(double value);
    void userAreaChanged(QString text);
    void wavelengthModulationSourceChanged(int index);
    void wavelengthModulationCouplingChanged(int index);
    void wavelengthModulationRangeChanged(int index);
    void wavelengthModulationPhaseCompensationChanged(int index);
    void wavelengthSignalOutputChanged(int index);
    void amplitudeModulationSourceChanged(int index);
    void powerCurrentModeChanged(int index);
    void autoStartChanged(bool autoStart);
    void wavelengthModulationSignalTypeChanged(int index);
    void amplitudeModulationTypeChanged(int index);
    // Takes the new integrating interval, which the view also receives through
    // setWavelengthModulationIntegrating.
    void wavelenghtIntegratingIntervalChanged(double value);
    void wavelengthModulationFrequency0Changed(double hz);
    void wavelengthModulationFrequency1Changed(double hz);
    void amplitudeModulationFrequency0Changed(double hz);
    void amplitudeModulationFrequency1Changed(double hz);
    void wavelengthModulationGainChanged(double value);
    void wavelengthModulationLevelChanged(double percent);
    void wavelengthModulationOffsetChanged(double percent);
    void amplitudeModulationDepthChanged(double percent);
    void triggerTypeChanged(int index);
    void triggerInputActionChanged(int index);
    void triggerOutputSourceChanged(int index);
    // Choices of the view that reach no register.
    void wavelengthScaleChanged(int) {}
    // The remaining empty slots let the view's connections resolve without touching the module.
    void outputPowerUnitChanged(int) {}
    void powerUnitChanged(int) {}
    void dataLoggerChanged(bool) {}
    void sampleIntervalChanged(int) {}
    void closeClicked() {}
    void controlPageChanged(int) {}

protected slots:
    void onDeviceErrorCodeChanged(KVDevice* device, quint16 errorCode) override;
    void onDeviceFwVerChanged(KVDevice* device, quint16 firmwareVer, QString firmwareStr) override;
    // Unlike the two slots above it, this one overrides nothing.
    void onDevicePCBVersionChanged(KVDevice* device, quint8 pcbVersion);

private slots:
// Every read slot shares the register-read signature. The definitions use NUVRO_READ_ARGS, which
// leaves unused parameters unnamed.
#define NUVRO_READ_SLOT(name)                                                                                      \
    void name(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,               \
              quint32 readIndex, bool requested)
    NUVRO_READ_SLOT(onRegLEDStatusRead);
    NUVRO_READ_SLOT(onRegEmissionRead);
    NUVRO_READ_SLOT(onRegSetupBitsRead);
    NUVRO_READ_SLOT(onRegConfigBitsRead);
    NUVRO_READ_SLOT(onRegFiberConfigRead);
    NUVRO_READ_SLOT(onRegTriggerBitsRead);
    NUVRO_READ_SLOT(onRegWavelengthModRead);
    NUVRO_READ_SLOT(onRegAmplitudeModRead);
    NUVRO_READ_SLOT(onRegDDSSetupBitsRead);
    NUVRO_READ_SLOT(onRegDDS1FrequencyRead);
    NUVRO_READ_SLOT(onRegDDS1PhaseRead);
    NUVRO_READ_SLOT(onRegDDS2FrequencyRead);
    NUVRO_READ_SLOT(onRegDDS2PhaseRead);
    NUVRO_READ_SLOT(onRegIntegratingIntervalRead);
    NUVRO_READ_SLOT(onRegWavelengthModLevelRead);
    NUVRO_READ_SLOT(onRegWavelengthModOffsetRead);
    NUVRO_READ_SLOT(onRegAmplitudeModDepthRead);
    NUVRO_READ_SLOT(onRegModuleTemperatureRead);
    NUVRO_READ_SLOT(onRegUserAreaStrRead);
    NUVRO_READ_SLOT(onRegWavelengthActRead);
    NUVRO_READ_SLOT(onRegWavelengthOfsRead);
    NUVRO_READ_SLOT(onRegPowerLevelActmWRead);
    NUVRO_READ_SLOT(onRegPowerLevelActdBmRead);
    NUVRO_READ_SLOT(onRegPowerLevelSetmWRead);
    NUVRO_READ_SLOT(onRegPowerLevelSetdBmRead);
    NUVRO_READ_SLOT(onRegWavelengthModGainSetRead);
    NUVRO_READ_SLOT(onRegWavelengthModGainParRead);
#undef NUVRO_READ_SLOT

public:
    // The polled registers, in creation order.
    enum Reg {
        // Each enumerator lines up, in order, with a read slot declared above. RegCount (27) sizes
        // m_regs and m_read and is used as their index bound.
        RegLed, RegEmission, RegSetupBits, RegConfigBits, RegFiberConfig, RegTriggerBits, RegWavelengthMod,
        RegAmplitudeMod, RegDdsSetup, RegDds1Frequency, RegDds1Phase, RegDds2Frequency, RegDds2Phase,
        RegIntegratingInterval, RegWavelengthModLevel, RegWavelengthModOffset, RegAmplitudeModDepth,
        RegTemperature, RegUserArea, RegWavelengthAct, RegWavelengthOfs, RegPowerActMw, RegPowerActDbm,
        RegPowerSetMw, RegPowerSetDbm, RegGainSet, RegGainPar, RegCount
    };

private:
    void createView();
    // Rebuilds every feature decision from the last setup and configuration bits. It runs after
    // each successful read of either register.
    void updateFeatures();
    // Takes either a tree-lamp id or a column number from 101 to 118.
    void columnChanged(int column);
    // Setup bit 1 chooses the narrow gain; otherwise the wide gain is used.
    void emitGainNameAndValue();
    void writeSetupBits();
    void writeTriggerBits();
    void writeDdsSetup();
    // Each DDS register holds two 32-bit floats, f0 at byte 0 and f1 at byte 4, as the read slots
    // decode them.
    void writeFrequencies(Reg reg, float f0, float f1);
    void write16(Reg reg, qint32 value);
    // True only after a successful read of that register since start. Only the setup, trigger, DDS
    // setup and gain-set slots set this flag.
    bool bitFieldRead(Reg reg) const { return m_read[reg]; }

    // Start-up reads, in order.
    bool readReferenceWavelength();
    // Each read fills limits that updateFeatures compares, where equal limits hide sliders or
    // disable features.
    bool readWavelengthOffsetLimits();
    bool readPowerMwLimits();
    bool readPowerDbmLimits();

    DeviceHandlerData* m_handlerData = nullptr;
    // Holds 0x33 for a Nuvro or 0x36 for a Tivmo. Every type check compares against 0x36.
    quint16 m_moduleType = 0;
    // updateFeatures compares this raw number with 100 and 112.
    quint16 m_firmwareVersion = 0;
    // A value below 2 removes the power current mode from a Nuvro whose configuration bit 0 is
    // set.
    quint8 m_pcbVersion = 0;
    // Indexed by Reg.
    KVRegister* m_regs[RegCount] = {};
    // Whether the register has been read since start (the bit-field writers wait for it).
    bool m_read[RegCount] = {};

    // The four two-bit fields of the LED byte, lowest first: power lamp, interlock, status,
    // emission lamp.
    quint8 m_leds[4] = {};
    // Configuration bit 0: the power slider stays visible in current mode.
    bool m_powerSliderInCurrentMode = false;
    // Setup bit 8. It hides the power slider unless m_powerSliderInCurrentMode is set, and
    // disables amplitude modulation.
    bool m_currentMode = false;
    bool m_powerCurrentModeAvailable = false;
    bool m_autoStartAvailable = false;
    // Raw byte; any non-zero value counts as emission on.
    quint8 m_emission = 0;
    quint16 m_setupBits = 0;
    quint16 m_configBits = 0;
    quint8 m_fiberConfig = 0;
    quint8 m_triggerBits = 0;
    quint8 m_wavelengthModulationOn = 0;
    quint8 m_amplitudeModulationOn = 0;
    quint8 m_ddsSetupBits = 0;
    // Wavelength-modulation frequencies f0 and f1 in Hz. m_dds2Frequency holds the
    // amplitude-modulation pair.
    float m_dds1Frequency[2] = {0.0f, 0.0f};
    // The phase pairs are kept but not sent to the view by the read slots.
    float m_dds1Phase[2] = {0.0f, 0.0f};
    float m_dds2Frequency[2] = {0.0f, 0.0f};
    float m_dds2Phase[2] = {0.0f, 0.0f};
    // Set to 0 when the module nacks the register.
    quint16 m_integratingInterval = 10;
    // Tenths of a percent. The offset range leaves 100 % minus this level on each side.
    qint16 m_wavelengthModulationLevel = 0;
    qint16 m_amplitudeModulationDepth = 0;
    qint16 m_wavelengthModulationOffset = 0;
    // Both gains are in tenths from the gain-set register, narrow first.
    double m_narrowModulationGain = 0.0;
    double m_wideModulationGain = 0.0;
    qint16 m_moduleTemperature = 0;
    QString m_userAreaText;
    // Added to either wavelength offset; the sum divided by 10000 gives nm.
    qint32 m_referenceWavelength = 0;
    // 32-bit actual offset, against the 16-bit setpoint below.
    qint32 m_actualWavelengthOffset = 0;
    qint16 m_wavelengthOffsetSetpoint = 0;
    // When min equals max, the wavelength slider is hidden, and a Nuvro with configuration bit 11
    // disables wavelength modulation.
    qint16 m_wavelengthOffsetMin = 0;
    qint16 m_wavelengthOffsetMax = 0;
    quint16 m_outputPowerMw = 0;
    qint16 m_outputPowerDbm = 0;
    quint16 m_powerSetpointMw = 0;
    // When min equals max, the power slider is hidden and amplitude modulation is disabled.
    quint16 m_powerMwMin = 0;
    quint16 m_powerMwMax = 0;
    qint16 m_powerSetpointDbm = 0;
    // When min equals max, amplitude modulation is disabled.
    qint16 m_powerDbmMin = 0;
    qint16 m_powerDbmMax = 0;

    TalvexStatusTexts m_texts;
    // Either lamp may be null; the read slots check before using it.
    LarvoxExtParts::TreeLamps m_treeLamps;
    // Becomes null by itself if the synchronizer is destroyed.
    QPointer<NUVROModuleExtSynchronizer> m_synchronizer;
};
