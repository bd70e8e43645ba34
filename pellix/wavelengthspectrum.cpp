#include "wavelengthspectrum.h"

#include <QtGui/QColor>
#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>

#include <cmath>

namespace {

const QColor kAxisGrey(0xFF666666u);

// Next label value: one step on, but never past the maximum once below it, so the last label
// stands exactly at the maximum.
int nextLabelValue(int value, int step, int max)
{
    const int next = value + step;
    return (value < max && next > max) ? max : next;
}

} // namespace

WavelengthSpectrum::WavelengthSpectrum(int margin, QWidget* parent)
    : QLabel(parent)
    , m_margin(margin)
{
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
        lightness = 801 - nm;
    } else {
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

bool WavelengthSpectrum::spectrumValid() const
{
    return m_spectrumRect.left() <= m_spectrumRect.right()
        && m_spectrumRect.top() <= m_spectrumRect.bottom();
}

void WavelengthSpectrum::layoutRects(const QFontMetrics& metrics)
{
    m_frameRect = QRect(QPoint(1, 1), QPoint(width() - 2, height() - 2));
    m_fontHeight = metrics.height();
    m_wavelengthLabelHeight = m_fontHeight + 7;
    const int digits = QString::number(m_maxPower).size();
    m_powerLabelWidth = metrics.horizontalAdvance(QString(digits, QLatin1Char('0'))) + 7;
    m_spectrumRect = QRect(QPoint(m_frameRect.left() + m_margin + m_powerLabelWidth,
                                  m_frameRect.top() + m_margin),
                           QPoint(m_frameRect.right() - m_margin,
                                  m_frameRect.bottom() - m_margin - m_wavelengthLabelHeight));
}

void WavelengthSpectrum::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);

    painter.setFont(QFont(QStringLiteral("Calibri"), 10));
    layoutRects(painter.fontMetrics());
    drawWavelengths(&painter);
    drawPowerLabels(&painter);
    drawWavelengthLabels(&painter);
}

void WavelengthSpectrum::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
}

void WavelengthSpectrum::drawWavelengths(QPainter* painter)
{
    const QRect& s = m_spectrumRect;
    if (!spectrumValid() || m_minWavelength >= m_maxWavelength || s.right() == s.left())
        return;
    painter->save();
    const double span = m_maxWavelength - m_minWavelength;
    const int columns = s.right() - s.left();
    for (int x = s.left() - m_margin; x <= s.right() + m_margin; ++x) {
        // Computed per column (not summed) so the ends show exactly the range limits.
        const double nm = m_minWavelength + span * (x - s.left()) / columns;
        painter->setPen(QColor(generateRgbColor(static_cast<int>(std::trunc(nm)))));
        painter->drawLine(x, s.bottom() + m_margin, x, s.top() - m_margin);
    }
    painter->restore();
}

void WavelengthSpectrum::drawWavelengthLabels(QPainter* painter)
{
    if (!spectrumValid())
        return;
    const QRect& f = m_frameRect;
    const QRect& s = m_spectrumRect;
    const int lh = m_wavelengthLabelHeight;
    painter->setPen(QPen(kAxisGrey, 1, Qt::SolidLine));
    painter->drawLine(f.left() + m_powerLabelWidth, f.bottom() - lh, f.right() + 1 - m_margin, f.bottom() - lh);
    if (m_minWavelength >= m_maxWavelength)
        return;

    const QFontMetrics metrics = painter->fontMetrics();
    const int step = calculateHorizontalGridLineDistance();
    for (int nm = m_minWavelength; nm <= m_maxWavelength; nm = nextLabelValue(nm, step, m_maxWavelength)) {
        const int x = static_cast<int>(std::trunc(s.left() + double(nm - m_minWavelength) * (s.right() - s.left() + 1)
                                                  / (m_maxWavelength - m_minWavelength)));
        painter->drawLine(x, f.bottom() + 1 - lh, x, f.bottom() + 6 - lh);
        const QString text = QString::number(nm);
        const int w = metrics.horizontalAdvance(text);
        const int top = f.bottom() + 8 - lh;
        if (x + w > f.right())
            painter->drawText(QRect(f.right() - 2 * (w / 2), top, w, m_fontHeight), Qt::AlignRight | Qt::AlignVCenter, text);
        else
            painter->drawText(QRect(x - w / 2, top, w, m_fontHeight), Qt::AlignHCenter | Qt::AlignVCenter, text);
    }
}

void WavelengthSpectrum::drawPowerLabels(QPainter* painter)
{
    if (!spectrumValid())
        return;
    const QRect& f = m_frameRect;
    const QRect& s = m_spectrumRect;
    painter->setPen(QPen(kAxisGrey, 1, Qt::SolidLine));
    painter->drawLine(s.left() - m_margin, s.top(), s.left() - m_margin, s.bottom() + m_margin);
    if (m_minPower >= m_maxPower)
        return;

    const int step = calculateVerticalGridLineDistance(m_fontHeight);
    for (int p = m_minPower; p <= m_maxPower; p = nextLabelValue(p, step, m_maxPower)) {
        const int y = static_cast<int>(std::trunc((s.bottom() + 1) - double(p - m_minPower) * (s.bottom() - s.top() + 1)
                                                  / (m_maxPower - m_minPower)));
        painter->drawText(QRect(QPoint(f.left(), y - m_fontHeight / 2),
                                QPoint(f.left() + m_powerLabelWidth - 8, y - m_fontHeight / 2 + m_fontHeight - 1)),
                          Qt::AlignRight | Qt::AlignHCenter | Qt::AlignVCenter, QString::number(p));
        painter->drawLine(f.left() + m_powerLabelWidth - 5, y, f.left() + m_powerLabelWidth, y);
    }
}

int WavelengthSpectrum::calculateHorizontalGridLineDistance()
{
    const int pixels = m_spectrumRect.right() - m_spectrumRect.left() + 1;
    if (pixels <= 0)
        return 10;
    const int v = static_cast<int>(double(m_maxWavelength - m_minWavelength) / pixels * 40);
    for (int step : {10, 20, 50, 100, 200, 500, 1000, 2000}) {
        if (step >= v)
            return step;
    }
    return v;
}

int WavelengthSpectrum::calculateVerticalGridLineDistance(int pixels)
{
    const int rows = m_spectrumRect.bottom() - m_spectrumRect.top() + 1;
    if (rows <= 0)
        return 10;
    const int v = static_cast<int>(double(m_maxPower - m_minPower) / rows * pixels);
    for (int step : {10, 20, 30, 40, 50, 60, 70, 80, 90, 100}) {
        if (step >= v)
            return step;
    }
    return v;
}
