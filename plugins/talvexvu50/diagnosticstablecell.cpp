/*
 * Turns the register bytes that reach its slots into the text and the limit colour of one cell.
 * decode fills the text and, for 8- and 16-bit types, rawValue. The parameters slot fills the
 * decoded limits, and the limit-value slot fills limitValue. redraw then compares limitValue, or
 * else rawValue, with the overrides, or else with the decoded limits, and restyles the cell
 * through the "type" property. Changes to precision, divisor and formatter take effect only at the
 * next decode, because none of those setters redraws.
 */
#include "diagnosticstablecell.h"

#include "diagnosticsformatters.h"
#include "kvhandler.h"

#include <QVariant>
#include <QStyle>

#include <cmath>

DiagnosticsTableCell::DiagnosticsTableCell(DiagnosticsTable* table, int moduleType, int registerId, int dataType,
                                           int byteOffset)
    : table(table)
    , moduleType(moduleType)
    , registerId(registerId)
    , dataType(dataType)
    , byteOffset(byteOffset)
    , parametersDecoder(decodeStandardLimits)
{
    setProperty("type", QStringLiteral("label"));
    redraw();
}

DiagnosticsTableCell* DiagnosticsTableCell::setPrecision(int newDecimals, int powerOfTen)
{
    // decimals cannot go below zero, and divisor becomes 10 to the power powerOfTen, or 1 for a
    // zero or negative power; setPrecision(2, 2) turns raw 1234 into "12.34".
    decimals = qMax(newDecimals, 0);
    divisor = 1;
    for (int i = 0; i < powerOfTen; ++i)
        divisor *= 10;
    return this;
}

DiagnosticsTableCell* DiagnosticsTableCell::setDivisor(int newDivisor, int newDecimals)
{
    // With a negative newDecimals, the number of decimals is the divisor's digit count less one:
    // setDivisor(1000, -1) gives 3 decimals and setDivisor(60, -1) gives 1.
    divisor = newDivisor;
    if (newDecimals >= 0)
        decimals = newDecimals;
    else
        decimals = qMax(QString::number(qAbs(newDivisor)).size() - 1, 0);
    return this;
}

DiagnosticsTableCell* DiagnosticsTableCell::setUnit(const QString& unit)
{
    unitText = unit;
    return this;
}

DiagnosticsTableCell* DiagnosticsTableCell::setTextFormatter(DiagnosticsTextFormatter formatter)
{
    textFormatter = std::move(formatter);
    return this;
}

DiagnosticsTableCell* DiagnosticsTableCell::setParametersDecoder(DiagnosticsParametersDecoder decoder)
{
    parametersDecoder = std::move(decoder);
    return this;
}

DiagnosticsTableCell* DiagnosticsTableCell::setUsesDeviceStatusBits()
{
    usesDeviceStatusBits = true;
    return this;
}

DiagnosticsTableCell* DiagnosticsTableCell::setParametersRegister()
{
    // The default parameters register lies 0x30 above the value register; for example, value
    // register 0x20 gives parameters register 0x50.
    parametersRegisterId = registerId + 0x30;
    return this;
}

DiagnosticsTableCell* DiagnosticsTableCell::setParametersRegister(int id)
{
    parametersRegisterId = id;
    return this;
}

DiagnosticsTableCell* DiagnosticsTableCell::setLimitValueRegister(int id, int offset)
{
    limitValueRegisterId = id;
    // Once this register has been read, its value replaces rawValue in the limit comparison of
    // redraw.
    limitValueOffset = offset;
    return this;
}

DiagnosticsTableCell* DiagnosticsTableCell::setLowLimit(OptionalValue limit)
{
    // An override wins over any limit the parameters register supplies, including limits from
    // later reads.
    lowOverride = limit;
    redraw();
    return this;
}

DiagnosticsTableCell* DiagnosticsTableCell::setHighLimit(OptionalValue limit)
{
    highOverride = limit;
    redraw();
    return this;
}

DiagnosticsTableCell* DiagnosticsTableCell::setServiceOnly()
{
    serviceOnly = true;
    // A service-only cell starts hidden, and only updateVisibility with service mode unlocked
    // shows it again.
    return hideWithUnit();
}

DiagnosticsTableCell* DiagnosticsTableCell::hideWithUnit()
{
    hide();
    if (unitLabel)
        unitLabel->hide();
    // buildLayout reads this flag to hide a unit label that it creates later.
    hidden = true;
    return this;
}

DiagnosticsTableCell* DiagnosticsTableCell::showWithUnit()
{
    show();
    if (unitLabel)
        unitLabel->show();
    hidden = false;
    return this;
}

void DiagnosticsTableCell::slotRegisterRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                            uint, bool)
{
    // The read must reach at least byte byteOffset; a failed or short read keeps the previous
    // text.
    if (status != RegGetSuccessful || readData.size() <= byteOffset)
        return;
    decode(readData);
}

void DiagnosticsTableCell::slotDeviceStatusBitsChanged(KVDevice*, quint32 bits)
{
    // Status bits only change what a text formatter writes, so the last value bytes are decoded
    // again; before the first value read there is nothing to redo.
    statusBits = bits;
    if (lastData.size() > byteOffset)
        decode(lastData);
}

