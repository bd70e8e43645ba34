/*
 * Builds the status column widgets of a pulse-stretcher laser and updates them at run time. The
 * constructor builds the interlock and status grid first, then the stretcher panel, which it
 * places in that grid. It then builds the system info block and the measurement rows. install()
 * later stacks these into a status area, so it runs after construction. Button clicks leave as the
 * object's own signals. The measurement rows are kept in m_rows in the order the constructor got
 * them, and the row numbers taken by setMeasurement and setMeasurementShown index that list.
 */
#include "stretcherlaserstatus.h"

#include "button.h"
#include "containerwidget.h"
#include "pagewidgets.h"
#include "statuscolumn.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Captions and plain texts differ only in the type string handed to PageWidgets::typedLabel.
QLabel* panelCaption(const QString& text)
{
    return PageWidgets::typedLabel(text, "panel-label");
}

QLabel* panelText(const QString& text = QString())
{
    return PageWidgets::typedLabel(text, "panel-text");
}

// Every RESET and OK button of the column gets this same look; the object name is the handle by
// which the button is found, so each call passes its own name.
Button* smallButton(const QString& text, const char* name)
{
    auto* button = new Button(text);
    button->setObjectName(QLatin1String(name));
    button->setSize(Button::Small);
    button->setColor(Button::DarkGrey);
    return button;
}

// An "OK" button with its two-line notice, hidden until shown.
QWidget* promptBox(const char* name, Button* ok, const QString& text)
{
    auto* box = new QWidget();
    box->setObjectName(QLatin1String(name));
    auto* grid = new QGridLayout(box);
    // The 25 px bottom margin keeps the box apart from whatever row follows it in the stretcher
    // grid.
    grid->setContentsMargins(0, 0, 0, 25);
    // Column 1 takes the spare width, so the OK button keeps its own size at the left.
    grid->setColumnStretch(1, 1);
    grid->addWidget(ok, 0, 0, Qt::AlignLeft);
    grid->addWidget(panelText(text), 0, 1, Qt::AlignLeft);
    // Hidden at birth: setInvalidProfileShown and setSetpointUnreachableShown toggle it, and
    // promptShown reads this hidden flag.
    box->hide();
    return box;
}

} // namespace

QList<StretcherLaserStatus::Measurement> StretcherLaserStatus::standardRows(const QStringList& captions,
                                                                          const QString& peakUnit)
{
    // Indexed by MeasurementRow, so peakUnit lands at PeakOutputPower (index 4).
    const QString units[MeasurementRowCount] = {
        QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("W"), QStringLiteral("W"), peakUnit,
        QStringLiteral("°C"), QStringLiteral("°C"), QStringLiteral("°C"), QStringLiteral("%"), QStringLiteral("%")};
    QList<Measurement> rows;
    for (int row = 0; row < MeasurementRowCount; ++row) {
        // These four rows are built but start hidden.
        const bool shown = row != AmplifierOutputPower && row != ModulatorTemperature && row != CageHumidity
            && row != HousingHumidity;
        // captions.value() gives an empty string past the list's end, so a list of 3 captions
        // still yields ten rows, 3 to 9 uncaptioned; rowName and valueName stay empty, so no
        // object names are set.
        rows.append({captions.value(row), units[row], QString(), QString(), shown});
    }
    return rows;
}

StretcherLaserStatus::StretcherLaserStatus(const QList<Measurement>& measurements, QObject* parent)
    : QObject(parent)
{
    createStatusRows();
    createStretcherPanel();
    // Row 3, spanning all three columns, sits under the status text on row 2; m_statusGrid only
    // exists after createStatusRows, so the order of these calls matters.
    m_statusGrid->addWidget(stretcherPanel, 3, 0, 1, 3);

    // systemInfoBlock fills serialNumber and firmwareVersion through the two out-pointers, so
    // their names can only be set after this call.
    systemInfo = StatusColumn::systemInfoBlock(QMargins(25, 0, 25, 25), 5, tr("Serial number:"),
                                               tr("Firmware version:"), &serialNumber, &firmwareVersion);
    systemInfo->setObjectName(QStringLiteral("systemInfoWidget"));
    serialNumber->setObjectName(QStringLiteral("serialNumberLabel"));
    firmwareVersion->setObjectName(QStringLiteral("firmwareVersionLabel"));

    createMeasurements(measurements);
}

