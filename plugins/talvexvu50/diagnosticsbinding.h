#pragma once

#include <QList>

class DiagnosticsTableCell;
class KVDevice;

// Binds every diagnostics cell to its registers on the first of `devices` whose module type is
// the cell's: the value register (fetched, or created live when the device lacks it) gets a
// read request; the parameters and limit-value registers are fetched or created the same way
// (a new one gets a read request); a cell that uses the status bits follows the device's bits
// and gets the current ones at once. Null cells and cells whose module is missing are skipped.
void bindDiagnosticsCells(const QList<KVDevice*>& devices, const QList<DiagnosticsTableCell*>& cells);
