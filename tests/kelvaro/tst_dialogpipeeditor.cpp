/*
 * Drives the network port editor and the collection name dialog with simulated keyboard and mouse
 * input, then checks both the widgets and what the KVHandler holds afterwards. Before each case,
 * init() builds a fresh handler from an empty settings file that holds two network ports, Laser on
 * TCP and Laser2 on UDP, and cleanup() destroys it. initTestCase installs a serial port source
 * that reports only ttyS0, so clashes with serial port names behave the same on every machine.
 * Widgets are found by object name, and each dialog writes its accepted name back through the
 * QString pointer it was given.
 */
#include "dialogpipecollection.h"
#include "dialogpipeeditor.h"
#include "kvhandler.h"
#include "kvnetworkpipe.h"
#include "kvpipelisthandler.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QtTest>

#include <memory>

namespace {

// Serial port source for the whole run. Reporting exactly ttyS0 lets the tests check that a
// network port can't take a serial port's name, and that opening the editor on a serial port falls
// back to a new-port form.
QList<KVPipeListHandler::tSerialPortFound> fakeSerialPorts()
{
    KVPipeListHandler::tSerialPortFound port;
    port.portName = QStringLiteral("ttyS0");
    return {port};
}

// Looks a widget up by object name and aborts the whole run with qFatal when it is absent, so a
// renamed form widget fails at once instead of causing a null dereference.
template<typename T>
T* child(QWidget* parent, const char* name)
{
    T* widget = parent->findChild<T*>(QLatin1String(name));
    if (!widget)
        qFatal("widget %s not found", name);
    return widget;
}

// Replaces the whole text of a line edit the way a user does: select all, erase, type.
void retype(QLineEdit* edit, const QString& text)
{
    // Focus comes first so the key events reach this edit. Ctrl+A and Backspace clear any text,
    // and keyClicks then sends one key event per character, so any input mask or validator on the
    // edit sees the text the way a user's typing would.
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// Clicks the standard button with the mouse, so the dialog's own accept or reject path runs,
// including the checks that can refuse the input and keep the dialog open.
void clickButton(QDialogButtonBox* box, QDialogButtonBox::StandardButton which)
{
    QTest::mouseClick(box->button(which), Qt::LeftButton);
}

} // namespace

// QtTest calls init() and cleanup() around every test function and around every data row. Each
// _data function supplies the rows for the test of the same name.
class TestDialogPipeEditor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    // Network port editor.
    void newPortForm();
    void newPortAccepted();
    void editForm();
    void editUnknownHostAddressTakesFirst();
    void editRenamesAndChangesValues();
    void zeroPaddedAddressIsDecimal_data();
    void zeroPaddedAddressIsDecimal();
    void refusals_data();
    void refusals();
    void cancelLeavesEverything_data();
    void cancelLeavesEverything();
    void serialPortIsNotEdited();
    void facadeCreatesEditor();

    // Collection name dialog.
    void collectionAccepted_data();
    void collectionAccepted();
    void collectionRefusals_data();
    void collectionRefusals();

private:
    // Recreated for every case and released in cleanup(), so no case sees the ports or collections
    // another case left behind.
    std::unique_ptr<KVHandler> handler;
    // First entry of the machine's host address list. The editor preselects it for a new port and
    // falls back to it when a stored local address is not in the list.
    QString firstHostAddress;
};

void TestDialogPipeEditor::initTestCase()
{
    // Installed before any handler exists, so every KVHandler built in init() sees ttyS0.
    KVPipeListHandler::setSerialPortSource(fakeSerialPorts);
    const QStringList addresses = KVNetworkPipe::getMachineHostAddresses();
    QVERIFY2(addresses.contains("127.0.0.1"), "the loopback address must be among the host addresses");
    firstHostAddress = addresses.first();
}

