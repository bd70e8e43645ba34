/*
 * Qt Test cases for KVPipeListHandler, which merges serial ports from a replaceable enumeration
 * source with user-added UDP/TCP ports and device-path serial ports, and groups port names into
 * named collections. initTestCase installs fakeSystemPorts as the source, so each test sets
 * systemPorts before building or querying a handler, and init empties it between tests. Two tests
 * swap in folderPorts or the system's own enumeration and restore fakeSystemPorts with a scope
 * guard. Every test builds its own handler and compares error texts, sorted name lists and entry
 * fields. The last test runs lookups on a second thread while the test thread edits the list.
 */
#include "kvpipelisthandler.h"

#include "simpty.h"

#include <QDir>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>

using Port = KVPipeListHandler::tSerialPortFound;

namespace {

// The serial ports the tests pretend the system reports.
QList<Port> systemPorts;

// Returns systemPorts as it stands when the handler asks, so changing systemPorts between calls is
// how a test plugs adapters in and pulls them out.
QList<Port> fakeSystemPorts()
{
    return systemPorts;
}

// A negative product or vendor id means that id is absent: the has-flag becomes false and the
// stored value is clamped to 0. For example, productId -1 gives false and 0, while productId 0
// gives true and 0. serialDisplayName relies on that difference.
Port serialPort(const QString& name, const QString& manufacturer = QString(), int productId = -1,
                int vendorId = -1)
{
    Port port;
    port.portName = name;
    port.manufacturer = manufacturer;
    port.hasProductIdentifier = productId >= 0;
    port.productIdentifier = quint16(qMax(productId, 0));
    port.hasVendorIdentifier = vendorId >= 0;
    port.vendorIdentifier = quint16(qMax(vendorId, 0));
    return port;
}

// A stand-in device folder: every file in it is a serial port, plus the names in
// undescribedPorts, which the folder does not show. Counts how often it is enumerated.
QString deviceFolder;
// Lets a test make a port appear in the enumeration without changing the folder, which is how
// serialPortsEnumeratedOnlyOnChange reaches the case of a lookup that misses.
QStringList undescribedPorts;
// Reset by the test that installs folderPorts; after a run of lookups it shows how many times the
// handler enumerated.
int folderEnumerations = 0;

// Each name is reported with no manufacturer and no ids, so each display name equals its port
// name.
QList<Port> folderPorts()
{
    ++folderEnumerations;
    QList<Port> ports;
    // QDir::System is included so device nodes and other special files count as well as regular
    // files; the undescribed names are appended after the folder's own entries.
    const QStringList names = QDir(deviceFolder).entryList(QDir::Files | QDir::System) + undescribedPorts;
    for (const QString& name : names)
        ports.append(serialPort(name));
    return ports;
}

NetworkPipeResults addUdp(KVPipeListHandler& list, const QString& name, bool extra = false)
{
    return list.NetworkPipeAdd(name, QStringLiteral("127.0.0.1"), 10001, QStringLiteral("192.168.1.100"),
                               10002, QAbstractSocket::UdpSocket, 100, extra);
}

} // namespace

// Registers the socket type with the meta-type system so a QTest data column can hold it, as
// networkDisplayName_data does.
Q_DECLARE_METATYPE(QAbstractSocket::SocketType)

class TestKVPipeListHandler : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs initTestCase once before everything, init before each test function and each
    // data row, and cleanupTestCase once at the end. Each foo_data runs before foo, and foo then
    // runs once per row.
    void initTestCase();
    void init();
    void cleanupTestCase();

    void pipeNameCheck_data();
    void pipeNameCheck();
    void collectionNameCheck_data();
    void collectionNameCheck();
    void ipEntryCheck_data();
    void ipEntryCheck();
    void errorTexts_data();
    void errorTexts();

    void namesInCharacterCodeOrder();
    void unknownNameGivesDefaultEntry();
    void serialDisplayName_data();
    void serialDisplayName();
    void networkDisplayName_data();
    void networkDisplayName();
    void serialPortsFollowTheSystem();

    void networkAdd_data();
    void networkAdd();
    void networkAddAddressForms_data();
    void networkAddAddressForms();
    void networkAddReplacesSameName();
    void networkAddToExtraList();
    void networkRename_data();
    void networkRename();
    void networkRenameKeepsDisplayNameAndFollowsCollections();
    void networkDel_data();
    void networkDel();

    void collectionAddRenameDel_data();
    void collectionAddRenameDel();
    void collectionMembers();
    void collectionMemberAvailability();
    void collectionEmpty();

    void devicePathSerialPort();
    void serialPortsEnumeratedOnlyOnChange();
    void pseudoTerminalFollowsAtNextLookup();
    void devicePathRefused_data();
    void devicePathRefused();

    void portThreadLookupsWhileEditing();

private:
    // The XDG variables point at these folders for the whole run; QTemporaryDir deletes them when
    // the test object is destroyed.
    QTemporaryDir configHome;
    QTemporaryDir dataHome;
};

void TestKVPipeListHandler::initTestCase()
{
    // Nothing here should touch the settings file; keep it away from the user's anyway.
    QVERIFY(configHome.isValid() && dataHome.isValid());
    // Set before the first handler is built, so any location resolved from these variables
    // afterwards falls inside the temporary folders.
    qputenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
    // Every handler built from here on gets its serial ports from fakeSystemPorts, so systemPorts
    // decides which serial ports exist.
    KVPipeListHandler::setSerialPortSource(fakeSystemPorts);
}

void TestKVPipeListHandler::init()
{
    // Because init also runs before every data row, each row and test starts with no serial ports
    // unless it sets them.
    systemPorts.clear();
}

void TestKVPipeListHandler::cleanupTestCase()
{
    // nullptr selects the system's own enumeration, the same call
    // pseudoTerminalFollowsAtNextLookup makes.
    KVPipeListHandler::setSerialPortSource(nullptr);
}

// --- Checks ---------------------------------------------------------------------------------

void TestKVPipeListHandler::pipeNameCheck_data()
{
    // The rows spell out the rule. A name must be non-empty and free of '/' and '\\'. A network
    // name also may not start with 'COM', in any case, followed by a digit, while a serial name
    // may. 'COMx', 'COM' and 'Lab COM5' pass because no digit follows a leading COM.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("network");
    QTest::addColumn<bool>("valid");

    QTest::newRow("plain") << "Laser" << true << true;
    QTest::newRow("empty network") << "" << true << false;
    QTest::newRow("empty serial") << "" << false << false;
    QTest::newRow("COM digit") << "COM5" << true << false;
    QTest::newRow("com digit lower") << "com5" << true << false;
    QTest::newRow("COM digits then text") << "Com12 lab" << true << false;
    QTest::newRow("COM without digit") << "COMx" << true << true;
    QTest::newRow("COM alone") << "COM" << true << true;
    QTest::newRow("COM digit not at start") << "Lab COM5" << true << true;
    QTest::newRow("COM digit, serial") << "COM5" << false << true;
    QTest::newRow("slash") << "Lab/1" << true << false;
    QTest::newRow("backslash") << "Lab\\1" << true << false;
    // A device path fails this check because of its slashes, even though SerialPipeAdd accepts
    // such paths.
    QTest::newRow("slash, serial") << "/dev/ttyS0" << false << false;
}

