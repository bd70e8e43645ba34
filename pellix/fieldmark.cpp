#include "fieldmark.h"

#include "lineeditnumber.h"

#include <QtCore/QVariant>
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

void clear(QWidget* field)
{
    if (!field || !isMarked(field))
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
