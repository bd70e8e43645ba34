#pragma once

#include "pellix_global.h"

#include <QtWidgets/QWidget>

// A schematic trigger input pulse and the output pulses it releases, with the pulse interval.
class PELLIX_EXPORT TriggerActionView : public QWidget
{
    Q_OBJECT

public:
    // 0 draws a fixed train of 21 output pulses; any other value the set pulse count.
    enum tView { FixedTrain = 0, PulseCount = 1 };
    Q_ENUM(tView)

    explicit TriggerActionView(QWidget* parent = nullptr);

    double pulseInterval() const { return m_pulseInterval; }
    int pulseCount() const { return m_pulseCount; }
    tView view() const { return m_view; }
    // The number of output pulses the diagram draws for the present settings.
    int drawnPulseCount() const;

public slots:
    void setPulseCount(int pulses);
    void setPulseInterval(double interval);
    void setView(TriggerActionView::tView view);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_pulseInterval = 12.5;
    int m_pulseCount = 14;
    tView m_view = PulseCount;
};
