// The Lisarn store's database: file, connection, schema and the upgrades from older files.
#include "fluorophoredetailsmodel.h"
#include "lisarndatahandler.h"
#include "storefixture.h"

#include <devicehandlerdata.h>
#include <kvhandler.h>

#include <QCryptographicHash>
#include <QtTest>

namespace {

// The schema objects of the current version as SQLite keeps their statements.
const QStringList kSchemaObjects = {
    "lisarn|CREATE TABLE lisarn (Id INTEGER PRIMARY KEY NOT NULL ON CONFLICT REPLACE DEFAULT 1, CompanyName TEXT NOT "
    "NULL ON CONFLICT REPLACE DEFAULT 'Orvane', DatabaseVersion INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 1)",
    "scripts|CREATE TABLE scripts (UniqueId TEXT NOT NULL, BankId INTEGER, BreakPoints TEXT, ScriptData TEXT, "
    "ScriptText TEXT, ScriptTitle TEXT, ScriptAuthor TEXT, ScriptLastEdited TEXT, CursorLine INTEGER, CursorPos "
    "INTEGER, PRIMARY KEY (UniqueId, BankId) ON CONFLICT REPLACE)",
    "scripts_ui_asc|CREATE INDEX scripts_ui_asc ON scripts (UniqueId)",
    "scripts_bi_asc|CREATE INDEX scripts_bi_asc ON scripts (BankId)",
    "scripts_uibi_asc|CREATE UNIQUE INDEX scripts_uibi_asc ON scripts (UniqueId, BankId)",
    "fluorophoredetails|CREATE TABLE fluorophoredetails (FluorophoreId INTEGER PRIMARY KEY, FluorophoreName TEXT "
    "UNIQUE, FluorophoreDesc TEXT, DataPointsOrigin TEXT, ExcitationPeakWL REAL, ExcitationBW REAL, EmissionPeakWL "
    "REAL, EmissionBW REAL)",
    "fluorophoredetails_fn_asc|CREATE INDEX fluorophoredetails_fn_asc ON fluorophoredetails (FluorophoreName)",
    "fluorophoredatapoints|CREATE TABLE fluorophoredatapoints (fluorophoredatapointsId INTEGER PRIMARY KEY, "
    "ExcitationPoints TEXT, EmissionPoints TEXT, FluorophoreId INTEGER, CONSTRAINT fk_fluorophoredetailsid FOREIGN "
    "KEY (FluorophoreId) REFERENCES fluorophoredetails (FluorophoreId) ON UPDATE CASCADE ON DELETE CASCADE)",
    "sequences|CREATE TABLE sequences (UniqueId TEXT NOT NULL, BankId INTEGER, SequenceContent TEXT, PRIMARY KEY "
    "(UniqueId, BankId) ON CONFLICT REPLACE)",
    "sequences_ui_asc|CREATE INDEX sequences_ui_asc ON sequences (UniqueId)",
    "sequences_bi_asc|CREATE INDEX sequences_bi_asc ON sequences (BankId)",
};

// Automatic indexes from PRIMARY KEY and UNIQUE have a NULL sql column, so the query returns only
// the objects created by statements. rawRows joins the columns of each row with '|', which gives
// the "name|sql" form of kSchemaObjects.
const QString kSchemaQuery = QStringLiteral(
    "SELECT name, sql FROM sqlite_master WHERE sql IS NOT NULL");

// Takes the list by value so the caller's list keeps its order. Tests compare both sides sorted
// because the order of sqlite_master rows is not fixed.
QStringList sorted(QStringList rows)
{
    rows.sort();
    return rows;
}

// The subselect gives NULL when no row with Id 1 exists, and the Id column turns that into 1. When
// the row exists, REPLACE overwrites it. Either way the table holds a single row with Id 1, and
// the omitted CompanyName takes its column default.
QString versionRow(int version)
{
    return QStringLiteral("REPLACE INTO lisarn (Id, DatabaseVersion) VALUES ((SELECT Id FROM lisarn WHERE Id = 1), %1);")
        .arg(version);
}

// Version 1: lisarn and scripts, the cursor column named CursorPosition. One script row.
QStringList versionOne()
{
    // Element 0 must stay the lisarn table and element 1 the version row, because the "version -1"
    // data row reuses element 0. The 42 in the last script column goes into CursorPosition, and
    // after the upgrade it is expected in CursorLine, with CursorPos NULL.
    return {
        "CREATE TABLE lisarn (Id INTEGER PRIMARY KEY NOT NULL ON CONFLICT REPLACE DEFAULT 1, CompanyName TEXT NOT NULL "
        "ON CONFLICT REPLACE DEFAULT 'Orvane', DatabaseVersion INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 1);",
        versionRow(1),
        "CREATE TABLE scripts (UniqueId TEXT NOT NULL, BankId INTEGER, BreakPoints TEXT, ScriptData TEXT, ScriptText "
        "TEXT, ScriptTitle TEXT, ScriptAuthor TEXT, ScriptLastEdited TEXT, CursorPosition INTEGER, PRIMARY KEY "
        "(UniqueId, BankId) ON CONFLICT REPLACE);",
        "CREATE INDEX scripts_ui_asc ON scripts (UniqueId);",
        "CREATE INDEX scripts_bi_asc ON scripts (BankId);",
        "CREATE UNIQUE INDEX scripts_uibi_asc ON scripts (UniqueId, BankId);",
        "INSERT INTO scripts VALUES ('0099-A1-B2', 3, '4,9', '1A030000000000000002', 'Set VAR1 = 5', 'Title', "
        "'Author', '2024-01-02 03:04:05', 42);",
    };
}

// Version 3 (the schema of version 2): the fluorophore tables, CursorLine and CursorPos.
QStringList versionThree()
{
    // Element 1 is the version row, which versionFour overwrites by index. The details row with id
    // 7 and its datapoints row are read back after the upgrade through a join on FluorophoreId.
    return {
        "CREATE TABLE lisarn (Id INTEGER PRIMARY KEY NOT NULL ON CONFLICT REPLACE DEFAULT 1, CompanyName TEXT NOT NULL "
        "ON CONFLICT REPLACE DEFAULT 'Orvane', DatabaseVersion INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 1);",
        versionRow(3),
        "CREATE TABLE scripts (UniqueId TEXT NOT NULL, BankId INTEGER, BreakPoints TEXT, ScriptData TEXT, ScriptText "
        "TEXT, ScriptTitle TEXT, ScriptAuthor TEXT, ScriptLastEdited TEXT, CursorLine INTEGER, CursorPos INTEGER, "
        "PRIMARY KEY (UniqueId, BankId) ON CONFLICT REPLACE);",
        "CREATE INDEX scripts_ui_asc ON scripts (UniqueId);",
        "CREATE INDEX scripts_bi_asc ON scripts (BankId);",
        "CREATE UNIQUE INDEX scripts_uibi_asc ON scripts (UniqueId, BankId);",
        "CREATE TABLE fluorophoredetails (FluorophoreId INTEGER PRIMARY KEY, FluorophoreName TEXT UNIQUE, "
        "FluorophoreDesc TEXT, DataPointsOrigin TEXT, ExcitationPeakWL REAL, ExcitationBW REAL, EmissionPeakWL REAL, "
        "EmissionBW REAL);",
        "CREATE INDEX fluorophoredetails_fn_asc ON fluorophoredetails (FluorophoreName);",
        "CREATE TABLE fluorophoredatapoints (fluorophoredatapointsId INTEGER PRIMARY KEY, ExcitationPoints TEXT, "
        "EmissionPoints TEXT, FluorophoreId INTEGER, CONSTRAINT fk_fluorophoredetailsid FOREIGN KEY (FluorophoreId) "
        "REFERENCES fluorophoredetails (FluorophoreId) ON UPDATE CASCADE ON DELETE CASCADE);",
        "INSERT INTO fluorophoredetails VALUES (7, 'GFP', 'green', '', 488, 10, 509, 12);",
        "INSERT INTO fluorophoredatapoints VALUES (1, '[]', '[]', 7);",
    };
}

// Version 4: sequences with the three title columns, and rows in it.
QStringList versionFour()
{
    QStringList statements = versionThree();
    // Relies on the version row being the second statement, as in versionThree.
    statements[1] = versionRow(4);
    statements << "CREATE TABLE sequences (UniqueId TEXT NOT NULL, BankId INTEGER, SequenceContent TEXT, SequenceTitle "
                  "TEXT, SequenceAuthor TEXT, SequenceLastEdited TEXT, PRIMARY KEY (UniqueId, BankId) ON CONFLICT "
                  "REPLACE);"
               << "CREATE INDEX sequences_ui_asc ON sequences (UniqueId);"
               << "CREATE INDEX sequences_bi_asc ON sequences (BankId);"
               << "INSERT INTO sequences VALUES ('dev-1', 0, '{\"SequenceDetails\":{\"Title\":\"Gr\u00fcn \\\"1\\\"\"},"
                  "\"StepDetails\":[]}', 'T', 'A', 'L');"
               << "INSERT INTO sequences VALUES ('dev''2', 7, ' not json  ', NULL, NULL, NULL);";
    // The schema and rows of versionThree stay in place, so the fluorophore row is still expected
    // after upgrading a version-four file.
    return statements;
}

} // namespace

