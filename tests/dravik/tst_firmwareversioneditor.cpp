// The firmware version cell editor and its delegates, offscreen: what the editor shows for each
// cell value, what it commits and under which role, and the delegate's editor life cycle in a
// real view.
#include "availablefwdelegate.h"
#include "availablefweditor.h"
#include "currentfwdelegate.h"
#include "devicedata.h"

#include <kvhandler.h>

#include <QComboBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

namespace {

// Builds a firmware record for the tests. Only the version, the build and the program type vary;
// the module type is fixed.
tFirmwareDetails details(const QString& version, const QString& build = QString(), int programType = 0)
{
    tFirmwareDetails d;
    d.moduleType = 0x0062;
    d.programType = programType;
    d.versionText = version;
    d.buildText = build;
    return d;
}

QString label(const tFirmwareDetails& d)
{
    return FirmwareVersion::fullVersionText(d);
}

// Three records, newest first, with a build only on the middle one, so its label reads
// "2.14-beta".
const QList<tFirmwareDetails> kThree{ details("2.15"), details("2.14", "beta"), details("2.10") };

// The delegate's cells are those of column 0; the device tree's own test is not needed here.
class ColumnZeroDelegate : public AvailableFWDelegate
{
public:
    using AvailableFWDelegate::AvailableFWDelegate;
    // Limits the delegate to column 0 so that column 1 can show the default editor in
    // `otherCellsPlain`.
    bool isDelegateCell(const QModelIndex& index) const override { return index.isValid() && index.column() == 0; }
};

// What the editor shows: "combo", "button", "bar" for its visible children, then the combo
// box's current text.
QString shown(AvailableFWEditor* e)
{
    // `isVisibleTo(e)` asks about visibility relative to the editor itself, so the check works
    // while the editor is never shown on screen.
    QStringList parts;
    if (e->findChild<QComboBox*>()->isVisibleTo(e))
        parts << QStringLiteral("combo");
    if (e->findChild<QPushButton*>()->isVisibleTo(e))
        parts << QStringLiteral("button");
    if (e->findChild<QProgressBar*>()->isVisibleTo(e))
        parts << QStringLiteral("bar");
    // The combo box text is always appended, even when the combo box is hidden; an empty editor
    // therefore yields "" or "on: ".
    parts << e->findChild<QComboBox*>()->currentText();
    return parts.join(QLatin1Char(' '));
}

} // namespace

class TestFirmwareVersionEditor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void newEditorShowsNothing();
    void fillTakesNewestWithoutCommit();
    void selectionLabelsCompared();
    void choiceAndUploadRequest();
    void progressAndEmptyList();

    void delegateFeedsEditor_data();
    void delegateFeedsEditor();
    void delegateCommitsRoles();
    void delegateEditorLifeCycle();
    void otherCellsPlain();
};

void TestFirmwareVersionEditor::initTestCase()
{
    // Registers the meta types before any test puts `tFirmwareDelegateDetails` into a QVariant, a
    // model cell or a watched signal.
    KVHandler::registerMetaTypes();
    qRegisterMetaType<tFirmwareDelegateDetails>("tFirmwareDelegateDetails");
}

void TestFirmwareVersionEditor::newEditorShowsNothing()
{
    AvailableFWEditor editor;
    QCOMPARE(shown(&editor), QString(""));
    QVERIFY(!editor.uploadRequested());
    QVERIFY(editor.selectedFW().versionText.isEmpty());
    auto* combo = editor.findChild<QComboBox*>();
    auto* button = editor.findChild<QPushButton*>();
    QCOMPARE(combo->toolTip(), QStringLiteral("Select version"));
    QCOMPARE(button->toolTip(), QStringLiteral("Start uploading"));
    QVERIFY(!button->icon().isNull());
    for (QWidget* w : { static_cast<QWidget*>(combo), static_cast<QWidget*>(button),
                        static_cast<QWidget*>(editor.findChild<QProgressBar*>()) })
        QVERIFY(w->property("uploadflat").toBool());
}

