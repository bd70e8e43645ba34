// The simulator's transports (pseudo-terminal, TCP, UDP), its frame record, paced mode and
// its use in the caller's thread and in a runner thread.

#include "simbus.h"
#include "simconfig.h"
#include "simframe.h"
#include "simframedecoder.h"
#include "simrunner.h"
#include "simsender.h"
#include "simticker.h"
#include "simtickedrunner.h"

#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QSemaphore>
#include <QTcpSocket>
#include <QThread>
#include <QUdpSocket>
#include <QtTest>

#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

bool hasFrame(const QByteArray& buf)
{
    const int start = buf.indexOf('\x0D');
    return start >= 0 && buf.indexOf('\x0A', start) > start;
}

SimFrame decodeOne(const QByteArray& bytes)
{
    SimFrameDecoder decoder;
    const QList<SimFrame> frames = decoder.feed(bytes);
    return frames.isEmpty() ? SimFrame() : frames.first();
}

int openSlave(const QString& path, int baud = 0)
{
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return fd;
    termios tio {};
    tcgetattr(fd, &tio);
    cfmakeraw(&tio);
    if (baud == 9600) {
        cfsetispeed(&tio, B9600);
        cfsetospeed(&tio, B9600);
    } else if (baud == 115200) {
        cfsetispeed(&tio, B115200);
        cfsetospeed(&tio, B115200);
    }
    tcsetattr(fd, TCSANOW, &tio);
    tcflush(fd, TCIOFLUSH);
    return fd;
}

// Reads the slave until one complete frame is in or the time is up.
// A piece of a reply as the reader got it: its bytes and when, in nanoseconds on the caller's
// clock.
struct Piece
{
    QByteArray bytes;
    qint64 atNs = 0;
};

QByteArray readPty(int fd, int timeoutMs = 3000, QList<Piece>* pieces = nullptr, const QElapsedTimer* clock = nullptr)
{
    QByteArray buf;
    QElapsedTimer t;
    t.start();
    for (int round = 0; round < 10000 && !hasFrame(buf) && t.elapsed() < timeoutMs; ++round) {
        pollfd p {fd, POLLIN, 0};
        if (::poll(&p, 1, int(qMax<qint64>(1, timeoutMs - t.elapsed()))) <= 0)
            break;
        char chunk[512];
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n <= 0)
            continue;
        if (pieces)
            pieces->append({ QByteArray(chunk, int(n)), clock ? clock->nsecsElapsed() : 0 });
        buf.append(chunk, int(n));
    }
    return buf;
}

QByteArray readTcp(QTcpSocket* s, int timeoutMs = 3000)
{
    QByteArray buf;
    QElapsedTimer t;
    t.start();
    for (int round = 0; round < 1000 && !hasFrame(buf) && t.elapsed() < timeoutMs; ++round) {
        if (s->bytesAvailable() == 0 && !s->waitForReadyRead(int(qMax<qint64>(1, timeoutMs - t.elapsed()))))
            break;
        buf += s->readAll();
    }
    return buf;
}

QByteArray readRequest(quint8 dev, quint8 reg, quint8 master = 0xFA)
{
    return SimFrame::encode(dev, master, SimMsg::Read, reg, {});
}

// A ticker's counters, read in its thread.
int connectionsOf(SimTicker* ticker)
{
    int count = 0;
    QMetaObject::invokeMethod(ticker, [&] { count = ticker->connectionCount(); }, Qt::BlockingQueuedConnection);
    return count;
}

quint64 ticksOf(SimTicker* ticker)
{
    quint64 count = 0;
    QMetaObject::invokeMethod(ticker, [&] { count = ticker->tickCount(); }, Qt::BlockingQueuedConnection);
    return count;
}

