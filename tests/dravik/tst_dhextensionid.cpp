/*
 * Checks the extension descriptor: its identifier in two forms, its device-type matching and its
 * filtering of children. Each identifier row lists the exact bytes that should be hashed; the test
 * takes their MD5, writes it as uppercase hex and compares that with extensionId. Form 1 ignores
 * the device-type list, and form 0 folds in bytes from each entry; neither form uses the version
 * or the children. Matching is tried entry by entry, and a device is accepted as soon as one
 * entry's module type, system type, address range and firmware range all pass.
 */
#include "dhextensionid.h"
#include "testextension.h"

#include <QRegularExpression>
#include <QtTest>

class TestDHExtensionId : public QObject
{
    Q_OBJECT

private slots:
    void identifier_data();
    void identifier();
    void identifierIgnoresVersionAndChildren();
    void formerIdentifierUsesEntryBytesOnly();
    void matches_data();
    void matches();
    void children();
};

// Each row gives the descriptor fields, the identifier form and the byte sequence extensionId is
// expected to hash for them.
void TestDHExtensionId::identifier_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("library");
    QTest::addColumn<QList<DevTypeEntry>>("entries");
    QTest::addColumn<int>("form");
    QTest::addColumn<QByteArray>("hashed");

    const QList<DevTypeEntry> none;
    // two holds one entry whose module type has its high byte set and one with default ranges, so
    // the former-form row shows which parts of each entry are hashed.
    const QList<DevTypeEntry> two = {devEntry(0x1261, 3, 5, 9), devEntry(0x0071, 0)};

    QTest::newRow("current form") << 12 << "AB" << "C" << "X.dll" << none << 1
                                  << QByteArray::fromHex("0C41424301582E646C6C");
    // Same expected bytes as the row above: form 1 takes nothing from the entry list.
    QTest::newRow("current form ignores entries") << 12 << "AB" << "C" << "X.dll" << two << 1
                                                  << QByteArray::fromHex("0C41424301582E646C6C");
    // For the same fields form 0 expects a sequence one byte shorter than form 1, so the two
    // identifiers differ even without entries.
    QTest::newRow("former form without entries") << 12 << "AB" << "C" << "X.dll" << none << 0
                                                 << QByteArray::fromHex("0C414243582E646C6C");
    // Low byte of the module type and the address range of every entry, in list order.
    QTest::newRow("former form with entries") << 12 << "AB" << "C" << "X.dll" << two << 0
                                              << QByteArray::fromHex("0C414243610509710000582E646C6C");
    // 0x10C expects the same bytes as type 12, so only the low byte of the type enters the hash.
    QTest::newRow("type above 255") << 0x10C << "AB" << "C" << "X.dll" << none << 1
                                    << QByteArray::fromHex("0C41424301582E646C6C");
    // A name with a non-ASCII character and an empty title check how texts are turned into bytes
    // before hashing.
    QTest::newRow("latin-1 texts") << 6 << QString::fromUtf8("M\u00e4x") << "" << "P.dll" << none << 1
                                   << QByteArray::fromHex("064DE47801502E646C6C");
}

void TestDHExtensionId::identifier()
{
    QFETCH(int, type);
    QFETCH(QString, name);
    QFETCH(QString, title);
    QFETCH(QString, library);
    QFETCH(QList<DevTypeEntry>, entries);
    QFETCH(int, form);
    QFETCH(QByteArray, hashed);

    DHExtensionId descriptor;
    descriptor.type = type;
    descriptor.name = name;
    descriptor.title = title;
    descriptor.libraryFile = library;
    descriptor.deviceTypes = entries;

    // The form is passed as an 8-bit number; the rows only use 0 and 1.
    const QString id = descriptor.extensionId(quint8(form));
    // The expected identifier is the MD5 digest of the row's bytes as uppercase hex.
    QCOMPARE(id, QString::fromLatin1(QCryptographicHash::hash(hashed, QCryptographicHash::Md5).toHex().toUpper()));
    // Whatever the row, an identifier must be exactly 32 uppercase hex digits.
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(id).hasMatch());
}

