// The upload progress dialog: one row per device that follows the bus facade's device and
// upload reports, its own showing and hiding, and the abort of running uploads.
#include "controllerfixture.h"
#include "dialogframes.h"
#include "dialoguploading.h"
#include "kvcontroller.h"
#include "kvdevice.h"
#include "kvhandler.h"
#include "layoutchecks.h"
#include "simavrbootloader.h"
#include "simbus.h"
#include "simhexrecord.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

namespace {

constexpr quint8 kAvrAddress = 3;
constexpr quint16 kAvrType = 0x0062;

// "shown|<text>" or "hidden|<text>" per row, in the order the rows were made.
QStringList rows(const QDialog* dialog)
{
    QStringList out;
    for (const QProgressBar* row : dialog->findChildren<QProgressBar*>())
        out << QStringLiteral("%1|%2").arg(row->isHidden() ? "hidden" : "shown", row->text());
    return out;
}

// A main window stand-in with the dialog as its child, as the program builds them.
struct Window {
    QWidget main;
    DialogUploading* dialog;

    explicit Window(KVHandler* handler)
        : dialog(new DialogUploading(handler, &main))
    {
        main.setGeometry(120, 90, 800, 600);
        main.show();
    }
    QPushButton* abortButton() const { return dialog->findChild<QPushButton*>(QStringLiteral("butAbortUpload")); }
};

// An image for an STM-type loader with the given number of data records.
tFirmwareData package(int records)
{
    tFirmwareData p;
    p.moduleType = kAvrType;
    p.mcuType = 3;
    for (int i = 0; i < records; ++i)
        p.hexLines << SimHexRecord::line(SimHexRecord::Data, quint16(i * 8), QByteArray::fromHex("0C9434000C945E00"));
    p.hexLines << SimHexRecord::line(SimHexRecord::EndOfFile, 0, QByteArray());
    return p;
}

// An AVR module with a bootloader on a TCP port named "P", analysed and ready for an upload.
// The dialog is made before start() so that it sees the device created.
struct UploadBench {
    ControllerFixture fx;
    QSharedPointer<SimAvrBootloader> sim { new SimAvrBootloader(kAvrAddress, kAvrType) };
    QString port;
    KVDevice* device = nullptr;

    bool start()
    {
        sim->addStandardRegisters();
        sim->setNewFirmware(QByteArray::fromHex("2D01") + "3.01");
        fx.bus()->addDevice(sim);
        fx.scanOnly(kAvrAddress, kAvrAddress);
        port = fx.addTcpPort(30, QStringLiteral("P"));
        fx.openAll({ port });
        device = fx.waitForDevice(port, kAvrAddress, DevModeNormal);
        return device != nullptr;
    }
};

const QString kSeed = QStringLiteral("P / 3 / ") + KVHandler::GetModuleTypeStr(kAvrType, 0);

} // namespace

class tst_DialogUploading : public QObject
{
    Q_OBJECT

private slots:
    void builtHidden();
    void rowsFollowDevices();
    void uploadsShownPerDevice_data();
    void uploadsShownPerDevice();
    void uploadBeforeCreatedReportNotShown();
    void moreRowsThanTheScreenHolds();
    void everySizeLiesWithinTheScreen();
    void uploadEndToEnd();
    void abortAbandonsRunningUpload();
};

void tst_DialogUploading::builtHidden()
{
    KVHandler handler;
    Window w(&handler);
    QVERIFY(w.dialog->isHidden());
    QCOMPARE(w.dialog->windowModality(), Qt::ApplicationModal);
    QCOMPARE(w.dialog->windowFlags(), Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint);
    QCOMPARE(w.dialog->windowTitle(), QStringLiteral("Firmware uploading"));
    auto* label = w.dialog->findChild<QLabel*>(QStringLiteral("lbProgressMsg"));
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("Firmware uploading"));
    QVERIFY(w.abortButton());
    QCOMPARE(w.abortButton()->text(), QStringLiteral("Abort"));

    // Without a handler nothing is connected and the button does nothing.
    QWidget main;
    auto* lone = new DialogUploading(nullptr, &main);
    lone->findChild<QPushButton*>(QStringLiteral("butAbortUpload"))->click();
    QVERIFY(lone->isHidden());
    QCOMPARE(rows(lone), QStringList());
}

