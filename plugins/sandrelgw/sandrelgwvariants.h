/*
 * Declares the five gateway variants over SandrelGWExt. Two intermediate classes group them: the
 * SHG pair keeps one input-power source, and the DFG/SFG pair reports two. Each leaf class gives
 * its module-type text, which userAreaText prefixes, and creates its own view type. Only the H31
 * adds registers and view wiring.
 */
#pragma once

#include "sandrelgwext.h"

class KVFloatRegisterHelper;
class KVUInt8RegisterHelper;

// The second-harmonic gateways (H7X, H5X).
class SandrelGWSHGExt : public SandrelGWExt
{
    Q_OBJECT

public:
    using SandrelGWExt::SandrelGWExt;
};

// The difference- and sum-frequency gateways (H81, Hxx): two input-power sources.
class SandrelGWDFGSFGExt : public SandrelGWExt
{
    Q_OBJECT

public:
    using SandrelGWExt::SandrelGWExt;
    // Two input-power proxies are reported every turn instead of the base class's one.
    int inputPowerSourceCount() const override { return 2; }
};

class SandrelGWH7XExt : public SandrelGWSHGExt
{
    Q_OBJECT

public:
    using SandrelGWSHGExt::SandrelGWSHGExt;
    // userAreaText then reads "SANDREL-GW - Red SHG".
    QString moduleTypeText() const override { return QStringLiteral("Red SHG"); }

protected:
    SandrelGWView* newView(QWidget* parent) const override;
};

class SandrelGWH5XExt : public SandrelGWSHGExt
{
    Q_OBJECT

public:
    using SandrelGWSHGExt::SandrelGWSHGExt;
    QString moduleTypeText() const override { return QStringLiteral("Green SHG"); }

protected:
    SandrelGWView* newView(QWidget* parent) const override;
};

class SandrelGWH81Ext : public SandrelGWDFGSFGExt
{
    Q_OBJECT

public:
    using SandrelGWDFGSFGExt::SandrelGWDFGSFGExt;
    QString moduleTypeText() const override { return QStringLiteral("DFG"); }

protected:
    SandrelGWView* newView(QWidget* parent) const override;
};

class SandrelGWHxxExt : public SandrelGWDFGSFGExt
{
    Q_OBJECT

public:
    using SandrelGWDFGSFGExt::SandrelGWDFGSFGExt;
    QString moduleTypeText() const override { return QStringLiteral("SHG"); }

protected:
    SandrelGWView* newView(QWidget* parent) const override;
};

// The UV resonant SHG gateway: PID mode (0xA0), power mode (0xA8), SHG power setpoint (0xAA)
// and monitor selection (0xD4); the setpoint's unit and range follow the power mode.
class SandrelGWH31Ext : public SandrelGWExt
{
    Q_OBJECT

public:
    // Creates the four extra register helpers after the base constructor has run.
    SandrelGWH31Ext(MarvoMainWindow* mainWindow, MainControlPanel* controlPanel, KVHandler* handler,
                    KVController* controller, DeviceHandler* deviceHandler, DHDataItem* item, QObject* parent);
    QString moduleTypeText() const override { return QStringLiteral("UV resonant SHG"); }

signals:
    // Same argument shape as the view's SHG setpoint parameter-set signal it is connected to.
    void signalSetSHGPowerParameters(int unit, double min, double max, double current, double factoryDefault);

public slots:
    void slotPowerModeChanged(int powerMode);

protected:
    SandrelGWView* newView(QWidget* parent) const override;
    void connectView(SandrelGWView* view) override;

private:
    // Guarded pointers: a deleted helper reads as null, and connectView skips null helpers.
    QPointer<KVUInt8RegisterHelper> m_pidMode;
    QPointer<KVUInt8RegisterHelper> m_powerMode;
    QPointer<KVFloatRegisterHelper> m_shgPowerSetpoint;
    QPointer<KVUInt8RegisterHelper> m_monitor;
};
