#include "kvserialpipe.h"

#include "kvlogging.h"
#include "kvserialportwatch.h"

#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>

namespace {

// Pauses of the input watch after a failed read on a line that stays up: the first keeps the
// failures at 200 a second at most, each further one doubles, up to the longest, after which a
// line whose reads work again still carries data within a second.
constexpr int kFirstReadPauseMs = 5;
constexpr int kLongestReadPauseMs = 250;
// Notes about failed reads are this far apart at least.
constexpr qint64 kReadNoteIntervalMs = 1000;

struct SerialRate {
    qint8 index;
    qint32 baud;
};

// Speed index -> rate. Anything not listed runs at index 0.
constexpr SerialRate kSerialRates[] = {
    {1, 230400},
    {2, 460800},
    {3, 921600},
};

constexpr SerialRate kDefaultRate {0, 115200};

SerialRate rateForIndex(qint8 speedCap)
{
    for (const SerialRate& rate : kSerialRates) {
        if (rate.index == speedCap)
            return rate;
    }
    return kDefaultRate;
}

} // namespace

KVSerialPipe::KVSerialPipe(const QString& name, int timeout, QObject* parent)
    : KVPipe(name, timeout, parent)
    , m_serialPort(new QSerialPort(name, this))
{
    connect(m_serialPort, &QSerialPort::readyRead, this, &KVSerialPipe::readWorked);
    connect(m_serialPort, &QSerialPort::readyRead, this, &KVPipe::sigRxBytesReady);
    connect(m_serialPort, &QSerialPort::bytesWritten, this, &KVPipe::sigTxBytesSend);
    connect(m_serialPort, &QSerialPort::requestToSendChanged, this,
            &KVSerialPipe::requestToSendChanged);
    connect(m_serialPort, &QSerialPort::dataTerminalReadyChanged, this,
            &KVSerialPipe::dataTerminalReadyChanged);
    connect(m_serialPort, &QSerialPort::errorOccurred, this, &KVSerialPipe::slotError);

    // Children, so that they move to the port's thread with the pipe.
    m_resumeTimer = new QTimer(this);
    m_resumeTimer->setSingleShot(true);
    m_resumeTimer->setTimerType(Qt::PreciseTimer); // never early: the pause is a bound
    connect(m_resumeTimer, &QTimer::timeout, this, &KVSerialPipe::resumeReading);
    m_noteTimer = new QTimer(this);
    m_noteTimer->setSingleShot(true);
    connect(m_noteTimer, &QTimer::timeout, this, &KVSerialPipe::noteReadFailures);
}

// The serial device is a child and closes the port when it is deleted with the pipe.
KVSerialPipe::~KVSerialPipe() = default;

QString KVSerialPipe::getOpenErrMessage() const { return m_openErrMessage; }

bool KVSerialPipe::isUsable() const
{
    return m_open && !m_fatalReported && m_serialPort && m_serialPort->isOpen();
}

bool KVSerialPipe::open() { return open(0); }

bool KVSerialPipe::open(qint8 speedCap)
{
    if (m_open)
        close();
    m_fatalReported = false;
    clearReadFailures();

    if (!m_serialPort)
        return m_open;

    if (!m_serialPort->open(QIODevice::ReadWrite)) {
        m_openErrMessage = getErrorMessage(m_serialPort->error());
        qCDebug(lcKvLink) << "serial" << m_name << "open failed:" << m_serialPort->error()
                          << m_serialPort->errorString();
        return m_open;
    }

    const SerialRate rate = rateForIndex(speedCap);
    m_serialPort->setBaudRate(rate.baud, QSerialPort::AllDirections);
    m_speed = rate.index;

    // DTR and RTS may be refused by ports without modem lines (reported as unsupported).
    m_serialPort->setParity(QSerialPort::NoParity);
    m_serialPort->setDataBits(QSerialPort::Data8);
    m_serialPort->setStopBits(QSerialPort::OneStop);
    m_serialPort->setFlowControl(QSerialPort::NoFlowControl);
    m_serialPort->setDataTerminalReady(true);
    m_serialPort->setRequestToSend(true);

    m_serialPort->clear(QSerialPort::AllDirections);

    m_open = true;
    m_openErrMessage = QString();
    qCDebug(lcKvLink) << "serial" << m_name << "open at" << rate.baud << "baud, index"
                      << rate.index;
    return m_open;
}

void KVSerialPipe::close()
{
    const bool usable = isUsable();
    // Whatever the closing itself makes the serial device report is no loss of the device.
    m_open = false;
    clearReadFailures();
    if (usable)
        m_serialPort->setFlowControl(QSerialPort::NoFlowControl);
    // A lost device whose stop is still to come is closed now.
    if (m_serialPort && m_serialPort->isOpen()) {
        m_serialPort->close();
        qCDebug(lcKvLink) << "serial" << m_name << "closed";
    }
}