// Half a request on a, a whole one on b, then the rest on a: each connection gets the reply to
// its own request (master 0xFA on a, 0xFB on b), carrying the module-type bytes given.
void checkInterleavedRequests(QTcpSocket& a, quint8 aDevice, const QByteArray& aType, QTcpSocket& b,
                              quint8 bDevice, const QByteArray& bType)
{
    const QByteArray ra = readRequest(aDevice, 0x61, 0xFA);
    a.write(ra.left(4));
    QVERIFY(a.waitForBytesWritten(3000));
    QTest::qWait(5); // a served on a tick has taken the half by now
    b.write(readRequest(bDevice, 0x61, 0xFB));
    QVERIFY(b.waitForBytesWritten(3000));
    SimFrame r = decodeOne(readTcp(&b));
    QCOMPARE(int(r.destination), 0xFB);
    QCOMPARE(r.data, bType);
    a.write(ra.mid(4));
    QVERIFY(a.waitForBytesWritten(3000));
    r = decodeOne(readTcp(&a));
    QCOMPARE(int(r.destination), 0xFA);
    QCOMPARE(r.data, aType);
}

} // namespace

class TstSimTransports : public QObject
{
    Q_OBJECT

private slots:
    void ptyReadWriteAndReopen();
    void ptyPacedFollowsTerminalSpeed();
    void ptyPacedWaitsForRequestWireTime();
    void tcpSeveralClients();
    void tcpPaced_data();
    void tcpPaced();
    void tcpTickedBusesShareOneThread();
    void tickedThreadHeldUpShowsAsTickGap();
    void stallCountsTheLateRepliesOfEachBus_data();
    void stallCountsTheLateRepliesOfEachBus();
    void udpInCallerThread();
    void absentAddressesRefusedWhenAsked();
    void frameRecord();
    void frameLogKeepsNewest_data();
    void frameLogKeepsNewest();
    void frameRecordIsBounded();
    void waitForFramesAcrossThreads();
    void onlyLoopback_data();
    void onlyLoopback();
};

void TstSimTransports::ptyReadWriteAndReopen()
{
    SimRunner runner;
    auto dev = runner.bus()->addDevice(1, 0x71);
    const QString path = runner.bus()->openPty();
    QVERIFY2(!path.isEmpty(), qPrintable(runner.bus()->errorString()));

    int fd = openSlave(path);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, readRequest(1, 0x61).constData(), 8), ssize_t(8));
    SimFrame r = decodeOne(readPty(fd));
    QVERIFY(r.crcOk);
    QCOMPARE(r.data, QByteArray::fromHex("7100"));

    const QByteArray write = SimFrame::encode(1, 0xFB, SimMsg::Write, 0x70, QByteArray::fromHex("5E0D"));
    QCOMPARE(::write(fd, write.constData(), size_t(write.size())), ssize_t(write.size()));
    QCOMPARE(int(decodeOne(readPty(fd)).type), int(SimMsg::Ack));
    ::close(fd);

    // The application closes the port and opens it again: the bus still answers.
    for (int reopen = 0; reopen < 2; ++reopen) {
        fd = openSlave(path);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, readRequest(1, 0x70).constData(), 8), ssize_t(8));
        r = decodeOne(readPty(fd));
        QCOMPARE(int(r.type), int(SimMsg::Data));
        QCOMPARE(r.data, QByteArray::fromHex("5E0D"));
        ::close(fd);
    }
    QCOMPARE(dev->registerValue(0x70), QByteArray::fromHex("5E0D"));
}

void TstSimTransports::ptyPacedFollowsTerminalSpeed()
{
    SimRunner runner;
    auto dev = runner.bus()->addDevice(1, 0x71);
    dev->setRegister(0x80, QByteArray(90, '\x11'));
    runner.bus()->setPaced(true);
    runner.bus()->setBaudRate(921600); // the terminal's own speed wins
    const QString path = runner.bus()->openPty();
    const int fd = openSlave(path, 9600);
    QVERIFY(fd >= 0);

    QElapsedTimer t;
    t.start();
    QCOMPARE(::write(fd, readRequest(1, 0x80).constData(), 8), ssize_t(8));
    QList<Piece> pieces;
    const QByteArray bytes = readPty(fd, 5000, &pieces, &t);
    const qint64 elapsed = t.elapsed();
    ::close(fd);

    const SimFrame r = decodeOne(bytes);
    QVERIFY(r.crcOk);
    QCOMPARE(r.data.size(), 90);
    QVERIFY(bytes.size() >= 98);
    // 98 bytes at 960 bytes/s take about 100 ms on the line.
    QVERIFY2(elapsed >= 80, qPrintable(QString::number(elapsed)));
    // No piece came before the line could have carried it, after the request's own 8 bytes: a
    // busy machine only makes pieces later (and may join them), never earlier.
    const qint64 byteNs = 10'000'000'000LL / 9600;
    const qint64 slackNs = 2'000'000; // the reply's timer and the clocks' granularity
    int received = 0;
    for (const Piece& piece : qAsConst(pieces)) {
        received += piece.bytes.size();
        const qint64 wireNs = (8 + received) * byteNs;
        QVERIFY2(piece.atNs + slackNs >= wireNs,
                 qPrintable(QStringLiteral("%1 bytes after %2 us, the line needs %3 us")
                                .arg(received).arg(piece.atNs / 1000).arg(wireNs / 1000)));
    }
}

