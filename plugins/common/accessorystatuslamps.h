#pragma once

#include "indicator.h"
#include "talvexstatustexts.h"

#include <QString>
#include <QtGlobal>

// The status-bit report of the accessory extensions (wavelength, filter and harmonics modules):
// the interlock lamp, then the product's own lamps (ownLamps()), then the status lamp, turned
// red on a fault, and the status text, which a fault holds back. The extension emits through
// its signals setInterlockIndicator, setStatusIndicator and setStatusText. Returns the status
// text, which the extension keeps for the error-code rule.
namespace AccessoryStatusLamps {

template <typename Ext, typename OwnLamps>
QString emitStatusBits(Ext* ext, quint32 statusBits, quint32 busyMask, OwnLamps ownLamps)
{
    const TalvexStatusTexts::StatusBits status = TalvexStatusTexts::statusBitsOf(statusBits, busyMask);
    emit ext->setInterlockIndicator(status.interlockLamp, false);
    ownLamps();
    emit ext->setStatusIndicator(status.statusLamp, false);
    if (status.fault)
        emit ext->setStatusIndicator(Indicator::Red, false);
    else
        emit ext->setStatusText(status.statusText);
    return status.statusText;
}

template <typename Ext>
QString emitStatusBits(Ext* ext, quint32 statusBits, quint32 busyMask)
{
    return emitStatusBits(ext, statusBits, busyMask, [] {});
}

} // namespace AccessoryStatusLamps
