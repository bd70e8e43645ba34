/*
 * Exercises KVMqttClient against a closed loopback port, a ScriptedMqttPeer whose replies each
 * test steers, a mosquitto broker started per test (those tests skip when the program is absent)
 * and a bare TLS server that only records the handshake. EventLog turns each client signal into a
 * short string such as "state 1" or "error 256", so a test can compare a whole sequence in one
 * QCOMPARE and also learn whether any signal was handled outside the main thread. The client works
 * through the event loop, so tests wait with QTRY_ macros, and qWait pauses give late or wrongly
 * emitted signals a chance to show up.
 */
#include "kvmqttclient.h"
#include "mosquittobroker.h"
#include "scriptedmqttpeer.h"
#include "testpki.h"

#include <QSignalSpy>
#include <QSslKey>
#include <QTcpServer>
#include <QThread>
#include <QtTest>

namespace {
// The client's signals in the order they came, and whether each came in the test's thread.
struct EventLog
{
    // One entry per signal, in emission order; tests clear it between phases so they check only
    // the events after a given step.
    QStringList events;
    // Set once any recorded signal is handled in a thread other than the application's main
    // thread, and never reset.
    bool foreignThread = false;

    explicit EventLog(KVMqttClient* client)
    {
        // Shared by every connection below; it captures this, so the log must stay alive while the
        // client can still emit.
        auto note = [this](const QString& text) {
            if (QThread::currentThread() != qApp->thread())
                foreignThread = true;
            events << text;
        };
        // The client is the context object, so each connection goes away with the client and each
        // lambda runs in the thread the client lives in.
        QObject::connect(client, &KVMqttClient::stateChanged, client,
                         [note](KVMqttClient::ClientState s) { note(QStringLiteral("state %1").arg(int(s))); });
        QObject::connect(client, &KVMqttClient::connected, client, [note] { note(QStringLiteral("connected")); });
        QObject::connect(client, &KVMqttClient::disconnected, client,
                         [note] { note(QStringLiteral("disconnected")); });
        QObject::connect(client, &KVMqttClient::errorChanged, client,
                         [note](KVMqttClient::ClientError e) { note(QStringLiteral("error %1").arg(int(e))); });
        QObject::connect(client, &KVMqttClient::messageSent, client,
                         [note](qint32 id) { note(QStringLiteral("sent %1").arg(id)); });
    }
};

// Points the client at a peer on loopback.
void aim(KVMqttClient& client, quint16 port)
{
    client.setHostname(QStringLiteral("127.0.0.1"));
    client.setPort(port);
}

// Listens on port 0 so the system picks a free port, then returns it as probe is destroyed,
// leaving a port where nothing listens and the client's attempt is refused.
quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Builds the client side of TLS: trust only the given CA, present the named client's certificate
// and RSA key unless clientName is empty, pin TLS 1.2 and offer the single ALPN protocol that
// tlsOffersTls12AndAlpn checks on the wire.
QSslConfiguration tlsConfiguration(const TestPki& pki, const QByteArray& caPem, const QString& clientName)
{
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.setCaCertificates(QSslCertificate::fromData(caPem, QSsl::Pem));
    if (!clientName.isEmpty()) {
        // value(0) yields a null certificate instead of failing when the PEM holds none.
        conf.setLocalCertificate(QSslCertificate::fromData(pki.certPem(clientName), QSsl::Pem).value(0));
        conf.setPrivateKey(QSslKey(pki.keyPem(clientName), QSsl::Rsa, QSsl::Pem, QSsl::PrivateKey));
    }
    conf.setProtocol(QSsl::TlsV1_2);
    conf.setAllowedNextProtocols({ QByteArrayLiteral("x-amzn-mqtt-ca") });
    return conf;
}
} // namespace

class TstKVMqttClient : public QObject
{
    Q_OBJECT

private slots:
    void brokerAbsentReportsTransportError();
    void refusedConnectionReportsReturnCode_data();
    void refusedConnectionReportsReturnCode();
    void lostConnectionReportsDisconnectedBeforeError();
    void connectsWithMqtt311AndAcknowledgesPublishes();
    void disconnectFromHostIsImmediateAndSendsDisconnect();
    void disconnectGoesOutWhileTheBrokerSends();
    void subscriptionReceivesMessagesThroughMosquitto();
    void tlsVerifiesBroker_data();
    void tlsVerifiesBroker();
    void tlsOffersTls12AndAlpn();
    void eventsArriveInTheClientsThread();
};

