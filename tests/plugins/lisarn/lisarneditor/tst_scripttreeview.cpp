// The command-tree view that fits its columns at most every 2500 ms, the print page, and the
// editor window's menu bar identifier.
#include "editortesthelpers.h"
#include "lisarnmenubar.h"
#include "lisarnprintpage.h"
#include "scripttreeview.h"

#include <QLabel>
#include <QLayout>
#include <QStandardItemModel>

// Tests ScriptTreeView, which collects the columns named by change ranges. A later call made after
// ResizeInterval has passed fits every collected column at once, reports them through
// columnsFitted and clears the list. Expanding a valid node fits all columns at once without
// waiting, while collapsing fits nothing. It also checks how LisarnPrintPage lays out its numbered
// rows and how LisarnMenuBar shows the script identifier in its corner label.
class TestScriptTreeView : public QObject
{
    Q_OBJECT

private slots:
    void changesWithinIntervalOnlyCollect();
    void expandFitsOnlyValidIndexes();
    void showsTheScriptModel();
    void printPageRows();
    void menuBarIdentifier();
};

void TestScriptTreeView::changesWithinIntervalOnlyCollect()
{
    QStandardItemModel model(2, 3);
    ScriptTreeView view;
    view.setModel(&model);
    QSignalSpy fitted(&view, &ScriptTreeView::columnsFitted);
    // The ranges cover columns 1 and 1..2; column 1 is kept once, and the resize-all call leaves
    // the pending list at {1, 2}.
    view.onResizeColumnsToContent(model.index(0, 1), model.index(1, 1));
    view.onResizeColumnsToContent(model.index(0, 1), model.index(0, 2));
    view.onResizeAllColumnsToContent();
    QCOMPARE(view.pendingColumns(), (QList<int>{1, 2}));
    QCOMPARE(fitted.count(), 0);

    // Once the interval has passed, the next call fits; its column 1 is already pending, so the
    // fitted list is still {1, 2}.
    QTest::qWait(int(ScriptTreeView::ResizeInterval) + 100);
    view.onResizeColumnsToContent(model.index(0, 1), model.index(0, 1));
    QCOMPARE(fitted.count(), 1);
    QCOMPARE(fitted.at(0).at(0).value<QList<int>>(), (QList<int>{1, 2}));
    QVERIFY(view.pendingColumns().isEmpty());
    // This call falls within the new interval, so column 0 is only collected.
    view.onResizeColumnsToContent(model.index(0, 0), model.index(0, 0));
    QCOMPARE(fitted.count(), 1);
    QCOMPARE(view.pendingColumns(), QList<int>{0});

    // Switched off, nothing is collected.
    view.setAutoResize(false);
    // With auto-resize off, column 2 is not added.
    view.onResizeColumnsToContent(model.index(0, 2), model.index(0, 2));
    QCOMPARE(view.pendingColumns(), QList<int>{0});
}

void TestScriptTreeView::expandFitsOnlyValidIndexes()
{
    QStandardItemModel model;
    auto* parent = new QStandardItem(QStringLiteral("parent"));
    parent->appendRow({new QStandardItem(QStringLiteral("a")), new QStandardItem(QStringLiteral("b"))});
    model.appendRow(parent);
    ScriptTreeView view;
    view.setModel(&model);
    QSignalSpy fitted(&view, &ScriptTreeView::columnsFitted);
    // An invalid index to onExpanded and a collapse of a valid node fit nothing.
    view.onExpanded(QModelIndex());
    view.onCollapsed(model.index(0, 0));
    QCOMPARE(fitted.count(), 0);
    // Expanding the parent fits its two columns at once, with no interval wait.
    view.expand(model.index(0, 0));
    QCOMPARE(fitted.count(), 1);
    QCOMPARE(fitted.at(0).at(0).value<QList<int>>(), (QList<int>{0, 1}));
    view.collapse(model.index(0, 0));
    QCOMPARE(fitted.count(), 1);
    QCOMPARE(view.selectionBehavior(), QAbstractItemView::SelectRows);
}

void TestScriptTreeView::showsTheScriptModel()
{
    ModelFixture fixture;
    ScriptTreeView view;
    view.setModel(fixture.model.get());
    QCOMPARE(view.model(), fixture.model.get());
    // Fitting the columns of the real script model must run without error; the model is expected
    // to have more than five top-level rows.
    view.resizeColumnsToContents();
    QVERIFY(view.model()->rowCount() > 5);
}

void TestScriptTreeView::printPageRows()
{
    LisarnPrintPage page(3, nullptr);
    QCOMPARE(page.number(), 3);
    QCOMPARE(page.objectName(), QStringLiteral("LisarnPrintPage"));
    QCOMPARE(page.sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
    page.addLine(7, QStringLiteral("Goto 0"));
    page.addLine(12345, QStringLiteral("Stop"));
    const QList<QWidget*> rows = page.findChildren<QWidget*>(QStringLiteral("LisarnPrintLine"));
    QCOMPARE(rows.size(), 2);
    const QList<QLabel*> labels = rows.at(0)->findChildren<QLabel*>();
    // Numbers are right-aligned in eight characters: 7 gets seven leading spaces and 12345 gets
    // three.
    QCOMPARE(labels.at(0)->text(), QStringLiteral("       7"));
    QCOMPARE(labels.at(1)->text(), QStringLiteral("Goto 0"));
    // Each row's layout puts 20 pixels between the number and the text.
    QCOMPARE(rows.at(0)->layout()->spacing(), 20);
    QCOMPARE(rows.at(1)->findChildren<QLabel*>().at(0)->text(), QStringLiteral("   12345"));
}

void TestScriptTreeView::menuBarIdentifier()
{
    LisarnMenuBar bar;
    auto* label = bar.findChild<QLabel*>(QStringLiteral("ScriptIdentifier"));
    QVERIFY(label);
    QCOMPARE(bar.cornerWidget(Qt::TopRightCorner), label);
    // The label's "style" property holds the style name "scriptidentifier".
    QCOMPARE(label->property("style").toString(), QStringLiteral("scriptidentifier"));
    bar.setScriptIdentifier(QStringLiteral("Script Bank: 2"));
    QCOMPARE(label->text(), QStringLiteral("Script Bank: 2"));
    bar.dumpWidgets(QPoint(1, 1));
}

QTEST_MAIN(TestScriptTreeView)
#include "tst_scripttreeview.moc"
