/*
 * Implements a horizontal or vertical slider with one or two handles. Handle positions run from 0
 * to kMaxPosition and map to values on a linear or square scale, either free or snapped to a step
 * list. Setters funnel through priSetValue, updateValue or validateRanges. These keep values
 * inside the range and, for two handles, within the allowed distance of each other, then recompute
 * handle positions, while buildLabelList lays out the end, step and round-value labels that
 * paintEvent draws. mousePressEvent saves press positions and values for m_hold, mouseMoveEvent
 * moves the held handle from them, and mouseReleaseEvent snaps and reports; arrow keys step the
 * selected handles.
 */
#include "scalesliderng.h"

#include "lineeditnumber.h"
#include "sliderhold.h"

#include <QtGui/QFocusEvent>
#include <QtGui/QFontMetrics>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>

#include <algorithm>
#include <cmath>

namespace {

const QColor kGrooveColor(0xC5, 0xC6, 0xC6);
const QColor kHandleDisabled(0xA6, 0xA6, 0xA6);
const QColor kHandleNormal(0x87, 0x21, 0x2E);
const QColor kHandleHover(0xED, 0x6E, 0x00);
const QColor kHandleActiveFill(0x87, 0x21, 0x2E, 200);
const QColor kHandleActiveOutline(0xFF, 0xFF, 0xFF);
const QColor kScaleColor(0x44, 0x44, 0x44);
// Significant digits of the labels at the ends of a scale.
const int kEndLabelDigits = 5;

// Nearest integer, halves toward plus infinity, computed in double precision so that values far
// beyond the 32-bit range round correctly.
double roundHalfUp(double v)
{
    return std::floor(v + 0.5);
}

int clampPosition(int position)
{
    return std::max(0, std::min(ScaleSliderNG::kMaxPosition, position));
}

// A position from a fraction of the travel; non-finite fractions give 0.
int fractionToPosition(double fraction)
{
    if (!std::isfinite(fraction))
        return 0;
    // Clamped into 0 to 1 before scaling, so a value beyond either end sits at that end.
    fraction = std::max(0.0, std::min(1.0, fraction));
    return qRound(fraction * ScaleSliderNG::kMaxPosition);
}

} // namespace

ScaleSliderNG::ScaleSliderNG(Qt::Orientation orientation, ScaleSliderNG::ScaleType type, QWidget* parent)
    : QWidget(parent)
    , m_orientation(orientation)
    , m_scaleType(type)
{
    m_hold = new SliderHold(this, [this](int handles) {
        // Both values as at the press: a handle the drag pushed along goes back with the held one.
        // (The other handle's press value follows what the program set during the hold.)
        m_value[0] = m_pressValue[0];
        m_value[1] = m_pressValue[1];
        for (int i = 0; i < 2; ++i) {
            if ((handles >> i) & 1)
                validateValues(i);
        }
        m_handlePos[0] = value2Handle(m_value[0]);
        m_handlePos[1] = value2Handle(m_value[1]);
        update();
    });
    setFocusPolicy(Qt::StrongFocus);
    // Sets the label font before setOrientation measures it.
    initSliderSize(false);
    // The default steps are used only by the stepped types and do not set the range; setSteps
    // does.
    m_steps = {0.0, 12.0, 25.0, 81.0, 100.0};
    setAttribute(Qt::WA_MouseTracking);
    setOrientation(orientation);
    priSetValue(0.0, 0);
}

ScaleSliderNG::~ScaleSliderNG() = default;

bool ScaleSliderNG::isHandleHeld(int index) const
{
    return (index == 0 || index == 1) && m_hold->holds(index);
}

bool ScaleSliderNG::anyDragging() const
{
    return m_hold->isHeld();
}

// ---------------------------------------------------------------------------------------------
// Value model

double ScaleSliderNG::handle2Value(int position) const
{
    const double span = m_maximum - m_minimum;
    switch (m_scaleType) {
    case Linear:
    case LinearSteps:
        // Position over kMaxPosition is the fraction of the span. A descending range maps the same
        // way, with values falling as the handle moves.
        return m_minimum + span * double(position) / kMaxPosition;
    case Square:
    case SquareSteps:
        // The value grows with the square of the position. value2Handle takes the square root, so
        // a value a quarter of the way along the span sits at half the travel.
        return m_minimum + span * double(position) * double(position) / 1e10;
    }
    return 0.0;
}

int ScaleSliderNG::value2Handle(double value) const
{
    const double span = m_maximum - m_minimum;
    switch (m_scaleType) {
    case Linear:
    case LinearSteps:
        // A range with min equal to max divides by zero, and fractionToPosition turns the infinite
        // or NaN result into position 0.
        return fractionToPosition((value - m_minimum) / span);
    case Square:
    case SquareSteps: {
        // The square root of the fraction: the same as sqrt(v - min) / sqrt(max - min) for an
        // ascending range, and still defined for a descending one.
        const double fraction = (value - m_minimum) / span;
        return fractionToPosition(fraction > 0.0 ? std::sqrt(fraction) : 0.0);
    }
    }
    return 0;
}

