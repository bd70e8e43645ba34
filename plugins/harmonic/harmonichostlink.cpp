/*
 * Wires a harmonic module's extension and view to the operating panel of the laser above it, using
 * Qt's string-based signals, slots and invocation by name. link fetches the panel, picks one
 * wiring by the panel's class and then places the panel in a MainView view. Each wiring connects a
 * panel signal and at once invokes the same slot with the panel's current value, so the extension
 * and the view start from the laser's present state. Where the view's requests must be translated,
 * a Relay owned by the panel sits in between.
 */
#include "harmonichostlink.h"

#include "harmonicsrelaypanel.h"
#include "hostpanellink.h"
#include "kvregister.h"
#include "mainview.h"
#include "remotecontrol.h"
#include "talvexfs10remotecontrol.h"
#include "talvexremotecontrol.h"
#include "ulvaneremotecontrol.h"

#include <QMetaObject>
#include <QObject>

namespace HarmonicHostLink {

namespace {

// Invokes by name in the calling thread with up to four arguments; unused ones stay empty.
void call(QObject* target, const char* method, QGenericArgument a0 = QGenericArgument(),
          QGenericArgument a1 = QGenericArgument(), QGenericArgument a2 = QGenericArgument(),
          QGenericArgument a3 = QGenericArgument())
{
    QMetaObject::invokeMethod(target, method, Qt::DirectConnection, a0, a1, a2, a3);
}

// Carries the view's requests to the panel where the two count or decide differently; a child
// of the panel, it ends with it.
class Relay : public QObject
{
    Q_OBJECT

public:
    // Parented to the panel, so it is deleted with it; selectorShift is how far a selector index
    // lies above the laser's output number.
    Relay(QWidget* panel, int selectorShift)
        : QObject(panel)
        , m_panel(panel)
        , m_selectorShift(selectorShift)
    {
    }

public slots:
    void emissionRequested(bool on)
    {
        // The laser is asked only for a change from what it reported last.
        if (auto* remote = qobject_cast<RemoteControl*>(m_panel); remote && remote->getEmission() != on)
            remote->setEmissionRC(on);
    }
    void outputChosen(int index)
    {
        // With OFF first, OFF is no output of the laser: nothing is asked for it.
        const int output = index - m_selectorShift;
        // With shift 1, index 0 gives -1 and is dropped, while index 3 asks for output 2; results
        // that do not fit one byte are dropped too.
        if (output < 0 || output > 0xFF)
            return;
        if (auto* relay = qobject_cast<HarmonicsRelayPanel*>(m_panel))
            relay->slotWriteDynamicWavelength(uchar(output));
    }
    void dwlsFeatureChosen(int index)
    {
        // Any nonzero selector index switches the feature on; 0 switches it off.
        if (auto* relay = qobject_cast<HarmonicsRelayPanel*>(m_panel))
            relay->slotWriteDWLSFeature(index != 0);
    }

private:
    QWidget* m_panel;
    int m_selectorShift;
};

void reportEmission(QObject* ext, bool on)
{
    // Tells the extension the emission state through the slot the panel's own reports use.
    call(ext, "onEmissionChanged", Q_ARG(bool, on));
}

void linkRemoteControl(QObject* ext, QObject* view, RemoteControl* panel)
{
    // The shift plays no part here, because only emission requests pass through this relay.
    auto* relay = new Relay(panel, 0);
    QObject::connect(view, SIGNAL(setEmissionState(bool)), relay, SLOT(emissionRequested(bool)));
    QObject::connect(panel, SIGNAL(emissionChangedByLS(bool)), ext, SLOT(onEmissionChanged(bool)));
    reportEmission(ext, panel->getEmission());
}

// The Talvex and Ulvane panels: emission, dynamic wavelength switching and laser power.
template <typename Panel>
void linkRelayPanel(QObject* ext, QObject* view, Panel* panel, const char* emissionRequestSlot,
                    const Options& options)
{
    // Every connection from the module's laser-on register to the extension is cut, so emission
    // reaches the extension only from the panel.
    if (options.laserOnRegister)
        static_cast<QObject*>(options.laserOnRegister)->disconnect(ext);
    // The request slot's name differs by panel class and is passed in by link.
    QObject::connect(view, SIGNAL(setEmissionState(bool)), panel, emissionRequestSlot);
    QObject::connect(panel, SIGNAL(sigEmissionStateChanged(bool)), ext, SLOT(onEmissionChanged(bool)));
    reportEmission(ext, panel->getEmission());

    QObject::connect(panel, SIGNAL(sigDWLSFeatureChanged(bool)), ext, SLOT(dwlsEnabledChanged(bool)));
    call(ext, "dwlsEnabledChanged", Q_ARG(bool, panel->getDWLSFeature()));
    QObject::connect(panel, SIGNAL(sigDWLSSetpointsChanged(double,double,double,double)), ext,
                     SLOT(setpointDWLSChanged(double,double,double,double)));
    call(ext, "setpointDWLSChanged", Q_ARG(double, panel->getSetpointDWLS_IR()),
         Q_ARG(double, panel->getSetpointDWLS_SHG()), Q_ARG(double, panel->getSetpointDWLS_THG()),
         Q_ARG(double, panel->getSetpointDWLS_FHG()));

    // The laser's output reaches the view through the extension in every case: the extension
    // shows its power monitor under the output the laser reports.
    if (options.wavelengthRegister)
        static_cast<QObject*>(options.wavelengthRegister)->disconnect(ext);
    QObject::connect(panel, SIGNAL(sigDynamicWavelengthChanged(uchar)), ext, SLOT(onWavelengthChanged(uchar)));
    // Seeds the extension with the laser's current output; onWavelengthChanged moves it past the
    // OFF entry.
    call(ext, "onWavelengthChanged", Q_ARG(uchar, panel->getDynamicWavelength()));

    // The same power signal feeds the extension, which keeps only the maximum, and the view, which
    // gets both values.
    QObject::connect(panel, SIGNAL(sigMeasuredLaserPowerChanged(double,double)), ext,
                     SLOT(setMeasuredLaserPower(double,double)));
    call(ext, "setMeasuredLaserPower", Q_ARG(double, panel->getMeasuredLaserPower()),
         Q_ARG(double, panel->getMeasuredLaserPowerMaximum()));
    QObject::connect(panel, SIGNAL(sigMeasuredLaserPowerChanged(double,double)), view,
                     SLOT(setMeasuredLaserPower(double,double)));
    call(view, "setMeasuredLaserPower", Q_ARG(double, panel->getMeasuredLaserPower()),
         Q_ARG(double, panel->getMeasuredLaserPowerMaximum()));

    // Both targets receive the setpoint range; the extension uses it to recompute its watt figures
    // from the stored DWLS percentages.
    for (QObject* target : {ext, view}) {
        QObject::connect(panel, SIGNAL(sigSetpointLaserPowerRangeChanged(double,double,int,QString)), target,
                         SLOT(setLaserPowerSetpointRange(double,double,int,QString)));
        call(target, "setLaserPowerSetpointRange", Q_ARG(double, panel->getSetpointLaserPowerMin()),
             Q_ARG(double, panel->getSetpointLaserPowerMax()), Q_ARG(int, panel->getSetpointLaserPowerDec()),
             Q_ARG(QString, panel->getSetpointLaserPowerUnit()));
    }
    // The setpoint runs both ways: the panel's value goes to the view, and the view's slider goes
    // back to the panel.
    QObject::connect(panel, SIGNAL(sigSetpointLaserPowerChanged(double)), view, SLOT(setLaserPowerSetpoint(double)));
    call(view, "setLaserPowerSetpoint", Q_ARG(double, panel->getSetpointLaserPower()));
    QObject::connect(view, SIGNAL(laserPowerSliderChanged(double)), panel, SLOT(slotWriteLaserPowerSetpoint(double)));

    // Only OffFirst shifts by one; ZeroBasedView and Unchanged pass indexes through as they are,
    // ZeroBasedView taking them from the view's zero-based signal.
    auto* relay = new Relay(panel, options.selector == Selector::OffFirst ? 1 : 0);
    if (options.selector == Selector::ZeroBasedView)
        QObject::connect(view, SIGNAL(wavelengthSelectorComboChangedZeroBased(int)), relay, SLOT(outputChosen(int)));
    else
        QObject::connect(view, SIGNAL(wavelengthSelectorComboChanged(int)), relay, SLOT(outputChosen(int)));
    // Saving the DWLS setpoints goes straight to the panel; only the on/off choice needs the
    // relay.
    QObject::connect(view, SIGNAL(dynamicWLS_SaveSetpoint()), panel, SLOT(slotWriteDWLSSetpoints()));
    QObject::connect(view, SIGNAL(dynamicWavelengthFeature(int)), relay, SLOT(dwlsFeatureChosen(int)));
    // The laser power row is always shown, the DWLS row only when the options ask for it.
    if (options.dwlsVisibility)
        call(view, "setDynamicWavelengthFeatureVisibility", Q_ARG(bool, true));
    call(view, "setLaserPowerVisibility", Q_ARG(bool, true));
}

// Emission runs both ways and measured power goes to the extension only; there are no setpoints,
// wavelength or relay in this case.
void linkFS10(QObject* ext, QObject* view, TalvexFS10RemoteControl* panel)
{
    QObject::connect(panel, SIGNAL(sigEmissionStateChanged(bool)), ext, SLOT(onEmissionChanged(bool)));
    QObject::connect(view, SIGNAL(setEmissionState(bool)), panel, SLOT(laserOnClicked(bool)));
    // Seeds the view directly rather than through the extension.
    call(view, "setEmission", Q_ARG(bool, panel->getEmission()));
    QObject::connect(panel, SIGNAL(sigMeasuredLaserPowerChanged(double,double)), ext,
                     SLOT(slotMeasuredLaserPowerChanged(double,double)));
}

} // namespace

bool panelOwnsLaserState(const QWidget* panel)
{
    return qobject_cast<const TalvexRemoteControl*>(panel) || qobject_cast<const UlvaneRemoteControl*>(panel);
}

QWidget* link(QObject* ext, DHDataItem* item, QObject* view, const Options& options)
{
    // Without a panel, nothing is wired or placed.
    QWidget* panel = HostPanelLink::parentPanel(item);
    if (!panel)
        return nullptr;
    // The classes are tried in this order and the first match wins. A panel matching none of them,
    // or an FS-10 panel without options.fs10, is still placed and returned but left unwired.
    if (auto* remote = qobject_cast<RemoteControl*>(panel))
        linkRemoteControl(ext, view, remote);
    else if (auto* talvex = qobject_cast<TalvexRemoteControl*>(panel))
        linkRelayPanel(ext, view, talvex, SLOT(slotWriteEmissionState(bool)), options);
    else if (auto* ulvane = qobject_cast<UlvaneRemoteControl*>(panel))
        linkRelayPanel(ext, view, ulvane, SLOT(laserOnClicked(bool)), options);
    else if (auto* fs10 = qobject_cast<TalvexFS10RemoteControl*>(panel); fs10 && options.fs10)
        linkFS10(ext, view, fs10);
    // The panel is placed only when the view is a MainView; the return value does not depend on
    // this.
    if (auto* mainView = qobject_cast<MainView*>(view))
        mainView->setRemoteControlWidget(panel);
    return panel;
}

} // namespace HarmonicHostLink

#include "harmonichostlink.moc"
