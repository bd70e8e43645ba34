/*
 * Drives a harmonic module's extension: it reads the module's registers, turns their bytes into
 * view signals, writes the user's choices back, and takes emission, wavelength and laser power
 * from the host laser's panel when one is linked. The constructor loads the view options and
 * attaches the device. Once the device is in mode Normal, the main loop builds the view, retries
 * the host link until a panel is held, and runs the startup reads of both ovens' limits. After
 * that it asks every register for a read and becomes ready. Once the panel owns laser state,
 * m_laserStateFromHost makes the module's own laser-on and wavelength reads be ignored. Register
 * numbers are looked up through m_map, and the destructor saves the view options.
 */
#include "harmonicmoduleext.h"

#include "devicedata.h"
#include "guiwidget.h"
#include "harmonicdescriptors.h"
#include "harmonichostlink.h"
#include "kvdevice.h"
#include "kvhandler.h"
#include "kvregister.h"
#include "mainview.h"
#include "remotecontrol.h"
#include "talvexextkit.h"
#include "talvexremotecontrol.h"
#include "talvexstatustexts.h"
#include "ulvaneremotecontrol.h"

#include <QDebug>
#include <QLayout>
#include <QTime>

#include <iterator>

using namespace TalvexExtKit;

namespace {

// Extension signals wired to the view's slots of the same names.
const char* const kViewSignals[] = {
    "setAddress(int)",
    "setWavelengthSelectorCombo(int)",
    "setWavelengthSelectorComboItemVisibility(int,bool)",
    "setWavelengthSelectorComboVisibility(bool)",
    "setShutterPosition(int)",
    "setEmission(bool)",
    "setPowerMeasuredIR_W(double)",
    "setPowerMeasuredGreen_W(double)",
    "setPowerMeasuredUV_W(double)",
    "setPowerMeasuredDUV_W(double)",
    "setOutputPowerIRMeasuredW(double)",
    "setOutputPowerGreenMeasuredW(double)",
    "setOutputPowerUVMeasuredW(double)",
    "setOutputPowerDUVMeasuredW(double)",
    "setPowerMeasuredIR_WVisibility(bool)",
    "setPowerMeasuredGreen_WVisibility(bool)",
    "setPowerMeasuredUV_WVisibility(bool)",
    "setPowerMeasuredDUV_WVisibility(bool)",
    "setOutputPowerIRMeasuredWVisibility(bool)",
    "setOutputPowerGreenMeasuredWVisibility(bool)",
    "setOutputPowerUVMeasuredWVisibility(bool)",
    "setOutputPowerDUVMeasuredWVisibility(bool)",
    "setOven1TempActualVisibility(bool)",
    "setOven1TempSetpointVisibility(bool)",
    "setOven2TempActualVisibility(bool)",
    "setOven2TempSetpointVisibility(bool)",
    "setInterlockIndicator(Indicator::Color,bool)",
    "setStatusIndicator(Indicator::Color,bool)",
    "setOvenStatusIndicator(Indicator::Color,bool)",
    "setHumidityStatusIndicator(Indicator::Color,bool)",
    "setInterlockIndicatorVisibility(bool)",
    "setCrystalPositionVisibility(bool)",
    "setStatusText(QString)",
    "setSerialNumber(QString)",
    "setFirmwareVersion(QString)",
    "setOvenMode(int)",
    "setOven1TempActual(double)",
    "setOven2TempActual(double)",
    "setOven1TempSetpoint(double)",
    "setOven2TempSetpoint(double)",
    "setOven1TempSetpointRange(double,double)",
    "setOven2TempSetpointRange(double,double)",
    "setDynamicWavelengthFeature(int)",
    "setDynamicWLS_IR_W(double)",
    "setDynamicWLS_IR_Percent(double)",
    "setDynamicWLS_Green_W(double)",
    "setDynamicWLS_Green_Percent(double)",
    "setDynamicWLS_UV_W(double)",
    "setDynamicWLS_UV_Percent(double)",
    "setDynamicWLS_DUV_W(double)",
    "setDynamicWLS_DUV_Percent(double)",
    "setHumidityMonitor(int)",
    "setDynamicWavelengthFeatureVisibility(bool)",
    "setDynamicWLS_IR_Visibility(bool)",
    "setDynamicWLS_Green_Visibility(bool)",
    "setDynamicWLS_UV_Visibility(bool)",
    "setDynamicWLS_DUV_Visibility(bool)",
    "setCrystalPosition(int)",
    "setCrystalPositionRange(int,int)",
    "setCrystalCurRuntime(qulonglong)",
    "setCrystalMaxRuntime(qulonglong)",
    "setCrystalAllRuntimes(QMap<int,quint64>)",
};
// View signals wired to the extension's slots of the same names.
const char* const kViewActions[] = {
    "wavelengthSelectorComboChanged(int)", "ovenModeComboChanged(int)",  "oven1SetpointChanged(double)",
    "oven2SetpointChanged(double)",        "crystalSpotSliderChanged(double)", "systemInfoViewChanged(bool)",
    "humidityViewChanged(bool)",
};

// Entry i is the text for fault code i, as each text begins with its index; null entries have no
// text of their own.
const char* const kFaultTexts[] = {
    nullptr,
    nullptr,
    nullptr,
    QT_TRANSLATE_NOOP("HarmonicModuleExt", "3: Low Voltage"),
    QT_TRANSLATE_NOOP("HarmonicModuleExt", "4: Memory Problem"),
    nullptr,
    nullptr,
    QT_TRANSLATE_NOOP("HarmonicModuleExt", "7: Board Temperature"),
    QT_TRANSLATE_NOOP("HarmonicModuleExt", "8: Oven 1 Temperature"),
    QT_TRANSLATE_NOOP("HarmonicModuleExt", "9: Oven 2 Temperature"),
    QT_TRANSLATE_NOOP("HarmonicModuleExt", "10: Oven 1 NTC"),
    QT_TRANSLATE_NOOP("HarmonicModuleExt", "11: Oven 2 NTC"),
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    QT_TRANSLATE_NOOP("HarmonicModuleExt", "16: Output Power"),
    QT_TRANSLATE_NOOP("HarmonicModuleExt", "17: Humidity Error"),
    QT_TRANSLATE_NOOP("HarmonicModuleExt", "18: Shutter in Wrong pos"),
    QT_TRANSLATE_NOOP("HarmonicModuleExt", "19: Laser ON Oven not ready"),
    nullptr,
    QT_TRANSLATE_NOOP("HarmonicModuleExt", "21: 3V3 Supply Out of Range"),
};

// The texts name their code themselves; codes without text show nothing.
TalvexStatusTexts::ProductTable zephraFaultTable()
{
    TalvexStatusTexts::ProductTable table;
    // Copied in array order, so the positions and codes stay aligned.
    table.errors = {std::begin(kFaultTexts), std::end(kFaultTexts)};
    table.unknownError = "";
    return table;
}


// A temperature-limits register must answer with exactly this many bytes.
constexpr int kLimitsBytes = 16;


} // namespace

