/*
 * Creates the extension's container and puts it in its control-panel slot before any view is built
 * inside it.
 */
#include "viewcontainer.h"

#include "dhextension.h"
#include "guiwidget.h"
#include "maincontrolpanel.h"

#include <QHBoxLayout>

namespace ViewContainer {

GUIWidget* createPlaced(DHExtension* extension)
{
    auto* container = new GUIWidget(nullptr);
    extension->extMainControl = container;
    // The container stays disabled until the extension enables it.
    container->setEnabled(false);
    auto* layout = new QHBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    if (extension->extControlPanel)
        extension->extControlPanel->showMainControl(container, false);
    return container;
}

} // namespace ViewContainer
