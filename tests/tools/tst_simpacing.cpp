// Paced sending of the simulator: its precise timer, and the rule that no byte leaves before
// its wire time while a reply is complete when the line would have carried it.

#include "simbus.h"
#include "simframe.h"
#include "simprecisetimer.h"
#include "simrunner.h"
#include "simsender.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

struct tWrite
{
    qint64 atNs;
    int size;
};

} // namespace

class TstSimPacing : public QObject
{
    Q_OBJECT

private slots:
    void preciseTimerFiresOnceAtDeadline_data();
    void preciseTimerFiresOnceAtDeadline();
    void preciseTimerRearmAndStop();
    void pacedBytesNeverEarly_data();
    void pacedBytesNeverEarly();
    void ptyReplyNeverEarly();
    void inPlaceReplyNeverEarly_data();
    void inPlaceReplyNeverEarly();
    void writeThatClearsTheQueue();
};

void TstSimPacing::preciseTimerFiresOnceAtDeadline_data()
{
    QTest::addColumn<qint64>("offsetNs");
    QTest::newRow("deadline passed") << qint64(-1'000'000);
    QTest::newRow("sub-millisecond") << qint64(300'000);
    QTest::newRow("several milliseconds") << qint64(2'500'000);
}

void TstSimPacing::preciseTimerFiresOnceAtDeadline()
{
    QFETCH(qint64, offsetNs);
    SimPreciseTimer timer;
    qint64 firedNs = 0;
    connect(&timer, &SimPreciseTimer::timeout, this, [&] { firedNs = SimSender::nowNs(); });
    QSignalSpy spy(&timer, &SimPreciseTimer::timeout);
    const qint64 deadline = SimSender::nowNs() + offsetNs;
    timer.startAt(deadline);
    QVERIFY(timer.isActive());
    // A running event loop (not a polling wait) dispatches the expiry as soon as it happens.
    QVERIFY(spy.wait(2000));
    QVERIFY(!timer.isActive());
    QVERIFY2(firedNs >= deadline, qPrintable(QString::number(deadline - firedNs)));
    // Single shot: nothing more comes.
    QVERIFY(!spy.wait(10));
    QCOMPARE(spy.count(), 1);
}

void TstSimPacing::preciseTimerRearmAndStop()
{
    SimPreciseTimer timer;
    QSignalSpy spy(&timer, &SimPreciseTimer::timeout);

    // Re-arming replaces the earlier deadline, even one that has already passed.
    timer.startAt(SimSender::nowNs() - 1);
    const qint64 later = SimSender::nowNs() + 3'000'000;
    timer.startAt(later);
    QVERIFY(spy.wait(2000));
    QCOMPARE(spy.count(), 1);
    QVERIFY(SimSender::nowNs() >= later);

    // A stopped timer stays silent, also when its deadline had already passed.
    spy.clear();
    timer.startAt(SimSender::nowNs() + 1'000'000);
    timer.stop();
    timer.startAt(SimSender::nowNs() - 1);
    timer.stop();
    QVERIFY(!timer.isActive());
    QVERIFY(!spy.wait(20));
}

void TstSimPacing::pacedBytesNeverEarly_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<bool>("datagram");
    QTest::newRow("115200 stream") << 115200 << false;
    QTest::newRow("921600 stream") << 921600 << false;
    QTest::newRow("115200 datagram") << 115200 << true;
}

void TstSimPacing::pacedBytesNeverEarly()
{
    QFETCH(int, baud);
    QFETCH(bool, datagram);
    const QByteArray first(60, '\x11');
    const QByteArray second(40, '\x22');
    QList<tWrite> writes;
    QByteArray received;
    // A running event loop (not a polling wait, which would batch the writes itself).
    QEventLoop loop;
    SimSender sender([&](const QByteArray& b) {
        writes.append({ SimSender::nowNs(), b.size() });
        received += b;
        if (received.size() >= first.size() + second.size())
            loop.quit();
    });
    sender.setDatagramMode(datagram);

    const qint64 byteNs = SimSender::byteTimeNs(baud);
    const qint64 startNs = SimSender::nowNs();
    sender.send({ { first, 0 }, { second, 0 } }, baud);
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    loop.exec();
    QCOMPARE(received, first + second);
    QVERIFY(sender.isIdle());

    // No byte leaves before the line could have carried it.
    int total = 0;
    for (const tWrite& w : qAsConst(writes)) {
        total += w.size;
        QVERIFY2(w.atNs - startNs >= total * byteNs,
                 qPrintable(QStringLiteral("%1 bytes after %2 ns").arg(total).arg(w.atNs - startNs)));
    }
    if (datagram) {
        // One datagram per piece, each once its last byte is through.
        QCOMPARE(writes.size(), 2);
        QCOMPARE(writes.at(0).size, first.size());
        return;
    }
    // Bytes go in batches, not one wake-up per byte: per piece, one write per batch interval
    // of its wire time, plus its first and its last.
    const qint64 wireNs = (first.size() + second.size()) * byteNs;
    QVERIFY2(writes.size() <= wireNs / SimSender::MinBatchNs + 2 * 2,
             qPrintable(QString::number(writes.size())));
}

