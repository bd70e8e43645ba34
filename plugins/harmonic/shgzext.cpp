#include "shgzext.h"

#include "devicedata.h"
#include "dhsettings.h"
#include "guiwidget.h"
#include "harmonicdescriptors.h"
#include "harmonichostlink.h"
#include "kvdevice.h"
#include "kvhandler.h"
#include "kvregister.h"
#include "shgzview.h"
#include "talvexextkit.h"
#include "talvexstatustexts.h"

#include <QDebug>
#include <QLayout>
#include <QTime>

using namespace TalvexExtKit;

namespace {

// Polled registers, in creation and start-up read order, with their handlers.
struct RegisterRow
{
    quint8 id;
    const char* slot;
};
const RegisterRow kRegisters[11] = {
    {0x33, "onRegOperatingSetupRead"},    {0x1A, "onRegShutterPositionRead"},
    {0x10, "onRegPowerMonitorRead"},      {0x17, "onRegOven1TempActualRead"},
    {0x25, "onRegOven1TempSetpointRead"}, {0x18, "onRegOven2TempActualRead"},
    {0x27, "onRegOven2TempSetpointRead"}, {0x30, "onRegOvensControlRead"},
    {0x16, "onRegHumidityMonitorRead"},   {0x31, "onRegLaserOnStatusRead"},
    {0x32, "onRegWavelengthRead"},
};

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
};
// View signals wired to the extension's slots of the same names.
const char* const kViewActions[] = {
    "wavelengthSelectorComboChanged(int)", "ovenModeComboChanged(int)",  "oven1SetpointChanged(double)",
    "oven2SetpointChanged(double)",        "crystalSpotSliderChanged(double)", "systemInfoViewChanged(bool)",
    "humidityViewChanged(bool)",
};

const char* const kFaultTexts[] = {
    nullptr,
    nullptr,
    nullptr,
    QT_TRANSLATE_NOOP("SHGZExt", "3: Low Voltage"),
    QT_TRANSLATE_NOOP("SHGZExt", "4: Memory Problem"),
    nullptr,
    nullptr,
    QT_TRANSLATE_NOOP("SHGZExt", "7: Board Temperature"),
    QT_TRANSLATE_NOOP("SHGZExt", "8: Oven 1 Temperature"),
    QT_TRANSLATE_NOOP("SHGZExt", "9: Oven 2 Temperature"),
    QT_TRANSLATE_NOOP("SHGZExt", "10: Oven 1 NTC"),
    QT_TRANSLATE_NOOP("SHGZExt", "11: Oven 2 NTC"),
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    QT_TRANSLATE_NOOP("SHGZExt", "16: Output Power"),
    QT_TRANSLATE_NOOP("SHGZExt", "17: Humidity Error"),
    QT_TRANSLATE_NOOP("SHGZExt", "18: Shutter in Wrong pos"),
    QT_TRANSLATE_NOOP("SHGZExt", "19: Laser ON Oven not ready"),
    nullptr,
    QT_TRANSLATE_NOOP("SHGZExt", "21: 3V3 Supply Out of Range"),
};

TalvexStatusTexts::ErrorTable faultTable()
{
    TalvexStatusTexts::ErrorTable table;
    table.texts = kFaultTexts;
    table.count = int(sizeof(kFaultTexts) / sizeof(kFaultTexts[0]));
    table.unknown = "";
    return table;
}

const char kViewSystemInfoKey[] = "viewSystemInfo";
const char kViewHumidityKey[] = "viewHumidity";

constexpr int kLimitsBytes = 16;
constexpr int kHighestWavelength = 4; // DUV

bool bit(quint32 value, int n)
{
    return (value >> n) & 1u;
}

} // namespace

SHGZExt::SHGZExt(MarvoMainWindow* mainWindow, MainControlPanel* controlPanel, KVHandler* handler,
                 KVController* controller, DeviceHandler* deviceHandler, DHDataItem* item, QObject* parent)
    : DeviceExtensionBase(mainWindow, controlPanel, handler, controller, deviceHandler, item, parent)
{
    setItemIcons(QStringLiteral(":/Harmonic/images/SHG_Zephra_16.png"),
                 QStringLiteral(":/Harmonic/images/SHG_Zephra_32.png"));
    readSettings();
    attachDevice();
    if (!m_device)
        return;
    for (int i = 0; i < 11; ++i)
        m_registers[i] = createRegister(this, m_device, kRegisters[i].id, PriorityHigh, kRegisters[i].slot);
    m_powerReg = m_registers[2];
    m_oven1SetpointReg = m_registers[4];
    m_oven2SetpointReg = m_registers[6];
    m_ovensReg = m_registers[7];
    m_laserOnReg = m_registers[9];
    m_wavelengthReg = m_registers[10];
}

