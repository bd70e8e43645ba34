#include "sequencelistwidget.h"

#include "comboboxng.h"
#include "lineeditnumberng.h"
#include "lisarndatahandler.h"
#include "qwidgetng.h"
#include "scrollareang.h"
#include "scrollareangitem.h"
#include "sequencelistitemwidget.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStyleOption>

#include <cmath>
#include <limits>

namespace {

// Split so that no "??-" forms a trigraph.
const char* const kNoTime = "????" "-??" "-??" " ??:??:??";
const char* const kTimeFormat = "yyyy-MM-dd hh:mm:ss";

// a and b equal within two units in the last place.
bool almostEqual(double a, double b)
{
    const double difference = std::fabs(a - b);
    return difference <= 2.0 * std::numeric_limits<double>::epsilon() * std::fabs(a + b)
        || difference < std::numeric_limits<double>::min();
}

} // namespace

SequenceListWidget::SequenceListWidget(const QString& uniqueId, const QString& viewText,
                                       LisarnDataHandler* dataHandler, QWidget* parent)
    : QWidget(parent)
    , m_uniqueId(uniqueId)
    , m_viewText(viewText)
    , m_dataHandler(dataHandler)
{
    qRegisterMetaType<tStepDataEntry>("tStepDataEntry");
    qRegisterMetaType<tSequenceStepDataList>("tSequenceStepDataList");
    qRegisterMetaType<tSequenceData>("tSequenceData");
    buildLayout();
    updateControls(false);
}

SequenceListWidget::~SequenceListWidget() = default;

int SequenceListWidget::sequenceScriptBankId() const
{
    return m_sequenceScriptBankId;
}

QPushButton* SequenceListWidget::makeButton(const char* type, const QString& toolTip)
{
    auto* button = new QPushButton;
    button->setProperty("type", type);
    button->setToolTip(toolTip);
    return button;
}

