#include "toolslib.h"

#include "pluginoffers.h"
#include "tooldevicelogext.h"

namespace {

const PluginOffers::Offer kOffers[] = {
    {&ToolDeviceLogExt::buildExtensionId, &PluginOffers::create<ToolDeviceLogExt>},
};

} // namespace

ToolsLib::ToolsLib(QObject* parent)
    : QObject(parent)
{
}

ToolsLib::~ToolsLib() = default;

QList<DHExtensionId> ToolsLib::extensionIds()
{
    return PluginOffers::offeredIds(kOffers);
}

DHExtension* ToolsLib::createExtension(QString id, MarvoMainWindow* mainWindow, MainControlPanel* controlPanel,
                                       KVHandler* handler, KVController* controller, DeviceHandler* deviceHandler,
                                       DHDataItem* dataItem, QObject* parent)
{
    return PluginOffers::createExtension(kOffers, id, mainWindow, controlPanel, handler, controller, deviceHandler,
                                         dataItem, parent);
}

QString ToolsLib::releaseNotes()
{
    return PluginOffers::releaseNotes(QStringLiteral(":/ToolsLib/ReleaseNotes.txt"), PluginOffers::TextEncoding::Utf8);
}
