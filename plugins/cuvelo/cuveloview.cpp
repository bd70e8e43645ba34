/*
 * Builds the Cuvelo control panel and passes the extension's updates on to its widgets. The
 * constructor fills the Control page with a centre-wavelength slider, then the status area with
 * five lamps, a status text and a system-info block, then the View page with a checkbox that shows
 * or hides that block. Each public setter writes one value into the widget it owns. Only slider
 * moves and checkbox toggles leave the view, as centerWavelengthChanged and systemInfoViewChanged.
 * The setters use their widgets without null checks, so they rely on the constructor having built
 * all three parts.
 */
#include "cuveloview.h"

#include "comboslider.h"
#include "combosliderscale.h"
#include "combosliderunit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QVariant>

namespace {

// The "type" property gives style sheets something to match. The label has no parent until a
// layout adds it, and that layout's widget then owns it.
QLabel* styledLabel(const QString& text, const char* type)
{
    auto* label = new QLabel(text);
    label->setProperty("type", QLatin1String(type));
    return label;
}

// Sets the colour first, then passes the blink flag along with a 500 period and grey as the other
// colour, so every lamp blinks the same way.
void showLamp(Indicator* lamp, Indicator::Color color, bool blink)
{
    lamp->setColor(color);
    lamp->setBlink(blink, 500, Indicator::Grey);
}

} // namespace

CuveloView::CuveloView(QWidget* parent)
    : MainView(parent)
{
    // The line break splits the tiny header into two lines.
    setTinyHeader(QStringLiteral("Vantor\nCUVELO"));
    addControlPage(QStringLiteral("Control"), createControlPage());
    // The status area is not a page. It fills statusAreaWidget, so building it between the two
    // pages does not change their order: Control is added first and View second.
    createStatusArea();
    addControlPage(QStringLiteral("View"), createViewPage());
    setControlPage(0);
}

CuveloView::~CuveloView() = default;

QWidget* CuveloView::createControlPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* title = new QWidget;
    auto* titleLayout = new QVBoxLayout(title);
    titleLayout->setContentsMargins(25, 0, 25, 0);
    titleLayout->addWidget(styledLabel(tr("Output"), "title"));
    layout->addWidget(title);

    m_slider = new ComboSlider(25);
    m_slider->setObjectName(QStringLiteral("centerWavelengthSlider"));
    m_slider->setProperty("widget-color", QStringLiteral("light-grey"));
    auto* scale = new ComboSliderScale(tr("Center wavelength"), m_slider);
    // m_unit is kept as a member so that setCenterWavelengthRange can change its range later.
    m_unit = new ComboSliderUnit(tr("nm"), 250, 500, 1);
    scale->addUnit(m_unit);
    m_slider->addScale(scale);
    layout->addWidget(m_slider);
    // This string-based signal-to-signal connection re-emits every value the slider reports, with
    // no range check of its own. A misspelt signature fails only at run time, with a warning.
    connect(m_slider, SIGNAL(valueChanged(double)), this, SIGNAL(centerWavelengthChanged(double)));
    return page;
}