void SequenceListWidget::buildLayout()
{
    const QString overwriteNote =
        tr("\n** Please notice! **\nThe current script in the selected bank will be\noverwritten every time a step or "
           "sequence is being runned.");

    m_stepUpButton = makeButton("step-up-button", tr("Move selected step up"));
    m_stepDnButton = makeButton("step-dn-button", tr("Move selected step down"));
    m_stepAddButton = makeButton("step-add-button", tr("Add a new step"));

    m_scriptBankBox = new ComboBoxNG;
    m_scriptBankBox->setFocusPolicy(Qt::StrongFocus);
    m_scriptBankBox->setToolTip(tr("Select destination script bank") + overwriteNote);
    for (int bank = 1; bank <= 8; ++bank)
        m_scriptBankBox->addItem(QString::number(bank));
    m_scriptBankBox->setCurrentIndex(-1);

    m_setScriptButton = makeButton(
        "set-script-button",
        tr("Set sequence script in the selected script bank.\n** Please notice! **\nThe current script in the selected "
           "bank will be\noverwritten."));
    m_execStepButton = makeButton("exec-step-button", tr("Run selected step.") + overwriteNote);
    m_execSequenceButton = makeButton("exec-sequence-button", tr("Run sequence.") + overwriteNote);

    m_loopCountEdit = new LineEditNumberNG;
    m_loopCountEdit->setToolTip(tr("Number of times to run sequence."));
    m_loopCountEdit->popUpSliderEnable(true, false);
    m_loopCountEdit->setIndicatorIcon(QPixmap(QStringLiteral(":/Lisarn/images/SeqRepeat32.png")));
    m_loopCountEdit->setIntegerDigits(3);
    m_loopCountEdit->setValuePrecision(0);
    m_loopCountEdit->enableInfinity(true);
    m_loopCountEdit->setRange(1.0, 99.0, true);
    m_loopCountEdit->setValue(1.0);

    m_execStopButton = makeButton("exec-stop-button", tr("Stop sequence/script"));
    m_execStopButton->setFlat(true);
    m_execStopButton->setText(QStringLiteral(" "));

    m_saveButton = makeButton("seq-save-button", tr("Save sequence to disk."));
    m_loadButton = makeButton("seq-load-button", tr("Load sequence from disk."));

    m_titleEdit = new QLineEdit;
    m_titleEdit->setProperty("type", "details-lineedit");
    m_titleEdit->setMaxLength(80);
    m_authorEdit = new QLineEdit;
    m_authorEdit->setProperty("type", "details-lineedit");
    m_authorEdit->setMaxLength(80);
    m_lastEditedLabel = new QLabel(QString::fromLatin1(kNoTime));
    m_lastEditedLabel->setProperty("type", "text");

    m_stepList = new ScrollAreaNG(ScrollAreaNG::Column, ScrollAreaNG::Red, 5, 5, Qt::ScrollBarAlwaysOn);

    // Top row: step buttons, bank and run controls, file buttons.
    auto* stepGroup = new QHBoxLayout;
    stepGroup->setContentsMargins(0, 0, 0, 0);
    stepGroup->setSpacing(5);
    auto* movePair = new QHBoxLayout;
    movePair->setContentsMargins(0, 0, 0, 0);
    movePair->setSpacing(0);
    movePair->addWidget(m_stepUpButton);
    movePair->addWidget(m_stepDnButton);
    stepGroup->addLayout(movePair);
    stepGroup->addWidget(m_stepAddButton);

    auto* bankGroup = new QHBoxLayout;
    bankGroup->setContentsMargins(0, 0, 0, 0);
    bankGroup->setSpacing(5);
    auto* bankLabel = new QLabel(tr("Script bank:"));
    bankLabel->setProperty("type", "label");
    bankGroup->addWidget(bankLabel);
    bankGroup->addWidget(m_scriptBankBox);
    bankGroup->addWidget(m_setScriptButton);
    bankGroup->addWidget(m_execStepButton);
    bankGroup->addWidget(m_execSequenceButton);
    bankGroup->addWidget(m_loopCountEdit);
    bankGroup->addWidget(m_execStopButton);

    auto* fileGroup = new QHBoxLayout;
    fileGroup->setContentsMargins(0, 0, 0, 0);
    fileGroup->setSpacing(5);
    fileGroup->addWidget(m_saveButton);
    fileGroup->addWidget(m_loadButton);

    auto* topRow = new QHBoxLayout;
    topRow->setContentsMargins(15, 5, 15, 0);
    topRow->addLayout(stepGroup);
    topRow->addStretch(1);
    topRow->addLayout(bankGroup);
    topRow->addStretch(1);
    topRow->addLayout(fileGroup);

    // Details row: title, author and the time of the last change.
    auto* detailsBox = new QWidgetNG;
    detailsBox->setProperty("type", "details-widget");
    auto* detailsLayout = new QHBoxLayout(detailsBox);
    detailsLayout->setContentsMargins(5, 5, 0, 5);
    detailsLayout->setSpacing(5);
    auto caption = [](const QString& text) {
        auto* label = new QLabel(text);
        label->setProperty("type", "text");
        return label;
    };
    detailsLayout->addWidget(caption(tr("Sequence title:")));
    detailsLayout->addWidget(m_titleEdit, 3);
    detailsLayout->addWidget(caption(tr("Author:")));
    detailsLayout->addWidget(m_authorEdit, 2);
    detailsLayout->addWidget(caption(tr("Last edited:")));
    detailsLayout->addWidget(m_lastEditedLabel, 1);
    detailsLayout->addStretch(1);

    auto* detailsRow = new QHBoxLayout;
    detailsRow->setContentsMargins(9, 5, 26, 0);
    detailsRow->addWidget(detailsBox);

    auto* mainLayout = new QVBoxLayout(this);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);
    mainLayout->addLayout(topRow);
    mainLayout->addLayout(detailsRow);
    mainLayout->addWidget(m_stepList);

    connect(m_stepUpButton, &QPushButton::clicked, this, &SequenceListWidget::priMoveUpClicked);
    connect(m_stepDnButton, &QPushButton::clicked, this, &SequenceListWidget::priMoveDnClicked);
    connect(m_stepAddButton, &QPushButton::clicked, this, &SequenceListWidget::priAddStepClicked);
    connect(m_scriptBankBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &SequenceListWidget::priScriptBankIdChanged);
    connect(m_setScriptButton, &QPushButton::clicked, this, &SequenceListWidget::priSetScriptClicked);
    connect(m_execStepButton, &QPushButton::clicked, this, &SequenceListWidget::priExecStepClicked);
    connect(m_execSequenceButton, &QPushButton::clicked, this, &SequenceListWidget::priExecSequenceClicked);
    connect(m_loopCountEdit, &LineEditNumberNG::valueChanged, this, &SequenceListWidget::priLoopCountChanged);
    connect(m_execStopButton, &QPushButton::clicked, this, &SequenceListWidget::priExecStopClicked);
    connect(m_saveButton, &QPushButton::clicked, this, &SequenceListWidget::priSaveSequence);
    connect(m_loadButton, &QPushButton::clicked, this, &SequenceListWidget::priLoadSequence);
    connect(m_titleEdit, &QLineEdit::textEdited, this, &SequenceListWidget::priSequenceTitleChanged);
    connect(m_authorEdit, &QLineEdit::textEdited, this, &SequenceListWidget::priSequenceAuthorChanged);
    connect(m_stepList, &ScrollAreaNG::currentItemChanged, this, &SequenceListWidget::priCurrentItemChanged);
}

