// Scripts and sequences of the Lisarn store, per device (unique id) and bank.
#include "lisarndatahandler.h"

#include "lisarnsql.h"
#include "lisarnstorelogging.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonParseError>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextCodec>

#include <cmath>
#include <limits>

namespace {

using LisarnSql::execBound;

// The text width of one record: 2 hex digits of command, 2 of index and 16 of value.
// scriptDataToText reserves one more character per record for the comma.
const int kRecordDigits = 20;

// The key of a script or sequence row: the device's unique id plus the bank.
QVariantMap deviceBank(const QString& uniqueId, int bankId)
{
    return {{QStringLiteral("UniqueId"), uniqueId}, {QStringLiteral("BankId"), bankId}};
}

// Runs one INSERT OR REPLACE in a transaction of its own. what names the operation in the
// debug output.
bool saveRow(QSqlDatabase db, const char* what, const QString& connectionName, const QString& statement,
             const QVariantMap& values)
{
    // Each save is committed on its own. A failure to start the transaction is reported in the
    // same way as a closed store.
    if (!db.isValid() || !db.transaction()) {
        qCDebug(lcLisarnStore) << what << connectionName << "database not open or no transaction";
        return false;
    }
    {
        QSqlQuery query(db);
        if (!execBound(query, statement, values)) {
            qCDebug(lcLisarnStore) << what << connectionName << query.lastError().text();
            // Finishing the query first leaves no statement active across the rollback.
            query.finish();
            db.rollback();
            return false;
        }
    }
    if (!db.commit()) {
        qCDebug(lcLisarnStore).noquote() << QLatin1String(what) + QStringLiteral(" - error committing on ")
                + db.databaseName();
        return false;
    }
    return true;
}

} // namespace

// A closed store, a failed query and an empty result all give false, so callers cannot tell an
// error from absence.
bool LisarnDataHandler::rowExists(const QString& statement, const QVariantMap& values)
{
    QSqlDatabase db = openDatabase();
    if (!db.isValid())
        return false;
    QSqlQuery query(db);
    return execBound(query, statement, values) && query.next();
}

// Success means only that the statement ran; deleting a row that does not exist also returns true.
bool LisarnDataHandler::deleteRows(const char* what, const QString& statement, const QString& uniqueId, int bankId)
{
    QSqlDatabase db = openDatabase();
    if (!db.isValid())
        return false;
    QSqlQuery query(db);
    if (!execBound(query, statement, deviceBank(uniqueId, bankId))) {
        qCDebug(lcLisarnStore) << what << query.lastError().text();
        return false;
    }
    return true;
}

// ---- scripts ---------------------------------------------------------------------------------

bool LisarnDataHandler::scriptSave(const QString& uniqueId, int bankId, const QList<int>& breakPoints,
                                   const tScriptDataBank& scriptData, const QStringList& scriptLines,
                                   const QString& title, const QString& author, const QString& lastEdited,
                                   const QPoint& cursor)
{
    // The cursor is split into a line column (y) and a position column (x); scriptLoad puts them
    // back the same way.
    QVariantMap values = deviceBank(uniqueId, bankId);
    values.insert(QStringLiteral("BreakPoints"), breakPointsToText(breakPoints));
    values.insert(QStringLiteral("ScriptData"), scriptDataToText(scriptData));
    // Lines are joined with "\n" so that scriptLoad can split them again; a line that itself holds
    // "\n" comes back as two.
    values.insert(QStringLiteral("ScriptText"), scriptLines.join(QLatin1Char('\n')));
    values.insert(QStringLiteral("ScriptTitle"), title);
    values.insert(QStringLiteral("ScriptAuthor"), author);
    values.insert(QStringLiteral("ScriptLastEdited"), lastEdited);
    values.insert(QStringLiteral("CursorLine"), cursor.y());
    values.insert(QStringLiteral("CursorPos"), cursor.x());
    // With SQLite's INSERT OR REPLACE, a row that conflicts on a unique key is replaced by the new
    // one instead of failing the save.
    return saveRow(openDatabase(), "scriptSave", m_connectionName,
                   QStringLiteral("INSERT OR REPLACE INTO scripts (UniqueId, BankId, BreakPoints, ScriptData, ScriptText, "
                                  "ScriptTitle, ScriptAuthor, ScriptLastEdited, CursorLine, CursorPos) VALUES (:UniqueId, "
                                  ":BankId, :BreakPoints, :ScriptData, :ScriptText, :ScriptTitle, :ScriptAuthor, "
                                  ":ScriptLastEdited, :CursorLine, :CursorPos);"),
                   values);
}

