#pragma once

#include <QColor>
#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVector>

// The status lamp of one cell of the diagnostic runner's self-test table: its colour, whether it
// blinks, and the blink rhythm (500 ms lit, 500 ms grey). Every change of the shown colour is
// announced to the model so that the cell is repainted.
class DiagnosticStatusIndicator : public QObject
{
    Q_OBJECT

public:
    static constexpr QRgb DarkColor = 0xFF555555u;
    static constexpr int BlinkIntervalMs = 500;

    // The parent is the runner's model; it also becomes the guarded model pointer.
    DiagnosticStatusIndicator(QObject* parent, int row, int column);

    // Stores colour and blinking when either differs; the lamp then shows the colour at once
    // and the next change of phase follows a full interval later.
    void setStatusState(QRgb color, bool blink);
    // The colour shown now: grey during the dark phase of blinking.
    QColor statusColor() const;

    bool isBlinking() const { return m_blinking; }
    int row() const { return m_row; }
    // The row moves when a row is inserted before it.
    void setRow(int row) { m_row = row; }

signals:
    void sigStatusStateChanged(QModelIndex topLeft, QModelIndex bottomRight, QVector<int> roles);

private slots:
    void priToggleBlink();

private:
    void announce();

    QPointer<QObject> m_model;
    int m_row;
    int m_column;
    QTimer m_blinkTimer;
    bool m_blinking = false;
    bool m_darkPhase = false;
    QRgb m_color = DarkColor;
};
