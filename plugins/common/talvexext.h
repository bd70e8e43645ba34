#pragma once

#include "laserstatusextbase.h"
#include "indicator.h"
#include "kvtypes.h"
#include "talvexstatustexts.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>

class DeviceData;
class DeviceHandlerData;
class KVDevice;
class KVRegister;
class TalvexView;
struct TalvexEdition;

// Device logic of the main laser with booster: the main board (module type 0x71) with a booster
// (0x6A), a front panel (0x61) and optionally a pulse picker (0x64) on one bus. It polls the
// main board's and the booster's registers, turns every value into a signal for its view
// TalvexView, and turns every action of the view and of the emission button into a queued
// register write. Its main loop builds the view once the board is in normal mode and runs the
// start-up reads (module list, front-panel ranges, booster ranges and capabilities) until they
// all succeed; then the extension is ready.
//
// Other main-laser products run this same code with their own edition (TalvexEdition): their
// descriptor, names and texts and the few behaviours in which they differ.
class TalvexExt : public LaserStatusExtBase
{
    Q_OBJECT

public:
    // The Talvex main laser.
    TalvexExt(MarvoMainWindow* mainWindow, MainControlPanel* controlPanel, KVHandler* handler,
              KVController* controller, DeviceHandler* deviceHandler, DHDataItem* item, QObject* parent);
    // The main laser of the given edition (a constant that outlives the extension).
    TalvexExt(const TalvexEdition& edition, MarvoMainWindow* mainWindow, MainControlPanel* controlPanel,
              KVHandler* handler, KVController* controller, DeviceHandler* deviceHandler, DHDataItem* item,
              QObject* parent);
    ~TalvexExt() override;

    // The descriptor of the main-laser extension ("Talvex Extension").
    static DHExtensionId buildExtensionId();
    // Its identifier; it names the settings groups "Extensions/..." and "Synchronizers/...".
    static QString extensionIdentifier();

    DHExtensionId extGetExtensionId() override;
    QWidget* extRemoteControl() override;

    // Start-up steps; each returns false to end the attempt (see extMainLoop).
    bool findBooster();
    bool readFrontpanelReg3A();
    bool readFrontpanelRegB1();
    bool readFrontpanelReg38();
    bool readBoosterRegs();
    bool readBoosterRegB0();

    void updateOutputPowerMw(quint16 powerSetRaw);
    void updatePowerlockIndicator();

    void createView();
    void showView(bool show);

    void readSettings();
    void writeSettings();

    static QString shortFirmwareVersion(const QString& text) { return TalvexStatusTexts::shortFirmwareVersion(text); }
    static int nimDelayFromBits(quint16 mask);

