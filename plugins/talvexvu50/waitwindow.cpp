/*
 * Implements the modal wait dialog. initWindow builds the header, the message, the ticker and the
 * button. showAndWait resets the dialog to the running state, starts the ticker and blocks in exec
 * until closeWindow accepts it, or Cancel or the ticker's time-out rejects it. setFinished
 * switches between the running look (Cancel, ticker shown) and the finished look (OK, ticker
 * hidden and stopped). Every other method uses the widgets that initWindow creates, so initWindow
 * must come first.
 */
#include "waitwindow.h"

#include "button.h"
#include "progressticker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QVariant>

// The parent argument is not used.
WaitWindow::WaitWindow(QWidget*)
    : QDialog(nullptr)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setModal(true);
    setMinimumWidth(400);
}

void WaitWindow::initWindow()
{
    m_ticker = new ProgressTicker();
    m_ticker->setObjectName(QStringLiteral("waitTicker"));
    connect(m_ticker, &ProgressTicker::sigTimeElapsed, this, &WaitWindow::slotTimeElapsed);
    connect(m_ticker, &ProgressTicker::sigTickChecker, this, &WaitWindow::sigTickChecker);

    auto* header = new QLabel(waitTitle());
    header->setObjectName(QStringLiteral("waitHeader"));
    header->setProperty("type", QStringLiteral("label-header"));
    header->setAlignment(Qt::AlignHCenter);

    m_messageLabel = new QLabel(waitText());
    m_messageLabel->setObjectName(QStringLiteral("waitMessage"));
    m_messageLabel->setProperty("type", QStringLiteral("label"));
    m_messageLabel->setAlignment(Qt::AlignHCenter);

    m_button = new Button(tr("Cancel"));
    m_button->setObjectName(QStringLiteral("waitButton"));
    m_button->setSize(Button::Small);
    m_button->setColor(Button::DarkGrey);
    // Cancel and OK both call reject, so exec's result alone does not tell a finished wait from a
    // cancelled one.
    connect(m_button, &Button::clicked, this, &WaitWindow::reject);

    auto* buttonRow = new QWidget();
    auto* rowLayout = new QHBoxLayout(buttonRow);
    rowLayout->addStretch(1);
    rowLayout->addWidget(m_button);

    auto* layout = new QVBoxLayout();
    layout->addWidget(header, 4);
    layout->addWidget(m_messageLabel, 4);
    layout->addWidget(m_ticker, 4);
    layout->addStretch(1);
    layout->addWidget(buttonRow, 2);
    setLayout(layout);
}

int WaitWindow::showAndWait(int seconds)
{
    prepareWindow();
    // This restores Cancel and the ticker when a window left finished is shown again; on a window
    // already running it does nothing.
    setFinished(false);
    updateText();
    m_ticker->startTicker(seconds);
    return exec();
}

void WaitWindow::closeWindow()
{
    m_ticker->stopTicker();
    accept();
}

void WaitWindow::updateText()
{
    m_messageLabel->setText(waitText());
}

void WaitWindow::setFinished(bool finished)
{
    // A repeated value returns early, so the ticker is neither stopped again nor the texts reset.
    if (finished == m_finished)
        return;
    m_finished = finished;
    if (finished) {
        m_ticker->stopTicker();
        m_button->setText(QStringLiteral("OK"));
        m_ticker->hide();
    } else {
        m_button->setText(QStringLiteral("Cancel"));
        m_ticker->show();
    }
}

void WaitWindow::prepareWindow()
{
}

QString WaitWindow::waitTitle() const
{
    return QStringLiteral("** Attention **");
}

void WaitWindow::slotTimeElapsed()
{
    // Running out of time ends the wait like Cancel does.
    reject();
}
