/*
 * Registers the plug-in's one extension offer, built through PluginOffers::create, and names its
 * release-notes resource, read as UTF-8.
 */
#include "branniclib.h"

#include "brannicext.h"

namespace {

const PluginOffers::Offer kOffers[] = {
    {&BRANNICExt::buildExtensionId, &PluginOffers::create<BRANNICExt>},
};

} // namespace

BrannicLib::BrannicLib(QObject* parent)
    : QObject(parent)
    , OfferingPlugin(kOffers, QStringLiteral(":/BRANNICG4/ReleaseNotes.txt"), PluginOffers::TextEncoding::Utf8)
{
}

BrannicLib::~BrannicLib() = default;
