// NUVROModuleExt: the register read slots and the features the setup and configuration bits
// decide.
#include "nuvromoduleext.h"

#include "kvdevice.h"
#include "kvhandler.h"
#include "kvregister.h"
#include "talvexextkit.h"

using namespace LarvoxExtParts;
using namespace TalvexExtKit;

namespace {

bool bit(quint16 bits, int n)
{
    return (bits >> n) & 1;
}

// The DDS frequency range of a signal type: the two sawtooth forms (2, 3) go to 200 Hz.
double highestFrequencyHz(int type)
{
    // For example, type 1 yields 100000 Hz and type 3 yields 200 Hz.
    return type >= 2 ? 200.0 : 100000.0;
}

// Rounded through float, so the minimum equals the float nearest 0.008, the form in which the
// frequency registers carry values.
const double kLowestFrequencyHz = double(0.008f);

} // namespace

// Leaves unused parameters unnamed so that only status and readData are in scope.
#define NUVRO_READ_ARGS                                                                                            \
    KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData, quint32, bool

void NUVROModuleExt::onRegLEDStatusRead(NUVRO_READ_ARGS)
{
    // An unusable read returns early and leaves the stored state and the view as they were.
    if (!usable(status, readData))
        return;
    const quint8 byte = quint8(readData.at(0));
    // Splits the byte into four two-bit fields, lowest first. For example, 0xE4 gives 0, 1, 2, 3.
    for (int i = 0; i < 4; ++i)
        m_leds[i] = (byte >> (2 * i)) & 0x03;
    if (m_treeLamps.power)
        m_treeLamps.power->setColor(ledColor(m_leds[0]));
    emit setInterlock(ledColor(m_leds[1]), false);
    emit setStatus(ledColor(m_leds[2]), false);
    if (m_treeLamps.emission)
        m_treeLamps.emission->setColor(ledColor(m_leds[3]));
}

void NUVROModuleExt::onRegEmissionRead(NUVRO_READ_ARGS)
{
    if (!usable(status, readData))
        return;
    m_emission = quint8(readData.at(0));
    emit setEmission(m_emission != 0);
    // Refreshes the emission lamp column of the tree row.
    columnChanged(TreeLamps::Emission);
}

void NUVROModuleExt::onRegSetupBitsRead(NUVRO_READ_ARGS)
{
    if (!usable(status, readData, 2))
        return;
    m_setupBits = KVHandler::GetInt16(readData, 0);
    // Lets the setup-bit writer act. No such flag is set for the configuration bits.
    m_read[RegSetupBits] = true;
    // Every feature depends on several bits at once, so the whole set is recomputed.
    updateFeatures();
}

void NUVROModuleExt::onRegConfigBitsRead(NUVRO_READ_ARGS)
{
    if (!usable(status, readData, 2))
        return;
    m_configBits = KVHandler::GetInt16(readData, 0);
    updateFeatures();
}

void NUVROModuleExt::onRegFiberConfigRead(NUVRO_READ_ARGS)
{
    // Stored only; nothing is emitted.
    if (usable(status, readData))
        m_fiberConfig = quint8(readData.at(0));
}

// One action serves both trigger directions; bit 2 (meaning unsettled) leaves both rows as they
// are.
void NUVROModuleExt::onRegTriggerBitsRead(NUVRO_READ_ARGS)
{
    if (!usable(status, readData))
        return;
    m_triggerBits = quint8(readData.at(0));
    m_read[RegTriggerBits] = true;
    // The type goes out before the action is decoded, so bit 2 still updates it.
    emit setTriggerType(m_triggerBits & 0x01);
    int action = 0;
    // Bit 1 takes precedence. For example, 0x0A (bits 1 and 3) gives action 2, bit 3 alone gives
    // 1, and none of these bits gives 0.
    if (m_triggerBits & 0x02)
        action = 2;
    else if (m_triggerBits & 0x04)
        return;
    else if (m_triggerBits & 0x08)
        action = 1;
    emit setTriggerInputAction(action);
    emit setTriggerOutputSource(action);
}

void NUVROModuleExt::onRegWavelengthModRead(NUVRO_READ_ARGS)
{
    if (!usable(status, readData))
        return;
    m_wavelengthModulationOn = quint8(readData.at(0));
    emit setWavelengthModulation(m_wavelengthModulationOn != 0);
}

void NUVROModuleExt::onRegAmplitudeModRead(NUVRO_READ_ARGS)
{
    if (!usable(status, readData))
        return;
    m_amplitudeModulationOn = quint8(readData.at(0));
    emit setAmplitudeModulation(m_amplitudeModulationOn != 0);
}

