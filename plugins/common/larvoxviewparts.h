#pragma once

#include "dhindicator.h"

#include <QList>
#include <QString>
#include <QStringList>

class ComboBox;
class ComboSlider;
class ComboSliderUnit;
class LineEdit;
class QCheckBox;
class QLabel;
class QVBoxLayout;
class QWidget;

// Pieces the Larvox views (line card and benchtop amplifier) share, styled through the style
// sheet's "type" property.
namespace LarvoxViewParts {

// A "panel-text" caption with its value label (named name) on the right, without margins.
QWidget* panelRow(const QString& caption, QLabel** value, const char* name);

// A status-column block named name: a "panel-label" heading in a vertical layout (margins 25,
// 0, 25, 25; spacing 5) that *layout receives for the rows.
QWidget* panelBlock(const char* name, const QString& heading, QVBoxLayout** layout);

// A "flat" check box named name.
QCheckBox* flatCheckBox(const QString& text, const char* name);

// A light-grey slider named name with side margins of 25 and one scale of the units given.
ComboSlider* lightSlider(const char* name, const QString& scaleTitle, const QList<ComboSliderUnit*>& units);

// A lamp's colour, then its blinking towards grey every 500 ms (stopped when blink is false).
void showLamp(DHIndicator* lamp, DHIndicator::Color color, bool blink);

// A chooser of type "heading" or "label" (as given) named name, with its items.
ComboBox* chooser(const char* name, const char* type, const QStringList& items);

// The user-text field: expanding, flat, type "label", edit time-out on, dark background.
LineEdit* userTextField();

// A number in fixed notation with the decimals given.
QString fixed(double value, int decimals);

} // namespace LarvoxViewParts
