#pragma once

#include "kelvaro_global.h"

#include <QAbstractSocket>
#include <QHostAddress>

// TCP or UDP socket whose reported local address and port can be set from outside.
// Setting them binds nothing.
// Note: Qt runs a bare QAbstractSocket unbuffered. That suits datagrams (QUdpSocket works the
// same way), but a stream socket built this way neither emits bytesWritten() nor reports a
// peer that closed the connection; stream connections should use a QTcpSocket.
class KELVARO_EXPORT KVNetSocket : public QAbstractSocket
{
    Q_OBJECT

public:
    KVNetSocket(QAbstractSocket::SocketType type, QObject* parent);
    ~KVNetSocket() override;

    QHostAddress socketAddress() const;
    quint16 socketPort() const;
    void setSocketAddress(const QHostAddress& address);
    void setSocketPort(quint16 port);
};
