// The sequence builder: controls, per-bank storage, files, the overwrite question, script
// generation for set and run, and run tracking.

#include "comboboxng.h"
#include "lisarndatahandler.h"
#include "scrollareang.h"
#include "sequencelistitemwidget.h"
#include "sequencelistwidget.h"
#include "sequencetesthelpers.h"
#include "../storefixture.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// Key under which the widget stores each bank's sequence. stored() reads back with the same key.
const QString DeviceId = QStringLiteral("LSN-0042");
// Fixed time returned by the currentDateTime prompt, so "last edited" labels and stored records
// can be compared exactly.
const QString Stamp = QStringLiteral("2026-01-02 03:04:05");
const QString NoTime = QStringLiteral("????" "-??" "-??" " ??:??:??");

// A builder on a fresh store whose prompts are answered by the test.
class Builder
{
public:
    // With withStore false the store stays null, and the widget is built without one.
    // filesWithoutStoreDoNothing uses this.
    explicit Builder(bool withStore = true)
    {
        if (withStore)
            store = fixture.open();
        widget = std::make_unique<SequenceListWidget>(DeviceId, QStringLiteral("view"), store);
        // Each prompt records its question in a list and returns an answer held in a field. A test
        // sets the answer before clicking and checks the recorded text afterwards.
        LisarnEditorPrompts prompts;
        prompts.currentDateTime = [] { return QDateTime::fromString(Stamp, QStringLiteral("yyyy-MM-dd hh:mm:ss")); };
        prompts.confirmOverwrite = [this](QWidget*, const QString& title, const QString& text) {
            overwriteQuestions << title + QLatin1Char('|') + text;
            return overwriteAnswer;
        };
        prompts.confirmCreateFolder = [this](QWidget*, const QString&, const QString& text) {
            folderQuestions << text;
            return folderAnswer;
        };
        prompts.saveFileName = [this](QWidget*, const QString& caption, const QString& folder, const QString& filter) {
            dialogs << caption + QLatin1Char('|') + folder + QLatin1Char('|') + filter;
            return fileAnswer;
        };
        // Open shares the save recorder, so dialogs lists both kinds in call order. An empty
        // fileAnswer leaves the builder as it was, as the second load in
        // twentyStepFileShowsAndStoresSixteen shows.
        prompts.openFileName = prompts.saveFileName;
        prompts.showFailure = [this](QWidget*, const QString&, const QString& text) { failures << text; };
        widget->setPrompts(prompts);
        list = widget->findChild<ScrollAreaNG*>();
        bankBox = widget->findChild<ComboBoxNG*>();
        // The loop-count editor has no type of its own, so it is found by its tool tip.
        loopCount = editorWithToolTip(widget.get(), QStringLiteral("Number of times to run sequence."));
    }

    QPushButton* button(const char* type) const { return childOfType<QPushButton>(widget.get(), type); }
    // The details line edits in creation order: index 0 is the title and 1 the author, as
    // bankChangeShowsStoredSequence checks. Any other index gives null.
    QLineEdit* edit(int which) const
    {
        QList<QLineEdit*> edits;
        for (QLineEdit* e : widget->findChildren<QLineEdit*>()) {
            if (e->property("type").toString() == QLatin1String("details-lineedit"))
                edits << e;
        }
        return edits.value(which);
    }
    // The last-edited label is the "text" label containing '-'. Both Stamp and NoTime contain one.
    QLabel* lastEdited() const
    {
        const QList<QLabel*> labels = widget->findChildren<QLabel*>();
        for (QLabel* label : labels) {
            if (label->property("type").toString() == QLatin1String("text") && label->text().contains(QLatin1Char('-')))
                return label;
        }
        return nullptr;
    }
    SequenceListItemWidget* step(int index) const
    {
        return qobject_cast<SequenceListItemWidget*>(list->listItemAt(index));
    }
    void addSteps(int count)
    {
        for (int i = 0; i < count; ++i)
            button("step-add-button")->click();
    }
    tSequenceData stored(int bank) const
    {
        tSequenceData sequence;
        sequence.loopCount = -5.0; // tells "nothing stored" from a stored default
        store->sequenceLoad(DeviceId, bank, &sequence);
        return sequence;
    }

    StoreFixture fixture;
    LisarnDataHandler* store = nullptr;
    std::unique_ptr<SequenceListWidget> widget;
    ScrollAreaNG* list = nullptr;
    ComboBoxNG* bankBox = nullptr;
    LineEditNumberNG* loopCount = nullptr;
    bool overwriteAnswer = true;
    bool folderAnswer = true;
    QString fileAnswer;
    QStringList overwriteQuestions;
    QStringList folderQuestions;
    QStringList dialogs;
    QStringList failures;
};

