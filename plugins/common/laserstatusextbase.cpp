/*
 * Turns register reads into view signals. An interlock read goes through the product's
 * TalvexStatusTexts, which yields the lamp colour, the reset-button visibility and possibly a new
 * status text. A watchdog read gives an on/off index and its timeout. Reads that usable rejects
 * are dropped without any signal.
 */
#include "laserstatusextbase.h"

#include "kvhandler.h"
#include "talvexextkit.h"

using TalvexExtKit::usable;

LaserStatusExtBase::LaserStatusExtBase(const TalvexStatusTexts& status, MarvoMainWindow* mainWindow,
                                       MainControlPanel* controlPanel, KVHandler* handler, KVController* controller,
                                       DeviceHandler* deviceHandler, DHDataItem* item, QObject* parent)
    : DeviceExtensionBase(mainWindow, controlPanel, handler, controller, deviceHandler, item, parent)
    , m_status(status)
{
}

LaserStatusExtBase::~LaserStatusExtBase() = default;

void LaserStatusExtBase::emitStatus(const TalvexStatusTexts::Update& update)
{
    if (update.statusTextChanged)
        emit setStatusText(update.statusText);
}

void LaserStatusExtBase::onRegInterlockRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                            QByteArray readData, quint32, bool)
{
    // The 2 passed here goes with the 16-bit value that GetInt16 reads at offset 0.
    if (!usable(status, readData, 2))
        return;
    const TalvexStatusTexts::Update update = m_status.interlockRead(KVHandler::GetInt16(readData, 0));
    emitStatus(update);
    emit setInterlockIndicator(update.lamp, false);
    emit setInterlockResetButtonVisible(update.resetVisible);
}

void LaserStatusExtBase::onRegWatchdogRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                           quint32, bool)
{
    if (!usable(status, readData))
        return;
    const quint8 timeout = KVHandler::GetInt8(readData, 0);
    // Any non-zero timeout counts as on: 0 gives index 0 and 30 gives index 1, and the timeout
    // itself is passed on unchanged.
    emit setWatchdog(timeout != 0 ? 1 : 0);
    emit setWatchdogTimeout(timeout);
}
