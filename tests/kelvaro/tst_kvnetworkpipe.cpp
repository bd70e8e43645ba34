/*
 * Tests a network pipe that carries raw bytes over TCP or UDP on loop-back addresses, with real Qt
 * sockets and servers standing in for the far end. Small helpers poll the pipe or a socket until
 * enough bytes arrive and sum the counts the pipe reports for sent bytes. Fixtures set up a
 * connected TCP link, a port that refuses connections, and listeners that share one port number on
 * several addresses. The tests cover: settings taken by the constructor and setters; byte flow,
 * ordering and flushing; open failures and runtime errors with their texts; reopening; UDP
 * datagram routing; host address helpers; and a port read from the port list or settings file that
 * must open only on a plain decimal address.
 */
#include "kvnetworkpipe.h"
#include "kvpipelisthandler.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QNetworkDatagram>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

// Every test end binds or connects here, so no test needs a real network interface.
const QString kLoopback = QStringLiteral("127.0.0.1");
// A fixed payload used as a frame in several tests; it is only ever compared byte for byte, so its
// contents carry no meaning here.
const QByteArray kFrameBytes = QByteArray::fromHex("7e0105ff00aa557d7e");

// Gives the tests the socket-error entry point that the socket normally drives.
class ExposedNetworkPipe : public KVNetworkPipe
{
public:
    using KVNetworkPipe::KVNetworkPipe;
    using KVNetworkPipe::slotError;
};

// Collects what the pipe hands out until `expected` bytes have come (bounded).
QByteArray drainPipe(KVPipe& pipe, int expected, int timeoutMs = 3000)
{
    // Reads once before the loop so that bytes already buffered count without waiting. The loop
    // may return fewer bytes than expected when the deadline passes, and the caller's comparison
    // then fails. It may also return more than expected if more arrives in the last poll.
    QByteArray got = pipe.getRxBytesAll();
    QDeadlineTimer deadline(timeoutMs);
    while (got.size() < expected && !deadline.hasExpired()) {
        // qWait runs the event loop, which lets the pipe's socket take in new bytes between polls;
        // a plain sleep would never see any.
        QTest::qWait(5);
        got += pipe.getRxBytesAll();
    }
    return got;
}

// The same bounded poll as drainPipe, but on a peer socket the test holds directly, so it reads
// with QIODevice::readAll.
QByteArray drainSocket(QIODevice& socket, int expected, int timeoutMs = 3000)
{
    QByteArray got = socket.readAll();
    QDeadlineTimer deadline(timeoutMs);
    while (got.size() < expected && !deadline.hasExpired()) {
        QTest::qWait(5);
        got += socket.readAll();
    }
    return got;
}

// The pipe may report one write in several signals, for example when a large buffer leaves in
// pieces, so the test sums the first argument of every emission. A frame reported as 5 and then 4
// sums to 9.
qint64 sumOfCounts(const QSignalSpy& spy)
{
    qint64 sum = 0;
    for (const QList<QVariant>& args : spy)
        sum += args.at(0).toLongLong();
    return sum;
}

// A pipe connected over loop-back TCP to the peer socket of a listening server.
struct TcpLink {
    // Declared first so it is destroyed last: the accepted peer socket is a child of the server,
    // and destroying the unique_ptr members first stops the server from deleting that socket a
    // second time.
    QTcpServer server;
    std::unique_ptr<KVNetworkPipe> pipe;
    std::unique_ptr<QTcpSocket> peer;

    // Returns false at the first step that fails, leaving the link half built. The caller only
    // checks the result with QVERIFY.
    bool open()
    {
        // Port 0 lets the system pick a free port, so parallel runs do not collide.
        if (!server.listen(QHostAddress(kLoopback), 0))
            return false;
        // Local port 0 leaves the pipe's outgoing port to the system; the 50 ms time-out bounds
        // the connect inside open().
        pipe.reset(new KVNetworkPipe("Laser", kLoopback, 0, kLoopback, server.serverPort(),
                                     QAbstractSocket::TcpSocket, 50, nullptr));
        // open() only starts the pipe's side; the server learns of the connection through its
        // event loop, which qWaitFor runs for up to 3 s.
        if (!pipe->open() || !QTest::qWaitFor([this] { return server.hasPendingConnections(); }, 3000))
            return false;
        peer.reset(server.nextPendingConnection());
        return peer != nullptr;
    }
};

// A loop-back TCP port on which nothing listens: bound but never listening, so a connection
// attempt is refused and no other test can take the port meanwhile.
struct RefusingPort {
    // Holding the bound socket keeps the port reserved for the whole test, yet because it never
    // listens, a connect to it is refused.
    QTcpSocket socket;
    quint16 port = 0;
    bool bind()
    {
        if (!socket.bind(QHostAddress(kLoopback), 0))
            return false;
        // The port is read back because bind was asked for port 0.
        port = socket.localPort();
        return port != 0;
    }
};

// One end a network port may reach: a TCP server or a UDP socket on a loopback address.
struct PortEnd {
    // Only one of the two sockets is used, chosen by protocol; the other stays idle and closed.
    QTcpServer server;
    QUdpSocket datagrams;
    QAbstractSocket::SocketType protocol = QAbstractSocket::TcpSocket;

