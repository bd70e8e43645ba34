/*
 * Supplies the recording plug-in's descriptors and builds a RecPluginExt for a requested
 * identifier. extensionIds() rebuilds the same list on each call. It holds ten top-level
 * descriptors, one of them a multi-module system with a single child. createExtension() searches
 * that list, children included, comparing extensionId(1). It hands the found descriptor to the new
 * extension, so each extension records under its own descriptor's name.
 */
#include "recpluginlib.h"

#include "recpluginext.h"

namespace {

// The module list defaults to empty, so the port, multi and tool descriptors carry no device-type
// entries. Only deviceType is set in each entry; the other fields keep their defaults.
DHExtensionId descriptorOf(tExtType type, const QString& name, const QList<quint16>& moduleTypes = {})
{
    DHExtensionId descriptor;
    descriptor.type = type;
    descriptor.name = name;
    descriptor.title = name + QStringLiteral(" (recording)");
    descriptor.libraryFile = QStringLiteral("RecPlugin.dll");
    descriptor.version = QStringLiteral("1.0.0.1700");
    for (quint16 moduleType : moduleTypes) {
        DevTypeEntry entry;
        entry.deviceType = moduleType;
        descriptor.deviceTypes.append(entry);
    }
    return descriptor;
}

// The search is depth-first, and each descriptor's own identifier is tested before its children. A
// default DHExtensionId with type 0 means not found, which relies on no real descriptor having
// type 0.
DHExtensionId findDescriptor(const QString& id, const QList<DHExtensionId>& descriptors)
{
    for (const DHExtensionId& descriptor : descriptors) {
        if (descriptor.extensionId(1) == id)
            return descriptor;
        const DHExtensionId child = findDescriptor(id, descriptor.children);
        if (child.type != 0)
            return child;
    }
    return DHExtensionId();
}

} // namespace

QList<DHExtensionId> RecPluginLib::extensionIds()
{
    DHExtensionId multi = descriptorOf(MultiPrimary, QStringLiteral("Rec Multi"));
    // The child accepts the same module type as Rec Board1.
    multi.children = {descriptorOf(MainboardDevice1Primary, QStringLiteral("Rec Multi Module"), {0x74})};

    return {
        descriptorOf(MainboardDevice1Primary, QStringLiteral("Rec Board1"), {0x71, 0x74}),
        descriptorOf(MainboardDevice2Primary, QStringLiteral("Rec Board2"), {0x72}),
        descriptorOf(MainboardDeviceSecondary, QStringLiteral("Rec Board Sec"), {0x71}),
        descriptorOf(DevicePrimary, QStringLiteral("Rec Device A"), {0x62, 0x71}),
        descriptorOf(DevicePrimary, QStringLiteral("Rec Device B"), {0x62}),
        descriptorOf(DeviceSecondary, QStringLiteral("Rec Device Sec"), {0x62}),
        descriptorOf(AccessoryPrimary, QStringLiteral("Rec Accessory"), {0x90}),
        descriptorOf(ControllerPrimary, QStringLiteral("Rec Port")),
        multi,
        descriptorOf(Tool, QStringLiteral("Rec Tool")),
    };
}

DHExtension* RecPluginLib::createExtension(QString id, MarvoMainWindow* mainWindow, MainControlPanel* controlPanel,
                                           KVHandler* handler, KVController* controller,
                                           DeviceHandler* deviceHandler, DHDataItem* dataItem, QObject* parent)
{
    const DHExtensionId descriptor = findDescriptor(id, extensionIds());
    // An identifier matching no descriptor gives a null extension.
    if (descriptor.type == 0)
        return nullptr;
    return new RecPluginExt(descriptor, mainWindow, controlPanel, handler, controller, deviceHandler, dataItem,
                            parent);
}

QString RecPluginLib::releaseNotes()
{
    return QStringLiteral("Recording test plug-in\n");
}
