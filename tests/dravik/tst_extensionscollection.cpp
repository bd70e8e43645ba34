/*
 * Tests ExtensionsCollection, the catalogue that loads plug-ins from an ordered list of folders
 * and answers queries about the descriptors they offer. Each test copies built plug-ins, whose
 * paths come from the DRAVIK_TEST_* macros, into the temporary folders from makeFolders, builds a
 * collection over those folders and reads the result back through GetExtensionIds, pluginFile,
 * GetExtension and the application log. init flushes pending events and clears the log, so each
 * test sees only its own log lines. EntryProbe exposes the protected device-entry formatter, and
 * further tests cover the settings migration, the tree widget and the default folders.
 */
#include "applog.h"
#include "dhextension.h"
#include "dhsettings.h"
#include "extensionscollection.h"
#include "kvhandler.h"
#include "testextension.h"

#include <QDir>
#include <QFile>
#include <QPluginLoader>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

// The plug-in catalogue with real plug-ins copied into temporary folders: the test plug-in in
// two variants with the same descriptors (variant 1 offers a tool more), a Qt plug-in of another
// interface and a library that is no plug-in.
class TestExtensionsCollection : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void laterFolderWins();
    void laterNameWinsWithinFolder();
    void createsThroughOwningPlugin();
    void catalogueLinesInAppLog();
    void refusesWhatIsNoPlugin();
    void noPluginsFound();
    void migratesFormerSettings();
    void queries();
    void typeNames();
    void deviceEntryLines_data();
    void deviceEntryLines();
    void treeWidget();
    void defaultFolders();

private:
    // Destroying root removes both folders and every copied plug-in with them.
    struct Folders
    {
        QTemporaryDir root;
        QString program;
        QString user;
    };
    // Creates program and user Plugins folders under one temporary root; a test lists them to the
    // collection in that order.
    static std::unique_ptr<Folders> makeFolders()
    {
        auto folders = std::make_unique<Folders>();
        folders->program = folders->root.path() + QStringLiteral("/program/Plugins");
        folders->user = folders->root.path() + QStringLiteral("/user/Plugins");
        QDir().mkpath(folders->program);
        QDir().mkpath(folders->user);
        return folders;
    }
    // Returns the copy's path, or an empty string when QFile::copy fails, e.g. because the target
    // already exists; tests check this with isEmpty.
    static QString put(const QString& source, const QString& folder, const QString& name)
    {
        const QString target = folder + QLatin1Char('/') + name;
        if (!QFile::copy(source, target))
            return QString();
        return target;
    }
    // The whole application log as plain text.
    static QString logText() { return _AppLog::GetInstance()->getLogDocument()->toPlainText(); }
    // Id form 1 of the first descriptor of the given type, or an empty string when there is none.
    static QString idOf(ExtensionsCollection& collection, tExtType type)
    {
        const QList<DHExtensionId> found = collection.GetExtensionIds({type}, nullptr);
        return found.isEmpty() ? QString() : found.first().extensionId(1);
    }
};

// Gives the tests the formatter of device-entry lines.
class EntryProbe : public ExtensionsCollection
{
public:
    // No parent, no folders, and no third argument: only the formatter is used.
    EntryProbe()
        : ExtensionsCollection(nullptr, {}, nullptr)
    {
    }
    using ExtensionsCollection::deviceEntryText;
};

void TestExtensionsCollection::init()
{
    // Delivers log lines still queued from the previous test before the clear rather than after
    // it.
    QCoreApplication::processEvents();
    _AppLog::GetInstance()->getLogDocument()->clear();
}