void TestKVPipeListHandler::pipeNameCheck()
{
    QFETCH(QString, name);
    QFETCH(bool, network);
    QFETCH(bool, valid);
    QCOMPARE(KVPipeListHandler::validPipeName(name, network), valid);
}

void TestKVPipeListHandler::collectionNameCheck_data()
{
    // Collection names only refuse '/' and '\\'. Unlike port names, an empty name and a
    // COM-plus-digit name are both valid.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");

    QTest::newRow("plain") << "Lab" << true;
    QTest::newRow("empty") << "" << true;
    QTest::newRow("COM digit") << "COM1" << true;
    QTest::newRow("slash") << "Lab/A" << false;
    QTest::newRow("backslash") << "Lab\\A" << false;
}

void TestKVPipeListHandler::collectionNameCheck()
{
    QFETCH(QString, name);
    QFETCH(bool, valid);
    QCOMPARE(KVPipeListHandler::validCollectionName(name), valid);
}

void TestKVPipeListHandler::ipEntryCheck_data()
{
    // IPv4 must be exactly four decimal numbers. IPv6 is taken in any form, including one with an
    // IPv4 tail. Host names are refused.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");

    QTest::newRow("IPv4") << "192.168.1.100" << true;
    QTest::newRow("IPv4 loopback") << "127.0.0.1" << true;
    QTest::newRow("IPv6") << "fe80::1" << true;
    QTest::newRow("IPv6 loopback") << "::1" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("octet too large") << "256.1.1.1" << false;
    QTest::newRow("host name") << "localhost" << false;
    // IPv4 in four decimal numbers only, leading zeros decimal.
    QTest::newRow("zero-padded") << "127.000.000.010" << true;
    // '009' passes, so leading zeros are read as decimal digits, not as a base prefix;
    // networkAddAddressForms shows it stored as 9.
    QTest::newRow("zero-padded 009") << "127.000.000.009" << true;
    QTest::newRow("hexadecimal") << "0x7f.0.0.1" << false;
    // Forms with fewer than four numbers are refused whatever value they would give.
    QTest::newRow("two numbers") << "127.1" << false;
    QTest::newRow("one number") << "2130706433" << false;
    QTest::newRow("IPv6 with IPv4 tail") << "::ffff:127.0.0.1" << true;
}

void TestKVPipeListHandler::ipEntryCheck()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(KVPipeListHandler::validIPEntry(text), valid);
}

void TestKVPipeListHandler::errorTexts_data()
{
    // Pairs each NetworkPipeResults value with the text NetworkPipeErrMsg returns. PipeOk gives a
    // null QString, and a value outside the named results, 42 here, gives 'Unknown result!'.
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("text");

    QTest::newRow("ok") << int(PipeOk) << QString();
    QTest::newRow("invalid name") << int(PipeInvalidName)
                                  << "Port name can't be empty, start with 'COMx' or contain neither '\\' or '/'";
    QTest::newRow("local address") << int(PipeInvalidLocalAddress) << "Local address is not a valid IP-Address";
    QTest::newRow("remote address") << int(PipeInvalidRemoteAddress) << "Remote address is not a valid IP-Address";
    QTest::newRow("not found") << int(PipeNotFound) << "Port name not found";
    QTest::newRow("exists") << int(PipeExists) << "Port name already exists";
    QTest::newRow("unknown") << 42 << "Unknown result!";
}

void TestKVPipeListHandler::errorTexts()
{
    QFETCH(int, result);
    QFETCH(QString, text);
    QCOMPARE(KVPipeListHandler::NetworkPipeErrMsg(NetworkPipeResults(result)), text);
    // QString equality treats null and empty alike, so this second compare is what proves PipeOk
    // gives a null string rather than an empty one.
    QCOMPARE(KVPipeListHandler::NetworkPipeErrMsg(NetworkPipeResults(result)).isNull(), text.isNull());
}

// --- Port list ------------------------------------------------------------------------------

void TestKVPipeListHandler::namesInCharacterCodeOrder()
{
    // Serial and network names are mixed, so the sort has to cover both kinds in one list.
    systemPorts = {serialPort("ttyUSB0"), serialPort("COM3"), serialPort("COM10")};
    KVPipeListHandler list;
    QCOMPARE(addUdp(list, "laser"), PipeOk);
    QCOMPARE(addUdp(list, "Laser"), PipeOk);
    QCOMPARE(addUdp(list, "beam"), PipeOk);
    QCOMPARE(addUdp(list, "Zeta"), PipeOk);
    // Alpha goes to the extra list, so GetPipeNames(false) leaves it out.
    QCOMPARE(addUdp(list, "Alpha", true), PipeOk);

    // Plain character-code order puts digits before capitals and capitals before lower case. So
    // 'COM10' precedes 'COM3', since '1' < '3', and 'Zeta' precedes 'beam'.
    const QStringList expected = {"COM10", "COM3", "Laser", "Zeta", "beam", "laser", "ttyUSB0"};
    QCOMPARE(list.GetPipeNames(false), expected);
    // With true, the extra list is appended after the sorted names rather than merged in: 'Alpha'
    // would sort first, yet it comes last.
    QCOMPARE(list.GetPipeNames(true), expected + QStringList{"Alpha"});

    // CollectionAdd returns an empty string on success and an error text otherwise, the convention
    // every Collection call below follows.
    QVERIFY(list.CollectionAdd("b").isEmpty());
    QVERIFY(list.CollectionAdd("B2").isEmpty());
    QVERIFY(list.CollectionAdd("a").isEmpty());
    // Collection names use the same character-code order: 'B2' before 'a' before 'b'.
    QCOMPARE(list.GetCollectionNames(), QStringList({"B2", "a", "b"}));
}

void TestKVPipeListHandler::unknownNameGivesDefaultEntry()
{
    systemPorts = {serialPort("ttyUSB0")};
    KVPipeListHandler list;
    QCOMPARE(addUdp(list, "Laser"), PipeOk);
    // Lookup is case-sensitive, so 'laser' misses 'Laser', and an empty name misses too. Every
    // miss returns the same default entry.
    for (const QString& name : {QString("Nothing"), QString("laser"), QString()}) {
        const KVPipeListEntry entry = list.GetPipe(name);
        QVERIFY(!entry.isValid());
        QVERIFY(!entry.pipeSerial());
        QCOMPARE(entry.pipeName(), QString("undefined"));
        QCOMPARE(entry.pipeExtendedName(), QString("undefined"));
        QVERIFY(entry.pipeHostAddress().isEmpty());
        QVERIFY(entry.pipeClientAddress().isEmpty());
        QCOMPARE(entry.pipeHostPort(), 0);
        QCOMPARE(entry.pipeClientPort(), 0);
        // The default entry still answers every getter, with TcpSocket and zero ports, so callers
        // have to check isValid rather than trust the fields.
        QCOMPARE(entry.pipeProtocol(), QAbstractSocket::TcpSocket);
        // On a miss, GetExtendedPipeName gives an empty string, while the default entry's
        // pipeExtendedName says 'undefined'.
        QCOMPARE(list.GetExtendedPipeName(name), QString());
    }
}

