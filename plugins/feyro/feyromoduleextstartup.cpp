// FEYROModuleExt: the start-up steps a main-loop turn runs until the extension is ready.
#include "feyromoduleext.h"

#include "devicedata.h"
#include "accesswords.h"
#include "devicehandlerdata.h"
#include "kvcontroller.h"
#include "kvdevice.h"
#include "kvhandler.h"
#include "kvregister.h"
#include "paramsetreader.h"
#include "submodulemover.h"
#include "talvexextkit.h"

using namespace TalvexExtKit;

namespace {

// The access words of the module's mode register 0x6C: our own values, from the settings.
const AccessWord kGuardWord{"Feyro/AccessGuardWord", "Fy6G"};
const AccessWord kRelockWord{"Feyro/AccessRelockWord", "Fy0L"};

// The id becomes two uppercase hex digits; for example, 0x5 gives "05".
QString idText(quint8 id)
{
    return QString::number(id, 16).rightJustified(2, QLatin1Char('0')).toUpper();
}

// Each nonzero byte marks the address firstAddress plus its index; for example, bytes 00 01 01
// with firstAddress 1 give addresses 2 and 3. Scanning stops at count or at the end of the data.
QList<quint8> presenceList(const QByteArray& data, int count, int firstAddress)
{
    QList<quint8> addresses;
    for (int i = 0; i < count && i < data.size(); ++i) {
        if (data.at(i) != 0)
            addresses.append(quint8(firstAddress + i));
    }
    return addresses;
}

} // namespace

// Raised to the minimum, then lowered to the maximum.
int FEYROModuleExt::clamped(const ParamSet& set, int value)
{
    // If min exceeds max, the result is max, because the upper bound is applied last.
    if (value < set.min)
        value = set.min;
    if (value > set.max)
        value = set.max;
    return value;
}

void FEYROModuleExt::clampValue(ParamSet* set)
{
    set->value = clamped(*set, set->value);
}

// Only the success of the read matters; the returned bytes are discarded.
bool FEYROModuleExt::readReg71()
{
    QByteArray data;
    return startupRead(this, busAddress(), 0x71, QStringLiteral("Error reading reg. 0x71 - "), false, &data);
}

bool FEYROModuleExt::readSubModuleList()
{
    QByteArray data;
    if (!startupRead(this, busAddress(), 0x72, QStringLiteral("Error reading reg. 0x72 - "), false, &data))
        return false;
    // The 64 flag bytes map to addresses 1 to 64.
    m_subModuleAddresses = presenceList(data, 64, 1);
    // Without handler data, a controller or an item, the address list is kept and start-up still
    // succeeds, but nothing is moved.
    if (!m_handlerData || !extKVController || !m_item)
        return true;
    for (quint8 address : qAsConst(m_subModuleAddresses)) {
        DeviceData* item = findSubModuleItem(address);
        if (!item || item == m_item)
            continue;
        // Each found sub-module item is moved under the extension's own item; with a FEYRO system
        // type, nothing more is done with it.
        m_handlerData->moveDeviceData(extKVController->pipeName, item, m_item);
        if (m_feyroSysType)
            continue;
        // Types 0x33 and 0x35 fill m_nuvroModule and m_larvoxModule, which setupPowerRegisters and
        // applySetupBits rely on later.
        const quint16 type = item->deviceType();
        if (type == 0x33)
            m_nuvroModule = item->deviceKVDevice();
        else if (type == 0x35)
            m_larvoxModule = item->deviceKVDevice();
        if (type == 0x33 || type == 0x35 || type == 0x38)
            SubModuleMover::takeOver(item);
        // The front panel is attached only for firmware newer than 202, matching the check in
        // onRegFrontpanelSetupRead.
        if (type == 0x38 && m_firmwareVersion > 202)
            attachFrontpanel(item->deviceKVDevice());
    }
    return true;
}

bool FEYROModuleExt::readSecondaryDeviceList()
{
    QByteArray data;
    if (!startupRead(this, busAddress(), 0x75, QStringLiteral("Error reading reg. 0x75 - "), false, &data))
        return false;
    // The 32 flag bytes map to addresses 0x81 to 0xA0.
    m_secondaryDeviceAddresses = presenceList(data, 32, 0x81);
    SubModuleMover::move(this, m_handlerData, m_item, m_secondaryDeviceAddresses);
    return true;
}

