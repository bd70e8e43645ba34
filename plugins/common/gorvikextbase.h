#pragma once

#include "deviceextensionbase.h"
#include "ethernetblock.h"
#include "gorvikviewbase.h"
#include "indicator.h"
#include "kvdevice.h"
#include "kvregister.h"
#include "modulelistdecoder.h"
#include "talvexstatustexts.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>

// Device logic that the Gorvik and G3 lasers share: a main board with a seed (0x62), a booster
// (0x6A), an Ethernet-to-serial module (0x81) and optionally a pulse picker (0x64) on its bus.
// The board's module list (0x79, continued in 0x7A) hangs every listed module under the board;
// the start-up reads take the booster's limits and capabilities, the seed's base rate and the
// board's largest divider; then the board's registers are polled and relayed to the view, and
// the view's and the operating panel's requests become queued writes.
//
// A product adds its own registers, signals and view through the hooks below.
class GorvikExtBase : public DeviceExtensionBase
{
    Q_OBJECT

public:
    // What distinguishes the products in the shared code.
    struct Product
    {
        DHExtensionId (*descriptor)();   // the plug-in's descriptor
        const char* translationContext;  // the extension's class name
        QString icon16;
        QString icon32;
        quint8 emissionOn;               // byte written to 0x30 for emission on
        bool resetClearsErrorCode;       // the interlock reset writes 0x67 = 0 first
        QString defaultUserText;         // shown for an empty user text
        QStringList viewOptionKeys;      // settings keys of the view options, in order
    };

    static constexpr quint16 SeedType = 0x0062;
    static constexpr quint16 PulsePickerType = 0x0064;
    static constexpr quint16 BoosterType = 0x006A;
    static constexpr quint16 EthernetType = 0x0081;
    static constexpr int LastModuleAddress = 160;

    GorvikExtBase(MarvoMainWindow* mainWindow, MainControlPanel* controlPanel, KVHandler* handler,
                  KVController* controller, DeviceHandler* deviceHandler, DHDataItem* item, QObject* parent,
                  const Product& product);
    ~GorvikExtBase() override;

    DHExtensionId extGetExtensionId() override { return m_product.descriptor(); }

    // How this family's boards list their modules: bytes up to 32 bytes, 16-bit words above,
    // a full list of 240 bytes continued in 0x7A for the addresses 121 to 160.
    static ModuleListDecoder::Layout moduleListLayout();

    // State, for inspection.
    QMap<quint8, quint16> moduleMap() const { return m_moduleMap; }
    double baseRepRate() const { return m_baseRepRate; }
    quint16 repRateMaxRatio() const { return m_repRateMaxRatio; }
    KVDevice* boosterDevice() const { return m_boosterDevice; }
    KVDevice* seedDevice() const { return m_seedDevice; }
    KVDevice* ethernetDevice() const { return m_ethernet->module(); }
    bool viewOption(const QString& key) const { return m_viewOptions.value(key); }

signals:
    void setEmission(bool on);
    void setRepRateSliderVisibility(bool visible);
    void setInterlockIndicator(Indicator::Color color, bool blink);
    void setInterlockResetButtonVisible(bool visible);
    void setStatusIndicator(Indicator::Color color, bool blink);
    void setStatusText(QString text);
    void setUserAreaText(QString text);
    void setWatchdog(int index);
    void setWatchdogTimeout(int timeout);
    void setDate(quint8 day, quint8 month, quint8 year);
    void setTime(quint8 hour, quint8 min, quint8 sec);
    void setPower(double value);
    void setOperatingMode(int index);
    void setAllowExtFeedback(bool allow);
    void setPowerRange(double min, double max);
    void setRepRate(double value);
    void setRepRateRange(double min, double max);
    void setRepRateDivider(double value);
    void setRepRateDividerRange(double min, double max);
    void setRepRateDividerSteps(QList<double> list);
    void setRepRateSteps(QList<double> list);
    void setNimDelay(double value);
    void setResetButtonVisible(bool visible);
    void setPowerlockInterval(double interval);
    void setPowerlockIndicator(Indicator::Color color, bool blink);
    void setPowerlockFeedback(double value);
    void setEthernetIPAssignment(GorvikViewBase::DHCPState state);
    void setEthernetHostname(QString hostname);
    void setEthernetSystemIp(uchar val1, uchar val2, uchar val3, uchar val4);
    void setEthernetSystemPort(ushort value);
    void setEthernetSubnetIp(uchar val1, uchar val2, uchar val3, uchar val4);
    void setEthernetGatewayIp(uchar val1, uchar val2, uchar val3, uchar val4);
    void setEthernetMacAddress(uchar val1, uchar val2, uchar val3, uchar val4, uchar val5, uchar val6);
    void setEthernetSettingsReadOnly(bool readOnly);

public slots:
    void extMainLoop() override;

    // View requests.
    void emissionChanged(bool on);
    void interlockResetClicked();
    void userAreaChanged(QString text);
    void externPowerLockIntervalChanged(double interval);
    void watchdogChanged(int index);
    void watchdogTimeoutChanged(int value);
    void systemInfoViewChanged(bool view);
    void powerlockViewChanged(bool view);
    void clockButtonClicked();
    void powerChanged(double value);
    void operatingModeChanged(int index);
    void repRateChanged(double value);
    void repRateDividerChanged(double value);
    void nimDelayChanged(double value);
    void resetClicked();
    // Network settings of the Ethernet-to-serial module: written only over a serial port.
    void ethernetSystemIPAssignmentChanged(GorvikViewBase::DHCPState state);
    void ethernetSystemHostnameChanged(QString hostname);
    void ethernetSystemIpChanged(uchar val1, uchar val2, uchar val3, uchar val4);
    void ethernetSystemPortChanged(ushort value);
    void ethernetSubnetIpChanged(uchar val1, uchar val2, uchar val3, uchar val4);
    void ethernetGatewayIpChanged(uchar val1, uchar val2, uchar val3, uchar val4);

protected slots:
    void onDeviceErrorCodeChanged(KVDevice* device, quint16 errorCode) override;

