/*
 * Declares the extension that sits between the laser's bus registers and its view and operating
 * panels. Each onReg…Read slot decodes one register reply into the cached fields below and passes
 * the result on through the matching set… signal. The public slots go the other way: they turn
 * user input into register writes through queue, or through blockingWrite for the writes that need
 * access. Ranges read at start-up gate later writes, so set points outside them are dropped. The
 * repetition-rate list has to be decoded before a rate index can be shown or chosen.
 */
#pragma once

#include "deviceextensionbase.h"
#include "indicator.h"
#include "talvexstatustexts.h"
#include "ulvanexpview.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>

class DeviceHandlerData;
class EthernetBlock;
class KVRegister;
class UlvaneRemoteControl;

// Device logic of the Ulvane XP pulsed laser (module type 0x95): its laser state machine
// (current state 0x01, requested state 0x30), power set point and measured power, dynamic
// wavelength switching with four power set points, repetition-rate list and index, divider,
// linear stage, temperatures, network interface and clock. Start-up reads the sub-module list
// (0x79, sub-modules hang under the laser's row) and the ranges of the power set point (0x50)
// and linear stage (0xD3); the three writes that need access are bracketed by words on the
// access-code register 0x63. Other extensions drive the laser through the operating panel that
// extRemoteControl hands out.
class UlvaneXPExt : public DeviceExtensionBase
{
    Q_OBJECT

public:
    UlvaneXPExt(MarvoMainWindow* mainWindow, MainControlPanel* controlPanel, KVHandler* handler,
                KVController* controller, DeviceHandler* deviceHandler, DHDataItem* item, QObject* parent);
    ~UlvaneXPExt() override;

    // Static so the id can be built without an instance; extGetExtensionId only forwards to it.
    static DHExtensionId buildExtensionId();
    DHExtensionId extGetExtensionId() override { return buildExtensionId(); }
    // A new operating panel on every call, wired both ways and up to date; the caller owns it.
    QWidget* extRemoteControl() override;

    // Sub-module map: bus address 0..160 -> module type (0 where none).
    QMap<quint8, quint16> subModules() const { return m_subModules; }
    // Last value read from the current-state register; it is 0 until the first reply arrives, and
    // 0 matches none of the states requestState writes.
    uchar currentState() const { return m_currentState; }

signals:
    // Laser state, power and wavelength (view and operating panels).
    void setCurrentFSMState(uchar state);
    void setOperatingMode(int mode);
    void setPowerMeasuredIR_W(double power);
    void setMeasuredLaserPower(double power, double maximum);
    void setPowerSetpoint_W(double setpoint);
    void setSetpointLaserPowerRead(double setpoint);
    void setPowerRange_W(double min, double max);
    void setSetpointLaserPowerRange(double min, double max, int decimals, QString unit);
    void setDWLSEnabled(bool enabled);
    void setDWLSetpoints(double ir, double shg, double thg, double fhg);
    void setDynamicWavelength(uchar wavelength);
    // Repetition rate, divider and division.
    void setOutputRepRate(double kHz);
    void setRepRate(double kHz);
    void setRepRateDivider(double divider);
    // Rates in kHz, strictly ascending, in the order the rate-list reply gave them.
    void setRepRateSteps(QList<double> steps);
    // The divider steps are the reply positions of the rates that were kept, so they can have
    // gaps.
    void setRepRateDividerSteps(QList<double> steps);
    // 0 selects the rate scale of the view's rate slider; any other value selects the divider
    // scale.
    void setRepRateScaleIndex(int index);
    void setDivision(double division);
    void setDivisionRange(double min, double max);
    // Linear stage.
    void setLinearStageActual_um(double um);
    void setLinearStageSetpoint_um(double um);
    void setLinearStageRange_um(double min, double max);
    void setLinearStageVisibility(bool visible);
    // Status column.
    void setInterlockIndicator(Indicator::Color color, bool blink = false);
    void setInterlockResetButtonVisible(bool visible);
    void setStatusIndicator(Indicator::Color color, bool blink = false);
    void setStatusText(QString text);
    // Settings pages.
    void setDigitalGate(int index);
    void setEthernetIPAssignment(UlvaneXPView::DHCPState state);
    void setEthernetHostname(QString hostname);
    // The pointers come straight from the EthernetBlock getters and are passed on unchanged.
    void setEthernetSystemIp(uchar* values);
    void setEthernetSystemPort(ushort port);
    void setEthernetSubnetIp(uchar* values);
    void setEthernetGatewayIp(uchar* values);
    void setEthernetMacAddress(uchar* values);
    void setDate(uchar day, uchar month, uchar year);
    void setTime(uchar hour, uchar minute, uchar second);
    void setTemperaturePump(double celsius);
    void setTemperatureCage(double celsius);
    void setTemperatureCrystal(double celsius);
    void setTemperatureBottomHeater(double celsius);
    void setTemperatureHeatsink(double celsius);
    void setTemperatureSeed(double celsius);

public slots:
    void extMainLoop() override;

