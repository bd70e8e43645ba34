/*
 * Models one module on a device bus: its identity and status fields, an operating mode, error
 * counters, and the set of registers polled from it. Every field sits behind one read-write lock,
 * and each setter stores under that lock, then emits its change signal after releasing it. The
 * register set is keyed by register id, and holder records track anonymous and owner claims to set
 * each register's priority. A destroyed owner triggers a queued clean-up in the device's thread.
 * Read handlers connected directly to each register parse replies into fields or move the mode,
 * and a timeout mode sets a retry time from a replaceable millisecond clock.
 */
#include "kvdevice.h"

#include "kvhandler.h"
#include "kvregister.h"
#include "kvupload.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QReadLocker>
#include <QTimer>
#include <QWriteLocker>

#include <algorithm>

namespace {

// Added to now() when the mode enters DevModeTimeout, giving m_retryAt.
constexpr qint64 kTimeoutHoldOffMs = 3000;

// Returns milliseconds since the first call, not since boot, so only differences between values
// mean anything. The function-local static is started once and its initialisation is thread-safe
// in C++11.
qint64 monotonicMsecs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

// Stores value into field when forced or changed; tells whether the caller shall signal.
template<typename T>
bool storeIfChanged(T& field, const T& value, bool force)
{
    // A forced store of an equal value still writes and returns true, so the caller re-emits an
    // unchanged value.
    if (!force && field == value)
        return false;
    field = value;
    return true;
}

// The same under the device's write lock, released before the caller signals.
template<typename T>
bool storeLocked(QReadWriteLock& lock, T& field, const T& value, bool force)
{
    // The locker goes out of scope on return, so the caller emits with the lock free and a
    // directly connected slot can take the lock again.
    QWriteLocker locker(&lock);
    return storeIfChanged(field, value, force);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Construction

KVDevice::KVDevice(quint8 address, quint16 moduleType, bool live, bool enabled, QString description,
                   QObject* parent)
    : QObject(parent)
{
    // Both constructors share init(); the other one passes an empty description.
    init(address, moduleType, live, enabled, description);
}

KVDevice::KVDevice(quint8 address, quint16 moduleType, bool live, bool enabled, QObject* parent)
    : QObject(parent)
{
    init(address, moduleType, live, enabled, QString());
}

void KVDevice::init(quint8 address, quint16 moduleType, bool live, bool enabled, const QString& description)
{
    m_address = address;
    m_moduleType = moduleType;
    m_live = live;
    m_enabled = enabled;
    m_description = description;
    // A disabled device starts in DevModeDisabled; an enabled one starts by analysing its type.
    m_mode = enabled ? DevModeAnalyzeType : DevModeDisabled;
    // m_publishedMode mirrors m_mode for the lock-free deviceMode(); this release store pairs with
    // the acquire load there.
    m_publishedMode.store(m_mode, std::memory_order_release);
    // Setting the retry time to the current time leaves no hold-off pending at start.
    m_retryAt = now();

    m_upload = new KVUpload(moduleType, this);

    // This register has its own handler, workRegisterRead, and is not held in m_registers.
    m_workRegister = new KVRegister(this);
    m_workRegister->setDeviceId(address);
    // DirectConnection runs the handler in whichever thread emits the read, so it must take the
    // device lock itself.
    connect(m_workRegister, &KVRegister::sigRegisterRead, this, &KVDevice::workRegisterRead, Qt::DirectConnection);

    // Emptying both containers first lets the standard registers below be created fresh rather
    // than matched against earlier entries.
    m_registers.clear();
    m_registerOrder.clear();
    // Only the upload-status register starts live; the others are created with polling off.
    m_regUploadStatus = registerCreate(0xFF, PriorityHigh, RegDataWord, true);
    m_regModuleType = registerCreate(0x61, PriorityLow, RegDataWord, false);
    m_regSysType = registerCreate(0x6B, PriorityLow, RegDataWord, false);
    m_regPCBVersion = registerCreate(0x62, PriorityLow, RegDataVersion, false);
    m_regStatusBits = registerCreate(0x66, PriorityHigh, RegDataLong, false);
    m_regErrorCode = registerCreate(0x67, PriorityHigh, RegDataLong, false);
    m_regAccessCode = registerCreate(0x63, PriorityLow, RegDataVersion, false);
    m_regBootloadVer = registerCreate(0x6D, PriorityLow, RegDataVersion, false);
    m_regFirmwareVer = registerCreate(0x64, PriorityLow, RegDataVersion, false);
    m_regModSerial = registerCreate(0x65, PriorityLow, RegDataText, false);
    m_regPCBSerial = registerCreate(0x6E, PriorityLow, RegDataText, false);
    m_regUserArea = registerCreate(0x8D, PriorityLow, RegDataText, false);
    m_regModSpeedCap = registerCreate(0x68, PriorityLow, RegDataSpeedCap, false);
    m_regPrimaryLogHead = registerCreate(0x84, PriorityLow, RegDataLogIndex, false);
    m_regPrimaryLogTail = registerCreate(0x85, PriorityLow, RegDataLogIndex, false);
    m_regPrimaryLogInterval = registerCreate(0x86, PriorityLow, RegDataLong, false);
    m_regSecondaryLogHead = registerCreate(0x88, PriorityLow, RegDataLogIndex, false);
    m_regSecondaryLogTail = registerCreate(0x89, PriorityLow, RegDataLogIndex, false);
    m_regSecondaryLogInterval = registerCreate(0x8A, PriorityLow, RegDataLong, false);
    m_regLogParameters = registerCreate(0x8E, PriorityLow, RegDataLogIndex, false);

    // Every handler shares the read signal's parameter list. Its status and data decide the
    // outcome, and the last flag is used as the force argument of the setter it calls.
    const auto wire = [this](KVRegister* reg, void (KVDevice::*handler)(KVRegister*, RegGetStatusTypes,
                                                                          RegDataTypes, QByteArray, quint32, bool)) {
        connect(reg, &KVRegister::sigRegisterRead, this, handler, Qt::DirectConnection);
    };
    wire(m_regUploadStatus, &KVDevice::onRegUploadStatusRead);
    wire(m_regModuleType, &KVDevice::onRegModuleTypeRead);
    wire(m_regSysType, &KVDevice::onRegSysTypeRead);
    wire(m_regPCBVersion, &KVDevice::onRegPCBVersionRead);
    wire(m_regStatusBits, &KVDevice::onRegStatusBitsRead);
    wire(m_regErrorCode, &KVDevice::onRegErrorCodeRead);
    wire(m_regAccessCode, &KVDevice::onRegAccessCodeRead);
    wire(m_regBootloadVer, &KVDevice::onRegBootloadVerRead);
    wire(m_regFirmwareVer, &KVDevice::onRegFirmwareVerRead);
    wire(m_regModSerial, &KVDevice::onRegModSerialRead);
    wire(m_regPCBSerial, &KVDevice::onRegPCBSerialRead);
    wire(m_regUserArea, &KVDevice::onRegUserAreaRead);
    wire(m_regModSpeedCap, &KVDevice::onRegModSpeedCapRead);
    wire(m_regPrimaryLogHead, &KVDevice::onRegPrimaryLogHeadRead);
    wire(m_regPrimaryLogTail, &KVDevice::onRegPrimaryLogTailRead);
    wire(m_regPrimaryLogInterval, &KVDevice::onRegPrimaryLogIntervalRead);
    wire(m_regSecondaryLogHead, &KVDevice::onRegSecondaryLogHeadRead);
    wire(m_regSecondaryLogTail, &KVDevice::onRegSecondaryLogTailRead);
    wire(m_regSecondaryLogInterval, &KVDevice::onRegSecondaryLogIntervalRead);
    wire(m_regLogParameters, &KVDevice::onRegLogParametersRead);
}

// The register list is copied under the lock and the registers are scheduled for deletion outside
// it. The QPointer check skips any register already destroyed. clearUploadRequest() needs the
// write lock held here.
KVDevice::~KVDevice()
{
    QList<QPointer<KVRegister>> registers;
    {
        QWriteLocker locker(&m_lock);
        registers = m_registers.values();
        clearUploadRequest();
    }
    for (const QPointer<KVRegister>& reg : registers) {
        if (reg)
            reg->deleteLater();
    }
}

// Converts a pending hold-off to the new clock. Example: the old clock reads 1000 with m_retryAt
// 3500, so 2500 ms remain. If the new source reads 50, m_retryAt becomes 2550. The first now()
// uses the old source, the second uses the new one.
void KVDevice::setTimeSource(std::function<qint64()> msecs)
{
    QWriteLocker locker(&m_lock);
    const qint64 before = now();
    m_timeSource = std::move(msecs);
    // Keep a pending hold-off as long as it was.
    m_retryAt = now() + (m_retryAt - before);
}

qint64 KVDevice::now() const
{
    // An empty std::function falls back to the process-wide monotonic clock.
    return m_timeSource ? m_timeSource() : monotonicMsecs();
}

// Caller holds the write lock. Empties the firmware package and drops a pending upload request.
void KVDevice::clearUploadRequest()
{
    if (m_upload)
        m_upload->clrUploadPackage();
    m_uploadRequested = false;
    m_uploadRequestedPending = false;
}

// ---------------------------------------------------------------------------------------------
// Accessors

#define KV_READ(expr)                                                                                          \
    QReadLocker locker(&m_lock);                                                                               \
    return expr;

// Each accessor takes the read lock and returns a copy, so callers never see a half-written field.
quint8 KVDevice::deviceId() const { KV_READ(m_address) }
QString KVDevice::deviceDescription() const { KV_READ(m_description) }
quint16 KVDevice::deviceType() const { KV_READ(m_moduleType) }
quint8 KVDevice::deviceSysType() const { KV_READ(m_sysType) }
quint8 KVDevice::devicePCBVersion() const { KV_READ(m_pcbVersion) }
quint32 KVDevice::deviceStatusBits() const { KV_READ(m_statusBits) }
quint16 KVDevice::deviceErrorCode() const { KV_READ(m_errorCode) }
quint8 KVDevice::deviceAccessCode() const { KV_READ(m_accessCode) }
quint16 KVDevice::deviceBootloaderVersion() const { KV_READ(m_bootloaderVersion) }
QString KVDevice::deviceBootloaderVersionStr() const { KV_READ(m_bootloaderText) }
quint16 KVDevice::deviceFirmwareVersion() const { KV_READ(m_firmwareVersion) }
QString KVDevice::deviceFirmwareVersionStr() const { KV_READ(m_firmwareText) }
QString KVDevice::deviceModuleSerialNumber() const { KV_READ(m_moduleSerial) }
QString KVDevice::devicePCBSerialNumber() const { KV_READ(m_pcbSerial) }
QString KVDevice::deviceUserArea() const { KV_READ(m_userArea) }
qint8 KVDevice::deviceModuleSpeedCap() const { KV_READ(m_speedCap) }
bool KVDevice::deviceEnabled() const { KV_READ(m_enabled) }
bool KVDevice::deviceLive() const { KV_READ(m_live) }
// Reads the atomic mirror without the lock, so callers that hold the lock or run inside a handler
// can still query the mode.
DevModes KVDevice::deviceMode() const { return DevModes(m_publishedMode.load(std::memory_order_acquire)); }
DevErrors KVDevice::deviceError() const { KV_READ(m_error) }
DevUplErrorTypes KVDevice::deviceUploadError() const { KV_READ(m_uploadError) }
quint64 KVDevice::busyCount() const { KV_READ(m_busyCount) }
quint64 KVDevice::timeoutCount() const { KV_READ(m_timeoutCount) }
quint64 KVDevice::nackCount() const { KV_READ(m_nackCount) }
quint64 KVDevice::crcCount() const { KV_READ(m_crcCount) }
quint64 KVDevice::comCount() const { KV_READ(m_comCount) }
QString KVDevice::busyMessage() const { KV_READ(m_busyMessage) }
QString KVDevice::timeoutMessage() const { KV_READ(m_timeoutMessage) }
QString KVDevice::nackMessage() const { KV_READ(m_nackMessage) }
QString KVDevice::crcMessage() const { KV_READ(m_crcMessage) }
QString KVDevice::comMessage() const { KV_READ(m_comMessage) }

#undef KV_READ

// Builds "T" + type as four uppercase hex digits + "M" + module serial + "P" + PCB serial +
// "C00000000". Each serial is forced through Latin-1, then padded with '0' or cut to exactly eight
// characters. Example: type 0x1a with serial "AB12" gives "T001AMAB120000…". A quint16 always fits
// in four hex digits, so rightJustified needs no truncation.
QString KVDevice::uniqueId() const
{
    QReadLocker locker(&m_lock);
    const auto field = [](const QString& serial) {
        return QString::fromLatin1(serial.toLatin1()).leftJustified(8, QLatin1Char('0'), true);
    };
    return QStringLiteral("T%1M%2P%3C%4")
        .arg(QString::number(m_moduleType, 16).toUpper().rightJustified(4, QLatin1Char('0')),
             field(m_moduleSerial), field(m_pcbSerial), QStringLiteral("00000000"));
}

// ---------------------------------------------------------------------------------------------
// Identity setters

void KVDevice::setDeviceId(quint8 deviceId)
{
    // There is no force flag: an unchanged id returns early and emits nothing; a change emits both
    // the old and the new id.
    quint8 old;
    {
        QWriteLocker locker(&m_lock);
        old = m_address;
        if (old == deviceId)
            return;
        m_address = deviceId;
    }
    emit sigDeviceIdChanged(this, old, deviceId);
}

void KVDevice::deviceSetDescription(QString description)
{
    {
        QWriteLocker locker(&m_lock);
        // The new description is emitted only when it differs from the stored one.
        if (!storeIfChanged(m_description, description, false))
            return;
    }
    emit sigDeviceDescChanged(this, description);
}

void KVDevice::setDeviceType(quint16 moduleType, bool force)
{
    // The package's module type is updated inside the same locked section as m_moduleType, so
    // readers never see the two disagree.
    quint16 old;
    {
        QWriteLocker locker(&m_lock);
        old = m_moduleType;
        if (!storeIfChanged(m_moduleType, moduleType, force))
            return;
        // A package for another module type must not survive a module exchange.
        if (m_upload)
            m_upload->setDeviceType(moduleType);
    }
    emit sigDeviceTypeChanged(this, old, moduleType);
}

void KVDevice::setDeviceSysType(quint8 sysType, bool force)
{
    if (storeLocked(m_lock, m_sysType, sysType, force))
        emit sigDeviceSysTypeChanged(this, sysType);
}

void KVDevice::setDevicePCBVersion(quint8 pcbVersion, bool force)
{
    if (storeLocked(m_lock, m_pcbVersion, pcbVersion, force))
        emit sigDevicePCBVersionChanged(this, pcbVersion);
}

void KVDevice::setDeviceStatusBits(quint32 statusBits, bool force)
{
    if (storeLocked(m_lock, m_statusBits, statusBits, force))
        emit sigDeviceStatusBitsChanged(this, statusBits);
}

void KVDevice::setDeviceErrorCode(quint16 errorCode, bool force)
{
    if (storeLocked(m_lock, m_errorCode, errorCode, force))
        emit sigDeviceErrorCodeChanged(this, errorCode);
}

void KVDevice::setDeviceAccessCode(quint8 accessCode, bool force)
{
    if (storeLocked(m_lock, m_accessCode, accessCode, force))
        emit sigDeviceAccessCodeChanged(this, accessCode);
}

// A change in either the number or the text stores both and emits once.
void KVDevice::setDeviceBlVersion(quint16 version, QString text, bool force)
{
    {
        QWriteLocker locker(&m_lock);
        if (!force && m_bootloaderVersion == version && m_bootloaderText == text)
            return;
        m_bootloaderVersion = version;
        m_bootloaderText = text;
    }
    emit sigDeviceBlVerChanged(this, version, text);
}

void KVDevice::setDeviceFwVersion(quint16 version, QString text, bool force)
{
    {
        QWriteLocker locker(&m_lock);
        if (!force && m_firmwareVersion == version && m_firmwareText == text)
            return;
        m_firmwareVersion = version;
        m_firmwareText = text;
    }
    emit sigDeviceFwVerChanged(this, version, text);
}

void KVDevice::setDeviceModuleSerial(QString serial, bool force)
{
    if (storeLocked(m_lock, m_moduleSerial, serial, force))
        emit sigDeviceModuleSerialChanged(this, serial);
}

void KVDevice::setDevicePCBSerial(QString serial, bool force)
{
    if (storeLocked(m_lock, m_pcbSerial, serial, force))
        emit sigDevicePCBSerialChanged(this, serial);
}

void KVDevice::setDeviceUserArea(QString userArea, bool force)
{
    if (storeLocked(m_lock, m_userArea, userArea, force))
        emit sigDeviceUserAreaChanged(this, userArea);
}

void KVDevice::setDeviceModSpeedCap(qint8 speedCap, bool force)
{
    if (storeLocked(m_lock, m_speedCap, speedCap, force))
        emit sigDeviceModuleSpeedCapChanged(this, speedCap);
}

void KVDevice::deviceSetLive(bool live)
{
    {
        QWriteLocker locker(&m_lock);
        if (!storeIfChanged(m_live, live, false))
            return;
    }
    emit sigDeviceLiveChanged(this, live);
}

// Only a real change goes on. The mode is then reset with errors cleared, so sigDeviceModeChanged
// can arrive before sigDeviceEnableChanged. setDeviceMode() takes the lock itself, so it is called
// after the scope ends.
void KVDevice::deviceSetEnabled(bool devEnabled)
{
    {
        QWriteLocker locker(&m_lock);
        if (!storeIfChanged(m_enabled, devEnabled, false))
            return;
    }
    setDeviceMode(devEnabled ? DevModeAnalyzeType : DevModeDisabled, DevErrNone, UplErrNone);
    emit sigDeviceEnableChanged(this, devEnabled);
}

// The local copy is always stored with force and re-emitted. Only when write is set is the text
// encoded and placed as the user-area register's pending write content.
void KVDevice::deviceSetUserArea(QString text, bool write)
{
    setDeviceUserArea(text, true);
    if (!write)
        return;
    QByteArray bytes;
    KVHandler::SetLocal8BitString(bytes, text, true, 0, -1);
    if (m_regUserArea)
        m_regUserArea->setWriteContent(bytes, RegWritePlain, 0);
}

// Read by onRegUserAreaRead to decide whether a timeout stops polling or moves the device to
// DevModeTimeout.
void KVDevice::setRelaxedAnalyzeMode(bool relaxed)
{
    QWriteLocker locker(&m_lock);
    m_relaxedAnalyze = relaxed;
}

// ---------------------------------------------------------------------------------------------
// Mode

void KVDevice::setDeviceMode(DevModes mode, DevErrors error, DevUplErrorTypes uplError)
{
    // Nothing happens unless the mode, error or upload error differs. Entering any listed mode
    // drops the firmware package and the pending upload request. Entering timeout restarts the
    // hold-off, but re-entering timeout with the same error returns early and keeps the old
    // m_retryAt.
    DevModes previous;
    {
        QWriteLocker locker(&m_lock);
        if (m_mode == mode && m_error == error && m_uploadError == uplError)
            return;
        switch (mode) {
        case DevModeDisabled:
        case DevModeAnalyzeType:
        case DevModeAnalyze:
        case DevModeUploadError:
        case DevModeUploadComplete:
        case DevModeUploadNeedsFW:
        case DevModePowerCyclingRequired:
            clearUploadRequest();
            break;
        case DevModeTimeout:
            m_retryAt = now() + kTimeoutHoldOffMs;
            break;
        default:
            break;
        }
        // m_mode and its published mirror change in the same locked section, so deviceMode() never
        // returns a value older than a completed call.
        previous = m_mode;
        m_mode = mode;
        m_publishedMode.store(mode, std::memory_order_release);
        m_error = error;
        m_uploadError = uplError;
    }
    // sigDeviceReady fires on any change while the mode is DevModeNormal, including an error-only
    // change in that mode. sigDeviceModeChanged fires only when the mode itself differs.
    if (mode == DevModeNormal)
        emit sigDeviceReady(this);
    if (mode != previous)
        emit sigDeviceModeChanged(this, previous, mode, error);
}

void KVDevice::setDeviceMode(DevModes mode, DevErrors error)
{
    // Keeps the current upload error, which is read under its own lock before the three-argument
    // call.
    setDeviceMode(mode, error, deviceUploadError());
}

void KVDevice::setForcedMode(DevModes mode)
{
    // Clears the device error but keeps the upload error.
    setDeviceMode(mode, DevErrNone, deviceUploadError());
}

// ---------------------------------------------------------------------------------------------
// Counters

void KVDevice::incErrorCount(quint64& counter, QString& message, const QString& errMsg, CountSignal signal)
{
    // The counter and its last message change together under the lock. The count emitted is the
    // one captured there, so concurrent increments each report their own number.
    quint64 count;
    {
        QWriteLocker locker(&m_lock);
        count = ++counter;
        message = errMsg;
    }
    // signal is a pointer to one of the count-changed signals, called on this object with the
    // captured count.
    emit (this->*signal)(this, count, errMsg);
}

void KVDevice::incBusyCount(QString errMsg)
{
    incErrorCount(m_busyCount, m_busyMessage, errMsg, &KVDevice::sigDeviceBusyCountChanged);
}

void KVDevice::incTimeoutCount(QString errMsg)
{
    incErrorCount(m_timeoutCount, m_timeoutMessage, errMsg, &KVDevice::sigDeviceTimeoutCountChanged);
}

void KVDevice::incNackCount(QString errMsg)
{
    incErrorCount(m_nackCount, m_nackMessage, errMsg, &KVDevice::sigDeviceNackCountChanged);
}

void KVDevice::incCRCCount(QString errMsg)
{
    incErrorCount(m_crcCount, m_crcMessage, errMsg, &KVDevice::sigDeviceCrcCountChanged);
}

void KVDevice::incComCount(QString errMsg)
{
    incErrorCount(m_comCount, m_comMessage, errMsg, &KVDevice::sigDeviceComCountChanged);
}

// Resets the counts and messages silently; no count-changed signal is emitted.
void KVDevice::clrErrorCounters()
{
    QWriteLocker locker(&m_lock);
    m_busyCount = m_timeoutCount = m_nackCount = m_crcCount = m_comCount = 0;
    m_busyMessage.clear();
    m_timeoutMessage.clear();
    m_nackMessage.clear();
    m_crcMessage.clear();
    m_comMessage.clear();
}

// ---------------------------------------------------------------------------------------------
// Register set. The exists flags are written only here, in the device's thread; the register's
// own accessors are called only after the device lock has been released.

KVRegister* KVDevice::registerCreate(quint8 regId, PriorityTypes priority, RegDataTypes dataType, bool live)
{
    // Creates or reuses the register and records an anonymous claim on it.
    KVRegister* reg = makeRegister(regId, priority, dataType, live, false);
    holdRegister(regId, reg, priority, nullptr);
    return reg;
}

KVRegister* KVDevice::registerCreateOwned(quint8 regId, PriorityTypes priority, RegDataTypes dataType, QObject* owner,
                                          bool live)
{
    // An owner that asks for a non-live register also switches off an existing live one. A live
    // request leaves an existing register's liveness unchanged.
    KVRegister* reg = makeRegister(regId, priority, dataType, live, !live);
    holdRegister(regId, reg, priority, owner);
    return reg;
}

KVRegister* KVDevice::makeRegister(quint8 regId, PriorityTypes priority, RegDataTypes dataType, bool live,
                                   bool switchOffExisting)
{
    // The lookup and the address are taken under the read lock, and the register's own accessors
    // are used after it is released, as the section rule requires.
    QPointer<KVRegister> existing;
    quint8 address;
    {
        QReadLocker locker(&m_lock);
        existing = m_registers.value(regId);
        address = m_address;
    }
    // A register still marked as existing is reused. Its priority only ever rises here, while its
    // data type is always overwritten by the latest request.
    if (existing && existing->exists) {
        if (existing->priorityLevel() < priority)
            existing->setPriorityLevel(priority);
        existing->setRegisterDataType(dataType);
        if (switchOffExisting && existing->isLive())
            existing->setIsLive(false);
        return existing;
    }
    // A register that is absent or was removed is replaced by a new one under the same id. The map
    // entry is overwritten, and m_registerOrder is rebuilt from the whole map after every insert.
    auto* reg = new KVRegister(address, regId, priority, dataType, this);
    reg->setIsLive(live);
    QWriteLocker locker(&m_lock);
    m_registers.insert(regId, reg);
    m_registerOrder.assign(m_registers.cbegin(), m_registers.cend());
    return reg;
}

void KVDevice::holdRegister(quint8 regId, const KVRegister* reg, PriorityTypes priority, QObject* owner)
{
    bool watch = false;
    {
        QWriteLocker locker(&m_lock);
        // Holder records are keyed by register pointer, so a replacement register under the same
        // id starts with a fresh record.
        RegisterHolders& holders = m_holders[reg];
        holders.regId = regId;
        if (!owner) {
            // Anonymous claims keep only the highest priority. Example: creating with High and
            // then Low leaves High.
            holders.anonymousPriority = holders.anonymous ? qMax(holders.anonymousPriority, priority) : priority;
            holders.anonymous = true;
        } else {
            // Each owner appears once per register and keeps the highest priority it ever asked
            // for.
            auto it = std::find_if(holders.owners.begin(), holders.owners.end(),
                                   [owner](const QPair<const QObject*, PriorityTypes>& h) { return h.first == owner; });
            if (it != holders.owners.end())
                it->second = qMax(it->second, priority);
            else
                holders.owners.append({ owner, priority });
            // m_watchedOwners ensures one destroyed() connection per owner, however many registers
            // it holds.
            if (!m_watchedOwners.contains(owner)) {
                m_watchedOwners.insert(owner);
                watch = true;
            }
        }
    }
    // The owner lives while its caller waits for this call, so it cannot go before the watch.
    if (watch)
        connect(owner, &QObject::destroyed, this, [this](QObject* gone) { releaseOwner(gone); },
                Qt::DirectConnection);
}

// Runs in the thread that destroys the owner, through the DirectConnection. Only the holder
// bookkeeping changes here; the affected (id, pointer) pairs are passed to settleReleased in the
// device's thread.
void KVDevice::releaseOwner(const QObject* owner)
{
    QVector<RegisterRef> released;
    {
        QWriteLocker locker(&m_lock);
        m_watchedOwners.remove(owner);
        for (auto it = m_holders.begin(); it != m_holders.end(); ++it) {
            auto& owners = it->owners;
            // remove_if returns the end iterator when no entry matched, so a register the owner
            // never held is skipped.
            const auto end = std::remove_if(owners.begin(), owners.end(),
                                            [owner](const QPair<const QObject*, PriorityTypes>& h) {
                                                return h.first == owner;
                                            });
            if (end == owners.end())
                continue;
            owners.erase(end, owners.end());
            released.append({ it->regId, it.key() });
        }
    }
    // The bookkeeping above is done before the owner's memory can be reused by a new owner; the
    // registers themselves change only in the device's thread.
    if (!released.isEmpty())
        QMetaObject::invokeMethod(this, [this, released] { settleReleased(released, 0); }, Qt::QueuedConnection);
}

// Runs in the device's thread. A reference is skipped when its register is gone, was replaced
// under the same id, is marked not existing, or lost its holder record.
void KVDevice::settleReleased(const QVector<RegisterRef>& released, int attempt)
{
    constexpr int MaxWriteWaits = 50;     // at most five seconds for queued writes to go out
    constexpr int WriteWaitMs = 100;
    QVector<RegisterRef> waiting;
    for (const RegisterRef& ref : released) {
        QPointer<KVRegister> reg;
        RegisterHolders holders;
        {
            QReadLocker locker(&m_lock);
            reg = m_registers.value(ref.first);
            if (!reg || reg.data() != ref.second || !reg->exists || !m_holders.contains(ref.second))
                continue;
            holders = m_holders.value(ref.second);
        }
        // A register still claimed gets its priority recomputed: the anonymous priority, or
        // PriorityLow if none, raised to the highest remaining owner's. Unlike makeRegister, this
        // can lower the priority.
        if (holders.anonymous || !holders.owners.isEmpty()) {
            PriorityTypes priority = holders.anonymous ? holders.anonymousPriority : PriorityLow;
            for (const auto& owner : qAsConst(holders.owners))
                priority = qMax(priority, owner.second);
            if (reg->priorityLevel() != priority)
                reg->setPriorityLevel(priority);
        } else if (reg->hasWriteContent() && attempt < MaxWriteWaits) {
            waiting.append(ref);
        } else {
            registerRemove(ref.first);
        }
    }
    if (!waiting.isEmpty())
        QTimer::singleShot(WriteWaitMs, this, [this, waiting, attempt] { settleReleased(waiting, attempt + 1); });
}

bool KVDevice::registerExists(quint8 regId)
{
    QReadLocker locker(&m_lock);
    const QPointer<KVRegister> reg = m_registers.value(regId);
    return reg && reg->exists;
}

// Marks the register as not existing and drops its holders. The object and its map entry stay, so
// registerGet returns nullptr until makeRegister replaces it.
void KVDevice::registerRemove(quint8 regId)
{
    QWriteLocker locker(&m_lock);
    const QPointer<KVRegister> reg = m_registers.value(regId);
    if (reg) {
        reg->exists = false;
        m_holders.remove(reg.data());
    }
}

// All holder records go at once, including anonymous claims.
void KVDevice::registerRemoveAll()
{
    QWriteLocker locker(&m_lock);
    for (const QPointer<KVRegister>& reg : qAsConst(m_registers)) {
        if (reg)
            reg->exists = false;
    }
    m_holders.clear();
}

// The raw pointer outlives the lock; it stays usable only while the register object is alive.
KVRegister* KVDevice::registerGet(quint8 regId)
{
    QReadLocker locker(&m_lock);
    const QPointer<KVRegister> reg = m_registers.value(regId);
    return (reg && reg->exists) ? reg.data() : nullptr;
}

QList<KVRegister*> KVDevice::registerGetAll()
{
    QReadLocker locker(&m_lock);
    QList<KVRegister*> result;
    for (const QPointer<KVRegister>& reg : qAsConst(m_registers)) {
        if (reg && reg->exists)
            result.append(reg.data());
    }
    return result;
}

QList<quint8> KVDevice::registerGetAllIds()
{
    QReadLocker locker(&m_lock);
    QList<quint8> result;
    for (auto it = m_registers.cbegin(); it != m_registers.cend(); ++it) {
        if (it.value() && it.value()->exists)
            result.append(it.key());
    }
    return result;
}

// Ids and pointers are copied under the lock; priority and liveness are then read from the
// registers without it. The QPointer check drops any register destroyed in between.
QList<quint8> KVDevice::registerGetAllIds(PriorityTypes priority)
{
    QList<QPair<quint8, QPointer<KVRegister>>> present;
    {
        QReadLocker locker(&m_lock);
        for (auto it = m_registers.cbegin(); it != m_registers.cend(); ++it) {
            if (it.value() && it.value()->exists)
                present.append({ it.key(), it.value() });
        }
    }
    QList<quint8> result;
    for (const auto& entry : qAsConst(present)) {
        const QPointer<KVRegister>& reg = entry.second;
        if (reg && reg->priorityLevel() == priority && reg->isLive())
            result.append(entry.first);
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// Standard registers

bool KVDevice::isPic() const
{
    // Reads the type through deviceType(), which takes the read lock itself.
    return KVHandler::IsModuleTypePIC(deviceType());
}

// The module lacks the register: stop polling it until the next analysis.
void KVDevice::readNotSupported(KVRegister* reg)
{
    if (reg)
        reg->setIsLive(false);
}

// PIC modules treat a timed-out standard register as unsupported; other modules move the device to
// DevModeTimeout.
void KVDevice::readTimedOut(KVRegister* reg)
{
    if (isPic())
        readNotSupported(reg);
    else
        setDeviceMode(DevModeTimeout, DevErrReadTimeout, deviceUploadError());
}

// Common handling of a failed standard-register read.
void KVDevice::failedRead(KVRegister* reg, RegGetStatusTypes status)
{
    // Any other non-success status, or a success with empty data, changes nothing.
    if (status == RegGetNacked)
        readNotSupported(reg);
    else if (status == RegGetTimeout)
        readTimedOut(reg);
}

void KVDevice::onRegModuleTypeRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes, QByteArray data,
                                   quint32, bool requested)
{
    if (status == RegGetSuccessful && !data.isEmpty()) {
        // Some PIC modules append their bus address to the type byte.
        if (data.size() == 2 && quint8(data.at(0)) >= 0x20 && quint8(data.at(0)) <= 0x2F && reg
            && quint8(data.at(1)) == reg->deviceId())
            data.truncate(1);
        // requested acts as force, so a requested read re-emits an unchanged type.
        setDeviceType(KVHandler::GetInt16(data, 0), requested);
        // A type read moves analysis from type detection to full analysis; in any other mode the
        // mode is left alone.
        if (deviceMode() == DevModeAnalyzeType)
            setDeviceMode(DevModeAnalyze, DevErrNone, deviceUploadError());
        return;
    }
    // On any failure, including a nack, a PIC module still in type analysis advances. Every other
    // case, including a PIC module past type analysis, goes to DevModeTimeout.
    if (isPic() && deviceMode() == DevModeAnalyzeType)
        setDeviceMode(DevModeAnalyze, DevErrNone, deviceUploadError());
    else
        setDeviceMode(DevModeTimeout, DevErrReadTimeout, deviceUploadError());
}

void KVDevice::onRegSysTypeRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes, QByteArray data, quint32,
                                bool requested)
{
    if (status == RegGetSuccessful && !data.isEmpty()) {
        const quint16 type = deviceType();
        // For PIC modules and type 0x6A the reply's content is ignored and 0 is stored.
        const bool noSysType = KVHandler::IsModuleTypePIC(type) || type == 0x6A;
        setDeviceSysType(noSysType ? 0 : KVHandler::GetInt8(data, 0), requested);
    } else if (status == RegGetNacked || (status == RegGetTimeout && isPic())) {
        setDeviceSysType(0, requested);
        readNotSupported(reg);
    } else {
        failedRead(reg, status);
    }
}

void KVDevice::onRegPCBVersionRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes, QByteArray data,
                                   quint32, bool requested)
{
    if (status == RegGetSuccessful && !data.isEmpty())
        setDevicePCBVersion(KVHandler::GetInt8(data, 0), requested);
    else
        failedRead(reg, status);
}

void KVDevice::onRegStatusBitsRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes, QByteArray data,
                                   quint32, bool requested)
{
    if (status == RegGetSuccessful && !data.isEmpty())
        setDeviceStatusBits(KVHandler::GetInt32(data, 0), requested);
    else
        failedRead(reg, status);
}

