#pragma once

#include <QString>
#include <QWidget>

class Button;
class LineEdit;

// The "Clock" settings page of a laser: its date and time (read-only) and a button that asks
// for the laser clock to be set to the computer's clock.
class LaserClockPage : public QWidget
{
    Q_OBJECT

public:
    explicit LaserClockPage(QWidget* parent = nullptr);
    ~LaserClockPage() override;

    LineEdit* dateEdit() const { return m_date; }
    LineEdit* timeEdit() const { return m_time; }
    Button* setClockButton() const { return m_setClock; }

    // "05/03/2024" for day 5, month 3, year byte 24 (years count from 2000); not validated.
    static QString formatDate(uchar day, uchar month, uchar year);
    // "09:05:00"; not validated.
    static QString formatTime(uchar hour, uchar min, uchar sec);

signals:
    void clockButtonClicked();

public slots:
    void setDate(uchar day, uchar month, uchar year);
    void setTime(uchar hour, uchar min, uchar sec);

private:
    LineEdit* m_date = nullptr;
    LineEdit* m_time = nullptr;
    Button* m_setClock = nullptr;
};
