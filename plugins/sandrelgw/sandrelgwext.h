#pragma once

#include "deviceextensionbase.h"
#include "indicator.h"
#include "sandrelgwtopology.h"

#include <QPointer>
#include <QString>

class KVFloatRegisterHelper;
class KVRegisterHelper;
class KVUInt16RegisterHelper;
class SandrelGWView;

// Device logic shared by the five variants of the Sandrel harmonics gateway (module type 0x3B):
// the polled measurement and setting registers behind typed helpers, lamps and the status text
// from the status bits and error code, the firmware text with the Kestrun board's version, the
// pump-input and SHG power columns of the device tree, and the "viewSystemInfo" option, which
// all variants keep in one settings group. Ready whenever the device is in mode Normal; there
// are no start-up reads. A variant supplies its view and its module-type text.
class SandrelGWExt : public DeviceExtensionBase
{
    Q_OBJECT

public:
    SandrelGWExt(MarvoMainWindow* mainWindow, MainControlPanel* controlPanel, KVHandler* handler,
                 KVController* controller, DeviceHandler* deviceHandler, DHDataItem* item, QObject* parent);
    ~SandrelGWExt() override;

    // One descriptor, with an empty name, for every variant.
    static DHExtensionId buildExtensionId();
    DHExtensionId extGetExtensionId() override { return buildExtensionId(); }
    QVariant extColumnData(int columnId, int role) override;

    virtual QString moduleTypeText() const = 0;
    QString userAreaText() const { return QStringLiteral("SANDREL-GW - ") + moduleTypeText(); }
    // Input-power proxies reported every turn.
    Q_INVOKABLE virtual int inputPowerSourceCount() const { return 1; }

    // The modules behind the main device (0x34) above the gateway, from its register 0x7C;
    // false without such a device or on a failed read (the list is then left as it was).
    bool readTopology(TopologyList& list);
    // The n-th input-power source (0x3A, flagged) among the gateway's own children.
    KVDevice* inputPowerSourceDevice(const TopologyList& list, int n);

    SkelvinDevice& inputPower(int index) { return m_inputPower[index]; }
    SandrelGWView* view() const;

signals:
    void setAddress(int address);
    void setInterlockIndicator(Indicator::Color color, bool blink = false);
    void setStatusIndicator(Indicator::Color color, bool blink = false);
    void setStatusText(QString text);
    void setSystemInfoView(bool view);

public slots:
    void extMainLoop() override;
    void systemInfoViewChanged(bool view);
    void slotSetKestrunFirmwareVersion(int firmwareVersion);

protected slots:
    void onDeviceStatusBitsChanged(KVDevice* device, quint32 statusBits) override;
    void onDeviceErrorCodeChanged(KVDevice* device, quint16 errorCode) override;
    void onDeviceFwVerChanged(KVDevice* device, quint16 firmwareVer, QString firmwareStr) override;

protected:
    virtual SandrelGWView* newView(QWidget* parent) const = 0;
    virtual void connectView(SandrelGWView* view);
    // A polled register of the gateway with a typed helper that is deleted with it.
    template <typename Helper>
    Helper* createHelper(quint8 id, PriorityTypes priority);

private:
    void requestReads();
    void readSettings();
    void writeSettings();
    void createView();
    void emitFirmwareVersion();

    // Every register helper, so that a new view can ask them all for a fresh read.
    QList<QPointer<KVRegisterHelper>> m_helpers;
    QPointer<SandrelGWView> m_view;
    SkelvinDevice m_inputPower[3];
    QString m_kestrunFirmware;
    QString m_statusText;
    bool m_viewSystemInfo = true;

    QPointer<KVUInt16RegisterHelper> m_kestrunVersion; // 0xE0
    QPointer<KVFloatRegisterHelper> m_tec1Actual;      // 0xBA
    QPointer<KVFloatRegisterHelper> m_tec1Setpoint;    // 0xB9
    QPointer<KVFloatRegisterHelper> m_pumpInput;       // 0x91, column 106
    QPointer<KVFloatRegisterHelper> m_shgPower;        // 0x9D, column 108
    QPointer<KVFloatRegisterHelper> m_operationTime;   // 0xE8
    QPointer<KVFloatRegisterHelper> m_pumpWattHours;   // 0xEA
    QPointer<KVFloatRegisterHelper> m_shgWattHours;    // 0xED
    QPointer<KVUInt16RegisterHelper> m_boardTemperature; // 0x19
};

// Repaints one device-tree column of the extension's item whenever a register helper reports a
// change; lives as long as both the helper and the extension.
class ColumnDataChangeSignal : public QObject
{
    Q_OBJECT

public:
    ColumnDataChangeSignal(SandrelGWExt* ext, int columnId, KVRegisterHelper* helper);

public slots:
    void slotOnChange();

private:
    QPointer<SandrelGWExt> m_ext;
    int m_columnId;
};
