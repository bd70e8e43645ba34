// SimDevice: indexed registers, whose requests address elements of an array from the index
// last written to register 0x8F on.
#include "simdevice.h"

#include <QMutexLocker>

void SimDevice::setIndexedRegister(quint8 id, const SimIndexedRegister& layout)
{
    QMutexLocker lock(&m_mutex);
    // An invalid layout removes the register from the indexed set rather than storing it.
    if (layout.isValid())
        m_indexed.insert(id, layout);
    else
        m_indexed.remove(id);
}

void SimDevice::removeIndexedRegister(quint8 id)
{
    QMutexLocker lock(&m_mutex);
    m_indexed.remove(id);
}

bool SimDevice::isIndexedRegister(quint8 id) const
{
    QMutexLocker lock(&m_mutex);
    return m_indexed.contains(id);
}

quint32 SimDevice::currentIndex() const
{
    // Builds the index little-endian from up to four bytes of 0x8F: content 10 00 gives 16, and a
    // missing register gives 0.
    const QByteArray v = registerValue(IndexRegister);
    quint32 index = 0;
    for (int i = 0; i < 4 && i < v.size(); ++i)
        index |= quint32(quint8(v.at(i))) << (8 * i);
    return index;
}

QByteArray SimDevice::elements(quint8 id, int first, int count) const
{
    QMutexLocker lock(&m_mutex);
    const SimIndexedRegister layout = m_indexed.value(id);
    if (first < 0 || count <= 0)
        return QByteArray();
    QByteArray content = m_registers.value(id);
    // Pads the returned copy to the whole array size without changing what is stored; 4000
    // elements of 10 bytes gives 40000 bytes.
    const int size = qMax(layout.byteSize(), int(content.size()));
    if (content.size() < size)
        content.append(QByteArray(size - content.size(), '\0'));
    // mid() clips at the end of the array, so a count past the end returns fewer bytes.
    return content.mid(first * layout.elementSize, count * layout.elementSize);
}

bool SimDevice::setElements(quint8 id, int first, const QByteArray& bytes)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_indexed.constFind(id);
    if (it == m_indexed.constEnd())
        return false;
    const SimIndexedRegister layout = *it;
    // The write must fit entirely. With 4000 elements of 10 bytes, writing 20 bytes at 3999 covers
    // 2 elements, and 3999 + 2 = 4001 exceeds 4000, so it is refused.
    if (first < 0 || bytes.isEmpty() || bytes.size() % layout.elementSize != 0
        || first + bytes.size() / layout.elementSize > layout.elements)
        return false;
    // Creates the register if missing and pads it to the full array first, so after any accepted
    // write it holds at least the whole array.
    QByteArray& content = m_registers[id];
    if (content.size() < layout.byteSize())
        content.append(QByteArray(layout.byteSize() - content.size(), '\0'));
    content.replace(first * layout.elementSize, bytes.size(), bytes);
    return true;
}

SimReply SimDevice::handleIndexedRequest(const SimRequest& request)
{
    SimIndexedRegister layout;
    {
        QMutexLocker lock(&m_mutex);
        layout = m_indexed.value(request.registerId);
    }
    const quint32 index = currentIndex();
    // An index at or past the element count is nacked for both reads and writes.
    if (index >= quint32(layout.elements))
        return SimReply::nack();
    const int first = int(index);
    if (request.isRead())
        return SimReply::content(elements(request.registerId, first,
                                          qMin(layout.elementsPerReply, layout.elements - first)));
    return setElements(request.registerId, first, request.data) ? SimReply::ack() : SimReply::nack();
}
