/*
 * Marks a field whose text was refused and removes that mark again. A mark saves the field's own
 * tool tip, sets a property flag, adds an event filter that paints a red frame, and makes the
 * reason the tool tip, popping it up when the field has the focus. showNotice marks the field with
 * "Not taken: <reason>" and pops that up for kNoticeMs after the event loop turns. clear hides the
 * pop-up, deletes the frame and restores the saved tool tip. The range helpers build the refusal
 * text for numbers and accept a value that only looks like a bound once printed.
 */
#include "fieldmark.h"

#include "entrystate.h"
#include "lineeditnumber.h"

#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtCore/QVariant>
#include <QtGui/QPainter>
#include <QtGui/QPen>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolTip>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <cmath>

namespace {

// Dynamic property names: kInvalid flags a mark, kOwnToolTip holds the tool tip restored by clear,
// and kWatching records that the textEdited connection exists, so it is made once per field.
const char* const kInvalid = "invalid";
const char* const kOwnToolTip = "fieldmark-tooltip";
const char* const kWatching = "fieldmark-watching";
const char* const kFrameName = "fieldmark-frame";

// The red frame of a mark, painted over the field after the field has painted itself: nothing is
// added to the field, so the mark never changes its size or the layout around it.
class MarkFrame : public QObject
{
public:
    explicit MarkFrame(QWidget* field)
        : QObject(field)
    {
        setObjectName(QLatin1String(kFrameName));
        field->installEventFilter(this);
        field->update();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != parent() || event->type() != QEvent::Paint)
            return false;
        auto* field = static_cast<QWidget*>(watched);
        // The field paints itself first, then the frame goes on top; returning true keeps the
        // field from painting a second time.
        static_cast<QObject*>(field)->event(event);
        QPainter painter(field);
        QPen pen(QColor(0xE0, 0x00, 0x00));
        pen.setWidth(2);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        // Inset by one pixel so the 2-pixel pen, centred on the rectangle's edge, stays inside the
        // widget.
        painter.drawRect(QRectF(field->rect()).adjusted(1, 1, -1, -1));
        return true;
    }
};

QObject* frameOf(const QWidget* field)
{
    // Found by object name; mark checks this first, so a field holds at most one frame.
    return field->findChild<QObject*>(QLatin1String(kFrameName), Qt::FindDirectChildrenOnly);
}

void popUp(QWidget* field, const QString& text, int msecDisplayTime = -1)
{
    QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())), text, field, QRect(), msecDisplayTime);
}

} // namespace

namespace FieldMark {

QString rangeText(double minimum, double maximum, int decimals, const QString& unit)
{
    // The bounds may be given in either order.
    const double lo = std::min(minimum, maximum);
    const double hi = std::max(minimum, maximum);
    QString text = QLineEdit::tr("Allowed range: %1 to %2").arg(numberWithoutTrailingZeros(lo, decimals), numberWithoutTrailingZeros(hi, decimals));
    if (!unit.isEmpty())
        text += QLatin1Char(' ') + unit;
    return text;
}

bool fitsShownRange(double* value, double minimum, double maximum, int decimals)
{
    const double lo = std::min(minimum, maximum);
    const double hi = std::max(minimum, maximum);
    const double v = *value;
    if (std::isnan(v))
        return false;
    if (lo <= v && v <= hi)
        return true;
    // A value outside the range still fits when it prints the same as the nearer bound at these
    // decimals, e.g. 10.04 against a maximum of 10, if both print alike; it is then set to that
    // bound.
    const double end = v < lo ? lo : hi;
    if (numberWithoutTrailingZeros(v, decimals) != numberWithoutTrailingZeros(end, decimals))
        return false;
    *value = end;
    return true;
}

QString numberRefusal(const QString& text, double* value, double minimum, double maximum, int decimals,
                      const QString& unit)
{
    // Text that is not a number leaves isNumber false and gets the range text as its reason.
    bool isNumber = false;
    *value = text.toDouble(&isNumber);
    if (isNumber && fitsShownRange(value, minimum, maximum, decimals))
        return QString();
    return rangeText(minimum, maximum, decimals, unit);
}

void mark(QWidget* field, const QString& reason)
{
    if (!field)
        return;
    // The own tool tip is saved only on the first mark; saving it on a later mark would store the
    // previous reason instead.
    if (!isMarked(field)) {
        field->setProperty(kOwnToolTip, field->toolTip());
        field->setProperty(kInvalid, true);
    }
    if (!frameOf(field))
        new MarkFrame(field);
    field->setToolTip(reason);
    // Shown at once under the field the user is typing in, not only when hovered.
    if (field->isVisible() && field->hasFocus())
        popUp(field, reason);
    // A field without an entry state loses the mark with the user's next edit.
    auto* edit = qobject_cast<QLineEdit*>(field);
    if (edit && !EntryState::of(edit) && !edit->property(kWatching).toBool()) {
        edit->setProperty(kWatching, true);
        QObject::connect(edit, &QLineEdit::textEdited, edit, [edit] {
            if (!EntryState::of(edit))
                clear(edit);
        });
    }
}

void markOutOfRange(QWidget* field, double minimum, double maximum, int decimals, const QString& unit)
{
    mark(field, rangeText(minimum, maximum, decimals, unit));
}

void showNotice(QWidget* field, const QString& reason)
{
    if (!field)
        return;
    const QString told = QLineEdit::tr("Not taken: %1").arg(reason);
    mark(field, told);
    // Popped up once the focus has settled elsewhere (a focus change hides any tool tip).
    QTimer::singleShot(0, field, [field, told] {
        if (field->isVisible() && hasNotice(field) && field->toolTip() == told)
            popUp(field, told, kNoticeMs);
    });
}

bool hasNotice(const QWidget* field)
{
    const EntryState* state = EntryState::of(field);
    return state && state->phase() == EntryState::Phase::Notice;
}

QTimer* noticeTimer(const QWidget* field)
{
    EntryState* state = EntryState::of(field);
    return state ? state->noticeTimer() : nullptr;
}

void clear(QWidget* field)
{
    if (!field || !isMarked(field))
        return;
    // Hidden only when the visible tip is this field's reason, not another widget's.
    if (QToolTip::isVisible() && QToolTip::text() == field->toolTip())
        QToolTip::hideText();
    // Deleting the frame also removes its event filter; the update repaints the field without it.
    delete frameOf(field);
    field->update();
    field->setProperty(kInvalid, false);
    field->setToolTip(field->property(kOwnToolTip).toString());
}

bool isMarked(const QWidget* field)
{
    return field && field->property(kInvalid).toBool();
}

} // namespace FieldMark
