// Filter module: register handlers, write paths, status texts, start-up reads and the
// spectrometer spectrum.

#include "lisarnext.h"

#include "indicatorbutton.h"
#include "kvdevice.h"
#include "kvhandler.h"
#include "kvregister.h"

#include <QRegularExpression>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

namespace {

constexpr Indicator::Color Green = 0xFF95D400u;
constexpr Indicator::Color Orange = 0xFFF58B2Eu;
constexpr Indicator::Color Red = 0xFFFF0000u;

bool usable(RegGetStatusTypes status, const QByteArray& data, int minBytes = 1)
{
    return status == RegGetSuccessful && data.size() >= minBytes;
}

} // namespace

// Cuts the text just after the first four-digit group that stands alone between whitespace,
// keeping one space and the four digits. For "abc 1234 xyz" the match starts at 3, so left(8)
// returns "abc 1234". A match at position 0, or no match at all, returns the text unchanged.
QString LisarnExt::shortenFirmwareText(const QString& text)
{
    static const QRegularExpression fourDigits(QStringLiteral("\\s\\d\\d\\d\\d\\s"));
    const QRegularExpressionMatch match = fourDigits.match(text);
    if (match.hasMatch() && match.capturedStart() > 0)
        return text.left(match.capturedStart() + 5);
    return text;
}

// ---- device events ----

void LisarnExt::onDeviceErrorCodeChanged(KVDevice* device, quint16 errorCode)
{
    Q_UNUSED(device)
    m_deviceErrorCode = errorCode;
    // The status texts combine this code with the status bits and, once a laser is taken over,
    // with the laser's own error code and interlock state. That is why they are rebuilt as a
    // whole.
    updateStatusIndicators();
}

void LisarnExt::onDeviceFwVerChanged(KVDevice* device, quint16 firmwareVer, QString firmwareStr)
{
    Q_UNUSED(device)
    m_firmwareVersion = firmwareVer;
    // The shortened text is both kept and emitted, so the view never sees the long firmware
    // string.
    m_firmwareText = shortenFirmwareText(firmwareStr);
    emit setFirmwareVersion(m_firmwareText);
}

void LisarnExt::onDeviceModuleSerialChanged(KVDevice* device, QString serialStr)
{
    Q_UNUSED(device)
    m_moduleSerial = serialStr;
    emit setSerialNumber(m_moduleSerial);
}

void LisarnExt::onDeviceUserAreaChanged(KVDevice* device, QString userStr)
{
    Q_UNUSED(device)
    // The device takes the module's text from every read of its user area that was asked for,
    // an empty one too: a module without a text keeps the product's name all the same.
    takeUserAreaText(userStr);
    emit setUserAreaText(m_userAreaText);
}

void LisarnExt::takeUserAreaText(const QString& text)
{
    m_userAreaText = text;
    if (m_userAreaText.isEmpty()) {
        // The device keeps the name; nothing is written to the module.
        m_userAreaText = QString::fromLatin1(kEmptyUserAreaText);
        m_lisarnKVDevice->deviceSetUserArea(m_userAreaText, false);
    }
}

// ---- register handlers ----

void LisarnExt::onRegShutterConfigRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData, uint, bool)
{
    if (!usable(status, readData))
        return;
    // A shutter config of 0 makes the button active and labels it "Open Shutter". Any other value
    // labels it "Close Shutter" and reports the diagnostic shutter as set.
    m_shutterConfig = KVHandler::GetInt8(readData, 0);
    if (m_shutterButton) {
        {
            // While the blocker lives, setActive emits none of the button's signals, so showing
            // the read state cannot start a shutter write of its own. The blocker's scope ends
            // before the text is set.
            const QSignalBlocker blocker(m_shutterButton.data());
            m_shutterButton->setActive(m_shutterConfig == 0);
        }
        m_shutterButton->setButtonText(m_shutterConfig == 0 ? tr("Open\nShutter") : tr("Close\nShutter"));
    }
    emit setDiagnosticShutterStatus(m_shutterConfig != 0);
    emit setFilterMovingIndicator(Orange, false);
}

