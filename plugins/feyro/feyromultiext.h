#pragma once

#include "groupextensionbase.h"
#include "indicator.h"

#include <QString>

// Several Feyro modules (module type 0x34, Feyro modules and Wendal systems) under one main
// item, commanded as one system: combined emission, modulation, interlock and status lamp, the
// common wavelength-offset and power ranges, and one command to every module. Each module keeps
// its own module extension beside it.
class FEYROMultiExt : public GroupExtensionBase
{
    Q_OBJECT

public:
    FEYROMultiExt(MarvoMainWindow* mainWindow, MainControlPanel* controlPanel, KVHandler* handler,
                  KVController* controller, DeviceHandler* deviceHandler, DHDataItem* mainItem, QObject* parent);
    ~FEYROMultiExt() override;

    // The severity of a status lamp code: the worst module's lamp is shown.
    static int statusSeverity(quint8 code);

signals:
    void setWavelengthFeaturesVisible(bool visible);
    // The two set points and the status text are never emitted: the group view keeps its own
    // power set point. The power ranges are the modules' common ranges.
    void setPowerControl_dBm(double power);
    void setPowerControl_mW(double power);
    void setPowerRange_dBm(double min, double max, int precision, QString powerText);
    void setPowerRange_mW(double min, double max, int precision, QString powerText);
    void setInterlock(Indicator::Color color, bool blink = false);
    void setResetButtonVisibility(bool visible);
    void setStatus(Indicator::Color color, bool blink = false);
    void setStatusText(QString text);

private slots:
    void power_dBm_Changed(double value);
    void power_mW_Changed(double value);
    void interlockResetPressed();

private:
    qint32 decodeState(Role role, const QByteArray& data) const override;
    void lampsRead(Role role) override;
    void rangeRead(Role limitRole, qint32 minimum, qint32 maximum) override;
    QWidget* buildView() override;
    void publishPowerRange(Role limitRole, qint32 minimum, qint32 maximum);
};
