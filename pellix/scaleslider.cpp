/*
 * Draws a horizontal slider with one handle on a track, with ticks and labels below it, and maps
 * between the handle's left edge and a value held in linear, base-10 logarithm or step-list form.
 * The setters store limits and call calculateLabelValues, which sets the scale start, the scale
 * end and the number of label intervals. updateHandle then places the handle from the value, and
 * updateValue does the reverse after a drag. scaleLabels turns that layout into ticks for
 * paintEvent and thins them with withoutOverlaps. A drag runs from mousePressEvent through
 * mouseMoveEvent to mouseReleaseEvent, and m_hold is asked at each step whether the event belongs
 * to the hold.
 */
#include "scaleslider.h"

#include "lineeditnumber.h"
#include "sliderhold.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>

#include <cmath>

namespace {

// Side of the square handle in pixels. travel() subtracts it, and the centre offset below puts
// ticks under the handle's mark.
const int kHandleSize = 35;
const int kHandleHalf = 17;

QFont sliderFont()
{
    return QFont(QStringLiteral("Calibri"), 10);
}

// Rounds halves toward plus infinity and prints no decimals, so 2.5 gives "3" and -2.5 gives "-2".
QString roundedInteger(double v)
{
    return QString::number(std::floor(v + 0.5), 'f', 0);
}

// The decimals a label step of 1, 2, 2.5 or 5 times a power of ten needs: 0.25 needs 2.
int decimalsOf(double step)
{
    int decimals = 0;
    for (double scaled = step; decimals < 9 && std::abs(scaled - std::round(scaled)) > 1e-6 * scaled; scaled *= 10.0)
        ++decimals;
    return decimals;
}

} // namespace

ScaleSlider::ScaleSlider(QWidget* parent)
    : QWidget(parent)
{
    const QFontMetrics fm(sliderFont());
    m_fontHeight = fm.height();
    m_digitWidth = fm.horizontalAdvance(QLatin1Char('0'));
    // The fixed height leaves room for the 35-pixel track, the ticks painted at y 35 to 38 and the
    // text row that starts at y 40.
    setMinimumWidth(150);
    setMinimumHeight(m_fontHeight + 39);
    setMaximumHeight(m_fontHeight + 39);
    setAttribute(Qt::WA_MouseTracking, true);
    m_stepList = {0.0, 100.0};
    // Runs while m_hold is still null, which is why setRange tests the pointer before asking
    // whether a hold is active.
    setRange(0.0, 100.0);
    // The hold's callback puts back the value saved in mousePressEvent and moves the handle to it.
    m_hold = new SliderHold(this, [this](int) {
        m_currentValue = m_pressValue;
        updateHandle();
    });
}

ScaleSlider::~ScaleSlider() = default;

bool ScaleSlider::isDragging() const
{
    return m_hold->isHeld();
}

double ScaleSlider::travel() const
{
    // Pixels the handle's left edge can move. Width 200 with side margins 10 gives 200 - 35 - 20 =
    // 145. It is zero or negative on a narrow widget, which accordingValue and updateValue test
    // for.
    return width() - kHandleSize - 2 * m_sideMargins;
}

double ScaleSlider::shownValue(double internal) const
{
    // Turns the internal form into the value users see: a logarithmic internal 2 is 100, and every
    // other type is returned as is.
    return m_scaleType == Logarithmic ? std::pow(10.0, internal) : internal;
}

double ScaleSlider::currentValue() const
{
    return shownValue(m_currentValue);
}

double ScaleSlider::clampToLimits(double v) const
{
    // The limits are in internal form, so for Logarithmic v must already be a logarithm. NaN is
    // taken as the lower limit.
    if (std::isnan(v))
        return m_lowerLimit;
    if (v < m_lowerLimit)
        return m_lowerLimit;
    if (v > m_upperLimit)
        return m_upperLimit;
    return v;
}

double ScaleSlider::nearestStepValue(double value) const
{
    if (!isStepped() || m_stepList.size() < 2)
        return value;
    return m_stepList.at(stepIndex(value));
}