void LisarnExt::onRegPowerConfigRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData, uint, bool)
{
    if (!usable(status, readData))
        return;
    m_powerConfigIndex = KVHandler::GetInt8(readData, 0);
    emit setPowerConfig(m_powerConfigIndex);
}

void LisarnExt::onRegFiltersRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData, uint, bool)
{
    if (!usable(status, readData))
        return;
    // The reply holds two 16-bit words at bytes 0 and 2, counted in tenths, and a 32-bit power at
    // byte 4, counted in millionths. For example, a raw centre of 15500 gives 1550.0 and a raw
    // power of 2500000 gives 2.5.
    m_centre = KVHandler::GetInt16(readData, 0) * 0.1;
    m_bandwidth = KVHandler::GetInt16(readData, 2) * 0.1;
    m_power = KVHandler::GetInt32(readData, 4) * 0.000001;
    // The moving indicator is raised only when a value differs from the last read (or from the
    // start-up read of 0x32). A read that repeats the previous values leaves it alone.
    if (m_centre != m_prevCentre || m_bandwidth != m_prevBandwidth || m_power != m_prevPower)
        emit setFilterMovingIndicator(Orange, false);
    m_prevCentre = m_centre;
    m_prevBandwidth = m_bandwidth;
    m_prevPower = m_power;
    // Each filter read is followed by a read of the estimated maximum power, so the power range
    // follows the new centre and bandwidth.
    if (m_regEstimatedMaxPower)
        m_regEstimatedMaxPower->setReadRequest();
}

void LisarnExt::applyEstimatedMaxPower(quint32 raw)
{
    // The minimum lies m_powerRangeDb decibels below the maximum. For example, a maximum of 10
    // with a range of 20 dB gives 10 / 10^2 = 0.1.
    m_estimatedMaxPower = raw * 0.000001;
    m_estimatedMinPower = m_estimatedMaxPower / std::pow(10.0, m_powerRangeDb / 10.0);
    double scale = 1.0;
    int decimals = 0;
    QString unit;
    // getPowerType picks a display scale for the maximum, and that scale is kept in m_powerScale.
    // The filter range is sent scaled, while the general power range is sent unscaled as mW_1
    // together with the current centre and bandwidth.
    const Converter::pwrType type = Converter::getPowerType(Converter::mW_1, m_estimatedMaxPower, scale, decimals, unit);
    m_powerScale = scale;
    emit setFilterPowerRange(m_estimatedMinPower * scale, m_estimatedMaxPower * scale, type, scale);
    emit setPowerRange(m_estimatedMinPower, m_estimatedMaxPower, Converter::mW_1, m_centre, m_bandwidth);
    emit setWavelengthBandwidthPower(m_centre, m_bandwidth, m_power);
}

void LisarnExt::onRegEstimatedMaxPowerRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData, uint, bool)
{
    // A read before the start-up has the span of the range would give a range of one value; the
    // start-up gives the range itself once it has both.
    if (!usable(status, readData) || !m_powerRangeDbRead)
        return;
    applyEstimatedMaxPower(KVHandler::GetInt32(readData, 0));
}

void LisarnExt::onRegStatusBitsRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData, uint, bool)
{
    if (!usable(status, readData))
        return;
    // Bit 0 drives the output shutter indicator. Any of bits 16 to 20 (mask 0x001F0000) raises the
    // filter moving indicator.
    m_deviceStatusBits = KVHandler::GetInt32(readData, 0);
    emit setOutputShutterIndicator((m_deviceStatusBits & 0x1) ? Green : Red, false);
    if (m_deviceStatusBits & 0x001F0000u)
        emit setFilterMovingIndicator(Orange, false);
    updateStatusIndicators();
}

void LisarnExt::onRegScriptStartStopRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData, uint, bool)
{
    if (!usable(status, readData, 2))
        return;
    if (KVHandler::GetInt16(readData, 4) & 0x2)
        emit setFilterMovingIndicator(Orange, false);
}

// ---- write paths ----

