/*
 * Plug-in object that answers the host from a single offer table, in which each entry pairs a
 * descriptor with a factory. extensionIds, createExtension and releaseNotes all pass that table or
 * a resource path to PluginOffers.
 */
#include "lisarnlib.h"

#include "lisarnext.h"

#include "pluginoffers.h"

namespace {

// The table holds one entry, LisarnExt.
const PluginOffers::Offer kOffers[] = {
    {&LisarnExt::descriptor, &PluginOffers::create<LisarnExt>},
};

} // namespace


LisarnLib::~LisarnLib() = default;

QList<DHExtensionId> LisarnLib::extensionIds()
{
    return PluginOffers::offeredIds(kOffers);
}

DHExtension* LisarnLib::createExtension(QString extensionId, MarvoMainWindow* mainWindow,
                                        MainControlPanel* controlPanel, KVHandler* handler,
                                        KVController* controller, DeviceHandler* deviceHandler, DHDataItem* item,
                                        QObject* parent)
{
    return PluginOffers::createExtension(kOffers, extensionId, mainWindow, controlPanel, handler, controller,
                                         deviceHandler, item, parent);
}

QString LisarnLib::releaseNotes()
{
    // The resources are registered first so the ":/Lisarn" release notes path can be opened.
    LisarnExt::initResources();
    return PluginOffers::releaseNotes(QStringLiteral(":/Lisarn/ReleaseNotes.txt"), PluginOffers::TextEncoding::Latin1);
}
