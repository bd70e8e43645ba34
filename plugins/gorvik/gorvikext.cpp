/*
 * Gives the Gorvik laser its extension by handing the shared Gorvik base a product record built
 * here. It also adds a remote-control panel that mirrors emission and power in both directions.
 * Requests from the panel go through the base's emissionChanged and powerChanged. The base's
 * reports come back through emissionReported and powerLevelReported, which re-emit them as the
 * signals the panel is connected to. The last reported power level is kept so that a panel created
 * later starts with it.
 */
#include "gorvikext.h"

#include "gorvikview.h"
#include "pluginoffers.h"
#include "remotecontrol.h"

namespace {

// Built fresh for each extension; the descriptor points at buildExtensionId, so the plug-in's
// offer list and the extension name the same device.
GorvikExtBase::Product gorvikProduct()
{
    GorvikExtBase::Product product;
    product.descriptor = &GorvikExt::buildExtensionId;
    product.translationContext = "GorvikExt";
    product.icon16 = QStringLiteral(":/GORVIK/images/Vantor_GORVIK_16.png");
    product.icon32 = QStringLiteral(":/GORVIK/images/Vantor_GORVIK_32.png");
    product.emissionOn = 3;
    product.resetClearsErrorCode = true;
    product.defaultUserText = QStringLiteral("VN GORVIK");
    product.viewOptionKeys = QStringList{QStringLiteral("viewPowerlock"), QStringLiteral("viewSystemInfo")};
    return product;
}

} // namespace

GorvikExt::GorvikExt(MarvoMainWindow* mainWindow, MainControlPanel* controlPanel, KVHandler* handler,
                     KVController* controller, DeviceHandler* deviceHandler, DHDataItem* item, QObject* parent)
    : GorvikExtBase(mainWindow, controlPanel, handler, controller, deviceHandler, item, parent, gorvikProduct())
{
}

GorvikExt::~GorvikExt() = default;

// A single device-type entry: module type 0x0088 with system type 0.
DHExtensionId GorvikExt::buildExtensionId()
{
    DHExtensionId id;
    id.type = MainboardDevice1Primary;
    id.name = QStringLiteral("Vantor GORVIK Extension");
    id.title = id.name;
    id.deviceTypes.append(PluginOffers::anyDeviceEntry(0x0088, 0));
    id.libraryFile = QStringLiteral("GorvikPlugin.dll");
    id.version = QStringLiteral("1.3.14.1700");
    return id;
}

QWidget* GorvikExt::extRemoteControl()
{
    // Created without a parent; the caller that asked for the panel places it.
    auto* panel = new RemoteControl(nullptr);
    connect(panel, &RemoteControl::emissionChangedByRC, this, &GorvikExt::emissionChangedByRC);
    connect(this, &GorvikExt::setEmissionLS, panel, &RemoteControl::setEmissionLS);
    // The panel is connected first and then seeded with the current state, so it starts in line
    // with the laser instead of waiting for the next report.
    panel->setEmissionLS(emissionState() != 0);
    connect(panel, &RemoteControl::powerChangedByRC, this, &GorvikExt::powerChangedByRC);
    connect(this, &GorvikExt::setPowerLevelLS, panel, &RemoteControl::setPowerLevelLS);
    panel->setPowerLevelLS(m_powerLevel);
    return panel;
}

void GorvikExt::emissionChangedByRC(bool on)
{
    emissionChanged(on);
}

void GorvikExt::powerChangedByRC(ushort power)
{
    // The panel counts in tenths, the base in whole units: 125 becomes 12.5.
    powerChanged(power / 10.0);
}

void GorvikExt::emissionReported(bool on)
{
    emit setEmissionLS(on);
}

void GorvikExt::powerLevelReported(quint16 tenths)
{
    // Cached for panels created after this report.
    m_powerLevel = tenths;
    emit setPowerLevelLS(tenths);
}

GorvikViewBase* GorvikExt::newView(QWidget* parent)
{
    return new GorvikView(0, parent);
}
