/*
 * Opens a pseudo-terminal pair and sets the slave side raw at 115200 baud. It makes the master
 * non-blocking and reads back the line speed the other side has set.
 */
#include "simpty.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

SimPty::SimPty()
{
    char name[256] = {};
    // On failure both descriptors become -1, so isValid is false and errorString holds the system
    // message.
    if (openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        m_master = m_slave = -1;
        return;
    }
    m_slavePath = QString::fromLocal8Bit(name);

    // Raw mode on the slave: no echo, no CR/LF translation, 8 bit clean.
    termios tio {};
    tcgetattr(m_slave, &tio);
    cfmakeraw(&tio);
    cfsetispeed(&tio, B115200);
    cfsetospeed(&tio, B115200);
    tcsetattr(m_slave, TCSANOW, &tio);

    // A non-blocking master lets reads and writes return at once instead of waiting.
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
    // Close-on-exec keeps both descriptors out of child processes.
    fcntl(m_master, F_SETFD, FD_CLOEXEC);
    fcntl(m_slave, F_SETFD, FD_CLOEXEC);
}

SimPty::~SimPty()
{
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
}

int SimPty::baudRate() const
{
    if (m_slave < 0)
        return 0;
    termios tio {};
    if (tcgetattr(m_slave, &tio) != 0)
        return 0;
    switch (cfgetospeed(&tio)) {
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    case B230400: return 230400;
    case B460800: return 460800;
    case B921600: return 921600;
    // Any speed not listed here reports 0.
    default: return 0;
    }
}
