// Register polling throughput of one port: one module polled by the controller, against the
// simulator in paced mode over a pseudo-terminal at 115200 and 921600 bit/s, and over loop-back
// TCP. For each case the program prints the reads per second it measured, the design limit (one
// request per wire time of request and reply at 10 bits per byte, plus the main loop's 1 ms
// rest), their ratio, and the process CPU time per request (the simulator runs in the same
// process and is counted too).
//
// Before each case it also measures what this machine itself allows: how long a precise 1 ms
// single-shot Qt timer and the port loop's own 1 ms rest in a thread with an event loop really
// rest, and the round trip of a few bytes through the same kind of transport with a thread that
// echoes them at once. The loop's rest and the round trip, with the wire time, give the rate
// that no code on top of these could exceed here; on a loaded or virtualised machine it lies
// well below the design limit (every wake-up of a sleeping thread costs its share).
//
// The bus library's own CPU cost: ten loop-back TCP ports with ten modules each, all polled at
// full pace at once. The library's CPU time per request (the process's CPU time without the
// simulator threads and the reference's threads) stands beside the CPU time per round trip of a
// bare event loop that does the least any such port must do: ten threads, each with a TCP
// socket, writing a request, waking up for the reply and resting 1 ms on the port loop's own
// timer kind (KVPreciseTimer: a timerfd on Linux), against a plain echo thread. Both run in the
// same window, side by side, so that the machine's load weighs on both alike.
//
// Usage: halvio-bench-busthroughput [seconds per case, default 3] [case name filter]

#include "benchsupport.h"
#include "cputime.h"
#include "kvcontroller.h"
#include "kvdevice.h"
#include "kvhandler.h"
#include "kvprecisetimer.h"
#include "simbus.h"
#include "simdevice.h"
#include "simframe.h"
#include "simrunner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QEventLoop>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <vector>

// Under callgrind (valgrind --tool=callgrind --instr-atstart=no) only the measured window of the
// library cost case is instrumented; elsewhere these are no-ops.
#if defined(__has_include)
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#endif
#endif
#ifndef CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#endif

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

namespace {

using BenchSupport::mean;
using BenchSupport::measureEchoMs;
using BenchSupport::measureLoopRestMs;
using BenchSupport::measurePtyEchoMs;
using BenchSupport::median;
using BenchSupport::waitFor;

constexpr quint8 kAddress = 1;
constexpr quint16 kModuleType = 0x0071; // a mainboard: its speed capability sets the port's speed
constexpr double kLoopRestMs = 1.0;

// Runs the event loop for the given time without polling it.
void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// Mean time, ms, that a precise 1 ms single-shot timer takes from start to timeout in a thread
// of its own, started again from each timeout as the port thread does.
double measureRestMs(int rounds)
{
    std::vector<double> laps;
    QThread thread;
    auto* timer = new QTimer;
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    timer->moveToThread(&thread);
    QElapsedTimer lap;
    QObject::connect(timer, &QTimer::timeout, timer, [&] {
        laps.push_back(lap.nsecsElapsed() / 1e6);
        if (int(laps.size()) < rounds) {
            lap.start();
            timer->start(1);
        } else {
            thread.quit();
        }
    });
    thread.start();
    QMetaObject::invokeMethod(timer, [&] {
        lap.start();
        timer->start(1);
    });
    thread.wait();
    delete timer;
    return mean(laps);
}

// Loop-back TCP; the echoing end sends without delay like the simulator, the writing end keeps
// the default (Nagle) like the network pipe.
double measureTcpEchoMs(int rounds)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    double ms = 0;
    if (listener >= 0 && ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && ::listen(listener, 1) == 0
        && ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        const int client = ::socket(AF_INET, SOCK_STREAM, 0);
        if (client >= 0 && ::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            const int server = ::accept(listener, nullptr, nullptr);
            if (server >= 0) {
                const int one = 1;
                ::setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                ms = measureEchoMs(client, server, rounds);
                ::close(server);
            }
        }
        if (client >= 0)
            ::close(client);
    }
    if (listener >= 0)
        ::close(listener);
    return ms;
}

