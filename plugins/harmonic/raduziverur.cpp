/*
 * Builds the plug-in object from a fixed table that pairs each of four harmonic-module descriptors
 * with the factory creating its extension, plus Latin-1 release notes from a resource.
 */
#include "raduziverur.h"

#include "harmonicdescriptors.h"
#include "shgext.h"
#include "shgzext.h"
#include "thgext.h"
#include "thgiext.h"

namespace {

const PluginOffers::Offer kOffers[] = {
    {&HarmonicDescriptors::shg, &PluginOffers::create<SHGExt>},
    {&HarmonicDescriptors::shgz, &PluginOffers::create<SHGZExt>},
    {&HarmonicDescriptors::thgi, &PluginOffers::create<THGiExt>},
    {&HarmonicDescriptors::thg, &PluginOffers::create<THGExt>},
};

} // namespace

RaduziveRur::RaduziveRur(QObject* parent)
    : QObject(parent)
    , OfferingPlugin(kOffers, QStringLiteral(":/Harmonic/ReleaseNotes.txt"), PluginOffers::TextEncoding::Latin1)
{
}

RaduziveRur::~RaduziveRur() = default;
