// NUVROModuleExt: the user's commands as queued register writes. The module's read-back after
// each write updates the kept values and the view; only the bit fields and frequency pairs are
// updated here at once, so that two writes in quick succession both survive.
#include "nuvromoduleext.h"

#include "kvhandler.h"
#include "kvregister.h"
#include "talvexextkit.h"

#include <QDebug>

using namespace LarvoxExtParts;
using namespace TalvexExtKit;

namespace {

quint16 withBit(quint16 bits, quint16 mask, bool on)
{
    return on ? quint16(bits | mask) : quint16(bits & ~mask);
}

// The trigger action as the module keeps it: the trigger type (bit 0) stays, 1 adds Emission
// (0x08), 2 the sawtooth wavelength modulation (0x02); another index changes nothing.
quint8 withTriggerAction(quint8 bits, int index)
{
    switch (index) {
    case 0:
        return bits & 0x01;
    case 1:
        return quint8((bits & 0x01) | 0x08);
    case 2:
        return quint8((bits & 0x01) | 0x02);
    default:
        return bits;
    }
}

// A two-bit type field at shift: indexes 1 to 3 as they are, anything else 0.
quint8 withType(quint8 bits, int shift, int index)
{
    const quint8 value = (index >= 1 && index <= 3) ? quint8(index) : 0;
    return quint8((bits & ~(0x03 << shift)) | (value << shift));
}

} // namespace

// The low 16 bits of the value (the sliders keep it in range).
void NUVROModuleExt::write16(Reg reg, qint32 value)
{
    queueWrite(m_regs[reg], u16Bytes(quint16(value & 0xFFFF)));
}

// The bit-field registers are written whole: before the first read the other bits are not
// known, and a write built on 0 would clear them in the module.
void NUVROModuleExt::writeSetupBits()
{
    if (bitFieldRead(RegSetupBits))
        queueWrite(m_regs[RegSetupBits], u16Bytes(m_setupBits));
}

void NUVROModuleExt::writeTriggerBits()
{
    if (bitFieldRead(RegTriggerBits))
        queueWrite(m_regs[RegTriggerBits], u8Bytes(m_triggerBits));
}

void NUVROModuleExt::writeDdsSetup()
{
    if (bitFieldRead(RegDdsSetup))
        queueWrite(m_regs[RegDdsSetup], u8Bytes(m_ddsSetupBits));
}

void NUVROModuleExt::writeFrequencies(Reg reg, float f0, float f1)
{
    QByteArray bytes;
    KVHandler::SetFloat32(bytes, f0, 0);
    KVHandler::SetFloat32(bytes, f1, 4);
    queueWrite(m_regs[reg], bytes);
}

// ---- Panel ------------------------------------------------------------------------------------

// The request decides: on writes 1, off writes 0, whatever the module reported last.
void NUVROModuleExt::emissionChanged(bool on)
{
    m_emission = on ? 1 : 0;
    queueWrite(m_regs[RegEmission], u8Bytes(m_emission));
}

// The modulation buttons switch the state the module reported last.
void NUVROModuleExt::wavelengthModulationChanged(bool)
{
    m_wavelengthModulationOn = m_wavelengthModulationOn == 0 ? 1 : 0;
    queueWrite(m_regs[RegWavelengthMod], u8Bytes(m_wavelengthModulationOn));
}

void NUVROModuleExt::amplitudeModulationChanged(bool)
{
    m_amplitudeModulationOn = m_amplitudeModulationOn == 0 ? 1 : 0;
    queueWrite(m_regs[RegAmplitudeMod], u8Bytes(m_amplitudeModulationOn));
}

// ---- Set points -------------------------------------------------------------------------------

// The wavelength as its offset from the reference, in 0.1 pm.
void NUVROModuleExt::wavelengthChanged(double nm)
{
    write16(RegWavelengthOfs, qRound(nm * 10000) - m_referenceWavelength);
}

void NUVROModuleExt::wavelengthOffsetChanged(double pm)
{
    write16(RegWavelengthOfs, qRound(pm * 10));
}

void NUVROModuleExt::powerDbmChanged(double value)
{
    write16(RegPowerSetDbm, qRound(value * 100));
}

void NUVROModuleExt::powerMwChanged(double value)
{
    write16(RegPowerSetMw, qRound(value * 100));
}

void NUVROModuleExt::userAreaChanged(QString text)
{
    queueWrite(m_regs[RegUserArea], userTextBytes(text));
}

// ---- Setup bits -------------------------------------------------------------------------------

// Index 0 internal (bit 4), 1 external (bit 2), 2 both; any other index clears both.
void NUVROModuleExt::wavelengthModulationSourceChanged(int index)
{
    quint16 bits = m_setupBits & ~quint16(0x0014);
    if (index == 0)
        bits |= 0x0010;
    else if (index == 1)
        bits |= 0x0004;
    else if (index == 2)
        bits |= 0x0014;
    m_setupBits = bits;
    writeSetupBits();
}

void NUVROModuleExt::wavelengthModulationCouplingChanged(int index)
{
    m_setupBits = withBit(m_setupBits, 0x0008, index != 0);
    writeSetupBits();
}

