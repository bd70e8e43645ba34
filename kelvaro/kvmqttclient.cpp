#include "kvmqttclient.h"

#include "kvlogging.h"

#include <QHostAddress>
#include <QSslCertificate>
#include <QSslKey>

#include <mosquitto.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace {

void initLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] {
        mosquitto_lib_init();
        qRegisterMetaType<KVMqttTopicName>("KVMqttTopicName");
        qRegisterMetaType<KVMqtt::MessageStatus>("KVMqtt::MessageStatus");
        qRegisterMetaType<KVMqttMessageStatusProperties>("KVMqttMessageStatusProperties");
        qRegisterMetaType<KVMqttClient::ClientError>("KVMqttClient::ClientError");
        qRegisterMetaType<KVMqttClient::ClientState>("KVMqttClient::ClientState");
    });
}

// Time the network thread is given to send a DISCONNECT packet before it ends.
constexpr std::chrono::milliseconds kGracefulDisconnect { 1000 };
// Longest wait of the network thread for socket activity, so that a stop request is seen soon.
constexpr int kLoopTimeoutMs = 50;
// Pause between two writes of a graceful end while the socket takes no more.
constexpr std::chrono::milliseconds kDisconnectWriteRetry { 1 };

X509* certificateFromPem(const QByteArray& pem)
{
    BIO* bio = BIO_new_mem_buf(pem.constData(), pem.size());
    if (!bio)
        return nullptr;
    X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    return cert;
}

QString openSslErrors()
{
    QStringList texts;
    while (const unsigned long code = ERR_get_error()) {
        char buffer[256];
        ERR_error_string_n(code, buffer, sizeof buffer);
        texts << QString::fromLatin1(buffer);
    }
    return texts.join(QLatin1String("; "));
}

// An OpenSSL client context built only from what the configuration holds in memory. The broker is
// always verified: the chain against exactly the given CA certificates, the name against
// peerName (an IP address is matched against the certificate's address entries).
SSL_CTX* buildSslContext(const QSslConfiguration& conf, const QString& peerName, QString& errorText)
{
    SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
    if (!ctx) {
        errorText = openSslErrors();
        return nullptr;
    }
    auto fail = [&](const QString& what) {
        errorText = what + QLatin1String(": ") + openSslErrors();
        SSL_CTX_free(ctx);
        return nullptr;
    };

    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    if (conf.protocol() == QSsl::TlsV1_2)
        SSL_CTX_set_max_proto_version(ctx, TLS1_2_VERSION);

    X509_STORE* store = X509_STORE_new();
    if (!store)
        return fail(QStringLiteral("no certificate store"));
    const QList<QSslCertificate> cas = conf.caCertificates();
    for (const QSslCertificate& ca : cas) {
        if (X509* cert = certificateFromPem(ca.toPem())) {
            X509_STORE_add_cert(store, cert);
            X509_free(cert);
        }
    }
    SSL_CTX_set_cert_store(ctx, store); // the context owns the store now
    SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);

    X509_VERIFY_PARAM* param = SSL_CTX_get0_param(ctx);
    X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    const bool isAddress = !QHostAddress(peerName).isNull();
    const int nameSet = isAddress ? X509_VERIFY_PARAM_set1_ip_asc(param, peerName.toLatin1().constData())
                                  : X509_VERIFY_PARAM_set1_host(param, peerName.toUtf8().constData(), 0);
    if (peerName.isEmpty() || nameSet != 1)
        return fail(QStringLiteral("invalid peer name"));

    if (!conf.localCertificate().isNull()) {
        X509* cert = certificateFromPem(conf.localCertificate().toPem());
        const bool used = cert && SSL_CTX_use_certificate(ctx, cert) == 1;
        X509_free(cert);
        if (!used)
            return fail(QStringLiteral("local certificate not usable"));
        const QList<QSslCertificate> chain = conf.localCertificateChain();
        for (int i = 1; i < chain.size(); ++i) {
            if (X509* extra = certificateFromPem(chain.at(i).toPem())) {
                SSL_CTX_add1_chain_cert(ctx, extra);
                X509_free(extra);
            }
        }
    }
    if (!conf.privateKey().isNull()) {
        QByteArray pem = conf.privateKey().toPem();
        BIO* bio = BIO_new_mem_buf(pem.constData(), pem.size());
        EVP_PKEY* key = bio ? PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr) : nullptr;
        BIO_free(bio);
        pem.fill('\0'); // the key text does not outlive this call in our memory
        const bool used = key && SSL_CTX_use_PrivateKey(ctx, key) == 1;
        EVP_PKEY_free(key);
        if (!used || SSL_CTX_check_private_key(ctx) != 1)
            return fail(QStringLiteral("private key not usable"));
    }

    QByteArray alpn;
    const QList<QByteArray> protocols = conf.allowedNextProtocols();
    for (const QByteArray& protocol : protocols) {
        if (protocol.isEmpty() || protocol.size() > 255)
            continue;
        alpn.append(char(protocol.size()));
        alpn.append(protocol);
    }
    if (!alpn.isEmpty()
        && SSL_CTX_set_alpn_protos(ctx, reinterpret_cast<const unsigned char*>(alpn.constData()),
                                   unsigned(alpn.size()))
               != 0)
        return fail(QStringLiteral("ALPN not usable"));
    return ctx;
}

} // namespace