void LisarnExt::centerBandwidthPowerChanged(double center, double bandwidth, double power)
{
    QByteArray data;
    // The layout matches onRegFiltersRead and readStartupReg32: tenths in 16-bit words at bytes 0
    // and 2, and millionths in a 32-bit value at byte 4. Power is first raised to at least
    // 0.000001, so neither zero nor a negative value is written.
    KVHandler::SetInt16(data, quint16(KVHandler::DoubleToInt(center, 0.1, 1)), 0);
    KVHandler::SetInt16(data, quint16(KVHandler::DoubleToInt(bandwidth, 0.1, 1)), 2);
    KVHandler::SetInt32(data, quint32(KVHandler::DoubleToInt(std::max(power, 0.000001), 0.000001, 6)), 4);
    writeRegister(m_regFilters, data);
}

void LisarnExt::powerConfigChanged(int index)
{
    // The index is stored before the write, so local state follows the choice even before the
    // register reads back.
    m_powerConfigIndex = index;
    QByteArray data;
    KVHandler::SetInt8(data, quint8(index), 0);
    writeRegister(m_regPowerConfig, data);
}

void LisarnExt::userAreaChanged(QString text)
{
    // An empty text is replaced by kEmptyUserAreaText. Unlike takeUserAreaText, this passes true
    // to deviceSetUserArea.
    m_userAreaText = text.isEmpty() ? QString::fromLatin1(kEmptyUserAreaText) : text;
    m_lisarnKVDevice->deviceSetUserArea(m_userAreaText, true);
}

void LisarnExt::publishFilterRanges()
{
    // Relies on the start-up reads of 0xBF, 0xD1 and 0x35. The wavelength minimum is the first
    // word of 0xBF and the maximum is the second word of 0xD1. For bandwidth, the minimum is the
    // second word of 0x35 and the maximum is its first word, all in tenths.
    m_wavelengthMin = m_regBF[0] * 0.1;
    m_wavelengthMax = m_regD1[1] * 0.1;
    m_bandwidthMin = m_reg35[1] * 0.1;
    m_bandwidthMax = m_reg35[0] * 0.1;
    emit setWavelengthRange(m_wavelengthMin, m_wavelengthMax);
    emit setBandwidthRange(m_bandwidthMin, m_bandwidthMax);
}

// ---- status texts ----

