#pragma once

#include "simdevice.h"
#include "simframe.h"
#include "simframerecord.h"
#include "simsender.h"

#include <QHostAddress>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QWaitCondition>

// One simulated bus: its devices, the transports through which a master reaches it, and the
// record of the frames received (the newest frameRecordCapacity() of them).
//
// The bus and its transports live in one thread (the caller's, or a SimRunner's). The device
// model, the pacing settings and the frame record may be used from any thread. Opening and
// closing transports may also be called from any thread: the call is carried into the bus's
// thread and waits there, so that thread must be running its event loop.
class SimTicker;

class SimBus : public QObject
{
    Q_OBJECT

public:
    explicit SimBus(QObject* parent = nullptr);
    ~SimBus() override;

    // Devices. Adding a device at an address already taken replaces the old device.
    QSharedPointer<SimDevice> addDevice(quint8 address, quint16 moduleType);
    void addDevice(const QSharedPointer<SimDevice>& device);
    QSharedPointer<SimDevice> device(quint8 address) const;
    QList<QSharedPointer<SimDevice>> devices() const;
    bool removeDevice(quint8 address);
    void removeAllDevices();

    // Paced mode: replies leave at the serial line's rate. The rate is the one the application
    // set on the pseudo-terminal, or baudRate() for network transports (and for a terminal
    // whose rate is unknown).
    bool isPaced() const;
    void setPaced(bool paced);
    int baudRate() const;
    void setBaudRate(int baud);

    // Absent addresses refused: a module-type query (a read of 0x61) to an address where no
    // device is gets a refusal (nack) at once, as from a bus bridge that knows its modules,
    // instead of the silence of a plain line. A bus scan then passes an empty address after one
    // short exchange instead of two response time-outs. Off unless set.
    bool refusesAbsent() const;
    void setRefusesAbsent(bool refuse);

    // Paced replies over network transports written in place (SimSender::setInPlaceWaitLimit):
    // a reply due within waitLimitMs is written by the bus thread right after a sleep until its
    // wire time, so the thread wakes once per request, not twice; meanwhile the bus answers
    // nothing else, as its line is busy. For a bus with one client, as a program's port to a
    // network bridge is. 0 (the default) leaves every reply to the sender's timer.
    int inPlaceWaitLimitMs() const;
    void setInPlaceWaitLimitMs(int waitLimitMs);

    // TCP connections served on a ticker's fixed tick (SimTicker) instead of on every request:
    // set before listenTcp(), with a ticker that lives in the bus's thread; it reaches the TCP
    // transports opened afterwards. Null (the default) serves each request as it comes.
    SimTicker* ticker() const;
    void setTicker(SimTicker* ticker);

    // Record of received frames. frameCount() counts every frame since the last clearFrames();
    // frames() holds the newest of them, up to the capacity (SimFrameLog::DefaultCapacity unless
    // set; 0 keeps all), so frames().mid(n) equals framesSince(n) while nothing was dropped.
    QList<SimFrameRecord> frames() const;
    QList<SimFrameRecord> framesSince(int first) const;
    int frameCount() const;
    void clearFrames();
    int frameRecordCapacity() const;
    void setFrameRecordCapacity(int capacity);
    // Waits until at least count frames are recorded; true when they are. Called in the bus's
    // own thread it keeps processing events while it waits.
    bool waitForFrames(int count, int timeoutMs = 5000);

    // Transports; only loopback addresses are accepted. Each call opens one more transport.
    QString openPty();                                                      // slave path or ""
    quint16 listenTcp(quint16 port = 0, const QHostAddress& address = QHostAddress::LocalHost);
    quint16 bindUdp(quint16 port = 0, const QHostAddress& address = QHostAddress::LocalHost);
    void closeTransports();
    QString errorString() const;

    static bool isLoopback(const QHostAddress& address);

    // Used by the transports, in the bus's thread: handles the frames one byte stream
    // delivered and queues the replies on that stream's sender. lineBaud is the stream's own
    // line speed when it has one (pseudo-terminal), else 0.
    void dispatch(const QList<SimFrame>& frames, const QString& transport, SimSender* sender,
                  int lineBaud = 0);

    // The pieces of bytes a reply becomes on the wire.
    static QList<SimSender::Segment> replySegments(const SimReply& reply, const SimRequest& request,
                                                   quint8 deviceAddress);

private:
    template <typename F> void inBusThread(F&& f);
    template <typename T, typename Open, typename Value>
    auto addTransport(Open&& open, Value&& value) -> decltype(value(static_cast<T*>(nullptr)));
    QSharedPointer<SimDevice> deviceFor(quint8 destination) const;
    void setError(const QString& error);

    mutable QMutex m_mutex;
    QWaitCondition m_framesChanged;
    QList<QSharedPointer<SimDevice>> m_devices;
    SimFrameLog m_frames;
    bool m_paced = false;
    bool m_refusesAbsent = false;
    int m_inPlaceWaitLimitMs = 0;
    QPointer<SimTicker> m_ticker;
    int m_baud = 115200;
    QString m_error;
    QList<QObject*> m_transports; // bus thread only
};
