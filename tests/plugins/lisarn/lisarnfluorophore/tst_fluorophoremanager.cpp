// The fluorophore manager window on a real store: manual add, modify, delete, show, CSV-file
// import through the edit-and-save loop, and the window's enabled state and settings.
#include "fluorophoredetailsmodel.h"
#include "fluorophorelistview.h"
#include "fluorophoremanager.h"
#include "fluorophoremanagermodel.h"
#include "fluorophoreuifixture.h"

#include <dhsettings.h>

#include <QMessageBox>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>

// Each test builds a fresh store, temporary folder and parent window in init(), and cleanup()
// tears them down. The UiFixture replaces dialogs with queued answers and records every dialog
// run, confirm, file dialog and warning as bar-separated strings, which the tests compare.
class TestFluorophoreManager : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void gaussianPointsAndPeak();
    void manualAddWithDefaults();
    void manualAddRefusals_data();
    void manualAddRefusals();
    void modify();
    void deleteAsksFirst();
    void showEmitsTheName();
    void defaultPromptsShowPlainText();
    void csvFileImport();
    void unreadableFileThenGoodFile();
    void enableCloseAndParent();
    void settingsKeys();

private:
    // Looks a fluorophore up in the store by name and returns whatever the store filled in; a
    // FluorophoreId of 0 is how the tests tell that no such fluorophore is stored.
    tFluorophoreData read(const QString& name)
    {
        tFluorophoreData data;
        data.FluorophoreName = name;
        fixture->store->fluorophoreData(data);
        return data;
    }
    // Scans the manager's filter model for the row whose column 1 holds the name and returns that
    // row's column-0 index, or an invalid index when no row matches, which the slots then ignore.
    QModelIndex rowOf(const QString& name) const
    {
        FluorophoreManagerModel* model = manager->filterModel();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row, 1).data().toString() == name)
                return model->index(row, 0);
        }
        return QModelIndex();
    }
    // Returns the path even when the file cannot be opened, so a caller then gets a path with no
    // file behind it.
    QString writeFile(const QString& fileName, const QByteArray& bytes)
    {
        const QString path = files->filePath(fileName);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
        return path;
    }

    // Destroyed last in cleanup(), after the manager that uses its store.
    std::unique_ptr<UiFixture> fixture;
    std::unique_ptr<QTemporaryDir> files;
    std::unique_ptr<QWidget> parent;
    // Owned by parent, not by the test, so it is deleted when parent is reset.
    FluorophoreManager* manager = nullptr;
};

void TestFluorophoreManager::init()
{
    fixture = std::make_unique<UiFixture>();
    QVERIFY(fixture->open());
    QVERIFY(fixture->initResult);
    files = std::make_unique<QTemporaryDir>();
    parent = std::make_unique<QWidget>();
    // The manager's last argument makes parent its owner, so the manager follows the parent's
    // visibility and is deleted with it.
    manager = new FluorophoreManager(QStringLiteral("Extensions/lisarn-1/"), fixture->store.get(), files->path(),
                                     parent.get());
}

void TestFluorophoreManager::cleanup()
{
    // Resetting parent first deletes the manager while the store it uses still exists; the raw
    // pointer is cleared next so it never dangles.
    parent.reset();
    manager = nullptr;
    files.reset();
    fixture.reset();
}

void TestFluorophoreManager::gaussianPointsAndPeak()
{
    // The seeded point shows that the call replaces the vector's contents rather than appending to
    // them.
    QVector<QPointF> points{{1, 1}};
    fluorophoreGaussianPoints(450, 100, &points);
    QCOMPARE(points.size(), 100);
    QCOMPARE(points.first().x(), 400.0);
    // A peak at 450 with bandwidth 100 gives 100 points from 400 to 499; the first point lies 50
    // below the centre and the curve puts its height at 100 * e^-8.
    QVERIFY(qAbs(points.first().y() - 100 * std::exp(-8.0)) < 1e-9);
    QCOMPARE(points.at(50), QPointF(450, 100));
    QCOMPARE(points.last().x(), 499.0);
    QCOMPARE(fluorophorePeak(points), QPointF(450, 100));
    // An empty list and a list with no positive value both give (0, 0) rather than a point from
    // the list.
    QCOMPARE(fluorophorePeak({}), QPointF(0, 0));
    QCOMPARE(fluorophorePeak({{500, 0}, {510, -1}}), QPointF(0, 0));
    // The first of equal greatest values.
    QCOMPARE(fluorophorePeak({{500, 1}, {510, 3}, {520, 3}}), QPointF(510, 3));
}

