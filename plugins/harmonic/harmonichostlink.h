#pragma once

#include <QPointer>

class DHDataItem;
class KVRegister;
class QObject;
class QWidget;

// The link of a harmonic module's extension and view to the operating panel of the laser that
// carries the module. The panel's class decides the wiring: an emission panel (RemoteControl and
// the panels derived from it), the Talvex and Ulvane panels (emission, dynamic wavelength
// switching, laser power; the module's own laser-on and wavelength registers are cut off) and,
// for the SHG-Zephra module, the FS-10 panel (emission and measured laser power). The extension
// has the slots onEmissionChanged(bool), dwlsEnabledChanged(bool),
// setpointDWLSChanged(double,double,double,double), onWavelengthChanged(uchar),
// setMeasuredLaserPower(double,double), setLaserPowerSetpointRange(double,double,int,QString)
// and, with the FS-10 case, slotMeasuredLaserPowerChanged(double,double).
namespace HarmonicHostLink {

// How the module's selector counts the laser's outputs.
enum class Selector {
    // 0 OFF, 1 IR to 4 DUV, the extension shows the laser's report: choice i asks the laser
    // for output i-1, OFF asks nothing.
    OffFirst,
    // As OffFirst, but the view's zero-based request signal asks the laser directly.
    ZeroBasedView,
    // The selector counts as the laser does.
    Unchanged,
};

struct Options
{
    KVRegister* laserOnRegister = nullptr;
    KVRegister* wavelengthRegister = nullptr;
    Selector selector = Selector::OffFirst;
    bool dwlsVisibility = true; // the Talvex and Ulvane cases show the view's DWLS row
    bool fs10 = false;          // the FS-10 panel is linked
};

// Asks the primary extension of the item above for its panel, wires it to ext and view and
// places it in the view. Null (nothing wired, nothing placed) when there is no panel.
QWidget* link(QObject* ext, DHDataItem* item, QObject* view, const Options& options);

// True for the panels that report emission and wavelength themselves (Talvex, Ulvane): link
// cuts the module's laser-on and wavelength registers off from the extension for them.
bool panelOwnsLaserState(const QWidget* panel);

} // namespace HarmonicHostLink