void TestDialogPipeEditor::init()
{
    // Deletes the user-scope INI settings file, so nothing an earlier case wrote is still there
    // when the new handler starts.
    QFile::remove(QSettings(QSettings::IniFormat, QSettings::UserScope, "Orvane", "Orvane").fileName());
    handler = std::make_unique<KVHandler>();
    // Two ports that every case can edit or compare against: Laser, TCP with timeout 150, and
    // Laser2, UDP with timeout 120.
    QCOMPARE(handler->NetworkPipeAdd("Laser", "127.0.0.1", 2000, "10.1.2.3", 3000, QAbstractSocket::TcpSocket,
                                     150, false),
             PipeOk);
    QCOMPARE(handler->NetworkPipeAdd("Laser2", "127.0.0.1", 2001, "10.1.2.4", 3001, QAbstractSocket::UdpSocket,
                                     120, false),
             PipeOk);
}

void TestDialogPipeEditor::cleanup()
{
    // Stack-allocated dialogs in the test functions are already out of scope when this runs, so
    // the handler outlives every dialog built on it.
    handler.reset();
}

void TestDialogPipeEditor::cleanupTestCase()
{
    // Clears the source installed in initTestCase.
    KVPipeListHandler::setSerialPortSource(nullptr);
}

// An explicit title is taken as it is. With a null title and true as the fourth argument, the
// editor uses 'Append network connection' and shows 'New connection' in a disabled name field.
// 'Unknown' matches no port, so every field shows the new-port defaults and the error label and
// icon stay hidden.
void TestDialogPipeEditor::newPortForm()
{
    QString name = "Unknown";
    DialogPipeEditor titled(handler.get(), "Create new network port", &name, false, -1, -1, nullptr);
    QCOMPARE(titled.windowTitle(), QString("Create new network port"));

    DialogPipeEditor editor(handler.get(), QString(), &name, true, -1, -1, nullptr);
    QCOMPARE(editor.windowTitle(), QString("Append network connection"));
    QCOMPARE(child<QLineEdit>(&editor, "lineEditPipeName")->text(), QString("New connection"));
    QVERIFY(!child<QLineEdit>(&editor, "lineEditPipeName")->isEnabled());
    QCOMPARE(child<QComboBox>(&editor, "cmbProtocol")->currentText(), QString("UDP"));
    QCOMPARE(child<QComboBox>(&editor, "cmbLocalAddress")->currentText(), firstHostAddress);
    QCOMPARE(child<QSpinBox>(&editor, "sbLocalPort")->value(), 10001);
    QCOMPARE(child<QLineEdit>(&editor, "lineEditRemoteAddress")->text(), QString("192.168.1.100"));
    QCOMPARE(child<QSpinBox>(&editor, "sbRemotePort")->value(), 10001);
    QCOMPARE(child<QSpinBox>(&editor, "sbTimeout")->value(), 100);
    QVERIFY(child<QLabel>(&editor, "ErrorString")->isHidden());
    QVERIFY(child<QLabel>(&editor, "ErrorIcon")->isHidden());
}

// Accepting a new port after changing only its name and local address stores a network port whose
// other values are the form's defaults, and writes the accepted name back into name.
void TestDialogPipeEditor::newPortAccepted()
{
    QString name = "New";
    DialogPipeEditor editor(handler.get(), "Create new network port", &name, false, -1, -1, nullptr);
    editor.show();
    retype(child<QLineEdit>(&editor, "lineEditPipeName"), "Welder");
    auto* host = child<QComboBox>(&editor, "cmbLocalAddress");
    // Picks loopback explicitly so the stored host address doesn't depend on which address the
    // machine lists first.
    host->setCurrentIndex(host->findText("127.0.0.1"));
    clickButton(child<QDialogButtonBox>(&editor, "buttonBox"), QDialogButtonBox::Ok);

    QCOMPARE(editor.result(), int(QDialog::Accepted));
    QVERIFY(!editor.isVisible());
    QCOMPARE(name, QString("Welder"));
    const KVPipeListEntry entry = handler->GetPipe("Welder");
    QVERIFY(entry.isValid());
    QVERIFY(!entry.pipeSerial());
    QCOMPARE(entry.pipeHostAddress(), QString("127.0.0.1"));
    QCOMPARE(entry.pipeHostPort(), 10001);
    QCOMPARE(entry.pipeClientAddress(), QString("192.168.1.100"));
    QCOMPARE(entry.pipeClientPort(), 10001);
    QCOMPARE(entry.pipeProtocol(), QAbstractSocket::UdpSocket);
    QCOMPARE(entry.pipeTimeout(), 100);
}

