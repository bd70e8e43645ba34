#pragma once

#include <QString>

// A pseudo-terminal pair in raw mode. The master side belongs to the simulator; the slave path is
// what a serial port is opened with. The simulator keeps its own slave descriptor open for its
// whole life, so the application may close and reopen the port without the master side seeing
// a hang-up.
class SimPty
{
public:
    SimPty();
    ~SimPty();
    SimPty(const SimPty&) = delete;
    SimPty& operator=(const SimPty&) = delete;

    bool isValid() const { return m_master >= 0; }
    QString errorString() const { return m_error; }
    int masterFd() const { return m_master; }
    QString slavePath() const { return m_slavePath; }

    // Line speed currently set on the terminal by whoever opened the slave side, in baud
    // (0 when unknown).
    int baudRate() const;

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
    QString m_error;
};
