/*
 * Paints a two-handle range slider on a QLabel and turns pointer and wheel input into the values
 * m_startValue and m_stopValue. Handle positions are derived from the values through valueToX over
 * the scale [m_scaleStart, m_scaleEnd], so updateHandles must follow any value change.
 * calculateLabels rebuilds that scale whenever a range or the width changes. A press opens a
 * SliderHold on one handle and records the press state. Moves then change only that value and emit
 * the moved signals, and a release emits the finished signal only when the result is taken.
 */
#include "rangedscaleslider.h"

#include "sliderhold.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

const QColor kTrackColor(0xC5, 0xC6, 0xC6);
const QColor kHandleColor(0x87, 0x21, 0x2E);
const QColor kHandleDisabled(0xA6, 0xA6, 0xA6);
const QColor kHandleHover(0xED, 0x6E, 0x00);
const QColor kScaleColor(0x44, 0x44, 0x44);

// Whole pixels, truncated; kept within a range an int holds whatever the value.
double truncatePixel(double x)
{
    if (!std::isfinite(x))
        return 0.0;
    return std::trunc(std::max(-1e7, std::min(1e7, x)));
}

} // namespace

RangedScaleSlider::RangedScaleSlider(QWidget* parent)
    : QLabel(parent)
{
    // The fixed height of 60 matches paintEvent: track from y 0 to 35, ticks from 35 to 40, label
    // text from 45 to 59.
    setMinimumWidth(150);
    setMinimumHeight(60);
    setMaximumHeight(60);
    // Needed for move events without a pressed button, which drive the hover highlight.
    setAttribute(Qt::WA_MouseTracking);
    // The callback puts a handle back at the value it had at the press and re-places the rects:
    // the start value when its argument equals Start, otherwise the stop value.
    m_hold = new SliderHold(this, [this](int handles) {
        (handles == Start ? m_startValue : m_stopValue) = m_pressValue;
        updateHandles();
    });
}

RangedScaleSlider::~RangedScaleSlider() = default;

int RangedScaleSlider::dragging() const
{
    return m_hold->handles();
}

void RangedScaleSlider::setSideMargins(int margins)
{
    m_sideMargins = margins;
    update();
}

void RangedScaleSlider::setNudge(double nudge)
{
    m_nudge = nudge;
}

// ---------------------------------------------------------------------------------------------
// Geometry

int RangedScaleSlider::travel() const
{
    // The room a handle's left edge has; e.g. width 300 with side margins 10 gives 300 - 35 - 20 =
    // 245 px.
    return width() - kHandleSize - 2 * m_sideMargins;
}

double RangedScaleSlider::valueToX(double value) const
{
    // Example: scale 0 to 40, margins 10, travel 245, value 20 gives 10 + trunc(122.5) = 132. A
    // zero, NaN or infinite span has nothing to divide by, so handles go to the left margin.
    const double span = std::abs(m_scaleEnd - m_scaleStart);
    if (!(span > 0.0) || !std::isfinite(span))
        return m_sideMargins; // an empty scale: both handles rest at the left end
    return m_sideMargins + truncatePixel((value - m_scaleStart) / span * travel());
}

double RangedScaleSlider::xToValue(double x) const
{
    // The inverse of valueToX, without truncation or clamping, which callers add. With no travel
    // it returns the scale start instead of dividing by zero.
    if (travel() <= 0)
        return m_scaleStart;
    return m_scaleStart + (x - m_sideMargins) / travel() * (m_scaleEnd - m_scaleStart);
}

void RangedScaleSlider::updateHandles()
{
    m_startHandle.moveLeft(valueToX(m_startValue));
    m_stopHandle.moveLeft(valueToX(m_stopValue));
    update();
}

