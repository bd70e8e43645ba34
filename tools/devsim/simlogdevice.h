#pragma once

#include "simdevice.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>

// A module that keeps internal logs on its two log channels, as the bus library reads them:
// the primary channel holds a fast (ring) or a main (linear) log, the secondary channel a slow
// (ring) or a text log.
//
// Registers:
//   0x84 / 0x88  head index (4 bytes) of the primary / secondary log
//   0x85 / 0x89  tail index (4 bytes); ring logs only, nacked otherwise
//   0x86 / 0x8A  log interval (2 bytes); fast, slow and main logs, nacked for a text log
//   0x8E         log parameters: slot counts (last index + 1) of both channels, 4 bytes each
//   0x8F         index of the next record read (written before every record read)
//   0x87 / 0x8B  one record of the primary / secondary log at that index
//
// Ring logs use the slots 1 to lastIndex; the head is the slot written next (reported as 0 right
// after slot lastIndex was written) and the tail the oldest record; a full ring drops its oldest
// record. A ring record of 32 bytes leaves with a 4-byte header (its slot number). The main log
// holds records 0 to head - 1 with tail 0. The text log is a byte string; its head is its length
// and a read at position R answers up to chunkSize bytes from R.
//
// Generated records are numbered per channel (serial 0, 1, ...): bytes 0-1 the serial, bytes 2-5
// the device run time (runtimeStart + serial / recordsPerRuntime, little-endian), bytes 6-9 the
// serial again, the rest a pattern of the serial. The same configuration always gives the same
// bytes.
//
// Every public operation may be called from any thread.
class SimLogDevice : public SimDevice
{
public:
    enum Kind { None, Fast, Slow, Main, Text };

    struct LogSettings {
        Kind kind = None;
        quint32 lastIndex = 100;   // ring logs: highest slot
        int recordSize = 32;       // ring and main logs
        quint32 runtimeStart = 1000;
        int recordsPerRuntime = 4;
        int chunkSize = 32;        // text log: bytes per read
    };

    SimLogDevice(quint8 address, quint16 moduleType);

    // Sets up one channel's log, empty.
    void setLog(bool primary, const LogSettings& settings);
    LogSettings logSettings(bool primary) const;

    // Ring and main logs: generated records; text log: count generated lines.
    void appendRecords(bool primary, int count);
    void appendText(const QByteArray& text);
    // Empties the log (head and tail back to the start, records gone, numbering goes on).
    void resetLog(bool primary);
    // A ring log with a new last index, emptied.
    void resizeLog(bool primary, quint32 lastIndex);

    quint32 head(bool primary) const;  // as reported
    quint32 tail(bool primary) const;
    // The record a read at index answers, without the wire header; empty for an unwritten slot.
    QByteArray record(bool primary, quint32 index) const;
    // The stored records, oldest first (ring and main logs), or the whole text.
    QList<QByteArray> records(bool primary) const;
    QByteArray text() const;

    // Indexes of the record reads answered, in order.
    QList<quint32> recordReads(bool primary) const;
    void clearRecordReads();

    static QByteArray generatedRecord(quint32 serial, quint32 runtime, int size);

    // Changes of a log over time, counted from the configuration: at atMs (once) or every
    // everyMs, append that many generated records, empty the log, or resize a ring. They take
    // effect when the device next answers a request.
    struct LogEvent {
        bool primary = true;
        qint64 atMs = 0;
        qint64 everyMs = 0; // > 0: repeats
        int append = 0;
        bool reset = false;
        quint32 resize = 0; // > 0: the new last index
    };
    void addEvent(const LogEvent& event);

    // JSON: { "primary": { "kind": "fast"|"main", "lastIndex": 100, "records": 150,
    //                      "recordSize": 32, "runtimeStart": 1000, "recordsPerRuntime": 4,
    //                      "events": [ { "everyMs": 500, "append": 1 },
    //                                  { "atMs": 20000, "reset": true },
    //                                  { "atMs": 30000, "resize": 40 } ] },
    //         "secondary": { "kind": "slow"|"text", "chunkSize": 32, "text": "...", "records": 3 } }
    // "records" appends that many generated records (text log: lines) after "text".
    bool configure(const QJsonObject& logs, QString* error);

protected:
    SimReply handleRequest(const SimRequest& request) override;

private:
    struct Log {
        LogSettings settings;
        quint32 next = 1; // ring: slot written next
        quint32 tail = 1;
        quint32 count = 0;
        quint32 serial = 0;
        QMap<quint32, QByteArray> entries; // ring: slot -> record; main: index -> record
        QByteArray text;
        QList<quint32> reads;
    };
    Log& log(bool primary) { return primary ? m_primary : m_secondary; }
    const Log& log(bool primary) const { return primary ? m_primary : m_secondary; }
    static quint32 reportedHead(const Log& l);
    static bool isRing(const Log& l) { return l.settings.kind == Fast || l.settings.kind == Slow; }
    void appendLocked(Log& l, const QByteArray& record);
    QByteArray readRecordLocked(Log& l, quint32 index);

    void appendGeneratedLocked(Log& l, int count);
    void resetLocked(Log& l);
    void runDueEventsLocked();

    mutable QMutex m_logMutex;
    QElapsedTimer m_clock;
    QList<LogEvent> m_events;
    QList<qint64> m_eventDue;
    Log m_primary;
    Log m_secondary;
    quint32 m_index = 0;
};
