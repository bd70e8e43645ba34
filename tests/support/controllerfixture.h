#pragma once

#include "kvtypes.h"

#include <QMap>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class KVController;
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
    bool stop(int timeoutMs = 5000);

private:
    std::unique_ptr<KVHandler> m_handler;
    std::unique_ptr<SimRunner> m_runner;
    SimPtyTransport* m_pty = nullptr; // child of the simulator's bus
    QPointer<KVController> m_controller;
    QThread* m_thread = nullptr;
    ControllerEventLog m_log;
};
