// The simulated bootloaders of both families, driven with raw frames over TCP while the
// simulator runs in its own thread. A small uploader in this file follows the master's side of
// the upload (header or entry word, record count, status reads, records) and names the way it
// ended, so that each scripted fault shows as the failure a master must tell apart.

#include "simavrbootloader.h"
#include "simbus.h"
#include "simframe.h"
#include "simframedecoder.h"
#include "simhexrecord.h"
#include "simpicbootloader.h"
#include "simrunner.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QtTest>

namespace {

// Bus addresses and module type codes of the two simulated devices; kAvrType is also the header
// the AVR uploads send, encoded little-endian.
constexpr quint8 kAvrAddress = 3;
constexpr quint16 kAvrType = 0x71;
constexpr quint8 kPicAddress = 5;
constexpr quint16 kPicType = 0x21;
constexpr int kSilenceMs = 300;

using Fault = SimBootloaderDevice::Fault;

// The image: a segment-address record first, three data records, end of file.
QStringList imageLines()
{
    // Five records in all, so a clean upload ends with five records taken and five record writes.
    return {SimHexRecord::line(SimHexRecord::ExtendedSegmentAddress, 0, QByteArray(2, '\0')),
            SimHexRecord::line(SimHexRecord::Data, 0x0000, QByteArray::fromHex("0C9434000C945E00")),
            SimHexRecord::line(SimHexRecord::Data, 0x0008, QByteArray::fromHex("0D0A5E")),
            SimHexRecord::line(SimHexRecord::Data, 0x0010, QByteArray::fromHex("FFFF")),
            SimHexRecord::line(SimHexRecord::EndOfFile, 0, QByteArray())};
}

QByteArray recordBytes(const QString& line)
{
    // Drops the leading colon of an Intel HEX text line and turns its hex digits into raw bytes,
    // checksum included.
    return QByteArray::fromHex(line.mid(1).toLatin1());
}

QByteArray le16(int v)
{
    // Little-endian 16-bit value: 0x0071 becomes 71 00.
    QByteArray b;
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
    return b;
}

// The master end of a TCP link to the simulator.
class Master
{
public:
    bool connectTo(quint16 port)
    {
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        return m_socket.waitForConnected(3000);
    }

    // Sends one request and returns its reply; an invalid frame (wellFormed false) when none
    // came within timeoutMs.
    SimFrame ask(quint8 device, quint8 type, quint8 reg, const QByteArray& data = QByteArray(),
                 int timeoutMs = 3000)
    {
        // The sender address cycles through 0xFA–0xFF: from 0 it becomes 0xFA, then 0xFB and so
        // on, and after 0xFF it wraps back to 0xFA.
        m_master = m_master >= 0xFA && m_master < 0xFF ? quint8(m_master + 1) : quint8(0xFA);
        m_socket.write(SimFrame::encode(device, m_master, type, reg, data));
        if (!m_socket.waitForBytesWritten(3000))
            return SimFrame();
        QElapsedTimer t;
        t.start();
        // Bounded both by 1000 rounds and by timeoutMs; each wait uses the time still left, but at
        // least 1 ms.
        for (int round = 0; round < 1000 && t.elapsed() < timeoutMs; ++round) {
            if (m_socket.bytesAvailable() == 0
                && !m_socket.waitForReadyRead(int(qMax<qint64>(1, timeoutMs - t.elapsed()))))
                break;
            // Only the first complete frame is returned; other frames decoded from the same chunk
            // are dropped, while a partial frame stays in the decoder for the next call.
            const QList<SimFrame> frames = m_decoder.feed(m_socket.readAll());
            if (!frames.isEmpty())
                return frames.first();
        }
        return SimFrame();
    }

