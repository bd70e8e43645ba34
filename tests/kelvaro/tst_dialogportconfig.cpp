/*
 * Drives the port configuration dialog, and the editor, collection name and device scan dialogs it
 * opens modally, with simulated input against a KVHandler whose base state init() saves to the
 * user-scope INI file. Each test opens the dialog through open(), and the dialog rereads that
 * stored state when it opens. A dialog started with exec() blocks the test's click, so a
 * ModalResponder created before the click acts on it from inside the dialog's own event loop. The
 * device scan test answers discovery requests from a UDP socket bound to loopback.
 */
#include "dialogdevicescan.h"
#include "dialogpipecollection.h"
#include "dialogpipeeditor.h"
#include "dialogportconfig.h"
#include "kvhandler.h"
#include "kvpipelisthandler.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QNetworkDatagram>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QUdpSocket>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Two serial ports. init() puts ttyS1 into collection Line and leaves ttyS0 outside it, so
// filtering the lists by collection shows a difference.
QList<KVPipeListHandler::tSerialPortFound> fakeSerialPorts()
{
    QList<KVPipeListHandler::tSerialPortFound> ports;
    for (const char* name : {"ttyS0", "ttyS1"}) {
        KVPipeListHandler::tSerialPortFound port;
        port.portName = QLatin1String(name);
        ports.append(port);
    }
    return ports;
}

// Path of the INI file the handler writes. Tests compare its bytes before and after an action to
// tell whether that action saved anything.
QString iniPath()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, "Orvane", "Orvane").fileName();
}

QByteArray iniContent()
{
    // Returns an empty array when the file can't be opened, so two reads of a missing file compare
    // equal.
    QFile file(iniPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Aborts the run with qFatal when no widget has the name, so a renamed form widget fails at once.
template<typename T>
T* child(QWidget* parent, const char* name)
{
    T* widget = parent->findChild<T*>(QLatin1String(name));
    if (!widget)
        qFatal("widget %s not found", name);
    return widget;
}

// Item texts in display order, so a whole list can be compared in one QCOMPARE.
QStringList texts(const QListWidget* list)
{
    QStringList result;
    for (int i = 0; i < list->count(); ++i)
        result.append(list->item(i)->text());
    return result;
}

// Returns an empty string when the list has no current item.
QString currentText(const QListWidget* list)
{
    return list->currentItem() ? list->currentItem()->text() : QString();
}

// Presses the item like a user does, which also gives the list the keyboard focus.
bool clickItem(QListWidget* list, const QString& text)
{
    // Exactly one match is required. With no match or a duplicate the function returns false, so
    // the caller's QVERIFY fails before a click lands on the wrong row.
    const QList<QListWidgetItem*> items = list->findItems(text, Qt::MatchExactly);
    if (items.size() != 1)
        return false;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.first()).center());
    // Returns true only when the click both moved the focus to the list and made this row current.
    return list->hasFocus() && list->currentItem() == items.first();
}

// Clears and types the way a user does: focus, Ctrl+A, Backspace, then one key event per
// character.
void retype(QWidget* edit, const QString& text)
{
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// Selecting all makes the typed digits replace the old value. Each digit is a separate key event,
// so the box passes through intermediate values: typing 255 gives 2, then 25, then 255.
void retypeSpin(QSpinBox* box, int value)
{
    box->selectAll();
    QTest::keyClicks(box, QString::number(value));
}

// Deals with the next modal widget (a dialog or message box run by exec()) from the event loop
// that runs it: polls every 10 ms, for at most 5 s, until the action accepts a modal widget.
class ModalResponder : public QObject
{
public:
    // The QTimer fires from whichever event loop is running, including the nested loop exec()
    // starts, so the action runs while the modal widget blocks the test's click call. When the
    // action returns false the timer keeps running, so an action can wait for a dialog of its own
    // type or for a dialog to reach some state. After the first true the responder stops, so it
    // handles one widget at most.
    explicit ModalResponder(std::function<bool(QWidget*)> action)
        : act(std::move(action))
    {
        connect(&timer, &QTimer::timeout, this, [this] {
            // Every timeout counts, whether or not a widget was found. A responder whose widget
            // never appears therefore stops with handled at 0, which some tests use to assert that
            // no box was shown.
            if (++ticks > 500) {
                timer.stop();
                return;
            }
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && act(modal)) {
                ++handled;
                timer.stop();
            }
        });
        timer.start(10);
    }
    // Either 0 or 1, because the timer stops after the first accepted widget.
    int handled = 0;

private:
    std::function<bool(QWidget*)> act;
    // Declared after act, so it is destroyed first and can't fire into an action that is already
    // gone.
    QTimer timer;
    int ticks = 0;
};

// Title and text of the message box an answer() action clicked, kept so they can be checked after
// the box has closed.
struct BoxSeen {
    QString title;
    QString text;
};

