/*
 * Drives the MQTT cloud connections against local peers. A scripted MQTT peer that can hold back
 * acknowledgements checks publish queueing and subscriptions, a real mosquitto broker checks the
 * local connection states, and an HTTPS certificate service plus a TLS broker checks the
 * certificate-request path. Each connection's state changes are captured by StateLog as ordered
 * pairs of state number and text, and most tests compare that list exactly. The certificates come
 * from a TestPki built once per run, and tests that need mosquitto are skipped when it is not
 * installed.
 */
#include "cloudlogdataitem.h"
#include "cloudpubdataitem.h"
#include "cloudsubdataitem.h"
#include "httpscertservice.h"
#include "kvcloudconnectionaws.h"
#include "kvcloudconnectionmsq.h"
#include "mosquittobroker.h"
#include "scriptedmqttpeer.h"
#include "testpki.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTcpServer>
#include <QUrlQuery>
#include <QtTest>

#include <memory>

namespace {
using State = QPair<int, QString>;

// The failure text expected whenever the socket under MQTT fails, whether the broker goes away,
// nothing listens, or TLS is refused.
const QString kTransportError = QStringLiteral(
    "Mqtt Error: 256, The underlying transport caused an error. For example, the connection might have been "
    "interrupted unexpectedly.");

// Records every sigConnectionStateChanged as (state as int, message), in order. Because the
// connection is the context object, the lambda runs on the connection's thread.
struct StateLog
{
    QList<State> states;
    explicit StateLog(KVCloudConnection* connection)
    {
        QObject::connect(connection, &KVCloudConnection::sigConnectionStateChanged, connection,
                         [this](KVCloudConnection::tCloudConnectionState s, const QString& m) {
                             states.append({ int(s), m });
                         });
    }
};

// Builds a record owned by the caller. Tests destroy it to show what the connection does with a
// freed queued item.
std::unique_ptr<CloudLogDataItem> logItem(quint64 index, const QByteArray& data = "abc", int type = 0)
{
    auto item = std::make_unique<CloudLogDataItem>();
    item->logType = type;
    item->uniqueId = QStringLiteral("T1M5P6C00000000");
    item->logIndex = index;
    item->logData = data;
    return item;
}

std::unique_ptr<CloudPubDataItem> pubItem(const QString& topic, const QByteArray& payload)
{
    auto item = std::make_unique<CloudPubDataItem>();
    item->topic = topic;
    item->payload = payload;
    return item;
}

// Listens on a port the system picks, then closes it when probe goes out of scope. The returned
// port is one that nothing listens on a moment later.
quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Counts the publishes the peer received on one exact topic.
int countTopic(const ScriptedMqttPeer& peer, const QString& topic)
{
    int n = 0;
    for (const ScriptedMqttPeer::Publish& p : peer.publishes)
        n += p.topic == topic ? 1 : 0;
    return n;
}
} // namespace

class TstKVCloudConnection : public QObject
{
    Q_OBJECT

private slots:
    // Message traffic
    void oneMessageOfEachKindInFlight();
    // Tests of publish queueing: one message of each kind in flight, start-up after an unrelated
    // ack, empty input, freed items, payload format, and the subscription table.
    void acknowledgementWithNothingInFlightStartsTopicFirst();
    void emptyLogListPublishesNothing();
    void destroyedItemAtHeadIsSkipped();
    void logDataPayloadIsByteExact_data();
    void logDataPayloadIsByteExact();
    void subscriptionStoresAtMostTwentyMessages();
    void subscriptionTableByFilterText();
    void localConnectionKeepsSubscriptionTable();

    // Local broker connection
    void localStatesAgainstMosquitto();
    // Tests of the local connection: the state sequences, refusals, reconnects, silent disconnects
    // and the rule that the broker must be on this machine.
    void localBrokerAbsent();
    void localRefusedConnection_data();
    void localRefusedConnection();
    void localConnectWhileConnectedReportsDisconnectFirst();
    void localDisconnectUnconnectedIsSilent();
    void localBrokerStaysOnThisMachine();
    void errorAndStatusTexts_data();
    void errorAndStatusTexts();
    void noErrorChangesNothing();

    // Cloud connection with certificate request
    void certificateRequestAsSent();
    // Tests of the cloud connection: the certificate request, the reply opening TLS, bad replies,
    // HTTP errors, an untrusted service, no network access and a second attempt.
    void certificateReplyOpensTls_data();
    void certificateReplyOpensTls();
    void invalidCertificateReply_data();
    void invalidCertificateReply();
    void httpErrorStatusReplyIsStillUsed();
    void untrustedCertificateServiceFails();
    void noNetworkAccessFails();
    void secondAttemptAbortsFirstRequest();

private:
    // A cloud connection pointed at a certificate service on loopback and, when a broker
    // certificate is named, at a TLS mosquitto broker using it.
    struct CloudRig
    {
        // Present only when the rig is given a broker certificate. Otherwise the connection points
        // at a closed port.
        std::unique_ptr<MosquittoBroker> broker;
        std::unique_ptr<HttpsCertService> service;
        // Declared before connection, so it is destroyed after the connection that uses it.
        QNetworkAccessManager manager;
        std::unique_ptr<KVCloudConnectionAWS> connection;
        // Declared after connection and destroyed before it, so its recording lambda never
        // outlives the list it appends to.
        std::unique_ptr<StateLog> log;
        // Why setUpRig failed, printed by the caller's QVERIFY2.
        QString error;
    };