void TstKVMqttClient::brokerAbsentReportsTransportError()
{
    KVMqttClient client;
    EventLog log(&client);
    aim(client, closedPort());
    // Publishing needs a connected client: before connectToHost and while still Connecting,
    // publish returns -1 instead of an id.
    QCOMPARE(client.publish(KVMqttTopicName(QStringLiteral("t")), "x", 1), -1);
    client.connectToHost();
    // connectToHost changes the state at once, before any network reply.
    QCOMPARE(client.state(), KVMqttClient::Connecting);
    QCOMPARE(client.publish(KVMqttTopicName(QStringLiteral("t")), "x", 1), -1);
    QTRY_COMPARE(client.state(), KVMqttClient::Disconnected);
    // The failed attempt reports Connecting, back to Disconnected, then disconnected, then the
    // error, which the last check shows is TransportInvalid.
    QTRY_COMPARE(log.events, (QStringList { "state 1", "state 0", "disconnected", "error 256" }));
    QVERIFY(!log.foreignThread);
    QCOMPARE(client.error(), KVMqttClient::TransportInvalid);

    // A new attempt starts without the old error and reports the same failure again.
    log.events.clear();
    client.connectToHost();
    QTRY_COMPARE(log.events, (QStringList { "state 1", "state 0", "disconnected", "error 256" }));
}

void TstKVMqttClient::refusedConnectionReportsReturnCode_data()
{
    QTest::addColumn<int>("code");
    // MQTT 3.1.1 defines the CONNACK refusal codes 1 to 5; each row makes the peer answer with one
    // of them.
    for (int code = 1; code <= 5; ++code)
        QTest::addRow("code %d", code) << code;
}

void TstKVMqttClient::refusedConnectionReportsReturnCode()
{
    QFETCH(int, code);
    ScriptedMqttPeer peer;
    QVERIFY(peer.listen());
    peer.connackCode = code;
    KVMqttClient client;
    EventLog log(&client);
    aim(client, peer.port());
    client.connectToHost();
    QTRY_COMPARE(log.events,
                 (QStringList { "state 1", "state 0", "disconnected", QStringLiteral("error %1").arg(code) }));
    // The client's error value is the CONNACK return code itself, while the transport failures in
    // the other tests use TransportInvalid.
    QCOMPARE(int(client.error()), code);
    QVERIFY(!log.foreignThread);
}

void TstKVMqttClient::lostConnectionReportsDisconnectedBeforeError()
{
    ScriptedMqttPeer peer;
    QVERIFY(peer.listen());
    KVMqttClient client;
    EventLog log(&client);
    aim(client, peer.port());
    client.connectToHost();
    QTRY_COMPARE(client.state(), KVMqttClient::Connected);
    log.events.clear();
    // Only the socket closes here; the expected list has no "state 1", so the client makes no new
    // attempt on its own.
    peer.dropClient();
    QTRY_COMPARE(log.events, (QStringList { "state 0", "disconnected", "error 256" }));
    // After the loss publish again returns -1.
    QCOMPARE(client.publish(KVMqttTopicName(QStringLiteral("t")), "x", 1), -1);
    QVERIFY(!log.foreignThread);
}

void TstKVMqttClient::connectsWithMqtt311AndAcknowledgesPublishes()
{
    ScriptedMqttPeer peer;
    QVERIFY(peer.listen());
    // The peer holds back its PUBACKs until releaseAcks, so messageSent can be tied to the
    // acknowledgement instead of to the write.
    peer.withholdAcks = true;
    KVMqttClient client;
    EventLog log(&client);
    aim(client, peer.port());
    client.setClientId(QStringLiteral("T1M42P7C00000000"));
    client.setKeepAlive(10000);
    client.connectToHost();
    QTRY_COMPARE(client.state(), KVMqttClient::Connected);
    // Protocol level 4 is MQTT 3.1.1; the keep-alive reaches the peer unchanged, 10000 in and
    // 10000 out.
    QCOMPARE(peer.lastProtocolLevel(), quint8(4));
    QCOMPARE(peer.lastClientId(), QStringLiteral("T1M42P7C00000000"));
    QCOMPARE(peer.lastKeepAlive(), quint16(10000));

    const qint32 first = client.publish(KVMqttTopicName(QStringLiteral("a/b")), "one", 1);
    const qint32 second = client.publish(KVMqttTopicName(QStringLiteral("a/b")), "two", 1);
    // Ids are positive and differ per publish, so a caller can match each later messageSent to its
    // message.
    QVERIFY(first > 0 && second > 0 && first != second);
    // A wildcard is not a valid publish topic: publish returns -1 and the peer still counts only
    // the two valid publishes.
    QCOMPARE(client.publish(KVMqttTopicName(QStringLiteral("a/#")), "bad", 1), -1);
    QTRY_COMPARE(peer.publishes.size(), 2);
    QCOMPARE(peer.publishes.at(0).payload, QByteArray("one"));
    QCOMPARE(peer.publishes.at(0).qos, quint8(1));
    // Gives a premature messageSent time to arrive before checking that none did.
    QTest::qWait(100);
    QVERIFY(!log.events.contains(QStringLiteral("sent %1").arg(first)));
    // Releasing one acknowledgement reports only the first id; the second stays pending until the
    // rest are released.
    peer.releaseAcks(1);
    QTRY_VERIFY(log.events.contains(QStringLiteral("sent %1").arg(first)));
    QVERIFY(!log.events.contains(QStringLiteral("sent %1").arg(second)));
    peer.releaseAcks();
    QTRY_VERIFY(log.events.contains(QStringLiteral("sent %1").arg(second)));
    // An acknowledgement for an id the client never used is not reported.
    const int before = log.events.size();
    peer.sendPubAck(4242);
    QTest::qWait(100);
    QCOMPARE(log.events.size(), before);
}

