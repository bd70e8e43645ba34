/*
 * Declares a table model that register reads drive. Each register's reader slot parses its payload
 * and requests further reads, while status values decide which buttons, lamps and texts the
 * emitted signals set. Rows live in m_rows keyed by test id, the two calibration tables in maps
 * keyed by entry index, and the relay state in plain flags that new dialogs are seeded from. The
 * constructor only creates the registers; reads begin with slotDiagnosticInit, and the owner then
 * feeds the relay slots.
 */
#pragma once

#include "indicator.h"
#include "kvtypes.h"

#include <QAbstractTableModel>
#include <QMap>
#include <QPointF>
#include <QPointer>
#include <QTimer>
#include <QVector>

class CalibrationPreReqDialog;
class DiagnosticData;
class DiagnosticPreReqDialog;
class KVController;
class KVDevice;
class KVHandler;
class KVRegister;
class QShortcut;

// The plug-in's side of the filter module's self-test and self-calibration. It owns the
// thirteen registers both procedures run through, turns the self-test's message list into the
// rows of this table model (Description, Status lamp, Result), follows the calibration sweep,
// reads back and judges the two calibration tables, switches the calibration source, builds the
// two panels of the Diagnostics page, opens the prerequisite dialogs and relays shutter,
// emission and interlock states to them. It needs nothing of the extension: whoever owns it
// feeds the relay slots and takes the request signals.
class DiagnosticRunner : public QAbstractTableModel
{
    Q_OBJECT

public:
    // Evaluation of a calibration table.
    enum eCalibrationEvalResult { CalibDefault = 0, CalibMarginal = 1, CalibOK = 2 };
    // Registered so the meta-object system knows the evaluation names.
    Q_ENUM(eCalibrationEvalResult)

    // Register ids of the filter module.
    enum : quint8 {
        RegDiagCommand = 0x98,
        RegDiagStatus = 0x99,
        RegDiagMessage = 0x9A,
        RegDiagInformation = 0x9B,
        RegCalibrateCommand = 0x9C,
        RegCalibrateStatus = 0x9D,
        RegFilterLWP = 0xBF,
        // The SWP edge is taken from bytes 2 and 3 of its read, the LWP edge and the filter centre
        // from bytes 0 and 1, all in tenths of a nanometre.
        RegFilterSWP = 0xD1,
        RegFilters = 0x32,
        // Both tables are read by index as float32 values, four bytes per entry.
        RegPowerDensityLUT = 0x9E,
        RegSpectrometerLUT = 0x9F,
        // These two setup registers hold the calibration source bits named by the masks below.
        RegSpecialSetup = 0x3A,
        RegSpectrometerSetup = 0xED
    };

    // Self-test commands on register 0x98.
    enum DiagCommand : quint16 { DiagStart = 1, DiagAbort = 2, DiagSkip = 3, DiagContinue = 4 };
    // Self-calibration commands on register 0x9C.
    enum CalibCommand : quint16 { CalibStart = 1, CalibStop = 2 };

    static constexpr quint32 LatestCalibSetupMask = 0x00020000u;     // register 0x3A, bit 17
    static constexpr quint16 LatestSpectrometerSetupMask = 0x0020u;  // register 0xED, bit 5
    // Entry k lies at 400 + 5k nm, so entry 120 is 1000 nm.
    static constexpr int PowerDensityEntries = 121;                  // 400 to 1000 nm, 5 nm apart
    // Entry k lies at 400 + 25k nm, so entry 24 is 1000 nm.
    static constexpr int SpectrometerEntries = 25;                   // 400 to 1000 nm, 25 nm apart

    // mainWindow carries the quality shortcut and parents the dialogs; a null device leaves all
    // registers null.
    DiagnosticRunner(QWidget* mainWindow, KVHandler* handler, KVController* controller, KVDevice* device,
                     QObject* parent = nullptr);
    ~DiagnosticRunner() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Like index(), but with the row object attached as its internal pointer; cells out of range
    // give an invalid index.
    QModelIndex cellIndex(int row, int column) const;

    QWidget* createSelfTestPanel(QWidget* parent);
    QWidget* createSelfCalibrationPanel(QWidget* parent);

