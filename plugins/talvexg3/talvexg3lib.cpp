/*
 * Registers the Talvex G3 extension with the plug-in framework: one offer pairs the descriptor
 * builder with its factory, and UTF-8 release notes come from resources.
 */
#include "talvexg3lib.h"

#include "talvexg3ext.h"

namespace {

const PluginOffers::Offer kOffers[] = {
    {&TalvexG3Ext::buildExtensionId, &PluginOffers::create<TalvexG3Ext>},
};

} // namespace

TalvexG3Lib::TalvexG3Lib(QObject* parent)
    : QObject(parent)
    , OfferingPlugin(kOffers, QStringLiteral(":/TalvexG3/ReleaseNotes.txt"), PluginOffers::TextEncoding::Utf8)
{
}

TalvexG3Lib::~TalvexG3Lib() = default;
