// FEYROModuleExt: the module's device-tree columns and its modulation panel.
#include "feyromoduleext.h"

#include "kvhandler.h"
#include "modulationremotecontrol.h"

#include <QPixmap>

namespace {

// Fixed-point text with exactly decimals digits and the unit appended as given; callers put the
// space into the unit, so (12.345, 1, " pm") gives "12.3 pm".
QString numberText(double value, int decimals, const QString& unit)
{
    return QString::number(value, 'f', decimals).replace(QLatin1Char(','), QLatin1Char('.')) + unit;
}

// Loads the 16-pixel LED image named after the colour, e.g. "Green" gives
// ":/Common/images/LEDGreen_16.png"; a missing image yields a null pixmap.
QVariant lamp(const char* name)
{
    return QPixmap(QStringLiteral(":/Common/images/LED%1_16.png").arg(QLatin1String(name)));
}

} // namespace

QWidget* FEYROModuleExt::extRemoteControl()
{
    // Created without a parent; the connections made here end when either object is destroyed.
    auto* panel = new ModulationRemoteControl(nullptr);
    connect(this, &FEYROModuleExt::setEmission, panel, &RemoteControl::setEmissionLS);
    connect(this, &FEYROModuleExt::setWavelengthModulation, panel, &ModulationRemoteControl::setWavelengthModulation);
    connect(this, &FEYROModuleExt::setAmplitudeModulation, panel, &ModulationRemoteControl::setAmplitudeModulation);
    connect(this, &FEYROModuleExt::disableWavelengthModulationFeatures, panel,
            &ModulationRemoteControl::disableWavelengthModulation);
    connect(this, &FEYROModuleExt::disableAmplitudeModulationFeatures, panel,
            &ModulationRemoteControl::disableAmplitudeModulation);
    // Seeded from the cache so the panel is right before the next read-back arrives.
    panel->setEmissionLS(m_emissionOn != 0);
    panel->setWavelengthModulation(m_wavelengthModOn != 0);
    panel->setAmplitudeModulation(m_amplitudeModOn != 0);
    // An empty offset range (min equal to max, as with 0 and 0 before the limits are read), no
    // device, or PCB version 0 disables wavelength modulation.
    const bool noOffset = m_wavelengthOffsetSet.min == m_wavelengthOffsetSet.max;
    panel->disableWavelengthModulation(noOffset || !m_device || m_device->devicePCBVersion() == 0);
    panel->disableAmplitudeModulation(amplitudeFeaturesDisabled());
    connect(panel, &RemoteControl::emissionChangedByRC, this, &FEYROModuleExt::emissionChanged);
    connect(panel, &ModulationRemoteControl::wavelengthModulationChanged, this,
            &FEYROModuleExt::wavelengthModulationChanged);
    connect(panel, &ModulationRemoteControl::amplitudeModulationChanged, this,
            &FEYROModuleExt::amplitudeModulationChanged);
    return panel;
}

QVariant FEYROModuleExt::extColumnData(int columnId, int role)
{
    const bool wendalOnly = columnId == 100 || columnId == 101 || columnId == 103 || columnId == 108
        || columnId == 110;
    // A standalone module has no Wendal readings, so these columns stay empty for every role,
    // alignment included.
    if (wendalOnly && m_feyroSysType)
        return QVariant();
    const bool rightAligned = (columnId >= 100 && columnId <= 103) || (columnId >= 107 && columnId <= 110);
    if (role == Qt::TextAlignmentRole) {
        if (rightAligned)
            return int(Qt::AlignRight);
        // The lamp columns: centred across the cell, the row's own vertical placement kept.
        if (columnId == 105 || columnId == 115 || columnId == 116)
            return int(Qt::AlignHCenter);
        return QVariant();
    }
    // Scales the raw integer and puts a space before the unit: raw 50, scale 0.1, one decimal and
    // "dBm" give "5.0 dBm".
    const auto shown = [](int raw, double scale, int decimals, const QString& unit) {
        return numberText(raw * scale, decimals, QLatin1Char(' ') + unit);
    };
    if (role == Qt::DisplayRole) {
        switch (columnId) {
        case 100:
            return numberText(m_referenceWavelength * 0.0001, 4, QStringLiteral(" nm"));
        case 101:
            // The actual value is an offset in the same 0.0001 nm step, so it is added to the
            // reference before scaling.
            return numberText((m_actualWavelength + m_referenceWavelength) * 0.0001, 4, QStringLiteral(" nm"));
        case 102:
            return numberText(m_wavelengthOffsetSet.value * 0.1, 1, QStringLiteral(" pm"));
        case 103:
            return numberText(m_actualWavelength * 0.1, 1, QStringLiteral(" pm"));
        case 107:
            return shown(m_powerSetMW.value, m_powerSetMW.scale, m_powerSetMW.decimals, m_powerSetMW.unit);
        case 108:
            return shown(m_actualPowerMW, m_powerActMWUnit.scale, m_powerActMWUnit.decimals, m_powerActMWUnit.unit);
        case 109:
            return shown(m_powerSetDBm.value, m_powerSetDBm.scale, m_powerSetDBm.decimals, m_powerSetDBm.unit);
        case 110:
            return shown(m_actualPowerDBm, m_powerActDBmUnit.scale, m_powerActDBmUnit.decimals,
                         m_powerActDBmUnit.unit);
        case 115:
            return m_emissionOn ? tr("ON") : tr("OFF");
        case 117:
            return numberText(m_moduleTemperature * 0.1, 1, QStringLiteral(" °C"));
        case 118:
            // At most 20 characters here; the tool tip below gives the full text.
            return m_userAreaText.left(20);
        default:
            return QVariant();
        }
    }
    if (role == Qt::DecorationRole) {
        switch (columnId) {
        case 105: {
            const Indicator::Color color = statusColor(m_statusLed);
            // Maps the status colour to an image name; any colour other than these three shows the
            // off lamp.
            return lamp(color == 0xFF95D400 ? "Green" : color == 0xFFFF0000 ? "Red"
                                                      : color == 0xFFF58B2E ? "Orange" : "Off");
        }
        case 115:
            return lamp(m_emissionOn ? "Red" : "Off");
        case 116:
            return lamp(m_interlockState == 0x0002 ? "Green" : "Red");
        default:
            return QVariant();
        }
    }
    if (role == Qt::ToolTipRole && columnId == 118)
        return m_userAreaText;
    return QVariant();
}