    SimFrame read(quint8 device, quint8 reg) { return ask(device, SimMsg::Read, reg); }
    bool write(quint8 device, quint8 reg, const QByteArray& data)
    {
        // Any reply other than Ack counts as refused: a Nack, a Busy reply or no reply at all.
        return ask(device, SimMsg::Write, reg, data).type == SimMsg::Ack;
    }
    // Status code of register 0xFF; -1 when the read failed, -2 for a busy reply.
    int status(quint8 device)
    {
        // The Busy check comes first, so a busy reply is reported as -2 and never as -1.
        const SimFrame f = read(device, SimBootloaderDevice::StatusRegister);
        if (f.type == SimMsg::Busy)
            return -2;
        if (!f.wellFormed || f.type != SimMsg::Data || f.data.isEmpty())
            return -1;
        return quint8(f.data.at(0));
    }

private:
    QTcpSocket m_socket;
    SimFrameDecoder m_decoder;
    quint8 m_master = 0;
};

// The master's side of an AVR-family upload; returns "ok" or the failure's name.
QString uploadAvr(Master& m, const QByteArray& header, const QStringList& lines, bool withCount,
                  QList<int>* statuses = nullptr)
{
    // index counts records the module accepted; retries limits how often the header is resent
    // while the module stays idle.
    int index = 0;
    int retries = 3;
    bool headerDone = false;
    auto start = [&]() -> QString {
        if (!m.write(kAvrAddress, SimAvrBootloader::HeaderRegister, header))
            return QStringLiteral("AvrWriteMode");
        if (withCount && !headerDone
            && !m.write(kAvrAddress, SimAvrBootloader::CountRegister, le16(lines.size())))
            return QStringLiteral("AvrWriteLineCount");
        headerDone = true;
        return QString();
    };
    // If the first header or count write fails, the loop never runs and that failure is returned.
    QString failure = start();
    // At most 500 status reads; an upload still going after them is reported as "endless".
    for (int round = 0; failure.isEmpty() && round < 500; ++round) {
        const int s = m.status(kAvrAddress);
        if (statuses)
            statuses->append(s);
        switch (s) {
        // A busy reply or busy status simply reads the status again, each read using one round.
        case -2:
        case SimBootloaderDevice::StatusBusy:
            continue;
        case SimBootloaderDevice::StatusIdle:
            // Idle after records were taken means the module left its bootloader: "ok" only when
            // every record was accepted. Idle before any record resends the header; e.g. with the
            // header always ignored there are 1 + 3 header frames before the fourth idle fails.
            if (index != 0)
                return index == lines.size() ? QStringLiteral("ok") : QStringLiteral("Sync");
            if (retries-- <= 0)
                return QStringLiteral("AvrWriteMode");
            if (!m.write(kAvrAddress, SimAvrBootloader::HeaderRegister, header))
                return QStringLiteral("AvrWriteMode");
            continue;
        case SimBootloaderDevice::StatusReady:
        case SimBootloaderDevice::StatusRecordOk:
            // A ready status after the last record means the module expects more records than the
            // image holds.
            if (index >= lines.size())
                return QStringLiteral("Package");
            // A refused record is not counted; the next status decides.
            if (m.write(kAvrAddress, SimBootloaderDevice::RecordRegister,
                        recordBytes(lines.at(index))))
                ++index;
            continue;
        case SimBootloaderDevice::StatusNeedsFirmware:
            // The module asked for a fresh start, so header, count and records all begin again;
            // the "new start" row expects 2 headers.
            headerDone = false;
            index = 0;
            retries = 3;
            failure = start();
            continue;
        default:
            // Every other value ends the upload here, including a failed read (-1) and the
            // module's error status.
            return QStringLiteral("AvrReadStatus");
        }
    }
    return failure.isEmpty() ? QStringLiteral("endless") : failure;
}

// The master's side of a PIC-family upload. After a failure it writes the lower-case entry word.
QString uploadPic(Master& m, const QStringList& lines)
{
    // Entry writes the entry word and then the command, ignoring both replies; the status reads
    // that follow decide what happened.
    const QByteArray word = SimPicBootloader::defaultEntryWord();
    auto enter = [&] {
        m.write(kPicAddress, SimPicBootloader::EntryRegister, word);
        m.write(kPicAddress, SimPicBootloader::CommandRegister, SimPicBootloader::commandBytes());
    };
    auto fail = [&](const char* why) {
        // Every failure path writes the lower-case entry word before returning the failure's name.
        m.write(kPicAddress, SimPicBootloader::EntryRegister, word.toLower());
        return QString::fromLatin1(why);
    };
    int index = 0;
    int retries = 3;
    enter();
    for (int round = 0; round < 500; ++round) {
        const int s = m.status(kPicAddress);
        switch (s) {
        case -2:
        case SimBootloaderDevice::StatusBusy:
            continue;
        case SimBootloaderDevice::StatusIdle:
            if (index != 0)
                return index == lines.size() ? QStringLiteral("ok") : fail("Sync");
            if (retries-- <= 0)
                return fail("PicWriteMode");
            enter();
            continue;
        case SimBootloaderDevice::StatusReady:
        case SimBootloaderDevice::StatusRecordOk:
            if (index >= lines.size())
                return fail("Package");
            // Unlike the AVR side, a refused record ends the upload at once.
            if (!m.write(kPicAddress, SimBootloaderDevice::RecordRegister,
                         recordBytes(lines.at(index))))
                return fail("PicWriteData");
            ++index;
            continue;
        default:
            return fail("PicReadStatus");
        }
    }
    // Returned without the lower-case word, unlike every other failure.
    return QStringLiteral("endless");
}

} // namespace

