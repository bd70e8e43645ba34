/*
 * Drives one module of type 0x33 or 0x36, the second being the edition isTivmo tests for: the
 * constructor records firmware and PCB numbers, then creates one register per table row, with the
 * gain registers polled only when gainSupported. Each pass of extMainLoop in normal mode runs the
 * start-up reads (reference wavelength first, then offset, mW and dBm limits), each of which
 * stores raw numbers and emits scaled values. Once all succeed, every register is asked for a
 * fresh read and the extension becomes ready, which also enables the view. createView builds the
 * panel, wires it by signature tables plus one explicit pair, and attaches the synchroniser;
 * extColumnData turns the stored raw numbers into tree cells.
 */
#include "nuvromoduleext.h"

#include "devicedata.h"
#include "guiwidget.h"
#include "kvdevice.h"
#include "kvhandler.h"
#include "kvregister.h"
#include "modulationremotecontrol.h"
#include "nuvromoduleextsynchronizer.h"
#include "nuvroview.h"
#include "paramsetreader.h"
#include "pluginoffers.h"
#include "talvexextkit.h"

#include <QLayout>

#include <iterator>

using namespace LarvoxExtParts;
using namespace TalvexExtKit;

namespace {

// In creation order (the order of NUVROModuleExt::Reg), which is also the order of the read
// requests once ready.
const RegisterRow kRegisters[NUVROModuleExt::RegCount] = {
    {0x6A, PriorityHigh, "onRegLEDStatusRead"},
    {0x30, PriorityHigh, "onRegEmissionRead"},
    {0x31, PriorityHigh, "onRegSetupBitsRead"},
    {0xB2, PriorityHigh, "onRegConfigBitsRead"},
    {0xB3, PriorityLow, "onRegFiberConfigRead"},
    {0xB4, PriorityLow, "onRegTriggerBitsRead"},
    {0xB5, PriorityHigh, "onRegWavelengthModRead"},
    {0xB6, PriorityHigh, "onRegAmplitudeModRead"},
    {0xB7, PriorityHigh, "onRegDDSSetupBitsRead"},
    {0xB8, PriorityHigh, "onRegDDS1FrequencyRead"},
    {0xB9, PriorityHigh, "onRegDDS1PhaseRead"},
    {0xBA, PriorityHigh, "onRegDDS2FrequencyRead"},
    {0xBB, PriorityHigh, "onRegDDS2PhaseRead"},
    {0xBD, PriorityHigh, "onRegIntegratingIntervalRead"},
    {0x2B, PriorityHigh, "onRegWavelengthModLevelRead"},
    {0x2F, PriorityHigh, "onRegWavelengthModOffsetRead"},
    {0x2C, PriorityHigh, "onRegAmplitudeModDepthRead"},
    {0x1C, PriorityLow, "onRegModuleTemperatureRead"},
    {0x8D, PriorityLow, "onRegUserAreaStrRead"},
    {0x72, PriorityHigh, "onRegWavelengthActRead"},
    {0x2A, PriorityHigh, "onRegWavelengthOfsRead"},
    {0x17, PriorityHigh, "onRegPowerLevelActmWRead"},
    {0x90, PriorityHigh, "onRegPowerLevelActdBmRead"},
    {0x22, PriorityHigh, "onRegPowerLevelSetmWRead"},
    {0xA0, PriorityHigh, "onRegPowerLevelSetdBmRead"},
    {0xA1, PriorityHigh, "onRegWavelengthModGainSetRead"},
    {0xD3, PriorityHigh, "onRegWavelengthModGainParRead"},
};

// Marks each text for translation under the same context string that the constructor passes to
// m_texts.
#define NUVRO_TEXT(text) QT_TRANSLATE_NOOP("NUVROModuleExt", text)

// The module's own error texts by code (the error code's low byte); others read by number.
const char* const kErrorTexts[] = {
    nullptr, nullptr, NUVRO_TEXT("Interlock opened while emission on."), nullptr, nullptr, nullptr, nullptr,
    NUVRO_TEXT("Temperature out off range."), NUVRO_TEXT("Module disabled."),
};

// The error list takes the array's full length, so adding an entry needs no count change here.
TalvexStatusTexts::ProductTable statusTable()
{
    TalvexStatusTexts::ProductTable table;
    table.errors = {std::begin(kErrorTexts), std::end(kErrorTexts)};
    table.unknownError = NUVRO_TEXT("Error code %1");
    return table;
}

// Extension signals wired to the view's slots of the same signature. The emission and the two
// modulation states go to the remote-control panel instead.
const char* const kViewSignals[] = {
    "disableWavelengthModulationFeatures(bool)",
    "disableWavelengthModulationOffset(bool)",
    "disableWavelengthPhaseCompensation(bool)",
    "disableWavelengthModulationGain(bool)",
    "disableWavelengthModulationIntegrating(bool)",
    "disableAmplitudeModulationFeatures(bool)",
    "setPowerSliderVisible(bool)",
    "setWavelengthSliderVisible(bool)",
    "disablePowerCurrentModePage(bool)",
    "disableAutoStartPage(bool)",
    "setActualWavelength(double)",
    "setReferenceWavelength(double)",
    "setWavelength(double)",
    "setWavelengthRange(double,double)",
    "setWavelengthOffset(double)",
    "setWavelengthOffsetRange(double,double)",
    "setPowerControlDbm(double)",
    "setPowerControlMw(double)",
    "setOutputPowerDbm(double)",
    "setOutputPowerMw(double)",
    "setPowerRangeDbm(double,double)",
    "setPowerRangeMw(double,double)",
    "setInterlock(DHIndicator::Color,bool)",
    "setStatus(DHIndicator::Color,bool)",
    "setStatusText(QString)",
    "setSerialNumber(QString)",
    "setFirmwareRevision(QString)",
    "setModuleTemperature(double)",
    "setUserAreaText(QString)",
    "setWavelengthModulationSource(int)",
    "setWavelengthModulationCoupling(int)",
    "setWavelengthModulationRange(int)",
    "setWavelengthModulationPhase(int)",
    "setWavelengthModulationSignalType(int)",
    "setWavelengthSignalOutput(int)",
    "setWavelengthModulationFrequency0(double)",
    "setWavelengthModulationFrequency1(double)",
    "setWavelengthModulationFrequencyRangeHz(double,double)",
    "setWavelengthModulationGainName(QString)",
    "setWavelengthModulationGain(double)",
    "setWavelengthModulationGainRange(double,double)",
    "setWavelengthModulationLevel(double)",
    "setWavelengthModulationOffset(double)",
    "setWavelengthModulationOffsetRange(double,double)",
    "setAmplitudeModulationSource(int)",
    "setAmplitudeModulationType(int)",
    "setAmplitudeModulationFrequency0(double)",
    "setAmplitudeModulationFrequency1(double)",
    "setAmplitudeModulationFrequencyRangeHz(double,double)",
    "setAmplitudeModulationDepth(double)",
    "setTriggerType(int)",
    "setTriggerInputAction(int)",
    "setTriggerOutputSource(int)",
    "setPowerCurrentMode(int)",
    "setAutoStart(bool)",
};

// View signals wired to the extension's slots of the same signature. The two panel options go
// to the synchroniser only.
const char* const kViewActions[] = {
    "wavelengthChanged(double)",
    "wavelengthOffsetChanged(double)",
    "wavelengthScaleChanged(int)",
    "outputPowerUnitChanged(int)",
    "powerDbmChanged(double)",
    "powerMwChanged(double)",
    "powerUnitChanged(int)",
    "userAreaChanged(QString)",
    "dataLoggerChanged(bool)",
    "sampleIntervalChanged(int)",
    "wavelengthModulationSourceChanged(int)",
    "wavelengthModulationSignalTypeChanged(int)",
    "wavelengthModulationCouplingChanged(int)",
    "wavelengthModulationRangeChanged(int)",
    "wavelengthModulationPhaseCompensationChanged(int)",
    "wavelengthSignalOutputChanged(int)",
    "wavelengthModulationFrequency0Changed(double)",
    "wavelengthModulationFrequency1Changed(double)",
    "wavelengthModulationGainChanged(double)",
    "wavelengthModulationLevelChanged(double)",
    "wavelengthModulationOffsetChanged(double)",
    "amplitudeModulationSourceChanged(int)",
    "amplitudeModulationTypeChanged(int)",
    "amplitudeModulationFrequency0Changed(double)",
    "amplitudeModulationFrequency1Changed(double)",
    "amplitudeModulationDepthChanged(double)",
    "triggerTypeChanged(int)",
    "triggerInputActionChanged(int)",
    "triggerOutputSourceChanged(int)",
    "powerCurrentModeChanged(int)",
    "autoStartChanged(bool)",
    "closeClicked()",
    "controlPageChanged(int)",
};

// The lower DDS frequency: the single-precision 0.008 as the module holds it.
const double kLowestFrequencyHz = double(0.008f);

} // namespace