struct tResult {
    bool ok = false;
    QString error;
    int requests = 0;
    double seconds = 0;
    double limitPerSecond = 0;
    double cpuMsPerRequest = 0;
    double medianGapMs = 0;  // request start to next request start
    double medianRestMs = 0; // of that, the time beyond the wire time of request and reply
    double wireMs = 0;       // mean wire time of request and reply
    double machineRestMs = 0; // a 1 ms precise Qt timer as this machine keeps it
    double machineEchoMs = 0; // a bare round trip through the transport
    int baud = 0;
};

// transport: "pty" or "tcp"; speedIndex: the module's speed capability (0: 115200, 3: 921600).
tResult runCase(const QString& transport, qint8 speedIndex, int baud, double seconds)
{
    tResult r;
    r.baud = baud;
    SimRunner runner;
    SimBus* bus = runner.bus();
    bus->setFrameRecordCapacity(0); // every request of the run is measured
    QSharedPointer<SimDevice> sim = bus->addDevice(kAddress, kModuleType);
    sim->addStandardRegisters();
    sim->setRegister(0x68, QByteArray(1, char(speedIndex)));
    bus->setPaced(transport == QLatin1String("pty"));

    auto handler = std::make_unique<KVHandler>();
    handler->SetAdvancedSettingsEnabled(true);
    handler->SetSpecificScanRangeStatus(true);
    handler->SetSpecificScanRange(kAddress, kAddress);
    QString port;
    if (transport == QLatin1String("pty")) {
        port = bus->openPty();
        handler->SetSerialportTimeout(50);
        if (port.isEmpty() || !handler->SerialPipeAdd(port)) {
            r.error = QStringLiteral("no pseudo-terminal");
            return r;
        }
    } else {
        const quint16 tcp = bus->listenTcp(0);
        port = QStringLiteral("BenchTcp");
        if (tcp == 0
            || handler->NetworkPipeAdd(port, QStringLiteral("127.0.0.1"), 0, QStringLiteral("127.0.0.1"), tcp,
                                       QAbstractSocket::TcpSocket, 50, false)
                != PipeOk) {
            r.error = QStringLiteral("no TCP port");
            return r;
        }
    }

    handler->ControllerOpenAll({ port }, true, true);
    KVDevice* device = nullptr;
    waitFor(10000, [&] {
        KVController* c = handler->ControllerGet(port);
        device = c ? handler->deviceGet(c, kAddress) : nullptr;
        return device && device->deviceMode() == DevModeNormal;
    });
    if (!device || device->deviceMode() != DevModeNormal) {
        r.error = QStringLiteral("module not ready");
        handler->ControllerCloseAll();
        return r;
    }
    // Let a speed change settle, then a short warm-up.
    runFor(500);

    const int startFrame = bus->frameCount();
    const std::clock_t cpuStart = std::clock();
    QElapsedTimer wall;
    wall.start();
    runFor(int(seconds * 1000));
    const double elapsed = wall.nsecsElapsed() / 1e9;
    const std::clock_t cpuEnd = std::clock();
    const QList<SimFrameRecord> frames = bus->frames();
    handler->ControllerCloseAll();

    // Wire time of each request and of the reply the module gives to it.
    double wireSeconds = 0;
    int requests = 0;
    std::vector<double> gaps;
    std::vector<double> rests;
    qint64 previousNs = 0;
    double previousWire = 0;
    for (int i = startFrame; i < frames.size(); ++i) {
        const SimFrameRecord& f = frames.at(i);
        if (f.destination != kAddress || f.type != SimMsg::Read)
            continue;
        ++requests;
        double wire = 0;
        if (transport == QLatin1String("pty")) {
            const QByteArray reply = SimFrame::encode(f.source, kAddress, SimMsg::Data, f.registerId,
                                                      sim->registerValue(f.registerId));
            wire = double(f.raw.size() + reply.size()) * 10.0 / baud;
            wireSeconds += wire;
        }
        if (previousNs != 0) {
            const double gap = double(f.receivedNs - previousNs) / 1e6;
            gaps.push_back(gap);
            rests.push_back(gap - previousWire * 1000.0);
        }
        previousNs = f.receivedNs;
        previousWire = wire;
    }
    if (requests == 0) {
        r.error = QStringLiteral("no requests");
        return r;
    }
    const double perRequest = wireSeconds / requests + kLoopRestMs / 1000.0;
    r.ok = true;
    r.requests = requests;
    r.seconds = elapsed;
    r.limitPerSecond = 1.0 / perRequest;
    r.cpuMsPerRequest = 1000.0 * double(cpuEnd - cpuStart) / CLOCKS_PER_SEC / requests;
    r.medianGapMs = median(gaps);
    r.medianRestMs = median(rests);
    r.wireMs = 1000.0 * wireSeconds / requests;
    return r;
}