void LisarnExt::updateStatusIndicators()
{
    QString errorText;
    QString interlockText;
    switch (m_deviceErrorCode) {
    case 0: break;
    case 3: errorText = tr("Supply voltage out of range"); break;
    case 4: errorText = tr("Memory problem (FRAM issue)"); break;
    case 7: errorText = tr("Board temperature out of range"); break;
    case 8: errorText = tr("ADC failure (sampling timeout)"); break;
    case 9: errorText = tr("Module initialization failed"); break;
    case 0x50: errorText = tr("Homing failed"); break;
    case 0x51: errorText = tr("Motor stalled, linear stages"); break;
    case 0x52: errorText = tr("Spectrum analysis, too much power outside passband"); break;
    case 0x53: errorText = tr("Spectrum analysis, too high tolerance on power output"); break;
    case 0x54: errorText = tr("Spectrum analysis, error in the passband values"); break;
    default: errorText = tr("Error code %1").arg(m_deviceErrorCode); break;
    }
    // The colour depends only on the filter's own error code here. The laser branch below can turn
    // it red but never back to green.
    Indicator::Color statusColor = m_deviceErrorCode == 0 ? Green : Red;
    Indicator::Color interlockColor;

    if (!m_laserKVDevice) {
        // Without a laser, the module reports its interlock as "off" when bits 2 and 3 disagree.
        // Bit 1 alone chooses the colour.
        const bool bit2 = m_deviceStatusBits & 0x4;
        const bool bit3 = m_deviceStatusBits & 0x8;
        if (bit2 != bit3)
            interlockText = tr("Interlock: Off in module");
        interlockColor = (m_deviceStatusBits & 0x2) ? Red : Green;
    } else {
        const int laserAddress = m_laserKVDevice->deviceId();
        const int filterAddress = m_lisarnKVDevice->deviceId();
        // The laser error code carries the source address in its high byte and the code in its low
        // byte. For example, 0x0502 means code 2 from address 5.
        const int source = m_laserErrorCode >> 8;
        const int code = m_laserErrorCode & 0xFF;
        // A non-zero code from an address that is neither the laser nor the filter replaces the
        // filter's own error text. A code from the laser replaces it too, and code 0 clears it
        // while leaving the colour set by the filter's code.
        if (source != laserAddress && source != filterAddress && source != 0 && code != 0) {
            errorText = tr("Error on address %1\nError code %2").arg(source).arg(code);
        } else if (source == laserAddress) {
            switch (code) {
            case 0: errorText.clear(); break;
            case 2: errorText = tr("Interlock opened while emission on."); statusColor = Red; break;
            case 5: errorText = tr("Watchdog timeout."); statusColor = Red; break;
            default: errorText = tr("Error code %1").arg(code); statusColor = Red; break;
            }
        }
        const quint16 value = m_laserInterlockStatus;
        switch (value) {
        case 0x0001: interlockText = tr("Interlock: Waiting for reset<br>(Click to reset)"); break;
        case 0x0002: break;
        case 0x0100: interlockText = tr("Interlock: Key switch"); break;
        case 0x0200: interlockText = tr("Interlock: Door switch"); break;
        case 0x0300: interlockText = tr("Interlock: External module"); break;
        case 0x0400: interlockText = tr("Interlock: Powerfail"); break;
        case 0x0500: interlockText = tr("Interlock: MCU blocks"); break;
        default:
            // A high byte of 0xFF means relay failure, and a low byte of 2 means off. Any other
            // value is shown in hex; for example, 0x0203 becomes "iLockStatus: 0x0203" and 0x0102
            // becomes "Interlock: Off".
            if ((value >> 8) == 0xFF)
                interlockText = tr("Interlock: Relay contact failure");
            else if ((value & 0xFF) == 2)
                interlockText = tr("Interlock: Off");
            else
                interlockText = QStringLiteral("iLockStatus: 0x%1").arg(value, 4, 16, QLatin1Char('0'));
            break;
        }
        // Only 0x0002 is green and only 0x0001 is orange; every other interlock value is red. The
        // reset button is shown only in the orange, waiting-for-reset state.
        interlockColor = value == 0x0002 ? Green : (value == 0x0001 ? Orange : Red);
        emit sigLaserSetInterlockResetButtonVisible(value == 0x0001);
    }

    emit setInterlockIndicator(interlockColor, false);
    emit setDiagnosticInterlockStatus(interlockColor == Green);
    emit setStatusIndicator(statusColor, false);
    // An error text always wins over the interlock text in the single status line.
    emit setStatusText(!errorText.isEmpty() ? errorText : interlockText);
}

// ---- start-up reads ----

bool LisarnExt::readStartupWords(quint8 regId, const QString& errorText, quint16 (&words)[2])
{
    QByteArray data;
    // On a failed read this returns false and leaves words unchanged. On success it stores the two
    // 16-bit words at bytes 0 and 2.
    if (!startupRead(m_lisarnKVDevice, regId, errorText, &data))
        return false;
    words[0] = KVHandler::GetInt16(data, 0);
    words[1] = KVHandler::GetInt16(data, 2);
    return true;
}

bool LisarnExt::readStartupRegBF()
{
    return readStartupWords(0xBF, QStringLiteral("Error reading reg. 0xBF - "), m_regBF);
}

bool LisarnExt::readStartupRegD1()
{
    return readStartupWords(0xD1, QStringLiteral("Error reading reg. 0xD1 - "), m_regD1);
}

bool LisarnExt::readStartupRegD4()
{
    return readStartupWords(0xD4, QStringLiteral("Error reading reg. 0xD4 - "), m_regD4);
}

bool LisarnExt::readStartupReg35()
{
    return readStartupWords(0x35, QStringLiteral("Error reading reg. 0x35 - "), m_reg35);
}

