/*
 * Adapts a G3 laser to the shared Gorvik extension base: g3Product hands the base its product
 * description, and the constructor, createProductBoosterRegisters and attachHarmonicModule set up
 * polled registers on the main board, the booster and the first harmonic module found. Each read
 * slot decodes its register bytes, caches what later calculations need and emits signals that
 * reach the view through the same-named string connections and the remote panel through typed
 * connections. The estimated power depends on the set point, the booster maximum and both
 * repetition rates, so it is recomputed whenever any of them is read. Panel edits travel back as
 * register writes.
 */
#include "talvexg3ext.h"

#include "kvhandler.h"
#include "pluginoffers.h"
#include "talvexextkit.h"
#include "talvexg3view.h"
#include "talvexregistercodec.h"
#include "talvexremotecontrol.h"

#include <QDebug>

#include <cmath>

using namespace TalvexExtKit;

namespace {

// The index order is relied on: entries 0 to 5 are addressed by number in the six view-changed
// slots and in pushViewOptions, so reordering or inserting here would swap view options. g3Product
// appends them after the two fixed keys.
const char* const kMeasurementKeys[] = {"viewMeasuredPowerInfo", "viewPumpCurrentInfo", "viewPumpTempInfo",
                                        "viewReflectionInfo", "viewInputMonitorInfo", "viewRuntimeInfo"};

// Built for each constructor call and handed to the base in the initialiser list; the view option
// keys are the two fixed ones followed by the six measurement keys, in that order.
GorvikExtBase::Product g3Product()
{
    GorvikExtBase::Product product;
    // The base gets the static builder itself, not its result, so it can build the extension id
    // whenever it needs it.
    product.descriptor = &TalvexG3Ext::buildExtensionId;
    product.translationContext = "TalvexG3Ext";
    product.icon16 = QStringLiteral(":/TalvexG3/images/TalvexG3_16.png");
    product.icon32 = QStringLiteral(":/TalvexG3/images/TalvexG3_32.png");
    product.emissionOn = 4;
    product.resetClearsErrorCode = false;
    product.defaultUserText = QStringLiteral("Talvex G3");
    product.viewOptionKeys = QStringList{QStringLiteral("viewPowerlock"), QStringLiteral("viewSystemInfo")};
    for (const char* key : kMeasurementKeys)
        product.viewOptionKeys.append(QLatin1String(key));
    return product;
}

// Extension signals wired to the G3 view's slots of the same names.
const char* const kG3ViewSignals[] = {
    "setMeasuredPowerInfoValue(QString)", "setPumpCurrentInfoValue(QString)", "setPumpTempInfoValue(QString)",
    "setReflectionInfoValue(QString)",    "setInputMonitorInfoValue(QString)", "setRuntimeInfoValue(QString)",
    "setPowerMeasured(double)",           "setPowerEstimated(double)",        "setHarmonicWavelength(QString)",
};
// G3 view signals wired to the extension's slots of the same names.
const char* const kG3ViewActions[] = {
    "measuredPowerInfoViewChanged(bool)", "pumpCurrentInfoViewChanged(bool)", "pumpTempInfoViewChanged(bool)",
    "reflectionInfoViewChanged(bool)",    "inputMonitorInfoViewChanged(bool)", "runtimeInfoViewChanged(bool)",
};

// Harmonic modules in search order: module type, wavelength register, read slot.
struct HarmonicModule
{
    // Checked twice in attachHarmonicModule: once through moduleAddress while searching and again
    // against the device's own reported type before any register is polled.
    quint16 type;
    quint8 wavelengthRegister;
    // Name of the read slot handed to pollRegister, so it has to match one of the
    // on...WavelengthRead slots below exactly.
    const char* slot;
};
// The order is the search order: the first entry whose type yields a non-zero address is used, so
// when several modules are present only the earliest one listed here is shown.
const HarmonicModule kHarmonicModules[] = {
    {0x93, 0x32, "onTHGiWavelengthRead"},
    {0x8D, 0x30, "onTHGWavelengthRead"},
    {0x86, 0x19, "onSHGWavelengthRead"},
    {0x90, 0x32, "onSHGzWavelengthRead"},
};

// Wavelength texts by the byte read, for bytes 0 to 4; any other byte gives an empty text.
const char* const kThgiTexts[5] = {"None", "IR", "Green", "UV", "DUV"};
// The byte 4 entry is empty, so it shows the same as any byte above 4; for example a byte of 1
// from this module shows "Green".
const char* const kThgTexts[5] = {"IR", "Green", "UV", "DUV", ""};
// Only bytes 0 and 1 give a text here; 2 to 4 give an empty one.
const char* const kShgTexts[5] = {"IR", "Green", "", "", ""};

// Fixed-point format with the given number of decimals, then the unit appended as is:
// numberWithUnit(3.14159, 2, " W") gives "3.14 W".
QString numberWithUnit(double value, int decimals, const QString& unit)
{
    return QString::number(value, 'f', decimals) + unit;
}

} // namespace

