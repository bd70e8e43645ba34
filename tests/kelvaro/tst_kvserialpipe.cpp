#include "kvprecisetimer.h"
#include "kvserialpipe.h"

#include "simpty.h"

#include <QAbstractEventDispatcher>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace {

// Reads of one descriptor fail the way a test sets; every other read is the system's. The
// serial device reads its line with the system's read(), which this program's own definition
// below takes over.
constexpr int kNoFault = 0;
constexpr int kEmptyRead = -1; // the read takes nothing and says nothing, the line still readable
std::atomic<int> g_faultFd {-1};
std::atomic<int> g_fault {kNoFault}; // kNoFault, kEmptyRead or an error number
std::atomic<int> g_failedReads {0};  // reads of that descriptor that took nothing

} // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t count)
{
    using ReadFunction = ssize_t (*)(int, void*, size_t);
    static const auto systemRead = reinterpret_cast<ReadFunction>(dlsym(RTLD_NEXT, "read"));
    if (fd < 0 || fd != g_faultFd.load())
        return systemRead(fd, buffer, count);
    const int fault = g_fault.load();
    if (fault != kNoFault) {
        ++g_failedReads;
        if (fault == kEmptyRead)
            return 0;
        errno = fault;
        return -1;
    }
    const ssize_t n = systemRead(fd, buffer, count);
    if (n <= 0)
        ++g_failedReads;
    return n;
}

namespace {

// Watches the reads of one descriptor for as long as it lives.
class ReadFaults
{
public:
    explicit ReadFaults(int fd)
    {
        g_fault = kNoFault;
        g_failedReads = 0;
        g_faultFd = fd;
    }
    ~ReadFaults()
    {
        g_faultFd = -1;
        g_fault = kNoFault;
    }
    ReadFaults(const ReadFaults&) = delete;
    ReadFaults& operator=(const ReadFaults&) = delete;

    void set(int fault) { g_fault = fault; }
    int failedReads() const { return g_failedReads.load(); }
};

// Another process's reader of the same line, as a modem manager probing a new port: a thread
// that opens the line a second time and, over and over, puts a byte on it from the far side and
// takes it at once, mostly before the pipe's read comes round.
class SecondReader
{
public:
    explicit SecondReader(const SimPty& pty)
        : m_master(pty.masterFd())
        , m_fd(::open(QFile::encodeName(pty.slavePath()).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC))
    {
        if (m_fd >= 0)
            m_thread = std::thread([this] { run(); });
    }
    ~SecondReader()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_fd >= 0)
            ::close(m_fd);
    }
    SecondReader(const SecondReader&) = delete;
    SecondReader& operator=(const SecondReader&) = delete;

    bool isRunning() const { return m_fd >= 0; }
    int taken() const { return m_taken.load(); }

private:
    void run()
    {
        // Bounded in count as well as by the test's stop.
        for (int round = 0; round < 100000 && !m_stop; ++round) {
            if (::write(m_master, "d", 1) != 1)
                break;
            char buf[64];
            ssize_t n;
            while ((n = ::read(m_fd, buf, sizeof buf)) > 0)
                m_taken += int(n);
            ::usleep(500);
        }
    }

    const int m_master;
    const int m_fd;
    std::atomic<bool> m_stop {false};
    std::atomic<int> m_taken {0};
    std::thread m_thread;
};

// The log lines (not debug output) of the link category that name a port, taken from Qt's
// message handler while the object lives.
class LinkNotes
{
public:
    explicit LinkNotes(const QString& port)
    {
        QMutexLocker locker(&s_lock);
        s_port = port;
        s_count = 0;
        s_matching = 0;
        s_first.clear();
        s_previous = qInstallMessageHandler(collect);
    }
    ~LinkNotes()
    {
        QMutexLocker locker(&s_lock);
        qInstallMessageHandler(s_previous);
        s_previous = nullptr;
    }
    LinkNotes(const LinkNotes&) = delete;
    LinkNotes& operator=(const LinkNotes&) = delete;

    // Lines that contain `text` are also counted apart.
    void countLinesWith(const QString& text)
    {
        QMutexLocker locker(&s_lock);
        s_text = text;
        s_matching = 0;
    }
    int count() const
    {
        QMutexLocker locker(&s_lock);
        return s_count;
    }
    int matching() const
    {
        QMutexLocker locker(&s_lock);
        return s_matching;
    }
    // The first lines, for a failure's message.
    QString first() const
    {
        QMutexLocker locker(&s_lock);
        return s_first.join(QLatin1Char('\n'));
    }

private:
    static void collect(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        QtMessageHandler previous;
        {
            QMutexLocker locker(&s_lock);
            if (type != QtDebugMsg && qstrcmp(context.category, "halvio.kelvaro.link") == 0
                && message.contains(s_port)) {
                ++s_count;
                if (!s_text.isEmpty() && message.contains(s_text))
                    ++s_matching;
                if (s_first.size() < 8)
                    s_first.append(message);
                return;
            }
            previous = s_previous;
        }
        if (previous)
            previous(type, context, message);
    }

