/*
 * Turns CSV bytes into fluorophore spectrum records. importFile reads a file's raw bytes and hands
 * them to importData. importData decodes them into lines, picks the separator from the first five
 * lines and finds the column layout, named columns first and keyword columns second. It then
 * builds one record per column group with its name, origin and the points from readDataPoints. The
 * helpers are static and keep no state. The first failing step ends the import with a single
 * message.
 */
#include "fluorophoreimporter.h"

#include "lisarnstorelogging.h"

#include <kvhandler.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTextCodec>

#include <cmath>

namespace {

// How many leading lines are searched for the separator and for the header.
const int kHeaderLines = 5;
// Order decides ties: with equal counts of semicolons and commas the semicolon wins.
const QChar kSeparators[] = {QLatin1Char(';'), QLatin1Char(','), QLatin1Char('\t')};

// A null errorText drops the message; several messages are joined by line feeds.
void appendMessage(QString* errorText, const QString& message)
{
    if (!errorText)
        return;
    if (!errorText->isEmpty())
        errorText->append(QLatin1Char('\n'));
    errorText->append(message);
}

// The number in a cell, with a decimal comma read as a point; no number for an empty cell, a
// cell beyond the line's end, text, or a value that is not finite.
bool cellNumber(const QStringList& cells, int column, double* value)
{
    // A column of -1, meaning none, gives no number, so a missing column adds no points.
    if (column < 0 || column >= cells.size())
        return false;
    QString text = cells.at(column).trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    if (text.isEmpty())
        return false;
    bool ok = false;
    // The C locale makes parsing independent of the user's settings; isfinite rejects the "inf"
    // and "nan" that it would accept.
    const double number = QLocale::c().toDouble(text, &ok);
    if (!ok || !std::isfinite(number))
        return false;
    *value = number;
    return true;
}

} // namespace

FluorophoreImporter::FluorophoreImporter(QObject* parent)
    : QObject(parent)
{
}

// The default name is the base name, e.g. "dye.v2.csv" gives "dye". An empty file still reaches
// importData and fails there with a message.
bool FluorophoreImporter::importFile(const QString& path, tFluorophoreDataList* fluorophores, QString* errorText)
{
    // Read as bytes: text mode would drop every carriage-return byte and so break UTF-16 text;
    // the line reader removes the carriage return of a line end itself.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    return importData(bytes, path, QFileInfo(path).baseName(), fluorophores, errorText);
}

QStringList FluorophoreImporter::textLines(const QByteArray& bytes)
{
    QString text;
    // A codec is returned only when a byte-order mark is recognised; the null default sends other
    // text to the UTF-8 attempt.
    if (QTextCodec* bomCodec = QTextCodec::codecForUtfText(bytes, nullptr)) {
        text = bomCodec->toUnicode(bytes);
    } else {
        QTextCodec::ConverterState state;
        QTextCodec* utf8 = QTextCodec::codecForName("UTF-8");
        text = utf8->toUnicode(bytes.constData(), bytes.size(), &state);
        // Invalid sequences or a cut-off sequence at the end mean the bytes are not UTF-8, and the
        // local 8-bit decoding is used instead.
        if (state.invalidChars > 0 || state.remainingChars > 0)
            text = KVHandler::GetLocal8BitString(bytes, 0, -1);
    }
    // A byte-order mark left by decoding would otherwise stay in front of the first header cell
    // and stop it from starting with "Wavelength".
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    QStringList lines = text.split(QLatin1Char('\n'));
    // A final line feed would leave an empty last element; e.g. "a\r\nb\r\n" gives ["a", "b"].
    if (text.endsWith(QLatin1Char('\n')))
        lines.removeLast();
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    return lines;
}

