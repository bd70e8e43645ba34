#pragma once

#include "pellix_global.h"

#include <QtCore/QRectF>
#include <QtWidgets/QLabel>

class SliderHold;

// The older painted range slider: a start and a stop handle on one track, each with its own
// allowed range; the start never passes the stop while dragging. Either handle can be fixed.
// The scale is widened to whole label steps. It reports while a handle moves and when it is
// released at another value; the wheel moves both values together by the nudge. The user's hold of
// a handle (hold(): index 0 the start, 1 the stop) ends once, released or cancelled; a release
// that leaves the start above the stop (moved there meanwhile) is not taken. A handle the user
// holds is not moved by the setters.
class PELLIX_EXPORT RangedScaleSlider : public QLabel
{
    Q_OBJECT

public:
    explicit RangedScaleSlider(QWidget* parent = nullptr);
    ~RangedScaleSlider() override;

    double currentValueMin() const { return m_startValue; }
    double currentValueMax() const { return m_stopValue; }
    void setSideMargins(int margins);
    void setNudge(double nudge);

    // Read-only state.
    int sideMargins() const { return m_sideMargins; }
    double nudge() const { return m_nudge; }
    bool isStartFixed() const { return m_fixedStart; }
    bool isStopFixed() const { return m_fixedStop; }
    double scaleStart() const { return m_scaleStart; }
    double scaleEnd() const { return m_scaleEnd; }
    unsigned int labelIntervals() const { return m_labelIntervals; }
    // Left edges of the two handles in widget coordinates.
    int startHandlePosition() const { return int(m_startHandle.x()); }
    int stopHandlePosition() const { return int(m_stopHandle.x()); }
    // The texts of the scale, left to right.
    QStringList scaleLabels() const;
    // The user's hold of a handle.
    SliderHold* hold() const { return m_hold; }

    static constexpr int kHandleSize = 35;

signals:
    void startHandleMoved(double value);
    void stopHandleMoved(double value);
    void startHandleFinishedMoving(double value);
    void stopHandleFinishedMoving(double value);
    void startHandleGrapped();
    void stopHandleGrapped();

public slots:
    void setStartRange(double minValue, double maxValue);
    void setStopRange(double minValue, double maxValue);
    void setCurrentStartValue(double value, bool adjustStop);
    void setCurrentStopValue(double value, bool adjustStart);
    void setFixedStart(bool enable, double value);
    void setFixedStop(bool enable, double value);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum Handle { None = 0, Start = 1, Stop = 2 };

    int travel() const;
    double valueToX(double value) const;
    double xToValue(double x) const;
    void updateHandles();
    void calculateLabels();
    bool insideHandle(const QRectF& handle, QPoint p) const;
    bool hasLabelSteps() const { return m_labelIntervals > 0; }
    int labelX(unsigned int i) const;
    double labelValue(unsigned int i) const;

    QRectF m_startHandle{17, 0, kHandleSize, kHandleSize};
    QRectF m_stopHandle{17, 0, kHandleSize, kHandleSize};
    int m_hover = None;
    int m_sideMargins = 0;
    double m_startMin = 0.0;
    double m_startMax = 0.0;
    double m_stopMin = 0.0;
    double m_stopMax = 0.0;
    double m_startValue = 0.0;
    double m_stopValue = 0.0;
    double m_scaleStart = 0.0;
    double m_scaleEnd = 0.0;
    unsigned int m_labelIntervals = 0;
    int dragging() const;

    SliderHold* m_hold = nullptr;
    int m_dragAnchor = 0;
    double m_pressX = 0.0;
    double m_pressValue = 0.0;
    bool m_fixedStart = false;
    bool m_fixedStop = false;
    double m_nudge = 0.0;
};