// An existing network port name with a null title gives the title 'Edit network connection'. Every
// stored value of the port is loaded, and the name field is enabled so the port can be renamed.
void TestDialogPipeEditor::editForm()
{
    QString name = "Laser";
    DialogPipeEditor editor(handler.get(), QString(), &name, false, -1, -1, nullptr);
    QCOMPARE(editor.windowTitle(), QString("Edit network connection"));
    QCOMPARE(child<QLineEdit>(&editor, "lineEditPipeName")->text(), QString("Laser"));
    QVERIFY(child<QLineEdit>(&editor, "lineEditPipeName")->isEnabled());
    QCOMPARE(child<QComboBox>(&editor, "cmbProtocol")->currentText(), QString("TCP"));
    QCOMPARE(child<QComboBox>(&editor, "cmbLocalAddress")->currentText(), QString("127.0.0.1"));
    QCOMPARE(child<QSpinBox>(&editor, "sbLocalPort")->value(), 2000);
    QCOMPARE(child<QLineEdit>(&editor, "lineEditRemoteAddress")->text(), QString("10.1.2.3"));
    QCOMPARE(child<QSpinBox>(&editor, "sbRemotePort")->value(), 3000);
    QCOMPARE(child<QSpinBox>(&editor, "sbTimeout")->value(), 150);

    // Accepting unchanged re-adds the port with the same values.
    editor.show();
    clickButton(child<QDialogButtonBox>(&editor, "buttonBox"), QDialogButtonBox::Ok);
    QCOMPARE(editor.result(), int(QDialog::Accepted));
    QCOMPARE(name, QString("Laser"));
    const KVPipeListEntry entry = handler->GetPipe("Laser");
    QCOMPARE(entry.pipeClientAddress(), QString("10.1.2.3"));
    QCOMPARE(entry.pipeProtocol(), QAbstractSocket::TcpSocket);
    // The extended name is built from Laser's values as name, '-', protocol, ': ', local
    // address:port, ' -> ', remote address:port.
    QCOMPARE(entry.pipeExtendedName(), QString("Laser-TCP: 127.0.0.1:2000 -> 10.1.2.3:3000"));
}

// Moved is stored with a local address the machine is expected not to have. The combo box
// therefore falls back to index 0, and accepting without changes replaces the stored address with
// the first host address.
void TestDialogPipeEditor::editUnknownHostAddressTakesFirst()
{
    QCOMPARE(handler->NetworkPipeAdd("Moved", "203.0.113.77", 1, "10.0.0.1", 2, QAbstractSocket::UdpSocket, 100,
                                     false),
             PipeOk);
    QString name = "Moved";
    DialogPipeEditor editor(handler.get(), QString(), &name, false, -1, -1, nullptr);
    QCOMPARE(child<QComboBox>(&editor, "cmbLocalAddress")->currentIndex(), 0);
    editor.show();
    clickButton(child<QDialogButtonBox>(&editor, "buttonBox"), QDialogButtonBox::Ok);
    QCOMPARE(editor.result(), int(QDialog::Accepted));
    QCOMPARE(handler->GetPipe("Moved").pipeHostAddress(), firstHostAddress);
}

