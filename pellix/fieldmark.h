#pragma once

#include "pellix_global.h"

#include <QtCore/QString>

class QTimer;
class QWidget;

// The red mark of a value field whose entry was refused: a red frame drawn over the field (it
// never changes the field's size nor moves anything around it), the property "invalid" = true,
// and a tool tip that says why (for a number outside its range, the range), so the user sees why
// the value did not go through as typed; on the field that has the focus the reason also pops up
// at once. On a field without an entry state (EntryState) the user's next edit of a line edit
// takes the mark away again, as does clear().
//
// These functions only draw. When a field's mark begins and ends, and the notice that tells a
// refused entry once the user left the field ("Not taken: " and the reason for kNoticeMs, popped
// up once), is the field's EntryState's to decide.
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

// The reason a typed text is refused as a number of the range (rangeText), empty when it is a
// number that fits as fitsShownRange has it; *value is the number read (brought to an end that it
// shows as).
PELLIX_EXPORT QString numberRefusal(const QString& text, double* value, double minimum, double maximum, int decimals,
                                    const QString& unit = QString());

// A mark that stands until the user's next edit, clear() or the next mark.
PELLIX_EXPORT void mark(QWidget* field, const QString& reason);
PELLIX_EXPORT void markOutOfRange(QWidget* field, double minimum, double maximum, int decimals,
                                  const QString& unit = QString());

// Draws the notice: the mark "Not taken: " and the reason, the reason popped up once as a tool
// tip when the focus has settled.
PELLIX_EXPORT void showNotice(QWidget* field, const QString& reason);
// Whether the field's entry state tells a notice now, and the timer that ends it (null for a
// field without an entry state).
PELLIX_EXPORT bool hasNotice(const QWidget* field);
PELLIX_EXPORT QTimer* noticeTimer(const QWidget* field);

// Takes the mark away; a tool tip of the mark still on screen goes with it.
PELLIX_EXPORT void clear(QWidget* field);
PELLIX_EXPORT bool isMarked(const QWidget* field);

} // namespace FieldMark
