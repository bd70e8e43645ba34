#include "nuvrolib.h"

#include "nuvromoduleext.h"
#include "nuvromultiext.h"

namespace {

// The group extension is created on request only: its descriptor's child is a device primary,
// which the start-up's main-item step does not count, so the start-up never asks for it.
const PluginOffers::Offer kOffers[] = {
    {&NuvroLib::multiExtensionId, &PluginOffers::create<NUVROMultiExt>},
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