    // The six-byte self-test command and the ten-byte self-calibration command.
    static QByteArray diagCommand(quint16 command);
    // Ten bytes: the command as int16 at offset 0, the argument 3 as int32 at 2 and a guard word
    // as int32 at 6.
    static QByteArray calibCommand(quint16 command);
    // "dd/mm/yyyy hh:mm:ss" of six bytes (second, minute, hour, day, month, year - 2000).
    // Whether the date at offset in a diagnostics information record is set (day and month not 0).
    static bool hasRunAt(const QByteArray& data, int offset);
    static QString dateTimeText(const QByteArray& data, int offset);
    static QString statusText(int code);
    static QString resultText(int code);
    static QString calibrationResultText(int code);

public slots:
    void slotDiagnosticInit();
    void slotDiagnosticEnable(bool enable);
    void slotDiagnosticStart();
    void slotDiagnosticStop();
    void slotDiagnosticSkip();
    void slotDiagnosticContinue();
    // Each writes a calibration command record to register 0x9C; without that register nothing is
    // sent.
    void slotCalibrationStart();
    void slotCalibrationStop();
    // Each relay slot stores the state for seeding new dialogs and re-emits it to open ones.
    void slotDiagnosticShutterStatus(bool shutterOpen);
    void slotDiagnosticEmissionStatus(bool emissionOn);
    void slotDiagnosticInterlockStatus(bool interlockOK);

signals:
    void sigDiagnosticStatus(bool testRunning, bool calibrationRunning, bool starting);
    void sigDiagnosticReqShutter(bool shutterOpen);
    void sigDiagnosticReqEmission(bool emissionOn);
    void sigSetDiagnosticButtonsEnabled(bool enabled);
    void sigSetDiagnosticSkipButtonVisible(bool visible);
    void sigSetDiagnosticContButtonVisible(bool visible);
    void sigSetDiagnosticStopButtonVisible(bool visible);
    void sigSetDiagnosticStartButtonVisible(bool visible);
    void sigSetCalibrationProgressVisible(bool visible);
    void sigSetCalibrationButtonsEnabled(bool enabled);
    void sigSetCalibrationSourceButtonEnabled(bool enabled);
    void sigSetCalibrationStopButtonVisible(bool visible);
    void sigSetCalibrationStartButtonVisible(bool visible);
    void sigScrollDiagViewToBottom();
    void sigSetDiagnosticLastRunDateTime(QString dateTimeStr);
    void sigSetDiagnosticLastRunResult(QString resultStr);
    // 1 when both latest-calibration bits are set, 0 when both are clear.
    void sigSetCalibrationSource(int index);
    void sigSetCalibrationStatusVisible(bool visible);
    void sigSetCalibrationChartVisible(bool visible);
    void sigSetCalibrationRunDateTime(QString dateTimeStr);
    void sigSetCalibrationRunResult(QString resultStr);
    void sigSetCalibrationRunCount(QString runCountStr);
    void sigSetCalibrationSpectralQuality(QString qualityStr);
    void sigSetCalibrationSpectrometerQuality(QString qualityStr);
    void sigSetCalibrationSpectralStatusText(QString text);
    void sigSetCalibrationSpectralStatusColor(Indicator::Color color);
    void sigSetCalibrationSpectralStatusTooltip(QString tooltip);
    void sigSetCalibrationSpectrometerStatusText(QString text);
    void sigSetCalibrationSpectrometerStatusColor(Indicator::Color color);
    void sigSetCalibrationSpectrometerStatusTooltip(QString tooltip);
    void sigSetCalibrationProgress(int value);
    // Emitted after every table read with all points gathered so far, ordered by wavelength.
    void setSpectralData(QVector<QPointF> serie);
    void setSpectrometerData(QVector<QPointF> serie);
    void sigRelayShutterStatus(bool shutterOpen);
    void sigRelayEmissionStatus(bool emissionOn);
    void sigRelayInterlockStatus(bool interlockOK);
    // Emitted every second by the ticker, and with 0 when emission goes off.
    void sigRelayWarmupTimeStatus(int seconds);

private slots:
    // Every reader slot has the signature connectReader expects; most use only the status and the
    // payload.
    void onRegDiagCommandRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray data,
                              quint32 readIndex, bool requested);
    void onRegDiagStatusRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray data,
                             quint32 readIndex, bool requested);
    void onRegDiagStatusLiveChanged(bool alive);
    void onRegDiagMessageRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray data,
                              quint32 readIndex, bool requested);
    void onRegDiagInformationRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                  QByteArray data, quint32 readIndex, bool requested);
    void onRegCalibrateCommandRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                   QByteArray data, quint32 readIndex, bool requested);
    void onRegCalibrateStatusRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                  QByteArray data, quint32 readIndex, bool requested);
    void onRegFilterLWPRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray data,
                            quint32 readIndex, bool requested);
    void onRegFilterSWPRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray data,
                            quint32 readIndex, bool requested);
    void onRegFiltersRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray data,
                          quint32 readIndex, bool requested);
    void onRegPowerDensityLUTRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                  QByteArray data, quint32 readIndex, bool requested);
    void onRegSpectrometerLUTRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                  QByteArray data, quint32 readIndex, bool requested);
    void onRegSpecialSetupRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray data,
                               quint32 readIndex, bool requested);
    void onRegSpectrometerSetupRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                    QByteArray data, quint32 readIndex, bool requested);

    void priShowDiagnosticDialog();
    void priDiagnosticDialogFinished(int result);
    void priShowCalibrationDialog();
    void priCalibrationDialogFinished(int result);
    // Run by a 10 ms single shot once a table holds all its entries; each checks the size again.
    void priEvaluatePowerDensityCalib();
    void priEvaluateSpectrometerCalib();
    // Blocking read-modify-write of both source bits behind the write guard.
    void priSetCalibrationSource(int index);
    void priCalibrationQualityShortcutTriggered();
    void priWarmupSecondTicker();