void CuveloView::createStatusArea()
{
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->addSpacing(110);

    auto* lamps = new QGridLayout;
    lamps->setContentsMargins(25, 0, 25, 25);
    // The five lamp rows come from this table, so a new lamp needs one row here plus its member.
    // QT_TR_NOOP only marks the texts; tr() translates them in the loop.
    const struct
    {
        const char* text;
        Indicator** lamp;
        const char* name;
    } rows[] = {
        {QT_TR_NOOP("UV output shutter"), &m_uvShutter, "uvShutterLamp"},
        {QT_TR_NOOP("Visible output shutter"), &m_visShutter, "visShutterLamp"},
        {QT_TR_NOOP("IR output shutter"), &m_irShutter, "irShutterLamp"},
        {QT_TR_NOOP("Interlock"), &m_interlock, "interlockLamp"},
        {QT_TR_NOOP("Status"), &m_status, "statusLamp"},
    };
    // row counts the lamps. After the loop it points at the free row under them, where the status
    // text spans both columns.
    int row = 0;
    for (const auto& r : rows) {
        lamps->addWidget(styledLabel(tr(r.text), "panel-label"), row, 0);
        *r.lamp = new Indicator;
        (*r.lamp)->setObjectName(QLatin1String(r.name));
        lamps->addWidget(*r.lamp, row, 1, Qt::AlignRight);
        ++row;
    }
    m_statusText = styledLabel(QString(), "panel-text");
    m_statusText->setObjectName(QStringLiteral("statusText"));
    m_statusText->setWordWrap(true);
    // The fixed height of 50 keeps the lamp rows from moving when a wrapped error text grows or is
    // cleared.
    m_statusText->setFixedHeight(50);
    m_statusText->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    lamps->addWidget(m_statusText, row, 0, 1, 2);
    column->addLayout(lamps);

    // The system-info block is a separate widget, so setSystemInfoView can hide or show it with
    // one call.
    m_systemInfo = new QWidget;
    m_systemInfo->setObjectName(QStringLiteral("systemInfo"));
    auto* info = new QGridLayout(m_systemInfo);
    info->setContentsMargins(25, 0, 25, 0);
    info->addWidget(styledLabel(QStringLiteral("System info"), "panel-label"), 0, 0, 1, 2);
    info->addWidget(styledLabel(tr("Serial number:"), "panel-text"), 1, 0);
    m_serialNumber = styledLabel(QString(), "panel-text");
    m_serialNumber->setObjectName(QStringLiteral("serialNumber"));
    info->addWidget(m_serialNumber, 1, 1, Qt::AlignRight);
    info->addWidget(styledLabel(tr("Firmware version:"), "panel-text"), 2, 0);
    m_firmwareVersion = styledLabel(QString(), "panel-text");
    m_firmwareVersion->setObjectName(QStringLiteral("firmwareVersion"));
    info->addWidget(m_firmwareVersion, 2, 1, Qt::AlignRight);
    column->addWidget(m_systemInfo);
    // The stretch pushes the lamps and the info block to the top of the status area.
    column->addStretch();
    statusAreaWidget()->setLayout(column);
}

QWidget* CuveloView::createViewPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(25, 0, 25, 0);
    layout->setSpacing(15);
    layout->addWidget(styledLabel(tr("View"), "heading"));
    m_systemInfoBox = new QCheckBox(QStringLiteral("System info"));
    m_systemInfoBox->setObjectName(QStringLiteral("systemInfoBox"));
    m_systemInfoBox->setProperty("flat", true);
    layout->addWidget(m_systemInfoBox);
    layout->addStretch();
    // A toggle both shows or hides the block here and reports the choice outward. Two connections
    // are used, and they run in the order they were made.
    connect(m_systemInfoBox, &QCheckBox::toggled, this, &CuveloView::setSystemInfoView);
    connect(m_systemInfoBox, &QCheckBox::toggled, this, &CuveloView::systemInfoViewChanged);
    return page;
}

void CuveloView::setAddress(int address)
{
    setHeader(QString::number(address));
}

void CuveloView::setCenterWavelength(double value)
{
    m_slider->setValue(value);
}

// The new limits go to the unit first, and then updateSlider lets the slider take them up.
void CuveloView::setCenterWavelengthRange(double min, double max)
{
    m_unit->setRange(min, max);
    m_slider->updateSlider();
}

void CuveloView::setInterlockIndicator(Indicator::Color color, bool blink)
{
    showLamp(m_interlock, color, blink);
}

void CuveloView::setUvShutterIndicator(Indicator::Color color, bool blink)
{
    showLamp(m_uvShutter, color, blink);
}

void CuveloView::setVisShutterIndicator(Indicator::Color color, bool blink)
{
    showLamp(m_visShutter, color, blink);
}

void CuveloView::setIrShutterIndicator(Indicator::Color color, bool blink)
{
    showLamp(m_irShutter, color, blink);
}

void CuveloView::setStatusIndicator(Indicator::Color color, bool blink)
{
    showLamp(m_status, color, blink);
}

void CuveloView::setStatusText(QString text)
{
    m_statusText->setText(text);
}

void CuveloView::setSerialNumber(QString text)
{
    m_serialNumber->setText(text);
}

void CuveloView::setFirmwareVersion(QString text)
{
    m_firmwareVersion->setText(text);
}

// Both the extension and the checkbox call this. setChecked emits toggled only when the state
// actually changes, so a call from the checkbox does not loop. A call from outside that flips the
// box also sends systemInfoViewChanged back out.
void CuveloView::setSystemInfoView(bool view)
{
    m_systemInfo->setVisible(view);
    m_systemInfoBox->setChecked(view);
}
