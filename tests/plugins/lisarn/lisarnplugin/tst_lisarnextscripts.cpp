// The Lisarn extension's script banks on a simulated filter module: the copies compared when the
// runner is ready, the run and edit buttons, the runner's state texts, generated scripts and the
// banks stored at the end.

#include "lisarnext.h"
#include "lisarnsystemfixture.h"

#include "lisarndatahandler.h"
#include "scriptdata.h"
#include "lisarneditor.h"
#include "scriptchooser.h"
#include "scripteditor.h"
#include "scriptfile.h"
#include "valuewidget.h"
#include "scriptmodel.h"
#include "sequencescript.h"

#include <QDialog>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

namespace {

// Address of the one simulated module every case uses. It serves as the fixture's load ids, the
// key into m_sys->items, and the module argument of sim(), writes() and frames().
constexpr quint8 kFilter = 1;
constexpr quint8 kArray = 0xF2;
// Run-button tooltip expected for a bank whose script exists only in the module and not in the
// store.
const QString kModuleTip =
    QStringLiteral("The Laser contains a script, but the PC does not have a stored script for this laser.");

} // namespace

// Most cases drive LisarnExt through its private slots with QMetaObject::invokeMethod and
// Qt::DirectConnection. Each slot has therefore finished, and its signals have reached the spies,
// by the time invokeMethod returns. Only effects on the simulated module need QTRY waits.
class TstLisarnExtScripts : public QObject
{
    Q_OBJECT

private slots:
    // Runs once for the whole executable, so the registrations and the shared parser persist
    // across cases.
    void initTestCase();
    // Gives each case a fresh simulated system with the filter module open and no database file.
    void init();
    // Tears down in dependency order and wipes settings and the database so no case sees another's
    // leftovers.
    void cleanup();

    void firstReadyComparesModuleWithEmptyStore();
    void stateReports();
    void generatedScriptSetsBothCopiesAndIsStoredAtExit();
    void secondReadyPushesOnlyStoredScripts();
    void fluorophoreCommandsContinueAtOnce();
    void dialogContinue_data();
    void dialogContinue();
    void dialogContinueOnLastLineStaysInTheBank();
    void editChoosesModuleScript_data();
    void editChoosesModuleScript();
    void editorReportsFillBothCopies();
    void editorPowerFollowsTotalPower();
    void chooserMarks_data();
    void chooserMarks();
    void chooserSavesCopy();
    void renameInStoredTexts();
    void renameReachesUnloadedBanksAndOpeningWritesNothing();
    void generatedSequenceWrittenToZeroedBank();

private:
    // Parses one line with the shared parser and returns only its binary record. Parse errors are
    // not checked here, so callers use the result purely as the expected encoding.
    tScriptData compile(const QString& line);
    // Builds a fresh extension on the filter module and waits up to 20 s for its first round of
    // run-button reports. It returns null on timeout so callers can QVERIFY the result.
    LisarnExt* makeReadyExtension(QSignalSpy** execSpy = nullptr);
    // The last run-button status of each bank, as (enabled, checked, running, tooltip).
    static QMap<int, QVariantList> lastPerBank(const QSignalSpy& spy);
    // Finds the data handler registered in the system tree under the handler's synchronizer name.
    // qobject_cast yields null if that entry is of another type.
    LisarnDataHandler* store() const;
    // Receives every output of scriptLoad for one bank, so a case can compare text, records and
    // header fields with what was saved.
    struct tStoredScript
    {
        QList<int> breakPoints;
        tScriptDataBank data;
        QStringList text;
        QString title, author, edited;
        QPoint cursor;
    };
    // Loads one stored bank into all fields of the given record and returns scriptLoad's result.
    bool loadStored(const QString& uniqueId, int bankId, tStoredScript* stored) const;

    // Simulated module system, rebuilt by init and released by cleanup for every case.
    std::unique_ptr<LisarnSystemFixture> m_sys;
    std::unique_ptr<LisarnExt> m_ext;
    // Parser shared by all cases for building expected records. It is created once with a null
    // argument, separate from the extension's own scriptModel().
    std::unique_ptr<ScriptModel> m_model;
    // Spy on setScriptExecButtonStatus. Cleanup and the cases that destroy the extension early
    // reset it before m_ext, because it watches that object.
    std::unique_ptr<QSignalSpy> m_exec;
};

void TstLisarnExtScripts::initTestCase()
{
    // Switches QStandardPaths to its test locations before anything resolves a path.
    QStandardPaths::setTestModeEnabled(true);
    // Registers these types by name so Q_ARG can pass them to invoked slots and QSignalSpy can
    // record them.
    qRegisterMetaType<Converter::pwrType>("Converter::pwrType");
    qRegisterMetaType<eRunnerState>("eRunnerState");
    registerScriptMetaTypes();
    // Shared parser created once; compile() and the chooser cases use it.
    m_model.reset(new ScriptModel(nullptr));
}

void TstLisarnExtScripts::init()
{
    QFile::remove(LisarnDataHandler::databasePath()); // every case starts without stored scripts
    // Fresh fixture per case, so nothing written to the simulator by a previous case remains.
    m_sys.reset(new LisarnSystemFixture);
    // QVERIFY ends the case if loading or opening fails; cleanup still runs.
    QVERIFY(m_sys->load(QStringLiteral(LISARN_FILTER_SIM_CONFIG), kFilter, kFilter));
    QVERIFY(m_sys->open({{kFilter, 0x0099}}));
}

void TstLisarnExtScripts::cleanup()
{
    // Spy first, then extension, then system, so nothing is destroyed while another object still
    // refers to it.
    m_exec.reset();
    m_ext.reset();
    // A fixture whose setup aborted may still exist; closing is skipped only when none is held.
    if (m_sys)
        m_sys->close();
    m_sys.reset();
    // Clears the application's ini settings in user scope so values written during one case do not
    // reach the next.
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QCoreApplication::organizationName(),
                       QCoreApplication::applicationName());
    settings.clear();
    // Removed again because destroying the extension can write stored banks. The next init would
    // also remove it, but this keeps the file from lingering after the last case.
    QFile::remove(LisarnDataHandler::databasePath());
}

tScriptData TstLisarnExtScripts::compile(const QString& line)
{
    ScriptLineData data;
    m_model->parseLine(line, &data);
    return data.scriptData;
}

LisarnDataHandler* TstLisarnExtScripts::store() const
{
    // Goes through the tree rather than a member, so it returns whichever handler is registered,
    // including one added by a case itself.
    return qobject_cast<LisarnDataHandler*>(m_sys->tree->extSynchronizerGet(LisarnDataHandler::synchronizerName()));
}

bool TstLisarnExtScripts::loadStored(const QString& uniqueId, int bankId, tStoredScript* s) const
{
    // Passes a pointer for every output; the bool is scriptLoad's own result.
    return store()->scriptLoad(uniqueId, bankId, &s->breakPoints, &s->data, &s->text, &s->title, &s->author,
                               &s->edited, &s->cursor);
}