// A plain echo server on loop-back TCP for the bare round trips: one thread, poll(), every byte
// written back at once. Its own CPU time is not counted.
class EchoServer
{
public:
    EchoServer()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || ::listen(m_listener, 64) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        std::promise<pid_t> tid;
        std::future<pid_t> started = tid.get_future();
        m_thread = std::thread([this, &tid] {
            tid.set_value(pid_t(::syscall(SYS_gettid)));
            run();
        });
        m_tid = started.get();
    }
    ~EchoServer()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_listener >= 0)
            ::close(m_listener);
    }
    quint16 port() const { return m_port; }
    // CPU time of the echo thread so far.
    tCpu cpu() const { return taskCpu(m_tid); }

private:
    void run()
    {
        std::vector<pollfd> fds { { m_listener, POLLIN, 0 } };
        char buf[256];
        while (!m_stop) {
            if (::poll(fds.data(), nfds_t(fds.size()), 100) <= 0)
                continue;
            for (size_t i = 0; i < fds.size(); ++i) {
                if (!(fds[i].revents & POLLIN))
                    continue;
                if (i == 0) {
                    const int client = ::accept(m_listener, nullptr, nullptr);
                    if (client >= 0) {
                        const int one = 1;
                        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                        fds.push_back({ client, POLLIN, 0 });
                    }
                    continue;
                }
                const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
                if (n <= 0 || ::write(fds[i].fd, buf, size_t(n)) != n) {
                    ::close(fds[i].fd);
                    fds[i].fd = -1; // poll() skips it
                }
            }
        }
        for (size_t i = 1; i < fds.size(); ++i) {
            if (fds[i].fd >= 0)
                ::close(fds[i].fd);
        }
    }

    int m_listener = -1;
    quint16 m_port = 0;
    pid_t m_tid = 0;
    std::atomic<bool> m_stop { false };
    std::thread m_thread;
};

// One bare port: in its own event-loop thread, writes an 8-byte request straight to the socket,
// waits for the 8 bytes to come back, rests 1 ms on the port loop's timer kind and writes again.
class BareClient : public QObject
{
public:
    void start(quint16 port)
    {
        m_socket = new QTcpSocket(this);
        m_rest = new KVPreciseTimer(this);
        connect(m_rest, &KVPreciseTimer::timeout, this, &BareClient::send);
        connect(m_socket, &QTcpSocket::connected, this, [this] {
            m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            send();
        });
        connect(m_socket, &QTcpSocket::readyRead, this, [this] {
            // Exactly what arrived, as the network pipe takes it: asking for more would make the
            // socket try the system once more.
            const qint64 available = qMin<qint64>(qint64(sizeof m_buffer), m_socket->bytesAvailable());
            m_pending -= int(m_socket->read(m_buffer, available));
            if (m_pending <= 0) {
                ++m_trips;
                m_rest->start(1000);
            }
        });
        m_socket->connectToHost(QHostAddress::LocalHost, port);
    }
    // In the client's thread: the round trips and the thread's CPU time so far.
    int trips() const { return m_trips; }

private:
    void send()
    {
        m_pending = 8;
        // Straight to the descriptor, as the network pipe does while the socket's buffer is
        // empty: the least a write can cost.
        if (::write(int(m_socket->socketDescriptor()), "\r\x01\xfa\x04\x61\xe2\x64\n", 8) != 8)
            m_socket->write("\r\x01\xfa\x04\x61\xe2\x64\n", 8);
    }

