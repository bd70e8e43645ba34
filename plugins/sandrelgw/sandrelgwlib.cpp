#include "sandrelgwlib.h"

#include "sandrelgwvariants.h"

namespace {

// The variants' descriptors differ only in name and system type.
template <quint8 SysType>
DHExtensionId variantId()
{
    static const char* const names[] = {"H7X", "H5X", "H81", "Hxx", "H31"};
    DHExtensionId id = SandrelGWExt::buildExtensionId();
    id.name = QStringLiteral("Sandrel Gateway Extension ") + QLatin1String(names[SysType - 1]);
    id.deviceTypes.append(PluginOffers::anyDeviceEntry(0x003B, SysType));
    return id;
}

// Gateways of system types 3 to 5 are created only when asked for by identifier.
const PluginOffers::Offer kOffers[] = {
    {&variantId<1>, &PluginOffers::create<SandrelGWH7XExt>, true},
    {&variantId<2>, &PluginOffers::create<SandrelGWH5XExt>, true},
    {&variantId<3>, &PluginOffers::create<SandrelGWH81Ext>, false},
    {&variantId<4>, &PluginOffers::create<SandrelGWHxxExt>, false},
    {&variantId<5>, &PluginOffers::create<SandrelGWH31Ext>, false},
};

} // namespace

SandrelGWLib::SandrelGWLib(QObject* parent)
    : QObject(parent)
    , OfferingPlugin(kOffers, QStringLiteral(":/SandrelGW/ReleaseNotes.txt"), PluginOffers::TextEncoding::Utf8)
{
}

SandrelGWLib::~SandrelGWLib() = default;
