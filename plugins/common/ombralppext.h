/*
 * Declares the extension that stands between the module's registers and its view. Register reads
 * and device callbacks arrive on the private slots and leave as the public signals, which the
 * view's setters of the same names receive. View actions return on the other private slots and end
 * in register writes. Registers sit in one array indexed by Reg. The helpers take a Parameter, so
 * one body can serve D2, D3, D4 and WL.
 */
#pragma once

#include "deviceextensionbase.h"
#include "indicator.h"
#include "kvtypes.h"

#include <QByteArray>
#include <QPointer>
#include <QString>

class DeviceData;
class KVDevice;
class KVRegister;
class StretcherSetPoints;

// Device logic of the pulse-picker module with its pulse stretcher (module type 0x7B). It polls
// the repetition-rate divider, the stretcher's four active set points (dispersion D2, D3, D4,
// wavelength offset WL), their actual values and the stretcher firmware; turns the status bits
// and the error code into lamps and texts; and turns the actions of its view OmbralPPView into
// register writes: set values, steps (applied shortly after), apply, profile recall and save,
// stretcher reset. After a recall or reset the active set points are read again and become the
// set values on the module and in the view. The view borrows the emission panel of the laser
// the module hangs under.
class OmbralPPExt : public DeviceExtensionBase
{
    Q_OBJECT

public:
    // The order D2, D3, D4, WL is also the order of each group of four per-parameter signals and
    // slots below. ParameterCount is the number of parameters and is used to size arrays.
    enum Parameter { D2, D3, D4, WL, ParameterCount };

    // The main window, control panel, handlers, controller and data item are passed to
    // DeviceExtensionBase. The view and the registers are created from them.
    OmbralPPExt(MarvoMainWindow* mainWindow, MainControlPanel* controlPanel, KVHandler* handler,
                KVController* controller, DeviceHandler* deviceHandler, DHDataItem* item, QObject* parent);
    ~OmbralPPExt() override;

    // The descriptor "Talvex Pulse Picker Extension" and its identifier (the settings group).
    static DHExtensionId buildExtensionId();
    static QString extensionIdentifier();

    // Returns the descriptor that buildExtensionId builds.
    DHExtensionId extGetExtensionId() override;

    // State, for inspection.
    float setValue(Parameter p) const;
    // The step applied by the add and subtract actions of parameter p, as last received from the
    // view's step field.
    float delta(Parameter p) const;

    // The limits of every set value.
    static constexpr float SetValueMin = -100.0f;
    static constexpr float SetValueMax = 100.0f;
    // Delay of apply after a step and of the set-point read-back after a recall.
    static constexpr int StepApplyDelayMs = 250;
    static constexpr int StretcherResetReadDelayMs = 4500;

signals:
    // Most of these signals have a slot of the same name and signature in the view, so each one
    // carries a single value into a single widget.
    void setAddress(int address);
    void disableRepRateFeatures(bool disable);
    void disableRepRateDividerFeatures(bool disable);
    void setTPSR_D2_SetPointValue(double value);
    void setTPSR_D3_SetPointValue(double value);
    void setTPSR_D4_SetPointValue(double value);
    void setTPSR_WL_SetPointValue(double value);
    void setTPSR_D2_DeltaValue(double value);
    void setTPSR_D3_DeltaValue(double value);
    void setTPSR_D4_DeltaValue(double value);
    void setTPSR_WL_DeltaValue(double value);
    void setTPSR_D2_CurrentValue(double value);
    void setTPSR_D3_CurrentValue(double value);
    void setTPSR_D4_CurrentValue(double value);
    void setTPSR_WL_CurrentValue(double value);
    void setRepRate(double value);
    void setRepRateDivider(double value);
    void setRepRateRange(double min, double max);
    void setRepRateDividerSteps(QList<double> list);
    void setRepRateSteps(QList<double> list);
    // The view's slot for this signal is empty, so the lamp state is not shown. The same holds for
    // the limit indicator.
    void setInterlockIndicator(Indicator::Color color, bool blink = false);
    void setStatusIndicator(Indicator::Color color, bool blink = false);
    void setStatusText(QString text);
    void setPulseStretcherReadyIndicator(Indicator::Color color, bool blink = false);
    void setPulseStretcherLimitIndicator(Indicator::Color color, bool blink = false);
    void setPulseStretcherErrorIndicator(Indicator::Color color, bool blink = false);
    void setPulseStretcherText(QString text);
    void setPulseStretcherResetButtonVisible(bool visible);
    void setPulseStretcherInvalidProfileResetButtonVisible(bool visible);
    void setPPFirmwareVersion(QString text);
    void setPSFirmwareVersion(QString text);
    void setSystemInfoView(bool view);

private slots:
    // Called repeatedly by the base class. The polling of the registers listed in the class
    // comment runs from here.
    void extMainLoop() override;

    // Status bits and error code are mapped to the status lamp, the stretcher lamps and their
    // texts.
    void onDeviceStatusBitsChanged(KVDevice* device, quint32 statusBits) override;
    void onDeviceErrorCodeChanged(KVDevice* device, quint16 errorCode) override;
    void onDeviceFwVerChanged(KVDevice* device, quint16 firmwareVer, QString firmwareStr) override;

