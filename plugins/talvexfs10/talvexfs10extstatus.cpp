// The FS-10's state registers, status bits, error code, interlock and sub-module errors.
#include "talvexfs10ext.h"

#include "kvhandler.h"
#include "kvregister.h"
#include "talvexextkit.h"

#include <QDebug>

using namespace TalvexExtKit;

namespace {

// Masks for single bits of the device status word passed to onDeviceStatusBitsChanged and returned
// by statusBits().
constexpr quint32 StretcherReadyBit = 1u << 11;
constexpr quint32 SeedClockStableBit = 1u << 12;
constexpr quint32 StretcherErrorBit = 1u << 19;
constexpr quint32 TuningSteadyBit = 1u << 20;
// Compared with the low byte of the error code. It matches index 16 of the errors list, "Module
// error present".
constexpr quint8 ModuleErrorPresent = 16;

} // namespace

const TalvexStatusTexts::ProductTable& TalvexFS10Ext::statusTables()
{
    // The lambda runs once, on the first call, under C++ function-local static initialisation, and
    // every call returns the same object. QT_TRANSLATE_NOOP only marks the strings for the
    // TalvexFS10Ext context.
    static const TalvexStatusTexts::ProductTable tables = [] {
        TalvexStatusTexts::ProductTable t;
        const Indicator::Color red = Indicator::Red;
        // Each entry holds an interlock code, its text, its lamp colour and a flag. The flag is
        // true only for the waiting-for-reset code, whose text invites a click to reset. Code
        // 0x0002 has no text and a green lamp.
        t.interlock = {
            {0x0001, QT_TRANSLATE_NOOP("TalvexFS10Ext", "Interlock: Waiting for reset<br>(Click to reset)"),
             Indicator::Orange, true},
            {0x0002, nullptr, Indicator::Green, false},
            {0x1000, QT_TRANSLATE_NOOP("TalvexFS10Ext", "Interlock source voltage error"), red, false},
            {0x2000, QT_TRANSLATE_NOOP("TalvexFS10Ext", "Interlock opened at internal module"), red, false},
            {0x3000, QT_TRANSLATE_NOOP("TalvexFS10Ext", "Interlock opened at external module"), red, false},
            {0x4000, QT_TRANSLATE_NOOP("TalvexFS10Ext", "Interlock opened at front-panel/laser interface"), red, false},
            {0x5000, QT_TRANSLATE_NOOP("TalvexFS10Ext", "Interlock opened at key-switch"), red, false},
            {0x6000, QT_TRANSLATE_NOOP("TalvexFS10Ext", "Interlock opened at laser head (photodiode signals)"), red,
             false},
            {0x7000, QT_TRANSLATE_NOOP("TalvexFS10Ext", "Interlock opened at laser head (temperature sensors)"), red,
             false},
            {0xFF01,
             QT_TRANSLATE_NOOP("TalvexFS10Ext",
                               "Interlock opened, key-switch is closed, but a relay or key-switch error is detected"),
             red, false},
            {0xFF02, QT_TRANSLATE_NOOP("TalvexFS10Ext", "Interlock loop closed, but a relay error is detected"), red,
             false},
        };
        t.relayFailure = QT_TRANSLATE_NOOP("TalvexFS10Ext", "Interlock: Relay contact failure");
        // The error register's high byte is not looked at; codes from 1, past the list by number.
        t.report = TalvexStatusTexts::ErrorReport::CodeOnly;
        // Indexed directly by error code. Index 0 is null, so code 0 has no text.
        t.errors = {
            nullptr,
            QT_TRANSLATE_NOOP("TalvexFS10Ext", "Power off"),
            QT_TRANSLATE_NOOP("TalvexFS10Ext", "Interlock open"),
            QT_TRANSLATE_NOOP("TalvexFS10Ext", "Main power supply voltage low"),
            QT_TRANSLATE_NOOP("TalvexFS10Ext", "Memory error"),
            QT_TRANSLATE_NOOP("TalvexFS10Ext", "Watchdog"),
            QT_TRANSLATE_NOOP("TalvexFS10Ext", "Emission LED error"),
            QT_TRANSLATE_NOOP("TalvexFS10Ext", "Main board temperature range"),
            QT_TRANSLATE_NOOP("TalvexFS10Ext", "Module disabled"),
            QT_TRANSLATE_NOOP("TalvexFS10Ext", "Laser output power too high"),
            QT_TRANSLATE_NOOP("TalvexFS10Ext", "Laser output power monitor saturated"),
            QT_TRANSLATE_NOOP("TalvexFS10Ext", "Main power supply over-current"),
            QT_TRANSLATE_NOOP("TalvexFS10Ext", "Fan error"),
            QT_TRANSLATE_NOOP("TalvexFS10Ext", "Top heat sink temperature range"),
            QT_TRANSLATE_NOOP("TalvexFS10Ext", "Bottom heat sink temperature range"),
            QT_TRANSLATE_NOOP("TalvexFS10Ext", "Auxiliary power supply voltage error"),
            QT_TRANSLATE_NOOP("TalvexFS10Ext", "Module error present"),
            QT_TRANSLATE_NOOP("TalvexFS10Ext", "Module not found on bus"),
            QT_TRANSLATE_NOOP("TalvexFS10Ext", "Main board peripherals initialization error"),
            QT_TRANSLATE_NOOP("TalvexFS10Ext", "TEC module temperature not stable"),
            QT_TRANSLATE_NOOP("TalvexFS10Ext", "Compressor temperature not stable"),
            QT_TRANSLATE_NOOP("TalvexFS10Ext", "Amplifier output power out of range"),
            QT_TRANSLATE_NOOP("TalvexFS10Ext", "AOM power supply failure"),
            QT_TRANSLATE_NOOP("TalvexFS10Ext", "Seeder module enable failed during power ramp-up"),
            QT_TRANSLATE_NOOP("TalvexFS10Ext", "Preamp module enable failed during power ramp-up"),
            QT_TRANSLATE_NOOP("TalvexFS10Ext", "Booster module enable failed during power ramp-up"),
            QT_TRANSLATE_NOOP("TalvexFS10Ext", "TEC module communication error"),
            QT_TRANSLATE_NOOP("TalvexFS10Ext", "Stretcher module temperature stability error"),
            QT_TRANSLATE_NOOP("TalvexFS10Ext", "Pump 3 overheat error"),
            QT_TRANSLATE_NOOP("TalvexFS10Ext", "Pump 4 overheat error"),
            QT_TRANSLATE_NOOP("TalvexFS10Ext", "Compressor overheat error"),
            QT_TRANSLATE_NOOP("TalvexFS10Ext", "Stretcher communication error"),
            QT_TRANSLATE_NOOP("TalvexFS10Ext", "SD card not detected"),
            QT_TRANSLATE_NOOP("TalvexFS10Ext", "SD card file system error present"),
            QT_TRANSLATE_NOOP("TalvexFS10Ext", "Heat sink 1 top NTC sensor disconnected"),
            QT_TRANSLATE_NOOP("TalvexFS10Ext", "Heat sink 1 bottom NTC sensor disconnected"),
            QT_TRANSLATE_NOOP("TalvexFS10Ext", "Heat sink 2 top NTC sensor disconnected"),
            QT_TRANSLATE_NOOP("TalvexFS10Ext", "Heat sink 2 bottom NTC sensor disconnected"),
            QT_TRANSLATE_NOOP("TalvexFS10Ext", "Heat sink 2 air inlet NTC sensor disconnected"),
            QT_TRANSLATE_NOOP("TalvexFS10Ext", "Warm-up phase time-out error"),
            QT_TRANSLATE_NOOP("TalvexFS10Ext", "Seed clock stabilization timeout error"),
            QT_TRANSLATE_NOOP("TalvexFS10Ext", "Seed module calibration timeout error"),
            QT_TRANSLATE_NOOP("TalvexFS10Ext", "Seed module end-of-life"),
            QT_TRANSLATE_NOOP("TalvexFS10Ext", "Seed module lock error"),
            QT_TRANSLATE_NOOP("TalvexFS10Ext", "Seed module communication error"),
            QT_TRANSLATE_NOOP("TalvexFS10Ext", "Booster stage 2 current limit error"),
            QT_TRANSLATE_NOOP("TalvexFS10Ext", "Stretcher module set-point limits reached"),
            QT_TRANSLATE_NOOP("TalvexFS10Ext", "Stretcher module operation disabled error"),
            QT_TRANSLATE_NOOP("TalvexFS10Ext", "Compressor heater channel 1 resistance too high"),
            QT_TRANSLATE_NOOP("TalvexFS10Ext", "Compressor heater channel 2 resistance too high"),
            QT_TRANSLATE_NOOP("TalvexFS10Ext", "Seed module is close to its end of life"),
            QT_TRANSLATE_NOOP("TalvexFS10Ext", "Booster pump temperature stabilization time-out error"),
            QT_TRANSLATE_NOOP("TalvexFS10Ext", "Stretcher communication lost error"),
            QT_TRANSLATE_NOOP("TalvexFS10Ext", "Booster pump temperature range error"),
            QT_TRANSLATE_NOOP("TalvexFS10Ext", "Peak power measurement sanity check error"),
            QT_TRANSLATE_NOOP("TalvexFS10Ext", "Stretcher auto-tuning error"),
            QT_TRANSLATE_NOOP("TalvexFS10Ext", "Orvane harmonic module shutter position error"),
        };
        // Codes beyond the list get only the number; listed codes use errorForm with the number
        // and then the text.
        t.unknownError = QT_TRANSLATE_NOOP("TalvexFS10Ext", "Error code %1");
        t.errorForm = QT_TRANSLATE_NOOP("TalvexFS10Ext", "Error code %1: %2");
        t.errorAlwaysShown = true;
        return t;
    }();
    return tables;
}