SHGZExt::~SHGZExt()
{
    writeSettings();
}

DHExtensionId SHGZExt::extGetExtensionId()
{
    return HarmonicDescriptors::shgz();
}

// ---- Settings ---------------------------------------------------------------------------------

void SHGZExt::readSettings()
{
    DHSettings settings;
    m_viewSystemInfo = settings.value(settingsKey(QLatin1String(kViewSystemInfoKey)), true).toBool();
    m_viewHumidity = settings.value(settingsKey(QLatin1String(kViewHumidityKey)), true).toBool();
}

void SHGZExt::writeSettings()
{
    DHSettings settings;
    settings.setValue(settingsKey(QLatin1String(kViewSystemInfoKey)), m_viewSystemInfo);
    settings.setValue(settingsKey(QLatin1String(kViewHumidityKey)), m_viewHumidity);
}

// ---- Main loop --------------------------------------------------------------------------------

void SHGZExt::extMainLoop()
{
    if (m_mode == DevModeNormal) {
        createView();
        // A laser can hang its modules again after they are in mode Normal: until a panel is
        // held, every turn asks for it.
        if (!m_hostRemoteControl)
            linkHostLaser();
        if (!extReady
            && runStartupSteps({[this] { return readOvenTemperatureLimits(1); },
                                [this] { return readOvenTemperatureLimits(2); }})) {
            for (KVRegister* reg : m_registers) {
                if (reg)
                    reg->setReadRequest();
            }
            becomeReady();
        }
    }
    setViewEnabled(extReady);
}

bool SHGZExt::readOvenTemperatureLimits(int oven)
{
    const quint8 id = oven == 1 ? 0x50 : 0x51;
    QByteArray data;
    if (!startupReadRegister(id, &data, "readOvenTemperatureLimits - Timeout"))
        return false;
    if (data.size() != kLimitsBytes) {
        qDebug() << "readOvenTemperatureLimits - Timeout" << QTime::currentTime();
        extAddMessage(QStringLiteral("Error reading reg. 0x%1 - ").arg(QString::number(id, 16).toUpper())
                      + KVHandler::GetStatusMessage(RegGetSuccessful));
        return false;
    }
    const double min = s16(data, 8) / 100.0;
    const double max = s16(data, 6) / 100.0;
    if (oven == 1)
        emit setOven1TempSetpointRange(min, max);
    else
        emit setOven2TempSetpointRange(min, max);
    return true;
}

// ---- Registers --------------------------------------------------------------------------------

void SHGZExt::onRegOperatingSetupRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                      quint32, bool)
{
    if (!usable(status, readData))
        return;
    QByteArray bytes = readData.left(4);
    bytes.append(QByteArray(4 - bytes.size(), '\0'));
    m_operatingSetup = quint32(quint8(bytes[0])) | quint32(quint8(bytes[1])) << 8 | quint32(quint8(bytes[2])) << 16
                       | quint32(quint8(bytes[3])) << 24;
    updateFromSetupAndStatus();
}

void SHGZExt::onRegShutterPositionRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                       quint32, bool)
{
    if (usable(status, readData))
        emit setShutterPosition(quint8(readData.at(0)));
}

void SHGZExt::onRegPowerMonitorRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                    quint32, bool)
{
    if (!usable(status, readData))
        return;
    const double watts = quint16(s16(readData)) / 1000.0;
    emit setPowerMeasuredGreen_W(watts);
    emit setOutputPowerGreenMeasuredW(watts);
}

void SHGZExt::onRegOven1TempActualRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                       quint32, bool)
{
    if (usable(status, readData))
        emit setOven1TempActual(s16(readData) / 100.0);
}

void SHGZExt::onRegOven1TempSetpointRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                         QByteArray readData, quint32, bool)
{
    if (usable(status, readData))
        emit setOven1TempSetpoint(quint16(s16(readData)) / 100.0);
}

void SHGZExt::onRegOven2TempActualRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                       quint32, bool)
{
    if (usable(status, readData))
        emit setOven2TempActual(s16(readData) / 100.0);
}

void SHGZExt::onRegOven2TempSetpointRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                         QByteArray readData, quint32, bool)
{
    if (usable(status, readData))
        emit setOven2TempSetpoint(quint16(s16(readData)) / 100.0);
}

