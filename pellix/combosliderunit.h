#pragma once

#include "pellix_global.h"

#include "scaleslider.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

// One unit of a combo slider scale: text, range, precision and how the slider shows it. The
// setters only store; a change reaches the widget at its next ComboSlider::updateSlider.
class PELLIX_EXPORT ComboSliderUnit : public QObject
{
    Q_OBJECT

public:
    ComboSliderUnit(QString text, double min, double max, int precision,
                    QObject* parent = nullptr);
    ~ComboSliderUnit() override;

    QString text() const { return m_text; }
    void setText(QString text) { m_text = text; }
    double minValue() const { return m_minValue; }
    double maxValue() const { return m_maxValue; }
    void setRange(double min, double max);
    int precision() const { return m_precision; }
    void setPrecision(int precision) { m_precision = precision; }
    bool significantDigits() const { return m_significantDigits; }
    void setSignificantDigits(bool enabled) { m_significantDigits = enabled; }
    int maxLabelIntervals() const { return m_maxLabelIntervals; }
    void setMaxLabelIntervals(int intervals) { m_maxLabelIntervals = intervals; }
    int maxStepTicks() const { return m_maxStepTicks; }
    void setMaxStepTicks(int ticks) { m_maxStepTicks = ticks; }
    bool traditionalLogarithmicScale() const { return m_traditionalLogScale; }
    void setTraditionalLogarithmicScale(bool traditional) { m_traditionalLogScale = traditional; }
    ScaleSlider::ScaleType scaleType() const { return m_scaleType; }
    void setScaleType(ScaleSlider::ScaleType type) { m_scaleType = type; }
    // Stored as base-10 logarithms when the scale type is Logarithmic at the time of the call,
    // so set the scale type first.
    QList<double> stepList() const { return m_stepList; }
    void setStepList(QList<double>& list);

private:
    QString m_text;
    double m_minValue;
    double m_maxValue;
    int m_precision;
    bool m_significantDigits = false;
    int m_maxLabelIntervals = -1;
    int m_maxStepTicks = -10;
    bool m_traditionalLogScale = false;
    ScaleSlider::ScaleType m_scaleType = ScaleSlider::Linear;
    QList<double> m_stepList;
};