// When the base ends up with no device the four main-board registers are never polled and stay
// null; requestProductReads checks each of them for null before asking for a read.
TalvexG3Ext::TalvexG3Ext(MarvoMainWindow* mainWindow, MainControlPanel* controlPanel, KVHandler* handler,
                         KVController* controller, DeviceHandler* deviceHandler, DHDataItem* item, QObject* parent)
    : GorvikExtBase(mainWindow, controlPanel, handler, controller, deviceHandler, item, parent, g3Product())
{
    if (!m_device)
        return;
    // The three dynamic-wavelength registers are polled at low priority and the run time at high
    // priority; each read is delivered to the slot named in the call.
    m_regDwlsFeature = pollRegister(m_device, 0xB1, PriorityLow, "onRegDynamicWLFeatureRead");
    m_regDynamicWavelength = pollRegister(m_device, 0xB2, PriorityLow, "onRegDynamicWavelengthRead");
    m_regDwlsSetpoints = pollRegister(m_device, 0xB3, PriorityLow, "onRegDynamicWLSetpointsRead");
    m_regRunTime = pollRegister(m_device, 0x80, PriorityHigh, "onRegMainboardRunTimeRead");
}

TalvexG3Ext::~TalvexG3Ext() = default;

DHExtensionId TalvexG3Ext::buildExtensionId()
{
    DHExtensionId id;
    id.type = MainboardDevice1Primary;
    id.name = QStringLiteral("Talvex G3 Extension");
    id.title = id.name;
    // The extension is offered for the single device entry built here.
    id.deviceTypes.append(PluginOffers::anyDeviceEntry(0x009D, 0));
    id.libraryFile = QStringLiteral("TalvexG3Plugin.dll");
    id.version = QStringLiteral("1.0.8.1700");
    return id;
}

// ---- View options -----------------------------------------------------------------------------

void TalvexG3Ext::measuredPowerInfoViewChanged(bool view)
{
    // Each of these six slots stores its option under the key with the same index in
    // kMeasurementKeys.
    setViewOption(QLatin1String(kMeasurementKeys[0]), view);
}

void TalvexG3Ext::pumpCurrentInfoViewChanged(bool view)
{
    setViewOption(QLatin1String(kMeasurementKeys[1]), view);
}

void TalvexG3Ext::pumpTempInfoViewChanged(bool view)
{
    setViewOption(QLatin1String(kMeasurementKeys[2]), view);
}

void TalvexG3Ext::reflectionInfoViewChanged(bool view)
{
    setViewOption(QLatin1String(kMeasurementKeys[3]), view);
}

void TalvexG3Ext::inputMonitorInfoViewChanged(bool view)
{
    setViewOption(QLatin1String(kMeasurementKeys[4]), view);
}

void TalvexG3Ext::runtimeInfoViewChanged(bool view)
{
    setViewOption(QLatin1String(kMeasurementKeys[5]), view);
}

// ---- View and panel ---------------------------------------------------------------------------

GorvikViewBase* TalvexG3Ext::newView(QWidget* parent)
{
    return new TalvexG3View(0, parent);
}

void TalvexG3Ext::pushViewOptions(GorvikViewBase* view)
{
    // The base options go out first, then the six G3 extras. The static_cast assumes the view was
    // made by newView; any other view type would be undefined behaviour here.
    GorvikExtBase::pushViewOptions(view);
    auto* g3 = static_cast<TalvexG3View*>(view);
    g3->setMeasuredPowerInfoView(viewOption(QLatin1String(kMeasurementKeys[0])));
    g3->setPumpCurrentInfoView(viewOption(QLatin1String(kMeasurementKeys[1])));
    g3->setPumpTempInfoView(viewOption(QLatin1String(kMeasurementKeys[2])));
    g3->setReflectionInfoView(viewOption(QLatin1String(kMeasurementKeys[3])));
    g3->setInputMonitorInfoView(viewOption(QLatin1String(kMeasurementKeys[4])));
    g3->setRuntimeInfoView(viewOption(QLatin1String(kMeasurementKeys[5])));
}

