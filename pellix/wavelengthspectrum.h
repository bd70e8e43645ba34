#pragma once

#include "pellix_global.h"

#include <QtCore/QRect>
#include <QtGui/QRgb>
#include <QtWidgets/QLabel>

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
    QRect spectrumRect() const { return m_spectrumRect; }

    void drawWavelengths(QPainter* painter);
    void drawWavelengthLabels(QPainter* painter);
    void drawPowerLabels(QPainter* painter);
    int calculateHorizontalGridLineDistance();
    int calculateVerticalGridLineDistance(int pixels);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    // Recomputes the frame and spectrum rectangles for the painter's font.
    void layoutRects(const QFontMetrics& metrics);
    bool spectrumValid() const;

    int m_margin;
    QRect m_frameRect;
    QRect m_spectrumRect;
    int m_fontHeight = 0;
    int m_wavelengthLabelHeight = 0;
    int m_powerLabelWidth = 0;
    int m_minPower = 0;
    int m_maxPower = 100;
    int m_minWavelength = 300;
    int m_maxWavelength = 950;
};
