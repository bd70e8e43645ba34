#pragma once

// A Lisarn store on a real SQLite file below a temporary application-data folder of its own.

#include "lisarndatahandler.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>

// One sequence step with every field given.
inline tStepDataEntry step(const QString& title, int condition, double delay, double wavelength, double bandwidth,
                    double power, double exposure)
{
    tStepDataEntry entry;
    entry.title = title;
    entry.runCondition = condition;
    entry.runDelay = delay;
    entry.wavelength = wavelength;
    entry.bandwidth = bandwidth;
    entry.power = power;
    entry.exposureTime = exposure;
    return entry;
}

// A fluorophore not stored yet, with both spectra.
inline tFluorophoreData sampleFluorophore(const QString& name)
{
    tFluorophoreData data;
    data.FluorophoreName = name;
    data.FluorophoreDesc = QStringLiteral("about ") + name;
    data.DataPointsOrigin = QStringLiteral("https://example.invalid/") + name;
    data.ExcitationPeakWL = 488;
    data.ExcitationBW = 10;
    data.EmissionPeakWL = 509;
    data.EmissionBW = 12.5;
    data.ExcitationPoints = {{488, 0.95}, {500, 1}};
    data.EmissionPoints = {{509, 100}};
    return data;
}

class StoreFixture
{
public:
    // Points the application-data folder at a fresh temporary folder; call before any store.
    StoreFixture()
        : previousDataHome(qgetenv("XDG_DATA_HOME"))
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Orvane"));
        QCoreApplication::setApplicationName(QStringLiteral("Halvio"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
    }
    ~StoreFixture()
    {
        store.reset();
        qputenv("XDG_DATA_HOME", previousDataHome);
    }

    QString dataHomePath() const { return dataHome.path(); }
    QString expectedPath() const
    {
        return QDir(dataHome.path()).absoluteFilePath(QStringLiteral("Orvane/Halvio/Plugins/Data/Lisarn.db"));
    }

    // A new store on the file; initDatabase's result and error text are kept.
    LisarnDataHandler* open(const QString& suffix = QStringLiteral("COM1"))
    {
        store.reset();
        store = std::make_unique<LisarnDataHandler>(suffix);
        initResult = store->initDatabase(&initError);
        return store.get();
    }
    void close() { store.reset(); }

    // Runs statements on the file through a connection of its own (fixtures and checks).
    QStringList rawExec(const QStringList& statements)
    {
        QStringList errors;
        {
            QDir().mkpath(QFileInfo(expectedPath()).absolutePath());
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
            db.setDatabaseName(expectedPath());
            if (!db.open()) {
                errors << db.lastError().text();
            } else {
                QSqlQuery query(db);
                for (const QString& statement : statements) {
                    if (!query.exec(statement))
                        errors << statement + QStringLiteral(": ") + query.lastError().text();
                }
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
        return errors;
    }

    // Every row of a query on the file, the columns of a row joined with "|" (NULL as "NULL").
    QStringList rawRows(const QString& statement)
    {
        QStringList rows;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
            db.setDatabaseName(expectedPath());
            if (db.open()) {
                QSqlQuery query(db);
                if (query.exec(statement)) {
                    while (query.next()) {
                        QStringList columns;
                        for (int c = 0; c < query.record().count(); ++c)
                            columns << (query.value(c).isNull() ? QStringLiteral("NULL") : query.value(c).toString());
                        rows << columns.join(QLatin1Char('|'));
                    }
                } else {
                    rows << QStringLiteral("ERROR ") + query.lastError().text();
                }
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
        return rows;
    }

    QStringList columnsOf(const QString& table)
    {
        QStringList names;
        const QStringList rows = rawRows(QStringLiteral("PRAGMA table_info(%1)").arg(table));
        for (const QString& row : rows)
            names << row.section(QLatin1Char('|'), 1, 1);
        return names;
    }

    std::unique_ptr<LisarnDataHandler> store;
    bool initResult = false;
    QString initError;

private:
    QTemporaryDir dataHome;
    QByteArray previousDataHome;
};