void TestDHExtensionId::identifierIgnoresVersionAndChildren()
{
    DHExtensionId descriptor;
    descriptor.type = Tool;
    descriptor.name = QStringLiteral("AB");
    descriptor.title = QStringLiteral("C");
    descriptor.libraryFile = QStringLiteral("X.dll");
    // A fixed expected value pins the whole form-1 byte layout, not just differences between
    // descriptors.
    QCOMPARE(descriptor.extensionId(1), QStringLiteral("233D18FF45293C4AB89E42B651A478D8"));

    DHExtensionId changed = descriptor;
    changed.version = QStringLiteral("9.9.9.1700");
    changed.children = {descriptorOf(DevicePrimary, QStringLiteral("Child"))};
    changed.deviceTypes = {devEntry(0x61, 1, 3, 4, 100, 200)};
    // Version, children and device types are all left out of the form-1 identifier, so changing
    // the three together keeps it.
    QCOMPARE(changed.extensionId(1), descriptor.extensionId(1));

    DHExtensionId renamed = descriptor;
    renamed.name = QStringLiteral("Ab");
    // Letter case matters: a name that differs only in case gives another identifier, and so does
    // another library file.
    QVERIFY(renamed.extensionId(1) != descriptor.extensionId(1));
    DHExtensionId otherFile = descriptor;
    otherFile.libraryFile = QStringLiteral("Y.dll");
    QVERIFY(otherFile.extensionId(1) != descriptor.extensionId(1));
}

void TestDHExtensionId::formerIdentifierUsesEntryBytesOnly()
{
    DHExtensionId base = descriptorOf(DevicePrimary, QStringLiteral("Dev"));
    // base has one entry with addresses 1 to 2 and firmware from 0 to 0xFFFF; each copy below
    // changes one thing in that entry.
    base.deviceTypes = {devEntry(0x61, 0, 1, 2, 0, 0xFFFF)};

    DHExtensionId otherSysAndFirmware = base;
    otherSysAndFirmware.deviceTypes = {devEntry(0x61, 5, 1, 2, 100, 300)};
    // System type and firmware range don't enter the form-0 bytes, so changing both keeps the
    // identifier.
    QCOMPARE(otherSysAndFirmware.extensionId(0), base.extensionId(0));

    DHExtensionId otherHighByte = base;
    otherHighByte.deviceTypes = {devEntry(0x1261, 0, 1, 2)};
    // 0x1261 and 0x61 share their low byte, and only that byte of the module type is hashed.
    QCOMPARE(otherHighByte.extensionId(0), base.extensionId(0));

    DHExtensionId otherLowByte = base;
    otherLowByte.deviceTypes = {devEntry(0x62, 0, 1, 2)};
    // Another low byte changes the hashed bytes and so the identifier.
    QVERIFY(otherLowByte.extensionId(0) != base.extensionId(0));

    DHExtensionId otherAddresses = base;
    otherAddresses.deviceTypes = {devEntry(0x61, 0, 1, 3)};
    // The address range enters form 0 but not form 1, so only the former identifier changes.
    QVERIFY(otherAddresses.extensionId(0) != base.extensionId(0));
    QCOMPARE(otherAddresses.extensionId(1), base.extensionId(1));
}

