// The wavelength chart's export: the CSV table byte for byte, image formats by name, and the
// dialogs answered through the prompts seam.
#include "pellixstyle.h"
#include "wavelengthchartfixture.h"

#include <QtCore/QTemporaryDir>
#include "widgettestmain.h"

#include <QtTest/QtTest>

using namespace ChartFixture;

namespace {

// The two filters are offered joined by ";;" (see the expected save entry). The one handed back as
// the chosen filter, not the file name, decides between image and CSV export.
const QString kImageFilter = QStringLiteral("Image files (*.png *.jpg *.jpeg *.bmp)");
const QString kDataFilter = QStringLiteral("Data files (*.csv *.txt)");

// Answers the export's dialogs and records what was asked.
struct ScriptedPrompts
{
    QString fileName;        // empty cancels
    QString chosenFilter;
    // This is the answer to the missing-folder question. False leaves the folder uncreated and
    // writes nothing.
    bool createFolder = true;
    QStringList asked;       // "save:<caption>|<folder>|<filters>|<preset>", "folder:<text>", "fail:<text>"

    // The lambdas capture this and read the fields at call time. A test can therefore change
    // fileName, chosenFilter or createFolder after init has installed them, and the next export
    // sees the new values.
    WavelengthChart::Prompts prompts()
    {
        WavelengthChart::Prompts p;
        p.saveFileName = [this](QWidget*, const QString& caption, const QString& folder, const QString& filters,
                                QString* selected) {
            // The incoming *selected is recorded before it is overwritten, so the entry shows
            // which filter the chart preselected.
            asked << QStringLiteral("save:%1|%2|%3|%4").arg(caption, folder, filters, *selected);
            *selected = chosenFilter;
            return fileName;
        };
        p.confirmCreateFolder = [this](QWidget*, const QString& title, const QString& text) {
            asked << QStringLiteral("folder:%1:%2").arg(title, text);
            return createFolder;
        };
        p.showFailure = [this](QWidget*, const QString& title, const QString& text) {
            asked << QStringLiteral("fail:%1:%2").arg(title, text);
        };
        return p;
    }
};

// Returns an empty array when the file cannot be opened, so a missing export fails the comparison
// instead of the read.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// QtTest runs init before and cleanup after every private slot. Each test therefore starts with a
// new chart, fresh prompts and an empty temporary folder.
class tst_WavelengthChartExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void csvExampleByteForByte();
    void csvTitlesQuoted();
    void csvFluorophoreColumnsAndGaps();
    void csvWithoutRowsHasHeaderOnly();
    void imageFormatByName_data();
    void imageFormatByName();
    void cancelledDialogDoesNothing();
    void missingFolderAskedFirst();
    void unwritableTargetsReportFailure();

private:
    // The chart of the CSV example: range 500..503, band (502, 2, 10) on 0..100 mW, one
    // spectrometer point (502, 1.5).
    void setUpExample();
    // Clicking the checkable save box runs one complete export through the scripted prompts.
    void save();

    WavelengthChart* m_chart = nullptr;
    ScriptedPrompts m_prompts;
    QTemporaryDir* m_dir = nullptr;
};

void tst_WavelengthChartExport::initTestCase()
{
    Pellix::loadApplicationFonts();
}

void tst_WavelengthChartExport::init()
{
    m_chart = new WavelengthChart(0);
    // The prompts are reset before their lambdas are installed, so asked starts empty in every
    // test.
    m_prompts = ScriptedPrompts();
    m_chart->setPrompts(m_prompts.prompts());
    m_dir = new QTemporaryDir();
    QVERIFY(m_dir->isValid());
}

void tst_WavelengthChartExport::cleanup()
{
    // Deleting the QTemporaryDir removes the folder and everything the export wrote into it.
    delete m_chart;
    m_chart = nullptr;
    delete m_dir;
    m_dir = nullptr;
}