void KVDevice::onRegErrorCodeRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes, QByteArray data,
                                  quint32, bool requested)
{
    if (status == RegGetSuccessful && !data.isEmpty())
        setDeviceErrorCode(KVHandler::GetInt16(data, 0), requested);
    else
        failedRead(reg, status);
}

void KVDevice::onRegAccessCodeRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes, QByteArray data,
                                   quint32, bool requested)
{
    if (status == RegGetSuccessful && !data.isEmpty())
        setDeviceAccessCode(KVHandler::GetInt8(data, 0), requested);
    else
        failedRead(reg, status);
}

void KVDevice::onRegBootloadVerRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes, QByteArray data,
                                    quint32, bool requested)
{
    if (status != RegGetSuccessful || data.isEmpty()) {
        failedRead(reg, status);
        return;
    }
    quint16 number = 0;
    QString text;
    if (isPic()) {
        // PIC bytes are read as signed and combined as first + 100 × second. Example: bytes 5 and
        // 2 give 205 and the text "2.05".
        int value = qint8(data.at(0));
        if (data.size() > 1)
            value += 100 * qint8(data.at(1));
        number = quint16(value);
        text = QString::number(number / 100.0, 'f', 2);
    } else {
        QString digits;
        // Dots are skipped and the first other non-digit ends the scan. Example: "1.23" gives
        // digits "123" and number 123. No digits at all make the conversion fail and give 0.
        for (const char c : qAsConst(data)) {
            if (c == '.')
                continue;
            if (c < '0' || c > '9')
                break;
            digits.append(QLatin1Char(c));
        }
        bool ok = false;
        const qulonglong value = digits.toULongLong(&ok);
        number = ok ? quint16(value) : 0;
        text = QString::fromLatin1(data.constData(), data.size()); // zero bytes included
    }
    setDeviceBlVersion(number, text, requested);
}

