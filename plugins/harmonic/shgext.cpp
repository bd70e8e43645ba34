/*
 * Runs the SHG module's device side. The constructor creates six polled registers, and each
 * register hands its reads to one slot that scales the raw value and emits it for the view. In
 * normal mode the main loop builds the view and reads the oven set-point limits; on success it
 * re-requests every register, sends the one-time oven-on write and becomes ready. View actions
 * return through same-named slots as register writes, while device status bits and error codes set
 * lamps and text.
 */
#include "shgext.h"

#include "guiwidget.h"
#include "harmonicdescriptors.h"
#include "kvdevice.h"
#include "kvhandler.h"
#include "kvregister.h"
#include "shgview.h"
#include "talvexextkit.h"
#include "talvexstatustexts.h"

#include <QDebug>
#include <QLayout>
#include <QTime>

using namespace TalvexExtKit;

namespace {

// Extension signals wired to the view's slots of the same names.
const char* const kViewSignals[] = {
    "setWavelength(int)",
    "setSHGPowerMonitorValue(double)",
    "setOvenTempActual(double)",
    "setOvenTempSetpoint(double)",
    "setOvenTempSetpointRange(double,double)",
    "setSHGHumidityMonitorValue(double)",
    "setInterlockIndicator(Indicator::Color,bool)",
    "setStatusIndicator(Indicator::Color,bool)",
    "setStatusText(QString)",
    "setOvenStatusIndicator(Indicator::Color,bool)",
    "setOvenControl(bool)",
    "setSerialNumber(QString)",
    "setFirmwareVersion(QString)",
};
// View signals wired to the extension's slots of the same names.
const char* const kViewActions[] = {
    "wavelengthChanged(int)",    "ovenTempSetpointChanged(double)", "ovenControlChanged(bool)",
    "systemInfoViewChanged(bool)", "humidityViewChanged(bool)",
};


// The exact length a 0x51 answer must have; the limits are read from the signed 16-bit values at
// offsets 6 and 8.
constexpr int kLimitsBytes = 16;

} // namespace

SHGExt::SHGExt(MarvoMainWindow* mainWindow, MainControlPanel* controlPanel, KVHandler* handler,
               KVController* controller, DeviceHandler* deviceHandler, DHDataItem* item, QObject* parent)
    : DeviceExtensionBase(mainWindow, controlPanel, handler, controller, deviceHandler, item, parent)
{
    showViewForItemsBelow();
    setItemIcons(QStringLiteral(":/Harmonic/images/SHG_16.png"), QStringLiteral(":/Harmonic/images/SHG_32.png"));
    // Read before the view exists so createView can apply them; the destructor writes them back.
    m_viewOptions.read(this);
    attachDevice();
    // Without a device no register is created, so every register pointer stays null; the
    // read-request loop and the wavelength write check for that.
    if (!m_device)
        return;
    m_powerReg = createRegister(this, m_device, 0x10, PriorityHigh, "onRegSHGPowerMonitorRead");
    m_ovenTempReg = createRegister(this, m_device, 0x12, PriorityHigh, "onRegSHGOvenTempActualRead");
    m_ovenSetpointReg = createRegister(this, m_device, 0x21, PriorityHigh, "onRegSHGOvenTempSetpointRead");
    m_ovenControlReg = createRegister(this, m_device, 0x30, PriorityHigh, "onRegSHGOvenControlRead");
    m_humidityReg = createRegister(this, m_device, 0x13, PriorityHigh, "onRegSHGHumidityMonitorRead");
    m_wavelengthReg = createRegister(this, m_device, 0x19, PriorityHigh, "onRegSHGWavelengthRead");
}

SHGExt::~SHGExt()
{
    m_viewOptions.write(this);
}

DHExtensionId SHGExt::extGetExtensionId()
{
    return HarmonicDescriptors::shg();
}

// ---- Settings ---------------------------------------------------------------------------------

// ---- Main loop --------------------------------------------------------------------------------

