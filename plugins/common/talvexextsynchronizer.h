#pragma once

#include "dhextsynchronizer.h"

// The view options that every main-laser view of one extension identifier shares: the last
// chosen control page and which of the nine status panels and measurement rows are shown. One
// object per identifier lives in the device tree's registry; each view connects to it, so a
// choice made in one view reaches every other, and the choice survives in the settings group
// "Synchronizers/<identifier>".
class TalvexExtSynchronizer : public DHExtSynchronizer
{
    Q_OBJECT

public:
    explicit TalvexExtSynchronizer(const QString& name, QObject* parent = nullptr);
    ~TalvexExtSynchronizer() override;

    void readSettings() override;
    void writeSettings() override;
    void applySettings() override;

    int controlPage() const { return m_controlPage; }

signals:
    void sigControlPage(int index);
    void setPowerlockView(bool view);
    void setSystemInfoView(bool view);
    void setPowerMonitorView(bool view);
    void setPumpCurrentView(bool view);
    void setPumpTemperatureView(bool view);
    void setReflectionView(bool view);
    void setInputMonitorView(bool view);
    void setRuntimeView(bool view);
    void setServiceCounterView(bool view);

public slots:
    void setControlPage(int index);
    void powerlockViewChanged(bool view);
    void systemInfoViewChanged(bool view);
    void powerMonitorViewChanged(bool view);
    void pumpCurrentViewChanged(bool view);
    void pumpTemperatureViewChanged(bool view);
    void reflectionViewChanged(bool view);
    void inputMonitorViewChanged(bool view);
    void runtimeViewChanged(bool view);
    void serviceCounterViewChanged(bool view);

private:
    // The nine options in settings-key order.
    enum Option { Powerlock, SystemInfo, PowerMonitor, PumpCurrent, PumpTemperature, Reflection, InputMonitor,
                  Runtime, ServiceCounter, OptionCount };
    void changeOption(Option option, bool view);
    void emitOption(Option option);

    int m_controlPage = 0;
    bool m_views[OptionCount];
};
