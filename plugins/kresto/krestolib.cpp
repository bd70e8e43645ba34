/*
 * Kresto plug-in object: it offers its one extension, pairing KrestoExt's descriptor with its
 * factory, and its release notes read as Latin-1.
 */
#include "krestolib.h"

#include "krestoext.h"

namespace {

const PluginOffers::Offer kOffers[] = {
    {&KrestoExt::buildExtensionId, &PluginOffers::create<KrestoExt>},
};

} // namespace

KrestoLib::KrestoLib(QObject* parent)
    : QObject(parent)
    , OfferingPlugin(kOffers, QStringLiteral(":/Kresto/ReleaseNotes.txt"), PluginOffers::TextEncoding::Latin1)
{
}

KrestoLib::~KrestoLib() = default;
