// The diagnostic runner driving the real bus library against the simulated filter module on a
// pseudo-terminal: a scripted self-test from its guarded start command to the end-of-run
// requests, the calibration tables read and judged, a self-calibration run with its progress,
// and the calibration source switch framed by the write-guard word; each procedure starts once
// per accepted prerequisite dialog, and the guard values come from the settings. Every start
// holds the runner's creator right after each register was made, while the port thread polls:
// none of the registers, all read on demand, may be live or read then.
#include "calibrationprereqdialog.h"
#include "comboboxng.h"
#include "controllerfixture.h"
#include "creationhold.h"
#include "dhsettings.h"
#include "diagnosticdata.h"
#include "diagnosticprereqdialog.h"
#include "diagnosticstatusindicator.h"
#include "diagnosticstesthelpers.h"
#include "kvcontroller.h"
#include "kvdevice.h"
#include "kvregister.h"
#include "lisarnguards.h"
#include "simbus.h"
#include "simconfig.h"
#include "simdevice.h"

#include <QLabel>
#include <QLoggingCategory>
#include <QProgressBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

namespace {

constexpr quint8 kAddress = 1;
constexpr int kRead = 4;
constexpr int kWrite = 5;

QByteArray le32(quint32 v)
{
    QByteArray b;
    KVHandler::SetInt32(b, v, 0);
    return b;
}

// A frame as a short text: "W63 <hex>" or "R3A".
QString describe(const SimFrameRecord& f)
{
    const QString reg = QString::number(f.registerId, 16).toUpper().rightJustified(2, QLatin1Char('0'));
    if (f.type == kRead)
        return QLatin1Char('R') + reg;
    return QLatin1Char('W') + reg + QLatin1Char(' ') + QString::fromLatin1(f.data.toHex().toUpper());
}

} // namespace

class TestDiagnosticRunnerBus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void scriptedSelfTest();
    void tablesReadAndJudged();
    void selfCalibrationRun();
    void sourceSwitch_data();
    void sourceSwitch();
    void selectorMovedByTheRunnerDoesNotSwitch();
    void startsOnceAfterTheDialogAccepts_data();
    void startsOnceAfterTheDialogAccepts();
    void guardsFromSettings_data();
    void guardsFromSettings();

private:
    bool start();
    QList<SimFrameRecord> frames(int registerId, int type, int from = 0) const;
    // Lets the program's pending events run and the bus carry more requests than a write queued
    // by now would wait behind (writes go before polls), so that what did not go out by then was
    // never sent.
    void letTheBusCatchUp()
    {
        const int until = m_fx->bus()->frameCount() + 12;
        QTRY_VERIFY(m_fx->bus()->frameCount() >= until);
    }
    void setMessage(int number, int id, int status, int result, const QByteArray& name)
    {
        QVERIFY(m_sim->setElements(DiagnosticRunner::RegDiagMessage, number,
                                   diagMessage(id, status, result, name).leftJustified(48, '\0')));
    }
    QString cellText(int row, int column) const { return m_runner->data(m_runner->index(row, column)).toString(); }
    QRgb cellColour(int row) const
    {
        return m_runner->data(m_runner->index(row, 1), Qt::UserRole + 1).value<QColor>().rgba();
    }

    std::unique_ptr<ControllerFixture> m_fx;
    QSharedPointer<SimDevice> m_sim;
    KVController* m_controller = nullptr;
    KVDevice* m_device = nullptr;
    std::unique_ptr<QWidget> m_window;
    DiagnosticRunner* m_runner = nullptr;
};

void TestDiagnosticRunnerBus::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("Orvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Halvio"));
    KVHandler::registerMetaTypes();
}

void TestDiagnosticRunnerBus::init()
{
    m_fx.reset(new ControllerFixture);
    m_fx->scanOnly(kAddress, kAddress);
    QString error;
    QVERIFY2(SimConfig::loadFile(QStringLiteral(LISARN_FILTER_SIM_CONFIG), m_fx->bus(), &error), qPrintable(error));
    m_fx->bus()->setFrameRecordCapacity(0);
    m_sim = m_fx->bus()->device(kAddress);
    QVERIFY(m_sim);
}

