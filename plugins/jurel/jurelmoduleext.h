/*
 * Declares the Jurel extension, which talks three ways: one set of signals feeds JurelView, one
 * set of read slots takes register answers, and request slots carry the view's edits back as
 * writes. The Reg enumerators index m_regs, m_read and the register table in the .cpp file, so the
 * three must keep the same order. Copies of a few registers are kept because device-tree cells,
 * the power product and the on/off button are rebuilt from them later, not only when a read
 * arrives. The view and both indicators are held by QPointer.
 */
#pragma once

#include "deviceextensionbase.h"
#include "dhindicator.h"
#include "jurelview.h"
#include "talvexstatustexts.h"

#include <QByteArray>
#include <QPointer>
#include <QString>

class KVRegister;

// Device logic of the Jurel line-card module (module type 0x9E) in its five system kinds: 25
// polled registers decoded into texts and values for the view, the view's requests written back,
// the module on/off state (register 0x31 and status bit 4), the two LED lamps (register 0x3B),
// the status text from the error code, the user text, three device-tree cells and three view
// options per system kind. No start-up reads: ready at the first main-loop turn in mode Normal.
class JURELModuleExt : public DeviceExtensionBase
{
    Q_OBJECT

public:
    // Sets up device, settings, icons and registers; the view is built later, in extMainLoop.
    JURELModuleExt(MarvoMainWindow* mainWindow, MainControlPanel* controlPanel, KVHandler* handler,
                   KVController* controller, DeviceHandler* deviceHandler, DHDataItem* item, QObject* parent);
    ~JURELModuleExt() override;

    // Static so the plug-in's offers table can describe the extension before any instance exists.
    static DHExtensionId buildExtensionId();
    DHExtensionId extGetExtensionId() override { return buildExtensionId(); }
    // No context-menu entries and no custom tooltips for the device-tree columns.
    void extColumnContextMenu(tChains, DHDataItem*, QWidget*, int, QMenu*) override {}
    bool extColumnToolTip(tChains, DHDataItem*, QWidget*, int, QString&) override { return false; }
    // Serves the indicators for columns 104 and 105 and texts for 106, 108, 117 and 118.
    QVariant extColumnData(int columnId, int role) override;

    // The default name of a system kind (shown while the module holds no user text).
    static QString kindName(int systemType);

    // The kind read from the device at construction; 0 without a device.
    quint8 systemType() const { return m_systemType; }

signals:
    // Apart from setModuleOnOff and setModuleOnOffEnabled, these are connected by signature string
    // to view slots of the same names, so a rename must also change the string table and
    // JurelView.
    void setAddress(int address);
    void setSystemType(JurelView::tSystemType sType);
    void setUserAreaText(QString text);
    void setMainboardTemperature(QString text);
    void setTECDCDCBoardTemperature(QString text);
    void setAdditionalTemperature(QString text);
    void setAdditionalTemperatureVisible(bool visible);
    void setTECActualTemperature(QString text);
    void setInputPower(QString text);
    void setOutputPower(QString text);
    void set12VInputVoltage(QString text);
    void setTECDCDCInputVoltage(QString text);
    void set12VTECInputCurrent(QString text);
    void setRFAmpModulePowerValue(QString text);
    void set3V3MCUVoltage(QString text);
    void setSHGConvEfficiency(QString text);
    void setRFGainVoltage(double value);
    void setTECSetpointTemperature(double value);
    void setTEC_P_Setpoint(double value);
    void setTEC_I_Setpoint(double value);
    void setTEC_D_Setpoint(double value);
    void setPDScaleSetpoint(double value);
    void setTECChangeLimitSetpoint(double value);
    void setTECEnableOnOff(bool on);
    // These two drive the on/off button built in createModuleOnOffPanel, not JurelView.
    void setModuleOnOff(bool on);
    void setModuleOnOffEnabled(bool enabled);
    void setPDAutoScaleState(int state);
    void setSHGConvAutoTuneState(int state);
    // The int carries the blink interval in ms from TalvexStatusTexts::lineCardLed.
    void setPowerLed(DHIndicator::Color color, int blinkFreq);
    void setStatusLed(DHIndicator::Color color, int blinkFreq);
    void setStatusText(QString text);
    void setModuleInfoView(bool view);
    void setModuleCurrentView(bool view);
    void setMCU3V3VoltageView(bool view);

public slots:
    void extMainLoop() override;