HarmonicModuleExt::HarmonicModuleExt(DHExtensionId (*descriptor)(), MarvoMainWindow* mainWindow,
                                     MainControlPanel* controlPanel, KVHandler* handler, KVController* controller,
                                     DeviceHandler* deviceHandler, DHDataItem* item, QObject* parent)
    : DeviceExtensionBase(mainWindow, controlPanel, handler, controller, deviceHandler, item, parent)
    , m_descriptor(descriptor)
{
    showViewForItemsBelow();
    setItemIcons(QStringLiteral(":/Harmonic/images/SHG_Zephra_16.png"),
                 QStringLiteral(":/Harmonic/images/SHG_Zephra_32.png"));
    // View options are read here and written back in the destructor.
    m_viewOptions.read(this);
    attachDevice();
}

HarmonicModuleExt::~HarmonicModuleExt()
{
    m_viewOptions.write(this);
}

void HarmonicModuleExt::createRegisters(const RegisterRow* rows, int count)
{
    // Without an attached device no register is made; rows are appended in order, so reg finds the
    // first register of an id.
    if (!m_device)
        return;
    for (int i = 0; i < count; ++i)
        m_registers.append(createRegister(this, m_device, rows[i].id, rows[i].priority, rows[i].slot));
}

KVRegister* HarmonicModuleExt::reg(quint8 id) const
{
    // Linear search. QPointer entries whose register has been destroyed read as null and are
    // skipped, and the result is null when no register has this id.
    for (const QPointer<KVRegister>& r : m_registers) {
        if (r && r->registerId() == id)
            return r;
    }
    return nullptr;
}

