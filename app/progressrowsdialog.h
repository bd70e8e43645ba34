#pragma once

#include <QHash>
#include <QString>

class QProgressBar;
class QWidget;

// Shared behaviour of the dialogs that show one progress row per port or device.

// Shows the dialog while at least one row is visible and hides it otherwise. A dialog that
// appears is centred over its parent; a dialog already shown stays where it is.
void progressRowsUpdateVisibility(QWidget* dialog, const QHash<QString, QProgressBar*>& rows);

// Shrinks the dialog to its visible rows: the layout's minimum height wins.
void progressRowsShrink(QWidget* dialog);
