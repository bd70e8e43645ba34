#include "raduziverur.h"

#include "harmonicdescriptors.h"
#include "shgext.h"
#include "shgzext.h"

namespace {

// The THGi and THG modules are listed; their extensions are not built yet.
const PluginOffers::Offer kOffers[] = {
    {&HarmonicDescriptors::shg, &PluginOffers::create<SHGExt>},
    {&HarmonicDescriptors::shgz, &PluginOffers::create<SHGZExt>},
    {&HarmonicDescriptors::thgi, nullptr},
    {&HarmonicDescriptors::thg, nullptr},
};

} // namespace

RaduziveRur::RaduziveRur(QObject* parent)
    : QObject(parent)
    , OfferingPlugin(kOffers, QStringLiteral(":/Harmonic/ReleaseNotes.txt"), PluginOffers::TextEncoding::Latin1)
{
}

RaduziveRur::~RaduziveRur() = default;
