/*
 * Builds the plug-in object from a one-row offer table, pairing the extension's descriptor builder
 * with its factory, plus Latin-1 release notes.
 */
#include "ulvanelib.h"

#include "ulvanexpext.h"

namespace {

const PluginOffers::Offer kOffers[] = {
    {&UlvaneXPExt::buildExtensionId, &PluginOffers::create<UlvaneXPExt>},
};

} // namespace

UlvaneLib::UlvaneLib(QObject* parent)
    : QObject(parent)
    , OfferingPlugin(kOffers, QStringLiteral(":/UlvaneLib/ReleaseNotes.txt"), PluginOffers::TextEncoding::Latin1)
{
}

UlvaneLib::~UlvaneLib() = default;
