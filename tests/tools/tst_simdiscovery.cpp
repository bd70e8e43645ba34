// The simulator's UDP discovery responder: the reply's layout, what it answers and what it
// ignores, spoiled replies for tests, and the program's --discovery option.

#include "simdiscoveryresponder.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QNetworkDatagram>
#include <QProcess>
#include <QRegularExpression>
#include <QUdpSocket>
#include <QtTest>

namespace {

using Device = SimDiscoveryResponder::Device;

// Tests the simulator's discovery responder in two ways. The static checks cover the byte layout
// that reply(), request() and nameField() build. The live checks have a loopback client socket
// send datagrams to a responder bound to an ephemeral port. init() creates both sockets before
// each test and cleanup() deletes them, so every test starts with a fresh responder and client.
// exchange() keeps the event loop turning because responder and client share this thread. The last
// test starts the simulator program itself, reads the ports it prints, and then queries it.
Device device(const QString& name, const char* ip, quint16 port, quint16 type)
{
    Device d;
    d.name = name;
    d.address = QHostAddress(QString::fromLatin1(ip));
    d.port = port;
    d.moduleType = type;
    return d;
}

// Folds every byte together with exclusive-or. A well-formed reply folds to zero because its last
// byte is the check byte over the first 33.
quint8 xorOf(const QByteArray& bytes)
{
    quint8 x = 0;
    for (const char c : bytes)
        x ^= quint8(c);
    return x;
}

} // namespace

// QtTest runs the slots in declaration order, each between init() and cleanup(). m_responder and
// m_client are owned raw pointers that are recreated for every slot.
class TstSimDiscovery : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void replyLayout();
    void nameField_data();
    void nameField();
    void answersRequestOnLoopback();
    void ignoresOtherDatagrams_data();
    void ignoresOtherDatagrams();
    void spoiledReplies();
    void loopbackOnly();
    void programOption();

private:
    // Sends the datagram from the client socket and collects what comes back until `count`
    // datagrams are in (bounded in time).
    QList<QByteArray> exchange(const QByteArray& datagram, int count);

    SimDiscoveryResponder* m_responder = nullptr;
    QUdpSocket* m_client = nullptr;
};

void TstSimDiscovery::init()
{
    m_responder = new SimDiscoveryResponder;
    QVERIFY2(m_responder->bind(0), qPrintable(m_responder->errorString()));
    QVERIFY(m_responder->port() != 0);
    // Port 0 lets the system pick a free port, and this check makes sure the test never occupies
    // the fixed DiscoveryPort.
    QVERIFY(m_responder->port() != SimDiscoveryResponder::DiscoveryPort);
    // Binding before the first write fixes localPort(), which answersRequestOnLoopback compares
    // with the sender port the responder reports.
    m_client = new QUdpSocket;
    QVERIFY(m_client->bind(QHostAddress(QHostAddress::LocalHost), 0));
}

void TstSimDiscovery::cleanup()
{
    delete m_client;
    m_client = nullptr;
    delete m_responder;
    m_responder = nullptr;
}

// Returns whatever arrived within 3000 ms, which may be fewer than count datagrams. Callers
// compare the size, so a missing reply fails there instead of hanging. Extra datagrams that arrive
// in the same poll are kept too.
QList<QByteArray> TstSimDiscovery::exchange(const QByteArray& datagram, int count)
{
    QList<QByteArray> got;
    m_client->writeDatagram(datagram, QHostAddress::LocalHost, m_responder->port());
    QElapsedTimer t;
    t.start();
    // The responder lives in this thread: keep the event loop turning while waiting.
    while (got.size() < count && t.elapsed() < 3000) {
        // qWait processes events, which lets the responder's socket read the request and send its
        // replies.
        QTest::qWait(5);
        while (m_client->hasPendingDatagrams())
            got.append(m_client->receiveDatagram().data());
    }
    return got;
}

void TstSimDiscovery::replyLayout()
{
    const Device d = device(QStringLiteral("Ulvane-1"), "192.168.1.50", 10001, 0x8C);
    const QByteArray reply = SimDiscoveryResponder::reply(d);
    const QByteArray expectedHead = QByteArray::fromHex("B927E0C1" "C0A80132" "1127" "8C00")
        + QByteArray("Ulvane-1") + QByteArray(13, '\0');
    // ReplySize is the 33-byte head plus the check byte, 34, which is the size spoiledReplies
    // expects when the length is not spoiled.
    QCOMPARE(reply.size(), SimDiscoveryResponder::ReplySize);
    QCOMPARE(reply.left(33).toHex(' '), expectedHead.toHex(' '));
    QCOMPARE(quint8(reply.at(33)), xorOf(expectedHead));
    // The check byte makes the exclusive-or over the whole reply zero.
    QCOMPARE(xorOf(reply), quint8(0));
    // A request is the four-byte tag alone, the same bytes every reply starts with.
    QCOMPARE(SimDiscoveryResponder::request(), QByteArray::fromHex("B927E0C1"));
}