void TestDialogPipeEditor::editRenamesAndChangesValues()
{
    // Both collection calls return an error text, which is empty on success.
    QVERIFY(handler->CollectionAdd("Line").isEmpty());
    QVERIFY(handler->CollectionAddPipe("Line", "Laser").isEmpty());

    QString name = "Laser";
    DialogPipeEditor editor(handler.get(), QString(), &name, false, -1, -1, nullptr);
    editor.show();
    retype(child<QLineEdit>(&editor, "lineEditPipeName"), "Cutter");
    retype(child<QLineEdit>(&editor, "lineEditRemoteAddress"), "10.0.0.9");
    auto* protocol = child<QComboBox>(&editor, "cmbProtocol");
    protocol->setCurrentIndex(protocol->findText("UDP"));
    clickButton(child<QDialogButtonBox>(&editor, "buttonBox"), QDialogButtonBox::Ok);

    QCOMPARE(editor.result(), int(QDialog::Accepted));
    QCOMPARE(name, QString("Cutter"));
    // The old name must be gone, which shows the rename replaced the entry instead of adding a
    // second one.
    QVERIFY(!handler->GetPipe("Laser").isValid());
    const KVPipeListEntry entry = handler->GetPipe("Cutter");
    QCOMPARE(entry.pipeClientAddress(), QString("10.0.0.9"));
    QCOMPARE(entry.pipeProtocol(), QAbstractSocket::UdpSocket);
    QCOMPARE(entry.pipeExtendedName(), QString("Cutter-UDP: 127.0.0.1:2000 -> 10.0.0.9:3000"));
    QCOMPARE(handler->GetCollectionPipeNames("Line"), QStringList{"Cutter"});
}

// Each row pairs the padded text typed into the remote field with the address the port must store.
// The second row checks that 010 is read as ten, where an octal reading would give eight.
void TestDialogPipeEditor::zeroPaddedAddressIsDecimal_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");

    QTest::newRow("009 is nine") << "127.000.000.009" << "127.0.0.9";
    QTest::newRow("010 is ten, not eight") << "192.168.001.010" << "192.168.1.10";
    QTest::newRow("all padded") << "010.000.000.001" << "10.0.0.1";
}

// The system address field's mask invites three digits per number: they are decimal numbers,
// and the port keeps the address in its plain form.
void TestDialogPipeEditor::zeroPaddedAddressIsDecimal()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);

    QString name = "Laser";
    DialogPipeEditor editor(handler.get(), QString(), &name, false, -1, -1, nullptr);
    editor.show();
    auto* remote = child<QLineEdit>(&editor, "lineEditRemoteAddress");
    retype(remote, typed);
    // The field itself still shows the padded text, so the zeros are dropped only when the port is
    // stored.
    QCOMPARE(remote->text(), typed);
    clickButton(child<QDialogButtonBox>(&editor, "buttonBox"), QDialogButtonBox::Ok);

    // An empty error label shows the padded address was taken as valid rather than refused.
    QCOMPARE(child<QLabel>(&editor, "ErrorString")->text(), QString());
    QCOMPARE(editor.result(), int(QDialog::Accepted));
    QCOMPARE(handler->GetPipe("Laser").pipeClientAddress(), kept);
    QCOMPARE(handler->GetExtendedPipeName("Laser"), QString("Laser-TCP: 127.0.0.1:2000 -> %1:3000").arg(kept));
}

