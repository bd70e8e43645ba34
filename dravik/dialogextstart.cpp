/*
 * Builds a status label above a progress bar in a small tool window that blocks the whole
 * application, with setters that repaint at once and getters that read the values back from the
 * widgets.
 */
#include "dialogextstart.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVariant>

DialogExtStart::DialogExtStart(QWidget* parent)
    : QDialog(parent)
{
    auto* gridLayout = new QGridLayout(this);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));

    statusLabel = new QLabel(this);
    statusLabel->setObjectName(QStringLiteral("statusLabel"));
    statusLabel->setAlignment(Qt::AlignCenter);
    statusLabel->setText(QCoreApplication::translate("DialogExtStart", "Starting devices"));
    gridLayout->addWidget(statusLabel, 0, 0);

    progressBar = new QProgressBar(this);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setAlignment(Qt::AlignCenter);
    progressBar->setFormat(QString());
    progressBar->setProperty("flat", QVariant(true));
    gridLayout->addWidget(progressBar, 1, 0);

    resize(243, 58);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    setWindowTitle(QCoreApplication::translate("DialogExtStart", "Dialog"));
    // Application modal, so no other window takes input while start-up runs.
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint);

    // Ten steps until setProgressMaximum sets the real count.
    progressBar->setRange(0, 10);
    progressBar->setValue(0);
}

void DialogExtStart::setStatusText(const QString& text)
{
    // The status goes into the window title as well as the label.
    setWindowTitle(text);
    statusLabel->setText(text);
    // repaint draws at once instead of waiting for the event loop.
    repaint();
}

void DialogExtStart::setProgressMaximum(int n)
{
    progressBar->setRange(0, n);
    repaint();
}

void DialogExtStart::setProgressValue(int value)
{
    progressBar->setValue(value);
    repaint();
}

QString DialogExtStart::statusText() const { return statusLabel->text(); }
int DialogExtStart::progressMaximum() const { return progressBar->maximum(); }
int DialogExtStart::progressValue() const { return progressBar->value(); }