// Each signature names both ends, so the extension signal and the view slot must keep identical
// names and parameter lists; with string-based connections a mismatch only shows up when connect
// fails at run time.
void TalvexG3Ext::connectProductView(GorvikViewBase* view)
{
    for (const char* signature : kG3ViewSignals)
        connect(this, signalText(signature).constData(), view, slotText(signature).constData());
    for (const char* signature : kG3ViewActions)
        connect(view, signalText(signature).constData(), this, slotText(signature).constData());
}

QWidget* TalvexG3Ext::extRemoteControl()
{
    // Created without a parent, so the widget's lifetime lies with whoever takes the returned
    // pointer.
    auto* panel = new TalvexRemoteControl(nullptr);
    connect(panel, &TalvexRemoteControl::sigWriteEmissionState, this, &TalvexG3Ext::emissionChanged);
    connect(this, &TalvexG3Ext::setEmissionState, panel, &TalvexRemoteControl::slotEmissionChanged);
    // The connections only carry later changes, so the panel is seeded here with the current
    // emission state, converted to a bool by comparing with zero.
    panel->slotEmissionChanged(emissionState() != 0);
    connect(panel, &TalvexRemoteControl::sigWriteDWLSFeature, this, &TalvexG3Ext::dynamicWavelengthFeatureChanged);
    connect(panel, &TalvexRemoteControl::sigWriteDWLSSetpoints, this, &TalvexG3Ext::dynamicWavelengthStoreSetpoints);
    connect(panel, &TalvexRemoteControl::sigWriteDynamicWavelength, this, &TalvexG3Ext::dynamicWavelengthChanged);
    connect(panel, &TalvexRemoteControl::sigWriteLaserPowerSetpoint, this, &TalvexG3Ext::laserPowerSetpointChanged);
    connect(this, &TalvexG3Ext::setDWLSEnabled, panel, &TalvexRemoteControl::slotDWLSFeatureChanged);
    connect(this, &TalvexG3Ext::setDWLSetpoints, panel, &TalvexRemoteControl::slotDWLSSetpointsChanged);
    connect(this, &TalvexG3Ext::setDynamicWavelength, panel, &TalvexRemoteControl::slotDynamicWavelengthChanged);
    connect(this, &TalvexG3Ext::setMeasuredLaserPower, panel, &TalvexRemoteControl::slotMeasuredPowerChanged);
    connect(this, &TalvexG3Ext::setSetpointLaserPowerRead, panel,
            &TalvexRemoteControl::slotSetpointLaserPowerChanged);
    connect(this, &TalvexG3Ext::setNoHarmonicWavelengthWarning, panel,
            &TalvexRemoteControl::slotSetNoHarmonicWavelengthWarning);
    // As with emission, the cached dynamic-wavelength and power values are pushed once now so a
    // panel opened after the reads still shows them.
    panel->slotDWLSFeatureChanged(m_dwlsEnabled);
    panel->slotDWLSSetpointsChanged(m_dwlsSetpoints[0], m_dwlsSetpoints[1], m_dwlsSetpoints[2], m_dwlsSetpoints[3]);
    panel->slotDynamicWavelengthChanged(m_dynamicWavelength);
    panel->slotMeasuredPowerChanged(m_measuredPower, m_maxPower);
    panel->slotSetpointLaserPowerRangeChanged(m_powerSetpointMin, m_powerSetpointMax, 1, QStringLiteral("%"));
    panel->slotSetpointLaserPowerChanged(m_powerSetpoint);
    return panel;
}

// ---- Start-up ---------------------------------------------------------------------------------