class TstSimBootloaders : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void hexRecords_data();
    void hexRecords();
    void avrUpload_data();
    void avrUpload();
    void picUpload_data();
    void picUpload();
    void recordChecks_data();
    void recordChecks();
    void busyWhileProgramming();
    void avrWhileInBootloader();
    void bootloaderImage();
    void powerCycleAfterFailure();
    void picEntryAndExit();

private:
    SimRunner* m_runner = nullptr;
    QSharedPointer<SimAvrBootloader> m_avr;
    QSharedPointer<SimPicBootloader> m_pic;
    Master* m_master = nullptr;
};

void TstSimBootloaders::init()
{
    // Each test gets a fresh simulator, fresh devices and a new TCP link; listening on port 0
    // picks a free port, and a failed QVERIFY here fails the test.
    m_runner = new SimRunner;
    m_avr.reset(new SimAvrBootloader(kAvrAddress, kAvrType));
    m_avr->addStandardRegisters();
    // Values the AVR reports after an upload: new firmware in 0x64 after a firmware image, new
    // bootloader version in 0x6D after a bootloader image.
    m_avr->setNewFirmware(QByteArray::fromHex("2D01") + "3.01");
    m_avr->setNewBootloader(QByteArray("1.06"));
    m_runner->bus()->addDevice(m_avr);
    m_pic.reset(new SimPicBootloader(kPicAddress, kPicType));
    // The PIC starts with firmware 0A01 in 0x64 and reports 0B01 once an upload completes, as
    // picUpload checks.
    m_pic->setRegister(0x64, QByteArray::fromHex("0A01"));
    m_pic->setRegister(0x6D, QByteArray::fromHex("0501"));
    m_pic->setNewFirmware(QByteArray::fromHex("0B01"));
    m_runner->bus()->addDevice(m_pic);
    const quint16 port = m_runner->bus()->listenTcp(0);
    QVERIFY(port != 0);
    m_master = new Master;
    QVERIFY(m_master->connectTo(port));
}

void TstSimBootloaders::cleanup()
{
    // Torn down in the reverse order of init.
    delete m_master;
    m_master = nullptr;
    m_avr.reset();
    m_pic.reset();
    delete m_runner;
    m_runner = nullptr;
}

void TstSimBootloaders::hexRecords_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("address");
    QTest::addColumn<QByteArray>("data");

    // Raw bytes: byte count, 16-bit address, type, data, checksum. E.g. for the data record the
    // bytes sum to 0xE2 and the checksum 0x1E brings the total to 0x100.
    QTest::newRow("segment record") << QByteArray::fromHex("020000020000FC") << true << 2 << 0
                                    << QByteArray(2, '\0');
    QTest::newRow("data record") << QByteArray::fromHex("0300300002337A1E") << true << 0 << 0x30
                                 << QByteArray::fromHex("02337A");
    QTest::newRow("end of file") << QByteArray::fromHex("00000001FF") << true << 1 << 0
                                 << QByteArray();
    QTest::newRow("checksum off by one") << QByteArray::fromHex("0300300002337A1F") << false << 0
                                         << 0x30 << QByteArray::fromHex("02337A");
    // The checksum fits these bytes, but the count of 4 exceeds the 3 data bytes present.
    QTest::newRow("byte count too large") << QByteArray::fromHex("0400300002337A1D") << false
                                          << 0 << 0x30 << QByteArray::fromHex("02337A");
    // Type 6 with a correct checksum (06 + FA = 0x100), so the type alone makes it invalid.
    QTest::newRow("unknown type") << QByteArray::fromHex("00000006FA") << false << 6 << 0
                                  << QByteArray();
    QTest::newRow("too short") << QByteArray::fromHex("000000") << false << 0 << 0
                               << QByteArray();
}