// Every test builds its own StoreFixture, so each one starts with its own store file and
// connection.
class TestLisarnDataHandler : public QObject
{
    Q_OBJECT

private slots:
    void newFileGetsTheCurrentSchema();
    void initialisingTwiceKeepsOneModel();
    void upgradesKeepEveryRow_data();
    void upgradesKeepEveryRow();
    void failedUpgradeStepKeepsEarlierVersion();
    void laterVersionIsLeftUnchanged();
    void unopenedStoreRefusesEverything_data();
    void unopenedStoreRefusesEverything();
    void destructorReleasesConnection();
    void sharedThroughTheDeviceTree();
};

void TestLisarnDataHandler::newFileGetsTheCurrentSchema()
{
    StoreFixture fixture;
    LisarnDataHandler* store = fixture.open();
    QVERIFY2(fixture.initResult, qPrintable(fixture.initError));
    QVERIFY(fixture.initError.isEmpty());
    QCOMPARE(store->name, QStringLiteral("LisarnDataHandler"));
    // The connection name is "LisarnDB-" followed by the port text as given, so each port gets its
    // own connection to the same file.
    QCOMPARE(store->connectionName(), QStringLiteral("LisarnDB-COM1"));
    QCOMPARE(LisarnDataHandler::databasePath(), fixture.expectedPath());
    QVERIFY(QFileInfo(fixture.expectedPath()).isFile());
    QVERIFY(store->fluorophoreDetailsModel() != nullptr);

    {
        // Passing false takes the registered connection without opening it again. The block scope
        // destroys this handle and the query before the fixture later removes the connection,
        // which Qt reports as still in use otherwise.
        QSqlDatabase db = QSqlDatabase::database(store->connectionName(), false);
        QSqlQuery query(db);
        QVERIFY(query.exec("PRAGMA journal_mode") && query.next());
        QCOMPARE(query.value(0).toString(), QStringLiteral("wal"));
        // Foreign keys must be on, or deleting a fluorophore would not cascade to its
        // fluorophoredatapoints row.
        QVERIFY(query.exec("PRAGMA foreign_keys") && query.next());
        QCOMPARE(query.value(0).toInt(), 1);
        // In SQLite, synchronous 2 is FULL.
        QVERIFY(query.exec("PRAGMA synchronous") && query.next());
        QCOMPARE(query.value(0).toInt(), 2);
    }
    // Exactly one row, Id 1, at version 5, the version every upgrade below must reach.
    QCOMPARE(fixture.rawRows("SELECT Id, CompanyName, DatabaseVersion FROM lisarn"), QStringList{"1|Orvane|5"});
    // Both lists are sorted because sqlite_master gives no fixed order.
    QCOMPARE(sorted(fixture.rawRows(kSchemaQuery)), sorted(kSchemaObjects));
}