void SHGExt::extMainLoop()
{
    // Until the limits are read, extReady stays false and each pass runs this block again.
    if (m_mode == DevModeNormal && !extReady) {
        createView();
        if (readOvenTemperatureLimits()) {
            // Polled since the construction, before the view existed: each register is asked
            // once more, so that the view gets a first value also of one that never changes.
            for (KVRegister* reg : {m_powerReg.data(), m_ovenTempReg.data(), m_ovenSetpointReg.data(),
                                    m_ovenControlReg.data(), m_humidityReg.data(), m_wavelengthReg.data()}) {
                if (reg)
                    reg->setReadRequest();
            }
            // The flag limits the oven-on write to the first ready phase of this object; any later
            // ready phase skips it.
            if (!m_startupOvenWriteDone) {
                ovenControlChanged(true);
                m_startupOvenWriteDone = true;
            }
            becomeReady();
        }
    }
    setViewEnabled(extReady);
}

bool SHGExt::readOvenTemperatureLimits()
{
    QByteArray data;
    if (!startupReadRegister(0x51, &data, "readOvenTemperatureLimits - Timeout"))
        return false;
    if (data.size() != kLimitsBytes) {
        // A successful answer of another length carries no limits.
        qDebug() << "readOvenTemperatureLimits - Timeout" << QTime::currentTime();
        extAddMessage(QStringLiteral("Error reading reg. 0x51 - ") + KVHandler::GetStatusMessage(RegGetSuccessful));
        return false;
    }
    // Both limits are in tenths of a degree: a raw 850 at offset 6 gives a maximum of 85.0, and
    // offset 8 gives the minimum.
    emit setOvenTempSetpointRange(s16(data, 8) / 10.0, s16(data, 6) / 10.0);
    return true;
}

// ---- Registers --------------------------------------------------------------------------------

void SHGExt::onRegSHGPowerMonitorRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                      quint32, bool)
{
    // Unsigned hundredths: the quint16 cast keeps raw values above 32767 positive, and raw 1234
    // gives 12.34.
    if (usable(status, readData))
        emit setSHGPowerMonitorValue(quint16(s16(readData)) / 100.0);
}

void SHGExt::onRegSHGOvenTempActualRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                        quint32, bool)
{
    // Signed tenths of a degree: raw -253 gives -25.3.
    if (usable(status, readData))
        emit setOvenTempActual(s16(readData) / 10.0);
}

void SHGExt::onRegSHGOvenTempSetpointRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                          QByteArray readData, quint32, bool)
{
    if (!usable(status, readData))
        return;
    // Raw tenths are kept; ovenTempSetpointChanged also overwrites this with the user's value.
    m_ovenSetpoint = s16(readData);
    emit setOvenTempSetpoint(m_ovenSetpoint / 10.0);
}

void SHGExt::onRegSHGOvenControlRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                     quint32, bool)
{
    if (!usable(status, readData))
        return;
    // Any nonzero first byte counts as on, so the 2 that ovenControlChanged writes reads back as
    // on.
    m_ovenOn = readData.at(0) != 0;
    emit setOvenControl(m_ovenOn);
}

void SHGExt::onRegSHGHumidityMonitorRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                         quint32, bool)
{
    if (usable(status, readData))
        emit setSHGHumidityMonitorValue(s16(readData));
}

void SHGExt::onRegSHGWavelengthRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                    quint32, bool)
{
    // Any nonzero raw value selects index 1, the second combo entry, and zero selects index 0.
    if (usable(status, readData))
        emit setWavelength(s16(readData) != 0 ? 1 : 0);
}

// ---- View actions -----------------------------------------------------------------------------

