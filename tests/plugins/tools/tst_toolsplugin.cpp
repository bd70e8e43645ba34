// The tools plug-in as the program loads it: its descriptor and factory, the "Log Download"
// entry of the Tools menu following the devices that hold a log, the "Log downloading" window
// and its device-log form; and modules that no plug-in serves, listed by name only.
#include "devicedata.h"
#include "devicehandler.h"
#include "devicestreeview.h"
#include "dhextension.h"
#include "dhextensionid.h"
#include "kvdevice.h"
#include "marvomainwindow.h"
#include "marvoplugininterface.h"
#include "pluginfixture.h"

#include <QAction>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPluginLoader>
#include <QtTest>

namespace {

// Port name of the simulated bus. It is also the text the log window shows on its port row.
const char* const kPort = "SIM1";

// Clears the menu and lets the device handler fill it again, then returns the "Log Download"
// entry. It returns nullptr if the handler added none.
QAction* logDownloadAction(PluginFixture& fixture, QMenu& menu)
{
    menu.clear();
    fixture.deviceHandler()->updateToolMenuActions(&menu);
    for (QAction* action : menu.actions()) {
        if (action->text() == QLatin1String("Log Download"))
            return action;
    }
    return nullptr;
}

// Finds the log window by its title among the main window's children. The window already exists,
// hidden, before the menu entry is triggered.
QDialog* logDialog(PluginFixture& fixture)
{
    for (QDialog* dialog : fixture.mainWindow()->findChildren<QDialog*>()) {
        if (dialog->windowTitle() == QLatin1String("Log downloading"))
            return dialog;
    }
    return nullptr;
}

} // namespace

class TestToolsPlugin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void descriptorAndFactory_data();
    void descriptorAndFactory();
    void logDownloadFollowsDevicesWithLogs();
    void logWindowListsDevicesWithLogs();
    void unservedModulesListedByName();

private:
    QPluginLoader loader;
    MarvoPluginInterface* plugin = nullptr;
};

// Settings are isolated before the plug-in loads. The loader's error string is printed if it
// fails, and the metadata must name the ToolsLib class.
void TestToolsPlugin::initTestCase()
{
    PluginFixture::isolateSettings();
    loader.setFileName(QStringLiteral(TOOLS_PLUGIN_FILE));
    QObject* instance = loader.instance();
    QVERIFY2(instance, qPrintable(loader.errorString()));
    plugin = qobject_cast<MarvoPluginInterface*>(instance);
    QVERIFY(plugin);
    QCOMPARE(loader.metaData().value(QStringLiteral("className")).toString(), QStringLiteral("ToolsLib"));
}

// Settings are cleared before each test function, so none carries over from the one before.
void TestToolsPlugin::init()
{
    PluginFixture::clearSettings();
}

// Each row is an id that must not create an extension: empty, the own id in lower case, and the id
// built with form byte 0.
void TestToolsPlugin::descriptorAndFactory_data()
{
    QTest::addColumn<QString>("id");
    const QList<DHExtensionId> ids = plugin->extensionIds();
    // A failing check here aborts the data function, so descriptorAndFactory then has no rows.
    QCOMPARE(ids.size(), 1);
    const QString own = ids.first().extensionId(1);
    QTest::newRow("empty") << QString();
    QTest::newRow("lower case") << own.toLower();
    QTest::newRow("another form byte") << ids.first().extensionId(0);
}

