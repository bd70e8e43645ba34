// What the port list and opening ports cost the GUI thread, each figure beside a reference
// measured in the same run.
//
// "window": the time from starting the program to its main window being shown, in a fresh
// process each time (this program started again with --window), with a user's port list of
// network ports and collections, three ways: the library as it is (the system's serial-port
// enumeration kept and refreshed from the device folder's notifications; Linux), the reference
// where every lookup is answered from one enumeration made at the first lookup, and the plain
// way, one enumeration per lookup; each with the count of enumerations. Runs alternate between
// the three.
//
// "open 4 ports": the longest time the GUI thread does not get to run while the main window
// opens four pseudo-terminal ports of the simulator, from the request until every port has found
// its module: a 1 ms timer in the GUI thread notes its longest gap. Beside it the same with the
// lookups answered from one enumeration and with one enumeration per lookup.
//
// "open/close cycles": the resident memory of the process over 300 open/close cycles of one
// port against the simulator in this process (the bus library alone, no window): its size after
// the first 20 cycles and how much it grows after them, beside the growth over the first 20.
// Beside it the same with the simulator keeping its default record of the newest 10000 frames,
// which the program's --simulator session does not keep, since that record grows. Then the
// same over loopback TCP to simulator processes of their own (halvio-devsim beside this
// program), as with a user's network adapters: one port with one module, and two ports with
// five modules; there only the bus library's memory is in this process. Then both again
// through the main window, connecting and disconnecting as its Connect menu does: there the
// application log takes every cycle's lines until it holds its 2000. Beside the resident memory
// each case shows the heap in use (glibc), which does not move with how the allocator keeps its
// free pages.
//
// Usage: halvio-bench-portlist [runs, default 5] [case name filter; a part of a cycle case's
// label such as "bus library", "main window" or "TCP" picks those cases] [open/close cycles,
// default 300]

#include "applog.h"
#include "benchsupport.h"
#include "kvcontroller.h"
#include "kvdevice.h"
#include "kvhandler.h"
#include "kvpipelisthandler.h"
#include "mainwindow.h"
#include "simbus.h"
#include "simdevice.h"
#include "simrunner.h"
#include "startup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#ifdef Q_OS_LINUX
#include <malloc.h>
#include <unistd.h>
#endif

namespace {

using BenchSupport::median;
using BenchSupport::waitFor;

constexpr quint8 kAddress = 1;
constexpr quint16 kModuleType = 0x0065;

// --- Where the serial ports come from -----------------------------------------------------------

int enumerations = 0;

QList<KVPipeListHandler::tSerialPortFound> enumerate()
{
    ++enumerations;
    return KVPipeListHandler::systemSerialPorts();
}

// Reference: one enumeration, at the first lookup, answers every lookup.
QList<KVPipeListHandler::tSerialPortFound> enumerateOnce()
{
    static const QList<KVPipeListHandler::tSerialPortFound> ports = enumerate();
    return ports;
}

enum class Source { Library, Once, PerLookup };
const char* const kSourceNames[] = { "library", "once", "per-lookup" };

void useSource(Source source)
{
    enumerations = 0;
    if (source == Source::Once)
        KVPipeListHandler::setSerialPortSource(enumerateOnce);
    else if (source == Source::PerLookup)
        KVPipeListHandler::setSerialPortSource(enumerate);
    else // the library's own rule (kept, refreshed from /dev's notifications), counted here
        KVPipeListHandler::setSerialPortSource(enumerate, QStringLiteral("/dev"));
}

// --- Window ------------------------------------------------------------------------------------

// The child: starts like the program and reports when the window is shown.
int runWindowChild(int argc, char* argv[], Source source, const QElapsedTimer& sinceMain)
{
    QApplication app(argc, argv);
    startupApplication(app, __FILE__, __LINE__, Q_FUNC_INFO);
    useSource(source);
    MainWindow window;
    window.show();
    waitFor(5000, [&] { return window.isVisible() && window.windowHandle() && window.windowHandle()->isExposed(); });
    QCoreApplication::processEvents();
    std::printf("shown %.1f %d\n", sinceMain.nsecsElapsed() / 1e6, enumerations);
    std::fflush(stdout);
    return 0;
}

struct tWindowRun {
    double startToShownMs = -1; // from starting the process
    double inProcessMs = -1;    // from main()
    int enumerations = -1;
};

tWindowRun runWindow(Source source)
{
    tWindowRun run;
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer t;
    t.start();
    child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--window"),
                                                           QString::fromLatin1(kSourceNames[int(source)]) });
    while (child.waitForReadyRead(10000)) {
        if (!child.canReadLine())
            continue;
        const QList<QByteArray> parts = child.readLine().trimmed().split(' ');
        if (parts.value(0) == "shown") {
            run.startToShownMs = t.nsecsElapsed() / 1e6;
            run.inProcessMs = parts.value(1).toDouble();
            run.enumerations = parts.value(2).toInt();
        }
        break;
    }
    child.waitForFinished(10000);
    return run;
}

