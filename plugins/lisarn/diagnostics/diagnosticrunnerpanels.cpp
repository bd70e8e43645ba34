// DiagnosticRunner: the self-test and self-calibration panels of the Diagnostics page. Every
// control is wired to the runner's own signals and slots; the panels keep no state.
#include "diagnosticrunner.h"

#include "comboboxng.h"
#include "diagnosticstatusindicatordelegate.h"
#include "qualityview.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Builds a caption or value label whose only styling hook is the dynamic "type" property set to
// "label", the same value the calibration source combo box gets below.
QLabel* label(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setProperty("type", QStringLiteral("label"));
    return l;
}

// Buttons start hidden; each becomes visible only when the runner emits the visibility signal
// wired to it, so a panel shows no controls until the runner reports a state.
QPushButton* controlButton(const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setProperty("type", QStringLiteral("diagnostic-control-button"));
    b->hide();
    return b;
}

} // namespace

// Builds the self-test panel: two caption/value label pairs, a table that shows the runner itself
// as its model, and a row of control buttons. Every later change reaches these widgets through
// runner signals, so the function returns nothing that the runner has to keep.
QWidget* DiagnosticRunner::createSelfTestPanel(QWidget* parent)
{
    auto* panel = new QWidget(parent);
    using R = DiagnosticRunner;

    auto* lastRunCaption = label(QStringLiteral("Last run"), panel);
    auto* lastRun = label(QStringLiteral("dd/mm/yyyy hh:mm:ss"), panel);
    // The placeholder text stays until the runner emits a last-run text, which
    // onRegDiagInformationRead does after the information register has been read.
    connect(this, &R::sigSetDiagnosticLastRunDateTime, lastRun, &QLabel::setText);
    auto* lastResultCaption = label(QStringLiteral("Last run result"), panel);
    auto* lastResult = label(QStringLiteral("??"), panel);
    connect(this, &R::sigSetDiagnosticLastRunResult, lastResult, &QLabel::setText);

    auto* table = new QTableView(panel);
    table->setProperty("type", QStringLiteral("diagnostic-table-view"));
    table->setMinimumHeight(200);
    // The runner is the model, so rows appear here as onRegDiagMessageRead inserts them with
    // beginInsertRows/endInsertRows.
    table->setModel(this);
    table->setMouseTracking(true);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->horizontalHeader()->setProperty("type", QStringLiteral("diagnostic-table-header"));
    table->verticalHeader()->hide();
    table->setShowGrid(false);
    table->resizeColumnsToContents();
    // Column 1 is drawn by the indicator delegate, and DiagnosticStatusIndicator objects are
    // created for column 1 as well, so the two must stay on the same column; the table parents the
    // delegate.
    table->setItemDelegateForColumn(1, new DiagnosticStatusIndicatorDelegate(table));
    // Selection is turned off and the widget never takes focus, so the table only displays and
    // cannot be edited or selected.
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setFocusPolicy(Qt::NoFocus);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The first three sections follow their content width as rows arrive, and the last section
    // takes the remaining width.
    for (int section = 0; section < 3; ++section)
        table->horizontalHeader()->setSectionResizeMode(section, QHeaderView::ResizeToContents);
    table->horizontalHeader()->setStretchLastSection(true);
    // The runner emits this after each newly inserted message row, so the latest sub-test stays in
    // view.
    connect(this, &R::sigScrollDiagViewToBottom, table, &QTableView::scrollToBottom);

    // Each entry ties a button text to the runner slot its click calls and to the runner signal
    // that shows or hides it. Buttons are added after a stretch in array order, so "Run Self-Test"
    // ends up rightmost.
    const struct {
        const char* text;
        void (R::*click)();
        void (R::*visibility)(bool);
    } buttons[] = {
        { "Skip", &R::slotDiagnosticSkip, &R::sigSetDiagnosticSkipButtonVisible },
        { "Continue", &R::slotDiagnosticContinue, &R::sigSetDiagnosticContButtonVisible },
        { "Abort Self-Test", &R::slotDiagnosticStop, &R::sigSetDiagnosticStopButtonVisible },
        { "Run Self-Test", &R::priShowDiagnosticDialog, &R::sigSetDiagnosticStartButtonVisible },
    };
    auto* buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(5);
    buttonRow->addStretch();
    for (const auto& b : buttons) {
        QPushButton* button = controlButton(QString::fromLatin1(b.text), panel);
        connect(button, &QPushButton::clicked, this, b.click);
        connect(this, b.visibility, button, &QWidget::setVisible);
        // All four buttons share one enable signal, while visibility is set for each button on its
        // own.
        connect(this, &R::sigSetDiagnosticButtonsEnabled, button, &QWidget::setEnabled);
        buttonRow->addWidget(button);
    }

    auto* column = new QVBoxLayout;
    column->setContentsMargins(25, 0, 0, 0);
    column->addWidget(table);
    column->addLayout(buttonRow);

    auto* grid = new QGridLayout(panel);
    // Only the left margin is changed to 25; the top, right and bottom keep the layout's default
    // values.
    grid->setContentsMargins(25, grid->contentsMargins().top(), grid->contentsMargins().right(),
                             grid->contentsMargins().bottom());
    grid->setSpacing(5);
    grid->addWidget(lastRunCaption, 0, 0, Qt::AlignLeft);
    grid->addWidget(lastRun, 0, 1, Qt::AlignRight);
    grid->addWidget(lastResultCaption, 1, 0, Qt::AlignLeft);
    grid->addWidget(lastResult, 1, 1, Qt::AlignRight);
    // The table and button column spans both grid columns of row 2, under the two label rows.
    grid->addLayout(column, 2, 0, 1, 2);
    return panel;
}