void SequenceListWidget::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

// ---------------------------------------------------------------------------------------------
// Slots of the view

void SequenceListWidget::setScriptExecutionStatus(int bankId, int lineNmb, eRunnerState state, QString stateStr,
                                                  QString errorStr)
{
    Q_UNUSED(stateStr)
    Q_UNUSED(errorStr)
    const bool runs = state != StateStopped && state != StateStoppedError;
    const bool selectedBank = bankId == m_sequenceScriptBankId;
    m_runningBankId = bankId;
    if (!m_running) {
        m_runEnded = false;
        m_running = runs;
        if (selectedBank && runs)
            markRunningStep(lineNmb);
    } else if (runs) {
        m_runEnded = false;
        if (selectedBank)
            markRunningStep(lineNmb);
    } else {
        m_running = false;
        if (!selectedBank) {
            m_runEnded = true;
        } else {
            m_runEnded = false;
            m_loopCounter = 0;
            m_stepList->listItemSetCurrent(m_restoreItem.data(), isVisible());
            m_stepList->listItemSetChecked(nullptr);
        }
    }
    updateControls(false);
}

void SequenceListWidget::markRunningStep(int lineNmb)
{
    const QList<tSequenceStepScript>& steps = m_generator.stepScripts();
    for (int i = 0; i < steps.size(); ++i) {
        const tSequenceStepScript& step = steps.at(i);
        if (lineNmb < step.firstLine || lineNmb >= step.firstLine + step.stepLines.size())
            continue;
        ScrollAreaNGItem* item = m_stepList->listItemAt(i);
        if (!item)
            continue;
        m_stepList->listItemSetCurrent(item, false);
        m_stepList->listItemSetChecked(item);
    }
}

void SequenceListWidget::setWavelengthBandwidthPower(double wavelength, double bandwidth, double power)
{
    m_wavelength = wavelength;
    m_bandwidth = bandwidth;
    m_power = power;
}

void SequenceListWidget::setWavelengthRange(double min, double max)
{
    applyWavelengthRange(min, max);
    m_wavelengthMin = min;
    m_wavelengthMax = max;
}

void SequenceListWidget::setBandwidthRange(double min, double max)
{
    applyBandwidthRange(min, max);
    m_bandwidthMin = min;
    m_bandwidthMax = max;
}

void SequenceListWidget::setPowerRange(double min, double max, double wavelength, double bandwidth)
{
    applyPowerRange(min, max, wavelength, bandwidth);
    m_powerMin = min;
    m_powerMax = max;
    m_powerWavelength = wavelength;
    m_powerBandwidth = bandwidth;
}

