#pragma once

#include "simticker.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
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
    QString message;

    // "<port> device N: <kind> (<message>) at +T ms", T counted from originNs.
    QString describe(qint64 originNs) const;
};

// Records the errors of every device of a program's ports as they are counted, in the port's
// own thread, so that each has the moment it happened. Lives in the test's thread, which must
// outlive the ports it watches.
class BusErrorRecord : public QObject
{
    Q_OBJECT

public:
    explicit BusErrorRecord(QObject* parent = nullptr);

    // From now on: the devices of every port of the handler, each from the moment the port
    // opens, before it creates any device.
    void watch(KVHandler* handler);

    // Every error recorded so far, in the order counted.
    QList<BusError> errors() const;
    // "<port> device N: K errors before their time was recorded", for devices that had counted
    // errors when the record first saw them.
    QStringList untimed() const;

private:
    void watchController(KVController* controller);
    // False when the object is watched already; otherwise watched until it is destroyed.
    bool startWatching(QObject* object);
    void watchReceiver(const QString& port, KVController* controller);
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
};

// What the stalls of the simulator threads explain of a session's bus errors. A stall of the
// thread serving a bus holds every reply of that bus back: it explains, on that bus, the first
// time-out counted from its start to its end plus the port's reply time-out, and after that
// time-out the sync errors of the late replies: the first within the same window, each further
// one within a reply time-out of the one before (the request a late reply ends is dropped, and
// its own reply is then late for the next request, until two replies arrive together), and no
// more of them than the replies the simulator recorded as sent late on that bus after the
// stall, plus one that crossed the next request on the wire. Every other error is a fault:
// nacks, CRC errors and malformed replies always.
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
