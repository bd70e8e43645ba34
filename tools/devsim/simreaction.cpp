/*
 * Turns one JSON entry of a device's reactions into a SimReaction and hooks it into that device's
 * writes. parse checks each key and accepts exactly one action. matches filters each write by
 * register and condition when the write happens. install keeps its own copy of the reaction and
 * holds the bus weakly, then applies it either at once or from a single-shot timer owned by the
 * bus. apply resolves the guard and target devices, by address or through the bus, and stores
 * result() computed from the target's current content.
 */
#include "simreaction.h"

#include "simbus.h"
#include "simconfig.h"
#include "simdevice.h"

#include <QTimer>

#include <QJsonValue>
#include <QRegularExpression>

namespace {

// Accepts only a JSON string. Whitespace is removed first, so "02 00" gives the two bytes 0x02
// 0x00; an odd digit count or any non-hex character rejects it.
bool parseHexBytes(const QJsonValue& value, QByteArray* out)
{
    if (!value.isString())
        return false;
    QString text = value.toString();
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    if (text.size() % 2 != 0 || !QRegularExpression(QStringLiteral("^[0-9A-Fa-f]*$")).match(text).hasMatch())
        return false;
    *out = QByteArray::fromHex(text.toLatin1());
    return true;
}

// A JSON number must be a whole value in 0..4294967295, so 1.5 or -1 fail. A string is decimal, or
// hex after a 0x prefix in either case, as "0x0100" gives 256. On failure *out keeps its old
// value.
bool parseMask(const QJsonValue& value, quint32* out)
{
    if (value.isDouble()) {
        const double d = value.toDouble();
        if (d < 0 || d > 4294967295.0 || d != double(quint32(d)))
            return false;
        *out = quint32(d);
        return true;
    }
    if (!value.isString())
        return false;
    const QString t = value.toString().trimmed();
    bool ok = false;
    const quint32 v = t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? t.mid(2).toUInt(&ok, 16)
                                                                              : t.toUInt(&ok, 10);
    if (ok)
        *out = v;
    return ok;
}

} // namespace