void TestFluorophoreManager::manualAddWithDefaults()
{
    // Only name and description are entered; the peaks, bandwidths and curves come from the
    // dialog's defaults.
    fixture->dialogAnswers << UiFixture::save(QStringLiteral("Venus"), QStringLiteral("yellow"));
    manager->slotManualButtonClicked();
    // Each run is recorded as title|text|message, so this manual-add dialog shows a title and no
    // text or message.
    QCOMPARE(fixture->runs, QStringList{"Add new fluorophore by manually entering info.||"});

    const tFluorophoreData venus = read(QStringLiteral("Venus"));
    QVERIFY(venus.FluorophoreId != 0);
    QCOMPARE(venus.FluorophoreDesc, QStringLiteral("yellow"));
    QCOMPARE(venus.DataPointsOrigin, QString());
    // The defaults are an excitation peak at 450 and an emission peak at 550 (points 500 to 599),
    // each with bandwidth 100 and 100 points.
    QCOMPARE(venus.ExcitationPeakWL, 450.0);
    QCOMPARE(venus.EmissionBW, 100.0);
    QCOMPARE(venus.ExcitationPoints.size(), 100);
    QCOMPARE(venus.EmissionPoints.size(), 100);
    QCOMPARE(venus.ExcitationPoints.first().x(), 400.0);
    QCOMPARE(venus.ExcitationPoints.last().x(), 499.0);
    QCOMPARE(venus.EmissionPoints.first().x(), 500.0);
    QCOMPARE(venus.EmissionPoints.last().x(), 599.0);
    QCOMPARE(venus.ExcitationPoints.at(50), QPointF(450, 100));
    QCOMPARE(venus.EmissionPoints.at(50), QPointF(550, 100));
    QCOMPARE(fluorophorePeak(venus.EmissionPoints), QPointF(550, 100));
}

// Names are trimmed before the blank check and compared without case, so "EGFP" and " egfp " both
// clash with the stored "eGFP".
void TestFluorophoreManager::manualAddRefusals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("blanks") << "   " << "Fluorophore Name is not defined.";
    QTest::newRow("other case") << "EGFP" << "Fluorophore Name already exists.";
    QTest::newRow("other case, blanks") << " egfp " << "Fluorophore Name already exists.";
}

void TestFluorophoreManager::manualAddRefusals()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    QVERIFY(fixture->addFluorophore(QStringLiteral("eGFP")));
    // Refused, then renamed by the user and stored.
    fixture->dialogAnswers << UiFixture::save(name) << UiFixture::save(QStringLiteral("mNeon"));
    manager->slotManualButtonClicked();
    QCOMPARE(fixture->runs.size(), 2);
    // Section 2 of the second run is its message line: the dialog reopens with the refusal and the
    // queued rename is then stored.
    QCOMPARE(fixture->runs.at(1).section(QLatin1Char('|'), 2), message);
    QVERIFY(read(QStringLiteral("mNeon")).FluorophoreId != 0);
    // Only eGFP and mNeon are stored; the refused name left no row.
    QCOMPARE(fixture->store->fluorophoreDetailsModel()->rowCount(), 2);
}

