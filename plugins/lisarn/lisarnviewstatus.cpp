/*
 * Builds the status area of the Lisarn view and the setters that drive it. buildStatusPanel
 * creates the lamps, the reset buttons and the plain-text value labels and keeps each in a member
 * for the setters below. It gives each an object name and arranges them in a grid, followed by the
 * system and script info sections, all inside statusAreaWidget. Blinking lamps share
 * lampBlinkInterval with grey as the second colour, and the status text label is shown only while
 * it holds text.
 */
#include "lisarnview.h"

#include "lisarnviewprompts.h"
#include "pagewidgets.h"

#include <button.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Period passed to every lamp blink and to the one-shot flash of the filter lamp.
constexpr int lampBlinkInterval = 500;
// Left and right margin of the status grid and of both info sections.
constexpr int rowMargin = 25;

// A value read-out of the panel. Texts come from the devices and scripts, so never markup.
QLabel* valueLabel(const QString& text = QString())
{
    QLabel* label = PageWidgets::typedLabel(text, "panel-text");
    label->setTextFormat(Qt::PlainText);
    return label;
}

Button* makeResetButton()
{
    auto* button = new Button(LisarnView::tr("RESET"));
    button->setSize(Button::Small);
    button->setColor(Button::DarkGrey);
    // Starts hidden; slotLaserSetInterlockResetButtonVisible and slotLaserSetResetButtonVisible
    // show it.
    button->hide();
    return button;
}

// A row of the info sections: caption, stretch, value.
QHBoxLayout* infoRow(QLabel* caption, QLabel* value)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(caption);
    row->addStretch();
    row->addWidget(value);
    return row;
}

QVBoxLayout* infoSectionLayout(QWidget* section, const QString& title)
{
    // Installing the layout on section means that widgets added to it are reparented to the
    // section.
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(rowMargin, 0, rowMargin, 0);
    layout->addWidget(PageWidgets::typedLabel(title, "panel-label"));
    return layout;
}

} // namespace

