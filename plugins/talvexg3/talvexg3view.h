#pragma once

#include "gorvikviewbase.h"

class QLabel;

// The control view of the Talvex G3 laser: the shared Gorvik view with the wavelength of a
// harmonic module, the measured and estimated output power, and six measurement read-outs,
// each with its own view option.
class TalvexG3View : public GorvikViewBase
{
    Q_OBJECT

public:
    // The integer is not used.
    explicit TalvexG3View(int unused = 0, QWidget* parent = nullptr);
    ~TalvexG3View() override;

signals:
    void measuredPowerInfoViewChanged(bool view);
    void pumpCurrentInfoViewChanged(bool view);
    void pumpTempInfoViewChanged(bool view);
    void reflectionInfoViewChanged(bool view);
    void inputMonitorInfoViewChanged(bool view);
    void runtimeInfoViewChanged(bool view);

public slots:
    // Shows the wavelength row only with a text.
    void setHarmonicWavelength(QString wavelength);
    void setPowerMeasured(double value);
    void setPowerEstimated(double value);

    void setMeasuredPowerInfoValue(QString text);
    void setInputMonitorInfoValue(QString text);
    void setReflectionInfoValue(QString text);
    void setPumpCurrentInfoValue(QString text);
    void setPumpTempInfoValue(QString text);
    void setRuntimeInfoValue(QString text);

    void setMeasuredPowerInfoView(bool view);
    void setInputMonitorInfoView(bool view);
    void setReflectionInfoView(bool view);
    void setPumpCurrentInfoView(bool view);
    void setPumpTempInfoView(bool view);
    void setRuntimeInfoView(bool view);

private:
    // The measurement rows, top to bottom.
    enum Measurement { OutputPower, InputPower, Reflection, PumpCurrent, PumpTemperature, Runtime, MeasurementCount };

    void showMeasurement(Measurement m, bool view);
    // A row of a caption and a right-aligned read-out of the style type given.
    static QWidget* readoutRow(const QString& caption, const char* type, QLabel** value);

    QWidget* m_wavelengthRow = nullptr;
    QLabel* m_wavelength = nullptr;
    QWidget* m_measuredPowerRow = nullptr;
    QLabel* m_measuredPower = nullptr;
    QLabel* m_estimatedPower = nullptr;
    QWidget* m_measurementsPanel = nullptr;
    QWidget* m_rows[MeasurementCount] = {};
    QLabel* m_values[MeasurementCount] = {};
};