// A user's port list: network ports and collections whose members the Connect menu looks up
// one by one, two of them adapters that are not plugged in.
void writeUserPortList()
{
    KVPipeListHandler list;
    QStringList members;
    for (int i = 1; i <= 6; ++i) {
        const QString name = QStringLiteral("Lab%1").arg(i);
        list.NetworkPipeAdd(name, QStringLiteral("127.0.0.1"), 0, QStringLiteral("127.0.0.1"), 10000 + i,
                            QAbstractSocket::TcpSocket, 100, false);
        members << name;
    }
    for (int c = 0; c < 3; ++c) {
        const QString collection = QStringLiteral("Bench %1").arg(QChar('A' + c));
        list.CollectionAdd(collection);
        list.CollectionAddPipes(collection, members.mid(c * 2, 4));
    }
    list.SaveSettings();
    // Members that name adapters which are not plugged in, as the settings file keeps them.
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Orvane"), QStringLiteral("Orvane"));
    settings.setValue(QStringLiteral("Communication/Groups/Bench A/ttyUSB0"), false);
    settings.setValue(QStringLiteral("Communication/Groups/Bench B/ttyUSB1"), false);
}

bool windowCase(int runs)
{
    writeUserPortList();
    QElapsedTimer once;
    once.start();
    enumerate();
    const double enumerationMs = once.nsecsElapsed() / 1e6;
    std::vector<double> total[3], inProcess[3];
    int counted[3] = { -1, -1, -1 };
    runWindow(Source::Library); // the first start writes the settings files; not counted
    for (int i = 0; i < runs; ++i) {
        for (Source source : { Source::Once, Source::Library, Source::PerLookup }) {
            const tWindowRun run = runWindow(source);
            if (run.startToShownMs < 0) {
                std::printf("window: the %s run did not show its window\n", kSourceNames[int(source)]);
                return false;
            }
            total[int(source)].push_back(run.startToShownMs);
            inProcess[int(source)].push_back(run.inProcessMs);
            counted[int(source)] = run.enumerations;
        }
    }
    std::printf("\nwindow shown after start, median of %d runs (ms); one enumeration of the serial ports "
                "takes %.1f ms here\n", runs, enumerationMs);
    std::printf("  %-34s %10s %10s %12s\n", "", "start", "main()", "enumerations");
    const char* const labels[] = { "library", "reference: enumerated once", "reference: one per lookup" };
    for (Source source : { Source::Library, Source::Once, Source::PerLookup }) {
        const int s = int(source);
        std::printf("  %-34s %10.1f %10.1f %12s\n", labels[s], median(total[s]), median(inProcess[s]),
                    counted[s] < 0 ? "-" : qPrintable(QString::number(counted[s])));
    }
    return true;
}

// --- Opening four ports ------------------------------------------------------------------------

struct tOpenRun {
    bool ok = false;
    double longestGapMs = 0;
    double openMs = 0;
    int enumerations = 0; // while the ports opened
};