void StretcherLaserStatus::createStatusRows()
{
    interlockResetButton = smallButton(tr("RESET"), "interlockResetButton");
    connect(interlockResetButton, &Button::clicked, this, &StretcherLaserStatus::interlockResetClicked);
    interlockIndicator = new Indicator();
    interlockIndicator->setObjectName(QStringLiteral("interlockIndicator"));
    statusResetButton = smallButton(tr("RESET"), "statusResetButton");
    connect(statusResetButton, &Button::clicked, this, &StretcherLaserStatus::statusResetClicked);
    statusIndicator = new Indicator();
    statusIndicator->setObjectName(QStringLiteral("statusIndicator"));
    statusText = StatusColumn::statusTextLabel();
    statusText->setObjectName(QStringLiteral("statusTextLabel"));

    // The grid has no widget yet; install() adds it to the column layout, which gives it one.
    m_statusGrid = new QGridLayout();
    m_statusGrid->setContentsMargins(25, 0, 25, 25);
    m_statusGrid->setVerticalSpacing(10);
    // Column 0 takes the spare width, which pushes the RESET buttons and lamps to the right edge.
    m_statusGrid->setColumnStretch(0, 1);
    m_statusGrid->addWidget(panelCaption(tr("Interlock")), 0, 0);
    m_statusGrid->addWidget(interlockResetButton, 0, 1, Qt::AlignRight);
    m_statusGrid->addWidget(interlockIndicator, 0, 2, Qt::AlignRight);
    m_statusGrid->setRowMinimumHeight(0, interlockResetButton->height());
    m_statusGrid->addWidget(panelCaption(tr("Status")), 1, 0);
    m_statusGrid->addWidget(statusResetButton, 1, 1, Qt::AlignRight);
    m_statusGrid->addWidget(statusIndicator, 1, 2, Qt::AlignRight);
    // The status text spans all three columns under the two lamp rows.
    m_statusGrid->addWidget(statusText, 2, 0, 1, 3);
}

void StretcherLaserStatus::createStretcherPanel()
{
    stretcherResetButton = smallButton(tr("RESET"), "pulseStretcherResetButton");
    connect(stretcherResetButton, &Button::clicked, this, &StretcherLaserStatus::stretcherResetClicked);
    stretcherReadyIndicator = new Indicator();
    stretcherReadyIndicator->setObjectName(QStringLiteral("pulseStretcherReadyIndicator"));
    stretcherErrorIndicator = new Indicator();
    stretcherErrorIndicator->setObjectName(QStringLiteral("pulseStretcherErrorIndicator"));
    stretcherText = panelText();
    stretcherText->setObjectName(QStringLiteral("pulseStretcherTextLabel"));
    stretcherText->setWordWrap(true);
    stretcherText->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // Stays hidden until setStretcherText gets a non-empty text.
    stretcherText->hide();

    Button* invalidOk = smallButton(tr("OK"), "invalidProfileOkButton");
    connect(invalidOk, &Button::clicked, this, &StretcherLaserStatus::invalidProfileOkClicked);
    invalidProfileBox = promptBox("invalidProfileBox", invalidOk,
                                  tr("** Invalid profile applied **\n\rClick to restore previous"));
    Button* unreachableOk = smallButton(tr("OK"), "setpointUnreachableOkButton");
    connect(unreachableOk, &Button::clicked, this, &StretcherLaserStatus::setpointUnreachableOkClicked);
    setpointUnreachableBox = promptBox("setpointUnreachableBox", unreachableOk,
                                       tr("** Setpoint unreachable **\n\rClick to restore previous"));

    stretcherPanel = new ContainerWidget();
    stretcherPanel->setObjectName(QStringLiteral("pulseStretcherPanel"));
    // Rows start at 1: caption with Ready on 1, Error on 2, the message on 4, the two prompts on 5
    // and 6.
    m_stretcherGrid = new QGridLayout(stretcherPanel);
    m_stretcherGrid->setContentsMargins(0, 0, 0, 0);
    m_stretcherGrid->setColumnStretch(0, 1);
    m_stretcherGrid->addWidget(panelCaption(tr("Pulse stretcher")), 1, 0);
    m_stretcherGrid->addWidget(panelText(tr("Ready")), 1, 1);
    m_stretcherGrid->addWidget(stretcherReadyIndicator, 1, 2, Qt::AlignRight);
    m_stretcherGrid->addWidget(panelText(tr("Error")), 2, 1);
    m_stretcherGrid->addWidget(stretcherErrorIndicator, 2, 2, Qt::AlignRight);
    // Spanning rows 2 and 3, bottom-aligned in column 0, the RESET button sits under the caption,
    // level with the Error line.
    m_stretcherGrid->addWidget(stretcherResetButton, 2, 0, 2, 1, Qt::AlignLeft | Qt::AlignBottom);
    m_stretcherGrid->addWidget(stretcherText, 4, 0, 1, 2);
    m_stretcherGrid->addWidget(invalidProfileBox, 5, 0, 1, 2);
    m_stretcherGrid->addWidget(setpointUnreachableBox, 6, 0, 1, 2);
}

