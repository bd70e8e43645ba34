/*
 * Runs a TRESSAN accessory with up to three filter slots, each holding a set point in tenths. On
 * the first main-loop turn in mode Normal, it loads the settings, builds the view, reads each
 * slot's setup and range, assigns the start, stop and amplitude roles, then arms reads of the
 * set-point, monitor and setup registers. Set-point reads update start, stop, bandwidth and center
 * on the view, while edits in the view become clamped set-point writes. A 100 ms timer runs a
 * three-state sweep that moves the center from the stored start to the stored stop. Settings are
 * written back on destruction, but only if they were read.
 */
#include "tressanext.h"

#include "accessorystatuslamps.h"
#include "devicedata.h"
#include "dhsettings.h"
#include "guiwidget.h"
#include "kvdevice.h"
#include "kvhandler.h"
#include "kvregister.h"
#include "orderedwrites.h"
#include "pluginoffers.h"
#include "settingskeypart.h"
#include "talvexextkit.h"
#include "talvexstatustexts.h"
#include "tressanview.h"

#include <QDebug>
#include <QLayout>

#include <algorithm>
#include <cmath>

using namespace TalvexExtKit;

namespace {

// Extension signals wired to the view's slots of the same names.
const char* const kViewSignals[] = {
    "setSerialNumber(QString)",
    "setFirmwareVersion(QString)",
    "setInterlockIndicator(Indicator::Color,bool)",
    "setOutputShutterIndicator(Indicator::Color,bool)",
    "setIrShutterIndicator(Indicator::Color,bool)",
    "setStatusIndicator(Indicator::Color,bool)",
    "setStatusText(QString)",
    "setMonitorInputGain(double)",
    "setMonitorInput(double)",
    "setCenter(double)",
    "setCenterRange(double,double)",
    "setBandwidth(double)",
    "setBandwidthRange(double,double)",
    "setStart(double)",
    "setStartRange(double,double)",
    "setStop(double)",
    "setStopRange(double,double)",
    "setAmplitude(double)",
    "setAmplitudeRange(double,double)",
    "enableBandwidth(bool)",
    "enableStartStop(bool)",
    "enableAmplitude(bool)",
    "enableCenterSweep(bool)",
    "setFixedStart(bool,double)",
    "setFixedStop(bool,double)",
    "setSweepType(int)",
    "setSweepStartWavelength(double)",
    "setSweepStopWavelength(double)",
    "setSweepStartStopWavelengthRange(double,double)",
    "setSweepStep(double)",
    "setSweepStepRange(double,double)",
    "setSweepSpeed(double)",
    "setSweepSpeedRange(double,double)",
    "setSweepWavelengthValue(double)",
    "setSweepStatus(bool)",
};

// View signals wired to the extension's slots of the same names.
const char* const kViewActions[] = {
    "centerChanged(double)",
    "bandwidthChanged(double)",
    "startChanged(double)",
    "stopChanged(double)",
    "amplitudeChanged(double)",
    "sweepTypeChanged(int)",
    "sweepStartWavelengthChanged(double)",
    "sweepStopWavelengthChanged(double)",
    "sweepStepChanged(double)",
    "sweepSpeedChanged(double)",
    "sweepButtonClicked(bool)",
    "systemInfoViewChanged(bool)",
    "outputPowerMonitorViewChanged(bool)",
    "largeBandwidthAllowed(bool)",
    "smallBandwidthAllowed(bool)",
    "homeFilterClicked()",
};

// Setup byte of a filter slot.
constexpr quint8 kFitted = 0x01;
// Role bits, checked only when kFitted is set: amplitude takes precedence over stop, and a fitted
// slot with neither bit is a start filter.
constexpr quint8 kAmplitudeFilter = 0x02;
constexpr quint8 kStopFilter = 0x08;

// Setup and range registers of slot n are kSetupRegisters[n - 1] and the next one.
constexpr quint8 kSetupRegisters[] = {0x90, 0xA0, 0xB0};

// The bandwidth restrictions.
constexpr double kLargeBandwidth = 100.0;
// Used as the maximum bandwidth while large bandwidths are restricted (kLargeBandwidth), and as
// the minimum while small ones are restricted (kSmallBandwidth).
constexpr double kSmallBandwidth = 10.0;

// The smallest step and interval the view offers; a stored 0 counts as these.
constexpr quint32 kSmallestStep = 100;       // pm
constexpr quint16 kSmallestInterval = 2;     // tenths of a second
// One tick is one tenth of a second, so a stored interval of N tenths means N ticks.
constexpr int kSweepTickMs = 100;

const char kViewSystemInfoKey[] = "viewSystemInfo";
const char kViewMonitorKey[] = "viewOutputPowerMonitor";
const char kLargeRestrictionKey[] = "bandwidthLargeRestriction";
const char kSmallRestrictionKey[] = "bandwidthSmallRestriction";
// The sweep keys go through sweepKey and so are kept per device; the view and restriction keys
// above are not.
const char kSweepTypeKey[] = "sweepType";
const char kSweepStartKey[] = "sweepStartWavelength";
const char kSweepStopKey[] = "sweepStopWavelength";
const char kSweepStepKey[] = "sweepStep";
const char kSweepSpeedKey[] = "sweepSpeed";

// The whole number nearest to x, halves upward.
double nearest(double x)
{
    // For example, 2.5 gives 3 and -2.5 gives -2.
    return std::floor(x + 0.5);
}

// nearest(x * 10) when it is a count the setting can hold; -1 otherwise.
qint64 tenthsOf(double x, double maximum)
{
    // NaN and infinities are rejected before rounding.
    if (!std::isfinite(x))
        return -1;
    const double tenths = nearest(x * 10.0);
    // For example, x = 12.34 gives 123.4, which rounds to 123; x = -0.04 gives -0.4, which rounds
    // to 0 and is still accepted.
    return tenths < 0.0 || tenths > maximum ? -1 : qint64(tenths);
}

} // namespace