void LisarnView::buildStatusPanel()
{
    interlockResetButton = makeResetButton();
    // Object names make each widget findable by name, for example with findChild.
    interlockResetButton->setObjectName(QStringLiteral("interlockResetButton"));
    connect(interlockResetButton, &QPushButton::clicked, this, &LisarnView::sigLaserInterlockResetClicked);
    interlockIndicator = new Indicator;
    interlockIndicator->setObjectName(QStringLiteral("interlockIndicator"));

    statusIndicator = new Indicator;
    statusIndicator->setObjectName(QStringLiteral("statusIndicator"));
    resetButton = makeResetButton();
    resetButton->setObjectName(QStringLiteral("resetButton"));
    // The extension handles the request before the box appears.
    connect(resetButton, &QPushButton::clicked, this, &LisarnView::sigLaserResetClicked);
    // showNotice blocks in the modal box's own event loop, so this clicked handler returns only
    // after the box is closed.
    connect(resetButton, &QPushButton::clicked, this, &LisarnView::priLaserShowResetPopup);

    statusTextLabel = valueLabel();
    statusTextLabel->setObjectName(QStringLiteral("statusTextLabel"));
    statusTextLabel->setWordWrap(true);
    // The fixed height keeps the grid from changing size when wrapped text gains or loses lines.
    // The label starts hidden and setStatusText shows it.
    statusTextLabel->setFixedHeight(50);
    statusTextLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    statusTextLabel->hide();

    filterMovingIndicator = new Indicator;
    filterMovingIndicator->setObjectName(QStringLiteral("filterMovingIndicator"));
    scriptRunningIndicator = new Indicator;
    scriptRunningIndicator->setObjectName(QStringLiteral("scriptRunningIndicator"));

    powerlockIndicator = new Indicator;
    powerlockIndicator->setObjectName(QStringLiteral("powerlockIndicator"));
    powerlockFeedbackLabel = valueLabel();
    powerlockFeedbackLabel->setObjectName(QStringLiteral("powerlockFeedbackLabel"));
    powerlockPanel = new QWidget;
    powerlockPanel->setObjectName(QStringLiteral("powerlockPanel"));
    // The powerlock caption, lamp and feedback row are grouped in one widget that sits as a single
    // cell spanning the grid.
    auto* powerlockGrid = new QGridLayout(powerlockPanel);
    powerlockGrid->setContentsMargins(0, 0, 0, 0);
    powerlockGrid->setColumnStretch(0, 1);
    powerlockGrid->addWidget(PageWidgets::typedLabel(tr("Powerlock"), "panel-label"), 0, 0);
    powerlockGrid->addWidget(powerlockIndicator, 0, 1, Qt::AlignRight);
    auto* feedbackRow = new QHBoxLayout;
    feedbackRow->setContentsMargins(0, 0, 0, 0);
    feedbackRow->addWidget(PageWidgets::typedLabel(tr("Powerlock feedback:"), "panel-text"));
    feedbackRow->addStretch();
    feedbackRow->addWidget(powerlockFeedbackLabel);
    // The feedback row spans both columns, under the caption and the lamp.
    powerlockGrid->addLayout(feedbackRow, 1, 0, 1, 2);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(rowMargin, 0, rowMargin, 0);
    grid->setVerticalSpacing(10);
    grid->setColumnStretch(0, 1);
    grid->addWidget(PageWidgets::typedLabel(tr("Interlock"), "panel-label"), 0, 0);
    // Rows 0 and 3 put a reset button in column 1 and the lamp in column 2. Rows 1 and 2 span
    // their lamp over both columns, so every lamp is right-aligned at the same edge.
    grid->addWidget(interlockResetButton, 0, 1, Qt::AlignRight);
    grid->addWidget(interlockIndicator, 0, 2, Qt::AlignRight);
    grid->addWidget(PageWidgets::typedLabel(tr("Filter moving"), "panel-label"), 1, 0);
    grid->addWidget(filterMovingIndicator, 1, 1, 1, 2, Qt::AlignRight);
    grid->addWidget(PageWidgets::typedLabel(tr("Script running"), "panel-label"), 2, 0);
    grid->addWidget(scriptRunningIndicator, 2, 1, 1, 2, Qt::AlignRight);
    grid->addWidget(PageWidgets::typedLabel(tr("Status"), "panel-label"), 3, 0);
    grid->addWidget(resetButton, 3, 1, Qt::AlignRight);
    grid->addWidget(statusIndicator, 3, 2, Qt::AlignRight);
    // The status text and the powerlock panel span all three columns below the lamp rows.
    grid->addWidget(statusTextLabel, 4, 0, 1, 3);
    grid->addWidget(powerlockPanel, 5, 0, 1, 3);

    // Parented to the view directly, while the grid's widgets get their parent when the area
    // layout is installed on statusAreaWidget.
    systemInfoPanel = new QWidget(this);
    systemInfoPanel->setObjectName(QStringLiteral("systemInfoPanel"));
    QVBoxLayout* systemInfo = infoSectionLayout(systemInfoPanel, tr("System info"));
    serialNumberLabel = valueLabel();
    serialNumberLabel->setObjectName(QStringLiteral("serialNumberLabel"));
    firmwareVersionLabel = valueLabel();
    firmwareVersionLabel->setObjectName(QStringLiteral("firmwareVersionLabel"));
    systemInfo->addLayout(infoRow(PageWidgets::typedLabel(tr("Serial number"), "panel-text"), serialNumberLabel));
    systemInfo->addLayout(
        infoRow(PageWidgets::typedLabel(tr("Firmware version"), "panel-text"), firmwareVersionLabel));

    scriptInfoPanel = new QWidget(this);
    scriptInfoPanel->setObjectName(QStringLiteral("scriptInfoPanel"));
    QVBoxLayout* scriptInfo = infoSectionLayout(scriptInfoPanel, tr("Script info"));
    scriptBankLabel = valueLabel();
    scriptBankLabel->setObjectName(QStringLiteral("scriptBankLabel"));
    scriptLineLabel = valueLabel();
    scriptLineLabel->setObjectName(QStringLiteral("scriptLineLabel"));
    scriptStateLabel = valueLabel();
    scriptStateLabel->setObjectName(QStringLiteral("scriptStateLabel"));
    // This row has no fixed caption: both its labels are value labels that start as a single
    // space.
    scriptErrorCaptionLabel = valueLabel(QStringLiteral(" "));
    scriptErrorCaptionLabel->setObjectName(QStringLiteral("scriptErrorCaptionLabel"));
    scriptErrorLabel = valueLabel(QStringLiteral(" "));
    scriptErrorLabel->setObjectName(QStringLiteral("scriptErrorLabel"));
    scriptInfo->addLayout(infoRow(PageWidgets::typedLabel(tr("Bank:"), "panel-text"), scriptBankLabel));
    scriptInfo->addLayout(infoRow(PageWidgets::typedLabel(tr("Line:"), "panel-text"), scriptLineLabel));
    scriptInfo->addLayout(infoRow(PageWidgets::typedLabel(tr("State:"), "panel-text"), scriptStateLabel));
    scriptInfo->addLayout(infoRow(scriptErrorCaptionLabel, scriptErrorLabel));

    // Installs the layout on statusAreaWidget(), which must not already have a layout for this to
    // take effect.
    auto* area = new QVBoxLayout(statusAreaWidget());
    area->setContentsMargins(0, 0, 0, 0);
    area->setSpacing(25);
    // A 100-pixel gap above the grid, in addition to the spacing of 25 between the items.
    area->addSpacing(100);
    area->addLayout(grid);
    area->addWidget(systemInfoPanel);
    area->addWidget(scriptInfoPanel);
    area->addStretch();
}

