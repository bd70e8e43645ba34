#pragma once

// CPU time of the process or of one thread, for the benchmarks (POSIX getrusage).

#include <QMetaObject>
#include <QObject>

#include <sys/resource.h>

// CPU time split into user and system time, ms.
struct tCpu {
    double user = 0;
    double system = 0;
    double total() const { return user + system; }
    tCpu operator-(const tCpu& o) const { return { user - o.user, system - o.system }; }
    tCpu& operator+=(const tCpu& o)
    {
        user += o.user;
        system += o.system;
        return *this;
    }
};

// RUSAGE_SELF for the process, RUSAGE_THREAD for the calling thread.
inline tCpu cpuOf(int who)
{
    rusage usage {};
    ::getrusage(who, &usage);
    const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0; };
    return { ms(usage.ru_utime), ms(usage.ru_stime) };
}

// CPU time that a thread with an event loop has used so far: the thread of inThread.
inline tCpu threadCpu(QObject* inThread)
{
    tCpu cpu;
    QMetaObject::invokeMethod(inThread, [&cpu] { cpu = cpuOf(RUSAGE_THREAD); }, Qt::BlockingQueuedConnection);
    return cpu;
}
