/*
 * Sets up a chart with a bottom wavelength axis and two independent value axes, left and right,
 * each carrying one line series. The series and axes are created once here, and the two setters
 * only replace the points. The axis ranges are set here and never adjusted to the data, so points
 * outside them are drawn off the plot area.
 */
#include "qualityview.h"

#include <QFont>
#include <QGraphicsLayout>
#include <QPen>
#include <QtCharts/QChart>
#include <QtCharts/QLegend>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

using namespace QtCharts;

namespace {

// Both correction axes share the fixed range 0 to 2 with three decimals. Only the left axis draws
// grid lines, so the plot does not get two overlapping grids.
QValueAxis* correctionAxis(const QString& title, Qt::GlobalColor color, const QFont& titleFont,
                           const QFont& labelFont, bool grid)
{
    auto* axis = new QValueAxis;
    axis->setTitleText(title);
    axis->setTitleBrush(QBrush(color));
    axis->setRange(0.0, 2.0);
    axis->setTitleFont(titleFont);
    axis->setLabelsFont(labelFont);
    axis->setLabelFormat(QStringLiteral("%.3f"));
    axis->setGridLineVisible(grid);
    return axis;
}

QLineSeries* curve(Qt::GlobalColor color)
{
    auto* series = new QLineSeries;
    // A 2-pixel solid pen in the curve's colour, which matches the title colour of its axis.
    series->setPen(QPen(QBrush(color), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    return series;
}

} // namespace

QualityView::QualityView(QWidget* parent)
    : QChartView(new QChart, parent)
{
    m_chart = chart();
    QFont titleFont(QStringLiteral("Calibri"), 12);
    // Weight 75 is Qt's bold weight.
    titleFont.setWeight(75);
    const QFont labelFont(QStringLiteral("Calibri"), 10);

    setMinimumHeight(330);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Minimum);
    setBackgroundBrush(QBrush(QColor(246, 246, 246)));

    m_chart->setContentsMargins(0, 0, 0, 0);
    // Both the chart and its layout margins are zeroed, so the plot area reaches the edges of the
    // view.
    m_chart->layout()->setContentsMargins(0, 0, 0, 0);
    m_chart->setBackgroundVisible(true);
    m_chart->setBackgroundRoundness(0);
    m_chart->setBackgroundBrush(QBrush(QColor(246, 246, 246)));
    m_chart->setPlotAreaBackgroundBrush(QBrush(QColor(198, 198, 198)));
    m_chart->setPlotAreaBackgroundVisible(true);
    m_chart->legend()->hide();

    m_wavelengthAxis = new QValueAxis;
    // The range uses the member defaults of 400 and 1000 nm, which are set before the constructor
    // body runs.
    m_wavelengthAxis->setRange(m_minWavelength, m_maxWavelength);
    m_wavelengthAxis->setTitleText(QStringLiteral("Wavelength in nm"));
    m_wavelengthAxis->setTitleFont(titleFont);
    m_wavelengthAxis->setLabelsFont(labelFont);
    m_wavelengthAxis->setLabelFormat(QStringLiteral("%.0f"));
    m_wavelengthAxis->setTickCount(20);
    m_wavelengthAxis->setGridLineVisible(true);
    // applyNiceNumbers() may adjust the range and tick count set just above so that the labels
    // fall on round values.
    m_wavelengthAxis->applyNiceNumbers();
    m_chart->addAxis(m_wavelengthAxis, Qt::AlignBottom);

    m_spectralAxis = correctionAxis(QStringLiteral("Spectral power correction"), Qt::red, titleFont, labelFont, true);
    m_chart->addAxis(m_spectralAxis, Qt::AlignLeft);
    m_spectrometerAxis =
        correctionAxis(QStringLiteral("Spectrometer power correction"), Qt::blue, titleFont, labelFont, false);
    m_chart->addAxis(m_spectrometerAxis, Qt::AlignRight);

    m_spectralSeries = curve(Qt::red);
    // A series must be in the chart before it can be attached to the chart's axes. Each series
    // attaches to its own correction axis and to the shared wavelength axis.
    m_chart->addSeries(m_spectralSeries);
    m_spectralSeries->attachAxis(m_spectralAxis);
    m_spectralSeries->attachAxis(m_wavelengthAxis);

    m_spectrometerSeries = curve(Qt::blue);
    m_chart->addSeries(m_spectrometerSeries);
    m_spectrometerSeries->attachAxis(m_spectrometerAxis);
    m_spectrometerSeries->attachAxis(m_wavelengthAxis);
}

void QualityView::setSpectralData(QVector<QPointF> serie)
{
    // replace() swaps the whole point list in one step instead of appending point by point; an
    // empty vector clears the curve.
    m_spectralSeries->replace(serie);
}

void QualityView::setSpectrometerData(QVector<QPointF> serie)
{
    m_spectrometerSeries->replace(serie);
}