NUVROModuleExt::NUVROModuleExt(MarvoMainWindow* mainWindow, MainControlPanel* controlPanel, KVHandler* handler,
                               KVController* controller, DeviceHandler* deviceHandler, DHDataItem* item,
                               QObject* parent)
    : DeviceExtensionBase(mainWindow, controlPanel, handler, controller, deviceHandler, item, parent)
    , m_texts("NUVROModuleExt", statusTable())
{
    // The view shows for items below this one.
    showViewForItemsBelow();
    Q_ASSERT_X(m_item, "nuvromoduleext", "deviceData");
    Q_ASSERT_X(m_device, "nuvromoduleext", "kvDevice");
    // m_handlerData is null when no item is given.
    m_handlerData = item ? item->handler : nullptr;
    KVDevice* device = m_device.data();
    // Without a device no icons, versions or registers are set up.
    if (!device)
        return;
    m_moduleType = device->deviceType();
    if (isTivmo())
        setItemIcons(QStringLiteral(":/NUVRO-TIVMO/images/Melqui_NUVRO-TIVMO_16.png"),
                     QStringLiteral(":/NUVRO-TIVMO/images/Melqui_NUVRO-TIVMO_32.png"));
    else
        setItemIcons(QStringLiteral(":/NUVRO/images/Melqui_NUVRO_16.png"),
                     QStringLiteral(":/NUVRO/images/Melqui_NUVRO_32.png"));
    // Firmware and PCB numbers are read before the register loop because gainSupported, called
    // inside it, depends on m_firmwareVersion.
    attachDevice(true);
    connect(device, SIGNAL(sigDevicePCBVersionChanged(KVDevice*,quint8)), this,
            SLOT(onDevicePCBVersionChanged(KVDevice*,quint8)));
    m_firmwareVersion = device->deviceFirmwareVersion();
    m_pcbVersion = device->devicePCBVersion();
    // Every write reaches the module, in order: two quick changes of a bit field both count.
    // The gain registers are polled only on a module that has the gain.
    for (int r = 0; r < RegCount; ++r) {
        // Example: firmware 110 leaves the two gain registers read on demand, 111 polls them
        // continuously, and on the 0x36 edition they are always on demand.
        const bool gain = r == RegGainSet || r == RegGainPar;
        m_regs[r] = createRegister(this, device, kRegisters[r],
                                   gain && !gainSupported() ? KVHandler::ReadOnDemand : KVHandler::PolledContinuously);
        if (m_regs[r])
            m_regs[r]->setWriteQueueEnabled(true);
    }
}