    void connectLocal(KVCloudConnectionMSQ& connection, quint16 port);
    // Certificates for the service and the broker, made once.
    bool makePki();
    QByteArray certificateReply(const QByteArray& rootPem) const;
    bool setUpRig(CloudRig& rig, const QString& brokerCert, const QString& uniqueId);

    // Built by the first makePki call and kept for the rest of the run, so certificates are issued
    // once.
    std::unique_ptr<TestPki> m_pki;
};

// QVERIFY and QTRY_COMPARE return from this helper only. A failure is still recorded, but the
// calling test goes on to its next line.
void TstKVCloudConnection::connectLocal(KVCloudConnectionMSQ& connection, quint16 port)
{
    QVERIFY(connection.setLocalBroker(QStringLiteral("127.0.0.1"), port));
    connection.connectToHost();
    QTRY_COMPARE(connection.connectionState, KVCloudConnection::CloudConnected);
}

void TstKVCloudConnection::oneMessageOfEachKindInFlight()
{
    ScriptedMqttPeer peer;
    QVERIFY(peer.listen());
    // The peer keeps PUBACKs back until releaseAcks, so messages stay in flight.
    peer.withholdAcks = true;
    KVCloudConnectionMSQ connection(nullptr, QStringLiteral("T1M5P6C00000000"), nullptr);
    connectLocal(connection, peer.port());

    std::vector<std::unique_ptr<CloudLogDataItem>> logs;
    std::vector<std::unique_ptr<CloudPubDataItem>> topics;
    QList<CloudLogDataItem*> batch;
    for (int i = 0; i < 3; ++i) {
        logs.push_back(logItem(10 + i, QByteArray(1, char('a' + i))));
        batch << logs.back().get();
    }
    QStringList order;
    connect(&connection, &KVCloudConnection::sigLogDataDelivered, this,
            [&](CloudLogDataItem* item) { order << QStringLiteral("log %1").arg(item->logIndex); });
    connect(&connection, &KVCloudConnection::sigTopicDelivered, this,
            [&](CloudPubDataItem* item) { order << item->topic; });
    connection.publishLogData(batch);
    for (int i = 0; i < 2; ++i) {
        topics.push_back(pubItem(QStringLiteral("status/%1").arg(i), "x"));
        connection.publishTopic(topics.back().get());
    }

    // While acknowledgements are withheld, one message of each kind is out.
    QTRY_COMPARE(peer.publishes.size(), 2);
    QTest::qWait(150);
    QCOMPARE(peer.publishes.size(), 2);
    QCOMPARE(countTopic(peer, QStringLiteral("log_data")), 1);
    QVERIFY(logs[0]->sent && !logs[0]->delivered && !logs[1]->sent);
    QVERIFY(topics[0]->sent && !topics[1]->sent);

    // Each release lets at most one more of each kind out. With expected = 2 a release adds min(5,
    // 4) - 2 = 2 publishes, making 4. With expected = 4 it adds min(5, 6) - 4 = 1, only the last
    // record, making 5.
    int expected = 2;
    while (expected < 5) {
        peer.releaseAcks();
        const int out = qMin(5, expected + 2) - expected;
        QTRY_COMPARE(peer.publishes.size(), expected + out);
        expected += out;
        QTest::qWait(100);
        QCOMPARE(peer.publishes.size(), expected);
        QVERIFY(peer.heldAcks() <= 2);
    }
    peer.releaseAcks();
    QTRY_COMPARE(order.size(), 5);
    // filter keeps the order of delivery, so each kind must be delivered in the order it was
    // queued.
    QCOMPARE(order.filter(QStringLiteral("log")), (QStringList { "log 10", "log 11", "log 12" }));
    QCOMPARE(order.filter(QStringLiteral("status")), (QStringList { "status/0", "status/1" }));
    QStringList payloads;
    for (const ScriptedMqttPeer::Publish& p : qAsConst(peer.publishes)) {
        QCOMPARE(p.qos, quint8(1));
        if (p.topic == QLatin1String("log_data"))
            payloads << QString::fromLatin1(QJsonDocument::fromJson(p.payload).object().value("logDataHexed").toString().toLatin1());
    }
    // The records' bytes, as encoded in logDataHexed, appear in queue order.
    QCOMPARE(payloads, (QStringList { "YQ==", "Yg==", "Yw==" }));
    for (const auto& item : logs)
        QVERIFY(item->sent && item->delivered);
    // Both in-flight ids read -1 once everything is acknowledged.
    QCOMPARE(connection.inFlightLogId(), -1);
    QCOMPARE(connection.inFlightTopicId(), -1);
}

