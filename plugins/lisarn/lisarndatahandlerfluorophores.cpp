// The fluorophore library of the Lisarn store: lookups, reads, saves and removals, and the text
// form of a spectrum.
#include "lisarndatahandler.h"

#include "fluorophoredetailsmodel.h"
#include "lisarnsql.h"
#include "lisarnstorelogging.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>

namespace {

using LisarnSql::execBound;

// The details columns, read back by name in readDetails; selectFluorophore adds the FROM clause
// for this list itself.
const QString kDetailsColumns = QStringLiteral(
    "FluorophoreId, FluorophoreName, FluorophoreDesc, DataPointsOrigin, ExcitationPeakWL, ExcitationBW, "
    "EmissionPeakWL, EmissionBW");
// Both tables hold FluorophoreId, so the details one is aliased to keep
// query.value("FluorophoreId") unambiguous. The text already ends with its FROM and INNER JOIN, so
// selectFluorophore gets an empty table part with it. Being an inner join, it does not find a
// fluorophore that has no data-points row.
const QString kJoinedColumns = QStringLiteral(
    "fluorophoredetails.FluorophoreId AS FluorophoreId, FluorophoreName, FluorophoreDesc, DataPointsOrigin, "
    "ExcitationPeakWL, ExcitationBW, EmissionPeakWL, EmissionBW, ExcitationPoints, EmissionPoints FROM "
    "fluorophoredetails INNER JOIN fluorophoredatapoints ON "
    "fluorophoredatapoints.FluorophoreId=fluorophoredetails.FluorophoreId");

// Shared by fluorophoreSetDetails and fluorophoreUpdate. Its placeholders are exactly the keys of
// detailsValues, with FluorophoreId only in the WHERE clause, so the id itself is never rewritten.
const QString kUpdateDetails = QStringLiteral(
    "UPDATE fluorophoredetails SET FluorophoreName=:FluorophoreName, FluorophoreDesc=:FluorophoreDesc, "
    "DataPointsOrigin=:DataPointsOrigin, ExcitationPeakWL=:ExcitationPeakWL, ExcitationBW=:ExcitationBW, "
    "EmissionPeakWL=:EmissionPeakWL, EmissionBW=:EmissionBW WHERE FluorophoreId=:FluorophoreId;");

// A name as the lookups compare it: without white space at its end.
QString lookupName(const QString& name)
{
    // Only trailing white space is cut; leading blanks stay, so " GFP" and "GFP" differ here.
    // Example: "GFP \t" ends with end 3 and gives "GFP".
    int end = name.size();
    while (end > 0 && name.at(end - 1).isSpace())
        --end;
    return name.left(end);
}


// The binding for statements keyed by id.
QVariantMap idValue(quint32 fluorophoreId)
{
    return {{QStringLiteral("FluorophoreId"), fluorophoreId}};
}

// The binding for name lookups. The name loses its trailing blanks, and COLLATE NOCASE in the
// statements ignores letter case, so "gfp  " finds a stored "GFP".
QVariantMap nameValue(const QString& name)
{
    return {{QStringLiteral("FluorophoreName"), lookupName(name)}};
}

// The bound values of the details columns; the name as given.
QVariantMap detailsValues(const tFluorophoreDetails& details)
{
    // Every details field becomes a named binding; the insert path removes FluorophoreId again so
    // that the database assigns the id.
    return {{QStringLiteral("FluorophoreId"), details.FluorophoreId},
            {QStringLiteral("FluorophoreName"), details.FluorophoreName},
            {QStringLiteral("FluorophoreDesc"), details.FluorophoreDesc},
            {QStringLiteral("DataPointsOrigin"), details.DataPointsOrigin},
            {QStringLiteral("ExcitationPeakWL"), details.ExcitationPeakWL},
            {QStringLiteral("ExcitationBW"), details.ExcitationBW},
            {QStringLiteral("EmissionPeakWL"), details.EmissionPeakWL},
            {QStringLiteral("EmissionBW"), details.EmissionBW}};
}

// Reads by column name, so it serves both the details query and the joined one whatever their
// column order; a NULL or absent column gives an empty text or 0.
void readDetails(const QSqlQuery& query, tFluorophoreDetails& details)
{
    details.FluorophoreId = query.value(QStringLiteral("FluorophoreId")).toUInt();
    details.FluorophoreName = query.value(QStringLiteral("FluorophoreName")).toString();
    details.FluorophoreDesc = query.value(QStringLiteral("FluorophoreDesc")).toString();
    details.DataPointsOrigin = query.value(QStringLiteral("DataPointsOrigin")).toString();
    details.ExcitationPeakWL = query.value(QStringLiteral("ExcitationPeakWL")).toDouble();
    details.ExcitationBW = query.value(QStringLiteral("ExcitationBW")).toDouble();
    details.EmissionPeakWL = query.value(QStringLiteral("EmissionPeakWL")).toDouble();
    details.EmissionBW = query.value(QStringLiteral("EmissionBW")).toDouble();
}

// Failed is kept apart from Missing so that callers can treat an unknown fluorophore as a normal
// outcome and only a database error as a failure, as fluorophoreRemove does.
enum class Lookup { Found, Missing, Failed };

// Selects one fluorophore, by name when the record holds one, else by id; the query is left on
// the row found.
Lookup selectFluorophore(QSqlDatabase db, QSqlQuery& query, const QString& columns, const QString& table,
                         const tFluorophoreDetails& key)
{
    // A closed store fails before any statement is prepared.
    if (!db.isValid())
        return Lookup::Failed;
    // A name of only blanks counts as no name, so the lookup falls back to the id.
    const QString name = lookupName(key.FluorophoreName);
    const bool byName = !name.isEmpty();
    // Example by id: kDetailsColumns with " FROM fluorophoredetails" gives "SELECT FluorophoreId,
    // ... FROM fluorophoredetails WHERE fluorophoredetails.FluorophoreId=:FluorophoreId;". The
    // table prefix in the WHERE clause keeps the joined form unambiguous as well.
    const QString statement = QStringLiteral("SELECT %1%2 WHERE fluorophoredetails.%3;")
                                  .arg(columns, table,
                                       byName ? QStringLiteral("FluorophoreName=:FluorophoreName COLLATE NOCASE")
                                              : QStringLiteral("FluorophoreId=:FluorophoreId"));
    // Only the binding that the chosen clause names is passed.
    if (!execBound(query, statement, byName ? nameValue(name) : idValue(key.FluorophoreId)))
        return Lookup::Failed;
    // Only the first matching row is used; the query stays on it for readDetails.
    return query.next() ? Lookup::Found : Lookup::Missing;
}

// Runs one statement of a save; false when it fails or, with mustChange, changes no row. The
// caller rolls back.
bool runSaveStatement(QSqlQuery& query, const char* step, const QString& connectionName, const QString& statement,
                      const QVariantMap& values, bool mustChange)
{
    // The failing step and the connection are logged; the transaction is left to the caller.
    if (!execBound(query, statement, values)) {
        qCDebug(lcLisarnStore) << step << connectionName << query.lastError().text();
        return false;
    }
    // An UPDATE whose WHERE matches nothing still succeeds in SQL, so this check turns a vanished
    // row into a failed save. The INSERTs pass false.
    if (mustChange && query.numRowsAffected() < 1) {
        qCDebug(lcLisarnStore) << step << connectionName << "No records affected";
        return false;
    }
    return true;
}

} // namespace