// A missing row or a failed query returns false and leaves every output untouched. Null outputs
// are skipped, so a caller can read only the fields it needs.
bool LisarnDataHandler::scriptLoad(const QString& uniqueId, int bankId, QList<int>* breakPoints,
                                   tScriptDataBank* scriptData, QStringList* scriptLines, QString* title,
                                   QString* author, QString* lastEdited, QPoint* cursor)
{
    QSqlDatabase db = openDatabase();
    if (!db.isValid())
        return false;
    QSqlQuery query(db);
    if (!execBound(query,
                   QStringLiteral("SELECT UniqueId, BankId, BreakPoints, ScriptData, ScriptText, ScriptTitle, "
                                  "ScriptAuthor, ScriptLastEdited, CursorLine, CursorPos FROM scripts "
                                  "WHERE UniqueId=:UniqueId AND BankId=:BankId;"),
                   deviceBank(uniqueId, bankId))
        || !query.next())
        return false;

    if (breakPoints)
        *breakPoints = breakPointsFromText(query.value(QStringLiteral("BreakPoints")).toString());
    if (scriptData)
        *scriptData = scriptDataFromText(query.value(QStringLiteral("ScriptData")).toString());
    // An empty stored text comes back as one empty line.
    if (scriptLines)
        *scriptLines = query.value(QStringLiteral("ScriptText")).toString().split(QLatin1Char('\n'));
    if (title)
        *title = query.value(QStringLiteral("ScriptTitle")).toString();
    if (author)
        *author = query.value(QStringLiteral("ScriptAuthor")).toString();
    if (lastEdited)
        *lastEdited = query.value(QStringLiteral("ScriptLastEdited")).toString();
    // QPoint(x, y) is built from CursorPos and CursorLine, the inverse of scriptSave.
    if (cursor)
        *cursor = QPoint(query.value(QStringLiteral("CursorPos")).toInt(), query.value(QStringLiteral("CursorLine")).toInt());
    return true;
}

bool LisarnDataHandler::scriptDelete(const QString& uniqueId, int bankId)
{
    return deleteRows("scriptDelete", QStringLiteral("DELETE FROM scripts WHERE UniqueId=:UniqueId AND BankId=:BankId;"),
                      uniqueId, bankId);
}

bool LisarnDataHandler::scriptExists(const QString& uniqueId, int bankId)
{
    return rowExists(QStringLiteral("SELECT UniqueId, BankId FROM scripts WHERE UniqueId=:UniqueId AND BankId=:BankId;"),
                     deviceBank(uniqueId, bankId));
}

// Example: with oldName "Alexa Fluor 488" and newName "AF 488", the line "  fluorophore SHOW
// alexa_fluor_488 " becomes "  fluorophore SHOW AF_488 ". The line "Fluorophore Show
// Alexa_Fluor_4880" stays as it is.
bool LisarnDataHandler::renameFluorophoreInLine(QString* line, const QString& oldName, const QString& newName)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // The command is matched without regard to case, and its match need not start at the line's
    // beginning. At least one blank must separate it from the name.
    static const QRegularExpression command(QStringLiteral("\\s*fluorophore\\s+(show|hide){1}\\s+"),
                                            QRegularExpression::CaseInsensitiveOption);
    // Both names are put into script form, with each run of white space turned into one "_".
    QString oldForm = oldName;
    oldForm.replace(blanks, QStringLiteral("_"));
    QString newForm = newName;
    newForm.replace(blanks, QStringLiteral("_"));
    // Checked after the conversion; an empty old name would match at the end of every command
    // line.
    if (!line || oldForm.isEmpty())
        return false;
    const QRegularExpressionMatch found = command.match(*line);
    if (!found.hasMatch())
        return false;
    // The name starts where the command ends and runs to the line's end: a whole name only.
    const QRegularExpression name(QStringLiteral("(%1)\\s*$").arg(QRegularExpression::escape(oldForm)),
                                  QRegularExpression::CaseInsensitiveOption);
    // AnchoredMatchOption makes the name start exactly where the command match ended; "\s*$" lets
    // only trailing blanks follow it.
    const QRegularExpressionMatch named =
        name.match(*line, found.capturedEnd(), QRegularExpression::NormalMatch, QRegularExpression::AnchoredMatchOption);
    if (!named.hasMatch())
        return false;
    // Only the captured name is replaced; the command, the spacing before the name and the
    // trailing blanks keep their text.
    line->replace(named.capturedStart(1), named.capturedLength(1), newForm);
    return true;
}

