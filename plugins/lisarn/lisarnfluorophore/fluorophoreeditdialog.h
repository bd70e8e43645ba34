#pragma once

#include <fluorophorerecords.h>

#include <QDialog>

class FluorophoreLineEdit;
class FluorophoreTextEdit;
class QLabel;
class QPushButton;

// The form in which one fluorophore record is entered, reviewed or changed. It edits the
// caller's record in place, only from a successful Save, and closes with Accepted. Modes:
//   0  review of an imported record: peaks read-only, bandwidths hidden, progress line shown;
//   1  a fluorophore entered by hand: everything editable, Save also writes peaks and widths;
//   2  change of an imported fluorophore: peaks read-only, bandwidths hidden.
// Checks against the store are the caller's, which reports them with setMessageText and runs
// the dialog again; the fields keep what the user typed between runs.
class FluorophoreEditDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr double PeakMin = 300.0;
    static constexpr double PeakMax = 1100.0;
    static constexpr double BandwidthMin = 10.0;
    static constexpr double BandwidthMax = 500.0;

    FluorophoreEditDialog(const QString& title, tFluorophoreDetails* record, int mode, QWidget* parent = nullptr,
                          Qt::WindowFlags f = {});

    int mode() const { return editMode; }
    void setMessageText(const QString& text);
    void setInformationText(const QString& text);

public slots:
    void priSaveButtonClicked();

private:
    int editMode;
    FluorophoreLineEdit* nameField;
    FluorophoreTextEdit* descField;
    FluorophoreLineEdit* exPeakField;
    FluorophoreLineEdit* exBandwidthField;
    FluorophoreLineEdit* emPeakField;
    FluorophoreLineEdit* emBandwidthField;
    QWidget* exBandwidthGroup;
    QWidget* emBandwidthGroup;
    QLabel* typeLabel;
    QLabel* noteLabel;
    QLabel* messageLine;
    QLabel* informationLine;
    QPushButton* saveButton;
    QPushButton* cancelButton;
    tFluorophoreDetails* record;
};