void TstKVCloudConnection::acknowledgementWithNothingInFlightStartsTopicFirst()
{
    ScriptedMqttPeer peer;
    QVERIFY(peer.listen());
    peer.withholdAcks = true;
    KVCloudConnectionMSQ connection(nullptr, QStringLiteral("dev"), nullptr);
    // Not connected: both publishes are refused and stay first in their queues, marked sent.
    auto log = logItem(1);
    auto topic = pubItem(QStringLiteral("t"), "p");
    QSignalSpy logSent(&connection, &KVCloudConnection::sigLogDataSent);
    connection.publishLogData({ log.get() });
    connection.publishTopic(topic.get());
    // Even when refused, each item is marked sent and the record's sent signal fires once. Neither
    // id is recorded as in flight.
    QVERIFY(log->sent && topic->sent);
    QCOMPARE(logSent.size(), 1);
    QCOMPARE(connection.inFlightLogId(), -1);
    QCOMPARE(connection.inFlightTopicId(), -1);

    // Connecting does not empty the queues of a client that was not connected. An acknowledgement
    // of an id of neither kind then starts the topic message only; the record follows at the
    // topic's acknowledgement.
    connectLocal(connection, peer.port());
    QCOMPARE(connection.logQueueSize(), 1);
    QCOMPARE(connection.topicQueueSize(), 1);
    // The id matches neither in-flight id, since both are -1, yet it starts the queued topic
    // message. The record waits.
    connection.slotMqttMessageSent(4321);
    QTRY_COMPARE(peer.publishes.size(), 1);
    QCOMPARE(peer.publishes.at(0).topic, QStringLiteral("t"));
    QTest::qWait(100);
    QCOMPARE(peer.publishes.size(), 1);
    peer.releaseAcks();
    QTRY_COMPARE(peer.publishes.size(), 2);
    QCOMPARE(peer.publishes.at(1).topic, QStringLiteral("log_data"));
    // The record's sent signal fires a second time when it is actually published.
    QCOMPARE(logSent.size(), 2);
    peer.releaseAcks();
    QTRY_VERIFY(log->delivered && topic->delivered);
}

void TstKVCloudConnection::emptyLogListPublishesNothing()
{
    ScriptedMqttPeer peer;
    QVERIFY(peer.listen());
    KVCloudConnectionMSQ connection(nullptr, QStringLiteral("dev"), nullptr);
    connectLocal(connection, peer.port());
    QSignalSpy sent(&connection, &KVCloudConnection::sigLogDataSent);
    // An empty list and a list holding only nullptr both send nothing and emit no sent signal.
    connection.publishLogData({});
    connection.publishLogData({ nullptr });
    QTest::qWait(100);
    QCOMPARE(sent.size(), 0);
    QCOMPARE(peer.publishes.size(), 0);
}

void TstKVCloudConnection::destroyedItemAtHeadIsSkipped()
{
    ScriptedMqttPeer peer;
    QVERIFY(peer.listen());
    peer.withholdAcks = true;
    KVCloudConnectionMSQ connection(nullptr, QStringLiteral("dev"), nullptr);
    connectLocal(connection, peer.port());
    auto a = logItem(1, "A");
    auto b = logItem(2, "B");
    auto c = logItem(3, "C");
    connection.publishLogData({ a.get(), b.get(), c.get() });
    QTRY_COMPARE(peer.publishes.size(), 1);
    // b is freed while queued behind the in-flight a. After a's acknowledgement the next publish
    // must carry c's payload.
    b.reset();
    QSignalSpy delivered(&connection, &KVCloudConnection::sigLogDataDelivered);
    peer.releaseAcks();
    QTRY_COMPARE(peer.publishes.size(), 2);
    QCOMPARE(peer.publishes.at(1).payload, KVCloudMqttConnection::createLogDataMessage(c.get()));
    peer.releaseAcks();
    QTRY_VERIFY(c->delivered);
    // Only a and c are reported delivered.
    QCOMPARE(delivered.size(), 2);
}

void TstKVCloudConnection::logDataPayloadIsByteExact_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<quint64>("index");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("uniqueId");
    QTest::addColumn<QByteArray>("expected");
    // The payload is indented JSON with keys in sorted order, as QJsonDocument writes it. logIndex
    // is a decimal string and logType a number.
    QTest::newRow("main record 42") << 2 << quint64(42) << QByteArray("\x01\x02\x03", 3) << "T1M5P6C00000000"
                                    << QByteArray("{\n    \"logDataHexed\": \"AQID\",\n    \"logIndex\": \"42\",\n"
                                                  "    \"logType\": 2,\n    \"uniqueId\": \"T1M5P6C00000000\"\n}\n");
    // 5000000000 does not fit in 32 bits and must come through exactly in the string. A quote in
    // uniqueId is escaped.
    QTest::newRow("64-bit index, padding, escapes")
        << 0 << quint64(5000000000ULL) << QByteArray("\xff\x00", 2) << "a\"b"
        << QByteArray("{\n    \"logDataHexed\": \"/wA=\",\n    \"logIndex\": \"5000000000\",\n"
                      "    \"logType\": 0,\n    \"uniqueId\": \"a\\\"b\"\n}\n");
    // Empty data gives an empty logDataHexed string.
    QTest::newRow("empty record") << 3 << quint64(0) << QByteArray() << "u"
                                  << QByteArray("{\n    \"logDataHexed\": \"\",\n    \"logIndex\": \"0\",\n"
                                                "    \"logType\": 3,\n    \"uniqueId\": \"u\"\n}\n");
}

void TstKVCloudConnection::logDataPayloadIsByteExact()
{
    QFETCH(int, type);
    QFETCH(quint64, index);
    QFETCH(QByteArray, data);
    QFETCH(QString, uniqueId);
    QFETCH(QByteArray, expected);
    CloudLogDataItem item;
    item.logType = type;
    item.logIndex = index;
    item.logData = data;
    item.uniqueId = uniqueId;
    QCOMPARE(KVCloudMqttConnection::createLogDataMessage(&item), expected);
}