void SHGExt::wavelengthChanged(int index)
{
    // Select, then apply: 0x38 gets 0x01 and the index's high byte. Both are blocking writes.
    QByteArray data = u16Bytes(quint16(index));
    if (extKVHandler) {
        extKVHandler->registerWrite(extKVController, busAddress(), 0x20, data);
        data[0] = 0x01;
        extKVHandler->registerWrite(extKVController, busAddress(), 0x38, data);
    }
    // The re-read lets the view show the wavelength the module reports after the writes.
    if (m_wavelengthReg)
        m_wavelengthReg->setReadRequest();
}

void SHGExt::ovenTempSetpointChanged(double value)
{
    // Stored in tenths with the fraction dropped: 45.37 becomes 453.
    m_ovenSetpoint = qint16(value * 10);
    queueWrite(m_ovenSetpointReg, u16Bytes(quint16(m_ovenSetpoint)));
}

void SHGExt::ovenControlChanged(bool on)
{
    // The oven is set as requested, not toggled against the last read.
    queueWrite(m_ovenControlReg, u8Bytes(on ? 2 : 0));
}

void SHGExt::systemInfoViewChanged(bool view)
{
    m_viewOptions.systemInfo = view;
}

void SHGExt::humidityViewChanged(bool view)
{
    m_viewOptions.humidity = view;
}

// ---- Device slots -----------------------------------------------------------------------------

void SHGExt::onDeviceStatusBitsChanged(KVDevice* device, quint32 statusBits)
{
    DeviceExtensionBase::onDeviceStatusBitsChanged(device, statusBits);
    const TalvexStatusTexts::StatusBits status = TalvexStatusTexts::statusBitsOf(statusBits, 0x3000);
    emit setInterlockIndicator(status.interlockLamp, false);
    emit setStatusIndicator(status.statusLamp, false);
    // A fault overrides the decoded status color with red, since red is emitted second.
    if (status.fault)
        emit setStatusIndicator(Indicator::Red, false);
    // Stored even on a fault, because onDeviceErrorCodeChanged builds its update from it.
    m_statusText = status.statusText;
    if (!status.fault)
        emit setStatusText(m_statusText);
    // Bit 0x0004 set shows the oven lamp green; clear shows it red.
    emit setOvenStatusIndicator((statusBits & 0x0004) ? Indicator::Green : Indicator::Red, false);
}

void SHGExt::onDeviceErrorCodeChanged(KVDevice* device, quint16 errorCode)
{
    DeviceExtensionBase::onDeviceErrorCodeChanged(device, errorCode);
    // The text is pushed only when the update changed it, while the lamp is always set.
    const TalvexStatusTexts::Update update = TalvexStatusTexts::accessoryErrorCode(errorCode, m_statusText);
    if (update.statusTextChanged)
        emit setStatusText(update.statusText);
    emit setStatusIndicator(update.lamp, false);
}

// ---- View -------------------------------------------------------------------------------------

void SHGExt::createView()
{
    GUIWidget* container = newViewContainer();
    // Without a container no view is built; extMainLoop still goes on to read the limits.
    if (!container)
        return;
    auto* view = new SHGView(container);
    if (QWidget* panel = hostPanel())
        view->setRemoteControlWidget(panel);
    container->layout()->addWidget(view);
    view->setAddress(busAddress());
    view->setSerialNumber(m_moduleSerial);
    view->setFirmwareVersion(m_firmware);
    view->setSystemInfoView(m_viewOptions.systemInfo);
    view->setHumidityView(m_viewOptions.humidity);
    view->setWavelengthVisibility(true);

    // Connections are made by signature, so each entry needs a member of the same name and
    // argument types on both sides.
    for (const char* signature : kViewSignals)
        connect(this, signalText(signature).constData(), view, slotText(signature).constData());
    for (const char* signature : kViewActions)
        connect(view, signalText(signature).constData(), this, slotText(signature).constData());

    // Replays the last status bits, then the error code, so the new view starts with lamps and
    // text; the error-code update then starts from the text the bits just set.
    onDeviceStatusBitsChanged(m_device, m_statusBits);
    onDeviceErrorCodeChanged(m_device, m_errorCode);
    nameModule(QStringLiteral("SHG"));
}