    static QMutex s_lock;
    static QtMessageHandler s_previous;
    static QString s_port;
    static QString s_text;
    static int s_count;
    static int s_matching;
    static QStringList s_first;
};

QMutex LinkNotes::s_lock;
QtMessageHandler LinkNotes::s_previous = nullptr;
QString LinkNotes::s_port;
QString LinkNotes::s_text;
int LinkNotes::s_count = 0;
int LinkNotes::s_matching = 0;
QStringList LinkNotes::s_first;

// The pipe's serial device, whose error reports the tests deliver as it would.
QSerialPort* serialDevice(KVSerialPipe& pipe)
{
    return pipe.findChild<QSerialPort*>();
}

bool writeMaster(const SimPty& pty, const QByteArray& bytes)
{
    return ::write(pty.masterFd(), bytes.constData(), size_t(bytes.size())) == bytes.size();
}

// Whatever the pipe has written so far, waiting (bounded) until `expected` bytes have come.
QByteArray readMaster(const SimPty& pty, int expected, int timeoutMs = 3000)
{
    QByteArray got;
    QDeadlineTimer deadline(timeoutMs);
    while (got.size() < expected && !deadline.hasExpired()) {
        char buf[256];
        const ssize_t n = ::read(pty.masterFd(), buf, sizeof buf);
        if (n > 0)
            got.append(buf, int(n));
        else
            QTest::qWait(5);
    }
    return got;
}

// What the pipe has written so far, waiting (bounded) on the descriptor alone: the event loop
// of this thread does not run meanwhile.
QByteArray readMasterWithoutLoop(const SimPty& pty, int expected, int timeoutMs = 2000)
{
    QByteArray got;
    QDeadlineTimer deadline(timeoutMs);
    while (got.size() < expected && !deadline.hasExpired()) {
        pollfd p { pty.masterFd(), POLLIN, 0 };
        if (::poll(&p, 1, int(qMax<qint64>(1, deadline.remainingTime()))) <= 0)
            continue;
        char buf[256];
        const ssize_t n = ::read(pty.masterFd(), buf, sizeof buf);
        if (n > 0)
            got.append(buf, int(n));
    }
    return got;
}

// Collects what the pipe hands out until `expected` bytes have come (bounded).
QByteArray drainPipe(KVPipe& pipe, int expected, int timeoutMs = 3000)
{
    QByteArray got = pipe.getRxBytesAll();
    QDeadlineTimer deadline(timeoutMs);
    while (got.size() < expected && !deadline.hasExpired()) {
        QTest::qWait(5);
        got += pipe.getRxBytesAll();
    }
    return got;
}

// Takes what the pipe hands out as the program's reader does: only when the pipe announces bytes
// (sigRxBytesReady), never by asking on its own. Asking would make the serial device watch its
// input again by itself, so a port whose watch stayed off would still seem to work.
class ReadyReader
{
public:
    explicit ReadyReader(KVPipe& pipe)
        : m_pipe(pipe)
    {
        m_connection = QObject::connect(&pipe, &KVPipe::sigRxBytesReady, [this] { m_got += m_pipe.getRxBytesAll(); });
    }
    ~ReadyReader() { QObject::disconnect(m_connection); }
    ReadyReader(const ReadyReader&) = delete;
    ReadyReader& operator=(const ReadyReader&) = delete;

    // What it took, once that ends with `tail` or the time is up.
    QByteArray until(const QByteArray& tail, int timeoutMs)
    {
        QTest::qWaitFor([&] { return m_got.endsWith(tail); }, timeoutMs);
        return m_got;
    }

private:
    KVPipe& m_pipe;
    QMetaObject::Connection m_connection;
    QByteArray m_got;
};

// Drains the master side without waiting; true when nothing was there.
bool masterIsEmpty(const SimPty& pty)
{
    char buf[64];
    const ssize_t n = ::read(pty.masterFd(), buf, sizeof buf);
    return n <= 0 && (n == 0 || errno == EAGAIN || errno == EWOULDBLOCK);
}

const QByteArray kFrameBytes = QByteArray::fromHex("00010a0d11137e7dff8055aa");

// Bytes still pass both ways through the pipe, their arrival announced as its reader expects.
bool passesBytes(KVSerialPipe& pipe, const SimPty& pty)
{
    QSignalSpy ready(&pipe, &KVPipe::sigRxBytesReady);
    if (!writeMaster(pty, "in") || !ready.wait(3000) || drainPipe(pipe, 2) != QByteArray("in"))
        return false;
    QByteArray tx("out");
    pipe.slotSendTxBytes(tx.data(), tx.size());
    return readMaster(pty, 3) == QByteArray("out");
}