void TestDHExtensionId::matches_data()
{
    QTest::addColumn<QList<DevTypeEntry>>("entries");
    QTest::addColumn<int>("moduleType");
    QTest::addColumn<int>("sysType");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("firmware");
    QTest::addColumn<bool>("accepted");

    const QList<DevTypeEntry> plain = {devEntry(0x61, 0)};
    // An empty entry list accepts nothing: there is no default match.
    QTest::newRow("no entries") << QList<DevTypeEntry>() << 0x61 << 0 << 1 << 100 << false;
    QTest::newRow("type and system type") << plain << 0x61 << 0 << 1 << 100 << true;
    QTest::newRow("other module type") << plain << 0x62 << 0 << 1 << 100 << false;
    QTest::newRow("other system type") << plain << 0x61 << 1 << 1 << 100 << false;
    // An entry with module type 0 accepts any module type, and here also system type 7 against the
    // entry's 0, so such an entry skips the system-type test too.
    QTest::newRow("type 0 takes any type") << QList<DevTypeEntry>{devEntry(0, 0)} << 0x1234 << 7 << 1 << 100 << true;
    // Entries are tried in order until one passes: the first fails on system type 1, and the
    // second accepts.
    QTest::newRow("second entry passes") << QList<DevTypeEntry>{devEntry(0x61, 0), devEntry(0x61, 1)} << 0x61 << 1
                                         << 1 << 100 << true;

    // range allows addresses 3 to 5, inclusive at both ends.
    const QList<DevTypeEntry> range = {devEntry(0x61, 0, 3, 5)};
    QTest::newRow("address below range") << range << 0x61 << 0 << 2 << 100 << false;
    QTest::newRow("address at low end") << range << 0x61 << 0 << 3 << 100 << true;
    QTest::newRow("address at high end") << range << 0x61 << 0 << 5 << 100 << true;
    QTest::newRow("address above range") << range << 0x61 << 0 << 6 << 100 << false;
    // Device address 0 skips the range test whatever the range.
    QTest::newRow("address 0 passes any range") << range << 0x61 << 0 << 0 << 100 << true;
    QTest::newRow("range 3-3 takes 3") << QList<DevTypeEntry>{devEntry(0x61, 0, 3, 3)} << 0x61 << 0 << 3 << 100 << true;
    QTest::newRow("range 3-3 refuses 4") << QList<DevTypeEntry>{devEntry(0x61, 0, 3, 3)} << 0x61 << 0 << 4 << 100
                                         << false;
    // A range whose low end is above its high end holds no nonzero address (5 is refused), yet
    // address 0 still passes.
    QTest::newRow("inverted range refuses") << QList<DevTypeEntry>{devEntry(0x61, 0, 9, 3)} << 0x61 << 0 << 5 << 100
                                            << false;
    QTest::newRow("inverted range, address 0") << QList<DevTypeEntry>{devEntry(0x61, 0, 9, 3)} << 0x61 << 0 << 0
                                               << 100 << true;
    // plain has address range 0 to 0, which sets no limit: address 254 passes.
    QTest::newRow("range 0-0 takes 254") << plain << 0x61 << 0 << 254 << 100 << true;

    // firmware allows 200 through 300 inclusive, and its 0 to 0 address range leaves addresses
    // free.
    const QList<DevTypeEntry> firmware = {devEntry(0x61, 0, 0, 0, 200, 300)};
    QTest::newRow("firmware below") << firmware << 0x61 << 0 << 1 << 199 << false;
    QTest::newRow("firmware at min") << firmware << 0x61 << 0 << 1 << 200 << true;
    QTest::newRow("firmware at max") << firmware << 0x61 << 0 << 1 << 300 << true;
    QTest::newRow("firmware above") << firmware << 0x61 << 0 << 1 << 301 << false;
    // plain's default firmware range takes both ends, 0 and 0xFFFF.
    QTest::newRow("firmware 0 in full range") << plain << 0x61 << 0 << 1 << 0 << true;
    QTest::newRow("firmware 0xFFFF in full range") << plain << 0x61 << 0 << 1 << 0xFFFF << true;
    // Address 8 fails the 3-3 entry but falls inside 7-9, so the later entry accepts.
    QTest::newRow("address fails, later entry passes")
        << QList<DevTypeEntry>{devEntry(0x61, 0, 3, 3), devEntry(0x61, 0, 7, 9)} << 0x61 << 0 << 8 << 100 << true;
}

void TestDHExtensionId::matches()
{
    QFETCH(QList<DevTypeEntry>, entries);
    QFETCH(int, moduleType);
    QFETCH(int, sysType);
    QFETCH(int, address);
    QFETCH(int, firmware);
    QFETCH(bool, accepted);

    DHExtensionId descriptor = descriptorOf(DevicePrimary, QStringLiteral("Dev"));
    descriptor.deviceTypes = entries;
    // The row's ints are narrowed to the parameter widths: 16 bits for module type and firmware, 8
    // bits for system type and address.
    QCOMPARE(descriptor.extensionMatches(quint16(moduleType), quint8(sysType), quint8(address), quint16(firmware)),
             accepted);
}

void TestDHExtensionId::children()
{
    DHExtensionId multi = descriptorOf(MultiPrimary, QStringLiteral("Multi"));
    multi.children = {descriptorOf(MainboardDevice1Primary, QStringLiteral("A")),
                      descriptorOf(DevicePrimary, QStringLiteral("B")),
                      descriptorOf(MainboardDevice1Primary, QStringLiteral("C"))};

    // Only children whose type is in the given set are returned, in list order: A and C, but not
    // B.
    const QList<DHExtensionId> mainboards = multi.extensionChildren({MainboardDevice1Primary});
    QCOMPARE(mainboards.size(), 2);
    QCOMPARE(mainboards.at(0).name, QStringLiteral("A"));
    QCOMPARE(mainboards.at(1).name, QStringLiteral("C"));
    // A set naming both types returns all three children; an empty set, or a descriptor without
    // children, returns none.
    QCOMPARE(multi.extensionChildren({DevicePrimary, MainboardDevice1Primary}).size(), 3);
    QVERIFY(multi.extensionChildren({}).isEmpty());
    QVERIFY(descriptorOf(DevicePrimary, QStringLiteral("Leaf")).extensionChildren({DevicePrimary}).isEmpty());
}

QTEST_GUILESS_MAIN(TestDHExtensionId)
#include "tst_dhextensionid.moc"
