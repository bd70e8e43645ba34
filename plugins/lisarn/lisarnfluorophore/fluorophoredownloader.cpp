/*
 * A modal dialog that downloads the body of one link into memory. Typing a link enables Download.
 * downloadClicked checks the scheme and starts a GET, and the reply's signals feed the progress,
 * body, error and finish handlers. The dialog accepts itself two seconds after a clean finish.
 * setState decides which controls are enabled or shown for each state. errorCode, status and
 * abortReason carry the outcome between the handlers, and abortTransfer sets its reason first so
 * the error handler reports that reason instead of the generic cancel text.
 */
#include "fluorophoredownloader.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProgressBar>
#include <QPushButton>
#include <QSpacerItem>
#include <QTimer>
#include <QUrl>

FluorophoreDownloader::FluorophoreDownloader(const QString& windowTitle, QWidget* parent)
    : QDialog(parent)
    , network(new QNetworkAccessManager(this))
{
    // Window-modal blocks input only to the parent's window, not to the whole application.
    setWindowModality(Qt::WindowModal);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(windowTitle);

    hintLabel = new QLabel(
        QStringLiteral("Some sites does not provide the correct response headers\nin their download links, which "
                       "might result in your browser\njust showing the CSV content instead of downloading it.\n\n"
                       "You could try using this utility to download the CSV file\nby copying the link from the "
                       "website and inserting it here."),
        this);
    hintLabel->setTextFormat(Qt::PlainText);
    linkField = new QLineEdit(this);
    linkField->setObjectName(QStringLiteral("linkField"));
    linkField->setPlaceholderText(QStringLiteral("Enter link to csv file for download"));
    progressBar = new QProgressBar(this);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setProperty("flat", true);
    progressBar->setAlignment(Qt::AlignCenter);
    // Failure texts quote the server: plain text.
    statusLabel = new QLabel(this);
    statusLabel->setObjectName(QStringLiteral("statusLabel"));
    statusLabel->setTextFormat(Qt::PlainText);
    cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    downloadButton = new QPushButton(QStringLiteral("Download"), this);
    downloadButton->setObjectName(QStringLiteral("downloadButton"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(hintLabel, 0, 0, 1, 3);
    grid->addWidget(linkField, 1, 0, 1, 3);
    grid->addWidget(progressBar, 2, 0, 1, 3);
    grid->addWidget(statusLabel, 3, 0, 1, 3);
    grid->addItem(new QSpacerItem(10, 10), 4, 0);
    grid->addWidget(cancelButton, 4, 1);
    grid->addWidget(downloadButton, 4, 2);
    // Column 0 holds only the spacer in the button row. Its stretch pushes Cancel and Download to
    // the right, and the fixed-size constraint keeps the dialog at its size hint.
    grid->setColumnStretch(0, 3);
    grid->setSizeConstraint(QLayout::SetFixedSize);

    connect(linkField, &QLineEdit::textChanged, this, &FluorophoreDownloader::urlChanged);
    connect(cancelButton, &QPushButton::clicked, this, &FluorophoreDownloader::cancelClicked);
    connect(downloadButton, &QPushButton::clicked, this, &FluorophoreDownloader::downloadClicked);
    // Set last, so Download starts disabled until a link is typed.
    setState(NoLink);
}

bool FluorophoreDownloader::downloadedData(QByteArray& data) const
{
    data = receivedBytes;
    // An aborted transfer clears receivedBytes, and a failed one leaves errorCode nonzero; either
    // way this returns false.
    return !receivedBytes.isEmpty() && errorCode == 0;
}

QString FluorophoreDownloader::linkText() const
{
    return linkField->text();
}

QString FluorophoreDownloader::statusText() const
{
    return status;
}

// LinkEntered and Failed enable Download, so a failed run can be retried; NoLink disables it.
// Finished only disables Cancel and leaves the progress bar showing until the delayed accept
// closes the dialog.
void FluorophoreDownloader::setState(int state)
{
    currentState = state;
    switch (state) {
    case NoLink:
    case LinkEntered:
    case Failed:
        downloadButton->setEnabled(state != NoLink);
        linkField->setEnabled(true);
        progressBar->hide();
        break;
    case Downloading:
        downloadButton->setEnabled(false);
        linkField->setEnabled(false);
        progressBar->show();
        break;
    case Finished:
        cancelButton->setEnabled(false);
        break;
    default:
        break;
    }
}

void FluorophoreDownloader::urlChanged(const QString& text)
{
    // Example: clearing the field gives NoLink and a disabled Download; any character gives
    // LinkEntered.
    setState(text.isEmpty() ? NoLink : LinkEntered);
}

void FluorophoreDownloader::cancelClicked(bool)
{
    qDebug() << "cancelClicked";
    // While a reply exists, Cancel aborts it, the error and finish handlers then move the dialog
    // to Failed, and the dialog stays open. Without a reply, Cancel closes the dialog with reject.
    // After a finish the reply is deleted later, and the QPointer then reads null.
    if (reply)
        reply->abort();
    else
        reject();
}

void FluorophoreDownloader::downloadClicked(bool)
{
    qDebug() << "downloadClicked";
    // Clears every result of a previous run, so an old error or old bytes cannot leak into this
    // one.
    errorCode = 0;
    status.clear();
    statusLabel->clear();
    receivedBytes.clear();
    abortReason.clear();

    const QUrl url(linkField->text(), QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    // Example: an ftp or file link fails here without any request. A link typed without a scheme
    // has an empty scheme and fails too.
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        fail(QNetworkReply::ProtocolUnknownError,
             QStringLiteral("Download failed: only http and https links can be downloaded"));
        setState(Failed);
        return;
    }

    QNetworkRequest request(url);
    // Redirects are followed at most MaxRedirects (5) times, and never to a less safe scheme. The
    // timeout counts milliseconds without progress.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(MaxRedirects);
    request.setTransferTimeout(transferTimeout);
    reply = network->get(request);
    connect(reply.data(), &QNetworkReply::finished, this, &FluorophoreDownloader::downloadFinished);
    connect(reply.data(), &QNetworkReply::downloadProgress, this, &FluorophoreDownloader::downloadRunning);
    connect(reply.data(), &QNetworkReply::readyRead, this, &FluorophoreDownloader::downloadDataReady);
    // errorOccurred carries a NetworkError and downloadFailed takes an int, so the lambda bridges
    // the two.
    connect(reply.data(), &QNetworkReply::errorOccurred, this,
            [this](QNetworkReply::NetworkError code) { downloadFailed(code); });
    setState(Downloading);
    // Lets pending events other than user input run, such as the repaint for the new state, before
    // the slot returns.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void FluorophoreDownloader::downloadRunning(qint64 bytesReceived, qint64 bytesTotal)
{
    // bytesTotal is -1 when the server gives no size, so only bytesReceived is checked then.
    // MaxBodySize >> 20 turns 10485760 bytes into the 10 shown in the message.
    if (bytesTotal > MaxBodySize || bytesReceived > MaxBodySize) {
        abortTransfer(QStringLiteral("Download failed: the file is larger than %1 MB").arg(MaxBodySize >> 20));
        return;
    }
    // The bar counts in int; the cap keeps the counts within it.
    progressBar->setMinimum(0);
    // An unknown total makes the maximum 0, and a bar with minimum and maximum both 0 shows a busy
    // indicator.
    progressBar->setMaximum(bytesTotal < 0 ? 0 : int(bytesTotal));
    progressBar->setValue(int(bytesReceived));
}

void FluorophoreDownloader::downloadDataReady()
{
    // After an abort, late data is dropped so receivedBytes stays empty.
    if (!reply || !abortReason.isEmpty())
        return;
    // Example: with 9 MiB stored, room is 1 MiB, and a 2 MiB chunk aborts before it is appended.
    const qint64 room = MaxBodySize - receivedBytes.size();
    if (reply->bytesAvailable() > room) {
        abortTransfer(QStringLiteral("Download failed: the file is larger than %1 MB").arg(MaxBodySize >> 20));
        return;
    }
    receivedBytes.append(reply->readAll());
}

void FluorophoreDownloader::downloadFinished()
{
    // sender() is null when this is called directly; the stored reply is used then.
    auto* finished = qobject_cast<QNetworkReply*>(sender());
    if (!finished)
        finished = reply.data();
    // A redirect that was not followed (refused or too many hops) ends without a body of use.
    if (errorCode == 0 && finished
        && finished->attribute(QNetworkRequest::RedirectionTargetAttribute).isValid()) {
        fail(QNetworkReply::InsecureRedirectError,
             QStringLiteral("Download failed: the link was redirected to %1, which is not followed")
                 .arg(finished->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl().toString()));
    }
    if (errorCode == 0) {
        // The two-second delay leaves the finished state visible. The timer is tied to this
        // dialog, so it does not fire after the dialog is gone.
        QTimer::singleShot(2000, this, &QDialog::accept);
        setState(Finished);
    } else {
        setState(Failed);
    }
    if (finished)
        finished->deleteLater();
}

void FluorophoreDownloader::downloadFailed(int code)
{
    errorCode = code;
    // A reason set by the dialog itself wins, then the reply's own error text, then the bare code.
    if (!abortReason.isEmpty())
        status = abortReason;
    else if (reply)
        status = QStringLiteral("Download failed: %1").arg(reply->errorString());
    else
        status = QStringLiteral("Download failed with errorcode: %1").arg(code);
    statusLabel->setText(status);
}

// Records the outcome only; the caller chooses the state.
void FluorophoreDownloader::fail(int code, const QString& reason)
{
    errorCode = code;
    status = reason;
    statusLabel->setText(status);
}

void FluorophoreDownloader::abortTransfer(const QString& reason)
{
    // Runs once per run; further over-size progress or data triggers return here.
    if (!abortReason.isEmpty())
        return;
    abortReason = reason;
    // Dropping the partial body makes downloadedData return false.
    receivedBytes.clear();
    fail(QNetworkReply::OperationCanceledError, reason);
    // abort() leads to errorOccurred with OperationCanceledError; downloadFailed then shows
    // abortReason, and the finish handler moves the dialog to Failed.
    if (reply)
        reply->abort();
}