LisarnExt* TstLisarnExtScripts::makeReadyExtension(QSignalSpy** execSpy)
{
    // Extension built for the filter module's item with the fixture's handler and controller; the
    // remaining arguments are null.
    m_ext.reset(new LisarnExt(nullptr, nullptr, m_sys->fx->handler(), m_sys->controller, nullptr,
                              m_sys->items.value(kFilter), nullptr));
    // The spy has to exist before any event loop runs. Otherwise the first round of reports, which
    // arrives asynchronously, would be missed.
    m_exec.reset(new QSignalSpy(m_ext.get(), &LisarnExt::setScriptExecButtonStatus));
    if (execSpy)
        *execSpy = m_exec.get();
    // The runner reads the eight banks and then reports ready: one round of button states.
    if (!QTest::qWaitFor([this] { return m_exec->size() >= LisarnExt::ScriptBanks; }, 20000))
        return nullptr;
    // Returned only once at least ScriptBanks reports have arrived, i.e. one per bank.
    return m_ext.get();
}

QMap<int, QVariantList> TstLisarnExtScripts::lastPerBank(const QSignalSpy& spy)
{
    // Maps bank index to that bank's final status.
    QMap<int, QVariantList> last;
    // Argument 0 is the bank index. Later calls overwrite earlier ones, so two calls for bank 2,
    // first disabled and then enabled, leave only the enabled status.
    for (const QList<QVariant>& call : spy)
        last[call.at(0).toInt()] = {call.at(1), call.at(2), call.at(3), call.at(4)};
    return last;
}

// Before the extension starts, the module gets a Goto 0 in bank 2 and a lone empty-line record in
// bank 4, with nothing in the store. Only bank 2 should count as a module script, and it cannot
// match the empty store.
void TstLisarnExtScripts::firstReadyComparesModuleWithEmptyStore()
{
    const tScriptData gotoZero = compile(QStringLiteral("Goto 0"));
    QVERIFY(gotoZero.command != 0);
    QVERIFY(m_sys->sim(kFilter)->setElements(kArray, 2 * MAXLINES, ScriptImage::encode(gotoZero)));
    // A lone Nop in line 0 of bank 4 is no script.
    ScriptLineData nop;
    m_model->parseLine(QString(), &nop);
    QCOMPARE(int(nop.scriptData.command), 0x10);
    QVERIFY(m_sys->sim(kFilter)->setElements(kArray, 4 * MAXLINES, ScriptImage::encode(nop.scriptData)));

    LisarnExt* ext = makeReadyExtension();
    QVERIFY(ext);
    QSignalSpy edit(ext, &LisarnExt::setScriptEditButtonStatus);
    // Exactly one report per bank: the ready round is complete and nothing more has been sent yet.
    QCOMPARE(m_exec->size(), LisarnExt::ScriptBanks);

    const QMap<int, QVariantList> last = lastPerBank(*m_exec);
    // Bank 2 is enabled and checked, not running, and carries the module-only tooltip.
    QCOMPARE(last.value(2), (QVariantList{true, true, false, kModuleTip}));
    // Every other bank, bank 4 included, is disabled with the no-script tooltip.
    for (int b : {0, 1, 3, 4, 5, 6, 7})
        QCOMPARE(last.value(b), (QVariantList{false, false, false, QStringLiteral("** No script **")}));
    QVERIFY(ext->scriptBank(2).moduleHasScript);
    QVERIFY(!ext->scriptBank(2).storedHasScript);
    QVERIFY(!ext->scriptBank(2).storedMatchModule);
    QVERIFY(!ext->scriptBank(4).moduleHasScript);
    // Bank 4 was still read from the store even though its module content is not a script.
    QVERIFY(ext->scriptBank(4).storedLoaded);
    QCOMPARE(ext->scriptBank(2).moduleScript[0], gotoZero);

    // The edit buttons of the same round: bank 2 "** Edit script **" above the details.
    m_exec->clear();
    QMetaObject::invokeMethod(ext, "priRunningStateChanged", Qt::DirectConnection,
                              Q_ARG(eRunnerState, StateStopped), Q_ARG(int, 0), Q_ARG(int, 5), Q_ARG(int, 0));
    QCOMPARE(edit.size(), LisarnExt::ScriptBanks);
    // Argument 2 of the edit status is the tooltip. Bank 2 offers editing above empty header
    // fields, while bank 0, with no script, is enabled and offers creation.
    QCOMPARE(edit.at(2).at(2).toString(),
             QStringLiteral("** Edit script **\nTitle: \nAuthor: \nLast edited: "));
    QCOMPARE(edit.at(0).at(1).toBool(), true);
    QCOMPARE(edit.at(0).at(2).toString(), QStringLiteral("** Create script **"));
}

// Checks which runner reports are announced, how the run buttons and diagnostics follow the
// running bank, and the text lookups for states and error codes.
void TstLisarnExtScripts::stateReports()
{
    LisarnExt* ext = makeReadyExtension();
    QVERIFY(ext);
    QSignalSpy status(ext, &LisarnExt::setScriptExecutionStatus);
    QSignalSpy diag(ext, &LisarnExt::setDiagnosticEnable);
    // Calls the runner-state slot directly with (state, bank, line, error).
    auto report = [ext](eRunnerState state, int bank, int line, int error) {
        QMetaObject::invokeMethod(ext, "priRunningStateChanged", Qt::DirectConnection, Q_ARG(eRunnerState, state),
                                  Q_ARG(int, bank), Q_ARG(int, line), Q_ARG(int, error));
    };

    // The same state and bank again, line 0 and no error: nothing.
    report(StateStopped, 0, 0, 0);
    QVERIFY(status.isEmpty());
    // No extra button round either; the spy still holds just the ready round.
    QVERIFY(m_exec->size() == LisarnExt::ScriptBanks);
    // ... the same report at line 5 is announced.
    report(StateStopped, 0, 5, 0);
    // Only the line differs from the previous report, and that alone is enough to announce it.
    QCOMPARE(status.size(), 1);

    // Bank 3 runs: only its button is live, diagnostics are locked.
    ext->scriptBank(3).title = QStringLiteral("T");
    m_exec->clear();
    report(StateRunning, 3, 7, 0);
    // Argument 3 of the execution status is the state text, argument 4 the error text. Diagnostics
    // are disabled while a script runs.
    QCOMPARE(status.last().at(3).toString(), QStringLiteral("Running"));
    QCOMPARE(diag.last().at(0).toBool(), false);
    const QMap<int, QVariantList> last = lastPerBank(*m_exec);
    // The running bank is enabled, not checked, and running, and its tooltip offers stopping.
    QCOMPARE(last.value(3), (QVariantList{true, false, true,
                                         QStringLiteral("** Stop script **\nTitle: T\nAuthor: \nLast edited: ")}));
    // Other banks are disabled during the run and show the plain header only.
    QCOMPARE(last.value(1), (QVariantList{false, false, false, QStringLiteral("Title: \nAuthor: \nLast edited: ")}));

    // Errors: the low byte of the code picks the text.
    report(StateStoppedError, 3, 9, 0x106);
    // For code 0x106, 0x106 & 0xFF is 6, the code whose text is checked next. Diagnostics come
    // back once the runner has stopped.
    QCOMPARE(status.last().at(3).toString(), QStringLiteral("Stopped error"));
    QCOMPARE(status.last().at(4).toString(), QStringLiteral("To many Gosub"));
    QCOMPARE(diag.last().at(0).toBool(), true);
    // Error code 9 has no text, so the error field stays empty.
    report(StateStoppedError, 3, 9, 9);
    QCOMPARE(status.last().at(4).toString(), QString());

    // Static lookups. State 4 has a text and state 8 has none.
    QCOMPARE(LisarnExt::runnerStateText(4), QStringLiteral("Stopped on breakpoint"));
    QCOMPARE(LisarnExt::runnerStateText(8), QString());
    QCOMPARE(LisarnExt::scriptErrorText(5), QStringLiteral("Goto/Gosub same linenumber"));
}

