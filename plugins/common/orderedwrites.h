#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

class KVRegister;

// Writes that must each reach the module, in the order they were asked for. A register whose
// write queue is not enabled sends only the newest of the writes waiting on it, so a write queued
// before the one ahead of it was sent replaces that one. Here a write to a register waits on
// this side until nothing is queued on the register any more (a queued write stays queued until
// its result is stored), and only then is queued itself.
class OrderedWrites : public QObject
{
    Q_OBJECT

public:
    explicit OrderedWrites(QObject* parent = nullptr);

    // True while the register holds a queued write whose result is not yet stored; false for a
    // null register.
    static bool unsent(const KVRegister* reg);

    // Queues the bytes on the register (plain write, index 0) at once when nothing waits there,
    // else after every write waiting there before it was sent. Nothing for a null register.
    void write(KVRegister* reg, const QByteArray& bytes);

private:
    // Queues the register's oldest waiting write once the register holds none unsent.
    void sendNext(const KVRegister* reg);

    struct Waiting
    {
        QPointer<KVRegister> reg;
        QList<QByteArray> writes;
    };
    QHash<const KVRegister*, Waiting> m_waiting;
};