double ScaleSliderNG::nearestStepValue(double value) const
{
    if (!isStepped() || m_steps.size() < 2)
        return value;
    const int n = m_steps.size();
    int i = 0;
    // Needs an ascending list. Steps 0, 12, 25, 81, 100 and value 50 stop at the pair 25 and 81,
    // whose middle is 53. So 50 gives 25, 53 or more gives 81, and a value past either end gives
    // that end.
    while (i < n - 2 && value > m_steps.at(i + 1))
        ++i;
    const double lower = m_steps.at(i);
    const double upper = m_steps.at(i + 1);
    const double middle = lower + (upper - lower) * 0.5;
    return value < middle ? lower : upper;
}

double ScaleSliderNG::prevStepValue(int index) const
{
    const double value = m_value[index];
    // Only an exact match counts as being on a step. Otherwise indexOf gives -1, which leaves the
    // value unchanged going back but gives the first step going forward.
    const int k = m_steps.indexOf(value);
    return k < 1 ? value : m_steps.at(k - 1);
}

double ScaleSliderNG::nextStepValue(int index) const
{
    const double value = m_value[index];
    const int k = m_steps.indexOf(value);
    return k >= m_steps.size() - 1 ? value : m_steps.at(k + 1);
}

void ScaleSliderNG::priSetValue(double value, int index)
{
    if (index != 0 && index != 1)
        return;
    if (std::isnan(value))
        return; // not a number: nothing sensible to store or to show
    // Keeps the values from before the change, so only handles whose value moved get a new
    // position.
    const double old[2] = {m_value[0], m_value[1]};
    if (isStepped())
        value = nearestStepValue(value);
    if (isKnownType())
        m_value[index] = value;
    // A handle the user holds stays where it is: the other one is kept in order against it.
    validateValues(isHandleHeld(1 - index) ? 1 - index : index);
    for (int i = 0; i < 2; ++i) {
        if (m_value[i] != old[i])
            m_handlePos[i] = value2Handle(m_value[i]);
    }
    update();
}

void ScaleSliderNG::validateValues(int index)
{
    // Ascending bounds; a descending range is used as the interval between its two ends.
    const double lo = std::min(m_minimum, m_maximum);
    const double hi = std::max(m_minimum, m_maximum);
    double& v0 = m_value[0];
    double& v1 = m_value[1];

    // With one handle, only the given value is clamped into the range; any other index changes
    // nothing.
    if (!m_doubleSlider) {
        if (index == 0 || index == 1)
            m_value[index] = std::max(lo, std::min(hi, m_value[index]));
        return;
    }

    const double dmin = m_minHandleDistance;
    const double dmax = m_maxHandleDistance;
    // When handle 0 moves, it stays in lo to hi - dmin, and handle 1 is pushed into v0 + dmin to
    // v0 + dmax. Take range 0 to 100 with distances 5 and 50: v0 98 becomes 95 and v1 rises to at
    // least 100, while v0 10 with v1 80 pulls v1 down to 60. The minimum distance is applied last,
    // so it wins when the two conflict.
    if (index == 0) {
        v0 = std::min(v0, hi - dmin);
        v0 = std::max(v0, lo);
        v1 = std::min(v1, v0 + dmax);
        v1 = std::max(v1, v0 + dmin);
    } else if (index == 1) {
        v1 = std::min(v1, hi);
        v1 = std::max(v1, lo + dmin);
        v0 = std::max(v0, v1 - dmax);
        v0 = std::min(v0, v1 - dmin);
    }
}

void ScaleSliderNG::updateValue(int index, bool snapToSteps, bool quiet)
{
    if (index != 0 && index != 1)
        return;
    const double old[2] = {m_value[0], m_value[1]};

    // Positions do not land on round values, so the value is rounded to m_valuePrecision decimals
    // unless a stepped slider is asked to snap. Precision 1 turns 12.34 into floor(123.4 + 0.5) /
    // 10 = 12.3.
    double v = handle2Value(m_handlePos[index]);
    if (isStepped() && snapToSteps) {
        v = nearestStepValue(v);
    } else {
        const double scale = std::pow(10.0, m_valuePrecision);
        v = roundHalfUp(v * scale) / scale;
    }
    if (isKnownType())
        m_value[index] = v;
    // Validation may push the other handle along. Each handle whose value changed is then put back
    // on its value's exact position and, unless quiet, reported as changing.
    validateValues(index);

    if (m_value[0] != old[0]) {
        m_handlePos[0] = value2Handle(m_value[0]);
        if (!quiet)
            emit valueChanging0(m_value[0]);
    }
    if (m_value[1] != old[1]) {
        m_handlePos[1] = value2Handle(m_value[1]);
        if (!quiet)
            emit valueChanging1(m_value[1]);
    }
    update();
}

void ScaleSliderNG::validateRanges(bool ignoreValueChanges)
{
    const double old[2] = {m_value[0], m_value[1]};

    // Clamps for handle 0's rules, then snaps and clamps each value through priSetValue.
    // priSetValue repositions only values that changed, but a new range moves even an unchanged
    // value, so both positions are set again afterwards.
    validateValues(0);
    priSetValue(m_value[0], 0);
    priSetValue(m_value[1], 1);
    // The handles follow the values in the new range: a value that stays inside keeps its
    // value, one outside moves to the nearest end.
    m_handlePos[0] = value2Handle(m_value[0]);
    m_handlePos[1] = value2Handle(m_value[1]);
    buildLabelList();
    update();

    if (!ignoreValueChanges)
        reportChanges(old);
}

