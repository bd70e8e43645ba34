// The connect progress dialog: rows that follow the bus facade's port and scan reports, its
// own showing, hiding and placing, and the abort of running bus scans.
#include "controllerfixture.h"
#include "dialogframes.h"
#include "dialogconnect.h"
#include "kvcontroller.h"
#include "kvhandler.h"
#include "layoutchecks.h"
#include "simbus.h"
#include "simdevice.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QtTest>

namespace {

// "shown|<text>" or "hidden|<text>" per row, in the order the rows were made.
QStringList rows(const QDialog* dialog)
{
    QStringList out;
    for (const QProgressBar* row : dialog->findChildren<QProgressBar*>())
        out << QStringLiteral("%1|%2").arg(row->isHidden() ? "hidden" : "shown", row->text());
    return out;
}

QProgressBar* row(const QDialog* dialog, const QString& port)
{
    for (QProgressBar* bar : dialog->findChildren<QProgressBar*>()) {
        if (bar->format().contains(port))
            return bar;
    }
    return nullptr;
}

// Port names SIM-01, SIM-02, ... as the simulator collection has them.
QStringList simPorts(int count)
{
    QStringList ports;
    for (int i = 1; i <= count; ++i)
        ports << QStringLiteral("SIM-%1").arg(i, 2, 10, QLatin1Char('0'));
    return ports;
}

// A main window stand-in with the dialog as its child, as the program builds them.
struct Window {
    QWidget main;
    DialogConnect* dialog;

    explicit Window(KVHandler* handler)
        : dialog(new DialogConnect(handler, &main))
    {
        main.setGeometry(120, 90, 800, 600);
        main.show();
    }
    QPushButton* abortButton() const { return dialog->findChild<QPushButton*>(QStringLiteral("butAbortScan")); }
};

} // namespace

class tst_DialogConnect : public QObject
{
    Q_OBJECT

private slots:
    void builtHidden();
    void openingAndOpenedRows();
    void closingAndClosedRows_data();
    void closingAndClosedRows();
    void scanEndedAndCompletedHideRows();
    void placedWhenItAppears();
    void moreRowsThanTheScreenHolds();
    void everySizeLiesWithinTheScreen();
    void everySizeWhilePortsOpenScanAndClose();
    void scanRowsOfAnOpenPort_data();
    void scanRowsOfAnOpenPort();
    void scanReportsOfPortWithoutControllerIgnored();
    void openAndScanEndToEnd();
    void abortStopsRunningScan();
};

void tst_DialogConnect::builtHidden()
{
    KVHandler handler;
    Window w(&handler);
    QVERIFY(w.dialog->isHidden());
    QCOMPARE(w.dialog->windowModality(), Qt::ApplicationModal);
    QCOMPARE(w.dialog->windowFlags(), Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint);
    QCOMPARE(w.dialog->windowTitle(), QStringLiteral("Scanning for devices"));
    auto* label = w.dialog->findChild<QLabel*>(QStringLiteral("lbProgressMsg"));
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("Scanning for devices"));
    QVERIFY(w.abortButton());
    QCOMPARE(w.abortButton()->text(), QStringLiteral("Abort"));
    QCOMPARE(rows(w.dialog), QStringList());

    // Without a handler nothing is connected and the button does nothing.
    QWidget main;
    auto* lone = new DialogConnect(nullptr, &main);
    lone->findChild<QPushButton*>(QStringLiteral("butAbortScan"))->click();
    QVERIFY(lone->isHidden());
    QCOMPARE(rows(lone), QStringList());
}

