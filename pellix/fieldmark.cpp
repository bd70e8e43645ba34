#include "fieldmark.h"

#include "lineeditnumber.h"

#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtCore/QVariant>
#include <QtGui/QFocusEvent>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolTip>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <cmath>

namespace {

const char* const kInvalid = "invalid";
const char* const kOwnToolTip = "fieldmark-tooltip";
const char* const kOwnStyleSheet = "fieldmark-stylesheet";
const char* const kWatching = "fieldmark-watching";
const char* const kKeeper = "fieldmark-keeper";

// What a field's mark needs beyond the field's properties: the timer of a notice, and the reason
// of a standing mark that is to be told as a notice once the user leaves the field. A child of
// the field, made at its first mark, that watches the field's focus and showing.
class MarkKeeper : public QObject
{
public:
    explicit MarkKeeper(QWidget* field)
        : QObject(field)
        , m_field(field)
    {
        timer.setSingleShot(true);
        timer.setInterval(FieldMark::kNoticeMs);
        connect(&timer, &QTimer::timeout, this, [this] { FieldMark::clear(m_field); });
        field->installEventFilter(this);
    }

    // A mark of the keeper's own (a notice, or one to tell on leaving) is in force.
    bool gaveWay() const { return timer.isActive() || !tellOnLeaving.isEmpty(); }

    QTimer timer;
    QString tellOnLeaving;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_field)
            return false;
        if (event->type() == QEvent::Show && gaveWay()) {
            FieldMark::clear(m_field);
        } else if (event->type() == QEvent::FocusOut && !tellOnLeaving.isEmpty()) {
            // Not for a pop-up menu or another window: the user is still at work in the field.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
                FieldMark::notice(m_field, tellOnLeaving);
        }
        return false;
    }

private:
    QWidget* m_field;
};

MarkKeeper* keeperOf(const QWidget* field)
{
    return static_cast<MarkKeeper*>(qvariant_cast<QObject*>(field->property(kKeeper)));
}

MarkKeeper* makeKeeper(QWidget* field)
{
    MarkKeeper* keeper = keeperOf(field);
    if (!keeper) {
        keeper = new MarkKeeper(field);
        field->setProperty(kKeeper, QVariant::fromValue(static_cast<QObject*>(keeper)));
    }
    return keeper;
}

} // namespace

namespace FieldMark {

QString rangeText(double minimum, double maximum, int decimals, const QString& unit)
{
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
    const double end = v < lo ? lo : hi;
    if (numberWithoutTrailingZeros(v, decimals) != numberWithoutTrailingZeros(end, decimals))
        return false;
    *value = end;
    return true;
}

void mark(QWidget* field, const QString& reason)
{
    if (!field)
        return;
    MarkKeeper* keeper = makeKeeper(field);
    keeper->timer.stop();
    keeper->tellOnLeaving.clear();
    if (!isMarked(field)) {
        field->setProperty(kOwnToolTip, field->toolTip());
        field->setProperty(kOwnStyleSheet, field->styleSheet());
        field->setProperty(kInvalid, true);
        field->setStyleSheet(field->styleSheet() + QStringLiteral("\nborder: 2px solid #E00000;"));
    }
    field->setToolTip(reason);
    // Shown at once under the field the user is typing in, not only when hovered.
    if (field->isVisible() && field->hasFocus())
        QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())), reason, field);
    auto* edit = qobject_cast<QLineEdit*>(field);
    if (edit && !edit->property(kWatching).toBool()) {
        edit->setProperty(kWatching, true);
        QObject::connect(edit, &QLineEdit::textEdited, edit, [edit] { clear(edit); });
    }
}

void markOutOfRange(QWidget* field, double minimum, double maximum, int decimals, const QString& unit)
{
    mark(field, rangeText(minimum, maximum, decimals, unit));
}

void notice(QWidget* field, const QString& reason)
{
    if (!field)
        return;
    const QString told = QLineEdit::tr("Not taken: %1").arg(reason);
    mark(field, told);
    keeperOf(field)->timer.start();
    // Popped up once the focus has settled elsewhere (a focus change hides any tool tip).
    QTimer::singleShot(0, field, [field, told] {
        if (field->isVisible() && hasNotice(field) && field->toolTip() == told)
            QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())), told, field, QRect(), kNoticeMs);
    });
}

bool hasNotice(const QWidget* field)
{
    const MarkKeeper* keeper = field ? keeperOf(field) : nullptr;
    return keeper && keeper->timer.isActive();
}

QTimer* noticeTimer(const QWidget* field)
{
    MarkKeeper* keeper = field ? keeperOf(field) : nullptr;
    return keeper ? &keeper->timer : nullptr;
}

void refuseOutOfRange(QWidget* field, double minimum, double maximum, int decimals, const QString& unit)
{
    if (!field)
        return;
    const QString reason = rangeText(minimum, maximum, decimals, unit);
    if (field->isVisible() && !field->hasFocus()) {
        notice(field, reason);
        return;
    }
    mark(field, reason);
    keeperOf(field)->tellOnLeaving = reason;
}

void clear(QWidget* field)
{
    if (!field)
        return;
    if (MarkKeeper* keeper = keeperOf(field)) {
        keeper->timer.stop();
        keeper->tellOnLeaving.clear();
    }
    if (!isMarked(field))
        return;
    field->setProperty(kInvalid, false);
    field->setStyleSheet(field->property(kOwnStyleSheet).toString());
    field->setToolTip(field->property(kOwnToolTip).toString());
}

bool isMarked(const QWidget* field)
{
    return field && field->property(kInvalid).toBool();
}

} // namespace FieldMark
