/*
 * Tests the UDP discovery of DialogDeviceScan against a Responder bound to loopback, which plays
 * the devices and answers each request with datagrams built by reply(). init points the dialog's
 * discovery requests at that responder, and each test drives the dialog's widgets by object name.
 * The tests check the request bytes and the form's defaults, how replies are listed or dropped,
 * and what the OK button adds to or replaces in the KVHandler. Each test gets a fresh handler,
 * responder and dialog plus a resultName of "unchanged"; cleanup destroys the dialog first because
 * it holds the handler's pointer. ModalResponder answers the message boxes the dialog opens with
 * exec().
 */
#include "dialogdevicescan.h"
#include "kvhandler.h"
#include "kvnetworkpipe.h"
#include "kvpipelisthandler.h"
#include "testenvironment.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QNetworkDatagram>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTimer>
#include <QUdpSocket>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Gives the handler a single serial port named ttyS0, so the port list does not depend on the
// machine; okRefused relies on this name to provoke a name clash.
QList<KVPipeListHandler::tSerialPortFound> fakeSerialPorts()
{
    KVPipeListHandler::tSerialPortFound port;
    port.portName = QStringLiteral("ttyS0");
    return {port};
}

// Looks a widget up by object name and aborts the whole run with qFatal if it is absent, so a
// renamed widget stops the tests instead of being dereferenced as null.
template<typename T>
T* child(QWidget* parent, const char* name)
{
    T* widget = parent->findChild<T*>(QLatin1String(name));
    if (!widget)
        qFatal("widget %s not found", name);
    return widget;
}

// Deals with the next modal widget (a message box run by exec()) from the event loop that runs
// it: polls every 10 ms, for at most 5 s, until the action accepts a modal widget.
class ModalResponder : public QObject
{
public:
    // The timer starts here, so the responder must exist before the click that opens the box: that
    // click returns only once exec() ends, and the polling runs inside exec()'s nested event loop.
    explicit ModalResponder(std::function<bool(QWidget*)> action)
        : act(std::move(action))
    {
        connect(&timer, &QTimer::timeout, this, [this] {
            // 500 ticks of 10 ms give up after 5 s; handled then stays 0, which the caller's
            // QCOMPARE reports.
            if (++ticks > 500) {
                timer.stop();
                return;
            }
            QWidget* modal = QApplication::activeModalWidget();
            // A false return from act, such as for a different modal widget, keeps polling.
            if (modal && act(modal)) {
                ++handled;
                timer.stop();
            }
        });
        timer.start(10);
    }
    // At most 1, because the timer stops at the first accepted widget.
    int handled = 0;

private:
    std::function<bool(QWidget*)> act;
    // Destroyed with the object, so leaving the scope of a responder also ends its polling.
    QTimer timer;
    int ticks = 0;
};

// A message-box answer: records the box's text and clicks the given button.
std::function<bool(QWidget*)> answer(QMessageBox::StandardButton button, QString* text)
{
    // Returns false for anything that is not a message box offering that button, which lets
    // ModalResponder go on waiting; the text is read before the click closes the box.
    return [button, text](QWidget* widget) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (!box || !box->button(button))
            return false;
        *text = box->text();
        QTest::mouseClick(box->button(button), Qt::LeftButton);
        return true;
    };
}

// Stands in for the laser systems: answers every request from a loopback sender with the
// replies queued for it.
class Responder : public QObject
{
public:
    // Port 0 lets the system pick a free port; a failed bind leaves port() at 0, which init
    // rejects.
    Responder()
    {
        socket.bind(QHostAddress(QHostAddress::LocalHost), 0);
        connect(&socket, &QUdpSocket::readyRead, this, [this] {
            while (socket.hasPendingDatagrams()) {
                const QNetworkDatagram request = socket.receiveDatagram();
                // Every request is recorded, including those from non-loopback senders, which get
                // no reply.
                requests.append(request.data());
                if (!request.senderAddress().isLoopback())
                    continue;
                // Each request receives the whole reply list in order, so a test sets replies
                // before calling search(); an empty list sends nothing.
                for (const QByteArray& reply : qAsConst(replies))
                    socket.writeDatagram(reply, request.senderAddress(), quint16(request.senderPort()));
            }
        });
    }
    quint16 port() const { return socket.localPort(); }

