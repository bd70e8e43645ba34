// DiagnosticRunner: construction, registers, the table model, start-up, the relays and the
// prerequisite dialogs.
#include "diagnosticrunner.h"

#include "calibrationprereqdialog.h"
#include "diagnosticdata.h"
#include "diagnosticprereqdialog.h"
#include "diagnosticstatusindicator.h"
#include "kvcontroller.h"
#include "kvdevice.h"
#include "kvhandler.h"
#include "kvregister.h"

#include <QShortcut>
#include <QSize>
#include <QWidget>

namespace {
// Start value of both last-run date texts.
const QString kNoDateTime = QStringLiteral("dd/mm/yyyy hh:mm:ss");
constexpr int kColumns = 3;
// Custom role under which data() hands out the status lamp's colour for column 1.
constexpr int kColourRole = Qt::UserRole + 1;
} // namespace

DiagnosticRunner::DiagnosticRunner(QWidget* mainWindow, KVHandler* handler, KVController* controller,
                                   KVDevice* device, QObject* parent)
    : QAbstractTableModel(parent)
    , m_mainWindow(mainWindow)
    , m_handler(handler)
    , m_controller(controller)
    , m_device(device)
    , m_diagLastRun(kNoDateTime)
    , m_calibLastRun(kNoDateTime)
{
    using R = DiagnosticRunner;
    // The lamp colour and the chart point series travel as signal arguments; registering them lets
    // queued connections carry them.
    qRegisterMetaType<Indicator::Color>("Indicator::Color");
    qRegisterMetaType<QVector<QPointF>>("QVector<QPointF>");
    // Status registers get high priority, command and message registers low. A null device leaves
    // every register pointer null, and each later use checks for that.
    m_regDiagCommand = createRegister(RegDiagCommand, PriorityLow);
    if (m_regDiagCommand)
        m_regDiagCommand->connectReader(this, &R::onRegDiagCommandRead);
    m_regDiagStatus = createRegister(RegDiagStatus, PriorityHigh);
    if (m_regDiagStatus) {
        m_regDiagStatus->connectReader(this, &R::onRegDiagStatusRead);
        // Only the self-test status register also reports changes of its live state.
        connect(m_regDiagStatus, &KVRegister::sigRegisterIsLiveChanged, this, &R::onRegDiagStatusLiveChanged);
    }
    // The remaining eleven registers share one creation pattern. Each entry names the member to
    // fill, the id, the priority and the read handler, whose signature the table's type fixes.
    const struct {
        KVRegister** member;
        quint8 id;
        PriorityTypes priority;
        void (R::*handler)(KVRegister*, RegGetStatusTypes, RegDataTypes, QByteArray, quint32, bool);
    } rest[] = {
        { &m_regDiagMessage, RegDiagMessage, PriorityLow, &R::onRegDiagMessageRead },
        { &m_regDiagInformation, RegDiagInformation, PriorityLow, &R::onRegDiagInformationRead },
        { &m_regCalibrateCommand, RegCalibrateCommand, PriorityLow, &R::onRegCalibrateCommandRead },
        { &m_regCalibrateStatus, RegCalibrateStatus, PriorityHigh, &R::onRegCalibrateStatusRead },
        { &m_regFilterLWP, RegFilterLWP, PriorityLow, &R::onRegFilterLWPRead },
        { &m_regFilterSWP, RegFilterSWP, PriorityLow, &R::onRegFilterSWPRead },
        { &m_regFilters, RegFilters, PriorityHigh, &R::onRegFiltersRead },
        { &m_regPowerDensityLUT, RegPowerDensityLUT, PriorityHigh, &R::onRegPowerDensityLUTRead },
        { &m_regSpectrometerLUT, RegSpectrometerLUT, PriorityHigh, &R::onRegSpectrometerLUTRead },
        { &m_regSpecialSetup, RegSpecialSetup, PriorityLow, &R::onRegSpecialSetupRead },
        { &m_regSpectrometerSetup, RegSpectrometerSetup, PriorityLow, &R::onRegSpectrometerSetupRead },
    };
    for (const auto& r : rest) {
        *r.member = createRegister(r.id, r.priority);
        if (*r.member)
            (*r.member)->connectReader(this, r.handler);
    }

    // Without a main window there is no quality shortcut, and m_qualityShortcut stays null.
    if (mainWindow) {
        m_qualityShortcut = new QShortcut(QKeySequence(Qt::ALT + Qt::Key_C), mainWindow);
        connect(m_qualityShortcut, &QShortcut::activated, this, &R::priCalibrationQualityShortcutTriggered);
        // Alt+C also triggers when another shortcut claims the same keys.
        connect(m_qualityShortcut, &QShortcut::activatedAmbiguously, this,
                &R::priCalibrationQualityShortcutTriggered);
    }

    // The relayed states start false and the warm-up at zero until the owner's relay slots report
    // otherwise.
    m_shutterOpen = false;
    m_emissionOn = false;
    m_interlockOK = false;
    m_warmupSeconds = 0;
    // The warm-up ticker fires once a second for the runner's whole life; priWarmupSecondTicker
    // counts only while emission is on.
    connect(&m_warmupTimer, &QTimer::timeout, this, &R::priWarmupSecondTicker);
    m_warmupTimer.setInterval(1000);
    m_warmupTimer.start();
}