void TstSimTransports::ptyPacedWaitsForRequestWireTime()
{
    SimRunner runner;
    runner.bus()->addDevice(1, 0x71);
    runner.bus()->setPaced(true);
    const QString path = runner.bus()->openPty();
    const int fd = openSlave(path, 9600);
    QVERIFY(fd >= 0);

    // A 107-byte request needs about 110 ms at 9600 baud before the device can have seen it.
    const QByteArray write = SimFrame::encode(1, 0xFA, SimMsg::Write, 0x80, QByteArray(99, '\x22'));
    QCOMPARE(write.size(), 107);
    QElapsedTimer t;
    t.start();
    QCOMPARE(::write(fd, write.constData(), size_t(write.size())), ssize_t(write.size()));
    const SimFrame r = decodeOne(readPty(fd, 5000));
    const qint64 elapsed = t.elapsed();
    ::close(fd);
    QCOMPARE(int(r.type), int(SimMsg::Ack));
    QVERIFY2(elapsed >= 80, qPrintable(QString::number(elapsed)));
}

void TstSimTransports::tcpSeveralClients()
{
    SimRunner runner;
    runner.bus()->addDevice(1, 0x71);
    runner.bus()->addDevice(2, 0x72);
    const quint16 port = runner.bus()->listenTcp(0);
    QVERIFY(port != 0);

    QTcpSocket a, b;
    a.connectToHost(QHostAddress::LocalHost, port);
    b.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(a.waitForConnected(3000) && b.waitForConnected(3000));

    // Interleaved half frames on two connections do not mix.
    checkInterleavedRequests(a, 1, QByteArray::fromHex("7100"), b, 2, QByteArray::fromHex("7200"));
    if (QTest::currentTestFailed())
        return;

    // One client leaves; the other and a newcomer are still served.
    a.disconnectFromHost();
    b.write(readRequest(1, 0x61));
    QVERIFY(b.waitForBytesWritten(3000));
    QCOMPARE(decodeOne(readTcp(&b)).data, QByteArray::fromHex("7100"));
    QTcpSocket c;
    c.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(c.waitForConnected(3000));
    c.write(readRequest(2, 0x61));
    QVERIFY(c.waitForBytesWritten(3000));
    QCOMPARE(decodeOne(readTcp(&c)).data, QByteArray::fromHex("7200"));
}

void TstSimTransports::tcpPaced_data()
{
    QTest::addColumn<bool>("ticked");
    QTest::newRow("served as it comes") << false;
    QTest::newRow("served on a 1 ms tick") << true;
}

void TstSimTransports::tcpPaced()
{
    QFETCH(bool, ticked);
    SimRunner runner;
    SimTickedRunner tickedRunner(1);
    SimBus* bus = ticked ? tickedRunner.addBus() : runner.bus();
    auto dev = bus->addDevice(1, 0x71);
    dev->setRegister(0x80, QByteArray(92, '\x11'));
    bus->setPaced(true);
    bus->setBaudRate(9600);
    const quint16 port = bus->listenTcp(0);
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(s.waitForConnected(3000));

    QElapsedTimer t;
    t.start();
    s.write(readRequest(1, 0x80));
    QVERIFY(s.waitForBytesWritten(3000));
    const QByteArray bytes = readTcp(&s, 5000);
    const qint64 elapsed = t.elapsed();
    QCOMPARE(bytes.size(), 100);
    QVERIFY(decodeOne(bytes).crcOk);
    // The reply's 100 bytes take 104 ms on the line; never less, tick or not.
    QVERIFY2(elapsed >= 80, qPrintable(QString::number(elapsed)));
}

