#pragma once

#include "deviceextensionbase.h"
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
class LarvoxLCModuleExt : public DeviceExtensionBase
{
    Q_OBJECT

public:
    LarvoxLCModuleExt(MarvoMainWindow* mainWindow, MainControlPanel* controlPanel, KVHandler* handler,
                      KVController* controller, DeviceHandler* deviceHandler, DHDataItem* item, QObject* parent);
    ~LarvoxLCModuleExt() override;

    static DHExtensionId buildExtensionId();
    DHExtensionId extGetExtensionId() override { return buildExtensionId(); }
    QWidget* extRemoteControl() override;
    QVariant extColumnData(int column, int role) override;

signals:
    void setPowerSliderVisible(bool visible);
    void setCurrentSliderVisibleSt1(bool visible);
    void setCurrentSliderVisible(bool visible);
    void disablePowerCurrentModePage(bool disable);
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
    void setStatusText(QString text);
    void setFirmwareRevision(QString text);
    void setModuleTemperature(double value);
    void setUserAreaText(QString text);
    void setPowerCurrentMode(int index);
    void setEmission(bool on);

public slots:
    void extMainLoop() override;
    void powerDbmChanged(double value);
    void powerMwChanged(double value);
    void currentmAChangedSt1(double value);
    void currentmAChanged(double value);
    void powerCurrentModeChanged(int index);
    void userAreaChanged(QString text);
    void emissionChanged(bool on);

protected slots:
    void onDeviceErrorCodeChanged(KVDevice* device, quint16 errorCode) override;
    void onDeviceFwVerChanged(KVDevice* device, quint16 firmwareVer, QString firmwareStr) override;

    void onRegLEDStatusRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                            quint32 readIndex, bool requested);
    void onRegEmissionRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                           quint32 readIndex, bool requested);
    void onRegSetupBitsRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                            quint32 readIndex, bool requested);
    void onRegConfigBitsRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                             quint32 readIndex, bool requested);
    void onRegModuleTemperatureRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                    QByteArray readData, quint32 readIndex, bool requested);
    void onRegUserAreaStrRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                              quint32 readIndex, bool requested);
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
    enum Reg {
        RegLed, RegEmission, RegSetup, RegConfig, RegTemperature, RegUserArea, RegInputMw, RegOutputMw,
        RegOutputDbm, RegSetMw, RegSetDbm, RegSetSt1, RegSetSt2, RegCount
    };
    // A set-point register's value and range as its parameter set gives them.
    struct SetPoint
    {
        int value = 0;
        int min = 0;
        int max = 0;
    };

    void createView();
    bool readSetPoint(quint8 id, bool isSigned, SetPoint* point);
    void updateControlAccess();
    void columnChanged(int column);
    void write(Reg reg, double value);

    quint8 m_systemType = 0;
    quint16 m_firmwareNumber = 0;
    KVRegister* m_regs[RegCount] = {};
    quint8 m_leds[4] = {};
    quint8 m_emission = 0;
    quint16 m_setupBits = 0;
    quint16 m_configBits = 0;
    qint16 m_temperature = 0;
    QString m_userText;
    quint16 m_inputMw = 0;
    quint16 m_outputMw = 0;
    qint16 m_outputDbm = 0;
    SetPoint m_powerMw;
    SetPoint m_powerDbm;
    SetPoint m_currentSt1;
    SetPoint m_currentSt2;
    TalvexStatusTexts m_texts;
    LarvoxExtParts::TreeLamps m_treeLamps;
    QPointer<LarvoxLCModuleExtSynchronizer> m_synchronizer;
};