void TestKVPipeListHandler::serialDisplayName_data()
{
    QTest::addColumn<QString>("manufacturer");
    QTest::addColumn<int>("productId");
    QTest::addColumn<int>("vendorId");
    QTest::addColumn<QString>("expected");

    // The display name is the port name, then '-manufacturer', '-product' and '-vendor' for each
    // part present, in that order. Absent parts are skipped rather than left as empty fields. For
    // example, 'all' builds COM3 + '-M' + '-24577' + '-1027'.
    QTest::newRow("all") << "M" << 24577 << 1027 << "COM3-M-24577-1027";
    QTest::newRow("nothing") << "" << -1 << -1 << "COM3";
    QTest::newRow("manufacturer only") << "FTDI" << -1 << -1 << "COM3-FTDI";
    QTest::newRow("vendor only") << "" << -1 << 1027 << "COM3-1027";
    QTest::newRow("product only") << "" << 24577 << -1 << "COM3-24577";
    // Zero ids still appear, because presence comes from the has-flags set by serialPort, not from
    // the value.
    QTest::newRow("zero identifiers") << "" << 0 << 0 << "COM3-0-0";
}

void TestKVPipeListHandler::serialDisplayName()
{
    QFETCH(QString, manufacturer);
    QFETCH(int, productId);
    QFETCH(int, vendorId);
    QFETCH(QString, expected);

    systemPorts = {serialPort("COM3", manufacturer, productId, vendorId)};
    KVPipeListHandler list;
    // The handler's name lookup and the entry it returns must carry the same display name.
    QCOMPARE(list.GetExtendedPipeName("COM3"), expected);
    QCOMPARE(list.GetPipe("COM3").pipeExtendedName(), expected);
}

void TestKVPipeListHandler::networkDisplayName_data()
{
    QTest::addColumn<QAbstractSocket::SocketType>("protocol");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("client");
    QTest::addColumn<QString>("expected");

    // The format is 'name-PROTO: host:hostPort -> client:clientPort'. IPv6 addresses go in
    // unbracketed, as the '::1' row shows.
    QTest::newRow("udp") << QAbstractSocket::UdpSocket << "10.0.0.2" << "192.168.1.100"
                         << "Laser-UDP: 10.0.0.2:4000 -> 192.168.1.100:10001";
    QTest::newRow("tcp") << QAbstractSocket::TcpSocket << "10.0.0.2" << "192.168.1.100"
                         << "Laser-TCP: 10.0.0.2:4000 -> 192.168.1.100:10001";
    // Any socket type other than UDP is labelled TCP, SCTP included.
    QTest::newRow("other socket type") << QAbstractSocket::SctpSocket << "::1" << "::1"
                                       << "Laser-TCP: ::1:4000 -> ::1:10001";
}

void TestKVPipeListHandler::networkDisplayName()
{
    QFETCH(QAbstractSocket::SocketType, protocol);
    QFETCH(QString, host);
    QFETCH(QString, client);
    QFETCH(QString, expected);

    KVPipeListHandler list;
    QCOMPARE(list.NetworkPipeAdd("Laser", host, 4000, client, 10001, protocol, 250, false), PipeOk);
    QCOMPARE(list.GetExtendedPipeName("Laser"), expected);
}

void TestKVPipeListHandler::serialPortsFollowTheSystem()
{
    KVPipeListHandler list;
    // Set while no serial port exists; entries built later take this time-out.
    list.SetSerialportTimeout(75);
    // init cleared systemPorts and the handler is new, so there are neither serial nor network
    // ports yet.
    QVERIFY(list.GetPipeNames(false).isEmpty());

    // An adapter is plugged in: it shows at the next query, with its display name.
    systemPorts = {serialPort("ttyUSB0", "FTDI", 24577, 1027)};
    // No refresh call is made: GetPipe itself picks up the change in systemPorts.
    KVPipeListEntry entry = list.GetPipe("ttyUSB0");
    QVERIFY(entry.isValid());
    QVERIFY(entry.pipeSerial());
    QCOMPARE(entry.pipeName(), QString("ttyUSB0"));
    QCOMPARE(entry.pipeExtendedName(), QString("ttyUSB0-FTDI-24577-1027"));
    QCOMPARE(entry.pipeTimeout(), 75);
    // Serial entries carry no address and no port number.
    QVERIFY(entry.pipeHostAddress().isEmpty());
    QCOMPARE(entry.pipeHostPort(), 0);

    QVERIFY(list.CollectionAdd("Lab").isEmpty());
    // Membership is recorded by name, which is why it outlives the port's absence further down.
    QVERIFY(list.CollectionAddPipe("Lab", "ttyUSB0").isEmpty());
    QVERIFY(list.CollectionPipeAvailable("Lab", "ttyUSB0"));

    // The serial time-out reaches every serial entry at the next query.
    list.SetSerialportTimeout(200);
    // A new lookup shows 200 without the port being re-added.
    QCOMPARE(list.GetPipe("ttyUSB0").pipeTimeout(), 200);

    // Unplugged: gone at the next query, and its collection reports it unavailable.
    systemPorts.clear();
    QVERIFY(!list.GetPipe("ttyUSB0").isValid());
    QVERIFY(list.GetPipeNames(false).isEmpty());
    // The collection still lists the member by name; only its availability changed.
    QCOMPARE(list.GetCollectionPipeNames("Lab"), QStringList{"ttyUSB0"});
    QVERIFY(!list.CollectionPipeAvailable("Lab", "ttyUSB0"));
    // CollectionEmpty counts only available members, so a collection whose members are all absent
    // reports empty.
    QVERIFY(list.CollectionEmpty("Lab"));

    // Plugged in again: available again.
    systemPorts = {serialPort("ttyUSB0")};
    QVERIFY(list.CollectionPipeAvailable("Lab", "ttyUSB0"));
    QVERIFY(!list.CollectionEmpty("Lab"));
}

// --- Network ports --------------------------------------------------------------------------