void TestDiagnosticRunnerBus::cleanup()
{
    DHSettings().remove(QStringLiteral("Lisarn"));
    m_window.reset(); // the runner with it
    m_runner = nullptr;
    m_sim.reset();
    m_fx.reset();
    m_device = nullptr;
    m_controller = nullptr;
}

bool TestDiagnosticRunnerBus::start()
{
    // The tests compare exact frame sequences: a reply time-out that a loaded machine outlasts
    // would make the bus ask again. The module answers every request, so nothing waits for it.
    const QString port = m_fx->addPtyPort(250);
    if (port.isEmpty())
        return false;
    // The module is entered as the port's predefined device, as the program's simulator session
    // enters it: the scan never probes it, so a reply held up by a busy machine cannot lose it.
    m_fx->handler()->addPreDefinedDevice(port, kAddress, m_sim->moduleType());
    m_fx->openAll({ port });
    m_device = m_fx->waitForDevice(port, kAddress, DevModeNormal);
    m_controller = m_fx->handler()->ControllerGet(port);
    if (!m_device || !m_controller)
        return false;
    const QList<quint8> onDemand{ DiagnosticRunner::RegDiagCommand,     DiagnosticRunner::RegDiagStatus,
                                  DiagnosticRunner::RegDiagMessage,     DiagnosticRunner::RegDiagInformation,
                                  DiagnosticRunner::RegCalibrateCommand, DiagnosticRunner::RegCalibrateStatus,
                                  DiagnosticRunner::RegFilterLWP,       DiagnosticRunner::RegFilterSWP,
                                  DiagnosticRunner::RegFilters,         DiagnosticRunner::RegPowerDensityLUT,
                                  DiagnosticRunner::RegSpectrometerLUT, DiagnosticRunner::RegSpecialSetup,
                                  DiagnosticRunner::RegSpectrometerSetup };
    CreationHold hold(m_fx->bus(), kAddress, onDemand);
    m_window.reset(new QWidget);
    m_runner = new DiagnosticRunner(m_window.get(), m_fx->handler(), m_controller, m_device, m_window.get());
    if (hold.held() != onDemand || !hold.liveWhenHeld().isEmpty() || !hold.readWhileHeld().isEmpty()) {
        const auto ids = [](const QList<quint8>& list) {
            QStringList out;
            for (quint8 id : list)
                out << QString::number(id, 16);
            return out.join(QLatin1Char(' '));
        };
        qWarning("held %d of %d registers; live when made: %s; read before asked: %s", int(hold.held().size()),
                 int(onDemand.size()), qPrintable(ids(hold.liveWhenHeld())), qPrintable(ids(hold.readWhileHeld())));
        return false;
    }
    return true;
}

QList<SimFrameRecord> TestDiagnosticRunnerBus::frames(int registerId, int type, int from) const
{
    QList<SimFrameRecord> out;
    for (const SimFrameRecord& f : m_fx->bus()->framesSince(from)) {
        if (f.registerId == registerId && f.type == type && f.handledBy == kAddress)
            out.append(f);
    }
    return out;
}

