#pragma once

#include "pellix_global.h"

#include <QtCore/QString>

class QWidget;

// The red mark of a value field whose entry was refused: a red frame, the property "invalid" =
// true, and a tool tip that says why (for a number outside its range, the range), so the user
// sees why the value did not go through as typed; on the field that has the focus the reason also
// pops up at once. The user's next edit of a line edit takes the mark away again, as does clear().
namespace FieldMark {

// "Allowed range: 0 to 255 s" (no unit when empty; at most the given decimals, no trailing
// zeros).
PELLIX_EXPORT QString rangeText(double minimum, double maximum, int decimals, const QString& unit = QString());

// Whether a typed value lies in the range as rangeText shows it (the ends at that many decimals):
// a value beyond an end that shows as that end counts as it and is brought to it, so what the
// range text offers can be typed; any other value outside is refused (false, value untouched).
PELLIX_EXPORT bool fitsShownRange(double* value, double minimum, double maximum, int decimals);

PELLIX_EXPORT void mark(QWidget* field, const QString& reason);
PELLIX_EXPORT void markOutOfRange(QWidget* field, double minimum, double maximum, int decimals,
                                  const QString& unit = QString());
PELLIX_EXPORT void clear(QWidget* field);
PELLIX_EXPORT bool isMarked(const QWidget* field);

} // namespace FieldMark
