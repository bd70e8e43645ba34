/*
 * Configures the base prerequisite dialog for the self-test, with no extra rows and default
 * alignment. Its emission button only asks for emission off through reqEmissionState, which the
 * runner forwards as its own emission request.
 */
#include "diagnosticprereqdialog.h"

#include <QPushButton>

DiagnosticPreReqDialog::DiagnosticPreReqDialog(QWidget* parent)
    : PreReqDialog(parent, false, QStringLiteral("LISARN - Self-Test"),
                   QStringLiteral("1. User will be requested to change emission state during the test.\n"
                                  "2. The test also tests the BNC connectors \"Trig In\" and \"Trig out\"\n"
                                  "     located on the back of the Laser.\n"
                                  "     Please find a cable or skip the BNC test.\n"),
                   Qt::Alignment(), QStringLiteral("Self-Test"), QStringLiteral("Emission is turned off:"),
                   QStringLiteral("Turn off emission"))
{
    connect(m_emissionButton, &QPushButton::clicked, this, &DiagnosticPreReqDialog::priEmissionOffClicked);
}

void DiagnosticPreReqDialog::priEmissionOffClicked()
{
    emit reqEmissionState(false);
}
