#pragma once

#include "pellix_global.h"

#include <QtWidgets/QWidget>

class Button;
class LineEditNumber;

// One channel's input cell: the channel number as an enable button, a power field (%), a
// wavelength field (nm) and a "Set" button. The values live in the fields.
class PELLIX_EXPORT Channel : public QWidget
{
    Q_OBJECT

public:
    Channel(int number, QWidget* parent = nullptr);

    bool enabled() const;
    double wavelength() const;
    int power() const;

public slots:
    void enableChannel(bool enable);
    void setChannelChecked(bool checked);
    void setChannel(double wavelength, int power);
    void setChannelPower(int power);
    void setChannelWavelength(double wavelength);
    void emitEnableChanged(bool enabled);
    void emitChannelChanged();
    void emitSetClicked(bool checked);

signals:
    void enableChanged(int number, bool enabled);
    void setClicked(int number, bool checked);
    void channelChanged(int number, double wavelength, int power);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int number() const;

    Button* m_enableButton;
    Button* m_setButton;
    LineEditNumber* m_powerField;
    LineEditNumber* m_wavelengthField;
};
