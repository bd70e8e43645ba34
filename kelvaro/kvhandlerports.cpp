// KVHandler: the port list, collections and communication settings, as the facade offers them.
#include "kvhandler.h"

#include <QMutexLocker>

// Each forwarder in this block checks m_pipeList first. Without a pipe list, lists and strings
// come back empty and checks come back false.
QStringList KVHandler::GetPipeNames(bool withExtra) { return m_pipeList ? m_pipeList->GetPipeNames(withExtra) : QStringList(); }
QString KVHandler::GetExtendedPipeName(const QString& name) { return m_pipeList ? m_pipeList->GetExtendedPipeName(name) : QString(); }
KVPipeListEntry KVHandler::GetPipe(const QString& name) { return m_pipeList ? m_pipeList->GetPipe(name) : KVPipeListEntry(); }
bool KVHandler::SerialPipeAdd(const QString& devicePath) { return m_pipeList && m_pipeList->SerialPipeAdd(devicePath); }

NetworkPipeResults KVHandler::NetworkPipeAdd(const QString& name, const QString& hostAddress, int hostPort,
                                             const QString& clientAddress, int clientPort,
                                             QAbstractSocket::SocketType protocol, int timeout, bool extra)
{
    // Without a pipe list, add, rename and delete all report PipeNotFound instead of a result of
    // their own.
    if (!m_pipeList)
        return PipeNotFound;
    return m_pipeList->NetworkPipeAdd(name, hostAddress, hostPort, clientAddress, clientPort, protocol,
                                      timeout, extra);
}

NetworkPipeResults KVHandler::NetworkPipeRename(const QString& oldName, const QString& newName)
{
    return m_pipeList ? m_pipeList->NetworkPipeRename(oldName, newName) : PipeNotFound;
}

NetworkPipeResults KVHandler::NetworkPipeDel(const QString& name) { return m_pipeList ? m_pipeList->NetworkPipeDel(name) : PipeNotFound; }
// These four call static members of KVPipeListHandler, so they work even when m_pipeList is null.
QString KVHandler::NetworkPipeErrMsg(NetworkPipeResults result) { return KVPipeListHandler::NetworkPipeErrMsg(result); }
bool KVHandler::validPipeName(const QString& name, bool network) { return KVPipeListHandler::validPipeName(name, network); }
bool KVHandler::validCollectionName(const QString& name) { return KVPipeListHandler::validCollectionName(name); }
bool KVHandler::validIPEntry(const QString& text) { return KVPipeListHandler::validIPEntry(text); }

QStringList KVHandler::GetCollectionNames() { return m_pipeList ? m_pipeList->GetCollectionNames() : QStringList(); }
QStringList KVHandler::GetCollectionPipeNames(const QString& collection) { return m_pipeList ? m_pipeList->GetCollectionPipeNames(collection) : QStringList(); }
bool KVHandler::CollectionPipeAvailable(const QString& collection, const QString& port) { return m_pipeList && m_pipeList->CollectionPipeAvailable(collection, port); }
// Unlike the other checks, this one reports true when no pipe list exists: a missing list counts
// as an empty collection.
bool KVHandler::CollectionEmpty(const QString& collection) { return !m_pipeList || m_pipeList->CollectionEmpty(collection); }
// Each collection edit returns the QString given by the pipe list. With no pipe list the result is
// an empty QString.
QString KVHandler::CollectionAdd(const QString& name) { return m_pipeList ? m_pipeList->CollectionAdd(name) : QString(); }
QString KVHandler::CollectionRename(const QString& oldName, const QString& newName) { return m_pipeList ? m_pipeList->CollectionRename(oldName, newName) : QString(); }
QString KVHandler::CollectionDel(const QString& name) { return m_pipeList ? m_pipeList->CollectionDel(name) : QString(); }
QString KVHandler::CollectionAddPipe(const QString& collection, const QString& port) { return m_pipeList ? m_pipeList->CollectionAddPipe(collection, port) : QString(); }
QString KVHandler::CollectionAddPipes(const QString& collection, const QStringList& ports) { return m_pipeList ? m_pipeList->CollectionAddPipes(collection, ports) : QString(); }
QString KVHandler::CollectionDelPipe(const QString& collection, const QString& port) { return m_pipeList ? m_pipeList->CollectionDelPipe(collection, port) : QString(); }
QString KVHandler::CollectionDelPipes(const QString& collection, const QStringList& ports) { return m_pipeList ? m_pipeList->CollectionDelPipes(collection, ports) : QString(); }