void KVDevice::onRegFirmwareVerRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes, QByteArray data,
                                    quint32, bool requested)
{
    if (status != RegGetSuccessful || data.isEmpty()) {
        failedRead(reg, status);
        return;
    }
    quint16 number = 0;
    QString text;
    if (isPic()) {
        // Number = low + 100 × high. The text pairs a hex form with a decimal form. Example: low
        // 0x1A, high 1 gives 126 and "1.1A / (1.26)"; low 5, high 2 gives 205 and "2.05 / (2.05)".
        const quint8 low = quint8(data.at(0));
        const quint8 high = data.size() > 1 ? quint8(data.at(1)) : 0;
        number = quint16(low + 100 * high);
        const QString hex = QStringLiteral("%1.%2")
                                .arg(QString::number(high, 16).toUpper())
                                .arg(QString::number(low, 16).toUpper(), 2, QLatin1Char('0'));
        text = QStringLiteral("%1 / (%2)").arg(hex, QString::number(number / 100.0, 'f', 2));
    } else {
        // The number comes from the first two bytes. Any bytes after them become the text, and a
        // reply of two bytes or fewer leaves the text empty.
        number = KVHandler::GetInt16(data, 0);
        if (data.size() > 2)
            text = QString::fromLatin1(data.constData() + 2, data.size() - 2);
    }
    setDeviceFwVersion(number, text, requested);
}

