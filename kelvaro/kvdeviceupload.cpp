// KVDevice: firmware upload. The state machine never sends anything itself: each call of
// processUploading queues exactly one read or write on the work register and makes it the
// process register; the controller sends it, stores the reply on the register and asks the
// device again, so every decision below is taken on the stored result of the previous request.
// processUploading and the work register belong to the port thread; startUpload, finishUpload
// and getUploadDetails may come from any thread and work under the device lock.

#include "kvdevice.h"

#include "kvhandler.h"
#include "kvregister.h"
#include "kvupload.h"

#include <QDebug>
#include <QReadLocker>
#include <QWriteLocker>

namespace {

// Upload registers.
constexpr quint8 kRegEntryWord = 0x63;   // PIC: bootloader entry word
constexpr quint8 kRegCommand = 0x68;     // PIC: bootloader command
constexpr quint8 kRegRecordCount = 0xFC; // AVR: number of records, 16-bit
constexpr quint8 kRegHeader = 0xFD;      // AVR: record header
constexpr quint8 kRegRecord = 0xFE;      // one record
constexpr quint8 kRegStatus = 0xFF;      // bootloader status, byte 0

// Extended response time-outs; kKeepTimeout leaves the one of the previous request.
constexpr int kKeepTimeout = -1;
constexpr int kPicTimeoutMs = 500;
constexpr int kRecordTimeoutMs = 2000;
constexpr int kAvrLastStatusTimeoutMs = 5000;

constexpr int kUploadRetries = 3;
constexpr int kMcuAvr = 2;
constexpr int kMcuStm = 3;
constexpr quint16 kAvrCountFromBootloader = 105; // AVR bootloaders from 1.05 take a record count

// Upload steps.
constexpr quint32 kStepStart = 0;
constexpr quint32 kStepAvrHeader = 1;
constexpr quint32 kStepAvrStatus = 2;
constexpr quint32 kStepAvrCount = 3;
constexpr quint32 kStepAvrRecord = 4;
constexpr quint32 kStepPicEntry = 5;
constexpr quint32 kStepPicCommand = 6;
constexpr quint32 kStepPicStatus = 7;
constexpr quint32 kStepPicRecord = 8;
constexpr quint32 kStepFinished = 9;

} // namespace

// ---------------------------------------------------------------------------------------------
// Package operations

bool KVDevice::startUpload(const tFirmwareData& package)
{
    QWriteLocker locker(&m_lock);
    if (m_mode != DevModeNormal && m_mode != DevModeUploadError && m_mode != DevModeUploadNeedsFW)
        return false;

    if (!m_upload || package.moduleType != m_moduleType) {
        m_uploadRequested = false;
        m_uploadRequestedPending = false;
        locker.unlock();
        qDebug() << "DeviceType does not match!";
        return false;
    }

    // Firmware that is not intact never reaches a module: a bootloader that has been entered
    // cannot go back to the old application.
    int broken = -1;
    for (int i = 0; i < package.hexLines.size() && broken < 0; ++i) {
        if (!KVUpload::isValidHexRecord(package.hexLines.at(i)))
            broken = i;
    }
    if (broken >= 0 || package.hexLines.isEmpty()) {
        m_uploadRequested = false;
        m_uploadRequestedPending = false;
        m_uploadError = UplErrPackage;
        locker.unlock();
        if (broken >= 0)
            qDebug().noquote() << QStringLiteral("Firmware package refused: line %1 is no valid HEX record")
                                      .arg(broken + 1);
        else
            qDebug() << "Firmware package refused: no records";
        return false;
    }

    if (!m_upload->setUploadPackage(package)) {
        m_uploadRequested = false;
        m_uploadRequestedPending = false;
        locker.unlock();
        qDebug() << "DeviceType does not match!";
        return false;
    }
    m_uploadRequested = true;
    m_uploadRequestedPending = true;
    m_uploadStep = kStepStart;
    locker.unlock();

    // The version being replaced is gone from now on; force the notification so views clear it.
    if (package.programType != 0)
        setDeviceBlVersion(0, QString(), true);
    else
        setDeviceFwVersion(0, QString(), true);
    setDeviceMode(DevModeUploadStart, DevErrNone, UplErrNone);
    emit sigDeviceUploadRequested(this);
    return true;
}

void KVDevice::finishUpload()
{
    QWriteLocker locker(&m_lock);
    clearUploadRequest();
}

