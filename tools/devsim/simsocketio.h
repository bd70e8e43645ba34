#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <vector>

// The few system calls the ticked transport makes on connected stream sockets' own
// descriptors, so that no socket notifier wakes its thread for each request (the one place of
// the simulator that speaks to the socket interface directly; POSIX and Winsock).
namespace SimSocketIo {

// Makes a freshly accepted connection non-blocking and switches the send delay off. False
// when the descriptor is unusable.
bool prepare(qintptr descriptor);

// Reads what has arrived, without blocking, and appends it to out. False when the peer has
// closed the connection or it failed; true otherwise, also when nothing was there.
bool receive(qintptr descriptor, QByteArray& out);

// Writes as much of data as the system takes at once; the count taken (0 when it would
// block), or -1 when the connection failed. Never raises SIGPIPE.
qint64 send(qintptr descriptor, const QByteArray& data);

void close(qintptr descriptor);

// One look, without waiting, at which descriptors have something to read (or have closed or
// failed, which a read then tells). readable gets one entry per descriptor. False when the
// look itself failed (then every entry is true, so each descriptor is read once and tells).
bool pollReadable(const std::vector<qintptr>& descriptors, std::vector<char>& readable);

} // namespace SimSocketIo
