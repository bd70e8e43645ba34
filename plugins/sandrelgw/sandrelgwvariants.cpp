/*
 * Supplies each gateway variant's own view and, for the H31, four extra registers and their
 * wiring. The H31 constructor creates the helpers. connectView joins each helper's new values to a
 * view input signal and each view change to a register write. A power-mode value drives
 * slotPowerModeChanged, which resends the setpoint slider's unit and range and then re-reads the
 * setpoint.
 */
#include "sandrelgwvariants.h"

#include "kvregister.h"
#include "kvregisterhelper.h"
#include "sandrelgwview.h"

#include <limits>

SandrelGWView* SandrelGWH7XExt::newView(QWidget* parent) const
{
    return new SandrelGWH7XView(parent);
}

SandrelGWView* SandrelGWH5XExt::newView(QWidget* parent) const
{
    return new SandrelGWH5XView(parent);
}

SandrelGWView* SandrelGWH81Ext::newView(QWidget* parent) const
{
    return new SandrelGWH81View(parent);
}

SandrelGWView* SandrelGWHxxExt::newView(QWidget* parent) const
{
    return new SandrelGWHxxView(parent);
}

SandrelGWH31Ext::SandrelGWH31Ext(MarvoMainWindow* mainWindow, MainControlPanel* controlPanel, KVHandler* handler,
                                 KVController* controller, DeviceHandler* deviceHandler, DHDataItem* item,
                                 QObject* parent)
    : SandrelGWExt(mainWindow, controlPanel, handler, controller, deviceHandler, item, parent)
{
    // The setpoint is polled at high priority, the mode and monitor selections at low.
    m_pidMode = createHelper<KVUInt8RegisterHelper>(0xA0, PriorityLow);
    m_powerMode = createHelper<KVUInt8RegisterHelper>(0xA8, PriorityLow);
    m_shgPowerSetpoint = createHelper<KVFloatRegisterHelper>(0xAA, PriorityHigh);
    m_monitor = createHelper<KVUInt8RegisterHelper>(0xD4, PriorityLow);
}

SandrelGWView* SandrelGWH31Ext::newView(QWidget* parent) const
{
    return new SandrelGWH31View(parent);
}

void SandrelGWH31Ext::connectView(SandrelGWView* baseView)
{
    SandrelGWExt::connectView(baseView);
    // A view of another type keeps only the base wiring.
    auto* view = qobject_cast<SandrelGWH31View*>(baseView);
    if (!view)
        return;
    const struct
    {
        KVUInt8RegisterHelper* helper;
        void (SandrelGWH31View::*input)(int);
        void (SandrelGWH31View::*changed)(int);
    } modes[] = {
        {m_pidMode, &SandrelGWH31View::signalSetPidMode, &SandrelGWH31View::signalPidModeChanged},
        {m_powerMode, &SandrelGWH31View::signalSetPowerMode, &SandrelGWH31View::signalPowerModeChanged},
        {m_monitor, &SandrelGWH31View::signalSetMonitor, &SandrelGWH31View::signalMonitorChanged},
    };
    for (const auto& m : modes) {
        if (!m.helper)
            continue;
        connect(m.helper, &KVUInt8RegisterHelper::signalOnNewValue, view, m.input);
        KVUInt8RegisterHelper* helper = m.helper;
        // The helper is the lambda's context, so this connection is dropped when the helper is
        // deleted and the captured raw pointer is never used afterwards.
        connect(view, m.changed, helper, [helper](int value) { helper->slotWriteValue(value); });
    }
    if (m_powerMode)
        connect(m_powerMode, &KVUInt8RegisterHelper::signalOnNewValue, this, &SandrelGWH31Ext::slotPowerModeChanged);
    if (m_shgPowerSetpoint) {
        connect(m_shgPowerSetpoint, &KVFloatRegisterHelper::signalOnNewValue, view,
                &SandrelGWH31View::signalSetSHGPowerSetpoint);
        connect(view, &SandrelGWH31View::signalSHGPowerSetpointChanged, m_shgPowerSetpoint.data(),
                &KVFloatRegisterHelper::slotWriteValue);
    }
    connect(this, &SandrelGWH31Ext::signalSetSHGPowerParameters, view,
            &SandrelGWH31View::signalSetSHGPowerParameterSet);
}

void SandrelGWH31Ext::slotPowerModeChanged(int powerMode)
{
    constexpr double notGiven = std::numeric_limits<double>::quiet_NaN();
    // Mode 0 gives unit code 10 with range 0 to 10, mode 1 unit code 17 with range -100 to 100.
    // Current and default are passed as NaN, and any other mode sends no parameters.
    if (powerMode == 0)
        emit signalSetSHGPowerParameters(10, 0.0, 10.0, notGiven, notGiven);
    else if (powerMode == 1)
        emit signalSetSHGPowerParameters(17, -100.0, 100.0, notGiven, notGiven);
    // The setpoint is re-read after every mode value, even an unknown one, so the slider receives
    // the register's value again after re-ranging.
    if (m_shgPowerSetpoint && m_shgPowerSetpoint->getRegister())
        m_shgPowerSetpoint->getRegister()->setReadRequest();
}