tOpenRun runOpen(Source source)
{
    tOpenRun run;
    SimRunner sim;
    QStringList ports;
    for (int i = 0; i < 4; ++i) {
        sim.bus()->addDevice(quint8(kAddress + i), kModuleType)->addStandardRegisters();
        ports << sim.bus()->openPty();
    }
    useSource(source);
    auto window = std::make_unique<MainWindow>();
    window->show();
    KVHandler* handler = window->busHandler();
    handler->SetAdvancedSettingsEnabled(true);
    handler->SetSpecificScanRangeStatus(true);
    handler->SetSpecificScanRange(kAddress, kAddress + 3);
    for (const QString& port : qAsConst(ports)) {
        if (port.isEmpty() || !handler->SerialPipeAdd(port))
            return run;
    }
    waitFor(300, [] { return false; }); // the window settles

    QElapsedTimer gap;
    double longest = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longest = std::max(longest, gap.nsecsElapsed() / 1e6);
        gap.start();
    });
    auto allFound = [&] {
        for (const QString& port : qAsConst(ports)) {
            KVController* c = handler->ControllerGet(port);
            if (!c || handler->deviceGetAll(c).isEmpty())
                return false;
        }
        return true;
    };
    QElapsedTimer open;
    enumerations = 0;
    gap.start();
    ticker.start();
    open.start();
    QMetaObject::invokeMethod(window.get(), "sigOpenPorts", Q_ARG(QStringList, ports));
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (allFound() || open.elapsed() > 15000)
            loop.quit();
    });
    poll.start(5);
    loop.exec();
    run.openMs = open.nsecsElapsed() / 1e6;
    ticker.stop();
    run.ok = allFound();
    run.longestGapMs = longest;
    run.enumerations = enumerations;
    QMetaObject::invokeMethod(window.get(), "sigClosePorts");
    handler->ControllerCloseAll();
    window.reset();
    return run;
}

bool openCase(int runs)
{
    std::vector<double> gaps[3], opens[3];
    int counted[3] = { 0, 0, 0 };
    for (int i = 0; i < runs; ++i) {
        for (Source source : { Source::Once, Source::Library, Source::PerLookup }) {
            const tOpenRun run = runOpen(source);
            if (!run.ok) {
                std::printf("open 4 ports: the %s run did not find its modules\n", kSourceNames[int(source)]);
                return false;
            }
            gaps[int(source)].push_back(run.longestGapMs);
            opens[int(source)].push_back(run.openMs);
            counted[int(source)] = run.enumerations;
        }
    }
    std::printf("\nopen 4 ports: longest GUI-thread gap of a 1 ms timer, %d runs (ms; goal: under 16)\n", runs);
    std::printf("  %-34s %10s %10s %12s %12s\n", "", "median", "worst", "all found", "enumerations");
    const char* const labels[] = { "library", "reference: enumerated once", "reference: one per lookup" };
    for (Source source : { Source::Library, Source::Once, Source::PerLookup }) {
        const int s = int(source);
        std::printf("  %-34s %10.1f %10.1f %12.0f %12d\n", labels[s], median(gaps[s]),
                    *std::max_element(gaps[s].begin(), gaps[s].end()), median(opens[s]), counted[s]);
    }
    return true;
}

// --- Open/close cycles -------------------------------------------------------------------------

// Resident memory in kB, -1 where the system does not tell.
long residentKb()
{
#ifdef Q_OS_LINUX
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLong() * (sysconf(_SC_PAGESIZE) / 1024);
#else
    return -1;
#endif
}

// Bytes the allocator has handed out and not got back (every arena), -1 where not known. Unlike
// the resident memory this does not move with how the allocator keeps its free pages.
long long heapInUse()
{
#if defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 33)
    return static_cast<long long>(mallinfo2().uordblks);
#else
    return -1;
#endif
}

struct tMemory {
    long residentKb = -1;
    long long heapBytes = -1;
};

tMemory memoryNow()
{
    return { residentKb(), heapInUse() };
}

// A simulator in a process of its own serving the addresses on a loopback TCP port, as a user's
// network adapter would; it ends with this program (its standard input closes).
class OutsideSimulator
{
public:
    quint16 start(const QList<quint8>& addresses)
    {
        QStringList args { QStringLiteral("--tcp"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--exit-on-eof") };
        for (quint8 address : addresses)
            args << QStringLiteral("--device") << QStringLiteral("%1:0x%2").arg(address).arg(kModuleType, 4, 16, QChar('0'));
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/halvio-devsim"), args);
        while (m_process.waitForReadyRead(5000)) {
            while (m_process.canReadLine()) {
                const QByteArray line = m_process.readLine().trimmed();
                if (line.startsWith("tcp "))
                    return quint16(line.mid(line.lastIndexOf(':') + 1).toUInt());
            }
        }
        return 0;
    }
    ~OutsideSimulator()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished(3000);
    }

private:
    QProcess m_process;
};

// TCP ports named Sim1, Sim2, ... in the handler's port list, each to a simulator process of
// its own with the given number of modules from address 1 on; the scan range covers them.
struct tTcpPorts {
    std::vector<std::unique_ptr<OutsideSimulator>> simulators;
    QStringList ports;
    QList<QPair<QString, quint8>> modules; // port, address