tFirmwareDetails KVDevice::getUploadDetails() const
{
    QReadLocker locker(&m_lock);
    return m_upload ? m_upload->uploadDetails() : tFirmwareDetails();
}

quint8 KVDevice::ascii2Byte(const QString& text, int position)
{
    return KVUpload::ascii2Byte(text, position);
}

QByteArray KVDevice::ascii2ByteArray(const QString& text, int start)
{
    return KVUpload::ascii2ByteArray(text, start, text.size() / 2);
}

// ---------------------------------------------------------------------------------------------
// State machine

void KVDevice::processUploading()
{
    KVRegister* work = m_workRegister.data();
    if (!work)
        return;

    quint32 step;
    {
        QReadLocker locker(&m_lock);
        step = m_uploadStep;
    }

    // A request whose reply never got stored (the report was discarded) is still queued on the
    // work register: send it again rather than deciding on the result of an older request.
    if (step != kStepStart && step < kStepFinished && uploadPending()) {
        m_processRegister = work;
        return;
    }

    switch (step) {
    case kStepStart: {
        bool fits;
        {
            QReadLocker locker(&m_lock);
            fits = m_upload && m_upload->uploadDetails().moduleType == m_moduleType
                && m_upload->getUploadRecordCount() > 0;
        }
        if (!fits) {
            setDeviceMode(DevModeUploadError, DevErrUpload, UplErrPackage);
            return;
        }
        m_uploadRecordIndex = 0;
        m_uploadRetries = kUploadRetries;
        m_headerDone = false;
        m_uploadProgress = 0;
        if (isPic()) {
            uploadWriteEntryWord(true);
            setUploadStep(kStepPicEntry);
        } else {
            uploadWriteHeader();
            setUploadStep(kStepAvrHeader);
        }
        emit sigDeviceUploadStarted(this);
        break;
    }

    case kStepAvrHeader: {
        if (work->getWriteStatus() != RegSetSuccessful) {
            uploadEnd(UplErrAvrWriteMode);
            return;
        }
        bool countNeeded;
        int count;
        {
            QReadLocker locker(&m_lock);
            const int mcu = m_upload ? m_upload->uploadDetails().mcuType : 0;
            countNeeded = mcu == kMcuStm || (mcu == kMcuAvr && m_bootloaderVersion >= kAvrCountFromBootloader);
            count = m_upload ? m_upload->getUploadRecordCount() : 0;
        }
        if (countNeeded && !m_headerDone) {
            QByteArray bytes;
            KVHandler::SetInt16(bytes, quint16(count), 0);
            uploadQueueWrite(kRegRecordCount, bytes, kKeepTimeout);
            setUploadStep(kStepAvrCount);
        } else {
            m_headerDone = true;
            uploadQueueStatusRead(kKeepTimeout);
            setUploadStep(kStepAvrStatus);
        }
        break;
    }

    case kStepAvrStatus:
        uploadAvrStatus();
        break;

    case kStepAvrCount:
        if (work->getWriteStatus() != RegSetSuccessful) {
            uploadEnd(UplErrAvrWriteLineCount);
            return;
        }
        m_headerDone = true;
        uploadQueueStatusRead(kKeepTimeout);
        setUploadStep(kStepAvrStatus);
        break;

    case kStepAvrRecord: {
        // A failed record is not counted; the status that follows decides what comes next.
        const bool last = work->getWriteStatus() == RegSetSuccessful && uploadAdvanceProgress();
        uploadQueueStatusRead(last ? kAvrLastStatusTimeoutMs : kKeepTimeout);
        setUploadStep(kStepAvrStatus);
        break;
    }

    case kStepPicEntry: {
        // The entry word may switch the module into its bootloader before it answers: the
        // result tells nothing, the status read does.
        const QByteArray command = QByteArray::fromHex("00BB");
        uploadQueueWrite(kRegCommand, command, kPicTimeoutMs);
        setUploadStep(kStepPicCommand);
        break;
    }

    case kStepPicCommand:
        uploadQueueStatusRead(kRecordTimeoutMs);
        setUploadStep(kStepPicStatus);
        break;

    case kStepPicStatus:
        uploadPicStatus();
        break;

    case kStepPicRecord: {
        if (work->getWriteStatus() != RegSetSuccessful) {
            uploadEnd(UplErrPicWriteData);
            return;
        }
        const bool last = uploadAdvanceProgress();
        uploadQueueStatusRead(last ? kRecordTimeoutMs : kKeepTimeout);
        setUploadStep(kStepPicStatus);
        break;
    }

    default:
        // The upload has ended (a failed PIC upload) and its package is gone, but the module
        // asks for data again. Waiting here would leave the device in an upload mode without a
        // single request; the upload error mode lets a new upload start right away.
        setDeviceMode(DevModeUploadError, DevErrUpload, UplErrPackage);
        break;
    }
}