// ---- Settings ---------------------------------------------------------------------------------

// ---- Main loop --------------------------------------------------------------------------------

void HarmonicModuleExt::extMainLoop()
{
    // Outside mode Normal only the view's enable state is updated.
    if (m_mode == DevModeNormal) {
        if (!m_view)
            buildView();
        // A laser can hang its modules again after they are in mode Normal: until a panel is
        // held, every turn asks for it.
        if (m_view && !m_hostRemoteControl)
            linkHostLaser();
        // Runs only until ready; runStartupSteps gets both ovens' limit reads in order.
        if (!extReady
            && runStartupSteps({[this] { return readOvenTemperatureLimits(1); },
                                [this] { return readOvenTemperatureLimits(2); }})) {
            // After the limits, every register is asked for a first read, so the view fills in as
            // the extension becomes ready.
            for (KVRegister* r : qAsConst(m_registers)) {
                if (r)
                    r->setReadRequest();
            }
            becomeReady();
        }
    }
    // Runs on every turn, so the view is disabled again whenever extReady is false.
    setViewEnabled(extReady);
}

bool HarmonicModuleExt::readOvenTemperatureLimits(int oven)
{
    const quint8 id = oven == 1 ? m_map.oven1Limits : m_map.oven2Limits;
    QByteArray data;
    // A failed read returns false, leaving this startup step unfinished.
    if (!startupReadRegister(id, &data, "readOvenTemperatureLimits - Timeout"))
        return false;
    // A wrong size counts as a failure as well.
    if (data.size() != kLimitsBytes) {
        qDebug() << "readOvenTemperatureLimits - Timeout" << QTime::currentTime();
        extAddMessage(QStringLiteral("Error reading reg. 0x%1 - ").arg(QString::number(id, 16).toUpper())
                      + KVHandler::GetStatusMessage(RegGetSuccessful));
        return false;
    }
    // Limits are signed hundredths of a degree, the minimum at offset 8 and the maximum at offset
    // 6: a raw 4500 gives 45.00.
    const double min = s16(data, 8) / 100.0;
    const double max = s16(data, 6) / 100.0;
    if (oven == 1)
        emit setOven1TempSetpointRange(min, max);
    else
        emit setOven2TempSetpointRange(min, max);
    return true;
}

// ---- Registers --------------------------------------------------------------------------------

void HarmonicModuleExt::onRegOperatingSetupRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                      quint32, bool)
{
    // Unusable answers leave the last setup in place.
    if (!usable(status, readData))
        return;
    // Shorter answers are padded with zero bytes, and the bytes combine lowest first: 01 02 gives
    // 0x00000201.
    QByteArray bytes = readData.left(4);
    bytes.append(QByteArray(4 - bytes.size(), '\0'));
    m_operatingSetup = quint32(quint8(bytes[0])) | quint32(quint8(bytes[1])) << 8 | quint32(quint8(bytes[2])) << 16
                       | quint32(quint8(bytes[3])) << 24;
    // Setup, oven state and device status all feed the same update, so each of them triggers it.
    updateFromSetupAndStatus();
}