bool FEYROModuleExt::readReg79()
{
    QByteArray data;
    if (startupRead(this, busAddress(), 0x79, QStringLiteral("Error reading reg. 0x79 - "), false, &data))
        return true;
    // Older firmware may lack the register.
    return m_device && m_device->deviceFirmwareVersion() < 108;
}

bool FEYROModuleExt::readModuleOptions()
{
    QByteArray data;
    if (!startupRead(this, busAddress(), 0x78, QStringLiteral("Error reading reg. 0x78 - "), false, &data)) {
        if (m_device && m_device->deviceFirmwareVersion() < 108) {
            // The same firmware tolerance as readReg79, with every option bit cleared.
            m_moduleOptionBits = 0;
            return true;
        }
        return false;
    }
    m_moduleOptionBits = 0;
    // Up to 32 words are ORed together; for example, 0x0001 and 0x0004 give 0x0005.
    for (int offset = 0; offset < 64 && offset < data.size(); offset += 2)
        m_moduleOptionBits |= KVHandler::GetInt16(data, offset);
    return true;
}

bool FEYROModuleExt::readParamSet(KVDevice* device, quint8 id, int unitCode, ParamSet* set, bool isSigned)
{
    QByteArray data;
    // A missing device or handler is reported as RegGetPortNotFound through the same error message
    // as a failed read.
    const RegGetStatusTypes status = device && extKVHandler
        ? extKVHandler->registerRead(extKVController, device->deviceId(), id, &data)
        : RegGetPortNotFound;
    tParamset raw;
    if (status != RegGetSuccessful || !ParamsetReader::decode(data, &raw)) {
        const QString type = QString::number(device ? device->deviceType() : 0, 16).rightJustified(4, QLatin1Char('0'));
        extAddMessage(QStringLiteral("Error reading reg. 0x%1 from 0x%2 - ").arg(idText(id), type)
                      + KVHandler::GetStatusMessage(status));
        return false;
    }
    // A unitCode of 0 or more overrides the unit the paramset reports; -1 keeps the reported unit.
    KVHandler::GetParamsetUnitDetails(unitCode >= 0 ? quint8(unitCode) : raw.unit, set->unit, set->scale,
                                      set->decimals);
    // The signedness decides how each field is read; for example, 0xFF38 becomes -200 when signed
    // and 65336 when not.
    const auto field = [isSigned](quint16 value) { return isSigned ? int(qint16(value)) : int(value); };
    set->value = field(raw.value1);
    set->max = field(raw.value3);
    set->min = field(raw.value4);
    return true;
}

bool FEYROModuleExt::readUnit(quint8 id, Unit* unit)
{
    // Only the unit, scale and decimals are kept; the value and limits read are dropped.
    ParamSet set;
    if (!readParamSet(m_device, id, -1, &set, false))
        return false;
    unit->unit = set.unit;
    unit->scale = set.scale;
    unit->decimals = set.decimals;
    return true;
}

bool FEYROModuleExt::readWavelengthOffsetLimits()
{
    tParamset raw;
    if (!ParamsetReader::read(this, busAddress(), 0x5D, &raw))
        return false;
    ParamSet& set = m_wavelengthOffsetSet;
    // The offset fields are always read as signed, from the extension's own address.
    set.value = qint16(raw.value1);
    set.max = qint16(raw.value3);
    set.min = qint16(raw.value4);
    emit setWavelengthOffsetRange(set.min * 0.1, set.max * 0.1);
    clampValue(&set);
    emit setWavelengthOffset(set.value * 0.1);
    // The wavelength features are disabled when the offset range is collapsed, or when there is no
    // device or its PCB version is 0.
    const bool disable = set.min == set.max || !m_device || m_device->devicePCBVersion() == 0;
    emit disableWavelengthModulationFeatures(disable);
    emit setWavelengthFeaturesVisible(!disable);
    return true;
}