    bool listen(QAbstractSocket::SocketType type, const QString& address, quint16 port)
    {
        protocol = type;
        // Binding a UDP socket is the counterpart of listening: afterwards datagrams to that
        // address and port arrive at it.
        return type == QAbstractSocket::UdpSocket ? datagrams.bind(QHostAddress(address), port)
                                                  : server.listen(QHostAddress(address), port);
    }
    quint16 port() const
    {
        return protocol == QAbstractSocket::UdpSocket ? datagrams.localPort() : server.serverPort();
    }
    // Closes both sockets whatever the protocol, so the end can be reused with another type or
    // port.
    void close()
    {
        server.close();
        datagrams.close();
    }
    // A connection was made to this end, or a datagram arrived at it.
    bool reached() const
    {
        // For TCP an accepted but unread connection counts; for UDP a datagram waiting to be read
        // counts.
        return protocol == QAbstractSocket::UdpSocket ? datagrams.hasPendingDatagrams()
                                                      : server.hasPendingConnections();
    }
};

// Lets each end listen on its address (an end without one is left out), all on one port number:
// that number, or 0 when none was found free on every address.
quint16 listenOnOnePort(QAbstractSocket::SocketType type, const QList<QPair<PortEnd*, QString>>& ends)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        quint16 port = 0;
        bool listening = true;
        for (const auto& end : ends) {
            // Each end is closed first, so a port left over from a failed attempt does not stay
            // bound.
            end.first->close();
            if (end.second.isEmpty())
                continue;
            listening = end.first->listen(type, end.second, port);
            if (!listening)
                break;
            port = end.first->port();
        }
        // When every address is empty, port stays 0, so all five attempts fail and 0 comes back.
        if (listening && port != 0)
            return port;
    }
    return 0;
}

} // namespace

// Each private slot below is one test function run by QtTest; a slot ending in _data supplies the
// rows for the test of the same name.
class TestKVNetworkPipe : public QObject
{
    Q_OBJECT

private slots:
    void constructorTakesSettings_data();
    void constructorTakesSettings();
    void tcpBytesBothWays();
    void tcpWriteLeavesBeforeTheLoopTurns();
    void tcpWritesMoreThanTheSystemTakesInOrder();
    void tcpRefusedConnectFails();
    void tcpUnansweredConnectTimesOut();
    void tcpPeerCloseIsFatal();
    void tcpReopenWhileOpen();
    void settersOnlyWhileClosed();
    void setPipeProtocolIgnoresOtherTypes_data();
    void setPipeProtocolIgnoresOtherTypes();
    void closedPipeDoesNothing();
    void flushWithNothingQueued();
    void udpDatagramsToClientFromHostPort();
    void errorMessages_data();
    void errorMessages();
    void runtimeErrors_data();
    void runtimeErrors();
    void machineHostAddresses();
    void storedPortReachesDecimalAddress_data();
    void storedPortReachesDecimalAddress();
    void interfaceFromIP();
};

void TestKVNetworkPipe::constructorTakesSettings_data()
{
    // Socket types are kept as plain ints in the columns, so the rows need no registered metatype
    // for the enum.
    QTest::addColumn<int>("protocol");
    QTest::addColumn<int>("expected");

    QTest::newRow("tcp") << int(QAbstractSocket::TcpSocket) << int(QAbstractSocket::TcpSocket);
    QTest::newRow("udp") << int(QAbstractSocket::UdpSocket) << int(QAbstractSocket::UdpSocket);
    // Only TCP and UDP survive the constructor; SCTP and the unknown type both become TCP.
    QTest::newRow("sctp becomes tcp")
        << int(QAbstractSocket::SctpSocket) << int(QAbstractSocket::TcpSocket);
    QTest::newRow("unknown becomes tcp")
        << int(QAbstractSocket::UnknownSocketType) << int(QAbstractSocket::TcpSocket);
}

void TestKVNetworkPipe::constructorTakesSettings()
{
    QFETCH(int, protocol);
    QFETCH(int, expected);

    // The addresses are never contacted: the pipe is not opened, so any values can be used.
    KVNetworkPipe pipe("Laser", "192.168.10.2", 10100, "192.168.10.50", 10200,
                       QAbstractSocket::SocketType(protocol), 75, nullptr);
    QCOMPARE(pipe.pipeName(), QStringLiteral("Laser"));
    QCOMPARE(pipe.pipeLocalAddress(), QStringLiteral("192.168.10.2"));
    QCOMPARE(pipe.pipeLocalPort(), quint16(10100));
    QCOMPARE(pipe.pipeRemoteAddress(), QStringLiteral("192.168.10.50"));
    QCOMPARE(pipe.pipeRemotePort(), quint16(10200));
    QCOMPARE(int(pipe.pipeProtocol()), expected);
    QCOMPARE(pipe.pipeTimeout(), 75);
    QCOMPARE(int(pipe.pipeSpeed()), 0);
    QVERIFY(!pipe.isOpen());
    QVERIFY(pipe.getOpenErrMessage().isEmpty());

    // A network pipe keeps speed 0 whatever is requested, and the request does not open it.
    pipe.slotChangeSpeed(2); // a network port has no speeds
    QCOMPARE(int(pipe.pipeSpeed()), 0);
    QVERIFY(!pipe.isOpen());
}