// Builds an action that accepts only a QMessageBox offering the requested button. It copies the
// title and text into seen before the click closes the box, so seen must outlive the responder.
std::function<bool(QWidget*)> answer(QMessageBox::StandardButton button, BoxSeen* seen)
{
    return [button, seen](QWidget* widget) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (!box || !box->button(button))
            return false;
        seen->title = box->windowTitle();
        seen->text = box->text();
        QTest::mouseClick(box->button(button), Qt::LeftButton);
        return true;
    };
}

void clickOk(QDialogButtonBox* box)
{
    QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton);
}

// Builds the datagram the loopback socket sends back: a fixed byte prefix, the device name padded
// with NUL bytes to at least 21 bytes, and a final check byte. For 'Ulvane-7', which is 8 bytes,
// 13 NUL bytes follow.
QByteArray discoveryReply(const QByteArray& name)
{
    QByteArray data = QByteArray::fromHex("B927E0C1C0000263") + QByteArray::fromHex("1127") + QByteArray::fromHex("8C00");
    data.append(name.leftJustified(21, '\0'));
    char check = 0;
    // XOR of every byte so far. Appending it makes the XOR of the whole datagram zero.
    for (char byte : qAsConst(data))
        check ^= byte;
    return data.append(check);
}

} // namespace

class TestDialogPortConfig : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void constructionShowsStoredSettings();
    void saveChecksScanRange_data();
    void saveChecksScanRange();
    void discardRereadsFile();
    void escapeNeitherWritesNorRereads();
    void editDeleteOnlyForNetworkPorts();
    void deleteNetworkPortFromMemberList();
    void collectionChoiceFiltersPorts();
    void collectionFrameHidden();
    void createPortThroughEditor();
    void editPortThroughEditor();
    void collectionCreateRenameDelete();
    void appendAndRemoveMembers();
    void listRowClampedWhenShorter();
    void advancedSettingsWidgetsWrite();
    void forcedFullRangeDisplay();
    void deviceScanAddsPort();

private:
    // Opens the dialog through the handler's factory. With showCollections false, the collection
    // frame is hidden.
    void open(bool showCollections = true);

    std::unique_ptr<KVHandler> handler;
    // cleanup() resets it before handler, and as a member declared after handler it would also be
    // destroyed first.
    std::unique_ptr<DialogPortConfig> dialog;
};

void TestDialogPortConfig::initTestCase()
{
    // Installed before any handler exists, so every handler lists ttyS0 and ttyS1.
    KVPipeListHandler::setSerialPortSource(fakeSerialPorts);
}

void TestDialogPortConfig::init()
{
    // Removing the file first makes the state saved below the only stored state.
    QFile::remove(iniPath());
    handler = std::make_unique<KVHandler>();
    // The stored state every test starts from; the dialog rereads the file when it opens.
    QCOMPARE(handler->NetworkPipeAdd("Laser", "127.0.0.1", 2000, "10.1.2.3", 3000, QAbstractSocket::TcpSocket,
                                     150, false),
             PipeOk);
    QVERIFY(handler->CollectionAdd("Line").isEmpty());
    QVERIFY(handler->CollectionAddPipes("Line", {"Laser", "ttyS1"}).isEmpty());
    // These are the values constructionShowsStoredSettings expects in the widgets and
    // forcedFullRangeDisplay expects to get back once forcing ends.
    handler->SetAdvancedSettingsEnabled(true);
    handler->SetSerialportTimeout(80);
    handler->SetSpecificScanRange(7, 9);
    // Writes everything above to the INI file that open() reads again.
    handler->SavePipeSettings();
}

void TestDialogPortConfig::cleanup()
{
    dialog.reset();
    handler.reset();
    // Points the scan dialog's discovery target back to its default after deviceScanAddsPort
    // redirected it.
    DialogDeviceScan::resetDiscoveryEndpoint();
}

void TestDialogPortConfig::cleanupTestCase()
{
    KVPipeListHandler::setSerialPortSource(nullptr);
}

void TestDialogPortConfig::open(bool showCollections)
{
    // The factory is given no parent, so the unique_ptr is the dialog's only owner.
    dialog.reset(handler->GetPortConfigDialog("Port Configuration", showCollections, -1, -1, nullptr));
    QVERIFY(dialog);
    dialog->show();
    // An active window is needed for Escape key presses and for the focus check in clickItem to
    // work.
    QApplication::setActiveWindow(dialog.get());
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
}

