#pragma once

#include "pellix_global.h"

#include <QtCore/QVector>
#include <QtWidgets/QWidget>

// A waveform of signed 16-bit samples drawn as a polyline over the widget's width, with the
// largest and smallest sample written at the left and a zero line where zero is in range.
// A new graph shows a demonstration sine wave until it is cleared.
class PELLIX_EXPORT SignalGraph : public QWidget
{
public:
    explicit SignalGraph(QWidget* parent = nullptr);

    bool hasData() const;
    // Removes the samples; the minimum and maximum stay. No repaint.
    void clearData();
    // Inserts values[0 .. count-1] before the sample at position. Nothing is inserted for a
    // position past the end or a count outside 1..values.size(). No repaint.
    void insertData(QVector<short> values, unsigned int position, int count);

    QVector<short> samples() const { return m_samples; }
    short minimum() const { return m_minimum; }
    short maximum() const { return m_maximum; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVector<short> m_samples;
    short m_minimum = 0;
    short m_maximum = 0;
};
