/*
 * Turns a JSON configuration into devices on a SimBus, and parses "ADDR:MODULETYPE" device specs.
 * A number may be a JSON number, or a decimal or 0x-prefixed string; byte content is hex text with
 * whitespace ignored. Every value is range-checked, and the first bad one ends parsing with a
 * message naming the device's 1-based position and the field. load() builds all devices before
 * adding any to the bus and sets the frame-record capacity last. Reactions, however, are installed
 * with the bus pointer while each device is parsed. Devices with "lisarn" or "logs" use subclasses
 * that parse those objects themselves; parseGuarded() and parseBehaviour() handle the per-device
 * sub-objects.
 */
#include "simconfig.h"

#include "simbus.h"
#include "simlisarndevice.h"
#include "simlogdevice.h"
#include "simreaction.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QMap>
#include <QRegularExpression>

#include <limits>

namespace {

// Trims the text, then reads hex after a 0x or 0X prefix and decimal otherwise. For example,
// "0x1F" gives 31 and " 12 " gives 12. A bare "0x", a negative value or anything above max fails,
// and *out is left untouched.
bool parseNumberText(const QString& text, int max, int* out)
{
    bool ok = false;
    const QString t = text.trimmed();
    const int v = t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? t.mid(2).toInt(&ok, 16)
                                                                          : t.toInt(&ok, 10);
    if (!ok || v < 0 || v > max)
        return false;
    *out = v;
    return true;
}

// All whitespace is removed first, so "0a 1B" gives the two bytes 0x0a and 0x1b. An odd digit
// count fails. An empty string succeeds with an empty array, so callers that need content must
// test isEmpty() themselves.
bool parseHex(const QString& text, QByteArray* out)
{
    QString t = text;
    t.remove(QRegularExpression(QStringLiteral("\\s")));
    if (t.size() % 2 != 0 || !QRegularExpression(QStringLiteral("^[0-9A-Fa-f]*$")).match(t).hasMatch())
        return false;
    *out = QByteArray::fromHex(t.toLatin1());
    return true;
}

// Each element must be a number from 0 to 60000. The list is cleared first, so a failure leaves
// only the elements before the bad one.
bool parseIntList(const QJsonValue& value, QList<int>* out)
{
    if (!value.isArray())
        return false;
    out->clear();
    for (const QJsonValue& v : value.toArray()) {
        int n = 0;
        if (!SimConfig::parseNumber(v, 60'000, &n))
            return false;
        out->append(n);
    }
    return true;
}

} // namespace

// Two passes. The first reads "locks", keyed by register id text. Each lock needs a non-empty
// "open" word and one or more non-empty "close" words, each different from open. "openContent" and
// "closedContent" must both be present and non-empty, or both absent. The second reads
// "registers", where each write guard needs a key with keyOffset, a lock, or both.
bool SimConfig::parseGuarded(const QJsonObject& o, SimDevice* device, QString* error)
{
    const auto fail = [error](const QString& what) {
        if (error)
            *error = QStringLiteral("guarded: bad %1").arg(what);
        return false;
    };
    const QJsonObject locks = o.value(QLatin1String("locks")).toObject();
    for (auto it = locks.begin(); it != locks.end(); ++it) {
        int id = 0;
        QByteArray open;
        QList<QByteArray> closes;
        const QJsonObject lo = it.value().toObject();
        if (!parseNumberText(it.key(), 255, &id))
            return fail(QStringLiteral("lock register \"%1\"").arg(it.key()));
        const QJsonValue closeValue = lo.value(QLatin1String("close"));
        // A single value is wrapped in a list, so "close": "AA" and ["AA"] mean the same. A
        // missing close becomes one undefined element and fails the isString() test below.
        const QJsonArray closeList = closeValue.isArray() ? closeValue.toArray() : QJsonArray{closeValue};
        bool wordsOk = parseHex(lo.value(QLatin1String("open")).toString(), &open) && !open.isEmpty()
                       && !closeList.isEmpty();
        for (const QJsonValue& c : closeList) {
            QByteArray close;
            // Once wordsOk is false, the remaining tests short-circuit, but the loop still runs to
            // the end before the failure is reported.
            wordsOk = wordsOk && c.isString() && parseHex(c.toString(), &close) && !close.isEmpty()
                      && close != open;
            closes.append(close);
        }
        if (!wordsOk)
            return fail(QStringLiteral("words of lock %1").arg(it.key()));
        device->setLock(quint8(id), open, closes);
        const bool hasOpenContent = lo.contains(QLatin1String("openContent"));
        if (hasOpenContent || lo.contains(QLatin1String("closedContent"))) {
            QByteArray openContent, closedContent;
            if (!hasOpenContent || !lo.contains(QLatin1String("closedContent"))
                || !parseHex(lo.value(QLatin1String("openContent")).toString(), &openContent)
                || !parseHex(lo.value(QLatin1String("closedContent")).toString(), &closedContent)
                || openContent.isEmpty() || closedContent.isEmpty())
                return fail(QStringLiteral("content of lock %1").arg(it.key()));
            device->setLockContent(quint8(id), openContent, closedContent);
        }
    }
    const QJsonObject regs = o.value(QLatin1String("registers")).toObject();
    for (auto it = regs.begin(); it != regs.end(); ++it) {
        int id = 0;
        SimDevice::WriteGuard guard;
        const QJsonObject go = it.value().toObject();
        if (!parseNumberText(it.key(), 255, &id))
            return fail(QStringLiteral("register \"%1\"").arg(it.key()));
        if (go.contains(QLatin1String("key"))) {
            if (!parseHex(go.value(QLatin1String("key")).toString(), &guard.key) || guard.key.isEmpty()
                || !parseNumber(go.value(QLatin1String("keyOffset")), 255, &guard.keyOffset))
                return fail(QStringLiteral("key of register %1").arg(it.key()));
        }
        if (go.contains(QLatin1String("lock"))) {
            // Besides parsing as a number, the value's text must equal one of the "locks" keys
            // exactly. So "0x10" does not match a lock declared as "16", and a JSON number yields
            // empty text.
            if (!parseNumber(go.value(QLatin1String("lock")), 255, &guard.lockRegister)
                || !locks.contains(go.value(QLatin1String("lock")).toString()))
                return fail(QStringLiteral("lock of register %1").arg(it.key()));
        }
        // keyOffset and lockRegister become non-negative only when parsed above, so a guard where
        // both are still negative has neither and is refused.
        if (guard.keyOffset < 0 && guard.lockRegister < 0)
            return fail(QStringLiteral("register %1: neither key nor lock").arg(it.key()));
        device->setWriteGuard(quint8(id), guard);
    }
    return true;
}

// A JSON number must be non-negative, within max and integral, so 1.5 fails. The range test comes
// before int(d), so huge values are rejected before conversion. Bool, null and missing values
// fail, which makes every field read through here required unless the caller checks contains()
// first.
bool SimConfig::parseNumber(const QJsonValue& value, int max, int* out)
{
    if (value.isDouble()) {
        const double d = value.toDouble();
        if (d < 0 || d > max || d != double(int(d)))
            return false;
        *out = int(d);
        return true;
    }
    if (value.isString())
        return parseNumberText(value.toString(), max, out);
    return false;
}

// Needs exactly one colon; "16:0x0102" gives address 16 and module type 258. The outputs are
// written only on success.
bool SimConfig::parseDeviceSpec(const QString& spec, quint8* address, quint16* moduleType,
                                QString* error)
{
    const QStringList parts = spec.split(QLatin1Char(':'));
    int a = 0, t = 0;
    if (parts.size() != 2 || !parseNumberText(parts.at(0), 255, &a)
        || !parseNumberText(parts.at(1), 0xFFFF, &t)) {
        if (error)
            *error = QStringLiteral("bad device \"%1\", expected ADDR:MODULETYPE").arg(spec);
        return false;
    }
    *address = quint8(a);
    *moduleType = quint16(t);
    return true;
}

// *b is reset first, so fields absent from o keep SimBehaviour's defaults. A negative JSON count
// means Always, but the string "-1" fails, since parseNumberText rejects negatives.
bool SimConfig::parseBehaviour(const QJsonObject& o, SimBehaviour* b, QString* error)
{
    const auto fail = [error](const QString& what) {
        if (error)
            *error = QStringLiteral("behaviour: bad %1").arg(what);
        return false;
    };
    *b = SimBehaviour();
    if (o.contains(QLatin1String("kind"))
        && !SimBehaviour::kindFromName(o.value(QLatin1String("kind")).toString(), &b->kind))
        return fail(QStringLiteral("kind"));
    if (o.contains(QLatin1String("count"))) {
        const QJsonValue c = o.value(QLatin1String("count"));
        int n = 0;
        if (c.isDouble() && c.toDouble() < 0)
            b->count = SimBehaviour::Always;
        else if (parseNumber(c, 1'000'000, &n))
            b->count = n;
        else
            return fail(QStringLiteral("count"));
    }
    b->badCrc = o.value(QLatin1String("badCrc")).toBool(false);
    // Discard behaviours always apply to writes only, and Content behaviours to reads only,
    // whatever the JSON says.
    b->writesOnly = o.value(QLatin1String("writesOnly")).toBool(false) || b->kind == SimBehaviour::Discard;
    b->readsOnly = b->kind == SimBehaviour::Content;
    // A Content behaviour with no "data" gets empty content, because toString() of an absent value
    // is empty and parseHex accepts it.
    if (b->kind == SimBehaviour::Content && !parseHex(o.value(QLatin1String("data")).toString(), &b->content))
        return fail(QStringLiteral("data"));

    // Absent or null leaves the defaults. A bool sets only the flag. A number sets the flag and
    // the address, so "wrongSource": 5 gives wrongSource true and sourceAddress 5.
    const auto addressOrFlag = [](const QJsonValue& v, bool* flag, int* address) {
        if (v.isUndefined() || v.isNull())
            return true;
        if (v.isBool()) {
            *flag = v.toBool();
            return true;
        }
        int a = 0;
        if (!parseNumber(v, 255, &a))
            return false;
        *flag = true;
        *address = a;
        return true;
    };
    if (!addressOrFlag(o.value(QLatin1String("wrongDestination")), &b->wrongDestination,
                       &b->destinationAddress))
        return fail(QStringLiteral("wrongDestination"));
    if (!addressOrFlag(o.value(QLatin1String("wrongSource")), &b->wrongSource, &b->sourceAddress))
        return fail(QStringLiteral("wrongSource"));

    if (o.contains(QLatin1String("chunks"))
        && !parseIntList(o.value(QLatin1String("chunks")), &b->chunkSizes))
        return fail(QStringLiteral("chunks"));
    if (o.contains(QLatin1String("chunkDelaysMs"))
        && !parseIntList(o.value(QLatin1String("chunkDelaysMs")), &b->chunkDelaysMs))
        return fail(QStringLiteral("chunkDelaysMs"));

    // true selects defaultNoise(), false leaves noise empty, a string gives custom hex bytes, and
    // any other type is refused.
    const QJsonValue noise = o.value(QLatin1String("noise"));
    if (noise.isBool()) {
        if (noise.toBool())
            b->noise = SimBehaviour::defaultNoise();
    } else if (noise.isString()) {
        if (!parseHex(noise.toString(), &b->noise))
            return fail(QStringLiteral("noise"));
    } else if (!noise.isUndefined() && !noise.isNull()) {
        return fail(QStringLiteral("noise"));
    }

    if (o.contains(QLatin1String("delayMs"))
        && !parseNumber(o.value(QLatin1String("delayMs")), 60'000, &b->delayMs))
        return fail(QStringLiteral("delayMs"));
    if (o.contains(QLatin1String("lateMs"))
        && !parseNumber(o.value(QLatin1String("lateMs")), 60'000, &b->lateMs))
        return fail(QStringLiteral("lateMs"));
    // every must be at least 1.
    if (o.contains(QLatin1String("every"))
        && (!parseNumber(o.value(QLatin1String("every")), 1'000'000, &b->every) || b->every < 1))
        return fail(QStringLiteral("every"));
    return true;
}

bool SimConfig::loadFile(const QString& path, SimBus* bus, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read %1: %2").arg(path, f.errorString());
        return false;
    }
    return load(f.readAll(), bus, error);
}

bool SimConfig::load(const QByteArray& json, SimBus* bus, QString* error)
{
    const auto fail = [error](const QString& what) {
        if (error)
            *error = what;
        return false;
    };
    QJsonParseError perr;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &perr);
    if (doc.isNull())
        return fail(QStringLiteral("config: %1").arg(perr.errorString()));
    if (!doc.isObject() || !doc.object().value(QLatin1String("devices")).isArray())
        return fail(QStringLiteral("config: expected an object with a \"devices\" list"));

    // -1 marks "not given", so the bus keeps its current capacity; any non-negative int is
    // accepted.
    int frameRecord = -1;
    if (doc.object().contains(QLatin1String("frameRecord"))
        && !parseNumber(doc.object().value(QLatin1String("frameRecord")), std::numeric_limits<int>::max(),
                        &frameRecord))
        return fail(QStringLiteral("config: bad frameRecord"));

    // Common registers are set on each device after its standard registers and before its own
    // "registers". A device entry for the same id is therefore applied last.
    QMap<quint8, QByteArray> common;
    const QJsonObject commonRegs = doc.object().value(QLatin1String("commonRegisters")).toObject();
    for (auto it = commonRegs.begin(); it != commonRegs.end(); ++it) {
        int id = 0;
        QByteArray content;
        if (!parseNumberText(it.key(), 255, &id) || !parseHex(it.value().toString(), &content))
            return fail(QStringLiteral("config: bad common register \"%1\"").arg(it.key()));
        common.insert(quint8(id), content);
    }

    // Build every device first, so that a bad entry leaves the bus untouched.
    QList<QSharedPointer<SimDevice>> devices;
    const QJsonArray list = doc.object().value(QLatin1String("devices")).toArray();
    for (int i = 0; i < list.size(); ++i) {
        const QJsonObject d = list.at(i).toObject();
        // Positions in messages count from 1.
        const QString where = QStringLiteral("config: device %1: ").arg(i + 1);
        int address = 0, type = 0, delay = 0;
        if (!parseNumber(d.value(QLatin1String("address")), 255, &address))
            return fail(where + QStringLiteral("bad address"));
        if (!parseNumber(d.value(QLatin1String("moduleType")), 0xFFFF, &type))
            return fail(where + QStringLiteral("bad moduleType"));
        if (d.contains(QLatin1String("replyDelayMs"))
            && !parseNumber(d.value(QLatin1String("replyDelayMs")), 60'000, &delay))
            return fail(where + QStringLiteral("bad replyDelayMs"));

        QSharedPointer<SimDevice> dev;
        // "logs" and "lisarn" exclude each other. The subclass is owned by dev before configure()
        // runs, so the shared pointer frees it when configure() fails.
        if (d.contains(QLatin1String("logs")) && d.contains(QLatin1String("lisarn")))
            return fail(where + QStringLiteral("a device has either \"logs\" or \"lisarn\""));
        if (d.contains(QLatin1String("lisarn"))) {
            auto* lisarn = new SimLisarnDevice(quint8(address), quint16(type));
            dev.reset(lisarn);
            QString lerr;
            if (!lisarn->configure(d.value(QLatin1String("lisarn")).toObject(), &lerr))
                return fail(where + lerr);
        } else if (d.contains(QLatin1String("logs"))) {
            auto* logDevice = new SimLogDevice(quint8(address), quint16(type));
            dev.reset(logDevice);
            QString lerr;
            if (!logDevice->configure(d.value(QLatin1String("logs")).toObject(), &lerr))
                return fail(where + lerr);
        } else {
            dev.reset(new SimDevice(quint8(address), quint16(type)));
        }
        dev->addStandardRegisters();
        for (auto it = common.constBegin(); it != common.constEnd(); ++it)
            dev->setRegister(it.key(), it.value());
        dev->setReplyDelay(delay);

        const QJsonObject regs = d.value(QLatin1String("registers")).toObject();
        for (auto it = regs.begin(); it != regs.end(); ++it) {
            int id = 0;
            QByteArray content;
            if (!parseNumberText(it.key(), 255, &id))
                return fail(where + QStringLiteral("bad register id \"%1\"").arg(it.key()));
            if (!parseHex(it.value().toString(), &content))
                return fail(where + QStringLiteral("bad content of register %1").arg(it.key()));
            dev->setRegister(quint8(id), content);
        }

        // An absent "clocks" is allowed and iterates as an empty array; any other non-array value
        // is refused.
        const QJsonValue clocks = d.value(QLatin1String("clocks"));
        if (!clocks.isUndefined() && !clocks.isArray())
            return fail(where + QStringLiteral("bad clocks, expected a list of registers"));
        for (const QJsonValue& v : clocks.toArray()) {
            int id = 0;
            if (!parseNumber(v, 255, &id))
                return fail(where + QStringLiteral("bad clock register"));
            dev->setClockRegister(quint8(id));
        }

        const QJsonObject indexed = d.value(QLatin1String("indexed")).toObject();
        for (auto it = indexed.begin(); it != indexed.end(); ++it) {
            int id = 0;
            SimIndexedRegister layout;
            const QJsonObject lo = it.value().toObject();
            if (!parseNumberText(it.key(), 255, &id))
                return fail(where + QStringLiteral("bad indexed register id \"%1\"").arg(it.key()));
            // All three layout fields are required and must also pass isValid().
            if (!parseNumber(lo.value(QLatin1String("elementSize")), 255, &layout.elementSize)
                || !parseNumber(lo.value(QLatin1String("elementsPerReply")), 255, &layout.elementsPerReply)
                || !parseNumber(lo.value(QLatin1String("elements")), 1'000'000, &layout.elements)
                || !layout.isValid())
                return fail(where + QStringLiteral("bad layout of indexed register %1").arg(it.key()));
            dev->setIndexedRegister(quint8(id), layout);
        }

        if (d.contains(QLatin1String("guarded"))) {
            QString gerr;
            if (!parseGuarded(d.value(QLatin1String("guarded")).toObject(), dev.data(), &gerr))
                return fail(where + gerr);
        }

        // A behaviour with "register" is bound to that register; otherwise it becomes a default
        // behaviour. Behaviours are added in JSON order.
        const QJsonArray behaviours = d.value(QLatin1String("behaviours")).toArray();
        for (const QJsonValue& v : behaviours) {
            const QJsonObject bo = v.toObject();
            SimBehaviour b;
            QString berr;
            if (!parseBehaviour(bo, &b, &berr))
                return fail(where + berr);
            if (bo.contains(QLatin1String("register"))) {
                int id = 0;
                if (!parseNumber(bo.value(QLatin1String("register")), 255, &id))
                    return fail(where + QStringLiteral("behaviour: bad register"));
                dev->addBehaviour(quint8(id), b);
            } else {
                dev->addDefaultBehaviour(b);
            }
        }
        // Each reaction is installed on the device with the bus pointer immediately, even though a
        // later device may still fail and the devices are then never added.
        const QJsonArray reactions = d.value(QLatin1String("reactions")).toArray();
        for (const QJsonValue& v : reactions) {
            SimReaction reaction;
            QString rerr;
            if (!SimReaction::parse(v.toObject(), &reaction, &rerr))
                return fail(where + rerr);
            reaction.install(dev.data(), bus);
        }
        devices.append(dev);
    }
    // Devices are added in list order. A later entry with the same address replaces an earlier
    // one, and also any device already on the bus at that address. Devices at other addresses
    // stay.
    for (const auto& dev : qAsConst(devices))
        bus->addDevice(dev);
    // Capacity changes only when "frameRecord" was given, and only after every device is on the
    // bus.
    if (frameRecord >= 0)
        bus->setFrameRecordCapacity(frameRecord);
    return true;
}
