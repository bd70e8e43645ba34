// DiagnosticRunner: the self-calibration over registers 0x9C (command) and 0x9D (status), its
// progress from the filter edges 0xBF and 0xD1 and the filter centre 0x32, the calibration
// tables 0x9E and 0x9F with their evaluation, and the calibration source bits of 0x3A and 0xED.
#include "diagnosticrunner.h"

#include "kvcontroller.h"
#include "kvdevice.h"
#include "kvhandler.h"
#include "kvregister.h"
#include "lisarnguards.h"

#include <QtMath>
#include <QWidget>

#include <cmath>

namespace {

constexpr quint32 kCalibrationArgument = 3; // always sent with both commands

// QMap iterates in ascending key order, so the points come out by entry index, that is, by rising
// wavelength.
QVector<QPointF> points(const QMap<int, QPointF>& table)
{
    QVector<QPointF> out;
    out.reserve(table.size());
    for (const QPointF& p : table)
        out.append(p);
    return out;
}

// Whether any value differs from exactly 1.0 (a NaN does).
bool holdsCalibratedData(const QMap<int, QPointF>& table)
{
    // A table of exact 1.0 values counts as factory data; an empty table also returns false.
    for (const QPointF& p : table) {
        if (!(p.y() == 1.0))
            return true;
    }
    return false;
}

// Reads consecutive float32 values from the read index on into the table, entry k at
// first + step * k nm, up to the last entry.
void storeTableRead(QMap<int, QPointF>& table, const QByteArray& data, quint32 readIndex, int entries,
                    double first, double step)
{
    int offset = 0;
    // Stops at whichever comes first, the table's end or the data's end, and skips a trailing
    // partial value. Example: readIndex 119 with 12 bytes stores entries 119 and 120 at 995 and
    // 1000 nm and ignores the last four bytes. A repeated entry overwrites the earlier value.
    for (qint64 k = readIndex; k < entries && offset + 4 <= data.size(); ++k, offset += 4)
        table.insert(int(k), QPointF(first + step * double(k), double(KVHandler::GetFloat32(data, offset))));
}

} // namespace

QByteArray DiagnosticRunner::calibCommand(quint16 command)
{
    QByteArray record;
    KVHandler::SetInt16(record, command, 0);
    KVHandler::SetInt32(record, kCalibrationArgument, 2);
    KVHandler::SetInt32(record, LisarnGuards::calibrationCommandGuard(), 6);
    return record;
}

void DiagnosticRunner::slotCalibrationStart()
{
    // Without the command register no command is sent.
    if (m_regCalibrateCommand)
        m_regCalibrateCommand->setWriteContent(calibCommand(CalibStart), RegWritePlain, 0);
}

void DiagnosticRunner::slotCalibrationStop()
{
    if (m_regCalibrateCommand)
        m_regCalibrateCommand->setWriteContent(calibCommand(CalibStop), RegWritePlain, 0);
}

void DiagnosticRunner::onRegCalibrateCommandRead(KVRegister*, RegGetStatusTypes, RegDataTypes, QByteArray, quint32,
                                                 bool)
{
    // Any read of the command register, whatever its status or payload, restarts live polling of
    // the calibration status, so a run just commanded is followed.
    if (m_regCalibrateStatus) {
        m_regCalibrateStatus->setReadRequest();
        m_regCalibrateStatus->setIsLive(true);
    }
}

void DiagnosticRunner::onRegCalibrateStatusRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                                QByteArray data, quint32, bool)
{
    if (!usable(status, data))
        return;
    m_calibStatus = KVHandler::GetInt16(data, 0);
    // Status 1 means running. Any other value ends live polling, requests the information record
    // and re-reads both tables so the new calibration results show.
    if (m_calibStatus != 1) {
        if (m_regCalibrateStatus)
            m_regCalibrateStatus->setIsLive(false);
        if (m_regDiagInformation)
            m_regDiagInformation->setReadRequest();
        startTableReads();
    }
    // The first usable calibration status ends the starting phase.
    m_starting = false;
    priUpdateDiagnosticStatus();
    priUpdateCalibrationButtons(m_calibStatus);
    if (m_regDiagInformation)
        m_regDiagInformation->setReadRequest();
}

