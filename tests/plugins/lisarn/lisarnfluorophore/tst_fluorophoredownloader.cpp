// The download dialog and the manager's import from a link, against HTTP and HTTPS servers on
// 127.0.0.1 that the test starts.
#include "fluorophoredetailsmodel.h"
#include "fluorophoredownloader.h"
#include "fluorophoremanager.h"
#include "fluorophoreuifixture.h"
#include "testhttpserver.h"

#include <QElapsedTimer>
#include <QLayout>
#include <QProgressBar>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QtTest>

namespace {

// The named CSV carries the dye name in its column headers. The keyword CSV has only generic
// headers, so the name must come from the link. Both peak at 500 nm for excitation and 600 nm for
// emission, the highest values in each column.
const QByteArray kNamedCsv = "Wavelength,Alexa EX,Alexa EM\n400,10,1\n500,100,50\n600,5,100\n";
const QByteArray kKeywordCsv = "Wavelength (nm),Excitation,Emission\n400,10,1\n500,100,50\n600,5,100\n";

QLineEdit* linkField(QDialog* dialog)
{
    return dialog->findChild<QLineEdit*>(QStringLiteral("linkField"));
}
QPushButton* button(QDialog* dialog, const char* name)
{
    return dialog->findChild<QPushButton*>(QLatin1String(name));
}
QString statusLabel(QDialog* dialog)
{
    // Reads the status line the dialog shows, which the tests compare with statusText().
    return dialog->findChild<QLabel*>(QStringLiteral("statusLabel"))->text();
}

// Runs a download to its end: accepted, or failed and then closed with Cancel (twice: the first
// press only ends a transfer that is still there).
UiFixture::DialogAnswer download(const QString& link, QString* status = nullptr)
{
    // Returns Rejected for any dialog that is not the downloader, such as the import dialog.
    // Otherwise it waits up to HALVIO_TEST_WAIT_MS for the dialog to accept itself or to fail. A
    // success includes the dialog's delay before it closes.
    return [=](QDialog* dialog) {
        auto* downloader = qobject_cast<FluorophoreDownloader*>(dialog);
        if (!downloader)
            return int(QDialog::Rejected);
        linkField(dialog)->setText(link);
        button(dialog, "downloadButton")->click();
        const bool ended = QTest::qWaitFor(
            [=] { return dialog->result() == QDialog::Accepted || downloader->state() == FluorophoreDownloader::Failed; },
            HALVIO_TEST_WAIT_MS);
        if (!ended)
            return int(QDialog::Rejected);
        if (status)
            *status = downloader->statusText();
        // The short wait lets the ended transfer go, so the Cancel click closes the dialog instead
        // of only ending the transfer.
        if (downloader->state() == FluorophoreDownloader::Failed) {
            QTest::qWait(10);
            button(dialog, "cancelButton")->click();
        }
        // Accepted on success. After a failure and Cancel, Rejected.
        return dialog->result();
    };
}

} // namespace

// Each test gets a new UiFixture and a plain HTTP server that serves the named CSV at
// "/spectra.csv".
class TestFluorophoreDownloader : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void statesFollowTheLink();
    void successClosesAfterTwoSeconds();
    void failures_data();
    void failures();
    void redirectIsFollowed();
    void cancelDuringTransfer();
    void linkImport_data();
    void linkImport();
    void linkImportThatYieldsNothing();

private:
    bool startTls(TestHttpServer& tlsServer);

    std::unique_ptr<UiFixture> fixture;
    std::unique_ptr<TestHttpServer> server;
    std::unique_ptr<QTemporaryDir> certFolder;
    QSslConfiguration sslDefaults;
};

void TestFluorophoreDownloader::init()
{
    // The default SSL configuration is saved because the downgrade case changes it for the whole
    // process.
    sslDefaults = QSslConfiguration::defaultConfiguration();
    fixture = std::make_unique<UiFixture>();
    server = std::make_unique<TestHttpServer>();
    QVERIFY(server->start());
    server->answers["/spectra.csv"].body = kNamedCsv;
}

