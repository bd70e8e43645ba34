/*
 * Plots a spectrometer line on a wavelength axis and a left power axis, and a filter band as a
 * line and an area on its own right-hand power axis. Each fluorophore's excitation and emission
 * curves go on a hidden 0 to 100 axis, beneath a strip of spectrum colours and a tool bar embedded
 * in the scene. Setters store their values in members and re-derive the series. Changes of the
 * plot area or the wavelength range run refreshOverlays, which places the strip, zoom button, tool
 * bar and name tags in that order.
 */
#include "wavelengthchart.h"

#include "fluorophoretagname.h"
#include "wavelengthspectrumng.h"
#include "zoomresetproxy.h"

#include <QtCharts/QAreaSeries>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTextStream>
#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QGraphicsLayout>
#include <QtWidgets/QGraphicsPixmapItem>
#include <QtWidgets/QGraphicsProxyWidget>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsTextItem>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>

#include <cfloat>
#include <cmath>
#include <optional>

using namespace QtCharts;

namespace {

// The view background surrounds the plot and the dark colour fills the plot; the filter colour is
// translucent with alpha 80.
const QColor kViewBackground(246, 246, 246);
const QColor kPlotBackground(33, 32, 33);
const QColor kFilterColour(226, 226, 226, 80);
const double kGammaFadeK = 0.6183221090381824; // 1 - 0.3^0.8: the ramp's red at 380 and 750 nm

// Above the plot: the strip of spectrum colours, and above it the tool bar's room, at least
// one line's and the tool bar's height with a gap above and below.
const int kColourStripHeight = 30;
// Minimum room for the tool bar; refreshToolBar raises the top margin when the tool bar is taller.
const int kToolBarLineRoom = 25;
const int kToolBarGap = 2;

// Also compared with the selected filter: only this exact text saves an image, and any other
// selection saves CSV data.
const char kImageFilter[] = "Image files (*.png *.jpg *.jpeg *.bmp)";
const char kDataFilter[] = "Data files (*.csv *.txt)";

// Each opens a div that the caller closes. kHoverBox frames tag descriptions, kWavelengthBox the
// wavelength read-out, and kValueBox the power and setpoint read-outs.
const char kHoverBox[] = "<div style='padding: 2px; color: #FFFFFF; background-color: rgba(64, 64, 64, 0.7);'>";
const char kWavelengthBox[] =
    "<div style='padding: 2px; color: #FFFFFF; background-color: rgba(64, 64, 64, 0.7); border: solid 1px; border-radius: 5px;'>";
const char kValueBox[] =
    "<div style='display: inline-block; padding: 2px; color: #FFFFFF; background-color: rgba(64, 64, 64, 0.7); border-radius: 5px;'>";

QString coreText(const char* text)
{
    // Translated in the QCoreApplication context instead of the class's own tr context.
    return QCoreApplication::translate("QCoreApplication", text);
}

QFont chartFont(int points, bool bold = false)
{
    QFont font(QStringLiteral("Calibri"), points);
    font.setBold(bold);
    return font;
}

void styleAxis(QValueAxis* axis, const QString& title, const QString& format)
{
    axis->setTitleText(title);
    axis->setLabelFormat(format);
    // Grid lines are off on every axis styled here.
    axis->setGridLineVisible(false);
    axis->setTitleFont(chartFont(12, true));
    axis->setLabelsFont(chartFont(10));
}

// A title as one RFC 4180 field: quoted, with inner quotes doubled.
QString csvField(const QString& title)
{
    // Example: the title Dye "A" becomes "Dye ""A""" in the file.
    QString quoted = title;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

WavelengthChart::Prompts makeDefaultPrompts()
{
    // The defaults open Qt's modal file and message dialogs. setPrompts can swap any of them; an
    // empty callback counts as cancelled, or is skipped in the case of showFailure.
    WavelengthChart::Prompts prompts;
    prompts.saveFileName = [](QWidget* parent, const QString& caption, const QString& folder,
                              const QString& filters, QString* selectedFilter) {
        return QFileDialog::getSaveFileName(parent, caption, folder, filters, selectedFilter);
    };
    prompts.confirmCreateFolder = [](QWidget* parent, const QString& title, const QString& text) {
        // True only for OK; Cancel or closing the box declines creating the folder.
        return QMessageBox::warning(parent, title, text, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
    };
    prompts.showFailure = [](QWidget* parent, const QString& title, const QString& text) {
        QMessageBox::critical(parent, title, text, QMessageBox::Ok);
    };
    return prompts;
}

} // namespace

// The int argument is not used.
WavelengthChart::WavelengthChart(int, QWidget* parent)
    : QChartView(parent)
    , m_prompts(makeDefaultPrompts())
{
    setProperty("type", QStringLiteral("wavelengthchart-backwidget"));
    setRenderHint(QPainter::Antialiasing, true);
    setMinimumSize(650, 330);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Minimum);
    setBackgroundBrush(QBrush(kViewBackground, Qt::SolidPattern));
    // Dragging selects a wavelength span to zoom into; the heights stay as they are.
    setRubberBand(QChartView::HorizontalRubberBand);

    QChart* c = chart();
    connect(c, &QChart::plotAreaChanged, this, &WavelengthChart::priPlotAreaChanged);
    c->setFocusPolicy(Qt::NoFocus);
    c->setContentsMargins(0, 0, 0, 0);
    c->layout()->setContentsMargins(0, 0, 0, 0);
    // The top margin starts at strip plus tool bar room, 30 + 25 = 55 pixels, and refreshToolBar
    // widens it when the tool bar needs more.
    c->setMargins(QMargins(0, kColourStripHeight + kToolBarLineRoom, 0, 0));
    c->setBackgroundVisible(true);
    c->setBackgroundRoundness(0);
    c->setBackgroundBrush(QBrush(kViewBackground, Qt::SolidPattern));
    c->setPlotAreaBackgroundBrush(QBrush(kPlotBackground, Qt::SolidPattern));
    c->setPlotAreaBackgroundVisible(true);
    c->legend()->hide();

    // A check box styled by its type property serves as the zoom-reset button; it lives in the
    // scene through its proxy and is shown only while the chart is zoomed.
    m_zoomResetButton = makeCheckBox(QStringLiteral("wavelengthchart-zoomreset-button"), QString(), tr("Reset zoom"));
    connect(m_zoomResetButton, &QCheckBox::clicked, this, &WavelengthChart::priZoomReset);
    m_zoomResetProxy = new ZoomResetProxy();
    m_zoomResetProxy->setWidget(m_zoomResetButton);
    scene()->addItem(m_zoomResetProxy);
    m_zoomResetProxy->hide();

    buildToolBar();

    // Starts empty; generateBackBrush paints and places it.
    m_colourStrip = scene()->addPixmap(QPixmap());

    // Hover read-outs, hidden until the mouse is over the plot or a name tag.
    for (QGraphicsTextItem** item : {&m_wavelengthText, &m_powerText, &m_setpointText}) {
        *item = new QGraphicsTextItem();
        (*item)->setFont(chartFont(9));
        (*item)->hide();
        scene()->addItem(*item);
    }
    m_wavelengthText->setObjectName(QStringLiteral("wavelengthText"));
    m_powerText->setObjectName(QStringLiteral("powerText"));
    m_setpointText->setObjectName(QStringLiteral("setpointText"));
    // Restarted by each move that shows a read-out, so the read-outs vanish 5 seconds after the
    // last such move.
    m_coordTimer.setSingleShot(true);
    m_coordTimer.setInterval(5000);
    connect(&m_coordTimer, &QTimer::timeout, this, &WavelengthChart::priCoordTimeout);

    buildSeries();
    // The random demonstration data stays until the setters replace the spectrometer line and the
    // filter band.
    fillDemonstrationData();
}

WavelengthChart::~WavelengthChart()
{
    // The tags belong to the scene, which the view deletes; the records only point at them.
    m_fluorophores.clear();
}

QCheckBox* WavelengthChart::makeCheckBox(const QString& type, const QString& text, const QString& toolTip)
{
    // Made without a parent; the layout or proxy it is placed into takes it over.
    auto* box = new QCheckBox(text);
    box->setProperty("type", type);
    box->setFont(chartFont(9));
    box->setContentsMargins(0, 0, 0, 0);
    box->setToolTip(toolTip);
    return box;
}

void WavelengthChart::buildToolBar()
{
    m_saveButton = makeCheckBox(QStringLiteral("wavelengthchart-savechart-button"), QString(),
                                tr("Save chart as image or CSV data"));
    // toggled fires on every click, whether checking or unchecking, and each click opens the save
    // dialog; the slot ignores the checked state.
    connect(m_saveButton, &QCheckBox::toggled, this, &WavelengthChart::priSaveChartClicked);

    const QString visibility = QStringLiteral("wavelengthchart-visibility-checkbox");
    m_spectrometerCheck = makeCheckBox(visibility, tr("Spectrometer"), tr("Show spectrometer"));
    m_spectrometerCheck->setChecked(true);
    connect(m_spectrometerCheck, &QCheckBox::toggled, this, &WavelengthChart::priShowSpectrometerClicked);

    m_totalPowerContainer = new QWidget();
    m_totalPowerContainer->setProperty("type", QStringLiteral("wavelengthchart-totalpower-container"));
    auto* totalTitle = new QLabel(tr("Total power:"), m_totalPowerContainer);
    totalTitle->setProperty("type", QStringLiteral("wavelengthchart-totalpower-title"));
    // Placeholder until setTotalPower writes a value with its unit.
    m_totalPowerValue = new QLabel(QStringLiteral("0.000 mW"), m_totalPowerContainer);
    m_totalPowerValue->setProperty("type", QStringLiteral("wavelengthchart-totalpower-value"));
    auto* totalLayout = new QHBoxLayout(m_totalPowerContainer);
    totalLayout->setContentsMargins(0, 0, 0, 0);
    totalLayout->addWidget(totalTitle);
    totalLayout->addWidget(m_totalPowerValue);

    m_excitationCheck = makeCheckBox(visibility, tr("Excitation"), tr("Show fluorophore excitation"));
    m_emissionCheck = makeCheckBox(visibility, tr("Emission"), tr("Show fluorophore emission"));
    m_dynamicCheck = makeCheckBox(visibility, tr("Dynamic"), tr("Show dynamic emission"));
    m_fluorophoreContainer = new QWidget();
    auto* fluorophoreLayout = new QHBoxLayout(m_fluorophoreContainer);
    fluorophoreLayout->setContentsMargins(0, 0, 0, 0);
    for (QCheckBox* box : {m_excitationCheck, m_emissionCheck, m_dynamicCheck}) {
        box->setChecked(true);
        fluorophoreLayout->addWidget(box);
    }
    connect(m_excitationCheck, &QCheckBox::toggled, this, &WavelengthChart::priShowExcitationClicked);
    connect(m_emissionCheck, &QCheckBox::toggled, this, &WavelengthChart::priShowEmissionClicked);
    connect(m_dynamicCheck, &QCheckBox::toggled, this, &WavelengthChart::priShowDynamicClicked);
    // Hidden until a fluorophore is added while fluorophores are visible.
    m_fluorophoreContainer->hide();

    m_toolBar = new QWidget();
    m_toolBar->setProperty("type", QStringLiteral("wavelengthchart-control-container"));
    auto* lines = new QVBoxLayout(m_toolBar);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(2);
    // The first line holds the save button, the spectrometer box, the centred, stretching total
    // power and the fluorophore boxes. The second line holds only a stretch until refreshToolBar
    // moves the fluorophore boxes down.
    m_toolBarLine = new QHBoxLayout();
    m_toolBarLine->addWidget(m_saveButton);
    m_toolBarLine->addWidget(m_spectrometerCheck);
    m_toolBarLine->addWidget(m_totalPowerContainer, 1, Qt::AlignHCenter);
    m_toolBarLine->addWidget(m_fluorophoreContainer);
    m_toolBarSecondLine = new QHBoxLayout();
    m_toolBarSecondLine->addStretch(1);
    lines->addLayout(m_toolBarLine);
    lines->addLayout(m_toolBarSecondLine);
    // Shown and hidden parts and a longer total-power text change what the line must hold.
    m_toolBar->installEventFilter(this);
    m_toolBarProxy = scene()->addWidget(m_toolBar);
    m_toolBarProxy->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

bool WavelengthChart::eventFilter(QObject* watched, QEvent* event)
{
    // Each layout request of the tool bar re-measures the wrap and the margin; the event still
    // goes on to the base filter.
    if (watched == m_toolBar && event->type() == QEvent::LayoutRequest)
        refreshToolBar();
    return QChartView::eventFilter(watched, event);
}

void WavelengthChart::buildSeries()
{
    QChart* c = chart();
    // A series must be in the chart before an axis can be attached to it, and for the same reason
    // each axis is added by addAxis first.
    m_spectrometer = new QLineSeries();
    m_spectrometer->setObjectName(QStringLiteral("spectrometer"));
    m_spectrometer->setPen(QPen(QBrush(Qt::white), 2.0, Qt::SolidLine));
    c->addSeries(m_spectrometer);

    m_wavelengthAxis = addAxis(QStringLiteral("wavelengthAxis"), 350, 800, Qt::AlignBottom);
    m_wavelengthAxis->setTickCount(20);
    styleAxis(m_wavelengthAxis, tr("Wavelength in nm"), QStringLiteral("%.0f"));
    // Zooming and setWavelengthRange both change this range, which repaints the colour strip and
    // re-places the overlays.
    connect(m_wavelengthAxis, &QValueAxis::rangeChanged, this, &WavelengthChart::priScaleChanged);
    m_spectrometer->attachAxis(m_wavelengthAxis);

    // Left axis for the spectrometer; setSpectrumPowerRange sets its title, format and range.
    m_powerAxis = addAxis(QStringLiteral("powerAxis"), 0, 2.0, Qt::AlignLeft);
    styleAxis(m_powerAxis, tr("Power output in [mW/nm]"), QStringLiteral("%.3f"));
    m_spectrometer->attachAxis(m_powerAxis);

    // The filter line is the upper edge of m_filterArea, which fills down to zero on the filter
    // power axis.
    m_filterLine = new QLineSeries();
    m_filterLine->setObjectName(QStringLiteral("filterLine"));
    m_filterLine->setPen(QPen(QBrush(kFilterColour), 1));
    c->addSeries(m_filterLine);

    m_filterPowerAxis = addAxis(QStringLiteral("filterPowerAxis"), 0, 100, Qt::AlignRight);
    styleAxis(m_filterPowerAxis, tr("Power setpoint in mW"), QStringLiteral("%.3f"));
    // Hidden until setFilterPowerRangeVisible shows it.
    m_filterPowerAxis->hide();
    m_filterLine->attachAxis(m_filterPowerAxis);

    m_filterArea = new QAreaSeries(m_filterLine);
    m_filterArea->setObjectName(QStringLiteral("filterArea"));
    m_filterArea->setColor(kFilterColour);
    m_filterArea->setPen(m_filterLine->pen());
    m_filterArea->setBrush(QBrush(kFilterColour, Qt::SolidPattern));
    c->addSeries(m_filterArea);
    m_filterArea->attachAxis(m_wavelengthAxis);
    m_filterArea->attachAxis(m_filterPowerAxis);

    // Fluorophore curves are in percent on a hidden 0 to 100 axis. Any change of its range moves
    // the name tags, whose positions are mapped through it.
    m_fluorophoreAxis = addAxis(QStringLiteral("fluorophoreAxis"), 0, 100, Qt::AlignRight);
    m_fluorophoreAxis->hide();
    connect(m_fluorophoreAxis, &QValueAxis::rangeChanged, this, &WavelengthChart::priFluorophoreRangeChanged);
}

QValueAxis* WavelengthChart::addAxis(const QString& name, double min, double max, Qt::Alignment alignment)
{
    auto* axis = new QValueAxis();
    axis->setObjectName(name);
    axis->setRange(min, max);
    chart()->addAxis(axis, alignment);
    return axis;
}

// A QMap keeps one value per wavelength and sorts by it. The 2048 random draws therefore give at
// most 370 points, x from 380 to 749 ascending and y from 25 to 49, with a later draw replacing an
// earlier one.
void WavelengthChart::fillDemonstrationData()
{
    QMap<int, int> draws;
    QRandomGenerator* random = QRandomGenerator::global();
    for (int i = 0; i < 2048; ++i)
        draws.insert(380 + random->bounded(370), 25 + random->bounded(25));
    QVector<QPointF> spectrum;
    for (auto it = draws.cbegin(); it != draws.cend(); ++it)
        spectrum.append(QPointF(it.key(), it.value()));
    m_spectrometer->replace(spectrum);

    // A flat 10, with a band of 50 from 450 to 454 nm.
    QVector<QPointF> filter;
    for (int nm = 380; nm <= 749; ++nm)
        filter.append(QPointF(nm, (nm >= 450 && nm <= 454) ? 50 : 10));
    m_filterLine->replace(filter);
}

QSize WavelengthChart::sizeHint() const
{
    // Asks for the minimum size of 650 by 330.
    return minimumSize();
}

double WavelengthChart::wavelengthToWavenumber(double nm)
{
    // Example: 500 nm gives 2000.
    return 1000000.0 / nm;
}

bool WavelengthChart::almostEqual(double a, double b, int ulp)
{
    // A relative test scaled by ulp epsilons of the sum's magnitude, with an absolute floor of
    // DBL_MIN for values near zero. Example: a = 1, b = 1 + 2e-16, ulp 1: the difference of 2e-16
    // is at most 2.2e-16 * 2, so the values count as equal.
    return std::fabs(a - b) <= DBL_EPSILON * std::fabs(a + b) * ulp || std::fabs(a - b) < DBL_MIN;
}

void WavelengthChart::setPrompts(const Prompts& prompts)
{
    m_prompts = prompts;
}

QString WavelengthChart::unitText(Converter::pwrType type) const
{
    // The unit alone, with an empty separator, for titles that supply their own spacing.
    return Converter::getPowerTypeStr(type, QString());
}

// ---------------------------------------------------------------------------- colours

QColor WavelengthChart::generateRgbColor(double w, double minW, double maxW, double alpha) const
{
    // Alpha above 1 is capped; a negative alpha yields an invalid colour through the channel
    // check.
    if (alpha > 1.0)
        alpha = 1.0;
    double red = 1.0;
    double green = 1.0;
    double blue = 1.0;
    // Below 380 nm the colour fades from white at the axis minimum to the ramp's violet. With
    // the axis starting at 380 nm or above there is nothing to fade over: the ramp applies.
    if (w >= minW && w <= 380 && minW < 380) {
        // Example with the axis from 350 nm, at 365 nm: t = 0.5, red and blue 1 - 0.618 * 0.5 =
        // 0.691, green 0.5, giving 176, 127, 176.
        const double t = (w - minW) / (380 - minW);
        red = 1 - kGammaFadeK * t;
        green = 1 - t;
        blue = 1 - kGammaFadeK * t;
    } else if (!WavelengthSpectrumNG::visibleRampFractions(w, red, green, blue)) {
        if (w >= 750 && w <= maxW) {
            // Runs from the ramp's red at 750 nm (u = 1) to white at the axis maximum (u = 0).
            // Example with a maximum of 800, at 775: u = 0.5, red 0.691, green and blue 0.5.
            const double u = (maxW - w) / (maxW - 750);
            red = 1 - kGammaFadeK * u;
            green = 1 - u;
            blue = 1 - u;
        } else {
            red = green = blue = 1.0;
        }
    }
    // Colour channels are floored, alpha is truncated.
    const double channels[4] = {std::floor(255 * red), std::floor(255 * green), std::floor(255 * blue),
                                std::trunc(255 * alpha)};
    for (double v : channels) {
        // Written as a negated test so that NaN fails too; any bad channel returns an invalid
        // QColor.
        if (!(v >= 0 && v <= 255))
            return QColor();
    }
    return QColor(int(channels[0]), int(channels[1]), int(channels[2]), int(channels[3]));
}

void WavelengthChart::generateBackBrush()
{
    const QRectF bounds = chart()->boundingRect();
    // There is nothing to paint before the chart has a size.
    if (bounds.width() <= 0 || bounds.height() <= 0)
        return;
    const QRectF plot = chart()->plotArea();
    // Two pixels wider than the plot, drawn from one pixel left of it.
    const int width = static_cast<int>(plot.width() + 2);
    if (width <= 0)
        return;
    QPixmap strip(width, kColourStripHeight);
    // The background shows in the two edge columns on each side and in the top pixel row.
    strip.fill(m_powerAxis->minorGridLineColor());
    {
        QPainter painter(&strip);
        // The axis range, truncated to whole nanometres, is spread evenly over the columns.
        // Example: 350 to 800 over 452 columns gives about 0.996 nm per column.
        const int a = static_cast<int>(m_wavelengthAxis->min());
        const int b = static_cast<int>(m_wavelengthAxis->max());
        const double step = double(b - a) / width;
        double w = a;
        for (int x = 0; x < width; ++x, w += step) {
            if (x < 2 || x > width - 3)
                continue;
            painter.setPen(generateRgbColor(w, a, b, 1.0));
            painter.drawLine(x, 1, x, 29);
        }
    }
    m_colourStrip->setPixmap(strip);
    // The strip's top edge sits one strip height above the plot; refreshZoom, refreshToolBar and
    // the name tags all place themselves from that y.
    m_colourStrip->setPos(bounds.x() + plot.x() - 1, plot.top() - kColourStripHeight);
}

// ---------------------------------------------------------------------------- ranges

void WavelengthChart::setWavelengthRange(double min, double max)
{
    // Compared before storing, so only a real change re-derives the curves below.
    const bool changed = min != m_minWavelength || max != m_maxWavelength;
    m_minWavelength = min;
    m_maxWavelength = max;
    // Keeps the filter centre inside the new range.
    if (m_filterWavelength < min)
        m_filterWavelength = min;
    if (m_filterWavelength > max)
        m_filterWavelength = max;
    m_wavelengthAxis->setRange(min, max);
    // Nice numbers need a range to widen; an empty one stays as given.
    if (min < max)
        m_wavelengthAxis->applyNiceNumbers();
    if (changed) {
        // Fluorophore colours depend on the axis range, so each record is refreshed. The loop
        // walks a copy because refreshFluorophoreData inserts into m_fluorophores.
        tFluorophoreViewMap copy = m_fluorophores;
        for (auto it = copy.begin(); it != copy.end(); ++it)
            refreshFluorophoreData(it.value());
        refreshFilter();
    }
    update();
    // Emitted on every call, whether or not the range changed.
    emit sigWavelengthRangeChanged(m_minWavelength, m_maxWavelength);
}

void WavelengthChart::setPowerAxis(QValueAxis* axis, const QString& title, Converter::pwrType type, double min,
                                   double max)
{
    // The title holds %1 for the unit, and the label format takes the type's precision; for
    // example, precision 3 gives %.3f.
    axis->setTitleText(title.arg(unitText(type)));
    axis->setLabelFormat(QStringLiteral("%.%1f").arg(Converter::getPowerTypePrecision(type)));
    axis->setRange(min, max);
}

void WavelengthChart::setSpectrumPowerRange(double min, double max, Converter::pwrType powerType)
{
    m_minPower = min;
    // A range from zero to zero would give an axis without span, so the top becomes 0.001.
    m_maxPower = (min == 0 && max == 0) ? 0.001 : max;
    m_powerType = powerType;
    setPowerAxis(m_powerAxis, QStringLiteral("Power output in [%1/nm]"), powerType, m_minPower, m_maxPower);
    emit sigSpectrumPowerRangeChanged(m_minPower, m_maxPower);
}

void WavelengthChart::setSpectrumPowerRangeVisible(bool visible)
{
    m_powerAxis->setVisible(visible);
}

void WavelengthChart::setFilterPowerRange(double min, double max, Converter::pwrType powerType)
{
    m_minFilterPower = min;
    m_maxFilterPower = max;
    m_filterPowerType = powerType;
    setPowerAxis(m_filterPowerAxis, QStringLiteral("Power setpoint in %1"), powerType, min, max);
    // The band is clamped to the filter power range, so it is rebuilt.
    refreshFilter();
    update();
    emit sigFilterPowerRangeChanged(min, max);
}

void WavelengthChart::setFilterPowerRangeVisible(bool visible)
{
    m_filterPowerAxis->setVisible(visible);
}

void WavelengthChart::setTotalPower(double totalPower, Converter::pwrType powerType)
{
    m_totalPowerType = powerType;
    // Precision and unit follow the type, with a space before the unit.
    m_totalPowerValue->setText(QString::number(totalPower, 'f', Converter::getPowerTypePrecision(powerType))
                               + Converter::getPowerTypeStr(powerType, QStringLiteral(" ")));
}

void WavelengthChart::setTotalPowerVisible(bool visible)
{
    m_totalPowerContainer->setVisible(visible);
}

void WavelengthChart::setSpectrometerData(QVector<QPointF> serie)
{
    m_spectrometer->replace(serie);
}

void WavelengthChart::setSpectrometerVisibility(bool visible)
{
    m_spectrometerVisible = visible;
    m_spectrometer->setVisible(visible);
    // Blocked so that setting the box does not run priShowSpectrometerClicked and emit a second
    // time.
    const QSignalBlocker blocker(m_spectrometerCheck);
    m_spectrometerCheck->setChecked(visible);
    emit sigSpectrometerVisibilityChanged(visible);
}

void WavelengthChart::setChartSaveFilterType(QString filter)
{
    m_chartSaveFilterType = filter;
}

void WavelengthChart::setChartSaveFoldername(QString folder)
{
    m_chartSaveFoldername = folder;
}

void WavelengthChart::appendRandomData()
{
    const int count = m_spectrometer->count();
    if (count < 2)
        return;
    QRandomGenerator* random = QRandomGenerator::global();
    // bounded(count - 1) picks 0 to count - 2, so the last point never changes; the new y is 0 to
    // 99.
    const int index = random->bounded(count - 1);
    m_spectrometer->replace(index, QPointF(m_spectrometer->at(index).x(), random->bounded(100)));
}

// ---------------------------------------------------------------------------- filter band

void WavelengthChart::refreshFilter()
{
    // The band edges are clamped into the wavelength range, and the power into the filter power
    // range.
    const double left = qMax(m_filterWavelength - m_filterBandwidth / 2, m_minWavelength);
    const double right = qMin(m_filterWavelength + m_filterBandwidth / 2, m_maxWavelength);
    double power = m_filterPower;
    if (power < m_minFilterPower)
        power = m_minFilterPower;
    if (power > m_maxFilterPower)
        power = m_maxFilterPower;
    // Six points: a spike from the axis minimum to the maximum 0.1 nm inside each edge, with the
    // flat power level between. Example: 450 nm, bandwidth 10, power 50, range 0 to 100 gives
    // (445, 0), (445.1, 100), (445.2, 50), (454.8, 50), (454.9, 100), (455, 0).
    m_filterLine->replace(QVector<QPointF>{
        {left, m_minFilterPower}, {left + 0.1, m_maxFilterPower}, {left + 0.2, power},
        {right - 0.2, power}, {right - 0.1, m_maxFilterPower}, {right, m_minFilterPower}});
}

void WavelengthChart::setWavelengthBandwidthPower(double wavelength, double bandwidth, double power)
{
    m_filterWavelength = wavelength;
    if (m_filterWavelength < m_minWavelength)
        m_filterWavelength = m_minWavelength;
    if (m_filterWavelength > m_maxWavelength)
        m_filterWavelength = m_maxWavelength;
    m_filterBandwidth = bandwidth;
    m_filterPower = power;
    refreshFilter();

    // A copy is walked here as elsewhere; the copied records point at the same series and tags, so
    // the changes reach the chart.
    tFluorophoreViewMap copy = m_fluorophores;
    for (auto it = copy.begin(); it != copy.end(); ++it) {
        tFluorophoreViewData& record = it.value();
        // Dynamic emission scales the emission curve by the excitation inside the band. While
        // emission is hidden the curve is left as it is and only the tag moves.
        if (m_dynamicEmission) {
            const double scale = getExcitationScale(wavelength, bandwidth, record.fluorophore.ExcitationPoints);
            if (m_showEmission)
                rescaleEmission(record, scale);
            refreshFluorophoreNameTag(record, scale);
        } else {
            refreshFluorophoreNameTag(record, 1.0);
        }
    }
}

double WavelengthChart::getExcitationScale(double wavelength, double bandwidth, const QVector<QPointF>& points)
{
    // No excitation data, or no point at or beyond the band's low edge, gives 0.
    if (points.isEmpty())
        return 0.0;
    const double lo = wavelength - bandwidth / 2;
    const double hi = wavelength + bandwidth / 2;
    // With points ascending in x, this takes every point from the first one at or beyond lo up to
    // and including the first one beyond hi.
    QVector<int> collected;
    for (int i = 0; i < points.size(); ++i) {
        if (points.at(i).x() >= lo)
            collected.append(i);
        if (points.at(i).x() > hi)
            break;
    }
    if (collected.isEmpty())
        return 0.0;
    // Zero bandwidth: the line through the first and last collected points is evaluated at the
    // wavelength, and the percent value becomes a fraction.
    if (lo == hi) {
        const QPointF p1 = points.at(collected.constFirst());
        const QPointF p2 = points.at(collected.constLast());
        if (p1.x() != p2.x())
            return ((p2.y() - p1.y()) / (p2.x() - p1.x()) * (wavelength - p1.x()) + p1.y()) * 0.01;
        return p1.y() * 0.01;
    }
    // Otherwise the largest collected value is returned as a fraction. Example: a band of 480 to
    // 500 with collected values 30, 75 and 40 gives 0.75.
    double largest = points.at(collected.constFirst()).y();
    for (int i : collected)
        largest = qMax(largest, points.at(i).y());
    return largest * 0.01;
}

// ---------------------------------------------------------------------------- fluorophores

QPointF WavelengthChart::peakOf(const QVector<QPointF>& points)
{
    // Because the search starts at (0, 0), a curve with no positive value yields (0, 0); among
    // equal peaks the first one wins.
    QPointF peak(0, 0);
    for (const QPointF& p : points) {
        if (p.y() > peak.y())
            peak = p;
    }
    return peak;
}

double WavelengthChart::currentScale(const tFluorophoreViewData& record) const
{
    // Without dynamic emission, the curves are shown unscaled.
    if (!m_dynamicEmission)
        return 1.0;
    return getExcitationScale(m_filterWavelength, m_filterBandwidth, record.fluorophore.ExcitationPoints);
}

void WavelengthChart::rescaleEmission(tFluorophoreViewData& record, double scale)
{
    if (!record.emissionLine)
        return;
    // Always scaled from the stored original points, so repeated calls do not compound.
    QVector<QPointF> points = record.fluorophore.EmissionPoints;
    for (QPointF& p : points)
        p.setY(p.y() * scale);
    record.emissionLine->replace(points);
}

void WavelengthChart::applyFluorophoreVisibility(tFluorophoreViewData& record)
{
    if (record.excitationArea)
        record.excitationArea->setVisible(m_fluorophoresVisible && m_showExcitation);
    if (record.emissionArea)
        record.emissionArea->setVisible(m_fluorophoresVisible && m_showEmission);
    // The tag shows while either curve is shown.
    record.tagName->setVisible(m_fluorophoresVisible && (m_showEmission || m_showExcitation));
}

void WavelengthChart::refreshVisibilities(bool rescale)
{
    tFluorophoreViewMap copy = m_fluorophores;
    for (auto it = copy.begin(); it != copy.end(); ++it) {
        applyFluorophoreVisibility(it.value());
        const double scale = currentScale(it.value());
        // rescale is requested when emission or dynamic emission was switched; the excitation box
        // needs only visibility and tag positions.
        if (rescale)
            rescaleEmission(it.value(), scale);
        refreshFluorophoreNameTag(it.value(), scale);
    }
}

void WavelengthChart::addFluorophore(const tFluorophoreData& data)
{
    // A known id is updated instead of being added twice.
    if (m_fluorophores.contains(data.FluorophoreId)) {
        updFluorophore(data);
        return;
    }
    tFluorophoreViewData record;
    record.fluorophore = data;
    // The line series are owned by the view; the area series are added to the chart, which takes
    // them over.
    record.excitationLine = new QLineSeries(this);
    record.excitationArea = new QAreaSeries(record.excitationLine);
    record.emissionLine = new QLineSeries(this);
    record.emissionArea = new QAreaSeries(record.emissionLine);
    for (QAreaSeries* area : {record.excitationArea.data(), record.emissionArea.data()}) {
        chart()->addSeries(area);
        area->attachAxis(m_wavelengthAxis);
        area->attachAxis(m_fluorophoreAxis);
    }
    // After addItem the tag belongs to the scene; delFluorophore removes and deletes it.
    record.tagName = new FluorophoreTagName(data.FluorophoreName, data.FluorophoreDesc);
    scene()->addItem(record.tagName);
    // Inserted before the refresh, which inserts the record again together with its peaks.
    m_fluorophores.insert(data.FluorophoreId, record);
    refreshFluorophoreData(record);
}

void WavelengthChart::refreshFluorophoreData(tFluorophoreViewData& record)
{
    const tFluorophoreData& data = record.fluorophore;
    const QPointF emissionPeak = peakOf(data.EmissionPoints);
    // One colour per fluorophore, that of its emission peak on the present axis range, with a fill
    // of alpha 50; an invalid colour gives an invalid fill.
    const QColor colour = generateRgbColor(emissionPeak.x(), m_wavelengthAxis->min(), m_wavelengthAxis->max(), 1.0);
    const QColor fill = colour.isValid() ? QColor(colour.red(), colour.green(), colour.blue(), 50) : QColor();

    record.excitationPeak = peakOf(data.ExcitationPoints);
    if (record.excitationLine)
        record.excitationLine->replace(data.ExcitationPoints);
    if (record.excitationArea) {
        record.excitationArea->setName(QStringLiteral("%1-Excitation").arg(data.FluorophoreName));
        record.excitationArea->setColor(colour);
        // Excitation is drawn dashed without fill, emission solid with the translucent fill.
        record.excitationArea->setPen(QPen(QBrush(colour), 2, Qt::DashLine));
        record.excitationArea->setBrush(Qt::NoBrush);
    }

    record.emissionPeak = emissionPeak;
    if (record.emissionLine)
        record.emissionLine->replace(data.EmissionPoints);
    if (record.emissionArea) {
        record.emissionArea->setName(QStringLiteral("%1-Emission").arg(data.FluorophoreName));
        record.emissionArea->setColor(colour);
        record.emissionArea->setPen(QPen(QBrush(colour), 1, Qt::SolidLine));
        record.emissionArea->setBrush(QBrush(fill, Qt::SolidPattern));
    }
    record.tagName->setNameDesc(data.FluorophoreName, data.FluorophoreDesc);
    applyFluorophoreVisibility(record);

    // Writes the record, with its peaks, back into the map; callers that pass a copy rely on this.
    m_fluorophores.insert(data.FluorophoreId, record);

    const double scale = currentScale(record);
    // With dynamic emission on, replaces the emission points just set with scaled ones.
    rescaleEmission(record, scale);
    refreshFluorophoreNameTag(record, scale);
    // Shows the fluorophore check boxes once there is a fluorophore, if fluorophores are visible.
    m_fluorophoreContainer->setVisible(m_fluorophoresVisible);
}

void WavelengthChart::updFluorophore(const tFluorophoreData& data)
{
    auto it = m_fluorophores.find(data.FluorophoreId);
    // Unknown ids are ignored, not added.
    if (it == m_fluorophores.end())
        return;
    tFluorophoreViewData record = it.value();
    record.fluorophore = data;
    refreshFluorophoreData(record);
}

void WavelengthChart::updFluorophore(const tFluorophoreDetails& details)
{
    auto it = m_fluorophores.find(details.FluorophoreId);
    if (it == m_fluorophores.end())
        return;
    tFluorophoreViewData record = it.value();
    // Only the name and description change; the curves stay.
    record.fluorophore.FluorophoreName = details.FluorophoreName;
    record.fluorophore.FluorophoreDesc = details.FluorophoreDesc;
    refreshFluorophoreData(record);
}

void WavelengthChart::delFluorophore(uint fluorophoreId)
{
    if (!m_fluorophores.contains(fluorophoreId))
        return;
    // Removed from the map first. The areas leave the chart before deletion, and each deletion is
    // deferred to the event loop.
    const tFluorophoreViewData record = m_fluorophores.take(fluorophoreId);
    for (QAreaSeries* area : {record.excitationArea.data(), record.emissionArea.data()}) {
        if (!area)
            continue;
        chart()->removeSeries(area);
        area->deleteLater();
    }
    for (QLineSeries* line : {record.excitationLine.data(), record.emissionLine.data()}) {
        if (line)
            line->deleteLater();
    }
    // The tag leaves the scene before it is deleted.
    scene()->removeItem(record.tagName);
    delete record.tagName;
    // After the last fluorophore is removed, the colour strip is repainted and the check boxes are
    // hidden.
    if (m_fluorophores.isEmpty()) {
        generateBackBrush();
        m_fluorophoreContainer->hide();
    }
}

void WavelengthChart::delFluorophore(const tFluorophoreDetails& details)
{
    delFluorophore(details.FluorophoreId);
}

void WavelengthChart::delFluorophores()
{
    // The ids are taken first because delFluorophore removes entries from the map.
    const QList<quint32> ids = m_fluorophores.keys();
    for (quint32 id : ids)
        delFluorophore(id);
}

void WavelengthChart::removeAllFluorophores()
{
    delFluorophores();
    m_fluorophores.clear();
}

void WavelengthChart::setFluorophores(const tFluorophoreDataList& list)
{
    // Listed records are added or updated, and a repeated id updates the same record. Every other
    // record is then removed, so an empty list clears them all.
    QSet<quint32> listed;
    for (const tFluorophoreData& data : list) {
        addFluorophore(data);
        listed.insert(data.FluorophoreId);
    }
    const QList<quint32> ids = m_fluorophores.keys();
    for (quint32 id : ids) {
        if (!listed.contains(id))
            delFluorophore(id);
    }
}

void WavelengthChart::getFluorophores(QList<tFluorophoreData>& out)
{
    out.clear();
    // In ascending id order.
    for (auto it = m_fluorophores.cbegin(); it != m_fluorophores.cend(); ++it)
        out.append(it.value().fluorophore);
}

void WavelengthChart::updateSeries()
{
    // Re-emits pointsReplaced so the chart redraws each emission line from its present points.
    for (auto it = m_fluorophores.cbegin(); it != m_fluorophores.cend(); ++it) {
        if (it.value().emissionLine)
            emit it.value().emissionLine->pointsReplaced();
    }
}

void WavelengthChart::setFluorophoreVisibilityState(bool excitationVisible, bool emissionVisible, bool dynamicEmssion)
{
    m_showExcitation = excitationVisible;
    m_showEmission = emissionVisible;
    m_dynamicEmission = dynamicEmssion;
    // The state is applied first; the boxes then follow with their signals blocked, so their click
    // handlers do not run.
    refreshVisibilities(true);
    const QSignalBlocker b1(m_excitationCheck);
    const QSignalBlocker b2(m_emissionCheck);
    const QSignalBlocker b3(m_dynamicCheck);
    m_excitationCheck->setChecked(excitationVisible);
    m_emissionCheck->setChecked(emissionVisible);
    m_dynamicCheck->setChecked(dynamicEmssion);
}

void WavelengthChart::setFluorophoresVisible(bool visible)
{
    m_fluorophoresVisible = visible;
    m_fluorophoreContainer->setVisible(visible);
    // Re-applies the present state, so every record's visibility follows the new flag.
    setFluorophoreVisibilityState(m_showExcitation, m_showEmission, m_dynamicEmission);
}

void WavelengthChart::priShowSpectrometerClicked(bool checked)
{
    m_spectrometerVisible = checked;
    m_spectrometer->setVisible(checked);
    // This comes from the box itself, so unlike setSpectrometerVisibility it needs no box update.
    emit sigSpectrometerVisibilityChanged(checked);
}

void WavelengthChart::priShowExcitationClicked(bool checked)
{
    m_showExcitation = checked;
    // Excitation changes only visibility and tag positions; nothing is rescaled.
    refreshVisibilities(false);
    emit sigFluorophoreVisibilityStateChanged(m_showExcitation, m_showEmission, m_dynamicEmission);
}

void WavelengthChart::priShowEmissionClicked(bool checked)
{
    m_showEmission = checked;
    refreshVisibilities(true);
    emit sigFluorophoreVisibilityStateChanged(m_showExcitation, m_showEmission, m_dynamicEmission);
}

void WavelengthChart::priShowDynamicClicked(bool checked)
{
    m_dynamicEmission = checked;
    // Reuses the emission handler to rescale and to signal the new state once.
    priShowEmissionClicked(m_showEmission);
}

void WavelengthChart::priFluorophoreRangeChanged(double, double)
{
    // Tag positions are mapped through the fluorophore axis, so a new range moves them.
    tFluorophoreViewMap copy = m_fluorophores;
    for (auto it = copy.begin(); it != copy.end(); ++it) {
        if (m_dynamicEmission) {
            const double scale = currentScale(it.value());
            if (m_showEmission)
                rescaleEmission(it.value(), scale);
            refreshFluorophoreNameTag(it.value(), scale);
        } else {
            refreshFluorophoreNameTag(it.value(), 1.0);
        }
    }
}

// ---------------------------------------------------------------------------- overlays

void WavelengthChart::priPlotAreaChanged(QRectF)
{
    refreshOverlays();
}

void WavelengthChart::priScaleChanged()
{
    // Any wavelength range change, including a zoom, re-places the overlays.
    refreshOverlays();
}

void WavelengthChart::refreshOverlays()
{
    // The strip goes first, because the zoom button, the tool bar and the tags all read its y.
    generateBackBrush();
    refreshZoom();
    refreshToolBar();
    // Tags are re-placed here only while emission is shown.
    if (!m_showEmission)
        return;
    tFluorophoreViewMap copy = m_fluorophores;
    for (auto it = copy.begin(); it != copy.end(); ++it)
        refreshFluorophoreNameTag(it.value(), currentScale(it.value()));
}

void WavelengthChart::refreshZoom()
{
    const double s = m_colourStrip->pos().y();
    const QRectF b = m_zoomResetProxy->boundingRect();
    const QRectF plot = chart()->plotArea();
    // Centred vertically in the room above the strip, with its right edge at half the plot's left
    // offset.
    m_zoomResetProxy->setPos(plot.x() / 2 - b.width(), s / 2 - b.height() / 2);
    // Visible only while the chart is zoomed.
    m_zoomResetProxy->setVisible(chart()->isZoomed());
}

void WavelengthChart::refreshToolBar()
{
    const QRectF plot = chart()->plotArea();
    const int width = static_cast<int>(plot.width());
    // The check boxes need their whole width: cut, they would read "Excitatio".
    const bool onFirstLine = m_toolBarLine->indexOf(m_fluorophoreContainer) >= 0;
    // The first line's width as laid out now, plus the check boxes when they sit on the second
    // line and are shown.
    int oneLine = m_toolBarLine->sizeHint().width();
    if (!onFirstLine && !m_fluorophoreContainer->isHidden())
        oneLine += m_toolBarLine->spacing() + m_fluorophoreContainer->sizeHint().width();
    const bool wrap = oneLine > width;
    // Moved only when the placement disagrees with the need: wrapping while on the first line, or
    // fitting while on the second.
    if (wrap == onFirstLine) {
        (onFirstLine ? m_toolBarLine : m_toolBarSecondLine)->removeWidget(m_fluorophoreContainer);
        (wrap ? m_toolBarSecondLine : m_toolBarLine)->addWidget(m_fluorophoreContainer);
    }
    const int height = m_toolBar->layout()->sizeHint().height();
    // As wide as the plot and as high as its lines need.
    m_toolBar->setFixedSize(width, height);
    // A new room moves the plot: the overlays are placed again when it has moved.
    const int top = kColourStripHeight + qMax(kToolBarLineRoom, height + 2 * kToolBarGap);
    // Example: a 22-pixel tool bar needs max(25, 26) = 26, so the top is 56. Setting the margin
    // only on a change stops it from looping back through plotAreaChanged.
    if (chart()->margins().top() != top)
        chart()->setMargins(QMargins(0, top, 0, 0));
    const double s = m_colourStrip->pos().y();
    // Centred on half the strip's y, in the room above the strip.
    m_toolBarProxy->setPos(plot.x(), s / 2 - height / 2.0);
}

void WavelengthChart::refreshFluorophoreNameTag(tFluorophoreViewData& record, double scale)
{
    FluorophoreTagName* tag = record.tagName;
    const QRectF plot = chart()->plotArea();
    const double s = m_colourStrip->pos().y();
    // Tags without a placed peak have their top 2 pixels above the strip's top, or 6 pixels lower
    // while zoomed.
    const double topOfPlot = s - 2 + (chart()->isZoomed() ? 6 : 0);
    const QRectF size = tag->boundingRect();
    // Keeps the tag's left edge inside the plot's horizontal span.
    auto clampX = [&](double x) {
        if (x < plot.x())
            x = plot.x();
        if (x > plot.x() + plot.width())
            x = plot.x() + plot.width();
        return x;
    };
    if (m_showEmission && record.emissionArea) {
        const QPointF peak(record.emissionPeak.x(), record.emissionPeak.y() * scale);
        const QPointF q = chart()->mapToPosition(peak, record.emissionArea);
        // Sits above the scaled emission peak; at a scale of 0.01 or less the tag goes to the top
        // row instead.
        const double y = scale > 0.01 ? q.y() - size.height() : topOfPlot;
        tag->setPos(clampX(q.x() - size.width() / 2), y);
    } else if (m_showExcitation && record.excitationArea) {
        const QPointF q = chart()->mapToPosition(record.excitationPeak, record.excitationArea);
        tag->setPos(clampX(q.x() - size.width() / 2), topOfPlot);
    }
}

// ---------------------------------------------------------------------------- interaction

void WavelengthChart::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF pos = event->pos();
    QString first;
    QString rest;
    // Over a name tag that has a description, the description is shown instead of plot values.
    if (m_fluorophoresVisible) {
        const QPointF scenePoint = chart()->mapToScene(pos);
        for (auto it = m_fluorophores.cbegin(); it != m_fluorophores.cend(); ++it) {
            const FluorophoreTagName* tag = it.value().tagName;
            const QRectF area(tag->pos(), tag->boundingRect().size());
            const QString desc = it.value().fluorophore.FluorophoreDesc;
            if (!area.contains(scenePoint) || desc.isEmpty())
                continue;
            QString text = desc;
            QTextStream lines(&text, QIODevice::ReadOnly);
            bool firstLine = true;
            while (!lines.atEnd()) {
                // Escaped after splitting: the description is text, never markup.
                const QString line = QStringLiteral("&nbsp;") + lines.readLine(50).toHtmlEscaped() + QStringLiteral("&nbsp;");
                if (firstLine) {
                    first = line;
                    firstLine = false;
                } else {
                    if (!rest.isEmpty())
                        rest += QStringLiteral("<br>");
                    rest += line;
                }
            }
        }
    }

    const bool insidePlot = chart()->plotArea().contains(pos);
    // Outside the plot and off any tag, every read-out hides and the timer stops.
    if (!insidePlot && first.isEmpty()) {
        m_wavelengthText->hide();
        m_powerText->hide();
        m_setpointText->hide();
        m_coordTimer.stop();
    } else if (!first.isEmpty()) {
        m_wavelengthText->setHtml(QLatin1String(kHoverBox) + QStringLiteral("%1</div>").arg(first));
        m_powerText->setHtml(QLatin1String(kHoverBox) + QStringLiteral("%1</div>").arg(rest));
        placeReadOut(pos, false);
        m_wavelengthText->setZValue(100);
        m_powerText->setZValue(100);
        m_wavelengthText->show();
        m_powerText->setVisible(!rest.isEmpty());
        m_setpointText->hide();
        m_coordTimer.start();
    } else {
        // Each value is mapped through its own series' axes: the spectrometer's for wavelength and
        // power, the filter line's for the setpoint.
        const QPointF value = chart()->mapToValue(pos, m_spectrometer);
        const double setpoint = chart()->mapToValue(pos, m_filterLine).y();
        const bool inRange = value.x() >= m_wavelengthAxis->min() && value.x() <= m_wavelengthAxis->max()
            && value.y() >= m_powerAxis->min() && value.y() <= m_powerAxis->max();
        // Outside the axis ranges the read-outs stay as they were until the timer hides them.
        if (inRange) {
            m_wavelengthText->setHtml(QLatin1String(kWavelengthBox)
                                      + QStringLiteral("&nbsp;%1nm&nbsp;</div>").arg(value.x(), 0, 'f', 1));
            m_powerText->setHtml(QLatin1String(kValueBox)
                                 + QStringLiteral("&nbsp;Power output [%1%2/nm]&nbsp;</div>")
                                       .arg(value.y(), 0, 'f', 3)
                                       .arg(unitText(m_powerType)));
            m_setpointText->setHtml(QLatin1String(kValueBox)
                                    + QStringLiteral("&nbsp;Power setpoint %1%2&nbsp;</div>")
                                          .arg(setpoint, 0, 'f', 3)
                                          .arg(unitText(m_filterPowerType)));
            placeReadOut(pos, true);
            for (QGraphicsTextItem* item : {m_wavelengthText, m_powerText, m_setpointText}) {
                item->setZValue(100);
                item->show();
            }
            m_coordTimer.start();
        }
    }
    QChartView::mouseMoveEvent(event);
}

void WavelengthChart::placeReadOut(const QPointF& pos, bool withSetpoint)
{
    const QPointF corner = chart()->plotArea().topRight();
    // The room between the cursor and the plot's right edge, in screen pixels.
    const double room = mapToGlobal(corner.toPoint()).x() - mapToGlobal(pos.toPoint()).x();
    auto advance = [](const QGraphicsTextItem* item) {
        return QFontMetrics(item->font()).horizontalAdvance(item->toPlainText());
    };
    const int w0 = advance(m_wavelengthText);
    const int w1 = advance(m_powerText);
    const int w2 = advance(m_setpointText);
    const int h0 = QFontMetrics(m_wavelengthText->font()).height();
    const int h1 = QFontMetrics(m_powerText->font()).height();
    // If any box would cross the edge, all of them go left of the cursor. Example: with 80 pixels
    // of room and a 75-pixel power box, 80 < 85, so they go left.
    const bool left = room < w0 + 2 || room < w1 + 10 || (withSetpoint && room < w2 + 10);
    if (left) {
        // The wavelength box goes above the cursor, the power box at its height and the setpoint
        // box one line lower, with offsets of 2 and 10 pixels.
        m_wavelengthText->setPos(pos.x() - (w0 + 2), pos.y() - (h0 + 4));
        m_powerText->setPos(pos.x() - (w1 + 10), pos.y() - 4);
        m_setpointText->setPos(pos.x() - (w2 + 10), pos.y() + h1 - 4);
    } else {
        m_wavelengthText->setPos(pos.x() + 2, pos.y() - (h0 + 4));
        m_powerText->setPos(pos.x() + 10, pos.y() - 4);
        m_setpointText->setPos(pos.x() + 10, pos.y() + h1 - 4);
    }
}

void WavelengthChart::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        // A right-button release resets the zoom and is not passed on, so the base view's own
        // right-button handling never runs.
        chart()->zoomReset();
        return;
    }
    QChartView::mouseReleaseEvent(event);
}

