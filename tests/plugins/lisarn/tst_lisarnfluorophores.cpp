// The fluorophore library of the Lisarn store: names, records, spectra, saves and removals.
#include "fluorophoredetailsmodel.h"
#include "lisarndatahandler.h"
#include "storefixture.h"

#include <QSignalSpy>
#include <QtTest>

#include <limits>


// Every test gets a freshly opened store from init, and cleanup destroys it, so no fluorophore or
// script row carries over from one test to the next.
class TestLisarnFluorophores : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void namesAreUniqueWithoutRegardToCase();
    void renameAnnouncesOldAndNewName();
    void renameReachesEveryStoredScript_data();
    void renameReachesEveryStoredScript();
    void lookupsBindTheName_data();
    void lookupsBindTheName();
    void recordsReadBack();
    void dataPointsText_data();
    void dataPointsText();
    void failedSaveLeavesNothingBehind();
    void setDetailsChangesOnlyDetails();
    void removeDeletesTheSpectra();

private:
    // Owns the store through the fixture; resetting it closes the store and its connection.
    std::unique_ptr<StoreFixture> fixture;
    // Points into the fixture and is cleared in cleanup so no test can reach a deleted store.
    LisarnDataHandler* store = nullptr;
};

void TestLisarnFluorophores::init()
{
    fixture = std::make_unique<StoreFixture>();
    store = fixture->open();
    // A failing check in init fails the test function that follows.
    QVERIFY(fixture->initResult);
}

void TestLisarnFluorophores::cleanup()
{
    fixture.reset();
    store = nullptr;
}

// A save trims the name and compares it without regard to case. "GFP", "GFP " and "  gfp"
// therefore all collide with the stored "gfp". A refused save leaves FluorophoreId at 0, and a
// name of blanks only is refused.
void TestLisarnFluorophores::namesAreUniqueWithoutRegardToCase()
{
    tFluorophoreData gfp = sampleFluorophore("gfp");
    QVERIFY(store->fluorophoreUpdate(gfp));
    // A successful save writes the new row's id back into the passed record.
    QVERIFY(gfp.FluorophoreId != 0);

    for (const QString& taken : {QStringLiteral("GFP"), QStringLiteral("GFP "), QStringLiteral("  gfp")}) {
        tFluorophoreData other = sampleFluorophore(taken);
        QVERIFY2(!store->fluorophoreUpdate(other), qPrintable(taken));
        QCOMPARE(other.FluorophoreId, 0u);
    }
    tFluorophoreData blank = sampleFluorophore("   ");
    QVERIFY(!store->fluorophoreUpdate(blank));

    // Another fluorophore may not take the name either.
    tFluorophoreData cy3 = sampleFluorophore(" Cy3 ");
    QVERIFY(store->fluorophoreUpdate(cy3));
    // The stored name is the trimmed one, " Cy3 " becoming "Cy3".
    QCOMPARE(cy3.FluorophoreName, QStringLiteral("Cy3"));
    // Renaming an existing record to a name another record holds is refused too. The table keeps
    // both original spellings.
    cy3.FluorophoreName = QStringLiteral("Gfp");
    QVERIFY(!store->fluorophoreUpdate(cy3));
    QCOMPARE(fixture->rawRows("SELECT FluorophoreName FROM fluorophoredetails ORDER BY FluorophoreId"),
             (QStringList{"gfp", "Cy3"}));
}