void TestDiagnosticRunnerBus::scriptedSelfTest()
{
    // The module still lists the end of an earlier run.
    m_sim->setRegister(DiagnosticRunner::RegDiagStatus, diagStatus(2, 1));
    setMessage(0, 99, 2, 99, "Self-test");
    QVERIFY(start());
    std::unique_ptr<QWidget> panel(m_runner->createSelfTestPanel(nullptr));
    QAbstractButton* skip = widgetWithText(panel.get(), QStringLiteral("Skip"));
    QAbstractButton* cont = widgetWithText(panel.get(), QStringLiteral("Continue"));
    QAbstractButton* abort = widgetWithText(panel.get(), QStringLiteral("Abort Self-Test"));
    QAbstractButton* run = widgetWithText(panel.get(), QStringLiteral("Run Self-Test"));
    QSignalSpy reqShutter(m_runner, &DiagnosticRunner::sigDiagnosticReqShutter);
    QSignalSpy reqEmission(m_runner, &DiagnosticRunner::sigDiagnosticReqEmission);

    m_runner->slotDiagnosticInit();
    QTRY_COMPARE(m_runner->rowCount(), 1);
    QTRY_VERIFY(!run->isHidden());

    // Start: the rows go first, then the guarded command leaves.
    m_sim->setRegister(DiagnosticRunner::RegDiagStatus, diagStatus(1, 0));
    const int from = m_fx->bus()->frameCount();
    QSignalSpy reset(m_runner, &QAbstractItemModel::modelReset);
    m_runner->slotDiagnosticStart();
    QCOMPARE(reset.count(), 1);
    QCOMPARE(m_runner->rowCount(), 0);
    QTRY_COMPARE(frames(DiagnosticRunner::RegDiagCommand, kWrite, from).size(), 1);
    QCOMPARE(frames(DiagnosticRunner::RegDiagCommand, kWrite, from).first().data,
             QByteArray::fromHex("0100") + le32(LisarnGuards::selfTestCommandGuard()));
    QTRY_VERIFY(!abort->isHidden() || !run->isHidden()); // the status poll runs
    QTRY_VERIFY(KVHandler::registerGet(m_device, DiagnosticRunner::RegDiagStatus)->isLive());

    // Two sub-tests wait for the user.
    setMessage(0, 1, 5, 0xFFFF, "Emission off");
    setMessage(1, 10, 5, 0xFFFF, "Trigger cable");
    m_sim->setRegister(DiagnosticRunner::RegDiagStatus, diagStatus(5, 2));
    QTRY_COMPARE(m_runner->rowCount(), 2);
    QTRY_COMPARE(cellText(1, 2), QStringLiteral("Waiting for user to confirm trigger cable mounted"));
    QCOMPARE(cellText(0, 0), QStringLiteral("Emission off"));
    QCOMPARE(cellText(0, 2), QStringLiteral("Waiting for user to turn off emission"));
    QCOMPARE(cellColour(0), QRgb(0xFFF58B2Eu));
    QVERIFY(m_runner->data(m_runner->index(0, 0), Qt::UserRole).value<DiagnosticData*>()->indicator->isBlinking());
    QVERIFY(!skip->isHidden() && !cont->isHidden() && !abort->isHidden() && run->isHidden());

    // Read position 1 and a count of 3: one pass over messages 1 and 2, never 0 again.
    const int passFrom = m_fx->bus()->frameCount();
    setMessage(2, 20, 1, 0xFFFF, "Board");
    m_sim->setRegister(DiagnosticRunner::RegDiagStatus, diagStatus(1, 3));
    QTRY_COMPARE(m_runner->rowCount(), 3);
    QList<qint64> indexes;
    for (const SimFrameRecord& f : frames(DiagnosticRunner::RegDiagMessage, kRead, passFrom))
        indexes.append(f.index);
    QVERIFY2(!indexes.contains(0), qPrintable(QString::number(indexes.size())));
    const int firstTwo = indexes.indexOf(2);
    QVERIFY(firstTwo > 0);
    QCOMPARE(indexes.at(firstTwo - 1), qint64(1));

    // The results arrive as further messages of the same sub-tests, with the end of the run.
    const QByteArray information = QByteArray::fromHex("09070E050318") + u16(2) + QByteArray(18, '\0');
    m_sim->setRegister(DiagnosticRunner::RegDiagInformation, information);
    setMessage(3, 1, 2, 0, "Emission off");
    setMessage(4, 10, 2, 2, "Trigger cable");
    setMessage(5, 20, 2, 3, "Board");
    const int endFrom = m_fx->bus()->frameCount();
    m_sim->setRegister(DiagnosticRunner::RegDiagStatus, diagStatus(2, 6));
    QTRY_COMPARE(cellText(2, 2), QStringLiteral("Aborted"));
    QCOMPARE(m_runner->rowCount(), 3);
    QCOMPARE(cellText(0, 2), QStringLiteral("OK"));
    QCOMPARE(cellColour(0), QRgb(0xFF95D400u));
    QCOMPARE(cellText(1, 2), QStringLiteral("One or more subtests has failed"));
    QCOMPARE(cellColour(1), QRgb(0xFFFF0000u));
    QCOMPARE(cellColour(2), QRgb(0xFF555555u));
    QTRY_VERIFY(!run->isHidden());
    QVERIFY(skip->isHidden() && cont->isHidden() && abort->isHidden());
    QTRY_VERIFY(!frames(DiagnosticRunner::RegDiagInformation, kRead, endFrom).isEmpty());
    QTRY_VERIFY(widgetWithText<QLabel>(panel.get(), QStringLiteral("05/03/2024 14:07:09")));
    QVERIFY(widgetWithText<QLabel>(panel.get(), QStringLiteral("One or more subtests has failed")));
    QTRY_VERIFY(!KVHandler::registerGet(m_device, DiagnosticRunner::RegDiagStatus)->isLive());
    // Close the shutter, emission off: once, and never emission on.
    QCOMPARE(reqShutter.count(), 1);
    QCOMPARE(reqShutter.at(0).at(0).toBool(), false);
    QCOMPARE(reqEmission.count(), 1);
    QCOMPARE(reqEmission.at(0).at(0).toBool(), false);
}