// Generating a script for bank 2 fills both copies and pushes them to the module. Destroying the
// extension then stores bank 2 and deletes bank 5, which was emptied.
void TstLisarnExtScripts::generatedScriptSetsBothCopiesAndIsStoredAtExit()
{
    LisarnExt* ext = makeReadyExtension();
    QVERIFY(ext);
    QSignalSpy toModule(ext, &LisarnExt::setModuleScriptData);
    m_sys->setMark();
    // Three lines with an empty one in the middle. All three are sent, because only trailing
    // default records follow.
    const QStringList script{QStringLiteral("Goto 0"), QString(), QStringLiteral("Stop")};
    // Arguments: bank, script lines, title, author, last-edited text.
    QMetaObject::invokeMethod(ext, "priScriptInitBank", Qt::DirectConnection, Q_ARG(int, 2),
                              Q_ARG(QStringList, script), Q_ARG(QString, QStringLiteral("Title")),
                              Q_ARG(QString, QStringLiteral("Author")), Q_ARG(QString, QStringLiteral("today")));
    // Exactly one push. Argument 1 holds one entry per given line (three), and argument 2 is true.
    QCOMPARE(toModule.size(), 1);
    QCOMPARE(toModule.at(0).at(1).value<ScriptLineDataList>().size(), 3);
    QCOMPARE(toModule.at(0).at(2).toBool(), true);
    const tScriptBankRecord& bank = ext->scriptBank(2);
    // The same records appear in the stored copy and the module copy.
    QCOMPARE(bank.storedScript[0], compile(QStringLiteral("Goto 0")));
    QCOMPARE(bank.moduleScript[2], compile(QStringLiteral("Stop")));
    // Lines past the script remain default records.
    QCOMPARE(bank.moduleScript[3], tScriptData());
    // The bank is now changed, stored and in step with the module, which is what makes the
    // destructor save it.
    QVERIFY(bank.changed && bank.storedMatchModule && bank.storedHasScript);
    QCOMPARE(lastPerBank(*m_exec).value(2).at(3).toString(),
             QStringLiteral("** Run script **\nTitle: Title\nAuthor: Author\nLast edited: today"));
    // The runner writes the bank into the module.
    QTRY_COMPARE(m_sys->sim(kFilter)->elements(kArray, 2 * MAXLINES, 1),
                              ScriptImage::encode(compile(QStringLiteral("Goto 0"))));

    // Bank 5 stored earlier, now emptied by the editor's report of one empty line: deleted.
    QVERIFY(store()->scriptSave(ext->uniqueId(), 5, {3}, tScriptDataBank(), {QStringLiteral("x")},
                                QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QPoint(1, 1)));
    // The same state the editor leaves after reporting one empty line (see
    // editorReportsFillBothCopies): changed, with no text.
    ext->scriptBank(5).changed = true;
    ext->scriptBank(5).scriptText.clear();
    // Read now, because the extension is destroyed on the next lines.
    const QString uniqueId = ext->uniqueId();
    // Spy first, then the extension. Its destruction is what writes changed banks to the store and
    // removes emptied ones.
    m_exec.reset();
    m_ext.reset();

    tStoredScript stored;
    QVERIFY(loadStored(uniqueId, 2, &stored));
    // The stored text is exactly the three given lines, empty middle line included.
    QCOMPARE(stored.text, script);
    QCOMPARE(stored.title, QStringLiteral("Title"));
    QCOMPARE(stored.data[2], compile(QStringLiteral("Stop")));
    // Bank 5 had been saved earlier; being changed and empty, it is removed rather than saved.
    QVERIFY(!store()->scriptExists(uniqueId, 5));
}

// At the first ready round only the comparison is made. A second ready report pushes every stored
// bank that differs from the module, and leaves module-only banks as they are.
void TstLisarnExtScripts::secondReadyPushesOnlyStoredScripts()
{
    // Bank 1 stored and different in the module, bank 6 only in the module.
    const tScriptData stop = compile(QStringLiteral("Stop"));
    QVERIFY(m_sys->sim(kFilter)->setElements(kArray, MAXLINES, ScriptImage::encode(compile(QStringLiteral("Goto 0")))));
    QVERIFY(m_sys->sim(kFilter)->setElements(kArray, 6 * MAXLINES, ScriptImage::encode(compile(QStringLiteral("Goto 0")))));
    tScriptDataBank stored;
    stored[1] = stop;
    // Built directly instead of through makeReadyExtension so the store entry can be saved under
    // this extension's uniqueId before the event loop lets the runner read the banks.
    m_ext.reset(new LisarnExt(nullptr, nullptr, m_sys->fx->handler(), m_sys->controller, nullptr,
                              m_sys->items.value(kFilter), nullptr));
    m_exec.reset(new QSignalSpy(m_ext.get(), &LisarnExt::setScriptExecButtonStatus));
    QVERIFY(store()->scriptSave(m_ext->uniqueId(), 1, {}, stored, {QString(), QStringLiteral("Stop")},
                                QString(), QString(), QString(), QPoint()));
    // Waits for the first ready round; bank 1 must come out stored but not matching.
    QTRY_COMPARE_WITH_TIMEOUT(m_exec->size() >= LisarnExt::ScriptBanks, true, 20000);
    LisarnExt* ext = m_ext.get();
    QVERIFY(ext->scriptBank(1).storedHasScript);
    QVERIFY(!ext->scriptBank(1).storedMatchModule);
    QCOMPARE(lastPerBank(*m_exec).value(1).at(3).toString(),
             QStringLiteral("The script in the Laser does not match the script stored on the PC from the last session."));

    QSignalSpy toModule(ext, &LisarnExt::setModuleScriptData);
    // Second ready report: the push carries bank 1 (argument 0) as a full bank of MAXLINES
    // records, and afterwards the bank matches.
    QMetaObject::invokeMethod(ext, "priScriptRunnerReady", Qt::DirectConnection);
    QCOMPARE(toModule.size(), 1);
    QCOMPARE(toModule.at(0).at(0).toInt(), 1);
    QCOMPARE(toModule.at(0).at(1).value<ScriptLineDataList>().size(), MAXLINES);
    QVERIFY(ext->scriptBank(1).storedMatchModule);
    QVERIFY(ext->scriptBank(6).moduleHasScript); // never erased unasked
    QTRY_COMPARE(m_sys->sim(kFilter)->elements(kArray, MAXLINES + 1, 1), ScriptImage::encode(stop));
    QTRY_COMPARE(m_sys->sim(kFilter)->elements(kArray, MAXLINES, 1), ScriptImage::encode(tScriptData()));
    // Bank 6 still holds its Goto 0, although nothing is stored for it.
    QCOMPARE(m_sys->sim(kFilter)->elements(kArray, 6 * MAXLINES, 1),
             ScriptImage::encode(compile(QStringLiteral("Goto 0"))));
}

