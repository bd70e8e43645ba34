/*
 * Draws the channel-marker widget on top of the painted spectrum. Eight channel records each hold
 * a wavelength, a power, an enabled flag and the marker rectangle where that channel was last
 * painted. Setters clamp values into the base class's current ranges and schedule a repaint.
 * paintEvent lets the base draw the band and axes first, then draws the curve and the overdrive
 * notice when they are visible, and finally the enabled markers, which refreshes their rectangles.
 * Mouse press picks a marker by those rectangles, move drags it through the inverse of the paint
 * mapping and emits channelChanged, and release emits channelSaved.
 */
#include "wavelengthselector.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include <cmath>

namespace {

// Rounds halves toward positive infinity, so 2.5 gives 3 and -2.5 gives -2.
int roundHalfUp(double value)
{
    return static_cast<int>(std::floor(value + 0.5));
}

// A scale offset of value within [min, max] over pixels; 0 for an empty range.
int scaledPixels(double value, double min, double max, int pixels)
{
    // The negated comparison also rejects NaN bounds, and it prevents a division by zero for an
    // empty or inverted range.
    if (!(max > min))
        return 0;
    // Example: 625 in [300, 950] over 651 pixels gives 325 * 651 / 650 = 325.5, which rounds to
    // 326.
    return roundHalfUp((value - min) * pixels / (max - min));
}

} // namespace

WavelengthSelector::WavelengthSelector(int margin, QWidget* parent)
    : WavelengthSpectrum(margin, parent)
{
    // There are exactly eight records, matching the 0..7 bounds of validChannel. Each starts
    // disabled at 500 nm with power 0.
    for (int i = 0; i < 8; ++i)
        m_channels.append(ChannelRecord());
}

void WavelengthSelector::setPowerRange(int min, int max)
{
    WavelengthSpectrum::setPowerRange(min, max);
    update();
}

void WavelengthSelector::setWavelengthRange(int min, int max)
{
    WavelengthSpectrum::setWavelengthRange(min, max);
    update();
}

// A value below the minimum becomes the minimum, and a value above the maximum becomes the
// maximum. With an inverted range the maximum wins because it is applied last.
double WavelengthSelector::clampWavelength(double wavelength) const
{
    if (wavelength < minWavelength())
        wavelength = minWavelength();
    if (wavelength > maxWavelength())
        wavelength = maxWavelength();
    return wavelength;
}

double WavelengthSelector::clampPower(double power) const
{
    if (power < minPower())
        power = minPower();
    if (power > maxPower())
        power = maxPower();
    return power;
}

// Tests against the rectangle stored by the last drawChannels, so before a repaint it sees old
// geometry. Edges are excluded: for a 20-pixel marker, right() is left() + 19, so only 18 columns
// count as inside.
bool WavelengthSelector::isAboveChannel(int channel, QPoint p) const
{
    if (!validChannel(channel))
        return false;
    const QRect& r = m_channels.at(channel).marker;
    return p.x() > r.left() && p.x() < r.right() && p.y() > r.top() && p.y() < r.bottom();
}

double WavelengthSelector::channelWavelength(int channel) const
{
    // An invalid channel returns the values of a fresh ChannelRecord: 500 nm, or power 0 below.
    return validChannel(channel) ? m_channels.at(channel).wavelength : ChannelRecord().wavelength;
}

double WavelengthSelector::channelPower(int channel) const
{
    return validChannel(channel) ? m_channels.at(channel).power : ChannelRecord().power;
}

bool WavelengthSelector::channelEnabled(int channel) const
{
    return validChannel(channel) && m_channels.at(channel).enabled;
}

void WavelengthSelector::setChannel(int channel, double wavelength, int power)
{
    // An out-of-range channel is ignored without a signal. The int power is clamped and then
    // stored as a double.
    if (!validChannel(channel))
        return;
    m_channels[channel].wavelength = clampWavelength(wavelength);
    m_channels[channel].power = clampPower(power);
    update();
}

void WavelengthSelector::setChannelPower(int channel, int power)
{
    if (!validChannel(channel))
        return;
    m_channels[channel].power = clampPower(power);
    update();
}

void WavelengthSelector::setChannelWavelength(int channel, double wavelength)
{
    if (!validChannel(channel))
        return;
    m_channels[channel].wavelength = clampWavelength(wavelength);
    update();
}