TressanExt::TressanExt(MarvoMainWindow* mainWindow, MainControlPanel* controlPanel, KVHandler* handler,
                       KVController* controller, DeviceHandler* deviceHandler, DHDataItem* item, QObject* parent)
    : DeviceExtensionBase(mainWindow, controlPanel, handler, controller, deviceHandler, item, parent)
{
    showViewForItemsBelow();
    setItemIcons(QStringLiteral(":/Tressan/images/Vantor_TRESSAN_16.png"),
                 QStringLiteral(":/Tressan/images/Vantor_TRESSAN_32.png"));
    // The registers are created only when attachDevice leaves a device; otherwise the register
    // members stay null.
    attachDevice();
    if (KVDevice* device = m_device.data()) {
        // Registers 0x32 to 0x34 hold the set points of slots 1 to 3 and are read back through
        // onSetPointRead.
        m_slotRegs[0] = createRegister(this, device, 0x32, PriorityHigh, "onRegFilter1Read");
        m_slotRegs[1] = createRegister(this, device, 0x33, PriorityHigh, "onRegFilter2Read");
        m_slotRegs[2] = createRegister(this, device, 0x34, PriorityHigh, "onRegFilter3Read");
        m_monitorGainReg = createRegister(this, device, 0x31, PriorityLow, "onRegMonitorGainRead");
        m_monitorReg = createRegister(this, device, 0x13, PriorityHigh, "onRegMonitorRead");
        m_setupBitsReg = createRegister(this, device, 0x30, PriorityHigh, "onRegSetupBitsRead");
    }
    // Settings wait for the first turn in mode Normal: the sweep values need the device's
    // unique id.
    connect(&m_sweepTimer, &QTimer::timeout, this, &TressanExt::sweepLoop);
    m_sweepTimer.setInterval(kSweepTickMs);
    // The timer starts at once; sweepLoop does nothing until the device is in mode Normal and the
    // extension is ready.
    m_sweepTimer.start();
}

TressanExt::~TressanExt()
{
    writeSettings();
}

DHExtensionId TressanExt::buildExtensionId()
{
    DHExtensionId id;
    id.type = AccessoryPrimary;
    id.name = QStringLiteral("Tressan Extension");
    id.title = id.name;
    id.deviceTypes.append(PluginOffers::anyDeviceEntry(0x0068, 0));
    id.libraryFile = QStringLiteral("TressanPlugin.dll");
    id.version = QStringLiteral("1.3.1.1700");
    return id;
}

// Clamps the value to the slot's range, then rounds it to tenths. For example, with a range of 500
// to 600, 523.46 becomes 5235 and 700 becomes 6000.
quint16 TressanExt::setPointValue(double value, double lower, double upper)
{
    const double bounded = std::min(std::max(value, lower), upper);
    return quint16(std::trunc(bounded * 10.0 + 0.5));
}

