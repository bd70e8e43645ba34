#pragma once

class DHDataItem;
class QWidget;
class RemoteControl;

// The emission panel of the device an item hangs under (a pulse picker or filter module under
// its laser): it is the one the parent's primary extension makes. Each call makes a new panel
// that the caller owns.
namespace HostPanelLink {

// The parent's panel, or null when the item has no parent, the parent no primary extension, or
// that extension no panel.
QWidget* parentPanel(DHDataItem* item);

// The parent's panel when it is an emission panel; any other panel is deleted and null returned.
RemoteControl* parentRemoteControl(DHDataItem* item);

} // namespace HostPanelLink
