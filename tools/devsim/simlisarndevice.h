#pragma once

#include "simdevice.h"
#include "simlisarnprocedures.h"
#include "simlisarnscript.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QMutex>

#include <functional>

// The Lisarn filter module with the engines it runs by itself: its script engine
// (SimLisarnScript) and its self-test and self-calibration (SimLisarnProcedures). Everything
// else is the plain simulated device: registers, indexed registers, guarded writes and
// reactions come from the configuration as for any device.
//
// In a configuration file the device's "lisarn" object switches the engines on:
//
//   "lisarn": { "lineMs": 1, "triggerPeriodMs": 2000, "sweepMs": 8000,
//               "selfTest": [ { "id": 1, "name": "Emission off", "ms": 500 },
//                             { "id": 10, "name": "Trigger in/out", "ms": 500, "waits": true },
//                             { "id": 13, "name": "Photodiode power", "ms": 500, "result": 28 } ] }
//
// lineMs: time of one script line; triggerPeriodMs: half period of the simulated trigger input
// (0: it stays low); sweepMs: time of the calibration sweep; selfTest: the sub-tests in order,
// each with its test id, name, time, whether it waits for the user, and its result (0 passed).
//
// The engines move on whenever the module is asked something, by the time passed since then
// (the device clock); they need no timer. Every public operation may be called from any thread.
class SimLisarnDevice : public SimDevice
{
public:
    SimLisarnDevice(quint8 address, quint16 moduleType);

    bool configure(const QJsonObject& settings, QString* error);

    // The device clock in milliseconds (by default the time since the device was made); tests
    // set their own.
    void setClock(const std::function<qint64()>& clock);
    void setWallClock(const std::function<QDateTime()>& clock);

    SimLisarnScript::Settings scriptSettings() const;
    SimLisarnProcedures::Settings procedureSettings() const;

    // Lets the engines catch up with the clock (each request does this first).
    void advance();

    // For the engines, under the device's engine lock: a register changed by the module itself
    // (the device's reactions follow, as for a write from the bus), and whether the other engine
    // is busy.
    void moduleWrite(quint8 id, const QByteArray& content);
    bool scriptRunning() const;
    bool procedureRunning() const;

protected:
    SimReply handleRequest(const SimRequest& request) override;

private:
    void advanceLocked(qint64 now);

    mutable QMutex m_engineMutex;
    QElapsedTimer m_elapsed;
    std::function<qint64()> m_clock;
    SimLisarnScript m_script;
    SimLisarnProcedures m_procedures;
};