    // State, for inspection.
    QByteArray moduleList() const { return m_moduleList; }
    int frontPanelAddress() const;
    int boosterAddress() const;
    bool pulsePickerPresent() const;
    KVDevice* boosterDevice() const;
    bool emissionState() const { return m_emission; }
    const TalvexEdition& edition() const { return m_edition; }
    // The emission value a request writes: off 0, on the edition's value plus the boosters of
    // the module list.
    quint8 emissionValue(bool on) const;

signals:
    void setEmissionLS(bool on);
    void setAddress(int address);
    void setRepRateSliderVisibility(bool visible);
    void setRepetitionRateVisibility(bool visible);
    void setOutputPowerMw(double value);
    void setOutputPowerPercent(double value);
    void setOutputPowerIndex(int index);
    void setOutputPowerIndexVisbility(int index, bool visible);
    void setPowerMw(double value);
    void setPowerPercent(double value);
    void setPowerIndex(int index);
    void setPowerIndexVisibility(int index, bool visible);
    void setOutputCurrentMa(double value);
    void setOutputCurrentPercent(double value);
    void setOutputCurrentIndex(int index);
    void setOutputCurrentIndexVisbility(int index, bool visible);
    void setCurrentMa(double value);
    void setCurrentPercent(double value);
    void setCurrentIndex(int index);
    void setCurrentIndexVisibility(int index, bool visible);
    void setPowerRangeMw(double min, double max);
    void setPowerRangePercent(double min, double max);
    void setCurrentRangeMa(double min, double max);
    void setCurrentRangePercent(double min, double max);
    void setRepRate(double value);
    void setRepRateDivider(double value);
    void setRepRateRange(double min, double max);
    void setRepRateDividerSteps(QList<double> list);
    void setRepRateSteps(QList<double> list);
    void setNimDelay(double value);
    void setNimDelayRange(double min, double max);
    void setNimDelaySteps(QList<double> list);
    void setStatusIndicator(Indicator::Color color, bool blink);
    void setSafeModeResetButtonVisible(bool visible);
    void setPowerlockIndicator(Indicator::Color color, bool blink);
    void setExtFeedback(double value);
    void setUserAreaText(QString text);
    void setDate(quint8 day, quint8 month, quint8 year);
    void setTime(quint8 hour, quint8 min, quint8 sec);
    void setPowerMonitor(double value);
    void setPumpCurrent(double value);
    void setPumpTemperature(double value);
    void setReflection(double value);
    void setInputMonitor(double value);
    void setRuntime(double value);
    void setServiceCounter(double value);
    void setExternPowerlockInterval(double value);
    void setExternModulation(int index);
    void setExternTrigger(int index);
    void setExternModulationVisibility(bool visible);
    void setExternTriggerVisibility(bool visible);
    void setExternPowerLockIntervalVisibility(bool visible);
    void setOperatingMode(int index);
    void setPowerOperatingModeVisibility(bool visible);
    void setCurrentOperatingModeVisibility(bool visible);
    void setPowerModulationOperatingModeVisibility(bool visible);
    void setCurrentModulationOperatingModeVisibility(bool visible);
    void setPowerLockOperatingModeVisibility(bool visible);

public slots:
    void extMainLoop() override;
    void enableMainControlWidget(bool enable);

    // The main board's error code (the other device signals are the base's).
    void onDeviceErrorCodeChanged(KVDevice* device, quint16 errorCode) override;

    // Main-board registers.
    void onRegEmissionRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                           quint32 readIndex, bool requested);
    void onRegUserTextRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                           quint32 readIndex, bool requested);
    void onRegClockRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                        quint32 readIndex, bool requested);
    void onRegPowerSetPercentRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                  QByteArray readData, quint32 readIndex, bool requested);
    void onRegCurrentSetPercentRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                    QByteArray readData, quint32 readIndex, bool requested);
    void onRegSetupBitsRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                            quint32 readIndex, bool requested);
    void onRegRepRateDividerRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                 QByteArray readData, quint32 readIndex, bool requested);
    void onRegNimDelayRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                           quint32 readIndex, bool requested);
    // The main board's run time (editions that keep it there).
    void onRegRunTimeRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                          quint32 readIndex, bool requested);

    // Booster device and registers.
    void onBoosterErrorCodeChanged(KVDevice* device, quint16 errorCode);
    void onBoosterRegConfigRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                QByteArray readData, quint32 readIndex, bool requested);
    void onBoosterRegSetupRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                               quint32 readIndex, bool requested);
    void onBoosterRegActRepRateRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                    QByteArray readData, quint32 readIndex, bool requested);
    void onBoosterRegStdRepRateRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                    QByteArray readData, quint32 readIndex, bool requested);
    void onBoosterRegRunTimeRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                 QByteArray readData, quint32 readIndex, bool requested);
    void onBoosterRegMaxLevelReductionRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                           QByteArray readData, quint32 readIndex, bool requested);
    void onBoosterRegPowerlockSetupRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                        QByteArray readData, quint32 readIndex, bool requested);
    void onBoosterRegPowerlockStatusRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                         QByteArray readData, quint32 readIndex, bool requested);
    void onBoosterRegPowerlockIntervalRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                           QByteArray readData, quint32 readIndex, bool requested);
    void onBoosterRegVisMonitorRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                    QByteArray readData, quint32 readIndex, bool requested);
    void onBoosterRegExtFeedbackRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                     QByteArray readData, quint32 readIndex, bool requested);
    void onBoosterRegPumpTempRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                  QByteArray readData, quint32 readIndex, bool requested);
    void onBoosterRegPumpCurrentRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                     QByteArray readData, quint32 readIndex, bool requested);
    void onBoosterRegReflectionRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                    QByteArray readData, quint32 readIndex, bool requested);
    void onBoosterRegInputMonitorRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                      QByteArray readData, quint32 readIndex, bool requested);

    // Emission button of the remote control: writes the state asked for.
    void emissionChangedByRC(bool on);

    // View actions.
    void operatingModeChanged(int index);
    void outputPowerIndexChanged(int index);
    void powerMwChanged(double value);
    void powerPercentChanged(double value);
    void powerIndexChanged(int index);
    void outputCurrentIndexChanged(int index);
    void currentMaChanged(double value);
    void currentPercentChanged(double value);
    void currentIndexChanged(int index);
    void repRateChanged(double value);
    void repRateDividerChanged(double value);
    void nimDelayChanged(double value);
    void interlockResetClicked();
    void userAreaChanged(QString text);
    void watchdogChanged(int index);
    void watchdogTimeoutChanged(int value);
    void clockButtonClicked();
    void externPowerLockIntervalChanged(double value);
    void externModulationChanged(int v);
    void externTriggerChanged(int v);
    void safeModeResetClicked();