int ScaleSlider::stepIndex(double v) const
{
    // Needs an ascending list. With steps 0, 12, 25, 81, 100 and v 50, the loop stops at the pair
    // 25 and 81. Their middle is 53, so 50 gives index 2 (25) and 53 gives index 3 (81).
    const int n = m_stepList.size();
    if (n < 2)
        return 0;
    // Neighbours s[i] < v <= s[i+1]; the first pair for v at or below s[0], the last pair for
    // v above every step. A value exactly in the middle goes to the upper step.
    int i = 0;
    if (v > m_stepList.at(n - 1)) {
        i = n - 2;
    } else if (v > m_stepList.at(0)) {
        while (i < n - 2 && !(m_stepList.at(i) < v && v <= m_stepList.at(i + 1)))
            ++i;
    }
    const double lo = m_stepList.at(i);
    const double hi = m_stepList.at(i + 1);
    const double mid = lo + (hi - lo) * 0.5;
    return mid > v ? i : i + 1;
}

double ScaleSlider::accordingValue(int x) const
{
    // Inverse of the linear mapping in updateHandle for a left edge x, without rounding. Stepped
    // scales use it too, as a position between the first and last step.
    const double t = travel();
    if (t <= 0.0)
        return m_scaleStart;
    return m_scaleStart + (m_scaleEnd - m_scaleStart) * (x - m_sideMargins) / t;
}

void ScaleSlider::setSideMargins(int margins)
{
    m_sideMargins = margins;
    update();
}

void ScaleSlider::setNudge(double nudge)
{
    m_nudge = nudge;
}

void ScaleSlider::setMaxLabelIntervals(unsigned int intervals)
{
    if (intervals > 4)
        m_maxLabelIntervals = intervals;
}

void ScaleSlider::setMaxStepTicks(int ticks)
{
    // The sign matters for Stepped labels. A magnitude of at least the step count labels every
    // step, a positive value labels every ceil(n / ticks)-th step, and a smaller negative one
    // labels only the ends. Values from -1 to 1 are ignored.
    if (std::abs(ticks) > 1)
        m_maxStepTicks = ticks;
}

void ScaleSlider::setTraditionalLogarithmicScale(bool traditional)
{
    m_traditionalLogScale = traditional;
}

void ScaleSlider::setRange(double minValue, double maxValue)
{
    // Logarithmic limits are stored as base-10 logarithms, so 10 and 1000 become 1 and 3.
    switch (m_scaleType) {
    case Linear:
        m_lowerLimit = minValue;
        m_upperLimit = maxValue;
        break;
    case Logarithmic:
        m_lowerLimit = std::log10(minValue);
        m_upperLimit = std::log10(maxValue);
        break;
    default:
        break; // the step list gives the range
    }
    calculateLabelValues();
    // The handle stands at its value on the new scale; a held one stays under the pointer until
    // its hold ends.
    if (!m_hold || !m_hold->isHeld())
        updateHandle();
}

void ScaleSlider::setCurrentValue(double currentValue)
{
    // A logarithmic value is converted to its logarithm but not snapped. Only the stepped types
    // snap, and every type is then clamped to the limits.
    double v = currentValue;
    if (m_scaleType == Logarithmic)
        v = std::log10(v);
    else if (isStepped())
        v = nearestStepValue(v);
    m_currentValue = clampToLimits(v);
    updateHandle();
}

void ScaleSlider::setCurrentValueString(QString currentValueString)
{
    setCurrentValue(currentValueString.toDouble());
}

void ScaleSlider::setAll(double minValue, double maxValue, double currentValue)
{
    setRange(minValue, maxValue);
    setCurrentValue(currentValue);
}

void ScaleSlider::setScaleType(ScaleSlider::ScaleType type)
{
    // The stored limits keep their form and the handle is not moved; only the label layout is
    // redone. setRange is what stores limits in the form of the new type.
    m_scaleType = type;
    calculateLabelValues();
}