// Unsaved and the timeout 200 are set after init() saved, so finding neither in the dialog shows
// that opening rereads the stored state. The collection combo holds an empty entry and Line, with
// the empty entry current, and only the buttons that need no selection are enabled.
void TestDialogPortConfig::constructionShowsStoredSettings()
{
    // Unsaved edits are dropped when the dialog opens.
    QCOMPARE(handler->NetworkPipeAdd("Unsaved", "127.0.0.1", 1, "10.0.0.1", 2, QAbstractSocket::UdpSocket, 100,
                                     false),
             PipeOk);
    handler->SetSerialportTimeout(200);
    open();
    QCOMPARE(dialog->windowTitle(), QString("Port Configuration"));
    QVERIFY(!handler->GetPipe("Unsaved").isValid());
    QCOMPARE(texts(child<QListWidget>(dialog.get(), "listWidgetPorts")), (QStringList{"Laser", "ttyS0", "ttyS1"}));
    QCOMPARE(child<QComboBox>(dialog.get(), "comboBoxCollection")->count(), 2);
    QCOMPARE(child<QComboBox>(dialog.get(), "comboBoxCollection")->currentText(), QString());
    QVERIFY(child<QCheckBox>(dialog.get(), "chkboxAdvancedSettings")->isChecked());
    QVERIFY(child<QGroupBox>(dialog.get(), "grpboxAdvancedSettings")->isVisible());
    QCOMPARE(child<QSpinBox>(dialog.get(), "spinBoxSerialportTimeout")->value(), 80);
    QCOMPARE(child<QSpinBox>(dialog.get(), "spinBoxAddrLow")->value(), 7);
    QCOMPARE(child<QSpinBox>(dialog.get(), "spinBoxAddrHigh")->value(), 9);
    QVERIFY(!child<QToolButton>(dialog.get(), "toolButPortEdit")->isEnabled());
    QVERIFY(!child<QToolButton>(dialog.get(), "toolButPortDelete")->isEnabled());
    QVERIFY(!child<QToolButton>(dialog.get(), "toolButCollEdit")->isEnabled());
    QVERIFY(child<QToolButton>(dialog.get(), "toolButPortCreate")->isEnabled());
    QVERIFY(child<QToolButton>(dialog.get(), "toolButEthScan")->isEnabled());
}

// Rows give the scan range start and end, whether the specific-range box gets ticked, and whether
// Save must refuse. Start above end is refused whether or not the box is ticked, while 40..40 and
// the full range 0..255 are saved.
void TestDialogPortConfig::saveChecksScanRange_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<bool>("specificTicked");
    QTest::addColumn<bool>("refused");

    QTest::newRow("start above end, range ticked") << 41 << 40 << true << true;
    QTest::newRow("start above end, range not ticked") << 41 << 40 << false << true;
    QTest::newRow("start equals end") << 40 << 40 << true << false;
    QTest::newRow("full range") << 0 << 255 << false << false;
}

void TestDialogPortConfig::saveChecksScanRange()
{
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(bool, specificTicked);
    QFETCH(bool, refused);

    open();
    // init() saved the range box unticked, so a single click ticks it.
    if (specificTicked)
        QTest::mouseClick(child<QCheckBox>(dialog.get(), "chkBoxEnableScanRange"), Qt::LeftButton);
    // Widen first so that every intermediate value typed stays within 0..255.
    retypeSpin(child<QSpinBox>(dialog.get(), "spinBoxAddrHigh"), end);
    retypeSpin(child<QSpinBox>(dialog.get(), "spinBoxAddrLow"), start);
    // Captured after the edits, so only a write by Save can change the file from here on.
    const QByteArray fileBefore = iniContent();

    BoxSeen seen;
    // Created before the click, because the warning box runs modally inside the click call.
    ModalResponder warning(answer(QMessageBox::Ok, &seen));
    QTest::mouseClick(child<QPushButton>(dialog.get(), "pushButSave"), Qt::LeftButton);

    if (refused) {
        QCOMPARE(warning.handled, 1);
        QCOMPARE(seen.title, QString("Warning"));
        QCOMPARE(seen.text, QString("Warning\nInvalid bus scanning range specified."));
        QVERIFY(dialog->isVisible());
        // A refused Save leaves the file byte for byte as it was.
        QCOMPARE(iniContent(), fileBefore);
    } else {
        QCOMPARE(warning.handled, 0);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        // Uses the same scope and names as the handler, so the keys read here are the ones Save
        // wrote.
        QSettings settings(QSettings::IniFormat, QSettings::UserScope, "Orvane", "Orvane");
        QCOMPARE(settings.value("Communication/Settings/SpecificScanStartAddr").toInt(), start);
        QCOMPARE(settings.value("Communication/Settings/SpecificScanEndAddr").toInt(), end);
        QCOMPARE(settings.value("Communication/Settings/SpecificScan").toBool(), specificTicked);
    }
}

