/*
 * Registers the Jurel extension with the plug-in host through a one-entry offers table and its
 * release notes.
 */
#include "jurellib.h"

#include "jurelmoduleext.h"

namespace {

const PluginOffers::Offer kOffers[] = {
    {&JURELModuleExt::buildExtensionId, &PluginOffers::create<JURELModuleExt>},
};

} // namespace

JurelLib::JurelLib(QObject* parent)
    : QObject(parent)
    , OfferingPlugin(kOffers, QStringLiteral(":/Jurel/ReleaseNotes.txt"), PluginOffers::TextEncoding::Utf8)
{
}

JurelLib::~JurelLib() = default;