// A closed store or a failed query also yields false, the same as an unknown id.
bool LisarnDataHandler::fluorophoreIdExists(quint32 fluorophoreId)
{
    return rowExists(QStringLiteral("SELECT FluorophoreId FROM fluorophoredetails WHERE FluorophoreId=:FluorophoreId;"),
                     idValue(fluorophoreId));
}

// True when any row holds the name, compared without case after its trailing blanks are cut.
bool LisarnDataHandler::fluorophoreNameExists(const QString& name)
{
    return rowExists(QStringLiteral("SELECT FluorophoreId FROM fluorophoredetails "
                                    "WHERE FluorophoreName=:FluorophoreName COLLATE NOCASE;"),
                     nameValue(name));
}

// True only when this very id holds the name; both bindings share one map, with the name taken
// from nameValue.
bool LisarnDataHandler::fluorophoreExists(quint32 fluorophoreId, const QString& name)
{
    QVariantMap values = nameValue(name);
    values.insert(QStringLiteral("FluorophoreId"), fluorophoreId);
    return rowExists(QStringLiteral("SELECT FluorophoreId FROM fluorophoredetails "
                                    "WHERE FluorophoreId=:FluorophoreId AND FluorophoreName=:FluorophoreName COLLATE NOCASE;"),
                     values);
}