    QList<QByteArray> requests;
    QList<QByteArray> replies;

private:
    QUdpSocket socket;
};

// Builds a 34-byte reply: the four tag bytes also used as the request, four address bytes, the
// port and module type as little-endian 16-bit values, a 21-byte name field that is cut or padded
// with NUL, and a final byte that XORs all 33 bytes before it. For example, port 0x2711 (10001) is
// appended as 0x11 followed by 0x27.
QByteArray reply(const QByteArray& address, quint16 port, quint16 moduleType, const QByteArray& name)
{
    QByteArray data = QByteArray::fromHex("B927E0C1") + address;
    data.append(char(port & 0xFF)).append(char(port >> 8));
    data.append(char(moduleType & 0xFF)).append(char(moduleType >> 8));
    data.append(name.left(21).leftJustified(21, '\0'));
    char check = 0;
    for (char byte : qAsConst(data))
        check ^= byte;
    data.append(check);
    return data;
}

QByteArray ip(int a, int b, int c, int d)
{
    QByteArray bytes;
    bytes.append(char(a)).append(char(b)).append(char(c)).append(char(d));
    return bytes;
}

} // namespace

class TestDialogUdpDiscovery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void requestAndForm();
    void replyListed_data();
    void replyListed();
    void invalidRepliesIgnored_data();
    void invalidRepliesIgnored();
    void repeatedRepliesAndNewSearch();
    void hostAddressChangeRebindsOnly();
    void okAddsPort_data();
    void okAddsPort();
    void okRefused_data();
    void okRefused();
    void existingPortAsksBeforeReplacing();

private:
    // Opens the dialog bound to the loopback address with its first request answered.
    void openDialog();
    void search();

    std::unique_ptr<KVHandler> handler;
    std::unique_ptr<Responder> responder;
    std::unique_ptr<DialogDeviceScan> dialog;
    // Handed to the dialog by pointer; it holds "unchanged" until an accepted OK writes the chosen
    // name into it.
    QString resultName;
};

// The fake serial ports stay installed for the whole run, and loopback must be a host address
// because openDialog selects 127.0.0.1.
void TestDialogUdpDiscovery::initTestCase()
{
    KVPipeListHandler::setSerialPortSource(fakeSerialPorts);
    QVERIFY(KVNetworkPipe::getMachineHostAddresses().contains("127.0.0.1"));
}

void TestDialogUdpDiscovery::init()
{
    // Removes the user-scope INI settings file, so each test starts with no stored dialog values.
    QFile::remove(QSettings(QSettings::IniFormat, QSettings::UserScope, "Orvane", "Orvane").fileName());
    handler = std::make_unique<KVHandler>();
    responder = std::make_unique<Responder>();
    QVERIFY(responder->port() != 0);
    // Sends the dialog's discovery requests to the responder's port on localhost.
    DialogDeviceScan::setDiscoveryEndpoint(QHostAddress::LocalHost, responder->port(), 0);
    resultName = "unchanged";
}

void TestDialogUdpDiscovery::cleanup()
{
    // The dialog goes first because it keeps raw pointers to the handler and resultName.
    dialog.reset();
    responder.reset();
    handler.reset();
    DialogDeviceScan::resetDiscoveryEndpoint();
}

void TestDialogUdpDiscovery::cleanupTestCase()
{
    KVPipeListHandler::setSerialPortSource(nullptr);
}

void TestDialogUdpDiscovery::openDialog()
{
    // Waiting for the constructor's request before anything else keeps it out of the counts taken
    // by later searches.
    dialog = std::make_unique<DialogDeviceScan>(handler.get(), &resultName, nullptr);
    dialog->show();
    QTRY_COMPARE(responder->requests.size(), 1); // sent by the constructor
    auto* host = child<QComboBox>(dialog.get(), "cBox_HostIP");
    host->setCurrentIndex(host->findText("127.0.0.1"));
    QCOMPARE(host->currentText(), QString("127.0.0.1"));
}

void TestDialogUdpDiscovery::search()
{
    const int before = responder->requests.size();
    // QTRY_COMPARE keeps the event loop running until exactly one new request has arrived, or
    // fails after its default timeout.
    QTest::mouseClick(child<QPushButton>(dialog.get(), "pB_scan"), Qt::LeftButton);
    QTRY_COMPARE(responder->requests.size(), before + 1);
}