    bool start(KVHandler* handler, const QList<int>& modulesPerPort)
    {
        quint8 scanEnd = kAddress;
        for (int p = 0; p < modulesPerPort.size(); ++p) {
            QList<quint8> addresses;
            for (int m = 0; m < modulesPerPort.at(p); ++m)
                addresses << quint8(kAddress + m);
            simulators.push_back(std::make_unique<OutsideSimulator>());
            const quint16 tcpPort = simulators.back()->start(addresses);
            const QString name = QStringLiteral("Sim%1").arg(p + 1);
            if (tcpPort == 0
                || handler->NetworkPipeAdd(name, QStringLiteral("127.0.0.1"), 0, QStringLiteral("127.0.0.1"),
                                           tcpPort, QAbstractSocket::TcpSocket, 50, false)
                    != PipeOk)
                return false;
            ports << name;
            for (quint8 address : addresses)
                modules << qMakePair(name, address);
            scanEnd = std::max(scanEnd, quint8(kAddress + modulesPerPort.at(p) - 1));
        }
        handler->SetAdvancedSettingsEnabled(true);
        handler->SetSpecificScanRangeStatus(true);
        handler->SetSpecificScanRange(kAddress, scanEnd);
        // The main window loads the stored port list again after a disconnect.
        handler->SavePipeSettings();
        return true;
    }

