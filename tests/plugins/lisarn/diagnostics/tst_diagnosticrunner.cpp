// The diagnostic runner without a bus: its table model, the decoding of the self-test
// messages, status and information, the buttons, the end-of-run requests, the calibration
// verdicts, progress, source display and quality chart, the relays and the dialogs. Register
// reports are fed into its handlers as the bus would deliver them.
#include "calibrationprereqdialog.h"
#include "diagnosticdata.h"
#include "diagnosticprereqdialog.h"
#include "diagnosticstatusindicator.h"
#include "diagnosticstesthelpers.h"
#include "qualityview.h"

#include "comboboxng.h"

#include <QAbstractItemModelTester>
#include <QProgressBar>
#include <QTableView>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtCharts/QLineSeries>
#include <QtTest>

#include <memory>

namespace {

// Lamp colours the rows are compared with: grey for not started, skipped, aborted, unknown status
// and Factory; orange while running or waiting; red for failures and Marginal; green for OK.
constexpr QRgb kGrey = 0xFF555555u;
constexpr QRgb kOrange = 0xFFF58B2Eu;
constexpr QRgb kRed = 0xFFFF0000u;
constexpr QRgb kGreen = 0xFF95D400u;

// A power-density table of 121 values, all 1.0 except the given ones (by wavelength).
QByteArray powerDensity(const QMap<int, float>& changes)
{
    QList<float> v;
    for (int k = 0; k < 121; ++k)
        v.append(changes.value(400 + 5 * k, 1.0f));
    return floats(v);
}

QByteArray spectrometer(const QMap<int, float>& changes)
{
    QList<float> v;
    for (int k = 0; k < 25; ++k)
        v.append(changes.value(400 + 25 * k, 1.0f));
    return floats(v);
}

} // namespace

// Each test gets a fresh runner with null collaborators, so no bus is involved; reports reach it
// only through its handlers, called by name.
class TestDiagnosticRunner : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void modelEdges_data();
    void modelEdges();
    void headers();
    void messagesBecomeRows_data();
    void messagesBecomeRows();
    void secondMessageUpdatesItsRow();
    void rowsStayInTestIdOrder();
    void failedReadsChangeNothing();
    void buttons_data();
    void buttons();
    void endOfRunRequests();
    void informationTexts();
    void spectralVerdict_data();
    void spectralVerdict();
    void spectrometerVerdict_data();
    void spectrometerVerdict();
    void incompleteTableIsShownNotJudged();
    void progress_data();
    void progress();
    void progressNeedsARange();
    void calibrationButtons();
    void sourceShownOnlyWhenBitsAgree();
    void qualityChartShortcut();
    void relaysAndWarmup();
    void dialogsOpenOnceWithoutBlocking();
    void panelsStartHidden();

private:
    // Parent of the runner and of the dialogs it opens; destroying it in cleanup destroys them
    // all.
    std::unique_ptr<QWidget> m_window;
    DiagnosticRunner* m_runner = nullptr;
    // Watches the runner as a model during each test and fails the test on any inconsistency it
    // finds.
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

void TestDiagnosticRunner::initTestCase()
{
    // The handlers take KVRegister*, RegGetStatusTypes and RegDataTypes arguments, which
    // invokeMethod by name can pass only once they are registered.
    KVHandler::registerMetaTypes();
}

void TestDiagnosticRunner::init()
{
    m_window.reset(new QWidget);
    // The runner and the dialogs it opens become children of m_window; the three collaborators
    // passed between are null.
    m_runner = new DiagnosticRunner(m_window.get(), nullptr, nullptr, nullptr, m_window.get());
    m_tester.reset(new QAbstractItemModelTester(m_runner, QAbstractItemModelTester::FailureReportingMode::QtTest));
}

void TestDiagnosticRunner::cleanup()
{
    // The tester is destroyed first, so it never watches a runner in the middle of being
    // destroyed.
    m_tester.reset();
    m_window.reset();
    m_runner = nullptr;
}

void TestDiagnosticRunner::modelEdges_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("valid");
    // One row and three columns exist: 0 description, 1 lamp, 2 result text. The lamp has a size
    // hint and a colour under UserRole + 1 but no text, and UserRole gives the row's record.
    QTest::newRow("description") << 0 << 0 << int(Qt::DisplayRole) << true;
    QTest::newRow("result text") << 0 << 2 << int(Qt::DisplayRole) << true;
    QTest::newRow("lamp has no text") << 0 << 1 << int(Qt::DisplayRole) << false;
    QTest::newRow("lamp size") << 0 << 1 << int(Qt::SizeHintRole) << true;
    QTest::newRow("lamp colour") << 0 << 1 << int(Qt::UserRole + 1) << true;
    QTest::newRow("no colour in column 0") << 0 << 0 << int(Qt::UserRole + 1) << false;
    QTest::newRow("row record") << 0 << 2 << int(Qt::UserRole) << true;
    // Outside the rows, columns and roles the model serves, data() must return an invalid
    // QVariant.
    QTest::newRow("row -1") << -1 << 0 << int(Qt::DisplayRole) << false;
    QTest::newRow("row = rowCount") << 1 << 0 << int(Qt::DisplayRole) << false;
    QTest::newRow("column 3") << 0 << 3 << int(Qt::DisplayRole) << false;
    QTest::newRow("tool tip role") << 0 << 0 << int(Qt::ToolTipRole) << false;
    QTest::newRow("decoration role") << 0 << 1 << int(Qt::DecorationRole) << false;
}

