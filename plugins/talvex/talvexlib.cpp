#include "talvexlib.h"

#include "ombralext.h"
#include "ombralppext.h"
#include "talvexext.h"

#include <QResource>

namespace {

using Builder = DHExtensionId (*)();
using Creator = DHExtension* (*)(MarvoMainWindow*, MainControlPanel*, KVHandler*, KVController*, DeviceHandler*,
                                 DHDataItem*, QObject*);

template <typename Ext>
DHExtension* create(MarvoMainWindow* mainWindow, MainControlPanel* controlPanel, KVHandler* handler,
                    KVController* controller, DeviceHandler* deviceHandler, DHDataItem* dataItem, QObject* parent)
{
    return new Ext(mainWindow, controlPanel, handler, controller, deviceHandler, dataItem, parent);
}

// The plug-in's extensions in catalogue order. An entry without a class is listed but creates
// nothing.
struct Offer
{
    Builder build;
    Creator create;
};
const Offer kOffers[] = {
    {&TalvexExt::buildExtensionId, &create<TalvexExt>},
    {&TalvexLib::pulsePickerExtensionId, &create<OmbralPPExt>},
    {&TalvexLib::mainBoosterExtensionId, &create<OmbralExt>},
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
    QList<DHExtensionId> ids;
    for (const Offer& offer : kOffers)
        ids.append(offer.build());
    return ids;
}

DHExtension* TalvexLib::createExtension(QString id, MarvoMainWindow* mainWindow, MainControlPanel* controlPanel,
                                        KVHandler* handler, KVController* controller, DeviceHandler* deviceHandler,
                                        DHDataItem* dataItem, QObject* parent)
{
    for (const Offer& offer : kOffers) {
        if (offer.build().extensionId(1) != id)
            continue;
        return offer.create ? offer.create(mainWindow, controlPanel, handler, controller, deviceHandler, dataItem, parent)
                            : nullptr;
    }
    return nullptr;
}

QString TalvexLib::releaseNotes()
{
    const QResource resource(QStringLiteral(":/Talvex/ReleaseNotes.txt"));
    const uchar* data = resource.data();
    if (!data)
        return QString();
    // Up to the first zero byte, within the resource.
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(resource.size()));
    const int end = bytes.indexOf('\0');
    return QString::fromLatin1(end >= 0 ? bytes.left(end) : bytes);
}
