/*
 * Builds the Main-Booster panel on the base view's frame. The constructor fills the status column
 * and five control pages in a fixed order, then puts the view into a known start state. Incoming
 * values go through the public slots straight into widgets. User edits travel from widget signals
 * through small private slots that filter or convert them before the view's own signals are
 * emitted. The only state the code reasons about is the selected operating mode, read back from
 * the combo box, and the bit set of shown measurements, which decides whether the measurements
 * panel is visible.
 */
#include "ombralview.h"

#include "ethernetrelays.h"
#include "ombraledition.h"

#include "addressfield.h"
#include "button.h"
#include "combobox.h"
#include "comboslider.h"
#include "combosliderscale.h"
#include "combosliderunit.h"
#include "lineedit.h"
#include "lineeditnumber.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>

#include <cmath>

namespace {

// A slider with one scale of one unit.
ComboSlider* singleSlider(const QString& name, const QString& title, const QString& unit, double min, double max,
                          ComboSliderUnit** unitOut = nullptr)
{
    // Builds a slider with one scale holding one unit from min to max. When unitOut is given, the
    // unit pointer is handed back so the caller can later change its range or step list, as the
    // NIM slider does.
    auto* slider = new ComboSlider(25);
    slider->setObjectName(name);
    auto* scale = new ComboSliderScale(title, slider);
    auto* u = new ComboSliderUnit(unit, min, max, 0);
    scale->addUnit(u);
    slider->addScale(scale);
    if (unitOut)
        *unitOut = u;
    return slider;
}

} // namespace

// The default view uses the edition returned by OmbralEdition::talvex(); the delegating
// constructor does all the building.
OmbralView::OmbralView(QWidget* parent)
    : OmbralView(OmbralEdition::talvex(), parent)
{
}

OmbralView::OmbralView(const OmbralEdition& edition, QWidget* parent)
    : TalvexBaseView(parent)
    , m_edition(edition)
{
    setTinyHeader(edition.tinyHeader);

    createStatusColumn();
    // Page order matters: setEthernetSettingsVisible reaches the Ethernet page as index 1, and
    // setControlPage(0) below opens the Control page.
    addControlPage(QStringLiteral("Control"), createControlPage());
    addControlPage(tr("Ethernet"), createEthernetPage());
    addControlPage(tr("Watchdog"), createWatchdogPage());
    addControlPage(tr("Clock"), createClockPage());
    addControlPage(QStringLiteral("View"), createOmbralViewPage());

    setControlPage(0);

    // Each of these setters also checks its View-page box, so the boxes start ticked to match what
    // is shown.
    setSystemInfoView(true);
    // The bits are cleared before the two measurement setters run, so the panel's visibility comes
    // from exactly those calls. Both shown give 1 | 4 = 5, and the panel stays visible.
    m_measurementBits = 0;
    setPowerMonitorView(true);
    setPumpTemperatureView(true);

    // Signals are blocked so that selecting the first mode emits no operatingModeChanged during
    // construction. newOperationMode is then called directly to show the current slider and hide
    // the power slider.
    m_modeChooser->blockSignals(true);
    m_modeChooser->setCurrentIndex(0);
    m_modeChooser->blockSignals(false);
    newOperationMode(0);
}

OmbralView::~OmbralView() = default;

// ---- Building ---------------------------------------------------------------------------------