void ScaleSlider::setStepList(QList<double> list)
{
    // The list is stored whatever its size, but only two or more entries change the limits and the
    // labels. The current value is neither snapped to the new list nor moved.
    m_stepList = list;
    if (m_stepList.size() >= 2) {
        m_lowerLimit = m_stepList.first();
        m_upperLimit = m_stepList.last();
        calculateLabelValues();
        update();
    }
}

void ScaleSlider::setPrecision(int precision)
{
    m_precision = precision;
}

void ScaleSlider::updateHandle()
{
    const double t = travel();
    double offset = 0.0;
    if (isStepped()) {
        if (m_labelIntervals > 0.0)
            offset = std::floor(stepIndex(m_currentValue) * (t / m_labelIntervals) + 0.5);
    } else {
        const double span = std::fabs(m_scaleEnd - m_scaleStart);
        if (span > 0.0)
            offset = std::floor(((m_currentValue - m_scaleStart) / span) * t + 0.5);
    }
    m_handle.moveLeft(m_sideMargins + offset);
    update();
}

void ScaleSlider::updateValue()
{
    const double t = travel();
    const double fraction = t > 0.0 ? (m_handle.x() - m_sideMargins) / t : 0.0;
    double v;
    if (isStepped() && !m_stepList.isEmpty()) {
        // Picks the nearest even division. Fraction 0.41 with 4 intervals gives floor(1.64 + 0.5)
        // = 2, the third step, and the index is bounded to the list.
        const int index = static_cast<int>(std::floor(fraction * m_labelIntervals + 0.5));
        v = m_stepList.at(qBound(0, index, m_stepList.size() - 1));
    } else {
        v = m_scaleStart + (m_scaleEnd - m_scaleStart) * fraction;
    }
    // Only the value changes. The handle stays where the drag put it and is not moved onto the
    // step.
    m_currentValue = clampToLimits(v);
}

void ScaleSlider::calculateLabelValues()
{
    if (isStepped()) {
        if (m_stepList.size() >= 2) {
            m_labelIntervals = m_stepList.size() - 1;
            m_scaleStart = m_stepList.first();
            m_scaleEnd = m_stepList.last();
        }
        return;
    }
    if (m_scaleType == Logarithmic && m_traditionalLogScale) {
        // Counts decades for labels at powers of ten, with a partial decade at either end counting
        // as one. Limits 1 and 3 give 2; limits 0.3 and 2.7 give 2 - 1 + 1 + 1 = 3.
        double decades = std::floor(m_upperLimit) - std::ceil(m_lowerLimit);
        if (m_lowerLimit != std::floor(m_lowerLimit))
            decades += 1;
        if (m_upperLimit != std::floor(m_upperLimit))
            decades += 1;
        m_labelIntervals = decades;
        m_scaleStart = m_lowerLimit;
        m_scaleEnd = m_upperLimit;
        return;
    }
    const QFontMetrics fm(font());
    const double lowWidth =
        fm.horizontalAdvance(QString::number(shownValue(m_lowerLimit), 'f', m_precision)) + 10;
    const double highWidth =
        fm.horizontalAdvance(QString::number(shownValue(m_upperLimit), 'f', m_precision)) + 10;
    m_labelWidth = qMax(35.0, qMax(lowWidth, highWidth));
    // Allows about one label per 100 pixels left between the end labels, and at least 1. Width 400
    // with label width 35 gives 3.3.
    const double count = qMax(1.0, (width() - 2 * m_labelWidth) / 100.0);
    const double raw = (m_upperLimit - m_lowerLimit) / count;
    double intervals = count;
    m_labelStep = 0.0;
    if (raw > 0.0 && std::isfinite(raw)) {
        // Picks the largest of 5, 2.5 or 2 times p that raw still exceeds, or else p itself. Range
        // 0 to 100 with count 3.3 gives raw 30.3, p 10 and step 25.
        const double p = std::pow(10.0, std::floor(std::log10(raw)));
        double step = p;
        if (raw > 5 * p)
            step = 5 * p;
        else if (raw > 2.5 * p)
            step = 2.5 * p;
        else if (raw > 2 * p)
            step = 2 * p;
        // Counts whole steps between the limits, rounded outward, so 0 to 100 by 25 gives 4. At
        // least count intervals are kept, and m_maxLabelIntervals caps the result.
        const double n = std::ceil(m_upperLimit / step) - std::floor(m_lowerLimit / step);
        intervals = qMax(n, count);
        m_labelStep = step;
    }
    m_labelIntervals = qMin(intervals, static_cast<double>(m_maxLabelIntervals));
    m_scaleStart = m_lowerLimit;
    m_scaleEnd = m_upperLimit;
}