DiagnosticRunner::~DiagnosticRunner()
{
    delete m_qualityShortcut.data(); // lives on the main window, which may outlive the runner
    // The dialogs are parented to the main window, not to the runner, so they are deleted here;
    // the QPointers are null if the dialogs already went.
    delete m_diagnosticDialog.data();
    delete m_calibrationDialog.data();
}

KVRegister* DiagnosticRunner::createRegister(quint8 id, PriorityTypes priority)
{
    // Without a device there is no register, and callers get null.
    if (!m_device)
        return nullptr;
    return KVHandler::registerCreate(m_device, id, priority, RegDataRaw, KVHandler::ReadOnDemand);
}

// A read counts only when it succeeded and carried at least one byte; the handlers return early
// otherwise.
bool DiagnosticRunner::usable(RegGetStatusTypes status, const QByteArray& data)
{
    return status == RegGetSuccessful && !data.isEmpty();
}

// ---------------------------------------------------------------------------------------------
// Table model

int DiagnosticRunner::rowCount(const QModelIndex& parent) const
{
    // The table is flat: only the invalid root has rows, one per entry of m_rows.
    return parent.isValid() ? 0 : m_rows.size();
}

int DiagnosticRunner::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

QVariant DiagnosticRunner::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal display headers exist; vertical headers and other roles are empty.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case 0:
        return QStringLiteral("Description");
    case 1:
        return QStringLiteral("Status");
    case 2:
        return QStringLiteral("Result");
    default:
        return QVariant();
    }
}

Qt::ItemFlags DiagnosticRunner::flags(const QModelIndex& index) const
{
    // Cells are shown only: neither selectable nor editable. The root has no flags.
    return index.isValid() ? Qt::ItemFlags(Qt::ItemIsEnabled) : Qt::ItemFlags();
}

QVariant DiagnosticRunner::data(const QModelIndex& index, int role) const
{
    const int row = index.row();
    // Rejects invalid indexes and cells outside the current rows and the three columns.
    if (!index.isValid() || row < 0 || row >= rowCount() || index.column() >= kColumns)
        return QVariant();
    // m_rows is a map keyed by test id, so row n is the n-th key in ascending order; std::next
    // walks there in n steps.
    const DiagnosticData* d = *std::next(m_rows.cbegin(), row);
    if (!d)
        return QVariant();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        if (column == 0)
            return d->description;
        // Column 2 shows the result text only when the status code is 2, and the status text
        // otherwise; column 1 has no text.
        if (column == 2)
            return d->statusCode == 2 ? d->resultText : d->statusText;
        return QVariant();
    case Qt::SizeHintRole:
        return column == 1 ? QVariant(QSize(16, 16)) : QVariant();
    case Qt::UserRole:
        // Any column hands out the row object itself, so views can reach the whole row; the
        // pointer stays valid until resetRows schedules the row's deletion.
        return QVariant::fromValue(const_cast<DiagnosticData*>(d));
    case kColourRole:
        // The colour comes from the row's indicator; a row without one, or whose indicator was
        // already deleted, gives no colour.
        if (column == 1 && d->indicator)
            return d->indicator->statusColor();
        return QVariant();
    default:
        return QVariant();
    }
}

QModelIndex DiagnosticRunner::cellIndex(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return QModelIndex();
    // The index carries the row object as its internal pointer; cells out of range give an invalid
    // index.
    return createIndex(row, column, *std::next(m_rows.cbegin(), row));
}