void tst_WavelengthChartExport::setUpExample()
{
    m_chart->setFilterPowerRange(0, 100, Converter::mW_3);
    m_chart->setSpectrumPowerRange(0, 2, Converter::mW_3);
    m_chart->setWavelengthRange(500, 503);
    // In the expected table, this band puts the filter column at 100 at 501.10 and 502.90 and at
    // 10 from 501.20 to 502.80. The spectrometer points at 499 and 510 lie outside 500..503 and
    // produce no rows.
    m_chart->setWavelengthBandwidthPower(502, 2, 10);
    m_chart->setSpectrometerData({{502, 1.5}, {499, 7}, {510, 8}});
}

void tst_WavelengthChartExport::save()
{
    QCheckBox* button = checkBox(*m_chart, QStringLiteral("wavelengthchart-savechart-button"));
    // If the button is not found, QVERIFY returns from save() and the click is skipped.
    QVERIFY(button);
    button->click();
}

void tst_WavelengthChartExport::csvExampleByteForByte()
{
    setUpExample();
    m_prompts.fileName = m_dir->filePath(QStringLiteral("chart.csv"));
    m_prompts.chosenFilter = kDataFilter;
    // One emission is counted after both setter calls and the export, and it carries kDataFilter,
    // so that emission comes from the export.
    QSignalSpy filter(m_chart, &WavelengthChart::sigChartSaveFilterTypeChanged);
    QSignalSpy folder(m_chart, &WavelengthChart::sigChartSaveFoldernameChanged);
    m_chart->setChartSaveFoldername(QStringLiteral("/start"));
    m_chart->setChartSaveFilterType(QStringLiteral("preset"));
    save();

    const QByteArray expected = "sep=,\n"
                                "\"Wavelength (nm)\",\"Filter (mW)\",\"Spectrometer (mW)\"\n"
                                "500.00,0.00,0.00\n"
                                "501.00,0.00,0.00\n"
                                "501.10,100.00,0.00\n"
                                "501.20,10.00,0.00\n"
                                "502.00,10.00,1.50\n"
                                "502.80,10.00,0.00\n"
                                "502.90,100.00,0.00\n"
                                "503.00,0.00,0.00\n";
    QCOMPARE(readFile(m_prompts.fileName), expected);
    QCOMPARE(m_prompts.asked.size(), 1);
    // The dialog receives the folder and filter set just before, in that order.
    QCOMPARE(m_prompts.asked.at(0), QStringLiteral("save:Save chart as image file or as data file|/start|%1;;%2|preset")
                                        .arg(kImageFilter, kDataFilter));
    QCOMPARE(filter.count(), 1);
    QCOMPARE(filter.at(0).at(0).toString(), kDataFilter);
    QCOMPARE(folder.at(0).at(0).toString(), m_dir->path());
    // After the export, the remembered folder is the directory of the chosen file, not the earlier
    // "/start".
    QCOMPARE(m_chart->chartSaveFoldername(), m_dir->path());

    // Each click runs one export, checking or unchecking the styled box.
    m_prompts.fileName = m_dir->filePath(QStringLiteral("again.txt"));
    // The .txt name still yields CSV because the chosen filter is still the data filter. The count
    // rising to 2 shows the filter signal is emitted on every export, even with an unchanged
    // value.
    save();
    QCOMPARE(readFile(m_prompts.fileName), expected);
    QCOMPARE(filter.count(), 2);
}

void tst_WavelengthChartExport::csvTitlesQuoted()
{
    setUpExample();
    m_chart->addFluorophore(fluorophore(4, QStringLiteral("Dye \"X\", long")));
    // generateCSVContent starts directly with the header. The "sep=" line appears only in the
    // saved file, so it is added by the export.
    const QString csv = m_chart->generateCSVContent(QLatin1Char(';'));
    const QString header = csv.section(QLatin1Char('\n'), 0, 0);
    // Each title is wrapped in double quotes with inner quotes doubled, which keeps the comma in
    // the dye's name inside one cell. A fluorophore adds an Ex and an Em column.
    QCOMPARE(header, QStringLiteral("\"Wavelength (nm)\";\"Filter (mW)\";\"Spectrometer (mW)\";"
                                    "\"Dye \"\"X\"\", long Ex (%)\";\"Dye \"\"X\"\", long Em (%)\""));
    // Every line has one cell per column.
    const QStringList lines = csv.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines.mid(1))
        QCOMPARE(line.count(QLatin1Char(';')), 4);
}

