#pragma once

#include <fluorophorerecords.h>

#include <QByteArray>
#include <QChar>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

// Reads fluorophore spectra from a CSV text (a file or downloaded bytes): one record per
// fluorophore found. The separator and the column layout are found in the first five lines:
// a header "Wavelength" followed by cells "<name> EX", "<name> AB" and "<name> EM", or failing
// that one fluorophore whose header cells name excitation (or absorption), emission and the
// wavelengths. Values are scaled so that each fluorophore's largest value is 100 when it was
// below. Holds no state between calls.
class FluorophoreImporter : public QObject
{
    Q_OBJECT

public:
    // The columns of one fluorophore (-1: none).
    struct fluorophoreColumn
    {
        QString fluorophoreName;
        int excitationWlCol = -1;
        int excitationCol = -1;
        int excitationColCnt = 0;
        int absorptionWlCol = -1;
        int absorptionCol = -1;
        int absorptionColCnt = 0;
        int emissionWlCol = -1;
        int emissionCol = -1;
        int emissionColCnt = 0;
    };
    using ColumnMap = QMap<QString, fluorophoreColumn>;

    explicit FluorophoreImporter(QObject* parent = nullptr);

    // Imports a file; the default name is the file name up to its first dot. False without a
    // message when the file cannot be read.
    bool importFile(const QString& path, tFluorophoreDataList* fluorophores, QString* errorText);
    // Appends one record per fluorophore of the text to fluorophores; on failure appends one
    // message to errorText and leaves the list as it was.
    bool importData(const QByteArray& bytes, const QString& origin, const QString& defaultName,
                    tFluorophoreDataList* fluorophores, QString* errorText);

    // The text of the bytes: as their byte-order mark says, else UTF-8 when valid, else the
    // local 8-bit code page. Split into lines at line feeds (a carriage return before one is
    // dropped); lines are never cut.
    static QStringList textLines(const QByteArray& bytes);

private:
    static bool detectSeparator(const QStringList& lines, QChar* separator);
    static bool detectColumns(const QStringList& lines, QChar separator, ColumnMap* columns, int* firstDataLine);
    static bool detectNamedColumns(const QStringList& lines, QChar separator, ColumnMap* columns, int* firstDataLine);
    static bool detectKeywordColumns(const QStringList& lines, QChar separator, ColumnMap* columns,
                                     int* firstDataLine);
    static QStringList headerCells(const QString& line, QChar separator);
    static void readDataPoints(const QStringList& lines, QChar separator, int firstDataLine,
                               const fluorophoreColumn& columns, tFluorophoreData* record);
};
