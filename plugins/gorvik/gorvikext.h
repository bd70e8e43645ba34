#pragma once

#include "gorvikextbase.h"

// Device logic of the Gorvik laser (main board 0x88): the shared Gorvik extension with the
// single-button emission panel, which also carries the power level.
class GorvikExt : public GorvikExtBase
{
    Q_OBJECT

public:
    GorvikExt(MarvoMainWindow* mainWindow, MainControlPanel* controlPanel, KVHandler* handler,
              KVController* controller, DeviceHandler* deviceHandler, DHDataItem* item, QObject* parent);
    ~GorvikExt() override;

    static DHExtensionId buildExtensionId();
    QWidget* extRemoteControl() override;

signals:
    void setEmissionLS(bool on);
    void setPowerLevelLS(ushort power);

public slots:
    // The panel asks for a state: on or off, never a toggle.
    void emissionChangedByRC(bool on);
    // The panel's level in tenths.
    void powerChangedByRC(ushort power);

protected:
    void emissionReported(bool on) override;
    void powerLevelReported(quint16 tenths) override;
    GorvikViewBase* newView(QWidget* parent) override;

private:
    quint16 m_powerLevel = 0;
};