void SequenceListWidget::setSequenceScriptBankId(int bankId)
{
    m_scriptBankBox->setCurrentIndex(bankId);
}

void SequenceListWidget::setSequenceScriptBankStatus(bool storedHasScript, bool moduleHasScript,
                                                     bool storedMatchModule)
{
    m_storedHasScript = storedHasScript;
    m_moduleHasScript = moduleHasScript;
    m_storedMatchModule = storedMatchModule;
}

void SequenceListWidget::setSequenceFoldername(QString folder)
{
    m_sequenceFoldername = folder;
}

void SequenceListWidget::setSequenceCountVariable(double value)
{
    // The variable is a float of the module; anything that is no count shows no counter.
    const double whole = std::trunc(value);
    m_loopCounter = std::isfinite(whole) && std::fabs(whole) <= double(std::numeric_limits<int>::max())
        ? int(whole)
        : 0;
    updateStopButton(false);
}

// ---------------------------------------------------------------------------------------------
// The sequence

bool SequenceListWidget::hasBank() const
{
    return m_sequenceScriptBankId >= 0 && m_sequenceScriptBankId <= 7;
}

SequenceListItemWidget* SequenceListWidget::currentStep() const
{
    return qobject_cast<SequenceListItemWidget*>(m_stepList->listItemCurrent());
}

tSequenceData SequenceListWidget::collectSequenceData() const
{
    tSequenceData sequence;
    sequence.title = m_titleEdit->text();
    sequence.author = m_authorEdit->text();
    sequence.lastEdited = m_lastEditedLabel->text();
    sequence.loopCount = m_loopCountEdit->value();
    for (int i = 0; i < m_stepList->listItemCount(); ++i) {
        if (auto* step = qobject_cast<SequenceListItemWidget*>(m_stepList->listItemAt(i)))
            sequence.steps.append(step->stepData());
    }
    return sequence;
}

SequenceListItemWidget* SequenceListWidget::createStep(const tStepDataEntry& stepData)
{
    auto* step = new SequenceListItemWidget;
    step->setStepData(stepData);
    return step;
}

void SequenceListWidget::setSequenceData(const tSequenceData& sequence)
{
    m_stepList->listItemDeleteAll();
    {
        const QSignalBlocker titleBlocker(m_titleEdit);
        const QSignalBlocker authorBlocker(m_authorEdit);
        m_titleEdit->setText(sequence.title);
        m_authorEdit->setText(sequence.author);
    }
    m_lastEditedLabel->setText(sequence.lastEdited.isEmpty() ? QString::fromLatin1(kNoTime) : sequence.lastEdited);
    {
        const QSignalBlocker blocker(m_loopCountEdit);
        m_loopCountEdit->setValue(sequence.loopCount);
    }

    QList<ScrollAreaNGItem*> steps;
    for (const tStepDataEntry& stepData : sequence.steps.mid(0, MaxSteps)) {
        SequenceListItemWidget* step = createStep(stepData);
        connect(step, &SequenceListItemWidget::sigDeleteRequested, this, &SequenceListWidget::priDeleteRequested);
        connect(step, &SequenceListItemWidget::sigStepDataChanging, this, &SequenceListWidget::priStepDataChanging);
        connect(step, &SequenceListItemWidget::sigStepDataChanged, this, &SequenceListWidget::priStepDataChanged);
        steps.append(step);
    }
    m_stepList->listItemAppend(steps);

    generateScript(collectSequenceData(), m_loopCountEdit->value(), -1);
    applyStepRanges();
    updateControls(false);
    emit sigSequenceDataChanged(collectSequenceData());
}

void SequenceListWidget::storeSequence()
{
    m_lastEditedLabel->setText(m_prompts.now().toString(QString::fromLatin1(kTimeFormat)));
    if (hasBank() && m_dataHandler)
        m_dataHandler->sequenceSave(m_uniqueId, m_sequenceScriptBankId, collectSequenceData());
}

