/*
 * Constructs QTabBar unchanged; the subclass adds only a class name of its own.
 */
#include "tabbar.h"

TabBar::TabBar(QWidget* parent)
    : QTabBar(parent)
{
}

TabBar::~TabBar() = default;
