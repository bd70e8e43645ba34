/*
 * Constructs QTabWidget unchanged; the subclass adds only a class name of its own.
 */
#include "tabwidget.h"

TabWidget::TabWidget(QWidget* parent)
    : QTabWidget(parent)
{
}

TabWidget::~TabWidget() = default;
