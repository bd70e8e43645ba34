/*
 * Larvox amplifier plug-in object: it hands one offer, the extension's descriptor paired with its
 * factory, and its UTF-8 release notes to the shared offering base.
 */
#include "larvoxamplib.h"

#include "larvoxampmoduleext.h"

namespace {

const PluginOffers::Offer kOffers[] = {
    {&LarvoxAMPModuleExt::buildExtensionId, &PluginOffers::create<LarvoxAMPModuleExt>},
};

} // namespace

LarvoxAMPLib::LarvoxAMPLib(QObject* parent)
    : QObject(parent)
    , OfferingPlugin(kOffers, QStringLiteral(":/LarvoxAMP/ReleaseNotes.txt"), PluginOffers::TextEncoding::Utf8)
{
}

LarvoxAMPLib::~LarvoxAMPLib() = default;
