// The status column of the VU-50 panel: interlock, status and pulse-stretcher lamps with their
// RESET buttons, system information, the firmware note, the service lock and the measurements.
#include "talvexvu50view.h"

#include "button.h"
#include "containerwidget.h"
#include "lineedit.h"

#include <QCheckBox>
#include <QVariant>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QLabel* panelCaption(const QString& text)
{
    auto* label = new QLabel(text);
    label->setProperty("type", QStringLiteral("panel-label"));
    return label;
}

QLabel* panelText(const QString& text = QString())
{
    auto* label = new QLabel(text);
    label->setProperty("type", QStringLiteral("panel-text"));
    return label;
}

Button* smallButton(const QString& text)
{
    auto* button = new Button(text);
    button->setSize(Button::Small);
    button->setColor(Button::DarkGrey);
    return button;
}

// An "OK" button with its two-line notice, hidden until the extension shows it.
QWidget* noticeBox(Button* ok, const QString& text)
{
    auto* box = new QWidget();
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 25);
    grid->setColumnStretch(1, 1);
    grid->addWidget(ok, 0, 0, Qt::AlignLeft);
    grid->addWidget(panelText(text), 0, 1, Qt::AlignLeft);
    box->hide();
    return box;
}

QString oneDecimal(double value, const char* unit)
{
    return QString::number(value, 'f', 1) + QString::fromUtf8(unit);
}

void setLamp(Indicator* lamp, Indicator::Color color, bool blink)
{
    lamp->setColor(color);
    lamp->setBlink(blink, 500, Indicator::Grey);
}

} // namespace