// A fluorophore command halted in the module is shown and continued at once. Hide All and an
// unknown id also continue, without a lookup hit.
void TstLisarnExtScripts::fluorophoreCommandsContinueAtOnce()
{
    QVERIFY(makeReadyExtension());
    // One curve point each. fluorophoreUpdate assigns the id checked next.
    tFluorophoreData green;
    green.FluorophoreName = QStringLiteral("Green Dye");
    green.ExcitationPeakWL = 488;
    green.EmissionPeakWL = 509;
    green.ExcitationPoints = {{488, 1.0}};
    green.EmissionPoints = {{509, 1.0}};
    QVERIFY(store()->fluorophoreUpdate(green));
    QVERIFY(green.FluorophoreId != 0);
    ScriptLineData show;
    // The script writes the name with an underscore for the space; the shown signal below still
    // carries "Green Dye".
    QVERIFY2(m_ext->scriptModel()->parseLine(QStringLiteral("Fluorophore Show Green_Dye"), &show),
             qPrintable(show.errorText));
    // The low 32 bits of the record's value carry the fluorophore id.
    QCOMPARE(show.scriptData.value & 0xFFFFFFFFu, quint64(green.FluorophoreId));

    // The module holds the command in bank 0, line 3, and halts there.
    QVERIFY(m_sys->sim(kFilter)->setElements(kArray, 3, ScriptImage::encode(show.scriptData)));
    m_exec.reset();
    m_ext.reset();
    LisarnExt* ext = makeReadyExtension();
    QVERIFY(ext);
    QSignalSpy shown(ext, &LisarnExt::sigScriptFluorophoreShow);
    QSignalSpy continued(ext, &LisarnExt::scriptCommandContinue);
    m_sys->setMark();
    // Register 0xF0 is the one the runner reads; these bytes are used as given. The show and the
    // continue follow from the runner reading it.
    m_sys->sim(kFilter)->setRegister(0xF0, QByteArray::fromHex("010003008100"));
    QTRY_COMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).at(0).toString(), QStringLiteral("Green Dye"));
    QCOMPARE(continued.size(), 1);
    // Continue carries the halted line, 3. The continue itself appears as a write to register
    // 0xF1.
    QCOMPARE(continued.at(0).at(0).toInt(), 3);
    QTRY_VERIFY(!m_sys->writes(kFilter, 0xF1).isEmpty());

    // Hide All needs no look-up; an id no longer stored shows nothing and still continues.
    QSignalSpy hideAll(ext, &LisarnExt::sigScriptFluorophoreHideAll);
    ScriptLineData all;
    QVERIFY(ext->scriptModel()->parseLine(QStringLiteral("Fluorophore Hide All"), &all));
    continued.clear();
    // Arguments: bank, line, flag, command record. Hide All needs no store lookup and still
    // continues.
    QMetaObject::invokeMethod(ext, "priApplicationCommand", Qt::DirectConnection, Q_ARG(int, 0), Q_ARG(int, 4),
                              Q_ARG(bool, false), Q_ARG(tScriptData, all.scriptData));
    QCOMPARE(hideAll.size(), 1);
    QCOMPARE(continued.size(), 1);
    tScriptData gone = show.scriptData;
    // An id that does not match the stored fluorophore, so the lookup finds nothing.
    gone.value = 0x7777;
    shown.clear();
    QMetaObject::invokeMethod(ext, "priApplicationCommand", Qt::DirectConnection, Q_ARG(int, 0), Q_ARG(int, 5),
                              Q_ARG(bool, false), Q_ARG(tScriptData, gone));
    QVERIFY(shown.isEmpty());
    QCOMPARE(continued.size(), 2);
    QCOMPARE(continued.at(1).at(0).toInt(), 5);
}

// Each dialog answer, and the register its write must reach. Continue writes 0xF1 like the
// continue above; cancel and close both end with a write to 0xF0.
void TstLisarnExtScripts::dialogContinue_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<quint8>("regId");
    QTest::newRow("continue") << "continue" << quint8(0xF1);
    QTest::newRow("cancel") << "cancel" << quint8(0xF0);
    QTest::newRow("close") << "close" << quint8(0xF0);
}

