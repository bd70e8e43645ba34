/*
 * A horizontal header with clickable sections that keeps and owns one widget per section, guarded
 * so that a widget deleted elsewhere reads back as null.
 */
#include "dhtreeheaderview.h"

DHTreeHeaderView::DHTreeHeaderView(QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
}

DHTreeHeaderView::~DHTreeHeaderView() = default;

void DHTreeHeaderView::setHeaderWidget(int section, QWidget* widget)
{
    QPointer<QWidget> previous = headerWidgets.value(section);
    // Passing the same widget again keeps it; a different widget replaces the old one, which is
    // deleted later, and null just drops the entry.
    if (previous && previous != widget)
        previous->deleteLater();
    if (!widget) {
        headerWidgets.remove(section);
        return;
    }
    widget->setParent(this);
    headerWidgets.insert(section, widget);
}

QWidget* DHTreeHeaderView::headerWidget(int section) const
{
    return headerWidgets.value(section).data();
}

void DHTreeHeaderView::showEvent(QShowEvent* event)
{
    QHeaderView::showEvent(event);
}
