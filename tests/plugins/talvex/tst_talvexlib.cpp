// The Talvex plug-in as a file: loaded with QPluginLoader from the build, its descriptors,
// identifiers, factory and release notes.
#include "dhextension.h"
#include "dhextensionid.h"
#include "marvoplugininterface.h"
#include "pluginfixture.h"

#include <QPluginLoader>
#include <QtTest>

#include <memory>

namespace {

// Sets only the module type and system type; the other fields keep their defaults, which is all
// the identifier test needs to swap in a foreign module entry.
DevTypeEntry entry(quint16 type, quint8 sysType)
{
    DevTypeEntry e;
    e.deviceType = type;
    e.sysType = sysType;
    return e;
}

} // namespace

// Loads the built plug-in once in initTestCase; every case then works through the same interface
// pointer and the loader's metadata.
class TestTalvexLib : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void metadataNamesTheInterfaceAndClass();
    void descriptorsAreExact();
    void identifiersHashTheFormByteNotTheEntries();
    void factoryCreatesByExactIdentifier_data();
    void factoryCreatesByExactIdentifier();
    void releaseNotes();
    void mainBoosterNeedsSystemType1();

private:
    // Stays null if initTestCase fails, so every case relies on its verifies having passed first.
    MarvoPluginInterface* plugin = nullptr;
    QPluginLoader loader;
};

void TestTalvexLib::initTestCase()
{
    PluginFixture::isolateSettings();
    loader.setFileName(QStringLiteral(TALVEX_PLUGIN_FILE));
    QObject* instance = loader.instance();
    // On failure the loader's own error text becomes the failure message.
    QVERIFY2(instance, qPrintable(loader.errorString()));
    plugin = qobject_cast<MarvoPluginInterface*>(instance);
    QVERIFY(plugin);
}

void TestTalvexLib::metadataNamesTheInterfaceAndClass()
{
    // The metadata is read from the plug-in file through the loader; the IID and className keys
    // must match the interface macro and the class name exactly.
    const QJsonObject meta = loader.metaData();
    QCOMPARE(meta.value(QStringLiteral("IID")).toString(), QStringLiteral(MarvoPluginInterface_iid));
    QCOMPARE(meta.value(QStringLiteral("className")).toString(), QStringLiteral("TalvexLib"));
}

void TestTalvexLib::descriptorsAreExact()
{
    // The expected table is matched by index, so the plug-in must return its descriptors in this
    // fixed order; two share the MainboardDevice1Primary type and differ only by module type and
    // system type.
    const QList<DHExtensionId> ids = plugin->extensionIds();
    QCOMPARE(ids.size(), 3);
    const struct
    {
        int type;
        const char* name;
        quint16 moduleType;
        quint8 sysType;
    } expected[] = {{MainboardDevice1Primary, "Talvex Extension", 0x0071, 0},
                    {AccessoryPrimary, "Talvex Pulse Picker Extension", 0x007B, 0},
                    {MainboardDevice1Primary, "Talvex Main-Booster Extension", 0x0078, 1}};
    for (int i = 0; i < 3; ++i) {
        const DHExtensionId& id = ids.at(i);
        QCOMPARE(id.type, expected[i].type);
        QCOMPARE(id.name, QLatin1String(expected[i].name));
        QCOMPARE(id.title, id.name);
        QCOMPARE(id.libraryFile, QStringLiteral("TalvexPlugin.dll"));
        QCOMPARE(id.version, QStringLiteral("1.3.5.1700"));
        QVERIFY(id.children.isEmpty());
        QCOMPARE(id.deviceTypes.size(), 1);
        const DevTypeEntry& e = id.deviceTypes.first();
        QCOMPARE(e.deviceType, expected[i].moduleType);
        QCOMPARE(e.sysType, expected[i].sysType);
        // Each entry accepts any firmware from 0x0000 to 0xFFFF and has an address range of 0 to
        // 0.
        QCOMPARE(int(e.addressMin), 0);
        QCOMPARE(int(e.addressMax), 0);
        QCOMPARE(e.fwVersionMin, quint16(0x0000));
        QCOMPARE(e.fwVersionMax, quint16(0xFFFF));
    }
    // Built anew, and equal, on every call.
    const QList<DHExtensionId> again = plugin->extensionIds();
    for (int i = 0; i < 3; ++i)
        QCOMPARE(again.at(i).extensionId(1), ids.at(i).extensionId(1));
}

void TestTalvexLib::identifiersHashTheFormByteNotTheEntries()
{
    // Row 0 is the main laser descriptor.
    const DHExtensionId talvex = plugin->extensionIds().first();
    // The identifier, computed here from its definition: MD5 over type, name, title, byte 1,
    // library file.
    QByteArray bytes;
    // The type goes in as a single byte, as the form-1 definition hashes it.
    bytes.append(char(3));
    bytes.append("Talvex Extension");
    bytes.append("Talvex Extension");
    // The form argument 1 enters the hash as this byte.
    bytes.append(char(1));
    bytes.append("TalvexPlugin.dll");
    // toHex gives lower-case digits; toUpper turns them into the 32 upper-case hex digits that the
    // regular expression below requires.
    const QString expected = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper());
    QCOMPARE(talvex.extensionId(1), expected);
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(expected).hasMatch());

    // The version never enters it, nor the module entries; the library file name does.
    DHExtensionId changed = talvex;
    changed.version = QStringLiteral("9.9.9");
    changed.deviceTypes = {entry(0x1234, 7)};
    // Replacing the version and every module entry leaves the form-1 identifier unchanged.
    QCOMPARE(changed.extensionId(1), expected);
    // The loop variable is a copy, so changing libraryFile leaves the plug-in's list alone; each
    // of the three descriptors must change its identifier.
    for (DHExtensionId id : plugin->extensionIds()) {
        const QString before = id.extensionId(1);
        id.libraryFile = QStringLiteral("TalvexPlugin2.dll");
        QVERIFY(id.extensionId(1) != before);
    }
}