void tst_DialogConnect::openingAndOpenedRows()
{
    KVHandler handler;
    Window w(&handler);

    emit handler.sigControllerOpening(QStringLiteral("A"));
    emit handler.sigControllerOpening(QStringLiteral("B"));
    QCOMPARE(rows(w.dialog), QStringList({ "shown|Opening A", "shown|Opening B" }));
    QVERIFY(w.dialog->isVisible());
    QCOMPARE(row(w.dialog, "A")->value(), 1);
    QCOMPARE(row(w.dialog, "A")->maximum(), 2);

    emit handler.sigControllerOpened(QStringLiteral("A"));
    QCOMPARE(rows(w.dialog), QStringList({ "hidden|Opening A", "shown|Opening B" }));
    QCOMPARE(row(w.dialog, "A")->value(), 2);
    QVERIFY(w.dialog->isVisible());

    // A second opening report makes no second row and leaves the row as it is.
    emit handler.sigControllerOpening(QStringLiteral("A"));
    QCOMPARE(rows(w.dialog), QStringList({ "hidden|Opening A", "shown|Opening B" }));
    QCOMPARE(row(w.dialog, "A")->value(), 2);

    // Every port open, no scan yet: nothing to show.
    emit handler.sigControllerOpened(QStringLiteral("B"));
    QCOMPARE(rows(w.dialog), QStringList({ "hidden|Opening A", "hidden|Opening B" }));
    QVERIFY(w.dialog->isHidden());

    // Reports of a port without a row change nothing; an open failure is not shown.
    emit handler.sigControllerOpened(QStringLiteral("X"));
    emit handler.sigControllerClosing(QStringLiteral("X"));
    emit handler.sigControllerBusScanEnded(QStringLiteral("X"), false);
    emit handler.sigControllerOpenFail(QStringLiteral("A"), QStringLiteral("busy"));
    QCOMPARE(rows(w.dialog), QStringList({ "hidden|Opening A", "hidden|Opening B" }));
    QVERIFY(w.dialog->isHidden());
}

void tst_DialogConnect::closingAndClosedRows_data()
{
    QTest::addColumn<bool>("openedFirst");
    QTest::addColumn<QStringList>("whileClosing");
    QTest::newRow("closing while opening") << false << QStringList({ "shown|Closing P" });
    QTest::newRow("closing after opened") << true << QStringList({ "hidden|Closing P" });
}

void tst_DialogConnect::closingAndClosedRows()
{
    QFETCH(bool, openedFirst);
    QFETCH(QStringList, whileClosing);
    KVHandler handler;
    Window w(&handler);

    emit handler.sigControllerOpening(QStringLiteral("P"));
    if (openedFirst)
        emit handler.sigControllerOpened(QStringLiteral("P"));
    emit handler.sigControllerClosing(QStringLiteral("P"));
    QCOMPARE(rows(w.dialog), whileClosing);
    QCOMPARE(row(w.dialog, "P")->value(), 1);
    QCOMPARE(row(w.dialog, "P")->maximum(), 2);
    QCOMPARE(w.dialog->isVisible(), !openedFirst);

    emit handler.sigControllerClosed(QStringLiteral("P"));
    QVERIFY(w.dialog->isHidden());
    QTRY_COMPARE(rows(w.dialog), QStringList());

    // The port opens again: a fresh row.
    emit handler.sigControllerOpening(QStringLiteral("P"));
    QCOMPARE(rows(w.dialog), QStringList({ "shown|Opening P" }));
}

void tst_DialogConnect::scanEndedAndCompletedHideRows()
{
    KVHandler handler;
    Window w(&handler);
    emit handler.sigControllerOpening(QStringLiteral("A"));
    emit handler.sigControllerOpening(QStringLiteral("B"));
    QTest::qWait(20);
    const int twoRows = w.dialog->height();
    emit handler.sigControllerBusScanEnded(QStringLiteral("A"), false);
    QCOMPARE(rows(w.dialog), QStringList({ "hidden|Opening A", "shown|Opening B" }));
    QVERIFY(w.dialog->isVisible());
    // Shrunk to the one row left, a moment later.
    QCOMPARE(w.dialog->height(), twoRows);
    QTRY_VERIFY(w.dialog->height() < twoRows);

    // B's own scan-ended report never came.
    emit handler.sigBusScanningCompleted(true);
    QCOMPARE(rows(w.dialog), QStringList({ "hidden|Opening A", "hidden|Opening B" }));
    QVERIFY(w.dialog->isHidden());
}