void OmbralView::createStatusColumn()
{
    // The base helpers fill one StatusWidgets record with the lamp grid and system-info widgets.
    // Its pointers are copied into members because the slots below reach them directly.
    StatusWidgets w;
    QGridLayout* statusGrid = createLampGrid(&w);
    m_systemInfoPanel = createSystemInfoPanel(&w);
    m_interlockReset = w.interlockReset;
    m_reset = w.reset;
    m_interlockIndicator = w.interlockIndicator;
    m_statusIndicator = w.statusIndicator;
    m_statusText = w.statusText;
    m_serialNumber = w.serialNumber;
    m_firmwareVersion = w.firmwareVersion;

    m_measurementsPanel = new QWidget;
    m_measurementsPanel->setObjectName(QStringLiteral("measurementsPanel"));
    auto* measureLayout = new QVBoxLayout(m_measurementsPanel);
    measureLayout->setContentsMargins(25, 0, 25, 25);
    measureLayout->addWidget(styledLabel(tr("Measurements"), "panel-label"));
    // valueRow returns the whole row and hands back its value label through the pointer, so the
    // row can be hidden while only the label is updated.
    m_powerMonitorRow = valueRow(tr("Output power:"), &m_powerMonitor);
    m_powerMonitorRow->setObjectName(QStringLiteral("powerMonitorRow"));
    m_powerMonitor->setObjectName(QStringLiteral("powerMonitorValue"));
    m_pumpTemperatureRow = valueRow(tr("Module temperature:"), &m_pumpTemperature);
    m_pumpTemperatureRow->setObjectName(QStringLiteral("pumpTemperatureRow"));
    m_pumpTemperature->setObjectName(QStringLiteral("pumpTemperatureValue"));
    measureLayout->addWidget(m_powerMonitorRow);
    measureLayout->addWidget(m_pumpTemperatureRow);

    auto* column = new QVBoxLayout(statusAreaWidget());
    column->setContentsMargins(0, 0, 0, 0);
    // The column starts 100 pixels down and ends with a stretch, which keeps the panels packed at
    // the top of a taller area.
    column->addSpacing(100);
    column->addLayout(statusGrid);
    column->addWidget(m_systemInfoPanel);
    column->addWidget(m_measurementsPanel);
    column->addStretch();

    // Reset is connected twice. Qt calls slots in connection order, so resetClicked is emitted
    // before the modal popup opens and waits for the user.
    connect(m_interlockReset, SIGNAL(clicked()), this, SIGNAL(interlockResetClicked()));
    connect(m_reset, SIGNAL(clicked()), this, SIGNAL(resetClicked()));
    connect(m_reset, SIGNAL(clicked()), this, SLOT(showResetPopup()));
}

QWidget* OmbralView::createControlPage()
{
    auto* modeGrid = new QGridLayout;
    modeGrid->setContentsMargins(25, 1, 25, 0);
    modeGrid->addWidget(styledLabel(tr("Power"), "title"), 0, 0, 1, 2);
    modeGrid->addWidget(styledLabel(tr("Operating mode"), "label"), 1, 0);
    m_modeChooser = new ComboBox;
    m_modeChooser->setObjectName(QStringLiteral("operatingModeChooser"));
    m_modeChooser->setProperty("type", QStringLiteral("label"));
    m_modeChooser->addItem(tr("Constant current"));
    m_modeChooser->addItem(tr("Constant power"));
    m_modeChooser->addItem(tr("External feedback"));
    m_modeChooser->addItem(tr("Digital external Feedback"));
    modeGrid->addWidget(m_modeChooser, 1, 1, Qt::AlignRight);

    // The power slider takes its unit from the edition. All three keep these start ranges (0 to
    // 100, and 0 to 6 for the NIM delay) until a range slot replaces them.
    m_powerSlider = singleSlider(QStringLiteral("powerSlider"), tr("Power control"), m_edition.powerUnit, 0, 100);
    m_currentSlider =
        singleSlider(QStringLiteral("currentSlider"), tr("Current control"), QStringLiteral("mA"), 0, 100);
    // Only the NIM unit is kept, because setNimDelayRange and setNimDelaySteps work on the unit
    // itself rather than on the slider.
    m_nimSlider = singleSlider(QStringLiteral("nimDelaySlider"), tr("NIM trigger delay"), tr("ps"), 0, 6, &m_nimUnit);

    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(modeGrid);
    layout->addWidget(m_powerSlider);
    layout->addWidget(m_currentSlider);
    layout->addWidget(m_nimSlider);

    // The outward signal is connected first, so listeners hear the new mode before the sliders
    // swap visibility.
    connect(m_modeChooser, SIGNAL(currentIndexChanged(int)), this, SIGNAL(operatingModeChanged(int)));
    connect(m_modeChooser, SIGNAL(currentIndexChanged(int)), this, SLOT(newOperationMode(int)));
    // Power and current go through filters that drop values not belonging to the selected mode;
    // the NIM delay is forwarded as is.
    connect(m_powerSlider, SIGNAL(valueChanged(double)), this, SLOT(newPowerSliderValue(double)));
    connect(m_currentSlider, SIGNAL(valueChanged(double)), this, SLOT(newCurrentSliderValue(double)));
    connect(m_nimSlider, SIGNAL(valueChanged(double)), this, SIGNAL(nimDelayChanged(double)));
    return page;
}

