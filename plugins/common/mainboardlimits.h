#pragma once

#include <QtGlobal>

class DHExtension;

// The pulsed-laser main boards' start-up limits (0x8B family): minimum and maximum repetition
// rate and the seed frequency, each an unsigned 32-bit value in hertz, read once, blocking.
namespace MainBoardLimits {

enum Limit { MinimumRepRate, MaximumRepRate, SeedFrequency };

// The register that holds the limit: 0x7C, 0xE5, 0x7A.
quint8 registerOf(Limit limit);

// Reads the limit of the main board at address. A failed read, or one without bytes, adds
// "Error reading <limit> reg. 0x.. - " and the status text to the extension's message list
// and returns false.
bool read(DHExtension* ext, quint8 address, Limit limit, quint32* hertz);

} // namespace MainBoardLimits
