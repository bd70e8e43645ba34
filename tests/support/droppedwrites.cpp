/*
 * Collects the bus library's dropped-write log lines through a process-wide Qt message handler
 * that is active while a DroppedWrites exists. The constructor installs collect and keeps the old
 * handler. collect stores matching lines and passes every other message on. The destructor puts
 * the old handler back. All shared state sits behind g_lock, because messages may come from any
 * thread.
 */
#include "droppedwrites.h"

#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>

namespace {

QMutex g_lock;
QtMessageHandler g_previous = nullptr; // guarded by g_lock
QStringList g_lines;                   // guarded by g_lock

const QRegularExpression& droppedLine()
{
    static const QRegularExpression re(
        QStringLiteral("^(\\d+) (?:ordered|queued) write\\(s\\) to register [0-9A-F]{2} of device \\d+ dropped "
                       "unsent: .+$"));
    return re;
}

void collect(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    QtMessageHandler previous;
    {
        QMutexLocker locker(&g_lock);
        if (droppedLine().match(message).hasMatch()) {
            g_lines.append(message);
            return;
        }
        previous = g_previous;
    }
    // The previous handler is called outside the lock, so a message it logs in turn does not block
    // on the non-recursive g_lock that this thread would still hold.
    if (previous)
        previous(type, context, message);
}

} // namespace

DroppedWrites::DroppedWrites()
{
    QMutexLocker locker(&g_lock);
    g_lines.clear();
    g_previous = qInstallMessageHandler(collect);
}

DroppedWrites::~DroppedWrites()
{
    QMutexLocker locker(&g_lock);
    qInstallMessageHandler(g_previous);
    g_previous = nullptr;
}

int DroppedWrites::count() const
{
    int sum = 0;
    for (const QString& line : lines())
        sum += droppedLine().match(line).captured(1).toInt();
    return sum;
}

QStringList DroppedWrites::lines() const
{
    QMutexLocker locker(&g_lock);
    return g_lines;
}