// Step titles run S1, S2, … and wavelengths 400, 401, …, so a step's position can be read from
// either.
tSequenceData sequenceWithSteps(int count)
{
    tSequenceData sequence;
    sequence.title = QStringLiteral("Long");
    sequence.author = QStringLiteral("Lab");
    sequence.lastEdited = QStringLiteral("2025-03-04 05:06:07");
    sequence.loopCount = 4.0;
    for (int i = 0; i < count; ++i)
        sequence.steps << step(QStringLiteral("S%1").arg(i + 1), 0, 1.0, 400.0 + i, 10.0, 1.0, 0.5);
    return sequence;
}

// True only when the file opens and every byte is written.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TstSequenceListWidget : public QObject
{
    Q_OBJECT

private slots:
    void newBuilderControls();
    void addedStepsAreStoredPerBank();
    void sixteenStepsAtMost();
    void bankChangeShowsStoredSequence();
    void titleTypingStoresWithoutDataSignal();
    void movingSteps();
    void selectingAndEditingStepsSetsTheFilter();
    void powerRangeOnlyForMatchingSteps();
    void twentyStepFileShowsAndStoresSixteen();
    void endlessLoopSurvivesSaveAndLoad();
    void saveToMissingFolder();
    void titleOutsideLatin1IsKept();
    void filesWithoutStoreDoNothing();
    void notASequenceFileChangesNothing();
    void overwriteQuestionOncePerBankChoice();
    void bankWithoutScriptIsNeverAsked();
    void setScriptGeneratesWholeSequence();
    void runSequenceTracksRunningStep();
    void runStepWalksTheSequence();
    void runOfAnotherBank();
    void stopRequest();
};

void TstSequenceListWidget::newBuilderControls()
{
    Builder b;
    // A new builder has no bank (-1), eight banks to choose from, and no steps. Only adding and
    // loading are offered.
    QCOMPARE(b.widget->sequenceScriptBankId(), -1);
    QCOMPARE(b.bankBox->currentIndex(), -1);
    QCOMPARE(b.bankBox->count(), 8);
    QCOMPARE(b.list->listItemCount(), 0);

    for (const char* type : {"step-up-button", "step-dn-button", "set-script-button", "exec-step-button",
                             "exec-sequence-button", "seq-save-button", "exec-stop-button"})
        QVERIFY2(!b.button(type)->isEnabled(), type);
    for (const char* type : {"step-add-button", "seq-load-button"})
        QVERIFY2(b.button(type)->isEnabled(), type);
    QVERIFY(b.bankBox->isEnabled());
    QVERIFY(b.loopCount->isEnabled());
    QCOMPARE(b.loopCount->value(), 1.0);
    QVERIFY(b.edit(0)->isEnabled());
    QVERIFY(b.edit(1)->isEnabled());
    // The title takes at most 80 characters.
    QCOMPARE(b.edit(0)->maxLength(), 80);
    // The stop button's text is a space until a loop counter is shown.
    QCOMPARE(b.button("exec-stop-button")->text(), QStringLiteral(" "));
    QCOMPARE(b.lastEdited()->text(), NoTime);
}

void TstSequenceListWidget::addedStepsAreStoredPerBank()
{
    Builder b;
    b.widget->setSequenceScriptBankId(2);
    // A new step takes wavelength, bandwidth and power from the filter setting given here. Its
    // other fields keep the defaults seen in tst_sequencelistitemwidget.
    b.widget->setWavelengthBandwidthPower(520.0, 12.0, 2.5);
    QSignalSpy dataChanged(b.widget.get(), &SequenceListWidget::sigSequenceDataChanged);
    b.addSteps(1);

    // One add gives one data report, stamps the label and stores to bank 2 only. Bank 3 still
    // reads back the -5 marker.
    QCOMPARE(dataChanged.count(), 1);
    const tStepDataEntry expected = step(QString(), 0, 1.0, 520.0, 12.0, 2.5, 0.001);
    QCOMPARE(b.step(0)->stepData(), expected);
    QCOMPARE(b.lastEdited()->text(), Stamp);
    const tSequenceData stored = b.stored(2);
    QCOMPARE(stored.steps.size(), 1);
    QCOMPARE(stored.steps.at(0), expected);
    QCOMPARE(stored.lastEdited, Stamp);
    QCOMPARE(b.stored(3).loopCount, -5.0);

    // With a step the whole-sequence actions and saving are offered; run step needs a current step.
    QVERIFY(b.button("set-script-button")->isEnabled());
    QVERIFY(b.button("exec-sequence-button")->isEnabled());
    QVERIFY(b.button("seq-save-button")->isEnabled());
    QVERIFY(!b.button("exec-step-button")->isEnabled());
    b.list->listItemSetCurrent(b.step(0));
    QVERIFY(b.button("exec-step-button")->isEnabled());

    // Deleting the step stores the empty sequence.
    QTest::mouseClick(childOfType<QPushButton>(b.step(0), "delete-button"), Qt::LeftButton);
    QCOMPARE(b.list->listItemCount(), 0);
    QCOMPARE(b.stored(2).steps.size(), 0);
    QVERIFY(!b.button("set-script-button")->isEnabled());
}