void TestDialogUdpDiscovery::requestAndForm()
{
    openDialog();
    // Both the request sent by the constructor and the one sent by a scan consist of the four tag
    // bytes alone.
    QCOMPARE(responder->requests.first(), QByteArray::fromHex("B927E0C1"));
    search();
    QCOMPARE(responder->requests.last(), QByteArray::fromHex("B927E0C1"));

    QCOMPARE(dialog->windowTitle(), QString("UDP device discovery"));
    QCOMPARE(child<QLabel>(dialog.get(), "lblSupport")->text(),
             QString("Please note! Currently only supported by following systems:\nUlvane-XPS"));
    auto* protocol = child<QComboBox>(dialog.get(), "cBox_Protocol");
    QCOMPARE(protocol->count(), 2);
    QCOMPARE(protocol->itemText(0), QString("TCP"));
    QCOMPARE(protocol->itemText(1), QString("UDP"));
    QCOMPARE(protocol->currentText(), QString("TCP"));
    QCOMPARE(child<QComboBox>(dialog.get(), "cBox_HostIP")->count(),
             KVNetworkPipe::getMachineHostAddresses().size());
    QCOMPARE(child<QSpinBox>(dialog.get(), "sBox_HostPort")->value(), 10001);
    QCOMPARE(child<QSpinBox>(dialog.get(), "sBox_Timeout")->value(), 250);
    QVERIFY(child<QLabel>(dialog.get(), "ErrorString")->isHidden());
    QVERIFY(child<QLabel>(dialog.get(), "ErrorIcon")->isHidden());
    QCOMPARE(child<QComboBox>(dialog.get(), "cBox_foundDevices")->count(), 0);
}

void TestDialogUdpDiscovery::replyListed_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("moduleType");

    // The port is shown in decimal (0x2711 as "10001"), and the module type in hex without leading
    // zeros, so 0x008C appears as "0x8C" and 0 as "0x0".
    QTest::newRow("typical") << reply(ip(192, 168, 1, 50), 0x2711, 0x008C, "Ulvane-XPS 12")
                             << "Ulvane-XPS 12" << "192.168.1.50" << "10001" << "0x8C";
    // A 21-character name fills the field with no NUL after it and is still listed whole.
    QTest::newRow("full name field") << reply(ip(10, 0, 0, 255), 65535, 0xABCD, "ABCDEFGHIJKLMNOPQRSTU")
                                     << "ABCDEFGHIJKLMNOPQRSTU" << "10.0.0.255" << "65535" << "0xABCD";
    QTest::newRow("empty name") << reply(ip(1, 2, 3, 4), 1, 0, QByteArray()) << "" << "1.2.3.4" << "1"
                                << "0x0";
    // The name bytes are read as UTF-8; 258 is sent as the bytes 0x02, 0x01.
    QTest::newRow("utf-8 name") << reply(ip(0, 0, 0, 0), 258, 0x0100, QString("Lasér").toUtf8())
                                << QString("Lasér") << "0.0.0.0" << "258" << "0x100";
}

void TestDialogUdpDiscovery::replyListed()
{
    QFETCH(QByteArray, datagram);
    QFETCH(QString, name);
    QFETCH(QString, address);
    QFETCH(QString, port);
    QFETCH(QString, moduleType);

    openDialog();
    // Set after openDialog, so only the scan's request is answered.
    responder->replies = {datagram};
    search();
    auto* found = child<QComboBox>(dialog.get(), "cBox_foundDevices");
    QTRY_COMPARE(found->count(), 1);
    QCOMPARE(found->itemText(0), name);
    QCOMPARE(found->currentIndex(), 0);
    QCOMPARE(child<QLabel>(dialog.get(), "label_IP")->text(), address);
    QCOMPARE(child<QLabel>(dialog.get(), "label_Port")->text(), port);
    QCOMPARE(child<QLabel>(dialog.get(), "label_ModuleType")->text(), moduleType);
    // The address the reply really came from is shown beside the claimed one.
    QVERIFY(child<QLabel>(dialog.get(), "label_SenderIP")->text().contains("127.0.0.1"));
}

