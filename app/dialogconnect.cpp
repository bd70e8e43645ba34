/*
 * Shows one progress row per port, keyed by the port's pipe name, while the handler opens
 * controllers and scans their buses. A row appears when its port opens, becomes an address counter
 * during the scan, hides when the scan ends and is deleted when the port closes. Placing the rows,
 * their visibility and the shrinking of the dialog are left to the progress-rows helpers; each
 * handled report ends in updateVisibility. Abort asks every controller to stop its scan and leaves
 * tidying the rows to the reports that follow.
 */
#include "dialogconnect.h"
#include "ui_dialogconnect.h"

#include "kvcontroller.h"
#include "kvhandler.h"
#include "progressrowsdialog.h"

#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

DialogConnect::DialogConnect(KVHandler* handler, QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::DialogConnect)
{
    ui->setupUi(this);

    // The rows lie between the message and the button row, in an area that scrolls where they
    // are more than the screen holds.
    m_handler = handler;
    m_rowsLayout = new QVBoxLayout();
    progressRowsInstall(this, ui->verticalLayout, 1, m_rowsLayout);

    // Without a handler, no rows ever appear and Abort does nothing.
    if (m_handler) {
        connect(m_handler, SIGNAL(sigControllerOpening(QString)), this, SLOT(onControllerOpening(QString)));
        connect(m_handler, SIGNAL(sigControllerOpened(QString)), this, SLOT(onControllerOpened(QString)));
        connect(m_handler, SIGNAL(sigControllerClosing(QString)), this, SLOT(onControllerClosing(QString)));
        connect(m_handler, SIGNAL(sigControllerClosed(QString)), this, SLOT(onControllerClosed(QString)));
        connect(m_handler, SIGNAL(sigControllerBusScanStarted(QString)), this,
                SLOT(onControllerBusScanStarted(QString)));
        connect(m_handler, SIGNAL(sigControllerBusScanProgress(QString,quint8,quint8)), this,
                SLOT(onControllerBusScanProgress(QString,quint8,quint8)));
        connect(m_handler, SIGNAL(sigControllerBusScanEnded(QString,bool)), this,
                SLOT(onControllerBusScanEnded(QString,bool)));
        connect(m_handler, SIGNAL(sigBusScanningCompleted(bool)), this, SLOT(onBusScanCompleted(bool)));
    }

    // A fixed-size tool window without title-bar buttons.
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint);

    setWindowTitle(tr("Scanning for devices"));
    ui->lbProgressMsg->setText(tr("Scanning for devices"));
    ui->butAbortScan->setText(tr("Abort"));
    ui->butAbortScan->setVisible(true);
}

DialogConnect::~DialogConnect()
{
    delete ui;
}

void DialogConnect::on_butAbortScan_clicked()
{
    if (!m_handler)
        return;
    // The rows stay as they are: the scan-ended reports that follow hide them.
    const QList<KVController*> controllers = m_handler->ControllerGetAll(false);
    for (KVController* controller : controllers)
        controller->stopBusScan();
    updateVisibility();
}

void DialogConnect::doResize()
{
    progressRowsShrink(this);
}

void DialogConnect::onControllerOpening(QString pipename)
{
    // A repeated opening report for a pipe that already has a row leaves that row unchanged.
    if (!m_rows.contains(pipename)) {
        auto* row = new QProgressBar();
        row->setProperty("flat", true);
        // A range of 0 to 2 with the value at 1 shows a half-full bar for the opening step;
        // onControllerOpened sets it to 2.
        row->setRange(0, 2);
        row->setValue(1);
        row->setFormat(QStringLiteral("Opening %1").arg(pipename));
        row->setAlignment(Qt::AlignCenter);
        m_rows.insert(pipename, row);
        m_rowsLayout->addWidget(row, 0);
        row->show();
    }
    updateVisibility();
}

void DialogConnect::onControllerOpened(QString pipename)
{
    if (QProgressBar* row = m_rows.value(pipename)) {
        row->setValue(2);
        row->hide();
    }
    updateVisibility();
}

void DialogConnect::onControllerClosing(QString pipename)
{
    // A row hidden after its scan stays hidden; a row still showing a scan shows the closing.
    if (QProgressBar* row = m_rows.value(pipename)) {
        row->setRange(0, 2);
        row->setValue(1);
        row->setFormat(QStringLiteral("Closing %1").arg(pipename));
    }
    updateVisibility();
}

void DialogConnect::onControllerClosed(QString pipename)
{
    // take() removes the entry, so later reports for this pipe find no row. deleteLater defers the
    // deletion to the event loop.
    if (QProgressBar* row = m_rows.take(pipename)) {
        m_rowsLayout->removeWidget(row);
        row->deleteLater();
    }
    updateVisibility();
}

void DialogConnect::onControllerBusScanStarted(QString pipename)
{
    KVController* controller = m_handler ? m_handler->ControllerGet(pipename) : nullptr;
    if (!controller)
        return;
    if (QProgressBar* row = m_rows.value(pipename)) {
        row->setFormat(pipename + QStringLiteral(": Address %v of %m"));
        // The maximum is one past the last address: for addresses 1 to 31 the range is 1 to 32,
        // and %m in the text shows 32.
        row->setRange(controller->firstScanAddress, int(controller->lastScanAddress) + 1);
        // Neither bar nor text until the first address is probed.
        row->setValue(1);
        row->reset();
        row->show();
        // Deferred to the event loop, so the layout has taken in the shown row before the dialog
        // is fitted to it.
        QTimer::singleShot(1, this, &DialogConnect::doResize);
    }
    updateVisibility();
}

void DialogConnect::onControllerBusScanProgress(QString pipename, quint8 curDevId, quint8 maxDevId)
{
    KVController* controller = m_handler ? m_handler->ControllerGet(pipename) : nullptr;
    if (!controller)
        return;
    if (QProgressBar* row = m_rows.value(pipename)) {
        // The range follows the maximum the controller reports, starting at its first scan
        // address. For example, maxDevId 15 gives a range ending at 16, with the bar at curDevId.
        row->setRange(controller->firstScanAddress, int(maxDevId) + 1);
        row->setValue(curDevId);
    }
    updateVisibility();
}

void DialogConnect::onControllerBusScanDeviceFound(QString pipename, quint8 deviceId, quint16 deviceType)
{
    Q_UNUSED(pipename)
    Q_UNUSED(deviceId)
    Q_UNUSED(deviceType)
}

void DialogConnect::onControllerBusScanEnded(QString pipename, bool aborted)
{
    // Aborted or not, the row is hidden the same way; it stays in m_rows until its port reports
    // closed.
    Q_UNUSED(aborted)
    if (QProgressBar* row = m_rows.value(pipename)) {
        row->hide();
        QTimer::singleShot(1, this, &DialogConnect::doResize);
    }
    updateVisibility();
}

void DialogConnect::onBusScanCompleted(bool aborted)
{
    Q_UNUSED(aborted)
    for (QProgressBar* row : qAsConst(m_rows))
        row->hide();
    updateVisibility();
}

void DialogConnect::updateVisibility()
{
    progressRowsUpdateVisibility(this, m_rows);
}