void TestFluorophoreDownloader::cleanup()
{
    // The default SSL configuration is restored first, so trust added for the test certificate
    // does not reach the next test.
    QSslConfiguration::setDefaultConfiguration(sslDefaults);
    server.reset();
    certFolder.reset();
    fixture.reset();
}

// Returns false when there is no SSL backend, the openssl program fails, or the server cannot
// listen; the caller then skips. certFolder is a member, so the certificate files last until
// cleanup.
bool TestFluorophoreDownloader::startTls(TestHttpServer& tlsServer)
{
    if (!QSslSocket::supportsSsl())
        return false;
    certFolder = std::make_unique<QTemporaryDir>();
    QString cert;
    QString key;
    return TestHttpServer::makeCertificate(certFolder->path(), &cert, &key) && tlsServer.useTls(cert, key)
        && tlsServer.start();
}

// A new dialog has the NoLink state, a disabled Download button, a hidden progress bar and a
// fixed-size layout.
void TestFluorophoreDownloader::statesFollowTheLink()
{
    FluorophoreDownloader dialog(QStringLiteral("Fluorophore downloader"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Fluorophore downloader"));
    QCOMPARE(dialog.statusText(), QStringLiteral("Unknown status!"));
    QCOMPARE(dialog.state(), int(FluorophoreDownloader::NoLink));
    QVERIFY(!button(&dialog, "downloadButton")->isEnabled());
    QVERIFY(!dialog.findChild<QProgressBar*>()->isVisibleTo(&dialog));
    QCOMPARE(linkField(&dialog)->placeholderText(), QStringLiteral("Enter link to csv file for download"));
    QCOMPARE(dialog.layout()->sizeConstraint(), QLayout::SetFixedSize);

    // Any single character enables Download, and clearing the field disables it again.
    QTest::keyClicks(linkField(&dialog), QStringLiteral("h"));
    QVERIFY(button(&dialog, "downloadButton")->isEnabled());
    linkField(&dialog)->clear();
    QVERIFY(!button(&dialog, "downloadButton")->isEnabled());

    // Cancel before any download rejects.
    QSignalSpy rejected(&dialog, &QDialog::rejected);
    button(&dialog, "cancelButton")->click();
    QCOMPARE(rejected.count(), 1);
    QByteArray data("x");
    // With nothing downloaded, downloadedData returns false and empties the buffer it is given.
    QVERIFY(!dialog.downloadedData(data));
    QVERIFY(data.isEmpty());
}

void TestFluorophoreDownloader::successClosesAfterTwoSeconds()
{
    FluorophoreDownloader dialog(QStringLiteral("d"));
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    linkField(&dialog)->setText(server->url(QStringLiteral("/spectra.csv")));
    QElapsedTimer clock;
    clock.start();
    button(&dialog, "downloadButton")->click();
    QVERIFY(!linkField(&dialog)->isEnabled());
    // While Finished, Cancel is disabled and the dialog has not yet accepted.
    QTRY_COMPARE(dialog.state(), int(FluorophoreDownloader::Finished));
    QVERIFY(!button(&dialog, "cancelButton")->isEnabled());
    QCOMPARE(accepted.count(), 0);
    // The accept comes about two seconds later. The 1900 ms check leaves room for timer slack.
    QTRY_COMPARE(accepted.count(), 1);
    QVERIFY(clock.elapsed() >= 1900);
    QByteArray data;
    QVERIFY(dialog.downloadedData(data));
    QCOMPARE(data, kNamedCsv);
    // Exactly one request, so nothing was fetched twice.
    QCOMPARE(server->requests, QList<QByteArray>{"/spectra.csv"});
}

// Each case picks a link kind, the expected status text, and whether the plain server should see a
// request.
void TestFluorophoreDownloader::failures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("status"); // the exact text, or empty for any "Download failed: ..."
    QTest::addColumn<bool>("reachesServer");
    QTest::newRow("404") << "404" << QString() << true;
    QTest::newRow("file link") << "file" << "Download failed: only http and https links can be downloaded" << false;
    QTest::newRow("ftp link") << "ftp" << "Download failed: only http and https links can be downloaded" << false;
    // A body over the limit fails whether the size is announced by Content-Length or only found
    // while streaming.
    QTest::newRow("oversized with length") << "big" << "Download failed: the file is larger than 10 MB" << true;
    QTest::newRow("oversized without length") << "bigstream" << "Download failed: the file is larger than 10 MB"
                                              << true;
    QTest::newRow("redirect loop") << "loop" << QString() << true;
    QTest::newRow("transfer time-out") << "stall" << QString() << true;
    // The test certificate is not trusted here, so the handshake fails before any request reaches
    // either server.
    QTest::newRow("self-signed https") << "selfsigned" << QString() << false;
    // The HTTPS server gets the request, but the redirect to plain HTTP is refused, so the plain
    // server is never asked.
    QTest::newRow("https to http redirect") << "downgrade" << QString() << false;
}

void TestFluorophoreDownloader::failures()
{
    QFETCH(QString, kind);
    QFETCH(QString, status);
    QFETCH(bool, reachesServer);

    // One byte over FluorophoreDownloader::MaxBodySize.
    const QByteArray oversized(FluorophoreDownloader::MaxBodySize + 1, 'x');
    server->answers["/big.csv"].body = oversized;
    server->answers["/bigstream.csv"].body = oversized;
    server->answers["/bigstream.csv"].withLength = false;
    // A redirect to itself, repeated until the downloader gives up.
    server->answers["/loop"] = TestHttpServer::Answer::redirect(302, "/loop");
    // Never answered. Only the "stall" case lowers the transfer time-out, to 300 ms, so the
    // failure comes quickly.
    server->answers["/stall.csv"].hold = true;

    TestHttpServer tlsServer;
    QString link;
    FluorophoreDownloader dialog(QStringLiteral("d"));
    if (kind == QLatin1String("404")) {
        link = server->url(QStringLiteral("/missing.csv"));
    } else if (kind == QLatin1String("file")) {
        // A file URL is refused by its scheme before any network use.
        link = QUrl::fromLocalFile(QDir::tempPath() + QStringLiteral("/x.csv")).toString();
    } else if (kind == QLatin1String("ftp")) {
        // Aimed at the plain server's port, yet refused by scheme, so the server records no
        // request.
        link = QStringLiteral("ftp://127.0.0.1:%1/x.csv").arg(server->serverPort());
    } else if (kind == QLatin1String("big")) {
        link = server->url(QStringLiteral("/big.csv"));
    } else if (kind == QLatin1String("bigstream")) {
        link = server->url(QStringLiteral("/bigstream.csv"));
    } else if (kind == QLatin1String("loop")) {
        link = server->url(QStringLiteral("/loop"));
    } else if (kind == QLatin1String("stall")) {
        dialog.setTransferTimeout(300);
        link = server->url(QStringLiteral("/stall.csv"));
    } else {
        // Both HTTPS cases need a working TLS server and are skipped otherwise.
        if (!startTls(tlsServer))
            QSKIP("no TLS support or no openssl program");
        if (kind == QLatin1String("downgrade")) {
            // Trust the test certificate, so only the redirect can fail.
            QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
            trusting.addCaCertificate(tlsServer.tlsCertificate());
            QSslConfiguration::setDefaultConfiguration(trusting);
            tlsServer.answers["/moved.csv"] =
                TestHttpServer::Answer::redirect(301, server->url(QStringLiteral("/spectra.csv")).toLatin1());
            link = tlsServer.url(QStringLiteral("/moved.csv"));
        } else {
            tlsServer.answers["/spectra.csv"].body = kNamedCsv;
            link = tlsServer.url(QStringLiteral("/spectra.csv"));
        }
    }

    QSignalSpy accepted(&dialog, &QDialog::accepted);
    QSignalSpy rejected(&dialog, &QDialog::rejected);
    linkField(&dialog)->setText(link);
    button(&dialog, "downloadButton")->click();
    QTRY_COMPARE(dialog.state(), int(FluorophoreDownloader::Failed));
    if (status.isEmpty())
        QVERIFY2(dialog.statusText().startsWith(QStringLiteral("Download failed: ")), qPrintable(dialog.statusText()));
    else
        QCOMPARE(dialog.statusText(), status);
    QCOMPARE(statusLabel(&dialog), dialog.statusText());
    QVERIFY(button(&dialog, "downloadButton")->isEnabled());
    QVERIFY(linkField(&dialog)->isEnabled());
    QByteArray data;
    QVERIFY(!dialog.downloadedData(data));
    // A request is recorded exactly when the case should reach the plain server.
    QCOMPARE(server->requests.isEmpty(), !reachesServer);
    if (kind == QLatin1String("downgrade"))
        QCOMPARE(tlsServer.requests, QList<QByteArray>{"/moved.csv"});
    if (kind == QLatin1String("selfsigned"))
        QVERIFY(tlsServer.requests.isEmpty());
    // The dialog stays open.
    QTest::qWait(50);
    QCOMPARE(accepted.count() + rejected.count(), 0);
}

// The relative Location "/spectra.csv" is resolved against the same server, so both paths are
// requested in order.
void TestFluorophoreDownloader::redirectIsFollowed()
{
    server->answers["/moved"] = TestHttpServer::Answer::redirect(302, "/spectra.csv");
    FluorophoreDownloader dialog(QStringLiteral("d"));
    linkField(&dialog)->setText(server->url(QStringLiteral("/moved")));
    button(&dialog, "downloadButton")->click();
    QTRY_COMPARE(dialog.state(), int(FluorophoreDownloader::Finished));
    QByteArray data;
    QVERIFY(dialog.downloadedData(data));
    QCOMPARE(data, kNamedCsv);
    QCOMPARE(server->requests, (QList<QByteArray>{"/moved", "/spectra.csv"}));
}

// The first Cancel during a held transfer only aborts it: the state becomes Failed and no rejected
// signal is emitted. Once the transfer is gone, a second Cancel closes the dialog.
void TestFluorophoreDownloader::cancelDuringTransfer()
{
    server->answers["/stall.csv"].hold = true;
    FluorophoreDownloader dialog(QStringLiteral("d"));
    QSignalSpy rejected(&dialog, &QDialog::rejected);
    linkField(&dialog)->setText(server->url(QStringLiteral("/stall.csv")));
    button(&dialog, "downloadButton")->click();
    // Waiting for the server to see the request ensures the transfer is really in flight when
    // Cancel is pressed.
    QTRY_COMPARE(server->requests.size(), 1);
    button(&dialog, "cancelButton")->click();
    QCOMPARE(dialog.state(), int(FluorophoreDownloader::Failed));
    QVERIFY(dialog.statusText().startsWith(QStringLiteral("Download failed: ")));
    QCOMPARE(rejected.count(), 0);
    // Once the transfer is gone, Cancel closes.
    QTest::qWait(20);
    button(&dialog, "cancelButton")->click();
    QCOMPARE(rejected.count(), 1);
}

// Expected names: "Alexa EX"/"Alexa EM" give "Alexa". Otherwise the link's file part is used
// without its last suffix and percent-decoded, so "/dyes.set.csv" gives "dyes.set" and
// "/my%20dye.csv" gives "my dye". A path with no file part gives "Downloaded".
void TestFluorophoreDownloader::linkImport_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("name");
    QTest::newRow("named in the header") << "/spectra.csv" << kNamedCsv << "Alexa";
    QTest::newRow("file part") << "/spectra.csv" << kKeywordCsv << "spectra";
    QTest::newRow("last suffix only") << "/dyes.set.csv" << kKeywordCsv << "dyes.set";
    QTest::newRow("encoded file part") << "/my%20dye.csv" << kKeywordCsv << "my dye";
    QTest::newRow("no file part") << "/" << kKeywordCsv << "Downloaded";
    QTest::newRow("moved link") << "/moved" << kNamedCsv << "Alexa";
}