void TestDiagnosticRunnerBus::tablesReadAndJudged()
{
    QVERIFY(m_sim->setElements(DiagnosticRunner::RegPowerDensityLUT, 100, floats({ 0.5f })));
    QVERIFY(start());
    std::unique_ptr<QWidget> panel(m_runner->createSelfCalibrationPanel(nullptr));
    QSignalSpy spectral(m_runner, &DiagnosticRunner::sigSetCalibrationSpectralStatusText);
    QSignalSpy spectrometer(m_runner, &DiagnosticRunner::sigSetCalibrationSpectrometerStatusText);
    // Init and the calibration status each read both tables afresh; each complete table is judged.
    // The status handler starts the second pass and then shows the buttons: a judgement counted
    // after that comes from the second pass, which is then complete.
    int spectralBefore = -1;
    int spectrometerBefore = -1;
    connect(m_runner, &DiagnosticRunner::sigSetCalibrationStartButtonVisible, this, [&] {
        if (spectralBefore < 0) {
            spectralBefore = spectral.count();
            spectrometerBefore = spectrometer.count();
        }
    });
    const int from = m_fx->bus()->frameCount();
    m_runner->slotDiagnosticInit();
    QTRY_VERIFY(spectralBefore >= 0 && spectral.count() > spectralBefore && spectrometer.count() > spectrometerBefore);
    QCOMPARE(spectral.last().at(0).toString(), QStringLiteral("OK"));
    QCOMPARE(spectrometer.last().at(0).toString(), QStringLiteral("Factory"));
    QVERIFY(widgetWithText<QLabel>(panel.get(), QStringLiteral("Factory")));
    QList<qint64> indexes;
    for (const SimFrameRecord& f : frames(DiagnosticRunner::RegPowerDensityLUT, kRead, from))
        indexes.append(f.index);
    // Init and the calibration status each start a pass: 0, 60 and 120, each 60 values.
    QVERIFY(indexes.size() >= 3);
    QCOMPARE(indexes.mid(indexes.size() - 3), (QList<qint64>{ 0, 60, 120 }));
    for (qint64 i : qAsConst(indexes))
        QVERIFY(i == 0 || i == 60 || i == 120);
    // Factory calibration in use: only the source row is shown.
    QTRY_VERIFY(widgetWithText<QLabel>(panel.get(), QStringLiteral("Last run"))->parentWidget()->isHidden());
}