void DiagnosticRunner::priUpdateCalibrationButtons(int status)
{
    // Status 1 (running) shows progress and the stop button; 0 shows only the start button; 2
    // keeps progress shown beside the start button. Any other code leaves every control as it was.
    bool progress = false, abort = false, run = false;
    switch (status) {
    case 1:
        progress = abort = true;
        break;
    case 0:
        run = true;
        break;
    case 2:
        progress = run = true;
        break;
    default:
        return;
    }
    // While a calibration runs, the source selector and the self-test buttons are disabled.
    const bool idle = status != 1;
    emit sigSetCalibrationProgressVisible(progress);
    emit sigSetCalibrationStopButtonVisible(abort);
    emit sigSetCalibrationStartButtonVisible(run);
    emit sigSetCalibrationSourceButtonEnabled(idle);
    emit sigSetDiagnosticButtonsEnabled(idle);
}

// ---------------------------------------------------------------------------------------------
// Progress

void DiagnosticRunner::onRegFilterLWPRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray data,
                                          quint32, bool)
{
    if (!usable(status, data))
        return;
    // Values are in tenths of a nanometre: 4005 gives 400.5 nm. Each edge read triggers the next
    // register of the chain LWP, SWP, filter centre.
    m_filterLWP = KVHandler::GetInt16(data, 0) * 0.1;
    if (m_regFilterSWP)
        m_regFilterSWP->setReadRequest();
}

void DiagnosticRunner::onRegFilterSWPRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray data,
                                          quint32, bool)
{
    if (!usable(status, data))
        return;
    m_filterSWP = KVHandler::GetInt16(data, 2) * 0.1;
    // Marks the edges as read since the last initialisation, which lets progress be computed.
    m_filterSWPValid = true;
    if (m_regFilters)
        m_regFilters->setReadRequest();
}

void DiagnosticRunner::onRegFiltersRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray data,
                                        quint32, bool)
{
    if (!usable(status, data))
        return;
    m_filterCenter = KVHandler::GetInt16(data, 0) * 0.1;
    // Progress moves only while a calibration runs and after an SWP edge has been read since the
    // last initialisation.
    if (m_calibStatus == 1 && m_filterSWPValid)
        priUpdateCalibrationProgress();
}

void DiagnosticRunner::priUpdateCalibrationProgress()
{
    const double span = m_filterSWP - m_filterLWP;
    if (!(span > 0.0))
        return; // edges that enclose no range give no progress
    // Example: LWP 400, SWP 1000 and centre 700 give 50; a centre of 1100 is clamped to 100, and
    // 49.9 truncates to 49.
    const double p = (m_filterCenter - m_filterLWP) * 100.0 / span;
    int value;
    if (p < 0.0)
        value = 0;
    else if (p > 100.0)
        value = 100;
    else
        value = int(p);
    emit sigSetCalibrationProgress(value);
}

// ---------------------------------------------------------------------------------------------
// Calibration tables

void DiagnosticRunner::onRegPowerDensityLUTRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                                QByteArray data, quint32 readIndex, bool)
{
    // Reads of four bytes or fewer are dropped.
    if (status != RegGetSuccessful || data.size() <= 4)
        return;
    storeTableRead(m_powerDensityTable, data, readIndex, PowerDensityEntries, 400.0, 5.0);
    // The chart gets the whole table after every read, not just the new part.
    emit setSpectralData(points(m_powerDensityTable));
    // Once every entry is present, evaluation runs 10 ms later; each further read of a full table
    // schedules another.
    if (m_powerDensityTable.size() == PowerDensityEntries)
        QTimer::singleShot(10, this, &DiagnosticRunner::priEvaluatePowerDensityCalib);
}