bool FEYROModuleExt::setupPowerRegisters()
{
    KVDevice* module = m_device.data();
    const auto createSetPoints = [&](KVDevice* device, quint8 mwId, quint8 dbmId, PriorityTypes priority) {
        m_regPowerSetMW = createHeld(device, mwId, priority, "onRegPowerLevelSet_mWRead");
        if (m_regPowerSetMW)
            m_regPowerSetMW->setIgnoreReadAfterWrite(true);
        m_regPowerSetDBm = createHeld(device, dbmId, priority, "onRegPowerLevelSet_dBmRead");
        if (m_regPowerSetDBm)
            m_regPowerSetDBm->setIgnoreReadAfterWrite(true);
    };
    const auto createActual = [&](KVDevice* device, quint8 mwId, quint8 dbmId) {
        m_regPowerActMW = createHeld(device, mwId, PriorityHigh, "onRegWendalPowerLevelActmWRead");
        m_regPowerActDBm = createHeld(device, dbmId, PriorityHigh, "onRegWendalPowerLevelActdBmRead");
    };
    const auto fixedUnit = [](quint8 code, Unit* unit) {
        KVHandler::GetParamsetUnitDetails(code, unit->unit, unit->scale, unit->decimals);
    };

    if (m_feyroSysType) {
        disconnectHeld(m_regPowerSetMW);
        disconnectHeld(m_regPowerSetDBm);
        const bool older = m_firmwareVersion <= 202;
        // Firmware up to 202 forces unit codes 7 and 24; newer firmware uses the units the module
        // reports.
        if (!readParamSet(module, 0x5F, older ? 7 : -1, &m_powerSetMW, false)
            || !readParamSet(module, 0x5E, older ? 24 : -1, &m_powerSetDBm, true))
            return false;
        createSetPoints(module, 0x2F, 0x2E, PriorityHigh);
        publishPowerSets();
        return true;
    }

    // Every held register is disconnected first; the branches below recreate only those they need.
    for (KVRegister* reg : {m_regPowerActMW.data(), m_regPowerActDBm.data(), m_regWavelengthAct.data(),
                            m_regWavelengthStd.data(), m_regSubSystemTemperature.data(), m_regHPLedBrightness.data(),
                            m_regPowerSetMW.data(), m_regPowerSetDBm.data(), m_regLarvoxLCSetupBits.data()})
        disconnectHeld(reg);
    // Starting at 1 hides the slider in the older-firmware branch of applySetupBits until real LC
    // bits arrive.
    m_larvoxLCSetupBits = 1;
    if (!present(m_nuvroModule)) {
        extAddMessage(QStringLiteral("No Nuvro module found."));
        return false;
    }
    KVDevice* nuvro = m_nuvroModule.data();
    m_regWavelengthAct = createHeld(nuvro, 0x72, PriorityHigh, "onRegWendalWavelengthActRead");
    m_regWavelengthStd = createHeld(nuvro, 0x32, PriorityHigh, "onRegWendalWavelengthStdRead");

    KVDevice* larvox = m_larvoxModule.data();
    // From firmware 203, units, limits and both register pairs are all on the main module.
    if (m_firmwareVersion >= 203) {
        if (!readUnit(0x4F, &m_powerActMWUnit) || !readUnit(0x4E, &m_powerActDBmUnit)
            || !readParamSet(module, 0x5F, -1, &m_powerSetMW, false)
            || !readParamSet(module, 0x5E, -1, &m_powerSetDBm, true))
            return false;
        createActual(module, 0x1F, 0x1E);
        createSetPoints(module, 0x2F, 0x2E, PriorityLow);
        if (larvox) {
            m_regLarvoxLCSetupBits = createHeld(larvox, 0x31, PriorityHigh, "onRegLarvoxLCSetupBitsRead");
        } else if (present(m_larvoxHPModule) && present(m_boosterModule)) {
            m_regSubSystemTemperature =
                createHeld(m_boosterModule, 0x97, PriorityLow, "onRegLarvoxAMPSystemTemperatureRead");
            m_regHPLedBrightness = createHeld(m_larvoxHPModule, 0x35, PriorityLow, nullptr);
        }
    } else if (larvox) {
        fixedUnit(8, &m_powerActMWUnit);
        fixedUnit(24, &m_powerActDBmUnit);
        createActual(larvox, 0x17, 0x90);
        if (!readParamSet(larvox, 0x52, -1, &m_powerSetMW, false)
            || !readParamSet(larvox, 0xD0, -1, &m_powerSetDBm, true))
            return false;
        createSetPoints(larvox, 0x22, 0xA0, PriorityLow);
        m_regLarvoxLCSetupBits = createHeld(larvox, 0x31, PriorityHigh, "onRegLarvoxLCSetupBitsRead");
    } else {
        fixedUnit(7, &m_powerActMWUnit);
        fixedUnit(24, &m_powerActDBmUnit);
        createActual(nuvro, 0x17, 0x90);
        // Without m_larvoxModule, firmware from 108 reads the set points from the main module and
        // older firmware from m_nuvroModule.
        const bool fromModule = m_firmwareVersion >= 108;
        KVDevice* source = fromModule ? module : nuvro;
        if (!readParamSet(source, fromModule ? 0x5F : 0x52, 7, &m_powerSetMW, false)
            || !readParamSet(source, fromModule ? 0x5E : 0xD0, 24, &m_powerSetDBm, true))
            return false;
        createSetPoints(source, fromModule ? 0x2F : 0x22, fromModule ? 0x2E : 0xA0, PriorityLow);
    }
    publishPowerSets();
    return true;
}

