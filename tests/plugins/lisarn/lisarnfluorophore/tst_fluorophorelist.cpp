// The fluorophore panel on a real store: its rows follow what the user types and what the store
// and the manager window change, and it reports what the chart must draw.
#include "fluorophoredetailsmodel.h"
#include "fluorophorelineedit.h"
#include "fluorophorelist.h"
#include "fluorophorelistview.h"
#include "fluorophoremanager.h"
#include "fluorophoremanagermodel.h"
#include "fluorophoreselector.h"
#include "fluorophoreuifixture.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QSignalSpy>
#include <QtTest>

namespace {

const QString kRed = QStringLiteral("background-color: rgb(255, 191, 191);");

// The three chart signals of a panel, as "added:<name>", "updated:<name>", "deleted:<name>".
class ChartLog
{
public:
    // Each connection uses the panel as its context object, so it ends when the panel is
    // destroyed.
    explicit ChartLog(FluorophoreList* panel)
    {
        QObject::connect(panel, &FluorophoreList::sigFluorophoreAdded, panel,
                         [this](tFluorophoreDetails d) { events << "added:" + d.FluorophoreName; });
        QObject::connect(panel, &FluorophoreList::sigFluorophoreUpdated, panel,
                         [this](tFluorophoreDetails d) { events << "updated:" + d.FluorophoreName; });
        QObject::connect(panel, &FluorophoreList::sigFluorophoreDeleted, panel,
                         [this](tFluorophoreDetails d) { events << "deleted:" + d.FluorophoreName; });
    }
    // Returns the signals logged so far and empties the log, so each check sees only what happened
    // since the last take.
    QStringList take()
    {
        const QStringList list = events;
        events.clear();
        return list;
    }
    // Public so a test can wait on its size with QTRY_COMPARE.
    QStringList events;
};

} // namespace

class TestFluorophoreList : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void typedNameResolvesOnce();
    void unknownNameTurnsRedAndDropsTheOld();
    void showHideAndTheEightRowLimit();
    void twoRowsOneFluorophore();
    void renameInTheManagerUpdatesTheRow();
    void renameWhileTheTableIsReRead();
    void deleteWithTheManagerOpen();
    void deleteOfAFluorophoreNotDrawn();
    void managerButton();
    void listUpdatedFollowsVisibility();
    void manyStoredFluorophores();
    void styleSheetLoaded();

private:
    // Null unless the panel has exactly one row, so callers check the result with QVERIFY.
    FluorophoreSelector* onlyRow() const
    {
        const QList<FluorophoreSelector*> rows = panel->selectors();
        return rows.size() == 1 ? rows.first() : nullptr;
    }
    // Types into a row's name field and presses Return with the completion pop-up closed.
    static void typeAndReturn(FluorophoreSelector* row, const QString& text)
    {
        // selectAll makes the typed text replace the current name. Hiding the pop-up lets Return
        // reach the field instead of picking a completion.
        FluorophoreLineEdit* field = row->nameField();
        field->selectAll();
        QTest::keyClicks(field, text);
        field->completer()->popup()->hide();
        QTest::keyClick(field, Qt::Key_Return);
    }

    // Rebuilt by init for each test and released by cleanup, chart first and store last.
    std::unique_ptr<UiFixture> fixture;
    std::unique_ptr<FluorophoreList> panel;
    std::unique_ptr<ChartLog> chart;
};

void TestFluorophoreList::init()
{
    fixture = std::make_unique<UiFixture>();
    QVERIFY(fixture->open());
    QVERIFY(fixture->initResult);
    // Stores three fluorophores in this order, each with the description "about <name>".
    for (const char* name : {"eGFP", "Cy5", "DAPI"})
        QVERIFY(fixture->addFluorophore(QLatin1String(name), QStringLiteral("about ") + QLatin1String(name)));
    panel = std::make_unique<FluorophoreList>(QStringLiteral("Extensions/lisarn-1/"), fixture->store.get(), QString());
    chart = std::make_unique<ChartLog>(panel.get());
    // A fixed height of 50, which styleSheetLoaded later expects to be kept.
    panel->resize(800, 50);
    // The panel is shown and exposed because its visibility drives sigFluorophoreListUpdated and
    // the completer pop-up needs a visible window.
    panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
}