void TstSimBootloaders::hexRecords()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    QFETCH(int, type);
    QFETCH(int, address);
    QFETCH(QByteArray, data);

    SimHexRecord r;
    QString error;
    // The error text is set exactly when decoding fails.
    QCOMPARE(SimHexRecord::decode(bytes, &r, &error), valid);
    QCOMPARE(error.isEmpty(), valid);
    // Even a refused record keeps its raw bytes and whatever fields were parsed; the too-short row
    // expects all zero fields.
    QCOMPARE(r.raw, bytes);
    QCOMPARE(int(r.type), type);
    QCOMPARE(int(r.address), address);
    QCOMPARE(r.data, data);
    // Re-encoding must reproduce the input only for valid records.
    if (valid)
        QCOMPARE(SimHexRecord::encode(r.type, r.address, r.data), bytes);
}

void TstSimBootloaders::avrUpload_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("atRecord");
    QTest::addColumn<int>("times");
    QTest::addColumn<bool>("withCount");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<int>("recordsTaken");
    QTest::addColumn<int>("recordWrites");
    QTest::addColumn<int>("headers");      // headers the module took
    QTest::addColumn<int>("headerWrites"); // header frames on the bus

    const int all = SimBehaviour::Always;
    // Clean rows take and write all five records with one header, whether or not the record count
    // is sent.
    QTest::newRow("clean") << int(Fault::NoFault) << 0 << 0 << false << "ok" << 5 << 5 << 1 << 1;
    QTest::newRow("clean, with record count")
        << int(Fault::NoFault) << 0 << 0 << true << "ok" << 5 << 5 << 1 << 1;
    // The header write fails, so one header frame is on the bus and the module takes none.
    QTest::newRow("header refused")
        << int(Fault::ModeWriteFails) << 0 << 1 << true << "AvrWriteMode" << 0 << 0 << 0 << 1;
    QTest::newRow("header ignored: three repetitions")
        << int(Fault::ModeIgnored) << 0 << all << false << "AvrWriteMode" << 0 << 0 << 0 << 4;
    QTest::newRow("header ignored once")
        << int(Fault::ModeIgnored) << 0 << 1 << false << "ok" << 5 << 5 << 1 << 2;
    // A module that did not enter its bootloader refuses the record count.
    QTest::newRow("header ignored, record count refused")
        << int(Fault::ModeIgnored) << 0 << 1 << true << "AvrWriteLineCount" << 0 << 0 << 0 << 1;
    QTest::newRow("record count refused")
        << int(Fault::LineCountWriteFails) << 0 << 1 << true << "AvrWriteLineCount" << 0 << 0
        << 1 << 1;
    // The status read fails from record 2 on, after two records were taken.
    QTest::newRow("status read fails")
        << int(Fault::StatusReadFails) << 2 << all << false << "AvrReadStatus" << 2 << 2 << 1
        << 1;
    QTest::newRow("record nacked once, sent again")
        << int(Fault::DataWriteNacked) << 1 << 1 << true << "ok" << 5 << 6 << 1 << 1;
    // The third record is written but not taken, and the module then reports its error.
    QTest::newRow("module reports an error")
        << int(Fault::ModuleError) << 2 << 1 << true << "AvrReadStatus" << 2 << 3 << 1 << 1;
    // A fourth record write happens, yet only three are taken before the module goes idle, giving
    // "Sync".
    QTest::newRow("module restarts midway")
        << int(Fault::SyncLost) << 3 << 1 << false << "Sync" << 3 << 4 << 1 << 1;
    QTest::newRow("module asks for a new start")
        << int(Fault::RestartRequest) << 2 << 1 << true << "ok" << 5 << 5 << 2 << 2;
}

