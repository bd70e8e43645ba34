#pragma once

#include "pellix_global.h"

#include <QtCharts/QChart>
#include <QtGui/QBrush>
#include <QtGui/QRgb>

// A chart item for spectrum charts: an integer wavelength range, zoom reports and the visible
// wavelength colour ramp. Tooltips set on it are never shown.
class PELLIX_EXPORT MarvoChart : public QtCharts::QChart
{
    Q_OBJECT

public:
    MarvoChart(QGraphicsItem* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    virtual void setWavelengthRange(int min, int max);
    virtual int minWavelength() const;
    virtual int maxWavelength() const;

    void generateBackBrush();
    // The ramp of WavelengthSpectrumNG::generateRgbColor(double): grey 63 outside 380..750 nm.
    QRgb generateRgbColor(double w) const;

public slots:
    void prepGeometryChange();
    void slotScaleChanged();

signals:
    void zoomChanged(bool isZoomed);

protected:
    bool event(QEvent* e) override;
    // Keeps the item's tooltip empty: the scene shows item tooltips without asking the item.
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
    void resizeEvent(QGraphicsSceneResizeEvent* event) override;

private:
    int m_minWavelength = 380;
    int m_maxWavelength = 750;
    QBrush m_backBrush;
};