void tst_DialogUploading::rowsFollowDevices()
{
    KVHandler handler;
    Window w(&handler);

    // Created reports come one event-loop turn later; a repeated one makes no second row.
    emit handler.sigDeviceCreated(QStringLiteral("P"), 12, kAvrType, 0);
    emit handler.sigDeviceCreated(QStringLiteral("P"), 13, kAvrType, 0);
    emit handler.sigDeviceCreated(QStringLiteral("Q"), 12, kAvrType, 0);
    emit handler.sigDeviceCreated(QStringLiteral("P"), 12, kAvrType, 0);
    QCOMPARE(rows(w.dialog), QStringList());
    QTRY_COMPARE(rows(w.dialog).size(), 3);
    const QString name = KVHandler::GetModuleTypeStr(kAvrType, 0);
    QCOMPARE(rows(w.dialog), QStringList({ "hidden|P / 12 / " + name + " 1%", "hidden|P / 13 / " + name + " 1%",
                                           "hidden|Q / 12 / " + name + " 1%" }));
    QVERIFY(w.dialog->isHidden());

    // Reports of unknown devices change nothing.
    emit handler.sigDeviceUploadStarted(QStringLiteral("P"), 14, kAvrType, 0);
    emit handler.sigDeviceUploadProgress(QStringLiteral("R"), 12, kAvrType, 0, 50);
    emit handler.sigDeviceRemoved(QStringLiteral("P"), 99, kAvrType, 0);
    QTest::qWait(20);
    QCOMPARE(rows(w.dialog).size(), 3);
    QVERIFY(w.dialog->isHidden());

    // The port closes: its devices' rows go as their removed reports arrive.
    emit handler.sigDeviceRemoved(QStringLiteral("P"), 12, kAvrType, 0);
    emit handler.sigDeviceRemoved(QStringLiteral("P"), 13, kAvrType, 0);
    QTRY_COMPARE(rows(w.dialog), QStringList({ "hidden|Q / 12 / " + name + " 1%" }));
}

void tst_DialogUploading::uploadsShownPerDevice_data()
{
    QTest::addColumn<int>("firstResult");
    QTest::addColumn<int>("secondResult");
    QTest::newRow("both succeed") << int(UplErrNone) << int(UplErrNone);
    QTest::newRow("one fails") << int(UplErrAvrReadStatus) << int(UplErrNone);
    QTest::newRow("both fail") << int(UplErrSync) << int(UplErrPackage);
}

void tst_DialogUploading::uploadsShownPerDevice()
{
    QFETCH(int, firstResult);
    QFETCH(int, secondResult);
    KVHandler handler;
    Window w(&handler);
    emit handler.sigDeviceCreated(QStringLiteral("P"), 12, kAvrType, 0);
    emit handler.sigDeviceCreated(QStringLiteral("Q"), 5, 0x0021, 0);
    QTRY_COMPARE(rows(w.dialog).size(), 2);
    const QString p12 = QStringLiteral("P / 12 / ") + KVHandler::GetModuleTypeStr(kAvrType, 0);
    const QString q5 = QStringLiteral("Q / 5 / ") + KVHandler::GetModuleTypeStr(0x0021, 0);

    emit handler.sigDeviceUploadStarted(QStringLiteral("P"), 12, kAvrType, 0);
    QCOMPARE(rows(w.dialog), QStringList({ "shown|" + p12 + " 0%", "hidden|" + q5 + " 1%" }));
    QVERIFY(w.dialog->isVisible());
    // The frame's margins are not known before the first show: the reserve stands in.
    QCOMPARE(placedFrame(w.dialog, reserveMargins()), centred(&w.main, w.dialog->size()));

    emit handler.sigDeviceUploadStarted(QStringLiteral("Q"), 5, 0x0021, 0);
    emit handler.sigDeviceUploadProgress(QStringLiteral("P"), 12, kAvrType, 0, 45);
    emit handler.sigDeviceUploadProgress(QStringLiteral("Q"), 5, 0x0021, 0, 10);
    QCOMPARE(rows(w.dialog), QStringList({ "shown|" + p12 + " 45%", "shown|" + q5 + " 10%" }));
    QTest::qWait(20);
    const int twoRows = w.dialog->height();

    // Success and failure end alike; the dialog goes when the last row is hidden.
    emit handler.sigDeviceUploadEnded(QStringLiteral("P"), 12, kAvrType, 0, DevUplErrorTypes(firstResult));
    QCOMPARE(rows(w.dialog), QStringList({ "hidden|" + p12 + " 45%", "shown|" + q5 + " 10%" }));
    QVERIFY(w.dialog->isVisible());
    // Shrunk to the one row left, a moment later.
    QCOMPARE(w.dialog->height(), twoRows);
    QTRY_VERIFY(w.dialog->height() < twoRows);
    emit handler.sigDeviceUploadEnded(QStringLiteral("Q"), 5, 0x0021, 0, DevUplErrorTypes(secondResult));
    QCOMPARE(rows(w.dialog), QStringList({ "hidden|" + p12 + " 45%", "hidden|" + q5 + " 10%" }));
    QVERIFY(w.dialog->isHidden());
}

