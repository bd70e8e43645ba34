/*
 * Keeps the list of ports a user can open. Serial ports come from the system or from an installed
 * source function, device paths are added by hand, and network ports are configured by the user.
 * All of them sit in one map keyed by name, with a second map for extra network ports that are
 * never saved. Named collections group ports and mark each member available while its name is in
 * the main map. Every public method takes the mutex, and most first refresh the serial part
 * through updatePipeList, which asks serialPorts for a snapshot cached between device
 * notifications. LoadSettings and SaveSettings move network ports, collections and scan options to
 * and from an INI file in the user scope.
 */
#include "kvpipelisthandler.h"

#include "kvhandler.h"
#include "kvhostaddress.h"
#include "kvserialportwatch.h"
#include "kvsettingsfile.h"

#include <algorithm>
#include <atomic>

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSerialPortInfo>
#include <QSettings>

namespace {

const char* const kOrganisation = "Orvane";
const char* const kApplication = "Orvane";

// Process-wide and shared by every handler; while it is null, serialPorts enumerates through
// systemSerialPorts instead.
KVPipeListHandler::tSerialPortSource serialPortSource = nullptr;
QString serialPortFolder;                      // watched for a stand-in source, see setSerialPortSource
// Each handler compares this with its own serialSourceGeneration in serialPorts and drops its
// snapshot and watch when they differ, so a new source takes effect at that handler's next
// refresh.
std::atomic<int> serialPortSourceGeneration { 0 }; // counts the source changes

// Without device notifications, the serial ports are enumerated again after this long.
constexpr qint64 kUnwatchedSnapshotMs = 500;
// After a device notification the serial ports are enumerated at every refresh for this long,
// while the system finishes describing a new port.
constexpr qint64 kSettleMs = 2000;

// Which of the ports the system reports are offered, and under which name. Windows lists
// its serial ports as COMn and compares their names without regard to case; elsewhere every
// port is kept under the name the system gives it.
bool platformKeepsSerialPort(QString& name)
{
#ifdef Q_OS_WIN
    // Example: "com3" passes and is kept as "COM3"; a name without "COM" in any case is not
    // offered.
    if (!name.contains(QLatin1String("COM"), Qt::CaseInsensitive))
        return false;
    name = name.toUpper();
#else
    Q_UNUSED(name)
#endif
    return true;
}

// Builds for example "COM3-Maker-1234-5678" from name, manufacturer, product id and vendor id, in
// that order; each part is left out when the port lacks it, so a bare port stays "COM3".
QString serialExtendedName(const QString& name, const KVPipeListHandler::tSerialPortFound& port)
{
    QString text = name;
    if (!port.manufacturer.isEmpty())
        text += QLatin1Char('-') + port.manufacturer;
    if (port.hasProductIdentifier)
        text += QLatin1Char('-') + QString::number(port.productIdentifier);
    if (port.hasVendorIdentifier)
        text += QLatin1Char('-') + QString::number(port.vendorIdentifier);
    return text;
}

QString networkExtendedName(const QString& name, const QString& protocolText, const QString& hostAddress,
                            int hostPort, const QString& clientAddress, int clientPort)
{
    return QStringLiteral("%1-%2: %3:%4 -> %5:%6")
        .arg(name, protocolText, hostAddress, QString::number(hostPort), clientAddress,
             QString::number(clientPort));
}

QString protocolText(QAbstractSocket::SocketType protocol)
{
    // Any type other than UDP is written as TCP; LoadSettings reads only the exact text "UDP" back
    // as UDP.
    return protocol == QAbstractSocket::UdpSocket ? QStringLiteral("UDP") : QStringLiteral("TCP");
}

bool usableDevicePath(const QString& path)
{
    const QFileInfo info(path);
    // A directory or a vanished path does not count, and updatePipeList then forgets the path.
    return info.exists() && !info.isDir();
}

// A settings key is one level of the key path only when it holds no separator.
bool singleKeyLevel(const QString& name)
{
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

} // namespace

KVPipeListHandler::KVPipeListHandler(QObject* parent)
    : QObject(parent)
{
}

KVPipeListHandler::~KVPipeListHandler()
{
    // Clearing under the lock waits for any call still running on another thread.
    QMutexLocker locker(&lock);
    pipeList.clear();
    extraPipeList.clear();
    collections.clear();
}

// Copies only the fields the list uses from each port Qt reports; serialPorts calls this only when
// its snapshot is stale.
QList<KVPipeListHandler::tSerialPortFound> KVPipeListHandler::systemSerialPorts()
{
    QList<tSerialPortFound> ports;
    const QList<QSerialPortInfo> infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& info : infos) {
        tSerialPortFound port;
        port.portName = info.portName();
        port.manufacturer = info.manufacturer();
        port.hasProductIdentifier = info.hasProductIdentifier();
        port.productIdentifier = info.productIdentifier();
        port.hasVendorIdentifier = info.hasVendorIdentifier();
        port.vendorIdentifier = info.vendorIdentifier();
        ports.append(port);
    }
    return ports;
}