// Rows cover refused input for a new port and for an edit of Laser. A remote of '.' means clear
// the field. When both the name and the remote are bad, the name message is expected. Name clashes
// are found without regard to case, including the edited port's own name in another case and the
// name of a serial port.
void TestDialogPipeEditor::refusals_data()
{
    QTest::addColumn<QString>("editName"); // empty: a new port
    QTest::addColumn<QString>("typedName");
    QTest::addColumn<QString>("typedRemote"); // empty: leave the field as it is
    QTest::addColumn<QString>("expected");

    const QString badName = "Port name can't be empty, start with 'COMx' or contain neither '\\' or '/'";
    const QString badRemote = "Remote address is not a valid IP-Address";
    QTest::newRow("new, empty name") << "" << "" << "" << badName;
    QTest::newRow("new, COM name") << "" << "COM3" << "" << badName;
    QTest::newRow("new, slash") << "" << "a/b" << "" << badName;
    QTest::newRow("new, backslash") << "" << "a\\b" << "" << badName;
    QTest::newRow("new, blank remote") << "" << "Fine" << "." << badRemote;
    QTest::newRow("new, remote and name bad") << "" << "" << "." << badName;
    QTest::newRow("edit, other port in other case") << "Laser" << "laser2" << "" << "Port name already exists";
    QTest::newRow("edit, own name in other case") << "Laser" << "LASER" << "" << "Port name already exists";
    QTest::newRow("edit, serial port name") << "Laser" << "ttyS0" << "" << "Port name already exists";
    // The rename must not happen when the addresses are refused afterwards.
    QTest::newRow("edit, rename with blank remote") << "Laser" << "Renamed" << "." << badRemote;
    QTest::newRow("edit, rename with partial remote") << "Laser" << "Renamed" << "10.1.." << badRemote;
}

// After a refused Ok, the dialog must stay open with the error shown, and the caller's name, the
// port list and Laser's values must all be unchanged. The same dialog must then accept corrected
// input, which shows that a refusal leaves nothing behind that blocks a later accept.
void TestDialogPipeEditor::refusals()
{
    QFETCH(QString, editName);
    QFETCH(QString, typedName);
    QFETCH(QString, typedRemote);
    QFETCH(QString, expected);

    const QStringList portsBefore = handler->GetPipeNames(true);
    const QString laserBefore = handler->GetExtendedPipeName("Laser");
    // No port is called New, so new-port rows open the empty form, while edit rows load the named
    // port.
    QString name = editName.isEmpty() ? QString("New") : editName;
    const QString nameBefore = name;

    DialogPipeEditor editor(handler.get(), "title", &name, false, -1, -1, nullptr);
    editor.show();
    retype(child<QLineEdit>(&editor, "lineEditPipeName"), typedName);
    if (!typedRemote.isEmpty()) {
        auto* remote = child<QLineEdit>(&editor, "lineEditRemoteAddress");
        // '.' stands for an empty field, because an empty column already means the field is left
        // as it is.
        retype(remote, typedRemote == "." ? QString() : typedRemote);
        // Checks the row itself: the remote text must really be invalid, or the expected message
        // could not appear.
        QVERIFY(!KVHandler::validIPEntry(remote->text()));
    }
    clickButton(child<QDialogButtonBox>(&editor, "buttonBox"), QDialogButtonBox::Ok);

    QVERIFY(editor.isVisible());
    QVERIFY(child<QLabel>(&editor, "ErrorString")->isVisible());
    QVERIFY(child<QLabel>(&editor, "ErrorIcon")->isVisible());
    QCOMPARE(child<QLabel>(&editor, "ErrorString")->text(), expected);
    QCOMPARE(child<QLineEdit>(&editor, "lineEditPipeName")->text(), typedName);
    QCOMPARE(name, nameBefore);
    // Comparing the whole name list catches both an added port and a rename carried out before the
    // remote address was refused.
    QCOMPARE(handler->GetPipeNames(true), portsBefore);
    QCOMPARE(handler->GetExtendedPipeName("Laser"), laserBefore);

    // The user corrects the input and tries again in the same dialog.
    retype(child<QLineEdit>(&editor, "lineEditPipeName"), "Fixed");
    retype(child<QLineEdit>(&editor, "lineEditRemoteAddress"), "10.2.3.4");
    clickButton(child<QDialogButtonBox>(&editor, "buttonBox"), QDialogButtonBox::Ok);
    QCOMPARE(editor.result(), int(QDialog::Accepted));
    QCOMPARE(name, QString("Fixed"));
    QCOMPARE(handler->GetPipe("Fixed").pipeClientAddress(), QString("10.2.3.4"));
}

