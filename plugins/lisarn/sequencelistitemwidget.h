#pragma once

#include "scrollareangitem.h"
#include "sequencedata.h"

class ComboBoxNG;
class LineEditNumberNG;
class QFocusEvent;
class QLabel;
class QLineEdit;
class QPushButton;

// When a sequence step runs; the value is the entry's index in the step's condition box.
enum class eStepRunCondition : int {
    Always = 0,
    Disabled = 1,
    Delay = 2,
    Dialog = 3,
    TriggerLow = 4,
    TriggerHigh = 5,
    TriggerHighToLow = 6,
    TriggerLowToHigh = 7,
};

// One step of the sequence builder's list: position, title, run condition (with the delay for
// the delay condition), filter setting and exposure time, each in its own editor, and a delete
// button. The step's record always equals what the editors show; every change is reported,
// the filter values also while they are being edited.
class SequenceListItemWidget : public ScrollAreaNGItem
{
    Q_OBJECT

public:
    explicit SequenceListItemWidget(QWidget* parent = nullptr);
    ~SequenceListItemWidget() override;

    // Loads a record (values clamped into the editors' ranges) and reports it once.
    void setStepData(const tStepDataEntry& stepData);
    tStepDataEntry stepData() const;

public slots:
    void setChecked(bool checked);
    void setWavelengthRange(double min, double max);
    void setBandwidthRange(double min, double max);
    void setPowerRange(double min, double max);

signals:
    void sigDeleteRequested(SequenceListItemWidget* listItem);
    void sigStepDataChanging(SequenceListItemWidget* listItem, tStepDataEntry stepData);
    void sigStepDataChanged(SequenceListItemWidget* listItem, tStepDataEntry stepData);

private slots:
    void priSelectionChanged(bool selected);
    void priIndexChanged(int index);
    void priDeleteClicked(bool checked);
    void priTitleChanged(QString title);
    void priConditionChanged(int index);
    void priDelayChanged(double value);
    void priWavelengthChanging(double value);
    void priWavelengthChanged(double value);
    void priBandwidthChanging(double value);
    void priBandwidthChanged(double value);
    void priPowerChanging(double value);
    void priPowerChanged(double value);
    void priExposureTimeChanged(double value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void takeRecordFromEditors();
    void showDelayEditor();
    QWidget* addGroup(const QString& caption, LineEditNumberNG* editor, const QString& unit, const QString& toolTip);

    QLabel* m_indexLabel = nullptr;
    QLineEdit* m_titleEdit = nullptr;
    ComboBoxNG* m_conditionBox = nullptr;
    QPushButton* m_deleteButton = nullptr;
    LineEditNumberNG* m_wavelengthEdit = nullptr;
    LineEditNumberNG* m_bandwidthEdit = nullptr;
    LineEditNumberNG* m_powerEdit = nullptr;
    LineEditNumberNG* m_exposureTimeEdit = nullptr;
    LineEditNumberNG* m_delayEdit = nullptr;
    QLabel* m_delayUnitLabel = nullptr;
    tStepDataEntry m_stepData;
};