// ---- Settings ---------------------------------------------------------------------------------

QString TressanExt::sweepKey(const char* key)
{
    // Needs m_uniqueId, which extMainLoop sets before it calls readSettings.
    return settingsKey(settingsKeyPart(m_uniqueId) + QLatin1Char('/') + QLatin1String(key));
}

void TressanExt::readSettings()
{
    DHSettings settings;
    m_viewSystemInfo = settings.value(settingsKey(QLatin1String(kViewSystemInfoKey)), false).toBool();
    m_viewOutputPowerMonitor = settings.value(settingsKey(QLatin1String(kViewMonitorKey)), false).toBool();
    m_largeRestriction = settings.value(settingsKey(QLatin1String(kLargeRestrictionKey)), false).toBool();
    m_smallRestriction = settings.value(settingsKey(QLatin1String(kSmallRestrictionKey)), false).toBool();
    m_sweepType = settings.value(sweepKey(kSweepTypeKey), 0).toInt();
    m_sweepStart = settings.value(sweepKey(kSweepStartKey), 0).toUInt();
    m_sweepStop = settings.value(sweepKey(kSweepStopKey), 0).toUInt();
    m_sweepStep = settings.value(sweepKey(kSweepStepKey), 0).toUInt();
    // The speed is stored as tenths of a second and narrowed to 16 bits here.
    m_sweepInterval = quint16(settings.value(sweepKey(kSweepSpeedKey), 0).toUInt());
}

void TressanExt::writeSettings()
{
    // Settings that were never read (the device never reached mode Normal) stay as stored.
    if (!m_settingsLoaded)
        return;
    DHSettings settings;
    settings.setValue(settingsKey(QLatin1String(kViewSystemInfoKey)), m_viewSystemInfo);
    settings.setValue(settingsKey(QLatin1String(kViewMonitorKey)), m_viewOutputPowerMonitor);
    settings.setValue(settingsKey(QLatin1String(kLargeRestrictionKey)), m_largeRestriction);
    settings.setValue(settingsKey(QLatin1String(kSmallRestrictionKey)), m_smallRestriction);
    settings.setValue(sweepKey(kSweepTypeKey), m_sweepType);
    settings.setValue(sweepKey(kSweepStartKey), m_sweepStart);
    settings.setValue(sweepKey(kSweepStopKey), m_sweepStop);
    settings.setValue(sweepKey(kSweepStepKey), m_sweepStep);
    settings.setValue(sweepKey(kSweepSpeedKey), int(m_sweepInterval));
}

// ---- Main loop and start-up -------------------------------------------------------------------

void TressanExt::extMainLoop()
{
    // Until the extension is ready, this block runs on every turn in mode Normal; m_settingsLoaded
    // makes the settings load only once.
    if (m_mode == DevModeNormal && !extReady) {
        if (!m_settingsLoaded && m_device) {
            m_uniqueId = m_device->uniqueId();
            readSettings();
            m_settingsLoaded = true;
        }
        createView();
        // All three setups are read before any range, because readFilterRange skips slots whose
        // setup lacks kFitted.
        if (runStartupSteps({[this] { return readFilterSetup(1); }, [this] { return readFilterSetup(2); },
                             [this] { return readFilterSetup(3); }, [this] { return readFilterRange(1); },
                             [this] { return readFilterRange(2); }, [this] { return readFilterRange(3); }})) {
            // Runs only after every range is known, since it emits those ranges to the view.
            applyFilterSetup();
            // The periodic reads start only after the roles are assigned; onSetPointRead ignores a
            // slot that matches no role.
            for (KVRegister* reg : {m_slotRegs[0].data(), m_slotRegs[1].data(), m_slotRegs[2].data(), m_monitorReg.data(),
                                    m_monitorGainReg.data(), m_setupBitsReg.data()}) {
                if (reg)
                    reg->setReadRequest();
            }
            becomeReady();
        }
    }
    // Repeated on each turn, so the view is enabled only while the extension is ready.
    setViewEnabled(extReady);
}

