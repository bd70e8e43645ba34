/*
 * Builds the shared panel view of the Gorvik-family lasers: a status column with interlock and
 * status indicators, RESET buttons, a powerlock panel and a system-info panel, plus settings pages
 * for control, Ethernet, external feedback, watchdog, clock and view options. User actions on the
 * widgets leave as signals such as powerChanged, operatingModeChanged, nimDelayChanged and the
 * ethernet…Changed family, while the set… slots carry device values back into the widgets. Whether
 * the powerlock parts show depends on three values together: m_extFeedbackAllowed, m_operatingMode
 * and the powerlock view box, which refreshPowerlockVisibility recombines. The constructor builds
 * the widgets before it connects them and only then applies the initial visibility.
 */
#include "gorvikviewbase.h"

#include "ethernetrelays.h"
#include "laserethernetpage.h"

#include "button.h"
#include "combobox.h"
#include "comboslider.h"
#include "combosliderscale.h"
#include "combosliderunit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>

namespace {

// Returns the new unit so callers can still change its scale type or step list after it has been
// added to the scale.
ComboSliderUnit* addUnit(ComboSliderScale* scale, const QString& text, double min, double max, int precision)
{
    auto* unit = new ComboSliderUnit(text, min, max, precision);
    scale->addUnit(unit);
    return unit;
}

// A combo slider with one scale of one unit.
ComboSlider* singleSlider(int sideMargin, const char* name, const QString& title, const QString& unitText,
                          double min, double max, int precision, ComboSliderUnit** unit = nullptr)
{
    auto* slider = new ComboSlider(sideMargin);
    slider->setObjectName(QLatin1String(name));
    auto* scale = new ComboSliderScale(title, slider);
    ComboSliderUnit* added = addUnit(scale, unitText, min, max, precision);
    // Callers that adjust the unit afterwards pass unit: createFeedbackPage makes it logarithmic,
    // and the NIM slider keeps it in m_nimUnit.
    if (unit)
        *unit = added;
    slider->addScale(scale);
    return slider;
}

} // namespace

// extraViewBoxes are appended after the two shared boxes. The first two boxes returned are taken
// as powerlock and system info, so createViewPage must hand them back in the order of viewBoxes;
// whatever remains goes to m_productBoxes.
GorvikViewBase::GorvikViewBase(const QString& tinyHeader, const QStringList& extraViewBoxes, QWidget* parent)
    : LaserPanelViewBase(parent)
{
    // Registering the enum under this name lets DHCPState travel through queued and string-based
    // signal connections.
    qRegisterMetaType<GorvikViewBase::DHCPState>("GorvikViewBase::DHCPState");
    setTinyHeader(tinyHeader);
    createStatusPanel();

    m_ethernetPage = new LaserEthernetPage;
    QList<QCheckBox*> boxes;
    const QStringList viewBoxes =
        QStringList{QStringLiteral("External powerlock"), QStringLiteral("System info")} + extraViewBoxes;
    QWidget* viewPage = createViewPage(viewBoxes, &boxes);
    m_powerlockBox = boxes.takeFirst();
    m_powerlockBox->setObjectName(QStringLiteral("powerlockViewBox"));
    m_systemInfoBox = boxes.takeFirst();
    m_systemInfoBox->setObjectName(QStringLiteral("systemInfoViewBox"));
    m_productBoxes = boxes;

    // The order of addControlPage fixes the page indices: Control 0, Ethernet 1, External Feedback
    // 2, Watchdog 3, Clock 4, View 5. refreshPowerlockVisibility relies on index 2 being the
    // External Feedback page.
    addControlPage(QStringLiteral("Control"), createControlPage());
    addControlPage(tr("Ethernet"), m_ethernetPage);
    addControlPage(tr("External Feedback"), createFeedbackPage());
    addControlPage(tr("Watchdog"), createWatchdogPage());
    addControlPage(tr("Clock"), createClockPage());
    addControlPage(QStringLiteral("View"), viewPage);
    setControlPage(0);

    // Each toggle updates this view locally and is also relayed as a signal to the owner.
    connect(m_powerlockBox, &QCheckBox::toggled, this, &GorvikViewBase::setPowerlockView);
    connect(m_powerlockBox, &QCheckBox::toggled, this, &GorvikViewBase::powerlockViewChanged);
    connect(m_systemInfoBox, &QCheckBox::toggled, this, &GorvikViewBase::setSystemInfoView);
    connect(m_systemInfoBox, &QCheckBox::toggled, this, &GorvikViewBase::systemInfoViewChanged);

    EthernetRelays::connectPage(m_ethernetPage, this, &GorvikViewBase::newIPAssignmentType,
                                &GorvikViewBase::newHostnameValue, &GorvikViewBase::newSystemIpValue,
                                &GorvikViewBase::newSystemPortValue, &GorvikViewBase::newSubnetIpValue,
                                &GorvikViewBase::newGatewayIpValue);

    // Initial state: system info shown and external feedback not allowed. newOperationMode(0) puts
    // the power slider's title, range and value in place, and refreshPowerlockVisibility then
    // hides mode item 1, page 2, the powerlock box and the powerlock panel.
    setSystemInfoView(true);
    m_extFeedbackAllowed = false;
    newOperationMode(0);
    refreshPowerlockVisibility();
}