void TstKVCloudConnection::subscriptionStoresAtMostTwentyMessages()
{
    ScriptedMqttPeer peer;
    QVERIFY(peer.listen());
    KVCloudConnectionMSQ connection(nullptr, QStringLiteral("dev"), nullptr);
    CloudSubDataItem early;
    early.topic = QStringLiteral("cmd/early");
    // A subscription made while unconnected is neither sent nor filed in the table.
    connection.subscribeTopic(&early); // refused while not connected: not filed
    QVERIFY(connection.subscribedTopics().isEmpty());

    connectLocal(connection, peer.port());
    CloudSubDataItem item;
    item.topic = QStringLiteral("cmd/dev");
    CloudSubDataItem wildcard;
    wildcard.topic = QStringLiteral("cmd/#");
    connection.subscribeTopic(&item);
    connection.subscribeTopic(&wildcard);
    QTRY_COMPARE(peer.subscribes, (QStringList { "cmd/dev", "cmd/#" }));
    QSignalSpy received(&connection, &KVCloudConnection::sigTopicReceived);
    QSignalSpy overflow(&connection, &KVCloudConnection::sigTopicReceivedOverflow);
    // Twenty-one messages on one topic: the item keeps the first 20 (starting with "0"), and the
    // 21st is reported as overflow instead of received.
    for (int i = 0; i < 21; ++i)
        peer.sendPublish(QStringLiteral("cmd/dev"), QByteArray::number(i));
    QTRY_COMPARE(received.size() + overflow.size(), 21);
    QCOMPARE(received.size(), 20);
    QCOMPARE(overflow.size(), 1);
    QCOMPARE(item.messages.size(), 20);
    QCOMPARE(item.messages.first(), QByteArray("0"));
    QVERIFY(item.overflow);
    QVERIFY(item.property("overflow").toBool());
    // The wildcard filter "cmd/#" gets nothing, because incoming topics are looked up by exact
    // filter text, not matched as MQTT wildcards.
    QVERIFY(wildcard.messages.isEmpty()); // names are looked up exactly as written

    // Freeing one slot lets the next message in and clears the overflow flag.
    item.messages.removeFirst();
    peer.sendPublish(QStringLiteral("cmd/dev"), "21");
    QTRY_COMPARE(received.size(), 21);
    QCOMPARE(item.messages.last(), QByteArray("21"));
    QVERIFY(!item.overflow);
}

void TstKVCloudConnection::subscriptionTableByFilterText()
{
    ScriptedMqttPeer peer;
    QVERIFY(peer.listen());
    KVCloudConnectionMSQ connection(nullptr, QStringLiteral("dev"), nullptr);
    connectLocal(connection, peer.port());
    CloudSubDataItem first;
    first.topic = QStringLiteral("cfg");
    CloudSubDataItem second;
    second.topic = QStringLiteral("cfg");
    connection.subscribeTopic(&first);
    // Both items share the filter text "cfg", so the second replaces the first in the table, and
    // only the second gets the message.
    connection.subscribeTopic(&second);
    peer.sendPublish(QStringLiteral("cfg"), "v");
    QTRY_COMPARE(second.messages.size(), 1);
    QCOMPARE(first.messages.size(), 0);
    // Unsubscribing through the first item still removes the "cfg" entry that the second had
    // taken, and the peer sees one unsubscribe.
    connection.unSubscribeTopic(&first);
    QVERIFY(connection.subscribedTopics().isEmpty());
    QTRY_COMPARE(peer.unsubscribes, QStringList { "cfg" });
}

void TstKVCloudConnection::localConnectionKeepsSubscriptionTable()
{
    ScriptedMqttPeer peer;
    QVERIFY(peer.listen());
    KVCloudConnectionMSQ connection(nullptr, QStringLiteral("dev"), nullptr);
    connectLocal(connection, peer.port());
    CloudSubDataItem item;
    item.topic = QStringLiteral("cfg/x");
    connection.subscribeTopic(&item);
    QTRY_COMPARE(peer.subscribes.size(), 1);
    // A local disconnect sends an unsubscribe for each filed topic but keeps the table. After
    // reconnecting, the next disconnect unsubscribes the same topic again.
    connection.disconnectFromHost();
    QTRY_COMPARE(peer.disconnects, 1);
    QCOMPARE(peer.unsubscribes, QStringList { "cfg/x" });
    QCOMPARE(connection.subscribedTopics(), QStringList { "cfg/x" });
    connection.connectToHost();
    QTRY_COMPARE(connection.connectionState, KVCloudConnection::CloudConnected);
    connection.disconnectFromHost();
    QTRY_COMPARE(peer.disconnects, 2);
    QCOMPARE(peer.unsubscribes, (QStringList { "cfg/x", "cfg/x" }));
}

void TstKVCloudConnection::localStatesAgainstMosquitto()
{
    if (MosquittoBroker::program().isEmpty())
        QSKIP("mosquitto is not installed");
    MosquittoBroker broker;
    QVERIFY2(broker.start(), qPrintable(broker.errorText()));
    KVCloudConnectionMSQ connection(nullptr, QStringLiteral("T1M5P6C00000000"), nullptr);
    StateLog log(&connection);
    QVERIFY(connection.setLocalBroker(QStringLiteral("127.0.0.1"), broker.port()));
    connection.connectToHost();
    // The connecting state is reported before connectToHost returns. Connected follows
    // asynchronously.
    QCOMPARE(log.states, (QList<State> { { 1, "Mqtt connecting." } }));
    QTRY_COMPARE(log.states.size(), 2);
    QCOMPARE(log.states.at(1), State(3, "Mqtt connected."));
    // The broker's log line for this client id shows the connect parameters the client used.
    QTRY_VERIFY(broker.log().contains(QStringLiteral("as T1M5P6C00000000 (p2, c1, k10000)")));

    // Losing the broker is reported as disconnected, then failed with the transport error, which
    // leaves the state at CloudFailed.
    broker.stop();
    QTRY_COMPARE(log.states.size(), 4);
    QCOMPARE(log.states.at(2), State(5, "Mqtt disconnected."));
    QCOMPARE(log.states.at(3), State(2, kTransportError));
    QCOMPARE(connection.connectionState, KVCloudConnection::CloudFailed);
}

