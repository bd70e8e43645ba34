#pragma once

#include <QWidget>

class ComboBox;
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

    // The two looks of the page. Indented: the rows 25 pixels in from the heading, the chooser
    // a ComboBoxNG ("watchdogCombo", field "watchdogTimeoutEdit"). MainLaser, the main-laser
    // views' page: the rows flush with the heading, a bottom margin of 25, the chooser Pellix's
    // ComboBox ("watchdogChooser", field "watchdogTimeout").
    enum class Variant { Indented, MainLaser };

    explicit LaserWatchdogPage(QWidget* parent = nullptr);
    explicit LaserWatchdogPage(Variant variant, QWidget* parent = nullptr);
    ~LaserWatchdogPage() override;

    // The chooser of the page's variant; the other accessor gives null.
    ComboBoxNG* watchdogCombo() const { return m_combo; }
    ComboBox* watchdogChooser() const { return m_chooser; }
    LineEditNumber* timeoutEdit() const { return m_timeout; }

    // A confirmed time-out truncated toward zero; false (nothing to send) when the number lies
    // outside 0..MaxTimeout or is not a number.
    static bool timeoutFromNumber(double value, int* timeout);
    // The entry check of a time-out field: the reason a typed text is refused (no number, or one
    // the register cannot hold; the allowed range), empty when it fits.
    static QString timeoutRefusal(const QString& text);

signals:
    // 0 "OFF", 1 "ON".
    void watchdogChanged(int index);
    void watchdogTimeoutChanged(int timeout);

public slots:
    // Show the device's values; neither emits.
    void setWatchdog(int index);
    void setWatchdogTimeout(int timeout);
    // A number confirmed in the time-out field: sent in whole seconds, which the field then
    // shows, when the register can hold it; otherwise nothing is sent (the field's check has
    // refused it).
    void confirmTimeout(double value);

private:
    ComboBoxNG* m_combo = nullptr;
    ComboBox* m_chooser = nullptr;
    LineEditNumber* m_timeout = nullptr;
};