void HarmonicModuleExt::onRegShutterPositionRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                       quint32, bool)
{
    // The first byte is read as unsigned.
    if (usable(status, readData))
        emit setShutterPosition(quint8(readData.at(0)));
}

void HarmonicModuleExt::onRegPowerMonitorRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                              QByteArray readData, quint32, bool)
{
    // Read as unsigned thousandths: 12500 shows as 12.5.
    if (usable(status, readData))
        showMeasuredPower(quint16(s16(readData)) / 1000.0);
}

void HarmonicModuleExt::onRegOven1TempActualRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                       quint32, bool)
{
    // Actual temperatures are signed hundredths, so -250 shows as -2.5.
    if (usable(status, readData))
        emit setOven1TempActual(s16(readData) / 100.0);
}

void HarmonicModuleExt::onRegOven1TempSetpointRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                         QByteArray readData, quint32, bool)
{
    // Setpoints are read as unsigned hundredths: 4512 gives 45.12.
    if (usable(status, readData))
        emit setOven1TempSetpoint(quint16(s16(readData)) / 100.0);
}

void HarmonicModuleExt::onRegOven2TempActualRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                       quint32, bool)
{
    if (usable(status, readData))
        emit setOven2TempActual(s16(readData) / 100.0);
}

void HarmonicModuleExt::onRegOven2TempSetpointRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                         QByteArray readData, quint32, bool)
{
    if (usable(status, readData))
        emit setOven2TempSetpoint(quint16(s16(readData)) / 100.0);
}

void HarmonicModuleExt::onRegOvensControlRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                    quint32, bool)
{
    if (!usable(status, readData))
        return;
    // Any nonzero byte means the ovens are on; the view's mode gets 1 or 0.
    m_ovensOn = readData.at(0) != 0;
    emit setOvenMode(m_ovensOn ? 1 : 0);
    updateFromSetupAndStatus();
}

void HarmonicModuleExt::onRegHumidityMonitorRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                       quint32, bool)
{
    if (usable(status, readData))
        emit setHumidityMonitor(s16(readData) / 10);
}

void HarmonicModuleExt::onRegLaserOnStatusRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                     quint32, bool)
{
    // Once the host panel owns laser state, module reads are dropped, including ones already in
    // flight.
    if (m_laserStateFromHost || !usable(status, readData))
        return;
    // Only the value 1 counts as on; any other byte is off.
    m_emission = readData.at(0) == 1;
    emit setEmission(m_emission);
}

void HarmonicModuleExt::onRegWavelengthRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                            QByteArray readData, quint32, bool)
{
    // The same gate as the laser-on read: the panel's wavelength wins once it owns the state.
    if (!m_laserStateFromHost && usable(status, readData))
        showWavelength(quint8(readData.at(0)));
}

void HarmonicModuleExt::showWavelength(quint8 index)
{
    m_wavelength = index;
    // All eight readouts are zeroed first, so the previous output's figures do not stay on screen
    // until the monitors answer.
    emit setPowerMeasuredIR_W(0);
    emit setPowerMeasuredGreen_W(0);
    emit setPowerMeasuredUV_W(0);
    emit setPowerMeasuredDUV_W(0);
    emit setOutputPowerIRMeasuredW(0);
    emit setOutputPowerGreenMeasuredW(0);
    emit setOutputPowerUVMeasuredW(0);
    emit setOutputPowerDUVMeasuredW(0);
    // Both power monitors (the THG module has a second one) are read again for the new output.
    for (quint8 monitor : {quint8(0x10), quint8(0x11)}) {
        if (KVRegister* power = reg(monitor))
            power->setReadRequest();
    }
    // The selector is updated last, after the readouts are cleared and the monitors are asked.
    emit setWavelengthSelectorCombo(index);
}