void LisarnView::setInterlockIndicator(Indicator::Color color, bool blink)
{
    interlockIndicator->setColor(color);
    // The same scheme is used for the interlock, status and powerlock lamps: the colour is set
    // first, then setBlink gets the wish, the shared interval and grey.
    interlockIndicator->setBlink(blink, lampBlinkInterval, Indicator::Grey);
}

void LisarnView::setStatusIndicator(Indicator::Color color, bool blink)
{
    statusIndicator->setColor(color);
    statusIndicator->setBlink(blink, lampBlinkInterval, Indicator::Grey);
}

void LisarnView::setStatusText(QString text)
{
    statusTextLabel->setText(text);
    // Empty text hides the label, so its grid row takes no room.
    statusTextLabel->setVisible(!text.isEmpty());
}

void LisarnView::setFilterMovingIndicator(Indicator::Color color, bool blink)
{
    // One flash per report, whatever the blink wish.
    Q_UNUSED(blink)
    filterMovingIndicator->setColor(Indicator::Grey);
    // The lamp is reset to grey, then setOneShoot gets the shared interval and the reported
    // colour.
    filterMovingIndicator->setOneShoot(lampBlinkInterval, color);
}

void LisarnView::setSerialNumber(QString text)
{
    serialNumberLabel->setText(text);
}

void LisarnView::setFirmwareVersion(QString text)
{
    firmwareVersionLabel->setText(text);
}

void LisarnView::slotLaserSetInterlockResetButtonVisible(bool visible)
{
    interlockResetButton->setVisible(visible);
}

void LisarnView::slotLaserSetResetButtonVisible(bool visible)
{
    resetButton->setVisible(visible);
}

void LisarnView::slotLaserSetPowerlockIndicator(Indicator::Color color, bool blink)
{
    powerlockIndicator->setColor(color);
    powerlockIndicator->setBlink(blink, lampBlinkInterval, Indicator::Grey);
}

void LisarnView::slotLaserSetPowerlockFeedback(double value)
{
    // Shows two decimals and a volt suffix, so 1.234 reads "1.23 V". QString::number formats in
    // the C locale, whatever the system locale.
    powerlockFeedbackLabel->setText(QString::number(value, 'f', 2) + QStringLiteral(" V"));
}

void LisarnView::priLaserShowResetPopup()
{
    // Goes through LisarnViewPrompts so a hook set with LisarnViewPrompts::set can take the place
    // of the real box.
    LisarnViewPrompts::showNotice(tr("Power cycle or emission on to complete reset operation."));
}