void TestKVPipeListHandler::networkAdd_data()
{
    // The rows fix the check order. The name is checked first, so an empty name with bad addresses
    // reports PipeInvalidName. The client (remote) address comes before the host (local) address,
    // so two bad addresses report the remote one.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("client");
    QTest::addColumn<int>("result");

    QTest::newRow("ok") << "Laser" << "10.0.0.2" << "192.168.1.100" << int(PipeOk);
    QTest::newRow("ok IPv6") << "Laser" << "::1" << "::1" << int(PipeOk);
    QTest::newRow("COM name") << "com5" << "10.0.0.2" << "192.168.1.100" << int(PipeInvalidName);
    QTest::newRow("COM name upper") << "COM5 lab" << "10.0.0.2" << "192.168.1.100" << int(PipeInvalidName);
    QTest::newRow("empty name") << "" << "10.0.0.2" << "192.168.1.100" << int(PipeInvalidName);
    QTest::newRow("slash") << "a/b" << "10.0.0.2" << "192.168.1.100" << int(PipeInvalidName);
    QTest::newRow("name before addresses") << "" << "x" << "y" << int(PipeInvalidName);
    QTest::newRow("both addresses bad") << "Laser" << "x" << "y" << int(PipeInvalidRemoteAddress);
    QTest::newRow("client bad") << "Laser" << "10.0.0.2" << "192.168.1.300" << int(PipeInvalidRemoteAddress);
    QTest::newRow("host bad") << "Laser" << "" << "192.168.1.100" << int(PipeInvalidLocalAddress);
    // A network port may not reuse a serial port's name. That comparison is case-sensitive here,
    // so 'TTYUSB0' is accepted.
    QTest::newRow("serial port name") << "ttyUSB0" << "10.0.0.2" << "192.168.1.100" << int(PipeExists);
    QTest::newRow("serial name, other case") << "TTYUSB0" << "10.0.0.2" << "192.168.1.100" << int(PipeOk);
}

void TestKVPipeListHandler::networkAdd()
{
    QFETCH(QString, name);
    QFETCH(QString, host);
    QFETCH(QString, client);
    QFETCH(int, result);

    systemPorts = {serialPort("ttyUSB0")};
    KVPipeListHandler list;
    const QStringList before = list.GetPipeNames(false);
    // Compared as int because the expected column is an int.
    QCOMPARE(int(list.NetworkPipeAdd(name, host, 4000, client, 10001, QAbstractSocket::TcpSocket, 250, false)),
             result);

    const KVPipeListEntry entry = list.GetPipe(name);
    // A refused add must leave the name list as it was. A refused clash with 'ttyUSB0' must also
    // leave the serial entry serial.
    if (result != PipeOk) {
        QCOMPARE(list.GetPipeNames(false), before);
        if (name == "ttyUSB0")
            QVERIFY(entry.pipeSerial()); // the serial port is untouched
        return;
    }
    // Success adds exactly one name, and the entry returns every field as passed in.
    QCOMPARE(list.GetPipeNames(false).size(), before.size() + 1);
    QVERIFY(entry.isValid());
    QVERIFY(!entry.pipeSerial());
    QCOMPARE(entry.pipeName(), name);
    QCOMPARE(entry.pipeHostAddress(), host);
    QCOMPARE(entry.pipeHostPort(), 4000);
    QCOMPARE(entry.pipeClientAddress(), client);
    QCOMPARE(entry.pipeClientPort(), 10001);
    QCOMPARE(entry.pipeProtocol(), QAbstractSocket::TcpSocket);
    QCOMPARE(entry.pipeTimeout(), 250);
    // Adding a network port next to the serial port leaves the serial entry unchanged.
    QVERIFY(list.GetPipe("ttyUSB0").pipeSerial());
}

void TestKVPipeListHandler::networkAddAddressForms_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("client");
    QTest::addColumn<QString>("message"); // what the port editor shows; empty: taken
    QTest::addColumn<QString>("extendedName");

    // An empty message column means the add was accepted. The extended name then shows the address
    // in its plain form, with leading zeros dropped.
    const QString badRemote = "Remote address is not a valid IP-Address";
    const QString badLocal = "Local address is not a valid IP-Address";
    QTest::newRow("zero-padded, kept decimal") << "127.000.000.001" << "127.000.000.010" << QString()
                                               << "Laser-TCP: 127.0.0.1:4000 -> 127.0.0.10:10001";
    QTest::newRow("009 is nine") << "127.0.0.1" << "192.168.001.009" << QString()
                                 << "Laser-TCP: 127.0.0.1:4000 -> 192.168.1.9:10001";
    QTest::newRow("IPv6 as written") << "::1" << "::1" << QString() << "Laser-TCP: ::1:4000 -> ::1:10001";
    QTest::newRow("hexadecimal client") << "127.0.0.1" << "0x7f.0.0.1" << badRemote << QString();
    QTest::newRow("short client") << "127.0.0.1" << "127.1" << badRemote << QString();
    QTest::newRow("one-number client") << "127.0.0.1" << "2130706433" << badRemote << QString();
    QTest::newRow("octal-looking, too long") << "127.0.0.1" << "0177.0.0.1" << badRemote << QString();
    QTest::newRow("hexadecimal host") << "0x7f.0.0.1" << "127.0.0.1" << badLocal << QString();
    QTest::newRow("short host") << "127.1" << "127.0.0.1" << badLocal << QString();
}

// A port takes an IPv4 address only in four decimal numbers and keeps it in its plain form, the
// one every reader of the port list reads alike; other forms get the editor's message.
void TestKVPipeListHandler::networkAddAddressForms()
{
    QFETCH(QString, host);
    QFETCH(QString, client);
    QFETCH(QString, message);
    QFETCH(QString, extendedName);

    KVPipeListHandler list;
    const NetworkPipeResults result =
        list.NetworkPipeAdd("Laser", host, 4000, client, 10001, QAbstractSocket::TcpSocket, 100, false);
    // For accepted rows, the null text from PipeOk meets a null column.
    QCOMPARE(KVPipeListHandler::NetworkPipeErrMsg(result), message);
    // A refused add leaves no 'Laser', so GetExtendedPipeName returns the empty string the column
    // expects.
    QCOMPARE(list.GetExtendedPipeName("Laser"), extendedName);
    // Whether a 'Laser' entry exists must match whether the add was accepted.
    QCOMPARE(list.GetPipe("Laser").isValid(), message.isEmpty());
}

void TestKVPipeListHandler::networkAddReplacesSameName()
{
    KVPipeListHandler list;
    QCOMPARE(addUdp(list, "Laser"), PipeOk);
    // Adding an existing name replaces every field instead of returning PipeExists: the UDP port
    // from addUdp becomes this TCP port.
    QCOMPARE(list.NetworkPipeAdd("Laser", "10.0.0.9", 5000, "10.0.0.10", 6000, QAbstractSocket::TcpSocket, 40,
                                 false),
             PipeOk);
    QCOMPARE(list.GetPipeNames(false), QStringList{"Laser"});
    const KVPipeListEntry entry = list.GetPipe("Laser");
    QCOMPARE(entry.pipeHostAddress(), QString("10.0.0.9"));
    QCOMPARE(entry.pipeClientPort(), 6000);
    QCOMPARE(entry.pipeTimeout(), 40);
    QCOMPARE(entry.pipeExtendedName(), QString("Laser-TCP: 10.0.0.9:5000 -> 10.0.0.10:6000"));

    // A name that differs in case only makes a second port.
    QCOMPARE(addUdp(list, "LASER"), PipeOk);
    // 'LASER' sorts before 'Laser' because 'A' (65) is below 'a' (97).
    QCOMPARE(list.GetPipeNames(false), QStringList({"LASER", "Laser"}));
}

