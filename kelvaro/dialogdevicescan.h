#pragma once

#include "kelvaro_global.h"

#include <QDialog>
#include <QHostAddress>
#include <QList>
#include <QString>

class KVHandler;
class QUdpSocket;

// Finds laser systems with a network interface by a UDP request on port 10201, lists every
// valid reply and turns the chosen device into a network port of the port list.
//
// Request: the 4-byte tag B9 27 E0 C1. Reply (34 bytes): the tag, the device's IPv4 address
// (4 bytes, first number first), its port and module type (16 bits each, low byte first), its
// name (21 bytes UTF-8, ended by the first zero byte) and a check byte, the exclusive-or of all
// bytes before it.
class KELVARO_EXPORT DialogDeviceScan : public QDialog
{
    Q_OBJECT

public:
    static constexpr quint32 DiscoveryTag = 0xB927E0C1u;
    static constexpr quint16 DiscoveryPort = 10201;
    static constexpr int ReplySize = 34;

    // *name receives the name of the port created by an accepted run.
    DialogDeviceScan(KVHandler* handler, QString* name, QWidget* parent = nullptr);
    ~DialogDeviceScan() override;

    // Where the dialogs made from now on send their requests and which local port they bind.
    // By default the broadcast address, port 10201, bound to port 10201.
    static void setDiscoveryEndpoint(const QHostAddress& target, quint16 targetPort, quint16 bindPort);
    static void resetDiscoveryEndpoint();

private slots:
    void done(int r) override;
    void slotSearchDevices();
    void slotProcessPendingDatagram();
    void slotIndexChanged(int newIndex);
    void updateUdpBind(const QString& ip);
    void updateUdpBind();

private:
    struct Form;
    struct tFoundDevice {
        QString name;
        QString address;   // as the reply claims it
        quint16 port = 0;
        quint16 moduleType = 0;
        QString sender;    // where the reply actually came from
    };

    enum tReplyCheck { ReplyIgnored, ReplyDamaged, ReplyValid };
    static tReplyCheck decodeReply(const QByteArray& datagram, tFoundDevice& device);
    // Makes the dialog wide enough for the note's longest line and for its window title.
    void fitNoteAndTitle();

    KVHandler* handler = nullptr;
    QString* nameResult = nullptr;
    Form* form = nullptr;
    QUdpSocket* socket = nullptr;
    QList<tFoundDevice> foundDevices;
    QHostAddress target;
    quint16 targetPort = DiscoveryPort;
    quint16 bindPort = DiscoveryPort;
};