void TstSequenceListWidget::sixteenStepsAtMost()
{
    Builder b;
    // Sixteen steps at most: after 15 adding is still offered, and the sixteenth add turns the
    // button off.
    b.addSteps(15);
    QVERIFY(b.button("step-add-button")->isEnabled());
    b.addSteps(1);
    QCOMPARE(b.list->listItemCount(), 16);
    QVERIFY(!b.button("step-add-button")->isEnabled());
    // No bank selected: the label is stamped, nothing is stored.
    QCOMPARE(b.lastEdited()->text(), Stamp);
    // None of the eight banks reads back anything but the -5 marker.
    for (int bank = 0; bank < 8; ++bank)
        QCOMPARE(b.stored(bank).loopCount, -5.0);
}

void TstSequenceListWidget::bankChangeShowsStoredSequence()
{
    Builder b;
    // Stored straight into bank 4 before the bank is chosen, so choosing it must load from the
    // store.
    QVERIFY(b.store->sequenceSave(DeviceId, 4, sequenceWithSteps(3)));
    QSignalSpy bankChanged(b.widget.get(), &SequenceListWidget::sigSequenceScriptBankIdChanged);
    QSignalSpy dataChanged(b.widget.get(), &SequenceListWidget::sigSequenceDataChanged);

    b.widget->setSequenceScriptBankId(4);
    QCOMPARE(bankChanged.count(), 1);
    QCOMPARE(bankChanged.at(0).at(0).toInt(), 4);
    // At least one report, since loading may report more than once. The last report holds all
    // three steps.
    QVERIFY(dataChanged.count() >= 1);
    QCOMPARE(dataChanged.last().at(0).value<tSequenceData>().steps.size(), 3);
    QCOMPARE(b.list->listItemCount(), 3);
    QCOMPARE(b.edit(0)->text(), QStringLiteral("Long"));
    QCOMPARE(b.edit(1)->text(), QStringLiteral("Lab"));
    QCOMPARE(b.lastEdited()->text(), QStringLiteral("2025-03-04 05:06:07"));
    QCOMPARE(b.loopCount->value(), 4.0);
    // The third step's wavelength is 400 + 2.
    QCOMPARE(b.step(2)->stepData().wavelength, 402.0);

    // The same bank again changes nothing.
    b.widget->setSequenceScriptBankId(4);
    QCOMPARE(bankChanged.count(), 1);

    // A bank without a stored sequence empties the builder.
    b.bankBox->setCurrentIndex(5);
    QCOMPARE(b.widget->sequenceScriptBankId(), 5);
    QCOMPARE(b.list->listItemCount(), 0);
    QCOMPARE(b.edit(0)->text(), QString());
    QCOMPARE(b.loopCount->value(), 1.0);
    QCOMPARE(b.lastEdited()->text(), NoTime);
    QCOMPARE(bankChanged.count(), 2);
}

void TstSequenceListWidget::titleTypingStoresWithoutDataSignal()
{
    Builder b;
    b.widget->setSequenceScriptBankId(0);
    QSignalSpy dataChanged(b.widget.get(), &SequenceListWidget::sigSequenceDataChanged);
    // Typing the title and author stores them and stamps the label, but sends no
    // sigSequenceDataChanged.
    QTest::keyClicks(b.edit(0), QStringLiteral("T"));
    QTest::keyClicks(b.edit(1), QStringLiteral("A"));
    QCOMPARE(dataChanged.count(), 0);
    QCOMPARE(b.lastEdited()->text(), Stamp);
    QCOMPARE(b.stored(0).title, QStringLiteral("T"));
    QCOMPARE(b.stored(0).author, QStringLiteral("A"));
}

void TstSequenceListWidget::movingSteps()
{
    Builder b;
    b.widget->setSequenceScriptBankId(1);
    // Stored while bank 1 is already shown. The builder only shows it after switching away and
    // back.
    b.store->sequenceSave(DeviceId, 1, sequenceWithSteps(3));
    b.widget->setSequenceScriptBankId(0);
    b.widget->setSequenceScriptBankId(1);
    QCOMPARE(b.list->listItemCount(), 3);

    // On the first step, up is off and down is on. Down swaps S1 and S2 in both the builder and
    // the store.
    b.list->listItemSetCurrent(b.step(0));
    QVERIFY(!b.button("step-up-button")->isEnabled());
    QVERIFY(b.button("step-dn-button")->isEnabled());
    b.button("step-dn-button")->click();
    QCOMPARE(b.step(1)->stepData().title, QStringLiteral("S1"));
    QCOMPARE(b.lastEdited()->text(), Stamp);
    QCOMPARE(b.stored(1).steps.at(1).title, QStringLiteral("S1"));
    QCOMPARE(b.stored(1).steps.at(0).title, QStringLiteral("S2"));

    // On the last step, down is off. The order is now S2, S1, S3, and up moves S3 to index 1.
    b.list->listItemSetCurrent(b.step(2));
    QVERIFY(!b.button("step-dn-button")->isEnabled());
    b.button("step-up-button")->click();
    QCOMPARE(b.stored(1).steps.at(1).title, QStringLiteral("S3"));
}