void TstLisarnExtScripts::dialogContinue()
{
    QFETCH(QString, answer);
    QFETCH(quint8, regId);
    ScriptLineData dialogLine;
    QVERIFY(m_model->parseLine(QStringLiteral("Dialog Continue"), &dialogLine));
    QVERIFY(m_sys->sim(kFilter)->setElements(kArray, 2 * MAXLINES + 12, ScriptImage::encode(dialogLine.scriptData)));
    LisarnExt* ext = makeReadyExtension();
    QVERIFY(ext);
    QSignalSpy paused(ext, &LisarnExt::scriptCommandPause);
    QSignalSpy single(ext, &LisarnExt::scriptStartSingle);
    QSignalSpy stop(ext, &LisarnExt::scriptStop);
    // Single-stepping bank 2; the module halts at the command in line 12. The simulator runs no
    // scripts: it shows the module single-stepping before the step is asked for, so that no
    // reading of the stopped module (one the runner takes as the end of the stepping) can come
    // in between.
    QSignalSpy runnerStatus(ext, &LisarnExt::setScriptExecutionStatus);
    m_sys->sim(kFilter)->setRegister(0xF0, QByteArray::fromHex("03000C004100"));
    // Waits until the runner has taken in the single-stepping state.
    QTRY_VERIFY(!runnerStatus.isEmpty() && runnerStatus.last().at(3).toString() == QLatin1String("Singlestepping"));
    m_sys->setMark();
    // Emitting the extension's own signal asks for the step; the following 0xF1 write shows it
    // reached the module.
    emit ext->scriptStartSingle(2, 12);
    QTRY_VERIFY(!m_sys->writes(kFilter, 0xF1).isEmpty());
    // Cleared so only a step asked for by the dialog's answer is counted below.
    single.clear();
    QSignalSpy status(ext, &LisarnExt::setScriptExecutionStatus);
    // Filled in the first time pause fires. Only status reports arriving after that point may
    // satisfy the Stopped wait below.
    int statusesBeforePause = -1;
    connect(ext, &LisarnExt::scriptCommandPause, this, [&status, &statusesBeforePause] {
        if (statusesBeforePause < 0)
            statusesBeforePause = status.size();
    });
    // Second halt report at the same bank and line, which leads to the pause.
    m_sys->sim(kFilter)->setRegister(0xF0, QByteArray::fromHex("03000C00C100"));
    QTRY_COMPARE(paused.size(), 1);
    // The simulator runs no scripts and keeps the pause request written to 0xF0 as its content,
    // which reads back as a stopped module; once that report is in (one from before the pause
    // does not count), restore the module's halt.
    QTRY_VERIFY(status.size() > statusesBeforePause
                && status.last().at(3).toString() == QLatin1String("Stopped"));
    // The lambda captures locals by reference, so it is cut before they go out of scope.
    disconnect(ext, &LisarnExt::scriptCommandPause, this, nullptr);
    QMetaObject::invokeMethod(ext, "priRunningStateChanged", Qt::DirectConnection,
                              Q_ARG(eRunnerState, StateWaitingCommand), Q_ARG(int, 2), Q_ARG(int, 12), Q_ARG(int, 0));
    // The pause carried the command's line, 12.
    QCOMPARE(paused.at(0).at(0).toInt(), 12);
    QTRY_VERIFY(ext->appCommandDialog() && ext->appCommandDialog()->isVisible());
    QDialog* dialog = ext->appCommandDialog();
    QCOMPARE(dialog->windowTitle(), QStringLiteral("LISARN"));
    m_sys->setMark();
    if (answer == QLatin1String("continue"))
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("continueButton")), Qt::LeftButton);
    else if (answer == QLatin1String("cancel"))
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
    else
        dialog->close();
    if (answer == QLatin1String("continue")) {
        QCOMPARE(single.size(), 1);
        // Continue single-steps from the following line: 12 + 1 = 13, in bank 2, with no stop.
        QCOMPARE(single.at(0), (QList<QVariant>{2, 13}));
        QVERIFY(stop.isEmpty());
    } else {
        // Cancel and close both stop the script without a step.
        QCOMPARE(stop.size(), 1);
        QVERIFY(single.isEmpty());
    }
    QTRY_VERIFY(!m_sys->writes(kFilter, regId).isEmpty());
    // The dialog stays for the next command.
    QMetaObject::invokeMethod(ext, "priApplicationCommand", Qt::DirectConnection, Q_ARG(int, 2), Q_ARG(int, 14),
                              Q_ARG(bool, false), Q_ARG(tScriptData, dialogLine.scriptData));
    QTRY_VERIFY(dialog->isVisible());
    QCOMPARE(ext->appCommandDialog(), dialog);
}

// Continuing from the last line of a bank: line MAXLINES - 1 + 1 would fall outside the bank, so
// the script is stopped.
void TstLisarnExtScripts::dialogContinueOnLastLineStaysInTheBank()
{
    ScriptLineData dialogLine;
    QVERIFY(m_model->parseLine(QStringLiteral("Dialog Continue"), &dialogLine));
    LisarnExt* ext = makeReadyExtension();
    QVERIFY(ext);
    QSignalSpy single(ext, &LisarnExt::scriptStartSingle);
    QSignalSpy stop(ext, &LisarnExt::scriptStop);
    // Single-stepping bank 2 halts at the command in the bank's last line.
    QMetaObject::invokeMethod(ext, "priRunningStateChanged", Qt::DirectConnection,
                              Q_ARG(eRunnerState, StateWaitingCommand), Q_ARG(int, 2), Q_ARG(int, MAXLINES - 1),
                              Q_ARG(int, 0));
    // The command arrives at the bank's last line.
    QMetaObject::invokeMethod(ext, "priApplicationCommand", Qt::DirectConnection, Q_ARG(int, 2),
                              Q_ARG(int, MAXLINES - 1), Q_ARG(bool, true), Q_ARG(tScriptData, dialogLine.scriptData));
    QTRY_VERIFY(ext->appCommandDialog() && ext->appCommandDialog()->isVisible());
    m_sys->setMark();
    QTest::mouseClick(ext->appCommandDialog()->findChild<QPushButton*>(QStringLiteral("continueButton")),
                      Qt::LeftButton);
    // No line after the last one: the script ends instead.
    QVERIFY(single.isEmpty());
    QCOMPARE(stop.size(), 1);
    // The stop appears as four zero bytes written to 0xF0, and there is no write to 0xF1.
    QTRY_VERIFY(m_sys->writes(kFilter, 0xF0).contains(QByteArray(4, '\0')));
    QVERIFY(m_sys->writes(kFilter, 0xF1).isEmpty());
}

// The two chooser answers: take the module's script, or cancel.
void TstLisarnExtScripts::editChoosesModuleScript_data()
{
    QTest::addColumn<QString>("answer");
    QTest::newRow("module") << "module";
    QTest::newRow("cancel") << "cancel";
}

// Editing bank 2 when only the module holds a script opens the chooser first. Taking the module
// side loads it into the editor; cancelling leaves the bank untouched.
void TstLisarnExtScripts::editChoosesModuleScript()
{
    QFETCH(QString, answer);
    const tScriptData gotoZero = compile(QStringLiteral("Goto 0"));
    QVERIFY(m_sys->sim(kFilter)->setElements(kArray, 2 * MAXLINES, ScriptImage::encode(gotoZero)));
    LisarnExt* ext = makeReadyExtension();
    QVERIFY(ext);
    QString offered;
    LisarnEditorPrompts prompts;
    // Stands in for running the dialog modally. It clicks the wanted button and returns the
    // chooser's result, so nothing blocks; any other dialog counts as rejected.
    prompts.execDialog = [&](QDialog* dialog) {
        auto* chooser = qobject_cast<ScriptChooser*>(dialog);
        if (!chooser)
            return int(QDialog::Rejected);
        // Records the stored side's button text before answering. With an empty store it offers an
        // empty script.
        offered = chooser->findChild<QPushButton*>(QStringLiteral("rightUseButton"))->text();
        chooser->findChild<QPushButton*>(answer == QLatin1String("module") ? QStringLiteral("leftUseButton")
                                                                          : QStringLiteral("cancelButton"))
            ->click();
        return chooser->result();
    };
    ext->setPrompts(prompts);
    QWidget view;
    m_exec->clear();
    QMetaObject::invokeMethod(ext, "priScriptEditButtonClicked", Qt::DirectConnection, Q_ARG(int, 2),
                              Q_ARG(QWidget*, &view));
    QCOMPARE(offered, QStringLiteral("Use empty script"));
    QVERIFY(ext->editor());
    if (answer == QLatin1String("cancel")) {
        // Cancel: no button round, the bank stays unmatched, and the editor is empty.
        QVERIFY(m_exec->isEmpty());
        QVERIFY(!ext->scriptBank(2).storedMatchModule);
        QVERIFY(ext->editor()->scriptEditor()->toPlainText().isEmpty());
        return;
    }
    QTextDocument* document = ext->editor()->scriptEditor()->document();
    QCOMPARE(document->blockCount(), MAXLINES);
    QCOMPARE(document->firstBlock().text(), QStringLiteral("Goto 0"));
    QCOMPARE(ext->scriptBank(2).scriptText.size(), MAXLINES);
    QVERIFY(ext->scriptBank(2).title.isEmpty());
    // After the choice, bank 2 is enabled but not checked and offers a run with empty header
    // fields.
    QCOMPARE(lastPerBank(*m_exec).value(2),
             (QVariantList{true, false, false, QStringLiteral("** Run script **\nTitle: \nAuthor: \nLast edited: ")}));
    QTRY_VERIFY(ext->editor()->isVisible());
}

