/*
 * Runs the bootloader state machine shared by the families, with all state behind one mutex.
 * handleRequest lets the family's registers go first, then sends 0xFE writes to handleRecord and
 * 0xFF reads to handleStatusRead. It nacks every other register while in the bootloader and
 * otherwise falls back to SimDevice. A family enters an image with startImage or enterBootloader;
 * records then move the status through Ready, RecordOk and Busy. An end-of-file record sets
 * m_finishing, and the first status read after the busy reads run out calls finishImage, which
 * makes the firmware valid and writes the new version registers.
 */
#include "simbootloaderdevice.h"

#include <QMutexLocker>

SimBootloaderDevice::SimBootloaderDevice(quint8 address, quint16 moduleType)
    : SimDevice(address, moduleType)
{}

SimBootloaderDevice::~SimBootloaderDevice() = default;

bool SimBootloaderDevice::inBootloader() const
{
    QMutexLocker lock(&m_mutex);
    return m_inBootloader;
}

quint8 SimBootloaderDevice::status() const
{
    QMutexLocker lock(&m_mutex);
    return m_status;
}

bool SimBootloaderDevice::firmwareValid() const
{
    QMutexLocker lock(&m_mutex);
    return m_firmwareValid;
}

void SimBootloaderDevice::setNewFirmware(const QByteArray& content)
{
    QMutexLocker lock(&m_mutex);
    m_newFirmware = content;
}

void SimBootloaderDevice::setNewBootloader(const QByteArray& content)
{
    QMutexLocker lock(&m_mutex);
    m_newBootloader = content;
}

void SimBootloaderDevice::setBusyReads(int reads)
{
    QMutexLocker lock(&m_mutex);
    // Negative counts are clamped to 0, which means no busy reads at all.
    m_busyReads = qMax(0, reads);
}

void SimBootloaderDevice::setFault(Fault fault, int atRecord, int times)
{
    QMutexLocker lock(&m_mutex);
    m_fault = fault;
    // A negative atRecord is clamped to 0, while times is kept as given: 0 never strikes and a
    // negative value strikes every time.
    m_faultAt = qMax(0, atRecord);
    m_faultTimes = times;
}

void SimBootloaderDevice::clearFault()
{
    setFault(NoFault, 0, 0);
}

QList<SimHexRecord> SimBootloaderDevice::records() const
{
    QMutexLocker lock(&m_mutex);
    return m_records;
}

int SimBootloaderDevice::recordWrites() const
{
    QMutexLocker lock(&m_mutex);
    return m_recordWrites;
}

int SimBootloaderDevice::announcedCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_announcedCount;
}

int SimBootloaderDevice::completedUploads() const
{
    QMutexLocker lock(&m_mutex);
    return m_completed;
}

void SimBootloaderDevice::powerCycle()
{
    // leaveBootloader leaves the records, the completed count and the scripted fault as they are,
    // so a test can still inspect the interrupted upload.
    leaveBootloader();
}

QString SimBootloaderDevice::faultName(Fault fault)
{
    switch (fault) {
    case NoFault: return QStringLiteral("none");
    case StatusReadFails: return QStringLiteral("statusReadFails");
    case ModeWriteFails: return QStringLiteral("modeWriteFails");
    case ModeIgnored: return QStringLiteral("modeIgnored");
    case LineCountWriteFails: return QStringLiteral("lineCountWriteFails");
    case DataWriteNacked: return QStringLiteral("dataWriteNacked");
    case ModuleError: return QStringLiteral("moduleError");
    case SyncLost: return QStringLiteral("syncLost");
    case RestartRequest: return QStringLiteral("restartRequest");
    }
    return QString();
}

// Used for a header: records and the write count are reset and the application is marked invalid.
// The old image cannot come back by a power cycle once this has run.
void SimBootloaderDevice::startImage(quint8 status, bool keepCount, bool bootloaderImage)
{
    QMutexLocker lock(&m_mutex);
    m_inBootloader = true;
    m_firmwareValid = false;
    m_status = status;
    m_finishing = false;
    m_bootloaderImage = bootloaderImage;
    m_busyLeft = 0;
    m_records.clear();
    m_recordWrites = 0;
    if (!keepCount)
        m_announcedCount = 0;
}

void SimBootloaderDevice::enterBootloader(quint8 status)
{
    QMutexLocker lock(&m_mutex);
    m_inBootloader = true;
    m_status = status;
    m_finishing = false;
    m_busyLeft = 0;
}

void SimBootloaderDevice::leaveBootloader()
{
    QMutexLocker lock(&m_mutex);
    m_finishing = false;
    m_busyLeft = 0;
    m_announcedCount = 0;
    // After a restart, a valid application runs with StatusIdle. Without one, the module stays in
    // its bootloader with StatusNeedsFirmware.
    m_inBootloader = !m_firmwareValid;
    m_status = m_firmwareValid ? StatusIdle : StatusNeedsFirmware;
}

bool SimBootloaderDevice::faultDueLocked(Fault fault) const
{
    // A fault becomes due once at least m_faultAt records are stored, so a StatusReadFails at 2
    // nacks status reads from the third record on. A times value of 0 disables the fault.
    return m_fault == fault && m_faultTimes != 0 && m_records.size() >= m_faultAt;
}

bool SimBootloaderDevice::takeFault(Fault fault)
{
    QMutexLocker lock(&m_mutex);
    if (!faultDueLocked(fault))
        return false;
    // Only positive counts run down; a negative count never runs out.
    if (m_faultTimes > 0)
        --m_faultTimes;
    return true;
}

