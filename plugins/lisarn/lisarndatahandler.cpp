#include "lisarndatahandler.h"

#include "fluorophoredetailsmodel.h"
#include "lisarnsql.h"
#include "lisarnstorelogging.h"

#include <kvappdatafolder.h>

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>

namespace {

const char* const kSynchronizerName = "LisarnDataHandler";
const char* const kDataFolder = "Plugins/Data";
const char* const kFileName = "Lisarn.db";

// The maker's name, the column default of lisarn.CompanyName.
const char* const kCompanyName = "Orvane";

// REPLACE deletes and reinserts row 1. When no row exists, the subselect gives NULL, and the Id
// column's NOT NULL ON CONFLICT REPLACE turns it into the default 1. CompanyName is not given, so
// the row always gets the column default again. Example: versionStatement(3) writes
// DatabaseVersion 3 into row 1.
QString versionStatement(int version)
{
    return QStringLiteral("REPLACE INTO lisarn (Id, DatabaseVersion) VALUES ((SELECT Id FROM lisarn WHERE Id = 1), %1);")
        .arg(version);
}

// The statements of the current schema, in the order they run. Every CREATE is conditional.
QStringList schemaStatements()
{
    // upgradeDatabase() picks statements from this list by position. Index 6 to 8 are the
    // fluorophore tables and their index, 9 is sequences, and 10 and 11 are its indexes. Inserting
    // or reordering entries changes what an upgrade runs.
    return {
        QStringLiteral("CREATE TABLE IF NOT EXISTS lisarn (Id INTEGER PRIMARY KEY NOT NULL ON CONFLICT REPLACE DEFAULT 1, "
                       "CompanyName TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '%1', "
                       "DatabaseVersion INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 1);")
            .arg(QLatin1String(kCompanyName)),
        versionStatement(LisarnDataHandler::DatabaseVersion),
        QStringLiteral("CREATE TABLE IF NOT EXISTS scripts (UniqueId TEXT NOT NULL, BankId INTEGER, BreakPoints TEXT, "
                       "ScriptData TEXT, ScriptText TEXT, ScriptTitle TEXT, ScriptAuthor TEXT, ScriptLastEdited TEXT, "
                       "CursorLine INTEGER, CursorPos INTEGER, PRIMARY KEY (UniqueId, BankId) ON CONFLICT REPLACE);"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS scripts_ui_asc ON scripts (UniqueId);"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS scripts_bi_asc ON scripts (BankId);"),
        QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS scripts_uibi_asc ON scripts (UniqueId, BankId);"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS fluorophoredetails (FluorophoreId INTEGER PRIMARY KEY, "
                       "FluorophoreName TEXT UNIQUE, FluorophoreDesc TEXT, DataPointsOrigin TEXT, "
                       "ExcitationPeakWL REAL, ExcitationBW REAL, EmissionPeakWL REAL, EmissionBW REAL);"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS fluorophoredetails_fn_asc ON fluorophoredetails (FluorophoreName);"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS fluorophoredatapoints (fluorophoredatapointsId INTEGER PRIMARY KEY, "
                       "ExcitationPoints TEXT, EmissionPoints TEXT, FluorophoreId INTEGER, "
                       "CONSTRAINT fk_fluorophoredetailsid FOREIGN KEY (FluorophoreId) REFERENCES fluorophoredetails "
                       "(FluorophoreId) ON UPDATE CASCADE ON DELETE CASCADE);"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS sequences (UniqueId TEXT NOT NULL, BankId INTEGER, SequenceContent TEXT, "
                       "PRIMARY KEY (UniqueId, BankId) ON CONFLICT REPLACE);"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS sequences_ui_asc ON sequences (UniqueId);"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS sequences_bi_asc ON sequences (BankId);"),
    };
}

} // namespace

// Prepares the statement and binds every map entry to the placeholder named after its key with a
// colon in front. Example: key "BankId" binds to ":BankId". Returns false when prepare or exec
// fails, and query.lastError() then holds the reason.
bool LisarnSql::execBound(QSqlQuery& query, const QString& statement, const QVariantMap& values)
{
    if (!query.prepare(statement))
        return false;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        // An empty text is stored as an empty text, not as NULL.
        const bool nullText = it.value().userType() == QMetaType::QString && it.value().toString().isNull();
        // Only a null QString is swapped; an empty but non-null string, and values of any other
        // type, are bound unchanged.
        query.bindValue(QLatin1Char(':') + it.key(), nullText ? QVariant(QLatin1String("")) : it.value());
    }
    return query.exec();
}

