#pragma once

class DHExtension;
class GUIWidget;

namespace ViewContainer {

// The extension's main-control container: a disabled widget with a margin-free row layout for
// the view, stored as the extension's extMainControl and entered (hidden) in its control panel
// at once. Under the application's style sheet every move of a widget to a new parent styles
// its whole subtree again, so a view built inside a container that already has its place is
// styled once, not once more when the finished view would be moved into the pane.
GUIWidget* createPlaced(DHExtension* extension);

} // namespace ViewContainer
