// The halvio-devsim program: its start-up lines, its transports, its configuration and its
// exit on SIGTERM and on end of input.

#include "simframe.h"
#include "simframedecoder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QNetworkDatagram>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtTest>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// Feeds the bytes to a fresh decoder and returns the first frame it yields, or a default-built
// SimFrame when none comes out, so a missing or broken reply fails the comparison that follows
// instead of reading from an empty list.
SimFrame decodeOne(const QByteArray& bytes)
{
    SimFrameDecoder decoder;
    const QList<SimFrame> frames = decoder.feed(bytes);
    return frames.isEmpty() ? SimFrame() : frames.first();
}

// Stops the readers once a 0x0D is followed somewhere later by a 0x0A; it checks neither length
// nor CRC, so the frame is only judged by decodeOne afterwards.
bool hasFrame(const QByteArray& buf)
{
    const int start = buf.indexOf('\x0D');
    return start >= 0 && buf.indexOf('\x0A', start) > start;
}

// Opens one new connection per request and reads until hasFrame holds, a wait runs out, or 100
// reads have passed; a failed connect returns an empty array. A short replyTimeoutMs is passed
// where silence is the expected answer.
QByteArray tcpAsk(quint16 port, const QByteArray& frame, int replyTimeoutMs = 3000)
{
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, port);
    if (!s.waitForConnected(3000))
        return {};
    s.write(frame);
    s.waitForBytesWritten(3000);
    QByteArray buf;
    for (int round = 0; round < 100 && !hasFrame(buf) && s.waitForReadyRead(replyTimeoutMs); ++round)
        buf += s.readAll();
    return buf;
}

// A read request from master 0xFA with no data bytes.
QByteArray readRequest(quint8 dev, quint8 reg)
{
    return SimFrame::encode(dev, 0xFA, SimMsg::Read, reg, {});
}

} // namespace

class TstSimProgram : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void startsServesAndStopsOnSigterm();
    void exitsAtEndOfInput();
    void configAndDevices();
    void refusesBadArguments_data();
    void refusesBadArguments();

private:
    // Starts the program and collects its start-up lines (one per transport).
    bool start(QProcess& p, const QStringList& args, int lines, QStringList* out);

    // Path of the halvio-devsim executable next to the test binary, set once in initTestCase and
    // used by every test.
    QString m_program;
};

void TstSimProgram::initTestCase()
{
    // Every test runs the real program as a child process, so the whole case fails here if it was
    // not built beside the test.
    m_program = QCoreApplication::applicationDirPath() + QStringLiteral("/halvio-devsim");
    QVERIFY2(QFileInfo(m_program).isExecutable(), qPrintable(m_program + " not built"));
}

// Succeeds only when exactly the requested number of lines arrives within 10 s of start; a batch
// that brings extra lines makes the count overshoot and also fails.
bool TstSimProgram::start(QProcess& p, const QStringList& args, int lines, QStringList* out)
{
    p.setProgram(m_program);
    p.setArguments(args);
    p.start();
    if (!p.waitForStarted(5000))
        return false;
    QElapsedTimer t;
    t.start();
    while (out->size() < lines && t.elapsed() < 10000) {
        // Lines already buffered are taken first, since waitForReadyRead only wakes on new data;
        // the wait gets the rest of the 10 s budget, at least 1 ms.
        if (!p.canReadLine() && !p.waitForReadyRead(int(qMax<qint64>(1, 10000 - t.elapsed()))))
            break;
        while (p.canReadLine())
            out->append(QString::fromLocal8Bit(p.readLine()).trimmed());
    }
    return out->size() == lines;
}