void RangedScaleSlider::calculateLabels()
{
    // Without a usable label step (no room, or a stop maximum not above the start minimum)
    // the scale spans the plain range and only its two ends are labelled.
    m_labelIntervals = 0;
    m_scaleStart = m_startMin;
    m_scaleEnd = m_stopMax;

    const int count = (width() - kHandleSize) / 100;
    if (count <= 0)
        return;
    const double raw = (m_stopMax - m_startMin) / count;
    if (!(raw > 0.0) || !std::isfinite(raw))
        return;
    // The step becomes the largest of 1, 2, 2.5 or 5 times a power of ten that is not above the
    // raw step.
    const double p = std::pow(10.0, std::floor(std::log10(raw)));
    double step = p;
    if (raw > 5.0 * p)
        step = 5.0 * p;
    else if (raw > 2.5 * p)
        step = 2.5 * p;
    else if (raw > 2.0 * p)
        step = 2.0 * p;
    if (!(step > 0.0) || !std::isfinite(step))
        return;

    // Example: width 535, range 0 to 37 gives count 5, raw 7.4, step 5, c 8 and f 0, so 8
    // intervals on a scale of 0 to 40.
    const double c = std::ceil(m_stopMax / step);
    const double f = std::floor(m_startMin / step);
    const double intervals = std::max(c - f, double(count));
    // The cap keeps the label loops bounded; outside it the plain range stays, with two labels.
    if (!(intervals >= 1.0) || intervals > 100000.0)
        return;
    m_labelIntervals = static_cast<unsigned int>(intervals);
    m_scaleStart = f * step;
    m_scaleEnd = c * step;
}

int RangedScaleSlider::labelX(unsigned int i) const
{
    // The 17 puts each tick under the white centre line a handle draws at x + 17. Without steps,
    // the two ticks sit at the first and last handle positions.
    if (!hasLabelSteps())
        return m_sideMargins + 17 + (i == 0 ? 0 : travel() - 1);
    // A 64-bit product, so travel times a large index cannot overflow. Example: travel 245, 8
    // intervals and i 4 give 10 + 17 + 244·4/8 = 149.
    return m_sideMargins + 17 + int((qint64(travel() - 1) * i) / qint64(m_labelIntervals));
}

double RangedScaleSlider::labelValue(unsigned int i) const
{
    if (!hasLabelSteps())
        return i == 0 ? m_scaleStart : m_scaleEnd;
    return m_scaleStart + (m_scaleEnd - m_scaleStart) * i / m_labelIntervals;
}

QStringList RangedScaleSlider::scaleLabels() const
{
    QStringList labels;
    // Gives intervals + 1 texts, or two without steps, in the same 6-digit 'g' form that
    // paintEvent draws.
    const unsigned int last = hasLabelSteps() ? m_labelIntervals : 1;
    for (unsigned int i = 0; i <= last; ++i)
        labels << QString::number(labelValue(i), 'g', 6);
    return labels;
}

bool RangedScaleSlider::insideHandle(const QRectF& handle, QPoint p) const
{
    // Strict comparisons, so a point on a handle's border counts as outside it.
    return p.x() > handle.left() && p.x() < handle.right() && p.y() > handle.top() && p.y() < handle.bottom();
}

// ---------------------------------------------------------------------------------------------
// Slots

void RangedScaleSlider::setStartRange(double minValue, double maxValue)
{
    // The scale depends on the start minimum and the stop maximum, so the labels are rebuilt; the
    // values and rects are left as they are.
    m_startMin = minValue;
    m_startMax = maxValue;
    calculateLabels();
    update();
}

void RangedScaleSlider::setStopRange(double minValue, double maxValue)
{
    m_stopMin = minValue;
    m_stopMax = maxValue;
    calculateLabels();
    update();
}

void RangedScaleSlider::setCurrentStartValue(double value, bool adjustStop)
{
    // A fixed handle stays, and a held one is the user's: it does not jump under the pointer.
    if (m_fixedStart || dragging() == Start)
        return;
    // The value is clamped to the start's range. With adjustStop and an unheld stop, a stop now
    // below the start is pulled up to it and reported; e.g. stop 5 and a new start of 8 give
    // stopHandleFinishedMoving(8). No start signal is emitted.
    m_startValue = std::max(m_startMin, std::min(m_startMax, value));
    if (m_startValue > m_stopValue && adjustStop && dragging() != Stop) {
        m_stopValue = m_startValue;
        updateHandles();
        emit stopHandleFinishedMoving(m_stopValue);
    }
    updateHandles();
}