void WavelengthChart::focusOutEvent(QFocusEvent* event)
{
    // Only the wavelength and power read-outs are hidden here.
    m_wavelengthText->hide();
    m_powerText->hide();
    QChartView::focusOutEvent(event);
}

void WavelengthChart::priCoordTimeout()
{
    m_wavelengthText->hide();
    m_powerText->hide();
    m_setpointText->hide();
}

void WavelengthChart::priZoomReset()
{
    chart()->zoomReset();
}

// ---------------------------------------------------------------------------- export

void WavelengthChart::priSaveChartClicked(bool)
{
    // Grabbed before any dialog opens, so the picture shows the chart as it was at the click.
    const QRectF bounds = chart()->boundingRect();
    const QRect area(QPoint(qRound(bounds.x()), qRound(bounds.y())),
                     QPoint(qRound(bounds.right()) - 1, qRound(bounds.bottom()) - 1));
    const QPixmap picture = grab(area);

    const QString imageFilter = QString::fromLatin1(kImageFilter);
    const QString filters = imageFilter + QStringLiteral(";;") + QString::fromLatin1(kDataFilter);
    QString selected = m_chartSaveFilterType;
    const QString fileName = m_prompts.saveFileName
        ? m_prompts.saveFileName(this, coreText("Save chart as image file or as data file"), m_chartSaveFoldername,
                                 filters, &selected)
        : QString();
    // The chosen filter is kept even when the dialog is cancelled.
    m_chartSaveFilterType = selected;
    // Cancelling, or having no save callback, ends the save here.
    if (fileName.isEmpty())
        return;

    const QFileInfo info(fileName);
    // The folder is remembered and signalled before it is checked or created.
    m_chartSaveFoldername = info.absolutePath();
    emit sigChartSaveFilterTypeChanged(m_chartSaveFilterType);
    emit sigChartSaveFoldernameChanged(m_chartSaveFoldername);

    const QString folder = info.absolutePath();
    if (!QDir(folder).exists()) {
        const QString question = coreText("The directory \"%1\" does not exist.\nShould we create it?").arg(folder);
        // Without a confirmation callback, or when the user declines, nothing is saved.
        if (!m_prompts.confirmCreateFolder || !m_prompts.confirmCreateFolder(this, coreText("Warning"), question))
            return;
        QDir().mkpath(folder);
    }

    // Failures are reported only through showFailure, and only if it is set.
    auto fail = [this](const char* text) {
        if (m_prompts.showFailure)
            m_prompts.showFailure(this, coreText("Warning"), coreText(text));
    };

    if (m_chartSaveFilterType.compare(imageFilter, Qt::CaseInsensitive) == 0) {
        const QString suffix = info.suffix().toLower();
        // The format comes from the suffix: jpg and jpeg give JPG, bmp gives BMP, and anything
        // else PNG; quality is 100.
        const char* format = "PNG";
        if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
            format = "JPG";
        else if (suffix == QLatin1String("bmp"))
            format = "BMP";
        if (!picture.save(fileName, format, 100))
            fail("Saving chart as image, failed!");
        return;
    }

    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        fail("Saving chart as data, failed!");
        return;
    }
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    // A separator hint line comes first, then the table.
    stream << "sep=," << '\n' << generateCSVContent(QLatin1Char(','));
    stream.flush();
    // Counts as written only when both the stream and the file report no error after the flush.
    const bool written = stream.status() == QTextStream::Ok && file.error() == QFileDevice::NoError;
    file.close();
    // The wait cursor is restored before any failure message appears.
    QGuiApplication::restoreOverrideCursor();
    if (!written)
        fail("Saving chart as data, failed!");
}