void TalvexG3Ext::createProductBoosterRegisters(KVDevice* booster)
{
    // Polls one booster register, registers it with the base as a booster register and, when
    // polling returned a register, asks for an immediate read.
    const auto boosterRegister = [this, booster](quint8 id, PriorityTypes priority, const char* slot) {
        KVRegister* reg = pollRegister(booster, id, priority, slot);
        registerBoosterRegister(reg);
        if (reg)
            reg->setReadRequest();
    };
    boosterRegister(0xB1, PriorityLow, "onRegBoosterMaximumPowerLevelRead");
    boosterRegister(0x10, PriorityHigh, "onBoosterMeasuredPowerRead");
    boosterRegister(0x11, PriorityHigh, "onBoosterReflectionPowerRead");
    boosterRegister(0x12, PriorityHigh, "onBoosterInputPowerRead");
    boosterRegister(0x1A, PriorityHigh, "onBoosterPumpCurrentRead");
    boosterRegister(0x97, PriorityHigh, "onBoosterPumpTemperatureRead");
    // Both rates are reset before their registers are polled. While the standard rate is still 0
    // the estimate uses a ratio of 1; if the standard rate arrives before the actual one, the
    // ratio is 0 and the estimate drops to 0 until the actual rate is read.
    m_actRepRate = 0;
    boosterRegister(0x33, PriorityHigh, "onBoosterRegActRepRateRead");
    m_stdRepRate = 0;
    boosterRegister(0x34, PriorityHigh, "onBoosterRegStdRepRateRead");
}

bool TalvexG3Ext::productStartupSteps()
{
    // attachHarmonicModule returns true on every path, so start-up never fails here.
    return attachHarmonicModule();
}

void TalvexG3Ext::requestProductReads()
{
    // The run time too: a laser that does not emit keeps it, and the view is built after its first
    // read.
    for (KVRegister* reg : {m_regDwlsFeature.data(), m_regDynamicWavelength.data(), m_regDwlsSetpoints.data(),
                            m_regRunTime.data()}) {
        // Registers left null by a missing device are skipped.
        if (reg)
            reg->setReadRequest();
    }
}

bool TalvexG3Ext::attachHarmonicModule()
{
    // Stays null when no listed module has a non-zero address; address then holds the last lookup
    // result, which is not used.
    const HarmonicModule* found = nullptr;
    quint8 address = 0;
    for (const HarmonicModule& module : kHarmonicModules) {
        address = moduleAddress(module.type);
        if (address != 0) {
            found = &module;
            break;
        }
    }
    // Any earlier module is dropped first, so repeated start-ups do not pile up connections;
    // disconnect with null signal and slot removes every connection from that sender to this
    // object.
    if (m_harmonicDevice)
        disconnect(m_harmonicDevice, nullptr, this, nullptr);
    m_harmonicDevice.clear();
    if (m_harmonicWavelengthRegister)
        disconnect(m_harmonicWavelengthRegister, nullptr, this, nullptr);
    m_harmonicWavelengthRegister.clear();
    // No harmonic module is not a failure: the extension carries on without a wavelength register.
    if (!found)
        return true;
    KVDevice* device = extKVHandler->deviceGet(extKVController, address);
    // A missing device, or one whose type differs from the module found, also leaves no harmonic
    // register.
    if (!device || device->deviceType() != found->type)
        return true;
    m_harmonicDevice = device;
    m_harmonicWavelengthRegister = pollRegister(device, found->wavelengthRegister, PriorityLow, found->slot);
    return true;
}

// ---- Main-board reads -------------------------------------------------------------------------

void TalvexG3Ext::emissionReported(bool on)
{
    // Relays the base's emission report to the remote panel connected in extRemoteControl.
    emit setEmissionState(on);
}

void TalvexG3Ext::powerLevelReported(quint16 tenths)
{
    // The report is in tenths, e.g. 456 becomes 45.6; it is cached for the estimate and for
    // storing dynamic-wavelength set points.
    m_powerSetpoint = tenths / 10.0;
    emit setSetpointLaserPowerRead(m_powerSetpoint);
    updateEstimatedPower(m_powerSetpoint);
}

void TalvexG3Ext::onRegMainboardRunTimeRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                            quint32, bool)
{
    // Nothing is emitted when usable returns false; the view keeps its previous run time.
    if (!usable(status, readData))
        return;
    // The signed 32-bit value is divided by 3600 and shown with two decimals as hours: 5400 gives
    // "1.50 hours".
    emit setRuntimeInfoValue(numberWithUnit(KVHandler::GetInt32(readData, 0) / 3600.0, 2, QStringLiteral(" hours")));
}

// ---- Booster measurements ---------------------------------------------------------------------

