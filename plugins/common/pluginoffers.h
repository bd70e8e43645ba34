#pragma once

#include "dhextension.h"
#include "dhextensionid.h"
#include "marvoplugininterface.h"

#include <QByteArray>
#include <QList>
#include <QResource>
#include <QString>
#include <QVector>

#include <cstddef>

// The plug-in object's part that every product repeats: a table of the extensions a plug-in
// offers, the factory over it, and the reader of the release-notes resource. Header only, so
// that a plug-in that links no widget library (the tools plug-in) can use it too.
namespace PluginOffers {

using Builder = DHExtensionId (*)();
using Creator = DHExtension* (*)(MarvoMainWindow*, MainControlPanel*, KVHandler*, KVController*, DeviceHandler*,
                                 DHDataItem*, QObject*);

template <typename Ext>
DHExtension* create(MarvoMainWindow* mainWindow, MainControlPanel* controlPanel, KVHandler* handler,
                    KVController* controller, DeviceHandler* deviceHandler, DHDataItem* dataItem, QObject* parent)
{
    return new Ext(mainWindow, controlPanel, handler, controller, deviceHandler, dataItem, parent);
}

// One extension of a plug-in. An entry without a creator is listed but creates nothing; an
// entry that is not offered is left out of the list but still created on request.
struct Offer
{
    Builder build;
    Creator create;
    bool offered = true;
};

// The descriptors of the offered entries, in table order.
template <typename Table>
QList<DHExtensionId> offeredIds(const Table& offers)
{
    QList<DHExtensionId> ids;
    for (const Offer& offer : offers) {
        if (offer.offered)
            ids.append(offer.build());
    }
    return ids;
}

// The extension of the entry whose identifier (flag byte 1) equals id exactly; null for any
// other identifier, the empty one included.
template <typename Table>
DHExtension* createExtension(const Table& offers, const QString& id, MarvoMainWindow* mainWindow,
                             MainControlPanel* controlPanel, KVHandler* handler, KVController* controller,
                             DeviceHandler* deviceHandler, DHDataItem* dataItem, QObject* parent)
{
    for (const Offer& offer : offers) {
        if (offer.build().extensionId(1) != id)
            continue;
        return offer.create ? offer.create(mainWindow, controlPanel, handler, controller, deviceHandler, dataItem,
                                           parent)
                            : nullptr;
    }
    return nullptr;
}

// A device entry of a descriptor that accepts the module and system type at every bus address
// and with every firmware version.
inline DevTypeEntry anyDeviceEntry(quint16 moduleType, quint8 sysType)
{
    DevTypeEntry entry;
    entry.deviceType = moduleType;
    entry.sysType = sysType;
    entry.addressMin = 0;
    entry.addressMax = 0;
    entry.fwVersionMin = 0x0000;
    entry.fwVersionMax = 0xFFFF;
    return entry;
}

enum class TextEncoding { Latin1, Utf8 };

// The text of a release-notes resource up to its first zero byte. The resource belongs to the
// plug-in: a missing one is a programming error (and gives an empty text).
inline QString releaseNotes(const QString& resourcePath, TextEncoding encoding)
{
    const QResource resource(resourcePath);
    Q_ASSERT_X(resource.isValid(), "PluginOffers::releaseNotes", "resource.isValid()");
    if (!resource.isValid())
        return QString();
    QByteArray bytes = resource.uncompressedData();
    const int end = bytes.indexOf('\0');
    if (end >= 0)
        bytes.truncate(end);
    return encoding == TextEncoding::Utf8 ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
}

// The plug-in interface answered from an offer table and a release-notes resource: a plug-in
// class derives from QObject and this, and adds only its metadata and constructor.
class OfferingPlugin : public MarvoPluginInterface
{
public:
    QList<DHExtensionId> extensionIds() override { return offeredIds(m_offers); }
    DHExtension* createExtension(QString id, MarvoMainWindow* mainWindow, MainControlPanel* controlPanel,
                                 KVHandler* handler, KVController* controller, DeviceHandler* deviceHandler,
                                 DHDataItem* dataItem, QObject* parent) override
    {
        return PluginOffers::createExtension(m_offers, id, mainWindow, controlPanel, handler, controller,
                                             deviceHandler, dataItem, parent);
    }
    QString releaseNotes() override { return PluginOffers::releaseNotes(m_notesResource, m_notesEncoding); }

protected:
    template <std::size_t N>
    OfferingPlugin(const Offer (&offers)[N], const QString& notesResource, TextEncoding notesEncoding)
        : m_offers(offers, offers + N)
        , m_notesResource(notesResource)
        , m_notesEncoding(notesEncoding)
    {
    }

private:
    QVector<Offer> m_offers;
    QString m_notesResource;
    TextEncoding m_notesEncoding;
};

} // namespace PluginOffers