QByteArray KVSerialPipe::getRxBytesAll()
{
    if (!isUsable())
        return QByteArray();
    // Take exactly what the port holds; readAll() would grow a 16 KiB array in steps and shrink
    // it again for every chunk of a few bytes.
    const qint64 available = m_serialPort->bytesAvailable();
    if (available > 0)
        return m_serialPort->read(available);
    // Asked for more than it holds, the serial device watches its input again: not while a
    // failed read pauses the watch.
    if (m_resumeTimer->isActive())
        return QByteArray();
    return m_serialPort->readAll();
}

qint64 KVSerialPipe::getRxBytesAvailable()
{
    if (!isUsable())
        return 0;
    return m_serialPort->bytesAvailable();
}

void KVSerialPipe::slotSendTxBytes(char* txData, int count)
{
    if (!isUsable())
        return;
    m_serialPort->write(txData, count);
    // The port only buffers the bytes and writes them when the event loop next turns; the
    // request goes out now instead (without blocking), as the response time already runs.
    m_serialPort->flush();
}

void KVSerialPipe::slotDiscardTxBytes()
{
    if (m_open && !m_fatalReported && m_serialPort)
        m_serialPort->clear(QSerialPort::Output);
}

void KVSerialPipe::slotDiscardRxBytes()
{
    if (m_open && !m_fatalReported && m_serialPort)
        m_serialPort->clear(QSerialPort::Input);
}

void KVSerialPipe::slotChangeSpeed(qint8 speedCap)
{
    if (speedCap == m_speed)
        return;
    qCDebug(lcKvLink) << "serial" << m_name << "speed index" << m_speed << "->" << speedCap;
    const bool wasOpen = m_open;
    // Kept when the reopen fails; a successful open stores the index actually used.
    m_speed = speedCap;
    // The port was closed on the way: when it does not open again, the working port is lost.
    if (!open(speedCap) && wasOpen)
        reportLoss(m_serialPort ? m_serialPort->error() : QSerialPort::NotOpenError);
}

QString KVSerialPipe::getErrorMessage(QSerialPort::SerialPortError error) const
{
    switch (error) {
    case QSerialPort::NoError:
        return QString();
    case QSerialPort::DeviceNotFoundError:
        return tr("An error occurred while attempting to open a non-existing device.");
    case QSerialPort::PermissionError:
        return tr("An error occurred while attempting to open an already opened device by "
                  "another process or a user not having enough permission and credentials to "
                  "open.");
    case QSerialPort::OpenError:
        return tr("An error occurred while attempting to open an already opened device in this "
                  "object.");
    case QSerialPort::WriteError:
        return tr("An I/O error occurred while writing the data.");
    case QSerialPort::ReadError:
        return tr("An I/O error occurred while reading the data.");
    case QSerialPort::ResourceError:
        return tr("An I/O error occurred when a resource becomes unavailable, e.g. when the "
                  "device is unexpectedly removed from the system.");
    case QSerialPort::UnsupportedOperationError:
        return tr("The requested device operation is not supported or prohibited by the "
                  "running operating system.");
    case QSerialPort::TimeoutError:
        return tr("A timeout error occurred. This value was introduced in QtSerialPort 5.2.");
    case QSerialPort::NotOpenError:
        return tr("This error occurs when an operation is executed that can only be "
                  "successfully performed if the device is open. This value was introduced in "
                  "QtSerialPort 5.2.");
    default: // parity, framing, break condition, unknown and anything newer
        return tr("An unidentified error occurred.");
    }
}

bool KVSerialPipe::deviceIsGone(QSerialPort::SerialPortError error) const
{
    if (error == QSerialPort::DeviceNotFoundError)
        return true;
    if (!m_serialPort || !m_serialPort->isOpen())
        return true;
    // Any other code may name an error number that an earlier call of the thread left behind
    // (a read that finds nothing has none of its own): only the line tells.
    return KVSerialPortWatch::lineIsDown(qintptr(m_serialPort->handle()));
}

void KVSerialPipe::reportLoss(QSerialPort::SerialPortError error)
{
    if (m_fatalReported)
        return;
    m_fatalReported = true;
    // A hung-up line keeps the device reporting errors for as long as it watches the line. It
    // stops on the next turn: closing it here, inside its own report, is not safe.
    QMetaObject::invokeMethod(this, &KVSerialPipe::stopLostDevice, Qt::QueuedConnection);
    emit sigFatalError(tr("An I/O error %1 occurred on pipe %2")
                           .arg(QString::number(static_cast<int>(error)), pipeName()));
}

void KVSerialPipe::stopLostDevice()
{
    if (m_fatalReported && m_serialPort && m_serialPort->isOpen()) {
        m_serialPort->close();
        qCDebug(lcKvLink) << "serial" << m_name << "stopped: device lost";
    }
}

void KVSerialPipe::resumeReading()
{
    if (!isUsable())
        return;
    // The serial device stops watching for input after a read it takes for a lost resource,
    // and watches again once it is asked for more than it holds. A peek leaves what it holds
    // to the reader.
    m_serialPort->peek(m_serialPort->bytesAvailable() + 1);
}