void TstKVMqttClient::disconnectFromHostIsImmediateAndSendsDisconnect()
{
    ScriptedMqttPeer peer;
    QVERIFY(peer.listen());
    KVMqttClient client;
    EventLog log(&client);
    aim(client, peer.port());
    client.connectToHost();
    QTRY_COMPARE(client.state(), KVMqttClient::Connected);
    log.events.clear();
    client.disconnectFromHost();
    // No wait here: disconnectFromHost emits its state change and disconnected before it returns,
    // though the DISCONNECT packet reaches the peer later.
    QCOMPARE(log.events, (QStringList { "state 0", "disconnected" }));
    QTRY_COMPARE(peer.disconnects, 1);
    QTest::qWait(100);
    // The socket closing afterwards adds no second disconnected and no error; a deliberate
    // disconnect leaves the error at NoError.
    QCOMPARE(log.events, (QStringList { "state 0", "disconnected" }));
    QCOMPARE(client.error(), KVMqttClient::NoError);
    // A second call while already disconnected emits nothing.
    client.disconnectFromHost();
    QCOMPARE(log.events.size(), 2);
}

void TstKVMqttClient::disconnectGoesOutWhileTheBrokerSends()
{
    // The broker is still sending when the client ends the connection (here a burst of
    // messages; an acknowledgement of an unsubscribe sent just before arrives the same way):
    // what comes in then must not cost the DISCONNECT packet.
    ScriptedMqttPeer peer;
    QVERIFY(peer.listen());
    KVMqttClient client;
    aim(client, peer.port());
    // Three rounds on one client show that a clean disconnect leaves it able to connect again.
    for (int round = 1; round <= 3; ++round) {
        client.connectToHost();
        QTRY_COMPARE(client.state(), KVMqttClient::Connected);
        // 20000 messages keep the peer writing while the client disconnects.
        peer.sendPublishBurst(QStringLiteral("cfg/x"), "v", 20000);
        client.disconnectFromHost();
        QTRY_COMPARE(peer.disconnects, round);
        // The peer must also see the socket close before the next round connects.
        QTRY_VERIFY(!peer.hasClient());
    }
}