// Re-clamps the stored values, because the ranges may have changed since those values were set.
void WavelengthSelector::enableChannel(int channel, bool enable)
{
    if (!validChannel(channel))
        return;
    ChannelRecord& record = m_channels[channel];
    record.wavelength = clampWavelength(record.wavelength);
    record.power = clampPower(record.power);
    record.enabled = enable;
    update();
}

// drawCurve reads entry k of these values as the value at startWavelength + k nanometres. No
// repaint is requested here.
void WavelengthSelector::setCurveData(int startWavelength, QList<int> dataList)
{
    m_curveStart = startWavelength;
    m_curveValues.append(dataList);
}

void WavelengthSelector::setCurveVisibility(bool visible)
{
    m_curveVisible = visible;
    update();
}

void WavelengthSelector::setOverdriveVisibility(bool visible)
{
    m_overdriveVisible = visible;
    update();
}

void WavelengthSelector::paintEvent(QPaintEvent* event)
{
    // The base paint must run first because it recomputes spectrumRect, which every draw step
    // below reads. The markers come last so they sit on top of the curve and the notice.
    WavelengthSpectrum::paintEvent(event);
    QPainter painter(this);
    if (m_curveVisible)
        drawCurve(&painter);
    if (m_overdriveVisible)
        drawOverdrive(&painter);
    drawChannels(&painter);
}

// Stores each enabled marker's rectangle as a side effect, and isAboveChannel and mousePressEvent
// depend on it. Disabled channels keep their previous rectangle.
void WavelengthSelector::drawChannels(QPainter* painter)
{
    const QRect s = spectrumRect();
    const int sw = s.right() - s.left() + 1;
    const int sh = s.bottom() - s.top() + 1;
    painter->save();
    painter->setFont(QFont(QStringLiteral("Calibri"), 10));
    painter->setRenderHint(QPainter::Antialiasing, true);
    const QPen white(Qt::white, 3);
    for (int i = 0; i < m_channels.size(); ++i) {
        ChannelRecord& record = m_channels[i];
        if (!record.enabled)
            continue;
        // The marker centre is measured from the spectrum's left and bottom edges. A channel at
        // maximum wavelength and power therefore lands one pixel beyond the right and top edges.
        const int px = scaledPixels(record.wavelength, minWavelength(), maxWavelength(), sw);
        const int py = scaledPixels(record.power, minPower(), maxPower(), sh);
        // A 20-by-20 box is centred on the point. The stem runs from the spectrum bottom up to the
        // box's lower edge, and the label i + 1 numbers the channels from 1.
        record.marker = QRect(s.left() + px - 10, s.bottom() - py - 10, 20, 20);
        painter->setPen(white);
        painter->setBrush(QBrush(Qt::white, Qt::SolidPattern));
        painter->drawRoundedRect(record.marker.adjusted(1, 1, -1, -1), 5, 5);
        painter->drawLine(s.left() + px, s.bottom(), s.left() + px, s.bottom() - py + 10);
        painter->setPen(QPen(QColor(0xFF555555u), 1));
        painter->drawText(record.marker, Qt::AlignCenter, QString::number(i + 1));
    }
    painter->restore();
}

void WavelengthSelector::drawOverdrive(QPainter* painter)
{
    painter->save();
    painter->setFont(QFont(QStringLiteral("Calibri"), 10));
    painter->setRenderHint(QPainter::Antialiasing, true);
    const QString first = tr("RF Power, Overdrive setting.");
    const QString second = tr("(Full power from RF driver. Please consult manual before use)");
    // The box is sized from the longer second line only: its width plus 20, and two line heights
    // plus 10. It is centred horizontally at the top of the spectrum.
    const QRect b = painter->fontMetrics().boundingRect(second);
    const QRect s = spectrumRect();
    const int centre = (s.left() + s.right()) / 2;
    const QRect box(centre - (b.width() / 2 + 10), s.top() + 5, b.width() + 20, 2 * b.height() + 10);
    painter->setPen(QPen(QColor(0xFF555555u), 1));
    painter->setBrush(QBrush(QColor(255, 255, 255, 100), Qt::SolidPattern));
    painter->drawRoundedRect(box, 5, 5);
    painter->drawText(box, Qt::AlignCenter, first + QStringLiteral("\n\r") + second);
    painter->restore();
}