void TestDiagnosticRunner::modelEdges()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, role);
    QFETCH(bool, valid);
    // One message, test id 3, status 1 and result -1, makes the single row.
    QVERIFY(feedRegister(m_runner, "onRegDiagMessageRead", diagMessage(3, 1, -1, "Motor")));
    QCOMPARE(m_runner->rowCount(), 1);
    const QModelIndex cell = m_runner->cellIndex(row, column);
    // cellIndex gives a valid index only inside one row and three columns.
    QCOMPARE(cell.isValid(), row >= 0 && row < 1 && column >= 0 && column < 3);
    // A hand-made index reaches data() for rows and columns outside the table too.
    const QModelIndex any = cell.isValid() ? cell : m_runner->index(0, 0).sibling(row, column);
    const QVariant value = cell.isValid() ? m_runner->data(cell, role) : m_runner->data(any, role);
    QCOMPARE(value.isValid(), valid);
    // The record carries the message's name as its description.
    if (valid && role == Qt::UserRole)
        QCOMPARE(value.value<DiagnosticData*>()->description, QStringLiteral("Motor"));
    // A valid cell's internal pointer is the row's record, the same object UserRole returns.
    if (cell.isValid())
        QCOMPARE(cell.internalPointer(), static_cast<void*>(m_runner->data(cell, Qt::UserRole).value<DiagnosticData*>()));
    // Cells are only enabled, neither selectable nor editable.
    QCOMPARE(m_runner->flags(m_runner->index(0, 0)), Qt::ItemFlags(Qt::ItemIsEnabled));
}

