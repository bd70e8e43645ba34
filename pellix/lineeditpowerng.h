#pragma once

#include "pellix_global.h"

#include "converter.h"
#include "lineeditnumberngbase.h"

// The newer numeric field prepared for power values: it behaves exactly like LineEditNumberNG
// (plain numbers, no unit text, no conversion) and carries a base power type for its owner.
class PELLIX_EXPORT LineEditPowerNG : public LineEditNumberNGBase
{
    Q_OBJECT

public:
    explicit LineEditPowerNG(QWidget* parent = nullptr);
    ~LineEditPowerNG() override;

    Converter::ePwrType basePowerType() const { return m_basePowerType; }

public slots:
    // Stored only: no re-formatting, no range change, no signal.
    void setBasePowerType(Converter::ePwrType basePwrType);

private:
    Converter::ePwrType m_basePowerType = Converter::Watt;
};