KVMqttSubscription::KVMqttSubscription(const QString& filter, quint8 qos, QObject* parent)
    : QObject(parent), m_filter(filter), m_qos(qos)
{
}

void KVMqttSubscription::setState(SubscriptionState state)
{
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged(state);
}

namespace {

// Ends network threads of sessions their clients let go of. Stopping libmosquitto's loop waits
// for its thread, which takes as long as the DISCONNECT packet (or a connect under way) needs;
// this happens here, never in the thread that owns the client.
class SessionCloser
{
public:
    static SessionCloser& instance()
    {
        static SessionCloser closer;
        return closer;
    }

    void add(std::function<void()> job)
    {
        std::lock_guard<std::mutex> guard(m_state->lock);
        m_state->jobs.push_back(std::move(job));
        if (!m_thread.joinable()) {
            std::shared_ptr<State> state = m_state;
            m_thread = std::thread([state] { run(*state); });
        }
        m_state->wake.notify_one();
    }

    ~SessionCloser()
    {
        std::unique_lock<std::mutex> guard(m_state->lock);
        m_state->stopping = true;
        m_state->wake.notify_one();
        // At exit a loop still stuck in a connect is not waited for beyond this; its thread
        // keeps the shared state alive.
        const bool done = m_state->idle.wait_for(guard, kExitWait,
                                                 [this] { return m_state->jobs.empty() && !m_state->busy; });
        guard.unlock();
        if (!m_thread.joinable())
            return;
        if (done)
            m_thread.join();
        else
            m_thread.detach();
    }

private:
    struct State
    {
        std::mutex lock;
        std::condition_variable wake;
        std::condition_variable idle;
        std::deque<std::function<void()>> jobs;
        bool busy = false;
        bool stopping = false;
    };

    SessionCloser() = default;

    static void run(State& state)
    {
        std::unique_lock<std::mutex> guard(state.lock);
        for (;;) {
            state.wake.wait(guard, [&state] { return state.stopping || !state.jobs.empty(); });
            if (state.jobs.empty()) {
                state.idle.notify_all();
                return;
            }
            std::function<void()> job = std::move(state.jobs.front());
            state.jobs.pop_front();
            state.busy = true;
            guard.unlock();
            job();
            guard.lock();
            state.busy = false;
            if (state.jobs.empty())
                state.idle.notify_all();
        }
    }

    static constexpr std::chrono::milliseconds kExitWait { 2000 };

    std::shared_ptr<State> m_state = std::make_shared<State>();
    std::thread m_thread;
};

} // namespace

// One connection attempt and its network thread. libmosquitto is used in its documented way for
// threads of the application's own (mosquitto_threaded_set): the thread connects with the
// blocking mosquitto_connect and then runs mosquitto_loop, while the client's thread publishes
// and subscribes. The thread posts what happens to the client's thread, tagged with the
// session's number, so events of an ended session are dropped there. Once the client lets go of
// the session nothing is posted any more, and the client may be destroyed while the network
// thread still finishes.
struct KVMqttClient::Session
{
    std::mutex ownerLock;
    KVMqttClient* owner = nullptr; // null once the client let go of the session
    quint64 id = 0;
    mosquitto* mosq = nullptr;
    SSL_CTX* ssl = nullptr;
    QByteArray host;
    int port = 0;
    int keepAlive = 60;
    std::thread thread;
    std::atomic<bool> quit { false };
    std::atomic<bool> graceful { false }; // a DISCONNECT packet goes out before the thread ends
    std::atomic<bool> lossPosted { false };

