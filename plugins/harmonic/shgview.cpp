/*
 * Builds the SHG panel from three parts. A Control page holds wavelength, power, oven temperature
 * and a set-point slider; a status column holds lamps, info blocks and the oven button; a View
 * page holds two check boxes. Values arrive through the setter slots and are formatted into
 * labels, and user actions leave as signals, with a wavelength change first confirmed in a modal
 * warning. The View setters update their check boxes under a signal blocker. The last accepted
 * wavelength and the last pushed set point are kept for Cancel and for range changes.
 */
#include "shgview.h"

#include "combobox.h"
#include "harmonicmoduleview.h"
#include "comboslider.h"
#include "combosliderscale.h"
#include "combosliderunit.h"
#include "indicatorbutton.h"
#include "pagewidgets.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

using PageWidgets::typedLabel;

// A titled block of the Control page: title, then one row of caption and value.
QWidget* titledBlock(const QString& title, const QString& caption, QWidget* value)
{
    // The returned block has no parent; the caller's layout takes ownership when it is added.
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(typedLabel(caption, "heading"));
    row->addWidget(value, 0, Qt::AlignRight);

    auto* block = new QWidget();
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(25, 0, 25, 0);
    layout->addStretch(0);
    layout->addWidget(typedLabel(title, "title"));
    layout->addLayout(row);
    return block;
}

} // namespace

SHGView::SHGView(QWidget* parent)
    : MainView(parent)
{
    HarmonicModuleView::registerMetaTypes();
    setTinyHeader(tr("SHG\nmodule"));
    createControlPage();
    createStatusPanel();
    createViewPage();
    // Index 0 is the Control page, the first one added.
    setControlPage(0);
}

void SHGView::createControlPage()
{
    m_wavelengthCombo = new ComboBox();
    m_wavelengthCombo->setObjectName(QStringLiteral("wavelengthCombo"));
    m_wavelengthCombo->setProperty("type", QStringLiteral("label"));
    m_wavelengthCombo->addItem(tr("IR"));
    m_wavelengthCombo->addItem(tr("Green"));
    // Goes through the confirmation in newWavelength instead of straight to the wavelengthChanged
    // signal.
    connect(m_wavelengthCombo, SIGNAL(currentIndexChanged(int)), this, SLOT(newWavelength(int)));
    m_wavelengthGroup = titledBlock(tr("Wavelength"), tr("Wavelength"), m_wavelengthCombo);
    // Hidden until the extension calls setWavelengthVisibility.
    m_wavelengthGroup->hide();

    // The unit text is a placeholder that the first power value replaces.
    m_powerLabel = typedLabel(tr("mW"), "heading");
    m_powerLabel->setObjectName(QStringLiteral("powerLabel"));
    m_powerGroup = titledBlock(tr("Power"), tr("Power output"), m_powerLabel);

    m_ovenTempLabel = typedLabel(QStringLiteral("°C"), "heading");
    m_ovenTempLabel->setObjectName(QStringLiteral("ovenTempLabel"));
    m_ovenGroup = titledBlock(tr("Oven"), tr("Actual temperature"), m_ovenTempLabel);

    m_setpointSlider = new ComboSlider(25, this);
    m_setpointSlider->setObjectName(QStringLiteral("setpointSlider"));
    m_setpointSlider->setProperty("widget-color", QStringLiteral("light-grey"));
    m_setpointScale = new ComboSliderScale(tr("Temperature"));
    // This range is replaced by setOvenTempSetpointRange once the module's limits arrive.
    m_setpointUnit = new ComboSliderUnit(QStringLiteral("°C"), 0.0, 100.0, 1);
    m_setpointScale->addUnit(m_setpointUnit);
    m_setpointSlider->addScale(m_setpointScale);
    // Forwarded as it is; the extension converts it to tenths.
    connect(m_setpointSlider, SIGNAL(valueChanged(double)), this, SIGNAL(ovenTempSetpointChanged(double)));

    auto* page = new QWidget();
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_wavelengthGroup);
    layout->addWidget(m_powerGroup);
    layout->addWidget(m_ovenGroup);
    layout->addWidget(m_setpointSlider);
    addControlPage(tr("Control"), page);
}