void KVSerialPipe::slotError(QSerialPort::SerialPortError error)
{
    if (error == QSerialPort::NoError || error == QSerialPort::UnsupportedOperationError)
        return;
    // An open that fails says so through its result and text; a pipe that is not open has no
    // device to lose. A lost device is reported once.
    if (!m_open || m_fatalReported)
        return;
    const QString text = m_serialPort ? m_serialPort->errorString() : QString();
    if (!deviceIsGone(error)) {
        // The port is still open and its line up. Typically a read found nothing: the
        // readiness of the port was seen, but the input was discarded (a new request clears
        // it) before the read came round, as happens when a reply arrives just as its time-out
        // ends. The port goes on working. A line that keeps failing reads (a driver's fault,
        // another process taking the input) is read again after a pause.
        m_serialPort->clearError();
        if (error == QSerialPort::ReadError || error == QSerialPort::ResourceError) {
            readFailed(error, text);
        } else {
            qCInfo(lcKvLink) << "serial" << m_name << "error" << error << text << "- the port stays open";
            if (!m_resumeTimer->isActive())
                resumeReading();
        }
        return;
    }
    qCDebug(lcKvLink) << "serial" << m_name << "error" << error << text;
    reportLoss(error);
}

QSocketNotifier* KVSerialPipe::inputWatch() const
{
    if (!m_serialPort)
        return nullptr;
    const qintptr handle = qintptr(m_serialPort->handle());
    const auto watches = m_serialPort->findChildren<QSocketNotifier*>(QString(), Qt::FindDirectChildrenOnly);
    for (QSocketNotifier* watch : watches) {
        if (watch->type() == QSocketNotifier::Read && watch->socket() == handle)
            return watch;
    }
    return nullptr;
}

void KVSerialPipe::readFailed(QSerialPort::SerialPortError error, const QString& text)
{
    ++m_failedReads;
    ++m_failedUnnoted;
    m_readsWorkUnnoted = false;
    m_lastFailure.clear();
    QDebug(&m_lastFailure).noquote().nospace() << error << " (" << text << ")";

    // The serial device stops watching its input after some failures itself (a lost resource)
    // and goes on after others, which on a line that stays readable fails again at once. Either
    // way the watch rests until the pause ends.
    if (QSocketNotifier* watch = inputWatch())
        watch->setEnabled(false);
    m_pauseMs = m_pauseMs == 0 ? kFirstReadPauseMs : std::min(2 * m_pauseMs, kLongestReadPauseMs);
    m_resumeTimer->start(m_pauseMs);

    noteReadFailures();
}

void KVSerialPipe::readWorked()
{
    if (m_pauseMs == 0)
        return;
    m_pauseMs = 0;
    if (m_failuresNoted || m_failedUnnoted > 0) {
        m_readsWorkUnnoted = true;
        noteReadFailures();
    }
}

void KVSerialPipe::noteReadFailures()
{
    if (m_failedUnnoted == 0 && !m_readsWorkUnnoted)
        return;
    if (m_sinceNote.isValid() && m_sinceNote.elapsed() < kReadNoteIntervalMs) {
        if (!m_noteTimer->isActive())
            m_noteTimer->start(int(kReadNoteIntervalMs - m_sinceNote.elapsed()));
        return;
    }

    QString note;
    if (!m_failuresNoted) {
        note = m_failedUnnoted == 1
            ? QStringLiteral("a read failed: %1").arg(m_lastFailure)
            : QStringLiteral("%1 reads failed, the last: %2").arg(m_failedUnnoted).arg(m_lastFailure);
        if (!m_readsWorkUnnoted)
            note += QStringLiteral(" - the port stays open and is read again after a pause");
    } else if (m_failedUnnoted > 0) {
        note = QStringLiteral("%1 more reads failed in %2 s, the last: %3")
                   .arg(m_failedUnnoted)
                   .arg(double(m_sinceNote.elapsed()) / 1000.0, 0, 'f', 1)
                   .arg(m_lastFailure);
    }
    if (m_readsWorkUnnoted) {
        const QString worked = QStringLiteral("reads work again after %1 failed reads").arg(m_failedReads);
        note = note.isEmpty() ? worked : note + QStringLiteral("; ") + worked;
    }
    if (m_readsWorkUnnoted)
        qCInfo(lcKvLink).noquote() << "serial" << m_name << note;
    else
        qCWarning(lcKvLink).noquote() << "serial" << m_name << note;

    m_sinceNote.restart();
    m_failedUnnoted = 0;
    if (m_readsWorkUnnoted) {
        m_failedReads = 0;
        m_failuresNoted = false;
        m_readsWorkUnnoted = false;
    } else {
        m_failuresNoted = true;
    }
}

void KVSerialPipe::clearReadFailures()
{
    m_resumeTimer->stop();
    m_noteTimer->stop();
    m_pauseMs = 0;
    m_failedReads = 0;
    m_failedUnnoted = 0;
    m_failuresNoted = false;
    m_readsWorkUnnoted = false;
}

void KVSerialPipe::requestToSendChanged(bool set)
{
    Q_UNUSED(set)
}

void KVSerialPipe::dataTerminalReadyChanged(bool set)
{
    Q_UNUSED(set)
}