namespace {

// Serial numbers: Latin-1 up to the first zero byte, at most 8 characters.
QString serialText(const QByteArray& data)
{
    // Example: "AB12" followed by zero bytes gives "AB12"; ten bytes with no zero give the first
    // eight.
    const int end = data.indexOf('\0');
    return QString::fromLatin1(end < 0 ? data : data.left(end)).left(8);
}

} // namespace

void KVDevice::onRegModSerialRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes, QByteArray data,
                                  quint32, bool requested)
{
    if (status == RegGetSuccessful && !data.isEmpty())
        setDeviceModuleSerial(serialText(data), requested);
    else
        failedRead(reg, status);
}

void KVDevice::onRegPCBSerialRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes, QByteArray data,
                                  quint32, bool requested)
{
    if (status == RegGetSuccessful && !data.isEmpty())
        setDevicePCBSerial(serialText(data), requested);
    else
        failedRead(reg, status);
}

void KVDevice::onRegUserAreaRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes, QByteArray data,
                                 quint32, bool requested)
{
    // The text is decoded by the handler's local 8-bit helper over the whole reply.
    if (status == RegGetSuccessful && !data.isEmpty()) {
        setDeviceUserArea(KVHandler::GetLocal8BitString(data, 0, -1), requested);
    } else if (status == RegGetTimeout) {
        bool relaxed;
        {
            QReadLocker locker(&m_lock);
            relaxed = m_relaxedAnalyze;
        }
        // A timeout stops polling on PIC modules or in relaxed analysis; otherwise it moves the
        // device to DevModeTimeout. A nack goes through failedRead and also stops polling.
        if (relaxed || isPic())
            readNotSupported(reg);
        else
            setDeviceMode(DevModeTimeout, DevErrReadTimeout, deviceUploadError());
    } else {
        failedRead(reg, status);
    }
}