void TestExtensionsCollection::laterFolderWins()
{
    auto folders = makeFolders();
    // Both folders get a file of the same name; variant A goes into the earlier folder, variant B
    // into the later one.
    const QString a = put(QStringLiteral(DRAVIK_TEST_PLUGIN_A), folders->program, QStringLiteral("libtestplugin.so"));
    const QString b = put(QStringLiteral(DRAVIK_TEST_PLUGIN_B), folders->user, QStringLiteral("libtestplugin.so"));
    QVERIFY(!a.isEmpty() && !b.isEmpty());

    ExtensionsCollection collection(nullptr, {folders->program, folders->user}, nullptr);
    const QList<DHExtensionId> all = collection.GetExtensionIds({DevicePrimary, MultiPrimary, Tool}, nullptr);
    // Three descriptors, not five: the two files offer the same device and multi descriptors, and
    // only A adds the tool.
    QCOMPARE(all.size(), 3);

    const QString deviceId = idOf(collection, DevicePrimary);
    const QString multiId = idOf(collection, MultiPrimary);
    const QString toolId = idOf(collection, Tool);
    // The later folder wins for each descriptor both files offer; the tool stays with A, since
    // only A offers it.
    QCOMPARE(collection.pluginFile(deviceId), b);
    QCOMPARE(collection.pluginFile(multiId), b);
    QCOMPARE(collection.pluginFile(toolId), a); // only the first file offers it
    QCOMPARE(collection.pluginReleaseNote(deviceId), QStringLiteral("Test plug-in, variant 2\n"));
    // The winner's version comes with it: variant B's 2.0.0.1700.
    QCOMPARE(collection.GetExtensionIds({DevicePrimary}, nullptr).first().version, QStringLiteral("2.0.0.1700"));
}

void TestExtensionsCollection::laterNameWinsWithinFolder()
{
    auto folders = makeFolders();
    // Listed without regard to case: "Alpha" comes before "beta".
    put(QStringLiteral(DRAVIK_TEST_PLUGIN_B), folders->program, QStringLiteral("libAlpha.so"));
    // Within one folder, the later file in that order wins, so beta's variant A supplies the
    // device at 1.0.0.1700.
    const QString beta = put(QStringLiteral(DRAVIK_TEST_PLUGIN_A), folders->program, QStringLiteral("libbeta.so"));

    ExtensionsCollection collection(nullptr, {folders->program}, nullptr);
    const QString deviceId = idOf(collection, DevicePrimary);
    QCOMPARE(collection.pluginFile(deviceId), beta);
    QCOMPARE(collection.GetExtensionIds({DevicePrimary}, nullptr).first().version, QStringLiteral("1.0.0.1700"));
}