void TstSimBootloaders::avrUpload()
{
    QFETCH(int, fault);
    QFETCH(int, atRecord);
    QFETCH(int, times);
    QFETCH(bool, withCount);
    QFETCH(QString, outcome);
    QFETCH(int, recordsTaken);
    QFETCH(int, recordWrites);
    QFETCH(int, headers);
    QFETCH(int, headerWrites);

    // The fault fires at record atRecord, times times (SimBehaviour::Always for every time).
    m_avr->setFault(Fault(fault), atRecord, times);
    const QByteArray oldFirmware = m_avr->registerValue(0x64);
    const QStringList lines = imageLines();

    QCOMPARE(uploadAvr(*m_master, le16(kAvrType), lines, withCount), outcome);

    QCOMPARE(m_avr->records().size(), recordsTaken);
    for (int i = 0; i < recordsTaken; ++i)
        QCOMPARE(m_avr->records().at(i).raw, recordBytes(lines.at(i)));
    QCOMPARE(m_avr->recordWrites(), recordWrites);
    QCOMPARE(m_avr->headers().size(), headers);
    int headerFrames = 0;
    // Counted from the bus log, so refused or ignored header frames count too.
    for (const SimFrameRecord& f : m_runner->bus()->frames())
        headerFrames += f.registerId == SimAvrBootloader::HeaderRegister ? 1 : 0;
    QCOMPARE(headerFrames, headerWrites);

    const bool ok = outcome == QLatin1String("ok");
    QCOMPARE(m_avr->completedUploads(), ok ? 1 : 0);
    // After a failed upload the module stays in its bootloader only if it had taken a header.
    QCOMPARE(m_avr->inBootloader(), !ok && headers > 0);
    // Afterwards the module answers with its new firmware; a failed upload leaves it without.
    const SimFrame fw = m_master->read(kAvrAddress, 0x64);
    if (ok) {
        QCOMPARE(int(fw.type), int(SimMsg::Data));
        QCOMPARE(fw.data, QByteArray::fromHex("2D01") + "3.01");
        QCOMPARE(m_master->status(kAvrAddress), int(SimBootloaderDevice::StatusIdle));
    } else if (headers > 0) {
        QCOMPARE(int(fw.type), int(SimMsg::Nack));
    } else {
        QCOMPARE(fw.data, oldFirmware);
    }
}

void TstSimBootloaders::picUpload_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("atRecord");
    QTest::addColumn<int>("times");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<int>("recordsTaken");
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("exits");

    const int all = SimBehaviour::Always;
    // entries counts bootloader entries, exits the lower-case words that left it; a clean upload
    // leaves without one.
    QTest::newRow("clean") << int(Fault::NoFault) << 0 << 0 << "ok" << 5 << 1 << 0;
    // A refused entry word ends as PicWriteMode with no entry, yet the failure path's lower-case
    // word counts as one exit.
    QTest::newRow("entry word refused")
        << int(Fault::ModeWriteFails) << 0 << all << "PicWriteMode" << 0 << 0 << 1;
    QTest::newRow("entry word refused once")
        << int(Fault::ModeWriteFails) << 0 << 1 << "ok" << 5 << 1 << 0;
    QTest::newRow("entry word ignored")
        << int(Fault::ModeIgnored) << 0 << all << "PicWriteMode" << 0 << 0 << 1;
    QTest::newRow("status read fails")
        << int(Fault::StatusReadFails) << 1 << 1 << "PicReadStatus" << 1 << 1 << 1;
    // A nacked record ends the upload at once, after the one record before it was taken.
    QTest::newRow("record nacked")
        << int(Fault::DataWriteNacked) << 1 << 1 << "PicWriteData" << 1 << 1 << 1;
    QTest::newRow("module reports an error")
        << int(Fault::ModuleError) << 1 << 1 << "PicReadStatus" << 1 << 1 << 1;
    QTest::newRow("module restarts midway")
        << int(Fault::SyncLost) << 2 << 1 << "Sync" << 2 << 1 << 1;
}

