/*
 * Holds helpers that format, step and clamp numbers as text, and a line edit that takes only
 * number characters and commits nudge steps as the user's own entry. keyPressEvent filters keys,
 * and arrows are only emitted as arrowPressed. nudge writes the stepped value and emits
 * returnPressed, which the base class commits. For 250 ms after a step, program text is parked in
 * m_pendingText and shown later by the feedback timer, so it does not at once replace the step
 * just made.
 */
#include "lineeditnumber.h"

#include <QtCore/QDebug>
#include <QtGui/QKeyEvent>

#include <algorithm>
#include <cmath>

// Example: 1234.5 with 3 digits gives e = 3, decimals = -1, p = 10, r = floor(123.45 + 0.5) = 123,
// giving 1230; 0.012345 with 3 digits gives e = -2, decimals = 4, giving 0.0123.
QString numberWithSignificantDigits(double value, int digits)
{
    if (digits < 1)
        return QStringLiteral("0");
    // Zero has no logarithm, so it is written with digits - 1 decimals, e.g. 0.00 for 3 digits.
    if (value == 0.0)
        return QString::number(0.0, 'f', digits - 1);
    if (!std::isfinite(value))
        return QString::number(value);
    const int e = static_cast<int>(std::floor(std::log10(std::fabs(value))));
    const int decimals = digits - 1 - e;
    if (decimals >= 0)
        return QString::number(value, 'f', decimals);
    // Round to a whole multiple of 10^k, halves upwards (also for negative values). Rounded in
    // double precision: the result is at most 10^digits, so no integer range is involved.
    const double p = std::pow(10.0, -decimals);
    const double r = std::floor(value / p + 0.5);
    return QString::number(r * p, 'f', 0);
}

