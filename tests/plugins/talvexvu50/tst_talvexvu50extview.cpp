#include "vu50rig.h"

#include "ethernetentries.h"

#include "applog.h"
#include "scriptedprompt.h"
#include "stretchersettingsbutton.h"
#include "stretchersettingsbuttonsgroup.h"
#include "diagnosticstable.h"
#include "diagnosticstablecell.h"
#include "diagnosticstables.h"
#include "devicehandlerdata.h"
#include "dhsettings.h"
#include "talvexvu50extsynchronizer.h"
#include "talvexvu50ext.h"
#include "talvexvu50view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTimer>
#include <QSignalSpy>
#include <QTabWidget>

using Rig = VU50Rig;

// The extension's control panel on the simulated laser: built once the device has settled,
// wired both ways, and its diagnostics bound to the bus.
class TstTalvexVU50ExtView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void stepLists();
    void viewBuiltOnceAndWired();
    void diagnosticsReadTheBus();
    void twoLasersShareOneSynchronizer();
    void seedRecalibrationFromTheDiagnostics();
    void interlockShownAndReset();
    void openingDiagnosticsKeepsServiceMode();
    void userSlotKeepsItsText();
    void ethernetFieldsReachTheBridge();

private:
    bool startReady(const std::function<void(SimBus*)>& adjust = {});

    std::unique_ptr<Rig> rig;
    TalvexVU50Ext* ext = nullptr;
};

void TstTalvexVU50ExtView::initTestCase()
{
    registerTalvexVU50Types();
    _AppLog::GetInstance();
    TalvexVU50Ext::Timings t;
    t.settleMs = 200;
    t.deferredSetPointReadMs = 100;
    TalvexVU50Ext::setDefaultTimings(t);
    // The recalibration's own time-outs stay as shipped: its success ends each wait at once, and
    // a busy machine may take longer than a shortened one to read the emission back. Only the
    // pause it keeps after the shift command is shortened.
    SeedShiftSESAMSpot::Timings s;
    s.shiftPauseMs = 200;
    SeedShiftSESAMSpot::setDefaultTimings(s);
}

void TstTalvexVU50ExtView::cleanup()
{
    delete ext;
    ext = nullptr;
    rig.reset();
    DHSettings().remove(QStringLiteral("Extensions"));
    DHSettings().remove(QStringLiteral("Synchronizers"));
}

bool TstTalvexVU50ExtView::startReady(const std::function<void(SimBus*)>& adjust)
{
    rig.reset(new Rig);
    if (!rig->start(adjust))
        return false;
    ext = new TalvexVU50Ext(nullptr, nullptr, rig->fx->handler(), rig->controller, nullptr,
                            rig->items.value(Rig::MainBoard), nullptr);
    ext->extMainLoopTimer->setInterval(50);
    ext->extStart();
    return QTest::qWaitFor([this] { return ext->extIsReady(); }, HALVIO_TEST_WAIT_MS);
}

void TstTalvexVU50ExtView::stepLists()
{
    QVERIFY(startReady());
    const QList<double> nim = ext->nimDelaySteps();
    QCOMPARE(nim.size(), 1024);
    QCOMPARE(nim.at(0), 0.0);
    QCOMPARE(nim.at(1), 10.0);
    QCOMPARE(nim.at(3), 25.0);
    QCOMPARE(nim.at(1022), 9190.0);
    QCOMPARE(nim.at(1023), 9200.0);
    for (int i = 1; i < nim.size(); ++i)
        QVERIFY2(nim.at(i) > nim.at(i - 1), qPrintable(QString::number(i)));
    const QList<double> sync = TalvexVU50Ext::syncDelaySteps();
    QCOMPARE(sync.size(), 256);
    QCOMPARE(sync.first(), 0.0);
    QCOMPARE(sync.last(), 63750.0);
    QVERIFY(!sync.contains(64000.0));
}

void TstTalvexVU50ExtView::viewBuiltOnceAndWired()
{
    QVERIFY(startReady());
    TalvexVU50View* view = ext->view();
    QVERIFY(view);
    QVERIFY(view->parentWidget());
    QVERIFY(view->parentWidget()->isEnabled());
    ext->extMainLoop();
    QCOMPARE(ext->view(), view);

    // Extension to view.
    emit ext->signalSetServiceUnlocked(true);
    QVERIFY(view->findChild<QWidget*>(QStringLiteral("serviceLockButton"))->isVisibleTo(view));
    emit ext->setEmission(true);
    QVERIFY(view->emissionOn());
    emit ext->setSerialNumber(QStringLiteral("VU50-4711"));

    // View to extension: emission on from the panel writes 0x30 = 04.
    const int from = rig->frameCount();
    emit view->setEmissionState(true);
    QTRY_VERIFY(rig->writes(from, Rig::MainBoard).contains(QStringLiteral("1 30 04")));

    // The ready flag drives the panel's enabling.
    emit ext->sigExtReadyChanged(false);
    QVERIFY(!view->parentWidget()->isEnabled());
}

