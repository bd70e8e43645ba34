#pragma once

#include "pellix_global.h"
#include "wavelengthspectrum.h"

#include <QtCore/QRect>
#include <QtGui/QRgb>
#include <QtWidgets/QWidget>

class QPainter;

// The real-valued variant of WavelengthSpectrum: the same layout and axes over double ranges,
// with the label areas and plot area painted as coloured blocks instead of a band.
class PELLIX_EXPORT WavelengthSpectrumNG : public QWidget
{
    Q_OBJECT

public:
    WavelengthSpectrumNG(int margin, QWidget* parent = nullptr);

    virtual void setPowerRange(double min, double max);
    virtual double minPower() const;
    virtual double maxPower() const;
    virtual void setWavelengthRange(double min, double max);
    virtual double minWavelength() const;
    virtual double maxWavelength() const;

    QSize sizeHint() const override;
    QRect spectrumRect() { return m_layout.spectrum; }

    // Opaque RGB of the visible ramp (380 to 750 nm, exponent 0.8); grey 63 outside it.
    static QRgb generateRgbColor(double nm);
    // The ramp's channel fractions (0..1, exponent applied) for 380 <= nm <= 750, the first
    // matching band winning at shared bounds; false outside that range.
    static bool visibleRampFractions(double nm, double& red, double& green, double& blue);

    void drawWavelengths(QPainter* painter);
    void drawWavelengthLabels(QPainter* painter);
    void drawPowerLabels(QPainter* painter);
    double calculateHorizontalGridLineDistance();
    double calculateVerticalGridLineDistance(int pixels);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Frame and spectrum rectangles, margin and label sizes of the last paint.
    WavelengthSpectrum::Layout m_layout;
    QRect m_plotRect;
    double m_minPower = 0.0;
    double m_maxPower = 100.0;
    double m_minWavelength = 300.0;
    double m_maxWavelength = 950.0;
};