// A second initDatabase on an opened store must succeed without writing the error string, which
// the sentinel text detects. It must also keep the same model pointer and add no second model
// child.
void TestLisarnDataHandler::initialisingTwiceKeepsOneModel()
{
    StoreFixture fixture;
    LisarnDataHandler* store = fixture.open();
    QVERIFY(fixture.initResult);
    FluorophoreDetailsModel* model = store->fluorophoreDetailsModel();
    QString error = QStringLiteral("untouched");
    QVERIFY(store->initDatabase(&error));
    QCOMPARE(error, QStringLiteral("untouched"));
    QCOMPARE(store->fluorophoreDetailsModel(), model);
    QCOMPARE(store->findChildren<FluorophoreDetailsModel*>().size(), 1);
}

// Each row is an older file written straight into the store's path, followed by the rows each
// table must hold after the upgrade. An empty list means the table must exist and be empty.
void TestLisarnDataHandler::upgradesKeepEveryRow_data()
{
    QTest::addColumn<QStringList>("fixtureStatements");
    QTest::addColumn<QStringList>("scriptRows");
    QTest::addColumn<QStringList>("sequenceRows");
    QTest::addColumn<QStringList>("fluorophoreRows");

    const QString scriptV1 =
        "0099-A1-B2|3|4,9|1A030000000000000002|Set VAR1 = 5|Title|Author|2024-01-02 03:04:05|42|NULL";
    QTest::newRow("version 1 with a script") << versionOne() << QStringList{scriptV1} << QStringList()
                                             << QStringList();
    QTest::newRow("version 3") << versionThree() << QStringList() << QStringList() << QStringList{"7|GFP|[]|[]"};
    // Both sequence rows must come back byte for byte, including the escaped quotes and the
    // non-ASCII character, and the content that is not JSON must keep its blanks. The doubled
    // quote in the SQL literal stores dev'2.
    QTest::newRow("version 4 with sequences")
        << versionFour() << QStringList()
        << QStringList{"dev-1|0|{\"SequenceDetails\":{\"Title\":\"Gr\u00fcn \\\"1\\\"\"},\"StepDetails\":[]}",
                       "dev'2|7| not json  "}
        << QStringList{"7|GFP|[]|[]"};
    // A version of -1 is taken for a file whose schema was never written completely.
    QTest::newRow("version -1") << QStringList{versionOne().at(0), versionRow(-1)} << QStringList() << QStringList()
                                << QStringList();
}

