#pragma once

#include <QDialog>
#include <QList>

class QCheckBox;
class QGridLayout;
class QLabel;
class QPushButton;

// What the two prerequisite dialogs of the self-test and the self-calibration share: the
// header, the information text, the collimator, shutter and emission rows with their ticks and
// request buttons, the interlock note and "Cancel". A tick is set only by the dialog; once every
// tick is set the dialog accepts itself. A dialog that has closed (accepted or cancelled) takes
// no further state, so it never finishes twice. The two differ in the emission state they wait
// for and in the calibration's warm-up row.
class PreReqDialog : public QDialog
{
    Q_OBJECT

signals:
    void reqShutterState(bool shutterOpen);
    void reqEmissionState(bool emissionOn);

public:
    void done(int result) override;

public slots:
    void setShutterStatus(bool shutterOpen);
    void setEmissionStatus(bool emissionOn);
    void setInterlockStatus(bool interlockOK);

protected:
    // wantEmissionOn: the emission state the procedure needs (on for the calibration).
    PreReqDialog(QWidget* parent, bool wantEmissionOn, const QString& title, const QString& info,
                 Qt::Alignment infoAlignment, const QString& procedure, const QString& emissionPrompt,
                 const QString& emissionButton);

    // Accepts the dialog when every tick is set.
    void checkComplete();
    // False once the dialog has closed: state reports are then ignored.
    bool takesState() const { return !m_closed; }

    QGridLayout* grid() const { return m_grid; }
    void addTick(QCheckBox* box) { m_ticks.append(box); }
    static QCheckBox* newTick(QWidget* parent);
    static QLabel* newLabel(const QString& text, QWidget* parent);
    static QPushButton* newButton(const QString& text, QWidget* parent);

    QCheckBox* m_collimatorCheck = nullptr;
    QCheckBox* m_shutterCheck = nullptr;
    QCheckBox* m_emissionCheck = nullptr;
    QLabel* m_interlockLabel = nullptr;
    bool m_shutterOpen = false;
    bool m_emissionOn = false;
    bool m_interlockOK = false;
    QPushButton* m_confirmButton = nullptr;
    QPushButton* m_shutterButton = nullptr;
    QPushButton* m_emissionButton = nullptr;

private slots:
    void priConfirmColimatorClicked(bool checked);
    void priShutterOpenClicked();

private:
    void updateEmission();

    const bool m_wantEmissionOn;
    bool m_closed = false;
    QGridLayout* m_grid = nullptr;
    QList<QCheckBox*> m_ticks;
};