void TstSimTransports::tcpTickedBusesShareOneThread()
{
    SimTickedRunner runner(1);
    SimBus* first = runner.addBus();
    SimBus* second = runner.addBus();
    QCOMPARE(first->thread(), second->thread());
    first->addDevice(1, 0x71);
    second->addDevice(1, 0x72);
    const quint16 firstPort = first->listenTcp(0);
    const quint16 secondPort = second->listenTcp(0);
    QVERIFY(firstPort != 0 && secondPort != 0);
    SimTicker* ticker = runner.ticker();

    QTcpSocket a, b;
    a.connectToHost(QHostAddress::LocalHost, firstPort);
    b.connectToHost(QHostAddress::LocalHost, secondPort);
    QVERIFY(a.waitForConnected(3000) && b.waitForConnected(3000));
    QTRY_COMPARE(connectionsOf(ticker), 2);

    // A frame split across ticks is put together; each bus answers on its own connection.
    checkInterleavedRequests(a, 1, QByteArray::fromHex("7100"), b, 1, QByteArray::fromHex("7200"));
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(first->frameCount(), 1);
    QCOMPARE(second->frameCount(), 1);

    // A client that leaves is dropped; the other is still served.
    a.disconnectFromHost();
    QTRY_COMPARE(connectionsOf(ticker), 1);
    b.write(readRequest(1, 0x61));
    QVERIFY(b.waitForBytesWritten(3000));
    QCOMPARE(decodeOne(readTcp(&b)).data, QByteArray::fromHex("7200"));

    // Without connections the tick stops: nothing wakes the thread.
    b.disconnectFromHost();
    QTRY_COMPARE(connectionsOf(ticker), 0);
    const quint64 stopped = ticksOf(ticker);
    QTest::qWait(50);
    QCOMPARE(ticksOf(ticker), stopped);
}

// The time the ticked thread could not serve its buses shows as the longest gap between ticks.
void TstSimTransports::tickedThreadHeldUpShowsAsTickGap()
{
    SimTickedRunner runner(1);
    SimBus* bus = runner.addBus();
    bus->addDevice(1, 0x71);
    const quint16 port = bus->listenTcp(0);
    QVERIFY(port != 0);
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(client.waitForConnected(3000));
    SimTicker* ticker = runner.ticker();
    QTRY_VERIFY(ticksOf(ticker) > 0);

    // Held longer than the stall threshold: the stall is recorded from the tick before the hold
    // to the tick after it, and while it lasts it shows as going on until now.
    ticker->setStallThresholdMs(100);
    constexpr qint64 heldMs = 150;
    qint64 heldFromNs = 0;
    qint64 heldToNs = 0;
    QVector<SimTicker::Stall> whileHeld;
    QMetaObject::invokeMethod(
        ticker,
        [&] {
            heldFromNs = SimSender::nowNs();
            QThread::msleep(heldMs);
            heldToNs = SimSender::nowNs();
            whileHeld = ticker->stalls();
        },
        Qt::BlockingQueuedConnection);
    QTRY_VERIFY(ticker->longestTickGapNs() >= heldMs * 1'000'000);
    QVERIFY(!whileHeld.isEmpty());
    QVERIFY(whileHeld.last().startNs <= heldFromNs);
    QVERIFY(whileHeld.last().endNs >= heldToNs);
    // Recorded once the thread ticks again: its end no longer moves with the clock.
    const auto heldEnd = [&] {
        for (const SimTicker::Stall& stall : ticker->stalls()) {
            if (stall.startNs == whileHeld.last().startNs)
                return stall.endNs;
        }
        return qint64(-1);
    };
    QTRY_VERIFY(heldEnd() >= heldToNs && heldEnd() == heldEnd());
}