// ---------------------------------------------------------------------------------------------
// Setters and slots

void ScaleSliderNG::setFreeValue(double value, int index)
{
    // A held handle follows only the user, and values set for it meanwhile are dropped.
    if (isHandleHeld(index))
        return;
    priSetValue(value, index);
    // Set from outside during the other handle's hold: not the drag's change, not reported again
    // at the release.
    if (anyDragging())
        m_pressValue[index] = m_value[index];
}

void ScaleSliderNG::setValue0(double value)
{
    setFreeValue(value, 0);
}

void ScaleSliderNG::setValue1(double value)
{
    setFreeValue(value, 1);
}

void ScaleSliderNG::changeValueOf(int index, double value)
{
    if (isHandleHeld(index))
        return;
    setFreeValue(value, index);
    // Unlike setValue0 and setValue1, both signals are sent even when the value did not change.
    if (index == 0) {
        emit valueChanging0(m_value[0]);
        emit valueChanged0(m_value[0]);
    } else {
        emit valueChanging1(m_value[1]);
        emit valueChanged1(m_value[1]);
    }
}

void ScaleSliderNG::changeValue0(double value)
{
    changeValueOf(0, value);
}

void ScaleSliderNG::changeValue1(double value)
{
    changeValueOf(1, value);
}

void ScaleSliderNG::setHandlePositionOf(int index, int position)
{
    if (isHandleHeld(index))
        return;
    // Clamps into the position range, then turns the position into a snapped value. That puts the
    // handle back on the value's exact position and emits the changing signal.
    m_handlePos[index] = clampPosition(position);
    updateValue(index, true, false);
    if (anyDragging())
        m_pressValue[index] = m_value[index]; // as setFreeValue
    update();
}

void ScaleSliderNG::setHandlePosition0(int position)
{
    setHandlePositionOf(0, position);
}

void ScaleSliderNG::setHandlePosition1(int position)
{
    setHandlePositionOf(1, position);
}

void ScaleSliderNG::changeHandlePosition0(int position)
{
    setHandlePositionOf(0, position);
    // Sent after the position is set, whether or not the value changed.
    emit valueChanged0(m_value[0]);
}

void ScaleSliderNG::changeHandlePosition1(int position)
{
    setHandlePositionOf(1, position);
    emit valueChanged1(m_value[1]);
}

void ScaleSliderNG::setRange(double min, double max, bool ignoreValueChanges)
{
    // Stepped types take their range from setSteps only.
    if (m_scaleType != Linear && m_scaleType != Square)
        return;
    m_minimum = min;
    m_maximum = max;
    validateRanges(ignoreValueChanges);
}

void ScaleSliderNG::setDoubleRange(double min, double max, bool ignoreValueChanges)
{
    // These are the smallest and largest distances between the two values of a double slider, not
    // the range.
    m_minHandleDistance = min;
    m_maxHandleDistance = max;
    validateRanges(ignoreValueChanges);
}

void ScaleSliderNG::setSteps(QList<double> steps)
{
    if (!isStepped())
        return;
    // An empty list gives the range 0 to 0, and a single step gives min at that step and max 0.
    m_minimum = 0.0;
    m_maximum = 0.0;
    m_steps = steps;
    if (!m_steps.isEmpty())
        m_minimum = m_steps.first();
    if (m_steps.size() >= 2)
        m_maximum = m_steps.last();
    validateRanges(false);
}

void ScaleSliderNG::setDoubleSlider(bool on)
{
    m_doubleSlider = on;
    // Turning the second handle on or off re-applies the distance rules and may report changed
    // values.
    validateRanges(false);
}

void ScaleSliderNG::setScaleType(ScaleSliderNG::ScaleType type)
{
    m_scaleType = type;
    // Recomputes sizes and the label layout for the new type. The values are not re-validated or
    // snapped here.
    setOrientation(m_orientation);
}

void ScaleSliderNG::setValuePrecision(int decimals)
{
    m_valuePrecision = decimals;
}

void ScaleSliderNG::setLabelDigits(int digits)
{
    m_labelDigits = digits;
    buildLabelList();
    update();
}

void ScaleSliderNG::setLabelDecimalDigits(int digits)
{
    m_labelDecimalDigits = digits;
    buildLabelList();
    update();
}

void ScaleSliderNG::setLabelRoundingDigits(int digits)
{
    m_labelRoundingDigits = digits;
    buildLabelList();
    update();
}

void ScaleSliderNG::setMaxLabels(int maxLabels)
{
    // Holds at least 2, but fewer than 3 leaves the free scales with end labels only. It takes
    // effect when the labels are next rebuilt.
    m_maxLabels = std::max(maxLabels, 2);
    update();
}

void ScaleSliderNG::setHideHandleOnDisable(bool hide)
{
    m_hideHandleOnDisable = hide;
    update();
}