void TestExtensionsCollection::createsThroughOwningPlugin()
{
    auto folders = makeFolders();
    put(QStringLiteral(DRAVIK_TEST_PLUGIN_A), folders->program, QStringLiteral("libtestplugin.so"));
    put(QStringLiteral(DRAVIK_TEST_PLUGIN_B), folders->user, QStringLiteral("libtestplugin.so"));
    ExtensionsCollection collection(nullptr, {folders->program, folders->user}, nullptr);

    QObject owner;
    TestItem item(&owner);
    const QString deviceId = idOf(collection, DevicePrimary);
    // Only the data item is given; the extension comes from the file that owns the descriptor, so
    // its version is B's.
    std::unique_ptr<DHExtension> device(
        collection.GetExtension(deviceId, nullptr, nullptr, nullptr, nullptr, nullptr, &item, nullptr));
    QVERIFY(device);
    QCOMPARE(device->extGetExtensionId().extensionId(1), deviceId);
    QCOMPARE(device->extGetExtensionId().version, QStringLiteral("2.0.0.1700")); // the winning file's
    QCOMPARE(device->extDataItem, static_cast<DHDataItem*>(&item));
    // Created but not yet started.
    QVERIFY(!device->extStarted);

    // The tool comes from A, the only file that offers it, hence version 1.0.0.1700.
    std::unique_ptr<DHExtension> tool(
        collection.GetExtension(idOf(collection, Tool), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    QVERIFY(tool);
    QCOMPARE(tool->extGetExtensionId().version, QStringLiteral("1.0.0.1700"));

    QCOMPARE(collection.GetExtension(QStringLiteral("00000000000000000000000000000000"), nullptr, nullptr, nullptr,
                                     nullptr, nullptr, nullptr, nullptr),
             nullptr);
    // A child descriptor has no plug-in file of its own.
    DHExtensionId multi = collection.GetExtensionIds({MultiPrimary}, nullptr).first();
    const QString childId = multi.children.first().extensionId(1);
    QCOMPARE(collection.GetExtension(childId, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), nullptr);
}

void TestExtensionsCollection::catalogueLinesInAppLog()
{
    auto folders = makeFolders();
    const QString b = put(QStringLiteral(DRAVIK_TEST_PLUGIN_B), folders->user, QStringLiteral("libtestplugin.so"));
    ExtensionsCollection collection(nullptr, {folders->program, folders->user}, nullptr);
    const DHExtensionId multi = collection.GetExtensionIds({MultiPrimary}, nullptr).first();
    const DHExtensionId device = collection.GetExtensionIds({DevicePrimary}, nullptr).first();

    // Log lines arrive later, so the test waits for the last expected one before reading the log.
    QTRY_VERIFY(logText().contains(QStringLiteral("Found ") + b));
    const QStringList lines = logText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    auto lineIndex = [&](const QString& text) {
        for (int i = 0; i < lines.size(); ++i) {
            if (lines.at(i).mid(20) == text) // after "yyyy-MM-dd hh:mm:ss "
                return i;
        }
        return -1;
    };
    // The folders appear in one line, joined by ", ".
    const int loading = lineIndex(QStringLiteral("Loading plugins from: %1, %2").arg(folders->program, folders->user));
    const int found = lineIndex(QStringLiteral("Found ") + b);
    // Top-level descriptors are indented two spaces and child descriptors four, each after its
    // type code.
    const int deviceLine = lineIndex(QStringLiteral("  DDPri: Test Device id:") + device.extensionId(1));
    const int multiLine = lineIndex(QStringLiteral("  MDatP: Test Multi id:") + multi.extensionId(1));
    const int childLine = lineIndex(QStringLiteral("    DDMfP: Test Module id:") + multi.children.first().extensionId(1));
    QVERIFY(loading >= 0);
    QVERIFY(found > loading);
    QVERIFY(deviceLine > found);
    // The child line must directly follow its parent's line.
    QCOMPARE(childLine, multiLine + 1);
    // The message for an empty catalogue must not appear once a plug-in is found.
    QVERIFY(!logText().contains(QStringLiteral("No plugins found!")));
}

void TestExtensionsCollection::refusesWhatIsNoPlugin()
{
    auto folders = makeFolders();
    const QString folder = folders->program;
    {
        // A text file with no library name, and a text file named like a library.
        QFile text(folder + QStringLiteral("/readme.txt"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not a library\n");
        QFile fake(folder + QStringLiteral("/libfake.so"));
        QVERIFY(fake.open(QIODevice::WriteOnly));
        fake.write("text dressed as a library\n");
    }
    // A library without plug-in metadata and a Qt plug-in of another interface; the real plug-in
    // is named so it sorts last.
    const QString plain = put(QStringLiteral(DRAVIK_TEST_NOT_A_PLUGIN), folder, QStringLiteral("libplain.so"));
    const QString foreign = put(QStringLiteral(DRAVIK_TEST_FOREIGN_PLUGIN), folder, QStringLiteral("libforeign.so"));
    const QString good = put(QStringLiteral(DRAVIK_TEST_PLUGIN_A), folder, QStringLiteral("libzgood.so"));

    ExtensionsCollection collection(nullptr, {folder}, nullptr);
    // Only the real plug-in's three descriptors get into the catalogue.
    QCOMPARE(collection.GetExtensionIds({DevicePrimary, MultiPrimary, Tool}, nullptr).size(), 3);

    QTRY_VERIFY(logText().contains(QStringLiteral("Found ") + good));
    const QString log = logText();
    QVERIFY(log.contains(QStringLiteral("Skipped %1/readme.txt: not a library").arg(folder)));
    QVERIFY(log.contains(QStringLiteral("Skipped %1/libfake.so: not a plugin of this application").arg(folder)));
    QVERIFY(log.contains(QStringLiteral("Skipped %1: not a plugin of this application").arg(plain)));
    QVERIFY(log.contains(QStringLiteral("Skipped %1: not a plugin of this application").arg(foreign)));
    // Refused by their metadata: never loaded.
    QVERIFY(!QPluginLoader(foreign).isLoaded());
    QVERIFY(!QPluginLoader(plain).isLoaded());
}

void TestExtensionsCollection::noPluginsFound()
{
    auto folders = makeFolders();
    // The second folder does not exist; that is no error, only an empty catalogue.
    ExtensionsCollection collection(nullptr, {folders->program, folders->root.path() + QStringLiteral("/missing")},
                                    nullptr);
    QVERIFY(collection.GetExtensionIds({DevicePrimary, MultiPrimary, Tool}, nullptr).isEmpty());
    // An empty catalogue is reported in the log.
    QTRY_VERIFY(logText().contains(QStringLiteral("No plugins found!")));
}

void TestExtensionsCollection::migratesFormerSettings()
{
    // The names the main program gives the application; the settings follow them.
    QCoreApplication::setOrganizationName(QStringLiteral("Orvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Halvio"));
    auto folders = makeFolders();
    put(QStringLiteral(DRAVIK_TEST_PLUGIN_A), folders->program, QStringLiteral("libtestplugin.so"));
    ExtensionsCollection collection(nullptr, {folders->program}, nullptr);
    const DHExtensionId device = collection.GetExtensionIds({DevicePrimary}, nullptr).first();
    // Settings kept under id form 0 are moved to id form 1.
    const QString oldId = device.extensionId(0);
    const QString newId = device.extensionId(1);
    QVERIFY(oldId != newId);

    {
        DHSettings settings;
        // Removes every key, so values from earlier runs cannot affect the checks.
        settings.remove(QString());
        settings.setValue(QStringLiteral("Extensions/%1/Power").arg(oldId), 42);
        settings.setValue(QStringLiteral("Extensions/%1/View/Columns").arg(oldId), QStringList{"a", "b"});
        settings.setValue(QStringLiteral("Extensions/%1/View/Deeper/Mode").arg(oldId), QStringLiteral("fast"));
        settings.setValue(QStringLiteral("Extensions/%1/Kept").arg(newId), QStringLiteral("already there"));
        // The new id already holds Power = 1; the old value 42 replaces it, while Kept, present
        // only under the new id, stays.
        settings.setValue(QStringLiteral("Extensions/%1/Power").arg(newId), 1);
        settings.setValue(QStringLiteral("Synchronizers/%1/Zoom").arg(oldId), 3);
        settings.setValue(QStringLiteral("Extensions/Unrelated/Key"), 5);
    }

    // Running refreshCollection again triggers the migration of the keys written above.
    collection.refreshCollection();

    DHSettings settings;
    settings.beginGroup(QStringLiteral("Extensions"));
    QVERIFY(!settings.childGroups().contains(oldId));
    settings.beginGroup(newId);
    QCOMPARE(settings.value(QStringLiteral("Power")).toInt(), 42);
    QCOMPARE(settings.value(QStringLiteral("View/Columns")).toStringList(), (QStringList{"a", "b"}));
    QCOMPARE(settings.value(QStringLiteral("View/Deeper/Mode")).toString(), QStringLiteral("fast"));
    QCOMPARE(settings.value(QStringLiteral("Kept")).toString(), QStringLiteral("already there"));
    settings.endGroup();
    QCOMPARE(settings.value(QStringLiteral("Unrelated/Key")).toInt(), 5);
    settings.endGroup();
    settings.beginGroup(QStringLiteral("Synchronizers"));
    // The old id's Synchronizers group is removed, not moved, leaving the group empty.
    QVERIFY(settings.childGroups().isEmpty());
    settings.endGroup();

    // The settings file is the application's: organisation "Orvane", application "Halvio".
    QVERIFY(QFileInfo(settings.fileName()).fileName() == QStringLiteral("Halvio.ini"));
    QVERIFY(settings.fileName().contains(QStringLiteral("/Orvane/")));
}

void TestExtensionsCollection::queries()
{
    auto folders = makeFolders();
    put(QStringLiteral(DRAVIK_TEST_PLUGIN_A), folders->program, QStringLiteral("libtestplugin.so"));
    ExtensionsCollection collection(nullptr, {folders->program}, nullptr);

    const QList<DHExtensionId> all = collection.GetExtensionIds({DevicePrimary, MultiPrimary, Tool}, nullptr);
    QStringList ids;
    for (const DHExtensionId& descriptor : all)
        ids.append(descriptor.extensionId(1));
    QStringList sorted = ids;
    sorted.sort();
    QCOMPARE(ids, sorted); // identifier order, not the plug-in's order
    // An empty type list matches nothing.
    QVERIFY(collection.GetExtensionIds({}, nullptr).isEmpty());

    DHExtensionId multi = collection.GetExtensionIds({MultiPrimary}, nullptr).first();
    // A second argument limits the search to that descriptor's children: the multi has one
    // Mainboard Device 1 child and no Device Primary child.
    QCOMPARE(collection.GetExtensionIds({MainboardDevice1Primary}, &multi).size(), 1);
    QVERIFY(collection.GetExtensionIds({DevicePrimary}, &multi).isEmpty());

    const QString deviceId = idOf(collection, DevicePrimary);
    // The third argument decides the match for the device: 1 finds it and 2 does not; type 0 also
    // finds it, while Tool does not.
    QCOMPARE(collection.GetExtensionId(DevicePrimary, 0x61, 1, 4, 100), deviceId);
    QCOMPARE(collection.GetExtensionId(tExtType(0), 0x61, 0, 4, 100), deviceId);
    QCOMPARE(collection.GetExtensionId(Tool, 0x61, 0, 4, 100), QString());
    QCOMPARE(collection.GetExtensionId(DevicePrimary, 0x61, 2, 4, 100), QString());
    // Top-level descriptors only: the Multi's module entry 0x71 is not offered this way.
    QCOMPARE(collection.GetExtensionId(tExtType(0), 0x71, 0, 4, 100), QString());

    // A hand-made tree of descriptors three levels deep, the leaf being the second child of the
    // second child.
    DHExtensionId top = descriptorOf(MultiPrimary, QStringLiteral("Top"));
    DHExtensionId middle = descriptorOf(MainboardDevice1Primary, QStringLiteral("Middle"));
    DHExtensionId leaf = descriptorOf(DevicePrimary, QStringLiteral("Leaf"));
    middle.children = {descriptorOf(DeviceSecondary, QStringLiteral("Other")), leaf};
    top.children = {descriptorOf(AccessoryPrimary, QStringLiteral("Acc")), middle};
    // findExtensionId searches the children at every depth, matches the root itself too, and
    // returns a descriptor of type 0 on a miss.
    QCOMPARE(collection.findExtensionId(leaf.extensionId(1), top).name, QStringLiteral("Leaf"));
    QCOMPARE(collection.findExtensionId(top.extensionId(1), top).name, QStringLiteral("Top"));
    QCOMPARE(collection.findExtensionId(QStringLiteral("nothing"), top).type, 0);
}

void TestExtensionsCollection::typeNames()
{
    EntryProbe probe;
    const QStringList names = {"?????",
                               "Multi Primary",
                               "Multi Secondary",
                               "Mainboard Device 1. level Primary",
                               "Mainboard Device 2. level Primary",
                               "Mainboard Device Secondary",
                               "Device Primary",
                               "Device Secondary",
                               "Accessory Primary",
                               "Accessory Secondary",
                               "Controller Primary",
                               "Controller Secondary",
                               "Tool ",
                               "?????"};
    // Every code is five characters wide, so the tool's code carries a trailing space.
    const QStringList codes = {"?????", "MDatP", "MDatS", "DDMfP", "DDMsP", "DDMbS", "DDPri",
                               "DDSec", "DAPri", "DASec", "CtPri", "CtSec", "Tool ", "?????"};
    for (int type = 0; type <= 13; ++type) {
        QCOMPARE(probe.extTypeName(descriptorOf(type, QStringLiteral("x"))), names.at(type));
        QCOMPARE(ExtensionsCollection::extTypeCode(type), codes.at(type));
    }
}

void TestExtensionsCollection::deviceEntryLines_data()
{
    QTest::addColumn<DevTypeEntry>("entry");
    QTest::addColumn<QString>("expected");

    const QString name61 = KVHandler::GetModuleTypeStr(0x61, 0);
    // Type as four uppercase hex digits with its sub-type, then the name from KVHandler; address
    // bounds 0,0 mean all addresses and equal bounds one address.
    QTest::newRow("all") << devEntry(0x61, 0) << QStringLiteral("(0x0061, 0) %1, at all addresses, all FW versions").arg(name61);
    QTest::newRow("range") << devEntry(0x61, 0, 5, 9)
                           << QStringLiteral("(0x0061, 0) %1, at address range (5-9), all FW versions").arg(name61);
    QTest::newRow("one address") << devEntry(0x61, 0, 7, 7)
                                 << QStringLiteral("(0x0061, 0) %1, at address 7, all FW versions").arg(name61);
    // FW numbers are shown in hundredths, so 123 is 1.23; an upper bound of 0xFFFF reads "and
    // above", and 250 is 2.50.
    QTest::newRow("fw from") << devEntry(0x61, 0, 0, 0, 123, 0xFFFF)
                             << QStringLiteral("(0x0061, 0) %1, at all addresses, FW 1.23 and above").arg(name61);
    QTest::newRow("fw range") << devEntry(0x61, 0, 0, 0, 0, 250)
                              << QStringLiteral("(0x0061, 0) %1, at all addresses, FW 0.00 to FW 2.50").arg(name61);
    QTest::newRow("wide type") << devEntry(0xABCD, 3)
                               << QStringLiteral("(0xABCD, 3) %1, at all addresses, all FW versions")
                                      .arg(KVHandler::GetModuleTypeStr(0xABCD, 3));
}

void TestExtensionsCollection::deviceEntryLines()
{
    QFETCH(DevTypeEntry, entry);
    QFETCH(QString, expected);
    // Static, so it is called through the class, without an object.
    QCOMPARE(EntryProbe::deviceEntryText(entry), expected);
}

void TestExtensionsCollection::treeWidget()
{
    auto folders = makeFolders();
    const QString b = put(QStringLiteral(DRAVIK_TEST_PLUGIN_B), folders->user, QStringLiteral("libtestplugin.so"));
    ExtensionsCollection collection(nullptr, {folders->user}, nullptr);

    QWidget parent;
    // The widget is created with the given parent.
    QTreeWidget* tree = collection.GetExtensionTreeWidget(&parent);
    QCOMPARE(tree->parent(), &parent);
    QCOMPARE(tree->columnCount(), 3);
    QCOMPARE(tree->headerItem()->text(0), QStringLiteral("Extension"));
    QCOMPARE(tree->headerItem()->text(1), QStringLiteral("Modules"));
    QCOMPARE(tree->headerItem()->text(2), QStringLiteral("Type"));

    QCOMPARE(tree->topLevelItemCount(), 1); // one per library file
    QTreeWidgetItem* library = tree->topLevelItem(0);
    // The top-level item names the library as the plug-in reports it; the copied file's path
    // appears only in the tool tip.
    QCOMPARE(library->text(0), QStringLiteral("TestPlugin.dll - 2.0.0.1700 - Release notes"));
    QCOMPARE(library->toolTip(0), QStringLiteral("Test plug-in, variant 2\nLoaded from: ") + QDir::toNativeSeparators(b));
    // Variant B offers the device and the multi descriptor but no tool, hence two children.
    QCOMPARE(library->childCount(), 2);

    QTreeWidgetItem* multi = nullptr;
    for (int i = 0; i < library->childCount(); ++i) {
        if (library->child(i)->text(0) == QStringLiteral("Test Multi"))
            multi = library->child(i);
    }
    QVERIFY(multi);
    QCOMPARE(multi->text(2), QStringLiteral("Multi Primary"));
    QCOMPARE(multi->childCount(), 1);
    QCOMPARE(multi->child(0)->text(0), QStringLiteral("Test Module"));
    // A child descriptor lists its device entries in the second column.
    QVERIFY(multi->child(0)->text(1).startsWith(QStringLiteral("(0x0071, 0) ")));
    // The library's row starts expanded.
    QVERIFY(tree->isExpanded(tree->model()->index(0, 0)));
}

void TestExtensionsCollection::defaultFolders()
{
    const QStringList folders = ExtensionsCollection::defaultPluginFolders();
    QCOMPARE(folders.size(), 2);
    // First the program's own folder, next to the executable.
    QCOMPARE(folders.at(0), QCoreApplication::applicationDirPath() + QStringLiteral("/Plugins"));
    // The user's per-application data folder: below this test's own data folder.
    QString user = QDir::cleanPath(qEnvironmentVariable("XDG_DATA_HOME"));
    // The organisation folder is added only when an organisation name is set.
    if (!QCoreApplication::organizationName().isEmpty())
        user += QLatin1Char('/') + QCoreApplication::organizationName();
    user += QLatin1Char('/') + QCoreApplication::applicationName() + QStringLiteral("/Plugins");
    QCOMPARE(folders.at(1), user);
}

QTEST_MAIN(TestExtensionsCollection)
#include "tst_extensionscollection.moc"