    // Read slots are bound by name through the register table; renaming one needs the same change
    // there.
    void onRegMainBoardTempRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                QByteArray data, quint32 readIndex, bool requested);
    void onRegTECBoardTempRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray data,
                               quint32 readIndex, bool requested);
    void onRegTECActualTempRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray data,
                                quint32 readIndex, bool requested);
    void onRegInputPowerRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray data,
                             quint32 readIndex, bool requested);
    void onRegOutputPowerRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray data,
                              quint32 readIndex, bool requested);
    void onReg12VInputVoltageRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                  QByteArray data, quint32 readIndex, bool requested);
    void onReg12VTECInputVoltageRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                     QByteArray data, quint32 readIndex, bool requested);
    void onReg12VTECInputCurrentRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                     QByteArray data, quint32 readIndex, bool requested);
    void onReg3V3MCUVoltageRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray data,
                                quint32 readIndex, bool requested);
    void onRegSHGConvEfficiencyRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                    QByteArray data, quint32 readIndex, bool requested);
    void onRegAdditionalTemperatureRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                        QByteArray data, quint32 readIndex, bool requested);
    void onRegRFGainVoltageEOMRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                   QByteArray data, quint32 readIndex, bool requested);
    void onRegTECSetpointTempRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                  QByteArray data, quint32 readIndex, bool requested);
    void onRegTEC_P_SetpointRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                 QByteArray data, quint32 readIndex, bool requested);
    void onRegTEC_I_SetpointRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                 QByteArray data, quint32 readIndex, bool requested);
    void onRegTEC_D_SetpointRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                 QByteArray data, quint32 readIndex, bool requested);
    void onRegPDScaleSetpointRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                  QByteArray data, quint32 readIndex, bool requested);
    void onRegTECChangeLimitRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                 QByteArray data, quint32 readIndex, bool requested);
    void onRegTECActivateRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray data,
                              quint32 readIndex, bool requested);
    void onRegEnableModuleRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray data,
                               quint32 readIndex, bool requested);
    void onRegPDAutoScaleRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray data,
                              quint32 readIndex, bool requested);
    void onRegSHGConvAutoTuneRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                  QByteArray data, quint32 readIndex, bool requested);
    void onRegAdditionalTempVisibleRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                        QByteArray data, quint32 readIndex, bool requested);
    void onRegLEDStatusRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray data,
                            quint32 readIndex, bool requested);
    void onRegUserAreaStrRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray data,
                              quint32 readIndex, bool requested);

    // The view's requests.
    void slotSHGConvWideTuneChanged(bool on);
    void slotSHGConvNarrowTuneChanged(bool on);
    void slotPIDParam_P_Changed(double value);
    void slotPIDParam_I_Changed(double value);
    void slotPIDParam_D_Changed(double value);
    // An index from 0 to 255 is written to register 0x30; others are dropped.
    void slotTECOnOffStateChanged(int index);
    void slotTECTempSetpointChanged(double value);
    void slotTECTempChangeLimitChanged(double value);
    void slotPDOutputSetpointChanged(double value);
    void slotPDOutputAutoScaleChanged(bool on);
    // The three view options only update the stored flags.
    void slotModuleInfoViewChanged(bool view);
    void slotModuleCurrentViewChanged(bool view);
    void slotMCU3V3VoltageViewChanged(bool view);
    void slotUserAreaChanged(QString text);
    void slotModuleOnOffChanged(bool on);

protected slots:
    void onDeviceStatusBitsChanged(KVDevice* device, quint32 statusBits) override;
    void onDeviceErrorCodeChanged(KVDevice* device, quint16 errorCode) override;
    // Keeps the PCB version current after construction.
    void onDevicePCBVersionChanged(KVDevice* device, quint8 pcbVersion);

private:
    // The registers in table order (0x10 to 0x1A, 0x20 to 0x26, 0x30 to 0x34, 0x3B, 0x8D).
    enum Reg {
        // Order must match the register table row for row; RegCount sizes m_regs and m_read.
        MainBoardTemp, TECBoardTemp, TECActualTemp, InputPower, OutputPower, InputVoltage12V, SupplyVoltage,
        SupplyCurrent, MCUVoltage3V3, SHGConvEfficiency, AdditionalTemp, RFGainVoltage, TECSetpoint, TEC_P, TEC_I,
        TEC_D, PDScale, TECChangeLimit, TECActivate, EnableModule, PDAutoScale, SHGConvAutoTune,
        AdditionalTempVisible, LedStatus, UserArea, RegCount
    };

    void loadSettings();
    void saveSettings();
    void setDeviceIcons();
    void createView();
    QWidget* createModuleOnOffPanel();
    void showModuleOnOff();
    void showPowerProduct();
    void showStatusText();
    // Writes the value in register units (scale, decimals) as 16 bits; a value the register
    // cannot hold writes nothing.
    void write16(Reg reg, double value, double scale, int decimals, bool isSigned);
    // Queues one byte to the register.
    void write8(Reg reg, quint8 value);
    // Settings key of an option for the current system kind.
    QString optionKey(const char* key);

    // Built with the error table from statusTable(); turns error codes into status texts.
    TalvexStatusTexts m_texts;
    // Zero-initialised, so every entry stays null when no device was attached at construction.
    KVRegister* m_regs[RegCount] = {};
    // Device values captured at construction.
    quint16 m_moduleType = 0;
    quint8 m_systemType = 0;
    quint8 m_pcbVersion = 0;

    // Register copies; the flags tell which were read at least once.
    qint16 m_mainBoardTemp = 0;
    // Raw counts in tenths of a mW, formatted by powerCell.
    quint16 m_inputPower = 0;
    quint16 m_outputPower = 0;
    // Decoded TEC supply voltage and current, multiplied by showPowerProduct.
    double m_supplyVoltage = 0.0;
    double m_supplyCurrent = 0.0;
    // Raw LED bytes from register 0x3B; bytes missing from the answer are 0.
    quint8 m_leds[4] = {0, 0, 0, 0};
    quint8 m_tecActivate = 0;
    // Raw byte of register 0x31; value 2 lets status bit 0x10 decide the button's shown state.
    quint8 m_enableModule = 0;
    // Read flags by Reg; cells and derived values wait on them.
    bool m_read[RegCount] = {};
    // Last user text, or the kind name after an empty read.
    QString m_userText;

    // Defaults until loadSettings replaces them with the stored choices for the kind.
    bool m_moduleInfoView = true;
    bool m_moduleCurrentView = true;
    bool m_mcu3V3VoltageView = true;

    // QPointer turns null when its object is destroyed, so a destroyed view or indicator reads as
    // null rather than dangling.
    QPointer<JurelView> m_view;
    QPointer<DHIndicator> m_powerIndicator;
    QPointer<DHIndicator> m_statusIndicator;
};