    // Operating panel.
    void outEnableChanged(bool on);
    // These three ignore their argument, so clearing the control requests the same state as
    // setting it.
    void laserOnChanged(bool on);
    void standbyChanged(bool on);
    void listenChanged(bool on);
    // The mode byte goes to 0x0E unchanged; the cached wavelength changes only when the register
    // is read back.
    void dynamicWavelengthChanged(uchar mode);
    // Takes the current relative power as the set point of the selected wavelength, then writes
    // all four set points to 0x0F in one write.
    void dynamicWavelengthStoreSetpoints();
    // Runs inside the guarded write, and the cached setup bits change there before the write's
    // outcome is known.
    void dynamicWavelengthFeatureChanged(bool enabled);
    // Only forwards to power_W_Changed, so the panel and the view share its range check.
    void laserPowerSetpointChanged(double watt);

    // View.
    void power_W_Changed(double watt);
    void operatingModeChanged(int index);
    void repRateChanged(double kHz);
    // The value is truncated to an integer and matched against the divider steps; if nothing
    // matches, nothing is written.
    void repRateDividerChanged(double value);
    void repRateScaleIndexChanged(int index);
    // Values outside the unsigned 32-bit range are dropped, NaN included.
    void divisionChanged(double value);
    void linearStage_um_Changed(double um);
    void interlockResetClicked();
    void statusResetClicked();
    void digitalGateModeChanged(int index);
    // Writes a single byte of 1 to 0x39 on every request.
    void cliEnableRequest();
    // These six forward to m_ethernet, which connectEthernet creates; until then it is null.
    void ethernetSystemIPAssignmentChanged(UlvaneXPView::DHCPState state);
    void ethernetSystemHostnameChanged(QString hostname);
    void ethernetSystemIpChanged(uchar val1, uchar val2, uchar val3, uchar val4);
    void ethernetSystemPortChanged(ushort port);
    void ethernetSubnetIpChanged(uchar val1, uchar val2, uchar val3, uchar val4);
    void ethernetGatewayIpChanged(uchar val1, uchar val2, uchar val3, uchar val4);
    void clockButtonClicked();
    // Empty text is written as one zero byte, and other text in the local 8-bit encoding.
    void userAreaChanged(QString text);

    // View options (stored only).
    void moduleInfoViewChanged(bool view);
    void measurementsViewChanged(bool view);

protected slots:
    void onDeviceStatusBitsChanged(KVDevice* device, quint32 statusBits) override;
    void onDeviceErrorCodeChanged(KVDevice* device, quint16 errorCode) override;