void TestDialogPipeEditor::cancelLeavesEverything_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("Cancel button") << false;
    QTest::newRow("Escape key") << true;
}

// Both the Cancel button and the Escape key must reject the dialog, keep the caller's name and
// leave Laser untouched, even though another name was already typed.
void TestDialogPipeEditor::cancelLeavesEverything()
{
    QFETCH(bool, escape);
    const QString laserBefore = handler->GetExtendedPipeName("Laser");
    QString name = "Laser";
    DialogPipeEditor editor(handler.get(), QString(), &name, false, -1, -1, nullptr);
    editor.show();
    retype(child<QLineEdit>(&editor, "lineEditPipeName"), "Other");
    if (escape)
        QTest::keyClick(&editor, Qt::Key_Escape);
    else
        clickButton(child<QDialogButtonBox>(&editor, "buttonBox"), QDialogButtonBox::Cancel);
    QCOMPARE(editor.result(), int(QDialog::Rejected));
    QVERIFY(!editor.isVisible());
    QCOMPARE(name, QString("Laser"));
    QCOMPARE(handler->GetExtendedPipeName("Laser"), laserBefore);
    QVERIFY(!handler->GetPipe("Other").isValid());
}

// Opening the editor on the serial port ttyS0 does not load it. The form acts as for a new port,
// and Ok adds 'New connection' as a network port while ttyS0 stays serial.
void TestDialogPipeEditor::serialPortIsNotEdited()
{
    QString name = "ttyS0";
    DialogPipeEditor editor(handler.get(), QString(), &name, false, -1, -1, nullptr);
    QCOMPARE(editor.windowTitle(), QString("Append network connection"));
    QCOMPARE(child<QLineEdit>(&editor, "lineEditPipeName")->text(), QString("New connection"));
    editor.show();
    clickButton(child<QDialogButtonBox>(&editor, "buttonBox"), QDialogButtonBox::Ok);
    QCOMPARE(editor.result(), int(QDialog::Accepted));
    QVERIFY(handler->GetPipe("ttyS0").pipeSerial());
    QVERIFY(handler->GetPipe("New connection").isValid());
}

// The handler's factory passes on the title, the position (40, 50) and the parent, and true as the
// third argument disables the name field. The editor becomes a child of parent, so it is destroyed
// with parent when the function returns.
void TestDialogPipeEditor::facadeCreatesEditor()
{
    QWidget parent;
    QString name = "Laser2";
    DialogPipeEditor* editor = handler->GetPortEditorDialog("Edit", &name, true, 40, 50, &parent);
    QVERIFY(editor);
    QCOMPARE(editor->parentWidget(), &parent);
    QCOMPARE(editor->windowTitle(), QString("Edit"));
    QCOMPARE(editor->pos(), QPoint(40, 50));
    QVERIFY(!child<QLineEdit>(editor, "lineEditPipeName")->isEnabled());
    QCOMPARE(child<QLineEdit>(editor, "lineEditRemoteAddress")->text(), QString("10.1.2.4"));
    QCOMPARE(child<QSpinBox>(editor, "sbTimeout")->value(), 120);
}

// Rows give the mode, the starting name, the typed text and the full collection list expected
// afterwards. Alpha exists beforehand. An empty name is accepted when creating, and renaming Alpha
// to itself leaves a single Alpha.
void TestDialogPipeEditor::collectionAccepted_data()
{
    QTest::addColumn<bool>("renameMode");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("collections");

    QTest::newRow("create") << false << "New collection" << "Beta" << QStringList{"Alpha", "Beta"};
    QTest::newRow("create with empty name") << false << "New collection" << "" << QStringList{"", "Alpha"};
    QTest::newRow("rename") << true << "Alpha" << "Gamma" << QStringList{"Gamma"};
    QTest::newRow("rename to itself") << true << "Alpha" << "Alpha" << QStringList{"Alpha"};
}