NUVROModuleExt::~NUVROModuleExt() = default;

DHExtensionId NUVROModuleExt::buildExtensionId()
{
    DHExtensionId id;
    id.type = DevicePrimary;
    id.name = QStringLiteral("NUVRO Extension");
    id.title = QStringLiteral("NUVRO Extension");
    id.deviceTypes.append(PluginOffers::anyDeviceEntry(0x0033, 0));
    id.deviceTypes.append(PluginOffers::anyDeviceEntry(0x0036, 0));
    id.libraryFile = QStringLiteral("NuvroPlugin.dll");
    id.version = QStringLiteral("1.3.2.1700");
    return id;
}

bool NUVROModuleExt::gainSupported() const
{
    // Example: firmware 111 on a non-0x36 module is true; 110, or any number on the 0x36 edition,
    // is false.
    return !isTivmo() && m_firmwareVersion > 110;
}

bool NUVROModuleExt::isExtendedHardware() const
{
    // Both numbers must pass: PCB 2 with firmware 111 is true, PCB 1 with firmware 200 is false.
    return m_pcbVersion >= 2 && m_firmwareVersion > 110;
}

// ---- Start-up ---------------------------------------------------------------------------------

void NUVROModuleExt::extMainLoop()
{
    // Start-up work runs only in normal mode and stops once extReady is set.
    if (m_mode == DevModeNormal && !extReady) {
        createView();
        // The reference wavelength is read first because the offset step adds it to the offsets to
        // get absolute wavelengths.
        const bool done = runStartupSteps({
            [this] { return readReferenceWavelength(); },
            [this] { return readWavelengthOffsetLimits(); },
            [this] { return readPowerMwLimits(); },
            [this] { return readPowerDbmLimits(); },
        });
        // done is true only when runStartupSteps reports every step has returned true.
        if (done) {
            // Every register signals once more, so that a view built after the first reads
            // receives every value; the integrating interval is tried again after a nack.
            for (int r = RegLed; r <= RegDds2Phase; ++r)
                m_regs[r]->setReadRequest();
            // The integrating interval is made live before its read request so the request is not
            // skipped.
            m_regs[RegIntegratingInterval]->setIsLive(true);
            for (int r = RegIntegratingInterval; r <= RegPowerSetDbm; ++r)
                m_regs[r]->setReadRequest();
            // The gain registers are made live and read only where the firmware supports the gain.
            if (gainSupported()) {
                for (Reg r : {RegGainSet, RegGainPar}) {
                    m_regs[r]->setIsLive(true);
                    m_regs[r]->setReadRequest();
                }
            }
            becomeReady();
        }
    }
    // Runs every pass, so the view stays disabled in any mode until the start-up has finished.
    setViewEnabled(extReady);
}

