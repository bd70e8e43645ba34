/*
 * Offers two descriptors for the Feyro plug-in: a multi descriptor that carries the module
 * descriptor as its child, and the module descriptor on its own. Each is paired with a factory
 * that creates its extension type.
 */
#include "feyrolib.h"

#include "feyromoduleext.h"
#include "feyromultiext.h"

namespace {

const PluginOffers::Offer kOffers[] = {
    {&FeyroLib::multiExtensionId, &PluginOffers::create<FEYROMultiExt>},
    {&FEYROModuleExt::buildExtensionId, &PluginOffers::create<FEYROModuleExt>},
};

} // namespace

FeyroLib::FeyroLib(QObject* parent)
    : QObject(parent)
    , OfferingPlugin(kOffers, QStringLiteral(":/FEYRO/ReleaseNotes.txt"), PluginOffers::TextEncoding::Utf8)
{
}

FeyroLib::~FeyroLib() = default;

DHExtensionId FeyroLib::multiExtensionId()
{
    DHExtensionId id;
    id.type = MultiPrimary;
    id.name = QStringLiteral("FEYRO Multi extension");
    id.title = QStringLiteral("FEYRO Multi Extension");
    id.libraryFile = QStringLiteral("FeyroPlugin.dll");
    id.version = QStringLiteral("1.3.12.1700");
    // The child comes from the same function the module offer uses, so the two descriptors cannot
    // drift apart.
    id.children.append(FEYROModuleExt::buildExtensionId());
    return id;
}