void ScaleSliderNG::setSideMargins(int px)
{
    m_sideMargins = px;
    adjustSize();
}

void ScaleSliderNG::setSliderSize(bool small, bool showScale, bool showFrame)
{
    // Sizes the strips and the font. The widget's fixed cross size is set by setOrientation, not
    // here.
    initSliderSize(small);
    m_showScale = showScale;
    m_showFrame = showFrame;
    adjustSize();
}

void ScaleSliderNG::initSliderSize(bool small)
{
    m_handleStripThickness = small ? 18 : 35;
    m_handleSize = small ? 18 : 35;
    m_radius = small ? 4 : 6;
    m_tickStripThickness = small ? 2 : 5;
    m_shortTickBase = small ? 2 : 5;
    m_labelFontSize = small ? 6 : 10;
    setFont(QFont(QStringLiteral("Calibri"), m_labelFontSize));
}

// ---------------------------------------------------------------------------------------------
// Geometry

void ScaleSliderNG::setOrientation(Qt::Orientation orientation)
{
    const QFontMetrics metrics(font());
    // A 'Q' advance times the digit count serves as the width of any label.
    m_labelWidth = metrics.horizontalAdvance(QLatin1Char('Q')) * m_labelDigits;
    m_labelHeight = metrics.height();
    m_orientation = orientation;

    // Adds the handle strip, the tick strip and a pixel gap after each: 35 + 5 + 2 = 42 at normal
    // size and 18 + 2 + 2 = 22 when small.
    const int depth = m_handleStripThickness + m_tickStripThickness + 2;
    if (orientation == Qt::Horizontal) {
        // The cross size is fixed to the strips plus a label row and a pixel, while the length can
        // grow.
        const int height = depth + m_labelHeight + 1;
        setMinimumHeight(height);
        setMaximumHeight(height);
        setMinimumWidth(150);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        const int width = depth + m_labelWidth + 1;
        setMinimumWidth(width);
        setMaximumWidth(width);
        setMinimumHeight(150);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
    adjustSize();
    update();
}

QSize ScaleSliderNG::sizeHint() const
{
    if (m_orientation == Qt::Horizontal)
        return QSize(1024, minimumHeight());
    return QSize(minimumWidth(), 1024);
}

void ScaleSliderNG::adjustSize()
{
    const int w = width();
    const int h = height();
    const int s = m_handleStripThickness;
    const int t = m_tickStripThickness;
    const int m = m_sideMargins;
    if (m_orientation == Qt::Horizontal) {
        // Horizontal layout: the handle strip is on top between the margins, the tick strip one
        // pixel below, and the labels across the full width below that. Width 300, margins 10 and
        // handle 35 give travel 245 for the handle's left edge.
        m_handleStrip = QRect(QPoint(m, 0), QPoint(w - 1 - m, s - 1));
        m_tickStrip = QRect(QPoint(m, s + 1), QPoint(w - 1 - m, s + t));
        m_labelArea = QRect(QPoint(0, s + t + 2), QPoint(w - 1, s + t + 1 + m_labelHeight));
        m_travel = w - 2 * m - s;
    } else {
        // Vertical layout: labels on the left, then ticks, then the handle strip. There are no
        // side margins, and travel is the height less the handle.
        const int lw = m_labelWidth;
        m_labelArea = QRect(QPoint(0, 0), QPoint(lw - 1, h - 1));
        m_tickStrip = QRect(QPoint(lw + 1, 0), QPoint(lw + t, h - 1));
        m_handleStrip = QRect(QPoint(lw + t + 2, 0), QPoint(lw + t + 1 + s, h - 1));
        m_travel = h - s;
    }
    buildLabelList();
}

QRect ScaleSliderNG::getHandleRect(int index) const
{
    // A single slider has no second handle, and the null rect makes hit tests and painting skip
    // it.
    if ((index != 0 && index != 1) || (index == 1 && !m_doubleSlider))
        return QRect();
    const int p = m_handlePos[index];
    const double perUnit = double(m_travel) / kMaxPosition;
    if (m_orientation == Qt::Horizontal)
        return QRect(m_handleStrip.left() + qRound(perUnit * p), m_handleStrip.top(), m_handleSize, m_handleSize);
    // Vertical positions count up from the bottom, so kMaxPosition is at the top.
    return QRect(m_handleStrip.left(), m_handleStrip.top() + qRound(perUnit * (kMaxPosition - p)),
                 m_handleSize, m_handleSize);
}

bool ScaleSliderNG::isAboveHandle(QPoint point, int index) const
{
    const QRect r = getHandleRect(index);
    if (r.isNull())
        return false;
    // QRect::right() and bottom() are the last pixels and the comparisons are strict, so the outer
    // ring of the handle is not a hit.
    return point.x() > r.left() && point.x() < r.right() && point.y() > r.top() && point.y() < r.bottom();
}

// ---------------------------------------------------------------------------------------------
// Events

bool ScaleSliderNG::event(QEvent* event)
{
    // Tab and Backtab are handled here because QWidget::event uses them to move focus before
    // keyPressEvent would see them. On a double slider, Tab goes from handle 0 to handle 1 and
    // Backtab goes back; otherwise focus moves on as usual.
    if (event->type() == QEvent::KeyPress && m_doubleSlider && hasFocus()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab && m_selected[0]) {
            m_selected[0] = false;
            m_selected[1] = true;
            update();
            event->accept();
            return true;
        }
        if (key->key() == Qt::Key_Backtab && m_selected[1]) {
            m_selected[1] = false;
            m_selected[0] = true;
            update();
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void ScaleSliderNG::mousePressEvent(QMouseEvent* event)
{
    if (anyDragging())
        return; // another button while one holds a handle
    setFocus(Qt::OtherFocusReason);

    const QPoint p(qRound(event->localPos().x()), qRound(event->localPos().y()));
    // Bit mask of the handles under the pointer; a disabled slider offers none.
    int handles = 0;
    for (int i = 0; i < 2; ++i) {
        if (i == 1 && !m_doubleSlider)
            break;
        if (isEnabled() && isAboveHandle(p, i))
            handles |= 1 << i;
    }
    if (!m_hold->begin(event, handles))
        return;
    // Drag offsets are measured from these press values. The release compares with them and the
    // hold's callback restores them.
    m_pressPos = p;
    for (int i = 0; i < 2; ++i) {
        m_pressHandlePos[i] = m_handlePos[i];
        m_pressValue[i] = m_value[i];
    }
    update();
    if (handles == 3) {
        // Overlapping handles: the first movement decides which one is meant.
        m_selected[0] = false;
        m_selected[1] = false;
    } else {
        m_selected[0] = isHandleHeld(0);
        m_selected[1] = isHandleHeld(1);
    }
    emit handleGrapped();
}

void ScaleSliderNG::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p(qRound(event->localPos().x()), qRound(event->localPos().y()));
    bool stepped = false;

    if (m_hold->drags(event)) {
        // Measured from the press, not from the last move, and upward counts as positive on a
        // vertical slider.
        const int delta = m_orientation == Qt::Horizontal ? p.x() - m_pressPos.x() : m_pressPos.y() - p.y();
        if (isHandleHeld(0) && isHandleHeld(1)) {
            // When both handles were under the press, a delta below 1 (none or backward) keeps
            // handle 0 and a forward one keeps handle 1.
            const int kept = delta < 1 ? 0 : 1;
            m_selected[1 - kept] = false;
            m_hold->narrow(1 << kept);
        }
        const int i = isHandleHeld(0) ? 0 : 1;
        if (m_travel > 0) {
            // Scales the pixel offset into positions, adds it to the position at the press and
            // clamps. Values are rounded, not snapped, while the hold lasts.
            const int offset = qRound(double(delta) / m_travel * kMaxPosition);
            m_handlePos[i] = clampPosition(offset + m_pressHandlePos[i]);
            updateValue(i, false, false);
            stepped = true;
            m_hold->step();
        }
    }

    bool hoverChanged = false;
    for (int i = 0; i < 2; ++i) {
        // No handle shows hover while any handle is held.
        const bool hover = !anyDragging() && isAboveHandle(p, i);
        if (hover != m_hover[i]) {
            m_hover[i] = hover;
            hoverChanged = true;
        }
    }
    if (hoverChanged || stepped)
        update();
}

void ScaleSliderNG::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_hold->isRelease(event))
        return;

    // A stepped slider snaps here; a value is reported only when it differs from the press.
    for (int i = 0; i < 2; ++i) {
        // priSetValue snaps stepped values and re-applies the range rules.
        if (m_value[i] != m_pressValue[i])
            priSetValue(m_value[i], i);
    }
    const bool changed0 = m_value[0] != m_pressValue[0];
    const bool changed1 = m_value[1] != m_pressValue[1];

    const QPoint p(qRound(event->localPos().x()), qRound(event->localPos().y()));
    const bool over0 = isAboveHandle(p, 0);
    const bool over1 = isAboveHandle(p, 1);
    // Hover stays only on a handle still under the pointer; when both are under it, both keep
    // theirs.
    if (over0 && over1) {
        // nothing more
    } else if (over0) {
        m_hover[1] = false;
    } else {
        m_hover[0] = false;
        if (!over1)
            m_hover[1] = false;
    }
    update();

    // The hold is over before the release is reported: a value set from the report is shown.
    m_hold->release(changed0 || changed1);
    if (changed0)
        emit valueChanged0(m_value[0]);
    if (changed1)
        emit valueChanged1(m_value[1]);
}

