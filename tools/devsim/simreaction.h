#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QPointer>
#include <QString>

class SimBus;
class SimDevice;

// What a simulated module does on its own when a register is written, so that a product's
// behaviour is data rather than code. In a configuration file, a device's "reactions" list:
//
//   { "onWrite": "0x30", "when": "nonzero", "register": "0x66", "setBits": "0x01" }
//   { "onWrite": "0x30", "when": "zero",    "register": "0x66", "clearBits": "0x01" }
//   { "onWrite": "0x32", "when": "01",      "value": "0200" }
//   { "onWrite": "0x30", "device": 2, "register": "0x30", "copy": true }
//   { "onWrite": "0xBB", "register": "0x3D", "copyFrom": "0xB7" }
//
// "onWrite": the written register. "when": "any" (default), "zero" (every written byte is 0),
// "nonzero" (some byte is not 0) or the exact written bytes in hex. The target is "register"
// (default: the written one) of the device at bus address "device" (default: the same device).
// The action is one of: "value" (hex content), "copy" (the written bytes), "copyFrom" (the
// content of another register of the written device, as it is after the write), "setBits" or
// "clearBits" (a mask applied to the target's little-endian value, which keeps its length or
// grows to hold the mask). Optional "if" and "unless" objects make it depend on a register's
// content: { "register": "0x32", "equals": "0200" } (with "device" for another module).
// Reactions run in their order after the write has been stored. "delayMs" (0 to 60000) lets a
// reaction take effect that long after the write instead, as a module does that needs time:
// the condition is checked at the write, the guard and the action when the delay has passed.
struct SimReaction
{
    enum Condition { Any, Zero, NonZero, Equals };
    enum Action { SetValue, Copy, CopyFrom, SetBits, ClearBits };

    quint8 onWrite = 0;
    Condition condition = Any;
    QByteArray equals;
    int device = -1;   // -1: the written device
    int target = -1;   // -1: the written register
    Action action = SetValue;
    QByteArray value;
    quint32 mask = 0;
    quint8 source = 0; // CopyFrom: the register copied

    // A register that must hold (or, negated, must not hold) given bytes.
    struct Guard
    {
        bool active = false;
        bool negated = false;
        int device = -1;
        quint8 registerId = 0;
        QByteArray equals;
    };
    Guard guard;
    int delayMs = 0;

    static bool parse(const QJsonObject& object, SimReaction* reaction, QString* error);

    bool matches(quint8 registerId, const QByteArray& written) const;
    // The target's content after the reaction; input is the written bytes, or for CopyFrom the
    // source register's content.
    QByteArray result(const QByteArray& current, const QByteArray& input) const;

    // Installs the reaction on a device of the bus (held weakly).
    void install(SimDevice* device, SimBus* bus) const;
    // Checks the guard and changes the target (in the bus's thread).
    void apply(SimDevice& self, const QPointer<SimBus>& bus, quint8 registerId, const QByteArray& written) const;
};