// Builds the calibration panel from top to bottom: a source selector, a grid of status rows with
// two lamps, a quality chart, a progress bar, and abort/run buttons. Only the panel pointer is
// stored on the runner; every other widget is driven by signals.
QWidget* DiagnosticRunner::createSelfCalibrationPanel(QWidget* parent)
{
    auto* panel = new QWidget(parent);
    using R = DiagnosticRunner;

    // Source row.
    auto* sourceCaption = label(QStringLiteral("Calibration source"), panel);
    auto* source = new ComboBoxNG(panel);
    source->setProperty("type", QStringLiteral("label"));
    // The item order fixes the indexes: 0 is factory and 1 is latest, and the index sent by
    // sigSetCalibrationSource and passed to priSetCalibrationSource follows this order.
    source->addItem(QStringLiteral("Factory calibration"));
    source->addItem(QStringLiteral("Latest calibration"));
    source->setItemToolTip(0, QStringLiteral("Uses the Spectral & Spectrometer calibration from factory."));
    source->setItemToolTip(1, QStringLiteral("Uses the latest Spectral & Spectrometer calibration."));
    source->setRelayItemToolTip(true);
    source->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    source->setFocusPolicy(Qt::ClickFocus);
    // Two signals control the same enabled state, so whichever the runner emitted last decides it.
    connect(this, &R::sigSetCalibrationButtonsEnabled, source, &QWidget::setEnabled);
    connect(this, &R::sigSetCalibrationSourceButtonEnabled, source, &QWidget::setEnabled);
    connect(this, &R::sigSetCalibrationSource, source, &ComboBoxNG::setCurrentIndexWithoutEmits);
    // Only user changes that raise currentIndexChanged reach priSetCalibrationSource. A direct
    // connection runs it inside the emitting call.
    connect(source, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &R::priSetCalibrationSource,
            Qt::DirectConnection);
    auto* sourceRow = new QHBoxLayout;
    sourceRow->setContentsMargins(0, 0, 0, 0);
    sourceRow->setSpacing(5);
    sourceRow->addWidget(sourceCaption, 0, Qt::AlignLeft);
    sourceRow->addWidget(source, 1, Qt::AlignRight);

    // Status grid.
    auto* statusWidget = new QWidget(panel);
    auto* statusGrid = new QGridLayout(statusWidget);
    statusGrid->setContentsMargins(0, 0, 0, 0);
    statusGrid->setSpacing(5);
    statusGrid->setColumnStretch(1, 1);
    // A row's index in this array is its grid row. Values span columns 1–2 and leave column 3 for
    // the lamps.
    const struct {
        const char* caption;
        const char* initial;
        void (R::*value)(QString);
        bool hidden;
    } rows[] = {
        { "Last run", "dd/mm/yyyy hh:mm:ss", &R::sigSetCalibrationRunDateTime, false },
        { "Last run result", "??", &R::sigSetCalibrationRunResult, false },
        { "Total runs", "??", &R::sigSetCalibrationRunCount, false },
        { "Spectral calibration result", "??", &R::sigSetCalibrationSpectralQuality, true },
        { "Spectrometer calibration result", "??", &R::sigSetCalibrationSpectrometerQuality, true },
        { "Spectral calibration data", "??", &R::sigSetCalibrationSpectralStatusText, false },
        { "Spectrometer calibration data", "??", &R::sigSetCalibrationSpectrometerStatusText, false },
    };
    // Values are kept in array order, so values.at(5) and values.at(6) are the two "calibration
    // data" labels. Reordering the rows array would break the tooltip links and the lamp positions
    // below.
    QList<QLabel*> values;
    for (int r = 0; r < int(std::size(rows)); ++r) {
        auto* caption = label(QString::fromLatin1(rows[r].caption), statusWidget);
        auto* value = label(QString::fromLatin1(rows[r].initial), statusWidget);
        connect(this, rows[r].value, value, &QLabel::setText);
        // The two quality rows are created hidden but stay connected, so their text keeps updating
        // even though nothing in this function shows them.
        if (rows[r].hidden) {
            caption->hide();
            value->hide();
        }
        statusGrid->addWidget(caption, r, 0, Qt::AlignLeft);
        statusGrid->addWidget(value, r, 1, 1, 2, Qt::AlignRight);
        values.append(value);
    }
    connect(this, &R::sigSetCalibrationSpectralStatusTooltip, values.at(5), &QWidget::setToolTip);
    connect(this, &R::sigSetCalibrationSpectrometerStatusTooltip, values.at(6), &QWidget::setToolTip);
    // Hiding the status widget also hides both lamps, because they are its children.
    connect(this, &R::sigSetCalibrationStatusVisible, statusWidget, &QWidget::setVisible);

    // The two verdict lamps, beside the verdict texts.
    auto* spectralLamp = new Indicator(statusWidget);
    auto* spectrometerLamp = new Indicator(statusWidget);
    // Both lamps start grey with a border until the runner sends a status colour.
    for (Indicator* lamp : { spectralLamp, spectrometerLamp }) {
        lamp->setBorder(true);
        lamp->setColor(Indicator::Grey);
    }
    // Lamps sit in grid rows 5 and 6, column 3, next to the spectral and spectrometer data values.
    statusGrid->addWidget(spectralLamp, 5, 3);
    statusGrid->addWidget(spectrometerLamp, 6, 3);
    connect(this, &R::sigSetCalibrationSpectralStatusColor, spectralLamp, &Indicator::setColor);
    // The same tooltip signals feed both the data labels and the lamps, so each text value and its
    // lamp always show the same tooltip.
    connect(this, &R::sigSetCalibrationSpectralStatusTooltip, spectralLamp, &QWidget::setToolTip);
    connect(this, &R::sigSetCalibrationSpectrometerStatusColor, spectrometerLamp, &Indicator::setColor);
    connect(this, &R::sigSetCalibrationSpectrometerStatusTooltip, spectrometerLamp, &QWidget::setToolTip);

    // Quality chart.
    auto* chart = new QualityView(panel);
    // The chart stays hidden until the runner emits sigSetCalibrationChartVisible(true).
    chart->hide();
    connect(this, &R::sigSetCalibrationChartVisible, chart, &QWidget::setVisible);
    connect(this, &R::setSpectralData, chart, &QualityView::setSpectralData);
    connect(this, &R::setSpectrometerData, chart, &QualityView::setSpectrometerData);

    // Progress.
    auto* progressFrame = new QFrame(panel);
    progressFrame->setProperty("type", QStringLiteral("calibration-progress-container"));
    progressFrame->setFrameShape(QFrame::Box);
    // The frame itself is never hidden here, so it keeps at least 40 px of height while the
    // progress bar inside it is hidden.
    progressFrame->setMinimumHeight(40);
    auto* progress = new QProgressBar(progressFrame);
    progress->setProperty("type", QStringLiteral("calibration-progress"));
    progress->setProperty("flat", QStringLiteral("true"));
    progress->setRange(0, 100);
    progress->setAlignment(Qt::AlignCenter);
    progress->hide();
    auto* progressLayout = new QVBoxLayout(progressFrame);
    progressLayout->setContentsMargins(0, 0, 0, 0);
    progressLayout->addWidget(progress);
    connect(this, &R::sigSetCalibrationProgressVisible, progress, &QWidget::setVisible);
    connect(this, &R::sigSetCalibrationProgress, progress, &QProgressBar::setValue);

    // Buttons.
    auto* abort = controlButton(QStringLiteral("Abort Self-Calibration"), panel);
    auto* run = controlButton(QStringLiteral("Run Self-Calibration"), panel);
    connect(abort, &QPushButton::clicked, this, &R::slotCalibrationStop);
    connect(run, &QPushButton::clicked, this, &R::priShowCalibrationDialog);
    connect(this, &R::sigSetCalibrationStopButtonVisible, abort, &QWidget::setVisible);
    connect(this, &R::sigSetCalibrationStartButtonVisible, run, &QWidget::setVisible);
    // The same enable signal also drives the source combo box. priUpdateDiagnosticButtons emits it
    // as true only when the whole self-test is idle, which locks calibration out during a
    // self-test.
    for (QPushButton* b : { abort, run })
        connect(this, &R::sigSetCalibrationButtonsEnabled, b, &QWidget::setEnabled);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->addStretch();
    buttonRow->addWidget(abort);
    buttonRow->addWidget(run);

    // Lower part.
    auto* lower = new QWidget(panel);
    auto* lowerColumn = new QVBoxLayout(lower);
    lowerColumn->setContentsMargins(25, lowerColumn->contentsMargins().top(), lowerColumn->contentsMargins().right(),
                                    lowerColumn->contentsMargins().bottom());
    lowerColumn->addWidget(chart);
    lowerColumn->addWidget(progressFrame);
    lowerColumn->addLayout(buttonRow);
    // The lower part follows the same visibility signal as the status grid, so the chart, progress
    // bar and buttons disappear together with the status rows.
    connect(this, &R::sigSetCalibrationStatusVisible, lower, &QWidget::setVisible);

    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(25, column->contentsMargins().top(), column->contentsMargins().right(),
                               column->contentsMargins().bottom());
    column->setSpacing(5);
    column->addLayout(sourceRow);
    column->addWidget(statusWidget);
    column->addWidget(lower);

    // The returned panel is also stored on the runner, which keeps a pointer to the calibration
    // panel.
    m_calibrationPanel = panel;
    return panel;
}
