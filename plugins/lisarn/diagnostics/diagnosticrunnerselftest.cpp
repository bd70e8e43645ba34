// DiagnosticRunner: the self-test over registers 0x98 (command), 0x99 (status), 0x9A (message
// list) and 0x9B (last-run information).
#include "diagnosticrunner.h"

#include "diagnosticdata.h"
#include "diagnosticstatusindicator.h"
#include "kvhandler.h"
#include "kvregister.h"
#include "lisarnguards.h"

namespace {

constexpr QRgb kGrey = Indicator::Grey;
constexpr QRgb kOrange = Indicator::Orange;
constexpr QRgb kRed = Indicator::Red;
constexpr QRgb kGreen = Indicator::Green;
// priUpdateDiagnosticButtons gets this id for the status register's report on the run as a whole.
// Only with this id do idle codes show the Run button and enable calibration.
constexpr int kWholeTest = 99; // test id of the self-test as a whole

// The module's status code as the table shows it: the sub-tests that wait for the user get
// texts of their own.
int remapStatus(int testId, int status)
{
    // Test 1 reports "running" (1) and "waiting" (5) as 6 (turn off emission), test 12's 5 becomes
    // 7 (turn on emission), and test 10's 5 becomes 8 (confirm trigger cable). Any other pair
    // passes through unchanged.
    if (testId == 1 && (status == 1 || status == 5))
        return 6;
    if (testId == 12 && status == 5)
        return 7;
    if (testId == 10 && status == 5)
        return 8;
    return status;
}

} // namespace

bool DiagnosticRunner::isActive(int status)
{
    // Codes 1 and 5–8 count as a run in progress, while 0, 2, 3 and 4 are idle. The remapped codes
    // 6–8 are therefore treated as active too.
    return status == 1 || (status >= 5 && status <= 8);
}

QByteArray DiagnosticRunner::diagCommand(quint16 command)
{
    // The command record holds a 16-bit command at offset 0 and the 32-bit self-test guard at
    // offset 2.
    QByteArray record;
    KVHandler::SetInt16(record, command, 0);
    KVHandler::SetInt32(record, LisarnGuards::selfTestCommandGuard(), 2);
    return record;
}

QString DiagnosticRunner::dateTimeText(const QByteArray& data, int offset)
{
    // The six bytes read from offset hold second, minute, hour, day, month and year-since-2000.
    // The first arg fills %1–%2 with day and month, the next fills %3 with the four-digit year,
    // and the last fills %4–%6 with hour, minute and second.
    const auto two = [&](int at) { return QStringLiteral("%1").arg(KVHandler::GetInt8(data, offset + at), 2, 10, QLatin1Char('0')); };
    return QStringLiteral("%1/%2/%3 %4:%5:%6")
        .arg(two(3), two(4))
        .arg(KVHandler::GetInt8(data, offset + 5) + 2000, 4, 10, QLatin1Char('0'))
        .arg(two(2), two(1), two(0));
}

bool DiagnosticRunner::hasRunAt(const QByteArray& data, int offset)
{
    // A record counts as "ran" only when both day and month are non-zero.
    return KVHandler::GetInt8(data, offset + 3) != 0 && KVHandler::GetInt8(data, offset + 4) != 0;
}

QString DiagnosticRunner::statusText(int code)
{
    switch (code) {
    case 0: return QStringLiteral("Not started");
    case 1: return QStringLiteral("Running");
    case 2: return QStringLiteral("Finished");
    case 3: return QStringLiteral("Device not enabled");
    case 4: return QStringLiteral("Device not ready");
    case 5: return QStringLiteral("Waiting for user input");
    // Codes 6–8 never come from the module directly; they appear only through remapStatus.
    case 6: return QStringLiteral("Waiting for user to turn off emission");
    case 7: return QStringLiteral("Waiting for user to turn on emission");
    case 8: return QStringLiteral("Waiting for user to confirm trigger cable mounted");
    default: return QStringLiteral("Unknown status code: %1").arg(code);
    }
}

