#pragma once

#include "simdevice.h"
#include "simhexrecord.h"

#include <QList>
#include <QMutex>

// A module with a bootloader that takes a new firmware image over the bus, record by record.
// The two families (SimAvrBootloader, SimPicBootloader) differ in how the bootloader is entered;
// this class holds what they share: the record register, the status register, the checks of
// each record, the scripted faults and the switch to the new firmware at the end.
//
// Registers of the bootloader:
//   0xFE  one record: the bytes of one Intel HEX line after its ':'
//   0xFF  status, read: byte 0 is the status code below; outside the bootloader it reads 0
//
// Each record is checked (byte count against length, known type, checksum, and the record
// count when one was announced). A bad record is acknowledged on the bus, not stored, and the
// status turns to StatusError. The end-of-file record finishes the image: after the configured
// number of busy status reads the module leaves its bootloader, reports StatusIdle and answers
// as the module with its new firmware (setNewFirmware). While in the bootloader, every
// register outside the bootloader's own is nacked.
//
// Thread safety as SimDevice: every public operation may be called from any thread.
class SimBootloaderDevice : public SimDevice
{
public:
    static constexpr quint8 RecordRegister = 0xFE;
    static constexpr quint8 StatusRegister = 0xFF;
    static constexpr quint8 FirmwareRegister = 0x64;
    static constexpr quint8 BootloaderVersionRegister = 0x6D;

    enum Status : quint8 {
        StatusIdle = 0,          // application running, or the image has just been finished
        StatusReady = 1,         // bootloader ready for the first record
        StatusRecordOk = 2,      // record taken, ready for the next
        StatusBusy = 3,          // programming, ask again
        StatusError = 4,         // a record or the header was refused
        StatusNeedsFirmware = 5  // bootloader running without a valid application
    };

    // Scripted failures, one per way an upload can go wrong. atRecord is the index of the
    // record at which the fault strikes (the number of records taken before it); times is how
    // often it strikes (SimBehaviour::Always for every time).
    enum Fault {
        NoFault,
        StatusReadFails,     // a status read is nacked, once atRecord records are taken
        ModeWriteFails,      // entering the bootloader is refused (header or entry word nacked)
        ModeIgnored,         // the header or entry word is acknowledged, but nothing happens
        LineCountWriteFails, // the record count write is nacked
        DataWriteNacked,     // the write of record atRecord is nacked and the record dropped
        ModuleError,         // record atRecord is refused: status StatusError
        SyncLost,            // at record atRecord the module restarts: status StatusIdle
        RestartRequest       // at record atRecord the module asks for a new start: status 5
    };

    SimBootloaderDevice(quint8 address, quint16 moduleType);
    ~SimBootloaderDevice() override;

    bool inBootloader() const;
    quint8 status() const;
    bool firmwareValid() const;

    // Register contents the module answers with after a successful upload: the firmware
    // version (0x64), or for a bootloader image the bootloader version (0x6D). Empty leaves the
    // register as it is.
    void setNewFirmware(const QByteArray& content);
    void setNewBootloader(const QByteArray& content);

    // Status reads answered StatusBusy after each record and before the final StatusIdle.
    void setBusyReads(int reads);

    void setFault(Fault fault, int atRecord = 0, int times = 1);
    void clearFault();

    // What the module received: the records it took in the current (or last) upload, in order,
    // the record writes it saw (refused and nacked ones included), and the uploads completed.
    QList<SimHexRecord> records() const;
    int recordWrites() const;
    int announcedCount() const; // record count announced for the current image, 0 for none
    int completedUploads() const;

    // Switches the module off and on: a module with a valid application runs it, one without
    // waits in its bootloader with StatusNeedsFirmware. The scripted fault stays.
    void powerCycle();

    static QString faultName(Fault fault);

protected:
    SimReply handleRequest(const SimRequest& request) override;

    // The family's own registers. Returns true and sets *reply when the request was one of
    // them; false hands it on (to the record and status registers, then to the application).
    virtual bool handleFamilyRequest(const SimRequest& request, SimReply* reply) = 0;

    // Helpers for the families. None of them may be called with m_state.mutex held.
    // Enters the bootloader and starts a fresh image: records cleared, application gone.
    // keepCount keeps an announced record count (a repeated header).
    void startImage(quint8 status, bool keepCount, bool bootloaderImage = false);
    // Enters the bootloader without touching the application (waiting for a command).
    void enterBootloader(quint8 status);
    // Leaves the bootloader as a restart does.
    void leaveBootloader();
    bool takeFault(Fault fault);
    void setStatus(quint8 status);
    // Announces the number of records of the image (0: none announced).
    void setAnnouncedCount(int count);

private:
    SimReply handleRecord(const SimRequest& request);
    SimReply handleStatusRead();
    void finishImage();
    bool faultDueLocked(Fault fault) const;

    mutable QMutex m_mutex;
    bool m_inBootloader = false;
    bool m_firmwareValid = true;
    quint8 m_status = StatusIdle;
    bool m_finishing = false;       // end-of-file taken, image being finished
    bool m_bootloaderImage = false; // the image replaces the bootloader
    int m_announcedCount = 0;
    int m_busyReads = 0;
    int m_busyLeft = 0;
    Fault m_fault = NoFault;
    int m_faultAt = 0;
    int m_faultTimes = 0;
    QList<SimHexRecord> m_records;
    int m_recordWrites = 0;
    int m_completed = 0;
    QByteArray m_newFirmware;
    QByteArray m_newBootloader;
};