QString WavelengthChart::generateCSVContent(QChar separator)
{
    // Holds a column's title and the state of the interpolation walk.
    struct Column
    {
        QString title;
        bool gapOpen = false;
        std::optional<QPointF> lastPoint;
        std::optional<QPointF> nextPoint;
    };
    QMap<int, Column> columns;
    QMap<double, QMap<int, double>> rows; // a missing entry is an empty cell

    columns[0].title = QStringLiteral("Wavelength (nm)");
    // One row per whole nanometre, from the truncated minimum for as long as the value stays below
    // the maximum + 1. Example: 380 to 750 gives 371 rows, 380 to 750.
    for (double w = std::trunc(m_minWavelength); w < m_maxWavelength + 1; w += 1)
        rows[w][0] = w;
    const bool anyRow = !rows.isEmpty();
    const double first = anyRow ? rows.firstKey() : 0.0;
    const double last = anyRow ? rows.lastKey() : 0.0;

    // Each series point between the first and last row becomes a row keyed by its own x, so
    // fractional wavelengths add rows, and a later point at the same x overwrites. With no rows,
    // only the title is kept.
    auto addColumn = [&](const QString& title, const QVector<QPointF>& points) {
        const int index = columns.size();
        columns[index].title = title;
        if (!anyRow)
            return;
        for (const QPointF& p : points) {
            if (p.x() < first || p.x() > last)
                continue;
            QMap<int, double>& row = rows[p.x()];
            row[0] = p.x();
            row[index] = p.y();
        }
    };
    // Column order: wavelength, filter, spectrometer, then Ex and Em for each fluorophore by
    // ascending id.
    addColumn(QStringLiteral("Filter (%1)").arg(unitText(m_filterPowerType)), m_filterLine->pointsVector());
    addColumn(QStringLiteral("Spectrometer (%1)").arg(unitText(m_powerType)), m_spectrometer->pointsVector());
    for (auto it = m_fluorophores.cbegin(); it != m_fluorophores.cend(); ++it) {
        const tFluorophoreViewData& record = it.value();
        const QString name = record.fluorophore.FluorophoreName;
        addColumn(name + QStringLiteral(" Ex (%)"),
                  record.excitationLine ? record.excitationLine->pointsVector() : QVector<QPointF>());
        addColumn(name + QStringLiteral(" Em (%)"),
                  record.emissionLine ? record.emissionLine->pointsVector() : QVector<QPointF>());
    }

    // Holes between two known points of a column are filled by linear interpolation; holes
    // before the first and after the last point stay empty.
    const QList<double> wavelengths = rows.keys();
    for (auto col = columns.begin(); col != columns.end(); ++col) {
        const int c = col.key();
        if (c == 0)
            continue;
        Column& column = col.value();
        int lastIndex = -1;
        // Walks the rows in ascending wavelength; a missing cell after a known one opens a gap,
        // which the next known cell closes.
        for (int i = 0; i < wavelengths.size(); ++i) {
            QMap<int, double>& row = rows[wavelengths.at(i)];
            auto cell = row.constFind(c);
            if (cell == row.constEnd()) {
                if (column.lastPoint)
                    column.gapOpen = true;
                continue;
            }
            const QPointF b(wavelengths.at(i), cell.value());
            if (column.gapOpen) {
                const QPointF a = *column.lastPoint;
                // Fills from the row after the last known one through the current row. Example: 10
                // at 450 and 40 at 453 give 20 at 451 and 30 at 452.
                for (int j = lastIndex + 1; j <= i; ++j) {
                    const double x = wavelengths.at(j);
                    rows[x][c] = (x - a.x()) / (b.x() - a.x()) * (b.y() - a.y()) + a.y();
                }
                column.gapOpen = false;
            }
            column.lastPoint = b;
            lastIndex = i;
        }
    }

    QString text;
    QStringList titles;
    for (const Column& column : qAsConst(columns))
        titles.append(csvField(column.title));
    text += titles.join(separator) + QLatin1Char('\n');
    const QList<int> indexes = columns.keys();
    for (auto row = rows.cbegin(); row != rows.cend(); ++row) {
        QString line;
        for (int i = 0; i < indexes.size(); ++i) {
            if (i > 0)
                line += separator;
            // Every cell is written with two decimals. A cell that is still missing, before a
            // column's first point or after its last, is written as 0.00.
            line += QString::number(row.value().value(indexes.at(i), 0.0), 'f', 2);
        }
        text += line + QLatin1Char('\n');
    }
    return text;
}