void TstKVCloudConnection::localBrokerAbsent()
{
    KVCloudConnectionMSQ connection(nullptr, QStringLiteral("dev"), nullptr);
    StateLog log(&connection);
    QVERIFY(connection.setLocalBroker(QStringLiteral("127.0.0.1"), closedPort()));
    connection.connectToHost();
    // With nothing listening, the sequence is connecting, disconnected, then failed with the
    // transport error.
    QTRY_COMPARE(log.states.size(), 3);
    QCOMPARE(log.states,
             (QList<State> { { 1, "Mqtt connecting." }, { 5, "Mqtt disconnected." }, { 2, kTransportError } }));
}

void TstKVCloudConnection::localRefusedConnection_data()
{
    QTest::addColumn<int>("code");
    for (int code = 1; code <= 5; ++code)
        QTest::addRow("code %d", code) << code;
}

void TstKVCloudConnection::localRefusedConnection()
{
    QFETCH(int, code);
    ScriptedMqttPeer peer;
    QVERIFY(peer.listen());
    // The peer refuses CONNECT with this return code. The code reaches the state text as the
    // ClientError with the same number, prefixed with "Mqtt ".
    peer.connackCode = code;
    KVCloudConnectionMSQ connection(nullptr, QStringLiteral("dev"), nullptr);
    StateLog log(&connection);
    QVERIFY(connection.setLocalBroker(QStringLiteral("127.0.0.1"), peer.port()));
    connection.connectToHost();
    QTRY_COMPARE(log.states.size(), 3);
    const QString text = KVCloudMqttConnection::getErrorMessage(KVMqttClient::ClientError(code));
    QVERIFY(text.startsWith(QStringLiteral("Error: %1, ").arg(code)));
    QCOMPARE(log.states, (QList<State> { { 1, "Mqtt connecting." }, { 5, "Mqtt disconnected." }, { 2, "Mqtt " + text } }));
}

void TstKVCloudConnection::localConnectWhileConnectedReportsDisconnectFirst()
{
    ScriptedMqttPeer peer;
    QVERIFY(peer.listen());
    peer.withholdAcks = true;
    KVCloudConnectionMSQ connection(nullptr, QStringLiteral("dev"), nullptr);
    connectLocal(connection, peer.port());
    auto item = logItem(1);
    connection.publishLogData({ item.get() });
    QTRY_COMPARE(connection.logQueueSize(), 1);
    StateLog log(&connection);
    // Connecting while connected reports disconnected and then connecting before it returns. It
    // drops the queued record and clears the in-flight id, and the peer then sees a second
    // CONNECT.
    connection.connectToHost();
    QCOMPARE(log.states, (QList<State> { { 5, "Mqtt disconnected." }, { 1, "Mqtt connecting." } }));
    QCOMPARE(connection.logQueueSize(), 0);
    QCOMPARE(connection.inFlightLogId(), -1);
    QTRY_COMPARE(connection.connectionState, KVCloudConnection::CloudConnected);
    QCOMPARE(peer.connects(), 2);
}

void TstKVCloudConnection::localDisconnectUnconnectedIsSilent()
{
    KVCloudConnectionMSQ connection(nullptr, QStringLiteral("dev"), nullptr);
    KVCloudConnectionAWS cloud(nullptr, QStringLiteral("dev"), nullptr);
    for (KVCloudConnection* c : { static_cast<KVCloudConnection*>(&connection), static_cast<KVCloudConnection*>(&cloud) }) {
        QSignalSpy spy(c, &KVCloudConnection::sigConnectionStateChanged);
        // From the failed state, a disconnect only sets CloudDisconnected and emits no state
        // change, for both kinds of connection.
        c->connectionState = KVCloudConnection::CloudFailed;
        c->disconnectFromHost();
        QCOMPARE(c->connectionState, KVCloudConnection::CloudDisconnected);
        QCOMPARE(spy.size(), 0);
    }
}

void TstKVCloudConnection::localBrokerStaysOnThisMachine()
{
    KVCloudConnectionMSQ connection(nullptr, QStringLiteral("dev"), nullptr);
    // The default local broker is localhost on port 1883.
    QCOMPARE(connection.host(), QStringLiteral("localhost"));
    QCOMPARE(connection.port(), quint16(1883));
    // A non-loopback address or a host name is refused and leaves the broker unchanged. Loopback
    // in IPv4 or IPv6 is accepted along with its port.
    QVERIFY(!connection.setLocalBroker(QStringLiteral("192.0.2.1"), 1883));
    QVERIFY(!connection.setLocalBroker(QStringLiteral("example.com"), 1883));
    QCOMPARE(connection.host(), QStringLiteral("localhost"));
    QVERIFY(connection.setLocalBroker(QStringLiteral("::1"), 1884));
    QVERIFY(connection.setLocalBroker(QStringLiteral("127.0.0.1"), 1885));
    QCOMPARE(connection.port(), quint16(1885));
}

