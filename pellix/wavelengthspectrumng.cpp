/*
 * Draws a QWidget version of the spectrum with floating-point ranges and its own layout. It reuses
 * WavelengthSpectrum's static painters and grid-step rule, together with an RGB colour ramp.
 * paintEvent lays out the frame, plot and spectrum rectangles from the widget size and font. It
 * then fills those three rectangles with solid blue, green and red and draws the power and
 * wavelength axes over them. The band painter is reached only through drawWavelengths, with
 * generateRgbColor as its colour function.
 */
#include "wavelengthspectrumng.h"

#include "wavelengthspectrum.h"

#include <QtGui/QColor>
#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>

#include <cmath>

namespace {

// Raises a fraction to the power 0.8, which lifts middle values: 0.5 gives about 0.574.
double gammaFraction(double f)
{
    return std::pow(f, 0.8);
}

// Scales a 0..1 fraction to 0..255, rounding down, so 1.0 gives 255 and 0.639 gives 162.
int channel(double fraction)
{
    return static_cast<int>(std::floor(255.0 * fraction));
}

} // namespace

WavelengthSpectrumNG::WavelengthSpectrumNG(int margin, QWidget* parent)
    : QWidget(parent)
{
    m_layout.margin = margin;
    setMinimumWidth(450);
    setMinimumHeight(250);
    // The width prefers to grow while the height may grow. Both are bounded below by the minimum,
    // which sizeHint also reports.
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Minimum);
}

void WavelengthSpectrumNG::setPowerRange(double min, double max)
{
    m_minPower = min;
    m_maxPower = max;
    update();
}

double WavelengthSpectrumNG::minPower() const
{
    return m_minPower;
}

double WavelengthSpectrumNG::maxPower() const
{
    return m_maxPower;
}

void WavelengthSpectrumNG::setWavelengthRange(double min, double max)
{
    m_minWavelength = min;
    m_maxWavelength = max;
    update();
}

double WavelengthSpectrumNG::minWavelength() const
{
    return m_minWavelength;
}

double WavelengthSpectrumNG::maxWavelength() const
{
    return m_maxWavelength;
}

QSize WavelengthSpectrumNG::sizeHint() const
{
    return minimumSize();
}

// Builds colour from linear ramps over six segments, each passed through gammaFraction. At a
// shared endpoint the earlier branch wins, so 440 nm gives red 0 and blue 1. Between 380 and 440
// nm and between 645 and 750 nm, intensity scales from 0.3 at the outer end up to full. Example:
// 550 nm gives red (40 / 70)^0.8 ≈ 0.639 and green 1.
bool WavelengthSpectrumNG::visibleRampFractions(double nm, double& red, double& green, double& blue)
{
    red = green = blue = 0.0;
    if (nm >= 380 && nm <= 440) {
        const double a = 0.3 + 0.7 * (nm - 380) / 60;
        red = gammaFraction(a * (440 - nm) / 60);
        blue = gammaFraction(a);
    } else if (nm >= 440 && nm <= 490) {
        green = gammaFraction((nm - 440) / 50);
        blue = 1.0;
    } else if (nm >= 490 && nm <= 510) {
        green = 1.0;
        blue = gammaFraction((510 - nm) / 20);
    } else if (nm >= 510 && nm <= 580) {
        red = gammaFraction((nm - 510) / 70);
        green = 1.0;
    } else if (nm >= 580 && nm <= 645) {
        red = 1.0;
        green = gammaFraction((645 - nm) / 65);
    } else if (nm >= 645 && nm <= 750) {
        red = gammaFraction(0.3 + 0.7 * (750 - nm) / 105);
    } else {
        // Outside 380..750 nm, including NaN, every comparison fails and all three fractions stay
        // zero.
        return false;
    }
    return true;
}

QRgb WavelengthSpectrumNG::generateRgbColor(double nm)
{
    double red, green, blue;
    if (!visibleRampFractions(nm, red, green, blue))
        return qRgb(63, 63, 63);
    return qRgb(channel(red), channel(green), channel(blue));
}

void WavelengthSpectrumNG::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);

    painter.setFont(QFont(QStringLiteral("Calibri"), 10));
    const QFontMetrics metrics = painter.fontMetrics();
    // Unlike the base class, the frame is the whole widget with no one-pixel inset. The label
    // column is sized from maxPower printed with no decimals.
    m_layout.frame = QRect(0, 0, width(), height());
    m_layout.fontHeight = metrics.height();
    m_layout.labelHeight = m_layout.fontHeight + 7;
    m_layout.labelWidth = metrics.horizontalAdvance(QString::number(m_maxPower, 'f', 0)) + 7;
    const QRect& f = m_layout.frame;
    // m_plotRect covers everything right of the label column and above the label row. It does not
    // have the margin that the spectrum rectangle leaves.
    m_plotRect = QRect(QPoint(f.left() + m_layout.labelWidth, f.top()),
                       QPoint(f.right(), f.bottom() - m_layout.labelHeight));
    m_layout.spectrum = QRect(QPoint(f.left() + m_layout.margin + m_layout.labelWidth, f.top() + m_layout.margin),
                           QPoint(f.right() - m_layout.margin, f.bottom() - m_layout.margin - m_layout.labelHeight));

    painter.fillRect(m_layout.frame, QBrush(QColor(QStringLiteral("blue"))));
    painter.fillRect(m_plotRect, QBrush(QColor(QStringLiteral("green"))));
    painter.fillRect(m_layout.spectrum, QBrush(QColor(QStringLiteral("red"))));
    drawPowerLabels(&painter);
    drawWavelengthLabels(&painter);
}

void WavelengthSpectrumNG::drawWavelengths(QPainter* painter)
{
    WavelengthSpectrum::paintBand(painter, m_layout, m_minWavelength, m_maxWavelength, generateRgbColor);
}

void WavelengthSpectrumNG::drawWavelengthLabels(QPainter* painter)
{
    WavelengthSpectrum::paintWavelengthAxis(painter, m_layout, m_minWavelength, m_maxWavelength,
                                            calculateHorizontalGridLineDistance());
}

void WavelengthSpectrumNG::drawPowerLabels(QPainter* painter)
{
    WavelengthSpectrum::paintPowerAxis(painter, m_layout, m_minPower, m_maxPower,
                                       calculateVerticalGridLineDistance(m_layout.fontHeight));
}

double WavelengthSpectrumNG::calculateHorizontalGridLineDistance()
{
    // Uses the same grid-step rule as the base class, but keeps the result as a double instead of
    // truncating it to an int.
    return WavelengthSpectrum::gridStep(m_maxWavelength - m_minWavelength, m_layout.spectrum.right() - m_layout.spectrum.left() + 1,
                                        40, {10, 20, 50, 100, 200, 500, 1000, 2000});
}

double WavelengthSpectrumNG::calculateVerticalGridLineDistance(int pixels)
{
    return WavelengthSpectrum::gridStep(m_maxPower - m_minPower, m_layout.spectrum.bottom() - m_layout.spectrum.top() + 1, pixels,
                                        {10, 20, 30, 40, 50, 60, 70, 80, 90, 100});
}