void TstSequenceListWidget::selectingAndEditingStepsSetsTheFilter()
{
    Builder b;
    b.widget->setSequenceScriptBankId(0);
    b.addSteps(2);
    QSignalSpy changing(b.widget.get(), &SequenceListWidget::sigWavelengthBandwidthPowerChanging);
    QSignalSpy changed(b.widget.get(), &SequenceListWidget::sigWavelengthBandwidthPowerChanged);

    // Making a step current reports its filter setting once; here that is the default 450 nm.
    b.list->listItemSetCurrent(b.step(1));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toDouble(), 450.0);

    // Live edits of the current step preview the filter; the accepted value sets it.
    LineEditNumberNG* wavelength = editorInGroup(b.step(1), QStringLiteral("Center wavelength in nm"));
    // Each key of "600" previews the value so far through the changing signal. Return sends the
    // changed signal and stores the value.
    wavelength->selectAll();
    QTest::keyClicks(wavelength, QStringLiteral("600"));
    QCOMPARE(changing.count(), 3);
    QCOMPARE(changing.last().at(0).toDouble(), 600.0);
    QTest::keyClick(wavelength, Qt::Key_Return);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.last().at(0).toDouble(), 600.0);
    QCOMPARE(b.stored(0).steps.at(1).wavelength, 600.0);

    // Edits of another step are stored but do not move the filter.
    LineEditNumberNG* other = editorInGroup(b.step(0), QStringLiteral("Bandwidth in nm"));
    // Step 0 is not current, so its new bandwidth is stored but no filter signal is sent.
    other->changeValue(20.0);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changing.count(), 3);
    QCOMPARE(b.stored(0).steps.at(0).bandwidth, 20.0);
}

void TstSequenceListWidget::powerRangeOnlyForMatchingSteps()
{
    Builder b;
    b.widget->setSequenceScriptBankId(0);
    // Two steps, at 500 nm and 600 nm, both with power 40.
    b.widget->setWavelengthBandwidthPower(500.0, 10.0, 40.0);
    b.addSteps(1);
    b.widget->setWavelengthBandwidthPower(600.0, 10.0, 40.0);
    b.addSteps(1);

    // The power range applies only to steps whose wavelength and bandwidth match the given 500 and
    // 10. Step 0 is clamped to 30; step 1 at 600 keeps 40.
    b.widget->setPowerRange(0.0, 30.0, 500.0, 10.0);
    QCOMPARE(b.step(0)->stepData().power, 30.0);
    QCOMPARE(b.step(1)->stepData().power, 40.0);
    QCOMPARE(b.stored(0).steps.at(0).power, 30.0);

    // The wavelength range reaches every step, and is kept for steps added later.
    b.widget->setWavelengthRange(550.0, 1000.0);
    QCOMPARE(b.step(0)->stepData().wavelength, 550.0);
    b.widget->setWavelengthBandwidthPower(400.0, 10.0, 1.0);
    b.addSteps(1);
    QCOMPARE(b.step(2)->stepData().wavelength, 550.0);
}

void TstSequenceListWidget::twentyStepFileShowsAndStoresSixteen()
{
    Builder b;
    b.widget->setSequenceScriptBankId(6);
    QTemporaryDir files;
    const QString path = files.filePath(QStringLiteral("long.seq"));
    QVERIFY(writeBytes(path, LisarnDataHandler::sequenceFileBytes(sequenceWithSteps(20))));
    b.fileAnswer = path;
    QSignalSpy folder(b.widget.get(), &SequenceListWidget::sigSequenceFoldernameChanged);

    b.button("seq-load-button")->click();
    QCOMPARE(b.dialogs.size(), 1);
    // Recorded as caption|folder|filter. The folder is empty because no file has been opened yet.
    QCOMPARE(b.dialogs.at(0), QStringLiteral("Load sequence file||Sequence files (*.txt *.seq)"));
    // One folder report with the file's absolute folder.
    QCOMPARE(folder.count(), 1);
    QCOMPARE(folder.at(0).at(0).toString(), QDir(files.path()).absolutePath());
    // Only the first 16 of 20 steps are shown and stored, S16 last. Title and loop count come from
    // the file, while last-edited takes the Stamp time.
    QCOMPARE(b.list->listItemCount(), 16);
    QVERIFY(!b.button("step-add-button")->isEnabled());
    QCOMPARE(b.step(15)->stepData().title, QStringLiteral("S16"));
    QCOMPARE(b.lastEdited()->text(), Stamp);

    const tSequenceData stored = b.stored(6);
    QCOMPARE(stored.steps.size(), 16);
    QCOMPARE(stored.steps.last().title, QStringLiteral("S16"));
    QCOMPARE(stored.title, QStringLiteral("Long"));
    QCOMPARE(stored.loopCount, 4.0);

    // The next dialog starts in the folder of the last file.
    b.fileAnswer.clear();
    b.button("seq-load-button")->click();
    // The second dialog opens in that folder. Its empty answer leaves the 16 steps as they were.
    QVERIFY(b.dialogs.at(1).contains(QDir(files.path()).absolutePath()));
    QCOMPARE(b.list->listItemCount(), 16);
}