// ---- View actions -----------------------------------------------------------------------------

void HarmonicModuleExt::wavelengthSelectorComboChanged(int index)
{
    // Anything beyond the selector's entries is no wavelength of the module.
    if (index < 0 || index > m_map.highestWavelength) {
        // Valid indexes run from 0 through m_map.highestWavelength.
        qDebug() << metaObject()->className() << "wavelength index" << index << "outside 0 -"
                 << m_map.highestWavelength << "not written";
        return;
    }
    // Stored before the write is confirmed; a later wavelength read overwrites it.
    m_wavelength = quint8(index);
    queueWrite(reg(m_map.wavelength), u8Bytes(m_wavelength));
}

void HarmonicModuleExt::ovenModeComboChanged(int index)
{
    // The chosen entry is written: 0 "Disabled", 1 "Enabled". Writing the choice, not the
    // opposite of the last read, keeps quick picks before the read-back as the user left them.
    if (index != 0 && index != 1) {
        qDebug() << metaObject()->className() << "oven mode" << index << "is no entry of the selector, not written";
        return;
    }
    queueWrite(reg(0x30), u8Bytes(quint8(index)));
}

void HarmonicModuleExt::oven1SetpointChanged(double value)
{
    // Written as hundredths, truncated toward zero: 45.126 becomes 4512.
    queueWrite(reg(m_map.oven1Setpoint), u16Bytes(quint16(qint16(value * 100))));
}

void HarmonicModuleExt::oven2SetpointChanged(double value)
{
    queueWrite(reg(m_map.oven2Setpoint), u16Bytes(quint16(qint16(value * 100))));
}

void HarmonicModuleExt::crystalSpotSliderChanged(double)
{
}

// Reads four bytes from offset, lowest first, treating bytes past the end as zero: a trailing 34
// 12 gives 0x1234.
quint32 HarmonicModuleExt::u32(const QByteArray& data, int offset)
{
    quint32 value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | (offset + i < data.size() ? quint8(data.at(offset + i)) : 0u);
    return value;
}

void HarmonicModuleExt::updateSpotRange()
{
    // The range is 1 through m_spotCount; a count of zero or less hides the control.
    if (m_spotCount > 0) {
        emit setCrystalPositionRange(1, m_spotCount);
        emit setCrystalPositionVisibility(true);
    } else {
        emit setCrystalPositionVisibility(false);
    }
}

bool HarmonicModuleExt::writeCrystalTarget(double value, quint8* written)
{
    // Truncated toward zero, the spot must fit one byte.
    if (!(value > -1.0 && value < 256.0)) {
        qDebug() << metaObject()->className() << "crystal spot" << value << "does not fit its register, not written";
        return false;
    }
    KVRegister* target = reg(m_map.crystalTarget);
    // Without the target register nothing is written and false is returned.
    if (!target)
        return false;
    // Values of -0.5 and 255.9 become 0 and 255; NaN already fails the test above.
    const quint8 spot = quint8(int(value));
    queueWrite(target, u8Bytes(spot));
    // written is optional and set only on success.
    if (written)
        *written = spot;
    return true;
}

void HarmonicModuleExt::writeLaserOnWithoutPanel(bool on)
{
    // Writes only when the host panel is none of these three classes, which includes having no
    // panel at all, since qobject_cast of null gives null.
    if (qobject_cast<UlvaneRemoteControl*>(m_hostRemoteControl) || qobject_cast<TalvexRemoteControl*>(m_hostRemoteControl)
        || qobject_cast<RemoteControl*>(m_hostRemoteControl))
        return;
    queueWrite(reg(m_map.laserOn), u8Bytes(on ? 1 : 0));
}

void HarmonicModuleExt::systemInfoViewChanged(bool view)
{
    // Stored only; the destructor saves it.
    m_viewOptions.systemInfo = view;
}

