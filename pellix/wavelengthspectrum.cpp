/*
 * Paints the base spectrum widget: a styled background, a band whose colour follows wavelength
 * across the plot, a power axis labelled on the left and a wavelength axis labelled below.
 * paintEvent first recomputes m_layout for the current font. The draw methods then pass that
 * layout and the integer ranges to static painters that take everything as arguments, which lets
 * WavelengthSpectrumNG reuse them with its own layout and colour function. The range setters only
 * store their values and repaint; the painters draw less when a range is empty.
 */
#include "wavelengthspectrum.h"

#include <QtGui/QColor>
#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>

#include <cmath>

namespace {

// Used for both axis lines and for the wavelength ticks.
const QColor kAxisGrey(0xFF666666u);

// Next label value: one step on, but never past the maximum once below it, so the last label
// stands exactly at the maximum.
double nextLabelValue(double value, double step, double max)
{
    const double next = value + step;
    return (value < max && next > max) ? max : next;
}

} // namespace

WavelengthSpectrum::WavelengthSpectrum(int margin, QWidget* parent)
    : QLabel(parent)
{
    // Only the margin is set here. The rest of m_layout stays zero or null until the first paint.
    m_layout.margin = margin;
    setMinimumWidth(250);
    setMinimumHeight(250);
}

void WavelengthSpectrum::setPowerRange(int min, int max)
{
    m_minPower = min;
    m_maxPower = max;
    update();
}

int WavelengthSpectrum::minPower() const
{
    return m_minPower;
}

int WavelengthSpectrum::maxPower() const
{
    return m_maxPower;
}

void WavelengthSpectrum::setWavelengthRange(int min, int max)
{
    m_minWavelength = min;
    m_maxWavelength = max;
    update();
}

int WavelengthSpectrum::minWavelength() const
{
    return m_minWavelength;
}

int WavelengthSpectrum::maxWavelength() const
{
    return m_maxWavelength;
}

QRgb WavelengthSpectrum::generateRgbColor(int nm)
{
    // Builds an HSL colour piece by piece, with each band a linear hue ramp truncated toward zero.
    // Examples: 550 nm gives (565 - 550) * 105 / 45 + 70 = 105, and 600 nm gives 25 + 25 * 25 / 35
    // = 42.857, truncated to 42.
    int hue = 0;
    int saturation = 200;
    int lightness = 128;
    if (nm <= 300) {
        hue = 280;
        lightness = 0;
    } else if (nm < 380) {
        hue = 280;
        lightness = static_cast<int>((nm - 300) * 128.0 / 80.0);
    } else if (nm < 435) {
        hue = static_cast<int>((435 - nm) * 15.0 / 55.0 + 265);
    } else if (nm < 500) {
        hue = static_cast<int>((500 - nm) * 75.0 / 65.0 + 190);
    } else if (nm < 520) {
        hue = static_cast<int>((520 - nm) * 15.0 / 20.0 + 175);
    } else if (nm < 565) {
        hue = static_cast<int>((565 - nm) * 105.0 / 45.0 + 70);
    } else if (nm < 590) {
        hue = static_cast<int>((590 - nm) * 20.0 / 25.0 + 50);
    } else if (nm <= 624) {
        hue = static_cast<int>(25 + (625 - nm) * 25.0 / 35.0);
    } else if (nm < 675) {
        hue = static_cast<int>((675 - nm) * 25.0 / 50.0);
    } else if (nm < 725) {
        // From 675 to 724 nm the hue stays 0 and the lightness falls one step per nanometre, from
        // 126 down to 77.
        lightness = 801 - nm;
    } else {
        // q counts pairs of nanometres past 725. For example, 925 nm gives q = 100, saturation 100
        // and lightness 76. From q = 201 (1127 nm) the saturation is 0, and the lightness reaches
        // 0 at q = 276.
        const int q = (nm - 725) / 2;
        if (q <= 200) {
            saturation = 200 - q;
            lightness = 76;
        } else {
            saturation = 0;
            lightness = qMax(0, 276 - q);
        }
    }
    QColor color;
    color.setHsl(hue, saturation, lightness, 255);
    return color.rgba();
}