QString DiagnosticRunner::resultText(int code)
{
    switch (code) {
    // Code -1 gives empty text, and priUpdateStatusIndicator turns a finished row with this result
    // grey.
    case -1: return QString();
    case 0: return QStringLiteral("OK");
    case 1: return QStringLiteral("Subtest skipped");
    case 2: return QStringLiteral("One or more subtests has failed");
    case 3: return QStringLiteral("Aborted");
    case 10: return QStringLiteral("Error timeout");
    case 11: return QStringLiteral("Motor stalled");
    case 12: return QStringLiteral("Home position not found");
    case 13: return QStringLiteral("Motor not at expected position");
    case 14: return QStringLiteral("Board supply voltage out of range");
    case 15: return QStringLiteral("Board 12V supply voltage out of range");
    case 16: return QStringLiteral("Board 5V supply voltage out of range");
    case 17: return QStringLiteral("Board 3V3 supply voltage out of range");
    case 18: return QStringLiteral("Board -5V supply voltage out of range");
    case 19: return QStringLiteral("Board temperature out of range");
    case 20: return QStringLiteral("Beam dump temperature out of range");
    case 21: return QStringLiteral("Step driver #1 temperature out of range");
    case 22: return QStringLiteral("Step driver #2 temperature out of range");
    case 23: return QStringLiteral("SD-card filesystem failed");
    case 24: return QStringLiteral("SD-card test failed");
    case 25: return QStringLiteral("Trigger in/out failed");
    case 26: return QStringLiteral("Pulse picker ratio not supported");
    case 27: return QStringLiteral("Shutter is closed");
    case 28: return QStringLiteral("Measured power on photodiode is out of range");
    case 29: return QStringLiteral("Measured power on spectrometer is out of range");
    case 30: return QStringLiteral("Spectral data did not pass analysis");
    case 99: return QStringLiteral("Test finished");
    default: return QStringLiteral("Unknown result code: %1").arg(code);
    }
}

QString DiagnosticRunner::calibrationResultText(int code)
{
    switch (code) {
    case 0: return QStringLiteral("OK");
    case 1: return QStringLiteral("Cancelled");
    case 2: return QStringLiteral("Error no emission");
    case 3: return QStringLiteral("Timeout");
    case 4: return QStringLiteral("Unsupported pulse picker ratio");
    case 5: return QStringLiteral("Sub function not ready");
    default: return QString();
    }
}

// ---------------------------------------------------------------------------------------------
// Commands

void DiagnosticRunner::slotDiagnosticStart()
{
    resetRows();
    // Without a command register the request is dropped without any notice.
    if (m_regDiagCommand)
        m_regDiagCommand->setWriteContent(diagCommand(DiagStart), RegWritePlain, 0);
}

void DiagnosticRunner::slotDiagnosticStop()
{
    if (m_regDiagCommand)
        m_regDiagCommand->setWriteContent(diagCommand(DiagAbort), RegWritePlain, 0);
}

void DiagnosticRunner::slotDiagnosticSkip()
{
    if (m_regDiagCommand)
        m_regDiagCommand->setWriteContent(diagCommand(DiagSkip), RegWritePlain, 0);
}

void DiagnosticRunner::slotDiagnosticContinue()
{
    if (m_regDiagCommand)
        m_regDiagCommand->setWriteContent(diagCommand(DiagContinue), RegWritePlain, 0);
}

void DiagnosticRunner::onRegDiagCommandRead(KVRegister*, RegGetStatusTypes, RegDataTypes, QByteArray, quint32, bool)
{
    // Any read on the command register starts status polling: one immediate read, then live
    // updates until onRegDiagStatusRead sees an idle code.
    if (m_regDiagStatus) {
        m_regDiagStatus->setReadRequest();
        m_regDiagStatus->setIsLive(true);
    }
}

// ---------------------------------------------------------------------------------------------
// Status and messages

void DiagnosticRunner::onRegDiagStatusLiveChanged(bool alive)
{
    if (alive)
        m_messageIndex = 0;
}

void DiagnosticRunner::onRegDiagStatusRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray data,
                                           quint32, bool)
{
    if (!usable(status, data))
        return;
    // The status record holds the overall status at offset 0 and the number of queued messages at
    // offset 2.
    const uint count = KVHandler::GetInt16(data, 2);
    m_diagStatus = KVHandler::GetInt16(data, 0);
    // Once the run is idle, polling stops, the last-run information is requested and the buttons
    // are set for the whole test. This happens before priUpdateDiagnosticStatus records the new
    // status as the previous one.
    if (!isActive(m_diagStatus)) {
        if (m_regDiagStatus)
            m_regDiagStatus->setIsLive(false);
        if (m_regDiagInformation)
            m_regDiagInformation->setReadRequest();
        priUpdateDiagnosticButtons(kWholeTest, m_diagStatus);
    }
    priUpdateDiagnosticStatus();
    if (!m_regDiagMessage)
        return;
    if (count > 0 && m_messageIndex < count)
        m_regDiagMessage->setIsIndex(true, true, true, m_messageIndex, count - 1, 1);
    else
        m_regDiagMessage->setIsLive(false);
}

