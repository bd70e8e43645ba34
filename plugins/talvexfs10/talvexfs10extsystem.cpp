// The FS-10's system settings and measurements: watchdog, user text, clock, Ethernet module,
// peak power, run time, air-inlet temperature, controller input voltage and power.
#include "talvexfs10ext.h"

#include "kvdevice.h"
#include "kvhandler.h"
#include "accesswords.h"
#include "ethernetblock.h"
#include "kvregister.h"
#include "talvexextkit.h"
#include "talvexregistercodec.h"

#include <QDateTime>
#include <QDebug>

using namespace TalvexExtKit;

namespace {

// clockButtonClicked writes to this register address directly inside the guarded write, not
// through a register object.
constexpr quint8 ClockRegister = 0x83;
// Shown, and used as the module name, whenever the user-text register reads successfully.
const char kSystemName[] = "FS-10";

// Our words of the FS-10's access-code register: the unlock word opens the clock for writing,
// the relock word closes it again.
const AccessWord kUnlockWord{"TalvexFS10/AccessUnlockWord", "Tq5w"};
const AccessWord kRelockWord{"TalvexFS10/AccessRelockWord", "Rn8c"};

} // namespace

void TalvexFS10Ext::onRegWatchdogRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                      quint32, bool)
{
    if (!usable(status, readData))
        return;
    // One byte serves as both switch and time-out. Any non-zero value shows the watchdog as on
    // (index 1) with that time-out; zero shows it as off.
    const int timeout = KVHandler::GetInt8(readData, 0);
    emit setWatchdog(timeout != 0 ? 1 : 0);
    emit setWatchdogTimeout(timeout);
}

void TalvexFS10Ext::watchdogChanged(int index)
{
    // Index 1 switches the watchdog on with a time-out of 5. Every other index writes 0, which the
    // read above shows as off.
    queueWrite(m_regWatchdog, u8Bytes(index == 1 ? 5 : 0));
}

void TalvexFS10Ext::watchdogTimeoutChanged(int value)
{
    // The time-out must fit the single register byte: 300, for example, is refused and only
    // logged.
    if (value < 0 || value > 255) {
        qDebug() << "TalvexFS10Ext: watchdog time-out" << value << "out of range - not written";
        return;
    }
    queueWrite(m_regWatchdog, u8Bytes(quint8(value)));
}

void TalvexFS10Ext::onRegUserTextRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray, quint32, bool)
{
    // Only the status matters; the bytes read are not looked at.
    if (status != RegGetSuccessful)
        return;
    // The system is named by its model, whatever the device holds.
    m_userText = QLatin1String(kSystemName);
    emit setUserAreaText(m_userText);
    // The module name follows the model name too.
    nameModule(m_userText);
}

void TalvexFS10Ext::userAreaChanged(QString text)
{
    // The text goes out in the local 8-bit encoding. The module is renamed at once, without
    // waiting for a read-back.
    queueWrite(m_regUserText, text.toLocal8Bit());
    nameModule(text);
}

void TalvexFS10Ext::onRegClockRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData, quint32,
                                   bool)
{
    // A reply without all six bytes is not a time.
    if (!usable(status, readData))
        return;
    // A reply the codec cannot decode emits nothing, so the view keeps its last date and time.
    if (const auto clock = TalvexRegisterCodec::clockFromBytes(readData)) {
        emit setDate(clock->day, clock->month, clock->year);
        emit setTime(clock->hour, clock->minute, clock->second);
    }
}

// The setup bits are read but not used.
void TalvexFS10Ext::onRegSetupBitsRead(KVRegister*, RegGetStatusTypes, RegDataTypes, QByteArray, quint32, bool)
{
}

// ---- Measurements -----------------------------------------------------------------------------

