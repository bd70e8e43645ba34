#pragma once

#include "pellix_global.h"

#include <QtWidgets/QWidget>

class LineEditNumber;
class QLabel;
class RangedScaleSlider;

// A panel of two rows, "Start" and "Stop", each with a numeric input and a unit label, above a
// RangedScaleSlider. The panel keeps its own start and stop values: committed inputs and the
// setters change them (the start never above the stop); dragging the slider only updates the
// inputs' texts and relays the release as startValueChanged or stopValueChanged.
class PELLIX_EXPORT RangedInputSlider : public QWidget
{
    Q_OBJECT

public:
    explicit RangedInputSlider(int sideMargin, QWidget* parent = nullptr);
    ~RangedInputSlider() override;

    void setStartText(QString text);
    void setStopText(QString text);
    void setUnitText(QString text);
    void setPrecision(int precision);
    void setDarkBackground(bool dark);

signals:
    void startValueChanged(double value);
    void stopValueChanged(double value);

public slots:
    void setStartRange(double min, double max);
    void setStopRange(double min, double max);
    void setStartValue(double value, bool adjustStop = false);
    void setStopValue(double value, bool adjustStart = false);
    void checkStartInput(double value);
    void checkStopInput(double value);
    void setStartInput(double value);
    void setStopInput(double value);
    void setFixedStart(bool enable, double value);
    void setFixedStop(bool enable, double value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_startLabel = nullptr;
    LineEditNumber* m_startInput = nullptr;
    QLabel* m_startUnitLabel = nullptr;
    QLabel* m_stopLabel = nullptr;
    LineEditNumber* m_stopInput = nullptr;
    QLabel* m_stopUnitLabel = nullptr;
    RangedScaleSlider* m_slider = nullptr;
    double m_startValue = 0.0;
    double m_stopValue = 0.0;
    int m_precision = 0;
    double m_startMin = 0.0;
    double m_startMax = 0.0;
    double m_stopMin = 0.0;
    double m_stopMax = 0.0;
};