void TestDiagnosticRunnerBus::selfCalibrationRun()
{
    m_sim->setRegister(DiagnosticRunner::RegFilterLWP, u16(4500));
    m_sim->setRegister(DiagnosticRunner::RegFilterSWP, u16(0) + u16(6500));
    QVERIFY(start());
    std::unique_ptr<QWidget> panel(m_runner->createSelfCalibrationPanel(nullptr));
    auto* bar = panel->findChild<QProgressBar*>();
    QAbstractButton* abortButton = widgetWithText(panel.get(), QStringLiteral("Abort Self-Calibration"));
    QSignalSpy reqEmission(m_runner, &DiagnosticRunner::sigDiagnosticReqEmission);
    m_runner->slotDiagnosticInit();
    QTRY_VERIFY(!widgetWithText(panel.get(), QStringLiteral("Run Self-Calibration"))->isHidden());
    // The extension polls the filter register once the module is ready.
    KVHandler::registerGet(m_device, DiagnosticRunner::RegFilters)->setIsLive(true);

    m_sim->setRegister(DiagnosticRunner::RegCalibrateStatus, u16(1));
    const int from = m_fx->bus()->frameCount();
    m_runner->slotDiagnosticEmissionStatus(true);
    m_runner->slotCalibrationStart();
    QTRY_COMPARE(frames(DiagnosticRunner::RegCalibrateCommand, kWrite, from).size(), 1);
    QCOMPARE(frames(DiagnosticRunner::RegCalibrateCommand, kWrite, from).first().data,
             QByteArray::fromHex("010003000000") + le32(LisarnGuards::calibrationCommandGuard()));
    QTRY_VERIFY(!abortButton->isHidden());
    m_sim->setRegister(DiagnosticRunner::RegFilters, QByteArray::fromHex("7C15320040420F00")); // the filter at 550.0 nm
    QTRY_COMPARE(bar->value(), 50);
    QVERIFY(!bar->isHidden());

    // The module stops: the tables are read afresh, and with emission on the end asks for the
    // shutter to close and emission to stop.
    const int endFrom = m_fx->bus()->frameCount();
    m_sim->setRegister(DiagnosticRunner::RegCalibrateStatus, u16(0));
    QTRY_VERIFY(abortButton->isHidden());
    QTRY_VERIFY(!frames(DiagnosticRunner::RegSpectrometerLUT, kRead, endFrom).isEmpty());
    QCOMPARE(reqEmission.count(), 1);
    QCOMPARE(reqEmission.at(0).at(0).toBool(), false);
}

void TestDiagnosticRunnerBus::sourceSwitch_data()
{
    QTest::addColumn<bool>("refuseGuard");
    QTest::addColumn<bool>("refuseSetupWrite");
    QTest::addColumn<QStringList>("expected");
    const QString open = QStringLiteral("W63 ") + QString::fromLatin1(LisarnGuards::writeGuardOpenWord().toHex().toUpper());
    const QString close = QStringLiteral("W63 ") + QString::fromLatin1(LisarnGuards::writeGuardCloseWord().toHex().toUpper());
    QTest::newRow("latest") << false << false
                            << QStringList{ open, "R3A", "W3A 00000200", "RED", "WED 2000", close };
    QTest::newRow("guard refused") << true << false << QStringList{ open };
    QTest::newRow("setup write refused") << false << true << QStringList{ open, "R3A", "W3A 00000200", close };
}

void TestDiagnosticRunnerBus::sourceSwitch()
{
    QFETCH(bool, refuseGuard);
    QFETCH(bool, refuseSetupWrite);
    QFETCH(QStringList, expected);
    QVERIFY(start());
    if (refuseGuard)
        m_sim->addBehaviour(LisarnGuards::AccessCodeRegister, SimBehaviour::nack(1).onWrites());
    if (refuseSetupWrite)
        m_sim->addBehaviour(DiagnosticRunner::RegSpecialSetup, SimBehaviour::nack(1).onWrites());
    std::unique_ptr<QWidget> panel(m_runner->createSelfCalibrationPanel(nullptr));
    auto* source = panel->findChild<ComboBoxNG*>();
    QSignalSpy statusVisible(m_runner, &DiagnosticRunner::sigSetCalibrationStatusVisible);
    const int from = m_fx->bus()->frameCount();
    source->setCurrentIndex(1); // the user's choice; the switch blocks until it is done
    QCOMPARE(statusVisible.count(), 1);
    QCOMPARE(statusVisible.at(0).at(0).toBool(), true);

    QStringList seen;
    for (const SimFrameRecord& f : m_fx->bus()->framesSince(from)) {
        if (f.handledBy != kAddress)
            continue;
        if ((f.registerId == LisarnGuards::AccessCodeRegister && f.type == kWrite)
            || f.registerId == DiagnosticRunner::RegSpecialSetup || f.registerId == DiagnosticRunner::RegSpectrometerSetup)
            seen << describe(f);
    }
    QCOMPARE(seen, expected);
    const bool switched = !refuseGuard && !refuseSetupWrite;
    QCOMPARE(m_sim->registerValue(DiagnosticRunner::RegSpecialSetup),
             QByteArray::fromHex(switched ? "00000200" : "00000000"));
    QCOMPARE(m_sim->registerValue(DiagnosticRunner::RegSpectrometerSetup), QByteArray::fromHex(switched ? "2000" : "0000"));
    QVERIFY(!m_sim->isLockOpen(LisarnGuards::AccessCodeRegister));

    // The polled bits then put the selector where the module is.
    m_runner->slotDiagnosticInit();
    QTRY_COMPARE(source->currentIndex(), switched ? 1 : 0);
}

