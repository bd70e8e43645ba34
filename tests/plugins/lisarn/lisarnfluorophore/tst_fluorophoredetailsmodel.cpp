// The fluorophore details model over the store's table: roles, flags and the three signals that
// follow the store's changes.
#include "fluorophoredetailsmodel.h"
#include "lisarndatahandler.h"
#include "storefixture.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QtTest>

namespace {


// Collects warnings while it lives.
class WarningCatcher
{
public:
    // Each catcher empties the shared list on creation and installs its handler. It keeps the
    // previous handler so the destructor can restore it.
    WarningCatcher()
    {
        warnings().clear();
        previous = qInstallMessageHandler(&WarningCatcher::handler);
    }
    ~WarningCatcher() { qInstallMessageHandler(previous); }
    static QStringList& warnings()
    {
        // A function-local static, because the handler is a plain function pointer with no object
        // to reach.
        static QStringList list;
        return list;
    }

private:
    static void handler(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        // Only warnings and worse are kept; debug and info messages are dropped. Messages are not
        // passed on to the previous handler.
        if (type != QtDebugMsg && type != QtInfoMsg)
            warnings() << message;
    }
    QtMessageHandler previous = nullptr;
};

} // namespace

// init and cleanup give every test a fresh, empty store.
class TestFluorophoreDetailsModel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void rolesFlagsAndToolTip();
    void newRowAfterManyIsAnnouncedOnce();
    void refreshesFollowTheStore();
    void dataChangedGivesOneSignalPerRow();
    void removalUnderProxyAndView();

private:
    // The model belongs to the store and is fetched anew each time.
    FluorophoreDetailsModel* model() const { return store->fluorophoreDetailsModel(); }
    std::unique_ptr<StoreFixture> fixture;
    LisarnDataHandler* store = nullptr;
};

void TestFluorophoreDetailsModel::init()
{
    // initResult must be true, or the store did not open.
    fixture = std::make_unique<StoreFixture>();
    store = fixture->open();
    QVERIFY(fixture->initResult);
}

void TestFluorophoreDetailsModel::cleanup()
{
    // Destroys the store, and its model with it, so the raw pointer is cleared too.
    fixture.reset();
    store = nullptr;
}