void TestKVNetworkPipe::tcpBytesBothWays()
{
    // No TcpLink here, because this test also checks that closing the pipe disconnects the peer
    // while the server still exists.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress(kLoopback), 0));

    KVNetworkPipe pipe("Laser", kLoopback, 0, kLoopback, server.serverPort(),
                       QAbstractSocket::TcpSocket, 50, nullptr);
    // The spies are attached before open() so that no emission is missed.
    QSignalSpy ready(&pipe, &KVPipe::sigRxBytesReady);
    QSignalSpy sent(&pipe, &KVPipe::sigTxBytesSend);
    QSignalSpy fatal(&pipe, &KVPipe::sigFatalError);

    QVERIFY(pipe.open());
    QVERIFY(pipe.isOpen());
    QVERIFY(pipe.getOpenErrMessage().isEmpty());

    QTRY_VERIFY(server.hasPendingConnections());
    std::unique_ptr<QTcpSocket> peer(server.nextPendingConnection());
    QVERIFY(peer);

    // Pipe to peer, with the written count reported.
    QByteArray tx = kFrameBytes;
    pipe.slotSendTxBytes(tx.data(), tx.size());
    QCOMPARE(drainSocket(*peer, tx.size()), kFrameBytes);
    // QTRY_COMPARE polls, because the written count may be reported only after the event loop
    // runs.
    QTRY_COMPARE(sumOfCounts(sent), qint64(tx.size()));

    // Peer to pipe, every byte value.
    QByteArray all;
    // All 256 byte values, including zero, pass through unchanged, so the pipe never treats any
    // byte as text or as a delimiter.
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    QCOMPARE(peer->write(all), qint64(all.size()));
    // At least one ready signal must come before reading, so data arrival is announced and not
    // just polled.
    QTRY_VERIFY(ready.count() >= 1);
    QCOMPARE(drainPipe(pipe, all.size()), all);

    // Receiving and discarding: what is pending is read and thrown away.
    QCOMPARE(peer->write("stale"), qint64(5));
    // Waits until the stale bytes are counted as available, so that the discard has something to
    // throw away.
    QTRY_VERIFY(pipe.getRxBytesAvailable() >= 5);
    pipe.slotDiscardRxBytes();
    QCOMPARE(pipe.getRxBytesAvailable(), qint64(0));

    pipe.close();
    QVERIFY(!pipe.isOpen());
    // Closing the pipe must reach the far end: the peer sees the connection go down.
    QTRY_COMPARE(peer->state(), QAbstractSocket::UnconnectedState);
    QCOMPARE(fatal.count(), 0); // closing our own end is not an error
}

void TestKVNetworkPipe::tcpWriteLeavesBeforeTheLoopTurns()
{
    TcpLink link;
    QVERIFY(link.open());
    KVNetworkPipe& pipe = *link.pipe;
    QTcpSocket* peer = link.peer.get();
    QSignalSpy sent(&pipe, &KVPipe::sigTxBytesSend);

    // The response time of a request runs from its sending: the bytes must be on their way
    // when the send returns. The peer waits on its own socket only; this thread's event loop,
    // which would write what the pipe's socket buffered, does not run meanwhile.
    QByteArray tx = kFrameBytes;
    // The send is followed at once by a blocking wait on the peer, and this thread's event loop
    // does not run during it. The bytes can therefore arrive only if the send itself wrote them to
    // the system.
    pipe.slotSendTxBytes(tx.data(), tx.size());
    QByteArray got;
    // Bounded at 20 waits of 100 ms, about 2 s, so a lost write fails rather than hangs.
    for (int i = 0; i < 20 && got.size() < tx.size(); ++i) {
        if (peer->waitForReadyRead(100))
            got += peer->readAll();
    }
    QCOMPARE(got, kFrameBytes);

    // The written count is reported, and only once.
    QTRY_COMPARE(sumOfCounts(sent), qint64(tx.size()));
    // A short pause lets any late duplicate signal arrive before the second check, so a count
    // reported twice would show up as 18 instead of 9.
    QTest::qWait(20);
    QCOMPARE(sumOfCounts(sent), qint64(tx.size()));
}

void TestKVNetworkPipe::tcpWritesMoreThanTheSystemTakesInOrder()
{
    TcpLink link;
    QVERIFY(link.open());
    KVNetworkPipe& pipe = *link.pipe;
    QSignalSpy sent(&pipe, &KVPipe::sigTxBytesSend);

    // Far more than the system takes at once while the peer does not read: the rest waits in
    // the socket's own buffer, and what is sent after it queues behind it, not ahead.
    QByteArray big(8 * 1024 * 1024, Qt::Uninitialized);
    // The pattern changes with every byte and does not repeat over short spans, so a chunk that
    // arrives out of place or twice is caught by the comparison.
    for (int i = 0; i < big.size(); ++i)
        big[i] = char(i * 7 + i / 251);
    QByteArray tail = kFrameBytes;
    // The tail is sent while most of the big block is still waiting, so the test checks that it
    // goes out after the block and not ahead of it.
    pipe.slotSendTxBytes(big.data(), big.size());
    pipe.slotSendTxBytes(tail.data(), tail.size());

    const QByteArray expected = big + kFrameBytes;
    // 20 s allows the 8 MiB to pass through loop-back even on a slow machine.
    const QByteArray got = drainSocket(*link.peer, expected.size(), 20000);
    // The sizes are compared first, and the contents with QVERIFY, so a failure prints two numbers
    // rather than megabytes of data.
    QCOMPARE(got.size(), expected.size());
    QVERIFY(got == expected);
    // The signals together account for every byte of both writes, 8 388 608 + 9.
    QTRY_COMPARE(sumOfCounts(sent), qint64(expected.size()));
}