// details is both key and result: its name, or else its id, selects the row. A missing row or a
// failed query clears the record; a closed store returns false and leaves it as it was.
bool LisarnDataHandler::fluorophoreDetails(tFluorophoreDetails& details)
{
    QSqlDatabase db = openDatabase();
    if (!db.isValid())
        return false;
    QSqlQuery query(db);
    if (selectFluorophore(db, query, kDetailsColumns, QStringLiteral(" FROM fluorophoredetails"), details)
        == Lookup::Found) {
        readDetails(query, details);
        return true;
    }
    details = tFluorophoreDetails();
    return false;
}

// Works like fluorophoreDetails, and also parses both spectra from their stored text.
bool LisarnDataHandler::fluorophoreData(tFluorophoreData& data)
{
    QSqlDatabase db = openDatabase();
    if (!db.isValid())
        return false;
    QSqlQuery query(db);
    switch (selectFluorophore(db, query, kJoinedColumns, QString(), data)) {
    case Lookup::Found:
        readDetails(query, data);
        data.ExcitationPoints = datapointList(query.value(QStringLiteral("ExcitationPoints")).toString());
        data.EmissionPoints = datapointList(query.value(QStringLiteral("EmissionPoints")).toString());
        return true;
    case Lookup::Missing:
        data = tFluorophoreData();
        return false;
    // A query error returns false and leaves data as it was, unlike a missing row, which clears
    // it.
    case Lookup::Failed:
        break;
    }
    return false;
}

bool LisarnDataHandler::fluorophoreSetDetails(const tFluorophoreDetails& details, const QModelIndex& refreshIndex)
{
    // The record must already be stored under its id; this method never inserts.
    if (!fluorophoreIdExists(details.FluorophoreId)) {
        qCDebug(lcLisarnStore) << "fluorophoreSetDetails - fluorophoreId" << details.FluorophoreId << "not found.";
        return false;
    }
    // Only the name is trimmed before storing; every other field is written as given.
    tFluorophoreDetails stored = details;
    stored.FluorophoreName = details.FluorophoreName.trimmed();
    // The trimmed name must not be empty and must not be held by another id. A name kept by this
    // same id passes, so saving unchanged details works.
    if (stored.FluorophoreName.isEmpty() || fluorophoreNameTakenByOther(stored.FluorophoreId, stored.FluorophoreName)) {
        qCDebug(lcLisarnStore) << "fluorophoreSetDetails - fluorophore" << stored.FluorophoreName
                               << "empty or already exists.";
        return false;
    }

    // old carries only the id, so it is looked up by id, which yields the name held before the
    // update.
    tFluorophoreDetails old;
    old.FluorophoreId = stored.FluorophoreId;
    fluorophoreDetails(old);
    // Compared with case, so "gfp" to "GFP" counts as a rename; the scripts are still rewritten,
    // because their matching ignores case.
    const bool nameChanged = stored.FluorophoreName != old.FluorophoreName;

    QSqlDatabase db = openDatabase();
    // The update and the script rewrite share one transaction, so a failed rewrite also undoes the
    // details change.
    if (!db.isValid() || !db.transaction())
        return false;
    {
        QSqlQuery query(db);
        if (!runSaveStatement(query, "fluorophoreSetDetails", m_connectionName, kUpdateDetails, detailsValues(stored),
                              true)) {
            // Finishing the query first leaves no statement active across the rollback.
            query.finish();
            db.rollback();
            return false;
        }
    }
    if (nameChanged && !renameInStoredScripts(db, old.FluorophoreName, stored.FluorophoreName)) {
        db.rollback();
        return false;
    }
    // The model is refreshed and the rename is signalled only after a successful commit, so
    // listeners never see a change that was undone.
    if (!db.commit()) {
        qCDebug(lcLisarnStore) << "fluorophoreSetDetails - error committing on" << db.databaseName();
        return false;
    }
    refreshModel(refreshIndex);
    if (nameChanged)
        emit sigFluorophoreRenamed(stored.FluorophoreId, old.FluorophoreName, stored.FluorophoreName);
    return true;
}

