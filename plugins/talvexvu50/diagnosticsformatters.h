#pragma once

#include "diagnosticstypes.h"

// Value formatters of the diagnostics cells that show a word instead of a number. Each does
// nothing when the data is shorter than it needs, so the cell keeps "-".
void formatYesNo(quint32 statusBits, const QByteArray& data, QString& text);
void formatFlowSwitchState(quint32 statusBits, const QByteArray& data, QString& text);
void formatEmissionState(quint32 statusBits, const QByteArray& data, QString& text);
void formatShutterState(quint32 statusBits, const QByteArray& data, QString& text);
void formatPulseStretcherStatus(quint32 statusBits, const QByteArray& data, QString& text);

// The cells' default: the upper limit at bytes 6-7 (8 bytes needed), then the lower one at
// bytes 8-9 (10 bytes needed).
void decodeStandardLimits(const QByteArray& data, OptionalValue* lowLimit, OptionalValue* highLimit);

// Limits that sit at fixed places of a parameters register; unsigned 16-bit values.
void decodeLowLimitAtByte42(const QByteArray& data, OptionalValue* lowLimit, OptionalValue* highLimit);
void decodeHighLimitAtByte12(const QByteArray& data, OptionalValue* lowLimit, OptionalValue* highLimit);
void decodeHighLimitAtByte0(const QByteArray& data, OptionalValue* lowLimit, OptionalValue* highLimit);
void decodeHighLimitAtByte2(const QByteArray& data, OptionalValue* lowLimit, OptionalValue* highLimit);
// A band of ±500 or ±2000 around the value at bytes 0-1 (signed, so the low end may be negative).
void decodeLimitsAround500(const QByteArray& data, OptionalValue* lowLimit, OptionalValue* highLimit);
void decodeLimitsAround2000(const QByteArray& data, OptionalValue* lowLimit, OptionalValue* highLimit);
