/*
 * Registers the plug-in's one offer, which pairs TalvexFS20AlphaExt's extension-id builder with a
 * factory for that extension, along with Latin-1 release notes from a resource.
 */
#include "talvexfs20alphalib.h"

#include "talvexfs20alphaext.h"

namespace {

const PluginOffers::Offer kOffers[] = {
    {&TalvexFS20AlphaExt::buildExtensionId, &PluginOffers::create<TalvexFS20AlphaExt>},
};

} // namespace

TalvexFS20AlphaLib::TalvexFS20AlphaLib(QObject* parent)
    : QObject(parent)
    , OfferingPlugin(kOffers, QStringLiteral(":/TalvexFS20Alpha/ReleaseNotes.txt"), PluginOffers::TextEncoding::Latin1)
{
}

TalvexFS20AlphaLib::~TalvexFS20AlphaLib() = default;
