#pragma once

#include "viewoptionsynchronizer.h"

#include <QByteArray>

// View options that every Feyro module view of one connection shares, kept in the settings
// file between runs: the wavelength scale, the output and set-point power units, the control
// page, the two status groups and the child-device list's header and auto-resize. The
// modulation scale and unit choices are read and written back unchanged; one value serves the
// amplitude and offset scales of the wavelength modulation, one the max-power and depth scales
// of the amplitude modulation.
class FEYROModuleExtSynchronizer : public ViewOptionSynchronizer
{
    Q_OBJECT

public:
    explicit FEYROModuleExtSynchronizer(QObject* parent = nullptr);
    ~FEYROModuleExtSynchronizer() override;

    void readSettings() override;
    void writeSettings() override;
    // Every value signal once, with the stored values.
    void applySettings() override;

    // Connects a module view's option signals and slots to this object's, both ways.
    void attachView(QObject* view);
    // Connects a child-device list (header state and auto-resize) both ways.
    void attachChildView(QObject* tree);

signals:
    void sigWavelengthScaleIndex(int index);
    void sigOutputPowerUnitIndex(int index);
    void sigPowerUnitIndex(int index);
    void setPumpCurrentVisible(bool visible);
    void setPumpCurrentActual(QString currentText);
    void sigWavelengthModulationFrequency0UnitIndex(int index);
    void sigWavelengthModulationFrequency1UnitIndex(int index);
    void sigWavelengthModulationAmplitudeScaleIndex(int index);
    void sigWavelengthModulationOffsetScaleIndex(int index);
    void sigAmplitudeModulationFrequency0UnitIndex(int index);
    void sigAmplitudeModulationFrequency1UnitIndex(int index);
    void sigAmplitudeModulationMaxPowerScaleIndex(int index);
    void sigAmplitudeModulationDepthScaleIndex(int index);
    void sigSystemInfoView(bool view);
    void sigMeasurementsView(bool view);
    void sigChildViewSettingsChanged(QByteArray state);
    void sigChildViewAutoResizeChanged(bool enable);

public slots:
    void setWavelengthScaleIndex(int index);
    void setOutputPowerUnitIndex(int index);
    void setPowerUnitIndex(int index);
    void setWavelengthModulationFrequency0UnitIndex(int index);
    void setWavelengthModulationFrequency1UnitIndex(int index);
    void setWavelengthModulationAmplitudeScaleIndex(int index);
    void setWavelengthModulationOffsetScaleIndex(int index);
    void setAmplitudeModulationFrequency0UnitIndex(int index);
    void setAmplitudeModulationFrequency1UnitIndex(int index);
    void setAmplitudeModulationMaxPowerScaleIndex(int index);
    void setAmplitudeModulationDepthScaleIndex(int index);
    void setSystemInfoView(bool view);
    void setMeasurementsView(bool view);
    void setChildViewSettings(QByteArray state);
    void setChildViewAutoResize(bool enable);

public:
    // The stored indexes, in key order.
    enum Index {
        WavelengthScale, OutputPowerUnit, PowerUnit, WlFrequency0Unit, WlFrequency1Unit, WlAmplitudeOffsetScale,
        AmFrequency0Unit, AmFrequency1Unit, AmMaxPowerDepthScale, IndexCount
    };
    int index(Index which) const { return indexOption(which); }
    QByteArray childViewSettings() const { return m_childViewSettings; }

private:
    QByteArray m_childViewSettings;
};
