/*
 * Only passes the parent on; all ticking comes from SecondsTicker.
 */
#include "progressticker.h"

ProgressTicker::ProgressTicker(QWidget* parent)
    : SecondsTicker(parent)
{
}