QList<ScaleSlider::Label> ScaleSlider::scaleLabels() const
{
    QList<Label> labels;
    const double t = travel();
    const double intervals = m_labelIntervals;
    if (!(intervals > 0.0) || !std::isfinite(intervals))
        return labels;

    if (m_scaleType == Logarithmic && m_traditionalLogScale) {
        // Traditional log labels put the limits at the ends and powers of ten between them. The
        // inner labels are spread evenly over the travel less the share of a partial top decade,
        // and the overlap filter then thins them.
        const int w = static_cast<int>(
            t - ((m_upperLimit - std::floor(m_upperLimit)) / (m_upperLimit - m_lowerLimit)) * t);
        labels.append({m_sideMargins + kHandleHalf,
                       QString::number(std::pow(10.0, m_lowerLimit), 'f', 0)});
        const int last = static_cast<int>(intervals);
        double decade = m_lowerLimit == std::floor(m_lowerLimit) ? m_lowerLimit + 1
                                                                 : std::ceil(m_lowerLimit);
        double tickValue = std::pow(10.0, decade);
        for (int i = 1; i < last && last > 1; ++i) {
            const int x = static_cast<int>(
                std::lround(m_sideMargins + kHandleHalf + double(w) / (last - 1) * i));
            labels.append({x, QString::number(tickValue, 'f', 0)});
            tickValue *= 10.0;
        }
        labels.append({width() - 19 - m_sideMargins,
                       QString::number(std::pow(10.0, m_upperLimit), 'f', 0)});
        return withoutOverlaps(labels);
    }

    // A linear scale is labelled at its ends and at the round values between them (multiples of
    // the label step), each at the place the handle takes for it: not at even divisions of an
    // odd range, whose values (406.7) tell the user nothing.
    const double span = m_scaleEnd - m_scaleStart;
    if (m_scaleType == Linear && m_labelStep > 0.0 && span > 0.0 && std::isfinite(span)) {
        // Left-edge position of the value over travel - 1, plus the offset to the handle's mark.
        // With travel 145 on a 0 to 100 scale, value 25 sits floor(144 * 0.25) = 36 pixels in.
        const auto xOf = [&](double value) {
            return m_sideMargins + kHandleHalf + static_cast<int>(std::floor((t - 1) * (value - m_scaleStart) / span));
        };
        // Inner labels show at least the decimals their step needs, so step 0.25 with precision 1
        // still gets 2. The ends use the precision.
        const int decimals = qMax(m_precision, decimalsOf(m_labelStep));
        labels.append({xOf(m_scaleStart), numberWithoutTrailingZeros(m_scaleStart, m_precision)});
        // Takes the inner multiples strictly between the ends. 0 to 100 by 25 gives k from 1 to 3
        // (labels 25, 50, 75), and the loop bound also caps their count at m_maxLabelIntervals.
        const double first = std::floor(m_scaleStart / m_labelStep) + 1.0;
        const double last = std::ceil(m_scaleEnd / m_labelStep) - 1.0;
        for (double k = first; k <= last && k - first < m_maxLabelIntervals; k += 1.0)
            labels.append({xOf(k * m_labelStep), numberWithoutTrailingZeros(k * m_labelStep, decimals)});
        labels.append({xOf(m_scaleEnd), numberWithoutTrailingZeros(m_scaleEnd, m_precision)});
        return withoutOverlaps(labels);
    }

    const int n = m_stepList.size();
    int every = 0; // Stepped: label every n-th step; 0 labels only the ends
    if (m_scaleType == Stepped) {
        // With n 11 and m_maxStepTicks 4, every = (11 + 3) / 4 = 3, so ticks 0, 3, 6 and 9 are
        // labelled, plus the end tick. The default -10 against 5 steps labels every step.
        if (std::abs(m_maxStepTicks) >= n)
            every = 1;
        else if (m_maxStepTicks > 0)
            every = (n + m_maxStepTicks - 1) / m_maxStepTicks;
    }
    // This loop serves logarithmic scales without decades, both stepped types, and linear scales
    // that got no label step. Ticks sit at even divisions of travel - 1.
    for (int i = 0; i <= intervals; ++i) {
        const int x = m_sideMargins + kHandleHalf
                      + static_cast<int>(std::floor(((t - 1) * i) / intervals));
        const double value = m_scaleStart + (m_scaleEnd - m_scaleStart) * i / intervals;
        const bool end = i == 0 || i == intervals;
        switch (m_scaleType) {
        case Linear:
            labels.append({x, QString::number(value, 'f', m_precision)});
            break;
        case Logarithmic:
            labels.append({x, numberWithSignificantDigits(std::pow(10.0, value), 2)});
            break;
        case Stepped:
            if (end || (every > 0 && i % every == 0)) {
                double stepValue = i == 0 ? m_scaleStart : m_scaleEnd;
                if (!end && i < n)
                    stepValue = m_stepList.at(i);
                labels.append({x, roundedInteger(stepValue)});
            }
            break;
        case SteppedSignificant:
            // The step the handle takes at this tick, not a value between the ends: the
            // steps need not be evenly spaced (rates of a divider are not).
            if (end || intervals <= std::abs(m_maxStepTicks))
                labels.append({x, numberWithSignificantDigits(i < n ? m_stepList.at(i) : value, 2)});
            break;
        }
    }
    return withoutOverlaps(labels);
}