void TestKVNetworkPipe::tcpRefusedConnectFails()
{
    RefusingPort closed;
    QVERIFY(closed.bind());

    KVNetworkPipe pipe("Laser", kLoopback, 0, kLoopback, closed.port,
                       QAbstractSocket::TcpSocket, 50, nullptr);
    QSignalSpy fatal(&pipe, &KVPipe::sigFatalError);

    // open() reports failure by its return value and a stored text, not by the fatal signal; the
    // spy is checked for that below.
    QVERIFY(!pipe.open());
    QVERIFY(!pipe.isOpen());
    QCOMPARE(pipe.getOpenErrMessage(),
             QStringLiteral("The connection was refused by the peer (or timed out)."));
    QCOMPARE(fatal.count(), 0);

    // Once something listens there, the same pipe opens and the text is gone.
    closed.socket.abort();
    QTcpServer server;
    // Another process may take the freed port in the gap; the test skips then instead of failing.
    if (!server.listen(QHostAddress(kLoopback), closed.port))
        QSKIP("the freed port was taken meanwhile");
    QVERIFY(pipe.open());
    // A successful open clears the text left by the earlier failure.
    QVERIFY(pipe.getOpenErrMessage().isEmpty());
}

void TestKVNetworkPipe::tcpUnansweredConnectTimesOut()
{
    // A listener that stopped accepting: once its queue is full, further connection requests
    // go unanswered.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress(kLoopback), 0));
    // With accepting paused, the system queues connections but the server never takes them, so the
    // queue fills.
    server.pauseAccepting();
    std::vector<std::unique_ptr<QTcpSocket>> fillers;
    bool full = false;
    // Connects until one attempt gets no answer within 300 ms, which marks the queue as full. The
    // connected sockets are kept open, because closing them would make room again. The limit of
    // 300 bounds the loop on systems with a large queue.
    for (int i = 0; i < 300 && !full; ++i) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress(kLoopback), server.serverPort());
        full = !socket->waitForConnected(300);
        if (full)
            socket->abort();
        else
            fillers.push_back(std::move(socket));
    }
    if (!full)
        QSKIP("the listen queue never filled up");

    KVNetworkPipe pipe("Laser", kLoopback, 0, kLoopback, server.serverPort(),
                       QAbstractSocket::TcpSocket, 50, nullptr);
    // The pipe's 50 ms time-out runs out before any answer, which gives the timed-out text rather
    // than the refused one.
    QVERIFY(!pipe.open());
    QVERIFY(!pipe.isOpen());
    QCOMPARE(pipe.getOpenErrMessage(), QStringLiteral("The socket operation timed out."));

    // With room in the queue again, the same pipe opens.
    fillers.clear();
    server.resumeAccepting();
    QTRY_VERIFY(server.hasPendingConnections());
    // Accepted connections are deleted so that only fresh ones remain pending.
    while (server.hasPendingConnections())
        delete server.nextPendingConnection();
    QVERIFY(pipe.open());
    QVERIFY(pipe.getOpenErrMessage().isEmpty());
}

void TestKVNetworkPipe::tcpPeerCloseIsFatal()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress(kLoopback), 0));

    KVNetworkPipe pipe("Laser 2", kLoopback, 0, kLoopback, server.serverPort(),
                       QAbstractSocket::TcpSocket, 50, nullptr);
    QSignalSpy fatal(&pipe, &KVPipe::sigFatalError);
    QVERIFY(pipe.open());

    QTRY_VERIFY(server.hasPendingConnections());
    std::unique_ptr<QTcpSocket> peer(server.nextPendingConnection());
    peer->close();

    // A peer close reaches the pipe asynchronously, so QTRY waits for the single fatal signal.
    QTRY_COMPARE(fatal.count(), 1);
    // The text carries the numeric socket error, 1 for RemoteHostClosedError, and the pipe name,
    // which here has a space in it.
    QCOMPARE(fatal.at(0).at(0).toString(),
             QStringLiteral("An I/O error 1 occurred on pipe Laser 2"));
    QVERIFY(pipe.isOpen()); // closing is the owner's decision
    pipe.close();
    QVERIFY(!pipe.isOpen());
}

void TestKVNetworkPipe::tcpReopenWhileOpen()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress(kLoopback), 0));

    KVNetworkPipe pipe("Laser", kLoopback, 0, kLoopback, server.serverPort(),
                       QAbstractSocket::TcpSocket, 50, nullptr);
    QVERIFY(pipe.open());
    QTRY_VERIFY(server.hasPendingConnections());
    std::unique_ptr<QTcpSocket> first(server.nextPendingConnection());

    // A second open on an open pipe replaces the connection: the server sees a new connection and
    // the first one drops.
    QVERIFY(pipe.open()); // closes the first connection, makes a second
    QVERIFY(pipe.isOpen());
    QTRY_VERIFY(server.hasPendingConnections());
    std::unique_ptr<QTcpSocket> second(server.nextPendingConnection());
    QTRY_COMPARE(first->state(), QAbstractSocket::UnconnectedState);

    QByteArray tx("again");
    pipe.slotSendTxBytes(tx.data(), tx.size());
    // Bytes sent after the reopen go over the new connection only.
    QCOMPARE(drainSocket(*second, tx.size()), tx);
}