void TstTalvexVU50ExtView::diagnosticsReadTheBus()
{
    QVERIFY(startReady());
    TalvexVU50View* view = ext->view();
    QVERIFY(view);
    emit view->controlTabWidget()->tabBarClicked(3);
    QVERIFY(view->diagnosticsTables());
    DiagnosticsTableCell* emission = nullptr;
    DiagnosticsTableCell* seedRuntime = nullptr;
    DiagnosticsTableCell* seedSupply = nullptr;
    for (DiagnosticsTableCell* cell : view->diagnosticsTableCells()) {
        if (cell && cell->moduleType == 0x8B && cell->registerId == 0x30)
            emission = cell;
        if (cell && cell->moduleType == 0x62 && cell->registerId == 0x80)
            seedRuntime = cell;
        if (cell && cell->moduleType == 0x62 && cell->registerId == 0x1B)
            seedSupply = cell;
    }
    QVERIFY(emission && seedRuntime && seedSupply);
    QTRY_COMPARE(emission->text, QStringLiteral("Off"));
    QTRY_COMPARE(seedRuntime->text, QStringLiteral("10.0")); // 36000 s
    QTRY_COMPARE(seedSupply->text, QStringLiteral("12.0"));
    QCOMPARE(seedSupply->property("type").toString(), QStringLiteral("label-limit-ok"));
    // The seed's register exists on its device now, created live for the cell.
    QVERIFY(KVHandler::registerGet(rig->device(Rig::Seed), 0x80));
}

void TstTalvexVU50ExtView::twoLasersShareOneSynchronizer()
{
    QVERIFY(startReady());
    auto* synchronizer = qobject_cast<TalvexVU50ExtSynchronizer*>(
        rig->tree->extSynchronizerGet(TalvexVU50Ext::extensionIdentifier()));
    QVERIFY(synchronizer);
    // A second laser panel on the same tree finds the first one's synchroniser.
    std::unique_ptr<TalvexVU50Ext> second(new TalvexVU50Ext(nullptr, nullptr, rig->fx->handler(), rig->controller,
                                                            nullptr, rig->items.value(Rig::MainBoard), nullptr));
    second->extMainLoopTimer->setInterval(50);
    second->extStart();
    QTRY_VERIFY(second->view());
    QCOMPARE(rig->tree->extSynchronizerGet(TalvexVU50Ext::extensionIdentifier()), synchronizer);

    QWidget* firstInfo = ext->view()->findChild<QWidget*>(QStringLiteral("systemInfoWidget"));
    QWidget* secondInfo = second->view()->findChild<QWidget*>(QStringLiteral("systemInfoWidget"));
    QVERIFY(firstInfo && secondInfo);
    const bool shown = !firstInfo->isHidden();
    QCOMPARE(!secondInfo->isHidden(), shown);
    emit ext->view()->systemInfoViewChanged(!shown);
    QCOMPARE(!firstInfo->isHidden(), !shown);
    QCOMPARE(!secondInfo->isHidden(), !shown);
}

void TstTalvexVU50ExtView::seedRecalibrationFromTheDiagnostics()
{
    QVERIFY(startReady());
    TalvexVU50View* view = ext->view();
    view->setWaitTickInterval(20);
    view->slotSetServiceUnlocked(true);
    emit view->controlTabWidget()->tabBarClicked(3);
    QAbstractButton* recalibrate = nullptr;
    for (QAbstractButton* button : view->diagnosticsPage()->findChildren<QAbstractButton*>()) {
        if (button->text() == QStringLiteral("Recalibrate seed"))
            recalibrate = button;
    }
    QVERIFY(recalibrate);

    // The wait window stays until the user closes it; close it once it reports the end.
    QStringList finalTexts;
    QTimer watcher;
    watcher.setInterval(20);
    connect(&watcher, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
            const QString text = label->text();
            if (text == QStringLiteral("Success") || text == QStringLiteral("Error") || text == QStringLiteral("Timeout")) {
                finalTexts << text;
                dialog->accept();
                return;
            }
        }
    });
    watcher.start();
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    // Beyond every time-out of the procedure: it reports its own end, and only a hang is cut.
    const SeedShiftSESAMSpot::Timings timings = SeedShiftSESAMSpot::defaultTimings();
    deadline.start(timings.emissionOffTimeoutMs + timings.shiftPauseMs + timings.calibrationTimeoutMs
                   + HALVIO_TEST_WAIT_MS);
    recalibrate->click(); // returns when the window has closed
    watcher.stop();
    QCOMPARE(finalTexts, QStringList{"Success"});
    QTRY_VERIFY(!ext->seedShift());
}