bool NUVROModuleExt::readReferenceWavelength()
{
    QByteArray data;
    // On a failed read the step returns false and runStartupSteps retries it on a later pass.
    if (!startupReadRegister(0x32, &data, "NUVROModuleExt - reference wavelength read failed"))
        return false;
    // The raw value is in units of 0.0001 nm: 15500000 reads as 1550.0000 nm.
    m_referenceWavelength = qint32(KVHandler::GetInt32(data, 0));
    emit setReferenceWavelength(m_referenceWavelength / 10000.0);
    columnChanged(100);
    // Columns 100 and 101 are both derived from the reference, so both are refreshed.
    columnChanged(101);
    return true;
}

bool NUVROModuleExt::readWavelengthOffsetLimits()
{
    tParamset set;
    if (!ParamsetReader::read(this, busAddress(), 0x5A, &set))
        return false;
    // The qint16 casts sign-extend the raw fields, so 0xFFF6 becomes -10, shown as -1.0 pm.
    m_wavelengthOffsetSetpoint = qint16(set.value1);
    m_wavelengthOffsetMax = qint16(set.value3);
    m_wavelengthOffsetMin = qint16(set.value4);
    const double reference = m_referenceWavelength;
    emit setWavelengthOffsetRange(m_wavelengthOffsetMin / 10.0, m_wavelengthOffsetMax / 10.0);
    emit setWavelengthOffset(m_wavelengthOffsetSetpoint / 10.0);
    // Offsets are in 0.1 pm, the same unit as the reference's 0.0001 nm, so they add directly:
    // 15500000 plus 250 gives 1550.0250 nm.
    emit setWavelengthRange((reference + m_wavelengthOffsetMin) / 10000.0,
                            (reference + m_wavelengthOffsetMax) / 10000.0);
    emit setWavelength((reference + m_wavelengthOffsetSetpoint) / 10000.0);
    // Equal minimum and maximum leave nothing to tune, so the wavelength slider is hidden.
    emit setWavelengthSliderVisible(m_wavelengthOffsetMin != m_wavelengthOffsetMax);
    // Modulation is also disabled while bit 0x0800 of m_configBits is clear, using the config bits
    // known at this step.
    emit disableWavelengthModulationFeatures(m_wavelengthOffsetMin == m_wavelengthOffsetMax
                                             || !(m_configBits & 0x0800));
    return true;
}