void tst_WavelengthChartExport::csvFluorophoreColumnsAndGaps()
{
    m_chart->setFilterPowerRange(0, 100, Converter::mW_3);
    m_chart->setWavelengthRange(500, 504);
    m_chart->setWavelengthBandwidthPower(600, 2, 10);   // band clamped to 503..504
    m_chart->setSpectrometerData({});
    tFluorophoreData dye = fluorophore(9, QStringLiteral("D"));
    // The point at 700 lies beyond the 504 end of the range.
    dye.ExcitationPoints = {{500, 10}, {503, 40}, {700, 50}};
    dye.EmissionPoints = {{501.5, 60}};
    m_chart->setFluorophoreVisibilityState(true, true, false);   // emission as stored
    m_chart->addFluorophore(dye);
    const QStringList lines = m_chart->generateCSVContent(QLatin1Char(',')).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.at(0), QStringLiteral("\"Wavelength (nm)\",\"Filter (mW)\",\"Spectrometer (mW)\",\"D Ex (%)\",\"D Em (%)\""));
    // The excitation gap 500..503 is interpolated, the point at 700 makes no row; the single
    // emission point makes its own row between integer wavelengths.
    QCOMPARE(lines.at(1), QStringLiteral("500.00,0.00,0.00,10.00,0.00"));
    // Worked example of the interpolation: between (500, 10) and (503, 40) the excitation rises by
    // 10 per nm, giving 20 at 501, 25 at 501.5 and 30 at 502. The emission column is 0 wherever no
    // emission point lies.
    QCOMPARE(lines.at(2), QStringLiteral("501.00,0.00,0.00,20.00,0.00"));
    QCOMPARE(lines.at(3), QStringLiteral("501.50,0.00,0.00,25.00,60.00"));
    QCOMPARE(lines.at(4), QStringLiteral("502.00,0.00,0.00,30.00,0.00"));
    // Only the prefix is checked, so the rest of this row is left open.
    QVERIFY(lines.at(5).startsWith(QStringLiteral("503.00,0.00,0.00,40.00,")));
    // The last row is the range end.
    QCOMPARE(lines.last().left(6), QStringLiteral("504.00"));
    for (const QString& line : lines)
        QVERIFY(!line.startsWith(QStringLiteral("700")));
}

void tst_WavelengthChartExport::csvWithoutRowsHasHeaderOnly()
{
    // An inverted range produces no data rows. The output is just the header with its newline.
    m_chart->setWavelengthRange(600, 500);
    QCOMPARE(m_chart->generateCSVContent(QLatin1Char(',')),
             QStringLiteral("\"Wavelength (nm)\",\"Filter (mW)\",\"Spectrometer (mW)\"\n"));
}

void tst_WavelengthChartExport::imageFormatByName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QByteArray>("magic");
    // Each row expects the written file to begin with the signature of the format named in the
    // row.
    const QByteArray png("\x89PNG", 4);
    const QByteArray jpeg("\xFF\xD8\xFF", 3);
    QTest::newRow("png") << QStringLiteral("x.png") << kImageFilter << png;
    QTest::newRow("JPEG in capitals") << QStringLiteral("x.JPEG") << kImageFilter << jpeg;
    QTest::newRow("jpg") << QStringLiteral("x.jpg") << kImageFilter << jpeg;
    QTest::newRow("bmp") << QStringLiteral("x.bmp") << kImageFilter << QByteArray("BM");
    // An extension without an image format still gets PNG data when the image filter is chosen.
    QTest::newRow("gif gets png data") << QStringLiteral("x.gif") << kImageFilter << png;
    QTest::newRow("txt with the image filter") << QStringLiteral("x.txt") << kImageFilter << png;
    // The filter is matched regardless of letter case.
    QTest::newRow("filter in other letter case") << QStringLiteral("x.png") << kImageFilter.toUpper() << png;
    // The chosen filter overrides the extension, so a .png name with the data filter is written as
    // CSV.
    QTest::newRow("png name with the data filter is CSV") << QStringLiteral("x.png") << kDataFilter << QByteArray("sep=,\n");
    QTest::newRow("empty filter is CSV") << QStringLiteral("x.csv") << QString() << QByteArray("sep=,\n");
}

