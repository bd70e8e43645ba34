/*
 * Runs the self-test and self-calibration on the device's registers. Commands written to the test
 * and calibration command registers start, abort, skip or continue them. advance moves them on by
 * the clock: sub-tests end at their own end times and the filter sweeps toward its target. Every
 * status written is remembered, so a later change from outside stops the engine from tracking.
 * Register content is written through the device's moduleWrite, so the device's reactions follow.
 */
#include "simlisarnprocedures.h"

#include "simlisarndevice.h"

#include <QtMath>

#include <cstring>

namespace {

constexpr quint8 kFilter = 0x32;
constexpr quint8 kLongPassEdge = 0xBF;
constexpr quint8 kShortPassEdge = 0xD1;

// Sub-test states and results of the messages.
constexpr int kRunning = 1;
constexpr int kFinished = 2;
constexpr int kWaitingForUser = 5;
constexpr int kPassed = 0;
constexpr int kSkipped = 1;
constexpr int kSomeFailed = 2;
constexpr int kAborted = 3;
constexpr int kTestFinished = 99;
constexpr int kCalibrationCancelled = 1;

// Offsets in the last-run record 0x9B.
constexpr int kTestRun = 0;
constexpr int kCalibrationRun = 8;
constexpr int kCalibrationCount = 16;
constexpr int kSpectralQuality = 18;
constexpr int kSpectrometerQuality = 22;
constexpr int kInformationSize = 26;

constexpr int kPowerDensityPoints = 121;
constexpr int kSpectrometerPoints = 25;

// Reads a little-endian 16-bit value, and missing bytes count as zero: a single byte 01 gives 1,
// and an empty array gives 0.
quint16 u16At(const QByteArray& bytes, int offset)
{
    const QByteArray b = bytes.mid(offset, 2).leftJustified(2, '\0');
    return quint16(quint8(b.at(0)) | (quint8(b.at(1)) << 8));
}

QByteArray le16(quint16 v)
{
    // Low byte first: 0x1234 becomes 34 12.
    QByteArray b(2, '\0');
    b[0] = char(v & 0xFF);
    b[1] = char(v >> 8);
    return b;
}

QByteArray le32float(float f)
{
    quint32 bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    // The float's bit pattern, little-endian: 1.0f (0x3F800000) becomes 00 00 80 3F.
    return le16(quint16(bits & 0xFFFF)) + le16(quint16(bits >> 16));
}

} // namespace

SimLisarnProcedures::SimLisarnProcedures(SimLisarnDevice& device)
    : m_device(device)
    , m_wallClock([] { return QDateTime::currentDateTime(); })
{
}

void SimLisarnProcedures::setSettings(const Settings& settings)
{
    m_settings = settings;
    // A sweep time of at least 1 ms keeps the division in sweepTo from being by zero.
    m_settings.sweepMs = qMax(1, settings.sweepMs);
}

void SimLisarnProcedures::setWallClock(const std::function<QDateTime()>& clock)
{
    m_wallClock = clock;
}

void SimLisarnProcedures::testCommandWritten(const QByteArray& data, qint64 now)
{
    // Catching up first lets pending sub-tests end at their own times before the command applies.
    advance(now);
    switch (u16At(data, 0)) {
    case 1:
        // A test starts only when no test, calibration or script is running; otherwise the command
        // is ignored.
        if (!m_testRunning && !m_calibrating && !m_device.scriptRunning())
            startTest(now);
        break;
    case 2:
        if (m_testRunning) {
            // An aborted sub-test does not move on, so endTest counts the sub-tests reached so
            // far.
            endSubTest(kAborted, now);
            endTest(kAborted);
        }
        break;
    case 3:
        if (m_testRunning && m_waiting)
            endSubTest(kSkipped, now);
        break;
    case 4:
        if (m_testRunning && m_waiting) {
            m_waiting = false;
            // The sub-test's time runs from the moment the user continues, not from when it began
            // waiting.
            m_subTestEnd = now + m_settings.subTests.at(m_subTest).ms;
            const SubTest& t = m_settings.subTests.at(m_subTest);
            writeMessage(m_subTest, t.id, kRunning, kPassed, t.name);
            writeTestStatus(kRunning);
        }
        break;
    default:
        break;
    }
    // Catching up again ends at once any sub-test the command started that has zero time.
    advance(now);
}