// Two buses served by one ticked thread, one client each: the requests each client sends while
// the thread is held (several in one write, so that all but the last reply are late), then
// those of a client that connects to the second bus after the stall. A stall counts the late
// replies of each bus's own connections, only those it held.
void TstSimTransports::stallCountsTheLateRepliesOfEachBus_data()
{
    QTest::addColumn<int>("heldOnFirst");
    QTest::addColumn<int>("heldOnSecond");
    QTest::addColumn<int>("afterOnSecond");
    QTest::addColumn<int>("lateOnFirst");
    QTest::addColumn<int>("lateOnSecond");

    QTest::newRow("two requests on one bus") << 2 << 0 << 0 << 1 << 0;
    QTest::newRow("each bus its own") << 2 << 1 << 0 << 1 << 0;
    QTest::newRow("both held back") << 3 << 2 << 0 << 2 << 1;
    QTest::newRow("a connection after the stall") << 2 << 0 << 2 << 1 << 0;
}

void TstSimTransports::stallCountsTheLateRepliesOfEachBus()
{
    QFETCH(int, heldOnFirst);
    QFETCH(int, heldOnSecond);
    QFETCH(int, afterOnSecond);
    QFETCH(int, lateOnFirst);
    QFETCH(int, lateOnSecond);

    SimTickedRunner runner(1);
    SimTicker* ticker = runner.ticker();
    SimBus* buses[2] = {runner.addBus(), runner.addBus()};
    quint16 ports[2] = {};
    QTcpSocket clients[3];
    for (int i = 0; i < 2; ++i) {
        buses[i]->addDevice(1, 0x71);
        ports[i] = buses[i]->listenTcp(0);
        QVERIFY(ports[i] != 0);
        clients[i].connectToHost(QHostAddress::LocalHost, ports[i]);
        QVERIFY(clients[i].waitForConnected(3000));
    }
    // A stall is a gap between ticks: the thread has ticked before it is held.
    QTRY_COMPARE(connectionsOf(ticker), 2);
    QTRY_VERIFY(ticksOf(ticker) > 0);
    // n requests in one write, and their n replies read.
    const auto ask = [](QTcpSocket& client, int n) {
        QByteArray requests;
        for (int i = 0; i < n; ++i)
            requests += readRequest(1, 0x61, quint8(0xFA + i));
        return n == 0 || (client.write(requests) == requests.size() && client.waitForBytesWritten(3000));
    };
    const auto replies = [](QTcpSocket& client, int n) {
        SimFrameDecoder decoder;
        int count = 0;
        for (int round = 0; round < 100 && count < n; ++round) {
            if (client.bytesAvailable() == 0 && !client.waitForReadyRead(3000))
                break;
            count += decoder.feed(client.readAll()).size();
        }
        return count;
    };

    ticker->setStallThresholdMs(100);
    constexpr qint64 heldMs = 150;
    // Shared with the held thread, which may outlast a failed test.
    const auto holding = std::make_shared<QSemaphore>();
    const auto written = std::make_shared<QSemaphore>();
    QMetaObject::invokeMethod(
        ticker,
        [holding, written] {
            holding->release();
            written->tryAcquire(1, 10000);
            QThread::msleep(heldMs);
        },
        Qt::QueuedConnection);
    QVERIFY(holding->tryAcquire(1, 10000));
    const qint64 writtenNs = SimSender::nowNs();
    const bool sent = ask(clients[0], heldOnFirst) && ask(clients[1], heldOnSecond);
    written->release();
    QVERIFY(sent);
    QCOMPARE(replies(clients[0], heldOnFirst), heldOnFirst);
    QCOMPARE(replies(clients[1], heldOnSecond), heldOnSecond);

    if (afterOnSecond > 0) {
        clients[2].connectToHost(QHostAddress::LocalHost, ports[1]);
        QVERIFY(clients[2].waitForConnected(3000));
        QTRY_COMPARE(connectionsOf(ticker), 3);
        QVERIFY(ask(clients[2], afterOnSecond));
        QCOMPARE(replies(clients[2], afterOnSecond), afterOnSecond);
    }

    // The replies leave while the tick that ends the stall serves; it is recorded after.
    const auto late = [&](const SimBus* bus) {
        for (const SimTicker::Stall& stall : ticker->stalls(bus)) {
            if (stall.startNs <= writtenNs && writtenNs <= stall.endNs)
                return stall.lateReplies;
        }
        return -1;
    };
    QTRY_COMPARE(late(buses[0]), lateOnFirst);
    QCOMPARE(late(buses[1]), lateOnSecond);
}

