#pragma once

#include "deviceextensionbase.h"
#include "indicator.h"

#include <QByteArray>
#include <QPointer>
#include <QString>

class KVRegister;

// Device logic of the Cuvelo UV accessory (module type 0x6B): reads the centre-wavelength
// limits (0x33, 0x32) once per ready phase, keeps the centre wavelength (0x31, 0.1 nm) polled
// and writes the user's entries within those limits, turns status bits and the error code into
// lamps and texts. Its view shows the emission panel of the laser it sits under.
class CuveloExt : public DeviceExtensionBase
{
    Q_OBJECT

public:
    CuveloExt(MarvoMainWindow* mainWindow, MainControlPanel* controlPanel, KVHandler* handler,
              KVController* controller, DeviceHandler* deviceHandler, DHDataItem* item, QObject* parent);
    ~CuveloExt() override;

    static DHExtensionId buildExtensionId();
    DHExtensionId extGetExtensionId() override { return buildExtensionId(); }

    quint16 wavelengthMin() const { return m_wavelengthMin; }
    quint16 wavelengthMax() const { return m_wavelengthMax; }

signals:
    void setAddress(int address);
    void setCenterWavelength(double value);
    void setCenterWavelengthRange(double min, double max);
    void setInterlockIndicator(Indicator::Color color, bool blink = false);
    void setUvShutterIndicator(Indicator::Color color, bool blink = false);
    void setVisShutterIndicator(Indicator::Color color, bool blink = false);
    void setIrShutterIndicator(Indicator::Color color, bool blink = false);
    void setStatusIndicator(Indicator::Color color, bool blink = false);
    void setStatusText(QString text);
    void setSystemInfoView(bool view);

public slots:
    void extMainLoop() override;
    void centerWavelengthChanged(double value);
    void systemInfoViewChanged(bool view);

protected slots:
    void onDeviceStatusBitsChanged(KVDevice* device, quint32 statusBits) override;
    void onDeviceErrorCodeChanged(KVDevice* device, quint16 errorCode) override;
    void onRegWavelengthRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                             quint32 readIndex, bool requested);

private:
    void readSettings();
    void writeSettings();
    void createView();
    bool readWavelengthMin();
    bool readWavelengthMax();

    quint16 m_wavelengthMin = 0;
    quint16 m_wavelengthMax = 0;
    QString m_statusText;
    bool m_viewSystemInfo = true;
    QPointer<KVRegister> m_wavelengthReg;
};
