/*
 * Holds the lamp state of one table cell and drives its blinking. A repeating timer flips a dark
 * phase while blinking is on, and statusColor() returns grey or the stored colour to match. Each
 * visible change emits a change signal for the cell's index, which is taken from the parent model
 * cast to DiagnosticRunner.
 */
#include "diagnosticstatusindicator.h"

#include "diagnosticrunner.h"

DiagnosticStatusIndicator::DiagnosticStatusIndicator(QObject* parent, int row, int column)
    : QObject(parent)
    , m_model(parent)
    , m_row(row)
    , m_column(column)
{
    m_blinkTimer.setInterval(BlinkIntervalMs);
    // The timer keeps running when the lamp does not blink; each tick then at most clears a dark
    // phase left from earlier blinking.
    connect(&m_blinkTimer, &QTimer::timeout, this, &DiagnosticStatusIndicator::priToggleBlink);
    m_blinkTimer.start();
}

void DiagnosticStatusIndicator::setStatusState(QRgb color, bool blink)
{
    if (color == m_color && blink == m_blinking)
        return;
    m_color = color;
    m_blinking = blink;
    m_darkPhase = false;
    m_blinkTimer.start(); // the next change of phase comes a full interval from now
    announce();
}

QColor DiagnosticStatusIndicator::statusColor() const
{
    return QColor::fromRgba(m_darkPhase ? DarkColor : m_color);
}

void DiagnosticStatusIndicator::priToggleBlink()
{
    if (m_blinking) {
        m_darkPhase = !m_darkPhase;
        announce();
    } else if (m_darkPhase) {
        m_darkPhase = false;
        announce();
    }
}

void DiagnosticStatusIndicator::announce()
{
    // If the model is gone (the QPointer is null) or is not a DiagnosticRunner, the change is not
    // announced.
    auto* runner = qobject_cast<DiagnosticRunner*>(m_model.data());
    if (!runner)
        return;
    const QModelIndex index = runner->cellIndex(m_row, m_column);
    if (index.isValid())
        emit sigStatusStateChanged(index, index, QVector<int>{ Qt::UserRole + 1 });
}