void tst_DialogConnect::placedWhenItAppears()
{
    KVHandler handler;
    Window w(&handler);
    emit handler.sigControllerOpening(QStringLiteral("A"));
    QVERIFY(w.dialog->isVisible());
    // The frame's margins are not known before the first show: the reserve stands in.
    QCOMPARE(placedFrame(w.dialog, reserveMargins()), centred(&w.main, w.dialog->size()));
    const QPoint first = w.dialog->pos();

    // A second row while shown: the dialog stays where it is, also when the main window moves.
    emit handler.sigControllerOpening(QStringLiteral("B"));
    w.main.move(40, 30);
    QTRY_COMPARE(w.main.pos(), QPoint(40, 30));
    emit handler.sigControllerOpened(QStringLiteral("A"));
    QCOMPARE(w.dialog->pos(), first);

    // Hidden and shown again: centred on the main window's new place, by the frame the window
    // system reported for the dialog when it was first shown.
    emit handler.sigControllerOpened(QStringLiteral("B"));
    QVERIFY(w.dialog->isHidden());
    emit handler.sigControllerOpening(QStringLiteral("C"));
    QVERIFY(w.dialog->isVisible());
    QCOMPARE(w.dialog->pos(), centred(&w.main, w.dialog->size()));
    QVERIFY(w.dialog->pos() != first);
}

// A collection of 31 ports on a screen that holds fewer rows: the dialog's frame lies within the
// screen's free area with its button, the rows scroll; as scans end it shrinks and stays there.
void tst_DialogConnect::moreRowsThanTheScreenHolds()
{
    KVHandler handler;
    Window w(&handler);
    const QStringList ports = simPorts(31);

    const auto onScreen = [&] { return LayoutChecks::offScreen(w.dialog, w.abortButton()); };
    for (const QString& port : qAsConst(ports)) {
        emit handler.sigControllerOpening(port);
        QVERIFY2(onScreen().isEmpty(), qPrintable(port + QLatin1Char(' ') + onScreen()));
    }
    QCOMPARE(rows(w.dialog).filter(QStringLiteral("shown|")).size(), 31);
    QTRY_VERIFY2(onScreen().isEmpty(), qPrintable(onScreen()));
    // Not every row fits: the scroll bar says there are more, and the last one is reached by it.
    auto* area = w.dialog->findChild<QScrollArea*>();
    QVERIFY(area);
    QTRY_VERIFY(area->verticalScrollBar()->isVisible());
    QProgressBar* last = row(w.dialog, ports.last());
    QVERIFY(!area->viewport()->rect().contains(last->geometry().translated(0, -area->verticalScrollBar()->value())));
    area->ensureWidgetVisible(last);
    QTRY_VERIFY(area->viewport()->rect().contains(
        QRect(last->mapTo(area->viewport(), QPoint()), last->size())));
    const int full = w.dialog->height();

    // The scans end one port after the other, down to three rows: the dialog shrinks to them,
    // with its frame and button still on the screen, the scroll bar gone.
    for (int i = 0; i < 28; ++i)
        emit handler.sigControllerBusScanEnded(ports.at(i), false);
    QTRY_VERIFY(w.dialog->height() < full / 2);
    QTRY_VERIFY2(onScreen().isEmpty(), qPrintable(onScreen()));
    QTRY_VERIFY(!area->verticalScrollBar()->isVisible());
    for (int i = 28; i < 31; ++i)
        QVERIFY(area->viewport()->rect().contains(QRect(row(w.dialog, ports.at(i))->mapTo(area->viewport(), QPoint()),
                                                        row(w.dialog, ports.at(i))->size())));
}

// Each size and place the dialog's window takes, frame included, lies within the screen's free
// area, and each change of the rows takes one resize at the most: rows appearing one by one
// beyond what the screen holds, their texts changing, rows hiding one by one and going.
void tst_DialogConnect::everySizeLiesWithinTheScreen()
{
    KVHandler handler;
    Window w(&handler);
    DialogFrames frames(w.dialog, w.abortButton());
    const QStringList ports = simPorts(31);
    // One report at a time, marked before the dialog hears it and checked once it has; then
    // whatever the dialog left for the event loop runs (its deferred shrink).
    const auto report = [&](const QString& change, const std::function<void()>& emitReport) {
        frames.begin();
        emitReport();
        frames.changed(change);
        QCoreApplication::processEvents();
    };

    for (const QString& port : ports)
        report(QStringLiteral("opening ") + port, [&] { emit handler.sigControllerOpening(port); });
    QVERIFY(w.dialog->isVisible());
    QVERIFY(w.dialog->findChild<QScrollArea*>()->verticalScrollBar()->isVisible());
    for (int i = 0; i < ports.size(); i += 3)
        report(QStringLiteral("closing ") + ports.at(i), [&] { emit handler.sigControllerClosing(ports.at(i)); });
    for (const QString& port : ports)
        report(QStringLiteral("opened ") + port, [&] { emit handler.sigControllerOpened(port); });
    QVERIFY(w.dialog->isHidden());
    // Shown again with one row, then every row closed.
    report(QStringLiteral("opening SIM-32"), [&] {
        emit handler.sigControllerClosing(ports.first());
        emit handler.sigControllerOpening(QStringLiteral("SIM-32"));
    });
    QVERIFY(w.dialog->isVisible());
    for (const QString& port : ports + QStringList{ QStringLiteral("SIM-32") })
        report(QStringLiteral("closed ") + port, [&] { emit handler.sigControllerClosed(port); });
    QVERIFY(w.dialog->isHidden());
    QVERIFY2(frames.faults().isEmpty(), qPrintable(frames.faults().join(QLatin1Char('\n'))));
    QVERIFY(frames.resizes() > 0);
}

