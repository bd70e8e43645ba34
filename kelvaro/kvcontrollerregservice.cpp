// KVController: the register service, turning the message service's reports into register
// results, retries and read-backs.
#include "kvcontroller.h"

#include "kvdevice.h"
#include "kvhandler.h"
#include "kvlogging.h"

namespace {
constexpr quint8 kIndexRegister = 0x8F;
constexpr quint8 kMsgRead = 4;
constexpr quint8 kMsgWrite = 5;

// Pending message types that count as writes; slotPassRxMessage drops a report whose pending
// request is neither a read nor one of these types.
bool isWriteType(quint8 type)
{
    return type == 5 || type == 6 || type == 7 || type == 9;
}

// Packs the 32-bit index at offset 0 with KVHandler::SetInt32; this is the payload that
// sendIndexWrite sends to register 0x8F.
QByteArray indexBytes(quint32 index)
{
    QByteArray data;
    KVHandler::SetInt32(data, index, 0);
    return data;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Urgent register list

void KVController::readWriteRegsAppend(KVRegister* reg)
{
    {
        // The list is changed under the write lock, and the loop is woken only after the lock is
        // released.
        QWriteLocker locker(&lock);
        // A QPointer entry turns null if its register is deleted while it waits in the list.
        readWriteRegs.append(QPointer<KVRegister>(reg));
    }
    wakeLoop();
}

KVRegister* KVController::readWriteRegsTakeFirst()
{
    QWriteLocker locker(&lock);
    if (readWriteRegs.isEmpty())
        return nullptr;
    // A deleted register's entry is still consumed and yields null. deviceService then sees no
    // urgent register for this turn, even if later entries are waiting.
    return readWriteRegs.takeFirst().data();
}

// ---------------------------------------------------------------------------------------------
// Helpers

RegGetStatusTypes KVController::toGetStatus(RegSetStatusTypes status)
{
    // Maps by numeric value, so each set status becomes the get status with the same number.
    // settleStatus relies on this when it compares write results against the RegGet values.
    return RegGetStatusTypes(qint32(status));
}

void KVController::disconnectServiceRegister()
{
    // With both handlers cleared, a report that arrives late on the service register reaches no
    // result handler.
    serviceReadHandler = nullptr;
    serviceWriteHandler = nullptr;
}

void KVController::setServiceReadHandler(tReadHandler handler)
{
    serviceReadHandler = handler;
}

void KVController::setServiceWriteHandler(tWriteHandler handler)
{
    serviceWriteHandler = handler;
}

void KVController::serviceRegisterRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                       QByteArray readData, quint32 readIndex, bool requested)
{
    // The handler is copied first because handlers call resultRegister, which clears
    // serviceReadHandler, and may set a new one. With a null handler the report is dropped.
    if (const tReadHandler handler = serviceReadHandler)
        (this->*handler)(reg, status, dataType, std::move(readData), readIndex, requested);
}

void KVController::serviceRegisterWrite(KVRegister* reg, RegSetStatusTypes status, QByteArray writeData,
                                        quint32 writeIndex, quint8 writeType)
{
    if (const tWriteHandler handler = serviceWriteHandler)
        (this->*handler)(reg, status, std::move(writeData), writeIndex, writeType);
}

KVRegister::RequestSettings KVController::configureServiceRegister(KVRegister* current)
{
    // The one service register carries every request on the port, so it takes over the current
    // register's device, register id and extended timeout before each send.
    const KVRegister::RequestSettings settings = current->requestSettings();
    serviceRegister->setRequestSettings(settings);
    return settings;
}

// The current register when a result handler runs, with the service register's handlers
// disconnected; null (and the main loop re-armed) when there is none any more.
KVRegister* KVController::resultRegister()
{
    // Disconnecting first ensures no second report reaches the handler that is running.
    disconnectServiceRegister();
    KVRegister* current = currentRegister;
    // A null current register ends the transaction here; each caller returns at once.
    if (!current)
        rearm(1);
    return current;
}

// Sends a read of current through the service register, its result going to handler.
void KVController::sendServiceRead(KVRegister* current, tReadHandler handler, quint32 index)
{
    // The timeout is the port timeout plus the register's extended timeout. The index is 0 for
    // plain registers and the read index for index registers.
    const KVRegister::RequestSettings settings = configureServiceRegister(current);
    serviceRegister->setReadRequest();
    setServiceReadHandler(handler);
    sendMessage(portTimeout + settings.extendedTimeout, serviceRegister, settings.deviceId, settings.registerId,
                kMsgRead, QByteArray(), index);
}

// Sends the write in flight of current through the service register.
void KVController::sendServiceWrite(KVRegister* current, quint32 index)
{
    // The message type and payload come from writeInFlight, which registerService took from the
    // register's write queue. The result always goes to registerWriteResult.
    const KVRegister::RequestSettings settings = configureServiceRegister(current);
    setServiceWriteHandler(&KVController::registerWriteResult);
    sendMessage(portTimeout + settings.extendedTimeout, serviceRegister, settings.deviceId, settings.registerId,
                writeInFlight.messageType, writeInFlight.content, index);
}

QString KVController::counterText(const char* text) const
{
    const quint8 id = currentRegister ? currentRegister->registerId() : 0;
    // Builds the counter text: for example, register id 0x5 fills %1 in "Register 0x%1 write" to
    // give "Register 0x05 write". With no current register the id is 00.
    return tr(text).arg(QString::number(id, 16).rightJustified(2, QLatin1Char('0')).toUpper());
}

KVDevice* KVController::counterDevice() const
{
    // Null when there is no current register or no device at its address; settleStatus then skips
    // the counters.
    if (!currentRegister)
        return nullptr;
    return const_cast<KVController*>(this)->deviceGet(currentRegister->deviceId());
}

bool KVController::recordRetry(tRetryMap& list, KVRegister* reg)
{
    const quint8 address = reg->deviceId();
    auto it = list.find(address);
    // Refuses only when a live, different register already holds the device's single slot. For
    // example, if register A of device 7 waits for a CRC retry, register B of device 7 is refused
    // and settleStatus stores B's final status.
    if (it != list.end() && it.value() && it.value() != reg)
        return false;
    // A dead entry (its register was deleted) does not hold the place.
    list.insert(address, reg);
    return true;
}

void KVController::recordBusyRetry(KVRegister* reg)
{
    const quint8 address = reg->deviceId();
    // Several busy registers may wait for one device: the loop walks every entry with this address
    // and adds nothing if the register is already there.
    for (auto it = busyRetryRegs.find(address); it != busyRetryRegs.end() && it.key() == address; ++it) {
        if (it.value() == reg)
            return;
    }
    busyRetryRegs.insert(address, reg);
    // While the flag is set, deviceService will not send this register as the device's process
    // register. takeBusyRetry clears the flag when it hands the register out.
    reg->busyRetryWaiting = true;
}

// Index write to register 0x8F: the first half of every transaction on an index register.
void KVController::sendIndexWrite(quint32 index, tWriteHandler handler)
{
    KVRegister* current = currentRegister;
    disconnectServiceRegister();
    // The service register is pointed at register 0x8F of the current device. The result handlers
    // check reg->registerId() against 0x8F to tell that the index write is what answered.
    serviceRegister->setRegisterId(kIndexRegister);
    serviceRegister->setDeviceId(current->deviceId());
    setServiceWriteHandler(handler);
    sendMessage(portTimeout + serviceRegister->extendedTimeout(), serviceRegister, current->deviceId(),
                kIndexRegister, kMsgWrite, indexBytes(index), 0);
}

// ---------------------------------------------------------------------------------------------
// Starting a transaction

void KVController::registerService()
{
    KVRegister* current = currentRegister;
    if (!current || !serviceRegister) {
        qCDebug(lcKvTransactions) << "****** IDLE ******";
        rearm(1);
        return;
    }

    // Queued writes go before reads. writeInFlight holds the write for the whole transaction; its
    // queue entry is removed only when a result is stored.
    if (current->hasWriteContent()) {
        writeInFlight = current->getFromWriteQueue();
        if (current->isIndex()) {
            sendIndexWrite(writeInFlight.index, &KVController::registerIndexWriteResultWr);
            return;
        }
        disconnectServiceRegister();
        sendServiceWrite(current, 0);
        return;
    }

    // An index read is also done in two steps: the index write here, then the read sent by
    // registerIndexWriteResultRd.
    if (current->isIndex()) {
        sendIndexWrite(current->curReadIndex(), &KVController::registerIndexWriteResultRd);
        return;
    }

    disconnectServiceRegister();
    sendServiceRead(current, &KVController::registerReadResult, 0);
}

// ---------------------------------------------------------------------------------------------
// Reports of the message service

void KVController::slotPassRxMessage(quint8 deviceId, quint8 registerId, quint8 msgType, RxStates msgStatus,
                                     QByteArray msgData, quint32 msgIndex)
{
    KVRegister* reg = pendingRequest.reg;
    const quint8 pendingType = pendingRequest.msgType;
    const bool isRead = pendingType == kMsgRead;
    // A report is matched against the single pending request. Register id 0 in a report matches
    // any register of the pending device. Reports that match nothing only re-arm the loop.
    if (!reg || reg->deviceId() != deviceId || (registerId != 0 && reg->registerId() != registerId)
        || (!isRead && !isWriteType(pendingType))) {
        qCDebug(lcKvTransactions) << pipeName << "report discarded for" << deviceId << registerId;
        rearm(1);
        return;
    }
    // A report is answered once; the request it belongs to is over.
    pendingRequest.reg = nullptr;

    // The same reply means opposite things for the two directions. For a read, data is success and
    // an ack is a communication error; for a write it is the reverse, so a write answered with
    // data becomes RegGetComError.
    int status;
    switch (msgType) {
    case MsgData:
        status = isRead ? RegGetSuccessful : RegGetComError;
        break;
    case MsgAck:
        status = isRead ? RegGetComError : RegGetSuccessful;
        break;
    case MsgBusy:
        status = RegGetBusy;
        break;
    case MsgNack:
        status = RegGetNacked;
        // A nack with register id 0 is always taken as busy. For a read, the register's
        // nack-as-busy option applies here; writes apply that option later in settleStatus.
        if (registerId == 0 || (isRead && reg->hasTreatNackAsBusy()))
            status = RegGetBusy;
        break;
    case MsgCrcError:
        status = RegGetCRCError;
        break;
    case MsgLocalError:
        // Local errors carry their cause in msgStatus; any cause other than a timeout or CRC error
        // becomes a communication error.
        switch (msgStatus) {
        case RxTimeout:
            status = RegGetTimeout;
            break;
        case RxCrcError:
            status = RegGetCRCError;
            break;
        default:
            status = RegGetComError;
            break;
        }
        break;
    default:
        status = RegGetComError;
        break;
    }

    if (isRead)
        reg->storeReadContent(RegGetStatusTypes(status), msgData, msgIndex, false);
    else
        reg->storeWriteContent(RegSetStatusTypes(status), pendingRequest.data, msgIndex, pendingType);
}

// ---------------------------------------------------------------------------------------------
// Result handlers

bool KVController::serviceEnds(const KVRegister* current) const
{
    return closeRequested || current->writesClosed();
}

// The status is an int, so both read and write outcomes pass through here, compared by number with
// the RegGet values. Store means the outcome is final. Retry means the register waits in a retry
// list; deviceService takes these in the order com, timeout, CRC, busy. Ignore means nothing is
// stored.
KVController::tSettle KVController::settleStatus(int status, const char* text, const char* nackAsBusyText)
{
    KVRegister* current = currentRegister;
    KVDevice* device = counterDevice();
    // No retry on a port that closes or for a register that is not served again: the outcome
    // at hand is the result.
    const bool noRetry = serviceEnds(current);
    switch (status) {
    case RegGetSuccessful:
        return tSettle::Store;
    case RegGetBusy:
        if (device)
            device->incBusyCount(counterText(text));
        // When updateBusyRetryCount returns false, or service ends, the busy status becomes the
        // stored result.
        if (noRetry || !current->updateBusyRetryCount())
            return tSettle::Store;
        recordBusyRetry(current);
        return tSettle::Retry;
    case RegGetNacked:
        // Index writes pass a null text here, so for them a nack is never taken as busy.
        if (nackAsBusyText && current->hasTreatNackAsBusy()) {
            if (device)
                device->incBusyCount(counterText(nackAsBusyText));
            if (noRetry || !current->updateBusyRetryCount())
                return tSettle::Store;
            recordBusyRetry(current);
            return tSettle::Retry;
        }
        if (device)
            device->incNackCount(counterText(text));
        return tSettle::Store;
    case RegGetCRCError:
        if (device)
            device->incCRCCount(counterText(text));
        // A register whose device already waits in the list with another register keeps its
        // final status rather than losing it.
        return !noRetry && current->updateCRCRetryCount() && recordRetry(crcRetryRegs, current) ? tSettle::Retry
                                                                                              : tSettle::Store;
    case RegGetTimeout: {
        // With ignore-timeout set, no counter is raised and the retry uses no timeout retry count.
        // The register is retried until its device's slot is held by another register or service
        // ends.
        const bool ignore = current->hasIgnoreTimeout();
        if (!ignore && device)
            device->incTimeoutCount(counterText(text));
        return !noRetry && (ignore || current->updateTimeoutRetryCount()) && recordRetry(timeoutRetryRegs, current)
            ? tSettle::Retry
            : tSettle::Store;
    }
    case RegGetComError:
        if (device)
            device->incComCount(counterText(text));
        return !noRetry && current->updateCOMRetryCount() && recordRetry(comRetryRegs, current) ? tSettle::Retry
                                                                                              : tSettle::Store;
    case RegGetPortClosed:
        // A request ended by the close of its port (endRequestInFlight).
        return tSettle::Store;
    default:
        // Statuses not handled above store nothing; the caller still re-arms the loop.
        return tSettle::Ignore;
    }
}

void KVController::registerIndexWriteResultWr(KVRegister* reg, RegSetStatusTypes status, QByteArray writeData,
                                              quint32 writeIndex, quint8 writeType)
{
    Q_UNUSED(writeType)
    KVRegister* current = resultRegister();
    if (!current)
        return;
    // The real write follows only when the index write itself succeeded. It carries the same index
    // as message index.
    if (status == RegSetSuccessful && reg->registerId() == kIndexRegister) {
        sendServiceWrite(current, writeInFlight.index);
        return;
    }
    if (settleStatus(status, QT_TR_NOOP("Register 0x%1.(Wr 0x8F) write"), nullptr) == tSettle::Store) {
        // On Store, the write leaves the retry set and the queue together, so it is not sent
        // again.
        writesAwaitingRetry.remove(current);
        current->storeWriteContent(status, writeData, writeIndex, writeInFlight.messageType);
        current->removeFromWriteQueue();
    }
    rearm(1);
}

void KVController::registerIndexWriteResultRd(KVRegister* reg, RegSetStatusTypes status, QByteArray writeData,
                                              quint32 writeIndex, quint8 writeType)
{
    Q_UNUSED(writeData)
    Q_UNUSED(writeIndex)
    Q_UNUSED(writeType)
    KVRegister* current = resultRegister();
    if (!current)
        return;
    const quint32 index = current->curReadIndex();
    if (status == RegSetSuccessful && reg->registerId() == kIndexRegister) {
        sendServiceRead(current, &KVController::registerReadResult, index);
        return;
    }
    // A failed index write ends the read with its status as the read status, empty data and the
    // same index.
    if (settleStatus(status, QT_TR_NOOP("Register 0x%1.(Wr 0x8F) read"), nullptr) == tSettle::Store)
        current->storeReadContent(toGetStatus(status), QByteArray(), index, false);
    rearm(1);
}

void KVController::registerReadAfterWriteIndexWriteResult(KVRegister* reg, RegSetStatusTypes status,
                                                          QByteArray writeData, quint32 writeIndex,
                                                          quint8 writeType)
{
    Q_UNUSED(writeData)
    Q_UNUSED(writeIndex)
    Q_UNUSED(writeType)
    KVRegister* current = resultRegister();
    if (!current)
        return;
    // This is the index step of a read-back, so the read uses the index of the write just made
    // rather than the register's current read index.
    if (status == RegSetSuccessful && reg->registerId() == kIndexRegister) {
        sendServiceRead(current, &KVController::registerReadAfterWriteResult, writeInFlight.index);
        return;
    }
    if (settleStatus(status, QT_TR_NOOP("Register 0x%1.(Wr 0x8F) read"), nullptr) == tSettle::Store)
        current->storeReadContent(toGetStatus(status), QByteArray(), writeInFlight.index, false);
    rearm(1);
}

// Sends the read-back of the current register after a write; false when none is due.
bool KVController::readBackAfterWrite()
{
    KVRegister* current = currentRegister;
    // No read-back is sent when the port closes or the register's writes are closed.
    if (!current || serviceEnds(current))
        return false;
    // Ignore-read-after-write skips the read-back unless the register also has a read request
    // waiting.
    if (current->hasIgnoreReadAfterWrite() && !current->hasReadRequest())
        return false;
    if (current->isIndex()) {
        sendIndexWrite(writeInFlight.index, &KVController::registerReadAfterWriteIndexWriteResult);
        return true;
    }
    sendReadBack();
    return true;
}

void KVController::sendReadBack()
{
    KVRegister* current = currentRegister;
    disconnectServiceRegister();
    sendServiceRead(current, &KVController::registerReadAfterWriteResult, 0);
}

void KVController::registerWriteResult(KVRegister* reg, RegSetStatusTypes status, QByteArray writeData,
                                       quint32 writeIndex, quint8 writeType)
{
    Q_UNUSED(writeType)
    KVRegister* current = resultRegister();
    if (!current)
        return;
    // On a register id mismatch nothing is stored, and the write stays queued for a later turn.
    if (current->registerId() != reg->registerId()) {
        qCDebug(lcKvTransactions) << "RegisterId mismatch - Doing write!";
        rearm(1);
        return;
    }
    const tSettle settle = settleStatus(status, QT_TR_NOOP("Register 0x%1 write"),
                                        QT_TR_NOOP("Register 0x%1 (nack as busy) write"));
    if (settle == tSettle::Store) {
        writesAwaitingRetry.remove(current);
        current->storeWriteContent(status, writeData, writeIndex, writeInFlight.messageType);
        current->removeFromWriteQueue();
    } else if (settle == tSettle::Retry) {
        // A write waiting for a retry is kept in writesAwaitingRetry, keyed by its own register,
        // until a final result removes it.
        writesAwaitingRetry.insert(current, current);
    }
    // Read back after a success or a nack, also when a nack taken as busy keeps the write queued.
    const bool readBack = settle != tSettle::Ignore && (status == RegSetSuccessful || status == RegSetNacked);
    if (readBack && readBackAfterWrite())
        return;
    rearm(1);
}

void KVController::registerReadAfterWriteResult(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                                QByteArray readData, quint32 readIndex, bool requested)
{
    Q_UNUSED(dataType)
    Q_UNUSED(requested)
    storeReadResult(reg, status, readData, readIndex, true);
}

void KVController::registerReadResult(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                      QByteArray readData, quint32 readIndex, bool requested)
{
    Q_UNUSED(dataType)
    Q_UNUSED(requested)
    storeReadResult(reg, status, readData, readIndex, false);
}

// Stores the outcome of a read (a plain read or the read-back after a write) on the current
// register once its retries are settled, and re-arms the main loop.
void KVController::storeReadResult(KVRegister* reg, RegGetStatusTypes status, const QByteArray& readData,
                                   quint32 readIndex, bool readBack)
{
    KVRegister* current = resultRegister();
    if (!current)
        return;
    if (current->registerId() != reg->registerId()) {
        qCDebug(lcKvTransactions) << "RegisterId mismatch - Doing read!";
        rearm(1);
        return;
    }
    // Only a settled Store outcome is written to the register. A retry leaves the register's
    // content as it was until the retried read answers.
    if (settleStatus(status, QT_TR_NOOP("Register 0x%1 read"), QT_TR_NOOP("Register 0x%1 (nack as busy) read"))
        == tSettle::Store)
        current->storeReadContent(status, readData, readIndex, readBack);
    rearm(1);
}
