/*
 * Exposes the VU-50 plug-in through one offer table, where each entry pairs an extension-id
 * builder with a factory. The id list, extension creation and release notes all delegate to
 * PluginOffers.
 */
#include "talvexvu50lib.h"

#include "talvexvu50ext.h"

#include "pluginoffers.h"

namespace {

// Both extensionIds and createExtension read this table, so a new extension needs only a new row
// here.
const PluginOffers::Offer kOffers[] = {
    {&TalvexVU50Ext::buildExtensionId, &PluginOffers::create<TalvexVU50Ext>},
};

} // namespace

QList<DHExtensionId> TalvexVU50Lib::extensionIds()
{
    return PluginOffers::offeredIds(kOffers);
}

DHExtension* TalvexVU50Lib::createExtension(QString id, MarvoMainWindow* mainWindow, MainControlPanel* controlPanel,
                                            KVHandler* handler, KVController* controller, DeviceHandler* deviceHandler,
                                            DHDataItem* dataItem, QObject* parent)
{
    // An id that matches no row is handled by PluginOffers.
    return PluginOffers::createExtension(kOffers, id, mainWindow, controlPanel, handler, controller, deviceHandler,
                                         dataItem, parent);
}

QString TalvexVU50Lib::releaseNotes()
{
    return PluginOffers::releaseNotes(QStringLiteral(":/TalvexVU50/ReleaseNotes.txt"),
                                      PluginOffers::TextEncoding::Latin1);
}