void SimBootloaderDevice::setStatus(quint8 status)
{
    QMutexLocker lock(&m_mutex);
    m_status = status;
}

void SimBootloaderDevice::setAnnouncedCount(int count)
{
    QMutexLocker lock(&m_mutex);
    m_announcedCount = qMax(0, count);
}

SimReply SimBootloaderDevice::handleRequest(const SimRequest& request)
{
    SimReply reply;
    if (handleFamilyRequest(request, &reply))
        return reply;
    if (request.registerId == RecordRegister)
        return request.isWrite() ? handleRecord(request) : SimReply::nack();
    if (request.registerId == StatusRegister)
        return request.isRead() ? handleStatusRead() : SimReply::nack();
    if (inBootloader())
        return SimReply::nack();
    return SimDevice::handleRequest(request);
}

SimReply SimBootloaderDevice::handleRecord(const SimRequest& request)
{
    SimHexRecord record;
    // The record is decoded before the lock is taken. A decode failure is not acted on until the
    // state checks below have passed.
    const bool valid = SimHexRecord::decode(request.data, &record);

    QMutexLocker lock(&m_mutex);
    // Records are taken only in Ready, RecordOk or Busy and never after end-of-file. Otherwise the
    // write is nacked and not counted in m_recordWrites, so an Error or NeedsFirmware status
    // blocks uploads until the family starts a new image.
    const bool taking = m_inBootloader && !m_finishing
        && (m_status == StatusReady || m_status == StatusRecordOk || m_status == StatusBusy);
    if (!taking)
        return SimReply::nack();
    ++m_recordWrites;

    auto strike = [this](Fault fault) {
        // Record faults strike only when exactly m_faultAt records are stored, not at any later
        // index. A nacked record is dropped, so the index stays put: DataWriteNacked at 3 with
        // times 2 nacks two writes of record 3, and the third write is taken.
        if (!faultDueLocked(fault) || m_records.size() != m_faultAt)
            return false;
        if (m_faultTimes > 0)
            --m_faultTimes;
        return true;
    };
    if (strike(DataWriteNacked))
        return SimReply::nack();
    if (strike(ModuleError)) {
        m_status = StatusError;
        return SimReply::ack();
    }
    if (strike(SyncLost)) {
        // The module restarts before it programs the record; without an application it stays
        // in its bootloader, which reports as idle until it is asked to start again.
        m_status = StatusIdle;
        // Clearing the busy reads makes the next status read report this idle status at once.
        m_busyLeft = 0;
        return SimReply::ack();
    }
    if (strike(RestartRequest)) {
        m_records.clear();
        m_announcedCount = 0;
        m_status = StatusNeedsFirmware;
        m_busyLeft = 0;
        return SimReply::ack();
    }

    const int index = m_records.size();
    bool accepted = valid;
    // With an announced count of 3, records 0 and 1 must not be end-of-file and record 2 must be.
    // An early end-of-file, or a fourth record, sets StatusError. Without a count, valid records
    // are taken until end-of-file.
    if (accepted && m_announcedCount > 0) {
        // With an announced count the end-of-file record must be exactly the last one.
        const bool last = index == m_announcedCount - 1;
        const bool eof = record.type == SimHexRecord::EndOfFile;
        accepted = index < m_announcedCount && last == eof;
    }
    // A refused record is still acknowledged on the bus; only the status read reveals the error.
    if (!accepted) {
        m_status = StatusError;
        return SimReply::ack();
    }
    m_records.append(record);
    // The busy reads are reloaded after every accepted record, not only before the final one.
    m_busyLeft = m_busyReads;
    if (record.type == SimHexRecord::EndOfFile) {
        m_finishing = true;
        m_status = StatusBusy;
    } else {
        m_status = StatusRecordOk;
    }
    return SimReply::ack();
}

SimReply SimBootloaderDevice::handleStatusRead()
{
    bool finish = false;
    quint8 status = StatusIdle;
    {
        QMutexLocker lock(&m_mutex);
        // StatusReadFails is checked before the busy count, so a nacked read does not use up a
        // busy read.
        if (faultDueLocked(StatusReadFails)) {
            if (m_faultTimes > 0)
                --m_faultTimes;
            return SimReply::nack();
        }
        if (m_busyLeft > 0) {
            --m_busyLeft;
            return SimReply::content(QByteArray(1, char(StatusBusy)));
        }
        finish = m_finishing;
        status = m_status;
    }
    // finishImage runs outside the lock because it takes m_mutex itself and calls setRegister. The
    // read that finishes the image reports StatusIdle, never StatusBusy.
    if (finish) {
        finishImage();
        status = StatusIdle;
    }
    return SimReply::content(QByteArray(1, char(status)));
}

void SimBootloaderDevice::finishImage()
{
    QByteArray firmware, bootloader;
    {
        QMutexLocker lock(&m_mutex);
        // Only the content matching the image kind is copied. The other register keeps its value,
        // and so does this one when its content is empty.
        if (m_bootloaderImage)
            bootloader = m_newBootloader;
        else
            firmware = m_newFirmware;
        m_finishing = false;
        m_inBootloader = false;
        m_firmwareValid = true;
        m_status = StatusIdle;
        m_announcedCount = 0;
        ++m_completed;
    }
    // The registers are written after the mutex is released, so SimDevice's own locking is never
    // nested inside m_mutex.
    if (!firmware.isEmpty())
        setRegister(FirmwareRegister, firmware);
    if (!bootloader.isEmpty())
        setRegister(BootloaderVersionRegister, bootloader);
}
