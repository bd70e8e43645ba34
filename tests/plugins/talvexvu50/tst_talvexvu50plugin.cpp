// The built VU-50 plug-in, loaded the way the program loads it: its one descriptor, its factory,
// its release notes, and one start-up on the simulated laser in real time.
#include "vu50rig.h"

#include "dhsettings.h"
#include "marvoplugininterface.h"

#include <QElapsedTimer>
#include <QPluginLoader>
#include <QSignalSpy>

// Loads the built plug-in once for the whole run through QPluginLoader and checks it only through
// the plug-in interface; the tests that need a bus each start their own simulated rig.
class TstTalvexVU50Plugin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void oneDescriptor();
    void descriptorMatching_data();
    void descriptorMatching();
    void factoryAcceptsOnlyItsIdentifier();
    void releaseNotesByteForByte();
    void readyInRealTime();

private:
    // Identifier of the first descriptor in form 1. QList::value(0) yields a default descriptor on
    // an empty list, so the tests then fail on a comparison rather than crash.
    QString identifier() const { return plugin->extensionIds().value(0).extensionId(1); }

    QPluginLoader loader;
    MarvoPluginInterface* plugin = nullptr;
};

void TstTalvexVU50Plugin::initTestCase()
{
    loader.setFileName(QStringLiteral(TALVEXVU50_PLUGIN_FILE));
    // The loader's error text becomes the failure message, so a missing file or unresolved symbol
    // shows up here rather than as a null instance below.
    QVERIFY2(loader.load(), qPrintable(loader.errorString()));
    plugin = qobject_cast<MarvoPluginInterface*>(loader.instance());
    QVERIFY(plugin);
    // The class name comes from the plug-in's metadata, which is read from the library
    // independently of the instance above.
    QCOMPARE(loader.metaData().value("className").toString(), QStringLiteral("TalvexVU50Lib"));
}

void TstTalvexVU50Plugin::cleanupTestCase()
{
    // Removes the whole "Extensions" group from the program's settings once all tests have run, so
    // nothing under it carries into later runs.
    DHSettings().remove(QStringLiteral("Extensions"));
}

void TstTalvexVU50Plugin::oneDescriptor()
{
    const QList<DHExtensionId> ids = plugin->extensionIds();
    QCOMPARE(ids.size(), 1);
    const DHExtensionId& id = ids.first();
    QCOMPARE(id.type, int(MainboardDevice1Primary));
    QCOMPARE(id.name, QStringLiteral("Talvex VU-50 Extension"));
    QCOMPARE(id.title, QStringLiteral("Talvex VU-50 Extension"));
    QCOMPARE(id.libraryFile, QStringLiteral("TalvexVU50Plugin.dll"));
    QCOMPARE(id.version, QStringLiteral("1.4.0.1700"));
    QVERIFY(id.children.isEmpty());
    // Three entries share device type 0x8B and differ only in sysType. Each has an address range
    // of 0..0 and a firmware range of 0..0xFFFF.
    QCOMPARE(id.deviceTypes.size(), 3);
    const quint8 sysTypes[] = {0x00, 0x63, 0x64};
    for (int i = 0; i < 3; ++i) {
        const DevTypeEntry& e = id.deviceTypes.at(i);
        QCOMPARE(e.deviceType, quint16(0x8B));
        QCOMPARE(e.sysType, sysTypes[i]);
        QCOMPARE(e.addressMin, quint8(0));
        QCOMPARE(e.addressMax, quint8(0));
        QCOMPARE(e.fwVersionMin, quint16(0));
        QCOMPARE(e.fwVersionMax, quint16(0xFFFF));
    }
    // The identifier: MD5 over type byte, name, title, form byte 1 and library file name.
    const QByteArray bytes = QByteArray(1, 3) + "Talvex VU-50 Extension" + "Talvex VU-50 Extension"
        + QByteArray(1, 1) + "TalvexVU50Plugin.dll";
    // The digest is written as upper-case hex, giving 32 characters, which is the form the fixed
    // value in factoryAcceptsOnlyItsIdentifier has.
    QCOMPARE(identifier(), QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper()));
    // The version does not enter it.
    DHExtensionId other = id;
    other.version = QStringLiteral("9");
    // Changing only the version keeps the identifier, while changing the library file name alters
    // it, so the file name is part of the hashed bytes.
    QCOMPARE(other.extensionId(1), identifier());
    other.libraryFile = QStringLiteral("TalvexVU50Plugin.so");
    QVERIFY(other.extensionId(1) != identifier());
}

void TstTalvexVU50Plugin::descriptorMatching_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("sysType");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("firmware");
    QTest::addColumn<bool>("served");
    // Address 5 is served although addressMin and addressMax are both 0, so a 0..0 address range
    // does not restrict the address. Firmware 0xFFFF sits at the top of its range.
    QTest::newRow("0x8B/0x63 at 5, fw 0xFFFF") << 0x8B << 0x63 << 5 << 0xFFFF << true;
    QTest::newRow("0x8B/0x00") << 0x8B << 0x00 << 1 << 200 << true;
    QTest::newRow("0x8B/0x64") << 0x8B << 0x64 << 1 << 200 << true;
    // sysType 0x01 is not one of 0x00, 0x63 or 0x64, so the right device type alone is not enough.
    QTest::newRow("0x8B/0x01") << 0x8B << 0x01 << 1 << 200 << false;
    QTest::newRow("other module") << 0x8A << 0x64 << 1 << 200 << false;
}