void KVDevice::onRegModSpeedCapRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes, QByteArray data,
                                    quint32, bool requested)
{
    // PIC modules always store 0, whatever byte they return.
    if (status == RegGetSuccessful && !data.isEmpty())
        setDeviceModSpeedCap(isPic() ? 0 : qint8(data.at(0)), requested);
    else
        failedRead(reg, status);
}

// which: 0 head, 1 tail, 2 interval.
void KVDevice::logIndexRead(bool primary, int which, RegGetStatusTypes status, const QByteArray& data,
                            KVRegister* reg)
{
    if (status != RegGetSuccessful || data.isEmpty()) {
        failedRead(reg, status);
        return;
    }
    // The write lock covers the channel update, because the log channels have no setter of their
    // own.
    QWriteLocker locker(&m_lock);
    LogChannel& ch = primary ? m_primary : m_secondary;
    // Head and tail need exactly four bytes and the interval exactly two. A reply of any other
    // length is ignored without error. For the interval only the flag is recorded; its value is
    // not stored.
    if (which == 0 && data.size() == 4) {
        ch.head = KVHandler::GetInt32(data, 0);
        ch.headRead = true;
    } else if (which == 1 && data.size() == 4) {
        ch.tail = KVHandler::GetInt32(data, 0);
        ch.tailRead = true;
    } else if (which == 2 && data.size() == 2) {
        ch.intervalRead = true;
    }
}

