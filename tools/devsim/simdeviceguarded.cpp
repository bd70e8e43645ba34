// SimDevice: guarded writes, by a key inside the written data or by a lock register that a
// word opens and another closes.
#include "simdevice.h"

#include <QMutexLocker>

void SimDevice::setWriteGuard(quint8 id, const WriteGuard& guard)
{
    QMutexLocker lock(&m_mutex);
    // A guard with neither a key nor a lock removes any guard the register had.
    if (guard.keyOffset < 0 && guard.lockRegister < 0)
        m_guards.remove(id);
    else
        m_guards.insert(id, guard);
}

void SimDevice::setLock(quint8 lockRegister, const QByteArray& openWord, const QByteArray& closeWord)
{
    setLock(lockRegister, openWord, QList<QByteArray>{closeWord});
}

void SimDevice::setLock(quint8 lockRegister, const QByteArray& openWord, const QList<QByteArray>& closeWords)
{
    QMutexLocker lock(&m_mutex);
    // Creates the lock if needed and always resets it to closed; any state contents set earlier
    // are kept.
    Lock& l = m_locks[lockRegister];
    l.open = openWord;
    l.closes = closeWords;
    l.isOpen = false;
}

void SimDevice::setLockContent(quint8 lockRegister, const QByteArray& openContent,
                               const QByteArray& closedContent)
{
    QMutexLocker lock(&m_mutex);
    // Creates the lock entry if it does not exist yet, without setting its words.
    Lock& l = m_locks[lockRegister];
    l.readsState = true;
    l.openContent = openContent;
    l.closedContent = closedContent;
}

bool SimDevice::isLockOpen(quint8 lockRegister) const
{
    QMutexLocker lock(&m_mutex);
    // An unknown lock register reads as closed.
    return m_locks.value(lockRegister).isOpen;
}

// The order of checks matters. A state read of a lock is answered first. A lock word written to
// the lock register is consumed next. Only then are the register's own guards checked: the lock
// before the key.
bool SimDevice::guardRequest(const SimRequest& request, SimReply* reply, SimRequest* out)
{
    *out = request;
    QMutexLocker lock(&m_mutex);
    const auto l = m_locks.find(request.registerId);
    if (request.isRead() && l != m_locks.end() && l->readsState) {
        *reply = SimReply::content(l->isOpen ? l->openContent : l->closedContent);
        return true;
    }
    if (!request.isWrite())
        return false;
    // Empty data never toggles a lock. A word that is both the open word and a close word opens
    // the lock. Any other write to the lock register goes on to be stored normally.
    if (l != m_locks.end() && !request.data.isEmpty()
        && (request.data == l->open || l->closes.contains(request.data))) {
        l->isOpen = request.data == l->open;
        *reply = SimReply::ack();
        return true;
    }
    const auto g = m_guards.constFind(request.registerId);
    if (g == m_guards.constEnd())
        return false;
    // A lock register that has no lock defined counts as closed, so writes are refused.
    if (g->lockRegister >= 0 && !m_locks.value(quint8(g->lockRegister)).isOpen) {
        *reply = SimReply::nack();
        return true;
    }
    if (g->keyOffset >= 0) {
        // An empty key always refuses the write. Data too short to hold the key at the offset
        // yields a shorter slice that never matches.
        if (request.data.mid(g->keyOffset, g->key.size()) != g->key || g->key.isEmpty()) {
            *reply = SimReply::nack();
            return true;
        }
        // Only the copy handed back is changed, so the stored value holds zeros where the key was.
        out->data.replace(g->keyOffset, g->key.size(), QByteArray(g->key.size(), '\0'));
    }
    return false;
}
