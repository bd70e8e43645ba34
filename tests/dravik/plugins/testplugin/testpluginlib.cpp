/*
 * Builds the test plug-in's descriptors. Their version string and release notes carry the
 * TEST_PLUGIN_VARIANT number fixed at build time, so two builds of this source differ in version.
 * Variant 1 also lists an extra Tool descriptor. createExtension compares extensionId(1) only
 * against top-level descriptors, so the Test Module child of the multi system gets no extension
 * here. An unknown identifier gives null.
 */
#include "testpluginlib.h"

#include "testpluginext.h"

#ifndef TEST_PLUGIN_VARIANT
#error "TEST_PLUGIN_VARIANT must be defined"
#endif

namespace {

const QString kLibraryFile = QStringLiteral("TestPlugin.dll");
// Variant 2, for example, gives "2.0.0.1700".
const QString kVersion = QStringLiteral("%1.0.0.1700").arg(TEST_PLUGIN_VARIANT);

// Fixes the address range to 0..0 and the firmware range to the full 16-bit span, so only the
// module and sys types differ between entries.
DevTypeEntry entry(quint16 moduleType, quint8 sysType)
{
    DevTypeEntry e;
    e.deviceType = moduleType;
    e.sysType = sysType;
    e.addressMin = 0;
    e.addressMax = 0;
    e.fwVersionMin = 0;
    e.fwVersionMax = 0xFFFF;
    return e;
}

} // namespace

QList<DHExtensionId> TestPluginLib::extensionIds()
{
    QList<DHExtensionId> result;

    DHExtensionId device;
    device.type = DevicePrimary;
    device.name = QStringLiteral("Test Device");
    device.title = QStringLiteral("Test device extension");
    // Two entries for the same module type that differ only in sysType, 0 and 1.
    device.deviceTypes = {entry(0x61, 0), entry(0x61, 1)};
    device.libraryFile = kLibraryFile;
    device.version = kVersion;
    result.append(device);

    DHExtensionId multi;
    multi.type = MultiPrimary;
    multi.name = QStringLiteral("Test Multi");
    multi.title = QStringLiteral("Test multi-module system");
    multi.libraryFile = kLibraryFile;
    multi.version = kVersion;
    DHExtensionId module;
    module.type = MainboardDevice1Primary;
    module.name = QStringLiteral("Test Module");
    module.title = QStringLiteral("Test module of the multi system");
    module.deviceTypes = {entry(0x71, 0)};
    module.libraryFile = kLibraryFile;
    module.version = kVersion;
    multi.children = {module};
    result.append(multi);

    // With variant 1 the list has three descriptors; with any other variant it has two.
    if (TEST_PLUGIN_VARIANT == 1) {
        DHExtensionId tool;
        tool.type = Tool;
        tool.name = QStringLiteral("Test Tool");
        tool.title = QStringLiteral("Test tool only variant 1 offers");
        tool.libraryFile = kLibraryFile;
        tool.version = kVersion;
        result.append(tool);
    }
    return result;
}

DHExtension* TestPluginLib::createExtension(QString id, MarvoMainWindow* mainWindow, MainControlPanel* controlPanel,
                                            KVHandler* handler, KVController* controller,
                                            DeviceHandler* deviceHandler, DHDataItem* dataItem, QObject* parent)
{
    const QList<DHExtensionId> descriptors = extensionIds();
    // Only top-level entries are searched; children such as Test Module are never matched.
    for (const DHExtensionId& descriptor : descriptors) {
        if (descriptor.extensionId(1) == id)
            return new TestPluginExt(descriptor, mainWindow, controlPanel, handler, controller, deviceHandler,
                                     dataItem, parent);
    }
    return nullptr;
}

QString TestPluginLib::releaseNotes()
{
    return QStringLiteral("Test plug-in, variant %1\n").arg(TEST_PLUGIN_VARIANT);
}
