#pragma once

#include "pellix_global.h"

#include <QWidget>

class IndicatorButton;

// Single-button emission panel for a view's remote-control area.
// Request side (…RC): the user asks, the extension writes the device.
// Device side (…LS, setEmission…): the extension reports, the panel shows. The lamp shows
// only what the device side reports.
class PELLIX_EXPORT RemoteControl : public QWidget
{
    Q_OBJECT

public:
    explicit RemoteControl(QWidget* parent = nullptr);

    bool getEmission() const { return m_emission; }
    double getPowerLevel() const { return m_powerLevel; }
    double getCurrentLevel() const { return m_currentLevel; }

public slots:
    void setEmissionRC(bool on);
    void setEmissionLS(bool on);
    void setEmission(bool on);
    void setEmissionPartialLS(bool on, bool partial_on);
    void setEmissionPartial(bool on, bool partial_on);

    void setPowerLevelRC(unsigned short power);
    void setPowerLevelLS(unsigned short power);
    void setCurrentLevelRC(unsigned short current);
    void setCurrentLevelLS(unsigned short current);

signals:
    void emissionChanged(bool on);
    void emissionChangedByRC(bool on);
    void emissionChangedByLS(bool on);
    void emissionStateUpdated(bool on);
    void powerChangedByRC(unsigned short power);
    void powerChangedByLS(unsigned short power);
    void currentChangedByRC(unsigned short current);
    void currentChangedByLS(unsigned short current);

private:
    IndicatorButton* m_emissionButton = nullptr;
    bool m_emission = false;
    quint16 m_powerLevel = 0;
    quint16 m_currentLevel = 0;
};