// How many of the serial device's reports recorded by the spy are read errors of either kind.
int readErrorCount(const QSignalSpy& errors)
{
    int n = 0;
    for (const QList<QVariant>& args : errors) {
        const auto error = args.at(0).value<QSerialPort::SerialPortError>();
        n += error == QSerialPort::ReadError || error == QSerialPort::ResourceError;
    }
    return n;
}

} // namespace

class TestKVSerialPipe : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void openSetsRateFromSpeedIndex_data();
    void openSetsRateFromSpeedIndex();
    void reopenWhileOpen();
    void changeSpeed_data();
    void changeSpeed();
    void changeSpeedFailedReopenKeepsRequest();
    void failedOpenSetsTextAndSuccessClearsIt();
    void failedOpenIsNoLoss_data();
    void failedOpenIsNoLoss();
    void failedSpeedChangeReopenIsALoss();
    void closedPipeDoesNothing_data();
    void closedPipeDoesNothing();
    void bytesBothWays();
    void writeLeavesBeforeTheLoopTurns();
    void discardRxDropsPendingInput();
    void errorMessages_data();
    void errorMessages();
    void runtimeErrors_data();
    void runtimeErrors();
    void staleErrorNumberOnLiveLineKeepsThePort_data();
    void staleErrorNumberOnLiveLineKeepsThePort();
    void farSideClosedIsReportedOnce();
    void failingReadsOnALiveLineAreBounded_data();
    void failingReadsOnALiveLineAreBounded();

private:
    SimPty* m_pty = nullptr;
};

void TestKVSerialPipe::init()
{
    qRegisterMetaType<QSerialPort::SerialPortError>(); // for the spies on the serial device
    m_pty = new SimPty;
    if (!m_pty->isValid())
        QSKIP(qPrintable("no pseudo-terminal: " + m_pty->errorString()));
}

void TestKVSerialPipe::cleanup()
{
    delete m_pty;
    m_pty = nullptr;
}

void TestKVSerialPipe::openSetsRateFromSpeedIndex_data()
{
    QTest::addColumn<int>("speedCap");
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("index");

    QTest::newRow("0") << 0 << 115200 << 0;
    QTest::newRow("1") << 1 << 230400 << 1;
    QTest::newRow("2") << 2 << 460800 << 2;
    QTest::newRow("3") << 3 << 921600 << 3;
    QTest::newRow("4 falls back") << 4 << 115200 << 0;
    QTest::newRow("-1 falls back") << -1 << 115200 << 0;
    QTest::newRow("127 falls back") << 127 << 115200 << 0;
}

void TestKVSerialPipe::openSetsRateFromSpeedIndex()
{
    QFETCH(int, speedCap);
    QFETCH(int, baud);
    QFETCH(int, index);

    KVSerialPipe pipe(m_pty->slavePath(), 50, nullptr);
    QSignalSpy fatal(&pipe, &KVPipe::sigFatalError);

    QVERIFY(pipe.open(qint8(speedCap)));
    QVERIFY(pipe.isOpen());
    QCOMPARE(m_pty->baudRate(), baud);
    QCOMPARE(int(pipe.pipeSpeed()), index);
    QVERIFY(pipe.getOpenErrMessage().isEmpty());
    // A pseudo-terminal refuses the modem lines; that must not count as a fatal error.
    QCOMPARE(fatal.count(), 0);

    pipe.close();
    QVERIFY(!pipe.isOpen());
    QCOMPARE(fatal.count(), 0);
}

void TestKVSerialPipe::reopenWhileOpen()
{
    KVSerialPipe pipe(m_pty->slavePath(), 50, nullptr);
    QVERIFY(pipe.open());
    QCOMPARE(m_pty->baudRate(), 115200);

    QVERIFY(writeMaster(*m_pty, kFrameBytes));
    QTRY_COMPARE(pipe.getRxBytesAvailable(), qint64(kFrameBytes.size()));

    QVERIFY(pipe.open(1));
    QVERIFY(pipe.isOpen());
    QCOMPARE(m_pty->baudRate(), 230400);
    QCOMPARE(int(pipe.pipeSpeed()), 1);
    QCOMPARE(pipe.getRxBytesAvailable(), qint64(0)); // closed and cleared on the way

    // Still a working port afterwards.
    QVERIFY(writeMaster(*m_pty, "ok"));
    QCOMPARE(drainPipe(pipe, 2), QByteArray("ok"));
}