// Deleting Laser, changing the serial timeout and ticking legacy scanning each take effect in the
// handler at once. Discard rejects the dialog without writing the file and rereads it, so Laser,
// its membership in Line, timeout 80 and legacy off all come back.
void TestDialogPortConfig::discardRereadsFile()
{
    open();
    auto* ports = child<QListWidget>(dialog.get(), "listWidgetPorts");
    QVERIFY(clickItem(ports, "Laser"));
    QTest::mouseClick(child<QToolButton>(dialog.get(), "toolButPortDelete"), Qt::LeftButton);
    QVERIFY(!handler->GetPipe("Laser").isValid());
    retypeSpin(child<QSpinBox>(dialog.get(), "spinBoxSerialportTimeout"), 120);
    QCOMPARE(handler->GetSerialportTimeout(), quint8(120));
    QTest::mouseClick(child<QCheckBox>(dialog.get(), "chkBoxLegacy"), Qt::LeftButton);
    QVERIFY(handler->GetLegacyScanningStatus());
    const QByteArray fileBefore = iniContent();

    QTest::mouseClick(child<QPushButton>(dialog.get(), "pushButDiscard"), Qt::LeftButton);
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    QVERIFY(!dialog->isVisible());
    QCOMPARE(iniContent(), fileBefore);
    QCOMPARE(handler->GetPipe("Laser").pipeClientAddress(), QString("10.1.2.3"));
    QCOMPARE(handler->GetCollectionPipeNames("Line"), (QStringList{"Laser", "ttyS1"}));
    QCOMPARE(handler->GetSerialportTimeout(), quint8(80));
    QVERIFY(!handler->GetLegacyScanningStatus());
}

// Escape rejects like Discard, but it neither writes the file nor rereads it, so the 99 typed
// earlier stays in the handler.
void TestDialogPortConfig::escapeNeitherWritesNorRereads()
{
    open();
    retypeSpin(child<QSpinBox>(dialog.get(), "spinBoxSerialportTimeout"), 99);
    const QByteArray fileBefore = iniContent();
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    QVERIFY(!dialog->isVisible());
    QCOMPARE(iniContent(), fileBefore);
    QCOMPARE(handler->GetSerialportTimeout(), quint8(99));
}

// Edit and Delete follow the current item, whether a mouse click or the Down key made it current.
// They are enabled for the network port Laser and disabled for the serial port ttyS0.
void TestDialogPortConfig::editDeleteOnlyForNetworkPorts()
{
    open();
    auto* ports = child<QListWidget>(dialog.get(), "listWidgetPorts");
    auto* edit = child<QToolButton>(dialog.get(), "toolButPortEdit");
    auto* del = child<QToolButton>(dialog.get(), "toolButPortDelete");

    QVERIFY(clickItem(ports, "ttyS0"));
    QVERIFY(!edit->isEnabled());
    QVERIFY(!del->isEnabled());
    QVERIFY(clickItem(ports, "Laser"));
    QVERIFY(edit->isEnabled());
    QVERIFY(del->isEnabled());
    QTest::keyClick(ports, Qt::Key_Down); // keyboard navigation to a serial port
    QCOMPARE(currentText(ports), QString("ttyS0"));
    QVERIFY(!edit->isEnabled());
    QVERIFY(!del->isEnabled());

    // Clicking the disabled buttons of a serial port changes nothing.
    QMetaObject::invokeMethod(dialog.get(), "PortDelete");
    QVERIFY(handler->GetPipe("ttyS0").isValid());
    QCOMPARE(texts(ports), (QStringList{"Laser", "ttyS0", "ttyS1"}));
}

// The member list of Line drives Edit and Delete too. Deleting the network port Laser from there
// asks no question, removes the port and drops it from Line and from the member list.
void TestDialogPortConfig::deleteNetworkPortFromMemberList()
{
    open();
    child<QComboBox>(dialog.get(), "comboBoxCollection")->setCurrentText("Line");
    auto* members = child<QListWidget>(dialog.get(), "listWidgetCollections");
    QCOMPARE(texts(members), (QStringList{"Laser", "ttyS1"}));
    QVERIFY(clickItem(members, "ttyS1"));
    QVERIFY(!child<QToolButton>(dialog.get(), "toolButPortDelete")->isEnabled());
    QVERIFY(clickItem(members, "Laser"));
    QVERIFY(child<QToolButton>(dialog.get(), "toolButPortEdit")->isEnabled());
    QVERIFY(child<QToolButton>(dialog.get(), "toolButPortDelete")->isEnabled());

    BoxSeen seen;
    // Any message box with Ok would be clicked and counted here, so a handled count of 0 shows
    // that no box appeared.
    ModalResponder none(answer(QMessageBox::Ok, &seen));
    QTest::mouseClick(child<QToolButton>(dialog.get(), "toolButPortDelete"), Qt::LeftButton);
    QCOMPARE(none.handled, 0); // no question
    QVERIFY(!handler->GetPipe("Laser").isValid());
    QCOMPARE(texts(members), QStringList{"ttyS1"});
    QCOMPARE(handler->GetCollectionPipeNames("Line"), QStringList{"ttyS1"});
}