void TestFluorophoreList::cleanup()
{
    chart.reset();
    panel.reset();
    fixture.reset();
}

void TestFluorophoreList::typedNameResolvesOnce()
{
    // An unknown name still gets a row, drawn red and reported to nobody. take() clears any log
    // before typing.
    panel->showFluorophore(QStringLiteral("nothing stored"));
    FluorophoreSelector* row = onlyRow();
    QVERIFY(row);
    QCOMPARE(row->nameField()->styleSheet(), kRed);
    chart->take();

    // Lower-case "egfp" resolves to the stored eGFP. The field keeps the typed text, while the
    // row's details hold the stored spelling and description.
    typeAndReturn(row, QStringLiteral("egfp"));
    QCOMPARE(chart->take(), QStringList{"added:eGFP"});
    QCOMPARE(row->nameField()->styleSheet(), QString());
    QCOMPARE(row->nameField()->text(), QStringLiteral("egfp"));
    QCOMPARE(row->fluorophoreDetails().FluorophoreName, QStringLiteral("eGFP"));
    QCOMPARE(row->fluorophoreDetails().FluorophoreDesc, QStringLiteral("about eGFP"));

    // Pressing Return again with the same name emits nothing and adds no second shown fluorophore.
    QTest::keyClick(row->nameField(), Qt::Key_Return);
    QCOMPARE(chart->take(), QStringList());
    QCOMPARE(panel->shownFluorophores().size(), 1);
}

void TestFluorophoreList::unknownNameTurnsRedAndDropsTheOld()
{
    panel->showFluorophore(QStringLiteral("Cy5"));
    FluorophoreSelector* row = onlyRow();
    QVERIFY(row);
    QCOMPARE(chart->take(), QStringList{"added:Cy5"});

    // An unknown name reports the old fluorophore deleted. The row stays, red, and no longer
    // counts among the shown fluorophores.
    typeAndReturn(row, QStringLiteral("Venus"));
    QCOMPARE(chart->take(), QStringList{"deleted:Cy5"});
    QCOMPARE(row->nameField()->styleSheet(), kRed);
    QVERIFY(panel->shownFluorophores().isEmpty());

    // Storing the name alone does not resolve the row; Return does.
    QVERIFY(fixture->addFluorophore(QStringLiteral("Venus")));
    QCOMPARE(chart->take(), QStringList());
    QTest::keyClick(row->nameField(), Qt::Key_Return);
    QCOMPARE(chart->take(), QStringList{"added:Venus"});

    // Changing a row from one fluorophore to another: deletion, then addition.
    typeAndReturn(row, QStringLiteral("dapi"));
    QCOMPARE(chart->take(), (QStringList{"deleted:Venus", "added:DAPI"}));
}