void ScaleSliderNG::leaveEvent(QEvent* event)
{
    bool cleared = false;
    for (int i = 0; i < 2; ++i) {
        if (m_hover[i] && !isHandleHeld(i)) {
            m_hover[i] = false;
            cleared = true;
        }
    }
    if (cleared)
        update();
    QWidget::leaveEvent(event);
}

void ScaleSliderNG::stepWithKey(int index, int steps)
{
    // Only a focused, selected handle steps, and never during a mouse hold.
    if (!hasFocus() || !m_selected[index] || anyDragging())
        return;
    double value = m_value[index];
    if (isStepped()) {
        // Stepped sliders move one step either way, however many steps Shift asks for.
        value = steps > 0 ? nextStepValue(index) : prevStepValue(index);
    } else if (m_scaleType == Linear || m_scaleType == Square) {
        // One shown step of the value, whatever the scale does with positions.
        const double scale = std::pow(10.0, m_valuePrecision);
        // Steps in units of the last shown decimal. Precision 1, value 12.3 and Shift (10 steps)
        // give floor(123 + 10 + 0.5) / 10 = 13.3.
        value = roundHalfUp(value * scale + steps) / scale;
    } else {
        return;
    }
    const double before[2] = {m_value[0], m_value[1]};
    priSetValue(value, index);
    // The change is reported at once, as both changing and changed.
    reportChanges(before);
}