// With Line chosen, the port list shows only ports outside Line and the member list shows Line's
// members. Choosing the empty entry at index 0 shows all ports again, empties the member list,
// clears its current row and disables all four collection buttons.
void TestDialogPortConfig::collectionChoiceFiltersPorts()
{
    open();
    auto* combo = child<QComboBox>(dialog.get(), "comboBoxCollection");
    auto* ports = child<QListWidget>(dialog.get(), "listWidgetPorts");
    auto* members = child<QListWidget>(dialog.get(), "listWidgetCollections");
    const char* collectionButtons[] = {"toolButCollEdit", "toolButCollDelete", "toolButCollAppendPipe",
                                       "toolButCollRemovePipe"};

    combo->setCurrentText("Line");
    QCOMPARE(texts(ports), QStringList{"ttyS0"});
    QCOMPARE(texts(members), (QStringList{"Laser", "ttyS1"}));
    for (const char* name : collectionButtons)
        QVERIFY2(child<QToolButton>(dialog.get(), name)->isEnabled(), name);

    combo->setCurrentIndex(0);
    QCOMPARE(texts(ports), (QStringList{"Laser", "ttyS0", "ttyS1"}));
    QVERIFY(texts(members).isEmpty());
    QCOMPARE(members->currentRow(), -1);
    for (const char* name : collectionButtons)
        QVERIFY2(!child<QToolButton>(dialog.get(), name)->isEnabled(), name);
}

// With showCollections false, the port list is not filtered by any collection.
void TestDialogPortConfig::collectionFrameHidden()
{
    open(false);
    QVERIFY(child<QFrame>(dialog.get(), "frameCollection")->isHidden());
    QCOMPARE(texts(child<QListWidget>(dialog.get(), "listWidgetPorts")), (QStringList{"Laser", "ttyS0", "ttyS1"}));
}

void TestDialogPortConfig::createPortThroughEditor()
{
    open();
    auto* ports = child<QListWidget>(dialog.get(), "listWidgetPorts");
    QVERIFY(clickItem(ports, "ttyS1"));

    QString title;
    bool refusalShown = false;
    ModalResponder editor([&](QWidget* modal) {
        auto* pipeEditor = qobject_cast<DialogPipeEditor*>(modal);
        if (!pipeEditor)
            return false;
        title = pipeEditor->windowTitle();
        auto* name = child<QLineEdit>(pipeEditor, "lineEditPipeName");
        // A refused name keeps the editor open with its error shown.
        retype(name, "COM4");
        clickOk(child<QDialogButtonBox>(pipeEditor, "buttonBox"));
        refusalShown = pipeEditor->isVisible() && child<QLabel>(pipeEditor, "ErrorString")->isVisible();
        retype(name, "Welder");
        auto* host = child<QComboBox>(pipeEditor, "cmbLocalAddress");
        host->setCurrentIndex(host->findText("127.0.0.1"));
        clickOk(child<QDialogButtonBox>(pipeEditor, "buttonBox"));
        return true;
    });
    QTest::mouseClick(child<QToolButton>(dialog.get(), "toolButPortCreate"), Qt::LeftButton);
    QCOMPARE(editor.handled, 1);
    QCOMPARE(title, QString("Create new network port"));
    QVERIFY(refusalShown);
    QCOMPARE(texts(ports), (QStringList{"Laser", "Welder", "ttyS0", "ttyS1"}));
    QCOMPARE(currentText(ports), QString("Welder"));
    QCOMPARE(handler->GetPipe("Welder").pipeClientAddress(), QString("192.168.1.100"));

    // A cancelled editor changes nothing.
    ModalResponder cancel([](QWidget* modal) {
        auto* pipeEditor = qobject_cast<DialogPipeEditor*>(modal);
        if (!pipeEditor)
            return false;
        QTest::mouseClick(child<QDialogButtonBox>(pipeEditor, "buttonBox")->button(QDialogButtonBox::Cancel),
                          Qt::LeftButton);
        return true;
    });
    QTest::mouseClick(child<QToolButton>(dialog.get(), "toolButPortCreate"), Qt::LeftButton);
    QCOMPARE(cancel.handled, 1);
    QCOMPARE(texts(ports), (QStringList{"Laser", "Welder", "ttyS0", "ttyS1"}));
}

