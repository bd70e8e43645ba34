#pragma once

#include "indicator.h"
#include "mainview.h"

class ComboSlider;
class ComboSliderUnit;
class QCheckBox;
class QLabel;
class QWidget;

// Control panel of the Cuvelo UV accessory: the centre-wavelength slider on the "Control" page,
// the lamps of the three output shutters, interlock and status with the status text and the
// system-info block in the status area, and the "System info" switch on the "View" page. It
// shows what its extension sends; only the user's entries leave it.
class CuveloView : public MainView
{
    Q_OBJECT

public:
    explicit CuveloView(QWidget* parent = nullptr);
    ~CuveloView() override;

    ComboSlider* wavelengthSlider() const { return m_slider; }
    ComboSliderUnit* wavelengthUnit() const { return m_unit; }

signals:
    void centerWavelengthChanged(double value);
    void systemInfoViewChanged(bool view);

public slots:
    void setAddress(int address);
    void setCenterWavelength(double value);
    void setCenterWavelengthRange(double min, double max);
    void setInterlockIndicator(Indicator::Color color, bool blink = false);
    void setUvShutterIndicator(Indicator::Color color, bool blink = false);
    void setVisShutterIndicator(Indicator::Color color, bool blink = false);
    void setIrShutterIndicator(Indicator::Color color, bool blink = false);
    void setStatusIndicator(Indicator::Color color, bool blink = false);
    void setStatusText(QString text);
    void setSerialNumber(QString text);
    void setFirmwareVersion(QString text);
    void setSystemInfoView(bool view);

private:
    QWidget* createControlPage();
    void createStatusArea();
    QWidget* createViewPage();

    ComboSlider* m_slider = nullptr;
    ComboSliderUnit* m_unit = nullptr;
    Indicator* m_uvShutter = nullptr;
    Indicator* m_visShutter = nullptr;
    Indicator* m_irShutter = nullptr;
    Indicator* m_interlock = nullptr;
    Indicator* m_status = nullptr;
    QLabel* m_statusText = nullptr;
    QWidget* m_systemInfo = nullptr;
    QLabel* m_serialNumber = nullptr;
    QLabel* m_firmwareVersion = nullptr;
    QCheckBox* m_systemInfoBox = nullptr;
};