// Fills the file with a row's old statements, opens the store so it upgrades, closes it, then
// reads the file raw. The rows must survive and the schema must match a new file exactly.
void TestLisarnDataHandler::upgradesKeepEveryRow()
{
    QFETCH(QStringList, fixtureStatements);
    QFETCH(QStringList, scriptRows);
    QFETCH(QStringList, sequenceRows);
    QFETCH(QStringList, fluorophoreRows);

    StoreFixture fixture;
    // rawExec returns the errors of the statements it ran, so an empty list means the whole old
    // file was written before the store ever opens it.
    QCOMPARE(fixture.rawExec(fixtureStatements), QStringList());
    fixture.open();
    QVERIFY2(fixture.initResult, qPrintable(fixture.initError));
    // Closing first releases the store's connection, so the raw reads see the finished file.
    fixture.close();

    QCOMPARE(fixture.rawRows("SELECT Id, CompanyName, DatabaseVersion FROM lisarn"), QStringList{"1|Orvane|5"});
    QCOMPARE(sorted(fixture.rawRows(kSchemaQuery)), sorted(kSchemaObjects));
    // The three title columns of version four are gone; only the columns of the current schema
    // remain.
    QCOMPARE(fixture.columnsOf("sequences"), (QStringList{"UniqueId", "BankId", "SequenceContent"}));
    // No table named sequences_old may be left behind by the upgrade.
    QCOMPARE(fixture.rawRows("SELECT count(*) FROM sqlite_master WHERE name = 'sequences_old'"), QStringList{"0"});

    QCOMPARE(fixture.rawRows("SELECT * FROM scripts"), scriptRows);
    // Ordering by BankId puts dev-1 (bank 0) before dev'2 (bank 7), matching the expected list.
    QCOMPARE(fixture.rawRows("SELECT * FROM sequences ORDER BY BankId"), sequenceRows);
    // NATURAL JOIN pairs the two tables on their only shared column name, FluorophoreId.
    QCOMPARE(fixture.rawRows("SELECT FluorophoreId, FluorophoreName, ExcitationPoints, EmissionPoints FROM "
                             "fluorophoredetails NATURAL JOIN fluorophoredatapoints"),
             fluorophoreRows);
}