void TstTalvexVU50ExtView::interlockShownAndReset()
{
    QVERIFY(startReady([](SimBus* bus) { bus->device(Rig::MainBoard)->setRegister(0x32, QByteArray::fromHex("0100")); }));
    TalvexVU50View* view = ext->view();
    auto* text = view->findChild<QLabel*>(QStringLiteral("statusTextLabel"));
    auto* reset = view->findChild<QAbstractButton*>(QStringLiteral("interlockResetButton"));
    QVERIFY(text && reset);
    QTRY_COMPARE(text->text(), QStringLiteral("Interlock: Waiting for reset<br>(Click to reset)"));
    QVERIFY(reset->isVisibleTo(view));
    const int from = rig->frameCount();
    reset->click();
    QTRY_VERIFY(rig->writes(from, Rig::MainBoard).contains(QStringLiteral("1 32 01")));
}

// The "Service counter" cell shows the main board's counter; a requested read of that register
// re-bases the counter and locks service mode, so opening the tab must not ask for one.
void TstTalvexVU50ExtView::openingDiagnosticsKeepsServiceMode()
{
    QVERIFY(startReady());
    TalvexVU50View* view = ext->view();
    ext->slotServiceUnlock();
    QTRY_VERIFY(ext->isServiceUnlocked());
    const int from = rig->frameCount();
    emit view->controlTabWidget()->tabBarClicked(3);
    DiagnosticsTableCell* counter = nullptr;
    for (DiagnosticsTableCell* cell : view->diagnosticsTableCells()) {
        if (cell && cell->moduleType == 0x8B && cell->registerId == 0xEC)
            counter = cell;
    }
    QVERIFY(counter);
    QTRY_COMPARE(counter->text, QStringLiteral("42"));
    QTest::qWait(300); // a few polls of the counter
    QVERIFY(ext->isServiceUnlocked());
    QVERIFY(view->findChild<QWidget*>(QStringLiteral("serviceLockButton"))->isVisibleTo(view));
    QCOMPARE(rig->writes(from, Rig::MainBoard), QStringList());
}

// A user slot's text goes back to the laser exactly as the laser holds it when the user accepts
// the save dialog without changing it, also when it looks like markup.
void TstTalvexVU50ExtView::userSlotKeepsItsText()
{
    const QByteArray descriptor("<b>bold</b> set");
    QVERIFY(startReady([&](SimBus* bus) { bus->device(Rig::MainBoard)->setRegister(0xF4, descriptor); }));
    TalvexVU50View* view = ext->view();
    ScriptedPrompt::Record asked;
    view->setPrompt(std::make_unique<ScriptedPrompt>(&asked, QMessageBox::Ok));
    QTRY_COMPARE(view->saveUserGroup()->button(1)->description(), QString::fromLatin1(descriptor));
    const int from = rig->frameCount();
    QMetaObject::invokeMethod(view, "slotSaveUserSettings", Q_ARG(uint, 2));
    QCOMPARE(asked.offeredTexts, QStringList{QString::fromLatin1(descriptor)});
    const QString text = QStringLiteral("1 f4 ") + QString::fromLatin1(descriptor.toHex());
    QTRY_VERIFY(rig->writes(from, Rig::MainBoard).contains(text));
    QTest::qWait(100);
    // Each register has a write queue of its own: the slot number and the text, in either order
    // (a write the port sent again after a late acknowledgement counts once).
    QStringList written = rig->writesOnce(from, Rig::MainBoard);
    written.sort();
    QCOMPARE(written, QStringList({"1 b9 02", text}));
}

// What is typed into the address and port fields of the Ethernet page reaches the Ethernet
// bridge over the serial port; an entry that a field refuses reaches nothing.
void TstTalvexVU50ExtView::ethernetFieldsReachTheBridge()
{
    QVERIFY(startReady());
    int from = 0;
    EthernetEntries::reachTheModule(
        ext->view(),
        {{"systemIpEdit", "10.0.0.256", "10.0.0.20", 0xB0, "0a000014"},
         {"systemPortEdit", "-1", "10001", 0xB4, "1127"},
         {"subnetEdit", "255.0", "255.255.0.0", 0xB2, "ffff0000"},
         {"gatewayEdit", "10..0.1", "010.000.000.001", 0xB1, "0a000001"}},
        [&] { from = rig->frameCount(); },
        [&](quint8 reg) {
            QList<QByteArray> data;
            for (const SimFrameRecord& f : rig->fx->bus()->framesSince(from)) {
                if (f.type == 5 && f.destination == Rig::Ethernet && f.registerId == reg)
                    data << f.data;
            }
            return data;
        });
}

QTEST_MAIN(TstTalvexVU50ExtView)
#include "tst_talvexvu50extview.moc"
