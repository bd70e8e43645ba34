/*
 * The shared Gorvik view with a two-line header and an empty list.
 */
#include "gorvikview.h"

GorvikView::GorvikView(int, QWidget* parent)
    : GorvikViewBase(QStringLiteral("Vantor\nGORVIK"), QStringList(), parent)
{
}

GorvikView::~GorvikView() = default;