// True when the name is stored, but not under this id. Example: id 7 holds "GFP". Then (7, "gfp")
// gives false and (8, "GFP") gives true. For a new record with id 0 it is simply whether the name
// is stored.
bool LisarnDataHandler::fluorophoreNameTakenByOther(quint32 fluorophoreId, const QString& name)
{
    return !fluorophoreExists(fluorophoreId, name) && fluorophoreNameExists(name);
}

bool LisarnDataHandler::fluorophoreUpdate(tFluorophoreData& data, const QModelIndex& refreshIndex)
{
    // Stored trimmed, so that "GFP " can neither sit beside "gfp" nor become unreachable.
    const QString name = data.FluorophoreName.trimmed();
    if (name.isEmpty()) {
        qCDebug(lcLisarnStore) << "fluorophoreUpdate - a fluorophore needs a name.";
        return false;
    }
    if (fluorophoreNameTakenByOther(data.FluorophoreId, name)) {
        qCDebug(lcLisarnStore) << "fluorophoreUpdate - fluorophore" << name << "already exists.";
        return false;
    }

    tFluorophoreDetails old;
    old.FluorophoreId = data.FluorophoreId;
    // A new record has no stored version; old then keeps an empty name, and nameChanged stays
    // false.
    if (data.FluorophoreId != 0)
        fluorophoreDetails(old);
    const bool isNew = data.FluorophoreId == 0;
    const bool nameChanged = !isNew && name != old.FluorophoreName;

    QSqlDatabase db = openDatabase();
    if (!db.isValid() || !db.transaction())
        return false;

    tFluorophoreDetails stored = data;
    stored.FluorophoreName = name;
    // The spectra go to their own table as text. The FluorophoreId binding is added once the id is
    // known.
    QVariantMap points{{QStringLiteral("ExcitationPoints"), datapointText(data.ExcitationPoints)},
                       {QStringLiteral("EmissionPoints"), datapointText(data.EmissionPoints)}};
    quint32 newId = 0;
    bool written = false;
    {
        QSqlQuery query(db);
        // Both UPDATEs must change a row; if the stored record or its spectra row has gone, the
        // whole save rolls back.
        if (!isNew) {
            points.insert(QStringLiteral("FluorophoreId"), data.FluorophoreId);
            written = runSaveStatement(query, "fluorophoreUpdate-details-update", m_connectionName, kUpdateDetails,
                                       detailsValues(stored), true)
                && runSaveStatement(query, "fluorophoreUpdate-points-update", m_connectionName,
                                    QStringLiteral("UPDATE fluorophoredatapoints SET ExcitationPoints=:ExcitationPoints, "
                                                   "EmissionPoints=:EmissionPoints WHERE FluorophoreId=:FluorophoreId;"),
                                    points, true);
        } else {
            // Without FluorophoreId the database assigns the id, which is read back with
            // lastInsertId for the spectra row.
            QVariantMap values = detailsValues(stored);
            values.remove(QStringLiteral("FluorophoreId"));
            written = runSaveStatement(query, "fluorophoreUpdate-details-append", m_connectionName,
                                       QStringLiteral("INSERT INTO fluorophoredetails (FluorophoreName, FluorophoreDesc, "
                                                      "DataPointsOrigin, ExcitationPeakWL, ExcitationBW, EmissionPeakWL, "
                                                      "EmissionBW) VALUES (:FluorophoreName, :FluorophoreDesc, "
                                                      ":DataPointsOrigin, :ExcitationPeakWL, :ExcitationBW, "
                                                      ":EmissionPeakWL, :EmissionBW);"),
                                       values, false);
            if (written) {
                newId = query.lastInsertId().toUInt();
                points.insert(QStringLiteral("FluorophoreId"), newId);
                written = runSaveStatement(query, "fluorophoreUpdate-points-append", m_connectionName,
                                           QStringLiteral("INSERT INTO fluorophoredatapoints (ExcitationPoints, "
                                                          "EmissionPoints, FluorophoreId) VALUES (:ExcitationPoints, "
                                                          ":EmissionPoints, :FluorophoreId);"),
                                           points, false);
            }
        }
        // Finishing here leaves no statement active on the connection during the script rename or
        // the rollback.
        query.finish();
    }
    // The stored scripts of every device name the fluorophore by its new name from now on.
    if (written && nameChanged)
        written = renameInStoredScripts(db, old.FluorophoreName, name);
    // Any failed step undoes the whole save, so no details row is left without its spectra row.
    if (!written) {
        db.rollback();
        return false;
    }
    if (!db.commit()) {
        qCDebug(lcLisarnStore) << "fluorophoreUpdate - error committing on" << db.databaseName();
        return false;
    }

    // The caller's record gets the stored name, and when new its id, only after the commit.
    data.FluorophoreName = name;
    if (isNew)
        data.FluorophoreId = newId;

    // Without a model nothing is refreshed; the rename signal below is still emitted.
    if (m_detailsModel) {
        // A new fluorophore is always announced as the row it adds.
        if (isNew && newId != 0)
            m_detailsModel->slotRowAdded();
        else
            refreshModel(refreshIndex);
    }
    if (nameChanged)
        emit sigFluorophoreRenamed(data.FluorophoreId, old.FluorophoreName, name);
    return true;
}