    ~Session()
    {
        if (mosq)
            mosquitto_destroy(mosq);
        if (ssl)
            SSL_CTX_free(ssl);
    }

    // Runs f(client) in the client's thread. Events still queued when the client is destroyed
    // die with it.
    template <typename F> void post(F f)
    {
        std::lock_guard<std::mutex> guard(ownerLock);
        if (!owner)
            return;
        KVMqttClient* client = owner;
        QMetaObject::invokeMethod(client, [client, f] { f(client); }, Qt::QueuedConnection);
    }

    // Called in the client's thread; from here on nothing reaches the client.
    void release()
    {
        std::lock_guard<std::mutex> guard(ownerLock);
        owner = nullptr;
    }

    void postLoss(int rc)
    {
        if (quit.load() || lossPosted.exchange(true))
            return;
        const quint64 session = id;
        post([session, rc](KVMqttClient* client) { client->onLost(session, rc); });
    }

    void run()
    {
        const int rc = mosquitto_connect(mosq, host.constData(), port, keepAlive);
        if (rc != MOSQ_ERR_SUCCESS) {
            postLoss(rc);
            return;
        }
        for (;;) {
            if (quit.load()) {
                if (graceful.load())
                    sendDisconnect();
                break;
            }
            const int loopRc = mosquitto_loop(mosq, kLoopTimeoutMs, 1);
            if (loopRc != MOSQ_ERR_SUCCESS) {
                postLoss(loopRc);
                break;
            }
        }
    }

    // Sends the DISCONNECT packet, after whatever was queued before it, by writes alone: once
    // mosquitto_disconnect has run, libmosquitto takes any packet it reads (an acknowledgement
    // or a message the broker sent meanwhile) as a protocol error and closes the socket without
    // sending anything. The first write is always tried, so a thread that got no processor for
    // longer than the limit still sends the packet; further writes, while the socket takes no
    // more, only until the limit.
    void sendDisconnect()
    {
        if (mosquitto_disconnect(mosq) != MOSQ_ERR_SUCCESS)
            return;
        const auto deadline = std::chrono::steady_clock::now() + kGracefulDisconnect;
        for (;;) {
            // Writing the DISCONNECT packet closes the socket.
            const int rc = mosquitto_loop_write(mosq, 1);
            if (rc != MOSQ_ERR_SUCCESS || mosquitto_socket(mosq) < 0
                || std::chrono::steady_clock::now() >= deadline)
                return;
            std::this_thread::sleep_for(kDisconnectWriteRetry);
        }
    }

    static void onConnect(mosquitto*, void* obj, int rc)
    {
        auto* s = static_cast<Session*>(obj);
        const quint64 session = s->id;
        s->post([session, rc](KVMqttClient* client) { client->onConnack(session, rc); });
    }

    static void onDisconnect(mosquitto*, void* obj, int rc)
    {
        static_cast<Session*>(obj)->postLoss(rc == MOSQ_ERR_SUCCESS ? MOSQ_ERR_CONN_LOST : rc);
    }

    static void onPublish(mosquitto*, void* obj, int mid)
    {
        auto* s = static_cast<Session*>(obj);
        const quint64 session = s->id;
        s->post([session, mid](KVMqttClient* client) { client->onPublished(session, mid); });
    }

    static void onSubscribe(mosquitto*, void* obj, int mid, int, const int*)
    {
        auto* s = static_cast<Session*>(obj);
        const quint64 session = s->id;
        s->post([session, mid](KVMqttClient* client) { client->onSubscribed(session, mid); });
    }

    static void onMessage(mosquitto*, void* obj, const mosquitto_message* message)
    {
        auto* s = static_cast<Session*>(obj);
        const quint64 session = s->id;
        const QString topic = QString::fromUtf8(message->topic);
        const QByteArray payload(static_cast<const char*>(message->payload), message->payloadlen);
        s->post([session, topic, payload](KVMqttClient* client) { client->onMessage(session, topic, payload); });
    }
};

KVMqttClient::KVMqttClient(QObject* parent) : QObject(parent)
{
    initLibrary();
}

KVMqttClient::~KVMqttClient()
{
    endSession(m_state == Connected);
}