void ScaleSliderNG::reportChanges(const double before[2])
{
    const bool changed0 = m_value[0] != before[0];
    const bool changed1 = m_value[1] != before[1];
    if (changed0)
        emit valueChanging0(m_value[0]);
    if (changed1)
        emit valueChanging1(m_value[1]);
    if (changed0)
        emit valueChanged0(m_value[0]);
    if (changed1)
        emit valueChanged1(m_value[1]);
}

void ScaleSliderNG::keyPressEvent(QKeyEvent* event)
{
    const int step = (event->modifiers() & Qt::ShiftModifier) ? 10 : 1;
    int direction = 0;
    if (m_orientation == Qt::Vertical) {
        if (event->key() == Qt::Key_Up)
            direction = 1;
        else if (event->key() == Qt::Key_Down)
            direction = -1;
    } else {
        if (event->key() == Qt::Key_Right)
            direction = 1;
        else if (event->key() == Qt::Key_Left)
            direction = -1;
    }
    if (direction != 0) {
        stepWithKey(0, direction * step);
        // Handle 0 is tried first, and stepWithKey skips it unless it is selected; handle 1
        // follows if selected.
        if (m_selected[1])
            stepWithKey(1, direction * step);
    }
    QWidget::keyPressEvent(event);
}

void ScaleSliderNG::focusInEvent(QFocusEvent* event)
{
    // Tab into the widget selects handle 0, or handle 1 if handle 0 was still selected on a double
    // slider. Backtab selects handle 1 of a double slider unless handle 1 was already selected.
    // Other focus reasons leave the selection as it is, and a press sets it.
    if (event->reason() == Qt::TabFocusReason) {
        const bool second = m_doubleSlider && m_selected[0];
        m_selected[0] = !second;
        m_selected[1] = second;
    } else if (event->reason() == Qt::BacktabFocusReason) {
        const bool second = m_doubleSlider && !m_selected[1];
        m_selected[0] = !second;
        m_selected[1] = second;
    }
    update();
    QWidget::focusInEvent(event);
}

void ScaleSliderNG::focusOutEvent(QFocusEvent* event)
{
    // No handle stays selected without focus, so the arrow keys and the active look need focus
    // again.
    m_selected[0] = false;
    m_selected[1] = false;
    update();
    QWidget::focusOutEvent(event);
}

void ScaleSliderNG::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    adjustSize();
}

void ScaleSliderNG::showEvent(QShowEvent* event)
{
    // The first show measures the font again through setOrientation, since the widget's font can
    // change between construction and showing.
    if (m_firstShowPending) {
        m_firstShowPending = false;
        setOrientation(m_orientation);
    }
    QWidget::showEvent(event);
}

// ---------------------------------------------------------------------------------------------
// Labels

QString ScaleSliderNG::labelText(double value, int decimals) const
{
    // At most the given decimals, and no more than the value needs: "1", not "1.000000".
    return numberWithoutTrailingZeros(value, decimals);
}

void ScaleSliderNG::setLabelSize(QSize size, tLabelItem& item) const
{
    // Adds two pixels of padding along the axis, so labels that only touch still intersect and one
    // is left out.
    if (m_orientation == Qt::Horizontal)
        item.rect.setSize(QSize(size.width() + 2, size.height()));
    else
        item.rect.setSize(QSize(size.width(), size.height() + 2));
}

void ScaleSliderNG::setLabelRect(int position, tLabelItem& item) const
{
    const double perUnit = double(m_travel) / kMaxPosition;
    const int d = m_handleSize;
    if (m_orientation == Qt::Horizontal) {
        const int x = qRound(perUnit * position);
        const int width = item.rect.width();
        // Centres the label on the handle's centre at that position and keeps it inside the label
        // area. x 100, handle 35, width 30 and margin 10 give a left edge of 100 + 17 - 15 + 10 =
        // 112.
        int left = x + d / 2 - width / 2 + m_sideMargins;
        if (left < 0)
            left = 0;
        if (left + width > m_labelArea.width())
            left = m_labelArea.width() - width;
        item.rect.moveTo(left + m_labelArea.left(), m_labelArea.top());
    } else {
        const int y = qRound(perUnit * (kMaxPosition - position));
        const int height = item.rect.height();
        int top = y + d / 2 - height / 2;
        if (top < 0)
            top = 0;
        if (top + height > m_labelArea.height())
            top = m_labelArea.height() - height;
        item.rect.moveTo(m_labelArea.left(), top + m_labelArea.top());
    }
}

