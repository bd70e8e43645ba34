#pragma once

#include <QObject>
#include <QPointer>

class KVRegister;

// The four set points of a pulse stretcher (dispersion D2, D3, D4 and wavelength offset WL) as
// the extensions of the stretcher's carriers drive them, each product on its own registers: a
// set value is held and written; a step moves the held value by its step size within +-100
// and is applied with the apply register (at once or a little later); profile recalls and
// resets write a command and read the set points back a while later, so that the view shows
// what the stretcher took.
class StretcherSetPoints : public QObject
{
    Q_OBJECT

public:
    enum Axis { D2, D3, D4, WL, AxisCount };

    static constexpr double Limit = 100.0;

    struct Registers
    {
        KVRegister* write[AxisCount] = {};
        // Read back on request after a recall or reset (the same as write where the stretcher
        // reads and writes its set points on one register).
        KVRegister* readBack[AxisCount] = {};
        KVRegister* apply = nullptr;
    };

    struct Rules
    {
        // A step up limits only the upper end and a step down only the lower one, so that a
        // value outside the range moves toward it by one step; otherwise both ends limit.
        bool boundOnlyInStepDirection = false;
        // The apply command after a step: at once (0) or that many ms later.
        int applyDelayMs = 0;
    };

    explicit StretcherSetPoints(const Rules& rules, QObject* parent = nullptr);

    void setRegisters(const Registers& registers);

    float setPoint(Axis axis) const { return m_setPoint[axis]; }
    float step(Axis axis) const { return m_step[axis]; }
    void setStep(Axis axis, double step) { m_step[axis] = float(step); }
    // A set point read from the stretcher: held, nothing written.
    void hold(Axis axis, double value) { m_setPoint[axis] = float(value); }

    // A set value from the view: held and written.
    void setValue(Axis axis, double value);
    // One step up (direction 1) or down (-1): held, written, announced, then applied.
    void stepBy(Axis axis, int direction);
    // Writes 1 to the apply register.
    void apply();
    // Writes value to a command register and, with a delay of 0 or more, reads the set points
    // back that many ms later (each command its own timer).
    void command(KVRegister* reg, quint8 value, int readBackDelayMs = -1);

public slots:
    // Asks for one read of each read-back register, D2 to WL.
    void readBack();

signals:
    // A step moved the held set point.
    void stepped(int axis, double value);

private:
    Rules m_rules;
    QPointer<KVRegister> m_write[AxisCount];
    QPointer<KVRegister> m_readBack[AxisCount];
    QPointer<KVRegister> m_apply;
    float m_setPoint[AxisCount] = {0, 0, 0, 0};
    float m_step[AxisCount] = {0.1f, 0.1f, 0.1f, 0.1f};
};