void TestFluorophoreManager::modify()
{
    const quint32 imported = fixture->addFluorophore(QStringLiteral("Alexa"), QStringLiteral("old"),
                                                     QStringLiteral("/data/alexa.csv"));
    const quint32 manual = fixture->addFluorophore(QStringLiteral("Venus"));
    QVERIFY(imported && manual);
    QSignalSpy renamed(fixture->store.get(), &LisarnDataHandler::sigFluorophoreRenamed);

    // An imported fluorophore: mode 2, points kept; its own name in another case passes.
    fixture->dialogAnswers << UiFixture::save(QStringLiteral("ALEXA"), QStringLiteral("new"));
    // Alexa has an origin path, so the dialog works in the mode that keeps its stored points;
    // renaming it to a case variant of its own name is not a clash.
    manager->slotItemModifyClicked(rowOf(QStringLiteral("Alexa")));
    QCOMPARE(fixture->runs.last(), QStringLiteral("Modifying fluorophore||"));
    // The lookup by lower-case "alexa" finds the renamed entry, so the store matches names without
    // case.
    tFluorophoreData alexa = read(QStringLiteral("alexa"));
    QCOMPARE(alexa.FluorophoreId, imported);
    QCOMPARE(alexa.FluorophoreName, QStringLiteral("ALEXA"));
    QCOMPARE(alexa.FluorophoreDesc, QStringLiteral("new"));
    QCOMPARE(alexa.ExcitationPoints, (QVector<QPointF>{{480, 50}, {488, 100}}));
    // The rename is reported once through the store's signal.
    QCOMPARE(renamed.count(), 1);
    // The table shows the rename at once.
    QVERIFY(rowOf(QStringLiteral("ALEXA")).isValid());

    // The name of another fluorophore is refused, in any case.
    fixture->runs.clear();
    // The refused save reopens the dialog with the clash message; the queued cancel then closes
    // it, so nothing is written.
    fixture->dialogAnswers << UiFixture::save(QStringLiteral("venus")) << UiFixture::cancel();
    manager->slotItemModifyClicked(rowOf(QStringLiteral("ALEXA")));
    QCOMPARE(fixture->runs.size(), 2);
    QCOMPARE(fixture->runs.at(1), QStringLiteral("Modifying fluorophore||Fluorophore Name already exists."));
    QCOMPARE(read(QStringLiteral("ALEXA")).FluorophoreId, imported);

    // One entered by hand: mode 1, points rebuilt from the changed peak.
    fixture->dialogAnswers << UiFixture::save(QString(), QString(), QStringLiteral("600"));
    manager->slotItemModifyClicked(rowOf(QStringLiteral("Venus")));
    const tFluorophoreData venus = read(QStringLiteral("Venus"));
    QCOMPARE(venus.ExcitationPeakWL, 600.0);
    QCOMPARE(venus.ExcitationPoints.size(), 100);
    QCOMPARE(venus.ExcitationPoints.at(50), QPointF(600, 100));

    // An invalid index does nothing.
    fixture->runs.clear();
    manager->slotItemModifyClicked(QModelIndex());
    QVERIFY(fixture->runs.isEmpty());
}

void TestFluorophoreManager::deleteAsksFirst()
{
    QVERIFY(fixture->addFluorophore(QStringLiteral("eGFP")));
    QVERIFY(fixture->addFluorophore(QStringLiteral("<b>Cy5</b>")));
    QSignalSpy removed(fixture->store->fluorophoreDetailsModel(), &FluorophoreDetailsModel::fluorophoreDetailsRemoved);

    // With a refused confirm the fluorophore stays and no removal signal reaches the details
    // model.
    fixture->confirmAnswer = false;
    manager->slotItemDeleteClicked(rowOf(QStringLiteral("eGFP")));
    QCOMPARE(fixture->confirms, QStringList{"Warning|Are you sure you want to delete the\nfluorophore 'eGFP'"});
    QVERIFY(read(QStringLiteral("eGFP")).FluorophoreId != 0);
    QCOMPARE(removed.count(), 0);

    fixture->confirmAnswer = true;
    manager->slotItemDeleteClicked(rowOf(QStringLiteral("<b>Cy5</b>")));
    // The name goes into the question unescaped, markup and all.
    QCOMPARE(fixture->confirms.last(), QStringLiteral("Warning|Are you sure you want to delete the\nfluorophore '<b>Cy5</b>'"));
    QCOMPARE(read(QStringLiteral("<b>Cy5</b>")).FluorophoreId, 0u);
    QCOMPARE(removed.count(), 1);
    // After the delete only eGFP remains in the manager's table.
    QCOMPARE(manager->filterModel()->rowCount(), 1);
}

void TestFluorophoreManager::showEmitsTheName()
{
    QVERIFY(fixture->addFluorophore(QStringLiteral("eGFP")));
    QSignalSpy show(manager, &FluorophoreManager::sigShowFluorophore);
    manager->slotItemShowClicked(rowOf(QStringLiteral("eGFP")));
    QCOMPARE(show.count(), 1);
    QCOMPARE(show.first().first().toString(), QStringLiteral("eGFP"));
}