void TstSimBootloaders::picUpload()
{
    QFETCH(int, fault);
    QFETCH(int, atRecord);
    QFETCH(int, times);
    QFETCH(QString, outcome);
    QFETCH(int, recordsTaken);
    QFETCH(int, entries);
    QFETCH(int, exits);

    // Before: identified as a PIC module (type byte and bus address), firmware 1.0A.
    QCOMPARE(m_master->read(kPicAddress, 0x61).data, QByteArray::fromHex("2105"));
    QCOMPARE(m_master->status(kPicAddress), int(SimBootloaderDevice::StatusIdle));

    m_pic->setFault(Fault(fault), atRecord, times);
    const QStringList lines = imageLines();
    QCOMPARE(uploadPic(*m_master, lines), outcome);

    QCOMPARE(m_pic->records().size(), recordsTaken);
    for (int i = 0; i < recordsTaken; ++i)
        QCOMPARE(m_pic->records().at(i).raw, recordBytes(lines.at(i)));
    QCOMPARE(m_pic->entries(), entries);
    QCOMPARE(m_pic->exits(), exits);

    const bool ok = outcome == QLatin1String("ok");
    QCOMPARE(m_pic->completedUploads(), ok ? 1 : 0);
    // Zero entries means the application was never touched.
    if (ok || entries == 0) {
        // Running its application: identified again, with the new firmware after an upload.
        QVERIFY(!m_pic->inBootloader());
        QCOMPARE(m_master->read(kPicAddress, 0x61).data, QByteArray::fromHex("2105"));
        QCOMPARE(m_master->read(kPicAddress, 0x64).data,
                 QByteArray::fromHex(ok ? "0B01" : "0A01"));
    } else {
        // The application was erased: after the lower-case word the module waits in its
        // bootloader for firmware.
        QVERIFY(m_pic->inBootloader());
        QCOMPARE(m_master->status(kPicAddress), int(SimBootloaderDevice::StatusNeedsFirmware));
        QCOMPARE(int(m_master->read(kPicAddress, 0x61).type), int(SimMsg::Nack));
    }
}

void TstSimBootloaders::recordChecks_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("withCount");
    QTest::addColumn<int>("badIndex"); // index of the record that is refused

    const QStringList good = imageLines();
    QStringList badSum = good;
    // Replaces record 2's checksum, its last two hex digits, with 00.
    badSum[2] = badSum.at(2).left(badSum.at(2).size() - 2) + QStringLiteral("00");
    QStringList badCount = good;
    // Announces 9 data bytes for a record that carries 8.
    badCount[1] = QStringLiteral(":09") + badCount.at(1).mid(3);
    QStringList earlyEnd = good;
    // An end-of-file record at index 2 while five records are announced, so index 2 is refused.
    earlyEnd.insert(2, good.last());
    QStringList noEnd = good;
    // With the end-of-file record gone, the announced count is 4 and record 3, the last data
    // record, is refused.
    noEnd.removeLast();

    QTest::newRow("bad checksum") << badSum << false << 2;
    QTest::newRow("byte count does not match") << badCount << false << 1;
    QTest::newRow("end of file before the announced count") << earlyEnd << true << 2;
    QTest::newRow("announced count ends without end of file") << noEnd << true << 3;
}

void TstSimBootloaders::recordChecks()
{
    QFETCH(QStringList, lines);
    QFETCH(bool, withCount);
    QFETCH(int, badIndex);

    QList<int> statuses;
    QCOMPARE(uploadAvr(*m_master, le16(kAvrType), lines, withCount, &statuses),
             QStringLiteral("AvrReadStatus"));
    // The final status read is the module's error status, which uploadAvr reports as
    // AvrReadStatus; the bad record was written once and not taken.
    QCOMPARE(statuses.last(), int(SimBootloaderDevice::StatusError));
    QCOMPARE(m_avr->records().size(), badIndex);
    QCOMPARE(m_avr->recordWrites(), badIndex + 1);
    // The error stays, and no further record is taken.
    QCOMPARE(m_master->status(kAvrAddress), int(SimBootloaderDevice::StatusError));
    QVERIFY(!m_master->write(kAvrAddress, SimBootloaderDevice::RecordRegister,
                             recordBytes(imageLines().at(1))));
    QCOMPARE(m_avr->completedUploads(), 0);
}

