#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

class QUdpSocket;

// Answers the UDP device discovery the way a laser system's network interface does: a request
// datagram of the four tag bytes B9 27 E0 C1 is answered, to its sender, with one 34-byte
// reply per configured device:
//
//   0-3    the tag, most significant byte first
//   4-7    the device's IPv4 address, first number first
//   8-9    its port, little-endian
//   10-11  its module type, little-endian
//   12-32  its name, UTF-8, zero-padded (no terminator when it fills all 21 bytes)
//   33     check byte: exclusive-or of bytes 0 to 32
//
// Anything else that arrives is ignored. For tests a reply can be spoiled (wrong check byte,
// wrong length). The responder binds loopback addresses only, on a port of the caller's
// choosing (0 for any free one); it lives in the thread that created it, and its settings may
// be changed from any thread.
class SimDiscoveryResponder : public QObject
{
    Q_OBJECT

public:
    static constexpr quint16 DiscoveryPort = 10201;
    static constexpr quint32 Tag = 0xB927E0C1;
    static constexpr int ReplySize = 34;
    static constexpr int NameSize = 21;

    // One device that answers, and how its reply is spoiled.
    struct Device
    {
        QString name;
        QHostAddress address;     // IPv4
        quint16 port = 0;
        quint16 moduleType = 0;
        bool badCheckByte = false;
        int lengthDelta = 0;      // bytes added to (or cut from) the end of the reply
    };

    explicit SimDiscoveryResponder(QObject* parent = nullptr);
    ~SimDiscoveryResponder() override;

    bool bind(quint16 port = 0, const QHostAddress& address = QHostAddress::LocalHost);
    quint16 port() const;
    QString errorString() const;

    void setDevice(const Device& device); // the one device that answers
    void setDevices(const QList<Device>& devices);
    QList<Device> devices() const;

    // Requests answered so far.
    int requestCount() const;

    static QByteArray request();
    static bool isRequest(const QByteArray& datagram);
    static QByteArray reply(const Device& device);
    // The name field: the name's UTF-8 bytes, cut at a character boundary to fit, zero-padded.
    static QByteArray nameField(const QString& name);

signals:
    void requestAnswered(const QHostAddress& sender, quint16 senderPort);

private:
    void readDatagrams();

    QUdpSocket* m_socket;
    QString m_error;
    mutable QMutex m_mutex;
    QList<Device> m_devices;
    int m_requests = 0;
};
