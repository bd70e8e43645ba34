/*
 * Registers the Gorvik extension with the plug-in host: a one-entry offer table pairs its
 * descriptor with its factory, and the release notes are read as UTF-8.
 */
#include "gorviklib.h"

#include "gorvikext.h"

namespace {

const PluginOffers::Offer kOffers[] = {
    {&GorvikExt::buildExtensionId, &PluginOffers::create<GorvikExt>},
};

} // namespace

GorvikLib::GorvikLib(QObject* parent)
    : QObject(parent)
    , OfferingPlugin(kOffers, QStringLiteral(":/GORVIK/ReleaseNotes.txt"), PluginOffers::TextEncoding::Utf8)
{
}

GorvikLib::~GorvikLib() = default;