// The same while 31 ports really open, scan their buses and close, as the program opens them.
void tst_DialogConnect::everySizeWhilePortsOpenScanAndClose()
{
    ControllerFixture fx;
    fx.scanOnly(1, 2);
    QStringList ports;
    for (const QString& name : simPorts(31)) {
        ports << fx.addTcpPort(30, name);
        QVERIFY(!ports.last().isEmpty());
    }
    KVHandler* handler = fx.handler();
    // The reports that change the rows or their texts, each handed to `connectOne`.
    const auto eachReport = [](const auto& connectOne) {
        connectOne(&KVHandler::sigControllerOpening, "opening");
        connectOne(&KVHandler::sigControllerOpened, "opened");
        connectOne(&KVHandler::sigControllerBusScanStarted, "scan started");
        connectOne(&KVHandler::sigControllerBusScanProgress, "scan progress");
        connectOne(&KVHandler::sigControllerBusScanEnded, "scan ended");
        connectOne(&KVHandler::sigControllerClosing, "closing");
        connectOne(&KVHandler::sigControllerClosed, "closed");
    };
    // Each report is marked before the dialog hears it (connected before the dialog is made) and
    // checked once the dialog has handled it (connected after).
    std::unique_ptr<DialogFrames> frames;
    QObject marks; // goes before `frames`, with the connections that mark a report
    eachReport([&](auto signal, const char*) {
        connect(handler, signal, &marks, [&frames] {
            if (frames)
                frames->begin();
        });
    });
    Window w(handler);
    frames = std::make_unique<DialogFrames>(w.dialog, w.abortButton());
    int shown = 0;
    eachReport([&](auto signal, const char* change) {
        connect(handler, signal, &w.main, [&frames, &shown, &w, change] {
            frames->changed(QString::fromLatin1(change));
            shown += w.dialog->isVisible();
        });
    });
    QSignalSpy completed(handler, &KVHandler::sigBusScanningCompleted);
    QSignalSpy closed(handler, &KVHandler::sigControllerClosed);

    fx.openAll(ports);
    QTRY_VERIFY_WITH_TIMEOUT(!completed.isEmpty(), HALVIO_TEST_WAIT_MS);
    QTRY_VERIFY(w.dialog->isHidden());
    handler->ControllerCloseAll();
    QTRY_COMPARE_WITH_TIMEOUT(closed.size(), ports.size(), HALVIO_TEST_WAIT_MS);
    QVERIFY2(frames->faults().isEmpty(), qPrintable(frames->faults().join(QLatin1Char('\n'))));
    QVERIFY(shown > 0);
    QVERIFY(frames->resizes() > 0);
}

// Scan reports emitted for a port that is open without a scan of its own (no automatic mode).
void tst_DialogConnect::scanRowsOfAnOpenPort_data()
{
    QTest::addColumn<int>("settingsFirst"); // 0: no specific range in the settings
    QTest::addColumn<int>("settingsLast");
    QTest::addColumn<int>("scanFirst"); // the controller's scan addresses; 0: as the controller has them
    QTest::addColumn<int>("scanLast");
    QTest::addColumn<QList<int>>("progress"); // pairs of current and last address
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");

    // The bar puts the number of its steps (maximum - minimum) in place of %m.
    QTest::newRow("full scan") << 0 << 0 << 0 << 0 << QList<int>{ 17, 160 } << "P: Address 17 of 160" << 1 << 161;
    QTest::newRow("probe, then from 1") << 0 << 0 << 0 << 0 << QList<int>{ 128, 160, 1, 160 }
                                        << "P: Address 1 of 160" << 1 << 161;
    QTest::newRow("short scan") << 0 << 0 << 1 << 40 << QList<int>{ 1, 40, 2, 40 } << "P: Address 2 of 40" << 1 << 41;
    QTest::newRow("specific range") << 20 << 30 << 20 << 30 << QList<int>{ 20, 30, 21, 30 } << "P: Address 21 of 11"
                                    << 20 << 31;
    // The settings name 20 to 30, the controller scans what it opened with: its addresses count.
    QTest::newRow("scan below the settings' range") << 20 << 30 << 1 << 40 << QList<int>{ 1, 40, 2, 40 }
                                                    << "P: Address 2 of 40" << 1 << 41;
}

