#pragma once

#include "simframe.h"

#include <QList>

// Byte-stream receiver of a device: collects frames between start and end byte and unstuffs
// them. Bytes before a start byte are ignored; a start byte inside a frame begins a new frame;
// a frame body longer than SimFrame::MaxPayload is dropped. One decoder per byte stream.
class SimFrameDecoder
{
public:
    // Feeds received bytes; nowNs is the monotonic time of their arrival. Returns the frames
    // completed by these bytes, in order (well-formed or not).
    QList<SimFrame> feed(const QByteArray& bytes, qint64 nowNs = 0);
    void reset();
    bool inFrame() const { return m_inFrame; }

private:
    bool m_inFrame = false;
    bool m_escape = false;
    bool m_overrun = false;
    QByteArray m_raw;
    QByteArray m_payload;
    qint64 m_startNs = 0;
};
