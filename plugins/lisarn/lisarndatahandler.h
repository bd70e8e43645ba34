#pragma once

#include "scriptrecords.h"
#include "sequencedata.h"

#include <dhextsynchronizer.h>
#include <fluorophorerecords.h>

#include <QJsonDocument>
#include <QJsonValue>
#include <QList>
#include <QModelIndex>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVector>

class FluorophoreDetailsModel;
class QSqlQuery;

// The Lisarn plug-in's store "Lisarn.db": per device and script bank the user's scripts and the
// sequence builder's sequences, and one fluorophore library for all devices. One store serves
// every Lisarn extension while the ports stay connected; it is registered in the device tree as
// the synchroniser "LisarnDataHandler", which owns and finally deletes it.
//
// Every operation reports its outcome as a bool and writes diagnostics to the debug output
// only. Every value reaches SQL as a bound value. GUI thread only.
class LisarnDataHandler : public DHExtSynchronizer
{
    Q_OBJECT

public:
    static const int DatabaseVersion = 5;

    // Opens nothing; the SQL connection will be named "LisarnDB-" + suffix.
    explicit LisarnDataHandler(const QString& suffix, QObject* parent = nullptr);
    ~LisarnDataHandler() override;

    // The synchroniser name of the store.
    static QString synchronizerName();
    // The folder of the database file and the file itself.
    static QString databaseFolder();
    static QString databasePath();

    // Opens the database (once per store), creates or upgrades its schema and creates the
    // fluorophore model. On failure errorText says why.
    bool initDatabase(QString* errorText);
    bool isDatabaseOpened() const { return databaseOpened; }
    QString connectionName() const { return m_connectionName; }
    // Null until initDatabase succeeded.
    FluorophoreDetailsModel* fluorophoreDetailsModel() const;

    // Scripts, per device (unique id) and bank.
    bool scriptSave(const QString& uniqueId, int bankId, const QList<int>& breakPoints,
                    const tScriptDataBank& scriptData, const QStringList& scriptLines, const QString& title,
                    const QString& author, const QString& lastEdited, const QPoint& cursor);
    bool scriptLoad(const QString& uniqueId, int bankId, QList<int>* breakPoints, tScriptDataBank* scriptData,
                    QStringList* scriptLines, QString* title, QString* author, QString* lastEdited,
                    QPoint* cursor);
    bool scriptDelete(const QString& uniqueId, int bankId);
    bool scriptExists(const QString& uniqueId, int bankId);

    // Sequences, per device and bank, stored as the compact sequence document.
    bool sequenceSave(const QString& uniqueId, const int& bankId, const tSequenceData& sequence);
    bool sequenceLoad(const QString& uniqueId, const int& bankId, tSequenceData* sequence);
    bool sequenceDelete(const QString& uniqueId, int bankId);
    bool sequenceExists(const QString& uniqueId, int bankId);
    static void sequenceToJson(const tSequenceData& sequence, QString* text, QJsonDocument::JsonFormat format);
    static bool sequenceFromJson(const QString& text, tSequenceData* sequence, QString* errorText);
    // A sequence file: the indented document as UTF-8. Files are read as UTF-8, or as Latin-1
    // when they are not valid UTF-8 (older files), up to the first zero byte.
    static QByteArray sequenceFileBytes(const tSequenceData& sequence);
    static bool sequenceFromFileBytes(const QByteArray& bytes, tSequenceData* sequence, QString* errorText);

    // Fluorophore library. Names are compared without regard to case and without trailing
    // white space; a name is stored trimmed.
    bool fluorophoreIdExists(quint32 fluorophoreId);
    bool fluorophoreNameExists(const QString& name);
    bool fluorophoreExists(quint32 fluorophoreId, const QString& name);
    // By name when the record holds one, else by id. Fills the record from the stored row, or
    // clears it when there is none.
    bool fluorophoreDetails(tFluorophoreDetails& details);
    // The same with both spectra.
    bool fluorophoreData(tFluorophoreData& data);
    // Changes the details of a stored fluorophore, not its spectra. A changed name is renamed in
    // every stored script text as well, and announced.
    bool fluorophoreSetDetails(const tFluorophoreDetails& details, const QModelIndex& refreshIndex = QModelIndex());
    // Inserts a new fluorophore (FluorophoreId 0; the record gets its new id) or updates a
    // stored one with its spectra. refreshIndex is the model row of an updated fluorophore. A
    // changed name is renamed in every stored script text (of every device) in the same
    // transaction, then announced with sigFluorophoreRenamed.
    bool fluorophoreUpdate(tFluorophoreData& data, const QModelIndex& refreshIndex = QModelIndex());
    // Removes a fluorophore with its spectra; removing one that is not stored succeeds. The
    // model announces the removal with the stored record and then re-reads the table;
    // removeIndex is the caller's row of it and is not needed for that.
    bool fluorophoreRemove(quint32 fluorophoreId, const QModelIndex& removeIndex = QModelIndex());

    // The data-points text of a spectrum: [{"W":x,"P":y},...] with six decimals.
    static QVector<QPointF> datapointList(const QString& text);
    static QString datapointText(const QVector<QPointF>& points);

    // Renames a fluorophore in one script line of the form "Fluorophore Show" or "Fluorophore
    // Hide" followed by a name: the old name, in its script form (each run of white space an
    // "_") and in any letter case, must be the whole rest of the line after the command,
    // trailing blanks aside; a longer name that only ends or begins with it stays. Returns
    // whether the line changed.
    static bool renameFluorophoreInLine(QString* line, const QString& oldName, const QString& newName);

    // The text forms of the script columns.
    static QString scriptDataToText(const tScriptDataBank& scriptData);
    static tScriptDataBank scriptDataFromText(const QString& text);
    static QString breakPointsToText(const QList<int>& breakPoints);
    static QList<int> breakPointsFromText(const QString& text);
    static QString loopCountToText(double loopCount);
    static double loopCountFromText(const QJsonValue& value);

signals:
    void sigFluorophoreRenamed(quint32 fluorophoreId, const QString& oldName, const QString& newName);

private:
    bool connectDatabase(QString* errorText);
    bool upgradeDatabase(QString* errorText);
    bool createTables(QSqlQuery& query);
    bool runUpgradeStep(QSqlDatabase& db, const QStringList& statements, const char* stepText, QString* errorText);
    // The store's connection when it is open, else an invalid one.
    QSqlDatabase openDatabase() const;
    // True when another fluorophore than fluorophoreId holds the name (without regard to case).
    bool fluorophoreNameTakenByOther(quint32 fluorophoreId, const QString& name);
    // Renames the fluorophore in the stored text of every script of every device, inside the
    // caller's transaction.
    bool renameInStoredScripts(QSqlDatabase& db, const QString& oldName, const QString& newName);
    bool rowExists(const QString& statement, const QVariantMap& values);
    bool deleteRows(const char* what, const QString& statement, const QString& uniqueId, int bankId);
    void refreshModel(const QModelIndex& refreshIndex);

    bool databaseOpened = false;
    const QString m_connectionName;
    QPointer<FluorophoreDetailsModel> m_detailsModel;
};