void DiagnosticRunner::resetRows()
{
    // All rows go inside one reset, so views drop every index before the objects are scheduled for
    // deletion.
    beginResetModel();
    for (DiagnosticData* d : qAsConst(m_rows)) {
        if (d->indicator)
            d->indicator->deleteLater(); // the lamp goes with its row
        // deleteLater keeps pointers handed out through UserRole valid until control returns to
        // the event loop.
        d->deleteLater();
    }
    m_rows.clear();
    endResetModel();
}

// ---------------------------------------------------------------------------------------------
// Start-up and relays

void DiagnosticRunner::slotDiagnosticInit()
{
    // Order of start-up: rows cleared, status values zeroed, setup registers read and kept live,
    // tables re-read, the filter-edge chain started, and finally the two status registers polled
    // live.
    resetRows();
    // m_starting stays true until onRegCalibrateStatusRead gets its first usable read.
    m_starting = true;
    m_prevDiagStatus = m_diagStatus = m_prevCalibStatus = m_calibStatus = 0;

    // The two setup registers hold the calibration source bits; keeping them live lets the source
    // display follow changes.
    for (KVRegister* reg : { m_regSpecialSetup, m_regSpectrometerSetup }) {
        if (reg) {
            reg->setReadRequest();
            reg->setIsLive(true);
        }
    }
    startTableReads();
    // Progress stays off until a fresh SWP read arrives, even though older edge values remain.
    m_filterSWPValid = false;
    // Reading LWP starts the chain LWP, SWP, filter centre; each handler requests the next
    // register.
    if (m_regFilterLWP)
        m_regFilterLWP->setReadRequest();
    if (m_regDiagStatus) {
        m_regDiagStatus->setReadRequest();
        m_regDiagStatus->setIsLive(true);
    }
    if (m_regCalibrateStatus) {
        m_regCalibrateStatus->setReadRequest();
        m_regCalibrateStatus->setIsLive(true);
    }
}

void DiagnosticRunner::startTableReads()
{
    // Emptied first, so the completion checks (size equal to the entry count) fire only after the
    // whole table has been read again.
    m_powerDensityTable.clear();
    m_spectrometerTable.clear();
    // The register reports only reads that differ from its last one, unless a read was asked
    // for: the request makes the fresh pass report every read, so the emptied tables fill again
    // even when the module's tables did not change.
    for (KVRegister* reg : { m_regPowerDensityLUT, m_regSpectrometerLUT }) {
        if (!reg)
            continue;
        // Index reads run from entry 0 over the table's entry count: 121 for the power density
        // table, 25 for the spectrometer table.
        reg->setIsIndex(true, true, true, 0, reg == m_regPowerDensityLUT ? PowerDensityEntries : SpectrometerEntries,
                        60);
        reg->setReadRequest();
    }
}

void DiagnosticRunner::slotDiagnosticEnable(bool enable)
{
    // One call enables or disables both button groups.
    emit sigSetDiagnosticButtonsEnabled(enable);
    emit sigSetCalibrationButtonsEnabled(enable);
}

void DiagnosticRunner::slotDiagnosticShutterStatus(bool shutterOpen)
{
    m_shutterOpen = shutterOpen;
    emit sigRelayShutterStatus(shutterOpen);
}

void DiagnosticRunner::slotDiagnosticEmissionStatus(bool emissionOn)
{
    m_emissionOn = emissionOn;
    emit sigRelayEmissionStatus(emissionOn);
    // Emission off clears the warm-up at once and tells the dialog, instead of waiting for the
    // next tick.
    if (!emissionOn) {
        m_warmupSeconds = 0;
        emit sigRelayWarmupTimeStatus(0);
    }
}

void DiagnosticRunner::slotDiagnosticInterlockStatus(bool interlockOK)
{
    m_interlockOK = interlockOK;
    emit sigRelayInterlockStatus(interlockOK);
}

void DiagnosticRunner::priWarmupSecondTicker()
{
    // Counts seconds of uninterrupted emission; any tick with emission off restarts from 0.
    // Example: 1801 ticks with emission on report 1801, which fulfils the calibration warm-up.
    m_warmupSeconds = m_emissionOn ? m_warmupSeconds + 1 : 0;
    emit sigRelayWarmupTimeStatus(m_warmupSeconds);
}