// Alpha holds Laser, so the rename rows can check that the members move to the new name.
void TestDialogPipeEditor::collectionAccepted()
{
    QFETCH(bool, renameMode);
    QFETCH(QString, start);
    QFETCH(QString, typed);
    QFETCH(QStringList, collections);

    QVERIFY(handler->CollectionAdd("Alpha").isEmpty());
    QVERIFY(handler->CollectionAddPipe("Alpha", "Laser").isEmpty());
    QString name = start;
    DialogPipeCollection dialog(handler.get(), "Enter new collection name", &name, renameMode, nullptr);
    QCOMPARE(dialog.windowTitle(), QString("Enter new collection name"));
    auto* edit = child<QLineEdit>(&dialog, "lineEditCollectionName");
    QCOMPARE(edit->text(), start);
    QVERIFY(child<QLabel>(&dialog, "ErrorString")->isHidden());
    dialog.show();
    retype(edit, typed);
    clickButton(child<QDialogButtonBox>(&dialog, "butBoxOKCancel"), QDialogButtonBox::Ok);

    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(name, typed);
    QCOMPARE(handler->GetCollectionNames(), collections);
    if (renameMode)
        QCOMPARE(handler->GetCollectionPipeNames(typed), QStringList{"Laser"});
}

// Names the collection dialog refuses: a slash or a backslash, or a match with another existing
// collection in a different case, when creating or renaming.
void TestDialogPipeEditor::collectionRefusals_data()
{
    QTest::addColumn<bool>("renameMode");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");

    const QString badName = "Collection name can't contain neither '\\' or '/'";
    QTest::newRow("create with slash") << false << "New collection" << "a/b" << badName;
    QTest::newRow("create with backslash") << false << "New collection" << "a\\b" << badName;
    QTest::newRow("create existing in other case") << false << "New collection" << "ALPHA"
                                                   << "Collection name already exists";
    QTest::newRow("rename to other in other case") << true << "Alpha" << "bravo"
                                                   << "Collection name already exists";
    QTest::newRow("rename with slash") << true << "Alpha" << "x/y" << badName;
}

// After a refusal the dialog stays open and the caller's name and the collection list are
// unchanged. A following Cancel then rejects the dialog without writing the name back.
void TestDialogPipeEditor::collectionRefusals()
{
    QFETCH(bool, renameMode);
    QFETCH(QString, start);
    QFETCH(QString, typed);
    QFETCH(QString, expected);

    QVERIFY(handler->CollectionAdd("Alpha").isEmpty());
    QVERIFY(handler->CollectionAdd("Bravo").isEmpty());
    QString name = start;
    DialogPipeCollection dialog(handler.get(), "title", &name, renameMode, nullptr);
    dialog.show();
    retype(child<QLineEdit>(&dialog, "lineEditCollectionName"), typed);
    clickButton(child<QDialogButtonBox>(&dialog, "butBoxOKCancel"), QDialogButtonBox::Ok);

    QVERIFY(dialog.isVisible());
    QVERIFY(child<QLabel>(&dialog, "ErrorString")->isVisible());
    QCOMPARE(child<QLabel>(&dialog, "ErrorString")->text(), expected);
    QCOMPARE(name, start);
    QCOMPARE(handler->GetCollectionNames(), (QStringList{"Alpha", "Bravo"}));

    clickButton(child<QDialogButtonBox>(&dialog, "butBoxOKCancel"), QDialogButtonBox::Cancel);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(name, start);
}

// Creates the QApplication that the widgets need and runs every private slot of the test class.
QTEST_MAIN(TestDialogPipeEditor)
#include "tst_dialogpipeeditor.moc"