void TalvexFS10Ext::onRegPeakOutputPowerRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                             QByteArray readData, quint32, bool)
{
    if (!usable(status, readData))
        return;
    // The raw value is passed on unscaled; the view shows it as a whole number.
    m_peakOutputPower = KVHandler::GetInt16(readData, 0);
    emit sigNewPeakOutputPower(m_peakOutputPower);
}

void TalvexFS10Ext::onRegLaserRuntimeRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                          quint32, bool)
{
    if (!usable(status, readData))
        return;
    m_laserRuntime = KVHandler::GetInt32(readData, 0);
    // The counter divided by 3600 gives the hours sent, so 5400 becomes 1.5.
    emit sigNewLaserRuntime_h(m_laserRuntime / 3600.0);
}

void TalvexFS10Ext::onRegAirInletTempRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                          quint32, bool)
{
    if (!usable(status, readData))
        return;
    m_airInletTemp = s16(readData);
    // The value is in hundredths of a degree, so 2345 becomes 23.45.
    emit sigNewAirInletTemp_degC(m_airInletTemp / 100.0);
}

void TalvexFS10Ext::onRegControllerInputVoltageRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                                    QByteArray readData, quint32, bool)
{
    if (!usable(status, readData))
        return;
    m_controllerInputVoltage = KVHandler::GetInt16(readData, 0);
    // The value is in thousandths of a volt, so 24000 becomes 24.0.
    emit sigNewControllerInputVoltage_V(m_controllerInputVoltage / 1000.0);
}

void TalvexFS10Ext::onRegControllerInputPowerRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                                  QByteArray readData, quint32, bool)
{
    if (!usable(status, readData))
        return;
    m_controllerInputPower = KVHandler::GetInt32(readData, 0);
    // The value is in thousandths of a watt, read as a 32-bit value.
    emit sigNewControllerInputPower_W(m_controllerInputPower / 1000.0);
}

void TalvexFS10Ext::ethernetSystemIPAssignmentChanged(TalvexFS10View::DHCPState state)
{
    // Static becomes true and DHCP becomes false.
    m_ethernetBlock->writeIpAssignment(state == TalvexFS10View::Static);
}

void TalvexFS10Ext::ethernetSystemHostnameChanged(QString hostname)
{
    m_ethernetBlock->writeHostname(hostname);
}

void TalvexFS10Ext::ethernetSystemIpChanged(uchar val1, uchar val2, uchar val3, uchar val4)
{
    m_ethernetBlock->writeSystemIp(val1, val2, val3, val4);
}

void TalvexFS10Ext::ethernetSystemPortChanged(ushort value)
{
    m_ethernetBlock->writeSystemPort(value);
}

void TalvexFS10Ext::ethernetSubnetIpChanged(uchar val1, uchar val2, uchar val3, uchar val4)
{
    m_ethernetBlock->writeSubnetIp(val1, val2, val3, val4);
}

void TalvexFS10Ext::ethernetGatewayIpChanged(uchar val1, uchar val2, uchar val3, uchar val4)
{
    m_ethernetBlock->writeGatewayIp(val1, val2, val3, val4);
}

void TalvexFS10Ext::clockButtonClicked()
{
    // The current time, in the byte form the clock register takes.
    QByteArray time = TalvexRegisterCodec::clockBytes(TalvexRegisterCodec::clockNow());
    const quint8 address = busAddress();
    // guardedWrite places the write between the unlock word and the relock word. Its result tells
    // whether access was granted and whether the write succeeded.
    const AccessWords::Result result =
        AccessWords::guardedWrite(extKVHandler, extKVController, address, kUnlockWord, kRelockWord, [&] {
            return int(extKVHandler->registerWrite(extKVController, address, ClockRegister, time));
        });
    if (!result.succeeded())
        qDebug() << "TalvexFS10Ext: the clock was not set (access" << (result.granted ? "granted" : "refused")
                 << ")";
    // The clock is read back whatever the outcome, so the view shows the time the device holds.
    readIfPresent(m_regClock);
}