void NUVROModuleExt::onRegDDSSetupBitsRead(NUVRO_READ_ARGS)
{
    if (!usable(status, readData))
        return;
    m_ddsSetupBits = quint8(readData.at(0));
    m_read[RegDdsSetup] = true;
    // Bits 2–3 give the amplitude type and bits 6–7 the wavelength type. For example, 0x8C gives 3
    // and 2, so both ranges end at 200 Hz.
    const int amplitudeType = (m_ddsSetupBits >> 2) & 0x03;
    emit setAmplitudeModulationType(amplitudeType);
    emit setAmplitudeModulationFrequencyRangeHz(kLowestFrequencyHz, highestFrequencyHz(amplitudeType));
    const int wavelengthType = (m_ddsSetupBits >> 6) & 0x03;
    emit setWavelengthModulationSignalType(wavelengthType);
    emit setWavelengthModulationFrequencyRangeHz(kLowestFrequencyHz, highestFrequencyHz(wavelengthType));
}

void NUVROModuleExt::onRegDDS1FrequencyRead(NUVRO_READ_ARGS)
{
    if (!usable(status, readData, 8))
        return;
    // Two little floats: f0 at byte 0 and f1 at byte 4.
    m_dds1Frequency[0] = KVHandler::GetFloat32(readData, 0);
    m_dds1Frequency[1] = KVHandler::GetFloat32(readData, 4);
    emit setWavelengthModulationFrequency0(m_dds1Frequency[0]);
    emit setWavelengthModulationFrequency1(m_dds1Frequency[1]);
}

void NUVROModuleExt::onRegDDS1PhaseRead(NUVRO_READ_ARGS)
{
    if (!usable(status, readData, 8))
        return;
    m_dds1Phase[0] = KVHandler::GetFloat32(readData, 0);
    m_dds1Phase[1] = KVHandler::GetFloat32(readData, 4);
}

void NUVROModuleExt::onRegDDS2FrequencyRead(NUVRO_READ_ARGS)
{
    if (!usable(status, readData, 8))
        return;
    m_dds2Frequency[0] = KVHandler::GetFloat32(readData, 0);
    m_dds2Frequency[1] = KVHandler::GetFloat32(readData, 4);
    emit setAmplitudeModulationFrequency0(m_dds2Frequency[0]);
    emit setAmplitudeModulationFrequency1(m_dds2Frequency[1]);
}

void NUVROModuleExt::onRegDDS2PhaseRead(NUVRO_READ_ARGS)
{
    if (!usable(status, readData, 8))
        return;
    m_dds2Phase[0] = KVHandler::GetFloat32(readData, 0);
    m_dds2Phase[1] = KVHandler::GetFloat32(readData, 4);
}

// A module without the register nacks it: polling stops (until the next readiness) and the view
// shows 0.
void NUVROModuleExt::onRegIntegratingIntervalRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes,
                                                  QByteArray readData, quint32, bool)
{
    // A nack stops the register's polling and shows 0. Any other unusable status keeps the old
    // value but still emits it.
    if (status == RegGetNacked) {
        if (reg)
            reg->setIsLive(false);
        m_integratingInterval = 0;
    } else if (usable(status, readData, 2)) {
        m_integratingInterval = KVHandler::GetInt16(readData, 0);
    }
    emit setWavelengthModulationIntegrating(m_integratingInterval);
}

void NUVROModuleExt::onRegWavelengthModLevelRead(NUVRO_READ_ARGS)
{
    if (!usable(status, readData, 2))
        return;
    // Signed, in tenths of a percent.
    m_wavelengthModulationLevel = s16(readData);
    const double level = m_wavelengthModulationLevel / 10.0;
    emit setWavelengthModulationLevel(level);
    // The offset may only use the headroom the level leaves. For example, raw 300 means 30.0 %,
    // which gives an offset range of ±70.0.
    emit setWavelengthModulationOffsetRange(-(100.0 - level), 100.0 - level);
}

void NUVROModuleExt::onRegWavelengthModOffsetRead(NUVRO_READ_ARGS)
{
    if (!usable(status, readData, 2))
        return;
    m_wavelengthModulationOffset = s16(readData);
    emit setWavelengthModulationOffset(m_wavelengthModulationOffset / 10.0);
}

void NUVROModuleExt::onRegAmplitudeModDepthRead(NUVRO_READ_ARGS)
{
    if (!usable(status, readData, 2))
        return;
    m_amplitudeModulationDepth = s16(readData);
    emit setAmplitudeModulationDepth(m_amplitudeModulationDepth / 10.0);
}