void RangedScaleSlider::setCurrentStopValue(double value, bool adjustStart)
{
    if (m_fixedStop || dragging() == Stop)
        return;
    // Mirrors the start setter: the value is clamped to the stop range, and adjustStart pulls the
    // start down to it.
    m_stopValue = std::max(m_stopMin, std::min(m_stopMax, value));
    if (m_startValue > m_stopValue && adjustStart && dragging() != Start) {
        m_startValue = m_stopValue;
        updateHandles();
        emit startHandleFinishedMoving(m_startValue);
    }
    updateHandles();
}

void RangedScaleSlider::setFixedStart(bool enable, double value)
{
    // The flag is lifted first because the setter returns early for a fixed handle. The value is
    // placed without touching the stop, and only then is the flag set.
    m_fixedStart = false;
    setCurrentStartValue(value, false);
    m_fixedStart = enable;
    update();
}

void RangedScaleSlider::setFixedStop(bool enable, double value)
{
    m_fixedStop = false;
    setCurrentStopValue(value, false);
    m_fixedStop = enable;
    update();
}

// ---------------------------------------------------------------------------------------------
// Mouse and wheel

void RangedScaleSlider::mousePressEvent(QMouseEvent* event)
{
    const QPoint p(qRound(event->localPos().x()), qRound(event->localPos().y()));
    int handle = None;
    // The start is tested first, so where the handles overlap a press grabs the start. A fixed
    // handle or a disabled widget leaves None.
    if (insideHandle(m_startHandle, p) && !m_fixedStart && isEnabled())
        handle = Start;
    else if (insideHandle(m_stopHandle, p) && !m_fixedStop && isEnabled())
        handle = Stop;
    // Only a hold that begins records the anchor, the handle's left edge and its press value,
    // which the drag, the put-back and the release test use.
    if (m_hold->begin(event, handle)) {
        m_dragAnchor = p.x();
        m_pressX = (handle == Start ? m_startHandle : m_stopHandle).x();
        m_pressValue = handle == Start ? m_startValue : m_stopValue;
        if (handle == Start)
            emit startHandleGrapped();
        else
            emit stopHandleGrapped();
    }
    update();
}

void RangedScaleSlider::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p(qRound(event->localPos().x()), qRound(event->localPos().y()));

    if (m_hold->drags(event)) {
        const bool start = dragging() == Start;
        QRectF& handle = start ? m_startHandle : m_stopHandle;
        double& value = start ? m_startValue : m_stopValue;
        // Besides its own range, a held start is limited by the stop value, and a held stop by the
        // start value.
        const double lower = start ? m_startMin : std::max(m_stopMin, m_startValue);
        const double upper = start ? std::min(m_startMax, m_stopValue) : m_stopMax;
        // The handle moves by the pointer's change since the last event, so m_dragAnchor advances
        // every time.
        const double newX = handle.x() + (p.x() - m_dragAnchor);
        const double v = xToValue(truncatePixel(newX));
        const double old = value;
        if (v >= lower && v <= upper) {
            handle.moveLeft(newX);
            // At the exact press x the press value comes back, so a drag out and back does not
            // leave a value changed by the pixel mapping alone.
            value = newX == m_pressX ? m_pressValue // back where it was pressed: the value it had
                                     : std::max(start ? m_startMin : m_stopMin,
                                                std::min(start ? m_startMax : m_stopMax, xToValue(newX)));
        } else {
            // Outside the bounds the value sticks to the nearer bound and the rect stays; e.g.
            // dragging the start past a stop at 30 gives 30.
            value = v < lower ? lower : upper;
        }
        m_dragAnchor = p.x();
        // Emitted when the value changed, or on any move inside the bounds.
        if (value != old || (v >= lower && v <= upper)) {
            if (start)
                emit startHandleMoved(m_startValue);
            else
                emit stopHandleMoved(m_stopValue);
        }
        update();
        m_hold->step();
        return;
    }

    int hover = None;
    if (insideHandle(m_startHandle, p))
        hover = Start;
    else if (insideHandle(m_stopHandle, p))
        hover = Stop;
    if (hover != m_hover) {
        m_hover = hover;
        update();
    }
}

void RangedScaleSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_hold->isRelease(event))
        return;
    // The held handle is read before the hold is released.
    const int dragged = dragging();
    const QPoint p(qRound(event->localPos().x()), qRound(event->localPos().y()));
    // Hover is not tracked during a drag, so it is cleared here if the pointer ended off both
    // handles.
    if (!insideHandle(m_startHandle, p) && !insideHandle(m_stopHandle, p)) {
        m_hover = None;
        update();
    }
    const double value = dragged == Start ? m_startValue : m_stopValue;
    // The start never ends above the stop: a handle moved past the other meanwhile is not taken.
    const bool taken = value != m_pressValue && m_startValue <= m_stopValue;
    m_hold->release(taken);
    if (!taken)
        return;
    if (dragged == Start)
        emit startHandleFinishedMoving(m_startValue);
    else
        emit stopHandleFinishedMoving(m_stopValue);
}

void RangedScaleSlider::wheelEvent(QWheelEvent* event)
{
    // The event is accepted even when nothing moves, so the wheel does not reach the parent.
    event->accept();
    if (!(m_nudge > 0.0))
        return;
    // Integer division, so a delta under 120 moves nothing, though both finished signals still
    // follow. Example: a delta of 240 with nudge 0.5 gives d 1.0.
    const int notches = event->angleDelta().y() / 120;
    const double d = notches * m_nudge;

    // Moves one value by d inside [lo, hi]; reports unless it already stood at the bound.
    auto move = [d](double& value, double lo, double hi) {
        const double candidate = value + d;
        if (candidate >= lo && candidate <= hi) {
            value = candidate;
            return true;
        }
        const double bound = candidate < lo ? lo : hi;
        const bool moved = value != bound;
        value = bound;
        return moved;
    };

    // The start moves first, bounded by the old stop; then the stop moves, bounded by the new
    // start. Example: with both at 5 and d 1, the start stays at 5 with no signal and the stop
    // goes to 6; with d -1, both go to 4.
    if (move(m_startValue, m_startMin, std::min(m_startMax, m_stopValue))) {
        updateHandles();
        emit startHandleMoved(m_startValue);
    }
    if (move(m_stopValue, std::max(m_stopMin, m_startValue), m_stopMax)) {
        updateHandles();
        emit stopHandleMoved(m_stopValue);
    }
    // Both finished signals follow every wheel event with a positive nudge, whether or not
    // anything moved.
    updateHandles();
    emit startHandleFinishedMoving(m_startValue);
    emit stopHandleFinishedMoving(m_stopValue);
}

void RangedScaleSlider::leaveEvent(QEvent* event)
{
    // While a handle is held, its highlight stays even when the pointer leaves.
    if (dragging() == None && m_hover != None) {
        m_hover = None;
        update();
    }
    QLabel::leaveEvent(event);
}

void RangedScaleSlider::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    calculateLabels();
    updateHandles();
}

// ---------------------------------------------------------------------------------------------
// Painting

void RangedScaleSlider::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setFont(QFont(QStringLiteral("Calibri"), 10));

    // Scale: every interval is labelled; without label steps only the two ends.
    painter.setPen(kScaleColor);
    const unsigned int last = hasLabelSteps() ? m_labelIntervals : 1;
    // Each label text box is 40 px wide and centred on its tick.
    for (unsigned int i = 0; i <= last; ++i) {
        const int x = labelX(i);
        painter.drawLine(x, 35, x, 40);
        painter.drawText(QRect(QPoint(x - 20, 45), QPoint(x + 19, 59)), Qt::AlignHCenter,
                         QString::number(labelValue(i), 'g', 6));
    }

    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(kTrackColor);
    painter.setBrush(kTrackColor);
    painter.drawRoundedRect(QRectF(m_sideMargins, 0, width() - 1 - 2 * m_sideMargins, 35), 6, 6);

    auto drawHandle = [&](const QRectF& handle, bool fixed, int which) {
        QColor color = kHandleColor;
        // Fixed or disabled wins over hover, and a held handle is highlighted like a hovered one.
        if (fixed || !isEnabled())
            color = kHandleDisabled;
        else if (m_hover == which || dragging() == which)
            color = kHandleHover;
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(color);
        painter.setBrush(color);
        painter.drawRoundedRect(handle, 6, 6);
        painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        const int x = int(handle.x()) + 17;
        painter.drawLine(x, 35, x, 30);
    };
    drawHandle(m_startHandle, m_fixedStart, Start);
    // The stop is drawn last, so it covers the start where they overlap.
    drawHandle(m_stopHandle, m_fixedStop, Stop);
}