void TestToolsPlugin::descriptorAndFactory()
{
    QFETCH(QString, id);
    const DHExtensionId descriptor = plugin->extensionIds().first();
    QCOMPARE(descriptor.type, int(Tool));
    QCOMPARE(descriptor.name, QStringLiteral("Tool Device Log"));
    QCOMPARE(descriptor.title, QStringLiteral("Tool for retreiving and saving device logs"));
    QVERIFY(descriptor.deviceTypes.isEmpty());
    QCOMPARE(descriptor.libraryFile, QStringLiteral("ToolsPlugin.dll"));
    QCOMPARE(descriptor.version, QStringLiteral("1.3.2.1700"));
    // MD5 over the type byte, name, title, the form byte 1 and the library file.
    const QByteArray hashed = QByteArray(1, char(12)) + descriptor.name.toLatin1() + descriptor.title.toLatin1()
                              + QByteArray(1, char(1)) + descriptor.libraryFile.toLatin1();
    // The id is the MD5 digest in upper-case hex, which is why the lower-case row counts as a
    // different id.
    QCOMPARE(descriptor.extensionId(1),
             QString::fromLatin1(QCryptographicHash::hash(hashed, QCryptographicHash::Md5).toHex().toUpper()));

    // createExtension is called with null for every argument after the id, and must return null
    // for each row.
    QVERIFY(!plugin->createExtension(id, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));

    // Empty lines are dropped when splitting on CRLF. The last remaining line is a rule of 79
    // dashes, and the second starts with the newest version indented four spaces.
    const QStringList notes = plugin->releaseNotes().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QVERIFY(notes.size() >= 3);
    QCOMPARE(notes.last(), QString(79, QLatin1Char('-')));
    QVERIFY(notes.at(1).startsWith(QLatin1String("    1.3.2")));
}

void TestToolsPlugin::logDownloadFollowsDevicesWithLogs()
{
    PluginFixture fixture(QStringLiteral(TOOLS_PLUGIN_FILE));
    QMenu menu;
    QAction* action = logDownloadAction(fixture, menu);
    QVERIFY2(action, "the device handler created the tool");
    // No port open: off after the first turn.
    QTRY_VERIFY_WITH_TIMEOUT(!action->isEnabled(), 3000);

    QVERIFY(fixture.addSimulatedBus(QString::fromLatin1(kPort), QStringLiteral("device-logs.json")));
    QVERIFY(fixture.connectAll());
    // The long time-out covers opening the port and reading the devices before the entry turns on.
    QTRY_VERIFY_WITH_TIMEOUT(action->isEnabled(), 15000);

    QVERIFY(fixture.disconnectAll());
    QTRY_VERIFY_WITH_TIMEOUT(!action->isEnabled(), 3000);
    // Connecting and disconnecting must not leave any warnings behind.
    QVERIFY(fixture.connectionWarnings().isEmpty());
}

