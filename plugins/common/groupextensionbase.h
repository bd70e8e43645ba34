#pragma once

#include "dhextension.h"
#include "kvtypes.h"

#include <QByteArray>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>

#include <initializer_list>

class DeviceHandlerData;
class DeviceSelectorModel;
class KVRegister;
class ModulationRemoteControl;

// What the group extensions of a product share: a main item of the device tree under which the
// device handler has moved the ports of one system, with several laser modules on them. On its
// first main-loop turn the extension gathers the ports and, on every module of the product's
// module types, creates (or takes) the registers of its table; it keeps one state per register,
// folds the modules' states into one system state (emission and modulation on when any module
// is on, the lamps by the product's rule, the common range of each set point), sends one command
// to every module at once, keeps three settings under "Extensions/<identifier>/" and offers the
// list of the system's devices below its view.
//
// The registers die with their device when a port closes: the state entries hold guarded
// references and an entry whose register is gone is dropped before any fold or command, so a
// command reaches only the modules still present.
//
// A product gives its register table, its decoding of the lamp registers, the signals of its
// lamps and ranges, and its view.
class GroupExtensionBase : public DHExtension
{
    Q_OBJECT

public:
    // What a register of a module is kept for.
    enum Role {
        Emission,
        Interlock,
        StatusLed,
        WavelengthOffset,
        WavelengthOffsetLimit,
        PowerDbm,
        PowerDbmLimit,
        PowerMw,
        PowerMwLimit,
        WavelengthModulation,
        AmplitudeModulation,
    };

    struct Row
    {
        quint8 id;
        Role role;
        PriorityTypes priority;
        bool readRequest;
    };

    struct Profile
    {
        DHExtensionId (*descriptor)();
        QVector<quint16> moduleTypes;
        QVector<Row> rows;
        QString icon16;
        QString icon32;
        // The system's name on the main item in the device tree.
        QString itemText;
    };

    // The limit pair (minimum, maximum) a module has before its first read, or after a failed one.
    static qint32 openMinimum(Role limitRole) { return limitRole == PowerMwLimit ? 0 : -32768; }
    static qint32 openMaximum(Role limitRole) { return limitRole == PowerMwLimit ? 65535 : 32767; }

    GroupExtensionBase(const Profile& profile, MarvoMainWindow* mainWindow, MainControlPanel* controlPanel,
                       KVHandler* handler, KVController* controller, DeviceHandler* deviceHandler,
                       DHDataItem* mainItem, QObject* parent);
    // Writes the settings back.
    ~GroupExtensionBase() override;

    DHExtensionId extGetExtensionId() override { return m_profile.descriptor(); }
    // Selecting the main item shows the group view and the device list; selecting an item below
    // it shows the device list, and the group view only when nobody showed a view above.
    void extItemCurrent(tChains chain, DHDataItem* sourceItem, DHDataItem::ExtCurrentFlags& flags) override;

    QStringList childControllers() const { return m_childControllers; }
    // The live registers kept for a role, in the order commands reach them.
    QList<KVRegister*> registers(Role role);
    int powerUnitIndex() const { return m_powerUnitIndex; }
    QByteArray childViewSettings() const { return m_childViewSettings; }
    bool childViewAutoResize() const { return m_childViewAutoResize; }

    // The device list below the group view, built once (the lower pane takes it, hidden).
    QWidget* createChildView();
    // A new modulation panel wired to the group: its lamps follow the combined states, its
    // buttons command every module.
    ModulationRemoteControl* createRemoteControl();

public slots:
    // Switches the whole group to the opposite of its combined emission state.
    void slotEmissionButtonClicked();
    void setChildViewSettings(QByteArray state);
    void setChildViewAutoResize(bool enable);
    void extMainLoop() override;

signals:
    void setEmission(bool on);
    void setWavelengthModulation(bool on);
    void setAmplitudeModulation(bool on);
    void setWavelengthOffset(double wavelengthOffset);
    void setWavelengthOffsetRange(double min, double max);
    void setPowerFeaturesVisible(bool visible);
    // Never emitted: the group hands its view no power unit.
    void setPowerUnitIndex(int index);
    void sigChildViewSettingsChanged(QByteArray state);
    void sigChildViewAutoResizeChanged(bool enable);

protected slots:
    void refreshChildControllers();
    void connectChildSystems();
    void onRegisterRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                        quint32 readIndex, bool requested);

    // The panel's request: 01 to every module for on, 00 for off.
    void emissionChanged(bool on);
    // The opposite of the combined modulation state to every module.
    void wavelengthModulationChanged(bool on);
    void amplitudeModulationChanged(bool on);
    void wavelengthOffsetChanged(double value);
    void powerUnitChanged(int index);

protected:
    // The value a successful read of a state register keeps (byte 0 unless the product says
    // otherwise).
    virtual qint32 decodeState(Role role, const QByteArray& data) const;
    // A lamp register (Interlock, StatusLed) was read: emit the product's lamps from stateValues.
    virtual void lampsRead(Role role) = 0;
    // A limit register was read and the common range of its kind folded anew.
    virtual void rangeRead(Role limitRole, qint32 minimum, qint32 maximum) = 0;
    // The view of the upper pane with its connections; null while the product has none.
    virtual QWidget* buildView() = 0;
    // Connects each signal of the list from one object to the slot of the same signature of the
    // other (signature text, as the views declare them).
    static void connectSame(QObject* sender, QObject* receiver, std::initializer_list<const char*> signatures);

    // The values of the live registers of a role, in register order.
    QList<qint32> stateValues(Role role);
    bool anyOn(Role role, int mask);

    // The kept set point of a set role (0.1 pm, 0.01 dBm, 0.01 mW).
    qint32 setPoint(Role setRole) const { return m_setPoints.value(setRole, 0); }
    // Moves the set point into [minimum, maximum]: raised to the minimum, then lowered to the
    // maximum (so a reversed range ends at its maximum). True when it changed.
    bool clampSetPoint(Role setRole, qint32 minimum, qint32 maximum);
    // value × scale, rounded (halves up), kept as the set point and written as 16 bits to every
    // module; a value that does not fit the register is refused.
    bool writeSetPoint(Role setRole, double value, int scale);
    void writeToAll(Role role, const QByteArray& bytes);
    void writeSwitch(Role role, bool on);

    qint32 rangeMinimum(Role limitRole) const { return m_rangeMin.value(limitRole); }
    qint32 rangeMaximum(Role limitRole) const { return m_rangeMax.value(limitRole); }

    DHDataItem* mainItem() const { return extDataItem; }

private:
    struct Entry
    {
        QPointer<KVRegister> guard;
        Role role;
        qint32 value;
        qint32 minimum;
        qint32 maximum;
    };

    void createView();
    void readSettings();
    void writeSettings();
    QString settingsKey(const char* key) const;
    // Forgets the entries whose register is gone.
    void dropDeadRegisters();
    void foldLimits(Role limitRole);

    const Profile m_profile;
    DeviceHandlerData* m_handlerData;
    QStringList m_childControllers;
    QMap<KVRegister*, Entry> m_entries;
    QMap<int, qint32> m_setPoints;
    QMap<int, qint32> m_rangeMin;
    QMap<int, qint32> m_rangeMax;
    int m_powerUnitIndex = 0;
    QByteArray m_childViewSettings;
    bool m_childViewAutoResize = false;
    DeviceSelectorModel* m_childViewModel = nullptr;
};
