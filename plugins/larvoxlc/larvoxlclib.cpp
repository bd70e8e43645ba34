/*
 * Registers the line card extension as this plug-in's single offer, pairing its descriptor builder
 * with a factory, and names the release-notes resource and its encoding.
 */
#include "larvoxlclib.h"

#include "larvoxlcmoduleext.h"

namespace {

const PluginOffers::Offer kOffers[] = {
    {&LarvoxLCModuleExt::buildExtensionId, &PluginOffers::create<LarvoxLCModuleExt>},
};

} // namespace

LarvoxLCLib::LarvoxLCLib(QObject* parent)
    : QObject(parent)
    , OfferingPlugin(kOffers, QStringLiteral(":/LarvoxLC/ReleaseNotes.txt"), PluginOffers::TextEncoding::Utf8)
{
}

LarvoxLCLib::~LarvoxLCLib() = default;
