#include "nuvrolib.h"

#include "nuvromoduleext.h"

namespace {

// The group extension is listed but creates nothing yet. Its only child is a device primary,
// which the start-up's main-item step does not count, so no group is ever asked for.
const PluginOffers::Offer kOffers[] = {
    {&NuvroLib::multiExtensionId, nullptr},
    {&NUVROModuleExt::buildExtensionId, &PluginOffers::create<NUVROModuleExt>},
};

} // namespace

NuvroLib::NuvroLib(QObject* parent)
    : QObject(parent)
    , OfferingPlugin(kOffers, QStringLiteral(":/NUVRO/ReleaseNotes.txt"), PluginOffers::TextEncoding::Utf8)
{
}

NuvroLib::~NuvroLib() = default;

DHExtensionId NuvroLib::multiExtensionId()
{
    DHExtensionId id;
    id.type = MultiPrimary;
    id.name = QStringLiteral("NUVRO Multi extension");
    id.title = QStringLiteral("NUVRO Multi Extension");
    id.libraryFile = QStringLiteral("NuvroPlugin.dll");
    id.version = QStringLiteral("1.3.2.1700");
    id.children.append(NUVROModuleExt::buildExtensionId());
    return id;
}
