/*
 * Offers the device-log tool, by its id and factory, together with the release notes read as
 * UTF-8.
 */
#include "toolslib.h"

#include "tooldevicelogext.h"

namespace {

const PluginOffers::Offer kOffers[] = {
    {&ToolDeviceLogExt::buildExtensionId, &PluginOffers::create<ToolDeviceLogExt>},
};

} // namespace

ToolsLib::ToolsLib(QObject* parent)
    : QObject(parent)
    , OfferingPlugin(kOffers, QStringLiteral(":/ToolsLib/ReleaseNotes.txt"), PluginOffers::TextEncoding::Utf8)
{
}

ToolsLib::~ToolsLib() = default;