    void remove(KVHandler* handler)
    {
        for (const QString& name : qAsConst(ports))
            handler->NetworkPipeDel(name);
        handler->SavePipeSettings();
    }
};

bool allInNormalMode(KVHandler* handler, const QList<QPair<QString, quint8>>& modules)
{
    for (const auto& module : modules) {
        KVController* c = handler->ControllerGet(module.first);
        KVDevice* device = c ? handler->deviceGet(c, module.second) : nullptr;
        if (!device || device->deviceMode() != DevModeNormal)
            return false;
    }
    return true;
}

// Runs the cycles: connect() until every module is found, disconnect(), then the deferred
// deletions of the closed ports, noting the memory after each cycle; prints the figures. On a
// machine under heavy load a module may not be found within the wait; such a cycle still opened
// and closed its ports and counts, and is reported. More than one in ten fails the case.
bool runCycles(const char* label, int cycles, const std::function<bool()>& connect,
               const std::function<void()>& disconnect)
{
    std::vector<tMemory> memory;
    memory.push_back(memoryNow());
    int incomplete = 0;
    for (int i = 0; i < cycles; ++i) {
        if (!connect())
            ++incomplete;
        disconnect();
        for (int k = 0; k < 5; ++k) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
        memory.push_back(memoryNow());
    }
    if (memory.front().residentKb < 0) {
        std::printf("open/close cycles: resident memory not known on this system\n");
        return true;
    }
    const int settle = std::min(20, cycles);
    const tMemory& first = memory.front();
    const tMemory& settled = memory[size_t(settle)];
    const tMemory& last = memory.back();
    const bool heapKnown = first.heapBytes >= 0;
    std::printf("\nopen/close cycles, %s: resident memory (kB)%s\n", label,
                heapKnown ? " and heap in use (kB)" : "");
    auto line = [&](int at) {
        std::printf("  after %3d cycles %8ld", at, memory[size_t(at)].residentKb);
        if (heapKnown)
            std::printf(" %10.1f", memory[size_t(at)].heapBytes / 1024.0);
        std::printf("\n");
    };
    for (int at : { 0, settle, 50, 100, 150, 200, 250 }) {
        if (at < cycles)
            line(at);
    }
    line(cycles);
    const int counted = std::max(1, cycles - settle);
    std::printf("  per cycle after cycle %d: resident %.2f kB", settle,
                double(last.residentKb - settled.residentKb) / counted);
    if (heapKnown)
        std::printf(", heap in use %.3f kB", double(last.heapBytes - settled.heapBytes) / 1024.0 / counted);
    std::printf(" (first %d: resident %.2f kB per cycle)\n", settle,
                double(settled.residentKb - first.residentKb) / std::max(1, settle));
#if defined(__GLIBC__)
    // Resident memory that the allocator only keeps for reuse goes back to the system here;
    // what stays is in use.
    malloc_trim(0);
    std::printf("  resident after the allocator returned its free pages: %ld kB\n", residentKb());
#endif
    if (incomplete > 0)
        std::printf("  %d cycles did not find every module in time\n", incomplete);
    return incomplete * 10 <= cycles;
}

// One pseudo-terminal port to the simulator in this process; the bus library alone.
bool ptyCycleCase(int cycles, int frameRecord, const char* label)
{
    useSource(Source::Library);
    SimRunner sim;
    if (frameRecord >= 0)
        sim.bus()->setFrameRecordCapacity(frameRecord);
    sim.bus()->addDevice(kAddress, kModuleType)->addStandardRegisters();
    const QString port = sim.bus()->openPty();
    KVHandler handler;
    handler.SetAdvancedSettingsEnabled(true);
    handler.SetSpecificScanRangeStatus(true);
    handler.SetSpecificScanRange(kAddress, kAddress);
    if (port.isEmpty() || !handler.SerialPipeAdd(port)) {
        std::printf("open/close cycles: no pseudo-terminal\n");
        return false;
    }
    const QList<QPair<QString, quint8>> modules { qMakePair(port, kAddress) };
    return runCycles(
        label, cycles,
        [&] {
            handler.ControllerOpenAll({ port }, true, true);
            waitFor(10000, [&] { return allInNormalMode(&handler, modules); });
            return allInNormalMode(&handler, modules);
        },
        [&] { handler.ControllerCloseAll(); });
}

// Loopback TCP ports to simulator processes; the bus library alone.
bool tcpCycleCase(int cycles, const QList<int>& modulesPerPort, const char* label)
{
    useSource(Source::Library);
    KVHandler handler;
    tTcpPorts tcp;
    if (!tcp.start(&handler, modulesPerPort)) {
        std::printf("open/close cycles, %s: no simulator process on TCP\n", label);
        return false;
    }
    const bool ok = runCycles(
        label, cycles,
        [&] {
            handler.ControllerOpenAll(tcp.ports, true, true);
            waitFor(10000, [&] { return allInNormalMode(&handler, tcp.modules); });
            return allInNormalMode(&handler, tcp.modules);
        },
        [&] { handler.ControllerCloseAll(); });
    tcp.remove(&handler);
    return ok;
}

// The same through the main window (device handler, device tree, application log), connecting
// and disconnecting as its Connect menu does.
bool windowTcpCycleCase(int cycles, const QList<int>& modulesPerPort, const char* label)
{
    // The offscreen platform's notes about the docks, many a cycle, would bury the figures.
    static QtMessageHandler previous = nullptr;
    previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (!text.startsWith(QLatin1String("This plugin does not support")))
            previous(type, context, text);
    });
    useSource(Source::Library);
    auto window = std::make_unique<MainWindow>();
    KVHandler* handler = window->busHandler();
    DeviceHandler* devices = window->deviceHandlerObject();
    tTcpPorts tcp;
    if (!tcp.start(handler, modulesPerPort)) {
        std::printf("open/close cycles, %s: no simulator process on TCP\n", label);
        qInstallMessageHandler(previous);
        return false;
    }
    const bool ok = runCycles(
        label, cycles,
        [&] {
            QMetaObject::invokeMethod(window.get(), "sigOpenPorts", Q_ARG(QStringList, tcp.ports));
            waitFor(10000, [&] { return devices->getConnectState() == DeviceHandler::Connected; });
            return devices->getConnectState() == DeviceHandler::Connected && allInNormalMode(handler, tcp.modules);
        },
        [&] {
            QMetaObject::invokeMethod(window.get(), "sigClosePorts");
            waitFor(10000, [&] { return devices->getConnectState() == DeviceHandler::Disconnected; });
        });
    // What the application log keeps grows with every cycle's lines until it holds its most.
    std::printf("  application log: %d lines (it keeps at most %d)\n",
                _AppLog::GetInstance()->getLogDocument()->blockCount(), _AppLog::MaxLines);
    tcp.remove(handler);
    qInstallMessageHandler(previous);
    return ok;
}

} // namespace