GorvikViewBase::~GorvikViewBase() = default;

// ---- Building ---------------------------------------------------------------------------------

Button* GorvikViewBase::resetButton(const char* name)
{
    // Both RESET buttons share this small dark-grey style; name becomes the object name.
    auto* button = new Button(QStringLiteral("RESET"));
    button->setObjectName(QLatin1String(name));
    button->setSize(Button::Small);
    button->setColor(Button::DarkGrey);
    return button;
}

void GorvikViewBase::createStatusPanel()
{
    // The grid uses three columns: a stretching label in column 0, the RESET button in column 1
    // and the indicator in column 2. The status text in row 2 spans all three columns.
    m_statusGrid = new QGridLayout;
    m_statusGrid->setContentsMargins(25, 0, 25, 0);
    m_statusGrid->setVerticalSpacing(10);
    m_statusGrid->setColumnStretch(0, 1);
    m_interlockReset = resetButton("interlockResetButton");
    m_statusReset = resetButton("statusResetButton");
    m_interlockIndicator = new Indicator;
    m_interlockIndicator->setObjectName(QStringLiteral("interlockIndicator"));
    m_statusIndicator = new Indicator;
    m_statusIndicator->setObjectName(QStringLiteral("statusIndicator"));
    m_statusText = styledLabel(QString(), "panel-text");
    m_statusText->setObjectName(QStringLiteral("statusText"));
    m_statusText->setWordWrap(true);
    m_statusText->setFixedHeight(50);
    m_statusText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_statusGrid->addWidget(styledLabel(tr("Interlock"), "panel-label"), 0, 0);
    m_statusGrid->addWidget(m_interlockReset, 0, 1, Qt::AlignRight);
    m_statusGrid->addWidget(m_interlockIndicator, 0, 2, Qt::AlignRight);
    m_statusGrid->addWidget(styledLabel(tr("Status"), "panel-label"), 1, 0);
    m_statusGrid->addWidget(m_statusReset, 1, 1, Qt::AlignRight);
    m_statusGrid->addWidget(m_statusIndicator, 1, 2, Qt::AlignRight);
    m_statusGrid->addWidget(m_statusText, 2, 0, 1, 3);
    // Hiding a RESET button does not make its row shrink.
    m_statusGrid->setRowMinimumHeight(0, m_interlockReset->height());
    m_statusGrid->setRowMinimumHeight(1, m_statusReset->height());

    // The powerlock part is its own widget so it can be shown and hidden as a whole.
    m_powerlockPanel = new QWidget;
    m_powerlockPanel->setObjectName(QStringLiteral("powerlockPanel"));
    auto* powerlockGrid = new QGridLayout(m_powerlockPanel);
    powerlockGrid->setContentsMargins(25, 0, 25, 0);
    powerlockGrid->setColumnStretch(0, 1);
    m_powerlockIndicator = new Indicator;
    m_powerlockIndicator->setObjectName(QStringLiteral("powerlockIndicator"));
    powerlockGrid->addWidget(styledLabel(tr("Powerlock"), "panel-label"), 0, 0);
    powerlockGrid->addWidget(m_powerlockIndicator, 0, 1, Qt::AlignRight);
    powerlockGrid->addWidget(valueRow(tr("External feedback:"), &m_feedback), 1, 0, 1, 2);
    m_feedback->setObjectName(QStringLiteral("feedbackValue"));

    m_systemInfoPanel = new QWidget;
    m_systemInfoPanel->setObjectName(QStringLiteral("systemInfoPanel"));
    auto* infoLayout = new QVBoxLayout(m_systemInfoPanel);
    infoLayout->setContentsMargins(25, 0, 25, 0);
    infoLayout->setSpacing(5);
    infoLayout->addWidget(styledLabel(tr("System info"), "panel-label"));
    infoLayout->addWidget(valueRow(tr("Serial number:"), &m_serialNumber));
    infoLayout->addWidget(valueRow(tr("Firmware version:"), &m_firmwareVersion));
    m_serialNumber->setObjectName(QStringLiteral("serialNumberValue"));
    m_firmwareVersion->setObjectName(QStringLiteral("firmwareVersionValue"));

    // From the top: 100 px of space, the status grid, the powerlock panel, the system-info panel
    // and the m_statusColumn layout, which is left empty here. The final stretch keeps all of
    // these at the top.
    auto* outer = new QVBoxLayout(statusAreaWidget());
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addSpacing(100);
    outer->addLayout(m_statusGrid);
    outer->addWidget(m_powerlockPanel);
    outer->addWidget(m_systemInfoPanel);
    m_statusColumn = new QVBoxLayout;
    m_statusColumn->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(m_statusColumn);
    outer->addStretch();

    // The status RESET button has two connections, and they run in the order they were made:
    // resetClicked is emitted first, then the modal popup opens.
    connect(m_interlockReset, SIGNAL(clicked()), this, SIGNAL(interlockResetClicked()));
    connect(m_statusReset, SIGNAL(clicked()), this, SIGNAL(resetClicked()));
    connect(m_statusReset, SIGNAL(clicked()), this, SLOT(showResetPopup()));
}

