/*
 * Turns a byte stream into frames with a small state machine. feed walks each byte, collecting the
 * raw bytes and the unstuffed payload, and on an end byte hands the payload to
 * SimFrame::fromPayload. reset clears the state. Because the state persists between feed calls, a
 * frame split over several reads is still assembled.
 */
#include "simframedecoder.h"

void SimFrameDecoder::reset()
{
    m_inFrame = false;
    m_escape = false;
    m_overrun = false;
    m_raw.clear();
    m_payload.clear();
}

QList<SimFrame> SimFrameDecoder::feed(const QByteArray& bytes, qint64 nowNs)
{
    QList<SimFrame> frames;
    for (const char c : bytes) {
        if (c == SimFrame::StartByte) {
            reset();
            m_inFrame = true;
            m_startNs = nowNs;
            m_raw.append(c);
            continue;
        }
        if (!m_inFrame)
            continue;
        if (c == SimFrame::EndByte) {
            // An end byte always closes the frame, even directly after an escape byte; a frame
            // that overran yields nothing.
            if (!m_overrun) {
                m_raw.append(c);
                SimFrame f = SimFrame::fromPayload(m_payload);
                f.raw = m_raw;
                f.raw.squeeze(); // grown a byte at a time; a kept record holds only its bytes
                f.receivedNs = m_startNs;
                frames.append(f);
            }
            reset();
            continue;
        }
        if (m_overrun)
            continue; // wait for the next start byte
        m_raw.append(c);
        if (c == SimFrame::EscapeByte && !m_escape) {
            m_escape = true;
            continue;
        }
        // The byte after an escape loses 0x40, which reverses the stuffing: 5E 4D gives 0x0D.
        m_payload.append(m_escape ? char(quint8(c) - 0x40) : c);
        m_escape = false;
        // The 256th body byte sets the overrun state. The rest of that frame is skipped until an
        // end byte, or a start byte that begins a new frame.
        if (m_payload.size() > SimFrame::MaxPayload) {
            m_overrun = true;
            m_raw.clear();
            m_payload.clear();
        }
    }
    return frames;
}