void TestDialogUdpDiscovery::invalidRepliesIgnored_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<bool>("checkMessage");

    const QByteArray good = reply(ip(192, 0, 2, 1), 10001, 0x8C, "Bad");
    QByteArray wrongCheck = good;
    // Flips bit 0 of the check byte, the last of the 34 bytes.
    wrongCheck[33] = char(wrongCheck.at(33) ^ 0x01);
    QByteArray otherTag = good;
    otherTag[0] = char(0xB8);
    // 0xB9 and 0xB8 differ only in bit 0, so flipping bit 0 of the check byte keeps the XOR right
    // and leaves only the tag wrong.
    otherTag[33] = char(otherTag.at(33) ^ 0x01); // a correct check byte for the changed tag

    QTest::newRow("wrong check byte") << wrongCheck << true;
    // Only the wrong check byte is expected to log the CRC message; wrong lengths and tags are
    // dropped without it being checked.
    QTest::newRow("33 bytes") << good.left(33) << false;
    QTest::newRow("35 bytes") << good + QByteArray(1, '\0') << false;
    QTest::newRow("other tag") << otherTag << false;
    QTest::newRow("3 bytes") << QByteArray::fromHex("B927E0") << false;
    // The bare request, for example an echo of the dialog's own request, is not listed as a
    // device.
    QTest::newRow("request echo") << QByteArray::fromHex("B927E0C1") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestDialogUdpDiscovery::invalidRepliesIgnored()
{
    QFETCH(QByteArray, datagram);
    QFETCH(bool, checkMessage);

    openDialog();
    if (checkMessage) {
        TestEnvironment::keepDebugOutput(); // the message is checked even where debug output is off
        // ignoreMessage also makes the test fail if this debug message is never printed.
        QTest::ignoreMessage(QtDebugMsg, "UDP discovery: CRC mismatch");
    }
    // The bad datagram arrives first; a good reply right behind it must still be listed.
    responder->replies = {datagram, reply(ip(192, 0, 2, 2), 10002, 0x8D, "Good")};
    search();
    auto* found = child<QComboBox>(dialog.get(), "cBox_foundDevices");
    QTRY_COMPARE(found->count(), 1);
    QCOMPARE(found->itemText(0), QString("Good"));
    QCOMPARE(child<QLabel>(dialog.get(), "label_IP")->text(), QString("192.0.2.2"));
}

void TestDialogUdpDiscovery::repeatedRepliesAndNewSearch()
{
    openDialog();
    const QByteArray one = reply(ip(192, 0, 2, 5), 10001, 0x8C, "Twice");
    // Identical replies are not merged; each datagram becomes its own entry, in arrival order.
    responder->replies = {one, one, reply(ip(192, 0, 2, 6), 10001, 0x8C, "Other")};
    search();
    auto* found = child<QComboBox>(dialog.get(), "cBox_foundDevices");
    QTRY_COMPARE(found->count(), 3);
    QCOMPARE(found->itemText(0), QString("Twice"));
    QCOMPARE(found->itemText(1), QString("Twice"));

    found->setCurrentIndex(2);
    // Selecting an entry updates the detail labels at once, without waiting.
    QCOMPARE(child<QLabel>(dialog.get(), "label_IP")->text(), QString("192.0.2.6"));

    responder->replies.clear();
    QTest::mouseClick(child<QPushButton>(dialog.get(), "pB_scan"), Qt::LeftButton);
    // The click empties the list before any reply could arrive, so no QTRY is needed.
    QCOMPARE(found->count(), 0);
    // An emptied list leaves the details as they were.
    QCOMPARE(child<QLabel>(dialog.get(), "label_IP")->text(), QString("192.0.2.6"));
}