void TstSequenceListWidget::endlessLoopSurvivesSaveAndLoad()
{
    QTemporaryDir files;
    const QString path = files.filePath(QStringLiteral("endless.seq"));
    {
        Builder b;
        b.widget->setSequenceScriptBankId(3);
        b.addSteps(2);
        // An infinite loop count is accepted and stored as infinity.
        b.loopCount->changeValue(std::numeric_limits<double>::infinity());
        QVERIFY(std::isinf(b.stored(3).loopCount));

        b.fileAnswer = path;
        b.button("seq-save-button")->click();
        QVERIFY(b.failures.isEmpty());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        // Saved as the text "inf" in an indented file.
        QVERIFY2(text.contains("\"LoopCount\": \"inf\""), text.constData());
        QVERIFY(text.contains('\n')); // indented

        // Loaded into another bank, the loop stays endless in the builder and the store.
        b.widget->setSequenceScriptBankId(5);
        // Bank 5 shows the default loop count before loading. The load reads the same file,
        // because fileAnswer still names it.
        QCOMPARE(b.loopCount->value(), 1.0);
        b.button("seq-load-button")->click();
        QVERIFY(std::isinf(b.loopCount->value()));
        QCOMPARE(b.list->listItemCount(), 2);
        QVERIFY(std::isinf(b.stored(5).loopCount));

        // The generated script loops without end.
        QSignalSpy init(b.widget.get(), &SequenceListWidget::sigScriptInitBank);
        b.button("set-script-button")->click();
        QCOMPARE(init.count(), 1);
        const QStringList script = init.at(0).at(1).toStringList();
        QCOMPARE(script.size(), 29 + 12 * 2);
        QCOMPARE(script.at(12), QStringLiteral("# Infinite looping"));
    }
}

void TstSequenceListWidget::saveToMissingFolder()
{
    Builder b;
    b.addSteps(1);
    QTemporaryDir files;
    // Neither a nor b exists inside the temporary folder.
    const QString folder = files.filePath(QStringLiteral("a/b"));
    const QString path = folder + QStringLiteral("/new.seq");
    b.fileAnswer = path;
    QSignalSpy folderChanged(b.widget.get(), &SequenceListWidget::sigSequenceFoldernameChanged);

    // Refusing to create the folder writes nothing and makes no folder. The folder report and the
    // dialog are still recorded once.
    b.folderAnswer = false;
    b.button("seq-save-button")->click();
    QCOMPARE(b.folderQuestions.size(), 1);
    QCOMPARE(b.folderQuestions.at(0),
             QStringLiteral("The directory \"%1\" does not exist.\nShould we create it?").arg(folder));
    QVERIFY(!QFile::exists(path));
    QVERIFY(!QDir(folder).exists());
    QCOMPARE(folderChanged.count(), 1);
    QCOMPARE(b.dialogs.at(0), QStringLiteral("Save sequence file||Sequence files (*.txt *.seq)"));

    b.folderAnswer = true;
    // Accepting asks again, because the folder still does not exist, then creates it and writes
    // the file.
    b.button("seq-save-button")->click();
    QVERIFY(QFile::exists(path));
    QCOMPARE(b.folderQuestions.size(), 2);

    // A file that cannot be written is reported, as is a folder that cannot be made.
    b.fileAnswer = folder; // a folder, not a file
    b.button("seq-save-button")->click();
    QCOMPARE(b.failures, QStringList{QStringLiteral("Saving sequence file, failed!")});
    // A folder below an existing file is asked for but cannot be made, giving the second failure.
    b.fileAnswer = path + QStringLiteral("/below/a/file.seq");
    b.button("seq-save-button")->click();
    QCOMPARE(b.folderQuestions.size(), 3);
    QCOMPARE(b.failures.size(), 2);
}