void TestDiagnosticRunner::headers()
{
    QCOMPARE(m_runner->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Description"));
    QCOMPARE(m_runner->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Status"));
    QCOMPARE(m_runner->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Result"));
    // Only horizontal display headers for columns 0 to 2 exist; any other section, orientation or
    // role is invalid.
    QVERIFY(!m_runner->headerData(3, Qt::Horizontal).isValid());
    QVERIFY(!m_runner->headerData(0, Qt::Vertical).isValid());
    QVERIFY(!m_runner->headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
    QVERIFY(!m_runner->cellIndex(-1, 0).isValid());
    QVERIFY(!m_runner->cellIndex(0, 0).isValid()); // no rows yet
}

void TestDiagnosticRunner::messagesBecomeRows_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("text");
    QTest::addColumn<uint>("colour");
    QTest::addColumn<bool>("blinking");
    // Status 5 waits for the user, with a text chosen by test id; status 1 is Running except for
    // test 1, which keeps its emission-off text. Waiting rows blink orange, a running row stays
    // steady orange.
    QTest::newRow("id 1 status 5") << 1 << 5 << -1 << "Waiting for user to turn off emission" << uint(kOrange) << true;
    QTest::newRow("id 1 status 1") << 1 << 1 << -1 << "Waiting for user to turn off emission" << uint(kOrange) << true;
    QTest::newRow("id 10 status 5") << 10 << 5 << -1 << "Waiting for user to confirm trigger cable mounted"
                                    << uint(kOrange) << true;
    QTest::newRow("id 12 status 5") << 12 << 5 << -1 << "Waiting for user to turn on emission" << uint(kOrange) << true;
    QTest::newRow("id 12 status 1") << 12 << 1 << -1 << "Running" << uint(kOrange) << false;
    QTest::newRow("id 4 status 5") << 4 << 5 << -1 << "Waiting for user input" << uint(kOrange) << true;
    // Status 2 is finished, and the result picks text and colour: 0 OK, 1 skipped, 2 failed, 3
    // aborted, 11 motor stalled; any other result is shown with its number.
    QTest::newRow("finished OK") << 4 << 2 << 0 << "OK" << uint(kGreen) << false;
    QTest::newRow("finished failed") << 4 << 2 << 2 << "One or more subtests has failed" << uint(kRed) << false;
    QTest::newRow("finished aborted") << 4 << 2 << 3 << "Aborted" << uint(kGrey) << false;
    QTest::newRow("finished skipped") << 4 << 2 << 1 << "Subtest skipped" << uint(kGrey) << false;
    QTest::newRow("finished motor") << 4 << 2 << 11 << "Motor stalled" << uint(kRed) << false;
    QTest::newRow("finished unknown") << 4 << 2 << 77 << "Unknown result code: 77" << uint(kRed) << false;
    // Status 3 is not enabled and 0 not started; any other status is shown with its number, in
    // grey.
    QTest::newRow("not enabled") << 4 << 3 << 0 << "Device not enabled" << uint(kRed) << false;
    QTest::newRow("not started") << 4 << 0 << 0 << "Not started" << uint(kGrey) << false;
    QTest::newRow("unknown status") << 4 << 42 << 0 << "Unknown status code: 42" << uint(kGrey) << false;
}

void TestDiagnosticRunner::messagesBecomeRows()
{
    QFETCH(int, id);
    QFETCH(int, status);
    QFETCH(int, result);
    QFETCH(QString, text);
    QFETCH(uint, colour);
    QFETCH(bool, blinking);
    // A new row scrolls the view to the bottom exactly once.
    QSignalSpy scroll(m_runner, &DiagnosticRunner::sigScrollDiagViewToBottom);
    // Read index 4 is passed, yet the only row is row 0.
    QVERIFY(feedRegister(m_runner, "onRegDiagMessageRead", diagMessage(id, status, result, "Sub-test"), 4));
    QCOMPARE(m_runner->rowCount(), 1);
    QCOMPARE(scroll.count(), 1);
    QCOMPARE(m_runner->data(m_runner->index(0, 0)).toString(), QStringLiteral("Sub-test"));
    QCOMPARE(m_runner->data(m_runner->index(0, 2)).toString(), text);
    QCOMPARE(m_runner->data(m_runner->index(0, 1), Qt::UserRole + 1).value<QColor>().rgba(), QRgb(colour));
    auto* row = m_runner->data(m_runner->index(0, 0), Qt::UserRole).value<DiagnosticData*>();
    // Blinking is read from the row's own indicator, not from the model.
    QCOMPARE(row->indicator->isBlinking(), blinking);
}

void TestDiagnosticRunner::secondMessageUpdatesItsRow()
{
    // The first message creates the row for test 10; the spies start after it.
    QVERIFY(feedRegister(m_runner, "onRegDiagMessageRead", diagMessage(10, 5, -1, "Trigger"), 0));
    QSignalSpy scroll(m_runner, &DiagnosticRunner::sigScrollDiagViewToBottom);
    QSignalSpy inserted(m_runner, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(m_runner, &QAbstractItemModel::dataChanged);
    QSignalSpy skip(m_runner, &DiagnosticRunner::sigSetDiagnosticSkipButtonVisible);
    // The same test id again: the row is updated in place, with no insert, no scroll and no
    // skip-button signal.
    QVERIFY(feedRegister(m_runner, "onRegDiagMessageRead", diagMessage(10, 2, 25, "Trigger"), 0));
    QCOMPARE(m_runner->rowCount(), 1);
    QCOMPARE(scroll.count(), 0);
    QCOMPARE(inserted.count(), 0);
    QCOMPARE(skip.count(), 0);
    // dataChanged may be sent more than once; the last one spans columns 0 to 2 of row 0.
    QVERIFY(changed.count() >= 1);
    const QList<QVariant> last = changed.last();
    QCOMPARE(last.at(0).toModelIndex(), m_runner->index(0, 0));
    QCOMPARE(last.at(1).toModelIndex(), m_runner->index(0, 2));
    // Test 10 with result 25 gets a text of its own rather than the generic ones.
    QCOMPARE(m_runner->data(m_runner->index(0, 2)).toString(), QStringLiteral("Trigger in/out failed"));
}

void TestDiagnosticRunner::rowsStayInTestIdOrder()
{
    // Test 20 arrives first and test 5 second; rows are sorted by test id, not by arrival.
    QVERIFY(feedRegister(m_runner, "onRegDiagMessageRead", diagMessage(20, 1, -1, "Twenty"), 0));
    QVERIFY(feedRegister(m_runner, "onRegDiagMessageRead", diagMessage(5, 5, -1, "Five"), 1));
    QCOMPARE(m_runner->data(m_runner->index(0, 0)).toString(), QStringLiteral("Five"));
    QCOMPARE(m_runner->data(m_runner->index(1, 0)).toString(), QStringLiteral("Twenty"));
    // The lamps moved with their rows: a change of the second row's lamp announces row 1.
    QSignalSpy changed(m_runner, &QAbstractItemModel::dataChanged);
    auto* twenty = m_runner->data(m_runner->index(1, 0), Qt::UserRole).value<DiagnosticData*>();
    // Setting the indicator straight to green and steady must announce column 1 of the row where
    // the record now sits.
    twenty->indicator->setStatusState(kGreen, false);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex().column(), 1);
}

void TestDiagnosticRunner::failedReadsChangeNothing()
{
    QSignalSpy everything(m_runner, &DiagnosticRunner::sigDiagnosticStatus);
    QSignalSpy info(m_runner, &DiagnosticRunner::sigSetDiagnosticLastRunDateTime);
    QSignalSpy spectral(m_runner, &DiagnosticRunner::setSpectralData);
    QSignalSpy source(m_runner, &DiagnosticRunner::sigSetCalibrationSource);
    const char* handlers[] = { "onRegDiagStatusRead", "onRegDiagMessageRead", "onRegDiagInformationRead",
                               "onRegCalibrateStatusRead", "onRegPowerDensityLUTRead", "onRegSpectrometerLUTRead",
                               "onRegSpecialSetupRead", "onRegSpectrometerSetupRead", "onRegFilterLWPRead" };
    for (const char* h : handlers) {
        // Each handler gets a NACKed report of 200 bytes and a successful empty one; neither may
        // add a row or send any spied signal.
        QVERIFY(feedRegister(m_runner, h, QByteArray(200, '\1'), 0, RegGetNacked));
        QVERIFY(feedRegister(m_runner, h, QByteArray(), 0, RegGetSuccessful));
    }
    // A power-density read of four bytes is too short.
    QVERIFY(feedRegister(m_runner, "onRegPowerDensityLUTRead", floats({ 0.5f }), 0));
    QCOMPARE(m_runner->rowCount(), 0);
    QCOMPARE(everything.count() + info.count() + spectral.count() + source.count(), 0);
}

void TestDiagnosticRunner::buttons_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("shown"); // S kip, C ontinue, A bort, R un, c alibration enabled
    // Tests 1 and 12 waiting show only Abort, tests 3 and 10 waiting show Skip and Continue too; a
    // running sub-test shows Abort and a finished one shows nothing.
    QTest::newRow("running") << 3 << 1 << "A";
    QTest::newRow("waiting input") << 3 << 5 << "SCA";
    QTest::newRow("waiting emission off") << 1 << 5 << "A";
    QTest::newRow("waiting emission on") << 12 << 5 << "A";
    QTest::newRow("waiting trigger cable") << 10 << 5 << "SCA";
    QTest::newRow("sub-test finished") << 3 << 2 << "";
    // Id 99 stands for a whole-test status report, not a message; status 2 and status 4 both offer
    // Run and enable self-calibration.
    QTest::newRow("whole test finished") << 99 << 2 << "Rc";
    QTest::newRow("whole test not ready") << 99 << 4 << "Rc";
}

void TestDiagnosticRunner::buttons()
{
    QFETCH(int, id);
    QFETCH(int, status);
    QFETCH(QString, shown);
    // Both panels are created so their buttons follow the runner's signals; without a parent they
    // are owned here.
    std::unique_ptr<QWidget> test(m_runner->createSelfTestPanel(nullptr));
    std::unique_ptr<QWidget> calibration(m_runner->createSelfCalibrationPanel(nullptr));
    // Lives in the calibration panel; every report must enable or disable it.
    QAbstractButton* runCalibration = widgetWithText(calibration.get(), QStringLiteral("Run Self-Calibration"));
    QSignalSpy order(m_runner, &DiagnosticRunner::sigSetCalibrationButtonsEnabled);
    if (id == 99)
        QVERIFY(feedRegister(m_runner, "onRegDiagStatusRead", diagStatus(status, 0)));
    else
        QVERIFY(feedRegister(m_runner, "onRegDiagMessageRead", diagMessage(id, status, -1, "x")));
    // A button counts as shown when not explicitly hidden, which works for panels never put on
    // screen.
    QCOMPARE(!widgetWithText(test.get(), QStringLiteral("Skip"))->isHidden(), shown.contains('S'));
    QCOMPARE(!widgetWithText(test.get(), QStringLiteral("Continue"))->isHidden(), shown.contains('C'));
    QCOMPARE(!widgetWithText(test.get(), QStringLiteral("Abort Self-Test"))->isHidden(), shown.contains('A'));
    QCOMPARE(!widgetWithText(test.get(), QStringLiteral("Run Self-Test"))->isHidden(), shown.contains('R'));
    // Each report sends exactly one calibration-buttons signal, whether it enables them or not.
    QCOMPARE(order.count(), 1);
    QCOMPARE(runCalibration->isEnabled(), shown.contains('c'));
}

void TestDiagnosticRunner::endOfRunRequests()
{
    QSignalSpy shutter(m_runner, &DiagnosticRunner::sigDiagnosticReqShutter);
    QSignalSpy emission(m_runner, &DiagnosticRunner::sigDiagnosticReqEmission);
    QSignalSpy status(m_runner, &DiagnosticRunner::sigDiagnosticStatus);

    // A self-test end asks even with emission already off.
    QVERIFY(feedRegister(m_runner, "onRegDiagStatusRead", diagStatus(1, 0)));
    QCOMPARE(shutter.count(), 0);
    QVERIFY(feedRegister(m_runner, "onRegDiagStatusRead", diagStatus(2, 0)));
    QCOMPARE(shutter.count(), 1);
    QCOMPARE(emission.count(), 1);
    // Both requests ask for off, and the last status signal's first argument is false.
    QCOMPARE(shutter.at(0).at(0).toBool(), false);
    QCOMPARE(emission.at(0).at(0).toBool(), false);
    QCOMPARE(status.last().at(0).toBool(), false);

    // A calibration end with emission off asks nothing ...
    QVERIFY(feedRegister(m_runner, "onRegCalibrateStatusRead", u16(1)));
    QCOMPARE(status.last().at(1).toBool(), true);
    QVERIFY(feedRegister(m_runner, "onRegCalibrateStatusRead", u16(0)));
    QCOMPARE(shutter.count(), 1);
    // ... with emission on it does.
    m_runner->slotDiagnosticEmissionStatus(true);
    QVERIFY(feedRegister(m_runner, "onRegCalibrateStatusRead", u16(1)));
    QVERIFY(feedRegister(m_runner, "onRegCalibrateStatusRead", u16(2)));
    QCOMPARE(shutter.count(), 2);
    QCOMPARE(emission.count(), 2);
    QCOMPARE(emission.last().at(0).toBool(), false);
    // Nothing here ever asks for emission on.
    for (const QList<QVariant>& e : qAsConst(emission))
        QVERIFY(!e.at(0).toBool());
}

void TestDiagnosticRunner::informationTexts()
{
    QSignalSpy lastRun(m_runner, &DiagnosticRunner::sigSetDiagnosticLastRunDateTime);
    QSignalSpy lastResult(m_runner, &DiagnosticRunner::sigSetDiagnosticLastRunResult);
    QSignalSpy calibRun(m_runner, &DiagnosticRunner::sigSetCalibrationRunDateTime);
    QSignalSpy calibResult(m_runner, &DiagnosticRunner::sigSetCalibrationRunResult);
    QSignalSpy count(m_runner, &DiagnosticRunner::sigSetCalibrationRunCount);
    QSignalSpy spectral(m_runner, &DiagnosticRunner::sigSetCalibrationSpectralQuality);
    // 26 bytes: six time bytes and a 16-bit result for the self-test, six time bytes and a 16-bit
    // result for the calibration, a 16-bit run count and two floats.
    QByteArray info = QByteArray::fromHex("09070E050318") + u16(0xFFFF) + QByteArray::fromHex("00000C1F0C19") + u16(6)
        + u16(12) + floats({ 97.125f, 1.5f });
    QCOMPARE(info.size(), 26);
    QVERIFY(feedRegister(m_runner, "onRegDiagInformationRead", info));
    QCOMPARE(lastRun.at(0).at(0).toString(), QStringLiteral("05/03/2024 14:07:09"));
    // The self-test result word 0xFFFF is no known code, so its number is shown.
    QCOMPARE(lastResult.at(0).at(0).toString(), QStringLiteral("Unknown result code: 65535"));
    QCOMPARE(calibRun.at(0).at(0).toString(), QStringLiteral("31/12/2025 12:00:00"));
    // A calibration result of 6 gives an empty text.
    QCOMPARE(calibResult.at(0).at(0).toString(), QString());
    QCOMPARE(count.at(0).at(0).toString(), QStringLiteral("12"));
    // The first float is the spectral quality, printed without padding.
    QCOMPARE(spectral.at(0).at(0).toString(), QStringLiteral("97.125"));

    std::unique_ptr<QWidget> panel(m_runner->createSelfTestPanel(nullptr));
    // A panel made after the report shows placeholders until the next report arrives.
    QVERIFY(widgetWithText<QLabel>(panel.get(), QStringLiteral("dd/mm/yyyy hh:mm:ss")));
    QVERIFY(widgetWithText<QLabel>(panel.get(), QStringLiteral("??")));
    // Bytes 6 and 7 form the self-test result word; zero reads as OK.
    info[6] = 0;
    info[7] = 0;
    QVERIFY(feedRegister(m_runner, "onRegDiagInformationRead", info));
    QVERIFY(widgetWithText<QLabel>(panel.get(), QStringLiteral("05/03/2024 14:07:09")));
    QVERIFY(widgetWithText<QLabel>(panel.get(), QStringLiteral("OK")));

    // A module that never ran a self-test or a calibration: no date of nothing, no result.
    const QByteArray never = QByteArray(6, '\0') + u16(0) + QByteArray(6, '\0') + u16(0) + u16(0)
        + floats({ 1.0f, 1.0f });
    QVERIFY(feedRegister(m_runner, "onRegDiagInformationRead", never));
    QCOMPARE(lastRun.last().at(0).toString(), QStringLiteral("never"));
    QCOMPARE(lastResult.last().at(0).toString(), QString());
    QCOMPARE(calibRun.last().at(0).toString(), QStringLiteral("never"));
    QCOMPARE(calibResult.last().at(0).toString(), QString());
    // The panel's label follows the third report, and the OK text is gone.
    QVERIFY(widgetWithText<QLabel>(panel.get(), QStringLiteral("never")));
    QVERIFY(!widgetWithText<QLabel>(panel.get(), QStringLiteral("OK")));
}

void TestDiagnosticRunner::spectralVerdict_data()
{
    QTest::addColumn<int>("nm");
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<uint>("colour");
    // All entries at 1.0 is Factory in grey; any other table is either OK or Marginal.
    QTest::newRow("all 1.0") << 600 << 1.0f << "Factory" << uint(kGrey);
    QTest::newRow("one 0.95") << 600 << 0.95f << "OK" << uint(kGreen);
    // The limit depends on the wavelength: 0.10 at 420 nm and 0.20 at 600 nm, the limit value
    // itself still OK.
    QTest::newRow("0.099 at 420") << 420 << 0.099f << "Marginal" << uint(kRed);
    QTest::newRow("0.10 at 420") << 420 << 0.10f << "OK" << uint(kGreen);
    QTest::newRow("0.19 at 600") << 600 << 0.19f << "Marginal" << uint(kRed);
    QTest::newRow("0.20 at 600") << 600 << 0.20f << "OK" << uint(kGreen);
    // The 400 and 1000 nm ends are not judged, even at 0.05, and a NaN does not count as marginal.
    QTest::newRow("0.05 at 400") << 400 << 0.05f << "OK" << uint(kGreen);
    QTest::newRow("0.05 at 1000") << 1000 << 0.05f << "OK" << uint(kGreen);
    QTest::newRow("NaN") << 700 << std::numeric_limits<float>::quiet_NaN() << "OK" << uint(kGreen);
}

void TestDiagnosticRunner::spectralVerdict()
{
    QFETCH(int, nm);
    QFETCH(float, value);
    QFETCH(QString, text);
    QFETCH(uint, colour);
    // Created so that the verdict label and the quality chart exist to receive the results.
    std::unique_ptr<QWidget> panel(m_runner->createSelfCalibrationPanel(nullptr));
    QSignalSpy texts(m_runner, &DiagnosticRunner::sigSetCalibrationSpectralStatusText);
    QSignalSpy colours(m_runner, &DiagnosticRunner::sigSetCalibrationSpectralStatusColor);
    QSignalSpy tips(m_runner, &DiagnosticRunner::sigSetCalibrationSpectralStatusTooltip);
    QSignalSpy data(m_runner, &DiagnosticRunner::setSpectralData);
    const QByteArray table = powerDensity({ { nm, value } });
    // Three reads of up to 60 values, as the index pass over 0 to 121 delivers them; the
    // module's value at index 121 lies beyond the table.
    QVERIFY(feedRegister(m_runner, "onRegPowerDensityLUTRead", table.mid(0, 240), 0));
    QVERIFY(feedRegister(m_runner, "onRegPowerDensityLUTRead", table.mid(240, 240), 60));
    // The float after entry 120 must not add a 122nd point.
    QVERIFY(feedRegister(m_runner, "onRegPowerDensityLUTRead", table.mid(480) + floats({ 0.01f }), 120));
    // Each read publishes the curve so far, so three reads give three signals; the last holds all
    // 121 points.
    QCOMPARE(data.count(), 3);
    const auto points = data.last().at(0).value<QVector<QPointF>>();
    QCOMPARE(points.size(), 121);
    QCOMPARE(points.first().x(), 400.0);
    QCOMPARE(points.last().x(), 1000.0);
    // The verdict comes from a timer, so it is waited for, and exactly one is sent.
    QTRY_COMPARE(texts.count(), 1);
    QCOMPARE(texts.at(0).at(0).toString(), text);
    QCOMPARE(colours.at(0).at(0).value<Indicator::Color>(), Indicator::Color(colour));
    // Only the Marginal verdict has this tool tip.
    if (text == QStringLiteral("Marginal"))
        QCOMPARE(tips.at(0).at(0).toString(),
                 QStringLiteral("The spectral data is marginal.\nIf a self-calibration does not solve this,\n"
                                "a recalibration at Orvane is advised."));
    QVERIFY(widgetWithText<QLabel>(panel.get(), text));
    // The chart got the curve.
    auto* chart = panel->findChild<QualityView*>();
    // The chart's spectral series holds one point per table entry.
    QCOMPARE(chart->spectralSeries()->count(), 121);
}

void TestDiagnosticRunner::spectrometerVerdict_data()
{
    QTest::addColumn<int>("nm");
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("text");
    // 0.14 at 500 nm is marginal and 0.15 is OK; 1.9 at 700 nm is marginal too, so values too high
    // also fail, while the 400 and 1000 nm ends are not judged.
    QTest::newRow("all 1.0") << 500 << 1.0f << "Factory";
    QTest::newRow("0.14 at 500") << 500 << 0.14f << "Marginal";
    QTest::newRow("0.15 at 500") << 500 << 0.15f << "OK";
    QTest::newRow("1.9 at 700") << 700 << 1.9f << "Marginal";
    QTest::newRow("0.0 at 400") << 400 << 0.0f << "OK";
    QTest::newRow("0.0 at 1000") << 1000 << 0.0f << "OK";
}

void TestDiagnosticRunner::spectrometerVerdict()
{
    QFETCH(int, nm);
    QFETCH(float, value);
    QFETCH(QString, text);
    QSignalSpy texts(m_runner, &DiagnosticRunner::sigSetCalibrationSpectrometerStatusText);
    QSignalSpy tips(m_runner, &DiagnosticRunner::sigSetCalibrationSpectrometerStatusTooltip);
    // The whole 25-entry table comes in a single read at index 0.
    QVERIFY(feedRegister(m_runner, "onRegSpectrometerLUTRead", spectrometer({ { nm, value } }), 0));
    QTRY_COMPARE(texts.count(), 1);
    QCOMPARE(texts.at(0).at(0).toString(), text);
    QVERIFY(tips.at(0).at(0).toString().startsWith(QStringLiteral("The spectrometer data ")));
}

void TestDiagnosticRunner::incompleteTableIsShownNotJudged()
{
    QSignalSpy texts(m_runner, &DiagnosticRunner::sigSetCalibrationSpectralStatusText);
    QSignalSpy data(m_runner, &DiagnosticRunner::setSpectralData);
    const QByteArray table = powerDensity({ { 600, 0.1f } });
    // Two reads fill entries 0 to 119; the 121-entry table never gets complete, so no verdict may
    // follow.
    QVERIFY(feedRegister(m_runner, "onRegPowerDensityLUTRead", table.mid(0, 240), 0));
    QVERIFY(feedRegister(m_runner, "onRegPowerDensityLUTRead", table.mid(240, 240), 60));
    // A read past the last entry adds nothing.
    QVERIFY(feedRegister(m_runner, "onRegPowerDensityLUTRead", floats({ 1.0f, 1.0f }), 121));
    QCOMPARE(data.count(), 3);
    // 120 points: the read at index 121 added none.
    QCOMPARE(data.last().at(0).value<QVector<QPointF>>().size(), 120);
    // A complete spectrometer table is judged on a timer of the same length started later: once
    // its verdict is out, any judgement of the spectral table would have come before it.
    QSignalSpy later(m_runner, &DiagnosticRunner::sigSetCalibrationSpectrometerStatusText);
    QVERIFY(feedRegister(m_runner, "onRegSpectrometerLUTRead", spectrometer({}), 0));
    QTRY_COMPARE(later.count(), 1);
    QCOMPARE(texts.count(), 0);
}

void TestDiagnosticRunner::progress_data()
{
    QTest::addColumn<int>("centre"); // 0.1 nm
    QTest::addColumn<int>("percent");
    // With the edges at 450.0 and 650.0 nm, progress is (centre - 4500) / 2000 in percent: 5500
    // gives 50, 5499 gives 49.95 cut to 49, and 4490 and 7000 are held at 0 and 100.
    QTest::newRow("550") << 5500 << 50;
    QTest::newRow("449") << 4490 << 0;
    QTest::newRow("700") << 7000 << 100;
    QTest::newRow("549.9") << 5499 << 49;
    QTest::newRow("450") << 4500 << 0;
}

void TestDiagnosticRunner::progress()
{
    QFETCH(int, centre);
    QFETCH(int, percent);
    QSignalSpy progress(m_runner, &DiagnosticRunner::sigSetCalibrationProgress);
    // The long-pass edge is the first word of its report; the short-pass edge is the second word
    // of its own.
    QVERIFY(feedRegister(m_runner, "onRegFilterLWPRead", u16(4500)));
    QVERIFY(feedRegister(m_runner, "onRegFilterSWPRead", u16(0) + u16(6500)));
    // No progress outside a run.
    QVERIFY(feedRegister(m_runner, "onRegFiltersRead", u16(centre)));
    QCOMPARE(progress.count(), 0);
    // Status 1 starts a run; only then does a filter read give progress.
    QVERIFY(feedRegister(m_runner, "onRegCalibrateStatusRead", u16(1)));
    // The centre is the first word; the six bytes after it do not change the percentage.
    QVERIFY(feedRegister(m_runner, "onRegFiltersRead", u16(centre) + QByteArray::fromHex("320040420F00")));
    QCOMPARE(progress.count(), 1);
    QCOMPARE(progress.at(0).at(0).toInt(), percent);
}

void TestDiagnosticRunner::progressNeedsARange()
{
    // Edges that enclose no range (module not calibrated) give no progress rather than a
    // division by zero.
    QSignalSpy progress(m_runner, &DiagnosticRunner::sigSetCalibrationProgress);
    // Both edges at 500.0 nm enclose a range of zero.
    QVERIFY(feedRegister(m_runner, "onRegFilterLWPRead", u16(5000)));
    QVERIFY(feedRegister(m_runner, "onRegFilterSWPRead", u16(0) + u16(5000)));
    QVERIFY(feedRegister(m_runner, "onRegCalibrateStatusRead", u16(1)));
    QVERIFY(feedRegister(m_runner, "onRegFiltersRead", u16(5000)));
    // Readings at and above the edge still give nothing.
    QVERIFY(feedRegister(m_runner, "onRegFiltersRead", u16(5200)));
    QCOMPARE(progress.count(), 0);
}

void TestDiagnosticRunner::calibrationButtons()
{
    std::unique_ptr<QWidget> panel(m_runner->createSelfCalibrationPanel(nullptr));
    std::unique_ptr<QWidget> test(m_runner->createSelfTestPanel(nullptr));
    auto* bar = panel->findChild<QProgressBar*>();
    QAbstractButton* abort = widgetWithText(panel.get(), QStringLiteral("Abort Self-Calibration"));
    QAbstractButton* run = widgetWithText(panel.get(), QStringLiteral("Run Self-Calibration"));
    QAbstractButton* runTest = widgetWithText(test.get(), QStringLiteral("Run Self-Test"));
    auto* source = panel->findChild<ComboBoxNG*>();
    // Before any status report the bar and both calibration buttons are hidden.
    QVERIFY(bar->isHidden() && abort->isHidden() && run->isHidden());

    // Status 1 shows the bar and Abort, hides Run, and disables the source box and Run Self-Test
    // while calibrating.
    QVERIFY(feedRegister(m_runner, "onRegCalibrateStatusRead", u16(1)));
    QVERIFY(!bar->isHidden() && !abort->isHidden() && run->isHidden());
    QVERIFY(!source->isEnabled() && !runTest->isEnabled());
    QVERIFY(feedRegister(m_runner, "onRegFilterLWPRead", u16(4500)));
    QVERIFY(feedRegister(m_runner, "onRegFilterSWPRead", u16(0) + u16(6500)));
    QVERIFY(feedRegister(m_runner, "onRegFiltersRead", u16(6000)));
    // (6000 - 4500) / (6500 - 4500) is 75 percent.
    QCOMPARE(bar->value(), 75);
    // Status 2 keeps the bar, with its value, next to the run button.
    QVERIFY(feedRegister(m_runner, "onRegCalibrateStatusRead", u16(2)));
    QVERIFY(!bar->isHidden() && abort->isHidden() && !run->isHidden());
    QCOMPARE(bar->value(), 75);
    QVERIFY(source->isEnabled() && runTest->isEnabled());
    // Status 0 hides the bar as well.
    QVERIFY(feedRegister(m_runner, "onRegCalibrateStatusRead", u16(0)));
    QVERIFY(bar->isHidden() && abort->isHidden() && !run->isHidden());
    // Unknown codes leave the buttons.
    QVERIFY(feedRegister(m_runner, "onRegCalibrateStatusRead", u16(7)));
    QVERIFY(bar->isHidden() && !run->isHidden());
}

void TestDiagnosticRunner::sourceShownOnlyWhenBitsAgree()
{
    std::unique_ptr<QWidget> panel(m_runner->createSelfCalibrationPanel(nullptr));
    auto* source = panel->findChild<ComboBoxNG*>();
    QSignalSpy index(m_runner, &DiagnosticRunner::sigSetCalibrationSource);
    QSignalSpy visible(m_runner, &DiagnosticRunner::sigSetCalibrationStatusVisible);
    // The special setup report alone does not move the source.
    QVERIFY(feedRegister(m_runner, "onRegSpecialSetupRead", QByteArray::fromHex("00000200")));
    QCOMPARE(index.count(), 0); // 0xED still says factory
    // Once the spectrometer setup agrees, source index 1 is sent and the calibration status is
    // made visible.
    QVERIFY(feedRegister(m_runner, "onRegSpectrometerSetupRead", QByteArray::fromHex("2000")));
    QCOMPARE(index.count(), 1);
    QCOMPARE(index.at(0).at(0).toInt(), 1);
    QCOMPARE(visible.last().at(0).toBool(), true);
    QCOMPARE(source->currentIndex(), 1); // moved without a switch (no bus: it would have crashed)
    // During a run nothing moves.
    QVERIFY(feedRegister(m_runner, "onRegCalibrateStatusRead", u16(1)));
    QVERIFY(feedRegister(m_runner, "onRegSpecialSetupRead", QByteArray::fromHex("00000000")));
    QVERIFY(feedRegister(m_runner, "onRegSpectrometerSetupRead", QByteArray::fromHex("0000")));
    QCOMPARE(index.count(), 1);
}

void TestDiagnosticRunner::qualityChartShortcut()
{
    QSignalSpy chart(m_runner, &DiagnosticRunner::sigSetCalibrationChartVisible);
    const auto press = [&] {
        QVERIFY(QMetaObject::invokeMethod(m_runner, "priCalibrationQualityShortcutTriggered"));
    };
    // Parented to the window and shown, so that hiding it later has an effect on the shortcut.
    QWidget* panel = m_runner->createSelfCalibrationPanel(m_window.get());
    auto* view = panel->findChild<QualityView*>();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // A complete table is judged a little later (a timer): each press waits for the verdict it needs.
    QSignalSpy spectral(m_runner, &DiagnosticRunner::sigSetCalibrationSpectralStatusText);
    QSignalSpy spectrometerVerdict(m_runner, &DiagnosticRunner::sigSetCalibrationSpectrometerStatusText);
    // Both verdicts OK: hidden.
    QVERIFY(feedRegister(m_runner, "onRegPowerDensityLUTRead", powerDensity({ { 600, 0.9f } }), 0));
    QVERIFY(feedRegister(m_runner, "onRegSpectrometerLUTRead", spectrometer({ { 600, 0.9f } }), 0));
    QTRY_COMPARE(spectral.count(), 1);
    QTRY_COMPARE(spectrometerVerdict.count(), 1);
    QCOMPARE(spectral.last().at(0).toString(), QStringLiteral("OK"));
    QCOMPARE(spectrometerVerdict.last().at(0).toString(), QStringLiteral("OK"));
    press();
    // With both verdicts OK the shortcut only ever hides the chart.
    QCOMPARE(chart.last().at(0).toBool(), false);
    // A marginal verdict: each press toggles.
    QVERIFY(feedRegister(m_runner, "onRegSpectrometerLUTRead", spectrometer({ { 600, 0.1f } }), 0));
    QTRY_COMPARE(spectrometerVerdict.count(), 2);
    QCOMPARE(spectrometerVerdict.last().at(0).toString(), QStringLiteral("Marginal"));
    press();
    QCOMPARE(chart.last().at(0).toBool(), true);
    QVERIFY(!view->isHidden());
    press();
    QCOMPARE(chart.last().at(0).toBool(), false);
    press();
    QCOMPARE(chart.last().at(0).toBool(), true);
    // With the panel hidden it goes away.
    panel->hide();
    press();
    QCOMPARE(chart.last().at(0).toBool(), false);
    QVERIFY(view->isHidden());
}

void TestDiagnosticRunner::relaysAndWarmup()
{
    QSignalSpy warmup(m_runner, &DiagnosticRunner::sigRelayWarmupTimeStatus);
    // Each call counts one second of warm-up.
    const auto tick = [&] { QVERIFY(QMetaObject::invokeMethod(m_runner, "priWarmupSecondTicker")); };
    tick();
    // With emission off the count stays at 0.
    QCOMPARE(warmup.last().at(0).toInt(), 0);
    m_runner->slotDiagnosticEmissionStatus(true);
    tick();
    tick();
    QCOMPARE(warmup.last().at(0).toInt(), 2);
    const int before = warmup.count();
    m_runner->slotDiagnosticEmissionStatus(false); // reset at once, not at the next tick
    QCOMPARE(warmup.count(), before + 1);
    QCOMPARE(warmup.last().at(0).toInt(), 0);
    // Turned on again, the count restarts from 0.
    m_runner->slotDiagnosticEmissionStatus(true);
    tick();
    QCOMPARE(warmup.last().at(0).toInt(), 1);
}

void TestDiagnosticRunner::dialogsOpenOnceWithoutBlocking()
{
    std::unique_ptr<QWidget> test(m_runner->createSelfTestPanel(nullptr));
    std::unique_ptr<QWidget> calibration(m_runner->createSelfCalibrationPanel(nullptr));
    QSignalSpy reqShutter(m_runner, &DiagnosticRunner::sigDiagnosticReqShutter);
    QSignalSpy reqEmission(m_runner, &DiagnosticRunner::sigDiagnosticReqEmission);
    // Shutter closed, interlock on, and emission turned on and off so warm-up is back at 0; the
    // dialog reflects these states once opened.
    m_runner->slotDiagnosticShutterStatus(false);
    m_runner->slotDiagnosticInterlockStatus(true);
    m_runner->slotDiagnosticEmissionStatus(true);
    m_runner->slotDiagnosticEmissionStatus(false); // warm-up back to 0
    // Shown and returning at once, a second click shows the same dialog.
    emit widgetWithText(test.get(), QStringLiteral("Run Self-Test"))->clicked();
    QCOMPARE(m_window->findChildren<DiagnosticPreReqDialog*>().size(), 1);
    auto* dialog = m_window->findChild<DiagnosticPreReqDialog*>();
    QVERIFY(dialog->isVisible());
    emit widgetWithText(test.get(), QStringLiteral("Run Self-Test"))->clicked();
    QCOMPARE(m_window->findChildren<DiagnosticPreReqDialog*>().size(), 1);
    // Its requests reach the runner's request signals; states reach the dialog.
    widgetWithText(dialog, QStringLiteral("Open shutter"))->click();
    QCOMPARE(reqShutter.count(), 1);
    QCOMPARE(reqShutter.at(0).at(0).toBool(), true);
    m_runner->slotDiagnosticShutterStatus(true);
    // Once the shutter reports open, the button that asks for it hides.
    QVERIFY(widgetWithText(dialog, QStringLiteral("Open shutter"))->isHidden());
    // Confirming accepts it; the rows are reset for the start and the dialog goes.
    QSignalSpy reset(m_runner, &QAbstractItemModel::modelReset);
    QPointer<DiagnosticPreReqDialog> guard(dialog);
    widgetWithText(dialog, QStringLiteral("Please confirm"))->click();
    // One model reset clears the rows for the new run.
    QCOMPARE(reset.count(), 1);
    // The dialog is deleted later, so the guard is polled until it is null.
    QTRY_VERIFY(!guard);
    QCOMPARE(reqEmission.count(), 0);

    // The calibration dialog gets the warm-up count; emission off resets its text at once.
    emit widgetWithText(calibration.get(), QStringLiteral("Run Self-Calibration"))->clicked();
    auto* cd = m_window->findChild<CalibrationPreReqDialog*>();
    QVERIFY(cd && cd->isVisible());
    m_runner->slotDiagnosticEmissionStatus(true);
    // 65 ticks read 01:05 in minutes and seconds.
    for (int i = 0; i < 65; ++i)
        QVERIFY(QMetaObject::invokeMethod(m_runner, "priWarmupSecondTicker"));
    QVERIFY(widgetWithText<QLabel>(cd, QStringLiteral("Laser warm-up 01:05 time:")));
    m_runner->slotDiagnosticEmissionStatus(false);
    QVERIFY(widgetWithText<QLabel>(cd, QStringLiteral("Laser warm-up 00:00 time:")));
    QPointer<CalibrationPreReqDialog> cguard(cd);
    widgetWithText(cd, QStringLiteral("Cancel"))->click();
    QTRY_VERIFY(!cguard);
    // Only the dialog's own button ever asked for emission on; nothing here did.
    for (const QList<QVariant>& e : qAsConst(reqEmission))
        QVERIFY(!e.at(0).toBool());
}

void TestDiagnosticRunner::panelsStartHidden()
{
    std::unique_ptr<QWidget> test(m_runner->createSelfTestPanel(nullptr));
    std::unique_ptr<QWidget> calibration(m_runner->createSelfCalibrationPanel(nullptr));
    for (const char* text : { "Skip", "Continue", "Abort Self-Test", "Run Self-Test" })
        QVERIFY(widgetWithText(test.get(), QString::fromLatin1(text))->isHidden());
    for (const char* text : { "Abort Self-Calibration", "Run Self-Calibration" })
        QVERIFY(widgetWithText(calibration.get(), QString::fromLatin1(text))->isHidden());
    // The table is display only: no selection, no focus and no editing.
    auto* table = test->findChild<QTableView*>();
    QCOMPARE(table->selectionMode(), QAbstractItemView::NoSelection);
    QCOMPARE(table->focusPolicy(), Qt::NoFocus);
    QCOMPARE(table->editTriggers(), QAbstractItemView::NoEditTriggers);
    // The quality chart and the spectral result label start hidden as well.
    QCOMPARE(calibration->findChild<QualityView*>()->isHidden(), true);
    QVERIFY(widgetWithText<QLabel>(calibration.get(), QStringLiteral("Spectral calibration result"))->isHidden());
}

QTEST_MAIN(TestDiagnosticRunner)
#include "tst_diagnosticrunner.moc"
