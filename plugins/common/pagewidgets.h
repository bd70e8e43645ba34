#pragma once

#include <QString>

class ComboSlider;
class ComboSliderScale;
class ComboSliderUnit;
class QBoxLayout;
class QLabel;
class QLayout;
class QScrollArea;
class QWidget;

// Small building blocks of the product views' pages, styled through the application style
// sheet's "type" property.
namespace PageWidgets {

// A label with the style property "type".
QLabel* typedLabel(const QString& text, const char* type);

// A row with a "label" caption on the left and the value widget on the right, in the pages'
// row margins (25 left and right); spacing -1 keeps the layout's own.
QWidget* valueRow(const QString& caption, QWidget* value, int spacing = -1);

// A value slider with side margins of 25 and one scale of one unit. The unit (and, when asked
// for, the scale) is handed out so that its range and steps can be changed later.
ComboSlider* settingSlider(QWidget* parent, const QString& scaleTitle, const QString& unitText, double min,
                           double max, int precision, ComboSliderUnit** unitOut,
                           ComboSliderScale** scaleOut = nullptr);

// A white page holding the layout, in a resizable scroll area without a horizontal bar.
QScrollArea* whiteScrollPage(QLayout* layout);

// Keeps widget, which lies on scroll's page, no wider than the part of the page the scroll area
// shows (down to the widget's own minimum): a wider neighbour may make the page scroll sideways,
// but does not carry the widget's values beyond the right edge with it.
void boundToVisibleWidth(QWidget* widget, QScrollArea* scroll);

// Lays out the columns of layout, widget's box layout, side by side where widget is wide enough
// for them, else one below the other: widget then asks only for the width of its widest column
// and scrolls down with its page instead of sideways.
void besideOrBelow(QWidget* widget, QBoxLayout* layout);

// A gap of the given height, say above a status column's first lamp, that gives way when the
// window is too low for it, before anything below it has to scroll out of sight.
void addYieldingGap(QBoxLayout* layout, int height);

} // namespace PageWidgets
