#pragma once

#include "pellix_global.h"

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

// A schematic burst of sub-pulses (at most 15 drawn) with the fixed 20 ns spacing marked.
class PELLIX_EXPORT SubPulsesView : public QWidget
{
    Q_OBJECT

public:
    explicit SubPulsesView(QWidget* parent = nullptr);

    int subPulseCount() const { return m_subPulseCount; }
    double subPulseEnergy() const { return m_subPulseEnergy; }

    // A one-headed arrow with its tip at (x, y), pointing right or left.
    static void drawArrow(QPainter& p, bool right, int x, int y);
    static void drawPulses(QPainter& p, QColor color, int x, int y, int count);

public slots:
    void setSubPulseCount(int subPulses);
    void setSubPulseEnergy(double energy);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_subPulseEnergy = 40.0;
    int m_subPulseCount = 5;
};