void tst_DialogConnect::scanRowsOfAnOpenPort()
{
    QFETCH(int, settingsFirst);
    QFETCH(int, settingsLast);
    QFETCH(int, scanFirst);
    QFETCH(int, scanLast);
    QFETCH(QList<int>, progress);
    QFETCH(QString, text);
    QFETCH(int, minimum);
    QFETCH(int, maximum);

    ControllerFixture fx;
    if (settingsFirst)
        fx.scanOnly(quint8(settingsFirst), quint8(settingsLast));
    const QString port = fx.addTcpPort(30, QStringLiteral("P"));
    QVERIFY(!port.isEmpty());
    KVHandler* handler = fx.handler();
    Window w(handler);

    fx.openAll({ port }, false);
    QTRY_VERIFY(handler->ControllerGet(port));
    QTRY_COMPARE(rows(w.dialog), QStringList({ "hidden|Opening P" }));
    QVERIFY(w.dialog->isHidden());

    // The controller has not scanned on its own here: give it the addresses a scan would set.
    KVController* controller = handler->ControllerGet(port);
    if (scanFirst) {
        controller->firstScanAddress = quint8(scanFirst);
        controller->lastScanAddress = quint8(scanLast);
    }
    emit handler->sigControllerBusScanStarted(port);
    QProgressBar* bar = row(w.dialog, port);
    QVERIFY(bar);
    QCOMPARE(rows(w.dialog), QStringList({ "shown|" })); // nothing until the first address
    QCOMPARE(bar->minimum(), scanFirst ? scanFirst : 1);
    QCOMPARE(bar->maximum(), scanFirst ? scanLast + 1 : 161);
    QVERIFY(w.dialog->isVisible());
    QCOMPARE(placedFrame(w.dialog, reserveMargins()), centred(&w.main, w.dialog->size()));

    for (int i = 0; i + 1 < progress.size(); i += 2)
        emit handler->sigControllerBusScanProgress(port, quint8(progress.at(i)), quint8(progress.at(i + 1)));
    QCOMPARE(rows(w.dialog), QStringList({ "shown|" + text }));
    QCOMPARE(bar->minimum(), minimum);
    QCOMPARE(bar->maximum(), maximum);
    QCOMPARE(bar->value(), progress.at(progress.size() - 2));

    // Closed during the scan: the closing text replaces the progress until the row goes.
    emit handler->sigControllerClosing(port);
    QCOMPARE(rows(w.dialog), QStringList({ "shown|Closing P" }));
    emit handler->sigControllerClosed(port);
    QVERIFY(w.dialog->isHidden());
    QTRY_COMPARE(rows(w.dialog), QStringList());
}

void tst_DialogConnect::scanReportsOfPortWithoutControllerIgnored()
{
    KVHandler handler;
    Window w(&handler);
    emit handler.sigControllerOpening(QStringLiteral("A"));
    emit handler.sigControllerOpened(QStringLiteral("A"));
    emit handler.sigControllerBusScanStarted(QStringLiteral("A"));
    emit handler.sigControllerBusScanProgress(QStringLiteral("A"), 5, 40);
    QCOMPARE(rows(w.dialog), QStringList({ "hidden|Opening A" }));
    QCOMPARE(row(w.dialog, "A")->value(), 2);
    QVERIFY(w.dialog->isHidden());
}

