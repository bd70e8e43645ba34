/*
 * Declares the panel for one numbered channel. Crystal and profile are plain integers kept for the
 * owner, stored by their setters and read back only by their getters.
 */
#pragma once

#include "pellix_global.h"

#include <QtWidgets/QWidget>

class Button;
class ComboSlider;
class ComboSliderScale;
class ComboSliderUnit;

// One channel's panel: title, "ON" button, close button, and the "Channel power" and
// "Center wavelength" sliders; it also carries the crystal and profile numbers of its owner.
class PELLIX_EXPORT ChannelSliders : public QWidget
{
    Q_OBJECT

public:
    ChannelSliders(int channel, QWidget* parent = nullptr);

    int channel() const { return m_channel; }
    int crystal() const { return m_crystal; }
    int profile() const { return m_profile; }
    void setCrystal(int crystal) { m_crystal = crystal; }
    void setProfile(int profile) { m_profile = profile; }

    void setWavelengthRange(double min, double max);
    void setPowerRange(double min, double max);

public slots:
    // setChannel and enableChannel are filtered by channel number; the emit slots re-send widget
    // events with m_channel attached.
    void setChannel(int channel, double wavelength, int power);
    void enableChannel(int channel, bool enable);
    void emitEnabledChanged(bool enabled);
    void emitChannelChanged(double value);
    void closeClicked();

signals:
    // Every signal's first argument is the panel's fixed channel number.
    void closeClicked(int channel, bool enable);
    void enableChanged(int channel, bool enabled);
    void channelChanged(int channel, double wavelength, int power);

private:
    ComboSlider* makeSlider(const QString& title, const QString& unit, double min, double max,
                            int decimals, ComboSliderScale*& scale, ComboSliderUnit*& unitOut);

    // Fixed at construction: each outgoing signal carries it and each filtering slot compares
    // against it.
    int m_channel;
    int m_profile = 0;
    int m_crystal = 0;
    Button* m_enableButton;
    ComboSlider* m_powerSlider;
    ComboSliderScale* m_powerScale;
    ComboSliderUnit* m_powerUnit;
    ComboSlider* m_wavelengthSlider;
    ComboSliderScale* m_wavelengthScale;
    ComboSliderUnit* m_wavelengthUnit;
};