// The SELECT is read to its end, and its query is closed, before any UPDATE runs, so no row
// changes under an active read. It runs on the caller's connection inside the caller's
// transaction, and any failure returns false for the caller to roll back.
bool LisarnDataHandler::renameInStoredScripts(QSqlDatabase& db, const QString& oldName, const QString& newName)
{
    struct Renamed
    {
        QString uniqueId;
        int bankId;
        QString text;
    };
    QList<Renamed> renamed;
    {
        QSqlQuery query(db);
        if (!execBound(query, QStringLiteral("SELECT UniqueId, BankId, ScriptText FROM scripts;"), {})) {
            qCDebug(lcLisarnStore) << "renameInStoredScripts" << m_connectionName << query.lastError().text();
            return false;
        }
        while (query.next()) {
            // Columns are read by position, in the order the SELECT names them.
            QStringList lines = query.value(2).toString().split(QLatin1Char('\n'));
            bool changed = false;
            for (QString& line : lines)
                changed = renameFluorophoreInLine(&line, oldName, newName) || changed;
            // Only scripts with a changed line are written back.
            if (changed)
                renamed.append({query.value(0).toString(), query.value(1).toInt(), lines.join(QLatin1Char('\n'))});
        }
    }
    for (const Renamed& row : qAsConst(renamed)) {
        QVariantMap values = deviceBank(row.uniqueId, row.bankId);
        values.insert(QStringLiteral("ScriptText"), row.text);
        QSqlQuery query(db);
        if (!execBound(query,
                       QStringLiteral("UPDATE scripts SET ScriptText=:ScriptText WHERE UniqueId=:UniqueId AND BankId=:BankId;"),
                       values)) {
            qCDebug(lcLisarnStore) << "renameInStoredScripts" << m_connectionName << query.lastError().text();
            return false;
        }
    }
    return true;
}

// Example: command 10, index 1 and value 42 give "0A01000000000000002A"; the digits are upper
// case, and records are joined by commas.
QString LisarnDataHandler::scriptDataToText(const tScriptDataBank& scriptData)
{
    QString text;
    text.reserve(MAXLINES * (kRecordDigits + 1));
    for (const tScriptData& record : scriptData) {
        if (!text.isEmpty())
            text += QLatin1Char(',');
        text += QStringLiteral("%1%2%3")
                    .arg(uint(record.command), 2, 16, QLatin1Char('0'))
                    .arg(uint(record.index), 2, 16, QLatin1Char('0'))
                    .arg(qulonglong(record.value), 16, 16, QLatin1Char('0'))
                    .toUpper();
    }
    return text;
}

tScriptDataBank LisarnDataHandler::scriptDataFromText(const QString& text)
{
    // Zero-initialised, so records beyond the stored items stay zero.
    tScriptDataBank bank{};
    if (text.isEmpty())
        return bank;
    // Items beyond the bank's 500 lines have no record to go to and are ignored.
    const QStringList items = text.split(QLatin1Char(','));
    const int count = qMin(items.size(), MAXLINES);
    for (int i = 0; i < count; ++i) {
        const QString& item = items.at(i);
        bool ok = false;
        // Each field is read from its fixed place. A field that is not hex, or an item too short
        // to hold it, gives 0 for that field only. Example: "0A01000000000000002A" gives command
        // 10, index 1 and value 42.
        const uint command = item.midRef(0, 2).toUInt(&ok, 16);
        bank[i].command = ok ? static_cast<quint8>(command) : 0;
        const uint index = item.midRef(2, 2).toUInt(&ok, 16);
        bank[i].index = ok ? static_cast<quint8>(index) : 0;
        const quint64 value = item.midRef(4, 16).toULongLong(&ok, 16);
        bank[i].value = ok ? value : 0;
    }
    return bank;
}