// The editor opens titled 'Edit selected network port' with Laser loaded. Renaming it to Cutter
// updates the port list, keeps the renamed port current and renames Laser's membership in Line at
// the same position.
void TestDialogPortConfig::editPortThroughEditor()
{
    open();
    auto* ports = child<QListWidget>(dialog.get(), "listWidgetPorts");
    QVERIFY(clickItem(ports, "Laser"));
    QString title;
    QString shownName;
    ModalResponder editor([&](QWidget* modal) {
        auto* pipeEditor = qobject_cast<DialogPipeEditor*>(modal);
        if (!pipeEditor)
            return false;
        title = pipeEditor->windowTitle();
        shownName = child<QLineEdit>(pipeEditor, "lineEditPipeName")->text();
        retype(child<QLineEdit>(pipeEditor, "lineEditPipeName"), "Cutter");
        clickOk(child<QDialogButtonBox>(pipeEditor, "buttonBox"));
        return true;
    });
    QTest::mouseClick(child<QToolButton>(dialog.get(), "toolButPortEdit"), Qt::LeftButton);
    QCOMPARE(editor.handled, 1);
    QCOMPARE(title, QString("Edit selected network port"));
    QCOMPARE(shownName, QString("Laser"));
    QCOMPARE(texts(ports), (QStringList{"Cutter", "ttyS0", "ttyS1"}));
    QCOMPARE(currentText(ports), QString("Cutter"));
    QCOMPARE(handler->GetCollectionPipeNames("Line"), (QStringList{"Cutter", "ttyS1"}));
}

// typeName builds an action for the collection name dialog: it stores the name the dialog shows on
// opening into shown, types the new name and clicks Ok. Create starts from 'New collection' and
// Edit from the current name. Delete asks through a warning box: Cancel keeps Bench2, Ok removes
// it, leaving the combo with the empty entry and Line.
void TestDialogPortConfig::collectionCreateRenameDelete()
{
    open();
    auto* combo = child<QComboBox>(dialog.get(), "comboBoxCollection");
    auto typeName = [](const QString& text, QString* shown) {
        return [text, shown](QWidget* modal) {
            auto* names = qobject_cast<DialogPipeCollection*>(modal);
            if (!names)
                return false;
            *shown = child<QLineEdit>(names, "lineEditCollectionName")->text();
            retype(child<QLineEdit>(names, "lineEditCollectionName"), text);
            clickOk(child<QDialogButtonBox>(names, "butBoxOKCancel"));
            return true;
        };
    };

    QString shown;
    {
        // Each responder lives in its own block, so it is gone before the next click and can't
        // take the next dialog.
        ModalResponder create(typeName("Bench", &shown));
        QTest::mouseClick(child<QToolButton>(dialog.get(), "toolButCollCreate"), Qt::LeftButton);
        QCOMPARE(create.handled, 1);
    }
    QCOMPARE(shown, QString("New collection"));
    QCOMPARE(combo->currentText(), QString("Bench"));
    QCOMPARE(handler->GetCollectionNames(), (QStringList{"Bench", "Line"}));

    {
        ModalResponder rename(typeName("Bench2", &shown));
        QTest::mouseClick(child<QToolButton>(dialog.get(), "toolButCollEdit"), Qt::LeftButton);
        QCOMPARE(rename.handled, 1);
    }
    QCOMPARE(shown, QString("Bench"));
    QCOMPARE(combo->currentText(), QString("Bench2"));
    QCOMPARE(handler->GetCollectionNames(), (QStringList{"Bench2", "Line"}));

    BoxSeen seen;
    {
        ModalResponder cancel(answer(QMessageBox::Cancel, &seen));
        QTest::mouseClick(child<QToolButton>(dialog.get(), "toolButCollDelete"), Qt::LeftButton);
        QCOMPARE(cancel.handled, 1);
    }
    QCOMPARE(seen.title, QString("Warning"));
    QCOMPARE(seen.text, QString("Delete collection 'Bench2' ?"));
    QCOMPARE(handler->GetCollectionNames(), (QStringList{"Bench2", "Line"}));
    {
        ModalResponder ok(answer(QMessageBox::Ok, &seen));
        QTest::mouseClick(child<QToolButton>(dialog.get(), "toolButCollDelete"), Qt::LeftButton);
        QCOMPARE(ok.handled, 1);
    }
    QCOMPARE(handler->GetCollectionNames(), QStringList{"Line"});
    QCOMPARE(combo->count(), 2);
}

// Appending ttyS0 adds it at the end of Line and takes it off the port list, which is then empty
// because Laser and ttyS1 are already members. Removing Laser only puts it back on the port list.
void TestDialogPortConfig::appendAndRemoveMembers()
{
    open();
    child<QComboBox>(dialog.get(), "comboBoxCollection")->setCurrentText("Line");
    auto* ports = child<QListWidget>(dialog.get(), "listWidgetPorts");
    auto* members = child<QListWidget>(dialog.get(), "listWidgetCollections");

    QVERIFY(clickItem(ports, "ttyS0"));
    QTest::mouseClick(child<QToolButton>(dialog.get(), "toolButCollAppendPipe"), Qt::LeftButton);
    QCOMPARE(handler->GetCollectionPipeNames("Line"), (QStringList{"Laser", "ttyS1", "ttyS0"}));
    QVERIFY(texts(ports).isEmpty());
    QCOMPARE(texts(members), (QStringList{"Laser", "ttyS1", "ttyS0"}));

    QVERIFY(clickItem(members, "Laser"));
    QTest::mouseClick(child<QToolButton>(dialog.get(), "toolButCollRemovePipe"), Qt::LeftButton);
    QCOMPARE(handler->GetCollectionPipeNames("Line"), (QStringList{"ttyS1", "ttyS0"}));
    QCOMPARE(texts(ports), QStringList{"Laser"});
    QVERIFY(handler->GetPipe("Laser").isValid()); // only the membership went
}