void TestFluorophoreList::showHideAndTheEightRowLimit()
{
    // With these 7 the store holds 10 fluorophores, more than the 8 rows allowed.
    for (int i = 1; i <= 7; ++i)
        QVERIFY(fixture->addFluorophore(QStringLiteral("Dye%1").arg(i)));
    panel->showFluorophore(QStringLiteral("eGFP"));
    // "EGFP" matches the eGFP row regardless of case, so no second row appears.
    panel->showFluorophore(QStringLiteral("EGFP"));
    QCOMPARE(panel->selectors().size(), 1);
    for (int i = 1; i <= 7; ++i)
        panel->showFluorophore(QStringLiteral("Dye%1").arg(i));
    QCOMPARE(panel->selectors().size(), 8);
    chart->take();
    // A ninth name is refused without a row and without a signal.
    panel->showFluorophore(QStringLiteral("Cy5"));
    QCOMPARE(panel->selectors().size(), 8);
    QCOMPARE(chart->take(), QStringList());

    // Ascending name order, case-sensitive.
    QStringList names;
    // The order is case-sensitive ascending, so "Dye" names sort before "eGFP".
    for (const tFluorophoreDetails& shown : panel->shownFluorophores())
        names << shown.FluorophoreName;
    QCOMPARE(names, (QStringList{"Dye1", "Dye2", "Dye3", "Dye4", "Dye5", "Dye6", "Dye7", "eGFP"}));

    // Hiding matches the name regardless of case.
    panel->hideFluorophore(QStringLiteral("egfp"));
    QCOMPARE(chart->take(), QStringList{"deleted:eGFP"});
    QCOMPARE(panel->selectors().size(), 7);

    // An empty list removes every row, one deletion per drawn row.
    panel->setShownFluorophores(QStringList());
    QCOMPARE(chart->take().size(), 7);
    QVERIFY(panel->selectors().isEmpty());

    // setShownFluorophores creates a row for each name given.
    panel->setShownFluorophores(QStringList{"Cy5", "DAPI"});
    QCOMPARE(panel->selectors().size(), 2);
    chart->take();
    tFluorophoreDetails dapi;
    dapi.FluorophoreName = QStringLiteral("dapi");
    // Only the name is set, and its case differs from the stored DAPI, yet the matching row is
    // hidden.
    panel->hideFluorophores({dapi});
    QCOMPARE(chart->take(), QStringList{"deleted:DAPI"});
}

void TestFluorophoreList::twoRowsOneFluorophore()
{
    panel->showFluorophore(QStringLiteral("eGFP"));
    panel->showFluorophore(QStringLiteral("nothing"));
    QCOMPARE(chart->take(), QStringList{"added:eGFP"});
    // The row for "nothing" is the one that has not resolved, with id 0.
    FluorophoreSelector* second = nullptr;
    for (FluorophoreSelector* row : panel->selectors()) {
        if (row->fluorophoreDetails().FluorophoreId == 0)
            second = row;
    }
    QVERIFY(second);
    // The second row resolves to the eGFP already drawn, so no further signal is emitted.
    typeAndReturn(second, QStringLiteral("EGFP"));
    QCOMPARE(chart->take(), QStringList());

    // Deleting one of the two rows reports the deletion at once.
    QSignalSpy deleted(panel.get(), &FluorophoreList::sigFluorophoreDeleted);
    // Deleting one of two rows for eGFP emits a deletion at once, although the other row still
    // shows it.
    second->findChild<QPushButton*>(QStringLiteral("deleteButton"))->click();
    QCOMPARE(chart->take(), QStringList{"deleted:eGFP"});
    // The row is removed later, so QTRY waits for the count to drop.
    QTRY_COMPARE(panel->selectors().size(), 1);
}

void TestFluorophoreList::renameInTheManagerUpdatesTheRow()
{
    panel->showFluorophore(QStringLiteral("eGFP"));
    chart->take();
    panel->fluorophoreManagerButtonClicked();
    FluorophoreManager* manager = panel->manager();
    QVERIFY(manager);
    QVERIFY(manager->isVisible());

    FluorophoreManagerModel* model = manager->filterModel();
    // The fixture answers the next edit dialog by saving it under the given name.
    fixture->dialogAnswers << UiFixture::save(QStringLiteral("eGFP-2"));
    // Row 0 of the manager table is eGFP, and column 7 starts its edit.
    manager->slotItemModifyClicked(model->index(0, 7));
    // A rename is reported as an update under the new name, and the row's field and details follow
    // it.
    QCOMPARE(chart->take(), QStringList{"updated:eGFP-2"});
    FluorophoreSelector* row = onlyRow();
    QVERIFY(row);
    QCOMPARE(row->nameField()->text(), QStringLiteral("eGFP-2"));
    QCOMPARE(row->fluorophoreDetails().FluorophoreName, QStringLiteral("eGFP-2"));
    QCOMPARE(row->nameField()->styleSheet(), QString());
}

