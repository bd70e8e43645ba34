#pragma once

#include "deviceextensionbase.h"
#include "larvoxextparts.h"
#include "talvexstatustexts.h"

#include <QByteArray>
#include <QString>

class KVRegister;

// What the Larvox extensions (line card and benchtop amplifier) share: the emission, setup-bit,
// configuration-bit and user-text readings, the error code as the status text, the firmware text,
// the emission panel and the signals that carry these and the power/current mode to the view.
// A product decides in controlBitsChanged() what the setup and configuration bits open.
class LarvoxModuleExtBase : public DeviceExtensionBase
{
    Q_OBJECT

public:
    // The status texts' translation context and product table, and the text an unreadable or
    // empty user text shows.
    LarvoxModuleExtBase(MarvoMainWindow* mainWindow, MainControlPanel* controlPanel, KVHandler* handler,
                        KVController* controller, DeviceHandler* deviceHandler, DHDataItem* item, QObject* parent,
                        const char* textContext, const TalvexStatusTexts::ProductTable& statusTable,
                        const char* defaultUserText);
    ~LarvoxModuleExtBase() override;

    QWidget* extRemoteControl() override;

signals:
    void setEmission(bool on);
    void setStatusText(QString text);
    void setFirmwareRevision(QString text);
    void setUserAreaText(QString text);
    void setPowerCurrentMode(int index);
    void setPowerSliderVisible(bool visible);
    void setCurrentSliderVisible(bool visible);
    void disablePowerCurrentModePage(bool disable);

public slots:
    virtual void emissionChanged(bool on) = 0;

protected slots:
    void onDeviceErrorCodeChanged(KVDevice* device, quint16 errorCode) override;
    void onDeviceFwVerChanged(KVDevice* device, quint16 firmwareVer, QString firmwareStr) override;

    void onRegEmissionRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                           quint32 readIndex, bool requested);
    void onRegSetupBitsRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                            quint32 readIndex, bool requested);
    void onRegConfigBitsRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                             quint32 readIndex, bool requested);
    void onRegUserAreaStrRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                              quint32 readIndex, bool requested);

protected:
    // The tree columns both products fill from these readings.
    enum SharedColumn { ColumnUserText = 118 };

    // The setup or configuration bits changed.
    virtual void controlBitsChanged() = 0;
    void columnChanged(int column);

    quint8 m_emission = 0;
    quint16 m_setupBits = 0;
    quint16 m_configBits = 0;
    QString m_userText;
    TalvexStatusTexts m_texts;
    LarvoxExtParts::TreeLamps m_treeLamps;

private:
    QString m_defaultUserText;
};