bool TressanExt::readFilterSetup(int slot)
{
    QByteArray data;
    // The setup register of slot n is kSetupRegisters[n - 1]; for slot 2, that is 0xA0.
    if (!startupReadRegister(kSetupRegisters[slot - 1], &data, "readFilterSetup - Timeout"))
        return false;
    // Only the low byte of the 16-bit value carries the setup bits.
    const quint8 setup = quint8(KVHandler::GetInt16(data, 0) & 0xFF);
    m_setup[slot - 1] = setup;
    // A role once given stays; a later slot of the same kind takes it over.
    if (setup & kFitted) {
        if (setup & kAmplitudeFilter)
            m_amplitudeSlot = slot;
        else if (setup & kStopFilter)
            m_stopSlot = slot;
        else
            m_startSlot = slot;
    }
    return true;
}

bool TressanExt::readFilterRange(int slot)
{
    // An unfitted slot needs no range and counts as read.
    if (!(m_setup[slot - 1] & kFitted))
        return true;
    QByteArray data;
    if (!startupReadRegister(quint8(kSetupRegisters[slot - 1] + 1), &data, "readFilterRange - Timeout"))
        return false;
    // Two 16-bit values in tenths; for example, 5000 at byte 0 gives a lower edge of 500.0.
    m_lower[slot - 1] = KVHandler::GetInt16(data, 0) * 0.1;
    m_upper[slot - 1] = KVHandler::GetInt16(data, 2) * 0.1;
    return true;
}

// ---- Band control -----------------------------------------------------------------------------

void TressanExt::applyFilterSetup()
{
    const auto lower = [this](int slot) { return m_lower[slot - 1]; };
    const auto upper = [this](int slot) { return m_upper[slot - 1]; };
    // With only a stop filter, start is fixed at the stop slot's lower edge; with only a start
    // filter, stop is fixed at the start slot's upper edge. Neither case offers a center sweep.
    if (m_stopSlot && !m_startSlot) {
        emit enableStartStop(true);
        emit setStopRange(lower(m_stopSlot), upper(m_stopSlot));
        emit setStartRange(lower(m_stopSlot), upper(m_stopSlot));
        emit setFixedStart(true, lower(m_stopSlot));
        emit enableCenterSweep(false);
    } else if (m_startSlot && !m_stopSlot) {
        emit enableStartStop(true);
        emit setStartRange(lower(m_startSlot), upper(m_startSlot));
        emit setStopRange(lower(m_startSlot), upper(m_startSlot));
        emit setFixedStop(true, upper(m_startSlot));
        emit enableCenterSweep(false);
    } else if (m_startSlot && m_stopSlot && upper(m_stopSlot) > lower(m_startSlot)) {
        emit enableBandwidth(true);
        emit enableStartStop(true);
        emit setStartRange(lower(m_startSlot), upper(m_startSlot));
        emit setStopRange(lower(m_stopSlot), upper(m_stopSlot));
        m_maxBandwidth = m_largeRestriction ? kLargeBandwidth : upper(m_stopSlot) - lower(m_startSlot);
        m_minBandwidth = m_smallRestriction ? kSmallBandwidth : 0.0;
        emit setBandwidthRange(m_minBandwidth, m_maxBandwidth);
        emit setSweepType(m_sweepType);
        // These ranges match the smallest step of 100 pm (0.1) and the smallest interval of 2
        // tenths (0.2 s).
        emit setSweepStepRange(0.1, 100);
        // The step is kept in pm and shown in nm; the interval is kept in tenths of a second and
        // shown in seconds.
        emit setSweepStep(m_sweepStep / 1000.0);
        emit setSweepSpeedRange(0.2, 25);
        emit setSweepSpeed(m_sweepInterval / 10.0);
        emit setSweepWavelengthValue(0);
        emit enableCenterSweep(true);
    }
    if (m_amplitudeSlot) {
        emit enableAmplitude(true);
        emit setAmplitudeRange(lower(m_amplitudeSlot), upper(m_amplitudeSlot));
    }
}

void TressanExt::writeSetPoint(int slot, double value)
{
    // Slot 0 means the role was never assigned, so writes for a missing filter are dropped.
    if (slot < 1 || slot > SlotCount)
        return;
    // Within the slot's range: the filter cannot go further, and the register holds no
    // negative value.
    queueWrite(m_slotRegs[slot - 1], u16Bytes(setPointValue(value, m_lower[slot - 1], m_upper[slot - 1])));
}

bool TressanExt::bandWriteUnsent() const
{
    // Only the band's slots are checked; the amplitude slot does not hold up a sweep.
    for (int slot : {m_startSlot, m_stopSlot}) {
        if (slot >= 1 && slot <= SlotCount && OrderedWrites::unsent(m_slotRegs[slot - 1]))
            return true;
    }
    return false;
}

