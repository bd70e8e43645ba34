#pragma once

#include "dhextension.h"
#include "dhextensionid.h"
#include "marvoplugininterface.h"
#include "pluginfixture.h"
#include "simbus.h"

#include <QDir>
#include <QPluginLoader>
#include <QStringList>
#include <QtTest>

#include <functional>
#include <memory>

// The built plug-in of that name (its file name without the ending) in the folder of the built
// plug-ins; the bare name when there is none (the loader then reports it missing).
inline QString builtPluginFile(const QString& folder, const QString& name)
{
    const QStringList found = QDir(folder).entryList({name + QStringLiteral(".*")}, QDir::Files);
    return found.isEmpty() ? name : folder + QLatin1Char('/') + found.first();
}

// Starts one product against its simulated set: a new fixture with the plug-in, one simulated
// bus per port name from the set, prepare applied to the first bus before connecting, short
// start-up waits (a product that never becomes ready holds the connect only briefly; one that is
// not meant to become ready, hardly at all). With
// waitReady it waits until the extension at the address on every port is ready and its view
// enabled, and warns with the extension's messages when one is not.
// With several plug-in files, the product beside the one that serves the module above it (an
// accessory beside its laser's plug-in).
inline bool startProduct(std::unique_ptr<PluginFixture>& fixture, const QStringList& pluginFiles,
                         const QStringList& ports, const QString& configFile,
                         const std::function<void(SimBus*)>& prepare = {}, bool waitReady = true, quint8 address = 1)
{
    fixture = std::make_unique<PluginFixture>(pluginFiles);
    for (int i = 0; i < ports.size(); ++i) {
        SimBus* bus = fixture->addSimulatedBus(ports.at(i), configFile);
        if (!bus)
            return false;
        if (i == 0 && prepare)
            prepare(bus);
    }
    fixture->deviceHandler()->setWaitLimits(-1, 3000, waitReady ? 2000 : 200);
    if (!fixture->connectAll())
        return false;
    if (!waitReady)
        return true;
    for (const QString& port : ports) {
        const auto ready = [&] {
            DHExtension* ext = fixture->extension(port, address);
            return ext && ext->extIsReady() && ext->extMainControl && ext->extMainControl->isEnabled();
        };
        if (!QTest::qWaitFor(ready, 10000)) {
            DHExtension* ext = fixture->extension(port, address);
            qWarning("%s did not become ready: %s", qPrintable(port),
                     ext ? qPrintable(ext->extGetMessages().join(QLatin1String("; "))) : "no extension");
            return false;
        }
    }
    return true;
}

inline bool startProduct(std::unique_ptr<PluginFixture>& fixture, const QString& pluginFile, const QStringList& ports,
                         const QString& configFile, const std::function<void(SimBus*)>& prepare = {},
                         bool waitReady = true, quint8 address = 1)
{
    return startProduct(fixture, QStringList{pluginFile}, ports, configFile, prepare, waitReady, address);
}

// Whether the plug-in creates nothing for any identifier the other plug-in offers (a product
// never answers for another's descriptors).
inline bool createsNothingForTheOthers(MarvoPluginInterface* plugin, const QString& otherPluginFile)
{
    QPluginLoader loader(otherPluginFile);
    auto* other = qobject_cast<MarvoPluginInterface*>(loader.instance());
    if (!plugin || !other)
        return false;
    for (const DHExtensionId& id : other->extensionIds()) {
        if (plugin->createExtension(id.extensionId(1), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr))
            return false;
    }
    return true;
}
