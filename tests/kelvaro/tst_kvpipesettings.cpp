/*
 * Drives KVPipeListHandler's LoadSettings and SaveSettings against a real INI file in a temporary
 * config folder, checking defaults, value conversions, how loading replaces network ports and
 * collections, and which groups and keys saving writes. Each test sets the fake serial port list,
 * writes file text with writeIni where it needs one, then builds a fresh handler and loads or
 * saves. Results are read back through the handler, as raw text through readIni, or through a
 * second QSettings on the same file. Every test relies on initTestCase having redirected the
 * config folder and installed the port source, and on init having emptied both the port list and
 * the file.
 */
#include "kvpipelisthandler.h"

#include "simpty.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using Port = KVPipeListHandler::tSerialPortFound;

namespace {

// Serial ports the handler sees as present on the system; tests assign it before building a
// handler or calling refreshPipeList, and init empties it.
QList<Port> systemPorts;

// Source function handed to setSerialPortSource, so the handler's serial port list comes from
// systemPorts instead of the real system.
QList<Port> fakeSystemPorts()
{
    return systemPorts;
}

// Builds a found-port record with only the name filled in, which is all these tests need to make a
// serial pipe appear.
Port serialPort(const QString& name)
{
    Port port;
    port.portName = name;
    return port;
}

// The six handler-wide settings gathered in one value so each test can compare them field by
// field.
struct Settings6 {
    bool advanced;
    int timeout;
    bool legacy;
    bool specific;
    int start;
    int end;
};

// GetSpecificScanRange fills two quint8 out-parameters; they are widened to int here, so the
// expected rows compare plain numbers in the range 0 to 255.
Settings6 settingsOf(const KVPipeListHandler& list)
{
    quint8 first = 0;
    quint8 last = 0;
    list.GetSpecificScanRange(first, last);
    return {list.GetAdvancedSettingsEnabled(), list.GetSerialportTimeout(), list.GetLegacyScanningStatus(),
            list.GetSpecificScanRangeStatus(), first, last};
}

} // namespace

class TestKVPipeSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void firstRunWithoutFile();
    void settingsConversions_data();
    void settingsConversions();
    void portDefaults_data();
    void portDefaults();
    void loadSortsCollectionMembers();
    void loadReplacesNetworkPortsAndCollections();
    void networkPortNamedLikeSerialPort();
    void saveLayout();
    void saveWritesNoEmptyGroups();
    void saveDropsRemovedPort();
    void saveSkipsMembersGivenByDevicePath();
    void roundTrip();

private:
    QString iniPath() const;
    void writeIni(const QString& text);
    QString readIni() const;

    QTemporaryDir configHome;
    QTemporaryDir dataHome;
    // Counts writeIni calls; each one pushes the file's time stamp one second further ahead.
    int fileGeneration = 0;
};

void TestKVPipeSettings::initTestCase()
{
    // The settings file must land in a folder of our own, never in the user's.
    QVERIFY(configHome.isValid() && dataHome.isValid());
    // Set before any QSettings object resolves its path, so every handler and checker in the run
    // uses the temporary folder.
    qputenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
    // Fails the whole run early if the file does not resolve under the temporary folder, so no
    // later save can write anywhere else.
    QCOMPARE(iniPath(), configHome.path() + "/Orvane/Orvane.ini");
    KVPipeListHandler::setSerialPortSource(fakeSystemPorts);
}

void TestKVPipeSettings::init()
{
    // Starts each test with no serial ports, so a leftover list cannot add serial pipes to another
    // test's results.
    systemPorts.clear();
    // A missing file is the starting state; the check after it makes a failed removal stop the
    // test before it reads stale data.
    QFile::remove(iniPath());
    QVERIFY(!QFileInfo::exists(iniPath()));
}

void TestKVPipeSettings::cleanupTestCase()
{
    // Removes the fake source installed in initTestCase, so the handler no longer calls back into
    // this test's data.
    KVPipeListHandler::setSerialPortSource(nullptr);
}

QString TestKVPipeSettings::iniPath() const
{
    // Same scope, organisation and application as the handler's file, so the path matches what
    // LoadSettings and SaveSettings use.
    return QSettings(QSettings::IniFormat, QSettings::UserScope, "Orvane", "Orvane").fileName();
}

