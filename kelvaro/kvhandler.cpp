/*
 * Builds the bus facade. Each construction registers the bus types with Qt's meta-type system and
 * creates the log handler and the port list, whose settings are loaded at once. Registration
 * checks each name first, so constructing the facade again, or calling registerMetaTypes
 * statically, registers nothing twice.
 */
#include "kvhandler.h"

#include "kvcloudconnection.h"
#include "kvdevice.h"
#include "kvfirmware.h"
#include "kvloghandler.h"
#include "kvpipelisthandler.h"

namespace {

template<typename T>
void registerOnce(const char* name)
{
    // Looks the type up by name, so a name that is already registered is left untouched.
    if (QMetaType::type(name) == QMetaType::UnknownType)
        qRegisterMetaType<T>(name);
}

} // namespace

KVHandler::KVHandler(QObject* parent)
    : QObject(parent)
    , m_logStatusRepeatMs(KVDevice::DefaultLogStatusRepeatMs)
{
    registerMetaTypes();
    m_logHandler = new KVLogHandler(this);
    m_pipeList = new KVPipeListHandler(this);
    // Loaded here so the port-list getters return stored settings from the start.
    m_pipeList->LoadSettings();
    m_forcedFullRangeScan = false;
}

// The destructor closes the ports; see kvhandlercontrollers.cpp.

void KVHandler::writeLogMessage(const QString& message)
{
    // Emitting the signal is the only step, so callers in port threads reach receivers through
    // Qt's signal delivery.
    emit sigWriteLogMessage(message);
}

void KVHandler::registerMetaTypes()
{
    registerOnce<DevModes>("DevModes");
    registerOnce<DevErrors>("DevErrors");
    registerOnce<RegSetStatusTypes>("RegSetStatusTypes");
    registerOnce<RegGetStatusTypes>("RegGetStatusTypes");
    registerOnce<RegWriteTypes>("RegWriteTypes");
    registerOnce<PriorityTypes>("PriorityTypes");
    registerOnce<RegDataTypes>("RegDataTypes");
    registerOnce<RxStates>("RxStates");
    registerOnce<DevUplErrorTypes>("DevUplErrorTypes");
    registerOnce<LogTypes>("LogTypes");
    registerOnce<NetworkPipeResults>("NetworkPipeResults");
    registerOnce<KVCloudConnection::tCloudConnectionState>("KVCloudConnection::tCloudConnectionState");
    registerOnce<tFirmwareDetails>("tFirmwareDetails");
    registerOnce<tFirmwareDetailsList>("tFirmwareDetailsList");
    registerOnce<tFirmwareData>("tFirmwareData");
}