void TestFluorophoreManager::defaultPromptsShowPlainText()
{
    QVERIFY(fixture->addFluorophore(QStringLiteral("<b>Cy5</b>")));
    // Swapping in the default prompts makes the manager show a real modal message box instead of
    // the fixture's recorder.
    FluorophorePrompts::set(FluorophorePrompts::defaults());
    parent->show();
    QString shown;
    Qt::TextFormat format = Qt::AutoText;
    // The zero-timer fires inside the message box's own event loop, so it can read the box's text
    // and format and then cancel it; without it the delete call would block.
    QTimer::singleShot(0, this, [&] {
        QTRY_VERIFY(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        shown = box->text();
        format = box->textFormat();
        box->button(QMessageBox::Cancel)->click();
    });
    manager->slotItemDeleteClicked(rowOf(QStringLiteral("<b>Cy5</b>")));
    QCOMPARE(shown, QStringLiteral("Are you sure you want to delete the\nfluorophore '<b>Cy5</b>'"));
    // Plain-text format keeps the name's markup literal instead of rendering it as bold.
    QCOMPARE(format, Qt::PlainText);
    QVERIFY(read(QStringLiteral("<b>Cy5</b>")).FluorophoreId != 0);
}

void TestFluorophoreManager::csvFileImport()
{
    QVERIFY(fixture->addFluorophore(QStringLiteral("eGFP")));
    // Semicolon-separated columns give three fluorophores, A, B and EGFP, each with an EX and an
    // EM column against the shared wavelength column.
    const QString path = writeFile(QStringLiteral("three.csv"),
                                   "Wavelength;A EX;A EM;B EX;B EM;EGFP EX;EGFP EM\n"
                                   "400;10;1;20;2;30;3\n500;50;90;40;80;100;20\n600;5;100;60;30;10;70\n");
    fixture->fileChoices << QStringList{path};
    QSignalSpy folderChanged(manager, &FluorophoreManager::sigImportFolderChanged);
    // The first is stored, the second skipped, the third clashes and is renamed.
    fixture->dialogAnswers << UiFixture::save() << UiFixture::cancel() << UiFixture::save()
                           << UiFixture::save(QStringLiteral("EGFP 2"));
    manager->slotImportButtonClicked();

    QCOMPARE(fixture->fileDialogs,
             QStringList{"Import fluorophore data|" + files->path() + "|Fluorophore files (*.csv *.txt)"});
    QCOMPARE(folderChanged.count(), 1);
    QCOMPARE(folderChanged.first().first().toString(), QFileInfo(path).absolutePath());
    QCOMPARE(manager->importFolder(), QFileInfo(path).absolutePath());
    // The fourth run is the third fluorophore's dialog reopened with the clash message, so its
    // counter stays at 3 of 3.
    QCOMPARE(fixture->runs, (QStringList{"Fluorophore Import|Importing 1 of 3 fluorophores.|",
                                         "Fluorophore Import|Importing 2 of 3 fluorophores.|",
                                         "Fluorophore Import|Importing 3 of 3 fluorophores.|",
                                         "Fluorophore Import|Importing 3 of 3 fluorophores.|"
                                         "Fluorophore Name already exists."}));
    const tFluorophoreData a = read(QStringLiteral("A"));
    QVERIFY(a.FluorophoreId != 0);
    // The origin keeps the file path in the platform's native separators.
    QCOMPARE(a.DataPointsOrigin, QDir::toNativeSeparators(path));
    // A's excitation column (10, 50, 5) peaks at 500 and its emission column (1, 90, 100) at 600;
    // imported data get bandwidth 0.
    QCOMPARE(a.ExcitationPeakWL, 500.0);
    QCOMPARE(a.EmissionPeakWL, 600.0);
    QCOMPARE(a.ExcitationBW, 0.0);
    QCOMPARE(read(QStringLiteral("B")).FluorophoreId, 0u);
    QVERIFY(read(QStringLiteral("EGFP 2")).FluorophoreId != 0);
    QVERIFY(fixture->warnings.isEmpty());

    // No file chosen: nothing happens, no folder signal.
    manager->slotImportButtonClicked();
    // The fixture has no file choice left, so the dialog returns nothing and neither the folder
    // nor its signal changes.
    QCOMPARE(folderChanged.count(), 1);
}

void TestFluorophoreManager::unreadableFileThenGoodFile()
{
    const QString missing = files->filePath(QStringLiteral("missing.csv"));
    const QString bad = writeFile(QStringLiteral("bad.csv"), "Wavelength A EX A EM\n1 2 3\n");
    const QString good = writeFile(QStringLiteral("good.csv"), "Wavelength,C EX,C EM\n500,1,2\n510,2,1\n");
    // A peak outside the dialog's range cannot be saved: the user can only skip it.
    const QString outOfRange = writeFile(QStringLiteral("far.csv"), "Wavelength,D EX,D EM\n200,1,2\n");
    // All four paths go through one file dialog and are imported in this order.
    fixture->fileChoices << QStringList{missing, bad, good, outOfRange};
    QString farMessage;
    // The far file's dialog first tries to save, which is refused and leaves the error on the
    // message line, then reads that line and cancels, all within a single run.
    fixture->dialogAnswers << UiFixture::save() << [&farMessage](QDialog* dialog) {
        UiFixture::save()(dialog);
        farMessage = dialog->findChild<QLabel*>(QStringLiteral("messageLine"))->text();
        return UiFixture::cancel()(dialog);
    };
    manager->slotImportButtonClicked();

    QCOMPARE(fixture->warnings.size(), 2);
    // A missing file gives a warning whose error text before " in file:" is empty.
    QCOMPARE(fixture->warnings.at(0),
             "Error loading fluorophore from file| in file:\n" + QDir::toNativeSeparators(missing));
    QVERIFY(fixture->warnings.at(1).startsWith(QStringLiteral("Error loading fluorophore from file|")));
    QVERIFY(fixture->warnings.at(1).endsWith(" in file:\n" + QDir::toNativeSeparators(bad)));
    // A file with spaces and no separator the reader accepts gives a warning that carries an error
    // text of its own.
    QVERIFY(fixture->warnings.at(1).size() > QString("Error loading fluorophore from file| in file:\n").size()
                + bad.size());
    // Only the good and the far file reach a dialog, each holding one fluorophore.
    QCOMPARE(fixture->runs.size(), 2);
    QCOMPARE(fixture->runs.at(0), QStringLiteral("Fluorophore Import|Importing 1 of 1 fluorophores.|"));
    QCOMPARE(fixture->runs.at(1), QStringLiteral("Fluorophore Import|Importing 1 of 1 fluorophores.|"));
    // The far file's excitation peak lies at 200, below the range allowed here, so saving is
    // refused.
    QCOMPARE(farMessage, QStringLiteral("Invalid Excitation WL 300.00 to 1100.00"));
    QVERIFY(read(QStringLiteral("C")).FluorophoreId != 0);
    QCOMPARE(read(QStringLiteral("D")).FluorophoreId, 0u);
    QCOMPARE(manager->importFolder(), files->path());
}

void TestFluorophoreManager::enableCloseAndParent()
{
    parent->show();
    QVERIFY(QTest::qWaitForWindowExposed(parent.get()));
    QSignalSpy changed(manager, &FluorophoreManager::sigManagerEnableChanged);
    // The manager starts disabled, so disabling it again emits nothing; of the two enables only
    // the first changes the state and emits.
    manager->slotManagerEnable(false);
    QCOMPARE(changed.count(), 0);
    manager->slotManagerEnable(true);
    manager->slotManagerEnable(true);
    QCOMPARE(changed.count(), 1);
    QVERIFY(manager->isVisible());

    // The window follows its parent but keeps its flag.
    parent->hide();
    QVERIFY(!manager->isVisible());
    parent->show();
    QVERIFY(manager->isVisible());
    QVERIFY(manager->isManagerEnabled());
    QCOMPARE(changed.count(), 1);

    // Closed by the title bar.
    QVERIFY(manager->close());
    QVERIFY(!manager->isVisible());
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.last().first().toBool(), false);
    QVERIFY(!manager->isManagerEnabled());
    // A disabled manager stays hidden when the parent shows again.
    parent->hide();
    parent->show();
    QVERIFY(!manager->isVisible());
}