bool FluorophoreImporter::importData(const QByteArray& bytes, const QString& origin, const QString& defaultName,
                                     tFluorophoreDataList* fluorophores, QString* errorText)
{
    // With a null list the detection still runs and true is returned, but nothing is stored.
    const QStringList lines = textLines(bytes);

    QChar separator;
    if (!detectSeparator(lines, &separator)) {
        appendMessage(errorText, tr("Unable to determine csv separator"));
        return false;
    }
    ColumnMap columns;
    int firstDataLine = 0;
    if (!detectColumns(lines, separator, &columns, &firstDataLine)) {
        appendMessage(errorText, tr("Unable to determine csv columns"));
        return false;
    }

    // QMap iterates in key order, so named fluorophores are appended sorted by name. The keyword
    // layout gives one group with an empty name, so that group takes defaultName.
    for (const fluorophoreColumn& group : qAsConst(columns)) {
        tFluorophoreData record;
        record.FluorophoreName = group.fluorophoreName.isEmpty() ? defaultName : group.fluorophoreName;
        // E.g. on Windows "C:/data/dye.csv" is stored as "C:\data\dye.csv".
        record.DataPointsOrigin = QDir::toNativeSeparators(origin);
        readDataPoints(lines, separator, firstDataLine, group, &record);
        if (fluorophores)
            fluorophores->append(record);
    }
    return true;
}

bool FluorophoreImporter::detectSeparator(const QStringList& lines, QChar* separator)
{
    // Decimal commas in the data count as commas. For a header "Wavelength;A EX;A EM" and four
    // lines like "400;1,2;3,4" the totals are 10 semicolons against 8 commas, so ';' is chosen.
    int counts[3] = {0, 0, 0};
    for (int i = 0; i < qMin(kHeaderLines, lines.size()); ++i) {
        for (int k = 0; k < 3; ++k)
            counts[k] += lines.at(i).count(kSeparators[k]);
    }
    int chosen = 0;
    for (int k = 1; k < 3; ++k) {
        if (counts[k] > counts[chosen])
            chosen = k;
    }
    // No separator in any of the lines means no columns can be told apart.
    if (counts[chosen] == 0)
        return false;
    *separator = kSeparators[chosen];
    return true;
}

QStringList FluorophoreImporter::headerCells(const QString& line, QChar separator)
{
    QStringList cells;
    // For a quoted header each anchored match must start where the last ended: the text between
    // quotes, then an optional separator. E.g. "\"A EX\";\"A EM\"" gives ["A EX", "A EM"]. The
    // first cell that does not match ends the loop, and an empty quoted cell cannot match.
    if (line.startsWith(QLatin1Char('"'))) {
        const QRegularExpression field(QStringLiteral("\"(.+?)\"%1?").arg(QRegularExpression::escape(QString(separator))));
        int position = 0;
        while (position < line.size()) {
            const QRegularExpressionMatch match =
                field.match(line, position, QRegularExpression::NormalMatch, QRegularExpression::AnchoredMatchOption);
            if (!match.hasMatch())
                break;
            cells << match.captured(1);
            position = match.capturedEnd();
        }
    }
    if (cells.isEmpty())
        cells = line.split(separator, Qt::SkipEmptyParts);
    return cells;
}

bool FluorophoreImporter::detectColumns(const QStringList& lines, QChar separator, ColumnMap* columns,
                                        int* firstDataLine)
{
    // The keyword layout is tried only when the named one fails, including when a named header is
    // rejected as spoiled.
    return detectNamedColumns(lines, separator, columns, firstDataLine)
        || detectKeywordColumns(lines, separator, columns, firstDataLine);
}