ScaleSliderNG::tLabelItem ScaleSliderNG::makeLabel(double value, int decimals, int position) const
{
    tLabelItem item;
    item.text = labelText(value, decimals);
    const QFontMetrics metrics(font());
    setLabelSize(QSize(metrics.horizontalAdvance(item.text), m_labelHeight), item);
    setLabelRect(position, item);
    return item;
}

void ScaleSliderNG::buildLabelList()
{
    if (!isKnownType())
        return;
    m_labelMap.clear();

    // The ends name the limits, to five significant digits at most: a limit converted from
    // another unit reads 25000, not 25000.006.
    const auto endDecimals = [this](double value) {
        // Counts the digits before the point, at least one. 25000.006 has 5 and gets 0 decimals,
        // 3.14159 gets 4, and 0.5 counts as one digit and gets 4; m_labelDecimalDigits caps them.
        const int whole = value != 0.0 ? qMax(1, int(std::floor(std::log10(std::abs(value)))) + 1) : 1;
        return qBound(0, kEndLabelDigits - whole, m_labelDecimalDigits);
    };
    // End labels sit at positions 0 and kMaxPosition whatever the scale.
    m_labelMap.insert(0, makeLabel(m_minimum, endDecimals(m_minimum), 0));
    m_labelMap.insert(kMaxPosition, makeLabel(m_maximum, endDecimals(m_maximum), kMaxPosition));

    if (isStepped()) {
        for (int i = 1; i < m_steps.size() - 1; ++i) {
            const double step = m_steps.at(i);
            const int key = value2Handle(step);
            // A step that falls on a position already labelled, such as an end or a repeated
            // value, adds nothing.
            if (m_labelMap.contains(key))
                continue;
            tLabelItem item = makeLabel(step, m_labelRoundingDigits, key);

            // Neighbours already placed: the next larger and the next smaller key.
            bool overlaps = false;
            auto above = m_labelMap.lowerBound(key);
            if (above != m_labelMap.end() && item.rect.intersects(above->rect))
                overlaps = true;
            if (above != m_labelMap.begin()) {
                auto below = std::prev(above);
                if (item.rect.intersects(below->rect))
                    overlaps = true;
            }
            // An overlapping step keeps its place as an unlabelled short tick. Its text is cleared
            // and its rect made empty, so it never blocks a later label.
            if (overlaps) {
                item.text.clear();
                const QPoint topLeft = item.rect.topLeft();
                if (m_orientation == Qt::Horizontal)
                    item.rect = QRect(topLeft, QPoint(topLeft.x(), topLeft.y() - 2));
                else
                    item.rect = QRect(topLeft, QPoint(topLeft.x() - 2, topLeft.y()));
            }
            m_labelMap.insert(key, item);
        }
        return;
    }

    // Labels at round values for the free scales (steps of 1, 2, 2.5 or 5 times a power of
    // ten), as many as there is room for; one that would touch its neighbour is left out.
    int room = 0;
    // Room is how many label widths fit between the margins, or how many label heights fit along a
    // vertical slider.
    if (m_orientation == Qt::Horizontal) {
        if (m_labelWidth > 0)
            room = (m_labelArea.width() - 2 * m_sideMargins) / m_labelWidth;
    } else if (m_labelHeight > 0) {
        room = m_labelArea.height() / m_labelHeight;
    }
    // Room up to 5 is used as is, 6 to 10 gives 5, and more gives 10; m_maxLabels then caps it. A
    // room below 4, fewer than 3 intervals, or an empty or non-finite range leaves only the end
    // labels.
    const int cap = room <= 5 ? room : (room <= 10 ? 5 : 10);
    const int intervals = std::min(cap, m_maxLabels);
    const double lo = std::min(m_minimum, m_maximum);
    const double hi = std::max(m_minimum, m_maximum);
    if (room < 4 || intervals < 3 || !(hi > lo) || !std::isfinite(hi - lo))
        return;

    const double raw = (hi - lo) / intervals;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    double step = 10.0 * power;
    // Picks the smallest of 1, 2, 2.5 or 5 times the power of ten that reaches raw, or else ten
    // times it. 0 to 100 over 10 intervals gives step 10, and 0 to 7 over 5 gives raw 1.4 and step
    // 2.
    for (const double factor : {1.0, 2.0, 2.5, 5.0}) {
        if (factor * power >= raw) {
            step = factor * power;
            break;
        }
    }
    // The decimals a value of the step needs (2.5 x 10^-1 needs two).
    const int stepDecimals = std::max(0, int(std::ceil(-std::log10(step) - 1e-9)) + (step / power == 2.5 ? 1 : 0));
    // Starts from the first multiple of the step at or above lo. Only multiples strictly inside
    // the range are labelled, and one within a millionth of a step of either end is left to the
    // end label.
    const double first = std::ceil(lo / step - 1e-9) * step;
    for (int i = 0; i <= intervals + 1; ++i) {
        const double value = first + i * step;
        if (value <= lo + step * 1e-6)
            continue;
        if (value >= hi - step * 1e-6)
            break;
        const int key = value2Handle(value);
        if (m_labelMap.contains(key))
            continue;
        const tLabelItem item = makeLabel(value, stepDecimals, key);
        auto above = m_labelMap.lowerBound(key);
        // A round value that would touch a neighbour already placed is dropped entirely, unlike an
        // overlapping step, which stays as a short tick.
        if (above != m_labelMap.end() && item.rect.intersects(above->rect))
            continue;
        if (above != m_labelMap.begin() && item.rect.intersects(std::prev(above)->rect))
            continue;
        m_labelMap.insert(key, item);
    }
}

