#pragma once

#include "kelvaro_global.h"
#include "kvpipelistentry.h"

#include <QAbstractSocket>
#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QRecursiveMutex>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class KVSerialPortWatch;

// Result of the network-port operations of the port list.
enum NetworkPipeResults {
    PipeOk = 0,
    PipeInvalidName = 1,
    PipeInvalidLocalAddress = 2,
    PipeInvalidRemoteAddress = 3,
    PipeNotFound = 4,
    PipeExists = 5
};
Q_DECLARE_METATYPE(NetworkPipeResults)

// One member of a collection of ports.
struct tCollectionPipe {
    QString pipeName;
    bool available = false; // the member's port is currently in the port list
};

// The program-wide list of ports on which a bus can be opened: the serial ports the operating
// system reports, the configured network ports and named collections of ports, plus the
// communication settings that the controllers and port dialogs read. Sends no signals: callers
// ask again whenever they need the current state. Every public operation is serialised by one
// internal lock, because port threads look up their entry while the GUI thread edits the list.
class KELVARO_EXPORT KVPipeListHandler : public QObject
{
    Q_OBJECT

public:
    // One serial port as the operating system lists it.
    struct tSerialPortFound {
        QString portName;
        QString manufacturer;
        bool hasProductIdentifier = false;
        quint16 productIdentifier = 0;
        bool hasVendorIdentifier = false;
        quint16 vendorIdentifier = 0;
    };
    using tSerialPortSource = QList<tSerialPortFound> (*)();

    explicit KVPipeListHandler(QObject* parent = nullptr);
    ~KVPipeListHandler() override;

    // Replaces where the serial ports come from (QSerialPortInfo by default; nullptr restores it).
    // Lets tests stand in for USB-serial adapters being plugged in and out. A stand-in is asked at
    // every refresh, unless a device folder is given: then, like the system's enumeration, its
    // answer is kept until an entry of that folder is created or removed, or a lookup misses.
    static void setSerialPortSource(tSerialPortSource source, const QString& deviceFolder = QString());
    // The serial ports the system reports now (QSerialPortInfo), enumerated on every call.
    static QList<tSerialPortFound> systemSerialPorts();

    // Communication settings: stored and returned without checks.
    bool GetAdvancedSettingsEnabled() const;
    void SetAdvancedSettingsEnabled(bool enabled);
    quint8 GetSerialportTimeout() const;
    void SetSerialportTimeout(quint8 timeout);
    bool GetLegacyScanningStatus() const;
    void SetLegacyScanningStatus(bool enabled);
    bool GetSpecificScanRangeStatus() const;
    void SetSpecificScanRangeStatus(bool enabled);
    void GetSpecificScanRange(quint8& first, quint8& last) const;
    void SetSpecificScanRange(quint8 first, quint8 last);

    // Name and address checks. An address is an IPv4 address in four decimal numbers (leading
    // zeros decimal) or an IPv6 address; a network port keeps an IPv4 address in its plain
    // decimal form.
    static bool validPipeName(const QString& name, bool network);
    static bool validCollectionName(const QString& name);
    static bool validIPEntry(const QString& text);
    static QString NetworkPipeErrMsg(NetworkPipeResults result);

    // Port list; each of these brings the serial ports up to date first. The system's serial
    // ports are enumerated again only when its device notifications report a change (where there
    // are none, when the last enumeration is older than half a second) or when a lookup by name
    // finds nothing, so that an adapter plugged in or pulled out is seen at the next call.
    void refreshPipeList();
    QStringList GetPipeNames(bool withExtra);
    KVPipeListEntry GetPipe(const QString& name);
    QString GetExtendedPipeName(const QString& name);

    // Puts the serial port at an existing device path (a pseudo-terminal, a link to a device)
    // into the serial part of the list under that path. It stays there while the path exists.
    // False when the path is not absolute, does not exist or is a directory.
    bool SerialPipeAdd(const QString& devicePath);

    // Network ports.
    NetworkPipeResults NetworkPipeAdd(const QString& name, const QString& hostAddress, int hostPort,
                                      const QString& clientAddress, int clientPort,
                                      QAbstractSocket::SocketType protocol, int timeout, bool extra);
    NetworkPipeResults NetworkPipeRename(const QString& oldName, const QString& newName);
    NetworkPipeResults NetworkPipeDel(const QString& name);

    // Collections; the editing operations return an error text, empty when done.
    QStringList GetCollectionNames() const;
    QString CollectionAdd(const QString& name);
    QString CollectionRename(const QString& oldName, const QString& newName);
    QString CollectionDel(const QString& name);
    QString CollectionAddPipe(const QString& collection, const QString& port);
    QString CollectionAddPipes(const QString& collection, const QStringList& ports);
    QString CollectionDelPipe(const QString& collection, const QString& port);
    QString CollectionDelPipes(const QString& collection, const QStringList& ports);
    QStringList GetCollectionPipeNames(const QString& collection);
    bool CollectionPipeAvailable(const QString& collection, const QString& port);
    bool CollectionEmpty(const QString& collection);

    // The group "Communication" of the bus library's settings file.
    void LoadSettings();
    void SaveSettings();

private:
    using tPipeMap = QMap<QString, KVPipeListEntry>;

    // Brings the serial part of the list up to date; rescan enumerates the serial ports even when
    // nothing reported a change.
    void updatePipeList(bool rescan);
    // The serial ports as last enumerated, enumerated again when they may have changed.
    QList<tSerialPortFound> serialPorts(bool rescan);
    // Refreshes again, enumerating, when name is in neither list: a port that just appeared.
    void refreshOnMiss(const QString& name);
    QString collectionAddPipe(const QString& collection, const QString& port);
    QString collectionDelPipe(const QString& collection, const QString& port);

    tPipeMap pipeList;
    tPipeMap extraPipeList;
    QMap<QString, QList<tCollectionPipe>> collections;
    bool advancedSettingsEnabled = false;
    quint8 serialportTimeout = 75;
    bool legacyScanning = false;
    bool specificScanRange = false;
    quint8 specificScanStartAddr = 1;
    quint8 specificScanEndAddr = 160;

    QSet<QString> devicePaths; // serial ports given by device path, see SerialPipeAdd
    std::unique_ptr<KVSerialPortWatch> serialWatch;
    QList<tSerialPortFound> serialSnapshot;
    bool serialSnapshotValid = false;
    QElapsedTimer serialSnapshotAge;
    QElapsedTimer serialLastChange;  // since the last device notification
    QSet<QString> serialMisses;      // names looked up in vain since the last enumeration for a change
    int serialSourceGeneration = -1; // of the source the snapshot came from
    mutable QRecursiveMutex lock;
};
