/*
 * Constructs the plug-in from a one-entry offer table, holding HexlowExt's descriptor and factory,
 * and from UTF-8 release notes.
 */
#include "hexlowlib.h"

#include "hexlowext.h"

namespace {

const PluginOffers::Offer kOffers[] = {
    {&HexlowExt::buildExtensionId, &PluginOffers::create<HexlowExt>},
};

} // namespace

HexlowLib::HexlowLib(QObject* parent)
    : QObject(parent)
    , OfferingPlugin(kOffers, QStringLiteral(":/Pyrrun/ReleaseNotes.txt"), PluginOffers::TextEncoding::Utf8)
{
}

HexlowLib::~HexlowLib() = default;
