// The Lisarn plug-in loaded the way the program loads it: descriptor, identifier, factory and
// release notes.

#include "lisarnsystemfixture.h"

#include "dhextension.h"
#include "marvoplugininterface.h"

#include <QPluginLoader>
#include <QtTest>

#include <memory>

namespace {
// Identifier expected from extensionId(1) of the plug-in's only descriptor; createExtension
// returns an extension only when given this exact string, since the lowercased copy in
// createExtension is refused.
const QString kExtensionId = QStringLiteral("B645E1196C698AAA62571BFE4557F448");
}

// QtTest runs initTestCase once before the other slots and cleanupTestCase once after them, so
// every test shares the one loaded plug-in.
class TstLisarnLib : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void descriptor();
    void identifierIgnoresVersion();
    void createExtension();
    void releaseNotes();

private:
    QPluginLoader m_loader;
    // Points at the loader's root instance, so the loader owns it and it is never deleted here.
    MarvoPluginInterface* m_plugin = nullptr;
};

void TstLisarnLib::initTestCase()
{
    m_loader.setFileName(QStringLiteral(LISARN_PLUGIN_FILE));
    QVERIFY2(m_loader.load(), qPrintable(m_loader.errorString()));
    m_plugin = qobject_cast<MarvoPluginInterface*>(m_loader.instance());
    QVERIFY(m_plugin);
    // Checks the concrete class behind the interface, not just that the cast succeeded.
    QCOMPARE(m_loader.instance()->metaObject()->className(), "LisarnLib");
}

void TstLisarnLib::cleanupTestCase()
{
    // Only drops the pointer; the library stays loaded until the loader goes away.
    m_plugin = nullptr;
}

void TstLisarnLib::descriptor()
{
    // Running the checks twice shows a second extensionIds call returns the same single descriptor
    // as the first.
    for (int call = 0; call < 2; ++call) {
        const QList<DHExtensionId> ids = m_plugin->extensionIds();
        QCOMPARE(ids.size(), 1);
        const DHExtensionId& id = ids.first();
        QCOMPARE(id.type, int(MainboardDevice2Primary));
        QCOMPARE(id.name, QStringLiteral("Vantor LISARN Extension"));
        QCOMPARE(id.title, QStringLiteral("Vantor LISARN Extension"));
        QCOMPARE(id.libraryFile, QStringLiteral("LisarnPlugin.dll"));
        QCOMPARE(id.version, QStringLiteral("1.0.15.1700"));
        QVERIFY(id.children.isEmpty());
        QCOMPARE(id.deviceTypes.size(), 1);
        QCOMPARE(id.deviceTypes.first().deviceType, quint16(0x0099));
        QCOMPARE(id.deviceTypes.first().sysType, quint8(0));
        QCOMPARE(id.deviceTypes.first().addressMin, quint8(0));
        QCOMPARE(id.deviceTypes.first().addressMax, quint8(0));
        QCOMPARE(id.deviceTypes.first().fwVersionMin, quint16(0));
        // Firmware range 0 to 0xFFFF accepts every firmware version of device type 0x0099.
        QCOMPARE(id.deviceTypes.first().fwVersionMax, quint16(0xFFFF));
        QCOMPARE(id.extensionId(1), kExtensionId);
    }
}

void TstLisarnLib::identifierIgnoresVersion()
{
    DHExtensionId id = m_plugin->extensionIds().first();
    // Changing only the version leaves extensionId(1) unchanged, so the identifier does not depend
    // on it.
    id.version = QStringLiteral("9.9.9.9");
    QCOMPARE(id.extensionId(1), kExtensionId);
}

void TstLisarnLib::createExtension()
{
    // With every collaborator null, an identifier that differs only in case, or a short unrelated
    // one, yields no extension.
    QCOMPARE(m_plugin->createExtension(kExtensionId.toLower(), nullptr, nullptr, nullptr, nullptr, nullptr,
                                       nullptr, nullptr),
             static_cast<DHExtension*>(nullptr));
    QCOMPARE(m_plugin->createExtension(QStringLiteral("0123"), nullptr, nullptr, nullptr, nullptr, nullptr,
                                       nullptr, nullptr),
             static_cast<DHExtension*>(nullptr));

    LisarnSystemFixture sys;
    QVERIFY(sys.load(QStringLiteral(LISARN_FILTER_SIM_CONFIG), 1, 1));
    // Opens one device at address 1 with type 0x0099, the type the descriptor declares.
    QVERIFY(sys.open({{1, 0x0099}}));
    std::unique_ptr<DHExtension> ext(m_plugin->createExtension(kExtensionId, nullptr, nullptr, sys.fx->handler(),
                                                               sys.controller, nullptr, sys.items.value(1),
                                                               nullptr));
    QVERIFY(ext);
    QCOMPARE(ext->metaObject()->className(), "LisarnExt");
    QCOMPARE(ext->extGetExtensionId().extensionId(1), kExtensionId);
    // Checked straight after creation, with no waiting, the extension reports not ready.
    QVERIFY(!ext->extIsReady());
    QCOMPARE(ext->extToolAction(), static_cast<QAction*>(nullptr));
    QCOMPARE(ext->extReserved(), static_cast<void*>(nullptr));
    QVERIFY(!ext->extColumnData(100, Qt::DisplayRole).isValid());
    // The extension is destroyed before the system closes because it was handed the system's
    // handler, controller and item.
    ext.reset();
    sys.close();
}

void TstLisarnLib::releaseNotes()
{
    const QString notes = m_plugin->releaseNotes();
    QVERIFY(notes.startsWith(QStringLiteral("LISARN plugin release notes\r\n")));
    // The notes end with a line break followed by a rule of 79 dashes.
    QVERIFY(notes.endsWith(QStringLiteral("\r\n") + QString(79, QLatin1Char('-'))));
    QVERIFY(notes.contains(QStringLiteral("   1.0.15   Simplified fluorophore selection.\r\n")));
    // A second line of one entry is indented 12 spaces, under the text of the first line.
    QVERIFY(notes.contains(QStringLiteral("    1.0.2   Changed bandwidth slider from Stop/Start to Lower/Upper\r\n"
                                          "            Removed the \"Main shutter indicator\".")));
    QVERIFY(notes.contains(QStringLiteral("    1.0.0   Initial release.\r\n")));
}

QTEST_MAIN(TstLisarnLib)
#include "tst_lisarnlib.moc"