void TstSimProgram::startsServesAndStopsOnSigterm()
{
    QProcess p;
    QStringList lines;
    // With port 0 the program picks its own ports and reports them, one line per transport in the
    // order pty, tcp, udp, which the matches below rely on.
    QVERIFY(start(p, {"--pty", "--tcp", "0", "--udp", "0"}, 3, &lines));

    const QRegularExpression ptyLine(QStringLiteral("^pty (/dev/\\S+)$"));
    const QRegularExpression tcpLine(QStringLiteral("^tcp 127\\.0\\.0\\.1:(\\d+)$"));
    const QRegularExpression udpLine(QStringLiteral("^udp 127\\.0\\.0\\.1:(\\d+)$"));
    const auto pm = ptyLine.match(lines.value(0));
    const auto tm = tcpLine.match(lines.value(1));
    const auto um = udpLine.match(lines.value(2));
    QVERIFY2(pm.hasMatch() && tm.hasMatch() && um.hasMatch(), qPrintable(lines.join('|')));
    const quint16 tcpPort = quint16(tm.captured(1).toUInt());
    const quint16 udpPort = quint16(um.captured(1).toUInt());
    // A captured port of 0 would mean the line reported no usable port.
    QVERIFY(tcpPort != 0 && udpPort != 0);

    // The default device: address 1, module type 0x71.
    QCOMPARE(decodeOne(tcpAsk(tcpPort, readRequest(1, 0x61))).data, QByteArray::fromHex("7100"));

    QUdpSocket udp;
    udp.writeDatagram(readRequest(1, 0x64), QHostAddress::LocalHost, udpPort);
    QVERIFY(udp.waitForReadyRead(3000));
    const SimFrame ur = decodeOne(udp.receiveDatagram().data());
    QCOMPARE(int(ur.type), int(SimMsg::Data));

    const int fd = ::open(pm.captured(1).toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    QVERIFY(fd >= 0);
    // The encoded read request is 8 bytes, so exactly 8 written means the whole frame went to the
    // pseudo-terminal.
    QCOMPARE(::write(fd, readRequest(1, 0x61).constData(), 8), ssize_t(8));
    QByteArray buf;
    // Polls with a 3 s limit per wait and stops at the first complete frame or when a wait brings
    // nothing.
    for (int round = 0; round < 100 && !hasFrame(buf); ++round) {
        pollfd pfd {fd, POLLIN, 0};
        if (::poll(&pfd, 1, 3000) <= 0)
            break;
        char chunk[64];
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n > 0)
            buf.append(chunk, int(n));
    }
    ::close(fd);
    QCOMPARE(decodeOne(buf).data, QByteArray::fromHex("7100"));

    // A normal exit with code 0 shows the program handled SIGTERM and shut down itself rather than
    // being killed by the signal.
    p.terminate(); // SIGTERM
    QVERIFY(p.waitForFinished(5000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
}

void TstSimProgram::exitsAtEndOfInput()
{
    QProcess p;
    QStringList lines;
    QVERIFY(start(p, {"--tcp", "0", "--exit-on-eof"}, 1, &lines));
    QVERIFY(lines.first().startsWith(QLatin1String("tcp 127.0.0.1:")));
    // With --exit-on-eof the program must keep running while stdin stays open; closing the write
    // channel then gives it end of input.
    QVERIFY(!p.waitForFinished(200)); // still running while input is open
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished(5000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
}

void TstSimProgram::configAndDevices()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("bus.json"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Device 5 with module type 0x1234 and two registers; the first behaviour answers busy once
    // for register 0x64 only, the second has no register and answers nack once for any request to
    // the device.
    f.write(R"({ "devices": [
        { "address": 5, "moduleType": "0x1234",
          "registers": { "0x64": "2C01", "0x90": "de ad" },
          "behaviours": [ { "register": "0x64", "kind": "busy", "count": 1 },
                          { "kind": "nack", "count": 1 } ] } ] })");
    f.close();

    QProcess p;
    QStringList lines;
    // The --device entry adds device 7 with module type 0x20 on top of the file's devices.
    QVERIFY(start(p, {"--config", path, "--device", "7:0x20", "--tcp", "0"}, 1, &lines));
    // The start-up line ends in ":port", so the last colon-separated section is the port.
    const quint16 port = quint16(lines.first().section(QLatin1Char(':'), -1).toUInt());

    // The register's own busy first, then the device default (one nack), then normal.
    QCOMPARE(int(decodeOne(tcpAsk(port, readRequest(5, 0x64))).type), int(SimMsg::Busy));
    QCOMPARE(int(decodeOne(tcpAsk(port, readRequest(5, 0x64))).type), int(SimMsg::Nack));
    QCOMPARE(decodeOne(tcpAsk(port, readRequest(5, 0x64))).data, QByteArray::fromHex("2C01"));
    // The module type is answered low byte first: 0x1234 gives 34 12, and 0x20 on device 7 gives
    // 20 00.
    QCOMPARE(decodeOne(tcpAsk(port, readRequest(5, 0x61))).data, QByteArray::fromHex("3412"));
    QCOMPARE(decodeOne(tcpAsk(port, readRequest(5, 0x90))).data, QByteArray::fromHex("DEAD"));
    QCOMPARE(decodeOne(tcpAsk(port, readRequest(7, 0x61))).data, QByteArray::fromHex("2000"));
    // No default device when devices are given.
    QVERIFY(tcpAsk(port, readRequest(1, 0x61), 300).isEmpty());

    p.terminate();
    QVERIFY(p.waitForFinished(5000));
    QCOMPARE(p.exitCode(), 0);
}

void TstSimProgram::refusesBadArguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("tcp on any address") << QStringList{"--tcp", "0.0.0.0:0"} << "loopback";
    QTest::newRow("udp on a LAN address") << QStringList{"--udp", "192.0.2.1:0"} << "loopback";
    QTest::newRow("bad device") << QStringList{"--tcp", "0", "--device", "300:1"} << "ADDR:MODULETYPE";
    // Each row expects a non-zero exit and this piece of text in standard error.
    QTest::newRow("missing config") << QStringList{"--tcp", "0", "--config", "/nonexistent/x.json"} << "cannot read";
}

void TstSimProgram::refusesBadArguments()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    QProcess p;
    p.start(m_program, args);
    QVERIFY(p.waitForFinished(5000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QVERIFY(p.exitCode() != 0);
    // Nothing on standard output means no start-up line was printed, so the refusal came before
    // any transport opened.
    QVERIFY(p.readAllStandardOutput().isEmpty()); // nothing was opened
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    QVERIFY2(err.contains(message), qPrintable(err));
}

QTEST_GUILESS_MAIN(TstSimProgram)
#include "tst_simprogram.moc"
