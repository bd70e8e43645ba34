#pragma once

#include "pellix_global.h"

#include <QtCore/QRect>
#include <QtGui/QRgb>
#include <QtWidgets/QLabel>

#include <initializer_list>

class QPainter;

// A painted rainbow band over a wavelength axis (nm) with a power axis on its left. The band
// reaches margin pixels beyond the spectrum rectangle on every side. Base of WavelengthSelector.
class PELLIX_EXPORT WavelengthSpectrum : public QLabel
{
    Q_OBJECT

public:
    WavelengthSpectrum(int margin, QWidget* parent = nullptr);

    // The range interface; the order of these virtual operations is part of the library's
    // interface (plug-ins call them through a WavelengthSelector's virtual table).
    virtual void setPowerRange(int min, int max);
    virtual int minPower() const;
    virtual int maxPower() const;
    virtual void setWavelengthRange(int min, int max);
    virtual int minWavelength() const;
    virtual int maxWavelength() const;

    // The band colour of a wavelength: a hue ramp from violet (380 nm) to red (674 nm) that
    // darkens to black toward 300 nm and, past 725 nm, loses saturation and darkens to black.
    static QRgb generateRgbColor(int nm);

    // The plot area of the last paint; a null rectangle before the first paint.
    QRect spectrumRect() const { return m_layout.spectrum; }

    void drawWavelengths(QPainter* painter);
    void drawWavelengthLabels(QPainter* painter);
    void drawPowerLabels(QPainter* painter);
    int calculateHorizontalGridLineDistance();
    int calculateVerticalGridLineDistance(int pixels);

    // The painting steps over one layout, shared with WavelengthSpectrumNG. Each draws nothing
    // for an inverted spectrum rectangle and no band or labels for an empty range.
    struct Layout
    {
        QRect frame;
        QRect spectrum;
        int margin = 0;
        int fontHeight = 0;
        int labelHeight = 0;   // wavelength label row
        int labelWidth = 0;    // power label column
    };
    static void paintBand(QPainter* painter, const Layout& layout, double min, double max,
                          QRgb (*colour)(double nm));
    static void paintWavelengthAxis(QPainter* painter, const Layout& layout, double min, double max, double step);
    static void paintPowerAxis(QPainter* painter, const Layout& layout, double min, double max, double step);
    // The first of steps not below the span of unitPixels pixels, or that span when larger.
    static double gridStep(double span, int pixels, int unitPixels, std::initializer_list<double> steps);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    // Recomputes the frame and spectrum rectangles for the painter's font.
    void layoutRects(const QFontMetrics& metrics);

    // Frame and spectrum rectangles, margin and label sizes of the last paint.
    Layout m_layout;
    int m_minPower = 0;
    int m_maxPower = 100;
    int m_minWavelength = 300;
    int m_maxWavelength = 950;
};