// Uploads to 31 devices at once on a screen that holds fewer rows: the dialog's frame lies within
// the screen's free area with its button, the rows scroll; as uploads end it shrinks and stays
// there.
void tst_DialogUploading::moreRowsThanTheScreenHolds()
{
    KVHandler handler;
    Window w(&handler);
    for (quint8 id = 1; id <= 31; ++id)
        emit handler.sigDeviceCreated(QStringLiteral("P"), id, kAvrType, 0);
    QTRY_COMPARE(rows(w.dialog).size(), 31);

    const auto onScreen = [&] { return LayoutChecks::offScreen(w.dialog, w.abortButton()); };
    for (quint8 id = 1; id <= 31; ++id) {
        emit handler.sigDeviceUploadStarted(QStringLiteral("P"), id, kAvrType, 0);
        QVERIFY2(onScreen().isEmpty(), qPrintable(QString::number(id) + QLatin1Char(' ') + onScreen()));
    }
    QTRY_VERIFY2(onScreen().isEmpty(), qPrintable(onScreen()));
    auto* area = w.dialog->findChild<QScrollArea*>();
    QVERIFY(area);
    QTRY_VERIFY(area->verticalScrollBar()->isVisible());
    const int full = w.dialog->height();

    for (quint8 id = 1; id <= 28; ++id)
        emit handler.sigDeviceUploadEnded(QStringLiteral("P"), id, kAvrType, 0, UplErrNone);
    QTRY_VERIFY(w.dialog->height() < full / 2);
    QTRY_VERIFY2(onScreen().isEmpty(), qPrintable(onScreen()));
    QTRY_VERIFY(!area->verticalScrollBar()->isVisible());
}

// Each size and place the dialog's window takes, frame included, lies within the screen's free
// area, and each report takes one resize at the most: uploads starting one by one beyond what
// the screen holds, their progress, uploads ending one by one, devices removed.
void tst_DialogUploading::everySizeLiesWithinTheScreen()
{
    KVHandler handler;
    Window w(&handler);
    DialogFrames frames(w.dialog, w.abortButton());
    for (quint8 id = 1; id <= 31; ++id)
        emit handler.sigDeviceCreated(QStringLiteral("P"), id, kAvrType, 0);
    QTRY_COMPARE(rows(w.dialog).size(), 31);
    // One report at a time, marked before the dialog hears it and checked once it has; then
    // whatever the dialog left for the event loop runs (its deferred shrink).
    const auto report = [&](const char* change, quint8 id, const std::function<void()>& emitReport) {
        frames.begin();
        emitReport();
        frames.changed(QStringLiteral("%1 %2").arg(QLatin1String(change)).arg(id));
        QCoreApplication::processEvents();
    };

    for (quint8 id = 1; id <= 31; ++id)
        report("started", id, [&] { emit handler.sigDeviceUploadStarted(QStringLiteral("P"), id, kAvrType, 0); });
    QVERIFY(w.dialog->findChild<QScrollArea*>()->verticalScrollBar()->isVisible());
    for (quint8 id = 1; id <= 31; id += 2)
        report("progress", id, [&] { emit handler.sigDeviceUploadProgress(QStringLiteral("P"), id, kAvrType, 0, 100); });
    for (quint8 id = 1; id <= 31; ++id)
        report("ended", id, [&] { emit handler.sigDeviceUploadEnded(QStringLiteral("P"), id, kAvrType, 0, UplErrNone); });
    QVERIFY(w.dialog->isHidden());
    report("started again", 7, [&] { emit handler.sigDeviceUploadStarted(QStringLiteral("P"), 7, kAvrType, 0); });
    QVERIFY(w.dialog->isVisible());
    // The removals reach the dialog a turn of the event loop later: one report until it hides.
    report("removed", 31, [&] {
        for (quint8 id = 1; id <= 31; ++id)
            emit handler.sigDeviceRemoved(QStringLiteral("P"), id, kAvrType, 0);
        QTRY_VERIFY(w.dialog->isHidden());
    });
    QVERIFY2(frames.faults().isEmpty(), qPrintable(frames.faults().join(QLatin1Char('\n'))));
    QVERIFY(frames.resizes() > 0);
}

