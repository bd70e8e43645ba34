#include "diagnosticsbinding.h"

#include "diagnosticstablecell.h"
#include "kvdevice.h"
#include "kvhandler.h"
#include "kvregister.h"

#include <QHash>

namespace {

// The device's register, or a new live one; `created` tells which.
KVRegister* fetchOrCreate(KVDevice* device, int registerId, bool& created)
{
    created = false;
    if (KVRegister* reg = KVHandler::registerGet(device, quint8(registerId)))
        return reg;
    created = true;
    return KVHandler::registerCreate(device, quint8(registerId), PriorityLow, RegDataRaw);
}

// Connects a register's reads to one of the cell's slots. A register made for the cell is read
// at once; one the device already held belongs to someone else, who may give a requested read a
// meaning of its own (a requested read of the service counter locks service mode), so the cell
// only hears that register's last read and follows its later ones.
template <typename Slot>
void follow(KVRegister* reg, bool created, DiagnosticsTableCell* cell, Slot slot)
{
    reg->connectReader(cell, slot, created ? KVRegister::RequestRead : KVRegister::TellLastRead);
}

} // namespace

void bindDiagnosticsCells(const QList<KVDevice*>& devices, const QList<DiagnosticsTableCell*>& cells)
{
    QHash<int, KVDevice*> deviceOfType;
    for (DiagnosticsTableCell* cell : cells) {
        if (!cell)
            continue;
        auto known = deviceOfType.find(cell->moduleType);
        if (known == deviceOfType.end()) {
            KVDevice* found = nullptr;
            for (KVDevice* device : devices) {
                if (device && device->deviceType() == cell->moduleType) {
                    found = device;
                    break;
                }
            }
            known = deviceOfType.insert(cell->moduleType, found);
        }
        KVDevice* device = known.value();
        if (!device)
            continue;

        bool created = false;
        if (KVRegister* reg = fetchOrCreate(device, cell->registerId, created))
            follow(reg, created, cell, &DiagnosticsTableCell::slotRegisterRead);
        if (cell->usesDeviceStatusBits) {
            QObject::connect(device, &KVDevice::sigDeviceStatusBitsChanged, cell,
                             &DiagnosticsTableCell::slotDeviceStatusBitsChanged);
            cell->slotDeviceStatusBitsChanged(device, device->deviceStatusBits());
        }
        if (cell->parametersRegisterId != 0) {
            if (KVRegister* reg = fetchOrCreate(device, cell->parametersRegisterId, created))
                follow(reg, created, cell, &DiagnosticsTableCell::slotParametersRegisterRead);
        }
        if (cell->limitValueRegisterId != 0) {
            if (KVRegister* reg = fetchOrCreate(device, cell->limitValueRegisterId, created))
                follow(reg, created, cell, &DiagnosticsTableCell::slotLimitValueRegisterRead);
        }
    }
}
