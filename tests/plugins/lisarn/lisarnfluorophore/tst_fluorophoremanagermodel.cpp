// The manager's filter model over a real store and the image-button delegate of its table.
#include "fluorophoredetailsmodel.h"
#include "fluorophorelistview.h"
#include "fluorophoremanagermodel.h"
#include "fluorophoreuifixture.h"
#include "pushbuttondelegate.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QHelpEvent>
#include <QSignalSpy>
#include <QTextDocumentFragment>
#include <QToolTip>
#include <QtTest>

namespace {

// Turns rich-text tool tips back into plain text, so the tests compare what is shown however the
// description's markup was escaped.
QString plain(const QVariant& toolTip)
{
    return QTextDocumentFragment::fromHtml(toolTip.toString()).toPlainText();
}

} // namespace

class TestFluorophoreManagerModel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void filterByNameOrDescription();
    void columnsTextsAndToolTips();
    void buttonRectangle_data();
    void buttonRectangle();
    void clickAndToolTipsInTheView();

private:
    std::unique_ptr<UiFixture> fixture;
    std::unique_ptr<FluorophoreManagerModel> model;
};

void TestFluorophoreManagerModel::init()
{
    fixture = std::make_unique<UiFixture>();
    QVERIFY(fixture->open());
    QVERIFY(fixture->initResult);
    QVERIFY(fixture->addFluorophore(QStringLiteral("eGFP"), QStringLiteral("enhanced green")));
    QVERIFY(fixture->addFluorophore(QStringLiteral("Cy5"), QStringLiteral("not a <b>GFP</b> dye")));
    // The origin holds "gfp" as well, which the filter test relies on to show that origins are not
    // searched.
    QVERIFY(fixture->addFluorophore(QStringLiteral("Alexa 594"), QStringLiteral("red"),
                                    QStringLiteral("https://example.invalid/gfp/alexa.csv")));
    model = std::make_unique<FluorophoreManagerModel>(fixture->store->fluorophoreDetailsModel(), nullptr);
}

void TestFluorophoreManagerModel::cleanup()
{
    model.reset();
    fixture.reset();
    // Restores the C locale that columnsTextsAndToolTips changes, so later tests format numbers as
    // before.
    QLocale::setDefault(QLocale::c());
}

void TestFluorophoreManagerModel::filterByNameOrDescription()
{
    QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    const auto names = [this] {
        QStringList list;
        for (int row = 0; row < model->rowCount(); ++row)
            list << model->index(row, 1).data().toString();
        return list;
    };
    QCOMPARE(names(), (QStringList{"eGFP", "Cy5", "Alexa 594"}));
    // Matching ignores case: Cy5 is kept because its description holds "GFP".
    model->setFilterString(QStringLiteral("gfp"));
    // The origin holds "gfp" too, but only name and description count.
    QCOMPARE(names(), (QStringList{"eGFP", "Cy5"}));
    model->setFilterString(QStringLiteral("RED"));
    QCOMPARE(names(), (QStringList{"Alexa 594"}));
    model->setFilterString(QString());
    QCOMPARE(names(), (QStringList{"eGFP", "Cy5", "Alexa 594"}));

    // A store change reaches the filtered rows.
    model->setFilterString(QStringLiteral("gfp"));
    QVERIFY(fixture->addFluorophore(QStringLiteral("GFP-2")));
    // The new store row appears in the filtered view at once; Alexa 594 stays out because the
    // filter still applies.
    QCOMPARE(names(), (QStringList{"eGFP", "Cy5", "GFP-2"}));
}

