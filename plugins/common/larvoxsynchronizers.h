#pragma once

#include "viewoptionsynchronizer.h"

// View options shared by every view of one Larvox extension identifier (line card and
// benchtop amplifier alike): the output read-out's unit, the power slider's unit, the page, and
// whether the module-info and measurements panels are shown. Both panels are hidden by default.
// The stored page is kept and saved but not sent to new views: they start on page 0.
class LarvoxExtSynchronizer : public ViewOptionSynchronizer
{
    Q_OBJECT

public:
    explicit LarvoxExtSynchronizer(QObject* parent = nullptr);

    // The two units, then the two panels; not the page.
    void applySettings() override;

    int outputPowerUnitIndex() const { return indexOption(OutputPowerUnit); }
    int powerUnitIndex() const { return indexOption(PowerUnit); }

    // Connects a view's option signals and slots to this object's, both ways.
    void attachView(QObject* view);

signals:
    void sigOutputPowerUnitIndex(int index);
    void sigPowerUnitIndex(int index);
    void sigModuleInfoView(bool view);
    void sigMeasurementsView(bool view);

public slots:
    void setOutputPowerUnitIndex(int index);
    void setPowerUnitIndex(int index);
    void setModuleInfoView(bool view);
    void setMeasurementsView(bool view);

protected:
    // The units' positions among the chosen indexes; a product's own come after them.
    enum Unit { OutputPowerUnit, PowerUnit, UnitCount };
};

// The line card's synchroniser.
class LarvoxLCModuleExtSynchronizer : public LarvoxExtSynchronizer
{
    Q_OBJECT

public:
    explicit LarvoxLCModuleExtSynchronizer(QObject* parent = nullptr);
};

// The benchtop amplifier's synchroniser.
class LarvoxAMPModuleExtSynchronizer : public LarvoxExtSynchronizer
{
    Q_OBJECT

public:
    explicit LarvoxAMPModuleExtSynchronizer(QObject* parent = nullptr);
};