QWidget* OmbralView::createEthernetPage()
{
    // Both field factories share the same label styling. AddressField::apply then sets each field
    // up as an IPv4 address or a port.
    const auto ipField = [](const QString& name) {
        auto* edit = new LineEdit;
        edit->setObjectName(name);
        edit->QObject::setProperty("type", QStringLiteral("label"));
        edit->setDarkBackground();
        edit->setAlignment(Qt::AlignRight);
        AddressField::apply(edit, AddressField::Ipv4);
        return edit;
    };
    const auto portField = [](const QString& name) {
        auto* edit = new LineEditNumber;
        edit->setObjectName(name);
        edit->QObject::setProperty("type", QStringLiteral("label"));
        edit->setDarkBackground();
        AddressField::apply(edit, AddressField::Port);
        return edit;
    };
    m_systemIp = ipField(QStringLiteral("systemIpField"));
    m_systemPort = portField(QStringLiteral("systemPortField"));
    m_computerIp = ipField(QStringLiteral("hostIpField"));
    m_computerPort = portField(QStringLiteral("hostPortField"));

    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(caption(tr("System IP address")), 0, 0);
    grid->addWidget(m_systemIp, 0, 1, Qt::AlignRight);
    grid->addWidget(caption(tr("System port")), 1, 0);
    grid->addWidget(m_systemPort, 1, 1, Qt::AlignRight);
    grid->addWidget(caption(tr("Host IP address")), 2, 0);
    grid->addWidget(m_computerIp, 2, 1, Qt::AlignRight);
    grid->addWidget(caption(tr("Host port")), 3, 0);
    grid->addWidget(m_computerPort, 3, 1, Qt::AlignRight);
    grid->addWidget(caption(tr("MAC address")), 4, 0);
    grid->addWidget(caption(QString()), 4, 1, Qt::AlignRight);

    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(25, 0, 25, 25);
    layout->setSpacing(10);
    layout->addWidget(heading(tr("Ethernet")));
    layout->addLayout(grid);
    layout->addStretch();

    // Values leave only when a field reports textSaved or numberSaved, and then pass through the
    // new...Value slots for conversion.
    connect(m_systemIp, SIGNAL(textSaved(QString)), this, SLOT(newSystemIpValue(QString)));
    connect(m_computerIp, SIGNAL(textSaved(QString)), this, SLOT(newComputerIpValue(QString)));
    connect(m_systemPort, SIGNAL(numberSaved(double)), this, SLOT(newSystemPortValue(double)));
    connect(m_computerPort, SIGNAL(numberSaved(double)), this, SLOT(newComputerPortValue(double)));
    return page;
}

QWidget* OmbralView::createOmbralViewPage()
{
    QList<QCheckBox*> boxes;
    // createViewPage returns the boxes in the order of the titles, so indices 0 to 2 map to system
    // info, power monitor and module temperature. Reordering the titles needs these lines changed
    // too.
    QWidget* page = createViewPage({QStringLiteral("System info"), QStringLiteral("Power monitor"),
                                    QStringLiteral("Module temperature")},
                                   &boxes);
    m_systemInfoBox = boxes.at(0);
    m_powerMonitorBox = boxes.at(1);
    m_pumpTemperatureBox = boxes.at(2);
    m_systemInfoBox->setObjectName(QStringLiteral("systemInfoViewBox"));
    m_powerMonitorBox->setObjectName(QStringLiteral("powerMonitorViewBox"));
    m_pumpTemperatureBox->setObjectName(QStringLiteral("pumpTemperatureViewBox"));
    // Each box first updates the view, then emits the outward signal. The setters call setChecked,
    // so a slot call that changes the state also toggles the box and emits the matching
    // ...ViewChanged signal. A call with the current state emits nothing, since QAbstractButton
    // reports only real changes.
    connect(m_systemInfoBox, SIGNAL(toggled(bool)), this, SLOT(setSystemInfoView(bool)));
    connect(m_systemInfoBox, SIGNAL(toggled(bool)), this, SIGNAL(systemInfoViewChanged(bool)));
    connect(m_powerMonitorBox, SIGNAL(toggled(bool)), this, SLOT(setPowerMonitorView(bool)));
    connect(m_powerMonitorBox, SIGNAL(toggled(bool)), this, SIGNAL(powerMonitorViewChanged(bool)));
    connect(m_pumpTemperatureBox, SIGNAL(toggled(bool)), this, SLOT(setPumpTemperatureView(bool)));
    connect(m_pumpTemperatureBox, SIGNAL(toggled(bool)), this, SIGNAL(pumpTemperatureViewChanged(bool)));
    return page;
}

