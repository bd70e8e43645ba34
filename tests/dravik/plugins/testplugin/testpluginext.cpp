/*
 * Implements the test plug-in's extension. It only stores the descriptor it was created with and
 * returns that copy from extGetExtensionId. Its current-item hook and main-loop turn do nothing,
 * so tests see only its identity.
 */
#include "testpluginext.h"

TestPluginExt::TestPluginExt(const DHExtensionId& descriptor, MarvoMainWindow* mainWindow,
                             MainControlPanel* controlPanel, KVHandler* handler, KVController* controller,
                             DeviceHandler* deviceHandler, DHDataItem* dataItem, QObject* parent)
    : DHExtension(mainWindow, controlPanel, handler, controller, deviceHandler, dataItem, parent)
    , descriptor(descriptor)
{
}

DHExtensionId TestPluginExt::extGetExtensionId()
{
    return descriptor;
}

void TestPluginExt::extItemCurrent(tChains chain, DHDataItem* sourceItem, DHDataItem::ExtCurrentFlags& flags)
{
    Q_UNUSED(chain) Q_UNUSED(sourceItem) Q_UNUSED(flags)
}

void TestPluginExt::extMainLoop()
{
}