// A trigger refuses any lisarn row with DatabaseVersion 4, so a version-one file gets through the
// steps up to version 3 and then fails. Each finished step must stay committed, and the failed one
// must leave no trace.
void TestLisarnDataHandler::failedUpgradeStepKeepsEarlierVersion()
{
    StoreFixture fixture;
    QStringList statements = versionOne();
    statements << "CREATE TRIGGER refuse_v4 BEFORE INSERT ON lisarn WHEN NEW.DatabaseVersion = 4 "
                  "BEGIN SELECT RAISE(ABORT, 'version 4 refused'); END;";
    QCOMPARE(fixture.rawExec(statements), QStringList());

    LisarnDataHandler* store = fixture.open();
    QVERIFY(!fixture.initResult);
    // The error text names the file, the step "from v3 to v4" and the SQLite message raised by the
    // trigger.
    QCOMPARE(fixture.initError,
             QStringLiteral("error upgrading ") + fixture.expectedPath() + QStringLiteral(" from v3 to v4 - version 4 refused"));
    // A failed upgrade counts as not opened and creates no model, although the connection is still
    // usable, as checked below.
    QVERIFY(!store->isDatabaseOpened());
    QVERIFY(store->fluorophoreDetailsModel() == nullptr);
    // The steps before stay; the failed one left nothing behind.
    QCOMPARE(fixture.rawRows("SELECT DatabaseVersion FROM lisarn"), QStringList{"3"});
    QCOMPARE(fixture.rawRows("SELECT count(*) FROM sqlite_master WHERE name LIKE 'sequences%'"), QStringList{"0"});
    // The columns from index 8 on show that the earlier step's rename of CursorPosition to
    // CursorLine and CursorPos stayed in the file.
    QCOMPARE(fixture.columnsOf("scripts").mid(8), (QStringList{"CursorLine", "CursorPos"}));
    // The connection stays open: scripts still work, the missing sequences table fails.
    QVERIFY(store->scriptExists("0099-A1-B2", 3));
    QVERIFY(!store->sequenceSave("0099-A1-B2", 3, tSequenceData()));
    fixture.close();

    // Once the trigger is gone, reopening the same file runs the remaining steps from 3 up to 5
    // and produces the full current schema.
    QCOMPARE(fixture.rawExec({"DROP TRIGGER refuse_v4;"}), QStringList());
    fixture.open();
    QVERIFY2(fixture.initResult, qPrintable(fixture.initError));
    fixture.close();
    QCOMPARE(fixture.rawRows("SELECT DatabaseVersion FROM lisarn"), QStringList{"5"});
    QCOMPARE(sorted(fixture.rawRows(kSchemaQuery)), sorted(kSchemaObjects));
}

// A file at version 6, newer than the store knows, must open and be read but never written. A
// SHA-256 of the file before and after proves this, and the extra table and six-column sequences
// stay as they were.
void TestLisarnDataHandler::laterVersionIsLeftUnchanged()
{
    StoreFixture fixture;
    QStringList statements = versionFour();
    statements[1] = versionRow(6);
    // WAL mode is kept in the file header, so the file is switched to WAL before hashing.
    // Otherwise the store's own switch to WAL would change the bytes and the hashes would differ.
    statements.prepend("PRAGMA journal_mode=WAL;");
    statements << "CREATE TABLE later (Thing TEXT);" << "INSERT INTO later VALUES ('kept');";
    QCOMPARE(fixture.rawExec(statements), QStringList());
    // Returns an empty array when the file cannot be opened, so the non-empty check below keeps
    // two failed reads from comparing equal.
    const auto fileHash = [&fixture] {
        QFile file(fixture.expectedPath());
        return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                              : QByteArray();
    };
    const QByteArray before = fileHash();
    QVERIFY(!before.isEmpty());

    fixture.open();
    QVERIFY2(fixture.initResult, qPrintable(fixture.initError));
    // The model still loads the single fluorophore row from the unknown newer file.
    QCOMPARE(fixture.store->fluorophoreDetailsModel()->rowCount(), 1);
    fixture.close();

    QCOMPARE(fileHash(), before);
    QCOMPARE(fixture.rawRows("SELECT DatabaseVersion FROM lisarn"), QStringList{"6"});
    // The six sequence columns are kept: a newer file is not brought down to the current schema.
    QCOMPARE(fixture.columnsOf("sequences").size(), 6);
}

// The two ways a store ends up unopened: initDatabase never called, and initDatabase called but
// unable to make its folder.
void TestLisarnDataHandler::unopenedStoreRefusesEverything_data()
{
    QTest::addColumn<bool>("initialise");
    QTest::newRow("never initialised") << false;
    QTest::newRow("folder cannot be made") << true;
}