void DiagnosticRunner::onRegSpectrometerLUTRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                                QByteArray data, quint32 readIndex, bool)
{
    if (!usable(status, data))
        return;
    storeTableRead(m_spectrometerTable, data, readIndex, SpectrometerEntries, 400.0, 25.0);
    emit setSpectrometerData(points(m_spectrometerTable));
    if (m_spectrometerTable.size() == SpectrometerEntries)
        QTimer::singleShot(10, this, &DiagnosticRunner::priEvaluateSpectrometerCalib);
}

void DiagnosticRunner::priEvaluatePowerDensityCalib()
{
    if (m_powerDensityTable.size() < PowerDensityEntries)
        return;
    // Any value other than exactly 1.0 makes the table count as calibrated; a table of all 1.0
    // stays Factory (CalibDefault).
    eCalibrationEvalResult result = holdsCalibratedData(m_powerDensityTable) ? CalibOK : CalibDefault;
    if (result == CalibOK) {
        // Judged on the float32 values as read; the edge points are not judged.
        for (const QPointF& p : qAsConst(m_powerDensityTable)) {
            const double nm = p.x();
            const double percent = p.y() * 100.0;
            // Example: 0.08 at 420 nm is 8 %, below 10 %, so the table turns Marginal; 0.15 at 600
            // nm is below 20 % and does the same. One low entry is enough.
            if ((nm >= 405.0 && nm <= 450.0 && percent < 10.0) || (nm >= 455.0 && nm <= 995.0 && percent < 20.0))
                result = CalibMarginal;
        }
    }
    m_spectralEval = result;
    priShowEvaluation(true, result);
}

void DiagnosticRunner::priEvaluateSpectrometerCalib()
{
    if (m_spectrometerTable.size() < SpectrometerEntries)
        return;
    eCalibrationEvalResult result = holdsCalibratedData(m_spectrometerTable) ? CalibOK : CalibDefault;
    if (result == CalibOK) {
        for (const QPointF& p : qAsConst(m_spectrometerTable)) {
            const double nm = p.x();
            // Entries from 425 to 975 nm are judged by their distance from 1.0: 0.1 gives 90 %,
            // above 85 %, so Marginal; 1.8 gives 80 % and passes.
            if (nm >= 425.0 && nm <= 975.0 && std::abs(1.0 - p.y()) * 100.0 > 85.0)
                result = CalibMarginal;
        }
    }
    m_spectrometerEval = result;
    priShowEvaluation(false, result);
}

void DiagnosticRunner::priShowEvaluation(bool spectral, eCalibrationEvalResult result)
{
    const QString subject = spectral ? QStringLiteral("spectral") : QStringLiteral("spectrometer");
    QString text, tooltip;
    // Factory keeps the grey lamp.
    Indicator::Color color = Indicator::Grey;
    switch (result) {
    case CalibDefault:
        text = QStringLiteral("Factory");
        tooltip = QStringLiteral("The %1 data contains default data.").arg(subject);
        break;
    case CalibMarginal:
        text = QStringLiteral("Marginal");
        color = Indicator::Red;
        tooltip = QStringLiteral("The %1 data is marginal.\nIf a self-calibration does not solve this,\n"
                                 "a recalibration at Orvane is advised.")
                      .arg(subject);
        break;
    case CalibOK:
        text = QStringLiteral("OK");
        color = Indicator::Green;
        tooltip = QStringLiteral("The %1 data is within the specifications.").arg(subject);
        break;
    }
    if (spectral) {
        emit sigSetCalibrationSpectralStatusText(text);
        emit sigSetCalibrationSpectralStatusColor(color);
        emit sigSetCalibrationSpectralStatusTooltip(tooltip);
    } else {
        emit sigSetCalibrationSpectrometerStatusText(text);
        emit sigSetCalibrationSpectrometerStatusColor(color);
        emit sigSetCalibrationSpectrometerStatusTooltip(tooltip);
    }
}

void DiagnosticRunner::priCalibrationQualityShortcutTriggered()
{
    // The chart toggles only when the calibration panel is visible and a table is Marginal; any
    // other press hides it. The visibility is emitted either way.
    if (m_calibrationPanel && m_calibrationPanel->isVisible()
        && (m_spectralEval == CalibMarginal || m_spectrometerEval == CalibMarginal))
        m_qualityChartVisible = !m_qualityChartVisible;
    else
        m_qualityChartVisible = false;
    emit sigSetCalibrationChartVisible(m_qualityChartVisible);
}

