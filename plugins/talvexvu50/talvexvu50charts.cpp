// The VU-50 panel's two live charts (pulse tuning and harmonics): building them and the one
// 1000 ms tick that samples the last known values into both and rescales their axes.
#include "talvexvu50view.h"


#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QValueAxis>

#include <cmath>

using namespace QtCharts;

namespace {

// The label format that shows every tick of the range with as few decimals as it needs (the
// range ends are whole numbers, so the ticks need none, one (x.5) or two (x.25)), never more
// than one beyond the step's first digit. QtCharts by itself always writes at least one
// ("-100.0"), and a label wider than the room the chart leaves its axis is cut to "-1...".
QString labelFormatFor(double min, double max, int tickCount)
{
    const double step = tickCount > 1 ? (max - min) / (tickCount - 1) : 0.0;
    // At most one decimal more than the step's first digit needs: a step of 152.75 shows whole
    // numbers, one of 2.5 one decimal.
    const int most = step > 0.0 ? qBound(0, 1 - int(std::floor(std::log10(step))), 3) : 0;
    for (int decimals = 0; decimals < most; ++decimals) {
        const double scale = std::pow(10.0, decimals);
        bool exact = true;
        for (int i = 0; i < tickCount && exact; ++i) {
            const double tick = (min + i * step) * scale;
            exact = std::abs(tick - std::round(tick)) <= 1e-6 * std::max(1.0, std::abs(tick));
        }
        if (exact)
            return QStringLiteral("%.%1f").arg(decimals);
    }
    return QStringLiteral("%.%1f").arg(most);
}

// The chart's texts at five sixths of the theme's size: QtCharts gives its value axes at most
// 40 % of what the legend column and the margins leave of the chart's width, shared between
// them; with the theme's size the three value axes' titles and labels ("-100", "12.5") need
// more than that below about 960 px and their labels get cut.
QFont smaller(QFont font)
{
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * 5 / 6);
    else if (font.pixelSize() > 0)
        font.setPixelSize(qMax(1, font.pixelSize() * 5 / 6));
    return font;
}

void setAxisRange(QValueAxis* axis, double min, double max)
{
    axis->setLabelFormat(labelFormatFor(min, max, axis->tickCount()));
    axis->setRange(min, max);
}

QValueAxis* addAxis(QChart* chart, const QString& title, double min, double max, Qt::Alignment placement)
{
    auto* axis = new QValueAxis();
    axis->setTitleText(title);
    setAxisRange(axis, min, max);
    chart->addAxis(axis, placement);
    axis->setLabelsFont(smaller(axis->labelsFont()));
    axis->setTitleFont(smaller(axis->titleFont()));
    return axis;
}

QLineSeries* addLine(QChart* chart, ChartSeriesRecord& record, const QString& name, const char* colour,
                     QValueAxis* timeAxis, QValueAxis* valueAxis)
{
    auto* series = new QLineSeries();
    series->setName(name);
    series->setColor(QColor(QString::fromLatin1(colour)));
    series->setVisible(record.visible);
    record.series = series;
    chart->addSeries(series);
    series->attachAxis(timeAxis);
    series->attachAxis(valueAxis);
    return series;
}

QChartView* chartViewOf(QChart* chart)
{
    // The legend as a column beside the plot: each series keeps its whole name (a row above
    // the plot cut them to "Peak output pow..."); a name cut all the same shows in a tool tip.
    chart->legend()->setAlignment(Qt::AlignRight);
    chart->legend()->setShowToolTips(true);
    // Narrower legend and margins leave the value axes room for whole tick labels.
    chart->legend()->setFont(smaller(chart->legend()->font()));
    chart->setMargins(QMargins(8, 8, 8, 8));
    auto* view = new QChartView(chart);
    // Room for the legend column, two value axes on the left and one on the right with their
    // titles and labels, and the plot. Every text stays whole down to 700 px (the axes write
    // their ticks with only the decimals they need), which a chart may take as its minimum
    // instead, as the pulse-tuning chart does. The page scrolls when it needs more room than
    // the view has.
    view->setMinimumSize(900, 420);
    return view;
}

// Applies a range; one without real data leaves the axis at its default.
void applyRange(QValueAxis* axis, const ChartAxisRange& range, double defaultLower, double defaultUpper)
{
    const ChartAxisRange applied = range.orDefault(defaultLower, defaultUpper);
    setAxisRange(axis, applied.lower, applied.upper);
}

} // namespace