    void onRegUserAreaRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data,
                           quint32 index, bool requested);
    void userAreaStopHack();
    void onRegInterlockRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data,
                            quint32 index, bool requested);
    void onRegFSMTargetStateRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data,
                                 quint32 index, bool requested);
    void onRegFSMCurrentStateRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data,
                                  quint32 index, bool requested);
    // Rebuilds the rate and divider maps from scratch, then asks for a new reading of the rate
    // index so that the index is resolved against the new list.
    void onRegPulseRepRatesRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data,
                                quint32 index, bool requested);
    void onRegAOMOperatingModeRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data,
                                   quint32 index, bool requested);
    void onRegActualPowerRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data,
                              quint32 index, bool requested);
    void onRegDynamicWLSetpointsRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data,
                                     quint32 index, bool requested);
    void onRegSetpointPowerRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data,
                                quint32 index, bool requested);
    void onRegRelativePowerRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data,
                                quint32 index, bool requested);
    void onRegActualRepRateRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data,
                                quint32 index, bool requested);
    // The index is cached even when the list has no such entry; nothing is emitted in that case.
    void onRegSetpointRepRateRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data,
                                  quint32 index, bool requested);
    void onRegFrequencyDividerRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data,
                                   quint32 index, bool requested);
    void onRegLinearStageActualRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data,
                                    quint32 index, bool requested);
    void onRegLinearStageSetpointRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type,
                                      QByteArray data, quint32 index, bool requested);
    void onRegSetupBitsRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data,
                            quint32 index, bool requested);
    void onRegDynamicWavelengthRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data,
                                    quint32 index, bool requested);
    void onRegDigitalGateLogicRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data,
                                   quint32 index, bool requested);
    void onRegClockRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data,
                        quint32 index, bool requested);
    void onRegTemperatureRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data,
                              quint32 index, bool requested);

private:
    void readSettings();
    void writeSettings();
    void createRegisters();
    void createView();
    bool readReg79();
    bool readReg50();
    bool readRegD3();
    void showStatus(const TalvexStatusTexts::Update& update);
    // Writes the state as a single byte to the requested-state register 0x30.
    void requestState(quint8 state);
    void connectEthernet();
    // Blocking write to the laser; the write's status.
    int blockingWrite(quint8 id, QByteArray data);
    // Null for an id with no register, because QMap::value returns a default-constructed pointer.
    KVRegister* reg(quint8 id) const { return m_registers.value(id); }
    void queue(quint8 id, const QByteArray& bytes);

    DeviceHandlerData* m_handlerData = nullptr;
    QMap<quint8, KVRegister*> m_registers;

    // Cached register values.
    uchar m_targetState = 0;
    uchar m_currentState = 0;
    uchar m_operatingMode = 0;
    quint32 m_setupBits = 0;
    uchar m_dynamicWavelength = 0;
    double m_measuredPower = 0;
    double m_measuredPowerMax = 0;
    double m_powerSetpoint = 0;
    // Power set point limits, counted in steps of kMilli (1 mW): 1.5 W is 1500 steps. While both
    // are 0, the only set point that passes power_W_Changed is 0 W.
    quint16 m_powerRawMin = 0;
    quint16 m_powerRawMax = 0;
    // Stage limits in µm. linearStage_um_Changed truncates toward zero before comparing, so while
    // both limits are 0 only positions strictly between -1 and 1 µm pass.
    qint16 m_stageMin = 0;
    qint16 m_stageMax = 0;
    // 4000 stands for 100 %: dynamicWavelengthStoreSetpoints turns 3000 into 75.
    quint16 m_relativePower = 0;
    // Percent set points, indexed by m_dynamicWavelength 0..3.
    double m_dwlsSetpoints[4] = {0, 0, 0, 0};
    double m_actualRepRate = 0;
    // Key into m_repRates and m_dividers; it may name no entry.
    uchar m_repRateIndex = 0;
    // Set once a rate-list reply has been decoded, and never cleared here.
    bool m_repRatesDecoded = false;
    // Rates in Hz, keyed by reply position. A position whose value did not rise above the last
    // kept value is missing: a reply of 100000, 50000, 200000 keeps keys 0 and 2, shown as 100 and
    // 200 kHz.
    QMap<int, quint32> m_repRates;
    // Same keys as m_repRates, each mapped to itself.
    QMap<int, int> m_dividers;
    int m_repRateScaleIndex = 0;
    // The division last written; the value is not read back here.
    quint32 m_division = 0;
    // Last gate index written to 0x38.
    int m_digitalGate = 0;
    // The network interface's registers (0xB0-0xB6) and their last values.
    EthernetBlock* m_ethernet = nullptr;
    bool m_viewModuleInfo = false;
    bool m_viewMeasurements = false;
    // subModules() hands out a copy of this map.
    QMap<quint8, quint16> m_subModules;
    TalvexStatusTexts m_texts;
};