void TstKVCloudConnection::errorAndStatusTexts_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("text");
    // No error gives an empty text. Code 6 is outside the known set and uses a different format
    // ("Error: 6 - ...").
    QTest::newRow("0") << 0 << QString();
    QTest::newRow("1") << 1 << "Error: 1, The broker does not accept a connection using the specified protocol version.";
    QTest::newRow("2") << 2 << "Error: 2, The client ID is malformed. This might be related to its length.";
    QTest::newRow("3") << 3
                       << "Error: 3, The network connection has been established, but the service is unavailable on "
                          "the broker side.";
    QTest::newRow("4") << 4 << "Error: 4, The data in the username or password is malformed.";
    QTest::newRow("5") << 5 << "Error: 5, The client is not authorized to connect.";
    QTest::newRow("6") << 6 << "Error: 6 - Unknown error.";
    QTest::newRow("257") << 257 << "Error: 257, The client encountered a protocol violation, and therefore closed the connection.";
    QTest::newRow("258") << 258 << "Error: 258, An unknown error occurred.";
    QTest::newRow("259") << 259
                         << "Error: 259, The error is related to MQTT protocol level 5. A reason code might provide "
                            "more details.";
}

void TstKVCloudConnection::errorAndStatusTexts()
{
    QFETCH(int, error);
    QFETCH(QString, text);
    QCOMPARE(KVCloudMqttConnection::getErrorMessage(KVMqttClient::ClientError(error)), text);
    // Each non-zero error reaching the slot also produces exactly one failed state with the text
    // prefixed by "Mqtt ".
    if (error != 0) {
        KVCloudConnectionMSQ connection(nullptr, QStringLiteral("dev"), nullptr);
        StateLog log(&connection);
        connection.slotMqttErrorChanged(KVMqttClient::ClientError(error));
        QCOMPARE(log.states, (QList<State> { { 2, "Mqtt " + text } }));
    }
    // An unknown message status is reported by its number with a fixed text.
    QCOMPARE(KVCloudMqttConnection::getStatusMessage(KVMqtt::MessageStatus(9)),
             QStringLiteral("9: Unknown message status."));
    QCOMPARE(KVCloudMqttConnection::getStatusMessage(KVMqtt::MessageStatus::Acknowledged),
             QStringLiteral("2: A message has been acknowledged. This applies to QoS 1 and states that the message "
                            "handling has been finished from the client side."));
}

void TstKVCloudConnection::noErrorChangesNothing()
{
    KVCloudConnectionAWS connection(nullptr, QStringLiteral("dev"), nullptr);
    QSignalSpy spy(&connection, &KVCloudConnection::sigConnectionStateChanged);
    connection.connectionState = KVCloudConnection::CloudConnected;
    // NoError reaching the slot neither emits a state change nor leaves the connected state.
    connection.slotMqttErrorChanged(KVMqttClient::NoError);
    QCOMPARE(spy.size(), 0);
    QCOMPARE(connection.connectionState, KVCloudConnection::CloudConnected);
}

bool TstKVCloudConnection::makePki()
{
    // Later calls reuse the existing PKI and report only its validity.
    if (m_pki)
        return m_pki->isValid();
    m_pki = std::make_unique<TestPki>();
    return m_pki->isValid()
        && m_pki->issue(QStringLiteral("service"), { QStringLiteral("IP:127.0.0.1") })
        && m_pki->issue(QStringLiteral("broker"), { QStringLiteral("IP:127.0.0.1"), QStringLiteral("DNS:localhost") })
        && m_pki->issue(QStringLiteral("elsewhere"), { QStringLiteral("DNS:elsewhere.example") })
        && m_pki->issue(QStringLiteral("client"), {}, true);
}

// Builds the JSON body the certificate service returns. The root given here decides whether the
// connection will trust the broker. publicKey holds only placeholder text.
QByteArray TstKVCloudConnection::certificateReply(const QByteArray& rootPem) const
{
    QJsonObject object;
    object.insert(QStringLiteral("amazonRootCert"), QString::fromLatin1(rootPem));
    object.insert(QStringLiteral("certificate"), QString::fromLatin1(m_pki->certPem(QStringLiteral("client"))));
    object.insert(QStringLiteral("privateKey"), QString::fromLatin1(m_pki->keyPem(QStringLiteral("client"))));
    object.insert(QStringLiteral("publicKey"), QStringLiteral("unused"));
    return QJsonDocument(object).toJson();
}

bool TstKVCloudConnection::setUpRig(CloudRig& rig, const QString& brokerCert, const QString& uniqueId)
{
    if (!makePki()) {
        rig.error = m_pki->errorText();
        return false;
    }
    // Without a broker certificate, the connection is pointed at a port nothing listens on.
    quint16 brokerPort = closedPort();
    if (!brokerCert.isEmpty()) {
        rig.broker = std::make_unique<MosquittoBroker>();
        rig.broker->useTls(m_pki->caFile(), m_pki->certFile(brokerCert), m_pki->keyFile(brokerCert));
        if (!rig.broker->start()) {
            rig.error = rig.broker->errorText();
            return false;
        }
        brokerPort = rig.broker->port();
    }
    rig.service = std::make_unique<HttpsCertService>(
        QSslCertificate::fromData(m_pki->certPem(QStringLiteral("service")), QSsl::Pem).value(0),
        QSslKey(m_pki->keyPem(QStringLiteral("service")), QSsl::Ec, QSsl::Pem, QSsl::PrivateKey));
    if (!rig.service->listen()) {
        rig.error = QStringLiteral("certificate service does not listen");
        return false;
    }
    rig.service->replyBody = certificateReply(m_pki->caPem());
    rig.connection = std::make_unique<KVCloudConnectionAWS>(&rig.manager, uniqueId, nullptr);
    rig.connection->setCertificateService(QStringLiteral("127.0.0.1"), rig.service->serverPort());
    rig.connection->setCertificateServiceCaCertificates(QSslCertificate::fromData(m_pki->caPem(), QSsl::Pem));
    rig.connection->setBroker(QStringLiteral("127.0.0.1"), brokerPort);
    // Attached last, so the log starts with the states from connectToHost.
    rig.log = std::make_unique<StateLog>(rig.connection.get());
    return true;
}