void TstSimTransports::udpInCallerThread()
{
    SimBus bus; // lives in the test's own thread: replies need the event loop to run
    auto dev = bus.addDevice(4, 0x1234);
    const quint16 port = bus.bindUdp(0);
    QVERIFY(port != 0);

    QUdpSocket client;
    QVERIFY(client.bind(QHostAddress(QHostAddress::LocalHost), 0));
    QList<QNetworkDatagram> received;
    connect(&client, &QUdpSocket::readyRead, this, [&] {
        while (client.hasPendingDatagrams())
            received.append(client.receiveDatagram());
    });

    // Two requests in one datagram: one reply datagram each, sent back to the sender.
    client.writeDatagram(readRequest(4, 0x61, 0xFA) + readRequest(4, 0x99, 0xFB), QHostAddress::LocalHost, port);
    QTRY_COMPARE(received.size(), 2);
    QCOMPARE(received.at(0).senderPort(), int(port));
    SimFrame r = decodeOne(received.at(0).data());
    QCOMPARE(received.at(0).data(), SimFrame::encode(0xFA, 4, SimMsg::Data, 0x61, QByteArray::fromHex("3412")));
    r = decodeOne(received.at(1).data());
    QCOMPARE(int(r.type), int(SimMsg::Nack));
    QCOMPARE(int(r.destination), 0xFB);

    // A reply in pieces leaves as one datagram per piece.
    received.clear();
    dev->setBehaviour(0x61, SimBehaviour::chunked({5}, {30}, 1));
    client.writeDatagram(readRequest(4, 0x61), QHostAddress::LocalHost, port);
    QTRY_COMPARE(received.size(), 2);
    QCOMPARE(received.at(0).data().size(), 5);
    QCOMPARE(received.at(0).data() + received.at(1).data(),
             SimFrame::encode(0xFA, 4, SimMsg::Data, 0x61, QByteArray::fromHex("3412")));
}

void TstSimTransports::absentAddressesRefusedWhenAsked()
{
    SimBus bus;
    bus.addDevice(4, 0x1234);
    const quint16 port = bus.bindUdp(0);
    QVERIFY(port != 0);
    QUdpSocket client;
    QVERIFY(client.bind(QHostAddress(QHostAddress::LocalHost), 0));
    QList<QByteArray> received;
    connect(&client, &QUdpSocket::readyRead, this, [&] {
        while (client.hasPendingDatagrams())
            received.append(client.receiveDatagram().data());
    });

    // A plain line: nothing answers for an empty address.
    client.writeDatagram(readRequest(5, 0x61), QHostAddress::LocalHost, port);
    QTRY_COMPARE(bus.frameCount(), 1);
    QTest::qWait(50);
    QVERIFY(received.isEmpty());

    // Refusing absent addresses: the module-type query is nacked from the empty address, any
    // other request to it stays unanswered, and the module that is there answers as before.
    bus.setRefusesAbsent(true);
    client.writeDatagram(readRequest(5, 0x61, 0xFB), QHostAddress::LocalHost, port);
    QTRY_COMPARE(received.size(), 1);
    QCOMPARE(received.at(0), SimFrame::encode(0xFB, 5, SimMsg::Nack, 0x61, QByteArray()));
    client.writeDatagram(readRequest(5, 0x62), QHostAddress::LocalHost, port);
    client.writeDatagram(readRequest(4, 0x61, 0xFC), QHostAddress::LocalHost, port);
    QTRY_COMPARE(received.size(), 2);
    QCOMPARE(received.at(1), SimFrame::encode(0xFC, 4, SimMsg::Data, 0x61, QByteArray::fromHex("3412")));
    QTest::qWait(50);
    QCOMPARE(received.size(), 2);
}