void TestKVNetworkPipe::settersOnlyWhileClosed()
{
    QTcpServer serverA;
    QTcpServer serverB;
    QVERIFY(serverA.listen(QHostAddress(kLoopback), 0));
    QVERIFY(serverB.listen(QHostAddress(kLoopback), 0));

    KVNetworkPipe pipe("Laser", kLoopback, 0, kLoopback, serverA.serverPort(),
                       QAbstractSocket::TcpSocket, 50, nullptr);
    QVERIFY(pipe.open());
    QTRY_VERIFY(serverA.hasPendingConnections());
    // The accepted connection is not needed; deleting it right away leaves the server with nothing
    // pending.
    delete serverA.nextPendingConnection();

    // Every setter is called while the pipe is open; the comparisons below show that none of them
    // changes a value.
    pipe.setPipeRemotePort(serverB.serverPort());
    pipe.setPipeRemoteAddress("10.1.2.3");
    pipe.setPipeLocalAddress("10.1.2.4");
    pipe.setPipeLocalPort(4711);
    pipe.setPipeProtocol(QAbstractSocket::UdpSocket);
    QCOMPARE(pipe.pipeRemotePort(), serverA.serverPort());
    QCOMPARE(pipe.pipeRemoteAddress(), kLoopback);
    QCOMPARE(pipe.pipeLocalAddress(), kLoopback);
    QCOMPARE(pipe.pipeLocalPort(), quint16(0));
    QCOMPARE(pipe.pipeProtocol(), QAbstractSocket::TcpSocket);

    pipe.close();
    // Once the pipe is closed the setter takes effect, and the next open goes to server B.
    pipe.setPipeRemotePort(serverB.serverPort());
    QCOMPARE(pipe.pipeRemotePort(), serverB.serverPort());
    QVERIFY(pipe.open());
    QTRY_VERIFY(serverB.hasPendingConnections());
    // Server A got only the first connection, which was taken above, so nothing new is pending on
    // it.
    QVERIFY(!serverA.hasPendingConnections());
}

void TestKVNetworkPipe::setPipeProtocolIgnoresOtherTypes_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("set");
    QTest::addColumn<int>("expected");

    const int tcp = QAbstractSocket::TcpSocket;
    const int udp = QAbstractSocket::UdpSocket;
    QTest::newRow("tcp to udp") << tcp << udp << udp;
    QTest::newRow("udp to tcp") << udp << tcp << tcp;
    // Only TCP and UDP can be set; any other type, including SCTP, unknown and 7, which names no
    // socket type, keeps the protocol as it was.
    QTest::newRow("udp sctp ignored") << udp << int(QAbstractSocket::SctpSocket) << udp;
    QTest::newRow("udp unknown ignored") << udp << int(QAbstractSocket::UnknownSocketType) << udp;
    QTest::newRow("tcp 7 ignored") << tcp << 7 << tcp;
}

void TestKVNetworkPipe::setPipeProtocolIgnoresOtherTypes()
{
    QFETCH(int, start);
    QFETCH(int, set);
    QFETCH(int, expected);

    // Remote port 1 is never contacted because the pipe stays closed.
    KVNetworkPipe pipe("Laser", kLoopback, 0, kLoopback, 1, QAbstractSocket::SocketType(start),
                       50, nullptr);
    pipe.setPipeProtocol(QAbstractSocket::SocketType(set));
    QCOMPARE(int(pipe.pipeProtocol()), expected);
}

void TestKVNetworkPipe::closedPipeDoesNothing()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress(kLoopback), 0));

    KVNetworkPipe pipe("Laser", kLoopback, 0, kLoopback, server.serverPort(),
                       QAbstractSocket::TcpSocket, 50, nullptr);
    QSignalSpy sent(&pipe, &KVPipe::sigTxBytesSend);
    QSignalSpy fatal(&pipe, &KVPipe::sigFatalError);

    QVERIFY(pipe.open());
    QTRY_VERIFY(server.hasPendingConnections());
    std::unique_ptr<QTcpSocket> peer(server.nextPendingConnection());
    pipe.close();
    // A second close on a closed pipe has no effect and no signal.
    pipe.close(); // twice is harmless
    QVERIFY(!pipe.isOpen());

    QByteArray tx("abc");
    // Every send, discard and read below must do nothing on a closed pipe: no bytes reach the
    // peer, no counts are reported, and reads return empty.
    pipe.slotSendTxBytes(tx.data(), tx.size());
    pipe.slotDiscardTxBytes();
    pipe.slotDiscardRxBytes();
    QCOMPARE(pipe.getRxBytesAll(), QByteArray());
    QCOMPARE(pipe.getRxBytesAvailable(), qint64(0));

    QTRY_COMPARE(peer->state(), QAbstractSocket::UnconnectedState);
    // Even after the disconnect, nothing written after close reached the peer.
    QCOMPARE(peer->readAll(), QByteArray());
    QCOMPARE(sent.count(), 0);
    QCOMPARE(fatal.count(), 0);
}

void TestKVNetworkPipe::flushWithNothingQueued()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress(kLoopback), 0));

    // A huge time-out: with nothing queued the flush must not wait for it.
    KVNetworkPipe pipe("Laser", kLoopback, 0, kLoopback, server.serverPort(),
                       QAbstractSocket::TcpSocket, 600000, nullptr);
    QVERIFY(pipe.open());
    QTRY_VERIFY(server.hasPendingConnections());
    std::unique_ptr<QTcpSocket> peer(server.nextPendingConnection());

    QDeadlineTimer guard(60000);
    // Nothing has been written yet, so the flush must return at once.
    pipe.slotDiscardTxBytes();
    QVERIFY(!guard.hasExpired());

    // After a write the flush hands the bytes on instead of dropping them.
    QByteArray tx = kFrameBytes;
    pipe.slotSendTxBytes(tx.data(), tx.size());
    // Called right after a write, the flush must still deliver the pending bytes to the peer.
    pipe.slotDiscardTxBytes();
    QCOMPARE(drainSocket(*peer, tx.size()), kFrameBytes);
}