void TestToolsPlugin::logWindowListsDevicesWithLogs()
{
    PluginFixture fixture(QStringLiteral(TOOLS_PLUGIN_FILE));
    QVERIFY(fixture.addSimulatedBus(QString::fromLatin1(kPort), QStringLiteral("device-logs.json")));
    QVERIFY(fixture.connectAll());
    QMenu menu;
    QAction* action = logDownloadAction(fixture, menu);
    QVERIFY(action);
    QTRY_VERIFY_WITH_TIMEOUT(action->isEnabled(), 15000);

    QDialog* dialog = logDialog(fixture);
    QVERIFY(dialog);
    QVERIFY(!dialog->isVisible());
    // Triggering shows the existing window, window-modal over the main window.
    action->trigger();
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->parentWidget(), static_cast<QWidget*>(fixture.mainWindow()));
    QCOMPARE(dialog->windowModality(), Qt::WindowModal);
    QVERIFY(!(dialog->windowFlags() & Qt::WindowContextHelpButtonHint));
    QVERIFY(dialog->findChild<QLabel*>()->text().startsWith(QLatin1String("To download and save log")));

    auto* view = dialog->findChild<DevicesTreeView*>();
    QVERIFY(view);
    QAbstractItemModel* model = view->model();
    // The last column has an empty header.
    const QStringList headers = {"Interface", "Addr", "Type", "Name", "Module Serial", "PCB Serial",
                                 "Fast log", "Slow log", "Main log", "Text log", ""};
    QCOMPARE(model->columnCount(), headers.size());
    for (int column = 0; column < headers.size(); ++column)
        QCOMPARE(model->headerData(column, Qt::Horizontal).toString(), headers.at(column));
    // Sorting, moving sections and a custom header menu are all off in this form, and it has no
    // column actions.
    QVERIFY(!view->isSortingEnabled());
    QVERIFY(!view->header()->sectionsMovable());
    QVERIFY(view->header()->contextMenuPolicy() != Qt::CustomContextMenu);
    QVERIFY(view->columnActions().isEmpty());

    // The port row, and under it only the device that keeps logs.
    QModelIndex port;
    // The assignment inside the condition re-reads the port index on every retry. The wait ends
    // once the port row has exactly one device under it.
    QTRY_VERIFY_WITH_TIMEOUT((port = model->index(0, 0)).isValid() && model->rowCount(port) == 1, 15000);
    QCOMPARE(model->index(0, 0).data().toString(), QString::fromLatin1(kPort));
    QCOMPARE(model->index(0, 1, port).data().toString(), QStringLiteral("1"));
    QCOMPARE(model->index(0, 2, port).data().toString(), QStringLiteral("0x0065"));
    // The interface name appears only on the port row; the device row leaves column 0 empty, and
    // column 10 as well.
    QCOMPARE(model->index(0, 0, port).data().toString(), QString());
    QCOMPARE(model->index(0, 10, port).data().toString(), QString());

    // A download the store stops is shown as stopped, and told once in the application log.
    KVDevice* device = fixture.deviceItem(QString::fromLatin1(kPort), 1)->deviceKVDevice();
    QVERIFY(device);
    const QModelIndex fastLog = model->index(0, 6, port);
    QVERIFY(!fastLog.data(Qt::DecorationRole).isValid());
    // A stall message puts a decoration and a "Download stopped" tooltip on the fast-log cell.
    // Passing an empty string clears them again.
    device->setDeviceLogStalled(LogTypeFast, QStringLiteral("database or disk is full"));
    QTRY_VERIFY(fastLog.data(Qt::DecorationRole).isValid());
    QVERIFY(fastLog.data(Qt::ToolTipRole)
                .toString()
                .startsWith(QLatin1String("Download stopped: database or disk is full")));
    // Exactly one application log line may contain the phrase, so repeated refreshes must not log
    // the stall again.
    QTRY_COMPARE(fixture.appLogLines().filter(QStringLiteral(" download stopped on ")).size(), 1);
    device->setDeviceLogStalled(LogTypeFast, QString());
    QTRY_VERIFY(!fastLog.data(Qt::DecorationRole).isValid());

    // Closed with its close button, it opens again with its form.
    dialog->close();
    action->trigger();
    QVERIFY(dialog->isVisible());
    // The reopened window holds the same tree view, so closing it does not rebuild its form.
    QCOMPARE(dialog->findChild<DevicesTreeView*>(), view);
    dialog->close();
}

void TestToolsPlugin::unservedModulesListedByName()
{
    PluginFixture fixture(QStringLiteral(TOOLS_PLUGIN_FILE));
    QVERIFY(fixture.addSimulatedBus(QString::fromLatin1(kPort), QStringLiteral("unserved-modules.json")));
    QVERIFY(fixture.connectAll());
    // The names are expected at addresses 1 to 5, in order, in column 7 of each device row.
    const QStringList names = {"Vantor Hexlow", "Bristo module", "RF-Driver", "Olvair", "Rostel Olvair"};
    for (int i = 0; i < names.size(); ++i) {
        const quint8 address = quint8(i + 1);
        DeviceData* item = fixture.deviceItem(QString::fromLatin1(kPort), address);
        QVERIFY2(item, qPrintable(names.at(i)));
        QCOMPARE(item->columnData(7, Qt::DisplayRole).toString(), names.at(i));
        // These modules get neither an extension nor a view.
        QVERIFY(!fixture.extension(QString::fromLatin1(kPort), address));
        QVERIFY(!fixture.view(QString::fromLatin1(kPort), address));
    }
}

QTEST_MAIN(TestToolsPlugin)
#include "tst_toolsplugin.moc"
