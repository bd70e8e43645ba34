/*
 * Holds the sequence page: up to MaxSteps filter steps plus a title, an author and a loop count,
 * saved through the data handler for the selected script bank after each edit. Setting or running
 * a script collects the sequence, has the generator turn it into script lines and emits them for
 * the bank before requesting execution. Runner reports drive m_running, mark the step whose
 * generated lines contain the reported line, and on stop make the step that was current before the
 * run current again. Each state change ends in updateControls, which enables controls only while
 * idle.
 */
#pragma once

#include "lisarneditorprompts.h"
#include "scriptrunner.h"
#include "sequencedata.h"
#include "sequencescript.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class ComboBoxNG;
class LineEditNumberNG;
class LisarnDataHandler;
class QLabel;
class QLineEdit;
class QPushButton;
class ScrollAreaNG;
class ScrollAreaNGItem;
class SequenceListItemWidget;


// The sequence page: up to 16 filter steps with a title, an author and a loop count, kept per
// script bank in the store. The sequence is turned into a script that the extension writes into
// the selected bank and runs; while it runs, the running step is marked and the loop counter is
// shown on the stop button. Selecting or editing a step sets the filter to it.
class SequenceListWidget : public QWidget
{
    Q_OBJECT

public:
    // Loaded sequences are cut to this many steps; Add stays enabled while at most 15 steps exist.
    static constexpr int MaxSteps = 16;

    SequenceListWidget(const QString& uniqueId, const QString& viewText, LisarnDataHandler* dataHandler,
                       QWidget* parent = nullptr);
    ~SequenceListWidget() override;

    int sequenceScriptBankId() const;
    // The file dialogs, the questions and the clock; unset members use the standard ones.
    void setPrompts(const LisarnEditorPrompts& prompts) { m_prompts = prompts; }

public slots:
    // A report for the selected bank checks the step whose generated lines contain lineNmb. A stop
    // on that bank resets the counter, unchecks all steps and makes m_restoreItem current. A stop
    // on another bank while running sets m_runEnded instead.
    void setScriptExecutionStatus(int bankId, int lineNmb, eRunnerState state, QString stateStr, QString errorStr);
    void setWavelengthBandwidthPower(double wavelength, double bandwidth, double power);
    void setWavelengthRange(double min, double max);
    void setBandwidthRange(double min, double max);
    // Only steps whose wavelength and bandwidth equal this pair within two units in the last place
    // get the limits, and none do while a script runs. The pair is kept so that steps added or
    // loaded later get the same limits.
    void setPowerRange(double min, double max, double wavelength, double bandwidth);
    // The bank id is the box index, 0 to 7 for banks 1 to 8. A new index loads that bank's stored
    // sequence.
    void setSequenceScriptBankId(int bankId);
    void setSequenceScriptBankStatus(bool storedHasScript, bool moduleHasScript, bool storedMatchModule);
    void setSequenceFoldername(QString folder);
    // Truncated to an integer; a non-finite value or one outside the int range gives 0. The stop
    // button shows the count only when it is above 1.
    void setSequenceCountVariable(double value);

signals:
    void sigSequenceDataChanged(tSequenceData sequenceData);
    void sigWavelengthBandwidthPowerChanging(double center, double bandwidth, double power);
    void sigWavelengthBandwidthPowerChanged(double center, double bandwidth, double power);
    void sigScriptInitBank(int bankId, QStringList script, QString scriptTitle, QString scriptAuthor,
                           QString scriptLastEdited);
    // A stop request is sent with bankId 0.
    void sigScriptExecute(int bankId, bool stopRequest);
    void sigSequenceCloseShutter();
    void sigSequenceScriptBankIdChanged(int bankId);
    void sigSequenceFoldernameChanged(QString folder);

protected:
    void paintEvent(QPaintEvent* event) override;

private slots:
    void priAddStepClicked(bool checked = false);
    void priMoveUpClicked(bool checked = false);
    void priMoveDnClicked(bool checked = false);
    void priSetScriptClicked(bool checked = false);
    void priExecStepClicked(bool checked = false);
    void priExecSequenceClicked(bool checked = false);
    void priLoopCountChanged(double value);
    void priExecStopClicked(bool checked = false);
    void priDeleteRequested(SequenceListItemWidget* stepItem);
    void priStepDataChanging(SequenceListItemWidget* stepItem, tStepDataEntry stepData);
    void priStepDataChanged(SequenceListItemWidget* stepItem, tStepDataEntry stepData);
    void priSequenceTitleChanged(QString title);
    void priSequenceAuthorChanged(QString author);
    void priCurrentItemChanged(ScrollAreaNGItem* stepItem);
    void priScriptBankIdChanged(int index);
    void priSaveSequence();
    void priLoadSequence();

private:
    void buildLayout();
    QPushButton* makeButton(const char* type, const QString& toolTip);
    SequenceListItemWidget* createStep(const tStepDataEntry& stepData);
    SequenceListItemWidget* currentStep() const;
    bool hasBank() const;

