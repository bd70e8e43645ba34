/*
 * Handles the AVR family's own two registers on top of SimBootloaderDevice. A header write to 0xFD
 * checks the little-endian module type, then starts a new image or repeats the running one, and a
 * write to 0xFC announces the record count. Accepted headers are kept in order under their own
 * mutex so that headers() can return them from any thread. Any other register returns false, which
 * hands the request to the base class's record and status handling.
 */
#include "simavrbootloader.h"

#include <QMutexLocker>

SimAvrBootloader::SimAvrBootloader(quint8 address, quint16 moduleType)
    : SimBootloaderDevice(address, moduleType)
{}

SimAvrBootloader::~SimAvrBootloader() = default;

QList<QByteArray> SimAvrBootloader::headers() const
{
    QMutexLocker lock(&m_headerMutex);
    return m_headers;
}

bool SimAvrBootloader::handleFamilyRequest(const SimRequest& request, SimReply* reply)
{
    if (request.registerId == HeaderRegister) {
        if (!request.isWrite() || takeFault(ModeWriteFails)) {
            *reply = SimReply::nack();
            return true;
        }
        const QByteArray& h = request.data;
        // The module type is bytes 0 and 1, little-endian: a header starting "34 12" gives 0x1234.
        // Headers shorter than two bytes get type 0 and are nacked by the size test just below.
        const quint16 type = h.size() >= 2
            ? quint16(quint8(h.at(0)) | (quint16(quint8(h.at(1))) << 8))
            : 0;
        if (h.size() < 2 || type != moduleType()) {
            *reply = SimReply::nack();
            return true;
        }
        // ModeIgnored is checked after the type test but before startImage, so the header is
        // acknowledged while no state changes and nothing is appended to m_headers.
        if (takeFault(ModeIgnored)) {
            *reply = SimReply::ack();
            return true;
        }
        // A header inside a running image repeats it; from the application, or when the module
        // asked for a new start, it begins afresh.
        const bool repeat = inBootloader() && status() != StatusNeedsFirmware;
        const bool bootloaderImage = h.size() > 2 && h.at(2) != 0;
        startImage(StatusReady, repeat, bootloaderImage);
        {
            QMutexLocker lock(&m_headerMutex);
            m_headers.append(h);
        }
        *reply = SimReply::ack();
        return true;
    }

    if (request.registerId == CountRegister) {
        // The count is taken only inside the bootloader, before the first record, and while the
        // status is Ready. It must be exactly two little-endian bytes: "10 00" announces 16
        // records.
        const bool open = inBootloader() && records().isEmpty()
            && (status() == StatusReady);
        if (!request.isWrite() || !open || request.data.size() != 2
            || takeFault(LineCountWriteFails)) {
            *reply = SimReply::nack();
            return true;
        }
        setAnnouncedCount(quint8(request.data.at(0)) | (int(quint8(request.data.at(1))) << 8));
        *reply = SimReply::ack();
        return true;
    }
    return false;
}
