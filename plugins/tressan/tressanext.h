#pragma once

#include "deviceextensionbase.h"
#include "indicator.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QTimer>

class KVRegister;

// Device logic of the Tressan bandpass-filter accessory (module type 0x68): up to three
// motorised filter slots, each holding the start filter (lower band edge), the stop filter
// (upper band edge) or the amplitude filter. At start-up it reads each slot's setup and, for
// fitted slots, its range; then it turns the band the user sets (centre and bandwidth, or start
// and stop) into slot set points within those ranges, honours the two bandwidth restrictions,
// reads the set points back into the view, reports lamps and texts from the status bits and the
// error code, homes the filters, and sweeps the centre wavelength on its own 100 ms timer. Its
// view shows the operating panel of the laser it sits under.
class TressanExt : public DeviceExtensionBase
{
    Q_OBJECT

public:
    TressanExt(MarvoMainWindow* mainWindow, MainControlPanel* controlPanel, KVHandler* handler,
               KVController* controller, DeviceHandler* deviceHandler, DHDataItem* item, QObject* parent);
    ~TressanExt() override;

    static DHExtensionId buildExtensionId();
    DHExtensionId extGetExtensionId() override { return buildExtensionId(); }

    // Filter roles: the slot (1 to 3) that holds each, 0 for none.
    int startSlot() const { return m_startSlot; }
    int stopSlot() const { return m_stopSlot; }
    int amplitudeSlot() const { return m_amplitudeSlot; }
    // 0 idle, 1 starting, 2 running.
    int sweepState() const { return m_sweepState; }

    // The register value of a set point: tenths, halves up, within [lower, upper].
    static quint16 setPointValue(double value, double lower, double upper);

signals:
    void setAddress(int address);
    void setInterlockIndicator(Indicator::Color color, bool blink = false);
    void setOutputShutterIndicator(Indicator::Color color, bool blink = false);
    void setIrShutterIndicator(Indicator::Color color, bool blink = false);
    void setStatusIndicator(Indicator::Color color, bool blink = false);
    void setStatusText(QString text);
    void setMonitorInputGain(double value);
    void setMonitorInput(double value);
    void setCenter(double value);
    void setCenterRange(double min, double max);
    void setBandwidth(double value);
    void setBandwidthRange(double min, double max);
    void setStart(double value);
    void setStartRange(double min, double max);
    void setStop(double value);
    void setStopRange(double min, double max);
    void setAmplitude(double value);
    void setAmplitudeRange(double min, double max);
    void enableBandwidth(bool enable);
    void enableStartStop(bool enable);
    void enableAmplitude(bool enable);
    void enableCenterSweep(bool enable);
    void setFixedStart(bool fixed, double value);
    void setFixedStop(bool fixed, double value);
    void setSweepType(int index);
    void setSweepStartWavelength(double value);
    void setSweepStopWavelength(double value);
    void setSweepStartStopWavelengthRange(double min, double max);
    void setSweepStep(double value);
    void setSweepStepRange(double min, double max);
    void setSweepSpeed(double seconds);
    void setSweepSpeedRange(double min, double max);
    void setSweepWavelengthValue(double value);
    void setSweepStatus(bool on);

public slots:
    void extMainLoop() override;

    void onRegFilter1Read(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                          quint32 readIndex, bool requested);
    void onRegFilter2Read(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                          quint32 readIndex, bool requested);
    void onRegFilter3Read(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                          quint32 readIndex, bool requested);
    void onRegMonitorGainRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                              quint32 readIndex, bool requested);
    void onRegMonitorRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                          quint32 readIndex, bool requested);
    void onRegSetupBitsRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                            quint32 readIndex, bool requested);

    // View actions.
    void systemInfoViewChanged(bool view);
    void outputPowerMonitorViewChanged(bool view);
    void homeFilterClicked();
    void centerChanged(double value);
    void bandwidthChanged(double value);
    void startChanged(double value);
    void stopChanged(double value);
    void amplitudeChanged(double value);
    void largeBandwidthAllowed(bool allowed);
    void smallBandwidthAllowed(bool allowed);
    void sweepTypeChanged(int index);
    void sweepStartWavelengthChanged(double value);
    void sweepStopWavelengthChanged(double value);
    void sweepStepChanged(double value);
    void sweepSpeedChanged(double seconds);
    void sweepButtonClicked(bool on);
    void sweepLoop();

protected slots:
    void onDeviceStatusBitsChanged(KVDevice* device, quint32 statusBits) override;
    void onDeviceErrorCodeChanged(KVDevice* device, quint16 errorCode) override;

private:
    static constexpr int SlotCount = 3;

    void readSettings();
    void writeSettings();
    void createView();
    bool readFilterSetup(int slot);
    bool readFilterRange(int slot);
    void applyFilterSetup();
    void onSetPointRead(int slot, RegGetStatusTypes status, const QByteArray& data, bool requested);
    void updateCenterAndBandwidth(bool requested);
    // Writes the value to the slot's register, within the slot's range; nothing for slot 0.
    void writeSetPoint(int slot, double value);
    bool busy() const { return (m_statusBits & 0x7000) != 0; }
    // True while a set point queued on the start or the stop slot has not been sent yet.
    bool bandWriteUnsent() const;
    QString sweepKey(const char* key);

    QPointer<KVRegister> m_slotRegs[SlotCount];
    QPointer<KVRegister> m_monitorGainReg;
    QPointer<KVRegister> m_monitorReg;
    QPointer<KVRegister> m_setupBitsReg;

    bool m_settingsLoaded = false;
    QString m_uniqueId;
    QString m_statusText;
    quint8 m_setup[SlotCount] = {0, 0, 0};
    quint16 m_setupBits = 0;

    int m_stopSlot = 0;
    int m_startSlot = 0;
    int m_amplitudeSlot = 0;
    double m_lower[SlotCount] = {0, 0, 0};
    double m_upper[SlotCount] = {0, 0, 0};
    double m_minBandwidth = 0;
    double m_maxBandwidth = 0;
    double m_center = 0;
    double m_bandwidth = 0;
    double m_start = 0;
    double m_stop = 0;

    int m_sweepType = 0;
    quint32 m_sweepStart = 0; // pm
    quint32 m_sweepStop = 0;  // pm
    quint32 m_sweepStep = 0;  // pm
    quint16 m_sweepInterval = 0; // tenths of a second
    bool m_sweepRequest = false;
    bool m_largeRestriction = false;
    bool m_smallRestriction = false;
    bool m_viewSystemInfo = false;
    bool m_viewOutputPowerMonitor = false;
    int m_sweepState = 0;
    QTimer m_sweepTimer;
    quint32 m_sweepCurrent = 0; // pm
    quint32 m_waitTicks = 0;
    bool m_inSweepLoop = false;
};