bool NUVROModuleExt::readPowerMwLimits()
{
    tParamset set;
    if (!ParamsetReader::read(this, busAddress(), 0x52, &set))
        return false;
    m_powerSetpointMw = set.value1;
    m_powerMwMax = set.value3;
    m_powerMwMin = set.value4;
    // Power values are in 0.01 mW: 1234 becomes 12.34 mW.
    emit setPowerRangeMw(m_powerMwMin / 100.0, m_powerMwMax / 100.0);
    emit setPowerControlMw(m_powerSetpointMw / 100.0);
    emit setPowerSliderVisible((!m_currentMode || m_powerSliderInCurrentMode) && m_powerMwMin != m_powerMwMax);
    return true;
}

bool NUVROModuleExt::readPowerDbmLimits()
{
    tParamset set;
    if (!ParamsetReader::read(this, busAddress(), 0xD0, &set))
        return false;
    // dBm values are signed hundredths: -1000 becomes -10.00 dBm.
    m_powerSetpointDbm = qint16(set.value1);
    m_powerDbmMax = qint16(set.value3);
    m_powerDbmMin = qint16(set.value4);
    emit setPowerRangeDbm(m_powerDbmMin / 100.0, m_powerDbmMax / 100.0);
    emit setPowerControlDbm(m_powerSetpointDbm / 100.0);
    // This step runs after the mW step, so its visibility signal, based on the dBm limits, is the
    // later one.
    emit setPowerSliderVisible((!m_currentMode || m_powerSliderInCurrentMode) && m_powerDbmMin != m_powerDbmMax);
    return true;
}

// ---- View -------------------------------------------------------------------------------------

void NUVROModuleExt::createView()
{
    GUIWidget* container = newViewContainer();
    // Without a container no view is built and nothing is wired.
    if (!container)
        return;
    auto* view = new NuvroView(isTivmo() ? NuvroView::Tivmo : NuvroView::Nuvro, container);
    view->setRemoteControlWidget(extRemoteControl());
    container->layout()->addWidget(view);
    // Values already known are pushed straight to the new view.
    view->setAddress(busAddress());
    view->setSerialNumber(m_moduleSerial);
    view->setFirmwareRevision(m_firmware);
    view->setUserAreaText(m_userAreaText);
    // Fixed ranges: wavelength modulation from kLowestFrequencyHz to 100 kHz, amplitude modulation
    // up to 10 kHz, level and depth 0 to 100.
    view->setWavelengthModulationFrequencyRangeHz(kLowestFrequencyHz, 100000.0);
    view->setWavelengthModulationLevelRange(0.0, 100.0);
    view->setAmplitudeModulationFrequencyRangeHz(kLowestFrequencyHz, 10000.0);
    view->setAmplitudeModulationDepthRange(0.0, 100.0);
    // Trigger features are disabled only on the 0x36 edition.
    view->disableTriggerFeatures(isTivmo());

    m_treeLamps.bind(this, view, view->interlockIndicator(), view->statusIndicator());
    wireView(this, view, kViewSignals, kViewActions);
    // This pair is connected explicitly because the two sides' names differ, which the
    // same-signature tables cannot express.
    connect(this, &NUVROModuleExt::setWavelengthModulationIntegrating, view,
            &NuvroView::setWavelengthModulationIntegratingInterval);
    connect(view, &NuvroView::wavelengthModulationIntegratingChanged, this,
            &NUVROModuleExt::wavelenghtIntegratingIntervalChanged);

    m_synchronizer = attachSynchronizer<NUVROModuleExtSynchronizer>(this, view);
    // Re-emits the current error's text now that a view is connected to setStatusText.
    onDeviceErrorCodeChanged(m_device, m_errorCode);
}