void SHGZExt::onRegOvensControlRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                    quint32, bool)
{
    if (!usable(status, readData))
        return;
    m_ovensOn = readData.at(0) != 0;
    emit setOvenMode(m_ovensOn ? 1 : 0);
    updateFromSetupAndStatus();
}

void SHGZExt::onRegHumidityMonitorRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                       quint32, bool)
{
    if (usable(status, readData))
        emit setHumidityMonitor(s16(readData) / 10);
}

void SHGZExt::onRegLaserOnStatusRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                     quint32, bool)
{
    if (!usable(status, readData))
        return;
    m_emission = readData.at(0) == 1;
    emit setEmission(m_emission);
}

void SHGZExt::onRegWavelengthRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                  quint32, bool)
{
    if (!usable(status, readData))
        return;
    m_wavelength = quint8(readData.at(0));
    clearMeasuredPowers();
    emit setWavelengthSelectorCombo(m_wavelength);
}

void SHGZExt::clearMeasuredPowers()
{
    emit setPowerMeasuredIR_W(0);
    emit setPowerMeasuredGreen_W(0);
    emit setPowerMeasuredUV_W(0);
    emit setPowerMeasuredDUV_W(0);
    emit setOutputPowerIRMeasuredW(0);
    emit setOutputPowerGreenMeasuredW(0);
    emit setOutputPowerUVMeasuredW(0);
    emit setOutputPowerDUVMeasuredW(0);
    if (m_powerReg)
        m_powerReg->setReadRequest();
}

void SHGZExt::updateFromSetupAndStatus()
{
    const quint32 setup = m_operatingSetup;
    const quint32 bits = m_statusBits;
    for (int item = 1; item <= 4; ++item)
        emit setWavelengthSelectorComboItemVisibility(item, bit(setup, 18 + item));
    emit setPowerMeasuredIR_WVisibility(bit(setup, 19));
    emit setPowerMeasuredGreen_WVisibility(bit(setup, 20));
    emit setPowerMeasuredUV_WVisibility(bit(setup, 21));
    emit setPowerMeasuredDUV_WVisibility(bit(setup, 22));
    emit setOutputPowerIRMeasuredWVisibility(bit(setup, 19));
    emit setOutputPowerGreenMeasuredWVisibility(bit(setup, 20));
    emit setOutputPowerUVMeasuredWVisibility(bit(setup, 21));
    emit setOutputPowerDUVMeasuredWVisibility(bit(setup, 22));

    const Indicator::Color ovenColour = m_ovensOn ? Indicator::Orange : Indicator::Grey;
    if (bit(setup, 9)) {
        emit setOven1TempActualVisibility(true);
        emit setOven1TempSetpointVisibility(true);
        emit setOven2TempActualVisibility(false);
        emit setOven2TempSetpointVisibility(false);
        emit setOvenStatusIndicator(ovenColour, !bit(bits, 1));
    } else if (bit(setup, 10)) {
        emit setOven1TempActualVisibility(true);
        emit setOven1TempSetpointVisibility(true);
        emit setOven2TempActualVisibility(true);
        emit setOven2TempSetpointVisibility(true);
        emit setOvenStatusIndicator(ovenColour, !(bit(bits, 1) && bit(bits, 2)));
    } else if (bit(setup, 11)) {
        emit setOvenStatusIndicator(Indicator::Grey, false);
    }
    emit setStatusIndicator(bit(bits, 0) ? Indicator::Green : Indicator::Grey, false);
    emit setHumidityStatusIndicator(bit(bits, 8) ? Indicator::Red : Indicator::Grey, false);
}

// ---- View actions -----------------------------------------------------------------------------

void SHGZExt::wavelengthSelectorComboChanged(int index)
{
    // The selector has OFF and four outputs; anything else is no wavelength of the module.
    if (index < 0 || index > kHighestWavelength) {
        qDebug() << "SHGZExt: wavelength index" << index << "outside 0-4 not written";
        return;
    }
    m_wavelength = quint8(index);
    queueWrite(m_wavelengthReg, u8Bytes(m_wavelength));
}

void SHGZExt::ovenModeComboChanged(int)
{
    // Every choice of the selector toggles the ovens against the last read.
    queueWrite(m_ovensReg, u8Bytes(m_ovensOn ? 0 : 1));
}

void SHGZExt::oven1SetpointChanged(double value)
{
    queueWrite(m_oven1SetpointReg, u16Bytes(quint16(qint16(value * 100))));
}

void SHGZExt::oven2SetpointChanged(double value)
{
    queueWrite(m_oven2SetpointReg, u16Bytes(quint16(qint16(value * 100))));
}

