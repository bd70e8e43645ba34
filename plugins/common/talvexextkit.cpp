/*
 * Helpers that register-bus extensions call while setting up and running. descriptor fills an
 * extension identifier. createRegister makes a raw-data register through KVHandler and connects
 * its reader to a slot whose full signature is the bare slot name plus kReadArgs. startupRead does
 * a blocking read through the extension's handler and controller. The functions keep no state of
 * their own: they act on DHExtension fields (extKVHandler, extKVController, extReady) and on Qt
 * connections, so findDeviceData and startupRead only find anything once the extension has its
 * controller set.
 */
#include "talvexextkit.h"

#include "devicedata.h"
#include "devicehandlerdata.h"
#include "dhextension.h"
#include "kvcontroller.h"
#include "kvdevice.h"
#include "kvhandler.h"
#include "kvregister.h"
#include "pluginoffers.h"
#include "remotecontrol.h"

namespace TalvexExtKit {

DHExtensionId descriptor(int type, const QString& name, quint16 moduleType, quint8 sysType)
{
    // Passes the family's default library file and version strings on, so both overloads fill the
    // identifier the same way.
    return descriptor(type, name, moduleType, sysType, QStringLiteral("TalvexPlugin.dll"),
                      QStringLiteral("1.3.5.1700"));
}

DHExtensionId descriptor(int type, const QString& name, quint16 moduleType, quint8 sysType,
                         const QString& libraryFile, const QString& version)
{
    DHExtensionId id;
    id.type = type;
    id.name = name;
    id.title = name;
    // A single device entry is added, built by PluginOffers::anyDeviceEntry from the module and
    // system types.
    id.deviceTypes.append(PluginOffers::anyDeviceEntry(moduleType, sysType));
    id.libraryFile = libraryFile;
    id.version = version;
    return id;
}

// createRegister appends this to a bare slot name, so a receiver's read slot must declare exactly
// these six parameter types for the text to name it.
const char kReadArgs[] = "(KVRegister*,RegGetStatusTypes,RegDataTypes,QByteArray,quint32,bool)";

QByteArray signalText(const QByteArray& signature)
{
    // Prefixes the same code digit the SIGNAL() macro adds, so the result can go wherever SIGNAL()
    // text is expected: "sigX(int)" becomes "2sigX(int)".
    return QByteArray::number(QSIGNAL_CODE) + signature;
}

QByteArray slotText(const QByteArray& signature)
{
    // Prefixes the same code digit the SLOT() macro adds: "onRead" plus kReadArgs becomes
    // "1onRead(KVRegister*,...)".
    return QByteArray::number(QSLOT_CODE) + signature;
}

KVRegister* createRegister(QObject* receiver, KVDevice* device, quint8 id, PriorityTypes priority,
                           const char* slotName, KVHandler::RegisterPolling polling, KVRegister::ReaderStart start)
{
    // The data type is always raw, so the read slot decodes the bytes itself, for example with
    // s16.
    KVRegister* reg = KVHandler::registerCreate(device, id, priority, RegDataRaw, polling, receiver);
    // When KVHandler returns no register, nothing is connected and null goes back to the caller.
    if (reg)
        reg->connectReader(receiver, slotText(QByteArray(slotName) + kReadArgs).constData(), start);
    return reg;
}

KVRegister* createRegister(QObject* receiver, KVDevice* device, const RegisterRow& row,
                           KVHandler::RegisterPolling polling)
{
    // The row has no start field, so the longer overload's default reader start applies.
    return createRegister(receiver, device, row.id, row.priority, row.slot, polling);
}

void queueWrite(KVRegister* reg, const QByteArray& bytes)
{
    if (reg)
        reg->setWriteContent(bytes, RegWritePlain, 0);
}

bool startupRead(DHExtension* ext, quint8 address, quint8 id, const QString& prefix, bool needBytes,
                 QByteArray* data)
{
    // Cleared first so that a failed read never leaves stale bytes from an earlier call in data.
    data->clear();
    // Without a handler, no read is attempted and the status counts as port not found, so the
    // message still names a cause.
    const RegGetStatusTypes status = ext->extKVHandler
        ? ext->extKVHandler->registerRead(ext->extKVController, address, id, data)
        : RegGetPortNotFound;
    // With needBytes, a successful read that returned zero bytes also fails, and the message then
    // carries the success status text.
    if (status != RegGetSuccessful || (needBytes && data->isEmpty())) {
        ext->extAddMessage(prefix + KVHandler::GetStatusMessage(status));
        return false;
    }
    return true;
}

DeviceData* findDeviceData(DHExtension* ext, DeviceHandlerData* tree, quint8 address)
{
    // A null tree or a missing controller yields null without searching, because the pipe name
    // comes from the controller.
    if (!tree || !ext->extKVController)
        return nullptr;
    const QList<DeviceData*> items = tree->dataGetAllDeviceData(ext->extKVController->pipeName);
    // The first item whose device id equals the address wins; later duplicates are never returned.
    for (DeviceData* item : items) {
        if (item->deviceId() == address)
            return item;
    }
    return nullptr;
}

void connectDeviceSignals(KVDevice* device, QObject* ext, bool statusBits)
{
    QObject::connect(device, SIGNAL(sigDeviceEnableChanged(KVDevice*,bool)), ext,
                     SLOT(onDeviceEnableChanged(KVDevice*,bool)));
    QObject::connect(device, SIGNAL(sigDeviceModeChanged(KVDevice*,DevModes,DevModes,DevErrors)), ext,
                     SLOT(onDeviceModeChanged(KVDevice*,DevModes,DevModes,DevErrors)));
    // Only with statusBits is the status-bit signal connected; the other five connections are made
    // in every case, so the extension needs all five slots.
    if (statusBits)
        QObject::connect(device, SIGNAL(sigDeviceStatusBitsChanged(KVDevice*,quint32)), ext,
                         SLOT(onDeviceStatusBitsChanged(KVDevice*,quint32)));
    QObject::connect(device, SIGNAL(sigDeviceErrorCodeChanged(KVDevice*,quint16)), ext,
                     SLOT(onDeviceErrorCodeChanged(KVDevice*,quint16)));
    QObject::connect(device, SIGNAL(sigDeviceFwVerChanged(KVDevice*,quint16,QString)), ext,
                     SLOT(onDeviceFwVerChanged(KVDevice*,quint16,QString)));
    QObject::connect(device, SIGNAL(sigDeviceModuleSerialChanged(KVDevice*,QString)), ext,
                     SLOT(onDeviceModuleSerialChanged(KVDevice*,QString)));
}

void dropReady(DHExtension* ext)
{
    // Returning early means the signal fires only on a real change from ready to not ready;
    // repeated calls emit nothing.
    if (!ext->extReady)
        return;
    ext->extReady = false;
    emit ext->sigExtReadyChanged(false);
}

RemoteControl* newRemoteControl(QObject* ext, const char* fromPanelSlot, const char* toPanelSignal, bool emission)
{
    // Created without a parent, so the caller owns the returned panel; nothing here deletes it.
    auto* remote = new RemoteControl(nullptr);
    QObject::connect(remote, SIGNAL(emissionChangedByRC(bool)), ext, fromPanelSlot);
    QObject::connect(ext, toPanelSignal, remote, SLOT(setEmissionLS(bool)));
    // Sets the lamp once to the current emission state, because the toPanelSignal connection
    // carries only later changes.
    remote->setEmissionLS(emission);
    return remote;
}

QByteArray u8Bytes(quint8 value)
{
    QByteArray bytes;
    KVHandler::SetInt8(bytes, value, 0);
    return bytes;
}

QByteArray u16Bytes(quint16 value)
{
    QByteArray bytes;
    // Same pattern as u8Bytes with KVHandler's 16-bit encoding, so the byte order is whatever
    // SetInt16 writes.
    KVHandler::SetInt16(bytes, value, 0);
    return bytes;
}

qint16 s16(const QByteArray& data, int position)
{
    // The cast reinterprets the 16-bit value as signed: a register holding 65534 reads as -2.
    return qint16(KVHandler::GetInt16(data, position));
}

} // namespace TalvexExtKit
