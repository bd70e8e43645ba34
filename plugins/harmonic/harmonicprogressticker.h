#pragma once

#include <QProgressBar>

class QTimer;

// A flat progress bar that counts seconds toward a limit. The module views' wait windows start
// it with their waiting time, check their condition on every tick and close when time is up.
class HarmonicProgressTicker : public QProgressBar
{
    Q_OBJECT

public:
    explicit HarmonicProgressTicker(QWidget* parent = nullptr);

    bool isTicking() const;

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
