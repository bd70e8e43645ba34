#pragma once

#include "mainview.h"

#include <QList>
#include <QStringList>

class Button;
class Indicator;
class QGridLayout;
class ComboBox;
class LineEdit;
class LaserWatchdogPage;
class LineEditNumber;
class QCheckBox;
class QLabel;

// The part that the main-laser views share: the "Watchdog", "Clock" and "View" settings pages
// with their signals and slots. A derived view builds its own pages and adds these where it
// wants them; the View page gets the derived view's own list of check boxes.
//
// The pages hold no device logic: slots show what the extension sends and never emit; the
// signals report the user's actions only.
class TalvexBaseView : public MainView
{
    Q_OBJECT

public:
    explicit TalvexBaseView(QWidget* parent = nullptr);
    ~TalvexBaseView() override;

    // Widgets of the shared pages (null until the page is built), for derived views and tests.
    ComboBox* watchdogChooser() const;
    LineEditNumber* watchdogTimeoutField() const;
    LineEdit* dateField() const { return m_dateField; }
    LineEdit* timeField() const { return m_timeField; }
    Button* clockSetButton() const { return m_clockButton; }
    LineEdit* userTextField() const { return m_userText; }

signals:
    void watchdogChanged(int index);
    void watchdogTimeoutChanged(int value);
    void clockButtonClicked();
    void userAreaChanged(QString text);

public slots:
    void setWatchdog(int index);
    void setWatchdogTimeout(int timeout);
    void setDate(uchar day, uchar month, uchar year);
    void setTime(uchar hour, uchar min, uchar sec);
    void setUserAreaText(QString text);
    // The time-out field's confirmed number, truncated toward zero (refused when the one-byte
    // register cannot hold it).
    void newWatchdogTimeoutValue(double value);

protected:
    // Styles shared by the pages: a title, a caption.
    static QLabel* heading(const QString& text);
    static QLabel* caption(const QString& text);
    // A label with the style type given ("panel-label", "panel-text", "title", ...).
    static QLabel* styledLabel(const QString& text, const char* type);
    // A caption at the left, a stretch, a value label at the right (both "panel-text").
    static QWidget* valueRow(const QString& captionText, QLabel** value);

    // The status column's lamp block of the booster-type views: rows "Interlock" and "Status",
    // each with a RESET button and a lamp, and the status text under them; and the
    // "System info" panel with serial number and firmware version. Widgets carry their object
    // names (interlockResetButton, resetButton, interlockIndicator, statusIndicator,
    // statusText, systemInfoPanel, serialNumberValue, firmwareVersionValue).
    struct StatusWidgets
    {
        Button* interlockReset = nullptr;
        Button* reset = nullptr;
        Indicator* interlockIndicator = nullptr;
        Indicator* statusIndicator = nullptr;
        QLabel* statusText = nullptr;
        QWidget* systemInfoPanel = nullptr;
        QLabel* serialNumber = nullptr;
        QLabel* firmwareVersion = nullptr;
    };
    static QGridLayout* createLampGrid(StatusWidgets* widgets);
    static QWidget* createSystemInfoPanel(StatusWidgets* widgets);

    // The kit's watchdog page in the main-laser look, its signals relayed as the view's.
    QWidget* createWatchdogPage();
    QWidget* createClockPage();
    // Title "View", one flat check box per text (returned in *checkBoxes, in order), the user
    // text field under its caption.
    QWidget* createViewPage(const QStringList& checkBoxTexts, QList<QCheckBox*>* checkBoxes);

private:
    LaserWatchdogPage* m_watchdogPage = nullptr;
    LineEdit* m_dateField = nullptr;
    LineEdit* m_timeField = nullptr;
    Button* m_clockButton = nullptr;
    LineEdit* m_userText = nullptr;
};