void TalvexVU50View::createStatusPanel()
{
    m_interlockResetButton = smallButton(tr("RESET"));
    m_interlockResetButton->setObjectName(QStringLiteral("interlockResetButton"));
    connect(m_interlockResetButton, &QPushButton::clicked, this, &TalvexVU50View::interlockResetClicked);
    m_interlockIndicator = new Indicator();
    m_interlockIndicator->setObjectName(QStringLiteral("interlockIndicator"));

    m_statusIndicator = new Indicator();
    m_statusIndicator->setObjectName(QStringLiteral("statusIndicator"));
    m_statusResetButton = smallButton(tr("RESET"));
    m_statusResetButton->setObjectName(QStringLiteral("statusResetButton"));
    connect(m_statusResetButton, &Button::clicked, this, &TalvexVU50View::resetStatusClicked);
    connect(m_statusResetButton, &Button::clicked, this, &TalvexVU50View::safeModeShowResetPopup);

    m_statusTextLabel = panelText();
    m_statusTextLabel->setObjectName(QStringLiteral("statusTextLabel"));
    m_statusTextLabel->setWordWrap(true);
    m_statusTextLabel->setFixedHeight(50);
    m_statusTextLabel->setAlignment(Qt::AlignTop | Qt::AlignLeft);

    m_pulseStretcherResetButton = smallButton(tr("RESET"));
    m_pulseStretcherResetButton->setObjectName(QStringLiteral("pulseStretcherResetButton"));
    connect(m_pulseStretcherResetButton, &QPushButton::clicked, this, &TalvexVU50View::pulseStretcherResetClicked);
    m_pulseStretcherReadyIndicator = new Indicator();
    m_pulseStretcherReadyIndicator->setObjectName(QStringLiteral("pulseStretcherReadyIndicator"));
    m_pulseStretcherErrorIndicator = new Indicator();
    m_pulseStretcherErrorIndicator->setObjectName(QStringLiteral("pulseStretcherErrorIndicator"));
    m_pulseStretcherTextLabel = panelText();
    m_pulseStretcherTextLabel->setObjectName(QStringLiteral("pulseStretcherTextLabel"));
    m_pulseStretcherTextLabel->setWordWrap(true);
    m_pulseStretcherTextLabel->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_pulseStretcherTextLabel->hide();

    m_invalidProfileOkButton = smallButton(tr("OK"));
    m_invalidProfileOkButton->setObjectName(QStringLiteral("invalidProfileOkButton"));
    connect(m_invalidProfileOkButton, &QPushButton::clicked, this,
            &TalvexVU50View::pulseStretcherInvalidProfileResetClicked);
    m_invalidProfileBox = noticeBox(m_invalidProfileOkButton,
                                    tr("** Invalid profile applied **\n\rClick to restore previous"));
    m_invalidProfileBox->setObjectName(QStringLiteral("invalidProfileBox"));
    m_setpointUnreachableOkButton = smallButton(tr("OK"));
    m_setpointUnreachableOkButton->setObjectName(QStringLiteral("setpointUnreachableOkButton"));
    connect(m_setpointUnreachableOkButton, &QPushButton::clicked, this,
            &TalvexVU50View::pulseStretcherSetpointUnreachableResetClicked);
    m_setpointUnreachableBox = noticeBox(m_setpointUnreachableOkButton,
                                         tr("** Setpoint unreachable **\n\rClick to restore previous"));
    m_setpointUnreachableBox->setObjectName(QStringLiteral("setpointUnreachableBox"));

    m_pulseStretcherPanel = new ContainerWidget();
    m_pulseStretcherPanel->setObjectName(QStringLiteral("pulseStretcherPanel"));
    auto* stretcher = new QGridLayout(m_pulseStretcherPanel);
    stretcher->setContentsMargins(0, 0, 0, 0);
    stretcher->setColumnStretch(0, 1);
    stretcher->addWidget(panelCaption(tr("Pulse stretcher")), 1, 0);
    stretcher->addWidget(panelText(tr("Ready")), 1, 1);
    stretcher->addWidget(m_pulseStretcherReadyIndicator, 1, 2, Qt::AlignRight);
    stretcher->addWidget(panelText(tr("Error")), 2, 1);
    stretcher->addWidget(m_pulseStretcherErrorIndicator, 2, 2, Qt::AlignRight);
    stretcher->addWidget(m_pulseStretcherResetButton, 2, 0, 2, 1, Qt::AlignLeft | Qt::AlignBottom);
    stretcher->addWidget(m_pulseStretcherTextLabel, 4, 0, 1, 2);
    stretcher->addWidget(m_invalidProfileBox, 5, 0, 1, 2);
    stretcher->addWidget(m_setpointUnreachableBox, 6, 0, 1, 2);

    auto* status = new QGridLayout();
    status->setContentsMargins(25, 0, 25, 25);
    status->setVerticalSpacing(10);
    status->setColumnStretch(0, 1);
    status->addWidget(panelCaption(tr("Interlock")), 0, 0);
    status->addWidget(m_interlockResetButton, 0, 1, Qt::AlignRight);
    status->addWidget(m_interlockIndicator, 0, 2, Qt::AlignRight);
    status->addWidget(panelCaption(tr("Status")), 1, 0);
    status->addWidget(m_statusResetButton, 1, 1, Qt::AlignRight);
    status->addWidget(m_statusIndicator, 1, 2, Qt::AlignRight);
    status->addWidget(m_statusTextLabel, 2, 0, 1, 3);
    status->addWidget(m_pulseStretcherPanel, 3, 0, 1, 3);
    status->setRowMinimumHeight(0, m_interlockResetButton->height());

    m_serialNumberLabel = panelText();
    m_serialNumberLabel->setObjectName(QStringLiteral("serialNumberLabel"));
    m_firmwareVersionLabel = panelText();
    m_firmwareVersionLabel->setObjectName(QStringLiteral("firmwareVersionLabel"));
    m_systemInfoWidget = new QWidget();
    m_systemInfoWidget->setObjectName(QStringLiteral("systemInfoWidget"));
    auto* info = new QVBoxLayout(m_systemInfoWidget);
    info->setContentsMargins(25, 0, 25, 25);
    info->setSpacing(5);
    info->addWidget(panelCaption(tr("System info")));
    for (auto pair : {std::make_pair(tr("Serial number:"), m_serialNumberLabel),
                      std::make_pair(tr("Firmware version:"), m_firmwareVersionLabel)}) {
        auto* row = new QHBoxLayout();
        row->addWidget(panelText(pair.first));
        row->addWidget(pair.second, 0, Qt::AlignRight);
        info->addLayout(row);
    }

    m_firmwareUpgradeNote = new QWidget();
    m_firmwareUpgradeNote->setObjectName(QStringLiteral("firmwareUpgradeNote"));
    m_firmwareUpgradeNote->setContentsMargins(0, 0, 0, 0);
    auto* note = new QVBoxLayout(m_firmwareUpgradeNote);
    note->setContentsMargins(25, 0, 25, 25);
    note->addWidget(panelText(tr("Please consider upgrading the mainboard")));
    note->addWidget(panelText(tr("firmware to version 2 or above")));

    m_serviceLockButton = new Button(QStringLiteral("In service mode - Lock"));
    m_serviceLockButton->setObjectName(QStringLiteral("serviceLockButton"));
    m_serviceLockButton->hide();
    m_serviceLockButton->setSize(Button::Square30);
    m_serviceLockButton->setSize(200, 40);
    m_serviceLockButton->setColor(Button::DarkGrey);
    connect(m_serviceLockButton, &QPushButton::clicked, &serviceLockSignal, &DiagnosticsTableSignal::signal);
    auto* lock = new QVBoxLayout();
    lock->setContentsMargins(25, 0, 25, 25);
    lock->addWidget(m_serviceLockButton);

    m_measurementsWidget = new QWidget();
    m_measurementsWidget->setObjectName(QStringLiteral("measurementsWidget"));
    auto* measurements = new QVBoxLayout(m_measurementsWidget);
    measurements->setContentsMargins(25, 0, 25, 25);
    measurements->addWidget(panelCaption(tr("Measurements")));
    struct Row
    {
        QString caption;
        QWidget** row;
        QLabel** value;
        QLabel** captionLabel;
        bool visible;
    };
    const Row rows[] = {
        {tr("Amp 3 diode current:"), &m_booster1PumpCurrentRow, &m_booster1PumpCurrentLabel, nullptr, true},
        {tr("Amp 4 diode current:"), &m_booster2PumpCurrentRow, &m_booster2PumpCurrentLabel, nullptr, true},
        {tr("Amplifier output power:"), &m_amplifierOutputPowerRow, &m_amplifierOutputPowerLabel, nullptr, false},
        {tr("System output power:"), &m_systemOutputPowerRow, &m_systemOutputPowerLabel, &m_systemOutputPowerCaption, true},
        {tr("Peak output power:"), &m_peakOutputPowerRow, &m_peakOutputPowerLabel, &m_peakOutputPowerCaption, true},
        {tr("Amp 3 diode temperature:"), &m_pump1TemperatureRow, &m_pump1TemperatureLabel, nullptr, true},
        {tr("Amp 4 diode temperature:"), &m_pump2TemperatureRow, &m_pump2TemperatureLabel, nullptr, true},
        {tr("Modulator temperature:"), &m_modulatorTemperatureRow, &m_modulatorTemperatureLabel, nullptr, false},
        {tr("Cage humidity:"), &m_cageHumidityRow, &m_cageHumidityLabel, nullptr, false},
        {tr("Housing humidity:"), &m_housingHumidityRow, &m_housingHumidityLabel, nullptr, false},
    };
    int rowNumber = 0;
    for (const Row& row : rows) {
        auto* widget = new QWidget();
        widget->setObjectName(QStringLiteral("measurementRow%1").arg(rowNumber++));
        auto* layout = new QHBoxLayout(widget);
        layout->setContentsMargins(0, 0, 0, 0);
        QLabel* caption = panelText(row.caption);
        QLabel* value = panelText();
        layout->addWidget(caption);
        layout->addStretch();
        layout->addWidget(value);
        widget->setVisible(row.visible);
        *row.row = widget;
        *row.value = value;
        if (row.captionLabel)
            *row.captionLabel = caption;
        measurements->addWidget(widget);
    }
    m_peakOutputPowerLabel->setObjectName(QStringLiteral("peakOutputPowerLabel"));
    m_peakOutputPowerCaption->setObjectName(QStringLiteral("peakOutputPowerCaption"));

    auto* column = new QVBoxLayout();
    column->setContentsMargins(0, 0, 0, 0);
    column->addSpacing(100);
    column->addLayout(status);
    column->addWidget(m_systemInfoWidget);
    column->addWidget(m_firmwareUpgradeNote);
    column->addLayout(lock);
    column->addWidget(m_measurementsWidget);
    column->addStretch();
    statusArea->setLayout(column);
}

