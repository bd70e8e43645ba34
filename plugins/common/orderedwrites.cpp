#include "orderedwrites.h"

#include "kvregister.h"

OrderedWrites::OrderedWrites(QObject* parent)
    : QObject(parent)
{
}

bool OrderedWrites::unsent(const KVRegister* reg)
{
    return reg && reg->hasWriteContent();
}

void OrderedWrites::write(KVRegister* reg, const QByteArray& bytes)
{
    if (!reg)
        return;
    Waiting& waiting = m_waiting[reg];
    if (!waiting.reg) {
        // New here, or a register made anew where a deleted one was.
        waiting = Waiting{reg, {}};
        // Reported by the port thread each time it takes a write off the register's queue.
        connect(reg, &KVRegister::sigRegisterWriteQueueStatus, this, [this, reg] { sendNext(reg); });
    }
    waiting.writes.append(bytes);
    sendNext(reg);
}

void OrderedWrites::sendNext(const KVRegister* reg)
{
    const auto it = m_waiting.find(reg);
    if (it == m_waiting.end() || !it->reg || it->writes.isEmpty() || unsent(it->reg))
        return;
    it->reg->setWriteContent(it->writes.takeFirst(), RegWritePlain, 0);
}