// The mode chooser's item 0 is Normal and item 1 is External Feedback. newOperationMode acts only
// on these two indices, and refreshPowerlockVisibility hides item 1 unless external feedback is
// allowed.
QWidget* GorvikViewBase::createControlPage()
{
    auto* page = new QWidget;

    auto* modeGrid = new QGridLayout;
    modeGrid->setContentsMargins(25, 0, 25, 0);
    m_modeChooser = new ComboBox;
    m_modeChooser->setObjectName(QStringLiteral("operatingModeChooser"));
    m_modeChooser->setProperty("type", QStringLiteral("label"));
    m_modeChooser->addItem(QStringLiteral("Normal"));
    m_modeChooser->addItem(QStringLiteral("External Feedback"));
    modeGrid->addWidget(styledLabel(tr("Power"), "title"), 0, 0, 1, 2);
    modeGrid->addWidget(styledLabel(tr("Operating mode"), "label"), 1, 0);
    modeGrid->addWidget(m_modeChooser, 1, 1, Qt::AlignRight);

    // Scale 0, unit 0, runs 0–100 % with one decimal; setPowerRange later narrows it.
    m_powerSlider = singleSlider(25, "powerSlider", tr("Power control"), QStringLiteral("%"), 0, 100, 1);

    m_repRateCaption = styledLabel(QStringLiteral("Repetition rate"), "title");
    m_repRateCaption->setObjectName(QStringLiteral("repRateCaption"));
    auto* captionLayout = new QVBoxLayout;
    captionLayout->setContentsMargins(25, 0, 25, 0);
    captionLayout->addWidget(m_repRateCaption);

    // The rep-rate slider has two scales: index 0 is the rate in MHz (0.16–80, three decimals) and
    // index 1 is the whole-number divider (1–2048). setRepRateSteps and setRepRateDividerRange
    // compare scaleIndex against these indices.
    m_repRateSlider = new ComboSlider(25);
    m_repRateSlider->setObjectName(QStringLiteral("repRateSlider"));
    auto* rateScale = new ComboSliderScale(tr("Rep rate"), m_repRateSlider);
    m_repRateUnit = addUnit(rateScale, tr("MHz"), 0.16, 80, 3);
    m_repRateUnit->setScaleType(ScaleSlider::SteppedSignificant);
    auto* dividerScale = new ComboSliderScale(tr("Rep rate divider"), m_repRateSlider);
    m_dividerUnit = addUnit(dividerScale, QStringLiteral("Ratio"), 1, 2048, 0);
    m_dividerUnit->setScaleType(ScaleSlider::SteppedSignificant);
    m_repRateSlider->addScale(rateScale);
    m_repRateSlider->addScale(dividerScale);

    m_nimSlider = singleSlider(25, "nimDelaySlider", tr("NIM trigger delay"), tr("ps"), 0, 6, 0, &m_nimUnit);

    m_controlColumn = new QVBoxLayout(page);
    m_controlColumn->setContentsMargins(0, 0, 0, 0);
    m_controlColumn->addLayout(modeGrid);
    m_controlColumn->addWidget(m_powerSlider);
    m_controlColumn->addLayout(captionLayout);
    m_controlColumn->addWidget(m_repRateSlider);
    m_controlColumn->addWidget(m_nimSlider);
    m_controlColumn->addStretch();

    // The index is reported outward before newOperationMode updates the power slider locally,
    // because connections run in the order they were made.
    connect(m_modeChooser, SIGNAL(currentIndexChanged(int)), this, SIGNAL(operatingModeChanged(int)));
    connect(m_modeChooser, SIGNAL(currentIndexChanged(int)), this, SLOT(newOperationMode(int)));
    connect(m_powerSlider, SIGNAL(valueChanged(double)), this, SLOT(newPowerSliderValue(double)));
    connect(m_repRateSlider, SIGNAL(scaleIndexChanged(int)), this, SLOT(updateRepRateSlider(int)));
    connect(m_repRateSlider, SIGNAL(valueChanged(double)), this, SLOT(newRepRateSliderValue(double)));
    connect(m_nimSlider, SIGNAL(valueChanged(double)), this, SIGNAL(nimDelayChanged(double)));
    return page;
}

