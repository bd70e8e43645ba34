#pragma once

#include <QString>
#include <QtGlobal>

// Tells whether the system's serial devices may have changed, from the operating system's
// device notifications: on Linux an inotify watch on the device folder (/dev, where a USB-serial
// adapter's node appears and vanishes). Elsewhere there is no watch yet, and callers fall back
// to refreshing on their own terms. Not thread-safe: the caller serialises the calls.
class KVSerialPortWatch
{
public:
    // Watches folder, or the system's device folder when it is empty.
    explicit KVSerialPortWatch(const QString& folder = QString());
    ~KVSerialPortWatch();
    KVSerialPortWatch(const KVSerialPortWatch&) = delete;
    KVSerialPortWatch& operator=(const KVSerialPortWatch&) = delete;

    // True when notifications arrive, so that takeChange() can be trusted.
    bool isWatching() const;
    // True when an entry of the folder was created, removed or renamed since the last call
    // (or events were lost); consumes the pending notifications without waiting.
    bool takeChange();

    // Whether the open serial line behind the handle (QSerialPort::handle()) has lost its
    // device: hung up (a USB adapter pulled, a pseudo-terminal's far side closed) or no longer
    // valid. Asks the line itself, without waiting; the thread's error number is left as it was.
    static bool lineIsDown(qintptr handle);

private:
    int m_fd = -1;
};