private:
    // Registers by their role; the index into m_mainRegs and m_boosterRegs.
    enum MainReg { RegEmission, RegInterlock, RegWatchdog, RegUserText, RegClock, RegPowerSet, RegCurrentSet,
                   RegSetupBits, RegRepRateDivider, RegNimDelay, RegRunTime, MainRegCount };
    enum BoosterReg { BRegConfig, BRegSetup, BRegActRepRate, BRegStdRepRate, BRegRunTime, BRegMaxLevelReduction,
                      BRegPowerlockSetup, BRegPowerlockStatus, BRegPowerlockInterval, BRegVisMonitor,
                      BRegExtFeedback, BRegPumpTemp, BRegPumpCurrent, BRegReflection, BRegInputMonitor,
                      BoosterRegCount };

    KVRegister* createRegister(KVDevice* device, quint8 id, PriorityTypes priority, const char* slotName);
    static void queueWrite(KVRegister* reg, const QByteArray& bytes);
    // Blocking start-up read; a failure (status not 0, or no byte where bytes are required) adds
    // prefix + the status text to the message list.
    bool startupRead(quint8 address, quint8 id, const QString& prefix, bool needBytes, QByteArray* data);
    bool boosterRangeRead(quint8 id, QByteArray* data);
    void createBoosterRegisters();
    void dropBooster();

    const TalvexEdition& m_edition;
    DeviceHandlerData* m_handlerData = nullptr;
    QPointer<KVDevice> m_booster;

    quint16 m_moduleType = 0;
    QString m_userText;
    bool m_emission = false;
    QByteArray m_moduleList;

    int m_outputPowerIndex = 0;
    int m_powerIndex = 0;
    int m_outputCurrentIndex = 0;
    int m_currentIndex = 0;

    double m_baseRepRate = 0;
    double m_maxDivider = 0;
    quint16 m_divider = 0;
    quint16 m_powerSetRaw = 0;
    // Whether the power set point and the divider have been read (the divided output power
    // needs both).
    bool m_dividerRead = false;
    bool m_powerSetRead = false;
    quint16 m_maxPower = 0;
    quint32 m_actRepRate = 0;
    quint32 m_stdRepRate = 0;
    quint8 m_boosterSetup = 0;
    quint8 m_powerlockSetup = 0;
    quint8 m_powerlockStatus = 0;
    quint16 m_powerlockInterval = 0;

    QPointer<KVRegister> m_mainRegs[MainRegCount];
    QPointer<KVRegister> m_boosterRegs[BoosterRegCount];
};