LisarnDataHandler::LisarnDataHandler(const QString& suffix, QObject* parent)
    : DHExtSynchronizer(parent)
    , m_connectionName(QStringLiteral("LisarnDB-") + suffix)
{
    name = synchronizerName();
    tFluorophoreDetails::registerMetaTypes();
}

LisarnDataHandler::~LisarnDataHandler()
{
    // The model holds a handle on the connection. Deleting it first, rather than leaving it to
    // QObject child cleanup, keeps the connection unused when removeDatabase() runs. The QPointer
    // makes this a no-op when no model was created.
    delete m_detailsModel.data();
    qCDebug(lcLisarnStore) << "~LisarnDataHandler()" << "Closing database" << m_connectionName;
    if (QSqlDatabase::contains(m_connectionName)) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
            if (db.isValid() && db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}

QString LisarnDataHandler::synchronizerName()
{
    return QLatin1String(kSynchronizerName);
}

QString LisarnDataHandler::databaseFolder()
{
    return KVAppDataFolder::applicationSubFolder(QLatin1String(kDataFolder), false);
}

QString LisarnDataHandler::databasePath()
{
    return QDir(databaseFolder()).absoluteFilePath(QLatin1String(kFileName));
}

FluorophoreDetailsModel* LisarnDataHandler::fluorophoreDetailsModel() const
{
    return m_detailsModel.data();
}

QSqlDatabase LisarnDataHandler::openDatabase() const
{
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    // An invalid QSqlDatabase is the "not open" result; callers test isValid().
    if (!db.isValid() || !db.isOpen())
        return QSqlDatabase();
    return db;
}

bool LisarnDataHandler::initDatabase(QString* errorText)
{
    // A second call after success returns at once. After a failure, databaseOpened is false and
    // the next call tries again.
    if (databaseOpened)
        return true;
    databaseOpened = connectDatabase(errorText);
    if (!databaseOpened)
        return false;

    // The model is created only once the schema is current, and it shares the named connection
    // instead of opening a second one.
    m_detailsModel = new FluorophoreDetailsModel(this, QSqlDatabase::database(m_connectionName, false));
    m_detailsModel->select();
    return true;
}

bool LisarnDataHandler::connectDatabase(QString* errorText)
{
    const QString folder = databaseFolder();
    // The folder is created when missing so that SQLite can create the file in it on first open.
    if (!QDir(folder).exists())
        QDir().mkpath(folder);

    qCDebug(lcLisarnStore) << "LisarnDataHandler::connectDatabase" << m_connectionName;

    // A store that failed before keeps its connection; a second try reuses it.
    QSqlDatabase db = QSqlDatabase::contains(m_connectionName)
        ? QSqlDatabase::database(m_connectionName, false)
        : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    db.setDatabaseName(databasePath());
    // An already open connection is not opened again. The error text is cleared on success and
    // filled from the driver on failure.
    const bool opened = db.isOpen() || db.open();
    if (errorText)
        *errorText = opened ? QString() : db.lastError().text();
    if (!opened)
        return false;

    QSqlQuery pragma(db);
    pragma.exec(QStringLiteral("PRAGMA foreign_keys=ON"));
    pragma.exec(QStringLiteral("PRAGMA synchronous=FULL"));
    pragma.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    pragma.finish();

    // The file only counts as connected when its schema is also current.
    return upgradeDatabase(errorText);
}

bool LisarnDataHandler::createTables(QSqlQuery& query)
{
    // Runs the statements in list order and stops at the first failure; that statement's error
    // stays in query.lastError().
    const QStringList statements = schemaStatements();
    for (const QString& statement : statements) {
        if (!query.exec(statement))
            return false;
    }
    return true;
}

bool LisarnDataHandler::upgradeDatabase(QString* errorText)
{
    QString ignored;
    // Binding to a local string lets the code write error messages even when the caller passed no
    // errorText.
    QString& error = errorText ? *errorText : ignored;
    error.clear();

    QSqlDatabase db = openDatabase();
    if (!db.isValid()) {
        error = QSqlDatabase::database(m_connectionName, false).databaseName() + QStringLiteral(" not open!");
        return false;
    }

    // The version stays -1 when the lisarn table is missing (the SELECT fails) or when row 1 has
    // no value.
    int version = -1;
    {
        QSqlQuery query(db);
        if (query.exec(QStringLiteral("SELECT DatabaseVersion FROM lisarn WHERE Id = 1;")) && query.next())
            version = query.value(0).toInt();
    }

    // The whole schema runs in one transaction, so a failed statement rolls the file back to the
    // state it had before.
    if (version == -1) {
        // A new file (or one whose version was never written): the whole schema at once.
        if (!db.transaction()) {
            error = db.lastError().text();
            return false;
        }
        QSqlQuery query(db);
        if (!createTables(query)) {
            error = query.lastError().text();
            query.finish();
            db.rollback();
            return false;
        }
        query.finish();
        if (!db.commit()) {
            error = QStringLiteral("error committing on ") + db.databaseName();
            return false;
        }
        return true;
    }

    const QStringList schema = schemaStatements();
    // The tests use <= rather than ==, so an old file runs every later step in turn. Example:
    // version 2 skips v1 to v2, then runs v2 to v3, v3 to v4 and v4 to v5. Each step commits on
    // its own, so a failure keeps the earlier steps and the version of the last finished step, and
    // the next open resumes from there. A version of 0 is treated like 1.
    if (version <= 1) {
        // Adds the fluorophore tables, renames CursorPosition to CursorLine and adds CursorPos,
        // then records version 2.
        const QStringList step{schema.at(6), schema.at(7), schema.at(8),
                               QStringLiteral("ALTER TABLE scripts RENAME COLUMN CursorPosition TO CursorLine;"),
                               QStringLiteral("ALTER TABLE scripts ADD COLUMN CursorPos INTEGER;"),
                               versionStatement(2)};
        if (!runUpgradeStep(db, step, " from v1 to v2 - ", errorText))
            return false;
    }
    if (version <= 2) {
        // No schema change; only the version number moves to 3.
        if (!runUpgradeStep(db, {versionStatement(3)}, " from v2 to v3 - ", errorText))
            return false;
    }
    if (version <= 3) {
        // Creates sequences in its v4 shape with the title, author and last-edited columns. A
        // sequences table that already exists is left as it is because of IF NOT EXISTS.
        const QStringList step{
            QStringLiteral("CREATE TABLE IF NOT EXISTS sequences (UniqueId TEXT NOT NULL, BankId INTEGER, "
                           "SequenceContent TEXT, SequenceTitle TEXT, SequenceAuthor TEXT, SequenceLastEdited TEXT, "
                           "PRIMARY KEY (UniqueId, BankId) ON CONFLICT REPLACE);"),
            schema.at(10), schema.at(11), versionStatement(4)};
        if (!runUpgradeStep(db, step, " from v3 to v4 - ", errorText))
            return false;
    }
    if (version <= 4) {
        // Rebuilds sequences in the current three-column shape. The rows are copied through
        // sequences_old, so UniqueId, BankId and SequenceContent survive, while the title, author
        // and last-edited values are dropped. The conditional CREATE at index 9 does create the
        // table here, because it was just dropped.
        const QStringList step{
            QStringLiteral("CREATE TABLE sequences_old AS SELECT * FROM sequences;"),
            QStringLiteral("DROP TABLE sequences;"),
            schema.at(9), schema.at(10), schema.at(11),
            QStringLiteral("INSERT INTO sequences (UniqueId, BankId, SequenceContent) "
                           "SELECT UniqueId, BankId, SequenceContent FROM sequences_old;"),
            QStringLiteral("DROP TABLE sequences_old;"),
            versionStatement(5)};
        if (!runUpgradeStep(db, step, " from v4 to v5 - ", errorText))
            return false;
    }
    // A version of 5 or later is used as it is.
    return true;
}

// Runs one upgrade step as a single transaction and rolls the whole step back on the first failing
// statement. An error reads as "error upgrading", then the file name, the step text and the
// driver's message.
bool LisarnDataHandler::runUpgradeStep(QSqlDatabase& db, const QStringList& statements, const char* stepText,
                                       QString* errorText)
{
    QString ignored;
    QString& error = errorText ? *errorText : ignored;
    const QString prefix = QStringLiteral("error upgrading ") + db.databaseName() + QLatin1String(stepText);

    if (!db.transaction()) {
        error = prefix + db.lastError().databaseText();
        return false;
    }
    {
        QSqlQuery query(db);
        for (const QString& statement : statements) {
            if (!query.exec(statement)) {
                error = prefix + query.lastError().databaseText();
                query.finish();
                db.rollback();
                return false;
            }
        }
    }
    // A failed commit reports only the file name, not the driver's text.
    if (!db.commit()) {
        error = QStringLiteral("error committing on ") + db.databaseName();
        return false;
    }
    return true;
}

// An index from the details model refreshes just that entry; any other index, including an invalid
// one, refreshes the whole table. Nothing happens before initDatabase() has created the model.
void LisarnDataHandler::refreshModel(const QModelIndex& refreshIndex)
{
    if (!m_detailsModel)
        return;
    if (refreshIndex.isValid() && refreshIndex.model() == m_detailsModel)
        m_detailsModel->slotRefreshIndex(refreshIndex);
    else
        m_detailsModel->slotRefreshTable();
}