QList<ScaleSlider::Label> ScaleSlider::withoutOverlaps(const QList<Label>& labels) const
{
    // A label is drawn centred on its tick, one digit width per character; a label that would
    // touch the one before it is left out. The last label always stays, in place of the one
    // before it when those two would touch.
    const auto left = [this](const Label& label) { return label.first - label.second.size() * m_digitWidth / 2; };
    // With digit width 7, a label "100" at x 50 spans 40 to 61, so the next label must start at 68
    // or further right.
    const auto right = [this](const Label& label) {
        return label.first - label.second.size() * m_digitWidth / 2 + label.second.size() * m_digitWidth;
    };
    const int gap = m_digitWidth;
    QList<Label> kept;
    for (int i = 0; i < labels.size(); ++i) {
        const Label& label = labels.at(i);
        const bool last = i == labels.size() - 1;
        if (!kept.isEmpty() && left(label) < right(kept.last()) + gap) {
            if (!last)
                continue;
            // When only the first label is kept, it is not removed, so the first and last labels
            // can both stay even though they touch.
            if (kept.size() > 1)
                kept.removeLast();
        }
        kept.append(label);
    }
    return kept;
}

bool ScaleSlider::insideHandle(const QPoint& p) const
{
    return p.x() > m_handle.left() && p.x() < m_handle.left() + m_handle.width()
           && p.y() > m_handle.top() && p.y() < m_handle.top() + m_handle.height();
}

void ScaleSlider::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->localPos().toPoint();
    if (!insideHandle(p) || !m_hold->begin(event, 1))
        return;
    // Saves the anchor, left edge and value at the press. The drag measures from the anchor, the
    // release compares with the value, and the hold's callback restores it.
    m_dragAnchor = p.x();
    m_pressX = m_handle.x();
    m_pressValue = m_currentValue;
    emit handleGrapped();
}

