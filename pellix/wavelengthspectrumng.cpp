#include "wavelengthspectrumng.h"

#include <QtGui/QColor>
#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>

#include <cmath>

namespace {

const QColor kAxisGrey(0xFF666666u);

double gammaFraction(double f)
{
    return std::pow(f, 0.8);
}

int channel(double fraction)
{
    return static_cast<int>(std::floor(255.0 * fraction));
}

double nextLabelValue(double value, double step, double max)
{
    const double next = value + step;
    return (value < max && next > max) ? max : next;
}

double firstStepNotBelow(double v, std::initializer_list<double> steps)
{
    for (double step : steps) {
        if (step >= v)
            return step;
    }
    return v;
}

} // namespace

WavelengthSpectrumNG::WavelengthSpectrumNG(int margin, QWidget* parent)
    : QWidget(parent)
    , m_margin(margin)
{
    setMinimumWidth(450);
    setMinimumHeight(250);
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

bool WavelengthSpectrumNG::spectrumValid() const
{
    return m_spectrumRect.left() <= m_spectrumRect.right()
        && m_spectrumRect.top() <= m_spectrumRect.bottom();
}

void WavelengthSpectrumNG::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);

    painter.setFont(QFont(QStringLiteral("Calibri"), 10));
    const QFontMetrics metrics = painter.fontMetrics();
    m_frameRect = QRect(0, 0, width(), height());
    m_fontHeight = metrics.height();
    m_wavelengthLabelHeight = m_fontHeight + 7;
    m_powerLabelWidth = metrics.horizontalAdvance(QString::number(m_maxPower, 'f', 0)) + 7;
    const QRect& f = m_frameRect;
    m_plotRect = QRect(QPoint(f.left() + m_powerLabelWidth, f.top()),
                       QPoint(f.right(), f.bottom() - m_wavelengthLabelHeight));
    m_spectrumRect = QRect(QPoint(f.left() + m_margin + m_powerLabelWidth, f.top() + m_margin),
                           QPoint(f.right() - m_margin, f.bottom() - m_margin - m_wavelengthLabelHeight));

    painter.fillRect(m_frameRect, QBrush(QColor(QStringLiteral("blue"))));
    painter.fillRect(m_plotRect, QBrush(QColor(QStringLiteral("green"))));
    painter.fillRect(m_spectrumRect, QBrush(QColor(QStringLiteral("red"))));
    drawPowerLabels(&painter);
    drawWavelengthLabels(&painter);
}

void WavelengthSpectrumNG::drawWavelengths(QPainter* painter)
{
    const QRect& s = m_spectrumRect;
    if (!spectrumValid() || m_minWavelength >= m_maxWavelength || s.right() == s.left())
        return;
    painter->save();
    const double span = m_maxWavelength - m_minWavelength;
    const int columns = s.right() - s.left();
    for (int x = s.left() - m_margin; x <= s.right() + m_margin; ++x) {
        painter->setPen(QColor(generateRgbColor(m_minWavelength + span * (x - s.left()) / columns)));
        painter->drawLine(x, s.bottom() + m_margin, x, s.top() - m_margin);
    }
    painter->restore();
}

void WavelengthSpectrumNG::drawWavelengthLabels(QPainter* painter)
{
    if (!spectrumValid())
        return;
    const QRect& f = m_frameRect;
    const QRect& s = m_spectrumRect;
    const int lh = m_wavelengthLabelHeight;
    painter->setPen(QPen(kAxisGrey, 1, Qt::SolidLine));
    painter->drawLine(f.left() + m_powerLabelWidth, f.bottom() - lh, f.right() + 1 - m_margin, f.bottom() - lh);
    if (!(m_minWavelength < m_maxWavelength))
        return;
    const QFontMetrics metrics = painter->fontMetrics();
    const double step = calculateHorizontalGridLineDistance();
    for (double nm = m_minWavelength; nm <= m_maxWavelength; nm = nextLabelValue(nm, step, m_maxWavelength)) {
        const int x = static_cast<int>(s.left() + (nm - m_minWavelength) * (s.right() - s.left() + 1)
                                       / (m_maxWavelength - m_minWavelength));
        painter->drawLine(x, f.bottom() + 1 - lh, x, f.bottom() + 6 - lh);
        const QString text = QString::number(nm, 'f', 0);
        const int w = metrics.horizontalAdvance(text);
        const int top = f.bottom() + 8 - lh;
        if (x + w > f.right())
            painter->drawText(QRect(f.right() - 2 * (w / 2), top, w, m_fontHeight), Qt::AlignRight | Qt::AlignVCenter, text);
        else
            painter->drawText(QRect(x - w / 2, top, w, m_fontHeight), Qt::AlignHCenter | Qt::AlignVCenter, text);
    }
}

void WavelengthSpectrumNG::drawPowerLabels(QPainter* painter)
{
    if (!spectrumValid())
        return;
    const QRect& f = m_frameRect;
    const QRect& s = m_spectrumRect;
    painter->setPen(QPen(kAxisGrey, 1, Qt::SolidLine));
    painter->drawLine(s.left() - m_margin, s.top(), s.left() - m_margin, s.bottom() + m_margin);
    if (!(m_minPower < m_maxPower))
        return;
    const double step = calculateVerticalGridLineDistance(m_fontHeight);
    for (double p = m_minPower; p <= m_maxPower; p = nextLabelValue(p, step, m_maxPower)) {
        const int y = static_cast<int>((s.bottom() + 1) - (p - m_minPower) * (s.bottom() - s.top() + 1)
                                       / (m_maxPower - m_minPower));
        painter->drawText(QRect(f.left(), y - m_fontHeight / 2, m_powerLabelWidth - 7, m_fontHeight),
                          Qt::AlignRight | Qt::AlignHCenter | Qt::AlignVCenter, QString::number(p, 'f', 0));
        painter->drawLine(f.left() + m_powerLabelWidth - 5, y, f.left() + m_powerLabelWidth, y);
    }
}

double WavelengthSpectrumNG::calculateHorizontalGridLineDistance()
{
    const int pixels = m_spectrumRect.right() - m_spectrumRect.left() + 1;
    if (pixels <= 0)
        return 10;
    const double v = std::trunc((m_maxWavelength - m_minWavelength) / pixels * 40);
    return firstStepNotBelow(v, {10, 20, 50, 100, 200, 500, 1000, 2000});
}

double WavelengthSpectrumNG::calculateVerticalGridLineDistance(int pixels)
{
    const int rows = m_spectrumRect.bottom() - m_spectrumRect.top() + 1;
    if (rows <= 0)
        return 10;
    const double v = std::trunc((m_maxPower - m_minPower) / rows * pixels);
    return firstStepNotBelow(v, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100});
}
