// The fluorophore edit dialog and its input fields: the order and texts of Save's checks, what
// each mode writes, and the colouring of the fields.
#include "fluorophoreeditdialog.h"
#include "fluorophorelineedit.h"
#include "fluorophoretextedit.h"

#include <QCompleter>
#include <QLabel>
#include <QPushButton>
#include <QStringListModel>
#include <QAbstractItemView>
#include <QtTest>

namespace {

// The exact style sheet the dialog puts on a field it marks as bad. The checks compare whole
// strings, so any change of colour or spacing in the dialog must be copied here.
const QString kRed = QStringLiteral("background-color: rgb(255, 191, 191);");

// Builds a record whose four numbers lie inside the ranges Save enforces: 300 to 1100 for peaks
// and 10 to 500 for widths, going by the expected messages. A test then fails only on the field it
// changes.
tFluorophoreDetails defaults()
{
    tFluorophoreDetails record;
    record.FluorophoreName = QStringLiteral("eGFP");
    record.FluorophoreDesc = QStringLiteral("green");
    record.ExcitationPeakWL = 450;
    record.ExcitationBW = 100;
    record.EmissionPeakWL = 550;
    record.EmissionBW = 100;
    return record;
}

// Finds a child line edit by object name and returns null if none has that name. The callers
// dereference the result directly, so every name they pass must exist in the dialog.
FluorophoreLineEdit* field(QDialog& dialog, const char* name)
{
    return dialog.findChild<FluorophoreLineEdit*>(QLatin1String(name));
}

QLabel* label(QDialog& dialog, const char* name)
{
    return dialog.findChild<QLabel*>(QLatin1String(name));
}

} // namespace

// Each slot builds its own dialog over a local record, so the slots share no state and can run in
// any order.
class TestFluorophoreEditDialog : public QObject
{
    Q_OBJECT

private slots:
    void saveChecks_data();
    void saveChecks();
    void whatEachModeWrites_data();
    void whatEachModeWrites();
    void colouring();
    void cancelAfterFailedSaveKeepsRecord();
    void typeAndInformationLines();
    void lineEditCompleterOnEmptyField();
};

// Each row gives a mode, a name, four numeric texts and the message Save must show. An empty
// message means Save accepts. The rows also fix which check wins when several fields are bad:
// "empty name first" has every number at 0, yet only the name message appears.
void TestFluorophoreEditDialog::saveChecks_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("values"); // ex peak, ex bw, em peak, em bw
    QTest::addColumn<QString>("message");

    const QStringList good{"450", "100", "550", "100"};
    QTest::newRow("defaults") << 1 << "eGFP" << good << QString();
    // The range ends themselves pass: 300 and 10 at the low end, 1100 and 500 at the high end.
    QTest::newRow("bounds included low") << 1 << "a" << QStringList{"300", "10", "300", "10"} << QString();
    QTest::newRow("bounds included high") << 1 << "a" << QStringList{"1100", "500", "1100", "500"} << QString();
    QTest::newRow("empty name first") << 1 << "" << QStringList{"0", "0", "0", "0"}
                                      << "Fluorophore Name can't be empty.";
    // Only an empty name is refused. Three blanks pass the check and are stored trimmed, so the
    // caller gets an empty name.
    QTest::newRow("blank name passes") << 1 << "   " << good << QString();
    // Every numeric value here is out of range, but only the excitation peak message appears, so
    // that check comes first among the numbers.
    QTest::newRow("ex peak") << 1 << "a" << QStringList{"1200", "5", "0", "0"}
                             << "Invalid Excitation WL 300.00 to 1100.00";
    // Text that does not parse, such as "12a", gets the same range message as a number out of
    // range.
    QTest::newRow("ex peak not a number") << 1 << "a" << QStringList{"12a", "100", "550", "100"}
                                          << "Invalid Excitation WL 300.00 to 1100.00";
    QTest::newRow("ex bw") << 1 << "a" << QStringList{"450", "5", "0", "0"} << "Invalid Excitation BW 10.00 to 500.00";
    // 299.99 lies just under 300, so the lower bound is compared exactly and not rounded.
    QTest::newRow("em peak") << 1 << "a" << QStringList{"450", "100", "299.99", "5"}
                             << "Invalid Emission WL 300.00 to 1100.00";
    QTest::newRow("em bw") << 1 << "a" << QStringList{"450", "100", "550", "500.01"}
                           << "Invalid Emission BW 10.00 to 500.00";
    // In modes 0 and 2 the bandwidths are not checked: zeros pass in mode 0, and 5 and "x" pass in
    // mode 2.
    QTest::newRow("mode 0 hidden bw") << 0 << "a" << QStringList{"450", "0", "550", "0"} << QString();
    QTest::newRow("mode 2 hidden bw") << 2 << "a" << QStringList{"450", "5", "550", "x"} << QString();
    // The peaks are still checked in modes 0 and 2, even though those fields are read-only there.
    QTest::newRow("mode 0 peak checked") << 0 << "a" << QStringList{"0", "0", "550", "0"}
                                         << "Invalid Excitation WL 300.00 to 1100.00";
    QTest::newRow("mode 2 em peak checked") << 2 << "a" << QStringList{"450", "0", "1100.5", "0"}
                                            << "Invalid Emission WL 300.00 to 1100.00";
}

