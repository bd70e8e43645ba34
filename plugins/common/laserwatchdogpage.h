#pragma once

#include <QWidget>

class ComboBoxNG;
class LineEditNumber;

// The "Watchdog" settings page of a laser: the communication watchdog on or off and its
// time-out in whole seconds. Values from the device are shown without any signal; only what
// the user picks or confirms is emitted.
class LaserWatchdogPage : public QWidget
{
    Q_OBJECT

public:
    // The time-out register holds one byte.
    static constexpr int MaxTimeout = 255;

    explicit LaserWatchdogPage(QWidget* parent = nullptr);
    ~LaserWatchdogPage() override;

    ComboBoxNG* watchdogCombo() const { return m_watchdog; }
    LineEditNumber* timeoutEdit() const { return m_timeout; }

    // A confirmed time-out truncated toward zero; false (nothing to send) when it lies outside
    // 0..MaxTimeout or is not a number.
    static bool timeoutFromNumber(double value, int* timeout);

signals:
    // 0 "OFF", 1 "ON".
    void watchdogChanged(int index);
    void watchdogTimeoutChanged(int timeout);

public slots:
    void setWatchdog(int index);
    void setWatchdogTimeout(int timeout);

private slots:
    void newTimeout(double value);

private:
    ComboBoxNG* m_watchdog = nullptr;
    LineEditNumber* m_timeout = nullptr;
};
