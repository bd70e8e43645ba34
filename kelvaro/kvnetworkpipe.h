#pragma once

#include "kelvaro_global.h"
#include "kvpipe.h"

#include <QAbstractSocket>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QStringList>


// Pipe over TCP or UDP. "Local" is this computer (the host), "remote" the laser system (the
// client). A UDP pipe binds the local address and port; a TCP pipe lets the system choose them.
class KELVARO_EXPORT KVNetworkPipe : public KVPipe
{
    Q_OBJECT

public:
    KVNetworkPipe(const QString& name, const QString& hostAddress, int hostPort,
                  const QString& clientAddress, int clientPort,
                  QAbstractSocket::SocketType protocol, int timeout, QObject* parent);
    ~KVNetworkPipe() override;

    QString getOpenErrMessage() const override;
    bool open() override;
    void close() override;
    QByteArray getRxBytesAll() override;
    qint64 getRxBytesAvailable() override;

    // Address, port and protocol changes are taken only while the pipe is closed. An address text
    // is read as the port list reads it (KVPipeListHandler::validIPEntry); one that it refuses
    // leaves no address, and opening then fails.
    QString pipeLocalAddress() const;
    void setPipeLocalAddress(const QString& address);
    quint16 pipeLocalPort() const;
    void setPipeLocalPort(quint16 port);
    QString pipeRemoteAddress() const;
    void setPipeRemoteAddress(const QString& address);
    quint16 pipeRemotePort() const;
    void setPipeRemotePort(quint16 port);
    QAbstractSocket::SocketType pipeProtocol() const;
    void setPipeProtocol(QAbstractSocket::SocketType protocol);

    // Text shown when opening fails with this error code.
    QString getErrorMessage(QAbstractSocket::SocketError error) const;
    QNetworkInterface getInterfaceFromIP(const QHostAddress& address) const;
    static QStringList getMachineHostAddresses();

public slots:
    void slotSendTxBytes(char* txData, int count) override;
    void slotDiscardTxBytes() override;
    void slotDiscardRxBytes() override;

protected slots:
    void slotError(QAbstractSocket::SocketError error);
    void slotSocketStateChanged(QAbstractSocket::SocketState state);

private:
    QAbstractSocket* m_socket = nullptr; // a KVNetSocket for UDP, a buffered stream socket for TCP
    QHostAddress m_localAddress;
    quint16 m_localPort = 0;
    QHostAddress m_remoteAddress;
    quint16 m_remotePort = 0;
    QAbstractSocket::SocketType m_protocol = QAbstractSocket::TcpSocket;
};