// ---------------------------------------------------------------------------------------------
// Painting

void ScaleSliderNG::paintHandle(QPainter& painter, int index) const
{
    const QRect r = getHandleRect(index);
    if (r.isNull())
        return;
    // A handle is active when held, or when selected while the slider has focus; active handles
    // get their own fill and outline, distinct from hover.
    const bool active = isHandleHeld(index) || (hasFocus() && m_selected[index]);
    QColor fill;
    QColor outline;
    if (!isEnabled()) {
        fill = outline = kHandleDisabled;
    } else if (active) {
        fill = kHandleActiveFill;
        outline = kHandleActiveOutline;
    } else if (m_hover[index]) {
        fill = outline = kHandleHover;
    } else {
        fill = outline = kHandleNormal;
    }

    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(outline);
    painter.setBrush(fill);
    painter.drawRoundedRect(r, m_radius, m_radius, Qt::AbsoluteSize);

    const int d = m_handleSize;
    painter.setPen(QPen(QColor(0xFF, 0xFF, 0xFF), 2.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    if (m_orientation == Qt::Horizontal) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        const int x = r.left() + d / 2;
        // Centre mark: five pixels up from the bottom edge when horizontal, five pixels in from
        // the left edge when vertical.
        painter.drawLine(x, r.top() + d - 5, x, r.top() + d);
    } else {
        painter.setRenderHint(QPainter::Antialiasing, true);
        const int y = r.top() + d / 2;
        painter.drawLine(r.left(), y, r.left() + 5, y);
    }
}

void ScaleSliderNG::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);

    painter.setFont(QFont(QStringLiteral("Calibri"), m_labelFontSize));

    // Groove.
    painter.setPen(kGrooveColor);
    painter.setBrush(kGrooveColor);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.drawRoundedRect(m_handleStrip, m_radius, m_radius, Qt::AbsoluteSize);

    // Handles; the active one lies on top.
    if (isEnabled() || !m_hideHandleOnDisable) {
        if (!m_doubleSlider) {
            paintHandle(painter, 0);
        } else {
            const bool active1 = isHandleHeld(1) || (hasFocus() && m_selected[1]);
            if (active1) {
                paintHandle(painter, 0);
                paintHandle(painter, 1);
            } else {
                paintHandle(painter, 1);
                paintHandle(painter, 0);
            }
        }
    }

    // Scale.
    if (m_showScale) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(kScaleColor);
        painter.setBrush(Qt::NoBrush);
        const double perUnit = double(m_travel) / kMaxPosition;
        const int d = m_handleSize;
        for (auto it = m_labelMap.cbegin(); it != m_labelMap.cend(); ++it) {
            const int key = it.key();
            const tLabelItem& item = it.value();
            const bool labelled = !item.text.isEmpty();
            if (m_orientation == Qt::Horizontal) {
                const int x = qRound(perUnit * key) + d / 2;
                // Labelled ticks fill the tick strip, and a step left unlabelled gets a short
                // tick.
                const int length = labelled ? m_tickStrip.height() : m_shortTickBase - 3;
                painter.drawLine(m_tickStrip.left() + x, m_tickStrip.top(),
                                 m_tickStrip.left() + x, m_tickStrip.top() + length);
                if (labelled) {
                    const int w = item.rect.width();
                    int shift = 0;
                    // End labels are moved back inside the widget: the first one right until its
                    // left edge reaches 0, the last one left until its right edge meets the label
                    // area's width.
                    if (key == 0)
                        shift = std::max(0, w / 2 - x);
                    else if (key == kMaxPosition)
                        shift = std::min(0, m_labelArea.width() - (x + w / 2));
                    painter.drawText(item.rect.translated(shift, 0), Qt::AlignHCenter, item.text);
                }
            } else {
                const int y = qRound(perUnit * (kMaxPosition - key)) + d / 2;
                const int length = labelled ? m_tickStrip.width() : m_shortTickBase - 3;
                const int right = m_tickStrip.right() + 1;
                painter.drawLine(right, m_tickStrip.top() + y, right - length, m_tickStrip.top() + y);
                if (labelled) {
                    // Vertical labels are centred on their tick, clamped to the label area and
                    // right-aligned against the ticks.
                    int top = y - m_labelHeight / 2;
                    top = std::min(top, m_labelArea.height() - m_labelHeight);
                    top = std::max(top, 0);
                    const QRect box(m_labelArea.left(), top + m_labelArea.top(), m_labelWidth, m_labelHeight);
                    painter.drawText(box, Qt::AlignRight, item.text);
                }
            }
        }
    }

    // Frame.
    if (m_showFrame) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(Qt::darkGray, 0));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(m_handleStrip, m_radius, m_radius, Qt::AbsoluteSize);
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
}