void SHGView::createStatusPanel()
{
    m_statusLamp = new Indicator();
    m_statusLamp->setObjectName(QStringLiteral("statusLamp"));
    m_statusText = typedLabel(QString(), "panel-text");
    m_statusText->setObjectName(QStringLiteral("statusText"));
    m_statusText->setWordWrap(true);
    // A fixed height keeps the rows below in place as the wrapped text changes length.
    m_statusText->setFixedHeight(50);
    m_statusText->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_ovenStatusLamp = new Indicator();
    m_ovenStatusLamp->setObjectName(QStringLiteral("ovenStatusLamp"));

    auto* statusGrid = new QGridLayout();
    statusGrid->setContentsMargins(25, 0, 25, 25);
    statusGrid->setVerticalSpacing(10);
    // Column 0 takes the spare width, so lamps spanning columns 1 and 2 sit at the right edge.
    statusGrid->setColumnStretch(0, 1);
    statusGrid->addWidget(typedLabel(tr("Status"), "panel-label"), 1, 0);
    statusGrid->addWidget(m_statusLamp, 1, 1, 1, 2, Qt::AlignRight);
    statusGrid->addWidget(m_statusText, 2, 0, 1, 3);
    statusGrid->addWidget(typedLabel(tr("Oven status"), "panel-label"), 3, 0);
    statusGrid->addWidget(m_ovenStatusLamp, 3, 1, 1, 2, Qt::AlignRight);

    // System info: the serial number row exists but is never shown.
    m_serialLabel = typedLabel(QString(), "panel-text");
    m_serialLabel->setObjectName(QStringLiteral("serialLabel"));
    m_firmwareLabel = typedLabel(QString(), "panel-text");
    m_firmwareLabel->setObjectName(QStringLiteral("firmwareLabel"));
    auto* serialCaption = typedLabel(tr("Serial number:"), "panel-text");
    serialCaption->hide();
    m_serialLabel->hide();
    m_systemInfoBlock = new QWidget();
    m_systemInfoBlock->setObjectName(QStringLiteral("systemInfoBlock"));
    auto* infoGrid = new QGridLayout(m_systemInfoBlock);
    infoGrid->setContentsMargins(25, 0, 25, 25);
    infoGrid->addWidget(typedLabel(tr("System info"), "panel-label"), 0, 0, 1, 2);
    infoGrid->addWidget(serialCaption, 1, 0);
    infoGrid->addWidget(m_serialLabel, 1, 1, Qt::AlignRight);
    infoGrid->addWidget(typedLabel(tr("Firmware version:"), "panel-text"), 2, 0);
    infoGrid->addWidget(m_firmwareLabel, 2, 1, Qt::AlignRight);

    m_humidityLabel = typedLabel(QString(), "panel-text");
    m_humidityLabel->setObjectName(QStringLiteral("humidityLabel"));
    // The row and the block hang off this view and are hidden together by setHumidityView.
    m_humidityRow = new QWidget(this);
    m_humidityRow->setObjectName(QStringLiteral("humidityRow"));
    auto* humidityLayout = new QHBoxLayout(m_humidityRow);
    humidityLayout->setContentsMargins(0, 0, 0, 0);
    humidityLayout->addWidget(typedLabel(tr("Humidity:"), "panel-text"));
    humidityLayout->addStretch();
    humidityLayout->addWidget(m_humidityLabel);

    m_measurementsBlock = new QWidget(this);
    m_measurementsBlock->setObjectName(QStringLiteral("measurementsBlock"));
    auto* measurements = new QVBoxLayout(m_measurementsBlock);
    measurements->setContentsMargins(25, 0, 25, 25);
    measurements->addWidget(typedLabel(tr("Measurements"), "panel-label"));
    measurements->addWidget(m_humidityRow);

    m_ovenButton = new IndicatorButton(tr("Oven\nON / OFF"), IndicatorButton::Position(1), this);
    m_ovenButton->setObjectName(QStringLiteral("ovenButton"));
    m_ovenButton->setColors(Indicator::Red, Indicator::Grey);
    m_ovenButton->setButtonColor(Button::Color(2));
    // The toggle goes straight out; the extension writes it without reading the oven state first.
    connect(m_ovenButton, SIGNAL(toggled(bool)), this, SIGNAL(ovenControlChanged(bool)));
    auto* ovenRow = new QGridLayout();
    ovenRow->setContentsMargins(25, 0, 25, 25);
    ovenRow->setVerticalSpacing(5);
    ovenRow->addWidget(typedLabel(QString(), "panel-label"), 0, 0);
    ovenRow->addWidget(m_ovenButton, 0, 1);

    auto* column = new QVBoxLayout();
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(110);
    column->addLayout(statusGrid);
    column->addWidget(m_systemInfoBlock);
    column->addWidget(m_measurementsBlock);
    column->addStretch(0);
    column->addLayout(ovenRow);
    // The column becomes the layout of MainView's statusArea.
    statusArea->setLayout(column);
}