bool LisarnDataHandler::fluorophoreRemove(quint32 fluorophoreId, const QModelIndex& removeIndex)
{
    Q_UNUSED(removeIndex)
    QSqlDatabase db = openDatabase();
    if (!db.isValid())
        return false;

    // With an empty name, selectFluorophore looks the record up by id.
    tFluorophoreDetails removed;
    removed.FluorophoreId = fluorophoreId;
    {
        QSqlQuery query(db);
        switch (selectFluorophore(db, query, kDetailsColumns, QStringLiteral(" FROM fluorophoredetails"), removed)) {
        // Nothing to remove counts as success.
        case Lookup::Missing:
            return true;
        case Lookup::Failed:
            qCDebug(lcLisarnStore) << "fluorophoreRemove" << query.lastError().text();
            return false;
        case Lookup::Found:
            readDetails(query, removed);
            break;
        }
    }

    // Listeners learn of the removal while the row is still there; the model then re-reads the
    // whole table (a reset), so no row removal is announced around it.
    if (m_detailsModel)
        m_detailsModel->announceRemoval(removed);
    bool deleted = false;
    {
        QSqlQuery query(db);
        // The delete runs outside any transaction and is keyed by id alone.
        deleted = execBound(query, QStringLiteral("DELETE FROM fluorophoredetails WHERE FluorophoreId=:FluorophoreId;"),
                            idValue(fluorophoreId));
        if (!deleted)
            qCDebug(lcLisarnStore) << "fluorophoreRemove" << query.lastError().text();
    }
    // The table is re-read even when the delete failed, so the model follows the stored rows
    // either way.
    if (m_detailsModel)
        m_detailsModel->slotRefreshTable();
    return deleted;
}

// Example: the points (488.5, 0.25) and (500, 1) give
// [{"W":488.500000,"P":0.250000},{"W":500.000000,"P":1.000000}]; no points give "[]".
QString LisarnDataHandler::datapointText(const QVector<QPointF>& points)
{
    QString text = QStringLiteral("[");
    for (const QPointF& point : points) {
        // JSON has no infinite or undefined numbers; such a point would spoil the whole text.
        if (!std::isfinite(point.x()) || !std::isfinite(point.y()))
            continue;
        text += QStringLiteral("{\"W\":%1,\"P\":%2},").arg(point.x(), 0, 'f', 6).arg(point.y(), 0, 'f', 6);
    }
    // Each object ends with a comma; the last comma is removed so that the text stays valid JSON.
    if (text.endsWith(QLatin1Char(',')))
        text.chop(1);
    text += QLatin1Char(']');
    return text;
}

// Reverses datapointText and tolerates bad input: text that is not JSON, or not an array, gives an
// empty list.
QVector<QPointF> LisarnDataHandler::datapointList(const QString& text)
{
    QVector<QPointF> points;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text.toLatin1(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        qCDebug(lcLisarnStore) << "LisarnDataHandler::datapointList" << parseError.errorString();
        return points;
    }
    if (!document.isArray())
        return points;
    const QJsonArray array = document.array();
    for (const QJsonValue& element : array) {
        // Elements that are not objects, or that lack W or P, are skipped; a W or P that is not a
        // number becomes 0.0.
        if (!element.isObject())
            continue;
        const QJsonObject object = element.toObject();
        if (!object.contains(QLatin1String("W")) || !object.contains(QLatin1String("P")))
            continue;
        points.append(QPointF(object.value(QLatin1String("W")).toDouble(0.0), object.value(QLatin1String("P")).toDouble(0.0)));
    }
    return points;
}
