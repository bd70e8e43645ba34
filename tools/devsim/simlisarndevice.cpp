/*
 * The device runs a script engine and a procedure engine on its own clock. Each request first lets
 * both engines catch up under the engine mutex. Writes to the engines' command registers are then
 * passed to them, and all else goes to the plain device. The engines are built on a reference to
 * this device and write back through moduleWrite.
 */
#include "simlisarndevice.h"

#include "simconfig.h"

#include <QJsonArray>
#include <QMutexLocker>

SimLisarnDevice::SimLisarnDevice(quint8 address, quint16 moduleType)
    : SimDevice(address, moduleType)
    , m_script(*this)
    , m_procedures(*this)
{
    // By default the clock counts milliseconds from construction; setClock replaces it.
    m_elapsed.start();
    m_clock = [this] { return m_elapsed.elapsed(); };
}

bool SimLisarnDevice::configure(const QJsonObject& o, QString* error)
{
    // Every value is parsed and checked before the lock is taken and the settings are applied, so
    // a configuration that fails leaves the engines as they were.
    const auto fail = [error](const QString& what) {
        if (error)
            *error = QStringLiteral("lisarn: bad %1").arg(what);
        return false;
    };
    SimLisarnScript::Settings script;
    SimLisarnProcedures::Settings procedures;
    // A missing key is accepted and leaves the settings' default; a present key must parse within
    // the maximum.
    const auto number = [&o](const char* key, int max, int* out) {
        return !o.contains(QLatin1String(key)) || SimConfig::parseNumber(o.value(QLatin1String(key)), max, out);
    };
    // A script line needs at least 1 ms, while triggerPeriodMs may be 0.
    if (!number("lineMs", 60'000, &script.lineMs) || script.lineMs < 1)
        return fail(QStringLiteral("lineMs"));
    if (!number("triggerPeriodMs", 3'600'000, &script.triggerPeriodMs))
        return fail(QStringLiteral("triggerPeriodMs"));
    if (!number("sweepMs", 3'600'000, &procedures.sweepMs) || procedures.sweepMs < 1)
        return fail(QStringLiteral("sweepMs"));
    // Without a "selfTest" array the test has no sub-tests.
    const QJsonArray tests = o.value(QLatin1String("selfTest")).toArray();
    for (int i = 0; i < tests.size(); ++i) {
        const QJsonObject t = tests.at(i).toObject();
        SimLisarnProcedures::SubTest sub;
        const QString where = QStringLiteral("selfTest entry %1").arg(i + 1);
        // The id must not equal WholeTestId, because that id marks the whole-test message.
        if (!SimConfig::parseNumber(t.value(QLatin1String("id")), 255, &sub.id)
            || sub.id == SimLisarnProcedures::WholeTestId)
            return fail(where + QStringLiteral(" id"));
        sub.name = t.value(QLatin1String("name")).toString();
        // A message holds 5 bytes of id, status and result ahead of the name. This limit leaves
        // room for at least one zero byte after the name.
        if (sub.name.toLatin1().size() > SimLisarnProcedures::MessageSize - 6)
            return fail(where + QStringLiteral(" name"));
        if (t.contains(QLatin1String("ms")) && !SimConfig::parseNumber(t.value(QLatin1String("ms")), 3'600'000, &sub.ms))
            return fail(where + QStringLiteral(" ms"));
        if (t.contains(QLatin1String("result"))
            && !SimConfig::parseNumber(t.value(QLatin1String("result")), 0xFFFF, &sub.result))
            return fail(where + QStringLiteral(" result"));
        // Both "ms" and "result" are optional and keep their defaults; "waits" is false unless
        // set.
        sub.waits = t.value(QLatin1String("waits")).toBool(false);
        procedures.subTests.append(sub);
    }
    QMutexLocker lock(&m_engineMutex);
    m_script.setSettings(script);
    m_procedures.setSettings(procedures);
    return true;
}

void SimLisarnDevice::setClock(const std::function<qint64()>& clock)
{
    QMutexLocker lock(&m_engineMutex);
    m_clock = clock;
}

void SimLisarnDevice::setWallClock(const std::function<QDateTime()>& clock)
{
    QMutexLocker lock(&m_engineMutex);
    m_procedures.setWallClock(clock);
}

SimLisarnScript::Settings SimLisarnDevice::scriptSettings() const
{
    QMutexLocker lock(&m_engineMutex);
    return m_script.settings();
}

SimLisarnProcedures::Settings SimLisarnDevice::procedureSettings() const
{
    QMutexLocker lock(&m_engineMutex);
    return m_procedures.settings();
}

void SimLisarnDevice::advance()
{
    QMutexLocker lock(&m_engineMutex);
    // The clock is read under the lock, so a clock that setClock swaps in is never used half-set.
    advanceLocked(m_clock());
}

void SimLisarnDevice::advanceLocked(qint64 now)
{
    // The script advances before the procedures, so the procedures see the script's state for the
    // same moment.
    m_script.advance(now);
    m_procedures.advance(now);
}

void SimLisarnDevice::moduleWrite(quint8 id, const QByteArray& content)
{
    // The register is stored first so that the reactions see the new content.
    setRegister(id, content);
    runWriteHooks(id, content);
}

bool SimLisarnDevice::scriptRunning() const
{
    // No lock is taken here; engines call these while the engine lock is held.
    return m_script.isRunning();
}

bool SimLisarnDevice::procedureRunning() const
{
    return m_procedures.isRunning();
}

SimReply SimLisarnDevice::handleRequest(const SimRequest& request)
{
    QMutexLocker lock(&m_engineMutex);
    // One time value serves both the catch-up and the command, so the command acts on the state as
    // of the same moment.
    const qint64 now = m_clock();
    advanceLocked(now);
    if (request.isWrite()) {
        switch (request.registerId) {
        case SimLisarnScript::StartStopRegister:
            // A command, not stored: the register shows the engine's report.
            m_script.startStopWritten(request.data, now);
            return SimReply::ack();
        case SimLisarnScript::CommandRegister:
            // Also not stored; the script engine handles it.
            m_script.commandWritten(request.data, now);
            return SimReply::ack();
        case SimLisarnProcedures::TestCommandRegister: {
            // The plain device stores the command first, then the engine reacts. The reply
            // returned is always the plain device's.
            const SimReply reply = SimDevice::handleRequest(request);
            m_procedures.testCommandWritten(request.data, now);
            return reply;
        }
        case SimLisarnProcedures::CalibrationCommandRegister: {
            const SimReply reply = SimDevice::handleRequest(request);
            m_procedures.calibrationCommandWritten(request.data, now);
            return reply;
        }
        default:
            break;
        }
    }
    return SimDevice::handleRequest(request);
}