void TestKVPipeSettings::writeIni(const QString& text)
{
    // A QVERIFY failure here returns only from this helper; the test is still marked failed but
    // goes on running with whatever file exists.
    const QString path = iniPath();
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
    // QSettings caches files by size and time stamp: make every version look new.
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(++fileGeneration),
                             QFileDevice::FileModificationTime));
}

QString TestKVPipeSettings::readIni() const
{
    QFile file(iniPath());
    // A missing file reads as an empty string, so tests that expect nothing written can still run
    // contains checks on the result.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// Loading with no file present resets every setting to its default and drops the network port and
// collection added beforehand. Only the serial port from the fake source remains, and its timeout
// follows the 75 default rather than the 200 set earlier.
void TestKVPipeSettings::firstRunWithoutFile()
{
    systemPorts = {serialPort("ttyUSB0")};
    KVPipeListHandler list;
    list.SetAdvancedSettingsEnabled(true);
    list.SetSerialportTimeout(200);
    list.SetLegacyScanningStatus(true);
    list.SetSpecificScanRangeStatus(true);
    list.SetSpecificScanRange(7, 9);
    QCOMPARE(list.NetworkPipeAdd("Laser", "127.0.0.1", 1, "127.0.0.1", 2, QAbstractSocket::UdpSocket, 100, false),
             PipeOk);
    QVERIFY(list.CollectionAdd("Lab").isEmpty());

    // Every value was changed away from its default first, so each comparison below shows the
    // loader wrote it rather than leaving it.
    list.LoadSettings();
    QCOMPARE(list.GetPipeNames(false), QStringList{"ttyUSB0"});
    QCOMPARE(list.GetCollectionNames(), QStringList());
    const Settings6 s = settingsOf(list);
    QCOMPARE(s.advanced, false);
    QCOMPARE(s.timeout, 75);
    QCOMPARE(s.legacy, false);
    QCOMPARE(s.specific, false);
    QCOMPARE(s.start, 1);
    QCOMPARE(s.end, 160);
    // The serial pipe's timeout tracks the handler-wide serial timeout after loading.
    QCOMPARE(list.GetPipe("ttyUSB0").pipeTimeout(), 75);
    QVERIFY(!QFileInfo::exists(iniPath())); // loading writes nothing
}

// Each row holds the Communication group's lines plus the six values expected after loading;
// missing or unreadable keys fall back to defaults.
void TestKVPipeSettings::settingsConversions_data()
{
    QTest::addColumn<QString>("lines");
    QTest::addColumn<bool>("advanced");
    QTest::addColumn<int>("timeout");
    QTest::addColumn<bool>("legacy");
    QTest::addColumn<bool>("specific");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");

    QTest::newRow("group missing") << "Other=1\n" << false << 75 << false << false << 1 << 160;
    QTest::newRow("all set") << "Settings\\AdvancedSettingsEnabled=true\nSettings\\SerialportTimeout=100\n"
                                "Settings\\FixedMasterId=true\nSettings\\SpecificScan=true\n"
                                "Settings\\SpecificScanStartAddr=5\nSettings\\SpecificScanEndAddr=40\n"
                             << true << 100 << true << true << 5 << 40;
    QTest::newRow("all false") << "Settings\\AdvancedSettingsEnabled=false\nSettings\\FixedMasterId=false\n"
                                  "Settings\\SpecificScan=false\n"
                               << false << 75 << false << false << 1 << 160;
    // Timeouts are held to 25..255: here 10 becomes 25, and the rows below show 0, -5 and
    // non-numeric text also giving 25, while 300 gives 255.
    QTest::newRow("time-out below limit") << "Settings\\SerialportTimeout=10\n" << false << 25 << false << false << 1 << 160;
    QTest::newRow("time-out at lower limit") << "Settings\\SerialportTimeout=25\n" << false << 25 << false << false << 1 << 160;
    QTest::newRow("time-out zero") << "Settings\\SerialportTimeout=0\n" << false << 25 << false << false << 1 << 160;
    QTest::newRow("time-out negative") << "Settings\\SerialportTimeout=-5\n" << false << 25 << false << false << 1 << 160;
    QTest::newRow("time-out at upper limit") << "Settings\\SerialportTimeout=255\n" << false << 255 << false << false << 1 << 160;
    QTest::newRow("time-out above limit") << "Settings\\SerialportTimeout=300\n" << false << 255 << false << false << 1 << 160;
    QTest::newRow("time-out not a number") << "Settings\\SerialportTimeout=fast\n" << false << 25 << false << false << 1 << 160;
    // Scan addresses keep only their low 8 bits: 300 - 256 = 44 and 511 - 256 = 255.
    QTest::newRow("addresses low 8 bits") << "Settings\\SpecificScanStartAddr=300\nSettings\\SpecificScanEndAddr=511\n"
                                          << false << 75 << false << false << 44 << 255;
    // A non-numeric start reads as 0 rather than the default 1, so a present but unreadable key is
    // not treated as a missing one.
    QTest::newRow("address not a number") << "Settings\\SpecificScanStartAddr=x\nSettings\\SpecificScanEndAddr=0\n"
                                          << false << 75 << false << false << 0 << 0;
    // The loader does not reorder or check the range; a start above the end is kept as written.
    QTest::newRow("start above end kept") << "Settings\\SpecificScanStartAddr=200\nSettings\\SpecificScanEndAddr=10\n"
                                          << false << 75 << false << false << 200 << 10;
}

void TestKVPipeSettings::settingsConversions()
{
    QFETCH(QString, lines);
    QFETCH(bool, advanced);
    QFETCH(int, timeout);
    QFETCH(bool, legacy);
    QFETCH(bool, specific);
    QFETCH(int, start);
    QFETCH(int, end);

    writeIni("[Communication]\n" + lines);
    KVPipeListHandler list;
    // Preset values differ from every expected result, so a loader that skipped a key would leave
    // 99 or the flipped flag and fail the comparison.
    list.SetSerialportTimeout(99);
    list.SetSpecificScanRange(99, 99);
    list.SetAdvancedSettingsEnabled(!advanced);
    list.SetLegacyScanningStatus(!legacy);
    list.SetSpecificScanRangeStatus(!specific);
    list.LoadSettings();

    const Settings6 s = settingsOf(list);
    QCOMPARE(s.advanced, advanced);
    QCOMPARE(s.timeout, timeout);
    QCOMPARE(s.legacy, legacy);
    QCOMPARE(s.specific, specific);
    QCOMPARE(s.start, start);
    QCOMPARE(s.end, end);
}

void TestKVPipeSettings::portDefaults_data()
{
    QTest::addColumn<QString>("lines");
    QTest::addColumn<int>("protocol");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("hostPort");
    QTest::addColumn<QString>("client");
    QTest::addColumn<int>("clientPort");
    QTest::addColumn<int>("timeout");
    QTest::addColumn<QString>("extendedName");

    const int tcp = QAbstractSocket::TcpSocket;
    const int udp = QAbstractSocket::UdpSocket;
    QTest::newRow("only TCP") << "Ports\\Alpha\\Protocol=TCP\n" << tcp << "127.0.0.1" << 10001 << "127.0.0.1"
                              << 10001 << 100 << "Alpha-TCP: 127.0.0.1:10001 -> 127.0.0.1:10001";
    // With no Protocol key the port loads as UDP, and the Timeout key alone overrides the default
    // of 100.
    QTest::newRow("no protocol") << "Ports\\Alpha\\Timeout=250\n" << udp << "127.0.0.1" << 10001 << "127.0.0.1"
                                 << 10001 << 250 << "Alpha-UDP: 127.0.0.1:10001 -> 127.0.0.1:10001";
    // In these rows only UDP or a missing key gives a UDP port; udp in lower case loads as TCP,
    // yet the extended name shows the text as written.
    QTest::newRow("lower-case udp") << "Ports\\Alpha\\Protocol=udp\n" << tcp << "127.0.0.1" << 10001
                                    << "127.0.0.1" << 10001 << 100
                                    << "Alpha-udp: 127.0.0.1:10001 -> 127.0.0.1:10001";
    QTest::newRow("all keys") << "Ports\\Alpha\\HostAddress=10.0.0.2\nPorts\\Alpha\\HostPort=4000\n"
                                 "Ports\\Alpha\\ClientAddress=192.168.1.100\nPorts\\Alpha\\ClientPort=10002\n"
                                 "Ports\\Alpha\\Protocol=UDP\nPorts\\Alpha\\Timeout=300\n"
                              << udp << "10.0.0.2" << 4000 << "192.168.1.100" << 10002 << 300
                              << "Alpha-UDP: 10.0.0.2:4000 -> 192.168.1.100:10002";
    // Numeric keys holding text or nothing read as 0, not the defaults, so HostPort, ClientPort
    // and Timeout all become 0.
    QTest::newRow("numbers not numbers") << "Ports\\Alpha\\HostPort=abc\nPorts\\Alpha\\ClientPort=\n"
                                            "Ports\\Alpha\\Timeout=x\n"
                                         << udp << "127.0.0.1" << 0 << "127.0.0.1" << 0 << 0
                                         << "Alpha-UDP: 127.0.0.1:0 -> 127.0.0.1:0";
    // Address text is stored without checks, so an empty client address gives an extended name
    // with nothing before the colon.
    QTest::newRow("addresses taken unchecked") << "Ports\\Alpha\\HostAddress=host\nPorts\\Alpha\\ClientAddress=\n"
                                               << udp << "host" << 10001 << "" << 10001 << 100
                                               << "Alpha-UDP: host:10001 -> :10001";
    // Zero-padded parts are read as decimal numbers: 001.010 becomes 1.10, not an octal value.
    QTest::newRow("zero-padded addresses decimal") << "Ports\\Alpha\\HostAddress=127.000.000.001\n"
                                                   "Ports\\Alpha\\ClientAddress=192.168.001.010\n"
                                                << udp << "127.0.0.1" << 10001 << "192.168.1.10" << 10001 << 100
                                                << "Alpha-UDP: 127.0.0.1:10001 -> 192.168.1.10:10001";
    // Shortened address forms are kept as typed rather than expanded to four parts.
    QTest::newRow("other forms as they stand") << "Ports\\Alpha\\ClientAddress=127.1\n" << udp << "127.0.0.1"
                                               << 10001 << "127.1" << 10001 << 100
                                               << "Alpha-UDP: 127.0.0.1:10001 -> 127.1:10001";
}

void TestKVPipeSettings::portDefaults()
{
    QFETCH(QString, lines);
    QFETCH(int, protocol);
    QFETCH(QString, host);
    QFETCH(int, hostPort);
    QFETCH(QString, client);
    QFETCH(int, clientPort);
    QFETCH(int, timeout);
    QFETCH(QString, extendedName);

    writeIni("[Communication]\n" + lines);
    KVPipeListHandler list;
    list.LoadSettings();
    QCOMPARE(list.GetPipeNames(false), QStringList{"Alpha"});
    const KVPipeListEntry entry = list.GetPipe("Alpha");
    QVERIFY(entry.isValid());
    QVERIFY(!entry.pipeSerial());
    QCOMPARE(entry.pipeName(), QString("Alpha"));
    QCOMPARE(int(entry.pipeProtocol()), protocol);
    QCOMPARE(entry.pipeHostAddress(), host);
    QCOMPARE(entry.pipeHostPort(), hostPort);
    QCOMPARE(entry.pipeClientAddress(), client);
    QCOMPARE(entry.pipeClientPort(), clientPort);
    QCOMPARE(entry.pipeTimeout(), timeout);
    QCOMPARE(entry.pipeExtendedName(), extendedName);
}

// Members whose names are not network ports in the file or current serial ports still load, but
// are reported as unavailable.
void TestKVPipeSettings::loadSortsCollectionMembers()
{
    writeIni("[Communication]\n"
             "Ports\\Laser\\Protocol=TCP\n"
             "Groups\\Lab\\Laser=false\n"
             "Groups\\Lab\\COM7=true\n"
             "Groups\\Lab\\COM3=false\n"
             "Groups\\Lab\\COM10=true\n"
             "Groups\\Bench\\Zeta=true\n");
    systemPorts = {serialPort("COM3"), serialPort("COM10")};
    KVPipeListHandler list;
    list.LoadSettings();

    // Names come back sorted as strings, so COM10 sorts before COM3 and collections come in
    // alphabetical order.
    QCOMPARE(list.GetCollectionNames(), QStringList({"Bench", "Lab"}));
    QCOMPARE(list.GetCollectionPipeNames("Lab"), QStringList({"COM10", "COM3", "COM7", "Laser"}));
    // The stored values are ignored: availability comes from the current list.
    QVERIFY(list.CollectionPipeAvailable("Lab", "COM3"));
    QVERIFY(list.CollectionPipeAvailable("Lab", "Laser"));
    QVERIFY(!list.CollectionPipeAvailable("Lab", "COM7"));
    QCOMPARE(list.GetCollectionPipeNames("Bench"), QStringList{"Zeta"});
    // A collection whose only member is unknown still lists that member but counts as empty.
    QVERIFY(list.CollectionEmpty("Bench"));
}

// Before loading, the handler holds network ports Alpha and Beta, a port Spare added with the last
// argument true, and collections Bench and Lab. The file carries only Alpha and Lab.
void TestKVPipeSettings::loadReplacesNetworkPortsAndCollections()
{
    writeIni("[Communication]\n"
             "Ports\\Alpha\\Protocol=TCP\n"
             "Groups\\Lab\\Alpha=true\n");
    systemPorts = {serialPort("ttyUSB0")};
    KVPipeListHandler list;
    // This Alpha is UDP; after loading it must be the file's TCP version.
    QCOMPARE(list.NetworkPipeAdd("Alpha", "10.0.0.1", 1, "10.0.0.2", 2, QAbstractSocket::UdpSocket, 5, false),
             PipeOk);
    QCOMPARE(list.NetworkPipeAdd("Beta", "10.0.0.1", 1, "10.0.0.2", 2, QAbstractSocket::UdpSocket, 5, false),
             PipeOk);
    // The last argument set to true puts Spare where GetPipeNames(false) does not list it, yet
    // loading does not remove it.
    QCOMPARE(list.NetworkPipeAdd("Spare", "10.0.0.1", 1, "10.0.0.2", 2, QAbstractSocket::UdpSocket, 5, true),
             PipeOk);
    QVERIFY(list.CollectionAdd("Bench").isEmpty());
    QVERIFY(list.CollectionAdd("Lab").isEmpty());
    QVERIFY(list.CollectionAddPipes("Lab", {"ttyUSB0", "Beta"}).isEmpty());

    list.LoadSettings();
    // Beta, which is not in the file, is gone; the serial port from the fake source stays.
    QCOMPARE(list.GetPipeNames(false), QStringList({"Alpha", "ttyUSB0"}));
    QCOMPARE(list.GetPipe("Alpha").pipeProtocol(), QAbstractSocket::TcpSocket); // the file's version
    QVERIFY(list.GetPipe("ttyUSB0").pipeSerial());
    QVERIFY(list.GetPipe("Spare").isValid()); // the extra list is not the file's
    // Bench is dropped and Lab's members are replaced by the file's list, so ttyUSB0 and Beta are
    // no longer in it.
    QCOMPARE(list.GetCollectionNames(), QStringList{"Lab"});
    QCOMPARE(list.GetCollectionPipeNames("Lab"), QStringList{"Alpha"});
}

// The serial timeout of 50 set before loading shows the entry afterwards is not the serial one,
// since a network port keeps its own stored timeout of 300 unchanged.
void TestKVPipeSettings::networkPortNamedLikeSerialPort()
{
    writeIni("[Communication]\n"
             "Ports\\ttyS9\\Protocol=TCP\n"
             "Ports\\ttyS9\\Timeout=300\n");
    systemPorts = {serialPort("ttyS9")};
    KVPipeListHandler list;
    list.SetSerialportTimeout(50);
    QVERIFY(list.GetPipe("ttyS9").pipeSerial());

    // The file's port replaces the serial entry, and later refreshes leave its settings alone.
    list.LoadSettings();
    // The second pass checks that a repeated lookup still returns the file's network entry and not
    // a new serial one.
    for (int i = 0; i < 2; ++i) {
        const KVPipeListEntry entry = list.GetPipe("ttyS9");
        QVERIFY(entry.isValid());
        QVERIFY(!entry.pipeSerial());
        QCOMPARE(entry.pipeTimeout(), 300);
    }
    QCOMPARE(list.GetPipeNames(false), QStringList{"ttyS9"});
    list.SaveSettings();
    QSettings file(QSettings::IniFormat, QSettings::UserScope, "Orvane", "Orvane");
    // Saving writes the network port back under its serial-like name with the timeout it was
    // loaded with.
    QCOMPARE(file.value("Communication/Ports/ttyS9/Timeout").toInt(), 300);
}

// At save time COM7 is no longer listed by the source, so its collection entry is stored as false
// while COM3 and Laser are true. Serial ports and the port added with the last argument true get
// no Ports entry.
void TestKVPipeSettings::saveLayout()
{
    systemPorts = {serialPort("COM3"), serialPort("COM7")};
    KVPipeListHandler list;
    QCOMPARE(list.NetworkPipeAdd("Laser", "10.0.0.2", 4000, "192.168.1.100", 10002, QAbstractSocket::UdpSocket,
                                 300, false),
             PipeOk);
    QCOMPARE(list.NetworkPipeAdd("Bench", "::1", 1, "::1", 2, QAbstractSocket::TcpSocket, 40, false), PipeOk);
    QCOMPARE(list.NetworkPipeAdd("Spare", "::1", 1, "::1", 2, QAbstractSocket::TcpSocket, 40, true), PipeOk);
    QVERIFY(list.CollectionAdd("Lab").isEmpty());
    QVERIFY(list.CollectionAddPipes("Lab", {"COM7", "Laser", "COM3"}).isEmpty());
    list.SetAdvancedSettingsEnabled(true);
    list.SetSerialportTimeout(10); // the setter does not clamp; the loader does
    list.SetLegacyScanningStatus(false);
    list.SetSpecificScanRangeStatus(true);
    // A start above the end is saved as given; loading does not swap the two values either.
    list.SetSpecificScanRange(200, 7);
    // Changing the source alone does not update the handler; refreshPipeList must be called for
    // COM7 to drop out.
    systemPorts = {serialPort("COM3")};
    list.refreshPipeList(); // COM7 is gone at the time of saving
    list.SaveSettings();

    const QString text = readIni();
    // Only presence is checked; lines not in this list may also appear in the file.
    const QStringList expectedLines = {
        "[Communication]",
        "Groups\\Lab\\COM3=true",
        "Groups\\Lab\\COM7=false",
        "Groups\\Lab\\Laser=true",
        "Ports\\Bench\\ClientAddress=::1",
        "Ports\\Bench\\Protocol=TCP",
        "Ports\\Bench\\Timeout=40",
        "Ports\\Laser\\ClientAddress=192.168.1.100",
        "Ports\\Laser\\ClientPort=10002",
        "Ports\\Laser\\HostAddress=10.0.0.2",
        "Ports\\Laser\\HostPort=4000",
        "Ports\\Laser\\Protocol=UDP",
        "Ports\\Laser\\Timeout=300",
        "Settings\\AdvancedSettingsEnabled=true",
        "Settings\\FixedMasterId=false",
        "Settings\\SerialportTimeout=10",
        "Settings\\SpecificScan=true",
        "Settings\\SpecificScanEndAddr=7",
        "Settings\\SpecificScanStartAddr=200",
    };
    // QSettings writes keys of nested groups as backslash-separated paths under one
    // [Communication] section, so whole lines can be matched.
    const QStringList lines = text.split('\n', Qt::SkipEmptyParts);
    for (const QString& line : expectedLines)
        QVERIFY2(lines.contains(line), qPrintable(line + " missing in:\n" + text));
    // No serial port may appear as a group of its own or under Ports, and the port added with the
    // last argument true must not be written at all.
    QVERIFY2(!text.contains("COM3\\") && !text.contains("Spare") && !text.contains("Ports\\COM"),
             qPrintable(text));

    QSettings file(QSettings::IniFormat, QSettings::UserScope, "Orvane", "Orvane");
    file.beginGroup("Communication");
    // Communication holds only the three subgroups and no direct keys, and it is the only
    // top-level group.
    QCOMPARE(file.childGroups(), QStringList({"Groups", "Ports", "Settings"}));
    QCOMPARE(file.childKeys(), QStringList());
    file.endGroup();
    QCOMPARE(file.childGroups(), QStringList{"Communication"});
    QCOMPARE(file.value("Communication/Ports/Laser/Protocol").toString(), QString("UDP"));
}

// Deleting Alpha also removes it from Lab, which leaves Lab empty; Old is deleted and Fresh has no
// members. Saving must then write neither a Ports nor a Groups group.
void TestKVPipeSettings::saveWritesNoEmptyGroups()
{
    writeIni("[Communication]\n"
             "Ports\\Alpha\\Protocol=TCP\n"
             "Groups\\Lab\\Alpha=true\n"
             "Groups\\Old\\COM1=true\n");
    KVPipeListHandler list;
    list.LoadSettings();
    QCOMPARE(list.NetworkPipeDel("Alpha"), PipeOk);
    QVERIFY(list.CollectionDel("Old").isEmpty());
    QVERIFY(list.CollectionAdd("Fresh").isEmpty());
    QCOMPARE(list.GetCollectionPipeNames("Lab"), QStringList()); // emptied by the port's removal
    list.SaveSettings();

    const QString text = readIni();
    QVERIFY2(!text.contains("Ports") && !text.contains("Groups"), qPrintable(text));
    QSettings file(QSettings::IniFormat, QSettings::UserScope, "Orvane", "Orvane");
    file.beginGroup("Communication");
    // Settings is the only group left, since the handler's settings are always written.
    QCOMPARE(file.childGroups(), QStringList{"Settings"});
    file.endGroup();

    // Collections without members do not come back.
    KVPipeListHandler second;
    second.LoadSettings();
    QCOMPARE(second.GetCollectionNames(), QStringList());
    QCOMPARE(second.GetPipeNames(false), QStringList());
}

// Saving rewrites only the Ports, Groups and Settings parts, removing Alpha while keeping Beta and
// the keys outside those groups.
void TestKVPipeSettings::saveDropsRemovedPort()
{
    writeIni("[Communication]\n"
             "Ports\\Alpha\\Protocol=TCP\n"
             "Ports\\Beta\\Protocol=UDP\n"
             "Ports\\Beta\\Timeout=30\n"
             "Unrelated=1\n"
             "[Other]\n"
             "Key=value\n");
    KVPipeListHandler list;
    list.LoadSettings();
    QCOMPARE(list.NetworkPipeDel("Alpha"), PipeOk);
    list.SaveSettings();

    QSettings file(QSettings::IniFormat, QSettings::UserScope, "Orvane", "Orvane");
    QCOMPARE(file.value("Communication/Ports/Beta/Timeout").toInt(), 30);
    file.beginGroup("Communication/Ports");
    // Alpha's group is removed from the file, not just left with no keys.
    QCOMPARE(file.childGroups(), QStringList{"Beta"});
    file.endGroup();
    // Keys outside the port, collection and settings groups are left as they were.
    QCOMPARE(file.value("Communication/Unrelated").toInt(), 1);
    QCOMPARE(file.value("Other/Key").toString(), QString("value"));
}

// A serial pipe added by a device path is kept out of the saved collections, and a collection
// whose only member is that pipe is not written at all.
void TestKVPipeSettings::saveSkipsMembersGivenByDevicePath()
{
    SimPty pty;
    QVERIFY2(pty.isValid(), qPrintable(pty.errorString()));
    KVPipeListHandler list;
    // The pipe is added under the full path returned by slavePath, which is also the name used for
    // the collection members below.
    QVERIFY(list.SerialPipeAdd(pty.slavePath()));
    QCOMPARE(list.NetworkPipeAdd("Laser", "::1", 1, "::1", 2, QAbstractSocket::TcpSocket, 40, false), PipeOk);
    QVERIFY(list.CollectionAdd("Sim").isEmpty());
    QVERIFY(list.CollectionAdd("OnlyPty").isEmpty());
    QVERIFY(list.CollectionAddPipes("Sim", {pty.slavePath(), "Laser"}).isEmpty());
    QVERIFY(list.CollectionAddPipe("OnlyPty", pty.slavePath()).isEmpty());
    list.SaveSettings();

    const QString text = readIni();
    // Neither the path's file name as a key, the OnlyPty collection nor the text dev may appear
    // anywhere in the file.
    QVERIFY2(!text.contains(QFileInfo(pty.slavePath()).fileName() + "=") && !text.contains("OnlyPty")
                 && !text.contains("dev"),
             qPrintable(text));
    QSettings file(QSettings::IniFormat, QSettings::UserScope, "Orvane", "Orvane");
    file.beginGroup("Communication/Groups/Sim");
    // Sim keeps only its network member, and the path did not become a nested group either.
    QCOMPARE(file.childKeys(), QStringList{"Laser"});
    QCOMPARE(file.childGroups(), QStringList());
    file.endGroup();

    KVPipeListHandler second;
    second.LoadSettings();
    QCOMPARE(second.GetCollectionNames(), QStringList{"Sim"});
    QCOMPARE(second.GetCollectionPipeNames("Sim"), QStringList{"Laser"});
    QVERIFY(!second.GetPipe(pty.slavePath()).isValid()); // the device path itself is not stored
}

// Load, save, load and save again must give the same state and the same file text. The only
// expected change is Bench's protocol text, which is saved as TCP.
void TestKVPipeSettings::roundTrip()
{
    writeIni("[Communication]\n"
             "Ports\\Laser\\HostAddress=10.0.0.2\n"
             "Ports\\Laser\\HostPort=4000\n"
             "Ports\\Laser\\ClientAddress=192.168.1.100\n"
             "Ports\\Laser\\ClientPort=10002\n"
             "Ports\\Laser\\Protocol=UDP\n"
             "Ports\\Laser\\Timeout=300\n"
             "Ports\\Bench\\Protocol=tcp\n"
             "Groups\\Lab\\Laser=true\n"
             "Groups\\Lab\\COM7=true\n"
             "Groups\\Lab\\COM3=true\n"
             "Groups\\Empty\\Bench=false\n"
             "Settings\\AdvancedSettingsEnabled=true\n"
             "Settings\\SerialportTimeout=300\n"
             "Settings\\FixedMasterId=true\n"
             "Settings\\SpecificScan=true\n"
             "Settings\\SpecificScanStartAddr=20\n"
             "Settings\\SpecificScanEndAddr=30\n");
    systemPorts = {serialPort("COM3"), serialPort("COM7")};

    // Flattens pipes, collections with availability, and the settings into strings, so two
    // handlers can be compared with one QCOMPARE.
    auto snapshot = [](KVPipeListHandler& list) {
        QStringList out;
        for (const QString& name : list.GetPipeNames(false)) {
            const KVPipeListEntry e = list.GetPipe(name);
            // The three-argument arg fills %1 to %3 at once; each chained arg then fills the
            // lowest marker left, %4 up to %9. The expected strings show the protocol and serial
            // flag as numbers.
            out << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
                       .arg(e.pipeName(), e.pipeExtendedName(), e.pipeHostAddress())
                       .arg(e.pipeHostPort())
                       .arg(e.pipeClientAddress())
                       .arg(e.pipeClientPort())
                       .arg(int(e.pipeProtocol()))
                       .arg(e.pipeTimeout())
                       .arg(e.pipeSerial());
        }
        for (const QString& name : list.GetCollectionNames()) {
            out << name + ":" + list.GetCollectionPipeNames(name).join(',');
            // Availability is added per member, so a change in which ports count as present also
            // changes the snapshot.
            for (const QString& member : list.GetCollectionPipeNames(name))
                out << name + ":" + member + "=" + QString::number(list.CollectionPipeAvailable(name, member));
        }
        const Settings6 s = settingsOf(list);
        out << QStringLiteral("%1 %2 %3 %4 %5 %6")
                   .arg(s.advanced)
                   .arg(s.timeout)
                   .arg(s.legacy)
                   .arg(s.specific)
                   .arg(s.start)
                   .arg(s.end);
        return out;
    };

    KVPipeListHandler first;
    first.LoadSettings();
    const QStringList loaded = snapshot(first);
    // COM3 and COM7 are in the source and Laser is a file port, so all three members are
    // available.
    QVERIFY(loaded.contains("Lab:COM3,COM7,Laser"));
    // Empty keeps its single member even though the stored value is false, so the collection
    // survives the save.
    QVERIFY(loaded.contains("Empty:Bench"));
    // The stored serial timeout of 300 is held to 255 on load; the flags and the 20..30 range come
    // through unchanged.
    QVERIFY(loaded.contains("1 255 1 1 20 30"));
    // Lower-case tcp loads as TCP, protocol 0, with default addresses, ports and timeout 100; the
    // extended name keeps tcp as written.
    QVERIFY(loaded.contains("Bench|Bench-tcp: 127.0.0.1:10001 -> 127.0.0.1:10001|127.0.0.1|10001|127.0.0.1|10001|0|100|0"));
    first.SaveSettings();
    const QString savedOnce = readIni();

    KVPipeListHandler second;
    second.LoadSettings();
    // A re-read port shows the protocol it was saved with.
    QCOMPARE(second.GetExtendedPipeName("Bench"), QString("Bench-TCP: 127.0.0.1:10001 -> 127.0.0.1:10001"));
    // Apart from the protocol text in Bench's extended name, the re-read handler must match the
    // first one exactly.
    QStringList expected = loaded;
    expected.replaceInStrings("Bench-tcp:", "Bench-TCP:");
    QCOMPARE(snapshot(second), expected);
    second.SaveSettings();
    // A second save of the re-read state writes the same text, so nothing drifts over repeated
    // cycles.
    QCOMPARE(readIni(), savedOnce);
}

// Runs the tests without a GUI application object, which is all QSettings and the handler need
// here.
QTEST_GUILESS_MAIN(TestKVPipeSettings)
#include "tst_kvpipesettings.moc"
