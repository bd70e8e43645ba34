#pragma once

#include "pellix_global.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QRectF>
#include <QtWidgets/QWidget>

class SliderHold;

// Painted horizontal slider: a rounded track with one square handle and a row of ticks and
// labels below it. The scale is linear, logarithmic (values are held as base-10 logarithms)
// or stepped (a list of allowed values). It reports while the handle is dragged and when it is
// released (only when the value differs from the value at the press); it takes no keyboard input
// and ignores the wheel. The user's hold of the handle (hold()) ends once: released, or cancelled
// with the handle back at the press.
class PELLIX_EXPORT ScaleSlider : public QWidget
{
    Q_OBJECT

public:
    enum ScaleType { Linear = 0, Logarithmic = 1, Stepped = 2, SteppedSignificant = 3 };
    Q_ENUM(ScaleType)

    // One drawn tick: its x position and its label text.
    using Label = QPair<int, QString>;

    explicit ScaleSlider(QWidget* parent = nullptr);
    ~ScaleSlider() override;

    double currentValue() const;
    double nearestStepValue(double value) const;
    void setSideMargins(int margins);
    void setNudge(double nudge);
    void setMaxLabelIntervals(unsigned int intervals);
    void setMaxStepTicks(int ticks);
    void setTraditionalLogarithmicScale(bool traditional);

    // Read-only state, in the internal form of the scale type (logarithms for Logarithmic).
    ScaleType scaleType() const { return m_scaleType; }
    QList<double> stepList() const { return m_stepList; }
    double lowerLimit() const { return m_lowerLimit; }
    double upperLimit() const { return m_upperLimit; }
    double scaleStart() const { return m_scaleStart; }
    double scaleEnd() const { return m_scaleEnd; }
    double labelIntervals() const { return m_labelIntervals; }
    int precision() const { return m_precision; }
    int sideMargins() const { return m_sideMargins; }
    unsigned int maxLabelIntervals() const { return m_maxLabelIntervals; }
    int maxStepTicks() const { return m_maxStepTicks; }
    bool traditionalLogarithmicScale() const { return m_traditionalLogScale; }
    double nudge() const { return m_nudge; }
    // Left edge of the handle in widget coordinates.
    int handlePosition() const { return static_cast<int>(m_handle.x()); }
    bool isDragging() const;
    // The user's hold of the handle (handle index 0).
    SliderHold* hold() const { return m_hold; }
    // The ticks that are drawn under the track, left to right.
    QList<Label> scaleLabels() const;

signals:
    void handleMoved(double value);
    void handleFinishedMoving(double value);
    void handleGrapped();
    void wheelMoved(int direction);

public slots:
    void setRange(double minValue, double maxValue);
    void setCurrentValue(double currentValue);
    void setCurrentValueString(QString currentValueString);
    void setAll(double minValue, double maxValue, double currentValue);
    void setScaleType(ScaleSlider::ScaleType type);
    void setStepList(QList<double> list);
    void setPrecision(int precision);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool isStepped() const { return m_scaleType == Stepped || m_scaleType == SteppedSignificant; }
    double travel() const;
    double shownValue(double internal) const;
    double clampToLimits(double v) const;
    int stepIndex(double v) const;
    double accordingValue(int x) const;
    void updateHandle();
    void updateValue();
    void calculateLabelValues();
    QList<Label> withoutOverlaps(const QList<Label>& labels) const;
    bool insideHandle(const QPoint& p) const;

    int m_fontHeight = 0;
    int m_digitWidth = 0;
    QRectF m_handle{17, 0, 35, 35};
    bool m_hover = false;
    int m_sideMargins = 0;
    bool m_traditionalLogScale = false;
    double m_lowerLimit = 0.0;
    double m_upperLimit = 100.0;
    double m_currentValue = 0.0;
    int m_precision = 1;
    double m_scaleStart = 0.0;
    double m_scaleEnd = 100.0;
    double m_labelIntervals = 1.0;
    double m_labelStep = 0.0; // a linear scale's round label step, 0 when none
    double m_labelWidth = 35.0;
    int m_maxStepTicks = -10;
    unsigned int m_maxLabelIntervals = 4294967295u;
    SliderHold* m_hold = nullptr;
    int m_dragAnchor = 0;
    double m_pressX = 0.0;
    double m_pressValue = 0.0;
    double m_nudge = 0.0;
    ScaleType m_scaleType = Linear;
    QList<double> m_stepList;
};
