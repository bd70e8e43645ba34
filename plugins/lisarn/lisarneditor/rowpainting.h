#pragma once

class QWidget;

// Paints the widget's style-sheet background (the primitive QStyle::PE_Widget), so that rows
// selected by class name or dynamic property get the style sheet's borders and backgrounds.
void paintStyledBackground(QWidget* widget);