void WavelengthSelector::drawCurve(QPainter* painter)
{
    const QRect s = spectrumRect();
    const int sw = s.right() - s.left() + 1;
    const int sh = s.bottom() - s.top() + 1;
    if (sw <= 0 || sh <= 0)
        return;
    QPolygon polyline;
    int previous = m_curveStart;
    bool first = true;
    for (int x = s.left(); x < s.right(); ++x) {
        // Maps each pixel column to an integer wavelength over the range widened by 50 and shifted
        // down by 25. Example: for 300..950 over 651 pixels, the first column gives 275 and the
        // last visited column gives round(300 + 649 * 700 / 651) - 25 = 973.
        const int nm = roundHalfUp(minWavelength() + double(x - s.left()) * (maxWavelength() - minWavelength() + 50) / sw) - 25;
        const int index = nm - m_curveStart;
        // A column is used only if its wavelength rises above the last one accepted, so columns
        // sharing a wavelength plot once. The first accepted wavelength must lie strictly above
        // m_curveStart, and wavelengths past the data are skipped.
        const bool advances = first ? nm > m_curveStart : nm > previous;
        if (nm < m_curveStart || index >= m_curveValues.size() || !advances)
            continue;
        first = false;
        previous = nm;
        const int v = m_curveValues.at(index);
        // A value of zero or less draws no point, but its wavelength is still consumed because
        // previous has already advanced.
        if (v <= 0)
            continue;
        // v is a percentage of the height between 10-pixel insets. With sh 200 and v 50, the point
        // lies at bottom - 10 - 90, that is bottom - 100.
        polyline << QPoint(x, roundHalfUp((s.bottom() - 10) - (sh - 20) / 100.0 * v));
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(QColor(0xFFCCCCCCu), 3));
    painter->setBrush(QBrush(QColor(0xFFCCCCCCu), Qt::SolidPattern));
    painter->drawPolyline(polyline);
    painter->restore();
}

void WavelengthSelector::mousePressEvent(QMouseEvent* event)
{
    // Every enabled hit overwrites the selection, so among overlapping markers the
    // highest-numbered channel wins. The offset is taken from the marker centre (left + 10, top +
    // 10), so the marker does not jump when the drag starts.
    m_selected = -1;
    const QPoint pos = event->pos();
    for (int i = 0; i < m_channels.size(); ++i) {
        const ChannelRecord& record = m_channels.at(i);
        if (record.enabled && isAboveChannel(i, pos)) {
            m_selected = i;
            m_dragOffsetX = pos.x() - (record.marker.left() + 10);
            m_dragOffsetY = pos.y() - (record.marker.top() + 10);
        }
    }
}

void WavelengthSelector::mouseMoveEvent(QMouseEvent* event)
{
    if (m_selected < 0)
        return;
    const QPoint pos = event->pos();
    // A position on or outside the widget's outermost pixel row or column is ignored, and the
    // marker stays put.
    if (pos.x() <= 0 || pos.y() <= 0 || pos.x() >= width() - 1 || pos.y() >= height() - 1)
        return;
    const QRect s = spectrumRect();
    const int sw = s.right() - s.left() + 1;
    const int sh = s.bottom() - s.top() + 1;
    if (sw <= 0 || sh <= 0)
        return;
    ChannelRecord& record = m_channels[m_selected];
    // Inverts the scaledPixels mapping after removing the drag offset, then clamps. Example: a
    // centre 325 pixels right of the edge, for 300..950 over 651 pixels, gives 300 + 325 * 650 /
    // 651 ≈ 624.5 nm. Power stays a double and is rounded only for the signal.
    record.wavelength = clampWavelength(minWavelength()
                                        + double(pos.x() - m_dragOffsetX - s.left()) * (maxWavelength() - minWavelength()) / sw);
    record.power = clampPower(minPower()
                              + double(s.bottom() - (pos.y() - m_dragOffsetY)) * (maxPower() - minPower()) / sh);
    emit channelChanged(m_selected, record.wavelength, roundHalfUp(record.power));
    update();
}

void WavelengthSelector::mouseReleaseEvent(QMouseEvent*)
{
    if (m_selected < 0)
        return;
    const ChannelRecord& record = m_channels.at(m_selected);
    const int channel = m_selected;
    // The selection is cleared before emitting, so any slot reached from the signal sees no drag
    // in progress.
    m_selected = -1;
    emit channelSaved(channel, record.wavelength, roundHalfUp(record.power));
}

void WavelengthSelector::resizeEvent(QResizeEvent* event)
{
    // Only forwards the event. The layout is recomputed on the next paint, not here.
    WavelengthSpectrum::resizeEvent(event);
}