void TestFluorophoreList::renameWhileTheTableIsReRead()
{
    panel->showFluorophore(QStringLiteral("DAPI"));
    chart->take();
    panel->fluorophoreManagerButtonClicked();
    FluorophoreManager* manager = panel->manager();
    QVERIFY(manager);
    // While the dialog is open another fluorophore goes, and the table is read again.
    fixture->dialogAnswers << [this](QDialog* dialog) {
        // Removes Cy5 from the store while the dialog is open, then saves DAPI as "DAPI-2". Row 2
        // is DAPI.
        tFluorophoreDetails cy5;
        cy5.FluorophoreName = QStringLiteral("Cy5");
        if (fixture->store->fluorophoreDetails(cy5))
            fixture->store->fluorophoreRemove(cy5.FluorophoreId);
        return UiFixture::save(QStringLiteral("DAPI-2"))(dialog);
    };
    manager->slotItemModifyClicked(manager->filterModel()->index(2, 7));
    // Cy5 was never drawn, yet its removal is reported, and it comes before the update.
    QCOMPARE(chart->take(), (QStringList{"deleted:Cy5", "updated:DAPI-2"}));
    QCOMPARE(onlyRow()->nameField()->text(), QStringLiteral("DAPI-2"));
}

void TestFluorophoreList::deleteWithTheManagerOpen()
{
    panel->showFluorophore(QStringLiteral("eGFP"));
    panel->showFluorophore(QStringLiteral("Cy5"));
    chart->take();
    panel->fluorophoreManagerButtonClicked();
    FluorophoreManager* manager = panel->manager();
    QVERIFY(manager && manager->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(manager));

    // Press the delete button of eGFP's row in the table; the flow starts queued.
    FluorophoreListView* table = manager->tableView();
    // Column 5 of row 0 is eGFP's delete cell in the table.
    const QRect cell = table->visualRect(manager->filterModel()->index(0, 5));
    QVERIFY(cell.isValid());
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    // The flow starts queued, so QTRY waits. Two deletions of eGFP are reported after a single
    // confirmation.
    QTRY_COMPARE(chart->events.size(), 2);
    QCOMPARE(chart->take(), (QStringList{"deleted:eGFP", "deleted:eGFP"}));
    QCOMPARE(fixture->confirms.size(), 1);
    QTRY_COMPARE(panel->selectors().size(), 1);
    QCOMPARE(panel->shownFluorophores().first().FluorophoreName, QStringLiteral("Cy5"));
    // After the deletion the manager's table holds the 2 remaining fluorophores.
    QCOMPARE(manager->filterModel()->rowCount(), 2);
    // Lets queued events finish before cleanup destroys the panel.
    QTest::qWait(20);
}

void TestFluorophoreList::deleteOfAFluorophoreNotDrawn()
{
    panel->showFluorophore(QStringLiteral("Cy5"));
    chart->take();
    tFluorophoreDetails dapi;
    dapi.FluorophoreName = QStringLiteral("DAPI");
    // Removing DAPI, which is not drawn, straight from the store still reports its deletion and
    // leaves the rows as they were.
    QVERIFY(fixture->store->fluorophoreDetails(dapi));
    QVERIFY(fixture->store->fluorophoreRemove(dapi.FluorophoreId));
    QCOMPARE(chart->take(), QStringList{"deleted:DAPI"});
    QCOMPARE(panel->selectors().size(), 1);
}