void TalvexVU50View::setInterlockIndicator(Indicator::Color color, bool blink) { setLamp(m_interlockIndicator, color, blink); }
void TalvexVU50View::setInterlockIndicator(Indicator::Color color) { setLamp(m_interlockIndicator, color, false); }
void TalvexVU50View::setInterlockResetButtonVisible(bool visible) { m_interlockResetButton->setVisible(visible); }
void TalvexVU50View::setStatusIndicator(Indicator::Color color, bool blink) { setLamp(m_statusIndicator, color, blink); }
void TalvexVU50View::setStatusIndicator(Indicator::Color color) { setLamp(m_statusIndicator, color, false); }
void TalvexVU50View::setStatusText(QString text) { m_statusTextLabel->setText(text); }
void TalvexVU50View::setResetStatusButtonVisible(bool visible) { m_statusResetButton->setVisible(visible); }
void TalvexVU50View::setBoosterSafeMode(bool safeMode) { m_boosterSafeMode = safeMode; }

void TalvexVU50View::setPulseStretcherReadyIndicator(Indicator::Color color, bool blink)
{
    setLamp(m_pulseStretcherReadyIndicator, color, blink);
}

void TalvexVU50View::setPulseStretcherReadyIndicator(Indicator::Color color)
{
    setLamp(m_pulseStretcherReadyIndicator, color, false);
}