// While a forced full-range scan is set, every port opened scans the whole address range with the
// legacy master address, whatever the stored settings say.
bool KVHandler::GetAdvancedSettingsEnabled()
{
    // The forced flag wins over the stored setting, so advanced settings read as enabled even if
    // the pipe list says otherwise or is missing.
    if (m_forcedFullRangeScan)
        return true;
    return m_pipeList && m_pipeList->GetAdvancedSettingsEnabled();
}

bool KVHandler::GetLegacyScanningStatus()
{
    // Same override as above: legacy scanning reads as on while forced.
    if (m_forcedFullRangeScan)
        return true;
    return m_pipeList && m_pipeList->GetLegacyScanningStatus();
}

bool KVHandler::GetSpecificScanRangeStatus()
{
    // Same override again: the specific scan range reads as active while forced, and
    // GetSpecificScanRange then reports the full range.
    if (m_forcedFullRangeScan)
        return true;
    return m_pipeList && m_pipeList->GetSpecificScanRangeStatus();
}

// Forced mode gives 0 to 255, the whole quint8 range. With no pipe list, first and last keep
// whatever the caller put in them, so they must be initialised before the call.
void KVHandler::GetSpecificScanRange(quint8& first, quint8& last)
{
    if (m_forcedFullRangeScan) {
        first = 0;
        last = 255;
        return;
    }
    if (m_pipeList)
        m_pipeList->GetSpecificScanRange(first, last);
}

// Setters write the stored settings even while the forced flag is set. The getters above keep
// reporting the forced values until the flag is cleared.
void KVHandler::SetAdvancedSettingsEnabled(bool enabled) { if (m_pipeList) m_pipeList->SetAdvancedSettingsEnabled(enabled); }
// 0 is returned as the timeout when no pipe list exists.
quint8 KVHandler::GetSerialportTimeout() { return m_pipeList ? m_pipeList->GetSerialportTimeout() : 0; }
void KVHandler::SetSerialportTimeout(quint8 timeout) { if (m_pipeList) m_pipeList->SetSerialportTimeout(timeout); }
void KVHandler::SetLegacyScanningStatus(bool enabled) { if (m_pipeList) m_pipeList->SetLegacyScanningStatus(enabled); }
void KVHandler::SetSpecificScanRangeStatus(bool enabled) { if (m_pipeList) m_pipeList->SetSpecificScanRangeStatus(enabled); }
void KVHandler::SetSpecificScanRange(quint8 first, quint8 last) { if (m_pipeList) m_pipeList->SetSpecificScanRange(first, last); }
// Load and save are skipped silently when there is no pipe list.
void KVHandler::LoadPipeSettings() { if (m_pipeList) m_pipeList->LoadSettings(); }
void KVHandler::SavePipeSettings() { if (m_pipeList) m_pipeList->SaveSettings(); }

void KVHandler::setForcedFullRangeScan(bool forced)
{
    // The flag is set before the signal, so a slot that reads the getters sees the new state. The
    // signal is emitted even when the value did not change.
    m_forcedFullRangeScan = forced;
    emit sigShowForcedFullRangeScan(forced);
}

void KVHandler::setScanProbeRepeats(int repeats)
{
    // Negative counts are clamped, e.g. -3 becomes 0. Positive values are kept as given.
    m_scanProbeRepeats = qMax(0, repeats);
}

void KVHandler::setLogStatusRepeatMs(int ms)
{
    // Same clamping as the probe repeats: -50 ms is stored as 0.
    m_logStatusRepeatMs = qMax(0, ms);
}

// m_logPathLock is locked inside a const method, so it has to be mutable. startDeviceLogger writes
// the path under the same lock.
QString KVHandler::getLogDatabasePath() const
{
    // Called from the port threads; the copy is made under the lock.
    QMutexLocker locker(&m_logPathLock);
    return m_logDatabasePath;
}