// ---------------------------------------------------------------------------------------------
// Calibration source

void DiagnosticRunner::onRegSpecialSetupRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray data,
                                             quint32, bool)
{
    if (!usable(status, data))
        return;
    m_latestCalibSetup = (KVHandler::GetInt32(data, 0) & LatestCalibSetupMask) != 0;
    // Either setup read redraws the source, but priShowCalibrationSource waits until both bits
    // agree.
    priShowCalibrationSource();
}

void DiagnosticRunner::onRegSpectrometerSetupRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                                  QByteArray data, quint32, bool)
{
    if (!usable(status, data))
        return;
    m_latestSpectrometerSetup = (KVHandler::GetInt16(data, 0) & LatestSpectrometerSetupMask) != 0;
    priShowCalibrationSource();
}

void DiagnosticRunner::priShowCalibrationSource()
{
    // Nothing is shown while a calibration runs or while the two bits disagree, e.g. after only
    // one of them was rewritten; the display keeps its previous state.
    if (m_calibStatus == 1 || m_latestCalibSetup != m_latestSpectrometerSetup)
        return;
    emit sigSetCalibrationSource(m_latestCalibSetup ? 1 : 0);
    emit sigSetCalibrationStatusVisible(m_latestCalibSetup);
}

void DiagnosticRunner::priSetCalibrationSource(int index)
{
    const bool set = index != 0;
    // The status panel follows the selection at once, before any register write, and stays so even
    // when a write fails.
    emit sigSetCalibrationStatusVisible(set);
    if (!m_handler || !m_controller || !m_device)
        return;
    KVHandler* handler = m_handler;
    KVController* controller = m_controller;
    // The address is taken once, before the blocking calls.
    const quint8 address = m_device->deviceId();

    QByteArray open = LisarnGuards::writeGuardOpenWord();
    // Each step runs only if the previous one succeeded: guard opened, 0x3A read and rewritten,
    // then 0xED read and rewritten. A failed guard open returns here without a close.
    if (handler->registerWrite(controller, address, LisarnGuards::AccessCodeRegister, open) != RegSetSuccessful)
        return;

    QByteArray setup;
    if (handler->registerRead(controller, address, RegSpecialSetup, &setup) == RegGetSuccessful && !setup.isEmpty()) {
        quint32 bits = KVHandler::GetInt32(setup, 0);
        // Only bit 17 changes; every other bit is written back as read.
        bits = set ? (bits | LatestCalibSetupMask) : (bits & ~LatestCalibSetupMask);
        QByteArray out;
        KVHandler::SetInt32(out, bits, 0);
        if (handler->registerWrite(controller, address, RegSpecialSetup, out) == RegSetSuccessful) {
            QByteArray spectrometer;
            if (handler->registerRead(controller, address, RegSpectrometerSetup, &spectrometer) == RegGetSuccessful
                && !spectrometer.isEmpty()) {
                quint16 sbits = KVHandler::GetInt16(spectrometer, 0);
                // Only bit 5 changes; the other bits of the 16-bit word are kept.
                sbits = set ? quint16(sbits | LatestSpectrometerSetupMask)
                            : quint16(sbits & ~LatestSpectrometerSetupMask);
                QByteArray sout;
                KVHandler::SetInt16(sout, sbits, 0);
                handler->registerWrite(controller, address, RegSpectrometerSetup, sout);
            }
        }
    }

    // The guard closes whatever became of the writes; the blocking calls above may have seen
    // the port go, so the handler and controller are asked for again.
    if (!m_handler || !m_controller)
        return;
    // Reached whenever the guard was opened, so the close word also follows a failed register
    // write.
    QByteArray close = LisarnGuards::writeGuardCloseWord();
    m_handler->registerWrite(m_controller, address, LisarnGuards::AccessCodeRegister, close);
}