void HarmonicModuleExt::humidityViewChanged(bool view)
{
    m_viewOptions.humidity = view;
}

// ---- Host laser -------------------------------------------------------------------------------

void HarmonicModuleExt::onEmissionChanged(bool on)
{
    m_emission = on;
    emit setEmission(on);
}

// Laser output 0 shows as selector entry 1; the qMin cap keeps 255 at 255.
void HarmonicModuleExt::onWavelengthChanged(uchar wavelength)
{
    // The laser counts its outputs from 0 (IR); the selector has OFF first.
    showWavelength(quint8(qMin(int(wavelength) + 1, 0xFF)));
}

void HarmonicModuleExt::dwlsEnabledChanged(bool on)
{
    qDebug() << (QByteArray(metaObject()->className()) + "::dwlsEnabledChanged").constData() << (on ? "true" : "false");
    // The view's feature selector gets 1 for on and 0 for off.
    emit setDynamicWavelengthFeature(on ? 1 : 0);
}

void HarmonicModuleExt::setpointDWLSChanged(double ir, double shg, double thg, double fhg)
{
    qDebug() << (QByteArray(metaObject()->className()) + "::setpointDWLSChanged").constData() << ir << shg << thg << fhg;
    // Kept so that a later range report can recompute the watt figures.
    m_dwlsSetpoints[0] = ir;
    m_dwlsSetpoints[1] = shg;
    m_dwlsSetpoints[2] = thg;
    m_dwlsSetpoints[3] = fhg;
    // Watt figures are percentages of the last maximum from setMeasuredLaserPower: a maximum of 20
    // with IR at 50 gives 10 W.
    const double perCent = m_laserPowerMaximum / 100;
    emit setDynamicWLS_IR_Percent(ir);
    emit setDynamicWLS_IR_W(perCent * ir);
    emit setDynamicWLS_Green_Percent(shg);
    emit setDynamicWLS_Green_W(perCent * shg);
    emit setDynamicWLS_UV_Percent(thg);
    emit setDynamicWLS_UV_W(perCent * thg);
    emit setDynamicWLS_DUV_Percent(fhg);
    emit setDynamicWLS_DUV_W(perCent * fhg);
}

void HarmonicModuleExt::setLaserPowerSetpointRange(double min, double max, int dec, QString unit)
{
    qDebug() << (QByteArray(metaObject()->className()) + "::setLaserPowerSetpointRange").constData() << min << max << dec << unit;
    // Only replays the stored setpoints against the current maximum; the range values themselves
    // are just logged.
    setpointDWLSChanged(m_dwlsSetpoints[0], m_dwlsSetpoints[1], m_dwlsSetpoints[2], m_dwlsSetpoints[3]);
}

void HarmonicModuleExt::setMeasuredLaserPower(double, double maximum)
{
    // Only stored; the watt figures catch up at the next setpoint or range report.
    m_laserPowerMaximum = maximum;
}

void HarmonicModuleExt::slotMeasuredLaserPowerChanged(double measured, double)
{
    // In the FS-10 case the measured power appears as the IR figure on both readouts.
    emit setPowerMeasuredIR_W(measured);
    emit setOutputPowerIRMeasuredW(measured);
}

void HarmonicModuleExt::linkHostLaser()
{
    if (!m_view)
        return;
    HarmonicHostLink::Options options = linkOptions();
    options.laserOnRegister = reg(m_map.laserOn);
    options.wavelengthRegister = reg(m_map.wavelength);
    // Null when the item above has no panel; extMainLoop then tries again on its next turn.
    m_hostRemoteControl = HarmonicHostLink::link(this, m_item.data(), m_view, options);
    // The link cut the two registers off, but a read the bus thread posted before that is still
    // delivered: their handlers ignore the module's values from now on.
    if (HarmonicHostLink::panelOwnsLaserState(m_hostRemoteControl))
        m_laserStateFromHost = true;
}