// ---- Slots ------------------------------------------------------------------------------------

void OmbralView::setAddress(int address)
{
    // The header shows the module address as a plain decimal; for example, 7 becomes "7".
    setHeader(QString::number(address));
}

void OmbralView::setOperatingMode(int index)
{
    // Blocking keeps a mode pushed in from the device from echoing back as operatingModeChanged.
    // newOperationMode is still called so the right slider is shown.
    m_modeChooser->blockSignals(true);
    m_modeChooser->setCurrentIndex(index);
    m_modeChooser->blockSignals(false);
    newOperationMode(index);
}

void OmbralView::setCurrentOperatingModeVisibility(bool visible)
{
    // Item indices follow the addItem order in createControlPage: 0 constant current, 1 constant
    // power, 2 external feedback, 3 digital external feedback.
    m_modeChooser->setItemVisibility(0, visible);
}

void OmbralView::setPowerOperatingModeVisibility(bool visible)
{
    m_modeChooser->setItemVisibility(1, visible);
}

void OmbralView::setExtFeedbackHWOperatingModeVisibility(bool visible)
{
    m_modeChooser->setItemVisibility(2, visible);
}

void OmbralView::setExtFeedbackFWOperatingModeVisibility(bool visible)
{
    m_modeChooser->setItemVisibility(3, visible);
}

void OmbralView::setPower(double value)
{
    m_powerSlider->setValue(value);
}

void OmbralView::setCurrent(double value)
{
    m_currentSlider->setValue(value);
}

void OmbralView::setNimDelay(double value)
{
    m_nimSlider->setValue(value);
}

void OmbralView::setPowerRange(double min, double max)
{
    m_powerSlider->setUnitRange(0, 0, min, max);
}

void OmbralView::setCurrentRange(double min, double max)
{
    m_currentSlider->setUnitRange(0, 0, min, max);
}

void OmbralView::setNimDelayRange(double min, double max)
{
    // The range is changed on the unit, not through the slider, so updateSlider is called
    // afterwards to bring the slider in line with it.
    m_nimUnit->setRange(min, max);
    m_nimSlider->updateSlider();
}

void OmbralView::setNimDelaySteps(QList<double> list)
{
    // Unlike the range, a new step list is not followed by updateSlider.
    m_nimUnit->setStepList(list);
}

void OmbralView::setNimDelaySliderVisibility(bool visible)
{
    m_nimSlider->setVisible(visible);
}

void OmbralView::setInterlockIndicator(Indicator::Color color, bool blink)
{
    m_interlockIndicator->setColor(color);
    m_interlockIndicator->setBlink(blink, 500, Indicator::Grey);
}

void OmbralView::setStatusIndicator(Indicator::Color color, bool blink)
{
    m_statusIndicator->setColor(color);
    m_statusIndicator->setBlink(blink, 500, Indicator::Grey);
}

void OmbralView::setInterlockResetButtonVisible(bool visible)
{
    m_interlockReset->setVisible(visible);
}

void OmbralView::setResetButtonVisible(bool visible)
{
    m_reset->setVisible(visible);
}

void OmbralView::setStatusText(QString text)
{
    m_statusText->setText(text);
}

void OmbralView::setSerialNumber(QString text)
{
    m_serialNumber->setText(text);
}

void OmbralView::setFirmwareVersion(QString text)
{
    m_firmwareVersion->setText(text);
}

void OmbralView::setPowerMonitor(double value)
{
    // Rounded to a whole number: 12.6 becomes "13", followed by a space and the edition's power
    // unit.
    m_powerMonitor->setText(QString::number(value, 'f', 0) + QLatin1Char(' ') + m_edition.powerUnit);
}