void TstSimDiscovery::nameField_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("field");

    // The name field is always 21 bytes of UTF-8. It is zero-padded when the name is shorter, cut
    // when longer, and has no terminator once full.
    const QByteArray zeros(21, '\0');
    QTest::newRow("empty") << QString() << zeros;
    QTest::newRow("short") << QStringLiteral("Ab") << QByteArray("Ab") + QByteArray(19, '\0');
    QTest::newRow("exactly 21, no terminator")
        << QStringLiteral("ABCDEFGHIJKLMNOPQRSTU") << QByteArray("ABCDEFGHIJKLMNOPQRSTU");
    QTest::newRow("longer is cut") << QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ")
                                   << QByteArray("ABCDEFGHIJKLMNOPQRSTU");
    // 20 ASCII bytes and a two-byte character: the character does not fit and is left out.
    QTest::newRow("cut before a split character")
        << QStringLiteral("ABCDEFGHIJKLMNOPQRST") + QChar(0x00E9)
        << QByteArray("ABCDEFGHIJKLMNOPQRST") + QByteArray(1, '\0');
    // Kr, the two UTF-8 bytes C3 B6 for the ö, then n: five bytes, which 16 zeros pad out to 21.
    QTest::newRow("utf-8") << QStringLiteral("Kr") + QChar(0x00F6) + QStringLiteral("n")
                           << QByteArray("Kr\xC3\xB6n") + QByteArray(16, '\0');
}

void TstSimDiscovery::nameField()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, field);
    QCOMPARE(SimDiscoveryResponder::nameField(name), field);
    // Offset 12 is where the name field starts, after tag (4), address (4), port (2) and module
    // type (2).
    QCOMPARE(SimDiscoveryResponder::reply(device(name, "10.0.0.1", 1, 1)).mid(12, 21), field);
}

void TstSimDiscovery::answersRequestOnLoopback()
{
    const Device first = device(QStringLiteral("Alpha"), "127.0.0.1", 40001, 0x95);
    // This address is not the responder's own, so the reply carries the configured address rather
    // than the socket's.
    const Device second = device(QStringLiteral("Beta"), "10.1.2.3", 10001, 0x34);
    m_responder->setDevices({first, second});
    QSignalSpy answered(m_responder, &SimDiscoveryResponder::requestAnswered);

    const QList<QByteArray> got = exchange(SimDiscoveryResponder::request(), 2);
    QCOMPARE(got.size(), 2);
    // Replies arrive one datagram per device, in the order the devices were set.
    QCOMPARE(got.at(0), SimDiscoveryResponder::reply(first));
    QCOMPARE(got.at(1), SimDiscoveryResponder::reply(second));
    // The count rises once per request, not once per reply sent.
    QCOMPARE(m_responder->requestCount(), 1);
    QCOMPARE(answered.count(), 1);
    // Argument 1 of requestAnswered carries the sender's port, here the client's bound port.
    QCOMPARE(answered.first().at(1).toUInt(), uint(m_client->localPort()));

    // Every request is answered again.
    QCOMPARE(exchange(SimDiscoveryResponder::request(), 2).size(), 2);
    QCOMPARE(m_responder->requestCount(), 2);
}

void TstSimDiscovery::ignoresOtherDatagrams_data()
{
    QTest::addColumn<QByteArray>("datagram");
    // Only an exact four-byte match with the tag counts as a request. A different last byte, a
    // truncated or extended tag, a full reply that begins with the tag, and an empty datagram are
    // all ignored.
    QTest::newRow("other tag") << QByteArray::fromHex("B927E0C2");
    QTest::newRow("three bytes") << QByteArray::fromHex("B927E0");
    QTest::newRow("tag and more") << QByteArray::fromHex("B927E0C100");
    QTest::newRow("a reply") << SimDiscoveryResponder::reply(device("X", "127.0.0.1", 1, 1));
    QTest::newRow("empty") << QByteArray();
}

void TstSimDiscovery::ignoresOtherDatagrams()
{
    QFETCH(QByteArray, datagram);
    const Device d = device(QStringLiteral("Alpha"), "127.0.0.1", 40001, 0x95);
    m_responder->setDevice(d);

    // The datagram goes first; the request after it is the only one answered, so the first
    // datagram that comes back is the reply to the request.
    m_client->writeDatagram(datagram, QHostAddress::LocalHost, m_responder->port());
    const QList<QByteArray> got = exchange(SimDiscoveryResponder::request(), 1);
    QCOMPARE(got.size(), 1);
    QCOMPARE(got.first(), SimDiscoveryResponder::reply(d));
    // requestCount stays at 1, so the ignored datagram was not counted as a request either.
    QCOMPARE(m_responder->requestCount(), 1);
}