void TstSimTransports::frameRecord()
{
    SimBus bus;
    bus.addDevice(1, 0x71);
    bus.addDevice(2, 0x72)->setBehaviour(0x61, SimBehaviour::silence());
    const quint16 port = bus.bindUdp(0);
    QUdpSocket client;

    const QByteArray good = SimFrame::encode(1, 0xFA, SimMsg::Write, 0x70, QByteArray::fromHex("0D0102"));
    const QByteArray badCrc = SimFrame::encode(1, 0xFB, SimMsg::Read, 0x61, {}, 0x8000);
    const QByteArray shortFrame = QByteArray::fromHex("0D01020A");
    const QByteArray unaddressed = readRequest(9, 0x61, 0xFC);
    const QByteArray silent = readRequest(2, 0x61, 0xFD);
    for (const QByteArray& f : {good, badCrc, shortFrame, unaddressed, silent})
        client.writeDatagram(f, QHostAddress::LocalHost, port);
    QVERIFY(bus.waitForFrames(5, 5000));

    const QList<SimFrameRecord> recs = bus.frames();
    QCOMPARE(recs.size(), 5);
    QCOMPARE(recs.at(0).raw, good);
    QVERIFY(recs.at(0).wellFormed && recs.at(0).crcOk);
    QCOMPARE(int(recs.at(0).destination), 1);
    QCOMPARE(int(recs.at(0).source), 0xFA);
    QCOMPARE(int(recs.at(0).type), int(SimMsg::Write));
    QCOMPARE(int(recs.at(0).registerId), 0x70);
    QCOMPARE(recs.at(0).data, QByteArray::fromHex("0D0102"));
    QCOMPARE(recs.at(0).handledBy, 1);
    QVERIFY(recs.at(0).answered);
    QCOMPARE(recs.at(0).transport, QStringLiteral("udp"));

    QVERIFY(recs.at(1).wellFormed && !recs.at(1).crcOk);
    QCOMPARE(recs.at(1).handledBy, 1);
    QVERIFY(!recs.at(1).answered);

    QVERIFY(!recs.at(2).wellFormed);
    QCOMPARE(recs.at(2).raw, shortFrame);
    QCOMPARE(recs.at(2).handledBy, -1);

    QCOMPARE(recs.at(3).handledBy, -1);
    QVERIFY(!recs.at(3).answered);
    QCOMPARE(recs.at(4).handledBy, 2);
    QVERIFY(!recs.at(4).answered);

    for (int i = 1; i < recs.size(); ++i) {
        QVERIFY(recs.at(i).receivedNs >= recs.at(i - 1).receivedNs);
        QVERIFY(recs.at(i).timestamp >= recs.at(i - 1).timestamp);
    }
    QVERIFY(recs.first().timestamp.isValid());

    bus.clearFrames();
    QCOMPARE(bus.frameCount(), 0);
    QVERIFY(!bus.waitForFrames(1, 50));
}

void TstSimTransports::frameLogKeepsNewest_data()
{
    QTest::addColumn<int>("capacity");
    QTest::addColumn<int>("appended");
    QTest::addColumn<int>("since");
    QTest::addColumn<QList<int>>("kept");      // frame numbers, oldest first
    QTest::addColumn<QList<int>>("keptSince"); // numbers of since(since)

    QTest::newRow("below capacity") << 5 << 3 << 1 << QList<int>{0, 1, 2} << QList<int>{1, 2};
    QTest::newRow("full") << 3 << 3 << 0 << QList<int>{0, 1, 2} << QList<int>{0, 1, 2};
    QTest::newRow("oldest pushed out") << 3 << 7 << 5 << QList<int>{4, 5, 6} << QList<int>{5, 6};
    QTest::newRow("since a dropped frame") << 3 << 7 << 1 << QList<int>{4, 5, 6} << QList<int>{4, 5, 6};
    QTest::newRow("since the future") << 3 << 7 << 9 << QList<int>{4, 5, 6} << QList<int>{};
    QTest::newRow("0 keeps all") << 0 << 6 << 2 << QList<int>{0, 1, 2, 3, 4, 5} << QList<int>{2, 3, 4, 5};
}