void TestFluorophoreDownloader::linkImport()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(QString, name);
    QVERIFY(fixture->open());
    // For "/moved" this entry is replaced by a redirect, and the named CSV comes from the
    // "/spectra.csv" answer set in init.
    server->answers[path.toLatin1()].body = body;
    if (path == QLatin1String("/moved"))
        server->answers["/moved"] = TestHttpServer::Answer::redirect(302, "/spectra.csv");
    QWidget parent;
    // The manager is parented to the stack widget and deleted with it.
    auto* manager = new FluorophoreManager(QStringLiteral("Extensions/x/"), fixture->store.get(), QString(), &parent);
    const QString link = server->url(path);
    // Two answers, used in order: the downloader run, then the import dialog saved unchanged.
    fixture->dialogAnswers << download(link) << UiFixture::save();
    manager->slotImportUrlButtonClicked();

    // The import dialog is recorded with the information line "Importing 1 of 1 fluorophores." and
    // an empty message line.
    QCOMPARE(fixture->runs.size(), 2);
    QCOMPARE(fixture->runs.at(0).section(QLatin1Char('|'), 0, 0), QStringLiteral("Fluorophore downloader"));
    QCOMPARE(fixture->runs.at(1), QStringLiteral("Fluorophore Import|Importing 1 of 1 fluorophores.|"));
    tFluorophoreData stored;
    stored.FluorophoreName = name;
    QVERIFY(fixture->store->fluorophoreData(stored));
    QCOMPARE(stored.FluorophoreName, name);
    // The origin is the link that was entered, not the redirect target. The peaks, 500 and 600,
    // come from the CSV's highest values.
    QCOMPARE(stored.DataPointsOrigin, link);
    QCOMPARE(stored.ExcitationPeakWL, 500.0);
    QCOMPARE(stored.EmissionPeakWL, 600.0);
    QVERIFY(fixture->warnings.isEmpty());
}