void SHGView::createViewPage()
{
    m_systemInfoCheck = new QCheckBox(QStringLiteral("System info"));
    m_systemInfoCheck->setObjectName(QStringLiteral("systemInfoCheck"));
    m_humidityCheck = new QCheckBox(QStringLiteral("Humidity"));
    m_humidityCheck->setObjectName(QStringLiteral("humidityCheck"));
    for (QCheckBox* box : {m_systemInfoCheck, m_humidityCheck})
        box->setProperty("flat", true);
    // Each box applies its visibility here and also reports it; the slot re-checks the box under a
    // signal blocker, so this does not loop.
    connect(m_systemInfoCheck, SIGNAL(toggled(bool)), this, SLOT(setSystemInfoView(bool)));
    connect(m_systemInfoCheck, SIGNAL(toggled(bool)), this, SIGNAL(systemInfoViewChanged(bool)));
    connect(m_humidityCheck, SIGNAL(toggled(bool)), this, SLOT(setHumidityView(bool)));
    connect(m_humidityCheck, SIGNAL(toggled(bool)), this, SIGNAL(humidityViewChanged(bool)));

    auto* page = new QWidget();
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(25, 0, 25, 0);
    layout->setSpacing(15);
    layout->addWidget(typedLabel(tr("View"), "heading"));
    layout->addWidget(m_systemInfoCheck);
    layout->addWidget(m_humidityCheck);
    addControlPage(tr("View"), page);
}

void SHGView::newWavelength(int index)
{
    // Modal: the slot waits here until the user answers.
    const auto answer = QMessageBox::warning(
        this, QStringLiteral("Attention"),
        QStringLiteral("Turn the laser power off and open the output shutter, then press \u2018OK\u2019"),
        QMessageBox::Cancel | QMessageBox::Ok);
    if (answer == QMessageBox::Ok) {
        // Recorded before the signal, so a later Cancel restores this index.
        m_acceptedWavelength = index;
        emit wavelengthChanged(index);
        return;
    }
    // Cancel restores the index accepted last, which a report may have changed meanwhile.
    m_wavelengthCombo->setCurrentIndex(m_acceptedWavelength);
}

void SHGView::setWavelength(int index)
{
    m_wavelengthCombo->setCurrentIndex(index);
    // A reported index also counts as accepted, so a later Cancel returns to it.
    m_acceptedWavelength = index;
}

void SHGView::setWavelengthVisibility(bool visible)
{
    m_wavelengthGroup->setVisible(visible);
}

void SHGView::setAddress(int address)
{
    setHeader(QString::number(address));
}

void SHGView::setSHGPowerMonitorValue(double value)
{
    // Two decimals: 1.5 shows as 1.50 W.
    m_powerLabel->setText(QString::number(value, 'f', 2) + QStringLiteral(" W"));
}

void SHGView::setOvenTempActual(double value)
{
    // One decimal: 23.46 shows as 23.5 °C.
    m_ovenTempLabel->setText(QString::number(value, 'f', 1) + QStringLiteral(" °C"));
}

void SHGView::setOvenTempSetpoint(double value)
{
    m_setpointSlider->setValue(value);
    // Kept so a later range change can put the slider back on this value.
    m_rememberedSetpoint = value;
}

void SHGView::setOvenTempSetpointRange(double min, double max)
{
    // Order matters: the unit gets the new range, the slider is rebuilt from it, and only then is
    // the remembered value applied, so it lands on the new scale.
    m_setpointUnit->setRange(min, max);
    m_setpointSlider->updateSlider();
    m_setpointSlider->setValue(m_rememberedSetpoint);
}

void SHGView::setSHGHumidityMonitorValue(double value)
{
    // No decimals: 45.6 shows as 46%.
    m_humidityLabel->setText(QString::number(value, 'f', 0) + QLatin1Char('%'));
}

void SHGView::setInterlockIndicator(Indicator::Color, bool)
{
    // The SHG module has no interlock lamp of its own.
}

void SHGView::setStatusIndicator(Indicator::Color color, bool blink)
{
    m_statusLamp->setColor(color);
    // When blink is true the lamp alternates with grey, using the interval 500 passed here.
    m_statusLamp->setBlink(blink, 500, Indicator::Grey);
}

void SHGView::setStatusText(QString text)
{
    m_statusText->setText(text);
}

void SHGView::setOvenStatusIndicator(Indicator::Color color, bool blink)
{
    m_ovenStatusLamp->setColor(color);
    m_ovenStatusLamp->setBlink(blink, 500, Indicator::Grey);
}

void SHGView::setOvenControl(bool on)
{
    // Reflects the oven state the extension read from register 0x30.
    m_ovenButton->setActive(on);
}

void SHGView::setSerialNumber(QString text)
{
    // The row stays hidden, so this text is set but not shown.
    m_serialLabel->setText(text);
}

void SHGView::setFirmwareVersion(QString text)
{
    m_firmwareLabel->setText(text);
}

void SHGView::setSystemInfoView(bool view)
{
    m_systemInfoBlock->setVisible(view);
    // The blocker stops toggled from firing, so a value pushed by the extension is not sent back
    // as a change.
    const QSignalBlocker noEcho(m_systemInfoCheck);
    m_systemInfoCheck->setChecked(view);
}

void SHGView::setHumidityView(bool view)
{
    m_humidityRow->setVisible(view);
    // The whole measurements block goes too, since humidity is its only row.
    m_measurementsBlock->setVisible(view);
    const QSignalBlocker noEcho(m_humidityCheck);
    m_humidityCheck->setChecked(view);
}
