#pragma once

// Small helpers the benchmark programs share: waiting, statistics, and what this machine itself
// allows (the port loop's rest and a bare round trip through a transport).

#include "kvprecisetimer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>

#include <algorithm>
#include <functional>
#include <thread>
#include <vector>

#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace BenchSupport {

// Processes events until done() holds or the time is up.
inline void waitFor(int timeoutMs, const std::function<bool()>& done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
}

inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    const auto middle = values.begin() + values.size() / 2;
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

inline double mean(const std::vector<double>& values)
{
    double sum = 0;
    for (double v : values)
        sum += v;
    return values.empty() ? 0 : sum / double(values.size());
}

// Mean time, ms, that the port loop's own 1 ms rest (KVPreciseTimer) takes from start to
// timeout in a thread of its own, started again from each timeout as the port thread does.
inline double measureLoopRestMs(int rounds)
{
    std::vector<double> laps;
    QThread thread;
    auto* timer = new KVPreciseTimer;
    timer->moveToThread(&thread);
    QElapsedTimer lap;
    QObject::connect(timer, &KVPreciseTimer::timeout, timer, [&] {
        laps.push_back(lap.nsecsElapsed() / 1e6);
        if (int(laps.size()) < rounds) {
            lap.start();
            timer->start(1000);
        } else {
            thread.quit();
        }
    });
    thread.start();
    QMetaObject::invokeMethod(timer, [&] {
        lap.start();
        timer->start(1000);
    });
    thread.wait();
    delete timer;
    return mean(laps);
}

// Mean round trip, ms, of 8 bytes written on one end and echoed at once by a thread on the
// other; the writer rests about 1 ms between rounds, as the controller does.
inline double measureEchoMs(int writeFd, int echoFd, int rounds)
{
    std::thread echo([echoFd, rounds] {
        char buf[64];
        for (int i = 0; i < rounds; ++i) {
            pollfd p { echoFd, POLLIN, 0 };
            if (::poll(&p, 1, 1000) <= 0)
                return;
            const ssize_t n = ::read(echoFd, buf, sizeof buf);
            if (n <= 0 || ::write(echoFd, buf, size_t(n)) != n)
                return;
        }
    });
    std::vector<double> trips;
    char buf[64] = "\r\x01\xfa\x04\x61\xe2\x64\n";
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        if (::write(writeFd, buf, 8) != 8)
            break;
        int got = 0;
        while (got < 8) {
            pollfd p { writeFd, POLLIN, 0 };
            if (::poll(&p, 1, 1000) <= 0)
                break;
            const ssize_t n = ::read(writeFd, buf, sizeof buf);
            if (n <= 0)
                break;
            got += int(n);
        }
        if (got < 8)
            break;
        trips.push_back(t.nsecsElapsed() / 1e6);
        QThread::usleep(1000);
    }
    echo.join();
    return mean(trips);
}

// The same through a pseudo-terminal in raw mode.
inline double measurePtyEchoMs(int rounds)
{
    int master = -1;
    int slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
        return 0;
    termios tio {};
    ::tcgetattr(slave, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(slave, TCSANOW, &tio);
    const double ms = measureEchoMs(slave, master, rounds);
    ::close(slave);
    ::close(master);
    return ms;
}

} // namespace BenchSupport
