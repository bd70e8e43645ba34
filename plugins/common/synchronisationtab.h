#pragma once

#include <QList>
#include <QWidget>

class ComboSlider;
class ComboSliderUnit;

// The "Synchronisation" tab of the lasers with NIM outputs: the delays of NIM output 1 and 2
// (up to 9220 ps) and of the sync output (up to 63750 ps) on stepped sliders whose steps come
// from the extension. The sliders are named "nimDelay1Slider", "nimDelay2Slider" and
// "syncDelaySlider".
class SynchronisationTab : public QWidget
{
    Q_OBJECT

public:
    explicit SynchronisationTab(QWidget* parent = nullptr);

signals:
    void nimDelay1Changed(double ps);
    void nimDelay2Changed(double ps);
    void syncDelayChanged(double ps);

public slots:
    void setNimDelay1(double ps);
    void setNimDelay2(double ps);
    void setSyncDelay(double ps);
    void setNimDelayRange1(double min, double max);
    void setNimDelayRange2(double min, double max);
    // One step list for both NIM outputs.
    void setNimDelaySteps(const QList<double>& steps);
    void setSyncDelayRange(double min, double max);
    void setSyncDelaySteps(const QList<double>& steps);

private:
    ComboSlider* delaySlider(const char* name, const QString& title, double max, ComboSliderUnit** unit);

    ComboSlider* m_nimDelay1Slider = nullptr;
    ComboSlider* m_nimDelay2Slider = nullptr;
    ComboSlider* m_syncDelaySlider = nullptr;
    ComboSliderUnit* m_nimDelay1Unit = nullptr;
    ComboSliderUnit* m_nimDelay2Unit = nullptr;
    ComboSliderUnit* m_syncDelayUnit = nullptr;
};
