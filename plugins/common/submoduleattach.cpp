/*
 * Finds one module type in a board's module map, reports it when absent, and otherwise binds the
 * board's extension to the device at that address. Rebinding first cuts the old device's signals
 * to the extension and then runs setup for the new one.
 */
#include "submoduleattach.h"

#include "dhextension.h"
#include "kvdevice.h"
#include "kvhandler.h"
#include "kvregister.h"

#include <QCoreApplication>

namespace SubModuleAttach {

quint8 addressOf(const QMap<quint8, quint16>& moduleMap, quint16 moduleType)
{
    // QMap::key returns the lowest matching key or 0, so a type listed only at address 0 reads as
    // absent.
    return moduleMap.key(moduleType, 0);
}

bool attach(DHExtension* ext, const QMap<quint8, quint16>& moduleMap, quint16 moduleType, const QString& name,
            QPointer<KVDevice>& kept, const std::function<void()>& setup)
{
    const quint8 address = addressOf(moduleMap, moduleType);
    if (address == 0) {
        ext->extAddMessage(QCoreApplication::translate("SubModuleAttach", "Unable to detect the \"%1\" module 0x%2")
                               .arg(name, QStringLiteral("%1").arg(moduleType, 4, 16, QLatin1Char('0')).toUpper()));
        return false;
    }
    // Without a handler the device is null.
    KVDevice* device = ext->extKVHandler ? ext->extKVHandler->deviceGet(ext->extKVController, address) : nullptr;
    // The same device, or null on both sides, keeps everything and skips setup.
    if (kept.data() == device)
        return true;
    if (kept) {
        const QList<KVRegister*> regs = KVHandler::registerGetAll(kept);
        for (KVRegister* reg : regs)
            QObject::disconnect(reg, nullptr, ext, nullptr);
        QObject::disconnect(kept, nullptr, ext, nullptr);
    }
    kept = device;
    // setup runs only with a live device.
    if (kept && setup)
        setup();
    return true;
}

} // namespace SubModuleAttach