bool HarmonicModuleExt::hostSwitchesWavelength() const
{
    // True only while a Talvex or Ulvane panel reports its DWLS feature on; false for any other
    // panel or none.
    if (auto* talvex = qobject_cast<TalvexRemoteControl*>(m_hostRemoteControl))
        return talvex->getDWLSFeature();
    if (auto* ulvane = qobject_cast<UlvaneRemoteControl*>(m_hostRemoteControl))
        return ulvane->getDWLSFeature();
    return false;
}

// ---- Device slots -----------------------------------------------------------------------------

void HarmonicModuleExt::onDeviceStatusBitsChanged(KVDevice* device, quint32 statusBits)
{
    // The base handles the change first, then the view is brought in line.
    DeviceExtensionBase::onDeviceStatusBitsChanged(device, statusBits);
    updateFromSetupAndStatus();
}

void HarmonicModuleExt::onDeviceErrorCodeChanged(KVDevice* device, quint16 errorCode)
{
    DeviceExtensionBase::onDeviceErrorCodeChanged(device, errorCode);
    // When the text is empty, the status line is cleared only if m_clearsStatusText is set;
    // otherwise the previous text stays.
    const TalvexStatusTexts texts("HarmonicModuleExt", faultTable());
    const QString text = texts.errorTextOf(errorCode, busAddress());
    if (!text.isEmpty() || m_clearsStatusText)
        emit setStatusText(text);
}

const TalvexStatusTexts::ProductTable& HarmonicModuleExt::faultTable() const
{
    // Built once on first use and shared by every instance.
    static const TalvexStatusTexts::ProductTable table = zephraFaultTable();
    return table;
}

// ---- View -------------------------------------------------------------------------------------

QWidget* HarmonicModuleExt::viewContainer()
{
    // The container is created on first request.
    if (!extMainControl)
        newViewContainer();
    return extMainControl;
}

void HarmonicModuleExt::wireView(MainView* view, std::initializer_list<const char*> moduleSignals)
{
    QWidget* container = viewContainer();
    // Only one view is kept: a second view, or any view when there is no container, is deleted, so
    // the caller must not use it afterwards.
    if (!container || m_view) {
        delete view;
        return;
    }
    m_view = view;
    container->layout()->addWidget(view);
    // The initial values are invoked before the connections are made.
    QMetaObject::invokeMethod(view, "setAddress", Q_ARG(int, busAddress()));
    QMetaObject::invokeMethod(view, "setSerialNumber", Q_ARG(QString, m_moduleSerial));
    QMetaObject::invokeMethod(view, "setFirmwareVersion", Q_ARG(QString, m_firmware));
    QMetaObject::invokeMethod(view, "setSystemInfoView", Q_ARG(bool, m_viewOptions.systemInfo));
    QMetaObject::invokeMethod(view, "setHumidityView", Q_ARG(bool, m_viewOptions.humidity));

    // Three sets of name-matched connections: the shared signals, the module's own extra signals,
    // and the view's actions back to this extension.
    for (const char* signature : kViewSignals)
        connect(this, signalText(signature).constData(), view, slotText(signature).constData());
    for (const char* signature : moduleSignals)
        connect(this, signalText(signature).constData(), view, slotText(signature).constData());
    for (const char* signature : kViewActions)
        connect(view, signalText(signature).constData(), this, slotText(signature).constData());
}

void HarmonicModuleExt::finishView(const QString& userArea)
{
    if (!m_view)
        return;
    // Linking comes first, so the panel and m_laserStateFromHost are settled before the current
    // error text, emission and setup are pushed.
    linkHostLaser();
    onDeviceErrorCodeChanged(m_device, m_errorCode);
    emit setEmission(m_emission);
    // Crystal position and interlock start hidden.
    emit setCrystalPositionVisibility(false);
    emit setInterlockIndicatorVisibility(false);
    updateFromSetupAndStatus();
    nameModule(userArea);
}