void TstSimBootloaders::busyWhileProgramming()
{
    // Each status read after a record answers busy twice before the next status.
    m_avr->setBusyReads(2);
    QList<int> statuses;
    QCOMPARE(uploadAvr(*m_master, le16(kAvrType), imageLines(), true, &statuses),
             QStringLiteral("ok"));
    const int busy = SimBootloaderDevice::StatusBusy;
    const int next = SimBootloaderDevice::StatusRecordOk;
    // 16 reads: one before the first record, two busy reads after each of the five records, the
    // record-ok status after the first four, and a final status after the end-of-file record.
    const QList<int> expected {1, busy, busy, next, busy, busy, next, busy, busy, next,
                               busy, busy, next, busy, busy, 0};
    QCOMPARE(statuses, expected);
}

void TstSimBootloaders::avrWhileInBootloader()
{
    // Outside the bootloader: status 0, records and record counts refused, registers answered.
    QCOMPARE(m_master->status(kAvrAddress), 0);
    QVERIFY(!m_master->write(kAvrAddress, SimBootloaderDevice::RecordRegister,
                             recordBytes(imageLines().at(0))));
    QVERIFY(!m_master->write(kAvrAddress, SimAvrBootloader::CountRegister, le16(5)));
    QCOMPARE(int(m_master->read(kAvrAddress, 0x61).type), int(SimMsg::Data));

    // A header for another module type is refused and changes nothing.
    QVERIFY(!m_master->write(kAvrAddress, SimAvrBootloader::HeaderRegister, le16(kAvrType + 1)));
    QVERIFY(!m_avr->inBootloader());
    // A one-byte header is refused.
    QVERIFY(!m_master->write(kAvrAddress, SimAvrBootloader::HeaderRegister, QByteArray(1, 'q')));

    // Inside: only the bootloader's registers answer; the status register cannot be written.
    QVERIFY(m_master->write(kAvrAddress, SimAvrBootloader::HeaderRegister, le16(kAvrType)));
    QVERIFY(m_avr->inBootloader());
    QVERIFY(!m_avr->firmwareValid());
    QCOMPARE(m_master->status(kAvrAddress), int(SimBootloaderDevice::StatusReady));
    for (quint8 reg : {quint8(0x61), quint8(0x64), quint8(0x6D)})
        QCOMPARE(int(m_master->read(kAvrAddress, reg).type), int(SimMsg::Nack));
    QVERIFY(!m_master->write(kAvrAddress, SimBootloaderDevice::StatusRegister, QByteArray(1, 0)));
    // A one-byte record count is refused; it must be two bytes.
    QVERIFY(!m_master->write(kAvrAddress, SimAvrBootloader::CountRegister, QByteArray(1, 5)));

    // The record count is taken before the first record only; a repeated header keeps it.
    QVERIFY(m_master->write(kAvrAddress, SimAvrBootloader::CountRegister, le16(5)));
    QVERIFY(m_master->write(kAvrAddress, SimAvrBootloader::HeaderRegister, le16(kAvrType)));
    QCOMPARE(m_avr->announcedCount(), 5);
    QVERIFY(m_master->write(kAvrAddress, SimBootloaderDevice::RecordRegister,
                            recordBytes(imageLines().at(0))));
    // Once a record has been taken, a new count is refused and the announced count stays 5.
    QVERIFY(!m_master->write(kAvrAddress, SimAvrBootloader::CountRegister, le16(4)));
    QCOMPARE(m_avr->announcedCount(), 5);

    // The other devices of the bus do not hear any of it.
    QCOMPARE(m_pic->recordWrites(), 0);
    // The PIC still reports its firmware 0A01.
    QCOMPARE(m_master->read(kPicAddress, 0x64).data, QByteArray::fromHex("0A01"));
}

void TstSimBootloaders::bootloaderImage()
{
    // A header with a non-zero program type carries a bootloader: afterwards the bootloader
    // version changes and the firmware version stays.
    const QByteArray firmware = m_avr->registerValue(0x64);
    // A third header byte of 01 gives a non-zero program type.
    QCOMPARE(uploadAvr(*m_master, le16(kAvrType) + QByteArray::fromHex("01"), imageLines(), true),
             QStringLiteral("ok"));
    QCOMPARE(m_master->read(kAvrAddress, 0x6D).data, QByteArray("1.06"));
    QCOMPARE(m_master->read(kAvrAddress, 0x64).data, firmware);
}