    // Read callbacks share one signature: the register, the read status, the data type, the raw
    // bytes, a read index, and whether the read was explicitly requested.
    void onRegRepRateDividerRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                 QByteArray readData, quint32 readIndex, bool requested);
    // Reads of the active set points. After a recall or reset these become the set values shown in
    // the view.
    void onRegTPSR_D2_SetPointReadRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                       QByteArray readData, quint32 readIndex, bool requested);
    void onRegTPSR_D3_SetPointReadRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                       QByteArray readData, quint32 readIndex, bool requested);
    void onRegTPSR_D4_SetPointReadRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                       QByteArray readData, quint32 readIndex, bool requested);
    void onRegTPSR_WL_SetPointReadRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                       QByteArray readData, quint32 readIndex, bool requested);
    // Reads of the actual values. They are sent to the view's labels, which show one decimal.
    void onRegTPSR_D2_CurrentValueRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                       QByteArray readData, quint32 readIndex, bool requested);
    void onRegTPSR_D3_CurrentValueRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                       QByteArray readData, quint32 readIndex, bool requested);
    void onRegTPSR_D4_CurrentValueRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                       QByteArray readData, quint32 readIndex, bool requested);
    void onRegTPSR_WL_CurrentValueRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                       QByteArray readData, quint32 readIndex, bool requested);
    // Read of the register that RegSetPoints indexes.
    void onRegGetStretcherSetPointsRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                        QByteArray readData, quint32 readIndex, bool requested);
    void onRegStretcherFWVersionRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                     QByteArray readData, quint32 readIndex, bool requested);

    // Slots fed by the view's outgoing signals, one for each control. The add and subtract slots
    // step a set value by its delta.
    void repRateChanged(double value);
    void repRateDividerChanged(double value);
    void stretcher_D2_ValueChanged(double value);
    void stretcher_D2_DeltaChanged(double value);
    void stretcher_D2_AddClicked();
    void stretcher_D2_SubClicked();
    void stretcher_D3_ValueChanged(double value);
    void stretcher_D3_DeltaChanged(double value);
    void stretcher_D3_AddClicked();
    void stretcher_D3_SubClicked();
    void stretcher_D4_ValueChanged(double value);
    void stretcher_D4_DeltaChanged(double value);
    void stretcher_D4_AddClicked();
    void stretcher_D4_SubClicked();
    void stretcher_WL_ValueChanged(double value);
    void stretcher_WL_DeltaChanged(double value);
    void stretcher_WL_AddClicked();
    void stretcher_WL_SubClicked();
    void setAllValuesClicked();
    void recallFactory1Clicked();
    void recallFactory2Clicked();
    void recallFactory3Clicked();
    void recallUser1Clicked();
    void recallUser2Clicked();
    void recallUser3Clicked();
    void saveUser1Clicked();
    void saveUser2Clicked();
    void saveUser3Clicked();
    void saveStartupClicked();
    void pulseStretcherResetClicked();
    void pulseStretcherInvalidProfileResetClicked();
    void systemInfoViewChanged(bool view);

    // Helper slots, so a timer or another signal can trigger them as well as direct calls.
    void refreshPulseStretcherErrorIndicator();
    void refreshDisablePulseStretcherControls();
    // Run after a delay so the module has time to settle before the active set points are read
    // back.
    void delayedReadSetpoint();

private:
    // Index into m_regs. RegCount sizes the array and must stay last.
    enum Reg { RegDivider, RegStretcherReset, RegSetD2, RegSetD3, RegSetD4, RegSetWL, RegApply, RegRecallFactory,
               RegSaveUser, RegRecallUser, RegSaveStartup, RegActiveD2, RegActiveD3, RegActiveD4, RegActiveWL,
               RegActualD2, RegActualD3, RegActualD4, RegActualWL, RegSetPoints, RegStretcherFw,
               RegInvalidProfileReset, RegCount };

    bool readReg71();
    void createView();
    void readSettings();
    void writeSettings();

    // Shared body of the four set-point read slots. requested is passed on, so the helper can tell
    // a requested read from a plain poll.
    void activeSetPointRead(Parameter p, RegGetStatusTypes status, const QByteArray& data, bool requested);
    // Shared body of the four actual-value read slots.
    void actualValueRead(Parameter p, RegGetStatusTypes status, const QByteArray& data);
    // Sends value on the set-point signal that belongs to p.
    void emitSetPoint(Parameter p, double value);
    // Writes value to the register reg. readBackDelayMs, when given, is the delay before a
    // read-back. The default is -1.
    void command(Reg reg, quint8 value, int readBackDelayMs = -1);

    // Last status text sent to the view.
    QString m_statusText;
    // Starts as null until it is set.
    StretcherSetPoints* m_stretcher = nullptr;
    QString m_psFirmware;
    // Starts true, which shows the system-info block. The view's checkbox reports changes through
    // systemInfoViewChanged.
    bool m_viewSystemInfo = true;
    double m_baseRepRate = 0;

    // Each QPointer becomes null by itself if its register object is destroyed, so an entry must
    // be checked before use.
    QPointer<KVRegister> m_regs[RegCount];
};