// Three imports end without a warning: a 404, an empty body and a cancelled downloader. Each uses
// one queued answer and never reaches the import dialog, so only three runs are recorded.
void TestFluorophoreDownloader::linkImportThatYieldsNothing()
{
    QVERIFY(fixture->open());
    server->answers["/empty.csv"].body = QByteArray();
    server->answers["/junk.csv"].body = "no separator here";
    QWidget parent;
    auto* manager = new FluorophoreManager(QStringLiteral("Extensions/x/"), fixture->store.get(), QString(), &parent);

    // A failed download, an empty body and a cancelled dialog end silently.
    QString status;
    // The 404 answer also captures the status text for the check below.
    fixture->dialogAnswers << download(server->url(QStringLiteral("/missing.csv")), &status)
                           << download(server->url(QStringLiteral("/empty.csv"))) << UiFixture::cancel();
    manager->slotImportUrlButtonClicked();
    QVERIFY(status.startsWith(QStringLiteral("Download failed: ")));
    manager->slotImportUrlButtonClicked();
    manager->slotImportUrlButtonClicked();
    QCOMPARE(fixture->runs.size(), 3);
    QVERIFY(fixture->warnings.isEmpty());

    // Bytes the importer refuses: one warning, nothing stored.
    fixture->dialogAnswers << download(server->url(QStringLiteral("/junk.csv")));
    manager->slotImportUrlButtonClicked();
    QCOMPARE(fixture->warnings.size(), 1);
    QVERIFY(fixture->warnings.first().startsWith(QStringLiteral("Error loading fluorophore from url|")));
    QCOMPARE(fixture->store->fluorophoreDetailsModel()->rowCount(), 0);
}

QTEST_MAIN(TestFluorophoreDownloader)
#include "tst_fluorophoredownloader.moc"