// A change of case alone counts as a rename and is announced once with id, old name and new name.
// Other changes and an unknown id send nothing, and the unknown id is not inserted either.
void TestLisarnFluorophores::renameAnnouncesOldAndNewName()
{
    tFluorophoreData gfp = sampleFluorophore("gfp");
    QVERIFY(store->fluorophoreUpdate(gfp));
    QSignalSpy renamed(store, &LisarnDataHandler::sigFluorophoreRenamed);

    gfp.FluorophoreName = QStringLiteral("GFP");
    QVERIFY(store->fluorophoreUpdate(gfp));
    QCOMPARE(renamed.count(), 1);
    QCOMPARE(renamed.first(), (QList<QVariant>{gfp.FluorophoreId, QStringLiteral("gfp"), QStringLiteral("GFP")}));

    // Same name, other values: no rename.
    gfp.FluorophoreDesc = QStringLiteral("changed");
    QVERIFY(store->fluorophoreUpdate(gfp));
    QCOMPARE(renamed.count(), 1);
    QCOMPARE(fixture->rawRows("SELECT FluorophoreName, FluorophoreDesc FROM fluorophoredetails"),
             QStringList{"GFP|changed"});

    // An id that is not stored changes nothing.
    tFluorophoreData ghost = sampleFluorophore("ghost");
    ghost.FluorophoreId = gfp.FluorophoreId + 100;
    QVERIFY(!store->fluorophoreUpdate(ghost));
    QCOMPARE(renamed.count(), 1);
}

// Each row is a device, a stored script text, whether the rename goes through
// fluorophoreSetDetails, and the text expected after renaming Red to Green. Only whole names after
// "Fluorophore Show" or "Fluorophore Hide" change, in any case and with trailing blanks kept.
// Infrared, Blue_Red and Red_Dye stay, because an underscore counts as part of a name. "R.d" is
// matched literally. Scripts of any device are reached.
void TestLisarnFluorophores::renameReachesEveryStoredScript_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("viaDetails");
    QTest::addColumn<QString>("renamed");
    const QString module = QStringLiteral("MODULE-1");
    QTest::newRow("show") << module << "Fluorophore Show Red" << false << "Fluorophore Show Green";
    QTest::newRow("hide, other case, blanks after") << module << "fluorophore hide RED  " << false
                                                    << "fluorophore hide Green  ";
    QTest::newRow("name ending in it") << module << "Fluorophore Show Infrared" << false << "Fluorophore Show Infrared";
    QTest::newRow("name after an underscore") << module << "Fluorophore Show Blue_Red" << false
                                              << "Fluorophore Show Blue_Red";
    QTest::newRow("name beginning with it") << module << "Fluorophore Hide Red_Dye" << false
                                            << "Fluorophore Hide Red_Dye";
    QTest::newRow("not a pattern") << module << "Fluorophore Show R.d" << false << "Fluorophore Show R.d";
    QTest::newRow("another module's bank") << "MODULE-2" << "Goto 1\nFluorophore Hide Red\nFluorophore Show All"
                                           << false << "Goto 1\nFluorophore Hide Green\nFluorophore Show All";
    QTest::newRow("details only") << module << "Fluorophore Show Red" << true << "Fluorophore Show Green";
}

// Saves Red and a script in bank 3 of the given device, renames Red to Green, and reloads the
// script. The spy is set up after the first save, so only the rename is counted.
void TestLisarnFluorophores::renameReachesEveryStoredScript()
{
    QFETCH(QString, device);
    QFETCH(QString, stored);
    QFETCH(bool, viaDetails);
    QFETCH(QString, renamed);
    tFluorophoreData red = sampleFluorophore("Red");
    QVERIFY(store->fluorophoreUpdate(red));
    const tScriptDataBank records{};
    // The text is stored as lines, and the join on '\n' below rebuilds it for comparison.
    QVERIFY(store->scriptSave(device, 3, {}, records, stored.split('\n'), "T", "A", "E", QPoint()));
    QSignalSpy announced(store, &LisarnDataHandler::sigFluorophoreRenamed);

    if (viaDetails) {
        tFluorophoreDetails details = red;
        details.FluorophoreName = QStringLiteral("Green");
        QVERIFY(store->fluorophoreSetDetails(details));
    } else {
        red.FluorophoreName = QStringLiteral("Green");
        QVERIFY(store->fluorophoreUpdate(red));
    }
    QStringList lines;
    // A null output pointer skips that field; only the lines are read.
    QVERIFY(store->scriptLoad(device, 3, nullptr, nullptr, &lines, nullptr, nullptr, nullptr, nullptr));
    QCOMPARE(lines.join('\n'), renamed);
    QCOMPARE(announced.count(), 1);
    QCOMPARE(announced.first(), (QList<QVariant>{red.FluorophoreId, QStringLiteral("Red"), QStringLiteral("Green")}));
}

