/*
 * Registers the Cuvelo extension with the plug-in host and names its UTF-8 release notes resource.
 */
#include "cuvelolib.h"

#include "cuveloext.h"

namespace {

const PluginOffers::Offer kOffers[] = {
    {&CuveloExt::buildExtensionId, &PluginOffers::create<CuveloExt>},
};

} // namespace

CuveloLib::CuveloLib(QObject* parent)
    : QObject(parent)
    , OfferingPlugin(kOffers, QStringLiteral(":/Cuvelo/ReleaseNotes.txt"), PluginOffers::TextEncoding::Utf8)
{
}

CuveloLib::~CuveloLib() = default;
