#pragma once

#include "indicator.h"

#include <QMargins>
#include <QString>

class QGridLayout;
class QLabel;
class QWidget;

// Parts of a product view's status column (MainView's status area): lamp rows, the status-text
// line and the system-info block, styled through the style sheet's "type" property. The
// widgets carry object names ("statusText", "systemInfo", "serialNumber", "firmwareVersion",
// and the lamp's own) so that tests and views find them alike.
namespace StatusColumn {

// A lamp's colour, then its blinking towards grey every 500 ms (stopped when blink is false).
void showLamp(Indicator* lamp, Indicator::Color color, bool blink);

// A "panel-label" caption at (row, 0) and a new lamp named name, right-aligned, at (row,
// lampColumn) over columnSpan columns.
Indicator* addLampRow(QGridLayout* grid, int row, const QString& caption, const char* name, int lampColumn = 1,
                      int columnSpan = 1);

// The status line: "panel-text", word wrap, 50 pixels high, text at the top.
QLabel* statusTextLabel();

// "System info" ("panel-label") over two rows of a "panel-text" caption and a right-aligned
// value label, in a vertical layout with the margins and spacing given.
QWidget* systemInfoBlock(const QMargins& margins, int spacing, const QString& serialCaption,
                         const QString& firmwareCaption, QLabel** serialNumber, QLabel** firmwareVersion);

} // namespace StatusColumn
