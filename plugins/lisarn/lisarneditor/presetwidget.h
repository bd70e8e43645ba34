#pragma once

#include "scrollareangitem.h"

class QLabel;

// One filter preset row of the editor window: name, wavelength, bandwidth and power. Shows
// "---" while the module is not connected; a wavelength or bandwidth of exactly 0 and a NaN
// power are shown as "..." (not available).
class PresetWidget : public ScrollAreaNGItem
{
    Q_OBJECT

public:
    PresetWidget(const QString& name, int wavelengthDecimals, int bandwidthDecimals, int powerDecimals,
                 QWidget* parent = nullptr);

    QString nameText() const;
    QString wavelengthText() const;
    QString bandwidthText() const;
    QString powerText() const;

public slots:
    void setValues(float wavelengthValue, float bandwidthValue, float powerValue);
    void setValueState(bool connected);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* nameLabel = nullptr;
    QLabel* wavelengthLabel = nullptr;
    QLabel* bandwidthLabel = nullptr;
    QLabel* powerLabel = nullptr;
    int wavelengthDecimals = 0;
    int bandwidthDecimals = 0;
    int powerDecimals = 0;
    bool connected = false;
};
