/*
 * Free helpers for the wavelength chart tests, all working on a WavelengthChart passed in by
 * reference. show sizes the chart to 900 x 500, waits for exposure and reports success only when
 * the plot area has a width. The lookup helpers search the chart's series, axes or scene items by
 * object name, series name, check box text or a "type" property, and return null or an empty
 * result when nothing matches. They read the scene as it stands at the time of the call.
 * fluorophore builds a record with fixed excitation and emission curves, and mouse and hover
 * deliver mouse events straight to the chart's viewport.
 */
#pragma once

// Helpers shared by the wavelength chart tests: a shown chart and ways into its scene.
#include "fluorophoretagname.h"
#include "wavelengthchart.h"

#include <QtCharts/QAreaSeries>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QGraphicsProxyWidget>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsTextItem>
#include <QtTest/QtTest>

namespace ChartFixture {

// A chart at a fixed size, shown so its plot area is laid out.
inline bool show(WavelengthChart& chart)
{
    chart.resize(900, 500);
    chart.show();
    if (!QTest::qWaitForWindowExposed(&chart))
        return false;
    // Exposure alone may leave layout events pending; processing them first gives the plot area
    // its size before it is read.
    QCoreApplication::processEvents();
    return chart.chart()->plotArea().width() > 0;
}

template<typename T>
T* seriesNamed(WavelengthChart& chart, const QString& objectOrSeriesName)
{
    // The first series whose object name or display name matches and which also casts to T wins; a
    // same-named series of another type is passed over and the search goes on.
    for (QtCharts::QAbstractSeries* s : chart.chart()->series()) {
        if (s->objectName() == objectOrSeriesName || s->name() == objectOrSeriesName) {
            if (auto* typed = qobject_cast<T*>(s))
                return typed;
        }
    }
    return nullptr;
}

inline QtCharts::QValueAxis* axisNamed(WavelengthChart& chart, const QString& name)
{
    for (QtCharts::QAbstractAxis* a : chart.chart()->axes()) {
        // The first axis with that object name decides: if it is not a QValueAxis the result is
        // null, even when a later axis would match.
        if (a->objectName() == name)
            return qobject_cast<QtCharts::QValueAxis*>(a);
    }
    return nullptr;
}

inline QVector<QPointF> points(WavelengthChart& chart, const QString& name)
{
    // Line series are tried first; for an area series the points of its upper boundary are
    // returned, and neither gives an empty vector.
    if (auto* line = seriesNamed<QtCharts::QLineSeries>(chart, name))
        return line->pointsVector();
    if (auto* area = seriesNamed<QtCharts::QAreaSeries>(chart, name))
        return area->upperSeries()->pointsVector();
    return {};
}

inline QCheckBox* checkBox(WavelengthChart& chart, const QString& typeOrText)
{
    for (QGraphicsItem* item : chart.scene()->items()) {
        auto* proxy = dynamic_cast<QGraphicsProxyWidget*>(item);
        if (!proxy || !proxy->widget())
            continue;
        QList<QCheckBox*> boxes = proxy->widget()->findChildren<QCheckBox*>();
        // The proxied widget itself goes in front of its child check boxes, so a check box
        // embedded directly is matched before any it contains.
        if (auto* own = qobject_cast<QCheckBox*>(proxy->widget()))
            boxes.prepend(own);
        for (QCheckBox* box : boxes) {
            // Either the visible text or the "type" property may match, so callers can use
            // whichever the chart sets.
            if (box->text() == typeOrText || box->property("type").toString() == typeOrText)
                return box;
        }
    }
    return nullptr;
}

inline QGraphicsTextItem* text(WavelengthChart& chart, const QString& name)
{
    for (QGraphicsItem* item : chart.scene()->items()) {
        auto* t = dynamic_cast<QGraphicsTextItem*>(item);
        if (t && t->objectName() == name)
            return t;
    }
    return nullptr;
}

inline QList<FluorophoreTagName*> tags(WavelengthChart& chart)
{
    QList<FluorophoreTagName*> out;
    for (QGraphicsItem* item : chart.scene()->items()) {
        if (auto* tag = dynamic_cast<FluorophoreTagName*>(item))
            out.append(tag);
    }
    return out;
}

inline tFluorophoreData fluorophore(quint32 id, const QString& name, const QString& desc = QString())
{
    tFluorophoreData d;
    d.FluorophoreId = id;
    d.FluorophoreName = name;
    d.FluorophoreDesc = desc;
    // Fixed curves: excitation rises to 100 at 500 nm, and emission peaks at 80 at 530 nm.
    d.ExcitationPoints = {{480, 10}, {490, 50}, {500, 100}, {510, 40}};
    d.EmissionPoints = {{520, 20}, {530, 80}, {540, 10}};
    return d;
}

inline void mouse(WavelengthChart& chart, QEvent::Type type, const QPoint& pos, Qt::MouseButton button,
                  Qt::MouseButtons buttons)
{
    // The global position is mapped from the viewport, and sendEvent delivers the event
    // synchronously to the viewport, outside QTest's mouse functions.
    QMouseEvent event(type, pos, chart.viewport()->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(chart.viewport(), &event);
}

inline void hover(WavelengthChart& chart, const QPoint& pos)
{
    // A move with no button pressed or held, as a plain hover.
    mouse(chart, QEvent::MouseMove, pos, Qt::NoButton, Qt::NoButton);
}

} // namespace ChartFixture
