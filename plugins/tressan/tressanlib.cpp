/*
 * Registers the plug-in's single offer, which pairs the TressanExt id builder with its factory,
 * and names UTF-8 release notes.
 */
#include "tressanlib.h"

#include "tressanext.h"

namespace {

const PluginOffers::Offer kOffers[] = {
    {&TressanExt::buildExtensionId, &PluginOffers::create<TressanExt>},
};

} // namespace

TressanLib::TressanLib(QObject* parent)
    : QObject(parent)
    , OfferingPlugin(kOffers, QStringLiteral(":/Tressan/ReleaseNotes.txt"), PluginOffers::TextEncoding::Utf8)
{
}

TressanLib::~TressanLib() = default;
