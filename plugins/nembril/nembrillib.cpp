/*
 * Registers the single offer, pairing the extension descriptor builder with its factory, and names
 * the UTF-8 release notes resource.
 */
#include "nembrillib.h"

#include "nembrilext.h"

namespace {

const PluginOffers::Offer kOffers[] = {
    {&NembrilExt::buildExtensionId, &PluginOffers::create<NembrilExt>},
};

} // namespace

NembrilLib::NembrilLib(QObject* parent)
    : QObject(parent)
    , OfferingPlugin(kOffers, QStringLiteral(":/NEMBRIL/ReleaseNotes.txt"), PluginOffers::TextEncoding::Utf8)
{
}

NembrilLib::~NembrilLib() = default;