// Saving Zeta gives four rows, with ttyS1 current as row 3. Choosing Line removes Laser and ttyS1
// and leaves two rows, so the current row is clamped to row 1, ttyS0, rather than left empty.
void TestDialogPortConfig::listRowClampedWhenShorter()
{
    QCOMPARE(handler->NetworkPipeAdd("Zeta", "127.0.0.1", 1, "10.0.0.1", 2, QAbstractSocket::UdpSocket, 100,
                                     false),
             PipeOk);
    handler->SavePipeSettings();
    open();
    auto* ports = child<QListWidget>(dialog.get(), "listWidgetPorts");
    QCOMPARE(texts(ports), (QStringList{"Laser", "Zeta", "ttyS0", "ttyS1"}));
    QVERIFY(clickItem(ports, "ttyS1"));
    child<QComboBox>(dialog.get(), "comboBoxCollection")->setCurrentText("Line");
    QCOMPARE(texts(ports), (QStringList{"Zeta", "ttyS0"}));
    QCOMPARE(currentText(ports), QString("ttyS0"));
}

// Legacy, the range box, high end 200 and timeout 30 are changed, then advanced settings are
// switched off, which hides the group and clears the handler's flag. Save still writes the hidden
// values: FixedMasterId true from the ticked legacy box, SpecificScan true, range 7..200 and
// timeout 30.
void TestDialogPortConfig::advancedSettingsWidgetsWrite()
{
    open();
    auto* advanced = child<QCheckBox>(dialog.get(), "chkboxAdvancedSettings");
    auto* group = child<QGroupBox>(dialog.get(), "grpboxAdvancedSettings");
    QTest::mouseClick(child<QCheckBox>(dialog.get(), "chkBoxLegacy"), Qt::LeftButton);
    QTest::mouseClick(child<QCheckBox>(dialog.get(), "chkBoxEnableScanRange"), Qt::LeftButton);
    retypeSpin(child<QSpinBox>(dialog.get(), "spinBoxAddrHigh"), 200);
    retypeSpin(child<QSpinBox>(dialog.get(), "spinBoxSerialportTimeout"), 30);
    QTest::mouseClick(advanced, Qt::LeftButton);
    QVERIFY(!advanced->isChecked());
    QVERIFY(group->isHidden());
    QVERIFY(!handler->GetAdvancedSettingsEnabled());

    // The hidden settings keep their values and reach the file with Save.
    QTest::mouseClick(child<QPushButton>(dialog.get(), "pushButSave"), Qt::LeftButton);
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, "Orvane", "Orvane");
    settings.beginGroup("Communication/Settings");
    QCOMPARE(settings.value("AdvancedSettingsEnabled").toBool(), false);
    QCOMPARE(settings.value("FixedMasterId").toBool(), true);
    QCOMPARE(settings.value("SpecificScan").toBool(), true);
    QCOMPARE(settings.value("SpecificScanStartAddr").toInt(), 7);
    QCOMPARE(settings.value("SpecificScanEndAddr").toInt(), 200);
    QCOMPARE(settings.value("SerialportTimeout").toInt(), 30);
}