// Editor reports for bank 4 set the stored and module copies together. A single empty line counts
// as no script; breakpoints and the cursor are kept on the bank.
void TstLisarnExtScripts::editorReportsFillBothCopies()
{
    LisarnExt* ext = makeReadyExtension();
    QVERIFY(ext);
    // Builds a list the way the editor would, each line with its text and parsed record, and
    // reports it for bank 4.
    auto report = [ext](const QStringList& lines) {
        ScriptLineDataList list;
        for (const QString& text : lines) {
            ScriptLineData line;
            line.text = text;
            ext->scriptModel()->parseLine(text, &line);
            list.append(line);
        }
        QMetaObject::invokeMethod(ext, "priEditorDataChanged", Qt::DirectConnection, Q_ARG(int, 4),
                                  Q_ARG(ScriptLineDataList, list));
    };
    report({QString()});
    // One empty line clears the bank: neither copy has a script and the text is empty, yet the
    // bank is marked changed.
    QVERIFY(!ext->scriptBank(4).storedHasScript && !ext->scriptBank(4).moduleHasScript);
    QVERIFY(ext->scriptBank(4).scriptText.isEmpty());
    QVERIFY(ext->scriptBank(4).changed);
    report({QString(), QString()});
    QVERIFY(ext->scriptBank(4).storedHasScript && ext->scriptBank(4).moduleHasScript);
    QCOMPARE(ext->scriptBank(4).scriptText.size(), 2);
    QCOMPARE(int(ext->scriptBank(4).storedScript[1].command), 0x10);
    report({QStringLiteral("Goto 0")});
    QCOMPARE(ext->scriptBank(4).moduleScript[0], compile(QStringLiteral("Goto 0")));
    QCOMPARE(ext->scriptBank(4).storedScript[1], tScriptData());

    QSignalSpy breakPoints(ext, &LisarnExt::setModuleBreakPoints);
    QMetaObject::invokeMethod(ext, "priEditorBreakPointsChanged", Qt::DirectConnection, Q_ARG(int, 4),
                              Q_ARG(QList<int>, QList<int>({0})));
    // The new breakpoints go to the module once and are kept on the bank.
    QCOMPARE(breakPoints.size(), 1);
    QCOMPARE(ext->scriptBank(4).breakPoints, QList<int>({0}));
    QMetaObject::invokeMethod(ext, "priEditorCursorPositionChanged", Qt::DirectConnection, Q_ARG(int, 4),
                              Q_ARG(QPoint, QPoint(3, 0)), Q_ARG(QString, QString()));
    QCOMPARE(ext->scriptBank(4).cursor, QPoint(3, 0));
}

void TstLisarnExtScripts::editorPowerFollowsTotalPower()
{
    LisarnExt* ext = makeReadyExtension();
    QVERIFY(ext);
    QWidget view;
    QMetaObject::invokeMethod(ext, "priScriptEditButtonClicked", Qt::DirectConnection, Q_ARG(int, 0),
                              Q_ARG(QWidget*, &view));
    QVERIFY(ext->editor());
    // The editor is told it is connected before the power row is read.
    ext->editor()->slotConnectedStatus(true);
    // Row 3 is the power row, checked by its name.
    ValueWidget* row = ext->editor()->valueRow(3);
    QVERIFY(row);
    QCOMPARE(row->nameText(), QStringLiteral("PowerStatus"));

    emit ext->setTotalPower(12.34, Converter::mW_1);
    // 12.34 mW shows as 12.3 and 0.5 W as 0.5; only the number text is compared, not the unit.
    QCOMPARE(row->valueText(), QStringLiteral("12.3"));
    emit ext->setTotalPower(0.5, Converter::W_1);
    QCOMPARE(row->valueText(), QStringLiteral("0.5"));
}

// Stored text against the module's "Goto 0". Spacing and case differences give no mark. A
// comment-only difference with the same record gets one colour; a different record gets another.
void TstLisarnExtScripts::chooserMarks_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("sameRecord");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("spacing and case") << "goto   0 " << true << QColor();
    QTest::newRow("text only") << "Goto 0 // x" << true << QColor(255, 255, 153);
    QTest::newRow("records") << "Goto 0" << false << QColor(255, 153, 153);
}

void TstLisarnExtScripts::chooserMarks()
{
    QFETCH(QString, stored);
    QFETCH(bool, sameRecord);
    QFETCH(QColor, colour);
    tScriptDataBank module;
    module[0] = compile(QStringLiteral("Goto 0"));
    tScriptDataBank computer = module;
    // Only the records row changes the stored record, to Goto 1.
    if (!sameRecord)
        computer[0] = compile(QStringLiteral("Goto 1"));
    ScriptChooser chooser(2, m_model.get());
    // Bank index 2 gives "Bank 3" in the title: banks are counted from 1 there.
    QCOMPARE(chooser.windowTitle(), QStringLiteral("Script differences - Bank 3"));
    chooser.setScriptSection(ScriptChooser::ModuleSide, {QStringLiteral("Goto 0")}, module);
    // With only one side set there is nothing to compare, so no marks.
    QVERIFY(chooser.marks(ScriptChooser::ModuleSide).isEmpty());
    chooser.setScriptSection(ScriptChooser::StoredSide, {stored}, computer);
    QCOMPARE(chooser.findChild<QPushButton*>(QStringLiteral("rightUseButton"))->text(),
             QStringLiteral("Use script from last session"));
    // A one-line stored text is padded to MAXLINES blocks.
    QCOMPARE(chooser.editor(ScriptChooser::StoredSide)->document()->blockCount(), MAXLINES);
    for (int side : {ScriptChooser::ModuleSide, ScriptChooser::StoredSide}) {
        const QList<QTextEdit::ExtraSelection>& marks = chooser.marks(side);
        // An invalid colour means neither side may be marked.
        if (!colour.isValid()) {
            QVERIFY(marks.isEmpty());
            continue;
        }
        QCOMPARE(marks.size(), 1);
        QCOMPARE(marks.first().cursor.blockNumber(), 0);
        QCOMPARE(marks.first().format.background().color(), colour);
    }
}