void TestFirmwareVersionEditor::fillTakesNewestWithoutCommit()
{
    AvailableFWEditor editor;
    QSignalSpy action(&editor, &AvailableFWEditor::sigActionRequested);
    // Filling the list selects 2.15, the first and newest entry, without emitting
    // `sigActionRequested`. The spy is attached before the fill so that this can be checked.
    editor.setAvailableFWs(kThree);
    QCOMPARE(shown(&editor), QStringLiteral("combo button 2.15"));
    QCOMPARE(label(editor.selectedFW()), QStringLiteral("2.15"));
    QCOMPARE(editor.findChild<QComboBox*>()->count(), 3);

    // A listed selection is shown; a refill keeps it.
    editor.setSelectedFW(details("2.10"));
    QCOMPARE(shown(&editor), QStringLiteral("combo button 2.10"));
    editor.setAvailableFWs(kThree);
    QCOMPARE(shown(&editor), QStringLiteral("combo button 2.10"));
    QCOMPARE(action.count(), 0);
}

void TestFirmwareVersionEditor::selectionLabelsCompared()
{
    AvailableFWEditor editor;
    editor.setAvailableFWs(kThree);
    // The combo box looks up exact text, so it stays at 2.15; the selection follows the combo
    // box's text among the listed records.
    editor.setSelectedFW(details("2.14", "BETA"));
    // The combo box matches item text exactly, so "2.14-BETA" finds no item. The selection then
    // follows the combo box's current text and becomes the 2.15 record.
    QCOMPARE(shown(&editor), QStringLiteral("combo button 2.15"));
    QCOMPARE(label(editor.selectedFW()), QStringLiteral("2.15"));

    // A selection no entry has stays as given when the combo box's text matches none either.
    AvailableFWEditor lone;
    // With no list at all, the given record is kept unchanged.
    lone.setSelectedFW(details("9.00"));
    QCOMPARE(label(lone.selectedFW()), QStringLiteral("9.00"));
}

void TestFirmwareVersionEditor::choiceAndUploadRequest()
{
    AvailableFWEditor editor;
    editor.setAvailableFWs(kThree);
    QSignalSpy action(&editor, &AvailableFWEditor::sigActionRequested);
    auto* combo = editor.findChild<QComboBox*>();
    auto* button = editor.findChild<QPushButton*>();

    // A user choice emits one action and clears any pending upload request.
    combo->setCurrentIndex(1);
    QCOMPARE(action.count(), 1);
    QCOMPARE(label(editor.selectedFW()), QStringLiteral("2.14-beta"));
    QVERIFY(!editor.uploadRequested());

    // The upload button emits a second action and sets `uploadRequested`, keeping the chosen
    // record.
    button->click();
    QCOMPARE(action.count(), 2);
    QVERIFY(editor.uploadRequested());
    QCOMPARE(label(editor.selectedFW()), QStringLiteral("2.14-beta"));

    // Choosing again after an upload request clears the request, so the request holds only until
    // the next choice.
    combo->setCurrentIndex(2);
    QCOMPARE(action.count(), 3);
    QVERIFY(!editor.uploadRequested());

    // A text no record has clears the selection and commits nothing.
    editor.selectedFWChanged(QStringLiteral("7.00"));
    QCOMPARE(action.count(), 3);
    QVERIFY(editor.selectedFW().versionText.isEmpty());
}

void TestFirmwareVersionEditor::progressAndEmptyList()
{
    AvailableFWEditor editor;
    editor.setAvailableFWs(kThree);
    editor.setSelectedFW(details("2.14", "beta"));
    editor.findChild<QPushButton*>()->click();
    // Setting progress hides the combo box and button, shows the bar, and drops the upload
    // request. The bar text has the form "percent% - label".
    editor.setUploadProgress(42);
    QVERIFY(!editor.uploadRequested());
    QCOMPARE(shown(&editor), QStringLiteral("bar 2.14-beta"));
    QCOMPARE(editor.findChild<QProgressBar*>()->text(), QStringLiteral("42% - 2.14-beta"));

    // An empty list hides chooser and button; the button commits nothing then.
    QSignalSpy action(&editor, &AvailableFWEditor::sigActionRequested);
    editor.setAvailableFWs({});
    QCOMPARE(shown(&editor), QString(""));
    // The button slot is called directly because the button is hidden. With an empty list, it
    // still commits nothing.
    editor.uploadButtonClicked(false);
    QCOMPARE(action.count(), 0);
}

