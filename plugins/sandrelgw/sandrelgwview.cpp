/*
 * Builds the gateway view's widgets and connects them to the view's own signals. Input signals
 * carry register values into labels, charts, sliders and combo boxes, and change signals carry
 * user edits out. createPages builds the Control page, the status column and the View page in that
 * order. Subclasses add content through the addPowerGroup and addSHGOutputGroup hooks and, for the
 * H31, a Monitor page.
 */
#include "sandrelgwview.h"

#include "button.h"
#include "combobox.h"
#include "controlcomponentchartview.h"
#include "controlcomponentcaptionandcombobox.h"
#include "controlcomponentcaptionandvalue.h"
#include "controlcomponentcaptionsandvalues.h"
#include "controlcomponentcaptionsandvalueswidget.h"
#include "controlcomponentslider.h"
#include "controlcomponentstyles.h"
#include "statuscolumn.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QVariant>

namespace {

// Left and right margin of pages and grids, and the indent of sliders placed outside a grid.
constexpr int kSideMargin = 25;
// Shared colour of every value chart's series.
const QColor kChartColor(135, 33, 46);

// The label carries a dynamic "type" property, which style sheet property selectors can match.
QLabel* styledLabel(const QString& text, const char* type)
{
    auto* label = new QLabel(text);
    label->setProperty("type", QLatin1String(type));
    return label;
}

// A page of a heading and its contents, with the side margins of the View and Monitor pages.
QWidget* headedPage(const QString& heading, QVBoxLayout** layout)
{
    // The layout is handed back through the out parameter so the caller can add contents below the
    // heading.
    auto* page = new QWidget;
    *layout = new QVBoxLayout(page);
    (*layout)->setContentsMargins(kSideMargin, 0, kSideMargin, 0);
    (*layout)->setSpacing(15);
    (*layout)->addWidget(styledLabel(heading, "heading"));
    return page;
}

} // namespace

// Pages are built in createPages rather than here, because a virtual call from a constructor would
// not reach a subclass's addPowerGroup or addSHGOutputGroup. The view stays empty until
// createPages has run.
SandrelGWView::SandrelGWView(QWidget* parent)
    : MainView(parent)
{
    setTinyHeader(tr("Sandrel Gateway"));
}

SandrelGWView::~SandrelGWView() = default;

void SandrelGWView::createPages()
{
    // Control is added first and View second, so setControlPage(0) selects Control. The status
    // panel is not a control page.
    createControlPage();
    createStatusPanel();
    createViewPage();
    setControlPage(0);
}

ControlComponentCaptionsAndValues* SandrelGWView::newGrid(QWidget* parent, ControlComponentStyles* styles)
{
    // Every group shares this grid variant and side margin. Only the status column passes panel
    // styles.
    return new ControlComponentCaptionsAndValues(parent, kSideMargin, styles,
                                                 ControlComponentCaptionsAndValues::Variant::Gateway);
}

ControlComponentCaptionsAndValues* SandrelGWView::addGroup(QBoxLayout* layout, const char* title)
{
    ControlComponentCaptionsAndValues* grid = newGrid(this);
    // A null title leaves the grid without a title row.
    if (title)
        grid->addTitle(title);
    layout->addLayout(grid);
    return grid;
}

void SandrelGWView::createControlPage()
{
    auto* layout = new QVBoxLayout;
    // No margins here, since each grid and each outside slider adds kSideMargin itself.
    layout->setContentsMargins(0, 0, 0, 0);
    // This hook is empty in the base view, so a Power group appears only where a subclass fills
    // it.
    addPowerGroup(layout);

    // The input-power grid sits in its own widget so signalInputPower0ControlAvailable can hide
    // the whole group when no source is bound.
    auto* inputPower = new ControlComponentCaptionsAndValuesWidget;
    inputPower->setObjectName(QStringLiteral("inputPowerGroup"));
    ControlComponentCaptionsAndValues* grid = newGrid(this);
    grid->addTitle("Input power");
    // Indent 0, because the grid around it already applies kSideMargin.
    auto* slider = new ControlComponentSlider(0, this, "Setpoint", "W", 30, 150, 2);
    slider->setObjectName(QStringLiteral("inputPowerSetpoint"));
    // Spans both columns of the next free row, below the title.
    grid->addWidget(slider, grid->rowCount(), 0, 1, 2);
    inputPower->setLayout(grid);
    layout->addWidget(inputPower);
    // Only source 0 is wired here, and slotSetParameterSet can later change the slider's settings.
    connect(this, &SandrelGWView::signalInputPower0Setpoint, slider, &ComboSlider::setValue);
    connect(this, &SandrelGWView::signalInputPower0ParameterSet, slider, &ControlComponentSlider::slotSetParameterSet);
    connect(slider, &ComboSlider::valueChanged, this, &SandrelGWView::signalInputPower0SetpointChanged);
    connect(this, &SandrelGWView::signalInputPower0ControlAvailable, inputPower,
            &ControlComponentCaptionsAndValuesWidget::slotSetVisible);

    addPumpInputGroup(layout);
    addSHGOutputGroup(layout);
    addTemperatureGroup(layout);
    auto* page = new QWidget;
    page->setLayout(layout);
    addControlPage(tr("Control"), page);
}

