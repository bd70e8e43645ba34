/*
 * One editable step of the sequence list. The header holds the step number, title, run condition,
 * an optional delay and a delete button; below it a wrapping row holds the wavelength, bandwidth,
 * power and exposure editors. m_stepData mirrors the editors: each editor signal updates its field
 * and emits sigStepDataChanged with the widget and the whole record. Wavelength, bandwidth and
 * power also emit sigStepDataChanging while their value is still being changed. setStepData fills
 * every editor with its signals blocked and then reports once, and focus entering the item or any
 * editor emits listItemSetCurrent.
 */
#include "sequencelistitemwidget.h"

#include "comboboxng.h"
#include "flowlayout.h"
#include "lineeditnumberng.h"
#include "qwidgetng.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVariant>

namespace {

// The display text and tool tip of one run condition, kept untranslated until tr is applied at
// use.
struct ConditionEntry
{
    const char* text;
    const char* toolTip;
};

// In value order: the index of an entry is its eStepRunCondition value.
const ConditionEntry kConditions[] = {
    {QT_TRANSLATE_NOOP("SequenceListItemWidget", "Always"),
     QT_TRANSLATE_NOOP("SequenceListItemWidget", "Step is always executed.")},
    {QT_TRANSLATE_NOOP("SequenceListItemWidget", "Disabled"),
     QT_TRANSLATE_NOOP("SequenceListItemWidget", "Step is never executed.")},
    {QT_TRANSLATE_NOOP("SequenceListItemWidget", "Delay"),
     QT_TRANSLATE_NOOP("SequenceListItemWidget", "Step is executed after the specified delay time.")},
    {QT_TRANSLATE_NOOP("SequenceListItemWidget", "Dialog"),
     QT_TRANSLATE_NOOP("SequenceListItemWidget", "Step is waiting for being accepted in popup dialog.")},
    {QT_TRANSLATE_NOOP("SequenceListItemWidget", "External Trigger Low"),
     QT_TRANSLATE_NOOP("SequenceListItemWidget", "Step is waiting for external trigger low.")},
    {QT_TRANSLATE_NOOP("SequenceListItemWidget", "External Trigger High"),
     QT_TRANSLATE_NOOP("SequenceListItemWidget", "Step is waiting for external trigger high.")},
    {QT_TRANSLATE_NOOP("SequenceListItemWidget", "External Trigger High->Low"),
     QT_TRANSLATE_NOOP("SequenceListItemWidget", "Step is waiting for external trigger going high to low.")},
    {QT_TRANSLATE_NOOP("SequenceListItemWidget", "External Trigger Low->High"),
     QT_TRANSLATE_NOOP("SequenceListItemWidget", "Step is waiting for external trigger going low to high.")},
};

// A caption label, styled through its "type" property.
QLabel* textLabel(const QString& text, QWidget* parent = nullptr)
{
    auto* label = new QLabel(text, parent);
    label->setProperty("type", "text");
    return label;
}

// A number editor as the step uses it; the range is set without a value report.
LineEditNumberNG* numberEditor(double min, double max, double value, int decimals, int integerDigits,
                               bool squareScale)
{
    auto* editor = new LineEditNumberNG;
    editor->setProperty("type", "settings-lineedit");
    editor->setRange(min, max, true);
    editor->setValuePrecision(decimals);
    editor->setIntegerDigits(integerDigits, true);
    editor->popUpSliderEnable(true, squareScale);
    editor->setValue(value);
    return editor;
}

QString conditionToolTip(const ComboBoxNG* box, int index)
{
    // Reads the tool tip stored under Qt::ToolTipRole; an index with no entry, such as -1, gives
    // an empty string.
    return box->itemData(index, Qt::ToolTipRole).toString();
}

} // namespace