// Returns the power slider's index in the control column, or -1 if it is not there; a caller can
// use it as an insert position.
int GorvikViewBase::powerSliderPosition() const
{
    return m_controlColumn->indexOf(m_powerSlider);
}

QWidget* GorvikViewBase::createFeedbackPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(25, 0, 25, 0);
    layout->setSpacing(10);
    layout->addWidget(heading(tr("External Feedback")));
    ComboSliderUnit* intervalUnit = nullptr;
    // Interval from 10 to 10000 ms, as whole numbers.
    m_intervalSlider = singleSlider(0, "powerlockIntervalSlider", tr("External Powerlock Interval"),
                                    QStringLiteral("ms"), 10, 10000, 0, &intervalUnit);
    // Three decades: each gets a third of the track.
    intervalUnit->setScaleType(ScaleSlider::Logarithmic);
    // Refreshes the slider after the scale type has changed.
    m_intervalSlider->updateSlider();
    m_intervalSlider->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    m_intervalSlider->setDarkBackground(false);
    layout->addWidget(m_intervalSlider);
    layout->addStretch();
    connect(m_intervalSlider, SIGNAL(valueChanged(double)), this, SIGNAL(externPowerLockIntervalChanged(double)));
    return page;
}

// ---- Status column ----------------------------------------------------------------------------