void TstSequenceListWidget::titleOutsideLatin1IsKept()
{
    Builder b;
    b.widget->setSequenceScriptBankId(0);
    b.addSteps(1);
    QTest::keyClicks(b.edit(0), QStringLiteral("Zelle "));
    // The α is sent as a key event carrying that text. The stored title, and the title loaded back
    // into another bank, keep it.
    QKeyEvent alpha(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8("\xce\xb1"));
    QCoreApplication::sendEvent(b.edit(0), &alpha);
    QCOMPARE(b.stored(0).title, QString::fromUtf8("Zelle \xce\xb1"));
    QTemporaryDir files;
    b.fileAnswer = files.filePath(QStringLiteral("utf.seq"));
    b.button("seq-save-button")->click();

    b.widget->setSequenceScriptBankId(1);
    b.button("seq-load-button")->click();
    QCOMPARE(b.edit(0)->text(), QString::fromUtf8("Zelle \xce\xb1"));
}

void TstSequenceListWidget::filesWithoutStoreDoNothing()
{
    // Without a store, steps are still added and stamped, but save and load open no dialog at all.
    Builder b(false);
    b.widget->setSequenceScriptBankId(0);
    QCOMPARE(b.list->listItemCount(), 0);
    b.addSteps(1);
    QCOMPARE(b.lastEdited()->text(), Stamp);
    b.fileAnswer = QStringLiteral("/nonexistent/x.seq");
    b.button("seq-save-button")->click();
    b.button("seq-load-button")->click();
    QVERIFY(b.dialogs.isEmpty());
}

void TstSequenceListWidget::notASequenceFileChangesNothing()
{
    Builder b;
    b.widget->setSequenceScriptBankId(0);
    b.addSteps(2);
    QTemporaryDir files;
    const QString path = files.filePath(QStringLiteral("junk.txt"));
    // Valid JSON that is not a sequence. Loading it leaves both the builder and the stored steps
    // unchanged.
    QVERIFY(writeBytes(path, "[1, 2, 3]"));
    b.fileAnswer = path;
    QSignalSpy dataChanged(b.widget.get(), &SequenceListWidget::sigSequenceDataChanged);
    b.button("seq-load-button")->click();
    QCOMPARE(dataChanged.count(), 0);
    QCOMPARE(b.list->listItemCount(), 2);
    QCOMPARE(b.stored(0).steps.size(), 2);
}

void TstSequenceListWidget::overwriteQuestionOncePerBankChoice()
{
    Builder b;
    b.widget->setSequenceScriptBankId(2);
    b.addSteps(1);
    b.list->listItemSetCurrent(b.step(0));
    // With this status the set and run actions ask before overwriting. With the status given in
    // bankWithoutScriptIsNeverAsked they do not.
    b.widget->setSequenceScriptBankStatus(false, true, false);
    QSignalSpy init(b.widget.get(), &SequenceListWidget::sigScriptInitBank);
    QSignalSpy execute(b.widget.get(), &SequenceListWidget::sigScriptExecute);

    // A refusal sends nothing and is not remembered: running the sequence asks a second time and
    // executes nothing.
    b.overwriteAnswer = false;
    b.button("set-script-button")->click();
    QCOMPARE(b.overwriteQuestions,
             QStringList{QStringLiteral("Warning|Please be aware that the selected script bank will be overwritten.")});
    QCOMPARE(init.count(), 0);
    b.button("exec-sequence-button")->click();
    QCOMPARE(b.overwriteQuestions.size(), 2);
    QCOMPARE(execute.count(), 0);

    // Once accepted, further set and run-step clicks do not ask. The questions stay at 3, init
    // reaches 3 because run step also sends init, and run step executes once.
    b.overwriteAnswer = true;
    b.button("set-script-button")->click();
    QCOMPARE(b.overwriteQuestions.size(), 3);
    QCOMPARE(init.count(), 1);
    b.button("set-script-button")->click();
    b.button("exec-step-button")->click();
    QCOMPARE(b.overwriteQuestions.size(), 3);
    QCOMPARE(init.count(), 3);
    QCOMPARE(execute.count(), 1);

    // A new bank choice asks again, once.
    b.widget->setScriptExecutionStatus(2, 0, StateStopped, QString(), QString());
    b.widget->setSequenceScriptBankId(4);
    b.addSteps(1);
    b.widget->setSequenceScriptBankStatus(true, false, false);
    b.button("set-script-button")->click();
    b.button("set-script-button")->click();
    QCOMPARE(b.overwriteQuestions.size(), 4);
    QCOMPARE(init.count(), 5);
    QCOMPARE(init.last().at(0).toInt(), 4);
}