// The six log handlers ignore the requested flag; they differ only in channel and field.
void KVDevice::onRegPrimaryLogHeadRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes, QByteArray data,
                                       quint32, bool)
{
    logIndexRead(true, 0, status, data, reg);
}

void KVDevice::onRegPrimaryLogTailRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes, QByteArray data,
                                       quint32, bool)
{
    logIndexRead(true, 1, status, data, reg);
}

void KVDevice::onRegPrimaryLogIntervalRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes,
                                           QByteArray data, quint32, bool)
{
    logIndexRead(true, 2, status, data, reg);
}

void KVDevice::onRegSecondaryLogHeadRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes,
                                         QByteArray data, quint32, bool)
{
    logIndexRead(false, 0, status, data, reg);
}

void KVDevice::onRegSecondaryLogTailRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes,
                                         QByteArray data, quint32, bool)
{
    logIndexRead(false, 1, status, data, reg);
}

void KVDevice::onRegSecondaryLogIntervalRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes,
                                             QByteArray data, quint32, bool)
{
    logIndexRead(false, 2, status, data, reg);
}

void KVDevice::onRegLogParametersRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes, QByteArray data,
                                      quint32, bool)
{
    if (status != RegGetSuccessful || data.isEmpty()) {
        failedRead(reg, status);
        return;
    }
    // A successful reply of a length other than eight bytes is ignored.
    if (data.size() != 8)
        return;
    const quint32 a = KVHandler::GetInt32(data, 0);
    const quint32 b = KVHandler::GetInt32(data, 4);
    // Both values must be non-zero before anything is stored, so the subtraction below cannot
    // wrap. Example: a = 10 sets the primary lastIndex to 9.
    if (a == 0 || b == 0)
        return;
    QWriteLocker locker(&m_lock);
    m_primary.lastIndex = a - 1;
    m_secondary.lastIndex = b - 1;
}

