// Register polling throughput of one port: one module polled by the controller, against the
// simulator in paced mode over a pseudo-terminal at 115200 and 921600 bit/s, and over loop-back
// TCP. For each case the program prints the reads per second it measured, the design limit (one
// request per wire time of request and reply at 10 bits per byte, plus the main loop's 1 ms
// rest), their ratio, and the process CPU time per request (the simulator runs in the same
// process and is counted too).
//
// Usage: halvio-bench-busthroughput [seconds per case, default 3]

#include "kvcontroller.h"
#include "kvdevice.h"
#include "kvhandler.h"
#include "simbus.h"
#include "simdevice.h"
#include "simframe.h"
#include "simrunner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <ctime>
#include <memory>

namespace {

constexpr quint8 kAddress = 1;
constexpr quint16 kModuleType = 0x0071; // a mainboard: its speed capability sets the port's speed
constexpr double kLoopRestMs = 1.0;

void waitFor(int timeoutMs, const std::function<bool()>& done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
}

struct tResult {
    bool ok = false;
    QString error;
    int requests = 0;
    double seconds = 0;
    double limitPerSecond = 0;
    double cpuMsPerRequest = 0;
    int baud = 0;
};

// transport: "pty" or "tcp"; speedIndex: the module's speed capability (0: 115200, 3: 921600).
tResult runCase(const QString& transport, qint8 speedIndex, int baud, double seconds)
{
    tResult r;
    r.baud = baud;
    SimRunner runner;
    SimBus* bus = runner.bus();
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
    waitFor(500, [] { return false; });

    const int startFrame = bus->frameCount();
    const std::clock_t cpuStart = std::clock();
    QElapsedTimer wall;
    wall.start();
    waitFor(int(seconds * 1000), [] { return false; });
    const double elapsed = wall.nsecsElapsed() / 1e9;
    const std::clock_t cpuEnd = std::clock();
    const QList<SimFrameRecord> frames = bus->frames();
    handler->ControllerCloseAll();

    // Wire time of each request and of the reply the module gives to it.
    double wireSeconds = 0;
    int requests = 0;
    for (int i = startFrame; i < frames.size(); ++i) {
        const SimFrameRecord& f = frames.at(i);
        if (f.destination != kAddress || f.type != SimMsg::Read)
            continue;
        ++requests;
        if (transport == QLatin1String("pty")) {
            const QByteArray reply = SimFrame::encode(f.source, kAddress, SimMsg::Data, f.registerId,
                                                      sim->registerValue(f.registerId));
            wireSeconds += double(f.raw.size() + reply.size()) * 10.0 / baud;
        }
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

    std::printf("%-20s %10s %12s %8s %14s\n", "case", "reads/s", "limit/s", "ratio", "CPU ms/read");
    int failures = 0;
    for (const tCase& c : cases) {
        const tResult r = runCase(QString::fromLatin1(c.transport), c.speedIndex, c.baud, seconds);
        if (!r.ok) {
            std::printf("%-20s failed: %s\n", c.name, qPrintable(r.error));
            ++failures;
            continue;
        }
        const double rate = r.requests / r.seconds;
        std::printf("%-20s %10.1f %12.1f %7.1f%% %14.3f\n", c.name, rate, r.limitPerSecond,
                    100.0 * rate / r.limitPerSecond, r.cpuMsPerRequest);
        std::fflush(stdout);
    }
    std::printf("limit = 1 / (wire time of request and reply at 10 bits per byte + 1 ms loop rest);"
                " tcp: wire time taken as 0. CPU time includes the simulator's thread.\n");
    return failures == 0 ? 0 : 1;
}
