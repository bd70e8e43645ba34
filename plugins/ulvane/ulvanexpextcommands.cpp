// UlvaneXPExt: the write side - laser-state requests, wavelength switching, power, repetition
// rate, the protected writes, network, clock and user text.
#include "ulvanexpext.h"

#include "kvcontroller.h"
#include "kvdevice.h"
#include "kvhandler.h"
#include "kvregister.h"
#include "talvexextkit.h"

#include <QDebug>
#include <QTextCodec>

using namespace TalvexExtKit;

namespace {

constexpr quint32 kDwlsFeatureBit = 0x10000;
// Widened from a float literal, so it is the float nearest 0.001 and not the double 0.001.
const double kMilli = double(0.001f);
const double kCenti = double(0.01f);

// The values requestState writes to 0x30; other states of the machine have no name here.
enum LaserState : quint8 { Listen = 1, Standby = 3, LaserOn = 5, OutputEnabled = 6 };

// Four bytes from SetInt32 at offset 0, in KVHandler's byte order.
QByteArray u32Bytes(quint32 value)
{
    QByteArray data;
    KVHandler::SetInt32(data, value, 0);
    return data;
}

} // namespace

// ---- Laser state ------------------------------------------------------------------------------

void UlvaneXPExt::requestState(quint8 state)
{
    queue(0x30, u8Bytes(state));
}

void UlvaneXPExt::outEnableChanged(bool on)
{
    // Emission on is asked for as requested; off only steps back to "laser on" from emission
    // (or from the step to it), never further up the state machine.
    if (on)
        requestState(OutputEnabled);
    else if (m_currentState == LaserOn || m_currentState == OutputEnabled)
        requestState(LaserOn);
}

void UlvaneXPExt::laserOnChanged(bool)
{
    requestState(LaserOn);
}

void UlvaneXPExt::standbyChanged(bool)
{
    requestState(Standby);
}

void UlvaneXPExt::listenChanged(bool)
{
    requestState(Listen);
}

// ---- Wavelength switching ---------------------------------------------------------------------

void UlvaneXPExt::dynamicWavelengthChanged(uchar mode)
{
    qDebug() << "UlvaneXPExt::dynamicWavelengthChanged" << mode;
    queue(0x0E, u8Bytes(mode));
}

void UlvaneXPExt::dynamicWavelengthStoreSetpoints()
{
    qDebug() << "UlvaneXPExt::dynamicWavelengthStoreSetpoints";
    // Only wavelengths 0..3 have a slot; for any other value nothing is stored or written.
    if (m_dynamicWavelength > 3)
        return;
    // Example: a relative power of 3000 out of 4000 gives 75 here, rounded to a whole percent.
    m_dwlsSetpoints[m_dynamicWavelength] = qRound(m_relativePower / 4000.0 * 100.0);
    QByteArray data;
    for (int i = 0; i < 4; ++i)
        KVHandler::SetInt16(data, quint16(KVHandler::DoubleToInt(m_dwlsSetpoints[i], kCenti, 0)), 2 * i);
    queue(0x0F, data);
}

// ---- Power, mode, rate ------------------------------------------------------------------------

void UlvaneXPExt::laserPowerSetpointChanged(double watt)
{
    power_W_Changed(watt);
}

void UlvaneXPExt::power_W_Changed(double watt)
{
    // Only set points within the range the module reported (0x50) are written.
    const qint64 steps = qRound64(watt / kMilli);
    if (steps < m_powerRawMin || steps > m_powerRawMax) {
        qDebug() << "UlvaneXPExt: power set point" << watt << "W outside" << m_powerRawMin * kMilli << "-"
                 << m_powerRawMax * kMilli << "W not written";
        return;
    }
    m_powerSetpoint = watt;
    queue(0x20, u16Bytes(quint16(steps)));
}

void UlvaneXPExt::operatingModeChanged(int index)
{
    // The combo box index is sent as one byte; in the view, 0 is Internal and 1 is External.
    queue(0x37, u8Bytes(quint8(index)));
}

void UlvaneXPExt::onRegPulseRepRatesRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray data,
                                         quint32, bool)
{
    if (!usable(status, data))
        return;
    m_repRates.clear();
    m_dividers.clear();
    QList<double> rates;
    QList<double> dividers;
    quint32 previous = 0;
    // Four bytes per rate; trailing bytes of a reply whose size is not a multiple of 4 are
    // ignored.
    for (int i = 0; i < data.size() / 4; ++i) {
        const quint32 value = quint32(KVHandler::GetInt32(data, 4 * i));
        // Only rates above the last kept one are taken; because previous starts at 0, a zero rate
        // is always skipped.
        if (value > previous) {
            m_repRates.insert(i, value);
            m_dividers.insert(i, i);
            rates.append(value / 1000.0);
            dividers.append(i);
            previous = value;
        } else {
            qDebug() << "Skipped invalid value" << value;
        }
    }
    emit setRepRateSteps(rates);
    emit setRepRateDividerSteps(dividers);
    m_repRatesDecoded = true;
    if (KVRegister* index = reg(0x35))
        index->setReadRequest();
}

void UlvaneXPExt::onRegSetpointRepRateRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray data,
                                           quint32, bool)
{
    if (!usable(status, data))
        return;
    m_repRateIndex = uchar(KVHandler::GetInt8(data, 0));
    if (!m_repRates.contains(m_repRateIndex))
        return;
    emit setRepRate(m_repRates.value(m_repRateIndex) / 1000.0);
    emit setRepRateDivider(m_dividers.value(m_repRateIndex));
}

void UlvaneXPExt::repRateChanged(double kHz)
{
    // The rate must match a listed rate to the hertz: 12.3456 kHz rounds to 12346 Hz, and if no
    // listed rate equals that, nothing is written.
    const qint64 hz = qRound64(kHz * 1000);
    for (auto it = m_repRates.constBegin(); it != m_repRates.constEnd(); ++it) {
        if (it.value() == hz) {
            m_repRateIndex = uchar(it.key());
            queue(0x35, u8Bytes(m_repRateIndex));
            return;
        }
    }
}

void UlvaneXPExt::repRateDividerChanged(double value)
{
    const qint64 divider = qint64(value);
    for (auto it = m_dividers.constBegin(); it != m_dividers.constEnd(); ++it) {
        if (it.value() == divider) {
            m_repRateIndex = uchar(it.key());
            queue(0x35, u8Bytes(m_repRateIndex));
            return;
        }
    }
}

void UlvaneXPExt::divisionChanged(double value)
{
    // The register holds an unsigned 32-bit division; anything else is not written.
    if (!(value > -1.0 && value < 4294967296.0))
        return;
    m_division = quint32(qint64(value));
    queue(0x36, u32Bytes(m_division));
}

// ---- Buttons ----------------------------------------------------------------------------------

void UlvaneXPExt::interlockResetClicked()
{
    // A single byte of 1 goes to 0x32 on every click.
    queue(0x32, u8Bytes(1));
}

void UlvaneXPExt::statusResetClicked()
{
}

void UlvaneXPExt::digitalGateModeChanged(int index)
{
    m_digitalGate = index;
    queue(0x38, u8Bytes(quint8(index)));
}

void UlvaneXPExt::cliEnableRequest()
{
    queue(0x39, u8Bytes(1));
}

void UlvaneXPExt::userAreaChanged(QString text)
{
    QByteArray data = text.isEmpty() ? QByteArray(1, '\0') : text.toLocal8Bit();
    queue(0x8D, data);
}