void TestKVSerialPipe::changeSpeed_data()
{
    QTest::addColumn<int>("openIndex");
    QTest::addColumn<int>("speedCap");
    QTest::addColumn<bool>("reopened");
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("index");

    QTest::newRow("same index 0") << 0 << 0 << false << 115200 << 0;
    QTest::newRow("same index 3") << 3 << 3 << false << 921600 << 3;
    QTest::newRow("0 to 2") << 0 << 2 << true << 460800 << 2;
    QTest::newRow("2 to 0") << 2 << 0 << true << 115200 << 0;
    QTest::newRow("0 to 5 reopens at 0") << 0 << 5 << true << 115200 << 0;
}

void TestKVSerialPipe::changeSpeed()
{
    QFETCH(int, openIndex);
    QFETCH(int, speedCap);
    QFETCH(bool, reopened);
    QFETCH(int, baud);
    QFETCH(int, index);

    KVSerialPipe pipe(m_pty->slavePath(), 50, nullptr);
    QSignalSpy fatal(&pipe, &KVPipe::sigFatalError);
    QVERIFY(pipe.open(qint8(openIndex)));

    // Input waiting in the port tells whether it was closed and reopened: reopening drops it.
    QVERIFY(writeMaster(*m_pty, kFrameBytes));
    QTRY_COMPARE(pipe.getRxBytesAvailable(), qint64(kFrameBytes.size()));

    pipe.slotChangeSpeed(qint8(speedCap));

    QVERIFY(pipe.isOpen());
    QCOMPARE(m_pty->baudRate(), baud);
    QCOMPARE(int(pipe.pipeSpeed()), index);
    QCOMPARE(pipe.getRxBytesAvailable(), reopened ? qint64(0) : qint64(kFrameBytes.size()));
    QCOMPARE(fatal.count(), 0);
}

void TestKVSerialPipe::changeSpeedFailedReopenKeepsRequest()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString missing = dir.filePath("ttyMissing");

    KVSerialPipe pipe(missing, 50, nullptr);
    pipe.slotChangeSpeed(2);

    QVERIFY(!pipe.isOpen());
    QCOMPARE(int(pipe.pipeSpeed()), 2);
    QCOMPARE(pipe.getOpenErrMessage(), pipe.getErrorMessage(QSerialPort::DeviceNotFoundError));
}

void TestKVSerialPipe::failedOpenSetsTextAndSuccessClearsIt()
{
    // The port name is a link that does not exist yet; once it points at the terminal the same
    // pipe opens.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString link = dir.filePath("ttyLink");

    KVSerialPipe pipe(link, 50, nullptr);
    QVERIFY(!pipe.open(2));
    QVERIFY(!pipe.isOpen());
    QCOMPARE(pipe.getOpenErrMessage(),
             QStringLiteral("An error occurred while attempting to open a non-existing device."));
    QCOMPARE(int(pipe.pipeSpeed()), 0); // untouched by the failure

    QVERIFY(QFile::link(m_pty->slavePath(), link));
    QVERIFY(pipe.open(2));
    QVERIFY(pipe.isOpen());
    QVERIFY(pipe.getOpenErrMessage().isEmpty());
    QCOMPARE(int(pipe.pipeSpeed()), 2);
    QCOMPARE(m_pty->baudRate(), 460800);
}

// A port that cannot be opened is an open that failed, reported once through the open's
// result and text; the pipe never reports it as a lost device, neither the first time nor when
// the open is tried again.
void TestKVSerialPipe::failedOpenIsNoLoss_data()
{
    QTest::addColumn<bool>("held");
    QTest::addColumn<int>("code");
    QTest::newRow("missing path") << false << int(QSerialPort::DeviceNotFoundError);
    QTest::newRow("held by another pipe") << true << int(QSerialPort::PermissionError);
}

void TestKVSerialPipe::failedOpenIsNoLoss()
{
    QFETCH(bool, held);
    QFETCH(int, code);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = held ? m_pty->slavePath() : dir.filePath("ttyMissing");

    KVSerialPipe holder(m_pty->slavePath(), 50, nullptr);
    QSignalSpy holderFatal(&holder, &KVPipe::sigFatalError);
    if (held)
        QVERIFY(holder.open());

    KVSerialPipe pipe(path, 50, nullptr);
    QSignalSpy fatal(&pipe, &KVPipe::sigFatalError);
    for (int attempt = 0; attempt < 2; ++attempt) {
        QVERIFY(!pipe.open());
        QVERIFY(!pipe.isOpen());
        QCOMPARE(pipe.getOpenErrMessage(), pipe.getErrorMessage(QSerialPort::SerialPortError(code)));
    }
    QCoreApplication::processEvents(); // a report queued by the failure would be out now
    QCOMPARE(fatal.count(), 0);

    if (held) {
        QVERIFY(passesBytes(holder, *m_pty));
        QCOMPARE(holderFatal.count(), 0);
    }
}