void FEYROModuleExt::publishPowerSets()
{
    ParamSet& mw = m_powerSetMW;
    // Each value is clamped before it is shown. A collapsed mW or dBm range disables the power
    // features, and the user-area read is requested again because the product name depends on the
    // detected sub-modules.
    clampValue(&mw);
    const auto shownMW = [&mw](int raw) { return KVHandler::IntToDouble(raw, mw.scale, mw.decimals); };
    emit setPowerRange_mW(shownMW(mw.min), shownMW(mw.max), mw.decimals, mw.unit);
    emit setPowerControl_mW(shownMW(mw.value));

    ParamSet& dbm = m_powerSetDBm;
    clampValue(&dbm);
    const auto shownDBm = [&dbm](int raw) { return KVHandler::IntToDouble(raw, dbm.scale, dbm.decimals); };
    emit setPowerRange_dBm(shownDBm(dbm.min), shownDBm(dbm.max), dbm.decimals, dbm.unit);
    emit setPowerControl_dBm(shownDBm(dbm.value));

    const bool disable = mw.min == mw.max || dbm.min == dbm.max;
    emit disablePowerFeatures(disable);
    emit setPowerSliderVisible(!disable);
    if (m_regs[RegUserArea])
        m_regs[RegUserArea]->setReadRequest();
}

bool FEYROModuleExt::ensureReg6CBits()
{
    // Only PCB version 1 with firmware 107 or older needs this; every other case, including a
    // missing device, succeeds at once.
    if (!m_device || m_device->devicePCBVersion() != 1 || m_device->deviceFirmwareVersion() > 107)
        return true;
    const QString failure = QStringLiteral("Error updating reg. 0x6C");
    QByteArray data;
    if (!extKVHandler || extKVHandler->registerRead(extKVController, busAddress(), 0x6C, &data) != RegGetSuccessful) {
        extAddMessage(failure);
        return false;
    }
    // When both low bits are already set, nothing is written.
    if ((KVHandler::GetInt8(data, 0) & 0x03) == 0x03)
        return true;
    // The module is open once it took the guard word.
    if (AccessWords::write(extKVHandler, extKVController, busAddress(), kGuardWord) != RegSetSuccessful) {
        extAddMessage(failure);
        return false;
    }
    // An empty reply is padded with one zero byte so that the bits can be set.
    if (data.isEmpty())
        data.append('\0');
    data[0] = char(quint8(data.at(0)) | 0x03);
    const RegSetStatusTypes written = extKVHandler->registerWrite(extKVController, busAddress(), 0x6C, data);
    // The relock word is written whether or not the write succeeded, before the result is checked.
    AccessWords::write(extKVHandler, extKVController, busAddress(), kRelockWord);
    if (written != RegSetSuccessful) {
        extAddMessage(failure);
        return false;
    }
    return true;
}

bool FEYROModuleExt::readSystemSerialNumber()
{
    QByteArray data;
    // A failed read, or a reply longer than nine bytes, leaves the serial unchanged and still lets
    // start-up continue.
    if (!extKVHandler || extKVHandler->registerRead(extKVController, busAddress(), 0x6F, &data) != RegGetSuccessful
        || data.size() > 9)
        return true;
    m_systemSerial = KVHandler::GetAsciiString(data, 0, -1);
    // An empty serial falls back to m_moduleSerial with an empty label.
    if (!m_systemSerial.isEmpty())
        emit setSerialNumber(QStringLiteral("System serial number:"), m_systemSerial);
    else
        emit setSerialNumber(QString(), m_moduleSerial);
    return true;
}