// Lookups bind the asked name as a value, so quotes, SQL fragments and "%" are plain text. Case is
// ignored, trailing blanks and tabs are dropped, but a leading blank stays part of the name.
// Saves, by contrast, trim both ends.
void TestLisarnFluorophores::lookupsBindTheName_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<bool>("found");
    QTest::newRow("other case") << "Alexa Fluor 488" << "ALEXA fluor 488" << true;
    QTest::newRow("trailing blanks asked") << "DAPI" << "dapi  \t" << true;
    QTest::newRow("quote") << "O'Neil" << "o'neil" << true;
    QTest::newRow("injection") << "GFP" << "x' OR '1'='1" << false;
    QTest::newRow("percent is no pattern") << "GFP" << "%" << false;
    QTest::newRow("leading blank is part of the name") << "GFP" << " GFP" << false;
}

// fluorophoreExists matches only when the name belongs to that very id, so the next id never
// matches. A failed fluorophoreDetails clears the record to an empty name and id 0.
void TestLisarnFluorophores::lookupsBindTheName()
{
    QFETCH(QString, stored);
    QFETCH(QString, asked);
    QFETCH(bool, found);
    tFluorophoreData data = sampleFluorophore(stored);
    QVERIFY(store->fluorophoreUpdate(data));

    QCOMPARE(store->fluorophoreNameExists(asked), found);
    QCOMPARE(store->fluorophoreExists(data.FluorophoreId, asked), found);
    QVERIFY(!store->fluorophoreExists(data.FluorophoreId + 1, asked));
    tFluorophoreDetails details;
    details.FluorophoreName = asked;
    QCOMPARE(store->fluorophoreDetails(details), found);
    QCOMPARE(details.FluorophoreName, found ? stored : QString());
    QCOMPARE(details.FluorophoreId, found ? data.FluorophoreId : 0u);
}

// fluorophoreData reads by id and fills the whole record, spectra included, while
// fluorophoreDetails reads by name without regard to case. A failed read clears the record, and a
// fluorophore without its datapoints row cannot be read as full data.
void TestLisarnFluorophores::recordsReadBack()
{
    tFluorophoreData gfp = sampleFluorophore("GFP");
    QVERIFY(store->fluorophoreUpdate(gfp));
    QVERIFY(store->fluorophoreIdExists(gfp.FluorophoreId));

    tFluorophoreData byId;
    byId.FluorophoreId = gfp.FluorophoreId;
    QVERIFY(store->fluorophoreData(byId));
    QCOMPARE(byId.FluorophoreName, gfp.FluorophoreName);
    QCOMPARE(byId.FluorophoreDesc, gfp.FluorophoreDesc);
    QCOMPARE(byId.DataPointsOrigin, gfp.DataPointsOrigin);
    QCOMPARE(byId.EmissionBW, 12.5);
    QCOMPARE(byId.ExcitationPoints, gfp.ExcitationPoints);
    QCOMPARE(byId.EmissionPoints, gfp.EmissionPoints);

    tFluorophoreDetails byName;
    byName.FluorophoreName = QStringLiteral("gfp");
    QVERIFY(store->fluorophoreDetails(byName));
    QCOMPARE(byName.FluorophoreId, gfp.FluorophoreId);
    QCOMPARE(byName.ExcitationPeakWL, 488.0);

    // Nothing by an empty name and id 0: the record is cleared.
    tFluorophoreDetails nothing = byName;
    nothing.FluorophoreId = 0;
    nothing.FluorophoreName.clear();
    // Even though the record was copied from a found one, the failed read clears every field, as
    // the description and EmissionPeakWL show.
    QVERIFY(!store->fluorophoreDetails(nothing));
    QCOMPARE(nothing.FluorophoreDesc, QString());
    QCOMPARE(nothing.EmissionPeakWL, 0.0);

    // Without its data-points row the fluorophore has no spectra to read.
    QCOMPARE(fixture->rawExec({"DELETE FROM fluorophoredatapoints"}), QStringList());
    tFluorophoreData noPoints = gfp;
    // Clears the record on failure too: the id drops to 0 and the spectra are empty.
    QVERIFY(!store->fluorophoreData(noPoints));
    QCOMPARE(noPoints.FluorophoreId, 0u);
    QVERIFY(noPoints.ExcitationPoints.isEmpty());
}