void TestKVNetworkPipe::udpDatagramsToClientFromHostPort()
{
    // The client (laser system) end.
    QUdpSocket client;
    QVERIFY(client.bind(QHostAddress(kLoopback), 0));

    // The host port: a shared port found by binding 0; the pipe binds it too, sharing it.
    QUdpSocket hostNeighbour;
    // ShareAddress lets the pipe bind the same host port later. The neighbour stays bound so that
    // it can catch datagrams that the pipe does not take.
    QVERIFY(hostNeighbour.bind(QHostAddress(kLoopback), 0, QAbstractSocket::ShareAddress));
    const quint16 hostPort = hostNeighbour.localPort();

    // Local address and port form the host end the pipe binds, and the remote pair is the client
    // it sends to.
    KVNetworkPipe pipe("UdpLaser", kLoopback, hostPort, kLoopback, client.localPort(),
                       QAbstractSocket::UdpSocket, 50, nullptr);
    QSignalSpy sent(&pipe, &KVPipe::sigTxBytesSend);
    QSignalSpy fatal(&pipe, &KVPipe::sigFatalError);

    // Opens without any reply from the client.
    QVERIFY(pipe.open());
    QVERIFY(pipe.getOpenErrMessage().isEmpty());

    // Each write is one datagram from the host port to the client.
    QByteArray first("first frame");
    QByteArray second = kFrameBytes;
    pipe.slotSendTxBytes(first.data(), first.size());
    pipe.slotSendTxBytes(second.data(), second.size());
    QList<QNetworkDatagram> datagrams;
    QDeadlineTimer deadline(3000);
    // Reads datagrams as they arrive, waiting 5 ms only when none is pending, with a 3 s bound.
    while (datagrams.size() < 2 && !deadline.hasExpired()) {
        if (client.hasPendingDatagrams())
            datagrams.append(client.receiveDatagram());
        else
            QTest::qWait(5);
    }
    // Two writes arrive as two separate datagrams in order, not merged into one.
    QCOMPARE(datagrams.size(), 2);
    QCOMPARE(datagrams.at(0).data(), first);
    QCOMPARE(datagrams.at(1).data(), second);
    // The datagram leaves from the shared host port and address, so the client can reply to that
    // pair.
    QCOMPARE(quint16(datagrams.at(0).senderPort()), hostPort);
    QCOMPARE(datagrams.at(0).senderAddress(), QHostAddress(kLoopback));
    QTRY_COMPARE(sumOfCounts(sent), qint64(first.size() + second.size()));

    // A stranger's datagram to the host port does not reach the pipe; the client's does.
    QUdpSocket stranger;
    QVERIFY(stranger.bind(QHostAddress(kLoopback), 0));
    // Both datagrams go to the same host port. The test expects the pipe to keep only the one from
    // the client address and port, and the stranger's to land on the neighbour socket.
    QCOMPARE(stranger.writeDatagram("stranger", QHostAddress(kLoopback), hostPort), qint64(8));
    QCOMPARE(client.writeDatagram("reply", QHostAddress(kLoopback), hostPort), qint64(5));
    QCOMPARE(drainPipe(pipe, 5), QByteArray("reply"));
    QTRY_VERIFY(hostNeighbour.hasPendingDatagrams()); // the stranger's went to the other socket
    QCOMPARE(hostNeighbour.receiveDatagram().data(), QByteArray("stranger"));
    // After the client's reply was drained, nothing from the stranger is left in the pipe.
    QCOMPARE(pipe.getRxBytesAll(), QByteArray());
    QCOMPARE(fatal.count(), 0);

    // Reopening binds the host port again.
    pipe.close();
    // The port is still shared with the neighbour, and the reopened pipe binds it again and sends
    // from it.
    QVERIFY(pipe.open());
    QByteArray third("third");
    pipe.slotSendTxBytes(third.data(), third.size());
    QTRY_VERIFY(client.hasPendingDatagrams());
    const QNetworkDatagram again = client.receiveDatagram();
    QCOMPARE(again.data(), third);
    QCOMPARE(quint16(again.senderPort()), hostPort);
}

