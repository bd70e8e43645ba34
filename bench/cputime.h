#pragma once

// CPU time of the process or of one thread, for the benchmarks (POSIX getrusage).

#include <QFile>
#include <QMetaObject>
#include <QObject>

#include <sys/resource.h>
#include <sys/types.h>
#include <unistd.h>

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

// CPU time that a thread of this process (by its kernel id) has used so far, in clock ticks'
// resolution, for threads without an event loop to ask.
inline tCpu taskCpu(pid_t tid)
{
    QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(tid));
    if (tid <= 0 || !stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.readAll();
    // The fields after the command name, which ends with the last ')': state is field 3, user
    // time field 14 and system time field 15.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return {};
    const double msPerTick = 1000.0 / double(::sysconf(_SC_CLK_TCK));
    return { fields.at(11).toDouble() * msPerTick, fields.at(12).toDouble() * msPerTick };
}
