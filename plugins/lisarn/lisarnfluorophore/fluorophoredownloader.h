#pragma once

#include <QByteArray>
#include <QDialog>
#include <QPointer>

class QLabel;
class QLineEdit;
class QNetworkAccessManager;
class QNetworkReply;
class QProgressBar;
class QPushButton;

// The small dialog that fetches a CSV file from a link the user pastes (some sites serve their
// spectra without the headers that make a browser save them). It stores nothing and knows
// nothing of the importer; the caller reads the bytes and the link after an accepted run.
//
// Only http and https links are fetched; the body is capped, a stalled transfer times out,
// TLS errors fail the transfer, and redirects are followed only when they are not less safe
// (never from https to http), a few hops at most.
class FluorophoreDownloader : public QDialog
{
    Q_OBJECT

public:
    // Largest body accepted; a larger one aborts the transfer.
    static constexpr qint64 MaxBodySize = 10 * 1024 * 1024;
    static constexpr int MaxRedirects = 5;
    static constexpr int DefaultTransferTimeout = 30000;

    // States: 0 no link, 1 link entered, 2 downloading, 3 finished (closing), 4 failed.
    enum State { NoLink = 0, LinkEntered = 1, Downloading = 2, Finished = 3, Failed = 4 };

    explicit FluorophoreDownloader(const QString& windowTitle, QWidget* parent = nullptr);

    // Copies the received bytes (always); true only when bytes arrived without an error.
    bool downloadedData(QByteArray& data) const;
    QString linkText() const;
    QString statusText() const;
    int state() const { return currentState; }
    // Milliseconds without progress after which a transfer fails.
    void setTransferTimeout(int milliseconds) { transferTimeout = milliseconds; }

public slots:
    void urlChanged(const QString& text);
    void cancelClicked(bool checked = false);
    void downloadClicked(bool checked = false);
    void downloadRunning(qint64 bytesReceived, qint64 bytesTotal);
    void downloadDataReady();
    void downloadFinished();
    void downloadFailed(int code);

private:
    void setState(int state);
    void fail(int code, const QString& reason);
    void abortTransfer(const QString& reason);

    QNetworkAccessManager* network;
    QPointer<QNetworkReply> reply;
    QByteArray receivedBytes;
    int errorCode = 0;
    QString status = QStringLiteral("Unknown status!");
    // Set when the dialog itself aborts a transfer; replaces the cancel message.
    QString abortReason;
    QLabel* hintLabel;
    QLineEdit* linkField;
    QProgressBar* progressBar;
    QLabel* statusLabel;
    QPushButton* cancelButton;
    QPushButton* downloadButton;
    int currentState = NoLink;
    int transferTimeout = DefaultTransferTimeout;
};
