#pragma once

#include <QProgressBar>

class QTimer;

// A flat progress bar that counts seconds toward a limit. Wait windows start it with their
// waiting time, check their condition on every tick (sigTickChecker) and give up when the count
// reaches the limit (sigTimeElapsed). Started at 1, a limit of n elapses n - 1 ticks later.
// The tick interval is 1000 ms; tests may shorten it (also through the property, where the
// ticker sits inside a loaded plug-in).
class SecondsTicker : public QProgressBar
{
    Q_OBJECT
    Q_PROPERTY(int tickInterval READ tickInterval WRITE setTickInterval)

public:
    explicit SecondsTicker(QWidget* parent = nullptr);

    bool isTicking() const;
    int tickInterval() const;
    void setTickInterval(int milliseconds);

signals:
    void sigTimeElapsed();
    void sigTickChecker();

public slots:
    void startTicker(int seconds);
    void stopTicker();

private slots:
    void slotTickHandler();

private:
    QTimer* m_timer = nullptr;
    // The count itself: the bar cannot hold a value above its maximum, the count can
    // (a limit of 0 or less starts above it and never elapses).
    int m_count = 0;
};
