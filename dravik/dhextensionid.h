#pragma once

// Extension descriptors and extension identifiers. The operations on a descriptor are inline:
// the library and every plug-in compile the same code, so a plug-in's factory and the library
// always compute identical identifiers.

#include "dravik_global.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QList>
#include <QMetaType>
#include <QString>

// The kind of an extension. "Primary" kinds are the one primary extension of a tree item,
// "Secondary" kinds go to an item's list of secondary extensions.
enum tExtType : int {
    MultiPrimary = 1,
    MultiSecondary = 2,
    MainboardDevice1Primary = 3,
    MainboardDevice2Primary = 4,
    MainboardDeviceSecondary = 5,
    DevicePrimary = 6,
    DeviceSecondary = 7,
    AccessoryPrimary = 8,
    AccessorySecondary = 9,
    ControllerPrimary = 10,
    ControllerSecondary = 11,
    Tool = 12
};

// One accepted device kind of a descriptor.
struct DevTypeEntry
{
    quint16 deviceType = 0;      // module type; 0 accepts every module and system type
    quint8 sysType = 0;          // system type that must go with deviceType
    quint8 addressMin = 0;       // lowest accepted bus address
    quint8 addressMax = 0;       // highest accepted bus address; 0-0 accepts every address
    quint16 fwVersionMin = 0;    // lowest accepted firmware version, inclusive
    quint16 fwVersionMax = 0xFFFF; // highest accepted firmware version, inclusive
};

// Describes one extension a plug-in offers. A default descriptor (type 0) means "none".
struct DHExtensionId
{
    int type = 0;                     // a tExtType
    QString name;                     // display name
    QString title;                    // descriptive title
    QList<DevTypeEntry> deviceTypes;  // accepted devices; empty for tools and Multi descriptors
    QString libraryFile;              // the plug-in's file name as the plug-in writes it
    QString version;                  // free text shown to the user
    QList<DHExtensionId> children;    // module descriptors of a Multi descriptor

    // The identifier: the upper-case hexadecimal MD5 of the type's low byte, name, title,
    // a form byte and the library file name (texts as Latin-1). Form 1 is the current
    // identifier; form 0 is the former one, which hashed three bytes of every device entry in
    // place of the form byte and is only needed to move old settings groups.
    QString extensionId(quint8 idForm) const
    {
        QByteArray bytes;
        bytes.append(char(quint8(type & 0xFF)));
        bytes.append(name.toLatin1());
        bytes.append(title.toLatin1());
        if (idForm != 0) {
            bytes.append(char(idForm));
        } else {
            for (const DevTypeEntry& entry : deviceTypes) {
                bytes.append(char(quint8(entry.deviceType & 0xFF)));
                bytes.append(char(entry.addressMin));
                bytes.append(char(entry.addressMax));
            }
        }
        bytes.append(libraryFile.toLatin1());
        return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper());
    }

    // Whether a device with these properties is accepted by at least one device entry.
    bool extensionMatches(quint16 deviceType, quint8 sysType, quint8 address, quint16 fwVersion) const
    {
        for (const DevTypeEntry& entry : deviceTypes) {
            const bool typeOk = entry.deviceType == 0
                || (entry.deviceType == deviceType && entry.sysType == sysType);
            if (!typeOk)
                continue;
            const bool addressOk = address == 0
                || (entry.addressMin == 0 && entry.addressMax == 0)
                || (entry.addressMin <= address && address <= entry.addressMax);
            if (!addressOk)
                continue;
            if (entry.fwVersionMin <= fwVersion && fwVersion <= entry.fwVersionMax)
                return true;
        }
        return false;
    }

    // The children whose type is one of types, in their order.
    QList<DHExtensionId> extensionChildren(const QList<tExtType>& types) const
    {
        QList<DHExtensionId> result;
        for (const DHExtensionId& child : children) {
            if (types.contains(tExtType(child.type)))
                result.append(child);
        }
        return result;
    }
};

Q_DECLARE_METATYPE(DevTypeEntry)
Q_DECLARE_METATYPE(DHExtensionId)
Q_DECLARE_METATYPE(tExtType)