SequenceListItemWidget::SequenceListItemWidget(QWidget* parent)
    : ScrollAreaNGItem(parent)
{
    auto* mainLayout = new QHBoxLayout(this);
    mainLayout->setContentsMargins(5, 5, 5, 5);

    auto* positionWidget = new QWidgetNG;
    positionWidget->setProperty("type", "position-widget");
    auto* positionLayout = new QVBoxLayout(positionWidget);
    positionLayout->setContentsMargins(5, 5, 5, 5);
    // Shows 1 until priIndexChanged sets the item's one-based position.
    m_indexLabel = new QLabel(QStringLiteral("1"));
    m_indexLabel->setProperty("type", "id-label");
    m_indexLabel->setAlignment(Qt::AlignCenter);
    positionLayout->addWidget(m_indexLabel);

    auto* contentWidget = new QWidgetNG;
    contentWidget->setProperty("type", "content-widget");
    auto* contentLayout = new QVBoxLayout(contentWidget);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);

    mainLayout->addWidget(positionWidget);
    mainLayout->addWidget(contentWidget);

    // Header: title and run condition, then the delete button at the far end.
    auto* headerWidget = new QWidgetNG;
    headerWidget->setProperty("type", "content-header-widget");
    auto* headerLayout = new QHBoxLayout(headerWidget);
    headerLayout->setContentsMargins(0, 0, 0, 0);

    auto* settingsRow = new QWidgetNG;
    auto* settingsLayout = new QHBoxLayout(settingsRow);
    settingsLayout->setContentsMargins(5, 5, 5, 5);
    m_titleEdit = new QLineEdit;
    m_titleEdit->setProperty("type", "settings-lineedit");
    m_titleEdit->setMinimumWidth(150);
    m_conditionBox = new ComboBoxNG;
    m_conditionBox->setProperty("type", "text");
    m_conditionBox->setFocusPolicy(Qt::StrongFocus);
    // Item i gets the text and tool tip of kConditions[i], so the combo index equals the
    // runCondition value stored in the record.
    for (int i = 0; i < int(sizeof(kConditions) / sizeof(kConditions[0])); ++i) {
        m_conditionBox->addItem(tr(kConditions[i].text));
        m_conditionBox->setItemData(i, tr(kConditions[i].toolTip), Qt::ToolTipRole);
    }
    m_conditionBox->setCurrentIndex(0);
    // The box carries the tool tip of its current entry; priConditionChanged and setStepData keep
    // the two matched.
    m_conditionBox->setToolTip(conditionToolTip(m_conditionBox, 0));
    // The delay editor runs from 0.1 to 600 with one decimal and is hidden unless the condition is
    // Delay.
    m_delayEdit = numberEditor(0.1, 600.0, 0.1, 1, 6, true);
    m_delayUnitLabel = textLabel(tr("seconds."));
    settingsLayout->addWidget(textLabel(tr("Step title:")));
    settingsLayout->addWidget(m_titleEdit);
    settingsLayout->addWidget(textLabel(tr("Run condition:")));
    settingsLayout->addWidget(m_conditionBox);
    settingsLayout->addWidget(m_delayEdit);
    settingsLayout->addWidget(m_delayUnitLabel);

    auto* deleteWidget = new QWidgetNG;
    // A click gives the focus to the nearest parent that takes it; the button's own container
    // catches it, so that deleting a step does not first make it current.
    deleteWidget->setFocusPolicy(Qt::ClickFocus);
    auto* deleteLayout = new QHBoxLayout(deleteWidget);
    deleteLayout->setContentsMargins(0, 0, 0, 0);
    m_deleteButton = new QPushButton;
    m_deleteButton->setProperty("type", "delete-button");
    // With no focus of its own, the button lets the click focus fall to deleteWidget.
    m_deleteButton->setFocusPolicy(Qt::NoFocus);
    deleteLayout->addWidget(m_deleteButton, 0, Qt::AlignTop);

    headerLayout->addWidget(settingsRow);
    headerLayout->addStretch(1);
    headerLayout->addWidget(deleteWidget);

    // Details: the four value groups, wrapping into rows as the width allows.
    auto* detailsWidget = new QWidgetNG;
    detailsWidget->setProperty("type", "content-details-widget");
    auto* detailsLayout = new FlowLayout(5, 5, 5);
    detailsWidget->setLayout(detailsLayout);
    // Starting ranges: wavelength 300 to 1100 and bandwidth 5 to 50 with one decimal, power 0 to
    // 99 with six, and exposure 0.001 to 600 with three. The set…Range methods later replace the
    // first three.
    m_wavelengthEdit = numberEditor(300.0, 1100.0, 450.0, 1, 7, false);
    m_bandwidthEdit = numberEditor(5.0, 50.0, 5.0, 1, 5, false);
    m_powerEdit = numberEditor(0.0, 99.0, 0.0, 6, 6, true);
    m_exposureTimeEdit = numberEditor(0.001, 600.0, 0.001, 3, 7, true);
    detailsLayout->addWidget(addGroup(tr("Wavelength:"), m_wavelengthEdit, tr("nm"), tr("Center wavelength in nm")));
    detailsLayout->addWidget(addGroup(tr("Bandwidth:"), m_bandwidthEdit, tr("nm"), tr("Bandwidth in nm")));
    detailsLayout->addWidget(addGroup(tr("Power:"), m_powerEdit, tr("mW"), tr("Power in mW")));
    detailsLayout->addWidget(addGroup(tr("Exposure time:"), m_exposureTimeEdit, tr("seconds"),
                                      tr("Exposure time in seconds\nI.e. Shutter open time")));

    contentLayout->addWidget(headerWidget);
    contentLayout->addWidget(detailsWidget);

    // The item itself also takes focus, so a click on its background makes it current through
    // focusInEvent.
    setFocusPolicy(Qt::StrongFocus);
    // The filter on each editor turns the editor's FocusIn into listItemSetCurrent, because focus
    // moving to a child does not call the item's own focusInEvent.
    for (QWidget* watched : {static_cast<QWidget*>(m_titleEdit), static_cast<QWidget*>(m_conditionBox),
                             static_cast<QWidget*>(m_delayEdit), static_cast<QWidget*>(m_wavelengthEdit),
                             static_cast<QWidget*>(m_bandwidthEdit), static_cast<QWidget*>(m_powerEdit),
                             static_cast<QWidget*>(m_exposureTimeEdit)})
        watched->installEventFilter(this);

    connect(this, &ScrollAreaNGItem::selectionChanged, this, &SequenceListItemWidget::priSelectionChanged);
    connect(this, &ScrollAreaNGItem::indexChanged, this, &SequenceListItemWidget::priIndexChanged);
    for (LineEditNumberNG* editor : {m_delayEdit, m_wavelengthEdit, m_bandwidthEdit, m_powerEdit, m_exposureTimeEdit})
        connect(this, &ScrollAreaNGItem::contentScrolled, editor, &LineEditNumberNG::popUpSliderHide);
    connect(m_deleteButton, &QPushButton::clicked, this, &SequenceListItemWidget::priDeleteClicked);
    // textEdited fires only on user edits, not on setText, so a title set in code gives no report
    // of its own.
    connect(m_titleEdit, &QLineEdit::textEdited, this, &SequenceListItemWidget::priTitleChanged);
    // currentIndexChanged also fires on changes made in code, which is why setStepData blocks the
    // box's signals.
    connect(m_conditionBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &SequenceListItemWidget::priConditionChanged);
    connect(m_delayEdit, &LineEditNumberNG::valueChanged, this, &SequenceListItemWidget::priDelayChanged);
    connect(m_wavelengthEdit, &LineEditNumberNG::valueChanging, this, &SequenceListItemWidget::priWavelengthChanging);
    connect(m_wavelengthEdit, &LineEditNumberNG::valueChanged, this, &SequenceListItemWidget::priWavelengthChanged);
    connect(m_bandwidthEdit, &LineEditNumberNG::valueChanging, this, &SequenceListItemWidget::priBandwidthChanging);
    connect(m_bandwidthEdit, &LineEditNumberNG::valueChanged, this, &SequenceListItemWidget::priBandwidthChanged);
    connect(m_powerEdit, &LineEditNumberNG::valueChanging, this, &SequenceListItemWidget::priPowerChanging);
    connect(m_powerEdit, &LineEditNumberNG::valueChanged, this, &SequenceListItemWidget::priPowerChanged);
    connect(m_exposureTimeEdit, &LineEditNumberNG::valueChanged, this, &SequenceListItemWidget::priExposureTimeChanged);

    // Seeds m_stepData from the editors' starting values without emitting anything. The delay
    // editor is then hidden, because the starting condition is index 0, Always.
    takeRecordFromEditors();
    showDelayEditor();
}