void TestKVNetworkPipe::errorMessages_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");

    // The text for each socket error code from -1 to 22; any other code gives an empty string.
    QTest::newRow("-1 unknown") << -1 << "An unidentified error occurred.";
    QTest::newRow("0 refused") << 0 << "The connection was refused by the peer (or timed out).";
    QTest::newRow("1 remote closed")
        << 1 << "The client closed the connection. Note that the client socket (i.e., this "
                "socket) will be closed after the remote close notification has been sent.";
    // The host-not-found text names the remote address given to the constructor.
    QTest::newRow("2 host not found") << 2 << "The client address 192.168.10.50 was not found.";
    QTest::newRow("3 access")
        << 3 << "The socket operation failed because the application lacked the required "
                "privileges.";
    QTest::newRow("4 resource")
        << 4 << "The local system ran out of resources (e.g., too many sockets).";
    QTest::newRow("5 timeout") << 5 << "The socket operation timed out.";
    QTest::newRow("6 datagram")
        << 6 << "The datagram was larger than the operating system's limit (which can be as low "
                "as 8192 bytes).";
    QTest::newRow("7 network")
        << 7 << "An error occurred with the network (e.g., the network cable was accidentally "
                "plugged out).";
    // The address-in-use and not-available texts name the local address given to the constructor.
    QTest::newRow("8 in use")
        << 8 << "The host address 192.168.10.2 is already in use and was set to be exclusive.";
    QTest::newRow("9 not available")
        << 9 << "The host address 192.168.10.2 does not belong to the host.";
    QTest::newRow("10 unsupported")
        << 10 << "The requested socket operation is not supported by the local operating system "
                 "(e.g., lack of IPv6 support).";
    QTest::newRow("11 unfinished")
        << 11 << "Used by QAbstractSocketEngine only, The last operation attempted has not "
                 "finished yet (still in progress in the background).";
    QTest::newRow("12 proxy auth")
        << 12 << "The socket is using a proxy, and the proxy requires authentication.";
    QTest::newRow("13 ssl handshake")
        << 13 << "The SSL/TLS handshake failed, so the connection was closed (only used in "
                 "QSslSocket)";
    QTest::newRow("14 proxy refused")
        << 14 << "Could not contact the proxy server because the connection to that server was "
                 "denied.";
    QTest::newRow("15 proxy closed")
        << 15 << "The connection to the proxy server was closed unexpectedly (before the "
                 "connection to the final peer was established).";
    QTest::newRow("16 proxy timeout")
        << 16 << "The connection to the proxy server timed out or the proxy server stopped "
                 "responding in the authentication phase.";
    QTest::newRow("17 proxy not found")
        << 17 << "The proxy address set with setProxy() (or the application proxy) was not "
                 "found.";
    QTest::newRow("18 proxy protocol")
        << 18 << "The connection negotiation with the proxy server failed, because the response "
                 "from the proxy server could not be understood.";
    QTest::newRow("19 operation")
        << 19 << "An operation was attempted while the socket was in a state that did not "
                 "permit it.";
    QTest::newRow("20 ssl internal")
        << 20 << "The SSL library being used reported an internal error. This is probably the "
                 "result of a bad installation or misconfiguration of the library.";
    QTest::newRow("21 ssl user data")
        << 21 << "Invalid data (certificate, key, cypher, etc.) was provided and its use resulted "
                 "in an error in the SSL library.";
    QTest::newRow("22 temporary")
        << 22 << "A temporary error occurred (e.g., operation would block and socket is "
                 "non-blocking).";
    // Codes just outside the known range on both sides, 23 and -2, give an empty text.
    QTest::newRow("23 other") << 23 << QString();
    QTest::newRow("-2 other") << -2 << QString();
}

void TestKVNetworkPipe::errorMessages()
{
    QFETCH(int, code);
    QFETCH(QString, text);

    // Building the texts needs no open socket, so the addresses are never contacted.
    KVNetworkPipe pipe("Laser", "192.168.10.2", 10100, "192.168.10.50", 10200,
                       QAbstractSocket::TcpSocket, 50, nullptr);
    QCOMPARE(pipe.getErrorMessage(static_cast<QAbstractSocket::SocketError>(code)), text);
}

void TestKVNetworkPipe::runtimeErrors_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("fatal");

    // Exactly four codes are fatal: 1 remote closed, 3 access, 4 resource, and 7 network. Every
    // other code from -1 to 22 must emit nothing.
    for (int code = -1; code <= 22; ++code) {
        const bool fatal = code == QAbstractSocket::RemoteHostClosedError
            || code == QAbstractSocket::SocketAccessError
            || code == QAbstractSocket::SocketResourceError
            || code == QAbstractSocket::NetworkError;
        QTest::addRow("code %d", code) << code << fatal;
    }
}

void TestKVNetworkPipe::runtimeErrors()
{
    QFETCH(int, code);
    QFETCH(bool, fatal);

    ExposedNetworkPipe pipe("Laser", kLoopback, 0, kLoopback, 1, QAbstractSocket::TcpSocket, 50,
                            nullptr);
    QSignalSpy spy(&pipe, &KVPipe::sigFatalError);

    // The error is delivered straight to the slot on a pipe that was never opened, so the reaction
    // is tested apart from any socket state.
    pipe.slotError(static_cast<QAbstractSocket::SocketError>(code));

    QCOMPARE(spy.count(), fatal ? 1 : 0);
    if (fatal)
        QCOMPARE(spy.at(0).at(0).toString(),
                 QStringLiteral("An I/O error %1 occurred on pipe Laser").arg(code));
}

void TestKVNetworkPipe::machineHostAddresses()
{
    const QStringList addresses = KVNetworkPipe::getMachineHostAddresses();
    QVERIFY(addresses.contains(kLoopback));

    QStringList expected; // every IPv4 address, in the system's order
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            expected.append(address.toString());
    }
    QCOMPARE(addresses, expected);
    for (const QString& text : addresses) {
        // Each address is plain dotted IPv4 text, with no IPv6 colons and no scope suffix.
        QVERIFY2(!text.contains(QLatin1Char(':')), qPrintable(text));
        QCOMPARE(QHostAddress(text).protocol(), QAbstractSocket::IPv4Protocol);
    }
}

void TestKVNetworkPipe::interfaceFromIP()
{
    KVNetworkPipe pipe("Laser", kLoopback, 0, kLoopback, 1, QAbstractSocket::TcpSocket, 50,
                       nullptr);

    // An address of this machine maps to the interface that carries it, here the loop-back
    // interface.
    const QNetworkInterface loopback = pipe.getInterfaceFromIP(QHostAddress(kLoopback));
    QVERIFY(loopback.isValid());
    QVERIFY(loopback.flags().testFlag(QNetworkInterface::IsLoopBack));

    // Addresses that belong to no interface of this computer.
    QVERIFY(!pipe.getInterfaceFromIP(QHostAddress("192.0.2.77")).isValid());
    // A null address and an IPv6 address not on the machine give an invalid interface as well.
    QVERIFY(!pipe.getInterfaceFromIP(QHostAddress()).isValid());
    QVERIFY(!pipe.getInterfaceFromIP(QHostAddress("2001:db8::77")).isValid());
}

