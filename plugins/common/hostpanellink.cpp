/*
 * Finds the emission panel of the device an item hangs under by asking the parent item's primary
 * extension for a new panel.
 */
#include "hostpanellink.h"

#include "dhdataitem.h"
#include "dhextension.h"
#include "remotecontrol.h"

namespace HostPanelLink {

QWidget* parentPanel(DHDataItem* item)
{
    DHDataItem* parentItem = item ? item->dhParent(SelectorChain) : nullptr;
    DHExtension* parentExt = parentItem ? parentItem->extensionGetPri() : nullptr;
    return parentExt ? parentExt->extRemoteControl() : nullptr;
}

RemoteControl* parentRemoteControl(DHDataItem* item)
{
    QWidget* panel = parentPanel(item);
    auto* remote = qobject_cast<RemoteControl*>(panel);
    // The caller owns each panel, so one of another kind is deleted here because no caller
    // receives it.
    if (!remote)
        delete panel;
    return remote;
}

} // namespace HostPanelLink