void WavelengthSpectrum::layoutRects(const QFontMetrics& metrics)
{
    // The frame is inset one pixel from each widget edge.
    m_layout.frame = QRect(QPoint(1, 1), QPoint(width() - 2, height() - 2));
    m_layout.fontHeight = metrics.height();
    m_layout.labelHeight = m_layout.fontHeight + 7;
    const int digits = QString::number(m_maxPower).size();
    // The label column is as wide as a run of zeros with as many digits as maxPower, plus 7
    // pixels. For example, maxPower 100 sizes it for 000.
    m_layout.labelWidth = metrics.horizontalAdvance(QString(digits, QLatin1Char('0'))) + 7;
    // The spectrum is the frame minus the margin on every side, the label column on the left and
    // the label row at the bottom. paintBand later fills the margin ring around it as well.
    m_layout.spectrum = QRect(QPoint(m_layout.frame.left() + m_layout.margin + m_layout.labelWidth,
                                  m_layout.frame.top() + m_layout.margin),
                           QPoint(m_layout.frame.right() - m_layout.margin,
                                  m_layout.frame.bottom() - m_layout.margin - m_layout.labelHeight));
}

void WavelengthSpectrum::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);

    painter.setFont(QFont(QStringLiteral("Calibri"), 10));
    // The layout must be recomputed before drawing, because every painter and the subclass's
    // spectrumRect read m_layout. The axes are drawn after the band so their lines lie on top.
    layoutRects(painter.fontMetrics());
    drawWavelengths(&painter);
    drawPowerLabels(&painter);
    drawWavelengthLabels(&painter);
}

void WavelengthSpectrum::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
}

namespace {

QRgb integerBandColour(double nm)
{
    // Truncates toward zero, so 624.9 nm is coloured as 624.
    return WavelengthSpectrum::generateRgbColor(static_cast<int>(std::trunc(nm)));
}

bool validSpectrum(const QRect& s)
{
    return s.left() <= s.right() && s.top() <= s.bottom();
}

} // namespace

void WavelengthSpectrum::drawWavelengths(QPainter* painter)
{
    paintBand(painter, m_layout, m_minWavelength, m_maxWavelength, integerBandColour);
}

void WavelengthSpectrum::drawWavelengthLabels(QPainter* painter)
{
    paintWavelengthAxis(painter, m_layout, m_minWavelength, m_maxWavelength, calculateHorizontalGridLineDistance());
}

void WavelengthSpectrum::drawPowerLabels(QPainter* painter)
{
    paintPowerAxis(painter, m_layout, m_minPower, m_maxPower, calculateVerticalGridLineDistance(m_layout.fontHeight));
}

int WavelengthSpectrum::calculateHorizontalGridLineDistance()
{
    return static_cast<int>(gridStep(m_maxWavelength - m_minWavelength, m_layout.spectrum.right() - m_layout.spectrum.left() + 1,
                                     40, {10, 20, 50, 100, 200, 500, 1000, 2000}));
}