void TestDiagnosticRunnerBus::selectorMovedByTheRunnerDoesNotSwitch()
{
    QVERIFY(start());
    std::unique_ptr<QWidget> panel(m_runner->createSelfCalibrationPanel(nullptr));
    auto* source = panel->findChild<ComboBoxNG*>();
    const int from = m_fx->bus()->frameCount();
    emit m_runner->sigSetCalibrationSource(1);
    QCOMPARE(source->currentIndex(), 1);
    letTheBusCatchUp();
    QVERIFY(frames(LisarnGuards::AccessCodeRegister, kWrite, from).isEmpty());
    QVERIFY(frames(DiagnosticRunner::RegSpecialSetup, kWrite, from).isEmpty());
}

void TestDiagnosticRunnerBus::startsOnceAfterTheDialogAccepts_data()
{
    QTest::addColumn<bool>("calibration");
    QTest::addColumn<int>("commandRegister");
    QTest::newRow("self-test") << false << int(DiagnosticRunner::RegDiagCommand);
    QTest::newRow("self-calibration") << true << int(DiagnosticRunner::RegCalibrateCommand);
}

void TestDiagnosticRunnerBus::startsOnceAfterTheDialogAccepts()
{
    QFETCH(bool, calibration);
    QFETCH(int, commandRegister);
    QVERIFY(start());
    // Every condition but the collimator holds when the dialog opens.
    m_runner->slotDiagnosticShutterStatus(true);
    m_runner->slotDiagnosticInterlockStatus(true);
    m_runner->slotDiagnosticEmissionStatus(calibration);
    QVERIFY(QMetaObject::invokeMethod(m_runner, calibration ? "priShowCalibrationDialog" : "priShowDiagnosticDialog"));
    QDialog* dialog = calibration ? static_cast<QDialog*>(m_window->findChild<CalibrationPreReqDialog*>())
                                  : m_window->findChild<DiagnosticPreReqDialog*>();
    QVERIFY(dialog && dialog->isVisible());
    if (calibration)
        widgetWithText(dialog, QStringLiteral("Bypass warm-up"))->click();
    QVERIFY(dialog->isVisible());
    // The extension's reports go on arriving right after the dialog has accepted.
    connect(dialog, &QDialog::accepted, m_runner, [this, calibration] {
        m_runner->slotDiagnosticShutterStatus(true);
        m_runner->slotDiagnosticEmissionStatus(calibration);
        m_runner->slotDiagnosticInterlockStatus(true);
    });
    QSignalSpy finished(dialog, &QDialog::finished);
    const int from = m_fx->bus()->frameCount();
    widgetWithText(dialog, QStringLiteral("Please confirm"))->click();
    m_runner->slotDiagnosticShutterStatus(true);
    QTRY_COMPARE(frames(commandRegister, kWrite, from).size(), 1);
    QCOMPARE(frames(commandRegister, kWrite, from).first().data.left(2), QByteArray::fromHex("0100"));
    QCOMPARE(finished.count(), 1);
    letTheBusCatchUp();
    QCOMPARE(frames(commandRegister, kWrite, from).size(), 1);
}