void tst_WavelengthChartExport::imageFormatByName()
{
    QFETCH(QString, name);
    QFETCH(QString, filter);
    QFETCH(QByteArray, magic);
    // The chart is shown so it has a laid-out size for the exported image to match.
    QVERIFY(show(*m_chart));
    m_prompts.fileName = m_dir->filePath(name);
    m_prompts.chosenFilter = filter;
    save();
    const QByteArray data = readFile(m_prompts.fileName);
    // On failure, the first eight bytes are printed in hex.
    QVERIFY2(data.startsWith(magic), data.left(8).toHex().constData());
    // The export writes to the chosen name as is and adds no ".png" suffix.
    QVERIFY(!QFileInfo::exists(m_prompts.fileName + QStringLiteral(".png")));
    if (magic != "sep=,\n") {
        QImage image;
        QVERIFY(image.loadFromData(data));
        QCOMPARE(image.size(), m_chart->chart()->boundingRect().size().toSize());   // the whole chart
    }
}

void tst_WavelengthChartExport::cancelledDialogDoesNothing()
{
    QSignalSpy filter(m_chart, &WavelengthChart::sigChartSaveFilterTypeChanged);
    QSignalSpy folder(m_chart, &WavelengthChart::sigChartSaveFoldernameChanged);
    // An empty file name cancels the export. Only the save question is asked, no signal is emitted
    // and no file is written.
    m_prompts.fileName.clear();
    save();
    QCOMPARE(m_prompts.asked.size(), 1);
    QCOMPARE(filter.count(), 0);
    QCOMPARE(folder.count(), 0);
    QVERIFY(QDir(m_dir->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

void tst_WavelengthChartExport::missingFolderAskedFirst()
{
    // Both levels, a and b, are missing.
    const QString folder = m_dir->filePath(QStringLiteral("a/b"));
    m_prompts.fileName = folder + QStringLiteral("/chart.csv");
    m_prompts.chosenFilter = kDataFilter;
    m_prompts.createFolder = false;
    QSignalSpy folderChanged(m_chart, &WavelengthChart::sigChartSaveFoldernameChanged);
    save();
    // The save question is asked first, then the folder question.
    QCOMPARE(m_prompts.asked.size(), 2);
    QCOMPARE(m_prompts.asked.at(1),
             QStringLiteral("folder:Warning:The directory \"%1\" does not exist.\nShould we create it?").arg(folder));
    QCOMPARE(folderChanged.count(), 1);   // reported before the question
    // Refusing leaves the folder uncreated and the export stops.
    QVERIFY(!QFileInfo::exists(folder));

    m_prompts.createFolder = true;
    // With consent, the export creates the missing folders and then writes the CSV into them.
    save();
    QVERIFY(readFile(m_prompts.fileName).startsWith("sep=,\n\"Wavelength (nm)\""));
}

void tst_WavelengthChartExport::unwritableTargetsReportFailure()
{
    // A folder in the file's place can be written neither as data nor as image.
    const QString blocked = m_dir->filePath(QStringLiteral("taken.csv"));
    // A directory now occupies the target name, so opening it as a file fails.
    QVERIFY(QDir().mkpath(blocked));
    m_prompts.fileName = blocked;
    m_prompts.chosenFilter = kDataFilter;
    save();
    // The failure is reported through showFailure with the title "Warning". The message depends on
    // whether data or an image was being saved.
    QCOMPARE(m_prompts.asked.last(), QStringLiteral("fail:Warning:Saving chart as data, failed!"));

    m_prompts.chosenFilter = kImageFilter;
    save();
    QCOMPARE(m_prompts.asked.last(), QStringLiteral("fail:Warning:Saving chart as image, failed!"));
}

HALVIO_WIDGET_TEST_MAIN(tst_WavelengthChartExport)
#include "tst_wavelengthchartexport.moc"