void TestFluorophoreEditDialog::saveChecks()
{
    QFETCH(int, mode);
    QFETCH(QString, name);
    QFETCH(QStringList, values);
    QFETCH(QString, message);

    tFluorophoreDetails record = defaults();
    FluorophoreEditDialog dialog(QStringLiteral("t"), &record, mode);
    field(dialog, "nameField")->setText(name);
    const char* names[] = {"exPeakField", "exBandwidthField", "emPeakField", "emBandwidthField"};
    for (int i = 0; i < 4; ++i)
        field(dialog, names[i])->setText(values.at(i));
    // The spy is attached before Save, so a successful save's accepted() is counted exactly once.
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    // A stale message goes into the label first. A passing save must then clear it to empty, and a
    // failing one must replace it.
    dialog.setMessageText(QStringLiteral("stale"));
    // The save slot is called directly, so the dialog never needs to be shown.
    dialog.priSaveButtonClicked();

    QCOMPARE(label(dialog, "messageLine")->text(), message);
    QCOMPARE(accepted.count(), message.isEmpty() ? 1 : 0);
    if (message.isEmpty()) {
        // Stored names are trimmed: a name of blanks reaches the caller empty.
        QCOMPARE(record.FluorophoreName, name.trimmed());
    } else {
        // A refused save writes nothing to the record, not even the name that was typed.
        QCOMPARE(record.FluorophoreName, QStringLiteral("eGFP"));
    }
    // Only the empty-name row gets here. Save stops at the name check and marks that field.
    if (name.isEmpty()) {
        QCOMPARE(field(dialog, "nameField")->styleSheet(), kRed);
        // The numeric fields keep the colour they had (red from the start, zero values).
        QCOMPARE(field(dialog, "exPeakField")->styleSheet(), kRed);
    }
}

// Pairs each mode number with whether Save copies the four numbers back. The row labels are this
// test's names for modes 0, 1 and 2.
void TestFluorophoreEditDialog::whatEachModeWrites_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("writesNumbers");
    QTest::newRow("review") << 0 << false;
    QTest::newRow("manual") << 1 << true;
    QTest::newRow("imported") << 2 << false;
}