void TestFirmwareVersionEditor::delegateFeedsEditor_data()
{
    // Cell values in turn; after each, what the editor shows and whether it is enabled.
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QStringList>("expected");

    tFirmwareDelegateDetails d;
    d.selected = details("2.14", "beta");
    d.available = kThree;
    const QVariant detailsValue = QVariant::fromValue(d);

    QTest::newRow("details, then no choice, then details again")
        << QVariantList{ detailsValue, -1, detailsValue }
        << QStringList{ "on: combo button 2.14-beta", "off: combo button 2.14-beta", "on: combo button 2.14-beta" };
    QTest::newRow("no choice, then a percentage")
        << QVariantList{ detailsValue, -1, 0 } << QStringList{ "on: combo button 2.14-beta", "off: combo button 2.14-beta",
                                                              "on: bar 2.14-beta" };
    QTest::newRow("progress, then back to the chooser")
        << QVariantList{ detailsValue, 57, detailsValue }
        << QStringList{ "on: combo button 2.14-beta", "on: bar 2.14-beta", "on: combo button 2.14-beta" };
    QTest::newRow("anything else is empty")
        << QVariantList{ detailsValue, QStringLiteral("text"), QVariant() }
        << QStringList{ "on: combo button 2.14-beta", "on: ", "on: " };
}

void TestFirmwareVersionEditor::delegateFeedsEditor()
{
    QFETCH(QVariantList, values);
    QFETCH(QStringList, expected);

    QStandardItemModel model(1, 2);
    QTableView view;
    view.setModel(&model);
    auto* delegate = new ColumnZeroDelegate(20, &view);
    view.setItemDelegate(delegate);
    const QModelIndex cell = model.index(0, 0);
    model.setData(cell, values.first(), Qt::DisplayRole);
    // The editor is opened persistently, so the same widget is reused for every later `setData`,
    // which the delegate must then pass to it.
    view.openPersistentEditor(cell);
    auto* editor = qobject_cast<AvailableFWEditor*>(view.indexWidget(cell));
    QVERIFY(editor);

    QStringList seen;
    for (int i = 0; i < values.size(); ++i) {
        // The first value is written before the editor opens, so each later value is written only
        // from the second step on.
        if (i > 0)
            model.setData(cell, values.at(i), Qt::DisplayRole);
        seen << (editor->isEnabled() ? QStringLiteral("on: ") : QStringLiteral("off: ")) + shown(editor);
    }
    QCOMPARE(seen, expected);
}