// A TCP port to the simulator opened the program's way: the dialog comes with the opening,
// shows the scan and goes when the scan ends.
void tst_DialogConnect::openAndScanEndToEnd()
{
    ControllerFixture fx;
    fx.bus()->addDevice(2, 0x0062)->addStandardRegisters();
    fx.scanOnly(1, 6);
    const QString port = fx.addTcpPort(30, QStringLiteral("P"));
    QVERIFY(!port.isEmpty());
    KVHandler* handler = fx.handler();
    Window w(handler);

    // Connected after the dialog: each line shows the dialog as the report left it.
    QStringList trace;
    auto note = [&](const QString& event) {
        trace << QStringLiteral("%1 %2 %3").arg(event, w.dialog->isVisible() ? "visible" : "hidden",
                                                rows(w.dialog).join(QLatin1Char(',')));
    };
    QStringList progress;
    connect(handler, &KVHandler::sigControllerOpening, &w.main, [&] { note("opening"); });
    connect(handler, &KVHandler::sigControllerOpened, &w.main, [&] { note("opened"); });
    connect(handler, &KVHandler::sigControllerBusScanStarted, &w.main, [&] { note("scanStarted"); });
    connect(handler, &KVHandler::sigControllerBusScanProgress, &w.main,
            [&] { progress << (w.dialog->isVisible() ? rows(w.dialog).join(',') : QStringLiteral("hidden")); });
    connect(handler, &KVHandler::sigControllerBusScanEnded, &w.main, [&] { note("scanEnded"); });
    connect(handler, &KVHandler::sigBusScanningCompleted, &w.main, [&] { note("completed"); });

    fx.openAll({ port });
    QTRY_VERIFY(trace.size() >= 5);
    QCOMPARE(trace, QStringList({ "opening visible shown|Opening P", "opened hidden hidden|Opening P",
                                  "scanStarted visible shown|", "scanEnded hidden hidden|P: Address 6 of 6",
                                  "completed hidden hidden|P: Address 6 of 6" }));
    QCOMPARE(progress, QStringList({ "shown|P: Address 1 of 6", "shown|P: Address 2 of 6", "shown|P: Address 3 of 6",
                                     "shown|P: Address 4 of 6", "shown|P: Address 5 of 6", "shown|P: Address 6 of 6" }));
    QVERIFY(handler->ControllerGet(port));
}

void tst_DialogConnect::abortStopsRunningScan()
{
    ControllerFixture fx;
    fx.scanOnly(1, 150);
    const QString port = fx.addTcpPort(30, QStringLiteral("P"));
    QVERIFY(!port.isEmpty());
    KVHandler* handler = fx.handler();
    HandlerEventLog log(handler);
    Window w(handler);

    // Open without a scan: Abort has nothing to stop and changes nothing.
    fx.openAll({ port }, false);
    QTRY_COMPARE(rows(w.dialog), QStringList({ "hidden|Opening P" }));
    w.abortButton()->click();
    QCOMPARE(rows(w.dialog), QStringList({ "hidden|Opening P" }));
    QVERIFY(w.dialog->isHidden());
    QVERIFY(log.withPrefix({ "scan" }).isEmpty());

    // Asked again in automatic mode the port scans; Abort ends the scan early, as aborted (and,
    // nothing having answered, the port gives up).
    QStringList atEnd;
    int probed = 0;
    connect(handler, &KVHandler::sigControllerBusScanProgress, &w.main, [&] { ++probed; });
    connect(handler, &KVHandler::sigControllerBusScanEnded, &w.main, [&] {
        atEnd << (w.dialog->isVisible() ? "visible" : "hidden") << rows(w.dialog);
    });
    fx.openAll({ port }, true);
    QTRY_VERIFY(w.dialog->isVisible() && row(w.dialog, port)->text().startsWith("P: Address"));
    QVERIFY(log.contains("scanStarted P"));
    QTest::mouseClick(w.abortButton(), Qt::LeftButton);
    QTRY_VERIFY(log.contains("busScanningCompleted 1"));
    QCOMPARE(log.withPrefix({ "scanEnded" }), QStringList({ "scanEnded P 1" }));
    QCOMPARE(atEnd.size(), 2);
    QCOMPARE(atEnd.first(), QStringLiteral("hidden"));
    QVERIFY2(atEnd.last().startsWith("hidden|P: Address"), qPrintable(atEnd.last()));
    QVERIFY(probed < 150);
    QVERIFY(w.dialog->isHidden());
}

QTEST_MAIN(tst_DialogConnect)
#include "tst_dialogconnect.moc"
