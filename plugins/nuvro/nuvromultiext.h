#pragma once

#include "dhindicator.h"
#include "groupextensionbase.h"

// Several Nuvro modules (module types 0x33 and 0x36) under one main item, commanded as one
// group: combined emission and modulation, the interlock and status lamps of the modules' LED
// words, the common ranges of the three set points, and one command to every module. The
// start-up sequence never attaches it (the multi descriptor's child is a device primary); it is
// created only on request for the multi identifier.
class NUVROMultiExt : public GroupExtensionBase
{
    Q_OBJECT

public:
    NUVROMultiExt(MarvoMainWindow* mainWindow, MainControlPanel* controlPanel, KVHandler* handler,
                  KVController* controller, DeviceHandler* deviceHandler, DHDataItem* mainItem, QObject* parent);
    ~NUVROMultiExt() override;

signals:
    // The disabling signals are never emitted: every page of the group view stays offered.
    void disablePowerFeatures(bool disable);
    void disableWavelengthModulationFeatures(bool disable);
    void disableAmplitudeModulationFeatures(bool disable);
    void setPowerSliderVisible(bool visible);
    void setWavelengthSliderVisible(bool visible);
    void disablePowerCurrentModePage(bool disable);
    void setPowerControlDbm(double power);
    void setPowerControlMw(double power);
    void setPowerRangeDbm(double min, double max);
    void setPowerRangeMw(double min, double max);
    void setInterlock(DHIndicator::Color color, bool blink = false);
    void setStatus(DHIndicator::Color color, bool blink = false);

private slots:
    void powerDbmChanged(double value);
    void powerMwChanged(double value);

private:
    void lampsRead(Role role) override;
    qint32 decodeState(Role role, const QByteArray& data) const override;
    void rangeRead(Role limitRole, qint32 minimum, qint32 maximum) override;
    QWidget* buildView() override;
};