void TstTalvexVU50Plugin::descriptorMatching()
{
    QFETCH(int, type);
    QFETCH(int, sysType);
    QFETCH(int, address);
    QFETCH(int, firmware);
    QFETCH(bool, served);
    QCOMPARE(plugin->extensionIds().first().extensionMatches(quint16(type), quint8(sysType), quint8(address),
                                                               quint16(firmware)),
             served);
}

void TstTalvexVU50Plugin::factoryAcceptsOnlyItsIdentifier()
{
    VU50Rig rig;
    QVERIFY(rig.start());
    DHDataItem* item = rig.items.value(VU50Rig::MainBoard);
    // The lower-case identifier shows the comparison is case sensitive. The last string differs
    // from the real identifier only in its final character. Every one of the three must give a
    // null extension.
    for (const QString& wrong : {identifier().toLower(), QString(), QStringLiteral("163A5EE3CDB622F1E162C18E6AAEEA6E")})
        QVERIFY(!plugin->createExtension(wrong, nullptr, nullptr, rig.fx->handler(), rig.controller, nullptr, item, nullptr));
    // Pins the hash to a fixed value, so any change to the descriptor's name, title, type or file
    // name fails here.
    QCOMPARE(identifier(), QStringLiteral("163A5EE3CDB622F1E162C18E6AAEEA6D"));
    std::unique_ptr<DHExtension> ext(plugin->createExtension(identifier(), nullptr, nullptr, rig.fx->handler(),
                                                             rig.controller, nullptr, item, nullptr));
    QVERIFY(ext);
    QCOMPARE(ext->extGetExtensionId().extensionId(1), identifier());
    // Creating the extension sets the main-board item's icons in both sizes. Before this call the
    // item is not checked.
    QVERIFY(!item->getIconH16().isNull());
    // Square like every product's icon in the selector.
    QCOMPARE(item->getIconH16().size(), QSize(16, 16));
    QCOMPARE(item->getIconH32().size(), QSize(32, 32));
}

void TstTalvexVU50Plugin::releaseNotesByteForByte()
{
    QByteArray expected = "\r\nTALVEX VU-50 plugin release notes\r\n"
                          "    1.4.0   Support of Firmware version 2.0\r\n"
                          "    1.3.7   Fixed vertical slider unit visibility.\r\n"
                          "    1.3.6   Modified to suit the new emission functionality in Halvio.\r\n"
                          "    1.3.5   Added timeout feature on ethernet config fields.\r\n"
                          "    1.3.4   Changed reprate slider to kHz.\r\n"
                          "    1.3.3   Added TPSR Auto Calibration functionality.\r\n"
                          "    1.3.2   Added delayed extension startup.\r\n"
                          "    1.3.1   Postponed the stretcher setpoint read 2s at startup.\r\n"
                          "    1.3.0   Initial release, port from FS20.\r\n";
    expected += QByteArray(79, '-') + "\r\n";
    // Compared as Latin-1 bytes, so the CRLF line ends, the leading blank line and the closing
    // rule of 79 dashes must match exactly.
    QCOMPARE(plugin->releaseNotes().toLatin1(), expected);
}

void TstTalvexVU50Plugin::readyInRealTime()
{
    VU50Rig rig;
    QVERIFY(rig.start());
    std::unique_ptr<DHExtension> ext(plugin->createExtension(identifier(), nullptr, nullptr, rig.fx->handler(),
                                                             rig.controller, nullptr,
                                                             rig.items.value(VU50Rig::MainBoard), nullptr));
    QVERIFY(ext);
    // Watched by signature text: the plug-in's classes are its own, not this program's.
    QSignalSpy ready(ext.get(), SIGNAL(sigExtReadyChanged(bool)));
    QSignalSpy range(ext.get(), SIGNAL(setRepRateRange(double, double, bool)));
    QElapsedTimer sinceStart;
    sinceStart.start();
    // Runs against the live rig without a fake clock. QTRY_COMPARE waits up to its default five
    // seconds, so readiness must arrive between 2 s and about 5 s after the start.
    ext->extStart();
    QTRY_COMPARE(ready.count(), 1);
    const qint64 elapsed = sinceStart.elapsed();
    // Not before the module has been up for the settle time. How soon after it the start-up
    // reads end depends on how quickly the machine serves the bus, so no upper bound here.
    QVERIFY2(elapsed > 2000, qPrintable(QString::number(elapsed)));
    // The single ready signal must carry true; a false report also counts as one emission, which
    // is why the value is checked separately.
    QVERIFY(ready.at(0).at(0).toBool());
    // By the time the extension reports ready, the repetition-rate range has been sent exactly
    // once.
    QCOMPARE(range.count(), 1);
    // Reads the link lost on a busy machine only delay the start-up.
    QCOMPARE(VU50Rig::messagesBesideLinkFaults(ext.get()).join(QLatin1Char('\n')), QString());
}

QTEST_MAIN(TstTalvexVU50Plugin)
#include "tst_talvexvu50plugin.moc"
