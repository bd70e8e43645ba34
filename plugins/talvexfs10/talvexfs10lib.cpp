/*
 * Offers a single extension, pairing TalvexFS10Ext's identifier builder with its factory, and
 * hands it to OfferingPlugin together with the Latin-1 release notes.
 */
#include "talvexfs10lib.h"

#include "talvexfs10ext.h"

namespace {

const PluginOffers::Offer kOffers[] = {
    {&TalvexFS10Ext::buildExtensionId, &PluginOffers::create<TalvexFS10Ext>},
};

} // namespace

TalvexFS10Lib::TalvexFS10Lib(QObject* parent)
    : QObject(parent)
    , OfferingPlugin(kOffers, QStringLiteral(":/TalvexFS10/ReleaseNotes.txt"), PluginOffers::TextEncoding::Latin1)
{
}

TalvexFS10Lib::~TalvexFS10Lib() = default;