SequenceListItemWidget::~SequenceListItemWidget() = default;

QWidget* SequenceListItemWidget::addGroup(const QString& caption, LineEditNumberNG* editor, const QString& unit,
                                          const QString& toolTip)
{
    auto* group = new QWidgetNG;
    group->setProperty("type", "content-settings-widget");
    // The fixed size policy keeps each group at its size hint inside the flow layout.
    group->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    group->setToolTip(toolTip);
    auto* layout = new QHBoxLayout(group);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->addWidget(textLabel(caption));
    layout->addWidget(editor);
    layout->addWidget(textLabel(unit));
    return group;
}

void SequenceListItemWidget::takeRecordFromEditors()
{
    m_stepData.title = m_titleEdit->text();
    // The combo index is stored as the run condition, which depends on the order of kConditions.
    m_stepData.runCondition = m_conditionBox->currentIndex();
    m_stepData.runDelay = m_delayEdit->value();
    m_stepData.wavelength = m_wavelengthEdit->value();
    m_stepData.bandwidth = m_bandwidthEdit->value();
    m_stepData.power = m_powerEdit->value();
    m_stepData.exposureTime = m_exposureTimeEdit->value();
}

void SequenceListItemWidget::showDelayEditor()
{
    // Only the Delay condition shows the delay editor and its unit label.
    const bool delay = m_stepData.runCondition == int(eStepRunCondition::Delay);
    m_delayEdit->setVisible(delay);
    m_delayUnitLabel->setVisible(delay);
}

