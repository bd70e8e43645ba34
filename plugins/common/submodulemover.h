#pragma once

#include <QList>
#include <QtGlobal>

class DeviceData;
class DeviceHandlerData;
class DHExtension;

// Hangs the items of a main board's sub-modules under the board's item in the device tree, and
// takes a device's item over for another extension.
namespace SubModuleMover {

// The item of every listed bus address on the extension's port moves under parent; the parent
// itself and addresses without an item stay where they are.
void move(DHExtension* ext, DeviceHandlerData* tree, DeviceData* parent, const QList<quint8>& addresses);

// A main board's module list covers the bus addresses 0 to entries - 1: the item of every one of
// them moves under parent, in address order, whatever type the list gives it (0 included).
void moveListed(DHExtension* ext, DeviceHandlerData* tree, DeviceData* parent, int entries);

// The item's own extensions are dropped and stay blocked: another extension serves its device.
void takeOver(DeviceData* item);

} // namespace SubModuleMover