int DiagnosticRunner::rowOf(int testId) const
{
    int row = 0;
    // m_rows iterates in key order, so a test id's row number is the count of smaller ids; the
    // function returns -1 when the id is absent.
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it, ++row) {
        if (it.key() == testId)
            return row;
    }
    return -1;
}

void DiagnosticRunner::fillRow(DiagnosticData* row, const QByteArray& data)
{
    const int id = KVHandler::GetInt8(data, 0);
    // A message holds the id at byte 0, the status at 1, the result at 3 and ASCII text from byte
    // 5 to the end. The status is remapped before it is stored.
    row->statusCode = remapStatus(id, KVHandler::GetInt16(data, 1));
    row->resultCode = KVHandler::GetInt16(data, 3);
    row->description = KVHandler::GetAsciiString(data, 5, -1);
}

void DiagnosticRunner::announceRow(int row)
{
    // Negative rows, which rowOf returns for unknown ids, are ignored. Otherwise the whole row is
    // refreshed for display text and for UserRole+1.
    if (row >= 0)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1), { Qt::DisplayRole, Qt::UserRole + 1 });
}

void DiagnosticRunner::onRegDiagMessageRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray data,
                                            quint32 readIndex, bool)
{
    if (!usable(status, data))
        return;
    m_messageIndex = readIndex;
    const int id = KVHandler::GetInt8(data, 0);

    // A test id already in the table is updated in place: there is no insertion, the buttons are
    // not updated and the view does not scroll.
    if (DiagnosticData* existing = m_rows.value(id)) {
        fillRow(existing, data);
        priUpdateStatusIndicator(id);
        priUpdateResultText(id);
        priUpdateStatusText(id);
        announceRow(rowOf(id));
        return;
    }

    // Rows are ordered by test id; a row with an id below an existing one goes in before it,
    // and the lamps of the rows behind it move down with their rows.
    int position = 0;
    // The insert position is the number of existing ids smaller than id. For example, with ids 2,
    // 5 and 9 present, id 7 goes to row 2.
    for (auto it = m_rows.cbegin(); it != m_rows.cend() && it.key() < id; ++it)
        ++position;
    beginInsertRows(QModelIndex(), position, position);
    auto* row = new DiagnosticData(this);
    m_rows.insert(id, row);
    fillRow(row, data);
    // The new lamp is made at the insert position, and then every lamp is renumbered, because the
    // rows after the insert position move down by one.
    row->indicator = new DiagnosticStatusIndicator(this, position, 1);
    connect(row->indicator.data(), &DiagnosticStatusIndicator::sigStatusStateChanged, this,
            &DiagnosticRunner::dataChanged);
    int r = 0;
    for (DiagnosticData* d : qAsConst(m_rows)) {
        if (d->indicator)
            d->indicator->setRow(r);
        ++r;
    }
    // The new row's own id is passed here, so for any id other than 99 the idle codes hide Run and
    // keep calibration disabled.
    priUpdateDiagnosticButtons(id, row->statusCode);
    priUpdateStatusIndicator(id);
    priUpdateResultText(id);
    priUpdateStatusText(id);
    // The rows are inserted only after the row data, lamp and texts are complete, so the view
    // never reads a half-filled row.
    endInsertRows();
    emit sigScrollDiagViewToBottom();
    announceRow(position);
}

void DiagnosticRunner::priUpdateStatusIndicator(int testId)
{
    DiagnosticData* row = m_rows.value(testId);
    if (!row || !row->indicator)
        return;
    DiagnosticStatusIndicator* lamp = row->indicator;
    switch (row->statusCode) {
    case 0:
        lamp->setStatusState(kGrey, false);
        break;
    case 1:
        lamp->setStatusState(kOrange, false);
        break;
    case 2:
        // A finished row is green for OK, grey for no result, skipped or aborted (-1, 1, 3), and
        // red for any other result code.
        if (row->resultCode == 0)
            lamp->setStatusState(kGreen, false);
        else if (row->resultCode == -1 || row->resultCode == 1 || row->resultCode == 3)
            lamp->setStatusState(kGrey, false);
        else
            lamp->setStatusState(kRed, false);
        break;
    case 3:
    case 4:
        lamp->setStatusState(kRed, false);
        break;
    case 5:
    case 6:
    case 7:
    case 8:
        // Waiting codes 5–8 use orange with the second argument set to true, unlike "running",
        // which uses orange with false.
        lamp->setStatusState(kOrange, true);
        break;
    default:
        break; // unknown codes leave the lamp as it is
    }
}