void TestFirmwareVersionEditor::delegateCommitsRoles()
{
    QStandardItemModel model(1, 2);
    QTableView view;
    view.setModel(&model);
    view.setItemDelegate(new ColumnZeroDelegate(20, &view));
    const QModelIndex cell = model.index(0, 0);
    tFirmwareDelegateDetails d;
    d.available = kThree;
    model.setData(cell, QVariant::fromValue(d), Qt::DisplayRole);
    view.openPersistentEditor(cell);
    auto* editor = qobject_cast<AvailableFWEditor*>(view.indexWidget(cell));
    QVERIFY(editor);

    // Every choice and upload request written to the cell, in order: role and label.
    QStringList writes;
    // The handler records only roles UserRole + 2 and UserRole + 3. The expected list shows that 2
    // is written on each choice and 3 on an upload request.
    connect(&model, &QStandardItemModel::dataChanged, this,
            [&](const QModelIndex& i, const QModelIndex&, const QVector<int>& roles) {
                for (int role : roles) {
                    if (role == Qt::UserRole + 2 || role == Qt::UserRole + 3)
                        writes << QStringLiteral("%1 %2").arg(role - Qt::UserRole).arg(label(i.data(role).value<tFirmwareDetails>()));
                }
            });

    editor->findChild<QComboBox*>()->setCurrentIndex(2);
    editor->findChild<QPushButton*>()->click();
    editor->findChild<QComboBox*>()->setCurrentIndex(0);
    // The order is choice 2.10, then upload of 2.10, then choice 2.15. An upload request writes
    // only role 3, not role 2 again.
    QCOMPARE(writes, QStringList({ "2 2.10", "3 2.10", "2 2.15" }));
    // After a commit, the editor's size hint is stored in the cell under SizeHintRole.
    QCOMPARE(cell.data(Qt::SizeHintRole).toSize(), editor->sizeHint());

    // The stored size becomes the cell's size hint.
    ColumnZeroDelegate* delegate = static_cast<ColumnZeroDelegate*>(view.itemDelegate());
    QStyleOptionViewItem option;
    QCOMPARE(delegate->sizeHint(option, cell), editor->sizeHint());

    // A request from anything but an editor commits nothing.
    QSignalSpy commits(delegate, &QAbstractItemDelegate::commitData);
    // Invoked directly rather than from an editor's signal, the slot has no editor to read from,
    // so no `commitData` may follow.
    QMetaObject::invokeMethod(delegate, "slotPriActionRequested");
    QCOMPARE(commits.count(), 0);
}

void TestFirmwareVersionEditor::delegateEditorLifeCycle()
{
    QStandardItemModel model(2, 2);
    QTableView view;
    view.setModel(&model);
    auto* delegate = new ColumnZeroDelegate(24, &view);
    view.setItemDelegate(delegate);
    view.resize(400, 200);
    // The delegate reports that it uses persistent editors, so the view keeps its editors open
    // rather than opening them only on edit.
    QVERIFY(delegate->hasPersistentEditor());

    const QModelIndex cell = model.index(1, 0);
    view.openPersistentEditor(cell);
    QPointer<QWidget> editor = view.indexWidget(cell);
    QVERIFY(qobject_cast<AvailableFWEditor*>(editor));
    QStyleOptionViewItem option;
    option.rect = QRect(3, 4, 150, 28);
    // The editor takes exactly the rectangle from the style option, with no margin added.
    delegate->updateEditorGeometry(editor, option, cell);
    QCOMPARE(editor->geometry(), option.rect);

    view.closePersistentEditor(cell);
    // The QPointer is still set because the editor is scheduled for deletion rather than deleted
    // at once. Only flushing the DeferredDelete events clears it.
    QVERIFY(editor); // deleted later, not at once
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!editor);

    CurrentFWDelegate plain(&view);
    // CurrentFWDelegate must still be a QStyledItemDelegate, as the cast shows.
    QVERIFY(qobject_cast<QStyledItemDelegate*>(&plain));
}

void TestFirmwareVersionEditor::otherCellsPlain()
{
    QStandardItemModel model(1, 2);
    model.setData(model.index(0, 1), QStringLiteral("text"));
    QTableView view;
    view.setModel(&model);
    view.setItemDelegate(new ColumnZeroDelegate(20, &view));
    const QModelIndex other = model.index(0, 1);
    // Column 1 is not a delegate cell, so the view gets an ordinary editor, and closing it leaves
    // the cell's text as it was.
    view.openPersistentEditor(other);
    QWidget* editor = view.indexWidget(other);
    QVERIFY(editor);
    QVERIFY(!qobject_cast<AvailableFWEditor*>(editor));
    view.closePersistentEditor(other);
    QCOMPARE(model.data(other).toString(), QStringLiteral("text"));

    // A delegate whose parent is no view of the device tree has no cells of its own.
    QStandardItemModel plainModel(1, 1);
    QTableView plainView;
    plainView.setModel(&plainModel);
    // The real `isDelegateCell` is used here; with a plain QTableView as parent, it reports no
    // cells at all.
    AvailableFWDelegate real(20, &plainView);
    QVERIFY(!real.isDelegateCell(plainModel.index(0, 0)));
}

QTEST_MAIN(TestFirmwareVersionEditor)
#include "tst_firmwareversioneditor.moc"
