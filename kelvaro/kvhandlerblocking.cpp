// KVHandler: blocking register reads and writes. Each call puts a temporary register on the
// controller's urgent list and waits in a local event loop for its result, for the port to
// close, or for the emergency time-out. An answer that came is the result even when the loop
// returns only after the time-out, held up by another blocking call waiting inside it.
#include "kvhandler.h"

#include "kvcontroller.h"
#include "kvlogging.h"
#include "kvregister.h"

#include <QEventLoop>
#include <QThread>
#include <QTimer>

RegGetStatusTypes KVHandler::registerRead(KVController* controller, quint8 devId, quint8 regId, QByteArray* data)
{
    return RegGetStatusTypes(runBlocking(controller, devId, regId, tBlockingKind::Read, QByteArray(), data));
}

RegSetStatusTypes KVHandler::registerWrite(KVController* controller, quint8 devId, quint8 regId, QByteArray& data)
{
    return RegSetStatusTypes(runBlocking(controller, devId, regId, tBlockingKind::Write, data, nullptr));
}

RegSetStatusTypes KVHandler::registerWriteRead(KVController* controller, quint8 devId, quint8 regId,
                                               QByteArray& data, QByteArray* outData)
{
    return RegSetStatusTypes(runBlocking(controller, devId, regId, tBlockingKind::WriteRead, data, outData));
}

int KVHandler::runBlocking(KVController* controller, quint8 devId, quint8 regId, tBlockingKind kind,
                           const QByteArray& writeData, QByteArray* readData)
{
    // The controller is found by its address among the facade's own, so that one already
    // deleted by a close is never touched.
    QPointer<KVHCtrlData> record = recordOf(controller);
    QPointer<KVController> c = record ? record->controller.data() : nullptr;
    if (!c) {
        if (kind == tBlockingKind::Read)
            qCDebug(lcKvTransactions) << "Port not found error";
        return RegGetPortNotFound;
    }
    // A closing port still reports itself opened until it is torn down, but it answers nothing
    // any more: waiting would only end in the emergency time-out.
    if (!c->opened || record->closing)
        return RegGetPortClosed;
    Q_ASSERT_X(QThread::currentThread() != c->thread(), "KVHandler::registerRead",
               "called from the port thread itself");

    auto* reg = new KVRegister(nullptr);
    reg->setDeviceId(devId);
    reg->setRegisterId(regId);
    switch (kind) {
    case tBlockingKind::Read:
        reg->setReadRequest();
        break;
    case tBlockingKind::Write:
        reg->setIgnoreReadAfterWrite(true);
        reg->setWriteContent(writeData, RegWritePlain, 0);
        break;
    case tBlockingKind::WriteRead:
        reg->setWriteContent(writeData, RegWritePlain, 0);
        break;
    }
    reg->moveToThread(c->thread());

    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool closing = false;
    // Whether the register's result came. Another blocking call can run its own loop inside
    // this one and keep this loop from returning until long after its timer has run out; an
    // answer that came meanwhile is still the result, so how the loop ended is remembered here
    // rather than read from the timer afterwards.
    bool answered = false;
    const auto answer = [&answered, &loop] {
        answered = true;
        loop.quit();
    };
    const auto q = Qt::QueuedConnection;
    if (kind == tBlockingKind::Write) {
        connect(reg, &KVRegister::sigRegisterWrite, &loop, answer, q);
    } else {
        connect(reg, &KVRegister::sigRegisterRead, &loop, answer, q);
    }
    if (kind == tBlockingKind::WriteRead) {
        // A write that failed for good is not read back: its result is known now.
        connect(reg, &KVRegister::sigRegisterWrite, &loop,
                [answer](KVRegister*, RegSetStatusTypes status, QByteArray, quint32, quint8) {
                    if (status != RegSetSuccessful && status != RegSetNacked)
                        answer();
                },
                q);
    }
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // Queued rather than blocking: the port thread need not wait for this loop to end, and the
    // close is remembered here so that the result does not depend on how far it has got.
    connect(c, &KVController::sigClosing, &loop, [&] { closing = true; loop.quit(); }, q);
    connect(c, &QObject::destroyed, &loop, [&] { closing = true; loop.quit(); }, q);

    const int t = c->portTimeout;
    const int n = c->requestRepeats;
    const int d = c->getSlowServiceDelay();
    const int emergencyMs = kind == tBlockingKind::WriteRead ? 4 * (t * n + 250 + d * n) : 2 * (t * n + 500 + d * n);
    timer.start(emergencyMs);
    c->readWriteRegsAppend(reg);
    loop.exec();

    int result;
    if (closing || !c || !countsAsOpen(c) || !record || record->closing) {
        result = RegGetPortClosed;
    } else if (!answered) {
        // Nothing else ends the loop: its timer ran out before any answer came.
        result = RegGetEmergencyTimeout;
    } else {
        switch (kind) {
        case tBlockingKind::Read: {
            result = reg->getReadStatus();
            if (readData) {
                readData->clear();
                if (result == RegGetSuccessful)
                    readData->append(reg->getReadContent());
            }
            break;
        }
        case tBlockingKind::Write:
            result = reg->getWriteStatus();
            break;
        case tBlockingKind::WriteRead: {
            const RegGetStatusTypes readStatus = reg->getReadStatus();
            if (readData) {
                readData->clear();
                if (!reg->hasWriteContent() && readStatus == RegGetSuccessful)
                    readData->append(reg->getReadContent());
            }
            const RegSetStatusTypes writeStatus = reg->getWriteStatus();
            // A write still queued has not succeeded, whatever its stored status says.
            if (reg->hasWriteContent())
                result = writeStatus == RegSetSuccessful ? int(RegSetTimeout) : int(writeStatus);
            else
                result = writeStatus == RegSetSuccessful ? int(readStatus) : int(writeStatus);
            break;
        }
        }
    }
    reg->deleteLater();
    return result;
}
