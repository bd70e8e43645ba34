#pragma once

#include <QString>
#include <QVariantMap>

class QSqlQuery;

namespace LisarnSql {

// Prepares the statement, binds every value under ":" + its key (a null text as an empty
// one) and executes it.
bool execBound(QSqlQuery& query, const QString& statement, const QVariantMap& values);

} // namespace LisarnSql