void TstKVCloudConnection::certificateRequestAsSent()
{
    // The serial holds spaces and URL-reserved characters, to check that it is percent-encoded in
    // the query and decodes back unchanged.
    const QString serial = QStringLiteral("T1M a&b=c+d#e/f?g%h'");
    CloudRig rig;
    QVERIFY2(setUpRig(rig, QString(), serial), qPrintable(rig.error));
    // An empty object is an invalid reply, so the attempt ends in failure once the request is
    // captured.
    rig.service->replyBody = "{}";
    rig.connection->connectToHost();
    QCOMPARE(rig.log->states, (QList<State> { { 1, "Auth: Retrieving certificates." } }));
    QTRY_COMPARE(rig.service->requests.size(), 1);
    const HttpsCertService::Request request = rig.service->requests.first();
    QCOMPARE(request.method, QByteArray("POST"));
    QVERIFY(request.target.startsWith("/cert?serial="));
    // Exactly one query item, whose decoded value must equal the serial.
    const QUrlQuery query(QUrl::fromEncoded(request.target).query(QUrl::FullyEncoded));
    QCOMPARE(query.queryItems(QUrl::FullyDecoded).size(), 1);
    QCOMPARE(query.queryItemValue(QStringLiteral("serial"), QUrl::FullyDecoded), serial);
    QCOMPARE(request.headers.value("host"), QByteArray("127.0.0.1"));
    QCOMPARE(request.headers.value("accept"), QByteArray("application/json"));
    QCOMPARE(request.headers.value("content-type"), QByteArray("application/x-www-form-urlencoded"));
    // The request carries no body: the serial travels only in the query.
    QCOMPARE(request.headers.value("content-length"), QByteArray("0"));
    QVERIFY(request.body.isEmpty());
    QTRY_COMPARE(rig.log->states.size(), 2);
    QCOMPARE(rig.log->states.at(1), State(2, "Auth: Unable to retrieve certificates."));
}

void TstKVCloudConnection::certificateReplyOpensTls_data()
{
    QTest::addColumn<QString>("brokerCert");
    QTest::addColumn<bool>("rightRoot");
    QTest::addColumn<bool>("connects");
    QTest::newRow("right root and name") << "broker" << true << true;
    QTest::newRow("wrong root") << "broker" << false << false;
    QTest::newRow("wrong host name") << "elsewhere" << true << false;
}

void TstKVCloudConnection::certificateReplyOpensTls()
{
    QFETCH(QString, brokerCert);
    QFETCH(bool, rightRoot);
    QFETCH(bool, connects);
    if (MosquittoBroker::program().isEmpty())
        QSKIP("mosquitto is not installed");
    CloudRig rig;
    QVERIFY2(setUpRig(rig, brokerCert, QStringLiteral("T1M5P6C00000000")), qPrintable(rig.error));
    // The reply names a different root, so the broker's certificate fails verification.
    if (!rightRoot)
        rig.service->replyBody = certificateReply(m_pki->otherCaPem());
    rig.connection->connectToHost();
    const QList<State>& states = rig.log->states;
    if (connects) {
        QTRY_COMPARE(states.size(), 3);
        QCOMPARE(states, (QList<State> { { 1, "Auth: Retrieving certificates." },
                                         { 1, "Auth: Certificates retrieved." },
                                         { 3, "Connected to Marvo cloud." } }));
        // The broker logged the client id over the TLS connection.
        QVERIFY(rig.broker->log().contains(QStringLiteral("as T1M5P6C00000000 (p2, c1, k10000)")));

        // Records go out and are acknowledged by the broker.
        auto item = logItem(7);
        rig.connection->publishLogData({ item.get() });
        QTRY_VERIFY(item->delivered);

        // Disconnecting from the cloud reports the disconnected state before it returns.
        rig.connection->disconnectFromHost();
        QCOMPARE(states.last(), State(5, "Disconnected from Marvo cloud."));
        QCOMPARE(rig.connection->connectionState, KVCloudConnection::CloudDisconnected);
    } else {
        QTRY_COMPARE(states.size(), 4);
        QCOMPARE(states, (QList<State> { { 1, "Auth: Retrieving certificates." },
                                         { 1, "Auth: Certificates retrieved." },
                                         { 5, "Disconnected from Marvo cloud." },
                                         { 2, kTransportError } }));
        // After the TLS failure the broker must never log a new client, so the refusal came before
        // any MQTT connect.
        QTest::qWait(200);
        QVERIFY2(!rig.broker->log().contains(QStringLiteral("New client connected")), qPrintable(rig.broker->log()));
    }
}