    tSequenceData collectSequenceData() const;
    void setSequenceData(const tSequenceData& sequence);
    void storeSequence();
    void loadSequenceFromStore();
    bool confirmBankOverwrite();
    // Example: with 16 steps Add is disabled, and Up needs a current index above 0.
    void updateControls(bool disableAll);
    void updateStopButton(bool disable);
    void applyStepRanges();
    void applyWavelengthRange(double min, double max);
    void applyBandwidthRange(double min, double max);
    void applyPowerRange(double min, double max, double wavelength, double bandwidth);
    void generateScript(const tSequenceData& sequence, double loopCount, int stepIndex);
    // Generates the script for a set or run and hands it to the extension for the bank.
    void initBank(double loopCount, int stepIndex);
    // Checks each step whose generated line range holds lineNmb.
    void markRunningStep(int lineNmb);
    QString chooseSequenceFile(bool forSaving);

    QString m_uniqueId;
    QString m_viewText;
    // May be null; saving to the store and the file actions are then skipped.
    QPointer<LisarnDataHandler> m_dataHandler;
    // Set again on each bank change. The next set or run then asks before overwriting a bank that
    // holds a script, and clears it once allowed.
    bool m_confirmOverwrite = true;
    // -1 until a bank is picked; hasBank() accepts only 0 to 7.
    int m_sequenceScriptBankId = -1;
    bool m_storedHasScript = false;
    bool m_moduleHasScript = false;
    bool m_storedMatchModule = false;
    QString m_sequenceFoldername;

    QPushButton* m_stepUpButton = nullptr;
    QPushButton* m_stepDnButton = nullptr;
    QPushButton* m_stepAddButton = nullptr;
    ComboBoxNG* m_scriptBankBox = nullptr;
    QPushButton* m_setScriptButton = nullptr;
    QPushButton* m_execStepButton = nullptr;
    QPushButton* m_execSequenceButton = nullptr;
    LineEditNumberNG* m_loopCountEdit = nullptr;
    QPushButton* m_execStopButton = nullptr;
    QPushButton* m_saveButton = nullptr;
    QPushButton* m_loadButton = nullptr;
    QLineEdit* m_titleEdit = nullptr;
    QLineEdit* m_authorEdit = nullptr;
    QLabel* m_lastEditedLabel = nullptr;
    ScrollAreaNG* m_stepList = nullptr;

    // Last limits received; applyStepRanges reapplies them to the steps whenever steps are loaded
    // or added.
    double m_wavelengthMin = 300.0;
    double m_wavelengthMax = 1100.0;
    double m_bandwidthMin = 5.0;
    double m_bandwidthMax = 50.0;
    double m_powerMin = 0.0;
    double m_powerMax = 99.0;
    double m_powerWavelength = 0.0;
    double m_powerBandwidth = 0.0;
    // Current filter setting, copied into each newly added step.
    double m_wavelength = 450.0;
    double m_bandwidth = 5.0;
    double m_power = 0.0;

    // Step made current when a run ends. A deleted step leaves it null.
    QPointer<ScrollAreaNGItem> m_restoreItem;
    int m_runningBankId = 0;
    // While set, or while running, selecting a step neither emits its filter values nor becomes
    // the restore item.
    bool m_runEnded = false;
    bool m_running = false;
    // Loop count reported by the module, reset to 0 when a run starts or stops.
    int m_loopCounter = 0;
    SequenceScriptGenerator m_generator;
    LisarnEditorPrompts m_prompts;
};