void NUVROModuleExt::onRegModuleTemperatureRead(NUVRO_READ_ARGS)
{
    if (!usable(status, readData, 2))
        return;
    // Tenths of a degree, so 253 shows 25.3 °C.
    m_moduleTemperature = s16(readData);
    emit setModuleTemperature(m_moduleTemperature / 10.0);
    columnChanged(117);
}

// An unreadable or empty user text shows the product word, kept on the bus device only.
void NUVROModuleExt::onRegUserAreaStrRead(NUVRO_READ_ARGS)
{
    // The usability flag goes to userTextOf, so a failed read still yields a text and refreshes
    // column 118.
    m_userAreaText = userTextOf(usable(status, readData), readData,
                                isTivmo() ? QStringLiteral("TIVMO") : QStringLiteral("NUVRO"), m_device);
    emit setUserAreaText(m_userAreaText);
    columnChanged(118);
}

void NUVROModuleExt::onRegWavelengthActRead(NUVRO_READ_ARGS)
{
    if (!usable(status, readData, 4))
        return;
    m_actualWavelengthOffset = qint32(KVHandler::GetInt32(readData, 0));
    // Offset and reference are both in tenths of a pm; dividing by 10000 gives nm.
    emit setActualWavelength((double(m_actualWavelengthOffset) + m_referenceWavelength) / 10000.0);
    columnChanged(101);
    // The actual offset feeds both columns 101 and 103.
    columnChanged(103);
}

void NUVROModuleExt::onRegWavelengthOfsRead(NUVRO_READ_ARGS)
{
    if (!usable(status, readData, 2))
        return;
    // Signed tenths of a pm. One reading drives both the offset field and the absolute wavelength.
    m_wavelengthOffsetSetpoint = s16(readData);
    emit setWavelengthOffset(m_wavelengthOffsetSetpoint / 10.0);
    emit setWavelength((double(m_wavelengthOffsetSetpoint) + m_referenceWavelength) / 10000.0);
    columnChanged(102);
}

void NUVROModuleExt::onRegPowerLevelActmWRead(NUVRO_READ_ARGS)
{
    if (!usable(status, readData, 2))
        return;
    // Unsigned hundredths of a mW; the dBm registers are signed hundredths.
    m_outputPowerMw = KVHandler::GetInt16(readData, 0);
    emit setOutputPowerMw(m_outputPowerMw / 100.0);
    columnChanged(108);
}

void NUVROModuleExt::onRegPowerLevelActdBmRead(NUVRO_READ_ARGS)
{
    if (!usable(status, readData, 2))
        return;
    m_outputPowerDbm = s16(readData);
    emit setOutputPowerDbm(m_outputPowerDbm / 100.0);
    columnChanged(110);
}

void NUVROModuleExt::onRegPowerLevelSetmWRead(NUVRO_READ_ARGS)
{
    if (!usable(status, readData, 2))
        return;
    m_powerSetpointMw = KVHandler::GetInt16(readData, 0);
    emit setPowerControlMw(m_powerSetpointMw / 100.0);
    columnChanged(107);
}

void NUVROModuleExt::onRegPowerLevelSetdBmRead(NUVRO_READ_ARGS)
{
    if (!usable(status, readData, 2))
        return;
    m_powerSetpointDbm = s16(readData);
    emit setPowerControlDbm(m_powerSetpointDbm / 100.0);
    columnChanged(109);
}

void NUVROModuleExt::onRegWavelengthModGainSetRead(NUVRO_READ_ARGS)
{
    if (!usable(status, readData, 4))
        return;
    // Narrow gain at byte 0, wide gain at byte 2, both signed tenths.
    m_narrowModulationGain = s16(readData, 0) / 10.0;
    m_wideModulationGain = s16(readData, 2) / 10.0;
    m_read[RegGainSet] = true;
    // Sends only the value, picked by the last setup bit 1; the name is left to
    // emitGainNameAndValue.
    emit setWavelengthModulationGain(bit(m_setupBits, 1) ? m_narrowModulationGain : m_wideModulationGain);
}

// The gain's parameter set: one range for both gains.
void NUVROModuleExt::onRegWavelengthModGainParRead(NUVRO_READ_ARGS)
{
    // Needs at least 10 bytes. Only the signed values at offsets 6 (maximum) and 8 (minimum) are
    // used.
    if (!usable(status, readData, 10))
        return;
    emit setWavelengthModulationGainRange(s16(readData, 8) / 10.0, s16(readData, 6) / 10.0);
    // Re-sends the name and the current gain once the range is set.
    emitGainNameAndValue();
}