// ---- State machine ----------------------------------------------------------------------------

void TalvexFS10Ext::onCurrentFSMStateRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                          quint32, bool)
{
    if (!usable(status, readData))
        return;
    m_currentFSMState = KVHandler::GetInt8(readData, 0);
    // Emission is flagged active for FSM states 6 and 8 only.
    m_emissionActive = m_currentFSMState == 6 || m_currentFSMState == 8;
    qDebug() << "onCurrentFSMStateRead" << m_currentFSMState << m_emissionActive;
    emit setCurrentFSMState(m_currentFSMState);
    // After the state: the panel resets its tuning lamp on a state change.
    slotTPSR_updateButtonState();
}

void TalvexFS10Ext::onTargetFSMStateRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                         quint32, bool)
{
    // The target state is only cached, and no signal is emitted.
    if (usable(status, readData))
        m_targetFSMState = KVHandler::GetInt8(readData, 0);
}

// ---- Status bits and error code ---------------------------------------------------------------

void TalvexFS10Ext::onDeviceStatusBitsChanged(KVDevice* device, quint32 statusBits)
{
    // The base class handles the bits first; the FS-10 indicators are then derived from the same
    // word.
    DeviceExtensionBase::onDeviceStatusBitsChanged(device, statusBits);
    // This runs on every status word. Through slotUpdateSeedClockStable, each one re-reads the
    // rate and set-point registers once extReady is set.
    slotUpdateSeedClockStable((statusBits & SeedClockStableBit) != 0);
    // The second argument is true only in the not-ready, orange case.
    if (statusBits & StretcherReadyBit)
        emit setPulseStretcherReadyIndicator(Indicator::Green, false);
    else
        emit setPulseStretcherReadyIndicator(Indicator::Orange, true);
    // The tuning bit is cached before the button state is refreshed, so the refresh sees the new
    // value.
    m_tpsrStatusBit20 = (statusBits & TuningSteadyBit) != 0;
    slotTPSR_updateButtonState();
}