bool SimReaction::parse(const QJsonObject& o, SimReaction* r, QString* error)
{
    const auto fail = [error](const QString& what) {
        if (error)
            *error = QStringLiteral("reaction: bad %1").arg(what);
        return false;
    };
    *r = SimReaction();
    int n = 0;
    if (!SimConfig::parseNumber(o.value(QLatin1String("onWrite")), 255, &n))
        return fail(QStringLiteral("onWrite"));
    r->onWrite = quint8(n);

    const QJsonValue when = o.value(QLatin1String("when"));
    const QString whenText = when.toString();
    // A missing "when" means Any. Anything that is not one of the three words is tried as hex
    // bytes, so "01" becomes Equals with the single byte 0x01.
    if (when.isUndefined() || whenText == QLatin1String("any"))
        r->condition = Any;
    else if (whenText == QLatin1String("zero"))
        r->condition = Zero;
    else if (whenText == QLatin1String("nonzero"))
        r->condition = NonZero;
    else if (parseHexBytes(when, &r->equals))
        r->condition = Equals;
    else
        return fail(QStringLiteral("when"));

    if (o.contains(QLatin1String("device"))) {
        if (!SimConfig::parseNumber(o.value(QLatin1String("device")), 255, &n))
            return fail(QStringLiteral("device"));
        r->device = n;
    }
    if (o.contains(QLatin1String("register"))) {
        if (!SimConfig::parseNumber(o.value(QLatin1String("register")), 255, &n))
            return fail(QStringLiteral("register"));
        r->target = n;
    }

    // "if" and "unless" fill the same guard: whichever comes second finds guard.active set and
    // fails, so an object with both is rejected.
    for (const char* key : {"if", "unless"}) {
        if (!o.contains(QLatin1String(key)))
            continue;
        if (r->guard.active)
            return fail(QStringLiteral("guard (one of if, unless)"));
        const QJsonObject g = o.value(QLatin1String(key)).toObject();
        r->guard.active = true;
        r->guard.negated = QLatin1String(key) == QLatin1String("unless");
        if (!SimConfig::parseNumber(g.value(QLatin1String("register")), 255, &n))
            return fail(QLatin1String(key) + QStringLiteral(" register"));
        r->guard.registerId = quint8(n);
        if (g.contains(QLatin1String("device"))) {
            if (!SimConfig::parseNumber(g.value(QLatin1String("device")), 255, &n))
                return fail(QLatin1String(key) + QStringLiteral(" device"));
            r->guard.device = n;
        }
        if (!parseHexBytes(g.value(QLatin1String("equals")), &r->guard.equals))
            return fail(QLatin1String(key) + QStringLiteral(" equals"));
    }

    // Each action key adds to the count and overwrites r->action. The final check rejects an
    // object with no action or with more than one, so the value left in r->action is never
    // ambiguous.
    int actions = 0;
    if (o.contains(QLatin1String("delayMs"))
        && !SimConfig::parseNumber(o.value(QLatin1String("delayMs")), 60'000, &r->delayMs))
        return fail(QStringLiteral("delayMs"));
    if (o.contains(QLatin1String("value"))) {
        ++actions;
        r->action = SetValue;
        if (!parseHexBytes(o.value(QLatin1String("value")), &r->value))
            return fail(QStringLiteral("value"));
    }
    if (o.contains(QLatin1String("copy"))) {
        ++actions;
        r->action = Copy;
        // "copy" must be true; false or a non-boolean value fails.
        if (!o.value(QLatin1String("copy")).toBool(false))
            return fail(QStringLiteral("copy"));
    }
    if (o.contains(QLatin1String("copyFrom"))) {
        ++actions;
        r->action = CopyFrom;
        if (!SimConfig::parseNumber(o.value(QLatin1String("copyFrom")), 255, &n))
            return fail(QStringLiteral("copyFrom"));
        r->source = quint8(n);
    }
    if (o.contains(QLatin1String("setBits"))) {
        ++actions;
        r->action = SetBits;
        if (!parseMask(o.value(QLatin1String("setBits")), &r->mask))
            return fail(QStringLiteral("setBits"));
    }
    if (o.contains(QLatin1String("clearBits"))) {
        ++actions;
        r->action = ClearBits;
        if (!parseMask(o.value(QLatin1String("clearBits")), &r->mask))
            return fail(QStringLiteral("clearBits"));
    }
    if (actions != 1)
        return fail(QStringLiteral("action (exactly one of value, copy, copyFrom, setBits, clearBits)"));
    return true;
}

bool SimReaction::matches(quint8 registerId, const QByteArray& written) const
{
    if (registerId != onWrite)
        return false;
    // An empty write counts as all zero (0 zero bytes of size 0), so it matches "zero" and not
    // "nonzero".
    const bool allZero = written.count('\0') == written.size();
    switch (condition) {
    case Any: return true;
    case Zero: return allZero;
    case NonZero: return !allZero;
    case Equals: return written == equals;
    }
    return false;
}

QByteArray SimReaction::result(const QByteArray& current, const QByteArray& input) const
{
    switch (action) {
    case SetValue: return value;
    case Copy:
    case CopyFrom: return input;
    case SetBits:
    case ClearBits: {
        // The mask is little-endian: byte i gets mask bits 8i..8i+7. The content is zero-padded up
        // to the highest nonzero mask byte. Example: current 05, setBits 0x0100 gives needed 2,
        // padding to 05 00, then 05 01. Bytes past the fourth are left unchanged.
        QByteArray bytes = current;
        int needed = 1;
        while (needed < 4 && (mask >> (8 * needed)) != 0)
            ++needed;
        if (bytes.size() < needed)
            bytes.append(QByteArray(needed - bytes.size(), '\0'));
        for (int i = 0; i < bytes.size() && i < 4; ++i) {
            const quint8 m = quint8(mask >> (8 * i));
            bytes[i] = char(action == SetBits ? quint8(bytes.at(i)) | m : quint8(bytes.at(i)) & quint8(~m));
        }
        return bytes;
    }
    }
    return current;
}

void SimReaction::install(SimDevice* device, SimBus* bus) const
{
    // The hook keeps a copy, so it does not depend on the lifetime of this object. The QPointer
    // reads as null once the bus is destroyed.
    const SimReaction reaction = *this;
    const QPointer<SimBus> weakBus(bus);
    device->addWriteHook([reaction, weakBus](SimDevice& self, quint8 registerId, const QByteArray& written) {
        if (!reaction.matches(registerId, written))
            return;
        // With no delay, or with the bus already gone, the reaction runs inside the write hook
        // itself.
        if (reaction.delayMs <= 0 || !weakBus) {
            reaction.apply(self, weakBus, registerId, written);
            return;
        }
        // Later, in the bus's thread; the device is looked up again then, so a device removed
        // meanwhile is left alone.
        const quint8 address = self.address();
        // The bus is the timer's context, so the callback is dropped if the bus is destroyed
        // first. The written bytes and the address are captured by value.
        QTimer::singleShot(reaction.delayMs, weakBus.data(), [reaction, weakBus, address, registerId, written] {
            const QSharedPointer<SimDevice> still = weakBus ? weakBus->device(address) : QSharedPointer<SimDevice>();
            if (still)
                reaction.apply(*still, weakBus, registerId, written);
        });
    });
}

void SimReaction::apply(SimDevice& self, const QPointer<SimBus>& weakBus, quint8 registerId,
                        const QByteArray& written) const
{
    // The device at an address: this one, or another of the bus (null when absent).
    QList<QSharedPointer<SimDevice>> held;
    // -1 or the device's own address resolve to self without using the bus. Each pointer looked up
    // on the bus is kept in held, so the raw pointer stays valid until apply returns.
    const auto deviceAt = [&](int address) -> SimDevice* {
        if (address < 0 || address == self.address())
            return &self;
        const QSharedPointer<SimDevice> other = weakBus ? weakBus->device(quint8(address))
                                                        : QSharedPointer<SimDevice>();
        held.append(other);
        return other.data();
    };
    if (guard.active) {
        SimDevice* checked = deviceAt(guard.device);
        const bool holds = checked && checked->registerValue(guard.registerId) == guard.equals;
        // An "if" guard returns when the content does not match; an "unless" guard returns when it
        // does. A missing guard device counts as not matching, so "unless" goes on.
        if (holds == guard.negated)
            return;
    }
    SimDevice* targetDevice = deviceAt(device);
    if (!targetDevice)
        return;
    const quint8 id = target >= 0 ? quint8(target) : registerId;
    // CopyFrom always reads the written device, even when the target is another device. For a
    // delayed reaction the source is read when the delay has passed.
    const QByteArray input = action == CopyFrom ? self.registerValue(source) : written;
    // Passing the target's current content lets SetBits and ClearBits modify it rather than
    // replace it.
    targetDevice->setRegister(id, result(targetDevice->registerValue(id), input));
}
