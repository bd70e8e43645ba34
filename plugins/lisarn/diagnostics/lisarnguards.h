#pragma once

#include <QtGlobal>

// Protocol constants of the Lisarn filter module that guard its diagnostic commands and its
// protected setup registers. They are the module's own values: the module refuses a self-test
// or self-calibration command without its guard number, and accepts writes to its protected
// setup registers only between the write-guard word and its lower-case form on the access-code
// register 0x63. Never write any of them to a log, a message or a trace.
namespace LisarnGuards {

// u32 carried by every self-test command (register 0x98, bytes 2-5).
constexpr quint32 SelfTestCommandGuard = 0x6A3D91C5u;
// u32 carried by every self-calibration command (register 0x9C, bytes 6-9).
constexpr quint32 CalibrationCommandGuard = 0x2F8B47E1u;
// Four ASCII letters, written without terminator: upper case opens, lower case closes.
inline constexpr char WriteGuardWord[] = "CALB";

// Access-code register of every module.
constexpr quint8 AccessCodeRegister = 0x63;

} // namespace LisarnGuards