void TstSimPacing::ptyReplyNeverEarly()
{
    SimRunner runner;
    auto dev = runner.bus()->addDevice(1, 0x71);
    dev->setRegister(0x80, QByteArray(90, '\x11'));
    runner.bus()->setPaced(true);
    const QString path = runner.bus()->openPty();
    QVERIFY2(!path.isEmpty(), qPrintable(runner.bus()->errorString()));
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    QVERIFY(fd >= 0);
    termios tio {};
    tcgetattr(fd, &tio);
    cfmakeraw(&tio);
    cfsetispeed(&tio, B115200);
    cfsetospeed(&tio, B115200);
    tcsetattr(fd, TCSANOW, &tio);

    const QByteArray request = SimFrame::encode(1, 0xFA, SimMsg::Read, 0x80, {});
    const QByteArray reply = SimFrame::encode(0xFA, 1, SimMsg::Data, 0x80, QByteArray(90, '\x11'));
    const qint64 byteNs = SimSender::byteTimeNs(115200);
    const qint64 startNs = SimSender::nowNs();
    QCOMPARE(::write(fd, request.constData(), size_t(request.size())), ssize_t(request.size()));

    // The reply starts after the request has crossed the line, and no piece of it arrives before
    // the line could have carried it. How many pieces the reader sees depends on when it gets to
    // run: a reader that gets no processor for the reply's wire time reads it in one piece.
    QByteArray got;
    QList<tWrite> pieces;
    QElapsedTimer t;
    t.start();
    for (int round = 0; round < 10000 && got.size() < reply.size() && t.elapsed() < 5000; ++round) {
        pollfd p { fd, POLLIN, 0 };
        if (::poll(&p, 1, 100) <= 0)
            continue;
        char chunk[256];
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n <= 0)
            continue;
        got.append(chunk, int(n));
        pieces.append({ SimSender::nowNs(), got.size() });
    }
    ::close(fd);
    QCOMPARE(got, reply);
    for (const tWrite& piece : qAsConst(pieces)) {
        const qint64 due = (request.size() + piece.size) * byteNs;
        QVERIFY2(piece.atNs - startNs >= due,
                 qPrintable(QStringLiteral("%1 bytes after %2 ns, due %3")
                                .arg(piece.size).arg(piece.atNs - startNs).arg(due)));
    }
}

void TstSimPacing::inPlaceReplyNeverEarly_data()
{
    QTest::addColumn<qint64>("limitNs");
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<bool>("inPlace");
    QTest::newRow("due within the limit") << qint64(20'000'000) << 0 << true;
    QTest::newRow("due beyond the limit") << qint64(1'000'000) << 0 << false;
    QTest::newRow("a pause of its own") << qint64(20'000'000) << 2 << false;
    QTest::newRow("no limit") << qint64(0) << 0 << false;
}

void TstSimPacing::inPlaceReplyNeverEarly()
{
    QFETCH(qint64, limitNs);
    QFETCH(int, delayMs);
    QFETCH(bool, inPlace);
    const QByteArray reply(40, '\x33');
    QList<tWrite> writes;
    SimSender sender([&](const QByteArray& b) { writes.append({ SimSender::nowNs(), b.size() }); });
    sender.setDatagramMode(true);
    sender.setInPlaceWaitLimit(limitNs);

    const qint64 byteNs = SimSender::byteTimeNs(115200);
    const qint64 startNs = SimSender::nowNs();
    // Two replies back to back: the second one waits for the line behind the first.
    sender.send({ { reply, delayMs } }, 115200);
    sender.send({ { reply, delayMs } }, 115200);
    // Written by the calls themselves, or later from the event loop.
    QCOMPARE(writes.size(), inPlace ? 2 : 0);
    QTRY_COMPARE_WITH_TIMEOUT(writes.size(), 2, 2000);
    QVERIFY(sender.isIdle());
    for (int i = 0; i < writes.size(); ++i) {
        const qint64 due = qint64(i + 1) * reply.size() * byteNs + qint64(delayMs) * 1'000'000;
        QVERIFY2(writes.at(i).atNs - startNs >= due,
                 qPrintable(QStringLiteral("reply %1 after %2 ns, due %3").arg(i).arg(writes.at(i).atNs - startNs).arg(due)));
    }
}

// A write that fails ends the connection, and the transport then drops what is still queued:
// the sender stops after that write and sends nothing more.
void TstSimPacing::writeThatClearsTheQueue()
{
    QList<QByteArray> writes;
    SimSender* sender = nullptr;
    SimSender paced([&](const QByteArray& b) {
        writes.append(b);
        sender->clear();
    });
    sender = &paced;
    paced.setDatagramMode(true);
    paced.send({ { QByteArray("first"), 1 }, { QByteArray("second"), 0 } }, 115200);
    paced.send({ { QByteArray("third"), 0 } }, 115200);
    QTRY_COMPARE(writes.size(), 1);
    QCOMPARE(writes.first(), QByteArray("first"));
    QVERIFY(paced.isIdle());
    QTest::qWait(20);
    QCOMPARE(writes.size(), 1);
}

QTEST_GUILESS_MAIN(TstSimPacing)
#include "tst_simpacing.moc"