// One signal feeds both the TEC 1 label and its chart. The setpoint slider follows the chart
// outside the grid, hence its kSideMargin indent.
void SandrelGWView::addTemperatureGroup(QBoxLayout* layout)
{
    ControlComponentCaptionsAndValues* grid = addGroup(layout, "Temperature");
    // "?" shows until the first value arrives. setDecimals returns the row, so the chain yields
    // it.
    auto* actual = grid->addCaptionAndValue("TEC 1 Actual", "?", "°C")->setDecimals(2);
    actual->valueLabel()->setObjectName(QStringLiteral("tec1Actual"));
    connect(this, &SandrelGWView::signalSetActualTec1Value, actual, &ControlComponentCaptionAndValue::slotSetFloatValue);
    ControlComponentCharViewLineSerie* chart =
        addValueChart(layout, tr("TEC 1 Temperature (°C)"), tr("TEC 1 Temperature"), kChartColor);
    connect(this, &SandrelGWView::signalSetActualTec1Value, chart, &ControlComponentCharViewLineSerie::slotSetValue);
    auto* slider = new ControlComponentSlider(kSideMargin, this, "TEC 1 Setpoint", "°C", 30, 150, 2);
    slider->setObjectName(QStringLiteral("tec1Setpoint"));
    layout->addWidget(slider);
    connect(this, &SandrelGWView::signalSetTec1Setpoint, slider, &ComboSlider::setValue);
    connect(slider, &ComboSlider::valueChanged, this, &SandrelGWView::signalTec1SetpointChanged);
}

// Label and chart are fed by the same signal, as in the temperature group.
void SandrelGWView::addPumpInputGroup(QBoxLayout* layout)
{
    ControlComponentCaptionsAndValues* grid = addGroup(layout, "Pump input");
    auto* actual = grid->addCaptionAndValue("Actual", "?", "W")->setDecimals(2);
    actual->valueLabel()->setObjectName(QStringLiteral("pumpInputActual"));
    connect(this, &SandrelGWView::signalSetActualPumpInput, actual, &ControlComponentCaptionAndValue::slotSetFloatValue);
    ControlComponentCharViewLineSerie* chart = addValueChart(layout, tr("Pump input (W)"), tr("Pump input"), kChartColor);
    connect(this, &SandrelGWView::signalSetActualPumpInput, chart, &ControlComponentCharViewLineSerie::slotSetValue);
}

// Shows three decimals here, against two for pump input. The H31 view calls this and then appends
// its setpoint slider.
void SandrelGWView::addSHGOutputGroup(QBoxLayout* layout)
{
    ControlComponentCaptionsAndValues* grid = addGroup(layout, "SHG output");
    auto* actual = grid->addCaptionAndValue("Actual", "?", "W")->setDecimals(3);
    actual->valueLabel()->setObjectName(QStringLiteral("shgPowerActual"));
    connect(this, &SandrelGWView::signalSetActualSHGPower, actual, &ControlComponentCaptionAndValue::slotSetFloatValue);
    ControlComponentCharViewLineSerie* chart = addValueChart(layout, tr("SHG Power (W)"), tr("SHG Power"), kChartColor);
    connect(this, &SandrelGWView::signalSetActualSHGPower, chart, &ControlComponentCharViewLineSerie::slotSetValue);
}

ControlComponentCharViewLineSerie* SandrelGWView::addValueChart(QBoxLayout* layout, const QString& axisTitle,
                                                                const QString& seriesName, const QColor& color)
{
    auto* grid = new QGridLayout;
    auto* chart = new ControlComponentChartView(this);
    chart->setMinimalStyle();
    chart->setMinimumHeight(175);
    ControlComponentCharViewLineSerie* series = chart->addSeries(chart->addYAxis(axisTitle), seriesName);
    series->setColor(color);
    // The chart spans rows 0 and 1 of column 0, and the reset button sits at row 0 of column 1.
    grid->addWidget(chart, 0, 0, 2, 1);
    auto* reset = new Button(tr("Reset graph"));
    reset->setSize(Button::NormalFat);
    reset->setProperty("style", QStringLiteral("fat"));
    grid->addWidget(reset, 0, 1);
    connect(reset, &QAbstractButton::pressed, series, &ControlComponentCharViewLineSerie::slotResetGraph);
    // Stretching row 1 keeps the button at the top beside the chart, and stretching column 0 gives
    // the chart the spare width.
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(0, 1);
    layout->addLayout(grid);
    return series;
}

