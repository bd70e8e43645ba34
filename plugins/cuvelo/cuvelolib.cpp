#include "cuvelolib.h"

#include "pluginoffers.h"
#include "cuveloext.h"

namespace {

const PluginOffers::Offer kOffers[] = {
    {&CuveloExt::buildExtensionId, &PluginOffers::create<CuveloExt>},
};

} // namespace

CuveloLib::CuveloLib(QObject* parent)
    : QObject(parent)
{
}

CuveloLib::~CuveloLib() = default;

QList<DHExtensionId> CuveloLib::extensionIds()
{
    return PluginOffers::offeredIds(kOffers);
}

DHExtension* CuveloLib::createExtension(QString id, MarvoMainWindow* mainWindow, MainControlPanel* controlPanel,
                                       KVHandler* handler, KVController* controller, DeviceHandler* deviceHandler,
                                       DHDataItem* dataItem, QObject* parent)
{
    return PluginOffers::createExtension(kOffers, id, mainWindow, controlPanel, handler, controller, deviceHandler,
                                         dataItem, parent);
}

QString CuveloLib::releaseNotes()
{
    return PluginOffers::releaseNotes(QStringLiteral(":/Cuvelo/ReleaseNotes.txt"), PluginOffers::TextEncoding::Utf8);
}
