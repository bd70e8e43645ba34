#pragma once

#include "kelvaro_global.h"
#include "kvcloudconnection.h"
#include "kvtypes.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSqlDatabase>
#include <QString>

#include <functional>

class CloudLogDataItem;
class CloudPubDataItem;
class CloudSubDataItem;
class KVCloudDevice;
class KVController;
class KVDevice;
class QNetworkAccessManager;

// Uploads the device-log records stored in the device-log database to the cloud, device by
// device and log type by log type, in batches of at most 100 records in ascending cloud index,
// and keeps in "kvclouddevice" how far each log is confirmed by the broker.
//
// Every device that reaches Normal mode gets a cloud device with one cloud connection. A main
// loop serves one device per tick: connect, hand over the next batch, wait until the broker has
// acknowledged it, store the position after the confirmed leading records, report progress.
// The stored position names the first record not confirmed yet, so a record is uploaded again
// only when its delivery was never confirmed. The handler works in one thread with its own SQL
// connection; nothing in the program creates one.
class KELVARO_EXPORT KVCloudHandler : public QObject
{
    Q_OBJECT

public:
    enum tUploadStep {
        UploadConnecting = 0,
        UploadConnect = 1,
        UploadDisconnect = 2,
        UploadFastOrMainLog = 3,
        UploadSlowOrTextLog = 4,
        UploadIdle = 5
    };

    // Pace of the loop. The defaults are the production values; tests shorten them.
    struct Timing
    {
        int tickMs = 100;            // one device per tick
        int attemptSpacingMs = 1500; // between two connection attempts of this handler
        int retryAfterMs = 120000;   // before a failed connection is tried again
        int batchTimeoutMs = 5000;   // a batch without hand-over or delivery for so long is settled
    };

    // Creates the connection of a new cloud device (no parent). The default makes the cloud
    // connection with its certificate request.
    using ConnectionFactory = std::function<KVCloudConnection*(QNetworkAccessManager*, const QString& uniqueId)>;

    static constexpr int kBatchSize = 100;

    KVCloudHandler(KVController* controller, QObject* parent);
    // A handler for the port named portName on the device-log file at databasePath.
    KVCloudHandler(const QString& portName, const QString& databasePath, QObject* parent);
    ~KVCloudHandler() override;

    void setTiming(const Timing& timing) { m_timing = timing; }
    void setConnectionFactory(ConnectionFactory factory) { m_factory = std::move(factory); }

    // Connects the device's mode, identity and log-presence signals to this handler and, when
    // the device is in Normal mode already, takes it on at once.
    void watchDevice(KVDevice* device);

    bool connectDatabase();
    void disconnectDatabase();
    bool saveCloudStatus(LogTypes logType, QString uniqueId, quint64 cloudIndex);
    bool readCloudStatus(LogTypes logType, QString uniqueId, quint64& cloudPos, quint64& cloudSize, double& percent);
    bool readCloudRecords(LogTypes logType, QString uniqueId, quint64 fromIndex, QList<CloudLogDataItem*>& items);

    // cloudPos / cloudSize in percent with two decimals; 0 when either is 0, at most 100.
    static double uploadPercent(quint64 cloudPos, quint64 cloudSize);

    QString connectionName() const { return m_connectionName; }
    int mainLoopState() const { return m_mainLoopState; }
    bool cloudEnabled() const { return m_cloudEnabled; }
    KVCloudDevice* cloudDevice(KVDevice* device) const;
    int cloudDeviceCount() const { return m_cloudDevices.size(); }

public slots:
    void slotMainLoop();
    void slotCloudConnectionEnable(bool enable);
    void slotDeviceModeChanged(KVDevice* device, DevModes oldMode, DevModes newMode, DevErrors error);
    void slotDeviceModuleSerialChanged(KVDevice* device, QString serialStr);
    void slotDevicePCBSerialChanged(KVDevice* device, QString serialStr);
    void slotDeviceHasFastLogChanged(KVDevice* device, bool hasLog);
    void slotDeviceHasSlowLogChanged(KVDevice* device, bool hasLog);
    void slotDeviceHasMainLogChanged(KVDevice* device, bool hasLog);
    void slotDeviceHasTextLogChanged(KVDevice* device, bool hasLog);
    void slotConnectionStateChanged(KVCloudDevice* cloudDevice, KVCloudConnection::tCloudConnectionState state,
                                    QString message);
    void slotTopicDelivered(KVCloudDevice* cloudDevice, CloudPubDataItem* pubItem);
    void slotLogDataDelivered(KVCloudDevice* cloudDevice, CloudLogDataItem* logItem);
    void slotTopicReceived(KVCloudDevice* cloudDevice, CloudSubDataItem* subItem);

private:
    struct Entry
    {
        QPointer<KVDevice> device;
        KVCloudDevice* cloud = nullptr;
    };

    // The handler's network access manager, made on first use in the handler's thread.
    QNetworkAccessManager* networkManager();
    void serve(KVCloudDevice* cloud);
    void logStep(KVCloudDevice* cloud, LogTypes type);
    // Stores the position after the confirmed leading records of the type's batch (when that
    // is ahead of the stored one) and clears the batch.
    void settleBatch(KVCloudDevice* cloud, LogTypes type);
    void settleAll(KVCloudDevice* cloud);
    void reportIdle(KVCloudDevice* cloud);
    void identityChanged(KVDevice* device);
    void setHasLog(KVDevice* device, LogTypes type, bool hasLog);
    void removeDevice(const KVDevice* device);
    bool connected(const KVCloudDevice* cloud) const;
    void sqlFailed(const char* operation, const QString& error) const;

    bool m_cloudEnabled = false;
    QElapsedTimer m_reconnectTimer;
    QString m_connectionName;
    QString m_databasePath;
    QSqlDatabase m_database;
    int m_mainLoopState = 0;
    QPointer<KVController> m_controller;
    QPointer<QNetworkAccessManager> m_networkManager;
    int m_deviceIndex = 0;
    // Keyed by a number given when the device is taken on: stable while the device lives,
    // removed when it goes.
    QMap<quint64, Entry> m_cloudDevices;
    QHash<const KVDevice*, quint64> m_keys;
    quint64 m_nextKey = 1;
    Timing m_timing;
    ConnectionFactory m_factory;
};
