#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// One frame received by the bus, kept for inspection by tests and tools.
struct SimFrameRecord
{
    QByteArray raw;          // stuffed bytes, start and end byte included
    bool wellFormed = false; // long enough to hold the fields
    bool crcOk = false;
    quint8 destination = 0;
    quint8 source = 0;       // the master address
    quint8 type = 0;
    quint8 registerId = 0;
    QByteArray data;
    QDateTime timestamp;     // wall clock at reception, in UTC
    qint64 receivedNs = 0;   // monotonic time of the start byte
    QString transport;       // "pty", "tcp" or "udp"
    int handledBy = -1;      // address of the device the frame was for, -1 when none
    bool answered = false;   // a reply was sent (or is under way)
    int replyType = -1;      // the reply's message type (SimMsg::Type), -1 when none
    qint64 index = -1;       // on an indexed register: the element the request addressed (the
                             // value last written to 0x8F); -1 otherwise
};

// The newest received frames, up to a capacity, oldest first: a long-running simulator keeps a
// bounded record. Frames are numbered from 0 in arrival order since the record was last
// cleared; once the record is full, each new frame pushes out the oldest one. Not thread-safe
// on its own (the bus guards it).
class SimFrameLog
{
public:
    // About twenty seconds of a busy bus, a few megabytes.
    static constexpr int DefaultCapacity = 10000;

    explicit SimFrameLog(int capacity = DefaultCapacity);

    // The most frames kept; 0 keeps every frame. Lowering it drops the oldest frames at once.
    int capacity() const { return m_capacity; }
    void setCapacity(int capacity);

    void append(const SimFrameRecord& frame);
    // Forgets every frame; numbering starts again at 0.
    void clear();

    // Frames received since the last clear, whether still kept or not.
    int total() const { return m_total; }
    // The frames kept, oldest first.
    QList<SimFrameRecord> kept() const;
    // The kept frames numbered first and later, oldest first.
    QList<SimFrameRecord> since(int first) const;

private:
    void trim();

    int m_capacity;
    int m_total = 0;
    QList<SimFrameRecord> m_frames; // kept frames; the first is number m_total - size()
};
