/*
 * Drives a wavelength accessory. The constructor reads the settings, attaches the device and
 * creates register 0x31 for the centre wavelength. Each main-loop pass in normal mode builds the
 * view; once startup has read the minimum and maximum, it requests a wavelength read and marks the
 * extension ready. The register and the limits count in tenths, and they are converted to and from
 * the view's doubles. Device status and error changes become lamp and text signals, which are
 * wired to the view by signature tables.
 */
#include "cuveloext.h"

#include "accessorystatuslamps.h"
#include "cuveloview.h"
#include "devicedata.h"
#include "dhsettings.h"
#include "guiwidget.h"
#include "kvdevice.h"
#include "kvhandler.h"
#include "kvregister.h"
#include "pluginoffers.h"
#include "talvexstatustexts.h"
#include "talvexextkit.h"

#include <QDebug>
#include <QLayout>

using namespace TalvexExtKit;

namespace {

// Extension signals wired to the view's slots of the same names.
const char* const kViewSignals[] = {
    "setSerialNumber(QString)",
    "setFirmwareVersion(QString)",
    "setInterlockIndicator(Indicator::Color,bool)",
    "setUvShutterIndicator(Indicator::Color,bool)",
    "setVisShutterIndicator(Indicator::Color,bool)",
    "setIrShutterIndicator(Indicator::Color,bool)",
    "setStatusIndicator(Indicator::Color,bool)",
    "setStatusText(QString)",
    "setCenterWavelength(double)",
    "setCenterWavelengthRange(double,double)",
    "setSystemInfoView(bool)",
};
// View signals wired to the extension's slots of the same names.
const char* const kViewActions[] = {"centerWavelengthChanged(double)", "systemInfoViewChanged(bool)"};

// The setting behind the system-information panel; it defaults to true when absent.
const char kViewSystemInfoKey[] = "viewSystemInfo";

} // namespace

CuveloExt::CuveloExt(MarvoMainWindow* mainWindow, MainControlPanel* controlPanel, KVHandler* handler,
                     KVController* controller, DeviceHandler* deviceHandler, DHDataItem* item, QObject* parent)
    : DeviceExtensionBase(mainWindow, controlPanel, handler, controller, deviceHandler, item, parent)
{
    showViewForItemsBelow();
    setItemIcons(QStringLiteral(":/Cuvelo/images/Vantor-CUVELO_16.png"),
                 QStringLiteral(":/Cuvelo/images/Vantor-CUVELO_32.png"));
    readSettings();
    attachDevice();
    // Without an attached device there is no wavelength register; the other methods then see it as
    // null.
    if (m_device)
        m_wavelengthReg = createRegister(this, m_device, 0x31, PriorityHigh, "onRegWavelengthRead");
}

CuveloExt::~CuveloExt()
{
    writeSettings();
}

DHExtensionId CuveloExt::buildExtensionId()
{
    DHExtensionId id;
    id.type = AccessoryPrimary;
    id.name = QStringLiteral("Cuvelo Extension");
    id.title = id.name;
    // Matches any device of type 0x006B.
    id.deviceTypes.append(PluginOffers::anyDeviceEntry(0x006B, 0));
    id.libraryFile = QStringLiteral("CuveloPlugin.dll");
    id.version = QStringLiteral("1.3.1.1700");
    return id;
}

// ---- Settings ---------------------------------------------------------------------------------

void CuveloExt::readSettings()
{
    // Called once from the constructor, before any view exists.
    DHSettings settings;
    m_viewSystemInfo = settings.value(settingsKey(QLatin1String(kViewSystemInfoKey)), true).toBool();
}

void CuveloExt::writeSettings()
{
    DHSettings settings;
    // Called from the destructor, so a choice the view made is kept for the next run.
    settings.setValue(settingsKey(QLatin1String(kViewSystemInfoKey)), m_viewSystemInfo);
}

// ---- Main loop --------------------------------------------------------------------------------

void CuveloExt::extMainLoop()
{
    if (m_mode == DevModeNormal && !extReady) {
        createView();
        // The minimum is read first because the maximum step emits the range from both limits. The
        // read request and readiness follow only after both steps succeed.
        if (runStartupSteps({[this] { return readWavelengthMin(); }, [this] { return readWavelengthMax(); }})) {
            if (m_wavelengthReg)
                m_wavelengthReg->setReadRequest();
            becomeReady();
        }
    }
    // The view is disabled on every pass until the extension is ready.
    setViewEnabled(extReady);
}