void TressanExt::onSetPointRead(int slot, RegGetStatusTypes status, const QByteArray& data, bool requested)
{
    if (!usable(status, data))
        return;
    // Tenths: a raw value of 5321 gives 532.1.
    const double value = KVHandler::GetInt16(data, 0) * 0.1;
    if (slot == m_stopSlot) {
        m_stop = value;
        emit setStop(value);
        updateCenterAndBandwidth(requested);
    } else if (slot == m_startSlot) {
        m_start = value;
        emit setStart(value);
        updateCenterAndBandwidth(requested);
    } else if (slot == m_amplitudeSlot) {
        emit setAmplitude(value);
    }
}

void TressanExt::updateCenterAndBandwidth(bool requested)
{
    // Center and bandwidth exist only with both filters.
    if (!m_startSlot || !m_stopSlot)
        return;
    m_bandwidth = m_stop - m_start;
    // While start is above stop, neither bandwidth nor center is emitted.
    if (m_bandwidth < 0)
        return;
    emit setBandwidth(m_bandwidth);
    if (requested) {
        // Only on requested reads is the center range recomputed. For example, edges of 400 and
        // 750 with a bandwidth of 50 allow centers from 425 to 725.
        const double half = m_bandwidth / 2;
        const double min = m_lower[m_startSlot - 1] + half;
        const double max = m_upper[m_stopSlot - 1] - half;
        emit setCenterRange(min, max);
        emit setSweepStartStopWavelengthRange(min, max);
        emit setSweepStartWavelength(m_sweepStart / 1000.0);
        emit setSweepStopWavelength(m_sweepStop / 1000.0);
    }
    m_center = m_start + m_bandwidth / 2;
    emit setCenter(m_center);
}

void TressanExt::onRegFilter1Read(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData, quint32,
                                  bool requested)
{
    onSetPointRead(1, status, readData, requested);
}

void TressanExt::onRegFilter2Read(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData, quint32,
                                  bool requested)
{
    onSetPointRead(2, status, readData, requested);
}

void TressanExt::onRegFilter3Read(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData, quint32,
                                  bool requested)
{
    onSetPointRead(3, status, readData, requested);
}

void TressanExt::centerChanged(double value)
{
    m_center = value;
    // The center moves both edges by the same amount, so the bandwidth is kept.
    m_start = value - m_bandwidth / 2;
    m_stop = value + m_bandwidth / 2;
    writeSetPoint(m_startSlot, m_start);
    writeSetPoint(m_stopSlot, m_stop);
}

void TressanExt::bandwidthChanged(double value)
{
    // Whole nanometres; a negative bandwidth is no band.
    const qint64 tenths = tenthsOf(value, 1e7);
    if (tenths < 0)
        return;
    // Integer division drops the fraction: 12.34 gives 123 tenths, then 12.
    m_bandwidth = double(tenths / 10);
    m_start = m_center - m_bandwidth / 2;
    m_stop = m_center + m_bandwidth / 2;
    // A band that would cross a slot's edge is shifted back inside it. For example, center 410
    // with bandwidth 40 and a lower edge of 400 gives start 400 and stop 440.
    if (m_startSlot && m_lower[m_startSlot - 1] > m_start) {
        m_start = m_lower[m_startSlot - 1];
        m_stop = m_start + m_bandwidth;
    } else if (m_stopSlot && m_stop > m_upper[m_stopSlot - 1]) {
        m_stop = m_upper[m_stopSlot - 1];
        m_start = m_stop - m_bandwidth;
    }
    writeSetPoint(m_startSlot, m_start);
    writeSetPoint(m_stopSlot, m_stop);
}

void TressanExt::startChanged(double value)
{
    m_start = value;
    writeSetPoint(m_startSlot, m_start);
    if (!m_stopSlot)
        return;
    // The other edge moves to keep the bandwidth between its limits. For example, start 500, stop
    // 650 and a maximum of 100 give stop 600.
    const double d = m_stop - value;
    if (d > m_maxBandwidth)
        m_stop = value + m_maxBandwidth;
    else if (d < m_minBandwidth)
        m_stop = value + m_minBandwidth;
    writeSetPoint(m_stopSlot, m_stop);
}