void TestKVNetworkPipe::storedPortReachesDecimalAddress_data()
{
    // Each row stores a client address in a written form and names where the opened port must
    // connect: "reached", or nowhere when that column is empty. "decoy" is where another reading
    // of the same text would lead.
    QTest::addColumn<bool>("loaded");    // from the settings file; else added to the port list
    QTest::addColumn<int>("protocol");
    QTest::addColumn<QString>("address"); // as stored or typed
    QTest::addColumn<QString>("reached"); // where the port connects; empty: it does not open
    QTest::addColumn<QString>("decoy");   // where another reading of the text would connect

    const int tcp = QAbstractSocket::TcpSocket;
    const int udp = QAbstractSocket::UdpSocket;
    QTest::newRow("loaded zero-padded, TCP") << true << tcp << "127.000.000.010" << "127.0.0.10" << "127.0.0.8";
    QTest::newRow("added zero-padded, TCP") << false << tcp << "127.000.000.010" << "127.0.0.10" << "127.0.0.8";
    QTest::newRow("loaded zero-padded, UDP") << true << udp << "127.000.000.010" << "127.0.0.10" << "127.0.0.8";
    QTest::newRow("loaded 009, TCP") << true << tcp << "127.000.000.009" << "127.0.0.9" << "";
    QTest::newRow("added 009, UDP") << false << udp << "127.000.000.009" << "127.0.0.9" << "";
    QTest::newRow("loaded short form, TCP") << true << tcp << "127.1" << "" << "127.0.0.1";
    QTest::newRow("loaded short form, UDP") << true << udp << "127.1" << "" << "127.0.0.1";
    QTest::newRow("loaded hexadecimal, TCP") << true << tcp << "0x7f.0.0.1" << "" << "127.0.0.1";
}

// A network port from the port list, opened as the port controller opens it, connects to the
// address its text names in decimal numbers, and a text in another form opens nothing.
void TestKVNetworkPipe::storedPortReachesDecimalAddress()
{
    QFETCH(bool, loaded);
    QFETCH(int, protocol);
    QFETCH(QString, address);
    QFETCH(QString, reached);
    QFETCH(QString, decoy);
    const auto type = QAbstractSocket::SocketType(protocol);

    // Both ends on one port number, so that only the address tells them apart.
    PortEnd target;
    PortEnd other;
    // A row without a reached address listens only on the decoy; a row without a decoy listens
    // only on the target.
    const quint16 port = listenOnOnePort(type, {{&target, reached}, {&other, decoy}});
    QVERIFY(port != 0);

    // Removes any settings file left by earlier runs, so the list starts empty and the loaded row
    // sees only the values written below.
    QFile::remove(QSettings(QSettings::IniFormat, QSettings::UserScope, "Orvane", "Orvane").fileName());
    KVPipeListHandler list;
    if (loaded) {
        QSettings settings(QSettings::IniFormat, QSettings::UserScope, "Orvane", "Orvane");
        // The port is written under the group and keys that LoadSettings reads, with the protocol
        // given as the text UDP or TCP.
        settings.beginGroup("Communication/Ports/Laser");
        settings.setValue("HostAddress", kLoopback);
        settings.setValue("HostPort", 0);
        settings.setValue("ClientAddress", address);
        settings.setValue("ClientPort", port);
        settings.setValue("Protocol", type == QAbstractSocket::UdpSocket ? "UDP" : "TCP");
        settings.endGroup();
        // sync writes the file before LoadSettings reads it through its own QSettings.
        settings.sync();
        list.LoadSettings();
    } else {
        // The other path adds the same port through the list's own call, with the address text as
        // typed.
        QCOMPARE(list.NetworkPipeAdd("Laser", kLoopback, 0, address, port, type, 100, false), PipeOk);
    }
    const KVPipeListEntry entry = list.GetPipe("Laser");
    QVERIFY(entry.isValid());

    // The pipe is built from the list entry's values, as the port controller builds it, so any
    // conversion made by the list or the pipe is in effect.
    KVNetworkPipe pipe(entry.pipeName(), entry.pipeHostAddress(), entry.pipeHostPort(), entry.pipeClientAddress(),
                       entry.pipeClientPort(), entry.pipeProtocol(), entry.pipeTimeout(), nullptr);
    const bool opened = pipe.open();
    // A text that should not open must fail with an explanation; the remote address is printed to
    // help find which row failed.
    if (reached.isEmpty()) {
        QVERIFY2(!opened, qPrintable(pipe.pipeRemoteAddress()));
        QVERIFY(!pipe.getOpenErrMessage().isEmpty());
        return;
    }
    QVERIFY2(opened, qPrintable(pipe.getOpenErrMessage()));
    QByteArray frame = kFrameBytes;
    pipe.slotSendTxBytes(frame.data(), frame.size());
    // Waits until one of the ends was reached, then checks that it was the target and not the
    // decoy.
    QTRY_VERIFY(target.reached() || other.reached());
    QVERIFY2(!other.reached(), qPrintable(decoy));
    QVERIFY(target.reached());
    QCOMPARE(pipe.pipeRemoteAddress(), reached);
}

// GUI-less main: a core application with an event loop, which the sockets and the QTRY and qWait
// helpers need.
QTEST_GUILESS_MAIN(TestKVNetworkPipe)
#include "tst_kvnetworkpipe.moc"