void TestDialogUdpDiscovery::hostAddressChangeRebindsOnly()
{
    openDialog();
    responder->replies = {reply(ip(192, 0, 2, 7), 10001, 0x8C, "Kept")};
    search();
    auto* found = child<QComboBox>(dialog.get(), "cBox_foundDevices");
    QTRY_COMPARE(found->count(), 1);

    auto* host = child<QComboBox>(dialog.get(), "cBox_HostIP");
    // Skipped only after the first search, so the listing is still checked on machines with one
    // address.
    if (host->count() < 2)
        QSKIP("this computer has only one IPv4 address");
    auto* socket = dialog->findChild<QUdpSocket*>();
    QVERIFY(socket);
    QCOMPARE(socket->localAddress(), QHostAddress(QHostAddress::LocalHost));
    // Picks whichever entry is not current, so the change really triggers a rebind.
    const int other = host->currentIndex() == 0 ? 1 : 0;
    host->setCurrentIndex(other);
    QCOMPARE(socket->localAddress(), QHostAddress(host->itemText(other)));
    QCOMPARE(found->count(), 1);
    // Loopback datagrams are queued at once: a request sent by the rebind would be counted
    // together with the one of the next search.
    search();
    // One request from the constructor and one per search: a change of host address rebinds the
    // socket without sending a request or clearing the found devices.
    QCOMPARE(responder->requests.size(), 3);
}

void TestDialogUdpDiscovery::okAddsPort_data()
{
    QTest::addColumn<QString>("protocolText");
    QTest::addColumn<QAbstractSocket::SocketType>("protocol");
    QTest::newRow("TCP") << "TCP" << QAbstractSocket::TcpSocket;
    QTest::newRow("UDP") << "UDP" << QAbstractSocket::UdpSocket;
}

void TestDialogUdpDiscovery::okAddsPort()
{
    QFETCH(QString, protocolText);
    QFETCH(QAbstractSocket::SocketType, protocol);

    openDialog();
    responder->replies = {reply(ip(192, 0, 2, 10), 10001, 0x8C, "First"),
                          reply(ip(192, 0, 2, 11), 10005, 0x8C, "Second")};
    search();
    auto* found = child<QComboBox>(dialog.get(), "cBox_foundDevices");
    QTRY_COMPARE(found->count(), 2);
    found->setCurrentIndex(1);
    auto* protocolBox = child<QComboBox>(dialog.get(), "cBox_Protocol");
    protocolBox->setCurrentIndex(protocolBox->findText(protocolText));
    auto* hostPort = child<QSpinBox>(dialog.get(), "sBox_HostPort");
    hostPort->selectAll();
    // selectAll makes the typed digits replace the spin box's value rather than extend it.
    QTest::keyClicks(hostPort, "10007");
    auto* timeout = child<QSpinBox>(dialog.get(), "sBox_Timeout");
    timeout->selectAll();
    QTest::keyClicks(timeout, "400");

    QTest::mouseClick(child<QDialogButtonBox>(dialog.get(), "buttonBox")->button(QDialogButtonBox::Ok),
                      Qt::LeftButton);
    // Clicking OK accepts the dialog synchronously, so result() is already set without exec().
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QCOMPARE(resultName, QString("Second"));
    // Only the selected entry becomes a pipe, named after the reply's name field; "First" is not
    // added.
    const KVPipeListEntry entry = handler->GetPipe("Second");
    QVERIFY(entry.isValid());
    QVERIFY(!entry.pipeSerial());
    QVERIFY(handler->GetPipeNames(false).contains("Second"));
    // The client port also comes from the reply fields, while host address, host port, timeout and
    // protocol come from the form.
    QCOMPARE(entry.pipeClientAddress(), QString("192.0.2.11")); // as the reply claims it
    QCOMPARE(entry.pipeClientPort(), 10005);
    QCOMPARE(entry.pipeHostAddress(), QString("127.0.0.1"));
    QCOMPARE(entry.pipeHostPort(), 10007);
    QCOMPARE(entry.pipeTimeout(), 400);
    QCOMPARE(entry.pipeProtocol(), protocol);
    QVERIFY(!handler->GetPipe("First").isValid());
}