#undef NUVRO_READ_ARGS

void NUVROModuleExt::emitGainNameAndValue()
{
    if (bit(m_setupBits, 1)) {
        emit setWavelengthModulationGainName(tr("Narrow modulation gain"));
        emit setWavelengthModulationGain(m_narrowModulationGain);
    } else {
        emit setWavelengthModulationGainName(tr("Wide modulation gain"));
        emit setWavelengthModulationGain(m_wideModulationGain);
    }
}

// ---- Features ---------------------------------------------------------------------------------

// Everything the setup and configuration bits decide, sent every time.
void NUVROModuleExt::updateFeatures()
{
    const quint16 setup = m_setupBits;
    const quint16 config = m_configBits;
    m_currentMode = bit(setup, 8);
    m_powerSliderInCurrentMode = bit(config, 0);
    bool wavelengthModulationDisabled = true;
    // A Tivmo needs only configuration bit 2 for current mode, allows auto start above 100, and
    // always keeps wavelength modulation disabled.
    if (isTivmo()) {
        m_powerCurrentModeAvailable = bit(config, 2);
        m_autoStartAvailable = m_firmwareVersion > 100;
    } else {
        // A Nuvro also loses current mode when configuration bit 0 is set on a PCB below version
        // 2.
        m_powerCurrentModeAvailable = bit(config, 2) && !(bit(config, 0) && m_pcbVersion < 2);
        m_autoStartAvailable = m_firmwareVersion >= 112;
        // Only configuration bit 11 can enable wavelength modulation, and then only when the
        // offset limits differ.
        if (bit(config, 11))
            wavelengthModulationDisabled = m_wavelengthOffsetMin == m_wavelengthOffsetMax;
    }
    // The offset and phase compensation stay disabled on a Tivmo and on a Nuvro that is not
    // extended hardware.
    const bool offsetLocked = isTivmo() || !isExtendedHardware();

    emit setWavelengthModulationRange(bit(setup, 1));
    emit setWavelengthModulationPhase(bit(setup, 0));
    // With neither setup bit 2 nor bit 4 set, neither the source nor the offset's state is sent.
    if (bit(setup, 2) && bit(setup, 4)) {
        emit setWavelengthModulationSource(2);
        emit disableWavelengthModulationOffset(offsetLocked);
    } else if (bit(setup, 2)) {
        emit setWavelengthModulationSource(1);
        emit disableWavelengthModulationOffset(true);
    } else if (bit(setup, 4)) {
        emit setWavelengthModulationSource(0);
        emit disableWavelengthModulationOffset(offsetLocked);
    }
    // Also disabled when setup bit 1 matches configuration bit 1.
    emit disableWavelengthPhaseCompensation(offsetLocked || bit(setup, 1) == bit(config, 1));
    emit setWavelengthModulationCoupling(bit(setup, 3));
    emit setWavelengthSignalOutput(bit(setup, 5));
    emit setAmplitudeModulationSource(bit(setup, 9));
    // The gain needs register support and setup bit 2.
    emit disableWavelengthModulationGain(!gainSupported() || !bit(setup, 2));
    emitGainNameAndValue();
    emit setPowerCurrentMode(m_currentMode ? 1 : 0);
    emit setAutoStart(bit(setup, 10));
    // Shown in current mode only with configuration bit 0, and never when the mW limits are equal.
    emit setPowerSliderVisible((!m_currentMode || m_powerSliderInCurrentMode) && m_powerMwMin != m_powerMwMax);
    emit setWavelengthSliderVisible(m_wavelengthOffsetMin != m_wavelengthOffsetMax);
    emit disableWavelengthModulationFeatures(wavelengthModulationDisabled);
    // The integrating interval needs a Nuvro at 112 or later with configuration bit 1, and setup
    // bits 1 and 3 both set.
    const bool integrating = !isTivmo() && m_firmwareVersion >= 112 && bit(config, 1);
    emit disableWavelengthModulationIntegrating(!integrating || !(bit(setup, 1) && bit(setup, 3)));
    emit disablePowerCurrentModePage(!m_powerCurrentModeAvailable);
    emit disableAmplitudeModulationFeatures(m_currentMode || m_powerMwMin == m_powerMwMax
                                            || m_powerDbmMin == m_powerDbmMax);
    emit disableAutoStartPage(!m_autoStartAvailable);
}