void DiagnosticRunner::priUpdateStatusText(int testId)
{
    if (DiagnosticData* row = m_rows.value(testId))
        row->statusText = statusText(row->statusCode);
}

void DiagnosticRunner::priUpdateResultText(int testId)
{
    if (DiagnosticData* row = m_rows.value(testId))
        row->resultText = resultText(row->resultCode);
}

void DiagnosticRunner::priUpdateDiagnosticButtons(int testId, int status)
{
    bool skip = false, cont = false, abort = false, run = false, calibration = false;
    // Idle codes show Run and enable calibration only for the whole test (id 99). Codes 1, 6 and 7
    // show only Abort, and codes 5 and 8 show Skip, Continue and Abort. Unknown codes return
    // without emitting, so the buttons keep their last state.
    switch (status) {
    case 0:
    case 2:
    case 3:
    case 4:
        run = calibration = testId == kWholeTest;
        break;
    case 1:
    case 6:
    case 7:
        abort = true;
        break;
    case 5:
    case 8:
        skip = cont = abort = true;
        break;
    default:
        return;
    }
    emit sigSetDiagnosticSkipButtonVisible(skip);
    emit sigSetDiagnosticContButtonVisible(cont);
    emit sigSetDiagnosticStopButtonVisible(abort);
    emit sigSetDiagnosticStartButtonVisible(run);
    emit sigSetCalibrationButtonsEnabled(calibration);
}

void DiagnosticRunner::priUpdateDiagnosticStatus()
{
    const bool testRunning = isActive(m_diagStatus);
    const bool calibrationRunning = m_calibStatus == 1;
    emit sigDiagnosticStatus(testRunning, calibrationRunning, m_starting);
    // A self-test always ends with the shutter closed and emission off; a calibration only
    // asks for that when emission is on.
    if ((!testRunning && isActive(m_prevDiagStatus))
        || (!calibrationRunning && m_prevCalibStatus == 1 && m_emissionOn)) {
        emit sigDiagnosticReqShutter(false);
        emit sigDiagnosticReqEmission(false);
    }
    m_prevDiagStatus = m_diagStatus;
    m_prevCalibStatus = m_calibStatus;
}

void DiagnosticRunner::onRegDiagInformationRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                                QByteArray data, quint32, bool)
{
    if (!usable(status, data))
        return;
    // A module that never ran a test keeps day and month 0: it has no time and no result to show.
    const bool testRan = hasRunAt(data, 0);
    m_diagLastRun = testRan ? dateTimeText(data, 0) : tr("never");
    m_diagLastResult = KVHandler::GetInt16(data, 6);
    emit sigSetDiagnosticLastRunDateTime(m_diagLastRun);
    emit sigSetDiagnosticLastRunResult(testRan ? resultText(m_diagLastResult) : QString());

    const bool calibrationRan = hasRunAt(data, 8);
    m_calibLastRun = calibrationRan ? dateTimeText(data, 8) : tr("never");
    m_calibLastResult = KVHandler::GetInt16(data, 14);
    m_calibRunCount = KVHandler::GetInt16(data, 16);
    m_spectralQuality = KVHandler::GetFloat32(data, 18);
    m_spectrometerQuality = KVHandler::GetFloat32(data, 22);
    emit sigSetCalibrationRunDateTime(m_calibLastRun);
    // With no recorded calibration run, the result text is empty, while the count and both
    // qualities are still emitted from the record.
    emit sigSetCalibrationRunResult(calibrationRan ? calibrationResultText(m_calibLastResult) : QString());
    emit sigSetCalibrationRunCount(QString::number(m_calibRunCount));
    // Quality values are shown with three decimals, for example 0.98765 as "0.988".
    emit sigSetCalibrationSpectralQuality(QString::number(m_spectralQuality, 'f', 3));
    emit sigSetCalibrationSpectrometerQuality(QString::number(m_spectrometerQuality, 'f', 3));
}