void TestFluorophoreList::managerButton()
{
    // sigManagerEnable reports true when the manager opens and false when it is hidden.
    QSignalSpy enable(panel.get(), &FluorophoreList::sigManagerEnable);
    auto* button = panel->findChild<QPushButton*>(QStringLiteral("managerButton"));
    QVERIFY(button && panel->isManagerButtonVisible());
    button->click();
    QVERIFY(panel->manager());
    QCOMPARE(enable.count(), 1);
    QCOMPARE(enable.last().first().toBool(), true);
    QVERIFY(panel->manager()->isVisible());
    // The manager is the panel's child and shares its style sheet.
    QCOMPARE(panel->manager()->parentWidget(), panel.get());

    // A second click hides the manager and a third shows it again. After close(), a click reopens
    // it and reports true.
    button->click();
    QCOMPARE(enable.last().first().toBool(), false);
    QVERIFY(!panel->manager()->isVisible());
    button->click();
    QVERIFY(panel->manager()->isVisible());
    panel->manager()->close();
    button->click();
    QCOMPARE(enable.last().first().toBool(), true);
    QVERIFY(panel->manager()->isVisible());

    // The manager's folder choice reaches the panel and its signal.
    QSignalSpy folder(panel.get(), &FluorophoreList::sigImportFolderChanged);
    const QString csv = fixture->dataHomePath() + QStringLiteral("/x.csv");
    // The fixture answers the next file dialog with this file. Its folder becomes the panel's
    // import folder, and one change signal is emitted.
    fixture->fileChoices << QStringList{csv};
    panel->manager()->slotImportButtonClicked();
    QCOMPARE(folder.count(), 1);
    QCOMPARE(panel->importFolder(), fixture->dataHomePath());

    // The manager's show button adds a row.
    QSignalSpy added(panel.get(), &FluorophoreList::sigFluorophoreAdded);
    // The show action on manager row 2 adds one row to the panel.
    panel->manager()->slotItemShowClicked(panel->manager()->filterModel()->index(2, 0));
    QCOMPARE(added.count(), 1);
    QCOMPARE(panel->selectors().size(), 1);

    panel->setManagerButtonVisible(false);
    QVERIFY(!panel->isManagerButtonVisible());
}

void TestFluorophoreList::listUpdatedFollowsVisibility()
{
    panel->showFluorophore(QStringLiteral("eGFP"));
    panel->showFluorophore(QStringLiteral("unknown"));
    QSignalSpy updated(panel.get(), &FluorophoreList::sigFluorophoreListUpdated);
    panel->hide();
    // Hiding the panel reports an empty list.
    QCOMPARE(updated.count(), 1);
    QVERIFY(updated.last().first().value<tFluorophoreDetailsList>().isEmpty());
    panel->show();
    // Showing it reports both rows, the unresolved "unknown" row included.
    QCOMPARE(updated.count(), 2);
    QCOMPARE(updated.last().first().value<tFluorophoreDetailsList>().size(), 2);
}

void TestFluorophoreList::manyStoredFluorophores()
{
    // Inserts 300 rows in one transaction with raw SQL. The details model is then selected again
    // by hand before the lookup.
    QStringList statements{QStringLiteral("BEGIN;")};
    for (int i = 1; i <= 300; ++i) {
        statements << QStringLiteral("INSERT INTO fluorophoredetails (FluorophoreName, FluorophoreDesc, DataPointsOrigin,"
                                     " ExcitationPeakWL, ExcitationBW, EmissionPeakWL, EmissionBW) VALUES"
                                     " ('Bulk%1', '', '', 400, 10, 500, 10);")
                          .arg(i);
    }
    statements << QStringLiteral("COMMIT;");
    QCOMPARE(fixture->rawExec(statements), QStringList());
    QVERIFY(fixture->store->fluorophoreDetailsModel()->select());
    // Lower-case "bulk300" finds Bulk300, the last of the 300 inserted rows.
    panel->showFluorophore(QStringLiteral("bulk300"));
    QCOMPARE(chart->take(), QStringList{"added:Bulk300"});
}

void TestFluorophoreList::styleSheetLoaded()
{
    // The style sheet comes from resources, along with the "widget-color" property.
    QVERIFY(panel->styleSheet().contains(QLatin1String("manage-fluorophore-button")));
    QCOMPARE(panel->property("widget-color").toString(), QStringLiteral("light-grey"));
    QCOMPARE(panel->height(), 50);
    // Each named image must load from the resource path.
    for (const char* image : {"AddToView24", "AddToView24Hover", "Delete24", "Delete24Hover", "Edit24", "Edit24Hover",
                              "add18", "delete18", "deleteHover18", "list20", "url_icon24"})
        QVERIFY2(!QImage(QStringLiteral(":/Fluorophore/images/%1.png").arg(QLatin1String(image))).isNull(), image);
}

QTEST_MAIN(TestFluorophoreList)
#include "tst_fluorophorelist.moc"