void SequenceListWidget::loadSequenceFromStore()
{
    if (!hasBank())
        return;
    tSequenceData sequence;
    if (m_dataHandler)
        m_dataHandler->sequenceLoad(m_uniqueId, m_sequenceScriptBankId, &sequence);
    setSequenceData(sequence);
}

bool SequenceListWidget::confirmBankOverwrite()
{
    if (!m_confirmOverwrite)
        return true;
    if (m_storedHasScript || m_moduleHasScript) {
        if (!m_prompts.askOverwrite(this, tr("Warning"),
                                    tr("Please be aware that the selected script bank will be overwritten.")))
            return false;
    }
    m_confirmOverwrite = false;
    return true;
}

void SequenceListWidget::updateControls(bool disableAll)
{
    const bool idle = !disableAll && !m_running;
    const int n = m_stepList->listItemCount();
    const int c = m_stepList->listItemCurrentIndex();
    m_stepUpButton->setEnabled(idle && c >= 0 && n > 0 && c > 0);
    m_stepDnButton->setEnabled(idle && c >= 0 && n > 0 && c < n - 1);
    m_stepAddButton->setEnabled(idle && n <= MaxSteps - 1);
    m_scriptBankBox->setEnabled(idle);
    m_setScriptButton->setEnabled(idle && n > 0);
    m_execStepButton->setEnabled(idle && n > 0 && c >= 0);
    m_execSequenceButton->setEnabled(idle && n > 0);
    m_loopCountEdit->setEnabled(idle);
    updateStopButton(disableAll);
    m_saveButton->setEnabled(idle && n > 0);
    m_loadButton->setEnabled(idle);
    m_titleEdit->setEnabled(idle);
    m_authorEdit->setEnabled(idle);
    m_stepList->setEnabled(idle);
    // Paint the new states before a longer operation goes on.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void SequenceListWidget::updateStopButton(bool disable)
{
    if (disable) {
        m_execStopButton->setEnabled(false);
        m_execStopButton->setText(QStringLiteral(" "));
    } else {
        m_execStopButton->setEnabled(m_running);
        const bool showCounter = m_running && m_runningBankId == m_sequenceScriptBankId && m_loopCounter > 1;
        m_execStopButton->setText(showCounter ? QString::number(m_loopCounter) : QStringLiteral(" "));
    }
    m_execStopButton->adjustSize();
}

// ---------------------------------------------------------------------------------------------
// Ranges

void SequenceListWidget::applyStepRanges()
{
    applyWavelengthRange(m_wavelengthMin, m_wavelengthMax);
    applyBandwidthRange(m_bandwidthMin, m_bandwidthMax);
    applyPowerRange(m_powerMin, m_powerMax, m_powerWavelength, m_powerBandwidth);
}

void SequenceListWidget::applyWavelengthRange(double min, double max)
{
    for (int i = 0; i < m_stepList->listItemCount(); ++i) {
        if (auto* step = qobject_cast<SequenceListItemWidget*>(m_stepList->listItemAt(i)))
            step->setWavelengthRange(min, max);
    }
}

void SequenceListWidget::applyBandwidthRange(double min, double max)
{
    for (int i = 0; i < m_stepList->listItemCount(); ++i) {
        if (auto* step = qobject_cast<SequenceListItemWidget*>(m_stepList->listItemAt(i)))
            step->setBandwidthRange(min, max);
    }
}

void SequenceListWidget::applyPowerRange(double min, double max, double wavelength, double bandwidth)
{
    // The limits hold for one filter setting only; while a script runs the steps stay as they are.
    if (m_running)
        return;
    for (int i = 0; i < m_stepList->listItemCount(); ++i) {
        auto* step = qobject_cast<SequenceListItemWidget*>(m_stepList->listItemAt(i));
        if (!step)
            continue;
        const tStepDataEntry data = step->stepData();
        if (almostEqual(data.wavelength, wavelength) && almostEqual(data.bandwidth, bandwidth))
            step->setPowerRange(min, max);
    }
}

// ---------------------------------------------------------------------------------------------
// Step editing

void SequenceListWidget::priAddStepClicked(bool checked)
{
    Q_UNUSED(checked)
    tStepDataEntry stepData;
    stepData.runCondition = int(eStepRunCondition::Always);
    stepData.runDelay = 1.0;
    stepData.wavelength = m_wavelength;
    stepData.bandwidth = m_bandwidth;
    stepData.power = m_power;
    stepData.exposureTime = 0.0;
    SequenceListItemWidget* step = createStep(stepData);
    m_stepList->listItemAppend(step);
    applyStepRanges();
    connect(step, &SequenceListItemWidget::sigDeleteRequested, this, &SequenceListWidget::priDeleteRequested);
    connect(step, &SequenceListItemWidget::sigStepDataChanging, this, &SequenceListWidget::priStepDataChanging);
    connect(step, &SequenceListItemWidget::sigStepDataChanged, this, &SequenceListWidget::priStepDataChanged);
    updateControls(false);
    storeSequence();
    emit sigSequenceDataChanged(collectSequenceData());
}

void SequenceListWidget::priMoveUpClicked(bool checked)
{
    Q_UNUSED(checked)
    m_stepList->listItemMoveBackward(m_stepList->listItemCurrent());
    updateControls(false);
    storeSequence();
    emit sigSequenceDataChanged(collectSequenceData());
}

void SequenceListWidget::priMoveDnClicked(bool checked)
{
    Q_UNUSED(checked)
    m_stepList->listItemMoveForward(m_stepList->listItemCurrent());
    updateControls(false);
    storeSequence();
    emit sigSequenceDataChanged(collectSequenceData());
}

void SequenceListWidget::priDeleteRequested(SequenceListItemWidget* stepItem)
{
    m_stepList->listItemDelete(stepItem);
    updateControls(false);
    storeSequence();
    emit sigSequenceDataChanged(collectSequenceData());
}

void SequenceListWidget::priStepDataChanging(SequenceListItemWidget* stepItem, tStepDataEntry stepData)
{
    if (stepItem == m_stepList->listItemCurrent())
        emit sigWavelengthBandwidthPowerChanging(stepData.wavelength, stepData.bandwidth, stepData.power);
}

void SequenceListWidget::priStepDataChanged(SequenceListItemWidget* stepItem, tStepDataEntry stepData)
{
    if (stepItem == m_stepList->listItemCurrent())
        emit sigWavelengthBandwidthPowerChanged(stepData.wavelength, stepData.bandwidth, stepData.power);
    storeSequence();
    emit sigSequenceDataChanged(collectSequenceData());
}

void SequenceListWidget::priSequenceTitleChanged(QString title)
{
    Q_UNUSED(title)
    storeSequence();
}

void SequenceListWidget::priSequenceAuthorChanged(QString author)
{
    Q_UNUSED(author)
    storeSequence();
}

void SequenceListWidget::priLoopCountChanged(double value)
{
    Q_UNUSED(value)
    storeSequence();
}

void SequenceListWidget::priCurrentItemChanged(ScrollAreaNGItem* stepItem)
{
    if (!m_running && !m_runEnded) {
        if (m_stepList->listItemIndexOf(stepItem) >= 0) {
            if (auto* step = qobject_cast<SequenceListItemWidget*>(stepItem)) {
                const tStepDataEntry data = step->stepData();
                emit sigWavelengthBandwidthPowerChanged(data.wavelength, data.bandwidth, data.power);
            }
        }
        m_restoreItem = stepItem;
    }
    updateControls(false);
}

void SequenceListWidget::priScriptBankIdChanged(int index)
{
    if (index == m_sequenceScriptBankId)
        return;
    updateControls(true);
    m_sequenceScriptBankId = index;
    m_confirmOverwrite = true;
    loadSequenceFromStore();
    updateControls(false);
    emit sigSequenceScriptBankIdChanged(index);
    emit sigSequenceDataChanged(collectSequenceData());
}

// ---------------------------------------------------------------------------------------------
// Script actions

void SequenceListWidget::generateScript(const tSequenceData& sequence, double loopCount, int stepIndex)
{
    m_generator.generateScript(sequence, loopCount, stepIndex);
}

void SequenceListWidget::initBank(double loopCount, int stepIndex)
{
    const QString lastEdited = m_prompts.now().toString(QString::fromLatin1(kTimeFormat));
    generateScript(collectSequenceData(), loopCount, stepIndex);
    emit sigScriptInitBank(m_sequenceScriptBankId, m_generator.script(), tr("Autogenerated sequence script"),
                           QString(), lastEdited);
}

void SequenceListWidget::priSetScriptClicked(bool checked)
{
    Q_UNUSED(checked)
    if (!confirmBankOverwrite() || !hasBank())
        return;
    initBank(m_loopCountEdit->value(), -1);
}

void SequenceListWidget::priExecSequenceClicked(bool checked)
{
    Q_UNUSED(checked)
    if (!confirmBankOverwrite())
        return;
    m_restoreItem = m_stepList->listItemCurrent();
    if (!hasBank())
        return;
    initBank(m_loopCountEdit->value(), -1);
    m_running = true;
    m_loopCounter = 0;
    emit sigScriptExecute(m_sequenceScriptBankId, false);
}

void SequenceListWidget::priExecStepClicked(bool checked)
{
    Q_UNUSED(checked)
    if (!confirmBankOverwrite())
        return;
    ScrollAreaNGItem* current = m_stepList->listItemCurrent();
    m_restoreItem = current;
    const int index = m_stepList->listItemIndexOf(current);
    if (index < 0)
        return;
    if (hasBank()) {
        initBank(1.0, index);
        m_running = true;
        m_loopCounter = 0;
        emit sigScriptExecute(m_sequenceScriptBankId, false);
    }
    // Each run of a step ends with the next one current, so that run step walks the sequence.
    ScrollAreaNGItem* next = m_stepList->listItemAt(index + 1);
    m_restoreItem = next ? next : m_stepList->listItemFirst();
}

void SequenceListWidget::priExecStopClicked(bool checked)
{
    Q_UNUSED(checked)
    m_loopCounter = 0;
    emit sigScriptExecute(0, true);
    emit sigSequenceCloseShutter();
}

// ---------------------------------------------------------------------------------------------
// Files

QString SequenceListWidget::chooseSequenceFile(bool forSaving)
{
    const QString filter = tr("Sequence files (*.txt *.seq)");
    const QString fileName = forSaving
        ? m_prompts.askSaveFileName(this, tr("Save sequence file"), m_sequenceFoldername, filter)
        : m_prompts.askOpenFileName(this, tr("Load sequence file"), m_sequenceFoldername, filter);
    if (fileName.isEmpty())
        return QString();
    m_sequenceFoldername = QFileInfo(fileName).absolutePath();
    emit sigSequenceFoldernameChanged(m_sequenceFoldername);
    return QFileInfo(fileName).absoluteFilePath();
}

void SequenceListWidget::priSaveSequence()
{
    if (!m_dataHandler)
        return;
    const QString fileName = chooseSequenceFile(true);
    if (fileName.isEmpty() || !m_prompts.ensureFolder(this, m_sequenceFoldername))
        return;
    m_prompts.writeFile(this, fileName, LisarnDataHandler::sequenceFileBytes(collectSequenceData()),
                        tr("Saving sequence file, failed!"));
}

void SequenceListWidget::priLoadSequence()
{
    if (!m_dataHandler)
        return;
    const QString fileName = chooseSequenceFile(false);
    if (fileName.isEmpty())
        return;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    file.close();
    tSequenceData sequence;
    QString errorText;
    if (!LisarnDataHandler::sequenceFromFileBytes(bytes, &sequence, &errorText))
        return;
    setSequenceData(sequence);
    storeSequence();
}