void KVMqttClient::connectToHost()
{
    if (m_state != Disconnected) {
        qCWarning(lcKvCloud) << "MQTT connect ignored: a connection is already" << m_state;
        return;
    }
    m_error = NoError; // a fresh attempt starts without the last error, silently
    setState(Connecting);
    startSession(nullptr, QString());
}

void KVMqttClient::connectToHostEncrypted(const QSslConfiguration& conf, const QString& sslPeerName)
{
    if (m_state != Disconnected) {
        qCWarning(lcKvCloud) << "MQTT connect ignored: a connection is already" << m_state;
        return;
    }
    m_error = NoError;
    setState(Connecting);
    QString errorText;
    const QString peerName = sslPeerName.isEmpty() ? m_hostname : sslPeerName;
    SSL_CTX* ctx = buildSslContext(conf, peerName, errorText);
    if (!ctx) {
        qCWarning(lcKvCloud) << "MQTT TLS set-up failed:" << errorText;
        const quint64 session = ++m_sessionCounter;
        m_session.reset(new Session);
        m_session->owner = this;
        m_session->id = session;
        QMetaObject::invokeMethod(this, [this, session] { onLost(session, MOSQ_ERR_TLS); }, Qt::QueuedConnection);
        return;
    }
    startSession(ctx, peerName);
}