    void onRegInterlockRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                            quint32 readIndex, bool requested);
    void onRegWatchdogRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                           quint32 readIndex, bool requested);
    void onRegUserTextRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                           quint32 readIndex, bool requested);
    void onRegEmissionRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                           quint32 readIndex, bool requested);
    void onRegClockRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                        quint32 readIndex, bool requested);
    void onRegPowerLevelRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                             quint32 readIndex, bool requested);
    void onRegSetupBitsRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                            quint32 readIndex, bool requested);
    void onRegRepRateDividerRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                 QByteArray readData, quint32 readIndex, bool requested);
    void onRegNimDelayRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                           quint32 readIndex, bool requested);
    void onRegBoosterMaxLevelReductionRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                           QByteArray readData, quint32 readIndex, bool requested);
    void onBoosterPowerlockSetupRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                     QByteArray readData, quint32 readIndex, bool requested);
    void onBoosterPowerlockStatusRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                      QByteArray readData, quint32 readIndex, bool requested);
    void onBoosterExtFeedbackRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                  QByteArray readData, quint32 readIndex, bool requested);
    void onBoosterPowerlockIntervalRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                        QByteArray readData, quint32 readIndex, bool requested);

protected:
    // Polled main-board registers by role.
    enum MainReg { RegEmission, RegErrorCode, RegInterlock, RegWatchdog, RegUserText, RegClock, RegPowerLevel,
                   RegSetupBits, RegRepRateDivider, RegNimDelay, MainRegCount };

    // A polled register of the board (or of another device) wired to a read slot by name.
    KVRegister* pollRegister(KVDevice* device, quint8 id, PriorityTypes priority, const char* slotName);
    void write(KVRegister* reg, const QByteArray& bytes);

    // Product hooks.
    // The emission state after a read of 0x30 (the panel's lamp).
    virtual void emissionReported(bool on) = 0;
    // A read of 0x37, in tenths.
    virtual void powerLevelReported(quint16 tenths) = 0;
    // The product's booster registers beyond the shared five, created for a new booster.
    virtual void createProductBoosterRegisters(KVDevice* booster) { Q_UNUSED(booster) }
    // Start-up steps after the shared ones; false ends the attempt.
    virtual bool productStartupSteps() { return true; }
    // Read requests after the shared ones once the laser is ready.
    virtual void requestProductReads() {}
    // The product view, built inside parent; its extra connections are made by
    // connectProductView.
    virtual GorvikViewBase* newView(QWidget* parent) = 0;
    virtual void connectProductView(GorvikViewBase* view) { Q_UNUSED(view) }
    // Re-sends the view options to a new view.
    virtual void pushViewOptions(GorvikViewBase* view);

    void setViewOption(const QString& key, bool value) { m_viewOptions.insert(key, value); }
    KVRegister* mainRegister(MainReg reg) const { return m_regs[reg]; }
    void registerBoosterRegister(KVRegister* reg) { m_boosterRegs.append(reg); }
    // The smallest address of a module type in the map; 0 when there is none.
    quint8 moduleAddress(quint16 type) const;
    quint8 emissionState() const { return m_emission; }

private:
    void readSettings();
    void writeSettings();
    void createView();
    bool attachModules();
    bool attachBooster();
    bool attachSeed();
    void createNimDelayRegister();
    bool attachEthernetModule();
    bool readBoosterRegB0();
    bool readBoosterRegE2();
    bool readSeedReg3C();
    bool readBoosterReg35();
    bool readMainboardReg3D();
    // Blocking start-up read of a module's register; prefix + status text on failure (and on an
    // empty reply when needBytes), false silently when the module is gone.
    bool moduleRead(KVDevice* device, quint8 id, const char* prefix, QByteArray* data, bool needBytes = true);
    void showStatus(const TalvexStatusTexts::Update& update, bool interlock);
    void updatePowerlockIndicator();

    Product m_product;
    DeviceHandlerData* m_handlerData = nullptr;
    TalvexStatusTexts m_status;
    QPointer<KVDevice> m_seedDevice;
    QPointer<KVDevice> m_boosterDevice;
    EthernetBlock* m_ethernet = nullptr;
    QPointer<KVRegister> m_regs[MainRegCount];
    QVector<QPointer<KVRegister>> m_boosterRegs;
    QPointer<KVRegister> m_boosterMaxLevelReduction;
    QPointer<KVRegister> m_boosterPowerlockInterval;
    QMap<QString, bool> m_viewOptions;
    QString m_userText;
    quint8 m_emission = 0;
    quint8 m_setupBits = 0;
    bool m_setupBitsKnown = false;
    quint8 m_powerlockSetup = 0;
    quint8 m_powerlockStatus = 0;
    QMap<quint8, quint16> m_moduleMap;
    double m_baseRepRate = 0;
    double m_boosterReg35 = 0;
    quint16 m_repRateMaxRatio = 0;
};
