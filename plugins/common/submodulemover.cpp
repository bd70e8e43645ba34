#include "submodulemover.h"

#include "devicedata.h"
#include "devicehandlerdata.h"
#include "dhextension.h"
#include "kvcontroller.h"
#include "talvexextkit.h"

namespace SubModuleMover {

void move(DHExtension* ext, DeviceHandlerData* tree, DeviceData* parent, const QList<quint8>& addresses)
{
    if (!ext || !tree || !parent || !ext->extKVController)
        return;
    for (quint8 address : addresses) {
        DeviceData* item = TalvexExtKit::findDeviceData(ext, tree, address);
        if (item && item != parent)
            tree->moveDeviceData(ext->extKVController->pipeName, item, parent);
    }
}

void takeOver(DeviceData* item)
{
    if (!item)
        return;
    item->extensionsBlocked = true;
    item->extensionClrPri();
}

} // namespace SubModuleMover