// The text form is a JSON array of objects with W (wavelength) and P, each written with six
// decimals, e.g. 488 becomes 488.000000. An empty list becomes "[]".
void TestLisarnFluorophores::dataPointsText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVector<QPointF>>("points");
    QTest::newRow("two points") << R"([{"W":488.000000,"P":0.950000},{"W":500.000000,"P":1.000000}])"
                                << QVector<QPointF>{{488, 0.95}, {500, 1}};
    QTest::newRow("empty") << "[]" << QVector<QPointF>();
}

// Each row must convert both ways between text and points. The fixed checks that follow show what
// the reader accepts and skips.
void TestLisarnFluorophores::dataPointsText()
{
    QFETCH(QString, text);
    QFETCH(QVector<QPointF>, points);
    QCOMPARE(LisarnDataHandler::datapointText(points), text);
    QCOMPARE(LisarnDataHandler::datapointList(text), points);

    // The reader takes any array of objects with both members.
    QCOMPARE(LisarnDataHandler::datapointList(R"([{"P":1,"W":2}, {"W":3}, 5])"), (QVector<QPointF>{{2, 1}}));
    // Member order does not matter, an object without P and a non-object element are skipped, and
    // a P that is not a number reads as 0. Text that is not JSON, or a top-level object, gives no
    // points.
    QCOMPARE(LisarnDataHandler::datapointList(R"([{"P":"x","W":2}])"), (QVector<QPointF>{{2, 0}}));
    QVERIFY(LisarnDataHandler::datapointList("not json").isEmpty());
    QVERIFY(LisarnDataHandler::datapointList(R"({"W":1,"P":2})").isEmpty());
    // A point JSON cannot hold is left out rather than spoiling the whole text.
    const double inf = std::numeric_limits<double>::infinity();
    QCOMPARE(LisarnDataHandler::datapointText({{1, inf}, {2, 3}}), QStringLiteral(R"([{"W":2.000000,"P":3.000000}])"));
}

// Triggers make every insert and update on fluorophoredatapoints fail. A new fluorophore must then
// leave no details row, keep id 0 and raise no model insert, and a rename must be undone with no
// signal. Both saves must therefore be all or nothing.
void TestLisarnFluorophores::failedSaveLeavesNothingBehind()
{
    tFluorophoreData gfp = sampleFluorophore("GFP");
    QVERIFY(store->fluorophoreUpdate(gfp));
    QCOMPARE(fixture->rawExec({"CREATE TRIGGER refuse_points BEFORE INSERT ON fluorophoredatapoints "
                               "BEGIN SELECT RAISE(ABORT, 'no points'); END;",
                               "CREATE TRIGGER refuse_update BEFORE UPDATE ON fluorophoredatapoints "
                               "BEGIN SELECT RAISE(ABORT, 'no points'); END;"}),
             QStringList());
    // The spies are made after the triggers and after the GFP save, so only the refused saves
    // could count.
    QSignalSpy inserted(store->fluorophoreDetailsModel(), &FluorophoreDetailsModel::fluorophoreDetailsInserted);
    QSignalSpy renamed(store, &LisarnDataHandler::sigFluorophoreRenamed);

    tFluorophoreData cy5 = sampleFluorophore("Cy5");
    QVERIFY(!store->fluorophoreUpdate(cy5));
    QCOMPARE(cy5.FluorophoreId, 0u);
    gfp.FluorophoreName = QStringLiteral("EGFP");
    QVERIFY(!store->fluorophoreUpdate(gfp));

    QCOMPARE(fixture->rawRows("SELECT FluorophoreName FROM fluorophoredetails"), QStringList{"GFP"});
    QCOMPARE(inserted.count(), 0);
    QCOMPARE(renamed.count(), 0);
}