// A speed change closes the open port and opens it again; when the second open fails, the
// working port is gone, which its owner must hear once.
void TestKVSerialPipe::failedSpeedChangeReopenIsALoss()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString link = dir.filePath("ttyLink");
    QVERIFY(QFile::link(m_pty->slavePath(), link));

    KVSerialPipe pipe(link, 50, nullptr);
    QSignalSpy fatal(&pipe, &KVPipe::sigFatalError);
    QVERIFY(pipe.open());
    QVERIFY(QFile::remove(link));

    pipe.slotChangeSpeed(2);
    QCoreApplication::processEvents();
    QVERIFY(!pipe.isOpen());
    QCOMPARE(fatal.count(), 1);
    QCOMPARE(fatal.at(0).at(0).toString(),
             QStringLiteral("An I/O error %1 occurred on pipe %2").arg(int(QSerialPort::DeviceNotFoundError)).arg(link));
}

void TestKVSerialPipe::closedPipeDoesNothing_data()
{
    QTest::addColumn<bool>("openFirst");
    QTest::newRow("never opened") << false;
    QTest::newRow("opened and closed") << true;
}

void TestKVSerialPipe::closedPipeDoesNothing()
{
    QFETCH(bool, openFirst);

    KVSerialPipe pipe(m_pty->slavePath(), 50, nullptr);
    QSignalSpy fatal(&pipe, &KVPipe::sigFatalError);
    QSignalSpy sent(&pipe, &KVPipe::sigTxBytesSend);
    QSignalSpy ready(&pipe, &KVPipe::sigRxBytesReady);

    if (openFirst) {
        QVERIFY(pipe.open());
        pipe.close();
    }
    QVERIFY(!pipe.isOpen());
    pipe.close(); // closing twice is harmless
    QVERIFY(!pipe.isOpen());

    QVERIFY(writeMaster(*m_pty, kFrameBytes));
    QByteArray tx("abc");
    pipe.slotSendTxBytes(tx.data(), tx.size());
    pipe.slotDiscardTxBytes();
    pipe.slotDiscardRxBytes();
    QTest::qWait(20); // let a stray notifier fire if there were one

    QCOMPARE(pipe.getRxBytesAll(), QByteArray());
    QCOMPARE(pipe.getRxBytesAvailable(), qint64(0));
    QVERIFY(masterIsEmpty(*m_pty));
    QCOMPARE(sent.count(), 0);
    QCOMPARE(ready.count(), 0);
    QCOMPARE(fatal.count(), 0); // no "device not open" report from the serial device
}

void TestKVSerialPipe::bytesBothWays()
{
    KVSerialPipe pipe(m_pty->slavePath(), 50, nullptr);
    QSignalSpy ready(&pipe, &KVPipe::sigRxBytesReady);
    QSignalSpy sent(&pipe, &KVPipe::sigTxBytesSend);
    QSignalSpy fatal(&pipe, &KVPipe::sigFatalError);
    QVERIFY(pipe.open(3));

    // Device to pipe: every byte value comes through untranslated.
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    QVERIFY(writeMaster(*m_pty, all));
    QCOMPARE(drainPipe(pipe, all.size()), all);
    QVERIFY(ready.count() >= 1);

    // Pipe to device, with the written count reported.
    QByteArray tx = kFrameBytes;
    pipe.slotSendTxBytes(tx.data(), tx.size());
    QCOMPARE(readMaster(*m_pty, tx.size()), kFrameBytes);
    qint64 reported = 0;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            reported = 0;
            for (const QList<QVariant>& args : qAsConst(sent))
                reported += args.at(0).toLongLong();
            return reported == tx.size();
        }(),
        3000);
    QCOMPARE(fatal.count(), 0);
}

void TestKVSerialPipe::writeLeavesBeforeTheLoopTurns()
{
    KVSerialPipe pipe(m_pty->slavePath(), 50, nullptr);
    QSignalSpy sent(&pipe, &KVPipe::sigTxBytesSend);
    QVERIFY(pipe.open(3));

    // The response time of a request runs from its sending: the bytes must be on the line
    // when the send returns, not one turn of the event loop later.
    QByteArray tx = kFrameBytes;
    pipe.slotSendTxBytes(tx.data(), tx.size());
    QCOMPARE(readMasterWithoutLoop(*m_pty, tx.size()), kFrameBytes);

    // The written count is still reported, once.
    QTRY_COMPARE(sent.count(), 1);
    QCOMPARE(sent.first().at(0).toLongLong(), qint64(tx.size()));
    QTest::qWait(20);
    QCOMPARE(sent.count(), 1);
    QVERIFY(masterIsEmpty(*m_pty));
}

