#pragma once

#include "dhextension.h"
#include "dhextensionid.h"
#include "marvoplugininterface.h"

#include <QStringList>
#include <QtTest>

#include <memory>

// What a plug-in that offers one extension must show: its descriptor, a factory that answers
// only the exact identifier, and its release notes.
struct SingleOffer
{
    const char* identifier;
    int type;
    quint16 moduleType;
    quint8 sysType;
    const char* version;
    const char* className;
    QStringList notes; // the release notes' lines (CR LF between them)
};

// Checks the plug-in against the offer: the one descriptor and its identifier; the identifier
// creates the class named, its lower-case form and the empty one create nothing; the release
// notes, the same on every call. Stops at the first difference (check QTest::currentTestFailed).
inline void verifySingleOffer(MarvoPluginInterface* plugin, const SingleOffer& offer)
{
    const QString identifier = QString::fromLatin1(offer.identifier);
    const QList<DHExtensionId> ids = plugin->extensionIds();
    QCOMPARE(ids.size(), 1);
    const DHExtensionId& descriptor = ids.first();
    QCOMPARE(descriptor.extensionId(1), identifier);
    QCOMPARE(descriptor.type, offer.type);
    QCOMPARE(descriptor.deviceTypes.size(), 1);
    QCOMPARE(descriptor.deviceTypes.first().deviceType, offer.moduleType);
    QCOMPARE(descriptor.deviceTypes.first().sysType, offer.sysType);
    QCOMPARE(descriptor.version, QString::fromLatin1(offer.version));

    for (const QString& id : {identifier, identifier.toLower(), QString()}) {
        std::unique_ptr<DHExtension> created(
            plugin->createExtension(id, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
        QCOMPARE(bool(created), id == identifier);
        if (created)
            QCOMPARE(created->metaObject()->className(), offer.className);
    }

    QCOMPARE(plugin->releaseNotes().split(QStringLiteral("\r\n")), offer.notes);
    QCOMPARE(plugin->releaseNotes(), plugin->releaseNotes());
}
