#include "orderedwrites.h"

#include "kvcontroller.h"
#include "kvlogging.h"
#include "kvregister.h"

#include <QString>

namespace {

QString hexId(quint8 id)
{
    return QString::number(id, 16).rightJustified(2, QLatin1Char('0')).toUpper();
}

// The port a register is on: its device's controller, or the controller itself for a register
// of its own. The links are fixed when the register is made.
KVController* portOf(const QObject* reg)
{
    for (const QObject* obj = reg ? reg->parent() : nullptr; obj; obj = obj->parent()) {
        if (auto* port = qobject_cast<KVController*>(const_cast<QObject*>(obj)))
            return port;
    }
    return nullptr;
}

} // namespace

OrderedWrites::OrderedWrites(QObject* parent)
    : QObject(parent)
{
}

bool OrderedWrites::unsent(const KVRegister* reg)
{
    return reg && reg->hasWriteContent();
}

bool OrderedWrites::write(KVRegister* reg, const QByteArray& bytes)
{
    if (!reg)
        return false;
    Waiting& waiting = m_waiting[reg];
    if (!waiting.reg) {
        // New here, or a register made anew where a deleted one was.
        for (const QMetaObject::Connection& link : qAsConst(waiting.links))
            disconnect(link);
        waiting = Waiting{reg, {}, {}, reg->deviceId(), reg->registerId(), false};
        watch(reg, &waiting.links);
    }
    if (waiting.gone || reg->writesClosed()) {
        qCWarning(lcKvTransactions).noquote()
            << QStringLiteral("Ordered write to register %1 of device %2 refused: the device went away or its port "
                              "closed")
                   .arg(hexId(waiting.registerId), QString::number(waiting.address));
        return false;
    }
    if (waiting.writes.size() >= MaxWaiting) {
        qCWarning(lcKvTransactions).noquote()
            << QStringLiteral("Ordered write to register %1 of device %2 refused: %3 writes wait already")
                   .arg(hexId(waiting.registerId), QString::number(waiting.address), QString::number(MaxWaiting));
        return false;
    }
    waiting.writes.append(bytes);
    sendNext(reg);
    return true;
}

int OrderedWrites::waiting(const KVRegister* reg) const
{
    const auto it = m_waiting.constFind(reg);
    return it == m_waiting.constEnd() ? 0 : it->writes.size();
}

void OrderedWrites::watch(KVRegister* reg, QVector<QMetaObject::Connection>* links)
{
    // Reported by the port thread each time it takes a write off the register's queue.
    links->append(connect(reg, &KVRegister::sigRegisterWriteQueueStatus, this, [this, reg] { sendNext(reg); }));

    KVController* port = portOf(reg);
    if (!port)
        return;
    // Both reach this thread queued, in the order the port thread reported them; a register of
    // a device made after them is a different register, and the check of the entry's own
    // register below leaves it alone.
    const QPointer<KVRegister> watched(reg);
    links->append(connect(port, &KVController::sigClosing, this,
                          [this, reg, watched] { drop(reg, watched, "its port closes"); }));
    links->append(connect(port, &KVController::sigDeviceRemoved, this,
                          [this, reg, watched](const QString&, quint8 address, quint16, quint8) {
                              const auto it = m_waiting.constFind(reg);
                              if (it != m_waiting.constEnd() && it->address == address)
                                  drop(reg, watched, "its device went away");
                          }));
}

void OrderedWrites::drop(const KVRegister* key, const QPointer<KVRegister>& reg, const char* why)
{
    const auto it = m_waiting.find(key);
    if (it == m_waiting.end() || it->reg != reg || it->gone)
        return;
    it->gone = true;
    if (it->writes.isEmpty())
        return;
    qCInfo(lcKvTransactions).noquote()
        << QStringLiteral("%1 ordered write(s) to register %2 of device %3 dropped unsent: %4")
               .arg(QString::number(it->writes.size()), hexId(it->registerId), QString::number(it->address),
                    QLatin1String(why));
    it->writes.clear();
}

void OrderedWrites::sendNext(const KVRegister* reg)
{
    const auto it = m_waiting.find(reg);
    if (it == m_waiting.end() || !it->reg || it->gone || it->writes.isEmpty() || unsent(it->reg))
        return;
    // A register whose port closes, or whose device went away, takes no more writes: the write
    // goes on waiting here, and is dropped and counted with the others when the port's report
    // of it arrives.
    if (it->reg->setWriteContent(it->writes.first(), RegWritePlain, 0))
        it->writes.removeFirst();
}