double TalvexG3Ext::estimatedPower(double setpoint, double maxPower, quint32 actRepRate, quint32 stdRepRate)
{
    // Example: set point 50 and maximum 20 give 10; an actual rate of 500 against a standard 1000
    // gives ratio 0.5 and so 5. Ratios of 1 or more leave the full power, and a standard rate of 0
    // counts as ratio 1.
    const double power = setpoint * maxPower / 100.0;
    const double ratio = stdRepRate != 0 ? double(actRepRate) / double(stdRepRate) : 1.0;
    return ratio > 1.0 ? power : power * ratio;
}

void TalvexG3Ext::updateEstimatedPower(double setpoint)
{
    emit setPowerEstimated(estimatedPower(setpoint, m_maxPower, m_actRepRate, m_stdRepRate));
}

void TalvexG3Ext::emitSetpoints()
{
    // Always sends all four cached set points together, in index order.
    emit setDWLSetpoints(m_dwlsSetpoints[0], m_dwlsSetpoints[1], m_dwlsSetpoints[2], m_dwlsSetpoints[3]);
}

void TalvexG3Ext::onRegBoosterMaximumPowerLevelRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                                    QByteArray readData, quint32, bool)
{
    if (!usable(status, readData))
        return;
    // Read as unsigned 16-bit hundredths: 2000 gives a maximum of 20.0. The measured power is
    // re-sent with it so the panel pairs the new maximum with the last measurement.
    m_maxPower = quint16(KVHandler::GetInt16(readData, 0)) / 100.0;
    emit setMeasuredLaserPower(m_measuredPower, m_maxPower);
    emitSetpoints();
    // Reads of an unchanged set point are not reported again, so the estimate follows the
    // maximum here as well (it would otherwise keep the value computed with no maximum).
    updateEstimatedPower(m_powerSetpoint);
}

void TalvexG3Ext::onBoosterMeasuredPowerRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                             QByteArray readData, quint32, bool)
{
    if (!usable(status, readData))
        return;
    // Signed 32-bit millionths: 12500000 gives 12.5. The value goes to the view as a number, to
    // the info row with one decimal in watts, and to the panel together with the cached maximum.
    m_measuredPower = KVHandler::GetInt32(readData, 0) * 0.000001;
    emit setPowerMeasured(m_measuredPower);
    emit setMeasuredPowerInfoValue(numberWithUnit(m_measuredPower, 1, QStringLiteral(" W")));
    emit setMeasuredLaserPower(m_measuredPower, m_maxPower);
}

void TalvexG3Ext::onBoosterReflectionPowerRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                               QByteArray readData, quint32, bool)
{
    if (!usable(status, readData))
        return;
    // Unsigned 16-bit shown unscaled in mW with no decimals; the input monitor below is decoded
    // the same way.
    emit setReflectionInfoValue(numberWithUnit(quint16(KVHandler::GetInt16(readData, 0)), 0, QStringLiteral(" mW")));
}

void TalvexG3Ext::onBoosterInputPowerRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                          quint32, bool)
{
    if (!usable(status, readData))
        return;
    emit setInputMonitorInfoValue(
        numberWithUnit(quint16(KVHandler::GetInt16(readData, 0)), 0, QStringLiteral(" mW")));
}

void TalvexG3Ext::onBoosterPumpCurrentRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                           quint32, bool)
{
    if (!usable(status, readData))
        return;
    // Unsigned 16-bit thousandths shown with one decimal in amperes: 2340 gives "2.3 A".
    emit setPumpCurrentInfoValue(
        numberWithUnit(quint16(KVHandler::GetInt16(readData, 0)) * 0.001, 1, QStringLiteral(" A")));
}

void TalvexG3Ext::onBoosterPumpTemperatureRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                               QByteArray readData, quint32, bool)
{
    if (!usable(status, readData))
        return;
    // Unsigned 16-bit tenths with one decimal and a degree sign: 253 gives "25.3 °C".
    emit setPumpTempInfoValue(numberWithUnit(quint16(KVHandler::GetInt16(readData, 0)) * 0.1, 1,
                                             QStringLiteral(" ") + QChar(0x00B0) + QStringLiteral("C")));
}

void TalvexG3Ext::onBoosterRegActRepRateRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                             QByteArray readData, quint32, bool)
{
    if (!usable(status, readData))
        return;
    // Either rate read refreshes the estimate using the last cached set point.
    m_actRepRate = KVHandler::GetInt32(readData, 0);
    updateEstimatedPower(m_powerSetpoint);
}

