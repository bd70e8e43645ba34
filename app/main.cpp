// Halvio: the main program.

#include "mainwindow.h"
#include "simulatorsession.h"
#include "startup.h"
#include "terminationwatcher.h"

#include <QApplication>

#include <cstdio>
#include <memory>

int main(int argc, char* argv[])
{
    // "--simulator" must act before the application object reads any setting.
    std::unique_ptr<SimulatorSession> simulator;
    if (SimulatorSession::takeOption(argc, argv)) {
        simulator.reset(new SimulatorSession);
        QString error;
        if (!simulator->prepareEnvironment(&error)) {
            std::fprintf(stderr, "Halvio: cannot prepare the simulator session: %s\n", qPrintable(error));
            return 1;
        }
    }

    int exitCode = 0;
    {
        QApplication app(argc, argv);
        // From here on a termination request closes the window normally, once the event loop
        // runs.
        TerminationWatcher termination;
        startupApplication(app, __FILE__, __LINE__, Q_FUNC_INFO);

        if (simulator) {
            QString error;
            if (!simulator->start(&error)) {
                std::fprintf(stderr, "Halvio: cannot start the device simulator: %s\n", qPrintable(error));
                return 1;
            }
            std::printf("Device simulator on 127.0.0.1:%u, opened as the collection \"%s\" (Connect menu).\n",
                        unsigned(simulator->tcpPort()), SimulatorSession::CollectionName);
            if (!simulator->startProducts(SimulatorSession::defaultProductFolder(), &error))
                std::fprintf(stderr, "Halvio: a simulated product did not start: %s\n", qPrintable(error));
            for (const auto& product : simulator->productPorts())
                std::printf("  %s on 127.0.0.1:%u\n", qPrintable(product.first), unsigned(product.second));
            std::fflush(stdout);
        }

        {
            MainWindow window;
            if (simulator)
                simulator->showIn(&window);
            window.show();
            exitCode = app.exec();
        }
        // The window has gone (saving the log and the port list); then the simulator it may
        // have talked to, then the application object, then the throwaway folder.
        if (simulator)
            simulator->stop();
    }
    simulator.reset();
    return exitCode;
}
