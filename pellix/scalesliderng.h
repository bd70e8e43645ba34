#pragma once

#include "pellix_global.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

class QPainter;
class SliderHold;

// The painted slider of the newer widget generation: horizontal or vertical, one handle or two
// (a range), a scale of ticks and numeric labels beside the groove, and a linear or square scale,
// either free or snapped to a list of allowed values.
//
// Every handle has an integer position from 0 to 100000 along the groove; values are derived
// from positions and positions from values. The set operations never emit; the change
// operations, dragging and the arrow keys report through the valueChanging and valueChanged
// signals; an arrow key moves a selected handle by one shown step (10 with Shift) and reports only
// a change. The user's hold of a handle (hold()) ends once: released (valueChanged only for a value
// other than the press's, after the hold is cleared) or cancelled, the handle back at the press.
// Outside value updates of a held handle are ignored, so they never fight the mouse; the other
// handle of a double slider takes them, kept in order against the held one.
class PELLIX_EXPORT ScaleSliderNG : public QWidget
{
    Q_OBJECT

public:
    enum ScaleType {
        Linear = 0,
        LinearSteps = 1,
        Square = 2,
        SquareSteps = 3
    };
    Q_ENUM(ScaleType)

    // One scale label: where its text is placed (widget coordinates) and the text itself; an
    // empty text keeps only the tick.
    struct tLabelItem {
        QRect rect;
        QString text;
    };

    static constexpr int kMaxPosition = 100000;

    ScaleSliderNG(Qt::Orientation orientation, ScaleSliderNG::ScaleType type, QWidget* parent = nullptr);
    ~ScaleSliderNG() override;

    Qt::Orientation orientation() const { return m_orientation; }
    ScaleSliderNG::ScaleType scaleType() const { return m_scaleType; }
    bool isDoubleSlider() const { return m_doubleSlider; }
    int sideMargins() const { return m_sideMargins; }
    int valuePrecision() const { return m_valuePrecision; }
    int labelDigits() const { return m_labelDigits; }
    int labelDecimalDigits() const { return m_labelDecimalDigits; }
    int labelRoundingDigits() const { return m_labelRoundingDigits; }
    double value0() const { return m_value[0]; }
    double value1() const { return m_value[1]; }
    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }
    bool hideHandleOnDisable() const { return m_hideHandleOnDisable; }
    // Whether the user holds a handle (the first or second), or either.
    bool isHandleHeld(int index) const;
    bool isHeld() const { return anyDragging(); }
    // The user's hold of the handles (index 0 the first handle, 1 the second).
    SliderHold* hold() const { return m_hold; }

    void setDoubleSlider(bool on);
    void setScaleType(ScaleSliderNG::ScaleType type);
    void setValuePrecision(int decimals);
    void setLabelDigits(int digits);
    void setLabelDecimalDigits(int digits);
    void setLabelRoundingDigits(int digits);
    void setSideMargins(int px);
    void setSliderSize(bool small, bool showScale, bool showFrame);
    void setOrientation(Qt::Orientation orientation);

    QSize sizeHint() const override;

signals:
    void valueChanging0(double value);
    void valueChanging1(double value);
    void valueChanged0(double value);
    void valueChanged1(double value);
    void handleGrapped();

public slots:
    void setValue0(double value);
    void setValue1(double value);
    void changeValue0(double value);
    void changeValue1(double value);
    void setHandlePosition0(int position);
    void setHandlePosition1(int position);
    void changeHandlePosition0(int position);
    void changeHandlePosition1(int position);
    void setRange(double min, double max, bool ignoreValueChanges = false);
    void setDoubleRange(double min, double max, bool ignoreValueChanges = false);
    void setSteps(QList<double> steps);
    void setHideHandleOnDisable(bool hide);
    void setMaxLabels(int maxLabels);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

    // Value model.
    double handle2Value(int position) const;
    int value2Handle(double value) const;
    double nearestStepValue(double value) const;
    double prevStepValue(int index) const;
    double nextStepValue(int index) const;
    void priSetValue(double value, int index);
    void validateValues(int index);
    void updateValue(int index, bool snapToSteps, bool quiet);
    void validateRanges(bool ignoreValueChanges);

    // Geometry and labels.
    void initSliderSize(bool small);
    void adjustSize();
    QRect getHandleRect(int index) const;
    bool isAboveHandle(QPoint point, int index) const;
    void buildLabelList();
    void setLabelSize(QSize size, tLabelItem& item) const;
    void setLabelRect(int position, tLabelItem& item) const;

    int handlePosition(int index) const { return (index == 0 || index == 1) ? m_handlePos[index] : 0; }
    int travel() const { return m_travel; }
    QRect handleStrip() const { return m_handleStrip; }
    QRect tickStrip() const { return m_tickStrip; }
    QRect labelArea() const { return m_labelArea; }
    const QMap<int, tLabelItem>& labelMap() const { return m_labelMap; }
    bool isHandleSelected(int index) const { return (index == 0 || index == 1) && m_selected[index]; }
    bool isHandleDragged(int index) const { return isHandleHeld(index); }
    bool isHandleHovered(int index) const { return (index == 0 || index == 1) && m_hover[index]; }

private:
    bool isStepped() const { return m_scaleType == LinearSteps || m_scaleType == SquareSteps; }
    bool isKnownType() const { return m_scaleType >= Linear && m_scaleType <= SquareSteps; }
    bool anyDragging() const;
    void setHandlePositionOf(int index, int position);
    // Sets a value from outside, unless its handle is held.
    void setFreeValue(double value, int index);
    void changeValueOf(int index, double value);
    void stepWithKey(int index, int steps);
    // Emits valueChanging, then valueChanged, for each value that differs from before.
    void reportChanges(const double before[2]);
    QString labelText(double value, int decimals) const;
    tLabelItem makeLabel(double value, int decimals, int position) const;
    void paintHandle(QPainter& painter, int index) const;

    int m_handleStripThickness = 35;
    int m_handleSize = 35;
    int m_radius = 6;
    int m_tickStripThickness = 5;
    int m_shortTickBase = 5;
    int m_labelFontSize = 10;
    Qt::Orientation m_orientation = Qt::Horizontal;
    bool m_showScale = true;
    bool m_showFrame = false;
    bool m_firstShowPending = true;
    int m_sideMargins = 0;
    bool m_hideHandleOnDisable = false;
    int m_maxLabels = 10;
    double m_minimum = 0.0;
    double m_maximum = 100.0;
    double m_value[2] = {0.0, 0.0};
    ScaleSliderNG::ScaleType m_scaleType = Linear;
    QList<double> m_steps;
    int m_valuePrecision = 1;
    bool m_doubleSlider = false;
    double m_minHandleDistance = 0.0;
    double m_maxHandleDistance = 50.0;
    int m_labelWidth = 0;
    int m_labelHeight = 0;
    int m_labelDigits = 7;
    int m_labelDecimalDigits = 0;
    int m_labelRoundingDigits = 1;
    QRect m_handleStrip;
    QRect m_tickStrip;
    QRect m_labelArea;
    QPoint m_pressPos;
    int m_pressHandlePos[2] = {0, 0};
    double m_pressValue[2] = {0.0, 0.0};
    int m_handlePos[2] = {0, 0};
    int m_travel = 0;
    bool m_hover[2] = {false, false};
    SliderHold* m_hold = nullptr;
    bool m_selected[2] = {false, false};
    QMap<int, tLabelItem> m_labelMap;
};
