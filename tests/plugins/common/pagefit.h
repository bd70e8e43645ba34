#pragma once

// A page of a product view in the room the main window gives it, and what of it a user cannot
// reach there without scrolling sideways: buttons and chart texts (legends, axis titles) beyond
// the left or right edge of the scroll area that shows the page, or cut with an ellipsis.

#include "layoutchecks.h"

#include <QAbstractButton>
#include <QChart>
#include <QAbstractAxis>
#include <QChartView>
#include <QCoreApplication>
#include <QLegendMarker>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringList>

namespace PageFit {

inline void settle()
{
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
}

// Resizes the window of the shown scroll area (the area itself or a window around it) until the
// area's viewport has the given size, scroll bars included as the page asks for them.
inline void sizeViewportTo(QScrollArea* scroll, const QSize& room)
{
    QWidget* window = scroll->window();
    for (int i = 0; i < 4; ++i) {
        settle();
        const QSize now = scroll->viewport()->size();
        if (now == room)
            return;
        window->resize(window->size() + room - now);
    }
    settle();
}

// The left and right edge of widget in the coordinates of what scroll shows.
inline QPair<int, int> sideways(const QWidget* widget, const QRect& rect, const QScrollArea* scroll)
{
    const QPoint left = widget->mapTo(scroll->viewport(), rect.topLeft());
    return {left.x(), left.x() + rect.width()};
}

// Shown buttons on scroll's page that lie partly beyond the left or right edge of what scroll
// shows; one line each.
inline QStringList buttonsOutOfSight(const QScrollArea* scroll)
{
    QStringList out;
    const int width = scroll->viewport()->width();
    for (const QAbstractButton* button : scroll->widget()->findChildren<QAbstractButton*>()) {
        if (!button->isVisible())
            continue;
        const auto edges = sideways(button, button->rect(), scroll);
        if (edges.first < 0 || edges.second > width)
            out << QStringLiteral("button \"%1\": x %2 to %3 of %4").arg(button->text()).arg(edges.first).arg(edges.second).arg(width);
    }
    return out;
}

// The texts of the shown charts on scroll's page that lie partly beyond the left or right edge of
// what scroll shows, the shown series whose legend entry is not its whole name and the shown
// axes whose title is not whole; one line each.
inline QStringList chartTextsOutOfSight(const QScrollArea* scroll)
{
    QStringList out;
    const int width = scroll->viewport()->width();
    for (const QtCharts::QChartView* view : scroll->widget()->findChildren<QtCharts::QChartView*>()) {
        if (!view->isVisible())
            continue;
        QStringList shown;
        for (const QGraphicsItem* item : view->scene()->items()) {
            const QString text = LayoutChecks::sceneText(item);
            if (text.isEmpty() || !item->isVisible())
                continue;
            shown << text;
            const QRect rect = view->mapFromScene(item->sceneBoundingRect()).boundingRect();
            const auto edges = sideways(view, rect, scroll);
            if (edges.first < 0 || edges.second > width)
                out << QStringLiteral("chart text \"%1\": x %2 to %3 of %4").arg(text).arg(edges.first).arg(edges.second).arg(width);
        }
        for (QtCharts::QLegendMarker* marker : view->chart()->legend()->markers()) {
            if (marker->isVisible() && marker->series()->isVisible() && !shown.contains(marker->label()))
                out << QStringLiteral("legend: \"%1\" not shown whole").arg(marker->label());
        }
        for (const QtCharts::QAbstractAxis* axis : view->chart()->axes()) {
            if (axis->isVisible() && axis->isTitleVisible() && !axis->titleText().isEmpty()
                && !shown.contains(axis->titleText()))
                out << QStringLiteral("axis title: \"%1\" not shown whole").arg(axis->titleText());
        }
    }
    return out;
}

// Whether the page is wider than what scroll shows of it.
inline bool scrollsSideways(const QScrollArea* scroll)
{
    return scroll->horizontalScrollBar()->maximum() > 0 || scroll->widget()->width() > scroll->viewport()->width();
}

} // namespace PageFit