// Saving the module side writes a file with a header into a folder created on confirmation, and
// the chooser then remembers that folder.
void TstLisarnExtScripts::chooserSavesCopy()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The target folder does not exist yet, so the chooser has to ask before creating it.
    const QString file = dir.filePath(QStringLiteral("new/copy.scr"));
    bool asked = false;
    LisarnEditorPrompts prompts;
    prompts.saveFileName = [&](QWidget*, const QString&, const QString&, const QString& filter) {
        // QCOMPARE returns from the function it is in on failure, so it runs inside a void lambda
        // here rather than in this QString-returning one.
        [&] { QCOMPARE(filter, QStringLiteral("Script files (*.txt *.scr)")); }();
        return file;
    };
    // Records that the question was asked and answers yes.
    prompts.confirmCreateFolder = [&](QWidget*, const QString&, const QString&) { return asked = true; };
    tScriptDataBank module;
    module[0] = compile(QStringLiteral("Goto 0"));
    ScriptChooser chooser(0, m_model.get());
    chooser.setPrompts(prompts);
    chooser.setScriptFoldername(dir.path());
    chooser.setScriptSection(ScriptChooser::ModuleSide, {QStringLiteral("Goto 0"), QStringLiteral("// Grün")}, module);
    chooser.setScriptSection(ScriptChooser::StoredSide, {}, tScriptDataBank());
    // The stored side is empty, so its save button is disabled.
    QVERIFY(!chooser.findChild<QPushButton*>(QStringLiteral("rightSaveButton"))->isEnabled());
    chooser.findChild<QPushButton*>(QStringLiteral("leftSaveButton"))->click();
    QVERIFY(asked);
    // The remembered folder becomes the saved file's folder.
    QCOMPARE(chooser.scriptFoldername(), QFileInfo(file).absolutePath());
    QFile saved(file);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const ScriptFile::Contents contents = ScriptFile::read(saved.readAll(), QDateTime::currentDateTime());
    QVERIFY(contents.hasHeader);
    QVERIFY(contents.title.isEmpty() && contents.author.isEmpty());
    const QStringList lines = contents.script.split(QLatin1Char('\n'));
    // The two-line module text is saved padded to MAXLINES lines.
    QCOMPARE(lines.size(), MAXLINES);
    // The non-ASCII line must read back unchanged.
    QCOMPARE(lines.at(1), QStringLiteral("// Grün")); // written as UTF-8
}

// Renaming a fluorophore rewrites whole-name uses in the bank texts and marks changed banks.
// Destroying the extension stores the rewritten text.
void TstLisarnExtScripts::renameInStoredTexts()
{
    LisarnExt* ext = makeReadyExtension();
    QVERIFY(ext);
    tScriptBankRecord& bank = ext->scriptBank(3);
    // Exact use, lower-case command with trailing spaces, All, a commented line, and a longer name
    // that merely starts with the old one.
    bank.scriptText = QStringList{QStringLiteral("Fluorophore Show Green_Dye"), QStringLiteral("fluorophore hide green_dye  "),
                       QStringLiteral("Fluorophore Show All"), QStringLiteral("// Fluorophore Show Green_Dye"),
                       QStringLiteral("Fluorophore Show Green_Dyes")};
    ext->scriptBank(5).scriptText = QStringList{QStringLiteral("Fluorophore Show G.een_Dye")};
    QMetaObject::invokeMethod(ext, "priFluorophoreRenamed", Qt::DirectConnection, Q_ARG(quint32, 1u),
                              Q_ARG(QString, QStringLiteral("Green Dye")), Q_ARG(QString, QStringLiteral("Blue Dye")));
    // The match ignores case and needs the whole name: "green_dye" becomes "Blue_Dye", and the
    // trailing spaces stay. "Green_Dyes" is left as it is.
    QCOMPARE(bank.scriptText,
             (QStringList{QStringLiteral("Fluorophore Show Blue_Dye"), QStringLiteral("fluorophore hide Blue_Dye  "),
                          QStringLiteral("Fluorophore Show All"), QStringLiteral("// Fluorophore Show Blue_Dye"),
                          QStringLiteral("Fluorophore Show Green_Dyes")}));
    QVERIFY(bank.changed);
    // The old name is matched literally, not as a pattern.
    QCOMPARE(ext->scriptBank(5).scriptText.first(), QStringLiteral("Fluorophore Show G.een_Dye"));
    QVERIFY(!ext->scriptBank(5).changed);

    const QString uniqueId = ext->uniqueId();
    // Destroying the extension stores the changed bank 3.
    m_exec.reset();
    m_ext.reset();
    tStoredScript stored;
    QVERIFY(loadStored(uniqueId, 3, &stored));
    QCOMPARE(stored.text.first(), QStringLiteral("Fluorophore Show Blue_Dye"));
}