void TestKVPipeListHandler::networkAddToExtraList()
{
    KVPipeListHandler list;
    QCOMPARE(addUdp(list, "Laser"), PipeOk);
    // The same name with extra true goes into the extra list; the saved UDP 'Laser' is not
    // replaced.
    QCOMPARE(list.NetworkPipeAdd("Laser", "10.0.0.9", 5000, "10.0.0.10", 6000, QAbstractSocket::TcpSocket, 40,
                                 true),
             PipeOk);
    QCOMPARE(addUdp(list, "Spare", true), PipeOk);

    QCOMPARE(list.GetPipeNames(false), QStringList{"Laser"});
    // Each list keeps its own entry, so 'Laser' appears twice in the combined names.
    QCOMPARE(list.GetPipeNames(true), QStringList({"Laser", "Laser", "Spare"}));
    // The saved list is looked at first.
    QCOMPARE(list.GetPipe("Laser").pipeProtocol(), QAbstractSocket::UdpSocket);
    // A port found only in the extra list is still returned by GetPipe.
    QCOMPARE(list.GetPipe("Spare").pipeName(), QString("Spare"));
    QCOMPARE(list.GetExtendedPipeName("Spare"), QString("Spare-UDP: 127.0.0.1:10001 -> 192.168.1.100:10002"));
    // Members come from the saved list only.
    QVERIFY(list.CollectionAdd("Lab").isEmpty());
    // The error text is the same as for a name that does not exist at all.
    QCOMPARE(list.CollectionAddPipe("Lab", "Spare"), QString("Port name not found"));
}

void TestKVPipeListHandler::networkRename_data()
{
    QTest::addColumn<QString>("oldName");
    QTest::addColumn<QString>("newName");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("names");

    // The setup in networkRename gives saved ports 'Laser' and 'Other', serial 'ttyUSB0', and
    // 'Spare' in the extra list. The names column is GetPipeNames(false) afterwards.
    const QStringList unchanged = {"Laser", "Other", "ttyUSB0"};
    QTest::newRow("new name") << "Laser" << "Beam" << int(PipeOk) << QStringList({"Beam", "Other", "ttyUSB0"});
    // Renaming to the very same text succeeds and changes nothing.
    QTest::newRow("same text") << "Laser" << "Laser" << int(PipeOk) << unchanged;
    // Unlike NetworkPipeAdd, rename ignores case when checking for clashes. 'LASER' clashes with
    // 'Laser' itself, 'other' with 'Other', and 'TTYusb0' with the serial port.
    QTest::newRow("case change only") << "Laser" << "LASER" << int(PipeExists) << unchanged;
    QTest::newRow("other port, other case") << "Laser" << "other" << int(PipeExists) << unchanged;
    QTest::newRow("serial port name") << "Laser" << "ttyUSB0" << int(PipeExists) << unchanged;
    QTest::newRow("serial port name, other case") << "Laser" << "TTYusb0" << int(PipeExists) << unchanged;
    QTest::newRow("COM name") << "Laser" << "Com1" << int(PipeInvalidName) << unchanged;
    QTest::newRow("empty new name") << "Laser" << "" << int(PipeInvalidName) << unchanged;
    // The old name is looked up before the new one is validated, so an unknown old name with an
    // empty new name reports PipeNotFound.
    QTest::newRow("unknown before new name") << "Missing" << "" << int(PipeNotFound) << unchanged;
    // The old name must match in case exactly.
    QTest::newRow("old name case differs") << "laser" << "Beam" << int(PipeNotFound) << unchanged;
    // Only saved ports can be renamed; a port in the extra list reports PipeNotFound.
    QTest::newRow("extra list is not renamed") << "Spare" << "Beam" << int(PipeNotFound) << unchanged;
}

void TestKVPipeListHandler::networkRename()
{
    QFETCH(QString, oldName);
    QFETCH(QString, newName);
    QFETCH(int, result);
    QFETCH(QStringList, names);

    systemPorts = {serialPort("ttyUSB0")};
    KVPipeListHandler list;
    QCOMPARE(addUdp(list, "Laser"), PipeOk);
    QCOMPARE(addUdp(list, "Other"), PipeOk);
    QCOMPARE(addUdp(list, "Spare", true), PipeOk);

    QCOMPARE(int(list.NetworkPipeRename(oldName, newName)), result);
    QCOMPARE(list.GetPipeNames(false), names);
    if (result == PipeOk)
        QCOMPARE(list.GetPipe(newName).pipeName(), newName);
}

void TestKVPipeListHandler::networkRenameKeepsDisplayNameAndFollowsCollections()
{
    systemPorts = {serialPort("ttyUSB0")};
    KVPipeListHandler list;
    QCOMPARE(addUdp(list, "Laser"), PipeOk);
    QVERIFY(list.CollectionAdd("A").isEmpty());
    QVERIFY(list.CollectionAdd("B").isEmpty());
    QVERIFY(list.CollectionAddPipes("A", {"ttyUSB0", "Laser"}).isEmpty());
    QVERIFY(list.CollectionAddPipe("B", "Laser").isEmpty());

    // Rename changes the name and every collection membership, but keeps the stored display name,
    // which still starts with 'Laser'.
    QCOMPARE(list.NetworkPipeRename("Laser", "Beam"), PipeOk);
    QCOMPARE(list.GetExtendedPipeName("Beam"), QString("Laser-UDP: 127.0.0.1:10001 -> 192.168.1.100:10002"));
    // Members are renamed in place, keeping their position in each collection.
    QCOMPARE(list.GetCollectionPipeNames("A"), QStringList({"ttyUSB0", "Beam"}));
    QCOMPARE(list.GetCollectionPipeNames("B"), QStringList{"Beam"});
    QVERIFY(list.CollectionPipeAvailable("A", "Beam"));

    // The editor adds the port again right after the rename, which rebuilds the display name.
    QCOMPARE(addUdp(list, "Beam"), PipeOk);
    QCOMPARE(list.GetExtendedPipeName("Beam"), QString("Beam-UDP: 127.0.0.1:10001 -> 192.168.1.100:10002"));
    // Re-adding under the same name replaced the renamed entry rather than adding a second one.
    QCOMPARE(list.GetPipeNames(false), QStringList({"Beam", "ttyUSB0"}));
}

void TestKVPipeListHandler::networkDel_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("members");

    // The setup in networkDel gives serial COM7 and ttyUSB0, saved Laser and Other, extra Spare,
    // and collection Lab holding Laser, ttyUSB0 and Other in that order.
    const QStringList all = {"COM7", "Laser", "Other", "ttyUSB0"};
    const QStringList allMembers = {"Laser", "ttyUSB0", "Other"};
    // Deleting a saved network port also removes it from the collection, and the remaining members
    // keep their order.
    QTest::newRow("network port") << "Laser" << int(PipeOk) << QStringList({"COM7", "Other", "ttyUSB0"})
                                  << QStringList({"ttyUSB0", "Other"});
    // Deleting from the extra list succeeds and leaves the saved ports and the collection alone.
    QTest::newRow("extra port") << "Spare" << int(PipeOk) << all << allMembers;
    QTest::newRow("unknown") << "Missing" << int(PipeNotFound) << all << allMembers;
    // Deletion needs the exact case.
    QTest::newRow("case differs") << "laser" << int(PipeNotFound) << all << allMembers;
    // Serial ports cannot be deleted. The refusal is PipeInvalidName, not PipeNotFound.
    QTest::newRow("serial port") << "ttyUSB0" << int(PipeInvalidName) << all << allMembers;
    QTest::newRow("serial COM port") << "COM7" << int(PipeInvalidName) << all << allMembers;
}