void TstSimDiscovery::spoiledReplies()
{
    // Each device spoils its reply in one way. badCheckByte alters only the check byte, and
    // lengthDelta shortens or lengthens the datagram by that many bytes.
    Device badCheck = device(QStringLiteral("Check"), "127.0.0.1", 1, 2);
    badCheck.badCheckByte = true;
    Device shorter = device(QStringLiteral("Short"), "127.0.0.1", 1, 2);
    shorter.lengthDelta = -1;
    Device longer = device(QStringLiteral("Long"), "127.0.0.1", 1, 2);
    longer.lengthDelta = 1;
    m_responder->setDevices({badCheck, shorter, longer});

    const QList<QByteArray> got = exchange(SimDiscoveryResponder::request(), 3);
    QCOMPARE(got.size(), 3);
    QCOMPARE(got.at(0).size(), 34);
    // The head is unchanged, so only the check byte differs and the fold over all 34 bytes is no
    // longer zero.
    QVERIFY(xorOf(got.at(0)) != 0);
    QCOMPARE(got.at(0).left(33), SimDiscoveryResponder::reply(device("Check", "127.0.0.1", 1, 2)).left(33));
    QCOMPARE(got.at(1).size(), 33);
    QCOMPARE(got.at(2).size(), 35);
    // Even spoiled replies keep the request tag in front.
    for (const QByteArray& r : got)
        QCOMPARE(r.left(4), SimDiscoveryResponder::request());
}

void TstSimDiscovery::loopbackOnly()
{
    SimDiscoveryResponder r;
    // Binding fails for the wildcard address as well as a specific non-loopback address, and
    // errorString names the reason.
    QVERIFY(!r.bind(0, QHostAddress::AnyIPv4));
    QVERIFY(r.errorString().contains(QStringLiteral("loopback")));
    QVERIFY(!r.bind(0, QHostAddress(QStringLiteral("192.168.1.1"))));
    // A failed bind leaves port() at 0.
    QCOMPARE(r.port(), quint16(0));
}

void TstSimDiscovery::programOption()
{
    // The simulator is looked up next to the test executable; if it is not there, the test is
    // skipped, not failed.
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/halvio-devsim");
    if (!QFileInfo(program).isExecutable())
        QSKIP("halvio-devsim not built");

    QProcess p;
    // Port 0 for both TCP and discovery lets the program choose free ports, which it reports on
    // stdout. --device 7:0x8C supplies the module type seen in the reply. --exit-on-eof makes
    // closing stdin end the program.
    p.start(program, {"--tcp", "0", "--device", "7:0x8C", "--discovery", "0", "--exit-on-eof"});
    QVERIFY(p.waitForStarted(5000));
    QStringList lines;
    QElapsedTimer t;
    t.start();
    // Reads until two lines are in or 10 s have passed in total. Each wait gets the remaining
    // time, but at least 1 ms, so it never waits with a zero or negative timeout.
    while (lines.size() < 2 && t.elapsed() < 10000) {
        if (!p.canReadLine() && !p.waitForReadyRead(int(qMax<qint64>(1, 10000 - t.elapsed()))))
            break;
        while (p.canReadLine())
            lines.append(QString::fromLocal8Bit(p.readLine()).trimmed());
    }
    const auto tm = QRegularExpression(QStringLiteral("^tcp 127\\.0\\.0\\.1:(\\d+)$")).match(lines.value(0));
    const auto dm = QRegularExpression(QStringLiteral("^discovery 127\\.0\\.0\\.1:(\\d+)$")).match(lines.value(1));
    // On a mismatch the lines read so far are printed, joined by |, to show what the program did
    // say.
    QVERIFY2(tm.hasMatch() && dm.hasMatch(), qPrintable(lines.join('|')));
    const quint16 tcpPort = quint16(tm.captured(1).toUInt());
    const quint16 discoveryPort = quint16(dm.captured(1).toUInt());
    QVERIFY(discoveryPort != 0 && discoveryPort != SimDiscoveryResponder::DiscoveryPort);

    // The program answers in its own process: the blocking wait is fine here.
    m_client->writeDatagram(SimDiscoveryResponder::request(), QHostAddress::LocalHost, discoveryPort);
    QVERIFY(m_client->waitForReadyRead(5000));
    const QByteArray reply = m_client->receiveDatagram().data();
    // The reply advertises the program's TCP port, not its discovery port, together with the
    // loopback address and the module type from --device.
    Device expected = device(QStringLiteral("halvio-devsim"), "127.0.0.1", tcpPort, 0x8C);
    QCOMPARE(reply, SimDiscoveryResponder::reply(expected));

    // Closing stdin triggers --exit-on-eof, and exit code 0 shows the program shut down normally.
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished(5000));
    QCOMPARE(p.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TstSimDiscovery)
#include "tst_simdiscovery.moc"