void TestKVSerialPipe::discardRxDropsPendingInput()
{
    KVSerialPipe pipe(m_pty->slavePath(), 50, nullptr);
    QVERIFY(pipe.open());
    QVERIFY(writeMaster(*m_pty, kFrameBytes));
    QTRY_COMPARE(pipe.getRxBytesAvailable(), qint64(kFrameBytes.size()));

    pipe.slotDiscardRxBytes();
    QCOMPARE(pipe.getRxBytesAvailable(), qint64(0));
    QCOMPARE(pipe.getRxBytesAll(), QByteArray());

    pipe.slotDiscardTxBytes(); // nothing queued: the port stays usable
    QVERIFY(writeMaster(*m_pty, "next"));
    QCOMPARE(drainPipe(pipe, 4), QByteArray("next"));
}

void TestKVSerialPipe::errorMessages_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");

    const QString unidentified = QStringLiteral("An unidentified error occurred.");
    QTest::newRow("0 no error") << 0 << QString();
    QTest::newRow("1 not found")
        << 1 << "An error occurred while attempting to open a non-existing device.";
    QTest::newRow("2 permission")
        << 2
        << "An error occurred while attempting to open an already opened device by another "
           "process or a user not having enough permission and credentials to open.";
    QTest::newRow("3 open")
        << 3 << "An error occurred while attempting to open an already opened device in this "
                "object.";
    QTest::newRow("4 parity") << 4 << unidentified;
    QTest::newRow("5 framing") << 5 << unidentified;
    QTest::newRow("6 break") << 6 << unidentified;
    QTest::newRow("7 write") << 7 << "An I/O error occurred while writing the data.";
    QTest::newRow("8 read") << 8 << "An I/O error occurred while reading the data.";
    QTest::newRow("9 resource")
        << 9 << "An I/O error occurred when a resource becomes unavailable, e.g. when the device "
                "is unexpectedly removed from the system.";
    QTest::newRow("10 unsupported")
        << 10 << "The requested device operation is not supported or prohibited by the running "
                 "operating system.";
    QTest::newRow("11 unknown") << 11 << unidentified;
    QTest::newRow("12 timeout")
        << 12 << "A timeout error occurred. This value was introduced in QtSerialPort 5.2.";
    QTest::newRow("13 not open")
        << 13 << "This error occurs when an operation is executed that can only be successfully "
                 "performed if the device is open. This value was introduced in QtSerialPort "
                 "5.2.";
    QTest::newRow("99 other") << 99 << unidentified;
    QTest::newRow("-1 other") << -1 << unidentified;
}

void TestKVSerialPipe::errorMessages()
{
    QFETCH(int, code);
    QFETCH(QString, text);

    KVSerialPipe pipe(QStringLiteral("COM3"), 50, nullptr);
    QCOMPARE(pipe.getErrorMessage(static_cast<QSerialPort::SerialPortError>(code)), text);
}

// An error report of the serial device closes the pipe (reported to its owner, who closes it)
// only when the device is gone: not found, its far side closed, or the port no longer open.
// With the port open and its line up the pipe stays usable, whatever the code says.
void TestKVSerialPipe::runtimeErrors_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("fatal");

    for (int code = 0; code <= 13; ++code) {
        const bool ignored = code == QSerialPort::NoError || code == QSerialPort::UnsupportedOperationError;
        const bool gone = code == QSerialPort::DeviceNotFoundError;
        QTest::addRow("code %d, line up", code) << code << "line up" << gone;
        QTest::addRow("code %d, port closed under the pipe", code) << code << "port closed" << !ignored;
        // Once the far side is gone the device itself goes on reporting errors: the codes that
        // are ignored would be followed by those.
        if (!ignored)
            QTest::addRow("code %d, far side closed", code) << code << "far side closed" << true;
    }
}

void TestKVSerialPipe::runtimeErrors()
{
    QFETCH(int, code);
    QFETCH(QString, state);
    QFETCH(bool, fatal);
    const auto error = static_cast<QSerialPort::SerialPortError>(code);
    const QString path = m_pty->slavePath();

    KVSerialPipe pipe(path, 50, nullptr);
    QVERIFY(pipe.open());
    QSerialPort* device = serialDevice(pipe);
    QVERIFY(device);
    QSignalSpy spy(&pipe, &KVPipe::sigFatalError);
    if (state == QLatin1String("port closed"))
        device->close();
    else if (state == QLatin1String("far side closed")) {
        delete m_pty;
        m_pty = nullptr;
    }

    // Delivered the way the serial device reports it; a second report of a lost device is not
    // passed on again.
    emit device->errorOccurred(error);
    emit device->errorOccurred(error);

    QVERIFY(pipe.isOpen()); // closing is left to the pipe's owner
    if (!fatal) {
        QCOMPARE(spy.count(), 0);
        if (state == QLatin1String("line up")) {
            QVERIFY(device->isOpen());
            QVERIFY(passesBytes(pipe, *m_pty));
            QCOMPARE(spy.count(), 0);
        }
        return;
    }
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("An I/O error %1 occurred on pipe %2").arg(code).arg(path));
    if (state == QLatin1String("far side closed")) {
        // The hung-up line keeps the device reporting errors while the owner has not closed it.
        QTest::qWait(50);
        QCOMPARE(spy.count(), 1);
    }
    // Reopened, the pipe reports a loss again.
    if (state != QLatin1String("port closed"))
        return;
    QVERIFY(pipe.open());
    device->close();
    emit device->errorOccurred(QSerialPort::ResourceError);
    QCOMPARE(spy.count(), 2);
}

