#pragma once

#include "pellix_global.h"

#include <QtCore/QString>

class QTimer;
class QWidget;

// The red mark of a value field whose entry was refused: a red frame, the property "invalid" =
// true, and a tool tip that says why (for a number outside its range, the range), so the user
// sees why the value did not go through as typed; on the field that has the focus the reason also
// pops up at once. The user's next edit of a line edit takes the mark away again, as does clear().
//
// A refused entry that has given way (the field shows the value in force again) once the user
// left the field is told by a notice: the field is marked "Not taken: " and the reason for
// kNoticeMs, the reason pops up once as a tool tip when the focus has settled, and the mark goes
// with the notice, at the latest when the field is shown again.
namespace FieldMark {

// How long a notice stays on its field.
constexpr int kNoticeMs = 4000;

// "Allowed range: 0 to 255 s" (no unit when empty; at most the given decimals, no trailing
// zeros).
PELLIX_EXPORT QString rangeText(double minimum, double maximum, int decimals, const QString& unit = QString());

// Whether a typed value lies in the range as rangeText shows it (the ends at that many decimals):
// a value beyond an end that shows as that end counts as it and is brought to it, so what the
// range text offers can be typed; any other value outside is refused (false, value untouched).
PELLIX_EXPORT bool fitsShownRange(double* value, double minimum, double maximum, int decimals);

// A mark that stands until the user's next edit, clear() or the next mark.
PELLIX_EXPORT void mark(QWidget* field, const QString& reason);
PELLIX_EXPORT void markOutOfRange(QWidget* field, double minimum, double maximum, int decimals,
                                  const QString& unit = QString());

// Tells that the user's entry was not taken and has given way: the notice described above.
PELLIX_EXPORT void notice(QWidget* field, const QString& reason);
PELLIX_EXPORT bool hasNotice(const QWidget* field);
// The timer that ends the field's notice; null before the field's first mark.
PELLIX_EXPORT QTimer* noticeTimer(const QWidget* field);

// A typed number outside the range refused, and the field about to show the value in force again.
// The mark stands with the range on the field the user is at work in (it has the focus, or is not
// shown) and turns into a notice when they leave it; a field they have already left (its entry
// taken on leaving) gets the notice at once.
PELLIX_EXPORT void refuseOutOfRange(QWidget* field, double minimum, double maximum, int decimals,
                                    const QString& unit = QString());

PELLIX_EXPORT void clear(QWidget* field);
PELLIX_EXPORT bool isMarked(const QWidget* field);

} // namespace FieldMark