int WavelengthSpectrum::calculateVerticalGridLineDistance(int pixels)
{
    return static_cast<int>(gridStep(m_maxPower - m_minPower, m_layout.spectrum.bottom() - m_layout.spectrum.top() + 1, pixels,
                                     {10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
}

// Converts unitPixels into data units, truncates the result and returns the first listed step at
// least that large. Example: a span of 650 over 651 pixels with 40 gives trunc(39.94) = 39, so the
// step is 50. A span of 100 over 200 pixels at font height 16 gives 8, so the step is 10.
double WavelengthSpectrum::gridStep(double span, int pixels, int unitPixels, std::initializer_list<double> steps)
{
    // A non-positive pixel count returns the first step. A value larger than every listed step is
    // returned as it is.
    if (pixels <= 0)
        return *steps.begin();
    const double v = std::trunc(span / pixels * unitPixels);
    for (double step : steps) {
        if (step >= v)
            return step;
    }
    return v;
}

void WavelengthSpectrum::paintBand(QPainter* painter, const Layout& l, double min, double max, QRgb (*colour)(double))
{
    const QRect& s = l.spectrum;
    // The final test avoids dividing by zero columns when the spectrum is one pixel wide.
    if (!validSpectrum(s) || !(min < max) || s.right() == s.left())
        return;
    painter->save();
    // columns is the width minus one, so the left and right spectrum edges get exactly min and
    // max. The loop runs margin pixels further on each side, where the fraction leaves 0..1.
    // Example: 300..950 over 650 columns with margin 10 colours the first line at 290 nm.
    const int columns = s.right() - s.left();
    for (int x = s.left() - l.margin; x <= s.right() + l.margin; ++x) {
        // Computed per column (not summed) so the ends show exactly the range limits.
        painter->setPen(QColor(colour(min + (max - min) * (x - s.left()) / columns)));
        painter->drawLine(x, s.bottom() + l.margin, x, s.top() - l.margin);
    }
    painter->restore();
}

void WavelengthSpectrum::paintWavelengthAxis(QPainter* painter, const Layout& l, double min, double max, double step)
{
    const QRect& f = l.frame;
    const QRect& s = l.spectrum;
    if (!validSpectrum(s))
        return;
    const int lh = l.labelHeight;
    painter->setPen(QPen(kAxisGrey, 1, Qt::SolidLine));
    // The axis line is drawn even when the range or step is unusable. Only the ticks and labels
    // depend on them.
    painter->drawLine(f.left() + l.labelWidth, f.bottom() - lh, f.right() + 1 - l.margin, f.bottom() - lh);
    if (!(min < max) || !(step > 0))
        return;

    const QFontMetrics metrics = painter->fontMetrics();
    // With nextLabelValue the last label lands on max: 300..950 in steps of 100 gives 300 to 900
    // and then 950. Ticks are scaled by the full width, so max falls one pixel right of the
    // spectrum.
    for (double nm = min; nm <= max; nm = nextLabelValue(nm, step, max)) {
        const int x = static_cast<int>(std::trunc(s.left() + (nm - min) * (s.right() - s.left() + 1) / (max - min)));
        painter->drawLine(x, f.bottom() + 1 - lh, x, f.bottom() + 6 - lh);
        const QString text = QString::number(nm, 'f', 0);
        const int w = metrics.horizontalAdvance(text);
        const int top = f.bottom() + 8 - lh;
        // A label that would run past the frame's right edge is right-aligned against that edge
        // instead of being centred on its tick.
        if (x + w > f.right())
            painter->drawText(QRect(f.right() - 2 * (w / 2), top, w, l.fontHeight), Qt::AlignRight | Qt::AlignVCenter, text);
        else
            painter->drawText(QRect(x - w / 2, top, w, l.fontHeight), Qt::AlignHCenter | Qt::AlignVCenter, text);
    }
}

void WavelengthSpectrum::paintPowerAxis(QPainter* painter, const Layout& l, double min, double max, double step)
{
    const QRect& f = l.frame;
    const QRect& s = l.spectrum;
    if (!validSpectrum(s))
        return;
    painter->setPen(QPen(kAxisGrey, 1, Qt::SolidLine));
    painter->drawLine(s.left() - l.margin, s.top(), s.left() - l.margin, s.bottom() + l.margin);
    if (!(min < max) || !(step > 0))
        return;

    for (double p = min; p <= max; p = nextLabelValue(p, step, max)) {
        // Power grows upward from one pixel below the spectrum bottom. Each label is centred
        // vertically on its tick, and the text box stops 7 pixels short of the column edge,
        // leaving room for the 5-pixel tick.
        const int y = static_cast<int>(std::trunc((s.bottom() + 1) - (p - min) * (s.bottom() - s.top() + 1) / (max - min)));
        painter->drawText(QRect(f.left(), y - l.fontHeight / 2, l.labelWidth - 7, l.fontHeight),
                          Qt::AlignRight | Qt::AlignHCenter | Qt::AlignVCenter, QString::number(p, 'f', 0));
        painter->drawLine(f.left() + l.labelWidth - 5, y, f.left() + l.labelWidth, y);
    }
}