void TalvexG3Ext::onBoosterRegStdRepRateRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                             QByteArray readData, quint32, bool)
{
    if (!usable(status, readData))
        return;
    m_stdRepRate = KVHandler::GetInt32(readData, 0);
    updateEstimatedPower(m_powerSetpoint);
}

// ---- Harmonic module --------------------------------------------------------------------------

void TalvexG3Ext::showWavelength(const QByteArray& readData, RegGetStatusTypes status, const char* const texts[5],
                                 bool noneWarning)
{
    if (!usable(status, readData))
        return;
    // Read as unsigned, so any byte of 5 or more, including those with the high bit set, gives an
    // empty text rather than indexing past the table.
    const quint8 byte = quint8(readData.at(0));
    emit setHarmonicWavelength(byte < 5 ? QLatin1String(texts[byte]) : QString());
    // The warning is raised only for tables that ask for it and only for byte 0; every other read
    // clears it.
    emit setNoHarmonicWavelengthWarning(noneWarning && byte == 0);
}

void TalvexG3Ext::onTHGiWavelengthRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                       quint32, bool)
{
    // THGi and SHGz share the table that starts with "None" and both raise the warning; THG and
    // SHG use their own tables and never do.
    showWavelength(readData, status, kThgiTexts, true);
}

void TalvexG3Ext::onTHGWavelengthRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                      quint32, bool)
{
    showWavelength(readData, status, kThgTexts, false);
}

void TalvexG3Ext::onSHGWavelengthRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                      quint32, bool)
{
    showWavelength(readData, status, kShgTexts, false);
}

void TalvexG3Ext::onSHGzWavelengthRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                       quint32, bool)
{
    showWavelength(readData, status, kThgiTexts, true);
}

// ---- Dynamic wavelength -----------------------------------------------------------------------

void TalvexG3Ext::onRegDynamicWLFeatureRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                            quint32, bool)
{
    if (!usable(status, readData))
        return;
    // Only a byte of exactly 1 enables the feature; any other byte counts as disabled.
    m_dwlsEnabled = readData.at(0) == 1;
    emit setDWLSEnabled(m_dwlsEnabled);
}

void TalvexG3Ext::onRegDynamicWavelengthRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                             QByteArray readData, quint32, bool)
{
    if (!usable(status, readData))
        return;
    // Cached unsigned because dynamicWavelengthStoreSetpoints uses it as an index into the four
    // set points.
    m_dynamicWavelength = quint8(readData.at(0));
    emit setDynamicWavelength(m_dynamicWavelength);
}

void TalvexG3Ext::onRegDynamicWLSetpointsRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                              QByteArray readData, quint32, bool)
{
    if (!usable(status, readData))
        return;
    for (int i = 0; i < 4; ++i)
        m_dwlsSetpoints[i] = std::round(quint16(KVHandler::GetInt16(readData, 2 * i)) * 0.1 * 100) / 100;
    emitSetpoints();
}

void TalvexG3Ext::dynamicWavelengthFeatureChanged(bool enabled)
{
    // Written as a single byte, 1 or 0.
    write(m_regDwlsFeature, u8Bytes(enabled ? 1 : 0));
}

void TalvexG3Ext::dynamicWavelengthChanged(uchar mode)
{
    write(m_regDynamicWavelength, u8Bytes(mode));
}

void TalvexG3Ext::dynamicWavelengthStoreSetpoints()
{
    qDebug() << "TalvexG3Ext::dynamicWavelengthStoreSetpoints";
    // Only modes 0 to 3 have a set point slot, so any higher mode writes nothing.
    if (m_dynamicWavelength > 3)
        return;
    // The current power becomes the set point of the selected wavelength.
    m_dwlsSetpoints[m_dynamicWavelength] = m_powerSetpoint;
    // All four set points are written back at offsets 0, 2, 4 and 6 each time, not only the
    // changed one, each converted to tenths by the codec.
    QByteArray bytes;
    for (int i = 0; i < 4; ++i)
        KVHandler::SetInt16(bytes, TalvexRegisterCodec::tenths(m_dwlsSetpoints[i]), 2 * i);
    write(m_regDwlsSetpoints, bytes);
}

void TalvexG3Ext::laserPowerSetpointChanged(double setpoint)
{
    // Handed straight to the base's powerChanged; the cached set point only changes when the
    // device reports the new power level.
    powerChanged(setpoint);
}
