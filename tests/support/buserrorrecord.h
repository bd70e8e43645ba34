#pragma once

#include "simticker.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

class KVController;
class KVDevice;
class KVHandler;

// One error a device of a port counted (as the Device Monitor shows it), with the moment it was
// counted on the clock of SimSender::nowNs(), the clock of the simulator threads' stall record.
struct BusError
{
    // Sync: a communication error over a reply the receiver took for another request's (sent
    // to another master address, by another device or of another register), as a reply that
    // arrives after its time-out, while the next request waits, is. Other: every other
    // communication error, a malformed frame (too short, overrun) or a reply of the wrong type.
    enum Kind { Timeout, Nack, Crc, Sync, Other };

    QString port;
    int device = 0;
    Kind kind = Timeout;
    qint64 atNs = 0;
    // When the port's thread counted the error as it came back from a time it was held (a busy
    // machine gave it no processor, or it was blocked): the last moment it was seen running
    // before, from which on the error may have happened; -1 when it was not held.
    qint64 heldFromNs = -1;
    QString message;

    // "<port> device N: <kind> (<message>) at +T ms", T counted from originNs, followed by
    // ", its port's thread held from +H ms" when it was counted at the end of a hold.
    QString describe(qint64 originNs) const;
};

// Records the errors of every device of a program's ports as they are counted, in the port's
// own thread, so that each has the moment it happened, and the times each port's thread was held
// (it went without a turn of its event loop for longer than a few of its watch periods): an error
// counted as the thread comes back may have happened at any moment of that time. Lives in the
// test's thread, which must outlive the ports it watches.
class BusErrorRecord : public QObject
{
    Q_OBJECT

public:
    explicit BusErrorRecord(QObject* parent = nullptr);

    // From now on: the devices of every port of the handler, each from the moment the port
    // opens, before it creates any device.
    void watch(KVHandler* handler);

    // Every error recorded so far, in the order counted; one that its port's thread counted as
    // it came back from a hold carries the hold's start (heldFromNs).
    QList<BusError> errors() const;
    // "<port> device N: K errors before their time was recorded", for devices that had counted
    // errors when the record first saw them.
    QStringList untimed() const;

private:
    void watchController(KVController* controller);
    // False when the object is watched already; otherwise watched until it is destroyed.
    bool startWatching(QObject* object);
    void watchReceiver(const QString& port, KVController* controller);
    // Called in the port's thread: a timer of the receiver's that records the holds of the thread.
    void watchPortThread(const QString& port, QObject* receiver);
    void watchDevice(const QString& port, KVDevice* device);
    void add(const QString& port, KVDevice* device, BusError::Kind kind, const QString& message);
    void settleCommunicationError(const QString& port, bool sync);

    QSet<const QObject*> m_controllers; // test thread only
    mutable QMutex m_mutex;
    QSet<const QObject*> m_watched; // devices and receivers; under m_mutex
    QList<BusError> m_errors;       // under m_mutex
    QStringList m_untimed;          // under m_mutex
    // Per port: the communication error counted inside the receiver's report that is going on,
    // whose kind the report's receiver state tells at its end. Under m_mutex.
    QHash<QString, int> m_unsettled;
    // Per port: the holds of its thread, from the last turn before to the first after, oldest
    // first. Under m_mutex.
    QHash<QString, QVector<QPair<qint64, qint64>>> m_holds;
};

// What the stalls of the simulator threads explain of a session's bus errors. A stall of the
// thread serving a bus holds every reply of that bus back: it explains, on that bus, the first
// time-out counted from its start to its end plus the port's reply time-out, and after that
// time-out the sync errors of the late replies: the first within the same window, each further
// one within a reply time-out of the one before (the request a late reply ends is dropped, and
// its own reply is then late for the next request, until two replies arrive together), and no
// more of them than the replies the simulator recorded as sent late on that bus after the
// stall, plus one that crossed the next request on the wire. An error its port's thread counted
// as it came back from a hold is taken to have happened as early as the hold's start, not
// before: a late reply that reached the port within the window is counted only once the thread
// runs again. Every other error is a fault: nacks, CRC errors and malformed replies always.
struct BusErrorJudgement
{
    QList<BusError> excused;
    QList<BusError> faults;
};

// stallsOfPort: the recorded stalls of the thread serving each port's bus, each with the replies
// it made late on that bus (SimTicker::stalls() of the bus); replyTimeoutMsOfPort: each port's
// reply time-out. A port with neither has every error a fault.
BusErrorJudgement judgeBusErrors(QList<BusError> errors, const QHash<QString, QVector<SimTicker::Stall>>& stallsOfPort,
                                 const QHash<QString, int>& replyTimeoutMsOfPort);
