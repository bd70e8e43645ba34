#include "kvhandler.h"

#include "kvcloudconnection.h"
#include "kvpipelisthandler.h"

namespace {

template<typename T>
void registerOnce(const char* name)
{
    if (QMetaType::type(name) == QMetaType::UnknownType)
        qRegisterMetaType<T>(name);
}

} // namespace

KVHandler::KVHandler(QObject* parent)
    : QObject(parent)
{
    registerMetaTypes();
}

KVHandler::~KVHandler() = default;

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
}