int main(int argc, char* argv[])
{
    QElapsedTimer sinceMain;
    sinceMain.start();
    // Settings and data go to a throw-away folder (the parent's, for a window child), never to
    // the user's own; windows go to the offscreen platform.
    std::unique_ptr<QTemporaryDir> home;
    if (qEnvironmentVariableIsEmpty("HALVIO_BENCH_HOME")) {
        home.reset(new QTemporaryDir);
        if (home->isValid()) {
            qputenv("HALVIO_BENCH_HOME", home->path().toLocal8Bit());
            qputenv("XDG_CONFIG_HOME", home->filePath(QStringLiteral("config")).toLocal8Bit());
            qputenv("XDG_DATA_HOME", home->filePath(QStringLiteral("data")).toLocal8Bit());
            qputenv("XDG_CACHE_HOME", home->filePath(QStringLiteral("cache")).toLocal8Bit());
        }
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        qputenv("QT_LOGGING_RULES", "*.debug=false");

    if (argc == 3 && qstrcmp(argv[1], "--window") == 0) {
        Source source = Source::Library;
        if (qstrcmp(argv[2], "once") == 0)
            source = Source::Once;
        else if (qstrcmp(argv[2], "per-lookup") == 0)
            source = Source::PerLookup;
        return runWindowChild(argc, argv, source, sinceMain);
    }

    // Each table shows as soon as its case ends, also when the output goes to a pipe or a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication app(argc, argv);
    int runs = 5;
    if (argc > 1)
        runs = qBound(1, QString::fromLocal8Bit(argv[1]).toInt(), 50);
    const QString filter = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    int failures = 0;
    if (QStringLiteral("window").contains(filter) && !windowCase(runs))
        ++failures;
    if (QStringLiteral("open 4 ports").contains(filter) && !openCase(runs))
        ++failures;
    const int cycles = argc > 3 ? qBound(21, QString::fromLocal8Bit(argv[3]).toInt(), 5000) : 300;
    // The filter picks all cycle cases or, by a part of its label, some of them ("bus library",
    // "main window", "TCP").
    const bool allCycles = QStringLiteral("open/close cycles").contains(filter);
    auto cycleWanted = [&](const char* label) { return allCycles || QString::fromLatin1(label).contains(filter); };
    struct CycleCase
    {
        const char* label;
        std::function<bool(const char*)> run;
    };
    const CycleCase cycleCases[] = {
        // The simulator runs in this process, as in the program's --simulator session, which
        // keeps no record of the frames; the reference keeps the simulator's default record.
        { "bus library, one pseudo-terminal port, simulator in this process as in the program's session",
          [&](const char* label) { return ptyCycleCase(cycles, 1, label); } },
        { "reference: the same with the simulator keeping its default frame record",
          [&](const char* label) { return ptyCycleCase(cycles, -1, label); } },
        // A user's network adapters: the simulator in a process of its own, so that only the bus
        // library's memory is counted; then the same through the main window.
        { "bus library, one TCP port to a simulator process, one module",
          [&](const char* label) { return tcpCycleCase(cycles, { 1 }, label); } },
        { "bus library, two TCP ports to simulator processes, five modules",
          [&](const char* label) { return tcpCycleCase(cycles, { 3, 2 }, label); } },
        { "main window, one TCP port to a simulator process, one module",
          [&](const char* label) { return windowTcpCycleCase(cycles, { 1 }, label); } },
        { "main window, two TCP ports to simulator processes, five modules",
          [&](const char* label) { return windowTcpCycleCase(cycles, { 3, 2 }, label); } },
    };
    for (const CycleCase& c : cycleCases) {
        if (cycleWanted(c.label) && !c.run(c.label))
            ++failures;
    }
    KVPipeListHandler::setSerialPortSource(nullptr);
    return failures ? 1 : 0;
}