void TestLisarnDataHandler::unopenedStoreRefusesEverything()
{
    QFETCH(bool, initialise);
    StoreFixture fixture;
    // A file where the data folder should be: nothing can be made below it.
    QVERIFY(QDir().mkpath(fixture.dataHomePath() + "/Orvane/Halvio"));
    QFile blocker(fixture.dataHomePath() + "/Orvane/Halvio/Plugins");
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    // The store is built directly rather than through the fixture, so nothing else opens it.
    LisarnDataHandler store(QStringLiteral("COM9"));
    // When called, initDatabase must fail and must fill in the error text.
    if (initialise) {
        QString error;
        QVERIFY(!store.initDatabase(&error));
        QVERIFY(!error.isEmpty());
    }
    QVERIFY(!store.isDatabaseOpened());
    QVERIFY(store.fluorophoreDetailsModel() == nullptr);

    // Every access method must refuse an unopened store. This includes scriptDelete, which on an
    // opened store returns true even when no row exists.
    tScriptDataBank bank{};
    QVERIFY(!store.scriptSave("dev", 0, {}, bank, {"a"}, {}, {}, {}, {}));
    QVERIFY(!store.scriptLoad("dev", 0, nullptr, &bank, nullptr, nullptr, nullptr, nullptr, nullptr));
    QVERIFY(!store.scriptDelete("dev", 0));
    QVERIFY(!store.scriptExists("dev", 0));
    tSequenceData sequence;
    QVERIFY(!store.sequenceSave("dev", 0, sequence));
    QVERIFY(!store.sequenceLoad("dev", 0, &sequence));
    QVERIFY(!store.sequenceDelete("dev", 0));
    QVERIFY(!store.sequenceExists("dev", 0));
    tFluorophoreData data;
    data.FluorophoreName = QStringLiteral("GFP");
    QVERIFY(!store.fluorophoreUpdate(data));
    QVERIFY(!store.fluorophoreDetails(data));
    QVERIFY(!store.fluorophoreData(data));
    QVERIFY(!store.fluorophoreNameExists("GFP"));
    QVERIFY(!store.fluorophoreSetDetails(data));
    QVERIFY(!store.fluorophoreRemove(1));
}

// Destroying the store must delete its model child and remove its named connection. The port text
// with slashes is used verbatim in the connection name.
void TestLisarnDataHandler::destructorReleasesConnection()
{
    StoreFixture fixture;
    fixture.open(QStringLiteral("/dev/ttyUSB0"));
    QVERIFY(fixture.initResult);
    QVERIFY(QSqlDatabase::contains(QStringLiteral("LisarnDB-/dev/ttyUSB0")));
    QPointer<FluorophoreDetailsModel> model = fixture.store->fluorophoreDetailsModel();
    fixture.close();
    // The QPointer turns null only because the model was deleted along with the store.
    QVERIFY(model.isNull());
    QVERIFY(!QSqlDatabase::contains(QStringLiteral("LisarnDB-/dev/ttyUSB0")));

    // The next connection opens the same file again.
    fixture.open(QStringLiteral("COM2"));
    QVERIFY(fixture.initResult);
}

// Shows how a store is found and shared through a device tree. The first lookup finds nothing, the
// new store is added and reparented to the tree, and removal deletes it later and drops its
// connection.
void TestLisarnDataHandler::sharedThroughTheDeviceTree()
{
    StoreFixture fixture;
    KVHandler kvHandler;
    // Only the KVHandler is supplied; the other constructor arguments stay null.
    DeviceHandlerData tree(nullptr, &kvHandler, nullptr, nullptr);

    // What the first Lisarn extension of a connection does; later ones find the store.
    QVERIFY(tree.extSynchronizerGet(LisarnDataHandler::synchronizerName()) == nullptr);
    auto* created = new LisarnDataHandler(QStringLiteral("COM3"));
    QString error;
    QVERIFY2(created->initDatabase(&error), qPrintable(error));
    tree.extSynchronizerAdd(created);
    QPointer<LisarnDataHandler> found =
        qobject_cast<LisarnDataHandler*>(tree.extSynchronizerGet(QStringLiteral("LisarnDataHandler")));
    QCOMPARE(found.data(), created);
    QCOMPARE(created->parent(), &tree);

    // Disconnection: the store goes with deferred deletion and closes its connection.
    tree.extSynchronizerRemoveAll();
    // Deletion is deferred, so right after removal the store still exists. QTRY_VERIFY then runs
    // the event loop until the deferred delete has happened.
    QVERIFY(!found.isNull());
    QTRY_VERIFY(found.isNull());
    // Once deleted, the store has removed its connection from Qt's registry.
    QVERIFY(!QSqlDatabase::contains(QStringLiteral("LisarnDB-COM3")));
}

QTEST_MAIN(TestLisarnDataHandler)
#include "tst_lisarndatahandler.moc"
