// The script model on the store's own fluorophore table: names and ids of stored
// fluorophores compile, and the names follow insertions, renames and removals in the store.
#include "../../storefixture.h"
#include "fluorophoredetailsmodel.h"
#include "scriptmodel.h"

#include <QtTest>

namespace {

// Finds the top-level "Fluorophore" row, then its child row whose text equals the command, and
// returns that child's own children as text; the loops do not break, so on duplicate text the last
// match is used.
QStringList namesUnder(const ScriptModel& model, const QString& command)
{
    QModelIndex fluorophore;
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.index(row, 0).data().toString() == QLatin1String("Fluorophore"))
            fluorophore = model.index(row, 0);
    }
    QModelIndex node;
    for (int row = 0; row < model.rowCount(fluorophore); ++row) {
        if (model.index(row, 0, fluorophore).data().toString() == command)
            node = model.index(row, 0, fluorophore);
    }
    QStringList names;
    for (int row = 0; row < model.rowCount(node); ++row)
        names << model.index(row, 0, node).data().toString();
    return names;
}

} // namespace

class TestScriptModelStore : public QObject
{
    Q_OBJECT

private slots:
    void namesFollowTheStore();
};

void TestScriptModelStore::namesFollowTheStore()
{
    StoreFixture fixture;
    LisarnDataHandler* store = fixture.open();
    QVERIFY2(fixture.initResult, qPrintable(fixture.initError));
    QVERIFY(store->fluorophoreDetailsModel());

    // The model is built on the store's own details model, so later store changes reach it without
    // any call on the model.
    ScriptModel model(store->fluorophoreDetailsModel());
    // Counted before the insert, so the check after the insert expects exactly one more name.
    const int stored = store->fluorophoreDetailsModel()->rowCount();

    // The double space and the inner space both come out as single underscores in the script name
    // checked below.
    tFluorophoreData green = sampleFluorophore(QStringLiteral("Green  Dye 1"));
    QVERIFY(store->fluorophoreUpdate(green));
    QVERIFY(green.FluorophoreId != 0);
    QCOMPARE(namesUnder(model, QStringLiteral("Show")).size(), stored + 1);
    QVERIFY(namesUnder(model, QStringLiteral("Show")).contains(QStringLiteral("Green_Dye_1")));

    ScriptLineData line;
    QVERIFY2(model.parseLine(QStringLiteral("Fluorophore Show Green_Dye_1"), &line), qPrintable(line.errorText));
    // Command 0x90 with index 0x11 is what "Fluorophore Show" parses to, and the value carries the
    // stored fluorophore id rather than the name.
    QCOMPARE(line.scriptData.command, quint8(0x90));
    QCOMPARE(line.scriptData.index, quint8(0x11));
    QCOMPARE(line.scriptData.value, quint64(green.FluorophoreId));
    QString text;
    model.recordToText(text, line);
    QCOMPARE(text, QStringLiteral("Fluorophore Show Green_Dye_1"));

    // Renamed in the store.
    tFluorophoreDetails renamed = green;
    renamed.FluorophoreName = QStringLiteral("Lime Dye");
    QVERIFY(store->fluorophoreSetDetails(renamed));
    QVERIFY(namesUnder(model, QStringLiteral("Hide")).contains(QStringLiteral("Lime_Dye")));
    // After the rename the old name no longer resolves, so the same text that parsed above now
    // fails.
    QVERIFY(!model.parseLine(QStringLiteral("Fluorophore Show Green_Dye_1"), &line));
    ScriptLineData byId;
    byId.scriptData.command = 0x90;
    byId.scriptData.index = 0x12;
    // Only the id is given; the text rendered below shows the store's new name, so the id is what
    // survives a rename.
    byId.scriptData.value = green.FluorophoreId;
    model.recordToText(text, byId);
    QCOMPARE(text, QStringLiteral("Fluorophore Hide Lime_Dye"));

    // Removed from the store.
    QVERIFY(store->fluorophoreRemove(green.FluorophoreId));
    QVERIFY(!namesUnder(model, QStringLiteral("Hide")).contains(QStringLiteral("Lime_Dye")));
    // "All" still parses once the store holds no user fluorophore under that name.
    QVERIFY(model.parseLine(QStringLiteral("Fluorophore Hide All"), &line));
}

QTEST_MAIN(TestScriptModelStore)
#include "tst_scriptmodelstore.moc"
