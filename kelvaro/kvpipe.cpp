/*
 * Holds the state every pipe shares (name, time-out, speed, open flag, open error) and gives the
 * default behaviour of the non-abstract virtual members.
 */
#include "kvpipe.h"

KVPipe::KVPipe(const QString& name, int timeout, QObject* parent)
    : QObject(parent)
    , m_name(name)
    , m_timeout(timeout)
{
}

KVPipe::~KVPipe() = default;

QString KVPipe::pipeName() const { return m_name; }
QString KVPipe::pipeAltName() const { return m_altName; }
QString KVPipe::getOpenErrMessage() const { return m_openErrMessage; }
bool KVPipe::isOpen() const { return m_open; }
int KVPipe::pipeTimeout() const { return m_timeout; }
void KVPipe::setPipeTimeout(int timeout) { m_timeout = timeout; }
// Nothing here writes m_speed, so it reads 0 unless a subclass sets it.
qint8 KVPipe::pipeSpeed() const { return m_speed; }

void KVPipe::slotChangeSpeed(qint8 speedCap)
{
    Q_UNUSED(speedCap) // a pipe without speeds ignores the request
}