void TstKVMqttClient::subscriptionReceivesMessagesThroughMosquitto()
{
    // program() is empty when mosquitto is not found, and the test skips instead of failing.
    if (MosquittoBroker::program().isEmpty())
        QSKIP("mosquitto is not installed");
    MosquittoBroker broker;
    QVERIFY2(broker.start(), qPrintable(broker.errorText()));

    KVMqttClient receiver;
    KVMqttClient sender;
    for (KVMqttClient* client : { &receiver, &sender }) {
        aim(*client, broker.port());
        client->connectToHost();
    }
    QTRY_COMPARE(receiver.state(), KVMqttClient::Connected);
    QTRY_COMPARE(sender.state(), KVMqttClient::Connected);
    // Once connected, subscribe returns a non-null subscription object.
    QCOMPARE(receiver.subscribe(QStringLiteral("dev/+/state"), 1) == nullptr, false);
    // Subscribing again to the same filter still yields a subscription that reaches Subscribed.
    KVMqttSubscription* subscription = receiver.subscribe(QStringLiteral("dev/+/state"), 1);
    QTRY_COMPARE(subscription->state(), KVMqttSubscription::Subscribed);

    QList<QPair<QString, QByteArray>> received;
    bool foreignThread = false;
    connect(&receiver, &KVMqttClient::messageReceived, this,
            [&](const QByteArray& message, const KVMqttTopicName& topic) {
                // thread() is the test object's thread, the main thread, so this flags delivery
                // from anywhere else.
                foreignThread = foreignThread || QThread::currentThread() != thread();
                received.append({ topic.name(), message });
            });
    QSignalSpy sent(&sender, &KVMqttClient::messageSent);
    const qint32 id = sender.publish(KVMqttTopicName(QStringLiteral("dev/7/state")), "on", 1);
    QVERIFY(id > 0);
    // messageSent comes once, carrying the id publish returned.
    QTRY_COMPARE(sent.size(), 1);
    QCOMPARE(sent.at(0).at(0).toInt(), id);
    QTRY_COMPARE(received.size(), 1);
    QCOMPARE(received.at(0).first, QStringLiteral("dev/7/state"));
    QCOMPARE(received.at(0).second, QByteArray("on"));
    QVERIFY(!foreignThread);

    receiver.unsubscribe(QStringLiteral("dev/+/state"));
    // No unsubscribe acknowledgement is observed here, so the wait gives the broker time to drop
    // the subscription.
    QTest::qWait(200);
    sender.publish(KVMqttTopicName(QStringLiteral("dev/7/state")), "off", 1);
    // The second messageSent shows the broker took "off"; the pause after it gives the message
    // time to reach the receiver if it were still subscribed.
    QTRY_COMPARE(sent.size(), 2);
    QTest::qWait(200);
    QCOMPARE(received.size(), 1);
}

void TstKVMqttClient::tlsVerifiesBroker_data()
{
    QTest::addColumn<bool>("rightCa");
    QTest::addColumn<QString>("peerName");
    QTest::addColumn<bool>("clientCertificate");
    QTest::addColumn<bool>("connects");
    // Each failing row differs from this first one in a single thing: the CA the client trusts,
    // the name it checks the broker against, or whether it presents a certificate.
    QTest::newRow("right CA and name") << true << QString() << true << true;
    QTest::newRow("wrong CA") << false << QString() << true << false;
    QTest::newRow("wrong host name") << true << QStringLiteral("broker.example") << true << false;
    QTest::newRow("no client certificate") << true << QString() << false << false;
}

void TstKVMqttClient::tlsVerifiesBroker()
{
    QFETCH(bool, rightCa);
    QFETCH(QString, peerName);
    QFETCH(bool, clientCertificate);
    QFETCH(bool, connects);
    if (MosquittoBroker::program().isEmpty())
        QSKIP("mosquitto is not installed");
    TestPki pki;
    QVERIFY2(pki.isValid(), qPrintable(pki.errorText()));
    QVERIFY(pki.issue(QStringLiteral("server"), { QStringLiteral("IP:127.0.0.1"), QStringLiteral("DNS:localhost") }));
    QVERIFY(pki.issue(QStringLiteral("client"), {}, true));
    MosquittoBroker broker;
    broker.useTls(pki.caFile(), pki.certFile(QStringLiteral("server")), pki.keyFile(QStringLiteral("server")));
    QVERIFY2(broker.start(), qPrintable(broker.errorText()));

    KVMqttClient client;
    EventLog log(&client);
    aim(client, broker.port());
    client.setClientId(QStringLiteral("tls-client"));
    client.connectToHostEncrypted(
        tlsConfiguration(pki, rightCa ? pki.caPem() : pki.otherCaPem(), clientCertificate ? "client" : QString()),
        peerName);
    if (connects) {
        QTRY_COMPARE(client.state(), KVMqttClient::Connected);
        // Connected on the client alone is not enough; the broker must also log the connection and
        // the client id.
        QTRY_VERIFY(broker.log().contains(QStringLiteral("New client connected")));
        QVERIFY(broker.log().contains(QStringLiteral("tls-client")));
    } else {
        // Every TLS failure ends like an absent broker, with TransportInvalid and not a CONNACK
        // code.
        QTRY_COMPARE(log.events, (QStringList { "state 1", "state 0", "disconnected", "error 256" }));
        // The pause gives the broker time to log a connection before checking that it logged none.
        QTest::qWait(200);
        QVERIFY2(!broker.log().contains(QStringLiteral("New client connected")), qPrintable(broker.log()));
    }
}