void TstSequenceListWidget::bankWithoutScriptIsNeverAsked()
{
    Builder b;
    b.widget->setSequenceScriptBankId(0);
    b.addSteps(1);
    b.widget->setSequenceScriptBankStatus(false, false, true);
    QSignalSpy init(b.widget.get(), &SequenceListWidget::sigScriptInitBank);
    b.button("set-script-button")->click();
    b.widget->setSequenceScriptBankId(1);
    b.addSteps(1);
    b.button("set-script-button")->click();
    QVERIFY(b.overwriteQuestions.isEmpty());
    QCOMPARE(init.count(), 2);
}

void TstSequenceListWidget::setScriptGeneratesWholeSequence()
{
    Builder b;
    b.widget->setSequenceScriptBankId(7);
    b.addSteps(3);
    QTest::keyClicks(b.edit(0), QStringLiteral("Demo"));
    // A finite loop of 3 passes, which ends up in the script's VAR15.
    b.loopCount->changeValue(3.0);
    QSignalSpy init(b.widget.get(), &SequenceListWidget::sigScriptInitBank);
    QSignalSpy execute(b.widget.get(), &SequenceListWidget::sigScriptExecute);
    b.button("set-script-button")->click();

    QCOMPARE(init.count(), 1);
    QCOMPARE(execute.count(), 0);
    const QList<QVariant> arguments = init.at(0);
    QCOMPARE(arguments.at(0).toInt(), 7);
    const QStringList script = arguments.at(1).toStringList();
    QCOMPARE(script.size(), 30 + 12 * 3);
    QCOMPARE(script.at(3), QStringLiteral("# Sequence title: Demo"));
    QCOMPARE(script.at(12), QStringLiteral("Set VAR15 = 3"));
    QCOMPARE(script.at(21), QStringLiteral("Gosub 31"));
    // The remaining init arguments are the script title, an empty field and the Stamp time.
    QCOMPARE(arguments.at(2).toString(), QStringLiteral("Autogenerated sequence script"));
    QCOMPARE(arguments.at(3).toString(), QString());
    QCOMPARE(arguments.at(4).toString(), Stamp);
    // Setting a script runs nothing, so the controls stay as they were.
    QVERIFY(b.button("step-add-button")->isEnabled());
}

void TstSequenceListWidget::runSequenceTracksRunningStep()
{
    Builder b;
    b.widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(b.widget.get()));
    b.widget->setSequenceScriptBankId(1);
    b.addSteps(3);
    b.list->listItemSetCurrent(b.step(0));
    QSignalSpy execute(b.widget.get(), &SequenceListWidget::sigScriptExecute);
    QSignalSpy changed(b.widget.get(), &SequenceListWidget::sigWavelengthBandwidthPowerChanged);

    // Running the sequence executes bank 1 with false. stopRequest shows the true case.
    b.button("exec-sequence-button")->click();
    QCOMPARE(execute.count(), 1);
    QCOMPARE(execute.at(0).at(0).toInt(), 1);
    QCOMPARE(execute.at(0).at(1).toBool(), false);

    // Three steps, finite loop: step 2 occupies lines 42 to 52.
    b.widget->setScriptExecutionStatus(1, 44, StateRunning, QStringLiteral("Running"), QString());
    QCOMPARE(b.list->listItemCurrent(), b.step(1));
    QVERIFY(b.step(1)->isChecked());
    QVERIFY(!b.step(0)->isChecked());
    QCOMPARE(changed.count(), 0); // no filter change while running
    for (const char* type : {"step-add-button", "set-script-button", "seq-load-button", "exec-sequence-button"})
        QVERIFY2(!b.button(type)->isEnabled(), type);
    QVERIFY(!b.bankBox->isEnabled());
    QVERIFY(b.button("exec-stop-button")->isEnabled());

    // The loop counter shows from the second pass on.
    b.widget->setSequenceCountVariable(1.0);
    // A count of 1 shows nothing. 2.7 shows as 2.
    QCOMPARE(b.button("exec-stop-button")->text(), QStringLiteral(" "));
    b.widget->setSequenceCountVariable(2.7);
    QCOMPARE(b.button("exec-stop-button")->text(), QStringLiteral("2"));

    // A report of another bank marks nothing.
    b.widget->setScriptExecutionStatus(5, 33, StateRunning, QString(), QString());
    // The current step is kept, but the counter is blanked.
    QCOMPARE(b.list->listItemCurrent(), b.step(1));
    QCOMPARE(b.button("exec-stop-button")->text(), QStringLiteral(" "));
    b.widget->setScriptExecutionStatus(1, 55, StateWaitingDelay, QString(), QString());
    QCOMPARE(b.list->listItemCurrent(), b.step(2));
    QVERIFY(b.step(2)->isChecked());

    // The end restores the step that was current before the run, and its filter setting.
    b.widget->setScriptExecutionStatus(1, 0, StateStoppedError, QStringLiteral("Stopped"), QStringLiteral("x"));
    // The end, even with an error, unchecks all steps and makes step 1 current again. Its filter
    // setting is reported once, editing comes back and stop turns off.
    QCOMPARE(b.list->listItemCurrent(), b.step(0));
    for (int i = 0; i < 3; ++i)
        QVERIFY(!b.step(i)->isChecked());
    QCOMPARE(changed.count(), 1);
    QVERIFY(b.button("step-add-button")->isEnabled());
    QVERIFY(!b.button("exec-stop-button")->isEnabled());
    QCOMPARE(b.button("exec-stop-button")->text(), QStringLiteral(" "));
}