void TestFluorophoreManager::settingsKeys()
{
    parent->show();
    // Enabling shows the window so the resize applies; disabling and then deleting with the parent
    // leaves geometry and window state stored under the prefix.
    manager->slotManagerEnable(true);
    manager->resize(640, 420);
    manager->slotManagerEnable(false);
    parent.reset();
    // The manager was deleted with its parent, so the pointer is cleared before cleanup() sees it.
    manager = nullptr;

    DHSettings settings;
    QVERIFY(!settings.value(QStringLiteral("Extensions/lisarn-1/FluorophoreManager/Geometry")).toByteArray().isEmpty());
    QVERIFY(!settings.value(QStringLiteral("Extensions/lisarn-1/FluorophoreManager/WindowState")).toByteArray().isEmpty());

    // The prefix gets its slash; a new window starts from the stored geometry.
    QWidget second;
    // The prefix lacks its final slash, yet the stored geometry is still found, so the manager
    // appends one; passing no import folder does not stop the restore.
    auto* again = new FluorophoreManager(QStringLiteral("Extensions/lisarn-1"), fixture->store.get(), QString(), &second);
    QCOMPARE(again->size(), QSize(640, 420));
}

QTEST_MAIN(TestFluorophoreManager)
#include "tst_fluorophoremanager.moc"