// The real case behind a read error on a working port: the port was seen readable, and in the
// same turn of the event loop a handler sends a request, which discards the input, so the read
// finds nothing (a reply that arrives just as its time-out ends does this). Such a read has no
// error number of its own, and the serial device names whatever number an earlier call left in
// the thread: EAGAIN after the port loop's timer was stopped with its expiry unread, which it
// calls a resource error. The line is up, so the port stays open and keeps receiving.
void TestKVSerialPipe::staleErrorNumberOnLiveLineKeepsThePort_data()
{
    QTest::addColumn<int>("leftBehind"); // 0: the loop timer's own read leaves it
    QTest::newRow("a due timer's handler discards") << -1;
    QTest::newRow("loop timer stopped after its expiry") << 0;
    QTest::newRow("EAGAIN left by another call") << EAGAIN;
    QTest::newRow("EIO left by another call") << EIO;
}

void TestKVSerialPipe::staleErrorNumberOnLiveLineKeepsThePort()
{
    QFETCH(int, leftBehind);
    const QByteArray dispatcher = QAbstractEventDispatcher::instance()->metaObject()->className();
    if (dispatcher != "QEventDispatcherGlib")
        QSKIP("only the GLib event dispatcher runs posted events and due timers between its poll and the readiness it saw");

    // The timer's descriptor is watched before the port's, as in a port thread.
    KVPreciseTimer loopTimer;
    KVSerialPipe pipe(m_pty->slavePath(), 50, nullptr);
    QVERIFY(pipe.open());
    QSerialPort* device = serialDevice(pipe);
    QVERIFY(device);
    QSignalSpy errors(device, &QSerialPort::errorOccurred);
    QSignalSpy fatal(&pipe, &KVPipe::sigFatalError);

    for (int attempt = 0; attempt < 20 && readErrorCount(errors) == 0; ++attempt) {
        QVERIFY(writeMaster(*m_pty, kFrameBytes));
        pollfd line {int(device->handle()), POLLIN, 0};
        QCOMPARE(::poll(&line, 1, 3000), 1); // the bytes are there, not yet read
        if (leftBehind == 0) {
            loopTimer.start(1);
            QThread::usleep(500); // its expiry is there too, not yet read
        }
        // Runs after the loop's next poll and before the readiness it saw is handled.
        const auto discard = [&] {
            pipe.slotDiscardRxBytes();
            if (leftBehind == 0)
                loopTimer.stop();
            else if (leftBehind > 0)
                errno = leftBehind;
        };
        if (leftBehind < 0)
            QTimer::singleShot(0, &pipe, discard);
        else
            QMetaObject::invokeMethod(&pipe, discard, Qt::QueuedConnection);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    QVERIFY2(readErrorCount(errors) > 0, "the read never found the input gone");

    QCOMPARE(fatal.count(), 0);
    QVERIFY(pipe.isOpen());
    QVERIFY(device->isOpen());
    QVERIFY(passesBytes(pipe, *m_pty));
    QVERIFY(passesBytes(pipe, *m_pty));
    QCOMPARE(fatal.count(), 0);
}

// The far side of the terminal closes (the device is gone): the pipe reports the loss once and
// stops the serial device's work with it, so that no stream of errors follows while its owner
// has not closed it yet.
void TestKVSerialPipe::farSideClosedIsReportedOnce()
{
    // Reports of the serial device from the one that was reported on, until it stopped: that
    // one, and what the same turn of the event loop had already seen.
    constexpr int kErrorsAfterReport = 2;

    const QString path = m_pty->slavePath();
    KVSerialPipe pipe(path, 50, nullptr);
    QVERIFY(pipe.open());
    QSerialPort* device = serialDevice(pipe);
    QVERIFY(device);
    QSignalSpy fatal(&pipe, &KVPipe::sigFatalError);
    int errorsAtReport = -1;
    int errors = 0;
    connect(device, &QSerialPort::errorOccurred, this, [&](QSerialPort::SerialPortError error) {
        if (error != QSerialPort::NoError)
            ++errors;
    });
    connect(&pipe, &KVPipe::sigFatalError, this, [&] { errorsAtReport = errors; });

    delete m_pty;
    m_pty = nullptr;

    QTRY_COMPARE(fatal.count(), 1);
    QVERIFY2(fatal.at(0).at(0).toString().endsWith(QStringLiteral(" occurred on pipe ") + path),
             qPrintable(fatal.at(0).at(0).toString()));
    // The device stops, or the errors run past the bound.
    QTRY_VERIFY(!device->isOpen() || errors - errorsAtReport > kErrorsAfterReport);
    QVERIFY2(errors - errorsAtReport <= kErrorsAfterReport,
             qPrintable(QString::number(errors - errorsAtReport) + " errors after the report"));
    QCOMPARE(fatal.count(), 1);

    // Until its owner closes it the pipe counts as open, hands out nothing and writes nothing.
    QVERIFY(pipe.isOpen());
    QCOMPARE(pipe.getRxBytesAll(), QByteArray());
    QByteArray tx("abc");
    pipe.slotSendTxBytes(tx.data(), tx.size());
    pipe.slotDiscardRxBytes();
    pipe.slotDiscardTxBytes();
    QCoreApplication::processEvents();
    QVERIFY(errors - errorsAtReport <= kErrorsAfterReport);
    QCOMPARE(fatal.count(), 1);
    pipe.close(); // as its owner does
    QVERIFY(!pipe.isOpen());
}

// A line that stays up while its reads fail: the port stays open, the reads are tried again at
// a bounded pace (at most 200 failures a second), the log notes the failures at most once a
// second, and says once that reads work again when they do, after which data flows again.
void TestKVSerialPipe::failingReadsOnALiveLineAreBounded_data()
{
    QTest::addColumn<int>("fault"); // an error number, kEmptyRead, or kNoFault with a second reader
    QTest::addColumn<bool>("secondReader");

    QTest::newRow("EIO") << EIO << false;
    QTest::newRow("EPROTO") << EPROTO << false;
    QTest::newRow("empty read while readable") << kEmptyRead << false;
    QTest::newRow("another reader of the line") << kNoFault << true;
}

void TestKVSerialPipe::failingReadsOnALiveLineAreBounded()
{
    QFETCH(int, fault);
    QFETCH(bool, secondReader);
    // How long the failures go on; the bounds are checked against the time that really passed.
    constexpr int kHeldMs = 3000;
    constexpr int kFailuresPerSecond = 200;
    constexpr int kFailureSlack = 20;
    const QString path = m_pty->slavePath();

    LinkNotes notes(path);
    notes.countLinesWith(QStringLiteral("work again"));
    KVSerialPipe pipe(path, 50, nullptr);
    QSignalSpy fatal(&pipe, &KVPipe::sigFatalError);
    ReadyReader reader(pipe);
    QVERIFY(pipe.open());
    QSerialPort* device = serialDevice(pipe);
    QVERIFY(device);
    ReadFaults faults(int(device->handle()));

    QElapsedTimer held;
    held.start();
    int failed = 0;
    qint64 failedWithin = 0;
    QByteArray expected;
    if (secondReader) {
        SecondReader other(*m_pty);
        QVERIFY(other.isRunning());
        QTRY_VERIFY_WITH_TIMEOUT(faults.failedReads() > 0, 10000);
        QTest::qWait(kHeldMs);
        failed = faults.failedReads();
        failedWithin = held.elapsed();
        QVERIFY(other.taken() > 0);
        expected = "again";
    } else {
        // A byte waits, so the line polls readable all along; the failing reads take nothing.
        QVERIFY(writeMaster(*m_pty, "x"));
        faults.set(fault);
        QTRY_VERIFY_WITH_TIMEOUT(faults.failedReads() > 0, 10000);
        QTest::qWait(kHeldMs);
        failed = faults.failedReads();
        failedWithin = held.elapsed();
        faults.set(kNoFault);
        expected = "xagain";
    }
    QVERIFY2(failed <= kFailuresPerSecond * failedWithin / 1000 + kFailureSlack,
             qPrintable(QStringLiteral("%1 failed reads in %2 ms").arg(failed).arg(failedWithin)));

    // Data flows again, announced as before, and the log says once that reads work again.
    QVERIFY(writeMaster(*m_pty, "again"));
    const QByteArray got = reader.until("again", 10000);
    QVERIFY2(got.endsWith(expected), got.constData());
    QTRY_VERIFY_WITH_TIMEOUT(notes.matching() >= 1, 10000);

    const qint64 elapsed = held.elapsed();
    QVERIFY2(notes.count() >= 1, "the first failure is not in the log");
    QVERIFY2(notes.count() <= elapsed / 1000 + 2,
             qPrintable(QStringLiteral("%1 log lines in %2 ms, the first:\n%3").arg(notes.count()).arg(elapsed).arg(notes.first())));
    if (!secondReader)
        QCOMPARE(notes.matching(), 1);
    QVERIFY(pipe.isOpen());
    QVERIFY(device->isOpen());
    QCOMPARE(fatal.count(), 0);
}

QTEST_GUILESS_MAIN(TestKVSerialPipe)
#include "tst_kvserialpipe.moc"