void tst_DialogUploading::uploadBeforeCreatedReportNotShown()
{
    KVHandler handler;
    Window w(&handler);
    // The created report is still on its way when the upload starts.
    emit handler.sigDeviceCreated(QStringLiteral("P"), 12, kAvrType, 0);
    emit handler.sigDeviceUploadStarted(QStringLiteral("P"), 12, kAvrType, 0);
    QVERIFY(w.dialog->isHidden());
    QTRY_COMPARE(rows(w.dialog).size(), 1);
    QVERIFY(w.dialog->isHidden());
    QVERIFY(rows(w.dialog).first().startsWith("hidden|"));
}

void tst_DialogUploading::uploadEndToEnd()
{
    UploadBench b;
    Window w(b.fx.handler());
    KVHandler* handler = b.fx.handler();
    QVERIFY(b.start());
    QTRY_COMPARE(rows(w.dialog), QStringList({ "hidden|" + kSeed + " 1%" }));

    // Connected after the dialog: each line shows the dialog as the report left it.
    QStringList trace;
    auto note = [&](const QString& event) {
        trace << QStringLiteral("%1 %2 %3").arg(event, w.dialog->isVisible() ? "visible" : "hidden",
                                                rows(w.dialog).join(QLatin1Char(',')));
    };
    connect(handler, &KVHandler::sigDeviceUploadStarted, &w.main, [&] { note("started"); });
    connect(handler, &KVHandler::sigDeviceUploadProgress, &w.main, [&] { note("progress"); });
    connect(handler, &KVHandler::sigDeviceUploadEnded, &w.main,
            [&](QString, quint8, quint16, quint8, DevUplErrorTypes result) { note(QStringLiteral("ended %1").arg(int(result))); });

    QVERIFY(b.device->startUpload(package(2)));
    QTRY_VERIFY(!trace.isEmpty() && trace.last().startsWith("ended"));
    QCOMPARE(trace, QStringList({ "started visible shown|" + kSeed + " 0%", "progress visible shown|" + kSeed + " 25%",
                                  "progress visible shown|" + kSeed + " 50%", "progress visible shown|" + kSeed + " 75%",
                                  "progress visible shown|" + kSeed + " 100%",
                                  "ended 0 hidden hidden|" + kSeed + " 100%" }));
    QCOMPARE(b.sim->completedUploads(), 1);
}

void tst_DialogUploading::abortAbandonsRunningUpload()
{
    UploadBench b;
    Window w(b.fx.handler());
    KVHandler* handler = b.fx.handler();
    QVERIFY(b.start());
    QTRY_COMPARE(rows(w.dialog).size(), 1);
    HandlerEventLog log(handler);

    // Slow replies keep the upload of many records running well past its first step.
    b.sim->setReplyDelay(5);
    bool clicked = false;
    connect(handler, &KVHandler::sigDeviceUploadProgress, &w.main, [&] {
        if (clicked || !w.dialog->isVisible())
            return;
        clicked = true;
        QTest::mouseClick(w.abortButton(), Qt::LeftButton);
    });

    QVERIFY(b.device->startUpload(package(60)));
    QTRY_VERIFY_WITH_TIMEOUT(!log.withPrefix({ "uplEnded" }).isEmpty(), 20000);
    QVERIFY(clicked);
    QCOMPARE(log.withPrefix({ "uplEnded" }), QStringList({ QStringLiteral("uplEnded P 3 %1").arg(int(UplErrPackage)) }));
    QVERIFY(!log.contains("uplProgress P 3 100"));
    QCOMPARE(b.sim->completedUploads(), 0);
    QVERIFY(w.dialog->isHidden());
    QVERIFY(rows(w.dialog).first().startsWith("hidden|"));
    QCOMPARE(b.device->getUploadDetails().moduleType, quint16(0));
}

QTEST_MAIN(tst_DialogUploading)
#include "tst_dialoguploading.moc"