void NUVROModuleExt::wavelengthModulationRangeChanged(int index)
{
    m_setupBits = withBit(m_setupBits, 0x0002, index == 1);
    writeSetupBits();
}

void NUVROModuleExt::wavelengthModulationPhaseCompensationChanged(int index)
{
    m_setupBits = withBit(m_setupBits, 0x0001, index == 1);
    writeSetupBits();
}

void NUVROModuleExt::wavelengthSignalOutputChanged(int index)
{
    m_setupBits = withBit(m_setupBits, 0x0020, index == 1);
    writeSetupBits();
}

void NUVROModuleExt::amplitudeModulationSourceChanged(int index)
{
    m_setupBits = withBit(m_setupBits, 0x0200, index == 1);
    writeSetupBits();
}

void NUVROModuleExt::powerCurrentModeChanged(int index)
{
    m_setupBits = withBit(m_setupBits, 0x0100, index == 1);
    writeSetupBits();
}

void NUVROModuleExt::autoStartChanged(bool autoStart)
{
    m_setupBits = withBit(m_setupBits, 0x0400, autoStart);
    writeSetupBits();
}

// ---- DDS --------------------------------------------------------------------------------------

void NUVROModuleExt::wavelengthModulationSignalTypeChanged(int index)
{
    m_ddsSetupBits = withType(m_ddsSetupBits, 6, index);
    writeDdsSetup();
}

void NUVROModuleExt::amplitudeModulationTypeChanged(int index)
{
    m_ddsSetupBits = withType(m_ddsSetupBits, 2, index);
    writeDdsSetup();
}

void NUVROModuleExt::wavelengthModulationFrequency0Changed(double hz)
{
    m_dds1Frequency[0] = float(hz);
    writeFrequencies(RegDds1Frequency, m_dds1Frequency[0], m_dds1Frequency[1]);
}

void NUVROModuleExt::wavelengthModulationFrequency1Changed(double hz)
{
    m_dds1Frequency[1] = float(hz);
    writeFrequencies(RegDds1Frequency, m_dds1Frequency[0], m_dds1Frequency[1]);
}

void NUVROModuleExt::amplitudeModulationFrequency0Changed(double hz)
{
    m_dds2Frequency[0] = float(hz);
    writeFrequencies(RegDds2Frequency, m_dds2Frequency[0], m_dds2Frequency[1]);
}

void NUVROModuleExt::amplitudeModulationFrequency1Changed(double hz)
{
    m_dds2Frequency[1] = float(hz);
    writeFrequencies(RegDds2Frequency, m_dds2Frequency[0], m_dds2Frequency[1]);
}

// ---- Modulation -------------------------------------------------------------------------------

// Only modules with the integrating interval (not a Tivmo, firmware 1.12 or later, configuration
// bit 1) in narrow range with DC coupling take it; the value is truncated.
void NUVROModuleExt::wavelenghtIntegratingIntervalChanged(double value)
{
    const bool offered = !isTivmo() && m_firmwareVersion > 111 && (m_configBits & 0x0002)
                         && (m_setupBits & 0x000A) == 0x000A;
    if (offered)
        write16(RegIntegratingInterval, qint32(value));
}

// The gain of the range in use is the value given; the other keeps its last reading.
void NUVROModuleExt::wavelengthModulationGainChanged(double value)
{
    if (!gainSupported())
        return;
    const bool narrow = m_setupBits & 0x0002;
    const qint32 narrowGain = qRound((narrow ? value : m_narrowModulationGain) * 10);
    const qint32 wideGain = qRound((narrow ? m_wideModulationGain : value) * 10);
    QByteArray bytes;
    KVHandler::SetInt16(bytes, quint16(narrowGain & 0xFFFF), 0);
    KVHandler::SetInt16(bytes, quint16(wideGain & 0xFFFF), 2);
    queueWrite(m_regs[RegGainSet], bytes);
}

void NUVROModuleExt::wavelengthModulationLevelChanged(double percent)
{
    m_wavelengthModulationLevel = qint16(qRound(percent * 10));
    write16(RegWavelengthModLevel, m_wavelengthModulationLevel);
}

void NUVROModuleExt::wavelengthModulationOffsetChanged(double percent)
{
    m_wavelengthModulationOffset = qint16(qRound(percent * 10));
    write16(RegWavelengthModOffset, m_wavelengthModulationOffset);
}

void NUVROModuleExt::amplitudeModulationDepthChanged(double percent)
{
    m_amplitudeModulationDepth = qint16(qRound(percent * 10));
    write16(RegAmplitudeModDepth, m_amplitudeModulationDepth);
}

// ---- Trigger ----------------------------------------------------------------------------------

void NUVROModuleExt::triggerTypeChanged(int index)
{
    m_triggerBits = quint8((m_triggerBits & ~0x01) | (index == 1 ? 0x01 : 0x00));
    writeTriggerBits();
}

void NUVROModuleExt::triggerInputActionChanged(int index)
{
    m_triggerBits = withTriggerAction(m_triggerBits, index);
    writeTriggerBits();
}

void NUVROModuleExt::triggerOutputSourceChanged(int index)
{
    m_triggerBits = withTriggerAction(m_triggerBits, index);
    qDebug() << "SetTriggerbits" << m_triggerBits;
    writeTriggerBits();
}