void TalvexVU50View::setPulseStretcherErrorIndicator(Indicator::Color color, bool blink)
{
    setLamp(m_pulseStretcherErrorIndicator, color, blink);
}

void TalvexVU50View::setPulseStretcherErrorIndicator(Indicator::Color color)
{
    setLamp(m_pulseStretcherErrorIndicator, color, false);
}

void TalvexVU50View::setPulseStretcherText(QString text)
{
    m_pulseStretcherTextLabel->setVisible(!text.isEmpty());
    m_pulseStretcherTextLabel->setText(text);
}

void TalvexVU50View::setPulseStretcherResetButtonVisible(bool visible) { m_pulseStretcherResetButton->setVisible(visible); }
void TalvexVU50View::setPulseStretcherInvalidProfileResetButtonVisible(bool visible) { m_invalidProfileBox->setVisible(visible); }
void TalvexVU50View::setPulseStretcherSetpointUnreachableResetButtonVisible(bool visible) { m_setpointUnreachableBox->setVisible(visible); }
void TalvexVU50View::setSerialNumber(QString text) { m_serialNumberLabel->setText(text); }
void TalvexVU50View::setUserAreaText(QString text) { m_userTextEdit->setText(text); }

void TalvexVU50View::setBooster1PumpCurrent(double value) { m_booster1PumpCurrentLabel->setText(oneDecimal(value, " A")); }
void TalvexVU50View::setBooster2PumpCurrent(double value) { m_booster2PumpCurrentLabel->setText(oneDecimal(value, " A")); }
void TalvexVU50View::setAmplifierOutputPower(double value) { m_amplifierOutputPowerLabel->setText(oneDecimal(value, " W")); }

void TalvexVU50View::setPeakOutputPower(double value)
{
    m_peakOutputPowerSample = value;
    if (!m_peakOutputPowerMeritAvailable)
        m_peakOutputPowerLabel->setText(QString::number(value, 'f', 1));
}

void TalvexVU50View::slotPeakOutputPowerMeritAvailable(bool value)
{
    m_peakOutputPowerMeritAvailable = value;
    m_peakMeritRecord.setVisible(value && m_showPeakMeritGraphCheckBox->isChecked());
    m_peakOutputPowerCaption->setText(value ? QStringLiteral("Peak output power merit")
                                            : QStringLiteral("Peak output power"));
}

void TalvexVU50View::slotSetPeakOutputPowerMerit(double value)
{
    m_peakOutputPowerMeritSample = value;
    if (m_peakOutputPowerMeritAvailable)
        m_peakOutputPowerLabel->setText(QString::number(value, 'f', 1));
}

void TalvexVU50View::setPump1Temperature(double value) { m_pump1TemperatureLabel->setText(oneDecimal(value, " °C")); }
void TalvexVU50View::setPump2Temperature(double value) { m_pump2TemperatureLabel->setText(oneDecimal(value, " °C")); }
void TalvexVU50View::setModulatorTemperature(double value) { m_modulatorTemperatureLabel->setText(oneDecimal(value, " °C")); }
void TalvexVU50View::setCageHumidity(double value) { m_cageHumidityLabel->setText(oneDecimal(value, " %")); }
void TalvexVU50View::setHousingHumidity(double value) { m_housingHumidityLabel->setText(oneDecimal(value, " %")); }

void TalvexVU50View::updateMeasurementsVisibility()
{
    bool any = false;
    for (QWidget* row : {m_booster1PumpCurrentRow, m_booster2PumpCurrentRow, m_amplifierOutputPowerRow,
                         m_systemOutputPowerRow, m_peakOutputPowerRow, m_pump1TemperatureRow, m_pump2TemperatureRow,
                         m_modulatorTemperatureRow, m_cageHumidityRow, m_housingHumidityRow})
        any = any || !row->isHidden();
    m_measurementsWidget->setVisible(any);
}