void TestTalvexLib::factoryCreatesByExactIdentifier_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("form");
    QTest::addColumn<bool>("lowerCase");
    QTest::addColumn<QString>("createdName");
    QTest::addColumn<QString>("className");

    // An empty createdName means the factory must return null. The form-0 identifier, the
    // lower-case identifier and an unknown identifier are all refused, so only an exact upper-case
    // form-1 match creates anything.
    QTest::newRow("main laser") << 0 << 1 << false << QStringLiteral("Talvex Extension") << "TalvexExt";
    QTest::newRow("main laser, entries hashed") << 0 << 0 << false << QString() << "";
    QTest::newRow("main laser, lower case") << 0 << 1 << true << QString() << "";
    QTest::newRow("pulse picker") << 1 << 1 << false << QStringLiteral("Talvex Pulse Picker Extension")
                                  << "OmbralPPExt";
    QTest::newRow("main booster") << 2 << 1 << false << QStringLiteral("Talvex Main-Booster Extension")
                                  << "OmbralExt";
    QTest::newRow("unknown") << -1 << 1 << false << QString() << "";
}

void TestTalvexLib::factoryCreatesByExactIdentifier()
{
    QFETCH(int, row);
    QFETCH(int, form);
    QFETCH(bool, lowerCase);
    QFETCH(QString, createdName);
    QFETCH(QString, className);

    // Row -1 uses an identifier with the right shape (32 upper-case hex digits) that no descriptor
    // produces.
    QString id = row >= 0 ? plugin->extensionIds().at(row).extensionId(quint8(form))
                          : QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
    if (lowerCase)
        id = id.toLower();
    // Every context argument is null: creation must still succeed for known identifiers, and the
    // unique_ptr deletes the result at scope end.
    std::unique_ptr<DHExtension> ext(
        plugin->createExtension(id, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    if (createdName.isEmpty()) {
        QVERIFY(!ext);
        return;
    }
    QVERIFY(ext);
    QCOMPARE(QString::fromLatin1(ext->metaObject()->className()), className);
    QCOMPARE(ext->extGetExtensionId().name, createdName);
    QCOMPARE(ext->extGetExtensionId().extensionId(1), id);
    // A freshly created extension that has not been connected must not report ready.
    QVERIFY(!ext->extIsReady());
}

void TestTalvexLib::releaseNotes()
{
    const QString notes = plugin->releaseNotes();
    const QStringList lines = notes.split(QStringLiteral("\r\n"));
    QVERIFY(lines.size() > 4);
    // The text opens with CRLF, so the first split element is empty.
    QCOMPARE(lines.at(0), QString());
    QCOMPARE(lines.at(1), QStringLiteral("TALVEX plugin release notes"));
    QVERIFY2(lines.at(2).startsWith(QStringLiteral("    1.3.5   ")), qPrintable(lines.at(2)));
    // Newest first, down to 1.0.4; the text ends with a rule of 79 dashes.
    QStringList versions;
    for (const QString& line : lines) {
        // Only version header lines match: four spaces, a dotted triple, three spaces, then text;
        // the first and last matches give the newest and oldest versions.
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^    (\\d+\\.\\d+\\.\\d+)   \\S")).match(line);
        if (m.hasMatch())
            versions.append(m.captured(1));
    }
    QCOMPARE(versions.first(), QStringLiteral("1.3.5"));
    QCOMPARE(versions.last(), QStringLiteral("1.0.4"));
    // trimmed drops a trailing CRLF, so the last element is the dash rule itself rather than an
    // empty string.
    QCOMPARE(notes.trimmed().split(QStringLiteral("\r\n")).last(), QString(79, QLatin1Char('-')));
    // Blank lines must use CRLF: "a\r\n\r\nb" contains no "\n\n", while a bare "\n\n" would.
    QVERIFY(!notes.contains(QLatin1Char('\n') + QString(QLatin1Char('\n'))));
}

void TestTalvexLib::mainBoosterNeedsSystemType1()
{
    const DHExtensionId booster = plugin->extensionIds().at(2);
    // Within each pair only the system type differs, so it alone decides the match: the main
    // booster needs 1 and the main laser needs 0.
    QVERIFY(booster.extensionMatches(0x0078, 1, 5, 0x0100));
    QVERIFY(!booster.extensionMatches(0x0078, 0, 5, 0x0100));
    const DHExtensionId talvex = plugin->extensionIds().at(0);
    QVERIFY(talvex.extensionMatches(0x0071, 0, 1, 0x012C));
    QVERIFY(!talvex.extensionMatches(0x0071, 1, 1, 0x012C));
}

QTEST_MAIN(TestTalvexLib)
#include "tst_talvexlib.moc"