    QTcpSocket* m_socket = nullptr;
    KVPreciseTimer* m_rest = nullptr;
    char m_buffer[64];
    int m_pending = 0;
    int m_trips = 0;
};

struct tCostResult {
    bool ok = false;
    QString error;
    int requests = 0;
    double seconds = 0;
    tCpu library;   // the process without the simulator threads, ms
    tCpu simulator; // ms
    tCpu bare;      // the bare clients, ms
    int bareTrips = 0;
};

// The bare event-loop reference: `ports` clients at once against one echo thread, each client in
// a thread of its own. Runs from construction to destruction; sample() reads the round trips so
// far and the CPU time of the client threads and of the echo thread.
class BareLoad
{
public:
    explicit BareLoad(int ports)
    {
        if (m_echo.port() == 0)
            return;
        for (int i = 0; i < ports; ++i) {
            m_threads.emplace_back(new QThread);
            auto* client = new BareClient;
            client->moveToThread(m_threads.back().get());
            QObject::connect(m_threads.back().get(), &QThread::finished, client, &QObject::deleteLater);
            m_threads.back()->start();
            const quint16 port = m_echo.port();
            QMetaObject::invokeMethod(client, [client, port] { client->start(port); });
            m_clients.push_back(client);
        }
    }
    ~BareLoad()
    {
        for (auto& thread : m_threads) {
            thread->quit();
            thread->wait();
        }
    }
    bool ok() const { return !m_clients.empty(); }

    struct tSample {
        int trips = 0;
        tCpu clients;
        tCpu echo;
    };
    tSample sample() const
    {
        tSample s;
        for (BareClient* client : m_clients) {
            int trips = 0;
            QMetaObject::invokeMethod(client, [&trips, client] { trips = client->trips(); },
                                      Qt::BlockingQueuedConnection);
            s.trips += trips;
            s.clients += threadCpu(client);
        }
        s.echo = m_echo.cpu();
        return s;
    }

private:
    EchoServer m_echo;
    std::vector<std::unique_ptr<QThread>> m_threads;
    std::vector<BareClient*> m_clients;
};