namespace {
// A TLS server that records what the client negotiated.
class TlsProbe : public QTcpServer
{
public:
    // Must be set before a client connects, as each accepted connection reads them.
    QSslCertificate certificate;
    QSslKey key;
    QByteArray alpn;
    QSsl::SslProtocol protocol = QSsl::UnknownProtocol;
    bool encrypted = false;

protected:
    // Each accepted socket becomes a server side TLS socket parented to the probe; it does not
    // check the client certificate and offers two ALPN protocols, so the negotiated one shows
    // which the client asked for.
    void incomingConnection(qintptr handle) override
    {
        auto* socket = new QSslSocket(this);
        socket->setSocketDescriptor(handle);
        QSslConfiguration conf = socket->sslConfiguration();
        conf.setLocalCertificate(certificate);
        conf.setPrivateKey(key);
        conf.setPeerVerifyMode(QSslSocket::VerifyNone);
        conf.setAllowedNextProtocols({ QByteArrayLiteral("h2"), QByteArrayLiteral("x-amzn-mqtt-ca") });
        socket->setSslConfiguration(conf);
        // Filled in once the handshake completes; the test waits on encrypted before reading
        // protocol and alpn.
        connect(socket, &QSslSocket::encrypted, this, [this, socket] {
            encrypted = true;
            protocol = socket->sessionProtocol();
            alpn = socket->sslConfiguration().nextNegotiatedProtocol();
        });
        socket->startServerEncryption();
    }
};
} // namespace

void TstKVMqttClient::tlsOffersTls12AndAlpn()
{
    TestPki pki;
    QVERIFY2(pki.isValid(), qPrintable(pki.errorText()));
    // An IP name is enough, as aim points the client at 127.0.0.1.
    QVERIFY(pki.issue(QStringLiteral("server"), { QStringLiteral("IP:127.0.0.1") }));
    QVERIFY(pki.issue(QStringLiteral("client"), {}, true));
    TlsProbe probe;
    probe.certificate = QSslCertificate::fromData(pki.certPem(QStringLiteral("server")), QSsl::Pem).value(0);
    probe.key = QSslKey(pki.keyPem(QStringLiteral("server")), QSsl::Ec, QSsl::Pem, QSsl::PrivateKey);
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));

    KVMqttClient client;
    aim(client, probe.serverPort());
    // Only the TLS handshake is examined; the probe never speaks MQTT.
    client.connectToHostEncrypted(tlsConfiguration(pki, pki.caPem(), QStringLiteral("client")));
    QTRY_VERIFY(probe.encrypted);
    // Holds because tlsConfiguration pins TLS 1.2 and offers only x-amzn-mqtt-ca, not h2.
    QCOMPARE(probe.protocol, QSsl::TlsV1_2);
    QCOMPARE(probe.alpn, QByteArray("x-amzn-mqtt-ca"));
    client.disconnectFromHost();
}

void TstKVMqttClient::eventsArriveInTheClientsThread()
{
    ScriptedMqttPeer peer;
    QVERIFY(peer.listen());
    QThread worker;
    worker.start();
    // Created without a parent so it can be moved to the worker thread.
    auto* client = new KVMqttClient;
    aim(*client, peer.port());
    client->moveToThread(&worker);
    // Written in the worker and read by the test thread: 0 not yet, 1 handled in the worker, -1
    // handled elsewhere.
    QAtomicInt connectedInWorker = 0;
    QAtomicInt sentInWorker = 0;
    // With the client as context these lambdas run in the worker, and publish is called there from
    // inside the connected handler.
    connect(client, &KVMqttClient::connected, client, [&] {
        connectedInWorker = QThread::currentThread() == &worker ? 1 : -1;
        client->publish(KVMqttTopicName(QStringLiteral("t")), "x", 1);
    });
    connect(client, &KVMqttClient::messageSent, client,
            [&] { sentInWorker = QThread::currentThread() == &worker ? 1 : -1; });
    // Queued to the worker, so connectToHost runs in the client's own thread.
    QMetaObject::invokeMethod(client, [client] { client->connectToHost(); });
    QTRY_COMPARE(int(connectedInWorker), 1);
    QTRY_COMPARE(int(sentInWorker), 1);
    // Blocks until the client is deleted in its own thread, before the worker stops and before the
    // locals the lambdas capture go away.
    QMetaObject::invokeMethod(client, [client] { delete client; }, Qt::BlockingQueuedConnection);
    worker.quit();
    worker.wait();
}

QTEST_GUILESS_MAIN(TstKVMqttClient)
#include "tst_kvmqttclient.moc"