void TstSimTransports::frameLogKeepsNewest()
{
    QFETCH(int, capacity);
    QFETCH(int, appended);
    QFETCH(int, since);
    QFETCH(QList<int>, kept);
    QFETCH(QList<int>, keptSince);

    const auto numbers = [](const QList<SimFrameRecord>& frames) {
        QList<int> out;
        for (const SimFrameRecord& f : frames)
            out << f.registerId;
        return out;
    };
    SimFrameLog log(capacity);
    for (int i = 0; i < appended; ++i) {
        SimFrameRecord rec;
        rec.registerId = quint8(i);
        log.append(rec);
    }
    QCOMPARE(log.total(), appended);
    QCOMPARE(numbers(log.kept()), kept);
    QCOMPARE(numbers(log.since(since)), keptSince);

    log.clear();
    QCOMPARE(log.total(), 0);
    QVERIFY(log.kept().isEmpty());
    QCOMPARE(log.capacity(), capacity);
}

// A bus that runs for hours keeps only its newest frames; the capacity comes from the code or
// from the JSON configuration, and lowering it drops the oldest frames at once.
void TstSimTransports::frameRecordIsBounded()
{
    SimBus bus;
    QCOMPARE(bus.frameRecordCapacity(), int(SimFrameLog::DefaultCapacity));
    QString error;
    QVERIFY2(SimConfig::load(R"({ "frameRecord": 4, "devices": [ { "address": 1, "moduleType": "0x71" } ] })",
                             &bus, &error),
             qPrintable(error));
    QCOMPARE(bus.frameRecordCapacity(), 4);
    QVERIFY(!SimConfig::load(R"({ "frameRecord": -1, "devices": [] })", &bus, &error));
    QCOMPARE(bus.frameRecordCapacity(), 4);

    const quint16 port = bus.bindUdp(0);
    QUdpSocket client;
    for (int id = 0x60; id < 0x66; ++id)
        client.writeDatagram(readRequest(1, quint8(id)), QHostAddress::LocalHost, port);
    QVERIFY(bus.waitForFrames(6, 5000));

    QCOMPARE(bus.frameCount(), 6);
    QList<int> ids;
    for (const SimFrameRecord& f : bus.frames())
        ids << f.registerId;
    QCOMPARE(ids, QList<int>({0x62, 0x63, 0x64, 0x65}));
    QCOMPARE(bus.framesSince(5).size(), 1);
    QCOMPARE(int(bus.framesSince(5).first().registerId), 0x65);

    bus.setFrameRecordCapacity(2);
    QCOMPARE(bus.frames().size(), 2);
    QCOMPARE(int(bus.frames().first().registerId), 0x64);
}

void TstSimTransports::waitForFramesAcrossThreads()
{
    SimRunner runner;
    runner.bus()->addDevice(1, 0x71);
    const quint16 port = runner.bus()->listenTcp(0);
    QVERIFY(!runner.bus()->waitForFrames(1, 50));

    // Another thread sends while this one waits on the record.
    QThread* sender = QThread::create([port] {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, port);
        if (!s.waitForConnected(3000))
            return;
        for (int i = 0; i < 3; ++i) {
            QThread::msleep(20);
            s.write(readRequest(1, 0x61));
            s.waitForBytesWritten(3000);
        }
        readTcp(&s, 1000);
    });
    sender->start();
    QVERIFY(runner.bus()->waitForFrames(3, 5000));
    QVERIFY(sender->wait(5000));
    delete sender;
    QCOMPARE(runner.bus()->frameCount(), 3);
}

void TstSimTransports::onlyLoopback_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("any") << QStringLiteral("0.0.0.0") << false;
    QTest::newRow("documentation net") << QStringLiteral("192.0.2.1") << false;
    QTest::newRow("loopback") << QStringLiteral("127.0.0.1") << true;
}

void TstSimTransports::onlyLoopback()
{
    QFETCH(QString, address);
    QFETCH(bool, allowed);
    SimBus bus;
    QCOMPARE(bus.listenTcp(0, QHostAddress(address)) != 0, allowed);
    QCOMPARE(bus.bindUdp(0, QHostAddress(address)) != 0, allowed);
    if (!allowed)
        QVERIFY(bus.errorString().contains(QLatin1String("loopback")));
}

QTEST_GUILESS_MAIN(TstSimTransports)
#include "tst_simtransports.moc"
