#pragma once

#include "kelvaro_global.h"

#include <QAbstractSocket>
#include <QString>

// One port of the port list: a serial port found on this computer or a configured network port.
// A value type; only the port list writes its fields.
class KELVARO_EXPORT KVPipeListEntry
{
public:
    KVPipeListEntry() = default;

    bool isValid() const { return valid; }
    bool pipeSerial() const { return serial; }
    QString pipeName() const { return name; }
    QString pipeExtendedName() const { return extendedName; }
    QString pipeHostAddress() const { return hostAddress; }
    int pipeHostPort() const { return hostPort; }
    QString pipeClientAddress() const { return clientAddress; }
    int pipeClientPort() const { return clientPort; }
    QAbstractSocket::SocketType pipeProtocol() const { return protocol; }
    int pipeTimeout() const { return timeout; }

private:
    friend class KVPipeListHandler;

    bool valid = false;
    bool serial = false;
    QString name = QStringLiteral("undefined");
    QString extendedName = QStringLiteral("undefined");
    QString hostAddress;               // this computer's side of a network port
    qint32 hostPort = 0;
    QString clientAddress;             // the laser system's side of a network port
    qint32 clientPort = 0;
    QAbstractSocket::SocketType protocol = QAbstractSocket::TcpSocket;
    qint32 timeout = 0;                // message time-out in ms; meaningless while invalid
};