void SimLisarnProcedures::calibrationCommandWritten(const QByteArray& data, qint64 now)
{
    advance(now);
    const int command = u16At(data, 0);
    if (command == 1 && !m_calibrating && !m_testRunning && !m_device.scriptRunning())
        startCalibration(now);
    else if (command == 2 && m_calibrating)
        endCalibration(false);
}

void SimLisarnProcedures::advance(qint64 now)
{
    // A status register that no longer holds the last value written here was changed from outside.
    // The engine then stops, without writing anything.
    if (m_testRunning && m_device.registerValue(TestStatusRegister) != m_lastTestStatus)
        m_testRunning = false; // set from outside
    if (m_calibrating && m_device.registerValue(CalibrationStatusRegister) != m_lastCalibrationStatus)
        m_calibrating = false;

    // Sub-tests that have run their time end, each at its own end time.
    while (m_testRunning && !m_waiting && now >= m_subTestEnd) {
        const qint64 end = m_subTestEnd;
        endSubTest(m_settings.subTests.at(m_subTest).result, end);
    }
    if (m_calibrating) {
        // Once sweepMs has passed since the start, the calibration completes; until then the
        // filter follows the sweep.
        if (now - m_calibrationStart >= m_settings.sweepMs)
            endCalibration(true);
        else
            sweepTo(now);
    }
}

void SimLisarnProcedures::startTest(qint64 now)
{
    m_testRunning = true;
    m_subTest = 0;
    m_messageCount = 0;
    // The status is set before any message is written, because writeMessage republishes
    // m_testStatus.
    m_testStatus = kRunning;
    m_anyFailed = false;
    // Clears one message per sub-test plus the whole-test message.
    m_device.setElements(TestMessageRegister, 0, QByteArray(MessageSize * (m_settings.subTests.size() + 1), '\0'));
    // With no sub-tests the test finishes at once, as passed.
    if (m_settings.subTests.isEmpty()) {
        endTest(kTestFinished);
        return;
    }
    beginSubTest(now);
}

void SimLisarnProcedures::beginSubTest(qint64 now)
{
    const SubTest& t = m_settings.subTests.at(m_subTest);
    m_waiting = t.waits;
    // The end time is set even for a waiting sub-test; command 4 sets it again.
    m_subTestEnd = now + t.ms;
    writeMessage(m_subTest, t.id, m_waiting ? kWaitingForUser : kRunning, kPassed, t.name);
    writeTestStatus(m_waiting ? kWaitingForUser : kRunning);
}

void SimLisarnProcedures::endSubTest(int result, qint64 now)
{
    const SubTest& t = m_settings.subTests.at(m_subTest);
    writeMessage(m_subTest, t.id, kFinished, result, t.name);
    // Any result other than passed, skipped or aborted counts as failed: the example result 28
    // makes the whole test "some failed".
    m_anyFailed = m_anyFailed || (result != kPassed && result != kSkipped && result != kAborted);
    if (result == kAborted)
        return;
    // An aborted sub-test has already returned above, so only other results move on to the next
    // sub-test or finish the test.
    if (++m_subTest < m_settings.subTests.size())
        beginSubTest(now);
    else
        endTest(m_anyFailed ? kSomeFailed : kTestFinished);
}

void SimLisarnProcedures::endTest(int result)
{
    // The whole-test message follows the last message written. Example: with three sub-tests and
    // an abort during the second (m_subTest 1), it becomes message 2; otherwise it becomes message
    // 3.
    const int count = result == kAborted ? m_subTest + 1 : m_settings.subTests.size();
    writeMessage(count, WholeTestId, kFinished, result, QStringLiteral("Self-test"));
    m_testRunning = false;
    m_waiting = false;
    writeTestStatus(kFinished);
    // The last-run record holds OK for a passed test.
    writeInformation(kTestRun, result == kTestFinished ? kPassed : result);
}

void SimLisarnProcedures::writeMessage(int number, int id, int status, int result, const QString& name)
{
    QByteArray message(1, char(id));
    // The layout is id byte, status and result as little-endian 16-bit values, and the name in
    // Latin-1, cut and then zero-padded to MessageSize.
    message += le16(quint16(status)) + le16(quint16(result)) + name.toLatin1().left(MessageSize - 6);
    m_device.setElements(TestMessageRegister, number, message.leftJustified(MessageSize, '\0'));
    // The message count only grows: writing message 2 makes it at least 3. The status is then
    // rewritten to publish the count.
    m_messageCount = qMax(m_messageCount, number + 1);
    writeTestStatus(m_testStatus);
}