void TestFluorophoreEditDialog::whatEachModeWrites()
{
    QFETCH(int, mode);
    QFETCH(bool, writesNumbers);
    tFluorophoreDetails record = defaults();
    // A non-empty origin that no mode may overwrite on save.
    record.DataPointsOrigin = QStringLiteral("origin");
    FluorophoreEditDialog dialog(QStringLiteral("t"), &record, mode);
    // Only mode 1 makes the peaks editable and shows the bandwidth field and the note label.
    // isVisibleTo is used because the dialog is never shown.
    QCOMPARE(field(dialog, "exPeakField")->isReadOnly(), mode != 1);
    QCOMPARE(field(dialog, "emPeakField")->isReadOnly(), mode != 1);
    QCOMPARE(field(dialog, "exBandwidthField")->isVisibleTo(&dialog), mode == 1);
    QCOMPARE(label(dialog, "noteLabel")->isVisibleTo(&dialog), mode == 1);

    // Blanks on both sides of the name check that every mode trims on save: "  Venus " is stored
    // as "Venus".
    field(dialog, "nameField")->setText(QStringLiteral("  Venus "));
    // The description is stored exactly as typed, with its markup and line break, and is not
    // trimmed.
    dialog.findChild<FluorophoreTextEdit*>()->setPlainText(QStringLiteral("<b>yellow</b>\nline 2"));
    // setText fills even read-only fields, so modes 0 and 2 receive new numbers too, and Save must
    // still ignore them.
    field(dialog, "exPeakField")->setText(QStringLiteral("500"));
    field(dialog, "exBandwidthField")->setText(QStringLiteral("20"));
    field(dialog, "emPeakField")->setText(QStringLiteral("600"));
    field(dialog, "emBandwidthField")->setText(QStringLiteral("30"));
    // Clicks the real button, so the link from saveButton to the save slot is covered as well.
    dialog.findChild<QPushButton*>(QStringLiteral("saveButton"))->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));

    QCOMPARE(record.FluorophoreName, QStringLiteral("Venus"));
    QCOMPARE(record.FluorophoreDesc, QStringLiteral("<b>yellow</b>\nline 2"));
    QCOMPARE(record.DataPointsOrigin, QStringLiteral("origin"));
    // Modes 0 and 2 keep the record's numbers: 450 stays although 500 was typed.
    QCOMPARE(record.ExcitationPeakWL, writesNumbers ? 500.0 : 450.0);
    QCOMPARE(record.ExcitationBW, writesNumbers ? 20.0 : 100.0);
    QCOMPARE(record.EmissionPeakWL, writesNumbers ? 600.0 : 550.0);
    QCOMPARE(record.EmissionBW, writesNumbers ? 30.0 : 100.0);
}

void TestFluorophoreEditDialog::colouring()
{
    tFluorophoreDetails record = defaults();
    FluorophoreEditDialog dialog(QStringLiteral("t"), &record, 1);
    for (const char* name : {"exPeakField", "exBandwidthField", "emPeakField", "emBandwidthField"})
        QCOMPARE(field(dialog, name)->styleSheet(), QString());
    // Numbers are shown with two decimals, so 450 appears as "450.00".
    QCOMPARE(field(dialog, "exPeakField")->text(), QStringLiteral("450.00"));

    // A record with no values set. Its numbers fall outside the ranges, so every numeric field of
    // its dialog opens red.
    tFluorophoreDetails zero;
    FluorophoreEditDialog zeroDialog(QStringLiteral("t"), &zero, 1);
    for (const char* name : {"exPeakField", "exBandwidthField", "emPeakField", "emBandwidthField"})
        QCOMPARE(field(zeroDialog, name)->styleSheet(), kRed);

    // While typing, only text that does not parse is red; Save checks the range.
    FluorophoreLineEdit* peak = field(dialog, "exPeakField");
    // Clears the field and then sends key clicks, so the check that runs on typing is exercised,
    // not just setText.
    peak->clear();
    // "1200" parses, so the field stays white while typing although it is out of range. Only Save
    // turns it red.
    QTest::keyClicks(peak, QStringLiteral("1200"));
    QCOMPARE(peak->styleSheet(), QString());
    dialog.priSaveButtonClicked();
    QCOMPARE(peak->styleSheet(), kRed);
    QCOMPARE(label(dialog, "messageLine")->text(), QStringLiteral("Invalid Excitation WL 300.00 to 1100.00"));

    FluorophoreLineEdit* width = field(dialog, "exBandwidthField");
    width->clear();
    // "12" stays white. The added "a" makes "12a", which does not parse, and the field turns red
    // at once.
    QTest::keyClicks(width, QStringLiteral("12"));
    QCOMPARE(width->styleSheet(), QString());
    QTest::keyClick(width, Qt::Key_A);
    QCOMPARE(width->styleSheet(), kRed);

    // A red name field turns white as soon as the user types into it.
    FluorophoreLineEdit* name = field(dialog, "nameField");
    // With the name empty, Save stops at the name check and marks the name field red.
    name->clear();
    dialog.priSaveButtonClicked();
    QCOMPARE(name->styleSheet(), kRed);
    // Any keystroke clears the red from the name field without waiting for another Save.
    QTest::keyClick(name, Qt::Key_X);
    QCOMPARE(name->styleSheet(), QString());

    // The C locale: a comma is no decimal point.
    FluorophoreLineEdit numeric(true);
    // The range 0 to 10 makes 2.5 both numeric and in range, so isInputValid holds once the text
    // uses a dot.
    numeric.setNumericRange(0, 10);
    numeric.setText(QStringLiteral("2,5"));
    QVERIFY(!numeric.isInputNumeric());
    numeric.setText(QStringLiteral("2.5"));
    QVERIFY(numeric.isInputValid());
    QCOMPARE(numeric.numericValue(), 2.5);
}