void OmbralView::setPumpTemperature(double value)
{
    // One decimal place and a degree sign: 23.46 becomes "23.5 °C".
    m_pumpTemperature->setText(QString::number(value, 'f', 1) + QStringLiteral(" ") + QChar(0x00B0)
                               + QStringLiteral("C"));
}

void OmbralView::setSystemInfoView(bool view)
{
    m_systemInfoPanel->setVisible(view);
    m_systemInfoBox->setChecked(view);
}

void OmbralView::setMeasurementView(Measurement m, QWidget* row, QCheckBox* box, bool view)
{
    // PowerMonitor is bit 0 and PumpTemperature bit 2, so both shown gives 5. Hiding power leaves
    // 4 and the panel stays; hiding temperature too leaves 0, and the whole panel is hidden.
    row->setVisible(view);
    if (view)
        m_measurementBits |= quint8(1u << m);
    else
        m_measurementBits &= quint8(~(1u << m));
    m_measurementsPanel->setVisible(m_measurementBits != 0);
    // The box is checked last. If that toggles it, the re-entered call finds the row and the bits
    // already set and changes nothing.
    box->setChecked(view);
}

void OmbralView::setPowerMonitorView(bool view)
{
    setMeasurementView(PowerMonitor, m_powerMonitorRow, m_powerMonitorBox, view);
}

void OmbralView::setPumpTemperatureView(bool view)
{
    setMeasurementView(PumpTemperature, m_pumpTemperatureRow, m_pumpTemperatureBox, view);
}

void OmbralView::setEthernetSettingsVisible(bool visible)
{
    // Index 1 is the Ethernet page, in the order the constructor adds pages.
    setSettingsPageAccess(1, visible);
}

void OmbralView::setEthernetSystemPort(ushort) {}
void OmbralView::setEthernetSystemIp(uchar*) {}
void OmbralView::setEthernetComputerPort(ushort) {}
void OmbralView::setEthernetComputerIp(uchar*) {}
void OmbralView::setEthernetMacAddress(uchar*) {}
void OmbralView::setEthernetSettingsReadOnly(bool) {}

// ---- Private slots ----------------------------------------------------------------------------

void OmbralView::newOperationMode(int index)
{
    // Mode 0 shows the current slider and modes 1 to 3 show the power slider. Any other index,
    // such as -1 for an empty chooser, leaves both as they are.
    if (index == 0) {
        m_powerSlider->setVisible(false);
        m_currentSlider->setVisible(true);
    } else if (index >= 1 && index <= 3) {
        m_powerSlider->setVisible(true);
        m_currentSlider->setVisible(false);
    }
}

void OmbralView::newPowerSliderValue(double value)
{
    // The mode is read back from the chooser, so a power value is forwarded only in modes 1 to 3
    // and dropped in constant-current mode. newCurrentSliderValue does the reverse for mode 0.
    const int index = m_modeChooser->currentIndex();
    if (index >= 1 && index <= 3)
        emit powerChanged(value);
}

void OmbralView::newCurrentSliderValue(double value)
{
    if (m_modeChooser->currentIndex() == 0)
        emit currentChanged(value);
}

void OmbralView::newSystemIpValue(QString text)
{
    // EthernetRelays::address receives the saved text and the four-octet signal to emit through.
    // The port slots likewise pass the number field's double on towards the ushort signals.
    EthernetRelays::address(this, &OmbralView::ethernetSystemIpChanged, text);
}

void OmbralView::newComputerIpValue(QString text)
{
    EthernetRelays::address(this, &OmbralView::ethernetRemoteIpChanged, text);
}

void OmbralView::newSystemPortValue(double value)
{
    EthernetRelays::port(this, &OmbralView::ethernetSystemPortChanged, value);
}

void OmbralView::newComputerPortValue(double value)
{
    EthernetRelays::port(this, &OmbralView::ethernetRemotePortChanged, value);
}

void OmbralView::showResetPopup()
{
    // exec runs the box modally, so this returns only after the user presses OK.
    QMessageBox box(QMessageBox::Information, QString(), tr("Power cycle or emission on to complete reset operation."),
                    QMessageBox::Ok);
    box.exec();
}
