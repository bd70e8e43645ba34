/*
 * Makes the protected setters for the reported local address and port public, with getters that
 * read them back; nothing is bound by them.
 */
#include "kvnetsocket.h"

KVNetSocket::KVNetSocket(QAbstractSocket::SocketType type, QObject* parent)
    : QAbstractSocket(type, parent)
{
}

KVNetSocket::~KVNetSocket() = default;

QHostAddress KVNetSocket::socketAddress() const { return localAddress(); }
quint16 KVNetSocket::socketPort() const { return localPort(); }
void KVNetSocket::setSocketAddress(const QHostAddress& address) { setLocalAddress(address); }
void KVNetSocket::setSocketPort(quint16 port) { setLocalPort(port); }
