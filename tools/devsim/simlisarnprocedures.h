#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

class SimLisarnDevice;

// The self-test and the self-calibration of the Lisarn filter module.
//
// Self-test (little-endian):
//   0x98 write: u16 command (1 start, 2 abort, 3 skip the waiting sub-test, 4 continue it) and
//        the module's guard number (the device's write guard checks it).
//   0x99 read: u16 status (1 running, 5 waiting for the user, 2 finished), u16 message count.
//   0x9A indexed, 48 bytes per message: u8 test id, u16 status, u16 result, the name (Latin-1,
//        zero-terminated). One message per sub-test, rewritten as it moves on; the last one,
//        test 99, holds the whole test's result (99 all passed, 2 a sub-test failed, 3 aborted).
//   The sub-tests run one after another for their time; one that waits for the user stays at
//   status 5 until continued (it then runs) or skipped (result 1).
// Self-calibration:
//   0x9C write: u16 command (1 start, 2 stop), u32 3, and the module's guard number.
//   0x9D read: u16 status, 1 while the sweep runs, else 0.
//   The sweep moves the filter centre in 0x32 from the long-pass edge (0xBF) to the short-pass
//   edge (0xD1, bytes 2-3) in sweepMs, then puts the filter back and writes new calibration
//   tables 0x9E (121 float32) and 0x9F (25 float32). A stop puts the filter back at once.
// Both write their end into the last-run record 0x9B (date and time, result, and for the
// calibration the run count and the quality figures). Neither starts while the other or a
// script runs. A status register set from outside (a test) ends the procedure without writing.
//
// Not thread-safe: the device calls it under a lock of its own.
class SimLisarnProcedures
{
public:
    static constexpr quint8 TestCommandRegister = 0x98;
    static constexpr quint8 TestStatusRegister = 0x99;
    static constexpr quint8 TestMessageRegister = 0x9A;
    static constexpr quint8 InformationRegister = 0x9B;
    static constexpr quint8 CalibrationCommandRegister = 0x9C;
    static constexpr quint8 CalibrationStatusRegister = 0x9D;
    static constexpr quint8 PowerDensityRegister = 0x9E;
    static constexpr quint8 SpectrometerRegister = 0x9F;
    static constexpr int MessageSize = 48;
    static constexpr int WholeTestId = 99;

    struct SubTest
    {
        int id = 0;
        QString name;
        int ms = 500;
        bool waits = false; // waits for the user's continue before it runs
        int result = 0;
    };
    struct Settings
    {
        QList<SubTest> subTests;
        int sweepMs = 8000;
    };

    explicit SimLisarnProcedures(SimLisarnDevice& device);

    void setSettings(const Settings& settings);
    Settings settings() const { return m_settings; }
    // The local date and time written as the last run (a test may fix it).
    void setWallClock(const std::function<QDateTime()>& clock);

    void testCommandWritten(const QByteArray& data, qint64 now);
    void calibrationCommandWritten(const QByteArray& data, qint64 now);
    void advance(qint64 now);

    bool isRunning() const { return m_testRunning || m_calibrating; }

private:
    void startTest(qint64 now);
    void beginSubTest(qint64 now);
    void endSubTest(int result, qint64 now);
    void endTest(int result);
    void writeMessage(int number, int id, int status, int result, const QString& name);
    void writeTestStatus(int status);
    void writeInformation(int offset, int result);
    void startCalibration(qint64 now);
    void endCalibration(bool completed);
    void sweepTo(qint64 now);

    SimLisarnDevice& m_device;
    Settings m_settings;
    std::function<QDateTime()> m_wallClock;

    bool m_testRunning = false;
    int m_subTest = 0;        // the sub-test under way
    bool m_waiting = false;   // it waits for the user
    qint64 m_subTestEnd = 0;  // when it is done
    bool m_anyFailed = false;
    int m_testStatus = 0;
    int m_messageCount = 0;
    QByteArray m_lastTestStatus;

    bool m_calibrating = false;
    qint64 m_calibrationStart = 0;
    QByteArray m_filterBefore;
    QByteArray m_lastCalibrationStatus;
};