void TestDiagnosticRunnerBus::guardsFromSettings_data()
{
    QTest::addColumn<QVariantMap>("settings");
    QTest::addColumn<quint32>("selfTest");
    QTest::addColumn<quint32>("calibration");
    QTest::addColumn<QByteArray>("open");
    QTest::addColumn<QByteArray>("close");
    const quint32 builtInTest = 0x6A3D91C5u;
    const quint32 builtInCalibration = 0x2F8B47E1u;
    QTest::newRow("built in") << QVariantMap() << builtInTest << builtInCalibration << QByteArray("CALB")
                              << QByteArray("calb");
    QTest::newRow("changed") << QVariantMap{{"SelfTestCommandGuard", "0x0A0B0C0D"},
                                            {"CalibrationCommandGuard", "305419896"},
                                            {"WriteGuardWord", "Tuvw"}}
                             << 0x0A0B0C0Du << 0x12345678u << QByteArray("TUVW") << QByteArray("tuvw");
    QTest::newRow("unfit values ignored") << QVariantMap{{"SelfTestCommandGuard", "0x1FFFFFFFF"},
                                                         {"CalibrationCommandGuard", "guard"},
                                                         {"WriteGuardWord", "AB1D"}}
                                          << builtInTest << builtInCalibration << QByteArray("CALB")
                                          << QByteArray("calb");
}

namespace {

QStringList g_messages;

void keepMessage(QtMsgType, const QMessageLogContext&, const QString& text)
{
    g_messages.append(text);
}

} // namespace

void TestDiagnosticRunnerBus::guardsFromSettings()
{
    QFETCH(QVariantMap, settings);
    QFETCH(quint32, selfTest);
    QFETCH(quint32, calibration);
    QFETCH(QByteArray, open);
    QFETCH(QByteArray, close);
    {
        DHSettings stored;
        for (auto it = settings.cbegin(); it != settings.cend(); ++it)
            stored.setValue(QStringLiteral("Lisarn/") + it.key(), it.value());
    }
    QCOMPARE(LisarnGuards::writeGuardCloseWord(), close);
    QVERIFY(start());

    // Everything the program writes to its debug output meanwhile is kept.
    g_messages.clear();
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
    const QtMessageHandler previous = qInstallMessageHandler(keepMessage);
    const int from = m_fx->bus()->frameCount();
    m_runner->slotDiagnosticStart();
    m_runner->slotCalibrationStart();
    QVERIFY(QMetaObject::invokeMethod(m_runner, "priSetCalibrationSource", Q_ARG(int, 1)));
    QTRY_VERIFY(!frames(DiagnosticRunner::RegDiagCommand, kWrite, from).isEmpty()
                && !frames(DiagnosticRunner::RegCalibrateCommand, kWrite, from).isEmpty());
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());

    QCOMPARE(frames(DiagnosticRunner::RegDiagCommand, kWrite, from).first().data, QByteArray::fromHex("0100") + le32(selfTest));
    QCOMPARE(frames(DiagnosticRunner::RegCalibrateCommand, kWrite, from).first().data,
             QByteArray::fromHex("010003000000") + le32(calibration));
    const QList<SimFrameRecord> guards = frames(LisarnGuards::AccessCodeRegister, kWrite, from);
    QVERIFY(!guards.isEmpty());
    QCOMPARE(guards.first().data, open);
    QCOMPARE(guards.last().data, close);

    // None of the values in any form in a line of the debug output.
    QStringList forms{QString::fromLatin1(open), QString::number(selfTest), QString::number(calibration),
                      QString::number(selfTest, 16), QString::number(calibration, 16),
                      QString::fromLatin1(le32(selfTest).toHex()), QString::fromLatin1(le32(calibration).toHex()),
                      QString::fromLatin1(open.toHex())};
    for (const QString& message : qAsConst(g_messages)) {
        for (const QString& form : qAsConst(forms))
            QVERIFY2(!message.contains(form, Qt::CaseInsensitive), qPrintable(form));
    }
}

QTEST_MAIN(TestDiagnosticRunnerBus)
#include "tst_diagnosticrunnerbus.moc"
