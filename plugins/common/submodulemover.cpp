/*
 * Moves sub-module items under a parent item in the device tree and blocks an item's own
 * extensions.
 */
#include "submodulemover.h"

#include "devicedata.h"
#include "devicehandlerdata.h"
#include "dhextension.h"
#include "kvcontroller.h"
#include "talvexextkit.h"

namespace SubModuleMover {

void move(DHExtension* ext, DeviceHandlerData* tree, DeviceData* parent, const QList<quint8>& addresses)
{
    // Any null input, or a missing controller, does nothing.
    if (!ext || !tree || !parent || !ext->extKVController)
        return;
    for (quint8 address : addresses) {
        DeviceData* item = TalvexExtKit::findDeviceData(ext, tree, address);
        // The parent is skipped so it is never moved under itself.
        if (item && item != parent)
            tree->moveDeviceData(ext->extKVController->pipeName, item, parent);
    }
}

void moveListed(DHExtension* ext, DeviceHandlerData* tree, DeviceData* parent, int entries)
{
    QList<quint8> addresses;
    // Addresses stop at 255, what fits a quint8; entries of 0 or less give an empty list. Example:
    // entries 4 gives 0 to 3.
    for (int address = 0; address < entries && address <= 255; ++address)
        addresses.append(quint8(address));
    move(ext, tree, parent, addresses);
}

void takeOver(DeviceData* item)
{
    if (!item)
        return;
    // Blocked first, then cleared.
    item->extensionsBlocked = true;
    item->extensionClrPri();
}

} // namespace SubModuleMover