void KVMqttClient::startSession(void* sslContext, const QString& peerName)
{
    Q_UNUSED(peerName)
    m_session.reset(new Session);
    Session* s = m_session.get();
    s->owner = this;
    s->id = ++m_sessionCounter;
    s->ssl = static_cast<SSL_CTX*>(sslContext);
    s->host = m_hostname.toUtf8();
    s->port = m_port;
    s->keepAlive = m_keepAlive;

    const QByteArray id = m_clientId.toUtf8();
    s->mosq = mosquitto_new(id.isEmpty() ? nullptr : id.constData(), true, s);
    int rc = s->mosq ? MOSQ_ERR_SUCCESS : MOSQ_ERR_NOMEM;
    if (rc == MOSQ_ERR_SUCCESS) {
        mosquitto_int_option(s->mosq, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
        // The network thread is ours, not mosquitto_loop_start's: the library must lock.
        mosquitto_threaded_set(s->mosq, true);
        mosquitto_connect_callback_set(s->mosq, &Session::onConnect);
        mosquitto_disconnect_callback_set(s->mosq, &Session::onDisconnect);
        mosquitto_publish_callback_set(s->mosq, &Session::onPublish);
        mosquitto_subscribe_callback_set(s->mosq, &Session::onSubscribe);
        mosquitto_message_callback_set(s->mosq, &Session::onMessage);
        if (s->ssl) {
            mosquitto_int_option(s->mosq, MOSQ_OPT_SSL_CTX_WITH_DEFAULTS, 0);
            rc = mosquitto_void_option(s->mosq, MOSQ_OPT_SSL_CTX, s->ssl);
        }
    }
    if (rc != MOSQ_ERR_SUCCESS) {
        // Reported like a failure found later, so callers see Connecting first.
        qCDebug(lcKvCloud) << "MQTT connect to" << m_hostname << m_port << "failed:" << mosquitto_strerror(rc);
        const quint64 session = s->id;
        QMetaObject::invokeMethod(this, [this, session, rc] { onLost(session, rc); }, Qt::QueuedConnection);
        return;
    }
    // The name look-up, the connect and the TLS handshake run in the network thread.
    s->thread = std::thread([s] { s->run(); });
}

void KVMqttClient::endSession(bool graceful)
{
    std::unique_ptr<Session> s = std::move(m_session);
    if (!s)
        return;
    // From here on the network thread reports nothing. It sees the stop within one turn of its
    // loop, sends the DISCONNECT packet when the end is graceful, and ends; the closer waits for
    // it and frees the session, so this thread never waits for the network.
    s->release();
    if (s->thread.joinable()) {
        s->graceful = graceful;
        s->quit = true;
        Session* session = s.release();
        SessionCloser::instance().add([session] {
            session->thread.join();
            delete session;
        });
    }
    m_pendingSubscribes.clear();
    m_awaitingAck.clear();
    const QList<KVMqttSubscription*> subscriptions = m_subscriptions.values();
    m_subscriptions.clear();
    for (KVMqttSubscription* subscription : subscriptions) {
        subscription->setState(KVMqttSubscription::Unsubscribed);
        subscription->deleteLater();
    }
}

void KVMqttClient::disconnectFromHost()
{
    if (m_state == Disconnected)
        return;
    endSession(m_state == Connected);
    setState(Disconnected);
}

void KVMqttClient::setState(ClientState state)
{
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged(state);
    if (state == Connected)
        emit connected();
    else if (state == Disconnected)
        emit disconnected();
}

void KVMqttClient::setError(ClientError error)
{
    if (error == m_error)
        return;
    m_error = error;
    emit errorChanged(error);
}

void KVMqttClient::failConnection(ClientError error)
{
    endSession(false);
    setState(Disconnected);
    setError(error);
}

void KVMqttClient::onConnack(quint64 session, int code)
{
    if (!m_session || m_session->id != session || m_state != Connecting)
        return;
    if (code == 0) {
        setState(Connected);
        return;
    }
    failConnection(code >= InvalidProtocolVersion && code <= NotAuthorized ? ClientError(code) : UnknownError);
}

void KVMqttClient::onLost(quint64 session, int mosqError)
{
    if (!m_session || m_session->id != session)
        return;
    qCDebug(lcKvCloud) << "MQTT connection to" << m_hostname << m_port << "ended:" << mosquitto_strerror(mosqError);
    failConnection(mosqError == MOSQ_ERR_PROTOCOL || mosqError == MOSQ_ERR_MALFORMED_PACKET ? ProtocolViolation
                                                                                           : TransportInvalid);
}

void KVMqttClient::onPublished(quint64 session, int mid)
{
    if (!m_session || m_session->id != session || m_state != Connected || !m_awaitingAck.remove(mid))
        return;
    emit messageSent(mid);
    emit messageStatusChanged(mid, KVMqtt::MessageStatus::Acknowledged, KVMqttMessageStatusProperties());
}

void KVMqttClient::onSubscribed(quint64 session, int mid)
{
    if (!m_session || m_session->id != session)
        return;
    const QString filter = m_pendingSubscribes.take(mid);
    if (KVMqttSubscription* subscription = m_subscriptions.value(filter))
        subscription->setState(KVMqttSubscription::Subscribed);
}

void KVMqttClient::onMessage(quint64 session, const QString& topic, const QByteArray& payload)
{
    if (!m_session || m_session->id != session || m_state != Connected)
        return;
    emit messageReceived(payload, KVMqttTopicName(topic));
}

qint32 KVMqttClient::publish(const KVMqttTopicName& topic, const QByteArray& message, quint8 qos, bool retain)
{
    if (m_state != Connected || !m_session || qos > 2)
        return -1;
    const QByteArray name = topic.name().toUtf8();
    if (name.isEmpty() || name.contains('#') || name.contains('+'))
        return -1;
    int mid = 0;
    const int rc = mosquitto_publish(m_session->mosq, &mid, name.constData(), message.size(), message.constData(),
                                     qos, retain);
    if (rc != MOSQ_ERR_SUCCESS)
        return -1;
    // libmosquitto reports QoS 0 messages as published too; only acknowledged ones are signalled.
    if (qos == 0)
        return 0;
    m_awaitingAck.insert(mid);
    return mid;
}

KVMqttSubscription* KVMqttClient::subscribe(const QString& topicFilter, quint8 qos)
{
    if (m_state != Connected || !m_session || qos > 2 || topicFilter.isEmpty())
        return nullptr;
    if (KVMqttSubscription* existing = m_subscriptions.value(topicFilter))
        return existing;
    int mid = 0;
    if (mosquitto_subscribe(m_session->mosq, &mid, topicFilter.toUtf8().constData(), qos) != MOSQ_ERR_SUCCESS)
        return nullptr;
    auto* subscription = new KVMqttSubscription(topicFilter, qos, this);
    m_subscriptions.insert(topicFilter, subscription);
    m_pendingSubscribes.insert(mid, topicFilter);
    return subscription;
}

void KVMqttClient::unsubscribe(const QString& topicFilter)
{
    if (m_state == Connected && m_session)
        mosquitto_unsubscribe(m_session->mosq, nullptr, topicFilter.toUtf8().constData());
    if (KVMqttSubscription* subscription = m_subscriptions.take(topicFilter)) {
        subscription->setState(KVMqttSubscription::Unsubscribed);
        subscription->deleteLater();
    }
}
