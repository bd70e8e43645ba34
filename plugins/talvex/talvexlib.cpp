/*
 * Serves the plug-in interface from one fixed table of offers, each pairing a descriptor function
 * with a factory. Both the identifier list and creation by identifier walk that table through
 * PluginOffers, so an extension is added by adding one row. Release notes come from a resource
 * text read as Latin-1.
 */
#include "talvexlib.h"

#include "ombralext.h"
#include "ombralppext.h"
#include "talvexext.h"

#include "pluginoffers.h"

namespace {

using PluginOffers::Offer;

// The plug-in's extensions in catalogue order.
const Offer kOffers[] = {
    {&TalvexExt::buildExtensionId, &PluginOffers::create<TalvexExt>},
    {&TalvexLib::pulsePickerExtensionId, &PluginOffers::create<OmbralPPExt>},
    {&TalvexLib::mainBoosterExtensionId, &PluginOffers::create<OmbralExt>},
};

} // namespace

TalvexLib::TalvexLib(QObject* parent)
    : QObject(parent)
{
}

TalvexLib::~TalvexLib() = default;

DHExtensionId TalvexLib::pulsePickerExtensionId()
{
    return OmbralPPExt::buildExtensionId();
}

DHExtensionId TalvexLib::mainBoosterExtensionId()
{
    return OmbralExt::buildExtensionId();
}

QList<DHExtensionId> TalvexLib::extensionIds()
{
    // The identifiers come back in kOffers row order.
    return PluginOffers::offeredIds(kOffers);
}

DHExtension* TalvexLib::createExtension(QString id, MarvoMainWindow* mainWindow, MainControlPanel* controlPanel,
                                        KVHandler* handler, KVController* controller, DeviceHandler* deviceHandler,
                                        DHDataItem* dataItem, QObject* parent)
{
    // How the id is matched against the rows, and what comes back when no row matches, is left to
    // PluginOffers::createExtension.
    return PluginOffers::createExtension(kOffers, id, mainWindow, controlPanel, handler, controller, deviceHandler,
                                         dataItem, parent);
}

QString TalvexLib::releaseNotes()
{
    return PluginOffers::releaseNotes(QStringLiteral(":/Talvex/ReleaseNotes.txt"), PluginOffers::TextEncoding::Latin1);
}