void TestFluorophoreDetailsModel::rolesFlagsAndToolTip()
{
    // The tester checks the model's consistency through every change while it is in scope.
    QAbstractItemModelTester tester(model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    for (const QString& name : {QStringLiteral("GFP"), QStringLiteral("Cy5")}) {
        tFluorophoreData data = sampleFluorophore(name);
        QVERIFY(store->fluorophoreUpdate(data));
    }
    QCOMPARE(model()->rowCount(), 2);
    QCOMPARE(model()->columnCount(), 8);
    QCOMPARE(model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("FluorophoreName"));

    // Custom roles from 256 up return the row's fields whatever the column: 256 is the id, 257 the
    // name, 258 the description and 259 the origin. Row 1 is Cy5, the second record added, with id
    // 2.
    const QModelIndex cell = model()->index(1, 5);
    QCOMPARE(cell.data(256).toUInt(), 2u);
    QCOMPARE(cell.data(257).toString(), QStringLiteral("Cy5"));
    QCOMPARE(cell.data(258).toString(), QStringLiteral("about Cy5"));
    QCOMPARE(cell.data(259).toString(), QStringLiteral("https://example.invalid/Cy5"));
    // Only the name column carries a tooltip, and it is the description.
    QCOMPARE(model()->index(0, 1).data(Qt::ToolTipRole).toString(), QStringLiteral("about GFP"));
    QVERIFY(!model()->index(0, 2).data(Qt::ToolTipRole).isValid());
    // Column 4 shows the excitation peak, 488 for the sample record.
    QCOMPARE(model()->index(0, 4).data().toDouble(), 488.0);

    // The model is read-only, and setData is refused.
    QCOMPARE(model()->flags(cell), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    QCOMPARE(model()->flags(QModelIndex()), Qt::NoItemFlags);
    QVERIFY(!model()->setData(cell, 1.0));

    // MatchFixedString compares case-insensitively, so "gfp" finds "GFP" through role 257.
    const QModelIndex found = model()->match(model()->index(0, 0), 257, "gfp", 1, Qt::MatchFixedString).value(0);
    QCOMPARE(found.row(), 0);

    tFluorophoreDetails details;
    details.FluorophoreName = QStringLiteral("cy5");
    // Looks up by name, ignoring case, and fills in the id.
    QVERIFY(model()->fluorophoreDetails(details));
    QCOMPARE(details.FluorophoreId, 2u);
}

// Writes 300 rows straight into the SQL tables while the store is closed. The test then checks
// that reopening loads them all, and that the 301st record added through the store is announced
// once as an insert and never as a change.
void TestFluorophoreDetailsModel::newRowAfterManyIsAnnouncedOnce()
{
    fixture->close();
    // One transaction for all 600 inserts. rawExec returns the errors, so an empty list means all
    // succeeded.
    QStringList rows{"BEGIN;"};
    for (int i = 1; i <= 300; ++i) {
        rows << QStringLiteral("INSERT INTO fluorophoredetails (FluorophoreName) VALUES ('dye %1');").arg(i)
             << QStringLiteral("INSERT INTO fluorophoredatapoints (ExcitationPoints, EmissionPoints, FluorophoreId) "
                               "VALUES ('[]', '[]', %1);")
                    .arg(i);
    }
    rows << "COMMIT;";
    QCOMPARE(fixture->rawExec(rows), QStringList());
    store = fixture->open();
    QVERIFY(fixture->initResult);
    QCOMPARE(model()->rowCount(), 300);
    // Nothing is left to fetch, so the new row is appended to the loaded rows and not hidden in an
    // unfetched tail.
    QVERIFY(!model()->canFetchMore());

    QAbstractItemModelTester tester(model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy inserted(model(), &FluorophoreDetailsModel::fluorophoreDetailsInserted);
    QSignalSpy changed(model(), &FluorophoreDetailsModel::fluorophoreDetailsChanged);
    tFluorophoreData data = sampleFluorophore("newest");
    QVERIFY(store->fluorophoreUpdate(data));
    QCOMPARE(data.FluorophoreId, 301u);
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(changed.count(), 0);
    // The signal's first argument is the new record as a tFluorophoreDetails.
    const auto record = inserted.first().first().value<tFluorophoreDetails>();
    QCOMPARE(record.FluorophoreId, 301u);
    QCOMPARE(record.FluorophoreName, QStringLiteral("newest"));
    QCOMPARE(record.DataPointsOrigin, data.DataPointsOrigin);
    QCOMPARE(model()->rowCount(), 301);
}

// fluorophoreUpdate with a model index re-reads only that row and emits fluorophoreDetailsChanged.
// Without an index, it resets the whole model.
void TestFluorophoreDetailsModel::refreshesFollowTheStore()
{
    tFluorophoreData gfp = sampleFluorophore("GFP");
    tFluorophoreData cy5 = sampleFluorophore("Cy5");
    QVERIFY(store->fluorophoreUpdate(gfp));
    QVERIFY(store->fluorophoreUpdate(cy5));
    QAbstractItemModelTester tester(model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy changed(model(), &FluorophoreDetailsModel::fluorophoreDetailsChanged);
    QSignalSpy inserted(model(), &FluorophoreDetailsModel::fluorophoreDetailsInserted);
    QSignalSpy removed(model(), &FluorophoreDetailsModel::fluorophoreDetailsRemoved);
    QSignalSpy reset(model(), &QAbstractItemModel::modelReset);

    // With the row's index: that row is re-read and reported.
    cy5.FluorophoreDesc = QStringLiteral("far red");
    // Row 1 is Cy5 because rows follow insertion order.
    QVERIFY(store->fluorophoreUpdate(cy5, model()->index(1, 0)));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().value<tFluorophoreDetails>().FluorophoreDesc, QStringLiteral("far red"));
    QCOMPARE(reset.count(), 0);

    // Without one: the table is re-read, no per-row signal.
    gfp.FluorophoreDesc = QStringLiteral("green");
    QVERIFY(store->fluorophoreUpdate(gfp));
    QCOMPARE(reset.count(), 1);
    QCOMPARE(model()->index(0, 2).data().toString(), QStringLiteral("green"));
    // Calling the slots directly: a table refresh gives only a reset, and an invalid index gives
    // nothing, so the changed count stays at 1.
    model()->slotRefreshTable();
    model()->slotRefreshIndex(QModelIndex());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(inserted.count(), 0);
    QCOMPARE(removed.count(), 0);
}

// The dataChanged range runs from (2,3) to (4,1), with the columns in reverse order. It still
// yields one signal per row, for rows 2, 3 and 4, named "dye 2" to "dye 4".
void TestFluorophoreDetailsModel::dataChangedGivesOneSignalPerRow()
{
    for (int i = 0; i < 6; ++i) {
        tFluorophoreData data = sampleFluorophore(QStringLiteral("dye %1").arg(i));
        QVERIFY(store->fluorophoreUpdate(data));
    }
    QSignalSpy changed(model(), &FluorophoreDetailsModel::fluorophoreDetailsChanged);
    emit model()->dataChanged(model()->index(2, 3), model()->index(4, 1));
    QCOMPARE(changed.count(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(changed.at(i).first().value<tFluorophoreDetails>().FluorophoreName, QStringLiteral("dye %1").arg(i + 2));
}

// Sorting names in descending order puts C, B, A in the proxy, so proxy row 1, the current row, is
// B. Both models are checked by testers, and a shown view follows them, while the store removes
// the row through its source index.
void TestFluorophoreDetailsModel::removalUnderProxyAndView()
{
    for (const QString& name : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}) {
        tFluorophoreData data = sampleFluorophore(name);
        QVERIFY(store->fluorophoreUpdate(data));
    }
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(model());
    proxy.sort(1, Qt::DescendingOrder);
    QAbstractItemModelTester sourceTester(model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester proxyTester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QTableView view;
    view.setModel(&proxy);
    view.show();
    view.setCurrentIndex(proxy.index(1, 1));
    QSignalSpy removed(model(), &FluorophoreDetailsModel::fluorophoreDetailsRemoved);

    WarningCatcher catcher;
    // The store works on the source model, so the view's proxy index is mapped back first.
    const QModelIndex row = proxy.mapToSource(view.currentIndex());
    const quint32 id = row.data(256).toUInt();
    QVERIFY(store->fluorophoreRemove(id, row));
    QCOMPARE(removed.count(), 1);
    const auto record = removed.first().first().value<tFluorophoreDetails>();
    QCOMPARE(record.FluorophoreId, id);
    QCOMPARE(record.FluorophoreName, QStringLiteral("B"));
    QCOMPARE(record.FluorophoreDesc, QStringLiteral("about B"));
    QCOMPARE(proxy.rowCount(), 2);
    QCOMPARE(proxy.index(0, 1).data().toString(), QStringLiteral("C"));
    QCOMPARE(proxy.index(1, 1).data().toString(), QStringLiteral("A"));
    // Removing the current row under the proxy and view must not log any warning.
    QCOMPARE(WarningCatcher::warnings(), QStringList());
}

QTEST_MAIN(TestFluorophoreDetailsModel)
#include "tst_fluorophoredetailsmodel.moc"