void SequenceListItemWidget::setStepData(const tStepDataEntry& stepData)
{
    {
        // Each editor is filled with its signals blocked, so no per-field report is sent; the
        // single sigStepDataChanged at the end carries the whole record.
        const QSignalBlocker blocker(m_titleEdit);
        m_titleEdit->setText(stepData.title);
    }
    {
        const QSignalBlocker blocker(m_conditionBox);
        m_conditionBox->setCurrentIndex(stepData.runCondition);
        // The tool tip follows the index the box actually took, read back with currentIndex.
        m_conditionBox->setToolTip(conditionToolTip(m_conditionBox, m_conditionBox->currentIndex()));
    }
    const QList<QPair<LineEditNumberNG*, double>> values = {{m_delayEdit, stepData.runDelay},
                                                            {m_wavelengthEdit, stepData.wavelength},
                                                            {m_bandwidthEdit, stepData.bandwidth},
                                                            {m_powerEdit, stepData.power},
                                                            {m_exposureTimeEdit, stepData.exposureTime}};
    for (const auto& value : values) {
        const QSignalBlocker blocker(value.first);
        value.first->setValue(value.second);
    }
    // The record is read back from the editors, not copied from stepData, so m_stepData always
    // matches what the widgets display.
    takeRecordFromEditors();
    showDelayEditor();
    // Emitted on every call, even when no value changed.
    emit sigStepDataChanged(this, m_stepData);
}

tStepDataEntry SequenceListItemWidget::stepData() const
{
    return m_stepData;
}

void SequenceListItemWidget::setChecked(bool checked)
{
    setCheckedFlag(checked);
}

