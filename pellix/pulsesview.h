#pragma once

#include "pellix_global.h"

#include <QtWidgets/QWidget>

// A schematic of two pulses of a pulse train with the pulse interval between them. Fixed
// 300 x 160 pixels; only the interval text follows the settings.
class PELLIX_EXPORT PulsesView : public QWidget
{
    Q_OBJECT

public:
    explicit PulsesView(QWidget* parent = nullptr);

    double pulseInterval() const { return m_pulseInterval; }
    double pulseEnergy() const { return m_pulseEnergy; }

    // Pieces shared by the three pulse diagrams (this, SubPulsesView, TriggerActionView).
    // The frame: style-sheet background, grey border and bold title; the painter is left
    // with the normal diagram font.
    static void paintFrame(QWidget* widget, QPainter& p, const QString& title);
    // The time axis line at y 122, in the dark red pen that stays set.
    static void paintTimeAxis(QWidget* widget, QPainter& p);
    // A caption in black, in the normal diagram font, with its baseline at (x, y).
    static void paintCaption(QPainter& p, int x, int y, const QString& text);
    // A grey value box holding text, its top left corner at (x, y).
    static void drawLabel(QPainter& p, int x, int y, QString text);
    // The interval text "<interval> µs" with one decimal.
    static QString intervalText(double interval);
    static void drawArrow(QPainter& p, int x1, int y1, int x2, int y2);

public slots:
    void setPulseInterval(double interval);
    void setPulseEnergy(double energy);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_pulseInterval = 12.5;
    double m_pulseEnergy = 40.0;
};