// Duplicates are dropped and first occurrences keep their order: [5, 3, 5] gives "5,3", and an
// empty list gives an empty text.
QString LisarnDataHandler::breakPointsToText(const QList<int>& breakPoints)
{
    QStringList items;
    QSet<int> written;
    for (int line : breakPoints) {
        if (written.contains(line))
            continue;
        written.insert(line);
        items << QString::number(line);
    }
    return items.join(QLatin1Char(','));
}

// Empty items and items that are not whole numbers are skipped, and duplicates are dropped:
// "5,,x,3,5" gives [5, 3].
QList<int> LisarnDataHandler::breakPointsFromText(const QString& text)
{
    QList<int> breakPoints;
    const QStringList items = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& item : items) {
        bool ok = false;
        const int line = item.toInt(&ok);
        if (ok && !breakPoints.contains(line))
            breakPoints << line;
    }
    return breakPoints;
}

// ---- sequences -------------------------------------------------------------------------------

bool LisarnDataHandler::sequenceSave(const QString& uniqueId, const int& bankId, const tSequenceData& sequence)
{
    // Stored in the compact form; files use the indented form from sequenceFileBytes.
    QString content;
    sequenceToJson(sequence, &content, QJsonDocument::Compact);
    QVariantMap values = deviceBank(uniqueId, bankId);
    values.insert(QStringLiteral("SequenceContent"), content);
    return saveRow(openDatabase(), "sequenceSave", m_connectionName,
                   QStringLiteral("INSERT OR REPLACE INTO sequences (UniqueId, BankId, SequenceContent) "
                                  "VALUES (:UniqueId, :BankId, :SequenceContent);"),
                   values);
}

bool LisarnDataHandler::sequenceLoad(const QString& uniqueId, const int& bankId, tSequenceData* sequence)
{
    QSqlDatabase db = openDatabase();
    if (!db.isValid())
        return false;
    QSqlQuery query(db);
    if (!execBound(query,
                   QStringLiteral("SELECT UniqueId, BankId, SequenceContent FROM sequences "
                                  "WHERE UniqueId=:UniqueId AND BankId=:BankId;"),
                   deviceBank(uniqueId, bankId)))
        return false;
    // No row is stored for this device and bank.
    if (!query.next()) {
        qCDebug(lcLisarnStore) << "sequenceLoad" << query.lastError().text();
        return false;
    }
    QString errorText;
    // Starts from the caller's sequence, so fields that the stored document lacks keep their
    // previous values.
    tSequenceData loaded = sequence ? *sequence : tSequenceData();
    // Content that is not a JSON object is only logged. The row exists, so the load still returns
    // true, and a failed parse leaves loaded unchanged.
    if (!sequenceFromJson(query.value(QStringLiteral("SequenceContent")).toString(), &loaded, &errorText))
        qCDebug(lcLisarnStore) << "sequenceLoad" << errorText;
    if (sequence)
        *sequence = loaded;
    return true;
}

bool LisarnDataHandler::sequenceDelete(const QString& uniqueId, int bankId)
{
    return deleteRows("sequenceDelete",
                      QStringLiteral("DELETE FROM sequences WHERE UniqueId=:UniqueId AND BankId=:BankId;"), uniqueId,
                      bankId);
}

bool LisarnDataHandler::sequenceExists(const QString& uniqueId, int bankId)
{
    return rowExists(QStringLiteral("SELECT UniqueId, BankId FROM sequences WHERE UniqueId=:UniqueId AND BankId=:BankId;"),
                     deviceBank(uniqueId, bankId));
}

QString LisarnDataHandler::loopCountToText(double loopCount)
{
    // JSON has no infinite or undefined numbers, so the count is written as text; an infinity of
    // either sign becomes "inf". Example: 3 gives "3" and 2.5 gives "2.5".
    if (std::isinf(loopCount))
        return QStringLiteral("inf");
    if (std::isnan(loopCount))
        return QStringLiteral("nan");
    // The shortest text that reads back to the same double.
    return QLocale::c().toString(loopCount, 'g', QLocale::FloatingPointShortest);
}