void TestFluorophoreEditDialog::cancelAfterFailedSaveKeepsRecord()
{
    tFluorophoreDetails record = defaults();
    FluorophoreEditDialog dialog(QStringLiteral("t"), &record, 1);
    field(dialog, "nameField")->setText(QStringLiteral("other"));
    // 5 is under the bandwidth minimum of 10, so Save refuses with the emission BW message and
    // does not accept.
    field(dialog, "emBandwidthField")->setText(QStringLiteral("5"));
    dialog.priSaveButtonClicked();
    QCOMPARE(label(dialog, "messageLine")->text(), QStringLiteral("Invalid Emission BW 10.00 to 500.00"));
    // Cancel after a refused save must leave the record as built: the name and EmissionBW keep
    // their defaults although the fields hold other input.
    dialog.findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(record.FluorophoreName, QStringLiteral("eGFP"));
    QCOMPARE(record.EmissionBW, 100.0);
    // The fields keep the input for another run.
    QCOMPARE(field(dialog, "nameField")->text(), QStringLiteral("other"));
}

void TestFluorophoreEditDialog::typeAndInformationLines()
{
    // The two records differ only in origin. An empty origin is labelled MAN and this file origin
    // CSV, in all three modes.
    tFluorophoreDetails manual = defaults();
    tFluorophoreDetails imported = defaults();
    imported.DataPointsOrigin = QStringLiteral("/data/dyes.csv");
    // The same records serve each mode; building a dialog without saving does not change them.
    for (int mode : {0, 1, 2}) {
        FluorophoreEditDialog manualDialog(QStringLiteral("t"), &manual, mode);
        FluorophoreEditDialog importedDialog(QStringLiteral("t"), &imported, mode);
        QCOMPARE(label(manualDialog, "typeLabel")->text(), QStringLiteral("MAN"));
        QCOMPARE(label(importedDialog, "typeLabel")->text(), QStringLiteral("CSV"));
        QLabel* information = label(manualDialog, "informationLine");
        // The information line is visible only in mode 0, yet it holds its default text in every
        // mode.
        QCOMPARE(information->isVisibleTo(&manualDialog), mode == 0);
        QCOMPARE(information->text(), QStringLiteral("Importing fluorophore 1 of 1"));
        // setInformationText replaces the whole text.
        manualDialog.setInformationText(QStringLiteral("Importing 2 of 3 fluorophores."));
        QCOMPARE(information->text(), QStringLiteral("Importing 2 of 3 fluorophores."));
        // In every mode the dialog is window-modal, has no context-help button, and has Save as
        // default so Return saves.
        QCOMPARE(manualDialog.windowModality(), Qt::WindowModal);
        QVERIFY(!(manualDialog.windowFlags() & Qt::WindowContextHelpButtonHint));
        QVERIFY(manualDialog.findChild<QPushButton*>(QStringLiteral("saveButton"))->isDefault());
    }
    // Messages may quote a name from a file: never read as markup.
    FluorophoreEditDialog dialog(QStringLiteral("t"), &manual, 1);
    QCOMPARE(label(dialog, "messageLine")->textFormat(), Qt::PlainText);
}

void TestFluorophoreEditDialog::lineEditCompleterOnEmptyField()
{
    QWidget window;
    // false builds a field that is not numeric, like the name field. The parent window lets it be
    // shown for the pop-up.
    auto* edit = new FluorophoreLineEdit(false, &window);
    // The completer holds two names while the field stays empty.
    QStringListModel names({QStringLiteral("Cy5"), QStringLiteral("eGFP")});
    auto* completer = new QCompleter(&names, edit);
    edit->setCompleter(completer);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Backspace on an empty field must still open the pop-up. A count of 2 shows no prefix
    // filtered the names.
    QTest::keyClick(edit, Qt::Key_Backspace);
    // QTRY waits because the pop-up may open only after events are processed.
    QTRY_VERIFY(completer->popup()->isVisible());
    QCOMPARE(completer->completionCount(), 2);
}

QTEST_MAIN(TestFluorophoreEditDialog)
#include "tst_fluorophoreeditdialog.moc"