void GorvikViewBase::setResetButtonVisible(bool visible)
{
    m_statusReset->setVisible(visible);
}

void GorvikViewBase::setPowerlockFeedback(double value)
{
    // Two decimals and a volt suffix: 1.5 becomes "1.50 V".
    m_feedback->setText(QString::number(value, 'f', 2) + QStringLiteral(" V"));
}

void GorvikViewBase::showResetPopup()
{
    // exec blocks until the message box is dismissed; the box lives on the stack.
    QMessageBox box;
    box.setText(tr("Power cycle or emission on to complete reset operation."));
    box.exec();
}

// ---- Power and operating mode -----------------------------------------------------------------

void GorvikViewBase::setPower(double value)
{
    // m_power is kept so that newOperationMode can restore the slider value after resetting the
    // range.
    m_power = value;
    m_powerSlider->setValue(value);
}

void GorvikViewBase::setPowerRange(double min, double max)
{
    // The range is stored for the same reason: newOperationMode reapplies it to scale 0, unit 0.
    m_powerMin = min;
    m_powerMax = max;
    m_powerSlider->setUnitRange(0, 0, min, max);
}

void GorvikViewBase::newPowerSliderValue(double value)
{
    m_power = value;
    emit powerChanged(value);
}

// The index is stored even when it is neither 0 nor 1 (for example -1), so
// refreshPowerlockVisibility sees it. Both valid modes restore the same title, range and value.
void GorvikViewBase::newOperationMode(int index)
{
    m_operatingMode = index;
    if (index != 0 && index != 1)
        return;
    m_powerSlider->setScaleTitle(0, tr("Power control"));
    m_powerSlider->setUnitRange(0, 0, m_powerMin, m_powerMax);
    m_powerSlider->setValue(m_power);
}

void GorvikViewBase::setOperatingMode(int index)
{
    // While the blocker is alive, the chooser's currentIndexChanged reaches neither
    // operatingModeChanged nor newOperationMode, so a value coming from the device is not sent
    // back as a request. newOperationMode is therefore called directly.
    const QSignalBlocker quiet(m_modeChooser);
    m_modeChooser->setCurrentIndex(index);
    newOperationMode(index);
    refreshPowerlockVisibility();
}

void GorvikViewBase::setAllowExtFeedback(bool allow)
{
    m_extFeedbackAllowed = allow;
    refreshPowerlockVisibility();
}

void GorvikViewBase::refreshPowerlockVisibility()
{
    // The panel shows only when all three conditions hold: for example, with feedback allowed and
    // the box checked but mode 0, it stays hidden.
    m_modeChooser->setItemVisibility(1, m_extFeedbackAllowed);
    setSettingsPageAccess(2, m_extFeedbackAllowed);
    m_powerlockBox->setVisible(m_extFeedbackAllowed);
    m_powerlockPanel->setVisible(m_extFeedbackAllowed && m_operatingMode == 1 && m_powerlockBox->isChecked());
}

void GorvikViewBase::setPowerlockView(bool view)
{
    // setChecked emits toggled only when the state actually changes, so a call from the box's own
    // toggled signal does not recurse.
    const bool allowed = m_extFeedbackAllowed;
    m_powerlockPanel->setVisible(allowed && view);
    m_powerlockBox->setVisible(allowed);
    m_powerlockBox->setChecked(view);
}

// ---- Repetition rate and NIM delay ------------------------------------------------------------