void KVDevice::onRegUploadStatusRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes, QByteArray data,
                                     quint32, bool)
{
    if (status == RegGetTimeout) {
        // Every module, PIC or not: the bootloader status must answer.
        setDeviceMode(DevModeTimeout, DevErrReadTimeout, deviceUploadError());
        return;
    }
    if (status != RegGetSuccessful || data.isEmpty()) {
        failedRead(reg, status);
        return;
    }
    // Reply 0 changes nothing. 1 starts an upload. 2 to 4 require a power cycle with a module
    // upload error. 5 needs firmware. Any other value is treated as a communication timeout.
    switch (quint8(data.at(0))) {
    case 0:
        break;
    case 1:
        setDeviceMode(DevModeUploadStart, DevErrNone, UplErrNone);
        break;
    case 2:
    case 3:
    case 4:
        // DevModePowerCyclingRequired and DevModeUploadNeedsFW are among the modes that make
        // setDeviceMode drop the package and the pending request. DevModeUploadStart does not.
        setDeviceMode(DevModePowerCyclingRequired, DevErrUpload, UplErrModule);
        break;
    case 5:
        setDeviceMode(DevModeUploadNeedsFW, DevErrNone, UplErrNone);
        break;
    default:
        setDeviceMode(DevModeTimeout, DevErrReadCom, deviceUploadError());
        break;
    }
}
