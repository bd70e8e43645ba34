#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QVector>

#include "kvregister.h"

// Writes that must each reach the module, in the order they were asked for. A register whose
// write queue is not enabled sends only the newest of the writes waiting on it, so a write queued
// before the one ahead of it was sent replaces that one. Here a write to a register waits on
// this side until nothing is queued on the register any more (a queued write stays queued until
// its result is stored), and only then is queued itself.
//
// What waits belongs to the register's device as its port has it now: when the port starts to
// close, or the device is taken off the port, the writes still waiting are dropped, and later
// writes to that register are refused (a reopened port makes new devices and registers, and
// the old register is never served again). A register whose port has begun to close takes no
// more writes; one refused so goes on waiting here and is dropped with the others, so that
// the count in the log is of every write that never reached the module (a write that was
// queued on the register already the port drops and counts itself). At most MaxWaiting writes
// wait on one register, as
// many as its own write queue holds; a write beyond that is refused, like one beyond a full
// register queue. Drops and refusals are noted in the bus library's transactions category.
class OrderedWrites : public QObject
{
    Q_OBJECT

public:
    // The most writes that wait here on one register: the size of a register's write queue.
    static constexpr int MaxWaiting = KVRegister::WriteQueueLimit;

    explicit OrderedWrites(QObject* parent = nullptr);

    // True while the register holds a queued write whose result is not yet stored; false for a
    // null register.
    static bool unsent(const KVRegister* reg);

    // Queues the bytes on the register (plain write, index 0) at once when nothing waits there,
    // else after every write waiting there before it was sent. False, with nothing written, for
    // a null register, for a register whose device went away or whose port closed since it was
    // first written here, and when MaxWaiting writes wait on the register already.
    bool write(KVRegister* reg, const QByteArray& bytes);

    // How many writes wait on this side for the register (not counting the one queued on it).
    int waiting(const KVRegister* reg) const;

private:
    // Queues the register's oldest waiting write once the register holds none unsent.
    void sendNext(const KVRegister* reg);
    // Drops the writes waiting for the register and refuses later ones; why ends the log line.
    void drop(const KVRegister* key, const QPointer<KVRegister>& reg, const char* why);
    // Listens to the register's queue reports and to the port its device is on.
    void watch(KVRegister* reg, QVector<QMetaObject::Connection>* links);

    struct Waiting
    {
        QPointer<KVRegister> reg;
        QList<QByteArray> writes;
        QVector<QMetaObject::Connection> links;
        quint8 address = 0; // the device's bus address, for its removal report
        quint8 registerId = 0;
        bool gone = false;  // its device went away or its port closed
    };
    QHash<const KVRegister*, Waiting> m_waiting;
};