// ---------------------------------------------------------------------------------------------
// Prerequisite dialogs

template <typename Dialog> void DiagnosticRunner::connectDialog(Dialog* dialog)
{
    // Requests from the dialog leave as the runner's own signals, and the relays feed status back.
    // Both dialog types share this through their PreReqDialog base.
    connect(dialog, &PreReqDialog::reqShutterState, this, &DiagnosticRunner::sigDiagnosticReqShutter);
    connect(dialog, &PreReqDialog::reqEmissionState, this, &DiagnosticRunner::sigDiagnosticReqEmission);
    connect(this, &DiagnosticRunner::sigRelayShutterStatus, dialog, &PreReqDialog::setShutterStatus);
    connect(this, &DiagnosticRunner::sigRelayEmissionStatus, dialog, &PreReqDialog::setEmissionStatus);
    connect(this, &DiagnosticRunner::sigRelayInterlockStatus, dialog, &PreReqDialog::setInterlockStatus);
}

void DiagnosticRunner::priShowDiagnosticDialog()
{
    // Only one self-test dialog exists at a time; a second request raises the existing one.
    if (m_diagnosticDialog) {
        m_diagnosticDialog->show();
        m_diagnosticDialog->raise();
        return;
    }
    auto* dialog = new DiagnosticPreReqDialog(m_mainWindow);
    m_diagnosticDialog = dialog;
    // Connected before the seeding below, since seeding may finish the dialog at once.
    connect(dialog, &QDialog::finished, this, &DiagnosticRunner::priDiagnosticDialogFinished);
    connectDialog(dialog);
    dialog->setShutterStatus(m_shutterOpen);
    dialog->setEmissionStatus(m_emissionOn);
    dialog->setInterlockStatus(m_interlockOK);
    // The seeding may already have accepted it; the finished slot then has run.
    if (!m_diagnosticDialog || m_diagnosticDialog != dialog || dialog->result() == QDialog::Accepted)
        return;
    // The dialog is sized to its content before it is first shown.
    dialog->adjustSize();
    dialog->show();
}

void DiagnosticRunner::priDiagnosticDialogFinished(int result)
{
    // The test is started before the dialog is released; the relays are cut right after.
    if (result == QDialog::Accepted)
        slotDiagnosticStart();
    // The dialog hears nothing more until its deletion, so it cannot finish a second time.
    if (m_diagnosticDialog) {
        // Cuts every connection from the runner to this dialog, i.e. all relays, so no later
        // status can reach it.
        disconnect(this, nullptr, m_diagnosticDialog.data(), nullptr);
        m_diagnosticDialog->deleteLater();
    }
    // Clearing the pointer lets the next show request build a fresh dialog.
    m_diagnosticDialog = nullptr;
}

void DiagnosticRunner::priShowCalibrationDialog()
{
    if (m_calibrationDialog) {
        m_calibrationDialog->show();
        m_calibrationDialog->raise();
        return;
    }
    auto* dialog = new CalibrationPreReqDialog(m_mainWindow);
    m_calibrationDialog = dialog;
    connect(dialog, &QDialog::finished, this, &DiagnosticRunner::priCalibrationDialogFinished);
    connectDialog(dialog);
    // Only the calibration dialog also follows the warm-up ticker.
    connect(this, &DiagnosticRunner::sigRelayWarmupTimeStatus, dialog, &CalibrationPreReqDialog::setWarmupTimeStatus);
    dialog->setShutterStatus(m_shutterOpen);
    dialog->setEmissionStatus(m_emissionOn);
    dialog->setInterlockStatus(m_interlockOK);
    dialog->setWarmupTimeStatus(m_warmupSeconds);
    if (!m_calibrationDialog || m_calibrationDialog != dialog || dialog->result() == QDialog::Accepted)
        return;
    dialog->adjustSize();
    dialog->show();
}

void DiagnosticRunner::priCalibrationDialogFinished(int result)
{
    // Here the dialog is released first and the calibration started afterwards, so by then a new
    // show request would build a new dialog.
    if (m_calibrationDialog) {
        disconnect(this, nullptr, m_calibrationDialog.data(), nullptr);
        m_calibrationDialog->deleteLater();
    }
    m_calibrationDialog = nullptr;
    if (result == QDialog::Accepted)
        slotCalibrationStart();
}