QChartView* TalvexVU50View::createPulseTuningChart()
{
    auto* chart = new QChart();
    QValueAxis* time = addAxis(chart, QStringLiteral("Seconds"), -300, 0, Qt::AlignBottom);
    m_peakPowerAxis = addAxis(chart, QStringLiteral("Peak power indicator"), 0, 10, Qt::AlignLeft);
    m_outputPowerAxis = addAxis(chart, QStringLiteral("Output power"), 0, 10, Qt::AlignLeft);
    m_dispersionAxis = addAxis(chart, QStringLiteral("Dispersion"), -100, 100, Qt::AlignRight);
    addLine(chart, m_peakMonitorRecord, QStringLiteral("Peak output power monitor"), "#900A25", time, m_peakPowerAxis);
    addLine(chart, m_peakMeritRecord, QStringLiteral("Peak output power merit"), "#A4B8A7", time, m_peakPowerAxis);
    m_outputPowerSeries =
        addLine(chart, m_outputPowerRecord, QStringLiteral("Output power"), "#FCBB76", time, m_outputPowerAxis);
    addLine(chart, m_beta2Record, QStringLiteral("Dispersion β2"), "#00B2C1", time, m_dispersionAxis);
    addLine(chart, m_beta3Record, QStringLiteral("Dispersion β3"), "#37767C", time, m_dispersionAxis);
    addLine(chart, m_beta4Record, QStringLiteral("Dispersion β4"), "#C9242B", time, m_dispersionAxis);
    addLine(chart, m_beta5Record, QStringLiteral("Dispersion β5"), "#000001", time, m_dispersionAxis);
    m_beta5Record.setVisible(false);
    QChartView* view = chartViewOf(chart);
    view->setObjectName(QStringLiteral("pulseTuningChart"));
    view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Narrow enough for the Pulse tuning tab of a 1366 px screen (its buttons then go below the
    // chart); the legend column keeps every whole name down to this width.
    view->setMinimumWidth(700);
    return view;
}

QChartView* TalvexVU50View::createHarmonicsChart()
{
    auto* chart = new QChart();
    QValueAxis* time = addAxis(chart, QStringLiteral("Seconds"), -300, 0, Qt::AlignBottom);
    m_harmonicsPeakPowerAxis = addAxis(chart, QStringLiteral("Peak power indicator"), 0, 10, Qt::AlignLeft);
    m_harmonicsOutputPowerAxis = addAxis(chart, QStringLiteral("Output power (W)"), 0, 10, Qt::AlignLeft);
    m_ovenTemperatureAxis = addAxis(chart, QStringLiteral("Temperature (°C)"), -100, 100, Qt::AlignRight);
    addLine(chart, m_harmonicsPeakPowerRecord, QStringLiteral("Peak output power"), "#900A25", time,
            m_harmonicsPeakPowerAxis);
    addLine(chart, m_harmonicsOutputPowerRecord, QStringLiteral("Output power"), "#FCBB76", time,
            m_harmonicsOutputPowerAxis);
    addLine(chart, m_oven1TemperatureRecord, QStringLiteral("Oven 1 temperature"), "#00B2C1", time,
            m_ovenTemperatureAxis);
    addLine(chart, m_oven2TemperatureRecord, QStringLiteral("Oven 2 temperature"), "#37767C", time,
            m_ovenTemperatureAxis);
    QChartView* view = chartViewOf(chart);
    view->setObjectName(QStringLiteral("harmonicsChart"));
    return view;
}

void TalvexVU50View::sampleCharts()
{
    m_peakMonitorRecord.append(m_peakOutputPowerSample);
    if (!m_peakOutputPowerMeritAvailable) {
        applyRange(m_peakPowerAxis, ChartAxisRules::power(m_peakMonitorRecord), 0, 10);
    } else {
        m_peakMeritRecord.append(m_peakOutputPowerMeritSample);
        applyRange(m_peakPowerAxis, ChartAxisRules::peakPowerWithMerit(m_peakMonitorRecord, m_peakMeritRecord), 0, 10);
    }

    m_outputPowerRecord.append(m_outputPowerSample);
    applyRange(m_outputPowerAxis, ChartAxisRules::power(m_outputPowerRecord), 0, 10);

    const bool d5 = m_tpsrD5Controls.isAvailable();
    m_beta2Record.append(m_tpsrCurrentSamples[0]);
    m_beta3Record.append(m_tpsrCurrentSamples[1]);
    m_beta4Record.append(m_tpsrCurrentSamples[2]);
    QList<const ChartSeriesRecord*> others{&m_beta3Record, &m_beta2Record};
    if (d5) {
        m_beta5Record.append(m_tpsrCurrentSamples[3]);
        others << &m_beta5Record;
    }
    applyRange(m_dispersionAxis, ChartAxisRules::dispersion(m_beta4Record, others), -100, 100);

    m_harmonicsPeakPowerRecord.append(m_peakOutputPowerSample);
    applyRange(m_harmonicsPeakPowerAxis, ChartAxisRules::power(m_harmonicsPeakPowerRecord), 0, 10);
    m_harmonicsOutputPowerRecord.append(m_outputPowerSample);
    applyRange(m_harmonicsOutputPowerAxis, ChartAxisRules::power(m_harmonicsOutputPowerRecord), 0, 10);
    m_oven1TemperatureRecord.append(m_oven1TemperatureSample);
    const bool twoOvens = m_ovenCount > 1;
    if (twoOvens)
        m_oven2TemperatureRecord.append(m_oven2TemperatureSample);
    applyRange(m_ovenTemperatureAxis,
               ChartAxisRules::ovens(m_oven1TemperatureRecord, twoOvens ? &m_oven2TemperatureRecord : nullptr), -100,
               100);
}

void TalvexVU50View::setTPSR_D2_CurrentValue(double value) { m_tpsrCurrentSamples[0] = value; }
void TalvexVU50View::setTPSR_D3_CurrentValue(double value) { m_tpsrCurrentSamples[1] = value; }
void TalvexVU50View::setTPSR_D4_CurrentValue(double value) { m_tpsrCurrentSamples[2] = value; }
void TalvexVU50View::setTPSR_D5_CurrentValue(double value) { m_tpsrCurrentSamples[3] = value; }

void TalvexVU50View::resetPulseTuningChartClicked()
{
    for (ChartSeriesRecord* record : {&m_peakMonitorRecord, &m_peakMeritRecord, &m_outputPowerRecord, &m_beta2Record,
                                      &m_beta3Record, &m_beta4Record, &m_beta5Record})
        record->reset();
}

void TalvexVU50View::resetHarmonicsChartClicked()
{
    for (ChartSeriesRecord* record : {&m_oven1TemperatureRecord, &m_oven2TemperatureRecord,
                                      &m_harmonicsPeakPowerRecord, &m_harmonicsOutputPowerRecord})
        record->reset();
}