void TressanExt::stopChanged(double value)
{
    m_stop = value;
    writeSetPoint(m_stopSlot, m_stop);
    if (!m_startSlot)
        return;
    const double d = value - m_start;
    if (d > m_maxBandwidth)
        m_start = value - m_maxBandwidth;
    else if (d < m_minBandwidth)
        m_start = value - m_minBandwidth;
    writeSetPoint(m_startSlot, m_start);
}

void TressanExt::amplitudeChanged(double value)
{
    writeSetPoint(m_amplitudeSlot, value);
}

void TressanExt::largeBandwidthAllowed(bool allowed)
{
    // The view reports the permission, so the restriction is its negation. applyFilterSetup
    // recomputes the limits, and bandwidthChanged rewrites the current band under them.
    m_largeRestriction = !allowed;
    applyFilterSetup();
    bandwidthChanged(m_bandwidth);
}

void TressanExt::smallBandwidthAllowed(bool allowed)
{
    m_smallRestriction = !allowed;
    applyFilterSetup();
    bandwidthChanged(m_bandwidth);
}

// ---- Sweep ------------------------------------------------------------------------------------

void TressanExt::sweepTypeChanged(int index)
{
    // Type 1 repeats from the sweep's start on reaching its stop; any other type ends the sweep
    // there.
    m_sweepType = index;
}

void TressanExt::sweepStartWavelengthChanged(double value)
{
    // Stored in pm: 532.1 nm gives 5321 tenths, which becomes 532100. The limit keeps the product
    // within a quint32.
    const qint64 tenths = tenthsOf(value, 42949672.0);
    if (tenths >= 0)
        m_sweepStart = quint32(tenths * 100);
}

void TressanExt::sweepStopWavelengthChanged(double value)
{
    const qint64 tenths = tenthsOf(value, 42949672.0);
    if (tenths >= 0)
        m_sweepStop = quint32(tenths * 100);
}

void TressanExt::sweepStepChanged(double value)
{
    const qint64 tenths = tenthsOf(value, 42949672.0);
    if (tenths >= 0)
        m_sweepStep = quint32(tenths * 100);
}

void TressanExt::sweepSpeedChanged(double seconds)
{
    // Seconds to tenths, which are also ticks: 1.5 s gives 15.
    const qint64 tenths = tenthsOf(seconds, 0xFFFF);
    if (tenths >= 0)
        m_sweepInterval = quint16(tenths);
}

void TressanExt::sweepButtonClicked(bool)
{
    // Each click toggles the request whatever the button reports; sweepLoop picks up the change on
    // its next tick.
    m_sweepRequest = !m_sweepRequest;
}

void TressanExt::sweepLoop()
{
    // Each accessory sweeps on its own; only a nested call on this one is kept out.
    if (m_inSweepLoop)
        return;
    m_inSweepLoop = true;
    // Clears the flag on every return below.
    struct Clear
    {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{m_inSweepLoop};

    if (m_mode != DevModeNormal || !extReady)
        return;
    // A stored 0 for the step or the interval falls back to the smallest values.
    const quint32 step = m_sweepStep ? m_sweepStep : kSmallestStep;
    const quint32 interval = m_sweepInterval ? m_sweepInterval : kSmallestInterval;
    // State 0 waits for a request while nothing is busy, state 1 moves to the sweep's start, and
    // state 2 steps through the sweep.
    switch (m_sweepState) {
    case 0:
        if (m_sweepRequest && !busy())
            m_sweepState = 1;
        return;
    case 1:
        m_sweepCurrent = m_sweepStart;
        // The tick that sends a point counts as one: with an interval of 15, the point is held for
        // this tick plus 14 counted ticks, which is 1.5 s.
        m_waitTicks = interval - 1;
        emit setSweepWavelengthValue(m_sweepCurrent / 1000.0);
        centerChanged(m_sweepCurrent / 1000.0);
        emit setSweepStatus(true);
        m_sweepState = 2;
        return;
    default:
        break;
    }
    // A second click clears the request and ends the sweep at the next tick.
    if (!m_sweepRequest) {
        emit setSweepStatus(false);
        m_sweepState = 0;
        return;
    }
    // A point is held from the time its set points were sent: the next one queued earlier would
    // replace them on the register before they reach the module.
    if (busy() || bandWriteUnsent())
        return;
    if (m_waitTicks != 0) {
        --m_waitTicks;
        return;
    }
    if (m_sweepCurrent < m_sweepStop) {
        // The last step is capped at stop, and the 64-bit sum cannot wrap. For example, start
        // 500000, stop 510000 and step 3000 reach 509000 and then 510000.
        m_sweepCurrent = quint32(std::min<quint64>(m_sweepStop, quint64(m_sweepCurrent) + step));
    } else if (m_sweepType == 1) {
        m_sweepCurrent = m_sweepStart;
    } else {
        m_sweepRequest = false;
        emit setSweepStatus(false);
        m_sweepState = 0;
        return;
    }
    m_waitTicks = interval - 1;
    emit setSweepWavelengthValue(m_sweepCurrent / 1000.0);
    centerChanged(m_sweepCurrent / 1000.0);
}

// ---- Other registers and view actions ---------------------------------------------------------

void TressanExt::onRegMonitorGainRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                      quint32, bool)
{
    // The gain is read as a signed 8-bit value.
    if (usable(status, readData))
        emit setMonitorInputGain(KVHandler::GetInt8(readData, 0));
}