void TestKVPipeListHandler::networkDel()
{
    QFETCH(QString, name);
    QFETCH(int, result);
    QFETCH(QStringList, names);
    QFETCH(QStringList, members);

    systemPorts = {serialPort("ttyUSB0"), serialPort("COM7")};
    KVPipeListHandler list;
    QCOMPARE(addUdp(list, "Laser"), PipeOk);
    QCOMPARE(addUdp(list, "Other"), PipeOk);
    QCOMPARE(addUdp(list, "Spare", true), PipeOk);
    QVERIFY(list.CollectionAdd("Lab").isEmpty());
    QVERIFY(list.CollectionAddPipes("Lab", {"Laser", "ttyUSB0", "Other"}).isEmpty());

    QCOMPARE(int(list.NetworkPipeDel(name)), result);
    QCOMPARE(list.GetPipeNames(false), names);
    QCOMPARE(list.GetCollectionPipeNames("Lab"), members);
    if (result == PipeOk) {
        QVERIFY(!list.GetPipe(name).isValid());
        // GetPipeNames(true) includes the extra list, so this shows the name is gone from both
        // lists.
        QVERIFY(!list.GetPipeNames(true).contains(name));
    }
}

// --- Collections ----------------------------------------------------------------------------

void TestKVPipeListHandler::collectionAddRenameDel_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("names");

    const QString invalid = "Collection name can't contain neither '\\' or '/'";
    const QString exists = "Collection name already exists";
    const QString notFound = "Collection name not found";
    // Each row starts from collections 'LAB' and 'Test', with LAB holding COM7 then COM3.
    const QStringList start = {"LAB", "Test"};

    QTest::newRow("add") << "add" << "Bench" << "" << "" << QStringList({"Bench", "LAB", "Test"});
    // An empty name makes a valid collection and sorts first.
    QTest::newRow("add empty name") << "add" << "" << "" << "" << QStringList({"", "LAB", "Test"});
    // Collection clashes ignore case: 'Lab' clashes with 'LAB'.
    QTest::newRow("add other case") << "add" << "Lab" << "" << exists << start;
    QTest::newRow("add same") << "add" << "Test" << "" << exists << start;
    QTest::newRow("add slash") << "add" << "A/B" << "" << invalid << start;
    QTest::newRow("add backslash") << "add" << "A\\B" << "" << invalid << start;
    QTest::newRow("rename") << "rename" << "LAB" << "Bench" << "" << QStringList({"Bench", "Test"});
    // Renaming to the same text succeeds, but changing only the case counts as a clash with the
    // collection itself.
    QTest::newRow("rename same text") << "rename" << "LAB" << "LAB" << "" << start;
    QTest::newRow("rename case only") << "rename" << "LAB" << "Lab" << exists << start;
    QTest::newRow("rename onto other") << "rename" << "LAB" << "test" << exists << start;
    // The old name is looked up first, and with exact case, so the invalid 'x/y' is never checked
    // and not-found is reported.
    QTest::newRow("rename unknown") << "rename" << "Lab" << "x/y" << notFound << start;
    QTest::newRow("rename to slash") << "rename" << "LAB" << "x/y" << invalid << start;
    QTest::newRow("delete") << "del" << "LAB" << "" << "" << QStringList{"Test"};
    // Deletion also needs the exact case.
    QTest::newRow("delete unknown") << "del" << "Lab" << "" << notFound << start;
}

void TestKVPipeListHandler::collectionAddRenameDel()
{
    QFETCH(QString, operation);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, error);
    QFETCH(QStringList, names);

    systemPorts = {serialPort("COM3"), serialPort("COM7")};
    KVPipeListHandler list;
    QVERIFY(list.CollectionAdd("LAB").isEmpty());
    QVERIFY(list.CollectionAdd("Test").isEmpty());
    QVERIFY(list.CollectionAddPipes("LAB", {"COM7", "COM3"}).isEmpty());

    QString text;
    if (operation == "add")
        text = list.CollectionAdd(first);
    else if (operation == "rename")
        text = list.CollectionRename(first, second);
    else
        text = list.CollectionDel(first);
    QCOMPARE(text, error);
    QCOMPARE(list.GetCollectionNames(), names);

    // A renamed collection keeps its members in their order; ports are never touched.
    if (operation == "rename" && error.isEmpty())
        QCOMPARE(list.GetCollectionPipeNames(second), QStringList({"COM7", "COM3"}));
    // Collections hold names only, so no collection call changes which serial ports the handler
    // reports.
    QCOMPARE(list.GetPipeNames(false), QStringList({"COM3", "COM7"}));
}

void TestKVPipeListHandler::collectionMembers()
{
    systemPorts = {serialPort("COM3"), serialPort("COM7")};
    KVPipeListHandler list;
    QCOMPARE(addUdp(list, "Laser"), PipeOk);
    QVERIFY(list.CollectionAdd("Lab").isEmpty());

    // Members keep the order in which they were added; a second add of a member changes nothing.
    QVERIFY(list.CollectionAddPipe("Lab", "Laser").isEmpty());
    // A batch add silently skips unknown names and counts a name repeated in the batch only once.
    // Only the single-name add reports 'Port name not found'.
    QVERIFY(list.CollectionAddPipes("Lab", {"COM7", "Missing", "COM3", "COM7"}).isEmpty());
    QVERIFY(list.CollectionAddPipe("Lab", "Laser").isEmpty());
    QCOMPARE(list.GetCollectionPipeNames("Lab"), QStringList({"Laser", "COM7", "COM3"}));

    QCOMPARE(list.CollectionAddPipe("Lab", "Missing"), QString("Port name not found"));
    // A member name must match a port name exactly, case included.
    QCOMPARE(list.CollectionAddPipe("Lab", "laser"), QString("Port name not found"));
    QCOMPARE(list.CollectionAddPipe("Nope", "COM3"), QString("Collection name not found"));
    QCOMPARE(list.CollectionAddPipes("Nope", {"COM3"}), QString("Collection name not found"));
    QCOMPARE(list.CollectionDelPipe("Nope", "COM3"), QString("Collection name not found"));
    QCOMPARE(list.CollectionDelPipes("Nope", {"COM3"}), QString("Collection name not found"));
    // An unknown collection, the empty name included here, yields an empty member list.
    QCOMPARE(list.GetCollectionPipeNames("Nope"), QStringList());
    QCOMPARE(list.GetCollectionPipeNames(""), QStringList());

    QVERIFY(list.CollectionDelPipe("Lab", "COM9").isEmpty()); // not a member
    QVERIFY(list.CollectionDelPipe("Lab", "COM7").isEmpty());
    QCOMPARE(list.GetCollectionPipeNames("Lab"), QStringList({"Laser", "COM3"}));
    // A batch delete also skips non-members without an error.
    QVERIFY(list.CollectionDelPipes("Lab", {"Laser", "COM3", "Missing"}).isEmpty());
    QCOMPARE(list.GetCollectionPipeNames("Lab"), QStringList());
    QCOMPARE(list.GetCollectionNames(), QStringList{"Lab"}); // an empty collection stays
}

