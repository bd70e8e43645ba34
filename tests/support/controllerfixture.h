#pragma once

#include "environment/testwaits.h"
#include "kvtypes.h"

#include <QMap>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class KVController;
class KVDevice;
class KVHandler;
class QThread;
class SimBus;
class SimPtyTransport;
class SimRunner;

// Records the signals of one controller, in the order they arrive, as short text lines:
// "opening", "opened", "openFail <text>", "closing", "closed", "scanStarted",
// "progress <address>/<end>", "found <address> <type hex>", "scanEnded <0|1>",
// "created <address> <type hex>", "removed <address>", "mode <address> <old>><new>",
// "speed <index>". Lives in the test's thread; the
// controller's signals reach it queued.
class ControllerEventLog : public QObject
{
    Q_OBJECT

public:
    explicit ControllerEventLog(QObject* parent = nullptr);
    void watch(KVController* controller);

    QStringList events() const;
    bool contains(const QString& event) const { return events().contains(event); }
    // Events that start with the prefix.
    QStringList withPrefix(const QString& prefix) const;
    void clear();

private:
    void add(const QString& event);

    mutable QMutex m_mutex;
    QStringList m_events;
};

// Records the facade's signals, in the order they arrive, as short text lines with the port
// name (or its alias) after the event: "opening P", "opened P", "openFail P", "closing P",
// "closed P", "scanStarted P", "found P <address> <type hex>", "scanEnded P <0|1>",
// "created P <address> <type hex>", "removed P <address>", "uplStarted P <address>",
// "uplProgress P <address> <percent>", "uplEnded P <address> <result>", and the aggregate
// signals "portsOpening", "portsClosed", "busScanningStarted", "busScanningCompleted <0|1>".
// Scan progress is left out. Lives in the facade's thread.
class HandlerEventLog : public QObject
{
    Q_OBJECT

public:
    explicit HandlerEventLog(KVHandler* handler, QObject* parent = nullptr);

    // Port names in the lines are replaced by their aliases.
    void setAlias(const QString& port, const QString& alias) { m_aliases.insert(port, alias); }

    QStringList events() const { return m_events; }
    bool contains(const QString& event) const { return m_events.contains(event); }
    // Events that start with one of the prefixes, in order.
    QStringList withPrefix(const QStringList& prefixes) const;
    // Events that name the port (by its alias), in order, with the name taken out.
    QStringList ofPort(const QString& alias) const;
    // The aggregate events only.
    QStringList aggregate() const;
    void clear() { m_events.clear(); }

private:
    void add(const QString& event, const QString& port = QString(), const QString& rest = QString());

    QMap<QString, QString> m_aliases;
    QStringList m_events;
};

// A bus library facade, a simulator in its own thread and one port controller in its own
// thread, created the way the facade creates it (new QThread, moveToThread, started ->
// mainloop), plus an event log of the controller's signals. Tear-down closes the port, ends
// the thread and stops the simulator.
class ControllerFixture
{
public:
    ControllerFixture();
    ~ControllerFixture();
    ControllerFixture(const ControllerFixture&) = delete;
    ControllerFixture& operator=(const ControllerFixture&) = delete;

    KVHandler* handler() const { return m_handler.get(); }
    SimBus* bus() const;

    // Ports reaching the simulator; each returns the port name, empty on failure.
    QString addPtyPort(int timeoutMs = 30);
    QString addTcpPort(int timeoutMs = 30, const QString& name = QStringLiteral("SimTcp"));
    QString addUdpPort(int timeoutMs = 30, const QString& name = QStringLiteral("SimUdp"));
    // Line speed the port set on the pseudo-terminal, as the simulator side sees it (0: unknown).
    int ptyBaudRate() const;

    // Creates the controller in a new port thread and starts the thread; open() is left to
    // the caller so that it can watch the controller first.
    KVController* create(const QString& port, bool autoMode = true, bool liveMode = true,
                         const QMap<quint8, quint16>& predefined = {});
    // create() followed by open().
    KVController* start(const QString& port, bool autoMode = true, bool liveMode = true,
                        const QMap<quint8, quint16>& predefined = {});
    KVController* controller() const;
    QThread* portThread() const { return m_thread; }
    ControllerEventLog& log() { return m_log; }

    // Closes the port (when open), ends the port thread and lets it delete the controller.
    // True when the thread ended in time.
    bool stop(int timeoutMs = HALVIO_TEST_WAIT_MS);

    // The facade's own way: ControllerOpenAll. Every controller the facade opens is watched by
    // log() from its sigOpening on, before it creates any device.
    void openAll(const QStringList& ports, bool autoMode = true, bool liveMode = true);
    // The facade's controller of the port, open or not; null when it has none.
    KVController* controllerOf(const QString& port) const;
    // Waits until the device at the address on the port is in the mode; null on time-out.
    KVDevice* waitForDevice(const QString& port, quint8 address, DevModes mode, int timeoutMs = HALVIO_TEST_WAIT_MS);
    // Limits the bus scan of ports opened from now on to the addresses first to last.
    void scanOnly(quint8 first, quint8 last);

private:
    std::unique_ptr<KVHandler> m_handler;
    std::unique_ptr<SimRunner> m_runner;
    SimPtyTransport* m_pty = nullptr; // child of the simulator's bus
    QPointer<KVController> m_controller;
    QThread* m_thread = nullptr;
    ControllerEventLog m_log;
    QList<QPointer<KVController>> m_watched;
};