// Accepts only a JSON string; a number, a missing value or unreadable text gives 0. "INF" and "
// nan " are read too, because the text is trimmed and compared without case. The C locale reads
// "1.5" the same under every user locale.
double LisarnDataHandler::loopCountFromText(const QJsonValue& value)
{
    if (!value.isString())
        return 0.0;
    const QString text = value.toString().trimmed();
    if (text.compare(QLatin1String("inf"), Qt::CaseInsensitive) == 0)
        return std::numeric_limits<double>::infinity();
    if (text.compare(QLatin1String("nan"), Qt::CaseInsensitive) == 0)
        return std::numeric_limits<double>::quiet_NaN();
    bool ok = false;
    const double number = QLocale::c().toDouble(text, &ok);
    return ok ? number : 0.0;
}

// Builds {"SequenceDetails": {Title, Author, LastEdited, LoopCount}, "StepDetails": [one object
// per step]}, with each step filling its own object; a null text pointer does nothing.
void LisarnDataHandler::sequenceToJson(const tSequenceData& sequence, QString* text, QJsonDocument::JsonFormat format)
{
    if (!text)
        return;
    QJsonObject details;
    details.insert(QStringLiteral("Title"), sequence.title);
    details.insert(QStringLiteral("Author"), sequence.author);
    details.insert(QStringLiteral("LastEdited"), sequence.lastEdited);
    details.insert(QStringLiteral("LoopCount"), loopCountToText(sequence.loopCount));

    QJsonArray steps;
    for (const tStepDataEntry& step : sequence.steps) {
        QJsonObject object;
        step.toJson(object);
        steps.append(object);
    }

    QJsonObject document;
    document.insert(QStringLiteral("SequenceDetails"), details);
    document.insert(QStringLiteral("StepDetails"), steps);
    *text = QString::fromUtf8(QJsonDocument(document).toJson(format));
}

// Fails only when the text is not a JSON object, with the reason in errorText; with a null
// sequence it is then a mere check. Missing or mistyped sections leave the sequence's fields as
// they were, a title, author or date that is not text becomes empty, and steps are appended to
// those already held.
bool LisarnDataHandler::sequenceFromJson(const QString& text, tSequenceData* sequence, QString* errorText)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    if (!document.isObject()) {
        if (errorText)
            *errorText = parseError.error == QJsonParseError::NoError ? QStringLiteral("not a JSON object")
                                                                      : parseError.errorString();
        return false;
    }
    if (!sequence)
        return true;

    const QJsonObject object = document.object();
    const QJsonValue detailsValue = object.value(QLatin1String("SequenceDetails"));
    if (detailsValue.isObject()) {
        const QJsonObject details = detailsValue.toObject();
        const auto textOf = [&details](const char* key) {
            const QJsonValue value = details.value(QLatin1String(key));
            return value.isString() ? value.toString() : QString();
        };
        sequence->title = textOf("Title");
        sequence->author = textOf("Author");
        sequence->lastEdited = textOf("LastEdited");
        sequence->loopCount = loopCountFromText(details.value(QLatin1String("LoopCount")));
    }

    const QJsonValue stepsValue = object.value(QLatin1String("StepDetails"));
    if (stepsValue.isArray()) {
        const QJsonArray steps = stepsValue.toArray();
        for (const QJsonValue& element : steps) {
            tStepDataEntry step;
            // An element that is not an object reaches fromJson as an empty object.
            step.fromJson(element.toObject());
            sequence->steps.append(step);
        }
    }
    return true;
}

// The indented JSON as UTF-8, which sequenceFromFileBytes reads back.
QByteArray LisarnDataHandler::sequenceFileBytes(const tSequenceData& sequence)
{
    QString text;
    sequenceToJson(sequence, &text, QJsonDocument::Indented);
    return text.toUtf8();
}

bool LisarnDataHandler::sequenceFromFileBytes(const QByteArray& bytes, tSequenceData* sequence, QString* errorText)
{
    // Bytes after the first zero byte are ignored.
    const int end = bytes.indexOf('\0');
    const QByteArray content = end < 0 ? bytes : bytes.left(end);
    QTextCodec::ConverterState state;
    // The converter state counts undecodable bytes; any such byte makes the whole content be read
    // as Latin-1 instead, where every byte is a character.
    const QString utf8 = QTextCodec::codecForName("UTF-8")->toUnicode(content.constData(), content.size(), &state);
    const QString text = state.invalidChars > 0 ? QString::fromLatin1(content) : utf8;
    return sequenceFromJson(text, sequence, errorText);
}
