#pragma once

#include "dhextension.h"
#include "kvtypes.h"
#include "modulename.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

#include <functional>
#include <initializer_list>

class DeviceData;
class GUIWidget;
class KVDevice;

// What the product extensions of a device item share: the item and its bus device, the cached
// device state (mode, status bits, error code, short firmware text, module serial number), the
// six device slots (a device that is disabled or leaves mode Normal drops the ready state), the
// view container (enabled only while ready, shown when its item becomes current in the
// selector), the emission panel of the extension above, the settings keys under
// "Extensions/<identifier>/", and the start-up steps of a main-loop turn. A product overrides
// the device slots it extends and calls the base first.
class DeviceExtensionBase : public DHExtension
{
    Q_OBJECT

public:
    DeviceExtensionBase(MarvoMainWindow* mainWindow, MainControlPanel* controlPanel, KVHandler* handler,
                        KVController* controller, DeviceHandler* deviceHandler, DHDataItem* item, QObject* parent);
    ~DeviceExtensionBase() override;

    // Shows the view container when its own item becomes current in the selector chain, and,
    // for a product that shows it for the items below its own (showViewForItemsBelow), when such
    // an item without a view of its own becomes current.
    void extItemCurrent(tChains chain, DHDataItem* sourceItem, DHDataItem::ExtCurrentFlags& flags) override;

    // The settings key of this extension's view option: "Extensions/" + identifier + "/" + key.
    QString settingsKey(const QString& key);

    DevModes deviceMode() const { return m_mode; }
    quint32 statusBits() const { return m_statusBits; }
    quint16 errorCode() const { return m_errorCode; }

signals:
    // The module serial number and short firmware text as they change (for the view).
    void setSerialNumber(QString text);
    void setFirmwareVersion(QString text);

protected slots:
    virtual void onDeviceEnableChanged(KVDevice* device, bool deviceEnabled);
    virtual void onDeviceModeChanged(KVDevice* device, DevModes oldMode, DevModes newMode, DevErrors error);
    virtual void onDeviceStatusBitsChanged(KVDevice* device, quint32 statusBits);
    virtual void onDeviceErrorCodeChanged(KVDevice* device, quint16 errorCode);
    virtual void onDeviceFwVerChanged(KVDevice* device, quint16 firmwareVer, QString firmwareStr);
    virtual void onDeviceModuleSerialChanged(KVDevice* device, QString serialStr);

protected:
    // Puts the icons on the tree item.
    void setItemIcons(const QString& icon16, const QString& icon32);
    // Connects the device slots (the status-bit slot only with statusBits) and caches the
    // device's state; called once, in the derived constructor.
    void attachDevice(bool statusBits = true);
    quint8 busAddress() const;

    // The extension's view container, already in the control panel, hidden
    // (ViewContainer::createPlaced); null when it exists already or the item is not a device
    // item.
    GUIWidget* newViewContainer();
    void setViewEnabled(bool enabled);
    // The emission panel of the primary extension of the item above in the selector chain.
    QWidget* hostPanel() const;
    // The view is shown for the items below this one as well: a current item that has no
    // extension of its own (a sub-module this extension took over and blocked, a module no
    // plug-in serves) shows this view when no extension on the way up showed one. An item with
    // an extension of its own keeps its own view. Called once, in the derived constructor.
    void showViewForItemsBelow() { m_viewForItemsBelow = true; }
    // Whether the current item is one below this extension's own that has no extension of its
    // own, with no view shown for it yet.
    bool plainItemBelowWithoutView(DHDataItem* sourceItem, const DHDataItem::ExtCurrentFlags& flags) const;

    // An optional settle delay: a module that needs time after it reached mode Normal (from the
    // extension's start, or from its return to Normal) is read only once more than that many ms
    // have passed.
    void setSettleDelay(int ms);
    // Whether a main-loop turn runs the start-up steps: the device in mode Normal, the
    // extension not ready, and the settle delay (if any) passed.
    bool startupDue() const;

    // Runs the steps in order and stops at the first that fails; true when all succeeded.
    static bool runStartupSteps(std::initializer_list<std::function<bool()>> steps);
    // Blocking start-up read of register id; a failure adds "Error reading reg. 0x<id> - "
    // and the status text to the message list, and the caller's diagnostic line.
    bool startupReadRegister(quint8 id, QByteArray* data, const char* failureLine);
    // Sets the ready state, announcing it, with a diagnostic line naming the class.
    void becomeReady();

    // Names the module's device (its user text and its row in the device selector) without a
    // write to the module, now and after every read of its user-area register (ModuleName): the
    // name stays when the device is analysed again. A product whose name comes from a reader
    // calls it with every text the reader takes.
    void nameModule(const QString& name);

    QPointer<DeviceData> m_item;
    QPointer<KVDevice> m_device;
    DevModes m_mode = DevModeDisabled;
    quint32 m_statusBits = 0;
    quint16 m_errorCode = 0;
    QString m_firmware;
    QString m_moduleSerial;

private:
    ModuleName m_moduleName;
    bool m_viewForItemsBelow = false;
    int m_settleMs = 0;
    QElapsedTimer m_settle;
};