void StretcherLaserStatus::createMeasurements(const QList<Measurement>& rows)
{
    measurements = new QWidget();
    measurements->setObjectName(QStringLiteral("measurementsWidget"));
    auto* layout = new QVBoxLayout(measurements);
    layout->setContentsMargins(25, 0, 25, 25);
    layout->addWidget(panelCaption(tr("Measurements")));
    // Rows are appended in input order, so row index i addresses the i-th Measurement.
    for (const Measurement& m : rows) {
        Row row;
        row.row = new QWidget();
        row.row->setObjectName(m.rowName);
        auto* line = new QHBoxLayout(row.row);
        line->setContentsMargins(0, 0, 0, 0);
        row.caption = panelText(m.caption);
        row.value = panelText();
        // An empty valueName leaves the value label's name as panelText made it.
        if (!m.valueName.isEmpty())
            row.value->setObjectName(m.valueName);
        line->addWidget(row.caption);
        // The stretch pushes the value to the right edge of its line.
        line->addStretch();
        line->addWidget(row.value);
        // The unit is stored per row because setMeasurement appends it to every value it writes.
        row.unit = m.unit;
        // Shown or hidden only once the block holds it: a row without a parent would open a
        // window of its own when shown.
        layout->addWidget(row.row);
        row.row->setVisible(m.shown);
        m_rows.append(row);
    }
}

// setLayout hands all widgets of the column to statusArea; Qt ignores it if the area already has a
// layout.
void StretcherLaserStatus::install(QWidget* statusArea, const QList<QWidget*>& afterSystemInfo)
{
    auto* column = new QVBoxLayout();
    column->setContentsMargins(0, 0, 0, 0);
    PageWidgets::addYieldingGap(column, 100);
    column->addLayout(m_statusGrid);
    column->addWidget(systemInfo);
    // Extra widgets go between system info and measurements, in the order given.
    for (QWidget* widget : afterSystemInfo)
        column->addWidget(widget);
    column->addWidget(measurements);
    column->addStretch();
    statusArea->setLayout(column);
}

void StretcherLaserStatus::addSystemInfoRow(QLabel* caption, QLabel* value)
{
    auto* line = new QHBoxLayout();
    line->addWidget(caption);
    line->addWidget(value, 0, Qt::AlignRight);
    // The cast takes the block's layout, as StatusColumn::systemInfoBlock built it, to be a
    // QVBoxLayout.
    static_cast<QVBoxLayout*>(systemInfo->layout())->addLayout(line);
}

void StretcherLaserStatus::showLamp(Indicator* lamp, Indicator::Color color, bool blink)
{
    StatusColumn::showLamp(lamp, color, blink);
}

void StretcherLaserStatus::setStretcherText(const QString& text)
{
    // An empty text hides the label so it takes no room in the grid.
    stretcherText->setHidden(text.isEmpty());
    stretcherText->setText(text);
}

void StretcherLaserStatus::setInvalidProfileShown(bool shown)
{
    invalidProfileBox->setVisible(shown);
}

void StretcherLaserStatus::setSetpointUnreachableShown(bool shown)
{
    setpointUnreachableBox->setVisible(shown);
}

bool StretcherLaserStatus::promptShown() const
{
    // isHidden reads only the widget's own flag, so the answer holds even before install() or
    // while the page is off screen, when isVisible would be false.
    return !invalidProfileBox->isHidden() || !setpointUnreachableBox->isHidden();
}

void StretcherLaserStatus::setMeasurement(int row, double value)
{
    // Out-of-range rows are ignored.
    if (row < 0 || row >= m_rows.size())
        return;
    // One decimal, a space, the unit: 23.456 in a "°C" row gives "23.5 °C".
    m_rows.at(row).value->setText(QString::number(value, 'f', 1) + QLatin1Char(' ') + m_rows.at(row).unit);
}

void StretcherLaserStatus::setMeasurementShown(int row, bool shown)
{
    if (row < 0 || row >= m_rows.size())
        return;
    m_rows.at(row).row->setVisible(shown);
    // Hiding the last shown row hides the whole block; showing one brings it back.
    updateMeasurementsVisibility();
}

void StretcherLaserStatus::updateMeasurementsVisibility()
{
    bool any = false;
    // isHidden, not isVisible: once the block itself is hidden, every row's isVisible is false,
    // and the block could never come back. Example: all rows hidden gives false and hides the
    // block; one shown row shows it.
    for (const Row& row : qAsConst(m_rows))
        any = any || !row.row->isHidden();
    measurements->setVisible(any);
}
