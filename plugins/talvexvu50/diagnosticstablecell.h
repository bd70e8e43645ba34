/*
 * Declares the value cell, a label whose public fields hold its register binding, its decoding
 * settings, its last bytes and text, and the optional values for limits and for the value being
 * compared. Builder setters return the cell so calls can be chained, and the four slots take
 * register reads and status bits and lead to decoding and redrawing.
 */
#pragma once

#include "diagnosticstypes.h"
#include "kvtypes.h"

#include <QByteArray>
#include <QLabel>

class DiagnosticsTable;
class KVDevice;
class KVRegister;

// One value cell of a diagnostics table: shows one register of one module, decodes the
// register bytes itself and colours itself against its limits. The extension binds its slots
// to the registers; the cell never reads the bus.
class DiagnosticsTableCell : public QLabel
{
    Q_OBJECT

public:
    DiagnosticsTableCell(DiagnosticsTable* table, int moduleType, int registerId, int dataType, int byteOffset);

    DiagnosticsTable* table;
    // Created by DiagnosticsTable::buildLayout when unitText is not empty; it is null before that
    // and for cells without a unit.
    QLabel* unitLabel = nullptr;
    int moduleType;
    int registerId;
    bool usesDeviceStatusBits = false;
    // Stays 0 until one of the setParametersRegister calls.
    int parametersRegisterId = 0;
    int limitValueRegisterId = 0;
    int limitValueOffset = 0;
    int dataType;
    int decimals = 0;
    int divisor = 1;
    int byteOffset;
    bool serviceOnly = false;
    bool hidden = false;
    // The last value bytes decoded; empty until the first successful read.
    QByteArray lastData;
    quint32 statusBits = 0;
    QString text = QStringLiteral("-");
    DiagnosticsTextFormatter textFormatter;
    DiagnosticsParametersDecoder parametersDecoder;
    // Limits filled by the parameters register's decoder.
    OptionalValue lowLimit;
    OptionalValue highLimit;
    // Set only by 8- and 16-bit decoding.
    OptionalValue rawValue;
    OptionalValue limitValue;
    // Limits set by setLowLimit and setHighLimit; they win over lowLimit and highLimit.
    OptionalValue lowOverride;
    OptionalValue highOverride;
    QString unitText;

    DiagnosticsTableCell* setPrecision(int decimals, int powerOfTen);
    DiagnosticsTableCell* setDivisor(int divisor, int decimals);
    DiagnosticsTableCell* setUnit(const QString& unit);
    DiagnosticsTableCell* setTextFormatter(DiagnosticsTextFormatter formatter);
    DiagnosticsTableCell* setParametersDecoder(DiagnosticsParametersDecoder decoder);
    DiagnosticsTableCell* setUsesDeviceStatusBits();
    DiagnosticsTableCell* setParametersRegister();
    DiagnosticsTableCell* setParametersRegister(int id);
    DiagnosticsTableCell* setLimitValueRegister(int id, int byteOffset);
    DiagnosticsTableCell* setLowLimit(OptionalValue limit);
    DiagnosticsTableCell* setHighLimit(OptionalValue limit);
    DiagnosticsTableCell* setServiceOnly();
    DiagnosticsTableCell* hideWithUnit();
    DiagnosticsTableCell* showWithUnit();

public slots:
    void slotRegisterRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                          uint readIndex, bool requested);
    void slotLimitValueRegisterRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                    QByteArray readData, uint readIndex, bool requested);
    void slotParametersRegisterRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                    QByteArray readData, uint readIndex, bool requested);
    void slotDeviceStatusBitsChanged(KVDevice* device, quint32 statusBits);

private:
    void decode(const QByteArray& data);
    void redraw();
};