void TressanExt::onRegMonitorRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData, quint32,
                                  bool)
{
    if (usable(status, readData))
        emit setMonitorInput(KVHandler::GetInt16(readData, 0));
}

void TressanExt::onRegSetupBitsRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                    quint32, bool)
{
    if (usable(status, readData))
        m_setupBits = KVHandler::GetInt16(readData, 0);
}

void TressanExt::homeFilterClicked()
{
    // Sets bit 0 on top of the last setup bits that were read, leaving the other bits unchanged.
    queueWrite(m_setupBitsReg, u16Bytes(quint16(m_setupBits | 0x0001)));
}

void TressanExt::systemInfoViewChanged(bool view)
{
    // Only stored here; the choice is saved by writeSettings on destruction.
    m_viewSystemInfo = view;
}

void TressanExt::outputPowerMonitorViewChanged(bool view)
{
    m_viewOutputPowerMonitor = view;
}

// ---- Status -----------------------------------------------------------------------------------

void TressanExt::onDeviceStatusBitsChanged(KVDevice* device, quint32 statusBits)
{
    DeviceExtensionBase::onDeviceStatusBitsChanged(device, statusBits);
    // Bits 12 to 14: a filter is moving.
    m_statusText = AccessoryStatusLamps::emitStatusBits(this, statusBits, 0x7000, [this, statusBits] {
        emit setOutputShutterIndicator(TalvexStatusTexts::bitLamp(statusBits, 8), false);
        emit setIrShutterIndicator(TalvexStatusTexts::bitLamp(statusBits, 9), false);
    });
}

void TressanExt::onDeviceErrorCodeChanged(KVDevice* device, quint16 errorCode)
{
    DeviceExtensionBase::onDeviceErrorCodeChanged(device, errorCode);
    const TalvexStatusTexts::Update update = TalvexStatusTexts::accessoryErrorCode(errorCode, m_statusText);
    // A cleared error gives the line back to the status bits' text rather than keep the error
    // on it.
    emit setStatusText(errorCode != 0 ? update.statusText : m_statusText);
    emit setStatusIndicator(update.lamp, false);
}

// ---- View -------------------------------------------------------------------------------------

void TressanExt::createView()
{
    GUIWidget* container = newViewContainer();
    // Without a container no view is built, and the view is not wired.
    if (!container)
        return;
    auto* view = new TressanView(container);
    // The host laser's operating panel, shown inside the accessory's view.
    if (QWidget* panel = hostPanel())
        view->setRemoteControlWidget(panel);
    container->layout()->addWidget(view);
    view->setAddress(busAddress());
    view->setSerialNumber(m_moduleSerial);
    view->setFirmwareVersion(m_firmware);
    view->setSystemInfoView(m_viewSystemInfo);
    view->setOutputPowerMonitorView(m_viewOutputPowerMonitor);
    view->setAllowLargeBandwidth(!m_largeRestriction);
    view->setAllowSmallBandwidth(!m_smallRestriction);

    // String-based connections: a signature that the view lacks fails only at run time, and only a
    // warning is given.
    for (const char* signature : kViewSignals)
        connect(this, signalText(signature).constData(), view, slotText(signature).constData());
    for (const char* signature : kViewActions)
        connect(view, signalText(signature).constData(), this, slotText(signature).constData());

    // Replays the current status and error code so that the new view starts filled.
    onDeviceStatusBitsChanged(m_device, m_statusBits);
    onDeviceErrorCodeChanged(m_device, m_errorCode);
    nameModule(QStringLiteral("TRESSAN"));
}