void KVPipeListHandler::setSerialPortSource(tSerialPortSource source, const QString& deviceFolder)
{
    // Handlers notice the change only at their next serialPorts call, through the generation
    // counter bumped below.
    serialPortSource = source;
    // A folder is kept only together with a source, so clearing the source clears the folder too
    // and serialPorts then builds a watch with an empty folder.
    serialPortFolder = source ? deviceFolder : QString();
    ++serialPortSourceGeneration;
}

// --- Settings accessors ---------------------------------------------------------------------

bool KVPipeListHandler::GetAdvancedSettingsEnabled() const
{
    QMutexLocker locker(&lock);
    return advancedSettingsEnabled;
}

void KVPipeListHandler::SetAdvancedSettingsEnabled(bool enabled)
{
    QMutexLocker locker(&lock);
    advancedSettingsEnabled = enabled;
}

quint8 KVPipeListHandler::GetSerialportTimeout() const
{
    QMutexLocker locker(&lock);
    return serialportTimeout;
}

// LoadSettings clamps a stored value to 25..255, but this setter takes any quint8; listed serial
// entries get it at the next refresh.
void KVPipeListHandler::SetSerialportTimeout(quint8 timeout)
{
    QMutexLocker locker(&lock);
    serialportTimeout = timeout;
}

bool KVPipeListHandler::GetLegacyScanningStatus() const
{
    QMutexLocker locker(&lock);
    return legacyScanning;
}

void KVPipeListHandler::SetLegacyScanningStatus(bool enabled)
{
    QMutexLocker locker(&lock);
    legacyScanning = enabled;
}

bool KVPipeListHandler::GetSpecificScanRangeStatus() const
{
    QMutexLocker locker(&lock);
    return specificScanRange;
}

void KVPipeListHandler::SetSpecificScanRangeStatus(bool enabled)
{
    QMutexLocker locker(&lock);
    specificScanRange = enabled;
}

// Values as stored; nothing here checks that first is at most last.
void KVPipeListHandler::GetSpecificScanRange(quint8& first, quint8& last) const
{
    QMutexLocker locker(&lock);
    first = specificScanStartAddr;
    last = specificScanEndAddr;
}

void KVPipeListHandler::SetSpecificScanRange(quint8 first, quint8 last)
{
    QMutexLocker locker(&lock);
    specificScanStartAddr = first;
    specificScanEndAddr = last;
}

// --- Checks ---------------------------------------------------------------------------------

bool KVPipeListHandler::validPipeName(const QString& name, bool network)
{
    // Anchored at the start only: "COM1x" and "com12" are refused for a network port, "MyCOM1" is
    // not.
    static const QRegularExpression comName(QStringLiteral("^COM\\d+"),
                                            QRegularExpression::CaseInsensitiveOption);
    if (network && comName.match(name).hasMatch())
        return false;
    // A slash would make the name more than one level of the settings key path that SaveSettings
    // writes it under.
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return false;
    return !name.isEmpty();
}

