/*
 * Drives cloud uploads for the devices of one controller from a self-rescheduling timer loop. Each
 * device that reaches normal mode gets a KVCloudDevice whose connection comes from m_factory,
 * stored under a growing key. After opening the SQLite log database once, each tick serves one
 * device in turn through a state machine. That machine connects, alternates between fast/main and
 * slow/text log steps, and disconnects when cloud access is disabled. A log step sends a batch of
 * records starting at the stored cloud index. Once the batch is confirmed or timed out, it stores
 * the index after the last confirmed record, and disconnects, identity changes and removals settle
 * pending batches the same way.
 */
#include "kvcloudhandler.h"

#include "cloudlogdataitem.h"
#include "cloudpubdataitem.h"
#include "cloudsubdataitem.h"
#include "kvcloudconnectionaws.h"
#include "kvclouddevice.h"
#include "kvcontroller.h"
#include "kvdevice.h"
#include "kvlogging.h"

#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QVariant>

#include <cmath>
#include <limits>

namespace {
// The order of types in every loop that covers all of them.
const LogTypes kAllTypes[] = { LogTypeFast, LogTypeSlow, LogTypeMain, LogTypeText };

// Cloud indexes are stored as SQLite's signed 64-bit integers; a negative one (not numbered yet)
// reads as nothing.
quint64 indexFrom(const QVariant& value)
{
    // For example, -1 or a NULL value reads as 0, and 42 reads as 42.
    const qint64 index = value.toLongLong();
    return index > 0 ? quint64(index) : 0;
}

qint64 indexTo(quint64 index)
{
    // Values above the qint64 maximum are clamped instead of wrapping to a negative number.
    return index > quint64(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max() : qint64(index);
}
} // namespace

// Delegates to the path-based constructor. With a null controller the name and path are empty, so
// connectDatabase later fails at its file check.
KVCloudHandler::KVCloudHandler(KVController* controller, QObject* parent)
    : KVCloudHandler(controller ? controller->pipeName : QString(),
                     controller ? controller->getLogDatabasePath() : QString(), parent)
{
    m_controller = controller;
}

// The connection name is derived from the port name, which keeps this handler's SQLite connection
// apart from others in the process.
KVCloudHandler::KVCloudHandler(const QString& portName, const QString& databasePath, QObject* parent)
    : QObject(parent), m_connectionName(portName + QStringLiteral("-CloudHandler")), m_databasePath(databasePath)
{
    // Started at construction, so the first connect waits one attempt spacing.
    m_reconnectTimer.start();
    // Default connections are KVCloudConnectionAWS objects created without a parent; KVCloudDevice
    // adopts them afterwards.
    m_factory = [](QNetworkAccessManager* manager, const QString& uniqueId) -> KVCloudConnection* {
        return new KVCloudConnectionAWS(manager, uniqueId, nullptr);
    };
}

KVCloudHandler::~KVCloudHandler()
{
    disconnectDatabase();
}

bool KVCloudHandler::connectDatabase()
{
    // Opens only once. While m_database is valid, later calls just report whether it is open.
    if (!m_database.isValid()) {
        // Checked first because SQLite would otherwise create a new empty file at that path.
        if (!QFileInfo::exists(m_databasePath)) {
            qCDebug(lcKvCloud) << "KVCloudHandler::connectDatabase - Invalid DB file path: " << m_databasePath;
            return false;
        }
        m_database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        m_database.setDatabaseName(m_databasePath);
        if (m_database.isValid())
            m_database.open();
    }
    return m_database.isValid() && m_database.isOpen();
}

void KVCloudHandler::disconnectDatabase()
{
    if (!m_database.isValid())
        return;
    if (m_database.isOpen())
        m_database.close();
    // The handle is reset before removeDatabase so that no copy of the connection is still held
    // when it is removed.
    m_database = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

void KVCloudHandler::sqlFailed(const char* operation, const QString& error) const
{
    qCDebug(lcKvCloud) << operation << m_connectionName << error;
}

// Stores the next cloud index to upload for a device and log type, replacing any conflicting row.
bool KVCloudHandler::saveCloudStatus(LogTypes logType, QString uniqueId, quint64 cloudIndex)
{
    if (!m_database.isOpen())
        return false;
    QSqlQuery query(m_database);
    query.prepare(QStringLiteral("INSERT OR REPLACE INTO kvclouddevice (UniqueId, LogType, CloudIndex) "
                                 "VALUES (:UniqueId, :LogType, :CloudIndex)"));
    query.bindValue(QStringLiteral(":UniqueId"), uniqueId);
    query.bindValue(QStringLiteral(":LogType"), int(logType));
    query.bindValue(QStringLiteral(":CloudIndex"), indexTo(cloudIndex));
    if (!query.exec()) {
        sqlFailed("saveCloudStatus", query.lastError().text());
        return false;
    }
    return true;
}

bool KVCloudHandler::readCloudStatus(LogTypes logType, QString uniqueId, quint64& cloudPos, quint64& cloudSize,
                                     double& percent)
{
    if (!m_database.isOpen())
        return false;
    QSqlQuery query(m_database);
    query.prepare(QStringLiteral("SELECT CloudIndex FROM kvclouddevice "
                                 "WHERE (UniqueId=:UniqueId AND LogType=:LogType);"));
    query.bindValue(QStringLiteral(":UniqueId"), uniqueId);
    query.bindValue(QStringLiteral(":LogType"), int(logType));
    if (!query.exec()) {
        sqlFailed("readCloudStatus", query.lastError().text());
        return false;
    }
    // With no stored row, the upload starts at index 0.
    cloudPos = query.next() ? indexFrom(query.value(0)) : 0;

    QSqlQuery size(m_database);
    // The largest cloud index logged for this device and type serves as the size that the position
    // is compared against.
    size.prepare(QStringLiteral("SELECT MAX(CloudIndex) FROM kvdevicelog "
                                "WHERE (UniqueId=:UniqueId AND LogType=:LogType);"));
    size.bindValue(QStringLiteral(":UniqueId"), uniqueId);
    size.bindValue(QStringLiteral(":LogType"), int(logType));
    if (!size.exec()) {
        cloudSize = 0;
        percent = 0.0;
        sqlFailed("readCloudStatus", size.lastError().text());
        return false;
    }
    cloudSize = size.next() ? indexFrom(size.value(0)) : 0;
    percent = uploadPercent(cloudPos, cloudSize);
    return true;
}

bool KVCloudHandler::readCloudRecords(LogTypes logType, QString uniqueId, quint64 fromIndex,
                                      QList<CloudLogDataItem*>& items)
{
    items.clear();
    if (!m_database.isOpen())
        return false;
    QSqlQuery query(m_database);
    // Reads at most kBatchSize records from fromIndex upward in index order. The limit is written
    // into the text, while the other values are bound.
    query.prepare(QStringLiteral("SELECT CloudIndex, LogData FROM kvdevicelog WHERE (UniqueId=:UniqueId AND "
                                 "LogType=:LogType AND CloudIndex>=:FromIndex) ORDER BY CloudIndex LIMIT %1;")
                      .arg(kBatchSize));
    query.bindValue(QStringLiteral(":UniqueId"), uniqueId);
    query.bindValue(QStringLiteral(":LogType"), int(logType));
    query.bindValue(QStringLiteral(":FromIndex"), indexTo(fromIndex));
    if (!query.exec()) {
        sqlFailed("readCloudRecord", query.lastError().text());
        return false;
    }
    while (query.next()) {
        auto* item = new CloudLogDataItem;
        item->logType = logType;
        item->uniqueId = uniqueId;
        item->logIndex = indexFrom(query.value(0));
        item->logData = query.value(1).toByteArray();
        items.append(item);
    }
    // Returns false both on an empty result and on failure; the list was cleared at the start
    // either way.
    return !items.isEmpty();
}

double KVCloudHandler::uploadPercent(quint64 cloudPos, quint64 cloudSize)
{
    // A zero position or size gives 0 instead of a division by zero.
    if (cloudPos == 0 || cloudSize == 0)
        return 0.0;
    // Rounds to two decimals. Position 1 of size 3 gives round(3333.33)/100 = 33.33, and a
    // position past the size is capped at 100.
    const double percent = std::round(double(cloudPos) / double(cloudSize) * 10000.0) / 100.0;
    return percent > 100.0 ? 100.0 : percent;
}

QNetworkAccessManager* KVCloudHandler::networkManager()
{
    // Created on first use and owned by the handler, so all connections share one manager.
    if (!m_networkManager)
        m_networkManager = new QNetworkAccessManager(this);
    return m_networkManager;
}

KVCloudDevice* KVCloudHandler::cloudDevice(KVDevice* device) const
{
    const auto key = m_keys.constFind(device);
    // Looks up the key by device, then the entry by key; an unknown device gives null.
    return key == m_keys.constEnd() ? nullptr : m_cloudDevices.value(*key).cloud;
}

void KVCloudHandler::watchDevice(KVDevice* device)
{
    if (!device)
        return;
    connect(device, &KVDevice::sigDeviceModeChanged, this, &KVCloudHandler::slotDeviceModeChanged);
    connect(device, &KVDevice::sigDeviceModuleSerialChanged, this, &KVCloudHandler::slotDeviceModuleSerialChanged);
    connect(device, &KVDevice::sigDevicePCBSerialChanged, this, &KVCloudHandler::slotDevicePCBSerialChanged);
    connect(device, &KVDevice::sigDeviceHasFastLogChanged, this, &KVCloudHandler::slotDeviceHasFastLogChanged);
    connect(device, &KVDevice::sigDeviceHasSlowLogChanged, this, &KVCloudHandler::slotDeviceHasSlowLogChanged);
    connect(device, &KVDevice::sigDeviceHasMainLogChanged, this, &KVCloudHandler::slotDeviceHasMainLogChanged);
    connect(device, &KVDevice::sigDeviceHasTextLogChanged, this, &KVCloudHandler::slotDeviceHasTextLogChanged);
    // A device already in normal mode when it is watched is taken on at once, because its
    // mode-change signal has already passed.
    if (device->deviceMode() == DevModeNormal)
        slotDeviceModeChanged(device, DevModeNormal, DevModeNormal, device->deviceError());
}

void KVCloudHandler::slotMainLoop()
{
    // State 0 starts up, 1 stays stopped after a failed startup, and 2 serves devices. The loop
    // reschedules itself in every state.
    switch (m_mainLoopState) {
    case 0:
        if (connectDatabase()) {
            m_deviceIndex = 0;
            // Creates the shared manager before any device is served.
            networkManager();
            m_mainLoopState = 2;
        } else {
            qCDebug(lcKvCloud) << "KVCloudHandler::slotMainLoop - Startup failed";
            m_mainLoopState = 1;
        }
        break;
    case 2:
        if (!m_cloudDevices.isEmpty()) {
            // Advances before serving, so with three devices the turns run 1, 2, 0, 1 and so on.
            // Each tick serves exactly one device.
            m_deviceIndex = (m_deviceIndex + 1) % m_cloudDevices.size();
            const Entry entry = *std::next(m_cloudDevices.constBegin(), m_deviceIndex);
            // Entries whose device or cloud side is gone are skipped.
            if (entry.device && entry.cloud)
                serve(entry.cloud);
        }
        break;
    default:
        break;
    }
    QTimer::singleShot(m_timing.tickMs, this, &KVCloudHandler::slotMainLoop);
}

bool KVCloudHandler::connected(const KVCloudDevice* cloud) const
{
    // Counts as connected only with a live connection that reports CloudConnected.
    return cloud->cloudConnection && cloud->cloudConnection->connectionState == KVCloudConnection::CloudConnected;
}

void KVCloudHandler::reportIdle(KVCloudDevice* cloud)
{
    // Reports zero values and inactive for every type; unchanged values emit nothing.
    for (LogTypes type : kAllTypes)
        cloud->setCloudUploadStatus(type, 0.0, 0, 0, false);
}

void KVCloudHandler::serve(KVCloudDevice* cloud)
{
    // Idle waits for enable, Connect starts an attempt, and Connecting watches the result. The two
    // log states then alternate with Connecting on successive turns, and Disconnect tears down and
    // returns to Idle.
    switch (cloud->uploadState) {
    case UploadIdle:
        if (m_cloudEnabled)
            cloud->uploadState = UploadConnect;
        break;
    case UploadConnect:
        // m_reconnectTimer is shared by all devices, so connect attempts across the whole handler
        // are spaced by attemptSpacingMs.
        if (m_reconnectTimer.elapsed() > m_timing.attemptSpacingMs) {
            m_reconnectTimer.start();
            cloud->connectToHost();
            // Clears the shown upload status as a new session starts.
            reportIdle(cloud);
            cloud->uploadState = UploadConnecting;
        }
        break;
    case UploadConnecting: {
        if (!m_cloudEnabled) {
            cloud->uploadState = UploadDisconnect;
            break;
        }
        KVCloudConnection* connection = cloud->cloudConnection;
        if (!connection)
            break;
        if (connection->connectionState == KVCloudConnection::CloudConnected) {
            cloud->uploadState = UploadFastOrMainLog;
        } else if (connection->connectionState == KVCloudConnection::CloudFailed
                   && m_reconnectTimer.elapsed() > m_timing.attemptSpacingMs
                   && (!connection->connectTimer.isValid()
                       || connection->connectTimer.elapsed() > m_timing.retryAfterMs)) {
            // A failed attempt is retried only after the shared spacing has passed and its own
            // connect timer, if running, is older than retryAfterMs.
            cloud->connectToHost();
            m_reconnectTimer.start();
        }
        break;
    }
    case UploadFastOrMainLog:
        if (!m_cloudEnabled) {
            cloud->uploadState = UploadDisconnect;
            break;
        }
        // Main log is served only when the device has no fast log.
        if (connected(cloud)) {
            if (cloud->logUploads[LogTypeFast].hasLog)
                logStep(cloud, LogTypeFast);
            else if (cloud->logUploads[LogTypeMain].hasLog)
                logStep(cloud, LogTypeMain);
        }
        // Moves on even when not connected, so the Connecting state notices a lost connection on
        // the next turn.
        cloud->uploadState = UploadSlowOrTextLog;
        break;
    case UploadSlowOrTextLog:
        if (!m_cloudEnabled) {
            cloud->uploadState = UploadDisconnect;
            break;
        }
        if (connected(cloud)) {
            if (cloud->logUploads[LogTypeSlow].hasLog)
                logStep(cloud, LogTypeSlow);
            else if (cloud->logUploads[LogTypeText].hasLog)
                logStep(cloud, LogTypeText);
        }
        // Back to Connecting, which checks the connection before the next log step.
        cloud->uploadState = UploadConnecting;
        break;
    case UploadDisconnect:
        cloud->disconnectFromHost();
        // Pending batches are settled after the disconnect call, storing what was confirmed.
        settleAll(cloud);
        reportIdle(cloud);
        cloud->uploadState = UploadIdle;
        break;
    default:
        break;
    }
}

void KVCloudHandler::logStep(KVCloudDevice* cloud, LogTypes type)
{
    KVCloudDevice::tCloudLogUpload& upload = cloud->logUploads[type];
    const QString uniqueId = cloud->uniqueId;
    // No batch is pending: read the stored position, load the next batch from there and show the
    // progress as active.
    if (upload.logItems.isEmpty()) {
        quint64 cloudPos = 0;
        quint64 cloudSize = 0;
        double percent = 0.0;
        // If the database is closed or a query failed, nothing is sent this turn.
        if (!readCloudStatus(type, uniqueId, cloudPos, cloudSize, percent))
            return;
        QList<CloudLogDataItem*> items;
        // With no records beyond the position nothing is sent and the list stays empty, so the
        // next turn reads again.
        if (readCloudRecords(type, uniqueId, cloudPos, items))
            cloud->publishLogData(items);
        cloud->setCloudUploadStatus(type, percent, cloudPos, cloudSize, true);
        return;
    }
    // The whole batch is confirmed, so the next position is the last index plus one; records 40 to
    // 49 confirmed store 50. The batch is then freed.
    if (cloud->allLogTransfered(type)) {
        quint64 last = 0;
        cloud->lastIndexTransfered(type, last);
        saveCloudStatus(type, uniqueId, last + 1);
        cloud->clearAllLogData(type);
    } else if (upload.sendTimer.elapsed() > m_timing.batchTimeoutMs) {
        settleBatch(cloud, type);
    }
}

void KVCloudHandler::settleBatch(KVCloudDevice* cloud, LogTypes type)
{
    if (cloud->logUploads[type].logItems.isEmpty())
        return;
    quint64 last = 0;
    // Without a confirmed leading item nothing is stored, and the whole batch is read again.
    if (cloud->lastIndexTransfered(type, last)) {
        quint64 cloudPos = 0;
        quint64 cloudSize = 0;
        double percent = 0.0;
        readCloudStatus(type, cloud->uniqueId, cloudPos, cloudSize, percent);
        // Stores only forward moves, so settling never rewinds a position stored by an earlier
        // batch.
        if (cloudPos < last + 1)
            saveCloudStatus(type, cloud->uniqueId, last + 1);
    }
    // The batch is freed in either case.
    cloud->clearAllLogData(type);
}

void KVCloudHandler::settleAll(KVCloudDevice* cloud)
{
    for (LogTypes type : kAllTypes)
        settleBatch(cloud, type);
}

void KVCloudHandler::slotCloudConnectionEnable(bool enable)
{
    // Takes effect at each device's next turn. Enabled idle devices start connecting, and on
    // disable, devices in the Connecting or log states move to Disconnect.
    m_cloudEnabled = enable;
}

void KVCloudHandler::slotDeviceModeChanged(KVDevice* device, DevModes, DevModes newMode, DevErrors)
{
    // Only the first switch of an unknown device to normal mode creates its cloud side. Later
    // changes, and leaving normal mode, do nothing.
    if (newMode != DevModeNormal || !device || m_keys.contains(device))
        return;
    const QString uniqueId = device->uniqueId();
    // Also a device that is taken on before the loop has started gets network access.
    KVCloudConnection* connection = m_factory(networkManager(), uniqueId);
    // The cloud device becomes the connection's parent and is itself owned by the handler.
    auto* cloud = new KVCloudDevice(connection, uniqueId, this);
    // The log flags are copied now and kept in step by the has-log slots.
    cloud->logUploads[LogTypeFast].hasLog = device->deviceHasFastLog();
    cloud->logUploads[LogTypeSlow].hasLog = device->deviceHasSlowLog();
    cloud->logUploads[LogTypeMain].hasLog = device->deviceHasMainLog();
    cloud->logUploads[LogTypeText].hasLog = device->deviceHasTextLog();

    connect(cloud, &KVCloudDevice::sigConnectionStateChanged, this, &KVCloudHandler::slotConnectionStateChanged);
    connect(cloud, &KVCloudDevice::sigTopicDelivered, this, &KVCloudHandler::slotTopicDelivered);
    connect(cloud, &KVCloudDevice::sigLogDataDelivered, this, &KVCloudHandler::slotLogDataDelivered);
    connect(cloud, &KVCloudDevice::sigTopicReceived, this, &KVCloudHandler::slotTopicReceived);
    // Status signals go straight to the device, which takes upload progress and connection status
    // from them.
    connect(cloud, &KVCloudDevice::sigCloudStatusFastLogUpload, device, &KVDevice::setCloudStatusFastLogUpload);
    connect(cloud, &KVCloudDevice::sigCloudStatusSlowLogUpload, device, &KVDevice::setCloudStatusSlowLogUpload);
    connect(cloud, &KVCloudDevice::sigCloudStatusMainLogUpload, device, &KVDevice::setCloudStatusMainLogUpload);
    connect(cloud, &KVCloudDevice::sigCloudStatusTextLogUpload, device, &KVDevice::setCloudStatusTextLogUpload);
    connect(cloud, &KVCloudDevice::sigCloudConnectedStatus, device, &KVDevice::setCloudConnectedStatus);
    // The device's address serves only as the key of the removal; the device is gone by then.
    const KVDevice* address = device;
    connect(device, &QObject::destroyed, this, [this, address] { removeDevice(address); });

    // Keys grow with every device taken on and are never reused.
    const quint64 key = m_nextKey++;
    m_cloudDevices.insert(key, Entry { device, cloud });
    m_keys.insert(device, key);
}

void KVCloudHandler::removeDevice(const KVDevice* device)
{
    // Unknown or already removed devices are ignored.
    const auto key = m_keys.find(device);
    if (key == m_keys.end())
        return;
    const Entry entry = m_cloudDevices.take(*key);
    m_keys.erase(key);
    if (entry.cloud) {
        entry.cloud->disconnectFromHost();
        settleAll(entry.cloud);
        entry.cloud->deleteLater(); // with its connection and items
    }
}

void KVCloudHandler::identityChanged(KVDevice* device)
{
    KVCloudDevice* cloud = cloudDevice(device);
    if (!cloud)
        return;
    cloud->disconnectFromHost();
    settleAll(cloud); // what was confirmed belongs to the old identity
    // The new identity is read from the device and given to the connection too. Later database
    // reads and writes for this device then use it.
    cloud->uniqueId = device->uniqueId();
    if (cloud->cloudConnection)
        cloud->cloudConnection->uniqueId = cloud->uniqueId;
    // Goes through Disconnect to Idle; with cloud enabled, later turns reconnect under the new
    // identity.
    cloud->uploadState = UploadDisconnect;
}

void KVCloudHandler::slotDeviceModuleSerialChanged(KVDevice* device, QString)
{
    identityChanged(device);
}

void KVCloudHandler::slotDevicePCBSerialChanged(KVDevice* device, QString)
{
    identityChanged(device);
}

void KVCloudHandler::setHasLog(KVDevice* device, LogTypes type, bool hasLog)
{
    // Ignored for devices without a cloud side.
    if (KVCloudDevice* cloud = cloudDevice(device))
        cloud->logUploads[type].hasLog = hasLog;
}

void KVCloudHandler::slotDeviceHasFastLogChanged(KVDevice* device, bool hasLog)
{
    setHasLog(device, LogTypeFast, hasLog);
}

void KVCloudHandler::slotDeviceHasSlowLogChanged(KVDevice* device, bool hasLog)
{
    setHasLog(device, LogTypeSlow, hasLog);
}

void KVCloudHandler::slotDeviceHasMainLogChanged(KVDevice* device, bool hasLog)
{
    setHasLog(device, LogTypeMain, hasLog);
}

void KVCloudHandler::slotDeviceHasTextLogChanged(KVDevice* device, bool hasLog)
{
    setHasLog(device, LogTypeText, hasLog);
}

void KVCloudHandler::slotConnectionStateChanged(KVCloudDevice* cloudDevice,
                                                KVCloudConnection::tCloudConnectionState state, QString)
{
    // A dropped connection has emptied its queues: nothing more will be confirmed for the
    // pending batches, so their confirmed part is stored now and the rest is sent again later.
    if (state == KVCloudConnection::CloudDisconnected && cloudDevice)
        settleAll(cloudDevice);
}

// Does nothing; the cloud device has already dropped the delivered item.
void KVCloudHandler::slotTopicDelivered(KVCloudDevice*, CloudPubDataItem*)
{
}

// Does nothing; batch progress is read from the items at the next log step.
void KVCloudHandler::slotLogDataDelivered(KVCloudDevice*, CloudLogDataItem*)
{
}

// Does nothing with received topics.
void KVCloudHandler::slotTopicReceived(KVCloudDevice*, CloudSubDataItem*)
{
}