void DiagnosticsTableCell::slotLimitValueRegisterRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                                      QByteArray readData, uint, bool)
{
    if (status != RegGetSuccessful || readData.size() <= limitValueOffset)
        return;
    // The limit value is decoded with the cell's own dataType, not with the limit register's type.
    // 16- and 32-bit values need their whole width in the data, and other types leave limitValue
    // as it was but still redraw.
    switch (dataType) {
    case 0x01:
    case 0x11:
        limitValue.set(KVHandler::GetInt8(readData, limitValueOffset));
        break;
    case 0x02:
    case 0x12:
        if (readData.size() >= limitValueOffset + 2)
            limitValue.set(KVHandler::GetInt16(readData, limitValueOffset));
        break;
    case 0x14:
        if (readData.size() >= limitValueOffset + 4)
            limitValue.set(static_cast<qint32>(KVHandler::GetInt32(readData, limitValueOffset)));
        break;
    default:
        break;
    }
    redraw();
}

void DiagnosticsTableCell::slotParametersRegisterRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                                      QByteArray readData, uint, bool)
{
    if (status != RegGetSuccessful)
        return;
    // Checking the length is left to the decoder, which sets only the limits it finds, so a limit
    // from an earlier read stays when a later read lacks it.
    if (parametersDecoder)
        parametersDecoder(readData, &lowLimit, &highLimit);
    redraw();
}

// Decodes the value register's bytes into the text (and the raw value of 8- and 16-bit cells).
// Values that reach past the end of the data are taken as far as they go: the codecs read
// missing bytes as zero.
void DiagnosticsTableCell::decode(const QByteArray& data)
{
    // Kept so that slotDeviceStatusBitsChanged can decode the bytes again with new status bits.
    lastData = data;
    if (textFormatter) {
        // The formatter starts from "-" each time and rawValue is not touched, so limit colouring
        // keeps using the last numeric value or limit value.
        text = QStringLiteral("-");
        textFormatter(statusBits, data, text);
        redraw();
        return;
    }
    double number = 0.0;
    bool haveNumber = false;
    switch (dataType) {
    case 0x01:
    case 0x11: {
        // The byte is stored unsigned, so 0xFF compares as 255 against the limits.
        const quint8 raw = KVHandler::GetInt8(data, byteOffset);
        rawValue.set(raw);
        number = double(raw) / divisor;
        haveNumber = true;
        break;
    }
    case 0x02:
    case 0x12: {
        const quint16 raw = KVHandler::GetInt16(data, byteOffset);
        rawValue.set(raw);
        number = double(raw) / divisor;
        haveNumber = true;
        break;
    }
    case 0x04:
    case 0x14:
    case 0x34:
        // 32-bit values never set rawValue, so these cells are coloured only when a limit-value
        // register supplies limitValue.
        number = double(KVHandler::GetInt32(data, byteOffset)) / divisor;
        haveNumber = true;
        break;
    case 0x24: {
        const float value = KVHandler::GetFloat32(data, byteOffset);
        // A NaN leaves the previous text in place.
        if (!std::isnan(value)) {
            number = value;
            haveNumber = true;
        }
        break;
    }
    case 0x40: {
        // The text runs from byteOffset to the first zero byte and is read as Latin-1; the bytes
        // "AB", 0, "C" give "AB".
        QByteArray bytes = data.mid(byteOffset);
        const int zero = bytes.indexOf('\0');
        if (zero >= 0)
            bytes.truncate(zero);
        text = QString::fromLatin1(bytes);
        break;
    }
    // Unknown types leave the text as it was.
    default:
        break;
    }
    if (haveNumber)
        text = QString::number(number, 'f', decimals);
    redraw();
}

void DiagnosticsTableCell::redraw()
{
    // Overrides win over decoded limits, and a value from the limit-value register wins over the
    // cell's own raw value.
    const OptionalValue low = lowOverride.present ? lowOverride : lowLimit;
    const OptionalValue high = highOverride.present ? highOverride : highLimit;
    const OptionalValue v = limitValue.present ? limitValue : rawValue;
    QString kind = QStringLiteral("label");
    QString shown = text;
    if (v.present) {
        // High is tested first, and both tests are strict: with a high limit of 100, a value of
        // 100 counts as within limits and 101 gets the up arrow.
        if (high.present && v.value > high.value) {
            kind = QStringLiteral("label-limit-high");
            shown = QStringLiteral("\u2191 ") + text;
        } else if (low.present && v.value < low.value) {
            kind = QStringLiteral("label-limit-low");
            shown = QStringLiteral("\u2193 ") + text;
        } else if (high.present || low.present) {
            kind = QStringLiteral("label-limit-ok");
        }
    }
    setText(shown);
    // The cell is restyled only when the kind changes; unpolish and polish make the style read the
    // changed "type" property again.
    if (property("type").toString() != kind) {
        setProperty("type", kind);
        style()->unpolish(this);
        style()->polish(this);
    }
}