bool LisarnExt::readStartupRegE3()
{
    QByteArray data;
    if (!startupRead(m_lisarnKVDevice, 0xE3, QStringLiteral("Error reading reg. 0xE3 - "), &data))
        return false;
    m_pixelFirst = KVHandler::GetInt16(data, 0);
    m_pixelLast = KVHandler::GetInt16(data, 2);
    m_wavelengthIndexFirst = 0;
    // The spectrum has one point per pixel from first to last inclusive. For example, first 10 and
    // last 265 give a span of 255 and 256 points, indexed 0 to 255.
    m_wavelengthIndexLast = m_pixelSpan = int(m_pixelLast) - int(m_pixelFirst);
    const int count = m_pixelSpan + 1;
    // If the last pixel lies below the first, the count is negative and the spectrum keeps its
    // current size; it is still zeroed below.
    if (count >= 0)
        m_spectrum.resize(count);
    std::fill(m_spectrum.begin(), m_spectrum.end(), QPointF(0.0, 0.0));
    // squeeze drops capacity left over from a larger earlier spectrum.
    m_spectrum.squeeze();
    return true;
}

bool LisarnExt::readStartupReg78()
{
    QByteArray data;
    if (!startupRead(m_lisarnKVDevice, 0x78, QStringLiteral("Error reading reg. 0x78 - "), &data))
        return false;
    // The span is stored in thousandths of a decibel, so a raw 20000 gives 20.0 dB. Setting the
    // flag lets later reads of the estimated maximum power apply a range.
    m_powerRangeDb = KVHandler::GetInt16(data, 0) * 0.001;
    m_powerRangeDbRead = true;
    return true;
}

bool LisarnExt::readStartupReg32()
{
    QByteArray data;
    if (!startupRead(m_lisarnKVDevice, 0x32, QStringLiteral("Error reading reg. 0x32 - "), &data))
        return false;
    // The previous values are set together with the current ones, so the first filter read that
    // repeats them does not raise the moving indicator.
    m_prevCentre = m_centre = KVHandler::GetInt16(data, 0) * 0.1;
    m_prevBandwidth = m_bandwidth = KVHandler::GetInt16(data, 2) * 0.1;
    m_prevPower = m_power = KVHandler::GetInt32(data, 4) * 0.000001;
    return true;
}

bool LisarnExt::readStartupReg77()
{
    QByteArray data;
    if (!startupRead(m_lisarnKVDevice, 0x77, QStringLiteral("Error reading reg. 0x77 - "), &data))
        return false;
    // applyEstimatedMaxPower uses m_powerRangeDb, m_centre and m_bandwidth, so this read belongs
    // after readStartupReg78 and readStartupReg32.
    applyEstimatedMaxPower(KVHandler::GetInt32(data, 0));
    return true;
}

// ---- spectrum ----

double LisarnExt::niceNumber(double x, bool ceiling)
{
    // x must be above zero, since log10 of zero or a negative number gives no usable exponent. For
    // x = 37: e = 1, f = 3.7, and both modes give 5, so the result is 50. For 0.0012 with ceiling:
    // f = 1.2, which rounds up to 2, giving 0.002.
    const double e = std::floor(std::log10(x));
    const double f = x / std::pow(10.0, e);
    double nice;
    if (ceiling)
        nice = f <= 1 ? 1 : f <= 2 ? 2 : f <= 5 ? 5 : 10;
    else
        nice = f < 1.5 ? 1 : f < 3 ? 2 : f < 7 ? 5 : 10;
    return nice * std::pow(10.0, e);
}

void LisarnExt::niceScale(double& min, double& max, double& step, int& ticks)
{
    // For min 0, max 3.7 and 5 ticks: the range becomes 5 and the step becomes niceNumber(1.25) =
    // 1. min and max then become 0 and 4, with 5 ticks. ticks must be at least 2, and the range
    // must be above zero.
    const double range = niceNumber(max - min, true);
    step = niceNumber(range / (ticks - 1), false);
    const double low = std::floor(min / step);
    const double high = std::ceil(max / step);
    min = low * step;
    max = high * step;
    ticks = int(high - low) + 1;
}