// Takes the result of the status read from the work register. Returns true when the work buffer
// holds the status byte; otherwise the status is read again (busy) or the upload ends with
// readError.
bool KVDevice::uploadTakeStatus(int busyTimeoutMs, quint32 statusStep, DevUplErrorTypes readError)
{
    KVRegister* work = m_workRegister.data();
    const RegGetStatusTypes status = work->getReadStatus();
    m_workBuffer = work->getReadContent();

    if (status != RegGetSuccessful) {
        if (status == RegGetBusy) {
            uploadQueueStatusRead(busyTimeoutMs);
            setUploadStep(statusStep);
        } else {
            uploadEnd(readError);
        }
        return false;
    }
    if (m_workBuffer.isEmpty()) {
        uploadEnd(readError);
        return false;
    }
    return true;
}

// The bootloader is idle after records were sent: the upload is complete when every record of
// the package went out, else it lost step.
void KVDevice::uploadFinishRecords()
{
    int count;
    {
        QReadLocker locker(&m_lock);
        count = m_upload ? m_upload->getUploadRecordCount() : 0;
    }
    if (m_uploadRecordIndex == count) {
        emit sigDeviceUploadEnded(this, UplErrNone);
        setDeviceMode(DevModeUploadComplete, DevErrUpload, UplErrNone);
    } else {
        uploadEnd(UplErrSync);
    }
}

void KVDevice::uploadAvrStatus()
{
    if (!uploadTakeStatus(kKeepTimeout, kStepAvrStatus, UplErrAvrReadStatus))
        return;

    switch (quint8(m_workBuffer.at(0))) {
    case 0: {
        if (m_uploadRecordIndex == 0) {
            if (m_uploadRetries <= 0) {
                uploadEnd(UplErrAvrWriteMode);
                return;
            }
            --m_uploadRetries;
            uploadWriteHeader();
            setUploadStep(kStepAvrHeader);
            return;
        }
        uploadFinishRecords();
        return;
    }
    case 1:
    case 2:
        uploadSendRecord(kStepAvrRecord);
        return;
    case 3:
        uploadQueueStatusRead(kKeepTimeout);
        setUploadStep(kStepAvrStatus);
        return;
    case 5:
        // The bootloader starts over.
        m_headerDone = false;
        m_uploadRecordIndex = 0;
        m_uploadRetries = kUploadRetries;
        uploadWriteHeader();
        setUploadStep(kStepAvrHeader);
        return;
    default:
        uploadEnd(UplErrAvrReadStatus);
        return;
    }
}

void KVDevice::uploadPicStatus()
{
    if (!uploadTakeStatus(kPicTimeoutMs, kStepPicStatus, UplErrPicReadStatus))
        return;

    switch (quint8(m_workBuffer.at(0))) {
    case 0: {
        if (m_uploadRecordIndex == 0) {
            if (m_uploadRetries <= 0) {
                uploadEnd(UplErrPicWriteMode);
                return;
            }
            --m_uploadRetries;
            uploadWriteEntryWord(true);
            setUploadStep(kStepPicEntry);
            return;
        }
        uploadFinishRecords();
        return;
    }
    case 1:
    case 2:
        uploadSendRecord(kStepPicRecord);
        return;
    case 3:
        uploadQueueStatusRead(kPicTimeoutMs);
        setUploadStep(kStepPicStatus);
        return;
    default:
        uploadEnd(UplErrPicReadStatus);
        return;
    }
}

// ---------------------------------------------------------------------------------------------
// Requests

// True while the work register still holds the previous request (no result stored yet).
bool KVDevice::uploadPending() const
{
    KVRegister* work = m_workRegister.data();
    return work && (work->hasWriteContent() || work->hasReadRequest());
}

