#pragma once

#include <QList>

class DiagnosticsTableCell;
class KVDevice;

// Binds every diagnostics cell to its registers on the first of `devices` whose module type is
// the cell's: the value, parameters and limit-value registers are fetched, or created live when
// the device lacks them. A created register gets a read request; one the device already held
// gets none (its owner may give a requested read a meaning of its own): the cell is given its
// last read at once. A cell that uses the status bits follows the device's bits and gets the
// current ones at once. Null cells and cells whose module is missing are skipped.
void bindDiagnosticsCells(const QList<KVDevice*>& devices, const QList<DiagnosticsTableCell*>& cells);