void ScaleSlider::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->localPos().toPoint();
    if (m_hold->drags(event)) {
        // The drag is incremental: each accepted move adds the pointer's travel since the last
        // anchor to the handle's left edge.
        const double newX = m_handle.x() + (p.x() - m_dragAnchor);
        const double v = accordingValue(static_cast<int>(std::lround(newX)));
        // The handle moves only while its value stays within the limits. Past an end, the value
        // goes to that limit once and the handle stays put. While the value already sits at the
        // limit the anchor is not renewed, so the pointer must come back before the handle follows
        // again.
        if (v >= m_lowerLimit && v <= m_upperLimit) {
            m_handle.moveLeft(newX);
            updateValue();
            // An exact return to the press position restores the press value, which the
            // position-to-value mapping need not give back.
            if (newX == m_pressX)
                m_currentValue = m_pressValue; // back where it was pressed: the value it had
            m_dragAnchor = p.x();
        } else if (v < m_lowerLimit && m_currentValue != m_lowerLimit) {
            m_currentValue = m_lowerLimit;
            m_dragAnchor = p.x();
        } else if (v > m_upperLimit && m_currentValue != m_upperLimit) {
            m_currentValue = m_upperLimit;
            m_dragAnchor = p.x();
        }
        update();
        // Sent on every move during the hold, whether or not the value changed.
        emit handleMoved(currentValue());
        m_hold->step();
    }
    const bool hover = insideHandle(p);
    if (hover != m_hover) {
        m_hover = hover;
        update();
    }
}

void ScaleSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_hold->isRelease(event))
        return;
    // Released off the handle, so the hover ends now; leaveEvent kept it during the drag.
    if (!insideHandle(event->localPos().toPoint())) {
        m_hover = false;
        update();
    }
    const bool changed = m_currentValue != m_pressValue;
    m_hold->release(changed);
    if (changed)
        emit handleFinishedMoving(currentValue());
}

void ScaleSlider::wheelEvent(QWheelEvent* event)
{
    // Taken and dropped: neither the value nor a surrounding page moves.
    event->accept();
}

void ScaleSlider::leaveEvent(QEvent* event)
{
    // During a drag the hover stays on, so the handle keeps its hover colour while the pointer is
    // outside.
    if (!isDragging() && m_hover) {
        m_hover = false;
        update();
    }
    QWidget::leaveEvent(event);
}

void ScaleSlider::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The label layout depends on the width, so it is redone before the handle is placed with the
    // new travel.
    calculateLabelValues();
    updateHandle();
}

void ScaleSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(sliderFont());
    painter.setRenderHint(QPainter::Antialiasing, false);

    const QColor trackColor(0xC5, 0xC6, 0xC6);
    QColor handleColor(0x87, 0x21, 0x2E);
    if (!isEnabled())
        handleColor = QColor(0xA6, 0xA6, 0xA6);
    else if (m_hover || isDragging())
        handleColor = QColor(0xED, 0x6E, 0x00);
    const QColor textColor(0x44, 0x44, 0x44);

    painter.setPen(textColor);
    // Ticks run from y 35 to 38 under the track. Each label is centred on its tick in a box one
    // digit width per character, the same estimate withoutOverlaps uses.
    for (const Label& label : scaleLabels()) {
        const int x = label.first;
        painter.drawLine(x, 35, x, 38);
        const int l = label.second.size() * m_digitWidth;
        const QRect textRect(x - l / 2, 40, l, m_fontHeight);
        painter.drawText(textRect, Qt::AlignHCenter, label.second);
    }

    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(trackColor);
    painter.setBrush(trackColor);
    painter.drawRoundedRect(QRectF(m_sideMargins, 0, width() - 1 - 2 * m_sideMargins, 35), 6, 6);

    painter.setPen(handleColor);
    painter.setBrush(handleColor);
    painter.drawRoundedRect(m_handle, 6, 6);

    painter.setRenderHint(QPainter::Antialiasing, false);
    QPen mark(Qt::white, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter.setPen(mark);
    const int markX = static_cast<int>(m_handle.x() + kHandleHalf);
    painter.drawLine(markX, 35, markX, 30);
}