void TestFluorophoreManagerModel::columnsTextsAndToolTips()
{
    // Under a German locale the peaks still print with a dot and two decimals, so the number
    // format does not follow the default locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    tFluorophoreData zero;
    zero.FluorophoreName = QStringLiteral("Zero");
    // A fluorophore stored with no peaks shows "0.00" in its peak column, as row 3 below.
    QVERIFY(fixture->store->fluorophoreUpdate(zero));

    const QModelIndex manual = model->index(0, 0);
    const QModelIndex imported = model->index(2, 0);
    const auto cell = [this](const QModelIndex& row, int column, int role = Qt::DisplayRole) {
        return model->index(row.row(), column).data(role);
    };
    // Columns 0, 5 and 7 have no display text.
    for (int column : {0, 5, 7})
        QVERIFY(!cell(manual, column).isValid());
    QCOMPARE(cell(manual, 1).toString(), QStringLiteral("eGFP"));
    // Type column: "MAN" for a fluorophore without origin, "CSV" for one imported from a file.
    QCOMPARE(cell(manual, 3).toString(), QStringLiteral("MAN"));
    QCOMPARE(cell(imported, 3).toString(), QStringLiteral("CSV"));
    QCOMPARE(cell(manual, 4).toString(), QStringLiteral("488.00"));
    QCOMPARE(cell(manual, 6).toString(), QStringLiteral("509.00"));
    QCOMPARE(model->index(3, 4).data().toString(), QStringLiteral("0.00"));
    QCOMPARE(cell(manual, 3, Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    QCOMPARE(cell(manual, 4, Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    // Roles of the details model pass through.
    QCOMPARE(cell(imported, 0, FluorophoreDetailsModel::FluorophoreNameRole).toString(), QStringLiteral("Alexa 594"));

    // Tool tips: the origin over type and peaks, the description elsewhere, shown as plain text.
    for (int column : {3, 4, 6})
        QCOMPARE(plain(cell(imported, column, Qt::ToolTipRole)), QStringLiteral("https://example.invalid/gfp/alexa.csv"));
    for (int column : {0, 1, 2, 5, 7})
        QCOMPARE(plain(model->index(1, column).data(Qt::ToolTipRole)), QStringLiteral("not a <b>GFP</b> dye"));

    const QStringList headers{"", "Fluorophore Name", "Fluorophore Desc", "Type", "Ex peak WL", "", "Em peak WL", ""};
    for (int section = 0; section < 8; ++section)
        QCOMPARE(model->headerData(section, Qt::Horizontal).toString(), headers.at(section));
    QVERIFY(!model->headerData(1, Qt::Horizontal, Qt::ToolTipRole).isValid());
    QVERIFY(!model->headerData(0, Qt::Vertical).isValid());
}

void TestFluorophoreManagerModel::buttonRectangle_data()
{
    QTest::addColumn<QRect>("cell");
    QTest::addColumn<QRect>("button");
    // The button is centred in the cell: (100 - 24) / 2 = 38 across and (30 - 24) / 2 = 3 down,
    // then shifted by the cell's own position.
    QTest::newRow("100 x 30") << QRect(0, 0, 100, 30) << QRect(38, 3, 24, 24);
    QTest::newRow("100 x 30 moved") << QRect(10, 60, 100, 30) << QRect(48, 63, 24, 24);
    // (25 - 24) / 2 rounds down to 0, so the button sits at the cell's corner.
    QTest::newRow("odd 25 x 25") << QRect(5, 5, 25, 25) << QRect(5, 5, 24, 24);
}

void TestFluorophoreManagerModel::buttonRectangle()
{
    QFETCH(QRect, cell);
    QFETCH(QRect, button);
    PushButtonDelegate delegate(QStringLiteral("tip"), QString(), 24, 24, nullptr);
    QCOMPARE(delegate.buttonRect(cell), button);
    // The size hint is the image size, whatever the option or index, and the delegate shows no
    // text.
    QCOMPARE(delegate.sizeHint(QStyleOptionViewItem(), QModelIndex()), QSize(24, 24));
    QCOMPARE(delegate.displayText(QStringLiteral("text"), QLocale()), QString());
}

void TestFluorophoreManagerModel::clickAndToolTipsInTheView()
{
    FluorophoreListView view;
    view.setModel(model.get());
    auto* delegate = new PushButtonDelegate(QStringLiteral("Delete this fluorophore"), QString(), 24, 24, &view);
    view.setItemDelegateForColumn(5, delegate);
    // A 100-wide, 30-high cell places the 24 x 24 image around its centre, leaving the corner at
    // (2, 2) outside the image.
    view.setColumnWidth(5, 100);
    view.verticalHeader()->setDefaultSectionSize(30);
    view.resize(900, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QSignalSpy clicked(delegate, &PushButtonDelegate::clicked);

    // A release anywhere in the cell counts and makes the cell current.
    const QRect cell = view.visualRect(model->index(1, 5));
    // The click lands outside the image, yet the delegate still emits clicked for the cell and the
    // view makes that cell current.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cell.topLeft() + QPoint(2, 2));
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.first().first().toModelIndex(), model->index(1, 5));
    QCOMPARE(view.currentIndex(), model->index(1, 5));

    // Over the image the button's tip, beside it the description.
    QHelpEvent overButton(QEvent::ToolTip, cell.center(), view.viewport()->mapToGlobal(cell.center()));
    QApplication::sendEvent(view.viewport(), &overButton);
    // Over the image the view shows the delegate's own tip; two pixels from the corner the
    // description's tip is shown instead.
    QTRY_COMPARE(QToolTip::text(), QStringLiteral("Delete this fluorophore"));
    QToolTip::hideText();
    const QPoint corner = cell.topLeft() + QPoint(2, 2);
    QHelpEvent beside(QEvent::ToolTip, corner, view.viewport()->mapToGlobal(corner));
    QApplication::sendEvent(view.viewport(), &beside);
    QTRY_COMPARE(plain(QToolTip::text()), QStringLiteral("not a <b>GFP</b> dye"));
    QToolTip::hideText();

    // The table never draws a focus frame.
    QCOMPARE(view.style()->metaObject()->className(), "FluorophoreListViewStyle");
}

QTEST_MAIN(TestFluorophoreManagerModel)
#include "tst_fluorophoremanagermodel.moc"