// fluorophoreSetDetails changes the name (trimmed, "EGFP " becoming "EGFP") and the numeric
// details, but keeps the spectra. It refuses a name another record holds, compared without case,
// and refuses an id that is not stored.
void TestLisarnFluorophores::setDetailsChangesOnlyDetails()
{
    tFluorophoreData gfp = sampleFluorophore("GFP");
    tFluorophoreData cy5 = sampleFluorophore("Cy5");
    QVERIFY(store->fluorophoreUpdate(gfp));
    QVERIFY(store->fluorophoreUpdate(cy5));

    tFluorophoreDetails details = gfp;
    details.FluorophoreName = QStringLiteral("EGFP ");
    details.EmissionPeakWL = 510;
    QVERIFY(store->fluorophoreSetDetails(details));
    tFluorophoreData read;
    read.FluorophoreId = gfp.FluorophoreId;
    QVERIFY(store->fluorophoreData(read));
    QCOMPARE(read.FluorophoreName, QStringLiteral("EGFP"));
    QCOMPARE(read.EmissionPeakWL, 510.0);
    QCOMPARE(read.ExcitationPoints, gfp.ExcitationPoints);

    details.FluorophoreName = QStringLiteral("cy5");
    QVERIFY(!store->fluorophoreSetDetails(details));
    details.FluorophoreId = 999;
    details.FluorophoreName = QStringLiteral("free");
    QVERIFY(!store->fluorophoreSetDetails(details));
}

// Removing an unknown id succeeds without signalling the model. Removing GFP announces its
// details, and the cascade deletes its datapoints row, leaving only Cy5's. A DELETE refused by a
// trigger returns false and keeps the model as it was.
void TestLisarnFluorophores::removeDeletesTheSpectra()
{
    tFluorophoreData gfp = sampleFluorophore("GFP");
    tFluorophoreData cy5 = sampleFluorophore("Cy5");
    QVERIFY(store->fluorophoreUpdate(gfp));
    QVERIFY(store->fluorophoreUpdate(cy5));
    QSignalSpy removed(store->fluorophoreDetailsModel(), &FluorophoreDetailsModel::fluorophoreDetailsRemoved);
    QSignalSpy reset(store->fluorophoreDetailsModel(), &QAbstractItemModel::modelReset);

    QVERIFY(store->fluorophoreRemove(4711));
    QCOMPARE(removed.count(), 0);
    QCOMPARE(reset.count(), 0);

    QVERIFY(store->fluorophoreRemove(gfp.FluorophoreId));
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.first().first().value<tFluorophoreDetails>().FluorophoreName, QStringLiteral("GFP"));
    // Only Cy5's datapoints row remains, because foreign keys are on and the delete cascades.
    QCOMPARE(fixture->rawRows("SELECT FluorophoreId FROM fluorophoredatapoints"),
             QStringList{QString::number(cy5.FluorophoreId)});
    QCOMPARE(store->fluorophoreDetailsModel()->rowCount(), 1);

    // A DELETE that fails is no success.
    QCOMPARE(fixture->rawExec({"CREATE TRIGGER refuse_delete BEFORE DELETE ON fluorophoredetails "
                               "BEGIN SELECT RAISE(ABORT, 'kept'); END;"}),
             QStringList());
    QVERIFY(!store->fluorophoreRemove(cy5.FluorophoreId));
    QCOMPARE(store->fluorophoreDetailsModel()->rowCount(), 1);
}

QTEST_GUILESS_MAIN(TestLisarnFluorophores)
#include "tst_lisarnfluorophores.moc"
