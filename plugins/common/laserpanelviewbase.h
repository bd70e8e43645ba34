#pragma once

#include "indicator.h"
#include "talvexbaseview.h"

#include <QList>
#include <QString>

class Button;
class ComboSlider;
class ComboSliderUnit;
class QCheckBox;
class QLabel;

// What the main-laser views (Talvex and Gorvik) share beside the settings pages: the status
// column's lamps, reset button, status text and system information, and on the "Control" page
// one slider for the repetition rate (scale 0) or its divider (scale 1), each keeping its own
// set point, and the NIM trigger delay slider. A product's view builds the widgets into the
// members below.
class LaserPanelViewBase : public TalvexBaseView
{
    Q_OBJECT

public:
    explicit LaserPanelViewBase(QWidget* parent = nullptr);
    ~LaserPanelViewBase() override;

    ComboSlider* repRateSlider() const { return m_repRateSlider; }
    ComboSlider* nimDelaySlider() const { return m_nimSlider; }

signals:
    void repRateChanged(double value);
    void repRateDividerChanged(double value);

public slots:
    void setAddress(int address);

    // Repetition rate and NIM delay.
    void setRepRate(double value);
    void setRepRateDivider(double value);
    void setRepRateRange(double min, double max);
    void setRepRateDividerSteps(QList<double> list);
    void setRepetitionRateVisibility(bool visible);
    void setNimDelay(double value);
    void setNimDelayRange(double min, double max);
    void setNimDelaySteps(QList<double> list);

    // Status column.
    void setInterlockIndicator(Indicator::Color color, bool blink = false);
    void setInterlockResetButtonVisible(bool visible);
    void setStatusIndicator(Indicator::Color color, bool blink = false);
    void setStatusText(QString text);
    void setPowerlockIndicator(Indicator::Color color, bool blink = false);
    void setSerialNumber(QString text);
    void setFirmwareVersion(QString text);
    void setSystemInfoView(bool view);

    // Internal: connected only inside the view.
    void newRepRateSliderValue(double value);
    void updateRepRateSlider(int scaleIndex);

protected:
    QLabel* m_repRateCaption = nullptr;
    ComboSlider* m_repRateSlider = nullptr;
    ComboSliderUnit* m_repRateUnit = nullptr;
    ComboSliderUnit* m_dividerUnit = nullptr;
    ComboSlider* m_nimSlider = nullptr;
    ComboSliderUnit* m_nimUnit = nullptr;
    Button* m_interlockReset = nullptr;
    Indicator* m_interlockIndicator = nullptr;
    Indicator* m_statusIndicator = nullptr;
    Indicator* m_powerlockIndicator = nullptr;
    QLabel* m_statusText = nullptr;
    QWidget* m_systemInfoPanel = nullptr;
    QLabel* m_serialNumber = nullptr;
    QLabel* m_firmwareVersion = nullptr;
    QCheckBox* m_systemInfoBox = nullptr;
    double m_repRate = 0;
    double m_repRateDivider = 0;
};