void TestKVPipeListHandler::collectionMemberAvailability()
{
    systemPorts = {serialPort("COM3"), serialPort("COM7")};
    KVPipeListHandler list;
    QCOMPARE(addUdp(list, "Laser"), PipeOk);
    QVERIFY(list.CollectionAdd("Lab").isEmpty());
    QVERIFY(list.CollectionAddPipes("Lab", {"COM3", "COM7", "Laser"}).isEmpty());

    // COM3 is unplugged after it joined Lab.
    systemPorts = {serialPort("COM7")};
    QVERIFY(!list.CollectionPipeAvailable("Lab", "COM3"));
    QVERIFY(list.CollectionPipeAvailable("Lab", "COM7"));
    // A network port counts as available while it is in the saved list.
    QVERIFY(list.CollectionPipeAvailable("Lab", "Laser"));
    // A name that never joined is unavailable, as is any name in an unknown collection.
    QVERIFY(!list.CollectionPipeAvailable("Lab", "Other"));
    QVERIFY(!list.CollectionPipeAvailable("Nope", "COM7"));
    // An absent port cannot be added, but it stays a member where it already was one.
    QCOMPARE(list.CollectionAddPipe("Lab", "COM3"), QString("Port name not found"));
    QCOMPARE(list.GetCollectionPipeNames("Lab"), QStringList({"COM3", "COM7", "Laser"}));
}

void TestKVPipeListHandler::collectionEmpty()
{
    systemPorts = {serialPort("COM3"), serialPort("COM7")};
    KVPipeListHandler list;
    QVERIFY(list.CollectionAdd("Lab").isEmpty());
    QVERIFY(list.CollectionAdd("None").isEmpty());
    QVERIFY(list.CollectionAddPipes("Lab", {"COM3", "COM7"}).isEmpty());

    QVERIFY(!list.CollectionEmpty("Lab"));
    QVERIFY(list.CollectionEmpty("None"));    // no members
    QVERIFY(list.CollectionEmpty("Missing")); // no such collection
    systemPorts = {serialPort("COM7")};
    // One available member is enough for the collection to be non-empty.
    QVERIFY(!list.CollectionEmpty("Lab"));
    systemPorts.clear();
    QVERIFY(list.CollectionEmpty("Lab")); // every member absent
}

// --- Serial port by device path -------------------------------------------------------------

void TestKVPipeListHandler::devicePathSerialPort()
{
    // The terminal's slave path is a live device file; after pty.reset() the file disappears, as
    // checked further down.
    auto pty = std::make_unique<SimPty>();
    // QVERIFY2 prints why, if the terminal could not be opened.
    QVERIFY2(pty->isValid(), qPrintable(pty->errorString()));
    const QString path = pty->slavePath();

    systemPorts = {serialPort("ttyUSB0")};
    KVPipeListHandler list;
    list.SetSerialportTimeout(60);
    QCOMPARE(addUdp(list, "Laser"), PipeOk);
    // SerialPipeAdd returns true on success; adding the same path again keeps a single entry and
    // still returns true.
    QVERIFY(list.SerialPipeAdd(path));
    QVERIFY(list.SerialPipeAdd(path)); // again: still one entry

    // The path begins with '/', which sorts ahead of any letter, so it comes first.
    QCOMPARE(list.GetPipeNames(false), QStringList({path, "Laser", "ttyUSB0"}));
    KVPipeListEntry entry = list.GetPipe(path);
    QVERIFY(entry.isValid());
    QVERIFY(entry.pipeSerial());
    QCOMPARE(entry.pipeName(), path);
    // A device-path entry has no description, so its display name is the path itself.
    QCOMPARE(entry.pipeExtendedName(), path);
    QCOMPARE(entry.pipeTimeout(), 60);

    // It survives refreshes, follows the serial time-out and behaves as a serial port.
    list.SetSerialportTimeout(90);
    // refreshPipeList rebuilds the list, and the device-path entry survives it with the new
    // time-out.
    list.refreshPipeList();
    QCOMPARE(list.GetPipe(path).pipeTimeout(), 90);
    // NetworkPipeDel refuses the path as it refuses any serial port.
    QCOMPARE(list.NetworkPipeDel(path), PipeInvalidName);
    QVERIFY(list.CollectionAdd("Sim").isEmpty());
    QVERIFY(list.CollectionAddPipes("Sim", {path, "Laser"}).isEmpty());
    QVERIFY(list.CollectionPipeAvailable("Sim", path));

    // The other serial ports coming and going leave it alone.
    systemPorts.clear();
    // Only enumerated ports vanish; the path entry and the network port stay.
    QCOMPARE(list.GetPipeNames(false), QStringList({path, "Laser"}));

    // The device goes away: the port leaves the list and is not remembered.
    pty.reset();
    // The file may vanish a little after the terminal closes, so QTRY_VERIFY polls, up to its
    // default of five seconds.
    QTRY_VERIFY(!QFileInfo::exists(path));
    QVERIFY(!list.GetPipe(path).isValid());
    QCOMPARE(list.GetPipeNames(false), QStringList{"Laser"});
    QVERIFY(!list.CollectionPipeAvailable("Sim", path));
    // Membership stays by name even though the entry itself was dropped.
    QCOMPARE(list.GetCollectionPipeNames("Sim"), QStringList({path, "Laser"}));

    // A new terminal that happens to get the same path is not picked up by itself.
    std::vector<std::unique_ptr<SimPty>> others;
    // Opens up to eight more terminals trying to get the same path back. The check only runs if
    // one does, so the test does not depend on the system reusing paths.
    for (int i = 0; i < 8 && !QFileInfo::exists(path); ++i)
        others.push_back(std::make_unique<SimPty>());
    if (QFileInfo::exists(path))
        QVERIFY(!list.GetPipe(path).isValid());
}