void SHGZExt::crystalSpotSliderChanged(double)
{
}

void SHGZExt::systemInfoViewChanged(bool view)
{
    m_viewSystemInfo = view;
}

void SHGZExt::humidityViewChanged(bool view)
{
    m_viewHumidity = view;
}

// ---- Host laser -------------------------------------------------------------------------------

void SHGZExt::onEmissionChanged(bool on)
{
    m_emission = on;
    emit setEmission(on);
}

void SHGZExt::onWavelengthChanged(uchar wavelength)
{
    // The laser counts its outputs from 0 (IR); the selector has OFF first.
    m_wavelength = quint8(qMin(int(wavelength) + 1, 0xFF));
    clearMeasuredPowers();
    emit setWavelengthSelectorCombo(m_wavelength);
}

void SHGZExt::dwlsEnabledChanged(bool on)
{
    qDebug() << "SHGZExt::dwlsEnabledChanged" << (on ? "true" : "false");
    emit setDynamicWavelengthFeature(on ? 1 : 0);
}

void SHGZExt::setpointDWLSChanged(double ir, double shg, double thg, double fhg)
{
    qDebug() << "SHGZExt::setpointDWLSChanged" << ir << shg << thg << fhg;
    m_dwlsSetpoints[0] = ir;
    m_dwlsSetpoints[1] = shg;
    m_dwlsSetpoints[2] = thg;
    m_dwlsSetpoints[3] = fhg;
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

void SHGZExt::setLaserPowerSetpointRange(double min, double max, int dec, QString unit)
{
    qDebug() << "SHGZExt::setLaserPowerSetpointRange" << min << max << dec << unit;
    setpointDWLSChanged(m_dwlsSetpoints[0], m_dwlsSetpoints[1], m_dwlsSetpoints[2], m_dwlsSetpoints[3]);
}

void SHGZExt::setMeasuredLaserPower(double, double maximum)
{
    m_laserPowerMaximum = maximum;
}

void SHGZExt::slotMeasuredLaserPowerChanged(double measured, double)
{
    emit setPowerMeasuredIR_W(measured);
    emit setOutputPowerIRMeasuredW(measured);
}

void SHGZExt::linkHostLaser()
{
    if (!m_view)
        return;
    HarmonicHostLink::Options options;
    options.laserOnRegister = m_laserOnReg;
    options.wavelengthRegister = m_wavelengthReg;
    options.selector = HarmonicHostLink::Selector::OffFirst;
    options.dwlsVisibility = true;
    options.fs10 = true;
    m_hostRemoteControl = HarmonicHostLink::link(this, m_item.data(), m_view, options);
}

// ---- Device slots -----------------------------------------------------------------------------

void SHGZExt::onDeviceStatusBitsChanged(KVDevice* device, quint32 statusBits)
{
    DeviceExtensionBase::onDeviceStatusBitsChanged(device, statusBits);
    updateFromSetupAndStatus();
}

void SHGZExt::onDeviceErrorCodeChanged(KVDevice* device, quint16 errorCode)
{
    DeviceExtensionBase::onDeviceErrorCodeChanged(device, errorCode);
    static const TalvexStatusTexts::ErrorTable table = faultTable();
    const TalvexStatusTexts texts("SHGZExt", table);
    emit setStatusText(texts.errorTextOf(errorCode, busAddress()));
}

// ---- View -------------------------------------------------------------------------------------

void SHGZExt::createView()
{
    GUIWidget* container = newViewContainer();
    if (!container)
        return;
    auto* view = new SHGZView(nullptr);
    m_view = view;
    container->layout()->addWidget(view);
    view->setAddress(busAddress());
    view->setSerialNumber(m_moduleSerial);
    view->setFirmwareVersion(m_firmware);
    view->setSystemInfoView(m_viewSystemInfo);
    view->setHumidityView(m_viewHumidity);

    for (const char* signature : kViewSignals)
        connect(this, signalText(signature).constData(), view, slotText(signature).constData());
    for (const char* signature : kViewActions)
        connect(view, signalText(signature).constData(), this, slotText(signature).constData());

    linkHostLaser();

    onDeviceErrorCodeChanged(m_device, m_errorCode);
    emit setEmission(m_emission);
    emit setCrystalPositionVisibility(false);
    emit setInterlockIndicatorVisibility(false);
    updateFromSetupAndStatus();
    if (m_device)
        m_device->deviceSetUserArea(QStringLiteral("SHG-Zephra"), false);
    placeView();
}