// Queues data as the one plain write of the work register, without read-back.
void KVDevice::uploadQueueWrite(quint8 regId, const QByteArray& data, int timeoutMs)
{
    KVRegister* work = m_workRegister.data();
    if (!work)
        return;
    const int previousTimeout = work->extendedTimeout();
    work->setRegisterId(regId); // starts from a plain register
    work->setExtendedTimeout(timeoutMs == kKeepTimeout ? previousTimeout : timeoutMs);
    work->setIgnoreReadAfterWrite(true);
    work->clearWriteQueue();
    m_workBuffer = data;
    work->setWriteContent(m_workBuffer, RegWritePlain, 0);
    m_processRegister = work;
}

// Queues a read of the bootloader status (and nothing else) on the work register.
void KVDevice::uploadQueueStatusRead(int timeoutMs)
{
    KVRegister* work = m_workRegister.data();
    if (!work)
        return;
    const int previousTimeout = work->extendedTimeout();
    work->setRegisterId(kRegStatus);
    work->setExtendedTimeout(timeoutMs == kKeepTimeout ? previousTimeout : timeoutMs);
    work->setReadRequest();
    work->clearWriteQueue();
    m_processRegister = work;
}

// AVR record header: module type; for STM images also the program type and, when encoded, the
// encoding and its key.
void KVDevice::uploadWriteHeader()
{
    tFirmwareDetails details;
    {
        QReadLocker locker(&m_lock);
        if (m_upload)
            details = m_upload->uploadDetails();
    }
    QByteArray header;
    KVHandler::SetInt16(header, details.moduleType, 0);
    if (details.mcuType == kMcuStm) {
        KVHandler::SetInt8(header, quint8(details.programType & 0xFF), 2);
        if (details.encoding != 0) {
            KVHandler::SetInt16(header, details.encoding, 3);
            header.append(ascii2ByteArray(details.encodingKey, 0));
        }
    }
    uploadQueueWrite(kRegHeader, header, kRecordTimeoutMs);
}

void KVDevice::uploadWriteEntryWord(bool enter)
{
    const QString word = QString::fromLatin1(KVBootloaderEntryWord);
    QByteArray bytes;
    KVHandler::SetAsciiString(bytes, enter ? word.toUpper() : word.toLower(), false, 0, -1);
    uploadQueueWrite(kRegEntryWord, bytes, kPicTimeoutMs);
}

// Writes record uploadRecordIndex; a missing or unreadable record ends the upload.
void KVDevice::uploadSendRecord(quint32 nextStep)
{
    QByteArray record;
    bool found;
    {
        QReadLocker locker(&m_lock);
        found = m_upload && m_upload->getUploadDataRecord(record, m_uploadRecordIndex);
    }
    if (!found) {
        uploadEnd(UplErrPackage);
        return;
    }
    uploadQueueWrite(kRegRecord, record, kRecordTimeoutMs);
    // A record is written once: the bootloader's status decides about a repetition.
    if (KVRegister* work = m_workRegister.data()) {
        work->initBusyRetryCount(0);
        work->initTimeoutRetryCount(0);
        work->initCOMRetryCount(0);
        work->initCRCRetryCount(0);
    }
    setUploadStep(nextStep);
    setDeviceMode(DevModeUploading, DevErrUpload, UplErrNone);
}

// Counts a written record and reports a changed percentage. True when it was the last one.
bool KVDevice::uploadAdvanceProgress()
{
    int count;
    {
        QReadLocker locker(&m_lock);
        count = m_upload ? m_upload->getUploadRecordCount() : 0;
    }
    ++m_uploadRecordIndex;
    if (count <= 0)
        return false;
    // Multiplying first keeps the quotient exact where it is a whole number (29 of 100 is 29).
    const int percent = int(double(m_uploadRecordIndex) * 100.0 / double(count));
    if (percent != m_uploadProgress) {
        m_uploadProgress = percent;
        emit sigDeviceUploadProgress(this, percent);
    }
    return m_uploadRecordIndex == count;
}

// Ends the upload with an error. A PIC module is told once to leave its bootloader.
void KVDevice::uploadEnd(DevUplErrorTypes error)
{
    emit sigDeviceUploadEnded(this, error);
    setDeviceMode(DevModePowerCyclingRequired, DevErrUpload, error);
    if (isPic()) {
        uploadWriteEntryWord(false);
        setUploadStep(kStepFinished);
    }
}

void KVDevice::setUploadStep(quint32 step)
{
    QWriteLocker locker(&m_lock);
    m_uploadStep = step;
}