bool KVPipeListHandler::validCollectionName(const QString& name)
{
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

bool KVPipeListHandler::validIPEntry(const QString& text)
{
    // Read with the same KVHostAddress::fromText that KVNetworkPipe uses, so an entry accepted
    // here opens with the same address.
    return !KVHostAddress::fromText(text).isNull();
}

QString KVPipeListHandler::NetworkPipeErrMsg(NetworkPipeResults result)
{
    switch (result) {
    case PipeOk:
        return QString();
    case PipeInvalidName:
        return tr("Port name can't be empty, start with 'COMx' or contain neither '\\' or '/'");
    case PipeInvalidLocalAddress:
        return tr("Local address is not a valid IP-Address");
    case PipeInvalidRemoteAddress:
        return tr("Remote address is not a valid IP-Address");
    case PipeNotFound:
        return tr("Port name not found");
    case PipeExists:
        return tr("Port name already exists");
    }
    // Reached only for a value outside the listed results, since each listed one returns above.
    return tr("Unknown result!");
}

// --- Port list ------------------------------------------------------------------------------

void KVPipeListHandler::refreshPipeList()
{
    QMutexLocker locker(&lock);
    updatePipeList(false);
}

// Caller holds the lock; rescan forces a new enumeration whatever the cache state.
QList<KVPipeListHandler::tSerialPortFound> KVPipeListHandler::serialPorts(bool rescan)
{
    // Read once, so the comparison and the stored value agree even if the source changes
    // meanwhile.
    const int generation = serialPortSourceGeneration.load();
    if (generation != serialSourceGeneration) {
        serialSourceGeneration = generation;
        serialSnapshotValid = false;
        // The old watch is dropped first; a new one is made for the system ports or for a source
        // with a folder, while a source without a folder gets none, which makes every call stale
        // below.
        serialWatch.reset();
        if (!serialPortSource || !serialPortFolder.isEmpty())
            serialWatch.reset(new KVSerialPortWatch(serialPortSource ? serialPortFolder : QString()));
    }
    // A stand-in without a folder is asked every time; it costs nothing.
    bool stale = rescan || !serialSnapshotValid || !serialWatch;
    // The pending notifications are taken before enumerating, so that a change during the
    // enumeration is seen next time. A new device node can show before the system has
    // described the port, so the ports are enumerated again for a while after a change.
    if (serialWatch && serialWatch->isWatching()) {
        // takeChange consumes the pending notification, so each change restarts the settle window
        // once.
        if (serialWatch->takeChange())
            serialLastChange.start();
        // Example: after a change at t=0 every call up to 1999 ms enumerates again; from 2000 ms
        // on the snapshot is reused until the next notification.
        if (serialLastChange.isValid() && serialLastChange.elapsed() < kSettleMs)
            stale = true;
    } else if (serialSnapshotValid && serialSnapshotAge.elapsed() >= kUnwatchedSnapshotMs) {
        // Without a working watch a snapshot lives 500 ms: a call at 499 ms reuses it, one at 500
        // ms enumerates.
        stale = true;
    }
    if (stale) {
        // A routine refresh forgets the names that missed, so refreshOnMiss may rescan for them
        // once more; the rescan made for a miss keeps them.
        if (!rescan)
            serialMisses.clear();
        // An installed source replaces the system enumeration entirely.
        serialSnapshot = (serialPortSource ? serialPortSource : systemSerialPorts)();
        serialSnapshotValid = true;
        serialSnapshotAge.start();
    }
    return serialSnapshot;
}

void KVPipeListHandler::refreshOnMiss(const QString& name)
{
    // Caller holds the lock; this first pass may reuse the cached snapshot.
    updatePipeList(false);
    if (pipeList.contains(name) || extraPipeList.contains(name) || serialMisses.contains(name))
        return;
    // Enumerated once more for a name not seen yet; a name still missing costs no further
    // enumeration until something else brings a new one.
    updatePipeList(true);
    // Example: GetPipe("COM9") for an absent port enumerates twice and remembers COM9; later
    // lookups skip the second enumeration until a routine refresh re-enumerates and clears the
    // misses.
    if (!pipeList.contains(name) && !extraPipeList.contains(name))
        serialMisses.insert(name);
}

// Caller holds the lock. Merges the serial snapshot and remembered device paths into pipeList,
// drops serial ports that went away and recomputes collection availability; rescan is passed on to
// serialPorts.
void KVPipeListHandler::updatePipeList(bool rescan)
{
    // Names are offered once per pass, so a port reported twice, or a device path equal to a port
    // name, yields one entry.
    QSet<QString> found;
    auto offer = [&](const QString& name, const QString& extendedName) {
        if (found.contains(name))
            return;
        found.insert(name);
        // An entry already listed is kept as it is, so its extended name is not rebuilt even if
        // the port's description changed.
        auto it = pipeList.find(name);
        if (it != pipeList.end()) {
            // A configured network port of the same name keeps its own settings.
            if (it->serial)
                it->timeout = serialportTimeout;
            return;
        }
        KVPipeListEntry entry;
        entry.valid = true;
        entry.serial = true;
        entry.name = name;
        entry.extendedName = extendedName;
        entry.timeout = serialportTimeout;
        pipeList.insert(name, entry);
    };

    const QList<tSerialPortFound> ports = serialPorts(rescan);
    for (const tSerialPortFound& port : ports) {
        QString name = port.portName;
        if (platformKeepsSerialPort(name))
            offer(name, serialExtendedName(name, port));
    }

    // A device path is forgotten once it is gone, so that a recycled path never comes back.
    for (auto it = devicePaths.begin(); it != devicePaths.end();) {
        if (usableDevicePath(*it)) {
            // A device path serves as both name and extended name.
            offer(*it, *it);
            ++it;
        } else {
            it = devicePaths.erase(it);
        }
    }

    // Serial entries neither enumerated nor added by path are removed; network entries are never
    // touched here.
    for (auto it = pipeList.begin(); it != pipeList.end();) {
        if (it->serial && !found.contains(it.key()))
            it = pipeList.erase(it);
        else
            ++it;
    }

    // Availability is checked against the main map only, so a member named like an extra port
    // shows as unavailable.
    for (auto& members : collections) {
        for (tCollectionPipe& member : members)
            member.available = pipeList.contains(member.pipeName);
    }
}

QStringList KVPipeListHandler::GetPipeNames(bool withExtra)
{
    QMutexLocker locker(&lock);
    updatePipeList(false);
    // Extra names are appended after the main ones, and a name present in both maps appears twice.
    QStringList names = pipeList.keys();
    if (withExtra)
        names += extraPipeList.keys();
    return names;
}

KVPipeListEntry KVPipeListHandler::GetPipe(const QString& name)
{
    QMutexLocker locker(&lock);
    // The main map is searched first, so where a name is in both maps the main entry wins.
    refreshOnMiss(name);
    auto it = pipeList.constFind(name);
    if (it != pipeList.constEnd())
        return *it;
    it = extraPipeList.constFind(name);
    if (it != extraPipeList.constEnd())
        return *it;
    // An unknown name yields a default entry whose isValid() is false.
    return KVPipeListEntry();
}

QString KVPipeListHandler::GetExtendedPipeName(const QString& name)
{
    QMutexLocker locker(&lock);
    refreshOnMiss(name);
    auto it = pipeList.constFind(name);
    if (it != pipeList.constEnd())
        return it->extendedName;
    it = extraPipeList.constFind(name);
    if (it != extraPipeList.constEnd())
        return it->extendedName;
    return QString();
}

bool KVPipeListHandler::SerialPipeAdd(const QString& devicePath)
{
    QMutexLocker locker(&lock);
    // Only an absolute path to an existing file that is not a directory is accepted.
    if (devicePath.isEmpty() || !QDir::isAbsolutePath(devicePath) || !usableDevicePath(devicePath))
        return false;
    devicePaths.insert(devicePath);
    updatePipeList(false);
    const auto it = pipeList.constFind(devicePath);
    // False when a network port already holds that name; the path stays remembered all the same.
    return it != pipeList.constEnd() && it->serial;
}

// --- Network ports --------------------------------------------------------------------------

NetworkPipeResults KVPipeListHandler::NetworkPipeAdd(const QString& name, const QString& hostAddress,
                                                     int hostPort, const QString& clientAddress,
                                                     int clientPort, QAbstractSocket::SocketType protocol,
                                                     int timeout, bool extra)
{
    QMutexLocker locker(&lock);
    // Refreshed first so a serial port plugged in just now blocks its name.
    updatePipeList(false);
    if (!validPipeName(name, true))
        return PipeInvalidName;
    // A network port must never hide a serial port of the same name.
    const auto existing = pipeList.constFind(name);
    // A network port of that name in the target map is overwritten without complaint.
    if (existing != pipeList.constEnd() && existing->serial)
        return PipeExists;
    // The remote address is checked before the local one, so with both bad the result is
    // PipeInvalidRemoteAddress.
    if (!validIPEntry(clientAddress))
        return PipeInvalidRemoteAddress;
    if (!validIPEntry(hostAddress))
        return PipeInvalidLocalAddress;

    KVPipeListEntry entry;
    entry.valid = true;
    entry.serial = false;
    entry.name = name;
    // Kept in the form every reader reads the same way: "127.000.000.010" is 127.0.0.10.
    entry.hostAddress = KVHostAddress::plainText(hostAddress);
    entry.hostPort = hostPort;
    entry.clientAddress = KVHostAddress::plainText(clientAddress);
    entry.clientPort = clientPort;
    entry.protocol = protocol;
    entry.timeout = timeout;
    entry.extendedName = networkExtendedName(name, protocolText(protocol), entry.hostAddress, hostPort,
                                             entry.clientAddress, clientPort);
    // Extra ports are never written by SaveSettings, and LoadSettings leaves extraPipeList alone.
    tPipeMap& target = extra ? extraPipeList : pipeList;
    target.insert(name, entry);
    return PipeOk;
}

NetworkPipeResults KVPipeListHandler::NetworkPipeRename(const QString& oldName, const QString& newName)
{
    QMutexLocker locker(&lock);
    updatePipeList(false);
    // Only the main map is searched, so extra ports cannot be renamed.
    if (!pipeList.contains(oldName))
        return PipeNotFound;
    if (!validPipeName(newName, true))
        return PipeInvalidName;
    if (oldName == newName)
        return PipeOk;
    // Case-insensitive, and the old entry itself takes part: renaming "Bench" to "BENCH" returns
    // PipeExists.
    for (auto it = pipeList.constBegin(); it != pipeList.constEnd(); ++it) {
        if (it.key().compare(newName, Qt::CaseInsensitive) == 0)
            return PipeExists;
    }

    KVPipeListEntry entry = pipeList.take(oldName);
    entry.name = newName;
    pipeList.insert(newName, entry);
    // Collection members follow the new name; their available flag is left as it was.
    for (auto& members : collections) {
        for (tCollectionPipe& member : members) {
            if (member.pipeName == oldName)
                member.pipeName = newName;
        }
    }
    return PipeOk;
}

NetworkPipeResults KVPipeListHandler::NetworkPipeDel(const QString& name)
{
    QMutexLocker locker(&lock);
    updatePipeList(false);
    if (!pipeList.contains(name) && !extraPipeList.contains(name))
        return PipeNotFound;
    if (!validPipeName(name, true))
        return PipeInvalidName;
    const auto it = pipeList.constFind(name);
    // Catches serial ports whose names pass the network-name rule, such as "ttyUSB0".
    if (it != pipeList.constEnd() && it->serial)
        return PipeInvalidName;

    for (auto& members : collections) {
        // The port leaves every collection before its entry is removed.
        members.erase(std::remove_if(members.begin(), members.end(),
                                     [&](const tCollectionPipe& m) { return m.pipeName == name; }),
                      members.end());
    }
    // Removed from both maps, so a name held in each goes in one call.
    pipeList.remove(name);
    extraPipeList.remove(name);
    return PipeOk;
}

// --- Collections ----------------------------------------------------------------------------

QStringList KVPipeListHandler::GetCollectionNames() const
{
    QMutexLocker locker(&lock);
    return collections.keys();
}

// Returns an empty string on success and a translated error text otherwise, like the other
// collection methods.
QString KVPipeListHandler::CollectionAdd(const QString& name)
{
    QMutexLocker locker(&lock);
    if (!validCollectionName(name))
        return tr("Collection name can't contain neither '\\' or '/'");
    // Case-insensitive: an existing "Lab" blocks adding "lab".
    for (auto it = collections.constBegin(); it != collections.constEnd(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return tr("Collection name already exists");
    }
    collections.insert(name, QList<tCollectionPipe>());
    return QString();
}

QString KVPipeListHandler::CollectionRename(const QString& oldName, const QString& newName)
{
    QMutexLocker locker(&lock);
    if (!collections.contains(oldName))
        return tr("Collection name not found");
    if (!validCollectionName(newName))
        return tr("Collection name can't contain neither '\\' or '/'");
    if (oldName == newName)
        return QString();
    for (auto it = collections.constBegin(); it != collections.constEnd(); ++it) {
        if (it.key().compare(newName, Qt::CaseInsensitive) == 0)
            return tr("Collection name already exists");
    }
    // take then insert moves the member list unchanged under the new key.
    collections.insert(newName, collections.take(oldName));
    return QString();
}

QString KVPipeListHandler::CollectionDel(const QString& name)
{
    QMutexLocker locker(&lock);
    if (!collections.contains(name))
        return tr("Collection name not found");
    collections.remove(name);
    return QString();
}

// Shared by CollectionAddPipe and CollectionAddPipes, which hold the lock; refreshes first so a
// port plugged in just now can join at once.
QString KVPipeListHandler::collectionAddPipe(const QString& collection, const QString& port)
{
    refreshOnMiss(port);
    auto it = collections.find(collection);
    if (it == collections.end())
        return tr("Collection name not found");
    // Extra ports cannot join a collection, because only the main map is checked.
    if (!pipeList.contains(port))
        return tr("Port name not found");
    for (const tCollectionPipe& member : qAsConst(*it)) {
        // Adding a member twice is a silent no-op, not an error.
        if (member.pipeName == port)
            return QString();
    }
    tCollectionPipe member;
    member.pipeName = port;
    // Set directly because the port was just found in the main map.
    member.available = true;
    it->append(member);
    return QString();
}

QString KVPipeListHandler::collectionDelPipe(const QString& collection, const QString& port)
{
    updatePipeList(false);
    auto it = collections.find(collection);
    if (it == collections.end())
        return tr("Collection name not found");
    // A port that is not in the collection is ignored and still reports success.
    it->erase(std::remove_if(it->begin(), it->end(),
                             [&](const tCollectionPipe& m) { return m.pipeName == port; }),
              it->end());
    return QString();
}

QString KVPipeListHandler::CollectionAddPipe(const QString& collection, const QString& port)
{
    QMutexLocker locker(&lock);
    return collectionAddPipe(collection, port);
}

// The collection is checked once up front; the per-port results below are not reported.
QString KVPipeListHandler::CollectionAddPipes(const QString& collection, const QStringList& ports)
{
    QMutexLocker locker(&lock);
    if (!collections.contains(collection))
        return tr("Collection name not found");
    // Ports that are not found are skipped, and the call still returns an empty string.
    for (const QString& port : ports)
        collectionAddPipe(collection, port);
    return QString();
}

QString KVPipeListHandler::CollectionDelPipe(const QString& collection, const QString& port)
{
    QMutexLocker locker(&lock);
    return collectionDelPipe(collection, port);
}

QString KVPipeListHandler::CollectionDelPipes(const QString& collection, const QStringList& ports)
{
    QMutexLocker locker(&lock);
    if (!collections.contains(collection))
        return tr("Collection name not found");
    for (const QString& port : ports)
        collectionDelPipe(collection, port);
    return QString();
}

QStringList KVPipeListHandler::GetCollectionPipeNames(const QString& collection)
{
    QMutexLocker locker(&lock);
    updatePipeList(false);
    QStringList names;
    const auto it = collections.constFind(collection);
    if (it != collections.constEnd()) {
        for (const tCollectionPipe& member : *it)
            names.append(member.pipeName);
    }
    return names;
}

bool KVPipeListHandler::CollectionPipeAvailable(const QString& collection, const QString& port)
{
    QMutexLocker locker(&lock);
    refreshOnMiss(port);
    const auto it = collections.constFind(collection);
    if (it == collections.constEnd())
        return false;
    // Returns the flag stored by the refresh made just above; a port outside the collection
    // reports false.
    for (const tCollectionPipe& member : *it) {
        if (member.pipeName == port)
            return member.available;
    }
    return false;
}

bool KVPipeListHandler::CollectionEmpty(const QString& collection)
{
    QMutexLocker locker(&lock);
    updatePipeList(false);
    const auto it = collections.constFind(collection);
    // An unknown collection counts as empty, and so does one whose members are all unavailable.
    if (it == collections.constEnd())
        return true;
    for (const tCollectionPipe& member : *it) {
        if (member.available)
            return false;
    }
    return true;
}

// --- Settings file --------------------------------------------------------------------------

void KVPipeListHandler::LoadSettings()
{
    QMutexLocker locker(&lock);
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QLatin1String(kOrganisation),
                       QLatin1String(kApplication));

    // Only network entries are replaced: serial entries stay, and network ports added since the
    // last save are lost.
    for (auto it = pipeList.begin(); it != pipeList.end();) {
        if (!it->serial)
            it = pipeList.erase(it);
        else
            ++it;
    }

    settings.beginGroup(QStringLiteral("Communication/Ports"));
    // Each child group is one network port named after its group; missing values fall back to the
    // defaults below.
    const QStringList portNames = settings.childGroups();
    for (const QString& name : portNames) {
        settings.beginGroup(name);
        KVPipeListEntry entry;
        entry.valid = true;
        entry.serial = false;
        // Names are taken as stored, without validPipeName.
        entry.name = name;
        // An IPv4 address as the port list keeps one (see NetworkPipeAdd); any other text unchecked.
        entry.hostAddress = KVHostAddress::plainText(
            settings.value(QStringLiteral("HostAddress"), QStringLiteral("127.0.0.1")).toString());
        entry.hostPort = settings.value(QStringLiteral("HostPort"), 10001).toInt();
        entry.clientAddress = KVHostAddress::plainText(
            settings.value(QStringLiteral("ClientAddress"), QStringLiteral("127.0.0.1")).toString());
        entry.clientPort = settings.value(QStringLiteral("ClientPort"), 10001).toInt();
        const QString protocol = settings.value(QStringLiteral("Protocol"), QStringLiteral("UDP")).toString();
        // Any text other than exactly "UDP", such as "udp", reads as TCP, while a missing value
        // reads as UDP.
        entry.protocol = protocol == QLatin1String("UDP") ? QAbstractSocket::UdpSocket : QAbstractSocket::TcpSocket;
        entry.timeout = settings.value(QStringLiteral("Timeout"), 100).toInt();
        entry.extendedName = networkExtendedName(name, protocol, entry.hostAddress, entry.hostPort,
                                                 entry.clientAddress, entry.clientPort);
        pipeList.insert(name, entry);
        settings.endGroup();
    }
    settings.endGroup();

    // Collections are replaced wholesale, unlike the port list.
    collections.clear();
    settings.beginGroup(QStringLiteral("Communication/Groups"));
    const QStringList collectionNames = settings.childGroups();
    for (const QString& name : collectionNames) {
        settings.beginGroup(name);
        QList<tCollectionPipe> members;
        const QStringList keys = settings.childKeys();
        // Each key of a collection group is one member port; the stored value is not read, and
        // each member starts available until the next refresh.
        for (const QString& key : keys) {
            tCollectionPipe member;
            member.pipeName = key;
            member.available = true;
            members.append(member);
        }
        collections.insert(name, members);
        settings.endGroup();
    }
    settings.endGroup();

    settings.beginGroup(QStringLiteral("Communication/Settings"));
    advancedSettingsEnabled = settings.value(QStringLiteral("AdvancedSettingsEnabled"), false).toBool();
    // Example: a stored 10 becomes 25, 300 becomes 255, and a missing value gives 75.
    serialportTimeout = quint8(qBound(25, settings.value(QStringLiteral("SerialportTimeout"), 75).toInt(), 255));
    legacyScanning = settings.value(QStringLiteral("FixedMasterId"), false).toBool();
    specificScanRange = settings.value(QStringLiteral("SpecificScan"), false).toBool();
    // Only the low byte is kept, so a stored 300 reads as 44; nothing orders start and end.
    specificScanStartAddr = quint8(settings.value(QStringLiteral("SpecificScanStartAddr"), 1u).toUInt() & 0xFFu);
    specificScanEndAddr = quint8(settings.value(QStringLiteral("SpecificScanEndAddr"), 160u).toUInt() & 0xFFu);
    settings.endGroup();
}

void KVPipeListHandler::SaveSettings()
{
    QMutexLocker locker(&lock);
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QLatin1String(kOrganisation),
                       QLatin1String(kApplication));

    settings.beginGroup(QStringLiteral("Communication/Ports"));
    // Clears the whole group first so that deleted ports vanish from the file.
    settings.remove(QString());
    for (auto it = pipeList.constBegin(); it != pipeList.constEnd(); ++it) {
        // Serial entries are found at run time and never stored.
        if (it->serial)
            continue;
        settings.beginGroup(it.key());
        settings.setValue(QStringLiteral("HostAddress"), it->hostAddress);
        settings.setValue(QStringLiteral("HostPort"), it->hostPort);
        settings.setValue(QStringLiteral("ClientAddress"), it->clientAddress);
        settings.setValue(QStringLiteral("ClientPort"), it->clientPort);
        settings.setValue(QStringLiteral("Protocol"), protocolText(it->protocol));
        settings.setValue(QStringLiteral("Timeout"), it->timeout);
        settings.endGroup();
    }
    settings.endGroup();

    settings.beginGroup(QStringLiteral("Communication/Groups"));
    settings.remove(QString());
    for (auto it = collections.constBegin(); it != collections.constEnd(); ++it) {
        settings.beginGroup(it.key());
        for (const tCollectionPipe& member : *it) {
            // A port given by device path cannot be a key of its own; it is not remembered.
            if (singleKeyLevel(member.pipeName))
                settings.setValue(member.pipeName, member.available);
        }
        settings.endGroup();
    }
    settings.endGroup();

    settings.beginGroup(QStringLiteral("Communication/Settings"));
    settings.setValue(QStringLiteral("AdvancedSettingsEnabled"), advancedSettingsEnabled);
    settings.setValue(QStringLiteral("SerialportTimeout"), int(serialportTimeout));
    settings.setValue(QStringLiteral("FixedMasterId"), legacyScanning);
    settings.setValue(QStringLiteral("SpecificScan"), specificScanRange);
    settings.setValue(QStringLiteral("SpecificScanStartAddr"), int(specificScanStartAddr));
    settings.setValue(QStringLiteral("SpecificScanEndAddr"), int(specificScanEndAddr));
    settings.endGroup();

    // A non-empty line from syncAndCheck goes to the parent's log when the parent is a KVHandler
    // and is dropped otherwise.
    const QString line = KVSettingsFile::syncAndCheck(settings);
    if (!line.isEmpty()) {
        if (auto* handler = qobject_cast<KVHandler*>(parent()))
            handler->writeLogMessage(line);
    }
}
