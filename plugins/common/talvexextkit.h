#pragma once

#include "dhextensionid.h"
#include "kvhandler.h"
#include "kvregister.h"
#include "kvtypes.h"

#include <QByteArray>
#include <QString>

class DeviceData;
class DeviceHandlerData;
class DHExtension;
class KVDevice;
class QObject;
class RemoteControl;

// Plumbing the register-bus extensions of the main-laser family share: polled registers wired
// to read slots by name, queued writes, blocking start-up reads that report their failure to
// the extension's message list, and the small byte codecs of the read slots.
namespace TalvexExtKit {

// A descriptor of this plug-in family: one device entry (module type, system type, all bus
// addresses, firmware 0-0xFFFF), name and title alike, library "TalvexPlugin.dll", version
// "1.3.5.1700".
DHExtensionId descriptor(int type, const QString& name, quint16 moduleType, quint8 sysType);
// The same for another product of the family: its library file and version.
DHExtensionId descriptor(int type, const QString& name, quint16 moduleType, quint8 sysType,
                         const QString& libraryFile, const QString& version);

// The arguments of every register read slot, as connection text.
extern const char kReadArgs[];

QByteArray signalText(const QByteArray& signature);
QByteArray slotText(const QByteArray& signature);

// A register of the device whose sigRegisterRead goes to receiver's slot slotName (name
// without arguments; the arguments are kReadArgs), polled or read on demand when made anew. The
// slot hears the register's current value once (KVRegister::connectReader, as start says), also
// when the register was read before the connection. The receiver holds it: once the receiver is
// destroyed, the register is no longer polled unless someone else still holds it.
KVRegister* createRegister(QObject* receiver, KVDevice* device, quint8 id, PriorityTypes priority,
                           const char* slotName,
                           KVHandler::RegisterPolling polling = KVHandler::PolledContinuously,
                           KVRegister::ReaderStart start = KVRegister::TellLastRead);
// One row of an extension's register table: the register, its poll priority and the read slot
// (name without arguments; null where the extension has no read slot of its own).
struct RegisterRow
{
    quint8 id;
    PriorityTypes priority;
    const char* slot;
};
// The register of one table row (the row must name a slot).
KVRegister* createRegister(QObject* receiver, KVDevice* device, const RegisterRow& row,
                           KVHandler::RegisterPolling polling = KVHandler::PolledContinuously);
// Queues bytes for the register (nothing when there is no register).
void queueWrite(KVRegister* reg, const QByteArray& bytes);

// Blocking read of register id at the bus address on the extension's port. A failure (status
// not 0, or no byte where bytes are required) adds prefix + the status text to the
// extension's message list and returns false.
bool startupRead(DHExtension* ext, quint8 address, quint8 id, const QString& prefix, bool needBytes,
                 QByteArray* data);
// The device item of the bus address on the extension's port; null when there is none.
DeviceData* findDeviceData(DHExtension* ext, DeviceHandlerData* tree, quint8 address);

// Connects the device's enable, mode, error-code, firmware and serial signals (and, with
// statusBits, its status-bit signal) to the extension's slots of the same names with "on"
// for "sig" (onDeviceEnableChanged, ...).
void connectDeviceSignals(KVDevice* device, QObject* ext, bool statusBits);
// Clears the extension's ready state, announcing it, when it was ready.
void dropReady(DHExtension* ext);

// A new emission panel: its emission button goes to the extension's slot fromPanelSlot (a
// SLOT() text), and the extension's signal toPanelSignal (a SIGNAL() text) sets its lamp.
RemoteControl* newRemoteControl(QObject* ext, const char* fromPanelSlot, const char* toPanelSignal, bool emission);

// A read a slot acts on: successful and with at least minBytes bytes.
inline bool usable(RegGetStatusTypes status, const QByteArray& data, int minBytes = 1)
{
    return status == RegGetSuccessful && data.size() >= minBytes;
}

QByteArray u8Bytes(quint8 value);
QByteArray u16Bytes(quint16 value);
qint16 s16(const QByteArray& data, int position = 0);

} // namespace TalvexExtKit
