#pragma once

#include <QMap>
#include <QPointer>
#include <QString>

#include <functional>

class DHExtension;
class KVDevice;

// Attaches one sub-module of a main board's module list to the board's extension: the module
// of the type at the lowest listed address, its device kept through a guarded pointer. An
// unchanged device is left as it is; a changed one drops every connection of the old device
// and its registers to the extension (the registers stay with their device) before setup()
// builds the new module's registers.
namespace SubModuleAttach {

// The lowest address of the type in the module map; 0 when none holds it.
quint8 addressOf(const QMap<quint8, quint16>& moduleMap, quint16 moduleType);

// False, with "Unable to detect the "<name>" module 0x<type>" in the extension's message list,
// when the map lists no such module. Otherwise true: setup() runs when the device at that
// address is new and alive (a module the port cannot give counts as attached, without
// registers).
bool attach(DHExtension* ext, const QMap<quint8, quint16>& moduleMap, quint16 moduleType, const QString& name,
            QPointer<KVDevice>& kept, const std::function<void()>& setup);

} // namespace SubModuleAttach