bool CuveloExt::readWavelengthMin()
{
    QByteArray data;
    if (!startupReadRegister(0x33, &data, "readWavelengthMin - Timeout"))
        return false;
    // The value is read as unsigned 16-bit, so raw values above 32767 stay positive. The limits
    // stay in tenths.
    m_wavelengthMin = quint16(KVHandler::GetInt16(data, 0));
    qDebug() << "Wavelength min:" << m_wavelengthMin;
    return true;
}

bool CuveloExt::readWavelengthMax()
{
    QByteArray data;
    if (!startupReadRegister(0x32, &data, "readWavelengthMax - Timeout"))
        return false;
    m_wavelengthMax = quint16(KVHandler::GetInt16(data, 0));
    qDebug() << "Wavelength max:" << m_wavelengthMax;
    // For example, raw limits 3500 and 8000 emit the range 350.0 to 800.0.
    emit setCenterWavelengthRange(m_wavelengthMin * 0.1, m_wavelengthMax * 0.1);
    return true;
}

// ---- Centre wavelength ------------------------------------------------------------------------

void CuveloExt::onRegWavelengthRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                    quint32, bool)
{
    // Reads that usable rejects change nothing in the view.
    if (!usable(status, readData))
        return;
    emit setCenterWavelength(quint16(KVHandler::GetInt16(readData, 0)) * 0.1);
}

void CuveloExt::centerWavelengthChanged(double value)
{
    // Only values within the limits the device reported are written.
    const qint64 steps = qRound64(value * 10);
    if (steps < m_wavelengthMin || steps > m_wavelengthMax) {
        qDebug() << "CuveloExt: centre wavelength" << value << "outside" << m_wavelengthMin * 0.1 << "-"
                 << m_wavelengthMax * 0.1 << "not written";
        return;
    }
    queueWrite(m_wavelengthReg, u16Bytes(quint16(steps)));
}

void CuveloExt::systemInfoViewChanged(bool view)
{
    // Only stored here; it reaches the settings in writeSettings.
    m_viewSystemInfo = view;
}

// ---- Device slots -----------------------------------------------------------------------------

void CuveloExt::onDeviceStatusBitsChanged(KVDevice* device, quint32 statusBits)
{
    // The base handles the bits first, then the lamps and the status text are derived from them.
    DeviceExtensionBase::onDeviceStatusBitsChanged(device, statusBits);
    m_statusText = AccessoryStatusLamps::emitStatusBits(this, statusBits, 0x3000, [this, statusBits] {
        // Bit 8 drives the UV lamp, bit 9 the IR lamp and bit 10 the VIS lamp.
        emit setUvShutterIndicator(TalvexStatusTexts::bitLamp(statusBits, 8), false);
        emit setIrShutterIndicator(TalvexStatusTexts::bitLamp(statusBits, 9), false);
        emit setVisShutterIndicator(TalvexStatusTexts::bitLamp(statusBits, 10), false);
    });
    // The text is logged only while bit 0x8000 is clear.
    if (!(statusBits & 0x8000))
        qDebug() << "CuveloExt status:" << m_statusText;
}

void CuveloExt::onDeviceErrorCodeChanged(KVDevice* device, quint16 errorCode)
{
    DeviceExtensionBase::onDeviceErrorCodeChanged(device, errorCode);
    const TalvexStatusTexts::Update update = TalvexStatusTexts::accessoryErrorCode(errorCode, m_statusText);
    // The text is sent only when it changed, but the lamp is sent every time.
    if (update.statusTextChanged)
        emit setStatusText(update.statusText);
    emit setStatusIndicator(update.lamp, false);
}

// ---- View -------------------------------------------------------------------------------------

void CuveloExt::createView()
{
    GUIWidget* container = newViewContainer();
    // Without a container, no view is built on this pass.
    if (!container)
        return;
    auto* view = new CuveloView(container);
    if (QWidget* panel = hostPanel())
        view->setRemoteControlWidget(panel);
    container->layout()->addWidget(view);
    view->setAddress(busAddress());
    view->setSerialNumber(m_moduleSerial);
    view->setFirmwareVersion(m_firmware);
    view->setSystemInfoView(m_viewSystemInfo);

    // Each entry connects the signal and the slot with the same signature; adding an entry needs a
    // slot of that name on the view.
    for (const char* signature : kViewSignals)
        connect(this, signalText(signature).constData(), view, slotText(signature).constData());
    for (const char* signature : kViewActions)
        connect(view, signalText(signature).constData(), this, slotText(signature).constData());

    // Replays the current status bits and error code after the connections exist, so the new view
    // shows the device's present state.
    onDeviceStatusBitsChanged(m_device, m_statusBits);
    onDeviceErrorCodeChanged(m_device, m_errorCode);
    nameModule(QStringLiteral("CUVELO"));
}
