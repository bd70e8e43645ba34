#pragma once

#include <QHash>
#include <QString>

class QProgressBar;
class QVBoxLayout;
class QWidget;

// Shared behaviour of the dialogs that show one progress row per port or device.
//
// The rows lie in a scroll area between the message and the button row. The dialog is as high
// as its visible rows while they fit on the screen; with more rows the area scrolls (its scroll
// bar shows that there are more), so that the dialog's frame and its button stay within the
// screen's available area whatever the number of rows.

// Puts the rows layout into a scroll area and inserts it at `index` of the form's layout.
void progressRowsInstall(QWidget* dialog, QVBoxLayout* formLayout, int index, QVBoxLayout* rowsLayout);

// Shows the dialog while at least one row is visible and hides it otherwise. A dialog that
// appears is centred over its parent; a dialog already shown stays where it is. Either way it
// takes the size its rows need, as far as the screen allows, and is moved as little as needed
// to lie within the screen's available area. Size and place are set together, once, and only
// where they change, before the dialog shows: from its first frame on, it never takes a size
// or place beyond the screen, not even for a moment.
void progressRowsUpdateVisibility(QWidget* dialog, const QHash<QString, QProgressBar*>& rows);

// Shrinks a shown dialog to its visible rows (the height its layout needs for them) and keeps it
// on the screen.
void progressRowsShrink(QWidget* dialog);
