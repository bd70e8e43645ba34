#pragma once

class KVRegister;

// Two writes that the booster-type extensions (Main-Booster, Nembril) share on their own clock
// and power-level registers. Nothing is written without a register.
namespace LevelWrites {

// Queues the computer's local date and time (TalvexRegisterCodec::clockNow) as six clock bytes (second, minute, hour, day,
// month, year - 2000) and notes the new clock in the debug output.
void writeClockNow(KVRegister* clockRegister);

// Queues value x 10, rounded to the nearest integer (halves away from zero), as a little-endian
// 16-bit level. A value whose tenths do not fit 0..65535 is refused (false, nothing written).
bool writePowerTenths(KVRegister* levelRegister, double value);

} // namespace LevelWrites
