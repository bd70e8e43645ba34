/*
 * Registers the Dusmar main-laser extension with the plug-in host and names its release notes
 * resource, which is Latin-1 encoded.
 */
#include "dusmarlib.h"

#include "dusmarmain.h"

namespace {

const PluginOffers::Offer kOffers[] = {
    {&DusmarMainExt::buildExtensionId, &PluginOffers::create<DusmarMainExt>},
};

} // namespace

DusmarLib::DusmarLib(QObject* parent)
    : QObject(parent)
    , OfferingPlugin(kOffers, QStringLiteral(":/DUSMARLib/ReleaseNotes.txt"), PluginOffers::TextEncoding::Latin1)
{
}

DusmarLib::~DusmarLib() = default;