// Example: 3.000 becomes 3, and -0.0001 with 2 decimals gives -0.00, then -0, written as 0. A text
// without a point, such as 100, keeps its zeros.
QString numberWithoutTrailingZeros(double value, int decimals)
{
    QString text = QString::number(value, 'f', decimals > 0 ? decimals : 0);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

// Rewrites the text so the significant digits before the last become 0 and the last becomes 1.
// Example: 0.0250 with 2 digits skips the leading zeros and the point, turns 2 into 0 and 5 into
// 1, giving 0.0010, a step of 0.001. A sign is skipped and the result made positive.
double significantNudgeStep(const QString& text, int digits)
{
    if (digits < 1)
        return std::fabs(text.toDouble());
    QString changed = text;
    int position = 0; // significant position reached, 0 before the first significant digit
    for (int i = 0; i < changed.size(); ++i) {
        const QChar c = changed.at(i);
        if (position == 0) {
            if (!c.isDigit() || c == QLatin1Char('0'))
                continue;
            position = 1;
            if (digits == 1) {
                changed[i] = QLatin1Char('1');
                break;
            }
            changed[i] = QLatin1Char('0');
            continue;
        }
        if (c == QLatin1Char('.'))
            continue;
        ++position;
        if (position < digits) {
            changed[i] = QLatin1Char('0');
        } else {
            changed[i] = QLatin1Char('1');
            break;
        }
    }
    return std::fabs(changed.toDouble());
}

// Clamps to the two bounds in either order, then returns the number as shown with decimals, moved
// one unit inward if rounding took it outside. Example: bounds 0.004 and 1, value 0.004, 2
// decimals: rounded 0.00 lies below, so 0.01 is returned. If no shown number fits, the clamped
// value itself is returned.
double shownNumberInRange(double value, double minimum, double maximum, int decimals)
{
    const double lo = std::min(minimum, maximum);
    const double hi = std::max(minimum, maximum);
    // NaN takes the lower bound.
    if (std::isnan(value))
        value = lo;
    value = std::max(lo, std::min(hi, value));
    // An infinite bound can leave the value infinite, which is returned as it is.
    if (!std::isfinite(value))
        return value;
    // The number shown for x, read back; n units of the last shown digit away from it.
    const double unit = std::pow(10.0, -decimals);
    const auto shown = [decimals, unit](double x, int n) {
        if (decimals >= 0)
            return QString::number(QString::number(x, 'f', decimals).toDouble() + n * unit, 'f', decimals).toDouble();
        return (std::floor(x / unit + 0.5) + n) * unit;
    };
    const double rounded = shown(value, 0);
    if (lo <= rounded && rounded <= hi)
        return rounded;
    const double inside = shown(value, rounded > hi ? -1 : 1);
    return lo <= inside && inside <= hi ? inside : value;
}

LineEditNumber::LineEditNumber(QWidget* parent)
    : LineEdit(parent)
{
    m_nudgeTimer.setSingleShot(true);
    m_nudgeTimer.setInterval(250);
    m_feedbackTimer.setSingleShot(true);
    m_feedbackTimer.setInterval(250);
    setAlignment(Qt::AlignRight);
    // numberChanged follows every text change, typed or set by the program.
    connect(this, &QLineEdit::textChanged, this, &LineEditNumber::emitNumberChanged);
    connect(this, &LineEdit::textSaved, this, &LineEditNumber::emitNumberSaved);
    connect(&m_feedbackTimer, &QTimer::timeout, this, &LineEditNumber::updateFeedbackValue);
}

LineEditNumber::~LineEditNumber() = default;

double LineEditNumber::number() const
{
    return text().toDouble();
}

void LineEditNumber::allowNudge(double step)
{
    m_nudgeStep = step;
}

QChar LineEditNumber::processCharacter(QChar c)
{
    switch (c.unicode()) {
    case '+':
    case '-':
    case '.':
    case 'X':
    case 'x':
        return c;
    case ',':
        return QLatin1Char('.');
    default:
        if (c.unicode() >= '0' && c.unicode() <= '9')
            return c;
        return QLatin1Char(' ');
    }
}

void LineEditNumber::setNumber(double value, int precision, bool significantDigitsEnabled)
{
    // This calls this class's setText, so the text is filtered and, right after a nudge, parked.
    setText(significantDigitsEnabled ? numberWithSignificantDigits(value, precision)
                                     : QString::number(value, 'f', precision));
}

void LineEditNumber::setText(QString text)
{
    // Each new text replaces the parked one and restarts the feedback timer, so only the newest is
    // shown; if a nudge is still recent when it fires, the text is parked again.
    if (m_nudgeTimer.isActive()) {
        m_pendingText = text;
        m_feedbackTimer.start();
        return;
    }
    // processCharacter turns commas into periods, and characters it maps to a space are dropped:
    // "1,5 mm" becomes "1.5".
    QString filtered;
    filtered.reserve(text.size());
    for (const QChar c : text) {
        const QChar p = processCharacter(c);
        if (p != QLatin1Char(' '))
            filtered.append(p);
    }
    LineEdit::setText(filtered);
}

void LineEditNumber::emitNumberChanged(QString string)
{
    emit numberChanged(string.toDouble());
}

void LineEditNumber::emitNumberSaved()
{
    emit numberSaved(number());
}

void LineEditNumber::updateFeedbackValue()
{
    setText(m_pendingText);
}

void LineEditNumber::nudge(int direction)
{
    // The negated test also stops a NaN step, not only zero and negative ones.
    if (!(m_nudgeStep > 0.0))
        return;
    if (entryState() && entryState()->entryRefused()) {
        saveText(); // refused: there is no number to nudge from
        return;
    }
    int decimals = 0;
    // Example: step 0.05: p = 0.1 gives 0.099999 > 0.05, so the loop goes on; p = 0.01 gives
    // 0.009999, not above 0.05, so decimals is 2. Steps of about 1 or more use no decimals.
    if (m_nudgeStep < 0.999999) {
        double p = 1.0;
        decimals = 1;
        // Ends at the latest at 7 decimals, where 10^-n - 0.000001 is negative.
        for (; decimals < 16; ++decimals) {
            p *= 0.1;
            if (!(p - 0.000001 > m_nudgeStep))
                break;
        }
    }
    const double value = number() + direction * m_nudgeStep;
    QLineEdit::setText(QString::number(value, 'f', decimals)); // the user's step, committed below
    qDebug() << "LineEditNumber::nudge" << value << decimals;
    // Program text arriving in the next 250 ms waits in setText.
    m_nudgeTimer.start();
    // LineEdit connects returnPressed to saveText, which commits the stepped text and emits
    // textSaved, and through it numberSaved.
    emit returnPressed();
}

void LineEditNumber::keyPressEvent(QKeyEvent* event)
{
    // Selecting and moving as in any line edit: Ctrl+A, Home and End (with Shift to select).
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_0:
    case Qt::Key_1:
    case Qt::Key_2:
    case Qt::Key_3:
    case Qt::Key_4:
    case Qt::Key_5:
    case Qt::Key_6:
    case Qt::Key_7:
    case Qt::Key_8:
    case Qt::Key_9:
    case Qt::Key_Plus:
    case Qt::Key_Minus:
    case Qt::Key_Period:
    // x is passed on, and processCharacter also keeps it.
    case Qt::Key_X:
    case Qt::Key_Backspace:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
        LineEdit::keyPressEvent(event);
        return;
    // Replaced by a period key press with the same modifiers, so the comma key enters a decimal
    // point.
    case Qt::Key_Comma: {
        QKeyEvent period(QEvent::KeyPress, Qt::Key_Period, event->modifiers(),
                         QStringLiteral("."));
        LineEdit::keyPressEvent(&period);
        return;
    }
    // The widget does not step its value on arrows; the owner decides what arrowPressed does.
    case Qt::Key_Up:
        emit arrowPressed(1);
        return;
    case Qt::Key_Down:
        emit arrowPressed(-1);
        return;
    default:
        // Accepted, so the key neither edits the text nor reaches the parent widget.
        event->accept(); // swallowed
        return;
    }
}