QWidget* NUVROModuleExt::extRemoteControl()
{
    // The panel gets no parent; it is handed to the view through setRemoteControlWidget.
    auto* panel = new ModulationRemoteControl(nullptr);
    connect(this, &NUVROModuleExt::setEmission, panel, &RemoteControl::setEmissionLS);
    connect(this, &NUVROModuleExt::setWavelengthModulation, panel, &ModulationRemoteControl::setWavelengthModulation);
    connect(this, &NUVROModuleExt::setAmplitudeModulation, panel, &ModulationRemoteControl::setAmplitudeModulation);
    connect(this, &NUVROModuleExt::disableWavelengthModulationFeatures, panel,
            &ModulationRemoteControl::disableWavelengthModulation);
    connect(this, &NUVROModuleExt::disableAmplitudeModulationFeatures, panel,
            &ModulationRemoteControl::disableAmplitudeModulation);
    // Connections run both ways: states from the module reach the panel, and changes made on the
    // panel come back to the extension's slots.
    connect(panel, &RemoteControl::emissionChangedByRC, this, &NUVROModuleExt::emissionChanged);
    connect(panel, &ModulationRemoteControl::wavelengthModulationChanged, this,
            &NUVROModuleExt::wavelengthModulationChanged);
    connect(panel, &ModulationRemoteControl::amplitudeModulationChanged, this,
            &NUVROModuleExt::amplitudeModulationChanged);
    return panel;
}

// ---- Columns ----------------------------------------------------------------------------------

void NUVROModuleExt::columnChanged(int column)
{
    // Tells the tree that one column of this extension's item has new data.
    emit sigExtColumnDataChanged(extDataItem, column);
}

QVariant NUVROModuleExt::extColumnData(int columnId, int role)
{
    // Lamp cells come from m_treeLamps for every column.
    if (role == DHIndicator::IndicatorRole)
        return m_treeLamps.cell(columnId);
    // Only columns 100 to 103 and 107 to 110 are right-aligned.
    const bool number = (columnId >= 100 && columnId <= 103) || (columnId >= 107 && columnId <= 110);
    if (role == Qt::TextAlignmentRole)
        return number ? QVariant(int(Qt::AlignRight)) : QVariant();
    if (role == Qt::ToolTipRole)
        return columnId == 118 ? QVariant(m_userAreaText) : QVariant();
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (columnId) {
    case 100:
        return cellText(m_referenceWavelength / 10000.0, 4, "nm");
    case 101:
        // Column 101 is the reference plus the actual offset, for example 15500000 plus 30 gives
        // 1550.0030 nm.
        return cellText((m_referenceWavelength + m_actualWavelengthOffset) / 10000.0, 4, "nm");
    case 102:
        return cellText(m_wavelengthOffsetSetpoint / 10.0, 1, "pm");
    case 103:
        return cellText(m_actualWavelengthOffset / 10.0, 1, "pm");
    case 107:
        return cellText(m_powerSetpointMw / 100.0, 2, "mW");
    case 108:
        return cellText(m_outputPowerMw / 100.0, 2, "mW");
    case 109:
        return cellText(m_powerSetpointDbm / 100.0, 2, "dBm");
    case 110:
        return cellText(m_outputPowerDbm / 100.0, 2, "dBm");
    case 117:
        // Temperature is stored in tenths and shown with one decimal: 253 becomes 25.3.
        return cellText(m_moduleTemperature / 10.0, 1, "\xC2\xB0" "C");
    case 118:
        return m_userAreaText.left(20);
    default:
        return QVariant();
    }
}

// ---- Device slots -----------------------------------------------------------------------------

QString NUVROModuleExt::errorText(quint16 errorCode) const
{
    // The bus address is passed with the code so the text can name the module.
    return m_texts.errorTextOf(errorCode, busAddress());
}

void NUVROModuleExt::onDeviceErrorCodeChanged(KVDevice* device, quint16 errorCode)
{
    // The base handles the code first; the status text then follows it.
    DeviceExtensionBase::onDeviceErrorCodeChanged(device, errorCode);
    emit setStatusText(errorText(errorCode));
}

void NUVROModuleExt::onDeviceFwVerChanged(KVDevice* device, quint16 firmwareVer, QString firmwareStr)
{
    DeviceExtensionBase::onDeviceFwVerChanged(device, firmwareVer, firmwareStr);
    // gainSupported and isExtendedHardware use this stored number from now on.
    m_firmwareVersion = firmwareVer;
    emit setFirmwareRevision(m_firmware);
}

void NUVROModuleExt::onDevicePCBVersionChanged(KVDevice*, quint8 pcbVersion)
{
    // isExtendedHardware reads this stored PCB number.
    m_pcbVersion = pcbVersion;
}
