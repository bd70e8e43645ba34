#pragma once

#include "prereqdialog.h"

// Prerequisites of the self-test: collimator confirmed, shutter open, emission off with the
// interlock OK.
class DiagnosticPreReqDialog : public PreReqDialog
{
    Q_OBJECT

public:
    explicit DiagnosticPreReqDialog(QWidget* parent = nullptr);

private slots:
    void priEmissionOffClicked();
};