// Hook that the H31 view overrides with its Power group.
void SandrelGWView::addPowerGroup(QBoxLayout*)
{
}

void SandrelGWView::createStatusPanel()
{
    auto* status = new QGridLayout;
    status->setContentsMargins(kSideMargin, 0, kSideMargin, kSideMargin);
    // The lamps take grid rows 3 and 4, and the status text takes row 5 across both columns.
    m_interlock = StatusColumn::addLampRow(status, 3, tr("Interlock"), "interlockLamp");
    m_status = StatusColumn::addLampRow(status, 4, tr("Status"), "statusLamp");
    m_statusText = StatusColumn::statusTextLabel();
    status->addWidget(m_statusText, 5, 0, 1, 2);

    // System info lives in its own widget so setSystemInfoView can hide it while the Runtime group
    // stays.
    m_systemInfo = new QWidget;
    m_systemInfo->setObjectName(QStringLiteral("systemInfo"));
    auto* info = newGrid(this, new ControlComponentStylesPanel);
    info->addTitle("System info");
    const struct
    {
        const char* caption;
        const char* name;
        void (SandrelGWView::*input)(QString);
    } texts[] = {
        {"Serial number", "serialNumber", &SandrelGWView::signalSetSerialNumber},
        {"Firmware version", "firmwareVersion", &SandrelGWView::signalSetFirmwareVersion},
        {"Module type", "moduleType", &SandrelGWView::signalSetModuleType},
    };
    // Each string row starts empty and gets its table entry's object name, so it can be found by
    // name.
    for (const auto& t : texts) {
        ControlComponentCaptionAndValue* row = info->addCaptionAndValue(t.caption, "", "");
        row->valueLabel()->setObjectName(QLatin1String(t.name));
        connect(this, t.input, row, &ControlComponentCaptionAndValue::slotSetStringValue);
    }
    m_systemInfo->setLayout(info);

    auto* runtime = newGrid(this, new ControlComponentStylesPanel);
    runtime->addTitle("Runtime");
    const struct
    {
        const char* caption;
        const char* unit;
        int decimals;
        const char* name;
        void (SandrelGWView::*input)(double);
    } values[] = {
        {"Operation time", "h", 3, "operationTime", &SandrelGWView::signalSetOperationTime},
        {"Pump power", "Wh", 3, "pumpWattHours", &SandrelGWView::signalSetPumpWattHours},
        {"SHG power", "Wh", 3, "shgWattHours", &SandrelGWView::signalSetSHGWattHours},
        {"Board temperature", "°C", 1, "boardTemperature", &SandrelGWView::signalSetBoardTemperature},
    };
    for (const auto& v : values) {
        // Runtime values show "?" until their signal fires. Board temperature has one decimal, the
        // others three.
        ControlComponentCaptionAndValue* row = runtime->addCaptionAndValue(v.caption, "?", v.unit)->setDecimals(v.decimals);
        row->valueLabel()->setObjectName(QLatin1String(v.name));
        connect(this, v.input, row, &ControlComponentCaptionAndValue::slotSetFloatValue);
    }

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    // Fixed 110-pixel gap above the lamps.
    column->addSpacing(110);
    column->addLayout(status);
    column->addWidget(m_systemInfo);
    column->addLayout(runtime);
    column->addStretch();
    statusAreaWidget()->setLayout(column);
}

void SandrelGWView::createViewPage()
{
    QVBoxLayout* layout = nullptr;
    QWidget* page = headedPage(tr("View"), &layout);
    m_systemInfoBox = new QCheckBox(QStringLiteral("System info"));
    m_systemInfoBox->setObjectName(QStringLiteral("systemInfoBox"));
    m_systemInfoBox->setProperty("flat", true);
    layout->addWidget(m_systemInfoBox);
    layout->addStretch();
    // Toggling shows or hides the system info here and, through the second connection, is
    // re-emitted as systemInfoViewChanged for listeners.
    connect(m_systemInfoBox, SIGNAL(toggled(bool)), this, SLOT(setSystemInfoView(bool)));
    connect(m_systemInfoBox, SIGNAL(toggled(bool)), this, SIGNAL(systemInfoViewChanged(bool)));
    addControlPage(tr("View"), page);
}

void SandrelGWView::setAddress(int address)
{
    // The header shows the bare address; for example, 12 gives "12".
    setHeader(QString::number(address));
}

