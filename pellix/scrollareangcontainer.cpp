/*
 * Passes the parent on and adds nothing else; the destructor is defaulted.
 */
#include "scrollareangcontainer.h"

ScrollAreaNGContainer::ScrollAreaNGContainer(QWidget* parent)
    : QWidgetNG(parent)
{
}

ScrollAreaNGContainer::~ScrollAreaNGContainer() = default;