// Ten (ports) loop-back TCP ports with ten (devicesPerPort) modules each, polled at full pace.
tCostResult runCostCase(int ports, int devicesPerPort, double seconds)
{
    tCostResult r;
    std::vector<std::unique_ptr<SimRunner>> runners;
    auto handler = std::make_unique<KVHandler>();
    handler->SetAdvancedSettingsEnabled(true);
    handler->SetSpecificScanRangeStatus(true);
    handler->SetSpecificScanRange(1, quint8(devicesPerPort));
    QStringList names;
    for (int p = 0; p < ports; ++p) {
        runners.emplace_back(new SimRunner);
        SimBus* bus = runners.back()->bus();
        for (int d = 1; d <= devicesPerPort; ++d)
            bus->addDevice(quint8(d), kModuleType)->addStandardRegisters();
        const quint16 tcp = bus->listenTcp(0);
        const QString name = QStringLiteral("BenchTcp%1").arg(p + 1);
        if (tcp == 0
            || handler->NetworkPipeAdd(name, QStringLiteral("127.0.0.1"), 0, QStringLiteral("127.0.0.1"), tcp,
                                       QAbstractSocket::TcpSocket, 50, false)
                != PipeOk) {
            r.error = QStringLiteral("no TCP port");
            return r;
        }
        names << name;
    }
    handler->ControllerOpenAll(names, true, true);
    const auto allNormal = [&] {
        for (const QString& name : qAsConst(names)) {
            KVController* c = handler->ControllerGet(name);
            if (!c)
                return false;
            for (int d = 1; d <= devicesPerPort; ++d) {
                KVDevice* device = handler->deviceGet(c, quint8(d));
                if (!device || device->deviceMode() != DevModeNormal)
                    return false;
            }
        }
        return true;
    };
    waitFor(30000, allNormal);
    if (!allNormal()) {
        r.error = QStringLiteral("modules not ready");
        handler->ControllerCloseAll();
        return r;
    }
    runFor(500);

    // The reference runs beside the library, in the same window.
    BareLoad bare(ports);
    if (!bare.ok()) {
        r.error = QStringLiteral("no bare reference");
        handler->ControllerCloseAll();
        return r;
    }
    runFor(300); // connected and running

    const auto simulatorCpu = [&] {
        tCpu cpu;
        for (const auto& runner : runners)
            cpu += threadCpu(runner->bus());
        return cpu;
    };
    const auto requestCount = [&] {
        int n = 0;
        for (const auto& runner : runners)
            n += runner->bus()->frameCount();
        return n;
    };
    const int requestsStart = requestCount();
    const BareLoad::tSample bareStart = bare.sample();
    const tCpu simStart = simulatorCpu();
    const tCpu processStart = cpuOf(RUSAGE_SELF);
    QElapsedTimer wall;
    wall.start();
    CALLGRIND_START_INSTRUMENTATION;
    runFor(int(seconds * 1000));
    CALLGRIND_STOP_INSTRUMENTATION;
    const tCpu processEnd = cpuOf(RUSAGE_SELF);
    const tCpu simEnd = simulatorCpu();
    const BareLoad::tSample bareEnd = bare.sample();
    r.seconds = wall.nsecsElapsed() / 1e9;
    r.requests = requestCount() - requestsStart;
    handler->ControllerCloseAll();

    if (r.requests <= 0) {
        r.error = QStringLiteral("no requests");
        return r;
    }
    r.simulator = simEnd - simStart;
    r.bare = bareEnd.clients - bareStart.clients;
    r.bareTrips = bareEnd.trips - bareStart.trips;
    // The library is what is left of the process without the simulator and the reference.
    r.library = (processEnd - processStart) - r.simulator - r.bare - (bareEnd.echo - bareStart.echo);
    r.ok = true;
    return r;
}

} // namespace