void SandrelGWView::setInterlockIndicator(Indicator::Color color, bool blink)
{
    StatusColumn::showLamp(m_interlock, color, blink);
}

void SandrelGWView::setInterlockIndicator(Indicator::Color color)
{
    // Same as the two-argument form, without blinking.
    setInterlockIndicator(color, false);
}

void SandrelGWView::setStatusIndicator(Indicator::Color color, bool blink)
{
    StatusColumn::showLamp(m_status, color, blink);
}

void SandrelGWView::setStatusIndicator(Indicator::Color color)
{
    setStatusIndicator(color, false);
}

void SandrelGWView::setStatusText(QString text)
{
    m_statusText->setText(text);
}

// setChecked emits toggled only when the state changes. So an outside call re-emits
// systemInfoViewChanged once, and the round trip through setSystemInfoView stops there.
void SandrelGWView::setSystemInfoView(bool view)
{
    m_systemInfo->setVisible(view);
    m_systemInfoBox->setChecked(view);
}

// ---- H31 ----------------------------------------------------------------------------------------

void SandrelGWH31View::createPages()
{
    // Base pages come first, so the Monitor page follows View as the third control page.
    SandrelGWView::createPages();
    createMonitorPage();
}

// Pairs one combo box with an input signal that sets it and a change signal that reports the
// user's picks.
void SandrelGWH31View::wireBox(ControlComponentCaptionAndComboBox* box, void (SandrelGWH31View::*setSignal)(int),
                               void (SandrelGWH31View::*changedSignal)(int))
{
    connect(this, setSignal, box, &ControlComponentCaptionAndComboBox::slotSetIndex);
    connect(box, &ControlComponentCaptionAndComboBox::signalIndexChanged, this, changedSignal);
}

void SandrelGWH31View::addPowerGroup(QBoxLayout* layout)
{
    // PID mode offers values 0 to 2 and power mode 0 and 1. A power-mode pick is written to the
    // register, and once the register reports the new value the extension re-ranges the SHG
    // setpoint slider.
    ControlComponentCaptionsAndValues* grid = addGroup(layout, "Power");
    ControlComponentCaptionAndComboBox* pid = grid->addCaptionAndComboBox("PID mode");
    pid->combo()->setObjectName(QStringLiteral("pidMode"));
    pid->addItem("Regulation", 0);
    pid->addItem("Scan", 1);
    pid->addItem("Off", 2);
    wireBox(pid, &SandrelGWH31View::signalSetPidMode, &SandrelGWH31View::signalPidModeChanged);
    ControlComponentCaptionAndComboBox* power = grid->addCaptionAndComboBox("Power mode");
    power->combo()->setObjectName(QStringLiteral("powerMode"));
    power->addItem("Constant power", 0);
    power->addItem("Maximum power", 1);
    wireBox(power, &SandrelGWH31View::signalSetPowerMode, &SandrelGWH31View::signalPowerModeChanged);
}

void SandrelGWH31View::addSHGOutputGroup(QBoxLayout* layout)
{
    SandrelGWView::addSHGOutputGroup(layout);
    // Placed after the SHG chart, indented like the other outside sliders. Its parameters are
    // replaced through signalSetSHGPowerParameterSet whenever the power mode changes.
    auto* slider = new ControlComponentSlider(kSideMargin, this, "Setpoint", "%", 0, 100, 3);
    slider->setObjectName(QStringLiteral("shgPowerSetpoint"));
    layout->addWidget(slider);
    connect(slider, &ComboSlider::valueChanged, this, &SandrelGWH31View::signalSHGPowerSetpointChanged);
    connect(this, &SandrelGWH31View::signalSetSHGPowerSetpoint, slider, &ComboSlider::setValue);
    connect(this, &SandrelGWH31View::signalSetSHGPowerParameterSet, slider,
            &ControlComponentSlider::slotSetParameterSet);
}

void SandrelGWH31View::createMonitorPage()
{
    QVBoxLayout* layout = nullptr;
    // Built with headedPage, so it matches the View page's heading and margins.
    QWidget* page = headedPage(tr("Monitor"), &layout);
    ControlComponentCaptionsAndValues* grid = newGrid(page);
    ControlComponentCaptionAndComboBox* monitor = grid->addCaptionAndComboBox("Monitor");
    monitor->combo()->setObjectName(QStringLiteral("monitor"));
    monitor->addItem("UV output power monitor (PH 1)", 1);
    monitor->addItem("Piezo voltage (PH 4)", 4);
    monitor->addItem("Error signal (PH 5)", 5);
    wireBox(monitor, &SandrelGWH31View::signalSetMonitor, &SandrelGWH31View::signalMonitorChanged);
    layout->addLayout(grid);
    layout->addStretch();
    addControlPage(tr("Monitor"), page);
}