void GorvikViewBase::setRepRateSteps(QList<double> list)
{
    // The slider is refreshed only while the rate scale (index 0) is shown; it is then set back to
    // the stored m_repRate, because updateSlider alone does not restore it.
    m_repRateUnit->setStepList(list);
    if (m_repRateSlider->scaleIndex() == 0) {
        m_repRateSlider->updateSlider();
        m_repRateSlider->setValue(m_repRate);
    }
}

void GorvikViewBase::setRepRateDividerRange(double min, double max)
{
    m_dividerUnit->setRange(min, max);
    // Same pattern for the divider scale (index 1), restoring m_repRateDivider.
    if (m_repRateSlider->scaleIndex() == 1) {
        m_repRateSlider->updateSlider();
        m_repRateSlider->setValue(m_repRateDivider);
    }
}

void GorvikViewBase::setRepRateSliderVisibility(bool visible)
{
    m_repRateSlider->setVisible(visible);
    // With the rate slider hidden, the caption heads the NIM slider, which comes next in the
    // control column.
    m_repRateCaption->setText(visible ? QStringLiteral("Repetition rate") : QStringLiteral("NIM trigger delay"));
}

void GorvikViewBase::setPowerlockInterval(double interval)
{
    m_intervalSlider->setValue(interval);
}

// ---- Ethernet ---------------------------------------------------------------------------------

void GorvikViewBase::setEthernetIPAssignment(GorvikViewBase::DHCPState state)
{
    m_ethernetPage->setIPAssignment(state);
}

void GorvikViewBase::setEthernetHostname(QString hostname)
{
    m_ethernetPage->setHostname(hostname);
}

void GorvikViewBase::setEthernetSystemIp(uchar val1, uchar val2, uchar val3, uchar val4)
{
    m_ethernetPage->setSystemIp(val1, val2, val3, val4);
}

void GorvikViewBase::setEthernetSystemPort(ushort value)
{
    m_ethernetPage->setSystemPort(value);
}

void GorvikViewBase::setEthernetSubnetIp(uchar val1, uchar val2, uchar val3, uchar val4)
{
    m_ethernetPage->setSubnetIp(val1, val2, val3, val4);
}

void GorvikViewBase::setEthernetGatewayIp(uchar val1, uchar val2, uchar val3, uchar val4)
{
    m_ethernetPage->setGatewayIp(val1, val2, val3, val4);
}

void GorvikViewBase::setEthernetMacAddress(uchar val1, uchar val2, uchar val3, uchar val4, uchar val5,
                                           uchar val6)
{
    m_ethernetPage->setMacAddress(val1, val2, val3, val4, val5, val6);
}

void GorvikViewBase::setEthernetSettingsReadOnly(bool readOnly)
{
    m_ethernetPage->setSettingsReadOnly(readOnly);
}

void GorvikViewBase::newIPAssignmentType(int index)
{
    // Combo index 0 means Static; any other index means DHCP.
    emit ethernetSystemIPAssignmentChanged(index != 0 ? DHCP : Static);
}

void GorvikViewBase::newHostnameValue(QString text)
{
    emit ethernetSystemHostnameChanged(text);
}

void GorvikViewBase::newSystemIpValue(QString text)
{
    // The address text goes to EthernetRelays together with the signal to emit; the subnet and
    // gateway relays below work the same way.
    EthernetRelays::address(this, &GorvikViewBase::ethernetSystemIpChanged, text);
}

void GorvikViewBase::newSystemPortValue(double value)
{
    EthernetRelays::port(this, &GorvikViewBase::ethernetSystemPortChanged, value);
}

void GorvikViewBase::newSubnetIpValue(QString text)
{
    EthernetRelays::address(this, &GorvikViewBase::ethernetSubnetIpChanged, text);
}

void GorvikViewBase::newGatewayIpValue(QString text)
{
    EthernetRelays::address(this, &GorvikViewBase::ethernetGatewayIpChanged, text);
}
