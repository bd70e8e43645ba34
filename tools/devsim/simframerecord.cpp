/*
 * Keeps a bounded, numbered list of frame records. append and setCapacity both go through trim,
 * which drops from the front so that the newest frames stay.
 */
#include "simframerecord.h"

SimFrameLog::SimFrameLog(int capacity)
    : m_capacity(qMax(0, capacity))
{}

void SimFrameLog::setCapacity(int capacity)
{
    m_capacity = qMax(0, capacity);
    trim();
}

void SimFrameLog::append(const SimFrameRecord& frame)
{
    m_frames.append(frame);
    ++m_total;
    trim();
}

void SimFrameLog::clear()
{
    m_frames.clear();
    m_total = 0;
}

QList<SimFrameRecord> SimFrameLog::kept() const
{
    return m_frames;
}

QList<SimFrameRecord> SimFrameLog::since(int first) const
{
    // Example: with capacity 3, after five frames numbers 2 to 4 are kept; since(3) takes mid(1)
    // and gives frames 3 and 4.
    const int oldest = m_total - m_frames.size();
    return m_frames.mid(qMax(0, first - oldest));
}

void SimFrameLog::trim()
{
    if (m_capacity <= 0 || m_frames.size() <= m_capacity)
        return;
    m_frames.erase(m_frames.begin(), m_frames.begin() + (m_frames.size() - m_capacity));
}