int main(int argc, char* argv[])
{
    // Settings and data go to a throw-away folder, never to the user's own.
    QTemporaryDir home;
    if (home.isValid()) {
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit());
        qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toLocal8Bit());
    }
    QCoreApplication app(argc, argv);
    double seconds = 3.0;
    if (argc > 1)
        seconds = qBound(0.5, QString::fromLocal8Bit(argv[1]).toDouble(), 30.0);

    struct tCase {
        const char* name;
        const char* transport;
        qint8 speedIndex;
        int baud;
    };
    const tCase cases[] = { { "pty 115200 (paced)", "pty", 0, 115200 },
                            { "pty 921600 (paced)", "pty", 3, 921600 },
                            { "tcp loopback", "tcp", 0, 0 } };

    std::printf("%-20s %9s %9s %7s %9s %8s %8s | %8s %8s %8s %10s %8s\n", "case", "reads/s", "limit/s",
                "ratio", "CPU ms/rd", "med ms", "beyond", "rest ms", "loop ms", "echo ms", "machine/s",
                "of that");
    int failures = 0;
    const QString filter = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    for (const tCase& c : cases) {
        if (!QString::fromLatin1(c.name).contains(filter))
            continue;
        const bool pty = QLatin1String(c.transport) == QLatin1String("pty");
        const double restMs = measureRestMs(300);
        const double loopRestMs = measureLoopRestMs(300);
        const double echoMs = pty ? measurePtyEchoMs(300) : measureTcpEchoMs(300);
        const tResult r = runCase(QString::fromLatin1(c.transport), c.speedIndex, c.baud, seconds);
        if (!r.ok) {
            std::printf("%-20s failed: %s\n", c.name, qPrintable(r.error));
            ++failures;
            continue;
        }
        const double rate = r.requests / r.seconds;
        const double machine = 1000.0 / (r.wireMs + loopRestMs + echoMs);
        std::printf("%-20s %9.1f %9.1f %6.1f%% %9.3f %8.3f %8.3f | %8.3f %8.3f %8.3f %10.1f %7.1f%%\n",
                    c.name, rate, r.limitPerSecond, 100.0 * rate / r.limitPerSecond,
                    r.cpuMsPerRequest, r.medianGapMs, r.medianRestMs, restMs, loopRestMs, echoMs,
                    machine, 100.0 * rate / machine);
        std::fflush(stdout);
    }
    const char* costCase = "tcp 10 ports x 10 modules";
    if (QString::fromLatin1(costCase).contains(filter)) {
        const tCostResult r = runCostCase(10, 10, seconds);
        if (!r.ok) {
            std::printf("%-26s failed: %s\n", costCase, qPrintable(r.error));
            ++failures;
        } else if (r.bareTrips <= 0) {
            std::printf("%-26s failed: no bare round trips\n", costCase);
            ++failures;
        } else {
            const auto perRequest = [&r](double ms) { return 1000.0 * ms / r.requests; };
            const auto perTrip = [&r](double ms) { return 1000.0 * ms / r.bareTrips; };
            const double libraryUs = perRequest(r.library.total());
            const double bareUs = perTrip(r.bare.total());
            std::printf("\n%-26s %10s %10s %11s %11s %7s %11s\n", "case", "requests/s", "lib %core",
                        "lib us/req", "bare us/rt", "ratio", "sim us/req");
            std::printf("%-26s %10.1f %9.1f%% %11.1f %11.1f %7.2f %11.1f\n", costCase, r.requests / r.seconds,
                        100.0 * r.library.total() / (1000.0 * r.seconds), libraryUs, bareUs, libraryUs / bareUs,
                        perRequest(r.simulator.total()));
            std::printf("%-26s %10s %10s %11.1f %11.1f %7.2f\n", "  of that user time", "", "",
                        perRequest(r.library.user), perTrip(r.bare.user),
                        perTrip(r.bare.user) > 0 ? perRequest(r.library.user) / perTrip(r.bare.user) : 0.0);
            std::fflush(stdout);
        }
    }

    std::printf(
        "limit = 1 / (wire time of request and reply at 10 bits per byte + 1 ms loop rest); tcp: wire"
        " time taken as 0. CPU time includes the simulator's thread.\n"
        "med ms: median time from request to next request; beyond: its median part beyond the wire"
        " time of request and reply (ideal: the 1 ms rest).\n"
        "Measured on this machine just before each case: rest ms = mean of a precise 1 ms Qt timer in"
        " an event-loop thread; loop ms = the same for the port loop's own 1 ms rest (KVPreciseTimer);"
        " echo ms = mean bare round trip through the transport;\n"
        "machine/s = 1 / (wire time + loop ms + echo ms), the most any code on top could reach here;"
        " of that = reads/s against it.\n"
        "lib: the bus library's CPU time (the process's without the simulator and reference threads): per"
        " cent of one core and per request; bare us/rt = CPU time per round trip of ten bare event-loop"
        " threads on loop-back TCP (request, reply, 1 ms rest on the port loop's timer kind, a timerfd)"
        " measured in the same window, side by side; ratio = lib us/req against it (goal: at most 2);"
        " the second line counts user time only (without the system's).\n");
    return failures == 0 ? 0 : 1;
}