void TstSequenceListWidget::runStepWalksTheSequence()
{
    Builder b;
    b.widget->setSequenceScriptBankId(0);
    b.widget->setWavelengthBandwidthPower(480.0, 10.0, 1.0);
    b.addSteps(1);
    b.widget->setWavelengthBandwidthPower(560.0, 10.0, 1.0);
    b.addSteps(1);
    b.list->listItemSetCurrent(b.step(1));
    QSignalSpy init(b.widget.get(), &SequenceListWidget::sigScriptInitBank);
    QSignalSpy changed(b.widget.get(), &SequenceListWidget::sigWavelengthBandwidthPowerChanged);

    b.button("exec-step-button")->click();
    QCOMPARE(init.count(), 1);
    const QStringList script = init.at(0).at(1).toStringList();
    // The single-step script loops once. The first step's call is commented out and only the
    // current second step's call remains.
    QCOMPARE(script.at(12), QStringLiteral("Set VAR15 = 1"));
    QCOMPARE(script.at(21), QStringLiteral("#Gosub 30"));
    QCOMPARE(script.at(22), QStringLiteral("Gosub 41"));

    b.widget->setScriptExecutionStatus(0, 45, StateRunning, QString(), QString());
    b.widget->setScriptExecutionStatus(0, 0, StateStopped, QString(), QString());
    // When the run ends, the first step becomes current and its 480 nm setting is reported.
    QCOMPARE(b.list->listItemCurrent(), b.step(0));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.last().at(0).toDouble(), 480.0);
}

void TstSequenceListWidget::runOfAnotherBank()
{
    Builder b;
    b.widget->setSequenceScriptBankId(0);
    b.addSteps(2);
    b.list->listItemSetCurrent(b.step(0));
    QSignalSpy changed(b.widget.get(), &SequenceListWidget::sigWavelengthBandwidthPowerChanged);

    // A run reported for bank 3 while bank 0 is shown locks everything but stop, and no step is
    // marked.
    b.widget->setScriptExecutionStatus(3, 10, StateRunning, QString(), QString());
    for (const char* type : {"step-add-button", "step-dn-button", "set-script-button", "exec-step-button",
                             "exec-sequence-button", "seq-save-button", "seq-load-button"})
        QVERIFY2(!b.button(type)->isEnabled(), type);
    QVERIFY(b.button("exec-stop-button")->isEnabled());
    QVERIFY(!b.step(0)->isChecked());

    b.widget->setScriptExecutionStatus(3, 0, StateStopped, QString(), QString());
    QVERIFY(b.button("step-add-button")->isEnabled());
    QCOMPARE(b.list->listItemCurrent(), b.step(0));
    // Until the next report, choosing a step does not set the filter.
    b.list->listItemSetCurrent(b.step(1));
    QCOMPARE(changed.count(), 0);
    b.widget->setScriptExecutionStatus(3, 0, StateStopped, QString(), QString());
    b.list->listItemSetCurrent(b.step(0));
    QCOMPARE(changed.count(), 1);
}

void TstSequenceListWidget::stopRequest()
{
    Builder b;
    b.widget->setSequenceScriptBankId(6);
    QSignalSpy execute(b.widget.get(), &SequenceListWidget::sigScriptExecute);
    QSignalSpy shutter(b.widget.get(), &SequenceListWidget::sigSequenceCloseShutter);
    // A running report for bank 6 with a loop count of 5 shows "5" on the stop button.
    b.widget->setScriptExecutionStatus(6, 3, StateRunning, QString(), QString());
    b.widget->setSequenceCountVariable(5.0);
    QCOMPARE(b.button("exec-stop-button")->text(), QStringLiteral("5"));
    b.button("exec-stop-button")->click();
    // Stop executes bank 0 with true and asks once for the shutter to close.
    QCOMPARE(execute.count(), 1);
    QCOMPARE(execute.at(0).at(0).toInt(), 0);
    QCOMPARE(execute.at(0).at(1).toBool(), true);
    QCOMPARE(shutter.count(), 1);
}

QTEST_MAIN(TstSequenceListWidget)
#include "tst_sequencelistwidget.moc"
