#pragma once

#include <QPointF>
#include <QVector>
#include <QtCharts/QChartView>

namespace QtCharts {
class QChart;
class QLineSeries;
class QValueAxis;
} // namespace QtCharts

// Chart of the two correction curves a self-calibration leaves in the filter module: the
// spectral power correction (red, left axis) and the spectrometer power correction (blue, right
// axis) over 400 to 1000 nm. The axes are fixed; they do not follow the data.
class QualityView : public QtCharts::QChartView
{
    Q_OBJECT

public:
    explicit QualityView(QWidget* parent = nullptr);

    QtCharts::QLineSeries* spectralSeries() const { return m_spectralSeries; }
    QtCharts::QLineSeries* spectrometerSeries() const { return m_spectrometerSeries; }
    QtCharts::QValueAxis* wavelengthAxis() const { return m_wavelengthAxis; }
    QtCharts::QValueAxis* spectralAxis() const { return m_spectralAxis; }
    QtCharts::QValueAxis* spectrometerAxis() const { return m_spectrometerAxis; }

public slots:
    void setSpectralData(QVector<QPointF> serie);
    void setSpectrometerData(QVector<QPointF> serie);

private:
    QtCharts::QChart* m_chart = nullptr;
    double m_minWavelength = 400.0;
    double m_maxWavelength = 1000.0;
    QtCharts::QLineSeries* m_spectralSeries = nullptr;
    QtCharts::QLineSeries* m_spectrometerSeries = nullptr;
    QtCharts::QValueAxis* m_wavelengthAxis = nullptr;
    QtCharts::QValueAxis* m_spectralAxis = nullptr;
    QtCharts::QValueAxis* m_spectrometerAxis = nullptr;
};