void TestDialogUdpDiscovery::okRefused_data()
{
    QTest::addColumn<QList<QByteArray>>("replies");
    QTest::addColumn<QString>("expected");

    const QString badName = "Port name can't be empty, start with 'COMx' or contain neither '\\' or '/'";
    // OK with an empty device list gets the same name error as a bad name.
    QTest::newRow("no reply") << QList<QByteArray>() << badName;
    QTest::newRow("empty name") << QList<QByteArray>{reply(ip(192, 0, 2, 1), 1, 1, QByteArray())} << badName;
    QTest::newRow("COM name") << QList<QByteArray>{reply(ip(192, 0, 2, 1), 1, 1, "COM1")} << badName;
    QTest::newRow("slash") << QList<QByteArray>{reply(ip(192, 0, 2, 1), 1, 1, "a/b")} << badName;
    // The reply's name matches the fake serial port, which is reported as a clash instead of being
    // replaced.
    QTest::newRow("serial port name") << QList<QByteArray>{reply(ip(192, 0, 2, 1), 1, 1, "ttyS0")}
                                      << "Port name already exists";
}

void TestDialogUdpDiscovery::okRefused()
{
    QFETCH(QList<QByteArray>, replies);
    QFETCH(QString, expected);

    openDialog();
    responder->replies = replies;
    search();
    auto* found = child<QComboBox>(dialog.get(), "cBox_foundDevices");
    // For the "no reply" row this compares with 0 and passes at once.
    QTRY_COMPARE(found->count(), replies.size());
    const QStringList portsBefore = handler->GetPipeNames(true);

    QTest::mouseClick(child<QDialogButtonBox>(dialog.get(), "buttonBox")->button(QDialogButtonBox::Ok),
                      Qt::LeftButton);
    // A refused OK keeps the dialog open, leaves the pipe list, the serial port ttyS0 and
    // resultName untouched, and shows the error icon.
    QVERIFY(dialog->isVisible());
    QVERIFY(child<QLabel>(dialog.get(), "ErrorIcon")->isVisible());
    QCOMPARE(child<QLabel>(dialog.get(), "ErrorString")->text(), expected);
    QCOMPARE(handler->GetPipeNames(true), portsBefore);
    QVERIFY(handler->GetPipe("ttyS0").pipeSerial());
    QCOMPARE(resultName, QString("unchanged"));
}

void TestDialogUdpDiscovery::existingPortAsksBeforeReplacing()
{
    QCOMPARE(handler->NetworkPipeAdd("Laser", "127.0.0.1", 2000, "10.1.2.3", 3000, QAbstractSocket::TcpSocket,
                                     150, false),
             PipeOk);
    // The extended name serves as a snapshot that shows whether the declined answer left the
    // port's settings alone.
    const QString before = handler->GetExtendedPipeName("Laser");
    openDialog();
    responder->replies = {reply(ip(192, 0, 2, 99), 10009, 0x8C, "Laser")};
    search();
    QTRY_COMPARE(child<QComboBox>(dialog.get(), "cBox_foundDevices")->count(), 1);
    QPushButton* ok = child<QDialogButtonBox>(dialog.get(), "buttonBox")->button(QDialogButtonBox::Ok);

    // Declined: nothing changes and the dialog stays open.
    QString question;
    {
        // Created before the click, because the click does not return until the question's exec()
        // has ended.
        ModalResponder no(answer(QMessageBox::No, &question));
        QTest::mouseClick(ok, Qt::LeftButton);
        QCOMPARE(no.handled, 1);
    }
    QVERIFY(question.contains("'Laser'"));
    QVERIFY(question.contains("10.1.2.3:3000"));   // the port as configured
    QVERIFY(question.contains("192.0.2.99:10009")); // the address the reply claims
    QVERIFY(question.contains("127.0.0.1"));        // where the reply came from
    QVERIFY(dialog->isVisible());
    QCOMPARE(handler->GetExtendedPipeName("Laser"), before);
    QCOMPARE(resultName, QString("unchanged"));

    // Accepted: the port is replaced.
    {
        // The same question comes back; this time Yes lets the reply's claimed address and port
        // overwrite the stored ones.
        ModalResponder yes(answer(QMessageBox::Yes, &question));
        QTest::mouseClick(ok, Qt::LeftButton);
        QCOMPARE(yes.handled, 1);
    }
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QCOMPARE(resultName, QString("Laser"));
    QCOMPARE(handler->GetPipe("Laser").pipeClientAddress(), QString("192.0.2.99"));
    QCOMPARE(handler->GetPipe("Laser").pipeClientPort(), 10009);
}

// Runs the slots under a QApplication, as the widgets need; the .moc include is required because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestDialogUdpDiscovery)
#include "tst_dialogudpdiscovery.moc"