// A rename made before the runner has loaded any bank still reaches every bank's text and another
// module's stored text. Opening every bank then compiles it without writing to the module's script
// array.
void TstLisarnExtScripts::renameReachesUnloadedBanksAndOpeningWritesNothing()
{
    // The store exists before the extension, with the fluorophores the module's scripts name.
    auto* store = new LisarnDataHandler(QStringLiteral("rename"));
    QString error;
    QVERIFY2(store->initDatabase(&error), qPrintable(error));
    m_sys->tree->extSynchronizerAdd(store);
    QMap<QString, quint32> ids;
    // "Infrared" and "Blue Red" contain "Red" without being it; "Gone" is removed after compiling.
    for (const char* name : {"Red", "Infrared", "Blue Red", "Gone"}) {
        tFluorophoreData data;
        data.FluorophoreName = QString::fromLatin1(name);
        data.ExcitationPoints = {{488, 1.0}};
        data.EmissionPoints = {{509, 1.0}};
        QVERIFY(store->fluorophoreUpdate(data));
        ids.insert(data.FluorophoreName, data.FluorophoreId);
    }

    // Each bank's line 0, stored and in the module alike, and what the bank's text holds after
    // "Red" became "Green". "Gone" is removed from the store after compiling, so its line no
    // longer compiles.
    struct Row
    {
        int bank;
        QString stored;
        QString renamed;
    };
    const QList<Row> rows{
        {0, QStringLiteral("Fluorophore Show Red"), QStringLiteral("Fluorophore Show Green")},
        {1, QStringLiteral("Fluorophore Show Infrared"), QStringLiteral("Fluorophore Show Infrared")},
        {2, QStringLiteral("Fluorophore Show Blue_Red"), QStringLiteral("Fluorophore Show Blue_Red")},
        {3, QStringLiteral("Fluorophore Hide Red"), QStringLiteral("Fluorophore Hide Green")},
        {4, QStringLiteral("Fluorophore Show Gone"), QStringLiteral("Fluorophore Show Gone")},
    };
    // The same id the extension will report as its uniqueId.
    const QString uniqueId = m_sys->items.value(kFilter)->deviceKVDevice()->uniqueId();
    const QString otherModule = QStringLiteral("OTHER-MODULE");
    {
        // Temporary parser over this store's fluorophores, scoped so it is gone before "Gone" is
        // removed.
        ScriptModel model(store->fluorophoreDetailsModel());
        for (const Row& row : rows) {
            ScriptLineData line;
            QVERIFY2(model.parseLine(row.stored, &line), qPrintable(line.errorText));
            tScriptDataBank bank{};
            bank[0] = line.scriptData;
            // Module and store get the same record per bank, so every bank starts out matching.
            QVERIFY(m_sys->sim(kFilter)->setElements(kArray, row.bank * MAXLINES, ScriptImage::encode(line.scriptData)));
            QVERIFY(store->scriptSave(uniqueId, row.bank, {}, bank, {row.stored}, QString(), QString(), QString(),
                                      QPoint()));
        }
        // Another module's bank 0 with the Red text, to show that the rename also reaches stored
        // banks of a module that is not open.
        QVERIFY(store->scriptSave(otherModule, 0, {}, tScriptDataBank{}, {rows.first().stored}, QString(), QString(),
                                  QString(), QPoint()));
    }
    QVERIFY(store->fluorophoreRemove(ids.value(QStringLiteral("Gone"))));

    // Renamed before the runner has read the module: no bank is loaded yet.
    m_ext.reset(new LisarnExt(nullptr, nullptr, m_sys->fx->handler(), m_sys->controller, nullptr,
                              m_sys->items.value(kFilter), nullptr));
    m_exec.reset(new QSignalSpy(m_ext.get(), &LisarnExt::setScriptExecButtonStatus));
    LisarnExt* ext = m_ext.get();
    // The runner has not read the module yet, so bank 0 is not loaded from the store.
    QVERIFY(!ext->scriptBank(0).storedLoaded);
    tFluorophoreData red;
    red.FluorophoreId = ids.value(QStringLiteral("Red"));
    QVERIFY(store->fluorophoreData(red));
    red.FluorophoreName = QStringLiteral("Green");
    // The rename happens through the store while no bank is loaded.
    QVERIFY(store->fluorophoreUpdate(red));
    QTRY_VERIFY_WITH_TIMEOUT(m_exec->size() >= LisarnExt::ScriptBanks, 20000);

    for (const Row& row : rows) {
        // Only the lines naming Red itself changed. Every bank still matches the module, because
        // the records are unchanged.
        QCOMPARE(ext->scriptBank(row.bank).scriptText, QStringList{row.renamed});
        QVERIFY(ext->scriptBank(row.bank).storedMatchModule);
    }
    QStringList other;
    // Null pointers for the outputs that are not needed.
    QVERIFY(store->scriptLoad(otherModule, 0, nullptr, nullptr, &other, nullptr, nullptr, nullptr, nullptr));
    QCOMPARE(other, QStringList{rows.first().renamed});

    // Opening every bank compiles it; nothing reaches the module's script array.
    QSignalSpy reports(ext, &LisarnExt::setModuleScriptData);
    QWidget view;
    m_sys->setMark();
    // Opening a bank's editor compiles it and reports setModuleScriptData for that bank; each bank
    // is waited for in turn.
    for (int b = 0; b < LisarnExt::ScriptBanks; ++b) {
        QMetaObject::invokeMethod(ext, "priScriptEditButtonClicked", Qt::DirectConnection, Q_ARG(int, b),
                                  Q_ARG(QWidget*, &view));
        QTRY_VERIFY(!reports.isEmpty() && reports.last().at(0).toInt() == b);
    }
    for (const Row& row : rows)
        QCOMPARE(ext->scriptBank(row.bank).moduleScript[0], ext->scriptBank(row.bank).storedScript[0]);
    // A write queued after the reports marks the end: it is the only one.
    ScriptLineData marker;
    QVERIFY(m_model->parseLine(QStringLiteral("Stop"), &marker));
    // A write queued after all the reports. The module must then show exactly one array write, at
    // bank 7's start, proving none of the reports above wrote.
    emit ext->setModuleScriptData(7, ScriptLineDataList{marker}, false);
    QTRY_VERIFY_WITH_TIMEOUT(!m_sys->frames(kFilter, SimMsg::Write, kArray).isEmpty(), 20000);
    // Extra wait so a late write from the reports would still be counted.
    QTest::qWait(100);
    const QList<SimFrameRecord> writes = m_sys->frames(kFilter, SimMsg::Write, kArray);
    QCOMPARE(writes.size(), 1);
    QCOMPARE(int(writes.first().index), 7 * MAXLINES);
}

void TstLisarnExtScripts::generatedSequenceWrittenToZeroedBank()
{
    tSequenceData sequence;
    sequence.title = QStringLiteral("Demo");
    tStepDataEntry blue;
    blue.title = QStringLiteral("Blue");
    blue.wavelength = 488.0;
    blue.bandwidth = 10.0;
    blue.power = 1.5;
    blue.exposureTime = 0.5;
    tStepDataEntry green = blue;
    green.title = QStringLiteral("Green");
    // The second step differs from the first only in title, run condition and run delay.
    green.runCondition = 2;
    green.runDelay = 2.0;
    sequence.steps << blue << green;
    SequenceScriptGenerator generator;
    generator.generateScript(sequence, 3.0, -1);
    // The generator produces 54 lines for these two steps.
    QCOMPARE(generator.script().size(), 54);

    LisarnExt* ext = makeReadyExtension();
    QVERIFY(ext);
    m_sys->setMark();
    // Loaded with only a title, no author or edit text.
    QMetaObject::invokeMethod(ext, "priScriptInitBank", Qt::DirectConnection, Q_ARG(int, 2),
                              Q_ARG(QStringList, generator.script()), Q_ARG(QString, sequence.title),
                              Q_ARG(QString, QString()), Q_ARG(QString, QString()));
    const tScriptData line34 = ext->scriptBank(2).storedScript[34];
    QCOMPARE(int(line34.command), 0x38);
    QCOMPARE(int(line34.index), 0x30);
    QCOMPARE(line34.value, Q_UINT64_C(0x3FC0000000641310));
    auto arrayWrites = [this] {
        QList<QPair<int, int>> writes;
        for (const SimFrameRecord& f : m_sys->frames(kFilter, SimMsg::Write, kArray))
            writes.append({int(f.index), f.data.size()});
        return writes;
    };
    // Start indices step by 24 and the byte counts 240, 240 and 60 keep a ratio of 10 bytes per
    // element. The 54 lines therefore go out as 24 + 24 + 6 elements.
    QTRY_COMPARE(arrayWrites().size(), 3);
    QCOMPARE(arrayWrites(), (QList<QPair<int, int>>{{1000, 240}, {1024, 240}, {1048, 60}}));
}

// Supplies main, with an application object for the widgets and dialogs these cases create.
QTEST_MAIN(TstLisarnExtScripts)
#include "tst_lisarnextscripts.moc"