void TstSimBootloaders::powerCycleAfterFailure()
{
    // The module reports an error at record 1, on its first occurrence.
    m_avr->setFault(Fault::ModuleError, 1, 1);
    QCOMPARE(uploadAvr(*m_master, le16(kAvrType), imageLines(), false),
             QStringLiteral("AvrReadStatus"));
    // The module keeps reporting its error until it is switched off and on.
    QCOMPARE(m_master->status(kAvrAddress), int(SimBootloaderDevice::StatusError));
    m_avr->powerCycle();
    QVERIFY(m_avr->inBootloader());
    QCOMPARE(m_master->status(kAvrAddress), int(SimBootloaderDevice::StatusNeedsFirmware));
    QCOMPARE(int(m_master->read(kAvrAddress, 0x64).type), int(SimMsg::Nack));

    // A new upload brings it back.
    QCOMPARE(uploadAvr(*m_master, le16(kAvrType), imageLines(), false), QStringLiteral("ok"));
    // headers() keeps both uploads' headers across the power cycle.
    QCOMPARE(m_avr->headers().size(), 2);
    // After a complete upload a power cycle starts the application again.
    m_avr->powerCycle();
    QVERIFY(!m_avr->inBootloader());
    QCOMPARE(m_master->status(kAvrAddress), int(SimBootloaderDevice::StatusIdle));
    QCOMPARE(m_master->read(kAvrAddress, 0x64).data, QByteArray::fromHex("2D01") + "3.01");
}

void TstSimBootloaders::picEntryAndExit()
{
    const QByteArray word = SimPicBootloader::defaultEntryWord();
    // Outside the bootloader 0x63 and 0x68 are ordinary registers.
    QVERIFY(m_master->write(kPicAddress, SimPicBootloader::CommandRegister,
                            SimPicBootloader::commandBytes()));
    QVERIFY(!m_pic->inBootloader());
    QCOMPARE(m_pic->registerValue(SimPicBootloader::CommandRegister),
             SimPicBootloader::commandBytes());
    // A wrong word is still acknowledged, but it does not enter the bootloader.
    QVERIFY(m_master->write(kPicAddress, SimPicBootloader::EntryRegister, "kelvboo"));
    QVERIFY(!m_pic->inBootloader());

    // The word enters; records wait for the command.
    QVERIFY(m_master->write(kPicAddress, SimPicBootloader::EntryRegister, word));
    QVERIFY(m_pic->inBootloader());
    QVERIFY(m_pic->firmwareValid());
    QCOMPARE(m_master->status(kPicAddress), int(SimBootloaderDevice::StatusIdle));
    // Records are refused until the command is written, and a different command value is refused
    // too.
    QVERIFY(!m_master->write(kPicAddress, SimBootloaderDevice::RecordRegister,
                             recordBytes(imageLines().at(0))));
    QVERIFY(!m_master->write(kPicAddress, SimPicBootloader::CommandRegister,
                             QByteArray::fromHex("00BC")));

    // Leaving before the command keeps the application.
    QVERIFY(m_master->write(kPicAddress, SimPicBootloader::EntryRegister, word.toLower()));
    QVERIFY(!m_pic->inBootloader());
    QCOMPARE(m_master->read(kPicAddress, 0x64).data, QByteArray::fromHex("0A01"));
    QCOMPARE(m_pic->exits(), 1);

    // Another entry word can be set, in either case.
    m_pic->setEntryWord("abcdefgh");
    QVERIFY(m_master->write(kPicAddress, SimPicBootloader::EntryRegister, word));
    QVERIFY(!m_pic->inBootloader());
    QVERIFY(m_master->write(kPicAddress, SimPicBootloader::EntryRegister, "ABCDEFGH"));
    QVERIFY(m_pic->inBootloader());
}

// No widgets are used, so a GUI-less application is enough.
QTEST_GUILESS_MAIN(TstSimBootloaders)
#include "tst_simbootloaders.moc"