void SimLisarnProcedures::writeTestStatus(int status)
{
    m_testStatus = status;
    // Status and message count, each little-endian 16-bit. The value is kept for the
    // outside-change check in advance.
    m_lastTestStatus = le16(quint16(status)) + le16(quint16(m_messageCount));
    m_device.moduleWrite(TestStatusRegister, m_lastTestStatus);
}

void SimLisarnProcedures::writeInformation(int offset, int result)
{
    const QDateTime at = m_wallClock();
    // The register is padded to its full 26 bytes so that the replacements below stay in range.
    QByteArray info = m_device.registerValue(InformationRegister).leftJustified(kInformationSize, '\0');
    QByteArray stamp;
    // Six stamp bytes: second, minute, hour, day, month and the year less 2000.
    for (int part : {at.time().second(), at.time().minute(), at.time().hour(), at.date().day(), at.date().month(),
                     at.date().year() - 2000})
        stamp.append(char(part));
    info.replace(offset, 6, stamp);
    // The run's 8 bytes are the stamp followed by the result, as a little-endian 16-bit value.
    info.replace(offset + 6, 2, le16(quint16(result)));
    m_device.moduleWrite(InformationRegister, info);
}

void SimLisarnProcedures::startCalibration(qint64 now)
{
    m_calibrating = true;
    m_calibrationStart = now;
    // The filter register is saved so that endCalibration can put it back, whether the calibration
    // completes or is cancelled.
    m_filterBefore = m_device.registerValue(kFilter);
    m_lastCalibrationStatus = le16(1);
    m_device.moduleWrite(CalibrationStatusRegister, m_lastCalibrationStatus);
    sweepTo(now);
}

void SimLisarnProcedures::sweepTo(qint64 now)
{
    // The start is taken from offset 0 of the long-pass edge register and the target from offset 2
    // of the short-pass edge register.
    const int from = u16At(m_device.registerValue(kLongPassEdge), 0);
    const int to = u16At(m_device.registerValue(kShortPassEdge), 2);
    const double done = qBound(0.0, double(now - m_calibrationStart) / m_settings.sweepMs, 1.0);
    QByteArray filter = m_device.registerValue(kFilter).leftJustified(8, '\0');
    // Linear interpolation: from 400 to 800 with sweepMs 8000 and 2000 ms elapsed gives done 0.25,
    // and so 500.
    filter.replace(0, 2, le16(quint16(qRound(from + done * (to - from)))));
    // Writing only on a change keeps the device's reactions from running on every request.
    if (filter != m_device.registerValue(kFilter))
        m_device.moduleWrite(kFilter, filter);
}

void SimLisarnProcedures::endCalibration(bool completed)
{
    m_calibrating = false;
    m_device.moduleWrite(kFilter, m_filterBefore);
    if (completed) {
        // Tables of a healthy module: the power density highest mid-range, the spectrometer
        // within a few per cent of its factory response.
        QByteArray density, spectrometer;
        // The density rises from 0.55 at both ends to 0.90 at point 60.
        for (int k = 0; k < kPowerDensityPoints; ++k)
            density += le32float(float(0.55 + 0.35 * qSin(M_PI * k / (kPowerDensityPoints - 1))));
        // The spectrometer falls from 1.04 at the first point to 0.96 at the last.
        for (int k = 0; k < kSpectrometerPoints; ++k)
            spectrometer += le32float(float(1.0 + 0.04 * qCos(M_PI * k / (kSpectrometerPoints - 1))));
        m_device.setElements(PowerDensityRegister, 0, density);
        m_device.setElements(SpectrometerRegister, 0, spectrometer);
    }
    writeInformation(kCalibrationRun, completed ? 0 : kCalibrationCancelled);
    // The register is read again because writeInformation has just changed it.
    QByteArray info = m_device.registerValue(InformationRegister);
    if (completed) {
        // The calibration count is a little-endian 16-bit value, so 0xFFFF wraps to 0.
        info.replace(kCalibrationCount, 2, le16(quint16(u16At(info, kCalibrationCount) + 1)));
        info.replace(kSpectralQuality, 4, le32float(97.125f));
        info.replace(kSpectrometerQuality, 4, le32float(95.5f));
        m_device.moduleWrite(InformationRegister, info);
    }
    // The idle status is written last, after the results are in place, and it is remembered for
    // the outside-change check.
    m_lastCalibrationStatus = le16(0);
    m_device.moduleWrite(CalibrationStatusRegister, m_lastCalibrationStatus);
}