void TstKVCloudConnection::invalidCertificateReply_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("empty object") << QByteArray("{}");
    QTest::newRow("no publicKey") << QByteArray("{\"amazonRootCert\":\"\",\"certificate\":\"\",\"privateKey\":\"\"}");
    QTest::newRow("array") << QByteArray("[1,2]");
    QTest::newRow("not JSON") << QByteArray("<html>");
    // Placeholder text where PEM is expected is rejected like a malformed reply.
    QTest::newRow("no certificate in the text")
        << QByteArray("{\"amazonRootCert\":\"\",\"certificate\":\"x\",\"privateKey\":\"y\",\"publicKey\":\"z\"}");
}

void TstKVCloudConnection::invalidCertificateReply()
{
    QFETCH(QByteArray, body);
    CloudRig rig;
    QVERIFY2(setUpRig(rig, QString(), QStringLiteral("dev")), qPrintable(rig.error));
    rig.service->replyBody = body;
    rig.connection->connectToHost();
    // Every invalid body ends in exactly two states, and the MQTT client is never started.
    QTRY_COMPARE(rig.log->states.size(), 2);
    QCOMPARE(rig.log->states.at(1), State(2, "Auth: Unable to retrieve certificates."));
    QTest::qWait(100);
    QCOMPARE(rig.log->states.size(), 2);
    QCOMPARE(rig.connection->mqttClient()->state(), KVMqttClient::Disconnected);
}

void TstKVCloudConnection::httpErrorStatusReplyIsStillUsed()
{
    if (MosquittoBroker::program().isEmpty())
        QSKIP("mosquitto is not installed");
    CloudRig rig;
    QVERIFY2(setUpRig(rig, QStringLiteral("broker"), QStringLiteral("dev")), qPrintable(rig.error));
    // The service answers with status 500. An "Auth: " failure is reported first, but the body is
    // still parsed and the connection still completes.
    rig.service->status = 500;
    rig.connection->connectToHost();
    const QList<State>& states = rig.log->states;
    QTRY_COMPARE(states.size(), 4);
    QCOMPARE(states.at(1).first, 2);
    QVERIFY(states.at(1).second.startsWith(QLatin1String("Auth: ")));
    QCOMPARE(states.at(2), State(1, "Auth: Certificates retrieved."));
    QCOMPARE(states.at(3), State(3, "Connected to Marvo cloud."));
}

void TstKVCloudConnection::untrustedCertificateServiceFails()
{
    CloudRig rig;
    QVERIFY2(setUpRig(rig, QString(), QStringLiteral("dev")), qPrintable(rig.error));
    // The connection now trusts a different CA than the one that signed the service's certificate.
    rig.connection->setCertificateServiceCaCertificates(QSslCertificate::fromData(m_pki->otherCaPem(), QSsl::Pem));
    rig.connection->connectToHost();
    const QList<State>& states = rig.log->states;
    QTRY_COMPARE(states.size(), 4);
    QCOMPARE(states.at(1).first, 2);
    // Three failures follow: an SSL error, another "Auth: " error, then the generic failure. No
    // request reaches the service's handler, and MQTT stays disconnected.
    QVERIFY2(states.at(1).second.startsWith(QLatin1String("Auth: SSL ")), qPrintable(states.at(1).second));
    QCOMPARE(states.at(2).first, 2);
    QVERIFY(states.at(2).second.startsWith(QLatin1String("Auth: ")));
    QCOMPARE(states.at(3), State(2, "Auth: Unable to retrieve certificates."));
    QVERIFY(rig.service->requests.isEmpty());
    QCOMPARE(rig.connection->mqttClient()->state(), KVMqttClient::Disconnected);
}

void TstKVCloudConnection::noNetworkAccessFails()
{
    KVCloudConnectionAWS connection(nullptr, QStringLiteral("dev"), nullptr);
    StateLog log(&connection);
    // With no network access manager, both states are reported before connectToHost returns.
    connection.connectToHost();
    QCOMPARE(log.states, (QList<State> { { 1, "Auth: Retrieving certificates." },
                                         { 2, "Auth: Unable to retrieve certificates." } }));
}

void TstKVCloudConnection::secondAttemptAbortsFirstRequest()
{
    if (MosquittoBroker::program().isEmpty())
        QSKIP("mosquitto is not installed");
    CloudRig rig;
    QVERIFY2(setUpRig(rig, QStringLiteral("broker"), QStringLiteral("dev")), qPrintable(rig.error));
    // The service holds its replies, so the first request is still open when the second attempt
    // starts.
    rig.service->holdReplies = true;
    rig.connection->connectToHost();
    QTRY_COMPARE(rig.service->requests.size(), 1);
    rig.connection->connectToHost();
    QTRY_COMPARE(rig.service->requests.size(), 2);
    // Only one "Certificates retrieved" follows, so just one reply is used. The 200 ms wait shows
    // that nothing more arrives afterwards.
    rig.service->answerHeld();
    QTRY_COMPARE(rig.log->states.size(), 4);
    QCOMPARE(rig.log->states, (QList<State> { { 1, "Auth: Retrieving certificates." },
                                              { 1, "Auth: Retrieving certificates." },
                                              { 1, "Auth: Certificates retrieved." },
                                              { 3, "Connected to Marvo cloud." } }));
    QTest::qWait(200);
    QCOMPARE(rig.log->states.size(), 4);
}

QTEST_GUILESS_MAIN(TstKVCloudConnection)
#include "tst_kvcloudconnection.moc"