void TestDialogPortConfig::forcedFullRangeDisplay()
{
    open();
    auto* legacy = child<QCheckBox>(dialog.get(), "chkBoxLegacy");
    auto* range = child<QCheckBox>(dialog.get(), "chkBoxEnableScanRange");
    auto* low = child<QSpinBox>(dialog.get(), "spinBoxAddrLow");
    auto* high = child<QSpinBox>(dialog.get(), "spinBoxAddrHigh");
    auto* advanced = child<QCheckBox>(dialog.get(), "chkboxAdvancedSettings");

    handler->setForcedFullRangeScan(true);
    QVERIFY(advanced->isChecked() && advanced->isEnabled());
    QVERIFY(legacy->isChecked() && range->isChecked());
    QCOMPARE(low->value(), 0);
    QCOMPARE(high->value(), 255);
    for (QWidget* widget : {static_cast<QWidget*>(legacy), static_cast<QWidget*>(range),
                            static_cast<QWidget*>(low), static_cast<QWidget*>(high)})
        QVERIFY(!widget->isEnabled());

    // A list refresh while forced must not carry the forced range into the stored one.
    ModalResponder create([](QWidget* modal) {
        auto* names = qobject_cast<DialogPipeCollection*>(modal);
        if (!names)
            return false;
        // Accepts the default name, so a collection is created and the dialog's lists refresh
        // while forcing is on.
        clickOk(child<QDialogButtonBox>(names, "butBoxOKCancel"));
        return true;
    });
    QTest::mouseClick(child<QToolButton>(dialog.get(), "toolButCollCreate"), Qt::LeftButton);
    QCOMPARE(create.handled, 1);
    QCOMPARE(low->value(), 0);
    QCOMPARE(high->value(), 255);

    // A dialog opened while forced starts forced too.
    {
        // Its widgets are checked right after construction, without showing it, so they are
        // already set when it is built.
        std::unique_ptr<DialogPortConfig> second(handler->GetPortConfigDialog("Second", true, -1, -1, nullptr));
        QVERIFY(!child<QSpinBox>(second.get(), "spinBoxAddrLow")->isEnabled());
        QCOMPARE(child<QSpinBox>(second.get(), "spinBoxAddrHigh")->value(), 255);
    }

    handler->setForcedFullRangeScan(false);
    quint8 first = 0;
    quint8 last = 0;
    handler->GetSpecificScanRange(first, last);
    QCOMPARE(int(first), 7);
    QCOMPARE(int(last), 9);
    QVERIFY(!handler->GetLegacyScanningStatus());
    QCOMPARE(low->value(), 7);
    QCOMPARE(high->value(), 9);
    QVERIFY(!legacy->isChecked() && !range->isChecked());
    QVERIFY(legacy->isEnabled() && low->isEnabled());

    // Editing one end afterwards keeps the other end as stored, not as forced.
    retypeSpin(low, 8);
    handler->GetSpecificScanRange(first, last);
    QCOMPARE(int(first), 8);
    QCOMPARE(int(last), 9);

    // Save writes 8..9 and FixedMasterId false, because legacy went back off when forcing ended.
    QTest::mouseClick(child<QPushButton>(dialog.get(), "pushButSave"), Qt::LeftButton);
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, "Orvane", "Orvane");
    QCOMPARE(settings.value("Communication/Settings/SpecificScanStartAddr").toInt(), 8);
    QCOMPARE(settings.value("Communication/Settings/SpecificScanEndAddr").toInt(), 9);
    QCOMPARE(settings.value("Communication/Settings/FixedMasterId").toBool(), false);
}

void TestDialogPortConfig::deviceScanAddsPort()
{
    // A stand-in device on loopback answering the discovery request.
    QUdpSocket device;
    // Port 0 lets the system pick a free port, which localPort() then reports for
    // setDiscoveryEndpoint.
    QVERIFY(device.bind(QHostAddress(QHostAddress::LocalHost), 0));
    connect(&device, &QUdpSocket::readyRead, this, [&device] {
        while (device.hasPendingDatagrams()) {
            const QNetworkDatagram request = device.receiveDatagram();
            if (request.data() == QByteArray::fromHex("B927E0C1") && request.senderAddress().isLoopback())
                device.writeDatagram(discoveryReply("Ulvane-7"), request.senderAddress(),
                                     quint16(request.senderPort()));
        }
    });
    DialogDeviceScan::setDiscoveryEndpoint(QHostAddress::LocalHost, device.localPort(), 0);

    open();
    bool searched = false;
    ModalResponder scan([&](QWidget* modal) {
        auto* discovery = qobject_cast<DialogDeviceScan*>(modal);
        if (!discovery)
            return false;
        if (!searched) {
            auto* host = child<QComboBox>(discovery, "cBox_HostIP");
            host->setCurrentIndex(host->findText("127.0.0.1"));
            QTest::mouseClick(child<QPushButton>(discovery, "pB_scan"), Qt::LeftButton);
            searched = true;
        }
        // Returning false keeps the responder polling on later ticks, within its 5 s limit, until
        // the reply has filled the list.
        if (child<QComboBox>(discovery, "cBox_foundDevices")->count() == 0)
            return false; // not answered yet
        clickOk(child<QDialogButtonBox>(discovery, "buttonBox"));
        return true;
    });
    QTest::mouseClick(child<QToolButton>(dialog.get(), "toolButEthScan"), Qt::LeftButton);
    QCOMPARE(scan.handled, 1);
    auto* ports = child<QListWidget>(dialog.get(), "listWidgetPorts");
    QCOMPARE(currentText(ports), QString("Ulvane-7"));
    const KVPipeListEntry entry = handler->GetPipe("Ulvane-7");
    QCOMPARE(entry.pipeClientAddress(), QString("192.0.2.99"));
    QCOMPARE(entry.pipeClientPort(), 10001);
    QCOMPARE(entry.pipeHostAddress(), QString("127.0.0.1"));
}

// Creates the QApplication that the widgets need and runs every private slot of the test class.
QTEST_MAIN(TestDialogPortConfig)
#include "tst_dialogportconfig.moc"