private:
    static bool isActive(int status);
    static bool usable(RegGetStatusTypes status, const QByteArray& data);
    // Null when the runner has no device.
    KVRegister* createRegister(quint8 id, PriorityTypes priority);
    void resetRows();
    void startTableReads();
    // The row position of a test id (its rank among the keys), -1 when it has none.
    int rowOf(int testId) const;
    void fillRow(DiagnosticData* row, const QByteArray& data);
    void announceRow(int row);

    void priUpdateDiagnosticStatus();
    void priUpdateDiagnosticButtons(int testId, int status);
    void priUpdateStatusIndicator(int testId);
    void priUpdateStatusText(int testId);
    void priUpdateResultText(int testId);
    void priUpdateCalibrationButtons(int status);
    void priUpdateCalibrationProgress();
    void priShowCalibrationSource();
    void priShowEvaluation(bool spectral, eCalibrationEvalResult result);
    template <typename Dialog> void connectDialog(Dialog* dialog);

    // Guarded pointers, since these objects may be destroyed before the runner.
    QPointer<QWidget> m_mainWindow;
    QPointer<KVHandler> m_handler;
    QPointer<KVController> m_controller;
    QPointer<KVDevice> m_device;
    QPointer<QWidget> m_calibrationPanel;
    QPointer<QShortcut> m_qualityShortcut; // on the main window, which may go first
    bool m_qualityChartVisible = false;
    QPointer<DiagnosticPreReqDialog> m_diagnosticDialog;
    QPointer<CalibrationPreReqDialog> m_calibrationDialog;

    // Null when there was no device at construction; every use checks.
    KVRegister* m_regDiagCommand = nullptr;
    KVRegister* m_regDiagStatus = nullptr;
    KVRegister* m_regDiagMessage = nullptr;
    KVRegister* m_regDiagInformation = nullptr;
    KVRegister* m_regCalibrateCommand = nullptr;
    KVRegister* m_regCalibrateStatus = nullptr;
    KVRegister* m_regFilterLWP = nullptr;
    KVRegister* m_regFilterSWP = nullptr;
    KVRegister* m_regFilters = nullptr;
    KVRegister* m_regPowerDensityLUT = nullptr;
    KVRegister* m_regSpectrometerLUT = nullptr;
    KVRegister* m_regSpecialSetup = nullptr;
    KVRegister* m_regSpectrometerSetup = nullptr;

    // True from slotDiagnosticInit until the first usable calibration status read.
    bool m_starting = false;
    bool m_shutterOpen = false;
    bool m_emissionOn = false;
    bool m_interlockOK = false;
    // Seconds of uninterrupted emission counted by m_warmupTimer.
    int m_warmupSeconds = 0;
    QTimer m_warmupTimer;
    // Keyed by entry index, so iteration runs in wavelength order and size() counts the distinct
    // entries read.
    QMap<int, QPointF> m_powerDensityTable;
    QMap<int, QPointF> m_spectrometerTable;
    int m_prevDiagStatus = 0;
    int m_diagStatus = 0;
    int m_prevCalibStatus = 0;
    // Status 1 means running: it shows the progress and the stop button and holds back the source
    // display.
    int m_calibStatus = 0;
    // Filter edges and centre in nanometres; these defaults apply until the registers are read.
    double m_filterLWP = 400.0;
    double m_filterSWP = 1000.0;
    // Set by an SWP read; slotDiagnosticInit clears it so progress waits for fresh edges.
    bool m_filterSWPValid = false;
    double m_filterCenter = 400.0;
    QString m_diagLastRun;
    int m_diagLastResult = -1;
    QString m_calibLastRun;
    int m_calibLastResult = -1;
    int m_calibRunCount = 0;
    double m_spectralQuality = 0.0;
    double m_spectrometerQuality = 0.0;
    // Source bits as last read; the source is shown only while they agree.
    bool m_latestCalibSetup = false;
    // Evaluations of the two tables; the quality shortcut needs at least one of them Marginal.
    eCalibrationEvalResult m_spectralEval = CalibDefault;
    bool m_latestSpectrometerSetup = false;
    eCalibrationEvalResult m_spectrometerEval = CalibDefault;
    uint m_messageIndex = 0;
    // Rows keyed by test id; a row's position is its key's rank, so lower ids sit higher in the
    // table.
    QMap<int, DiagnosticData*> m_rows;
};