void TalvexFS10Ext::onDeviceErrorCodeChanged(KVDevice* device, quint16 errorCode)
{
    DeviceExtensionBase::onDeviceErrorCodeChanged(device, errorCode);
    // Text and lamp both come from the shared table logic, given the code and the device bus
    // address.
    const TalvexStatusTexts::Update update = m_statusTexts.errorCodeChanged(errorCode, busAddress());
    emit setStatusText(update.statusText);
    // Only the low byte is compared: 0x0110 also matches 16. A match requests the module error
    // register, handled by onModuleErrorCodesRead; any other code clears the sub-module list.
    if ((errorCode & 0xFF) == ModuleErrorPresent)
        readIfPresent(m_regModuleErrors);
    else
        emit sigClearSubModuleErrors();
    emit setStatusIndicator(update.lamp, false);
}

// Timing board error codes are deliberately ignored.
void TalvexFS10Ext::onRegTimBoardErrorCodeChanged(KVDevice*, quint16)
{
}

void TalvexFS10Ext::onRegInterlockRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                       quint32, bool)
{
    // The extra argument 2 matches the 16-bit interlock code read below.
    if (!usable(status, readData, 2))
        return;
    const TalvexStatusTexts::Update update = m_statusTexts.interlockRead(KVHandler::GetInt16(readData, 0));
    // The status text is replaced only when the interlock code changes it, while the lamp and
    // reset button are updated on every read.
    if (update.statusTextChanged)
        emit setStatusText(update.statusText);
    emit setInterlockIndicator(update.lamp, false);
    emit setInterlockResetButtonVisible(update.resetVisible);
}

void TalvexFS10Ext::onModuleErrorCodesRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                           QByteArray readData, quint32, bool)
{
    if (!usable(status, readData))
        return;
    // The list is cleared first, and then each nonzero byte is reported with its byte index. An
    // empty or all-zero read just leaves the list empty.
    emit sigClearSubModuleErrors();
    bool any = false;
    for (int i = 0; i < readData.size(); ++i) {
        const uchar value = uchar(readData.at(i));
        if (value != 0) {
            emit sigSubModuleError(uchar(i), value);
            any = true;
        }
    }
    if (any)
        qDebug() << "Submodule errors changed";
}

void TalvexFS10Ext::interlockResetClicked()
{
    // Writing 1 to the interlock register requests the reset offered by the orange
    // waiting-for-reset entry.
    queueWrite(m_regInterlock, u8Bytes(1));
}

void TalvexFS10Ext::safeModeResetClicked()
{
    // Writes a single zero byte to the error code register.
    queueWrite(m_regErrorCode, u8Bytes(0));
}

void TalvexFS10Ext::refreshPulseStretcherErrorIndicator()
{
    // Either the stretcher error bit or the tuning bit gives orange, and neither gives grey. It
    // reads the base class's cached status word.
    if (statusBits() & (StretcherErrorBit | TuningSteadyBit))
        emit setPulseStretcherErrorIndicator(Indicator::Orange, false);
    else
        emit setPulseStretcherErrorIndicator(Indicator::Grey, false);
}
