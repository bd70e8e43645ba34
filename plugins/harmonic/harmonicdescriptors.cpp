/*
 * Builds the harmonic-module descriptors from one helper; they differ only in name, module type
 * and how many system types are accepted.
 */
#include "harmonicdescriptors.h"

#include "pluginoffers.h"

namespace {

// Adds one device-type entry per system type from 0 up to sysTypes - 1, so 1 gives only system
// type 0 and 16 gives 0 to 15.
DHExtensionId descriptor(const char* name, quint16 moduleType, int sysTypes)
{
    DHExtensionId id;
    id.type = AccessoryPrimary;
    id.name = QLatin1String(name);
    id.title = id.name;
    for (int sysType = 0; sysType < sysTypes; ++sysType)
        id.deviceTypes.append(PluginOffers::anyDeviceEntry(moduleType, quint8(sysType)));
    id.libraryFile = QStringLiteral("HarmonicPlugin.dll");
    id.version = QStringLiteral("1.0.24.1700");
    return id;
}

} // namespace

namespace HarmonicDescriptors {

DHExtensionId shg()
{
    return descriptor("SHG Extension", 0x0086, 1);
}

DHExtensionId shgz()
{
    return descriptor("SHG-Zephra Extension", 0x0090, 1);
}

DHExtensionId thgi()
{
    return descriptor("THGi Extension", 0x0093, 1);
}

DHExtensionId thg()
{
    return descriptor("THG Extension", 0x008D, 16);
}

} // namespace HarmonicDescriptors