void LisarnExt::onRegWavelengthArrayRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes, QByteArray readData, uint readIndex, bool)
{
    if (!usable(status, readData))
        return;
    // Each 16-bit word becomes the x value of point readIndex + k, at 0.02 per count, and its y is
    // reset to 0. For example, a raw 50000 gives 1000. Words past the end of the spectrum are
    // dropped.
    for (int k = 0; k < readData.size() / 2; ++k) {
        const qint64 i = qint64(readIndex) + k;
        if (i < m_spectrum.size())
            m_spectrum[int(i)] = QPointF(KVHandler::GetInt16(readData, 2 * k) * 0.02, 0.0);
    }
    // A read that is not a dedicated index request resets the spectrum's maximum and range, so the
    // next image sets them anew.
    if (reg && !reg->hasDedicatedIndexRequest()) {
        m_spectrumMaxPower = 0.0;
        m_spectrumRangeMax = 0.0;
    }
}

void LisarnExt::onRegCompactImageArrayRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData, uint, bool)
{
    if (!usable(status, readData))
        return;
    // The reply holds the first pixel index at byte 1, a scale at byte 3, the total power as 32
    // bits at byte 5, and one byte per pixel from byte 9 on.
    int first = KVHandler::GetInt16(readData, 1);
    const int scale = KVHandler::GetInt16(readData, 3);
    // Pixel powers count only while the laser emits and the shutter config is non-zero; otherwise
    // the spectrum and total are drawn as zero.
    const bool light = m_laserEmission && m_shutterConfig != 0;
    const int size = readData.size();
    auto pixelPower = [&](int offset) {
        // A byte is scaled by scale/255 in integer arithmetic before IntToDouble. For example,
        // byte 128 with scale 1000 gives 501.
        const int value = quint8(readData.at(offset)) * scale / 255;
        return KVHandler::IntToDouble(value, 0.0001, 6);
    };
    // Pixels are taken while the offset stays below size - 9 and does not pass byte 239. With 20
    // bytes, only offsets 9 and 10 qualify.
    auto pixelAvailable = [&](int offset) { return offset < size - 9 && offset <= 239; };

    // The maximum starts above zero, so niceScale and niceNumber never see an empty range.
    double max = 0.000001;
    if (light && size > 18) {
        for (int offset = 9; pixelAvailable(offset); ++offset)
            max = std::max(max, pixelPower(offset));
    }
    double min = 0.0;
    double step = 0.0;
    int ticks = 5;
    niceScale(min, max, step, ticks);
    double factor = 1.0;
    int decimals = 0;
    QString unit;
    const Converter::pwrType type = Converter::getPowerType(Converter::mW_1, max, factor, decimals, unit);
    m_spectrumMaxPower = max * factor;

    int offset = 9;
    for (int i = 0; i < m_spectrum.size(); ++i) {
        double power = 0.0;
        // Points before the first pixel index get zero. From there, each point takes the next
        // available byte, and points beyond the last available byte get zero again. Raising first
        // keeps the test true for each following point.
        if (i >= first && pixelAvailable(offset)) {
            power = light ? pixelPower(offset) * factor : 0.0;
            ++offset;
            ++first;
        }
        m_spectrum[i].setY(power);
    }
    m_spectrumRangeMax = m_spectrumMaxPower;
    emit setSpectrumPowerRange(0.0, m_spectrumMaxPower, type);
    emit setSpectrumData(m_spectrum);

    // The total power is in millionths and gets its own display scale, separate from the
    // spectrum's.
    const double total = light ? KVHandler::GetInt32(readData, 5) * 0.000001 : 0.0;
    double factor2 = 1.0;
    int decimals2 = 0;
    QString unit2;
    const Converter::pwrType type2 = Converter::getPowerType(Converter::mW_1, total, factor2, decimals2, unit2);
    m_totalPower = total * factor2;
    emit setTotalPower(m_totalPower, type2);
}
