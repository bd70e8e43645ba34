/*
 * Keeps an integer wavelength range that starts at 380 to 750 and is read back through the
 * getters, and passes colour lookups to WavelengthSpectrumNG. Tooltip events are consumed and
 * tooltip changes are replaced with an empty string, so the chart shows no tooltip.
 * prepGeometryChange reports the current zoom state through zoomChanged.
 */
#include "marvochart.h"

#include "wavelengthspectrumng.h"

#include <QtCore/QEvent>
#include <QtCore/QLoggingCategory>
#include <QtCore/QtDebug>

MarvoChart::MarvoChart(QGraphicsItem* parent, Qt::WindowFlags flags)
    : QtCharts::QChart(parent, flags)
{
    setBackgroundVisible(false);
    setPlotAreaBackgroundVisible(true);
    connect(this, &QGraphicsObject::scaleChanged, this, &MarvoChart::slotScaleChanged);
}

void MarvoChart::setWavelengthRange(int min, int max)
{
    // Only stores the bounds; nothing is redrawn here.
    m_minWavelength = min;
    m_maxWavelength = max;
}

int MarvoChart::minWavelength() const
{
    return m_minWavelength;
}

int MarvoChart::maxWavelength() const
{
    return m_maxWavelength;
}

void MarvoChart::generateBackBrush()
{
}

QRgb MarvoChart::generateRgbColor(double w) const
{
    return WavelengthSpectrumNG::generateRgbColor(w);
}

void MarvoChart::prepGeometryChange()
{
    emit zoomChanged(isZoomed());
}

void MarvoChart::slotScaleChanged()
{
    qDebug() << "slotScaleChanged";
}

bool MarvoChart::event(QEvent* e)
{
    // Returning true marks the event as handled, so QChart never gets to show a tooltip.
    if (e->type() == QEvent::ToolTip || e->type() == QEvent::GraphicsSceneHelp)
        return true;
    return QtCharts::QChart::event(e);
}

QVariant MarvoChart::itemChange(GraphicsItemChange change, const QVariant& value)
{
    // The empty string replaces whatever value setToolTip passed, so the stored tooltip stays
    // empty.
    if (change == ItemToolTipChange)
        return QString();
    return QtCharts::QChart::itemChange(change, value);
}

void MarvoChart::resizeEvent(QGraphicsSceneResizeEvent* event)
{
    QGraphicsWidget::resizeEvent(event);
}
