// Idle CPU of a whole "--simulator" session: the program as "Halvio --simulator" runs it (the
// throwaway settings folder, every product's simulated bus on its paced loop-back port, the
// main window with the Device Monitor and the Application Log), once every product view is
// ready and nobody touches anything. Prints how long the views took to be ready and the CPU
// time the whole process used over the measured window, as a share of one core beside the goal,
// split into the GUI thread, the simulator threads and the rest (the port threads).
//
//     halvio-bench-simulatoridle [seconds, default 30]
//
// Run it from the build's bin folder (it loads the plug-ins and simulated sets found there).
// It runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include "cputime.h"
#include "mainwindow.h"
#include "simbus.h"
#include "simulatorsession.h"
#include "startup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSet>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr double GoalPercentOfCore = 15.0;
constexpr double ReadyGoalMs = 5000.0;
constexpr int ReadyLimitMs = 60000;
constexpr int SettleMs = 2000;

void runEventsFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

int framesOnTheBuses(const SimulatorSession& session)
{
    int frames = 0;
    for (SimBus* bus : session.productBuses())
        frames += bus->frameCount();
    return frames;
}

// Every simulator thread once: several buses may share one.
tCpu simulatorCpu(const SimulatorSession& session)
{
    tCpu cpu;
    QSet<QThread*> counted;
    for (SimBus* bus : session.productBuses()) {
        if (!counted.contains(bus->thread())) {
            counted.insert(bus->thread());
            cpu += threadCpu(bus);
        }
    }
    return cpu;
}

} // namespace

int main(int argc, char* argv[])
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 30.0;
    if (seconds <= 0) {
        std::fprintf(stderr, "usage: %s [seconds]\n", argv[0]);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    SimulatorSession session;
    QString error;
    if (!session.prepareEnvironment(&error)) {
        std::fprintf(stderr, "cannot prepare the session: %s\n", qPrintable(error));
        return 1;
    }
    int status = 0;
    {
        QApplication app(argc, argv);
        setApplicationIdentity();
        QElapsedTimer sinceStart;
        sinceStart.start();
        if (!session.start(&error) || !session.startProducts(SimulatorSession::defaultProductFolder(), &error)) {
            std::fprintf(stderr, "cannot start the simulator: %s\n", qPrintable(error));
            return 1;
        }
        auto window = std::make_unique<MainWindow>();
        window->show();
        session.showIn(window.get());

        // Looked at every 10 ms: the time is reported to that precision.
        while (!session.productsReady(window.get()) && sinceStart.elapsed() < ReadyLimitMs)
            runEventsFor(10);
        const double readyMs = double(sinceStart.elapsed());
        if (!session.productsReady(window.get())) {
            std::fprintf(stderr, "the product views were not ready within %d ms\n", ReadyLimitMs);
            status = 1;
        } else {
            std::printf("%d simulated product buses, every view ready after %.0f ms (goal: within %.0f ms)\n",
                        int(session.productPorts().size()), readyMs, ReadyGoalMs);
            runEventsFor(SettleMs);

            const tCpu processStart = cpuOf(RUSAGE_SELF);
            const tCpu guiStart = cpuOf(RUSAGE_THREAD);
            const tCpu simStart = simulatorCpu(session);
            const int framesStart = framesOnTheBuses(session);
            QElapsedTimer wall;
            wall.start();
            runEventsFor(int(seconds * 1000));
            const double wallMs = double(wall.elapsed());
            const tCpu process = cpuOf(RUSAGE_SELF) - processStart;
            const tCpu gui = cpuOf(RUSAGE_THREAD) - guiStart;
            const tCpu sim = simulatorCpu(session) - simStart;
            const double requests = double(framesOnTheBuses(session) - framesStart);

            const auto percent = [wallMs](double ms) { return 100.0 * ms / wallMs; };
            const double total = percent(process.total());
            std::printf("idle CPU over %.0f s: %.1f %% of one core (goal: under %.0f %%) %s\n", wallMs / 1000.0,
                        total, GoalPercentOfCore, total < GoalPercentOfCore ? "ok" : "ABOVE GOAL");
            std::printf("  GUI thread %.1f %%, simulator threads %.1f %%, the rest (port threads) %.1f %%; "
                        "user %.1f %%, system %.1f %%\n",
                        percent(gui.total()), percent(sim.total()),
                        percent(process.total() - gui.total() - sim.total()), percent(process.user),
                        percent(process.system));
            if (requests > 0)
                std::printf("  %.0f requests/s on the buses, %.0f us of CPU per request\n",
                            1000.0 * requests / wallMs, 1000.0 * process.total() / requests);
        }
        window->close();
        window.reset();
        session.stop();
    }
    return status;
}
