#pragma once

#include "simbehaviour.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

class SimBus;
class SimDevice;

// Loads devices into a bus from JSON:
//
// { "devices": [ { "address": 1, "moduleType": "0x71", "replyDelayMs": 0,
//                  "registers": { "0x64": "2C01", ... },
//                  "indexed": { "0xF2": { "elementSize": 10, "elementsPerReply": 24,
//                                         "elements": 4000 } },
//                  "behaviours": [ { "register": "0x64", "kind": "busy", "count": 2 }, ... ] } ] }
//
// Numbers may be JSON numbers or strings ("0x71", "113"); register contents are hex strings.
// A device gets the standard registers first, then the top-level "commonRegisters" (registers
// every device of the file has, in the same form as a device's "registers"), then its own. A behaviour without
// "register" is the device's default. A device with "logs" keeps device logs (see
// SimLogDevice::configure for its keys). Behaviour keys: "kind" (answer, busy, nack, crcError,
// silence), "count" (absent = always), "badCrc", "wrongDestination" and "wrongSource" (true or
// an address), "chunks" and "chunkDelaysMs" (lists), "noise" (hex, or true for the default
// noise), "delayMs", "lateMs" (a reply sent that late, out of turn), "every" (take only one
// request in every so many) and "writesOnly" (true: only write requests take it). An "indexed"
// register is read and written at the index last written to register 0x8F (see SimDevice); its
// "registers" content, if any, is the start of its array.
// A "guarded" entry refuses (nacks) writes: { "locks": { "0x63": { "open": "hex", "close": "hex" } },
// "registers": { "0x98": { "keyOffset": 2, "key": "hex" }, "0x3A": { "lock": "0x63" } } } - a
// keyed register takes only writes that carry the key at the offset, a locked one only writes
// between the open and the close word on its lock register (see SimDevice::WriteGuard). A lock's
// "close" is one word or a list of words; "openContent" and "closedContent" (both or neither)
// make reads of the lock register answer whether it is open.
// A device's "reactions" list scripts what it does on writes (see SimReaction).
// A device's "clocks" lists registers that run as real-time clocks from their content (six
// bytes second, minute, hour, day, month, year - 2000; see SimDevice::setClockRegister).
// A device with "lisarn" is a Lisarn filter module that runs its scripts, self-test and
// self-calibration itself (see SimLisarnDevice for its keys); it cannot also have "logs".
// An optional top-level "frameRecord" sets how many received frames the bus keeps for
// inspection (0 keeps all; SimFrameLog::DefaultCapacity when absent).
class SimConfig
{
public:
    static bool loadFile(const QString& path, SimBus* bus, QString* error);
    static bool load(const QByteArray& json, SimBus* bus, QString* error);

    // "ADDR:MODULETYPE", each part decimal or 0x-hex.
    static bool parseDeviceSpec(const QString& spec, quint8* address, quint16* moduleType,
                                QString* error);
    static bool parseBehaviour(const QJsonObject& object, SimBehaviour* behaviour, QString* error);
    static bool parseGuarded(const QJsonObject& object, SimDevice* device, QString* error);
    static bool parseNumber(const QJsonValue& value, int max, int* out);
};