void SequenceListItemWidget::setWavelengthRange(double min, double max)
{
    m_wavelengthEdit->setRange(min, max, false);
}

void SequenceListItemWidget::setBandwidthRange(double min, double max)
{
    m_bandwidthEdit->setRange(min, max, false);
}

void SequenceListItemWidget::setPowerRange(double min, double max)
{
    m_powerEdit->setRange(min, max, false);
    // Both limits are shown with six decimals: 0 and 1.5 read "Range 0.000000 to 1.500000". This
    // editor tip takes the place of the group tip while the pointer is over the editor.
    m_powerEdit->setToolTip(tr("Range %1 to %2").arg(QString::number(min, 'f', 6), QString::number(max, 'f', 6)));
}

void SequenceListItemWidget::priSelectionChanged(bool selected)
{
    // Selection changes have no visible effect on the item.
    Q_UNUSED(selected)
}

void SequenceListItemWidget::priIndexChanged(int index)
{
    // The index arrives zero-based and the label shows it one-based, so index 0 reads 1.
    m_indexLabel->setText(QString::number(index + 1));
}

void SequenceListItemWidget::priDeleteClicked(bool checked)
{
    Q_UNUSED(checked)
    emit sigDeleteRequested(this);
}

void SequenceListItemWidget::priTitleChanged(QString title)
{
    m_stepData.title = title;
    emit sigStepDataChanged(this, m_stepData);
}

void SequenceListItemWidget::priConditionChanged(int index)
{
    m_stepData.runCondition = index;
    m_conditionBox->setToolTip(conditionToolTip(m_conditionBox, index));
    // The delay editor is shown or hidden before the report goes out, so receivers see the final
    // layout.
    showDelayEditor();
    emit sigStepDataChanged(this, m_stepData);
}

void SequenceListItemWidget::priDelayChanged(double value)
{
    m_stepData.runDelay = value;
    emit sigStepDataChanged(this, m_stepData);
}

void SequenceListItemWidget::priWavelengthChanging(double value)
{
    // The changing handlers also update the record, so stepData() during a drag returns the value
    // in progress.
    m_stepData.wavelength = value;
    emit sigStepDataChanging(this, m_stepData);
}

void SequenceListItemWidget::priWavelengthChanged(double value)
{
    m_stepData.wavelength = value;
    emit sigStepDataChanged(this, m_stepData);
}

void SequenceListItemWidget::priBandwidthChanging(double value)
{
    m_stepData.bandwidth = value;
    emit sigStepDataChanging(this, m_stepData);
}

void SequenceListItemWidget::priBandwidthChanged(double value)
{
    m_stepData.bandwidth = value;
    emit sigStepDataChanged(this, m_stepData);
}

void SequenceListItemWidget::priPowerChanging(double value)
{
    m_stepData.power = value;
    emit sigStepDataChanging(this, m_stepData);
}

void SequenceListItemWidget::priPowerChanged(double value)
{
    m_stepData.power = value;
    emit sigStepDataChanged(this, m_stepData);
}

void SequenceListItemWidget::priExposureTimeChanged(double value)
{
    m_stepData.exposureTime = value;
    emit sigStepDataChanged(this, m_stepData);
}

bool SequenceListItemWidget::eventFilter(QObject* watched, QEvent* event)
{
    // Any focus gain of a watched editor makes this item current; the event then goes on to the
    // base class unchanged.
    if (event->type() == QEvent::FocusIn)
        emit listItemSetCurrent(this, false);
    return ScrollAreaNGItem::eventFilter(watched, event);
}

void SequenceListItemWidget::focusInEvent(QFocusEvent* event)
{
    ScrollAreaNGItem::focusInEvent(event);
    // Reported after the base class has handled the focus event.
    emit listItemSetCurrent(this, false);
}

void SequenceListItemWidget::focusOutEvent(QFocusEvent* event)
{
    // Only the base behaviour; losing focus sends no report.
    ScrollAreaNGItem::focusOutEvent(event);
}