void TestKVPipeListHandler::serialPortsEnumeratedOnlyOnChange()
{
    QTemporaryDir dev;
    QVERIFY(dev.isValid());
    deviceFolder = dev.path();
    undescribedPorts.clear();
    folderEnumerations = 0;
    // The folder is passed along with the source. The counts below show the handler enumerates
    // only when that folder changes or a lookup misses.
    KVPipeListHandler::setSerialPortSource(folderPorts, deviceFolder);
    // The guard puts fakeSystemPorts back when the test returns, also after a failed check, so
    // later tests read systemPorts again.
    const auto restore = qScopeGuard([] { KVPipeListHandler::setSerialPortSource(fakeSystemPorts); });
    // Creating an empty file in the folder makes a port appear to folderPorts; the result of open
    // tells whether that worked.
    auto plug = [&](const QString& name) {
        QFile file(dev.filePath(name));
        return file.open(QIODevice::WriteOnly);
    };
    QVERIFY(plug("ttyS0"));

    KVPipeListHandler list;
    QVERIFY(list.CollectionAdd("Lab").isEmpty());
    QVERIFY(list.CollectionAddPipe("Lab", "ttyS0").isEmpty());
    // Lookups while nothing changes ask the system once.
    for (int i = 0; i < 20; ++i) {
        QCOMPARE(list.GetPipeNames(false), QStringList{"ttyS0"});
        QVERIFY(list.GetPipe("ttyS0").isValid());
        QVERIFY(list.CollectionPipeAvailable("Lab", "ttyS0"));
    }
    // Twenty rounds of three lookups each cost a single enumeration in all.
    QCOMPARE(folderEnumerations, 1);

    // A port the notifications did not announce is found when a lookup misses it; a name that
    // is missing costs one enumeration, not one per lookup.
    undescribedPorts = QStringList{"ttyACM5"};
    QVERIFY(list.GetPipe("ttyACM5").isValid());
    QCOMPARE(folderEnumerations, 2);
    for (int i = 0; i < 10; ++i)
        QVERIFY(!list.GetPipe("ttyUSB7").isValid());
    // Across ten failed lookups of 'ttyUSB7', the counter moves from 2 to 3 only.
    QCOMPARE(folderEnumerations, 3);
    // Cleared so the names below come from the folder alone.
    undescribedPorts.clear();

    // An adapter plugged in and pulled out is in and out of the list at the next lookup.
    QVERIFY(plug("ttyUSB0"));
    // Creating the file is a folder change, so the next lookup rebuilds without needing a miss.
    QCOMPARE(list.GetPipeNames(false), QStringList({"ttyS0", "ttyUSB0"}));
    QVERIFY(QFile::remove(dev.filePath("ttyUSB0")));
    QCOMPARE(list.GetPipeNames(false), QStringList{"ttyS0"});
    QVERIFY(QFile::remove(dev.filePath("ttyS0")));
    // Removing ttyS0 also makes its Lab membership unavailable at the next lookup.
    QVERIFY(!list.CollectionPipeAvailable("Lab", "ttyS0"));
}

void TestKVPipeListHandler::pseudoTerminalFollowsAtNextLookup()
{
    // The system's own enumeration, with a pseudo-terminal given by its path beside it.
    KVPipeListHandler::setSerialPortSource(nullptr);
    const auto restore = qScopeGuard([] { KVPipeListHandler::setSerialPortSource(fakeSystemPorts); });
    KVPipeListHandler list;
    // Whatever the system reports serves as the baseline; the test only checks the path against
    // it.
    const QStringList before = list.GetPipeNames(false);
    auto pty = std::make_unique<SimPty>();
    QVERIFY2(pty->isValid(), qPrintable(pty->errorString()));
    const QString path = pty->slavePath();
    QVERIFY(!before.contains(path));
    // The path was not in the system's list, so it shows up only through SerialPipeAdd.
    QVERIFY(list.SerialPipeAdd(path));
    QVERIFY(list.GetPipeNames(false).contains(path));
    QVERIFY(list.GetPipe(path).pipeSerial());
    pty.reset();
    QTRY_VERIFY(!QFileInfo::exists(path));
    // Once the device file is gone, the entry leaves the list without any call to remove it.
    QVERIFY(!list.GetPipe(path).isValid());
    QVERIFY(!list.GetPipeNames(false).contains(path));
}

void TestKVPipeListHandler::devicePathRefused_data()
{
    QTest::addColumn<QString>("path");

    // The rows cover an empty, a relative, a missing and a directory path, and each must be
    // refused.
    QTest::newRow("empty") << "";
    QTest::newRow("relative") << "dev/null";
    QTest::newRow("missing") << "/nonexistent-device-path/ttyX";
    QTest::newRow("directory") << QDir::rootPath();
}

void TestKVPipeListHandler::devicePathRefused()
{
    QFETCH(QString, path);
    KVPipeListHandler list;
    QVERIFY(!list.SerialPipeAdd(path));
    // init cleared systemPorts, so a refused path leaves the list empty.
    QVERIFY(list.GetPipeNames(false).isEmpty());
}

// --- Concurrency ----------------------------------------------------------------------------

// A port thread looks up its entry (which refreshes the list) while the GUI thread edits it.
void TestKVPipeListHandler::portThreadLookupsWhileEditing()
{
    systemPorts = {serialPort("ttyUSB0"), serialPort("ttyUSB1")};
    KVPipeListHandler list;
    QCOMPARE(addUdp(list, "Laser"), PipeOk);
    QVERIFY(list.CollectionAdd("Lab").isEmpty());

    // stop ends the reader, lookups counts its lookups (capped at 20000), and wrong is set once
    // any lookup returns a wrong entry for 'Laser'.
    QAtomicInt stop(0);
    QAtomicInt lookups(0);
    QAtomicInt wrong(0);
    QThread* reader = QThread::create([&] {
        while (!stop.loadAcquire() && lookups.loadAcquire() < 20000) {
            // The editing loop never touches 'Laser', so every lookup must return the same network
            // entry while other ports come and go.
            const KVPipeListEntry entry = list.GetPipe("Laser");
            if (!entry.isValid() || entry.pipeSerial() || entry.pipeName() != "Laser")
                wrong.storeRelease(1);
            lookups.fetchAndAddOrdered(1);
        }
    });
    reader->start();
    // Stop the reader before the list goes out of scope, also when a check below fails.
    auto joinReader = qScopeGuard([&] {
        stop.storeRelease(1);
        // The wait is bounded to ten seconds so a stuck reader cannot hang the run. The guard runs
        // after the explicit wait below too, where waiting again on the finished thread returns at
        // once.
        reader->wait(10000);
        delete reader;
    });

    QElapsedTimer timer;
    timer.start();
    // Up to 2000 rounds, capped at ten seconds, cycling through Net0 to Net9. Each name is added,
    // put into Lab, then deleted, so each delete must also drop the name from Lab.
    for (int i = 0; i < 2000 && timer.elapsed() < 10000; ++i) {
        const QString name = QStringLiteral("Net%1").arg(i % 10);
        QCOMPARE(addUdp(list, name), PipeOk);
        QVERIFY(list.CollectionAddPipe("Lab", name).isEmpty());
        QCOMPARE(list.NetworkPipeDel(name), PipeOk);
    }
    // Makes sure the reader ran at least once before it is stopped, so the check on wrong means
    // something.
    QTRY_VERIFY(lookups.loadAcquire() > 0);
    stop.storeRelease(1);
    QVERIFY(reader->wait(10000));
    QCOMPARE(wrong.loadAcquire(), 0);
    // Every added name was deleted again, so Lab ends empty.
    QCOMPARE(list.GetCollectionPipeNames("Lab"), QStringList());
}

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestKVPipeListHandler)
#include "tst_kvpipelisthandler.moc"