bool FluorophoreImporter::detectNamedColumns(const QStringList& lines, QChar separator, ColumnMap* columns,
                                             int* firstDataLine)
{
    columns->clear();
    *firstDataLine = 0;
    // Greedy names run up to the last whitespace before the tag, e.g. "Alexa 488 EX" gives "Alexa
    // 488". The match is case-insensitive and not anchored at the end.
    const QRegularExpression excitation(QStringLiteral("^(?<exname>.+)\\sEX"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpression absorption(QStringLiteral("^(?<abname>.+)\\sAB"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpression emission(QStringLiteral("^(?<emname>.+)\\sEM"), QRegularExpression::CaseInsensitiveOption);

    for (int lineNo = 0; lineNo < qMin(kHeaderLines, lines.size()); ++lineNo) {
        const QStringList cells = headerCells(lines.at(lineNo), separator);
        // Only a line whose first cell starts with "Wavelength" can be a named header; other lines
        // are skipped.
        if (cells.isEmpty() || !cells.first().startsWith(QLatin1String("Wavelength"), Qt::CaseInsensitive))
            continue;

        ColumnMap groups;
        // A value column of excitation or absorption opens its fluorophore's group; a second
        // one of the same kind for the same name spoils the header.
        const auto takeValueColumns = [&cells, &groups](const QRegularExpression& pattern, const QString& nameGroup,
                                                        int fluorophoreColumn::*wavelengthCol,
                                                        int fluorophoreColumn::*valueCol,
                                                        int fluorophoreColumn::*valueColCnt) {
            // Column 0 holds the wavelengths shared by all groups, so value columns start at 1 and
            // each wavelength column is set to 0.
            for (int column = 1; column < cells.size(); ++column) {
                const QRegularExpressionMatch match = pattern.match(cells.at(column));
                if (!match.hasMatch())
                    continue;
                const QString name = match.captured(nameGroup);
                fluorophoreColumn group = groups.value(name);
                // A repeated "<name> EX" or "<name> AB" makes the whole detection fail, not only
                // this line.
                if (group.*valueColCnt != 0)
                    return false;
                group.fluorophoreName = name;
                group.*wavelengthCol = 0;
                group.*valueCol = column;
                group.*valueColCnt = 1;
                group.emissionWlCol = 0;
                groups.insert(name, group);
            }
            return true;
        };
        // Excitation is taken before absorption, so a name with both tags gets both columns in one
        // group.
        if (!takeValueColumns(excitation, QStringLiteral("exname"), &fluorophoreColumn::excitationWlCol,
                              &fluorophoreColumn::excitationCol, &fluorophoreColumn::excitationColCnt)
            || !takeValueColumns(absorption, QStringLiteral("abname"), &fluorophoreColumn::absorptionWlCol,
                                 &fluorophoreColumn::absorptionCol, &fluorophoreColumn::absorptionColCnt))
            return false;
        for (int column = 1; column < cells.size(); ++column) {
            const QRegularExpressionMatch match = emission.match(cells.at(column));
            if (!match.hasMatch())
                continue;
            const QString name = match.captured(QStringLiteral("emname"));
            auto it = groups.find(name);
            // An emission column needs a group opened by an excitation or absorption column, and
            // only one per name.
            if (it == groups.end() || it->emissionColCnt != 0)
                return false;
            it->emissionCol = column;
            it->emissionColCnt = 1;
        }

        for (const fluorophoreColumn& group : qAsConst(groups)) {
            // E.g. "Wavelength;A EX;A EM;B AB" fails because B has no emission column.
            if (!((group.excitationColCnt == 1 || group.absorptionColCnt == 1) && group.emissionColCnt == 1))
                return false;
            qCDebug(lcLisarnStore) << "fluorophoreColumn.fluorophoreName" << group.fluorophoreName;
            qCDebug(lcLisarnStore) << "fluorophoreColumn.excitationColCnt" << group.excitationColCnt;
            qCDebug(lcLisarnStore) << "fluorophoreColumn.excitationWlCol" << group.excitationWlCol;
            qCDebug(lcLisarnStore) << "fluorophoreColumn.excitationCol" << group.excitationCol;
            qCDebug(lcLisarnStore) << "fluorophoreColumn.absorptionColCnt" << group.absorptionColCnt;
            qCDebug(lcLisarnStore) << "fluorophoreColumn.absorptionWlCol" << group.absorptionWlCol;
            qCDebug(lcLisarnStore) << "fluorophoreColumn.absorptionCol" << group.absorptionCol;
            qCDebug(lcLisarnStore) << "fluorophoreColumn.emissionColCnt" << group.emissionColCnt;
            qCDebug(lcLisarnStore) << "fluorophoreColumn.emissionWlCol" << group.emissionWlCol;
            qCDebug(lcLisarnStore) << "fluorophoreColumn.emissionCol" << group.emissionCol;
        }
        // A "Wavelength" line with no tagged cells gives no groups, and the next line is tried;
        // data starts on the line after the header.
        if (!groups.isEmpty()) {
            *columns = groups;
            *firstDataLine = lineNo + 1;
            return true;
        }
    }
    return false;
}

bool FluorophoreImporter::detectKeywordColumns(const QStringList& lines, QChar separator, ColumnMap* columns,
                                               int* firstDataLine)
{
    // Finds one fluorophore on the first of the five lines that names all needed columns.
    columns->clear();
    for (int lineNo = 0; lineNo < qMin(kHeaderLines, lines.size()); ++lineNo) {
        const QStringList cells = headerCells(lines.at(lineNo), separator);
        fluorophoreColumn group;
        for (int column = 0; column < cells.size(); ++column) {
            // Cells are matched in lower case. A wavelength cell that names a kind serves only
            // that kind, and a bare one serves all three; other cells count as value columns. E.g.
            // "Wavelength,Excitation,Emission" gives wavelength 0 for all, excitation 1, emission
            // 2.
            const QString cell = cells.at(column).toLower();
            const bool isExcitation = cell.contains(QLatin1String("exitation")) || cell.contains(QLatin1String("excitation"))
                || cell.endsWith(QLatin1String(" ex"));
            const bool isAbsorption = cell.contains(QLatin1String("absorption")) || cell.endsWith(QLatin1String(" ab"));
            const bool isEmission = cell.contains(QLatin1String("emission")) || cell.endsWith(QLatin1String(" em"));
            const bool isWavelength = cell.contains(QLatin1String("wavelength"));
            if (isExcitation && isWavelength) {
                group.excitationWlCol = column;
            } else if (isAbsorption && isWavelength) {
                group.absorptionWlCol = column;
            } else if (isEmission && isWavelength) {
                group.emissionWlCol = column;
            } else if (isWavelength) {
                group.excitationWlCol = group.absorptionWlCol = group.emissionWlCol = column;
            } else if (isExcitation) {
                group.excitationCol = column;
                ++group.excitationColCnt;
            } else if (isAbsorption) {
                group.absorptionCol = column;
                ++group.absorptionColCnt;
            } else if (isEmission) {
                group.emissionCol = column;
                ++group.emissionColCnt;
            }
        }
        // Each count must be exactly 1, so a line with two excitation columns is passed over.
        const bool hasExcitation = group.excitationWlCol >= 0 && group.excitationCol >= 0 && group.excitationColCnt == 1;
        const bool hasAbsorption = group.absorptionWlCol >= 0 && group.absorptionCol >= 0 && group.absorptionColCnt == 1;
        const bool hasEmission = group.emissionWlCol >= 0 && group.emissionCol >= 0 && group.emissionColCnt == 1;
        if ((hasExcitation || hasAbsorption) && hasEmission) {
            // The key only fills the map; the name stays empty for importData to replace.
            columns->insert(QStringLiteral("temp"), group);
            *firstDataLine = lineNo + 1;
            return true;
        }
    }
    return false;
}

void FluorophoreImporter::readDataPoints(const QStringList& lines, QChar separator, int firstDataLine,
                                         const fluorophoreColumn& columns, tFluorophoreData* record)
{
    // Absorption values stand in for excitation values when there are none.
    const bool excitation = columns.excitationColCnt == 1 && columns.excitationCol >= 0;
    // The wavelength and value columns of the first curve come from whichever kind was chosen.
    const int firstWlCol = excitation ? columns.excitationWlCol : columns.absorptionWlCol;
    const int firstCol = excitation ? columns.excitationCol : columns.absorptionCol;

    double excitationMax = 0.0;
    double emissionMax = 0.0;
    // Data lines are split without skipping empty cells, so a column index counts every separator.
    for (int lineNo = qMax(0, firstDataLine); lineNo < lines.size(); ++lineNo) {
        const QStringList cells = lines.at(lineNo).split(separator);
        // A blank line or a line of separators only, e.g. ";;", joins to empty and is skipped.
        if (cells.join(QString()).isEmpty())
            continue;
        double wavelength = 0.0;
        double value = 0.0;
        // Each curve needs both of its cells to parse, so "400;12;" adds an excitation point and
        // no emission point.
        if (cellNumber(cells, firstWlCol, &wavelength) && cellNumber(cells, firstCol, &value)) {
            record->ExcitationPoints.append(QPointF(wavelength, value));
            excitationMax = qMax(excitationMax, value);
        }
        if (cellNumber(cells, columns.emissionWlCol, &wavelength) && cellNumber(cells, columns.emissionCol, &value)) {
            record->EmissionPoints.append(QPointF(wavelength, value));
            emissionMax = qMax(emissionMax, value);
        }
    }

    // The largest value becomes 100 when it was below; without a positive value there is
    // nothing to scale by and the values stay as read.
    const double largest = qMax(excitationMax, emissionMax);
    if (largest > 0.0 && largest < 100.0) {
        const double factor = 100.0 / largest;
        for (QPointF& point : record->ExcitationPoints)
            point.setY(point.y() * factor);
        for (QPointF& point : record->EmissionPoints)
            point.setY(point.y() * factor);
    }
}
