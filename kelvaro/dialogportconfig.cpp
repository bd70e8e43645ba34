/*
 * Lets the user manage the handler's port list, its collections and the bus-scan settings in one
 * dialog. Every button acts on the handler at once. The constructor reloads the settings and
 * writes them back, Save writes the handler's state and Discard reloads the saved settings. After
 * each change an action calls RefreshLists, which rebuilds the collection combo box and both lists
 * from the handler, and then UpdateButtons, which enables the buttons for the current selection.
 * The members scanStartAddr and scanEndAddr follow the stored scan range so that Save can refuse a
 * reversed range, and showForcedFullRangeScan can show a full range without storing it.
 */
#include "dialogportconfig.h"

#include "dialogdevicescan.h"
#include "dialogpipecollection.h"
#include "dialogpipeeditor.h"
#include "kvhandler.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSpacerItem>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Every image this dialog shows comes from this resource folder.
const char* const ImageFolder = ":/DialogPortConfig/Images/";

QString image(const char* file)
{
    return QLatin1String(ImageFolder) + QLatin1String(file);
}

// The HTML wrapper makes Qt show the tip as rich text, which also lets callers add markup such as
// the bold lead of the advanced-settings tip.
QString richTip(const QString& text)
{
    return QStringLiteral("<html><head/><body><p>") + text + QStringLiteral("</p></body></html>");
}

template<typename T>
T* named(T* object, const char* name)
{
    object->setObjectName(QLatin1String(name));
    return object;
}

// Tool button with a 16x16 icon from the resource folder, a short text and a rich-text tip.
QToolButton* toolButton(QWidget* parent, const char* name, const char* icon, const QString& text,
                        const QString& tip)
{
    auto* button = named(new QToolButton(parent), name);
    button->setIcon(QIcon(image(icon)));
    button->setIconSize(QSize(16, 16));
    button->setText(text);
    button->setToolTip(richTip(tip));
    return button;
}

// Raised styled panel that frames the ports part and the collections part.
QFrame* panel(QWidget* parent, const char* name)
{
    auto* frame = named(new QFrame(parent), name);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    return frame;
}

// Expanding horizontal spacer; w and h only give its size hint.
QSpacerItem* hSpacer(int w, int h)
{
    return new QSpacerItem(w, h, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

// Expanding vertical spacer; one above and one below the arrow buttons keeps them centred.
QSpacerItem* vSpacer()
{
    return new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
}

} // namespace

// The dialog's widgets, built in code; the dialog owns them as their Qt parent.
struct DialogPortConfig::Form {
    QFrame* framePorts = nullptr;
    QFrame* frameCollection = nullptr;
    QLabel* labelHAdjust = nullptr;
    QToolButton* toolButPortCreate = nullptr;
    QToolButton* toolButPortDelete = nullptr;
    QToolButton* toolButEthScan = nullptr;
    QToolButton* toolButPortEdit = nullptr;
    QListWidget* listWidgetPorts = nullptr;
    QToolButton* toolButCollCreate = nullptr;
    QToolButton* toolButCollDelete = nullptr;
    QToolButton* toolButCollEdit = nullptr;
    QComboBox* comboBoxCollection = nullptr;
    QToolButton* toolButCollAppendPipe = nullptr;
    QToolButton* toolButCollRemovePipe = nullptr;
    QListWidget* listWidgetCollections = nullptr;
    QCheckBox* chkboxAdvancedSettings = nullptr;
    QGroupBox* grpboxAdvancedSettings = nullptr;
    QCheckBox* chkBoxLegacy = nullptr;
    QCheckBox* chkBoxEnableScanRange = nullptr;
    QSpinBox* spinBoxAddrLow = nullptr;
    QSpinBox* spinBoxAddrHigh = nullptr;
    QSpinBox* spinBoxSerialportTimeout = nullptr;
    QPushButton* pushButSave = nullptr;
    QPushButton* pushButDiscard = nullptr;

    void setupUi(QDialog* dialog);
};

void DialogPortConfig::Form::setupUi(QDialog* dialog)
{
    dialog->setObjectName(QStringLiteral("DialogPortConfig"));
    dialog->resize(373, 335);
    dialog->setWindowTitle(DialogPortConfig::tr("Form"));
    // Main grid: the ports frame at row 0 column 0 with the collections frame beside it, the
    // advanced checkbox in row 1, the advanced group in row 2 and Save and Discard in row 5; the
    // last two span both columns.
    auto* main = named(new QGridLayout(dialog), "gridLayout_7");

    // Ports.
    framePorts = panel(dialog, "framePorts");
    auto* portsGrid = named(new QGridLayout(framePorts), "gridLayout_4");
    portsGrid->setContentsMargins(0, 0, 0, 0);
    auto* portButtons = named(new QGridLayout(), "gridLayout");
    // Empty label above the port buttons. resizeEvent sets its height to that of the collection
    // combo box, which sits below the collection buttons, so both lists start at the same height.
    labelHAdjust = named(new QLabel(framePorts), "labelHAdjust");
    labelHAdjust->setMinimumHeight(20);
    auto* portsCaption = named(new QLabel(DialogPortConfig::tr("Ports:"), framePorts), "label");
    portsCaption->setMinimumHeight(30);
    toolButPortCreate = toolButton(framePorts, "toolButPortCreate", "AddItem_16.png",
                                   DialogPortConfig::tr("New"), DialogPortConfig::tr("Create new port"));
    toolButPortDelete = toolButton(framePorts, "toolButPortDelete", "DelItem_16.png",
                                   DialogPortConfig::tr("Del"), DialogPortConfig::tr("Delete selected port"));
    toolButEthScan = toolButton(framePorts, "toolButEthScan", "netCtrl16.png", DialogPortConfig::tr("..."),
                                DialogPortConfig::tr("Search Network for Marvo devices"));
    toolButPortEdit = toolButton(framePorts, "toolButPortEdit", "PencilColor_16.png",
                                 DialogPortConfig::tr("Edit"), DialogPortConfig::tr("Edit selected port"));
    portButtons->addWidget(labelHAdjust, 0, 0);
    portButtons->addWidget(portsCaption, 2, 0);
    portButtons->addWidget(toolButPortCreate, 2, 1);
    portButtons->addWidget(toolButPortDelete, 2, 2);
    portButtons->addWidget(toolButEthScan, 2, 3);
    portButtons->addItem(hSpacer(28, 13), 2, 4);
    portButtons->addWidget(toolButPortEdit, 2, 5);
    portsGrid->addLayout(portButtons, 0, 0);
    listWidgetPorts = named(new QListWidget(framePorts), "listWidgetPorts");
    portsGrid->addWidget(listWidgetPorts, 1, 0);
    main->addWidget(framePorts, 0, 0);

    // Collections.
    frameCollection = panel(dialog, "frameCollection");
    auto* collGrid = named(new QGridLayout(frameCollection), "gridLayout_3");
    collGrid->setContentsMargins(0, 0, 0, 0);
    auto* collButtons = named(new QGridLayout(), "gridLayout_2");
    auto* collCaption = named(new QLabel(DialogPortConfig::tr("Collections:"), frameCollection), "label_2");
    collCaption->setMinimumHeight(30);
    toolButCollCreate = toolButton(frameCollection, "toolButCollCreate", "AddItem_16.png",
                                   DialogPortConfig::tr("New"), DialogPortConfig::tr("Create new collection"));
    toolButCollDelete = toolButton(frameCollection, "toolButCollDelete", "DelItem_16.png",
                                   DialogPortConfig::tr("Del"), DialogPortConfig::tr("Delete the collection"));
    toolButCollEdit = toolButton(frameCollection, "toolButCollEdit", "PencilColor_16.png",
                                 DialogPortConfig::tr("Edit"), DialogPortConfig::tr("Rename the collection"));
    comboBoxCollection = named(new QComboBox(frameCollection), "comboBoxCollection");
    // Not editable, so only collections the handler knows can be chosen; RefreshLists fills it.
    comboBoxCollection->setEditable(false);
    comboBoxCollection->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    collButtons->addWidget(collCaption, 0, 0);
    collButtons->addWidget(toolButCollCreate, 0, 1);
    collButtons->addWidget(toolButCollDelete, 0, 2);
    collButtons->addItem(hSpacer(40, 20), 0, 3);
    collButtons->addWidget(toolButCollEdit, 0, 4);
    collButtons->addWidget(comboBoxCollection, 1, 0, 1, 5);
    // The buttons and the combo box sit above the member list in column 1; the arrow buttons fill
    // column 0, between the port list and the member list.
    collGrid->addLayout(collButtons, 0, 1);
    auto* moveButtons = named(new QVBoxLayout(), "verticalLayout_3");
    toolButCollAppendPipe = toolButton(frameCollection, "toolButCollAppendPipe", "Right_16.png",
                                       DialogPortConfig::tr("Append"),
                                       DialogPortConfig::tr("Add selected port to collection"));
    toolButCollRemovePipe = toolButton(frameCollection, "toolButCollRemovePipe", "Left_16.png",
                                       DialogPortConfig::tr("Remove"),
                                       DialogPortConfig::tr("Remove selected port from collection"));
    moveButtons->addItem(vSpacer());
    moveButtons->addWidget(toolButCollAppendPipe);
    moveButtons->addWidget(toolButCollRemovePipe);
    moveButtons->addItem(vSpacer());
    collGrid->addLayout(moveButtons, 1, 0);
    listWidgetCollections = named(new QListWidget(frameCollection), "listWidgetCollections");
    collGrid->addWidget(listWidgetCollections, 1, 1);
    main->addWidget(frameCollection, 0, 1);

    // Advanced settings.
    chkboxAdvancedSettings = named(new QCheckBox(DialogPortConfig::tr("Enable advanced settings."), dialog),
                                   "chkboxAdvancedSettings");
    chkboxAdvancedSettings->setToolTip(richTip(
        QStringLiteral("<span style=\" font-weight:700;\">")
        + DialogPortConfig::tr("Enable advanced settings: ") + QStringLiteral("</span>")
        + DialogPortConfig::tr("Is normally not needed, leave it disabled unless you have some special requirements.")));
    main->addWidget(chkboxAdvancedSettings, 1, 0);

    grpboxAdvancedSettings = named(new QGroupBox(dialog), "grpboxAdvancedSettings");
    auto* groupGrid = named(new QGridLayout(grpboxAdvancedSettings), "gridLayout_6");
    groupGrid->setHorizontalSpacing(6);
    groupGrid->setContentsMargins(9, 2, 9, 2);
    auto* rows = named(new QVBoxLayout(), "verticalLayout");
    groupGrid->addLayout(rows, 0, 0);

    auto* legacyRow = named(new QHBoxLayout(), "horizontalLayout_3");
    chkBoxLegacy = named(new QCheckBox(DialogPortConfig::tr("Use legacy bus scanning."), grpboxAdvancedSettings),
                         "chkBoxLegacy");
    chkBoxLegacy->setToolTip(richTip(DialogPortConfig::tr(
        "Master address set to 66 and the scanned range is set to 1-40. Unless the Specific bus scanning range is also specified.")));
    legacyRow->addWidget(chkBoxLegacy);
    rows->addLayout(legacyRow);

    auto* rangeRow = named(new QHBoxLayout(), "horizontalLayout");
    chkBoxEnableScanRange = named(new QCheckBox(DialogPortConfig::tr("Specific bus scanning range:"),
                                                grpboxAdvancedSettings),
                                  "chkBoxEnableScanRange");
    chkBoxEnableScanRange->setToolTip(
        richTip(DialogPortConfig::tr("Enable specific bus scanning address range between 0 and 255.")));
    spinBoxAddrLow = named(new QSpinBox(grpboxAdvancedSettings), "spinBoxAddrLow");
    spinBoxAddrLow->setRange(0, 255);
    spinBoxAddrLow->setMinimumWidth(50);
    spinBoxAddrLow->setToolTip(richTip(DialogPortConfig::tr("Available range 0-255, default is 1")));
    spinBoxAddrLow->setProperty("type", DialogPortConfig::tr("rounded"));
    auto* toLabel = named(new QLabel(DialogPortConfig::tr("to"), grpboxAdvancedSettings), "label_3");
    spinBoxAddrHigh = named(new QSpinBox(grpboxAdvancedSettings), "spinBoxAddrHigh");
    spinBoxAddrHigh->setRange(0, 255);
    // Shown only until the constructor loads the stored range from the handler.
    spinBoxAddrHigh->setValue(160);
    spinBoxAddrHigh->setMinimumWidth(50);
    spinBoxAddrHigh->setToolTip(richTip(DialogPortConfig::tr("Available range 0-255, default is 160")));
    spinBoxAddrHigh->setProperty("type", DialogPortConfig::tr("rounded"));
    rangeRow->addWidget(chkBoxEnableScanRange);
    rangeRow->addWidget(spinBoxAddrLow);
    rangeRow->addWidget(toLabel);
    rangeRow->addWidget(spinBoxAddrHigh);
    rangeRow->addItem(hSpacer(40, 20));
    rows->addLayout(rangeRow);

    auto* timeoutRow = named(new QHBoxLayout(), "horizontalLayout_4");
    const QString timeoutTip = richTip(
        DialogPortConfig::tr("USB &amp; Serialport message timeout 25-255 ms - Default 75ms")
        + QStringLiteral("<br/>")
        + DialogPortConfig::tr("Ethernet port timeout is specified individually for each network port."));
    auto* timeoutLabel = named(new QLabel(DialogPortConfig::tr("USB & Serialport message timeout:"),
                                          grpboxAdvancedSettings),
                               "label_4");
    timeoutLabel->setToolTip(timeoutTip);
    spinBoxSerialportTimeout = named(new QSpinBox(grpboxAdvancedSettings), "spinBoxSerialportTimeout");
    // The constructor replaces 75 with the stored value.
    spinBoxSerialportTimeout->setRange(25, 255);
    spinBoxSerialportTimeout->setValue(75);
    spinBoxSerialportTimeout->setToolTip(timeoutTip);
    timeoutRow->addWidget(timeoutLabel);
    timeoutRow->addWidget(spinBoxSerialportTimeout);
    timeoutRow->addItem(hSpacer(40, 20));
    rows->addLayout(timeoutRow);
    main->addWidget(grpboxAdvancedSettings, 2, 0, 1, 2);

    // Save and Discard.
    auto* buttonRow = named(new QHBoxLayout(), "horizontalLayout_2");
    pushButSave = named(new QPushButton(DialogPortConfig::tr("Save"), dialog), "pushButSave");
    pushButDiscard = named(new QPushButton(DialogPortConfig::tr("Discard"), dialog), "pushButDiscard");
    buttonRow->addItem(hSpacer(40, 20));
    buttonRow->addWidget(pushButSave);
    buttonRow->addWidget(pushButDiscard);
    main->addLayout(buttonRow, 5, 0, 1, 2);
}

DialogPortConfig::DialogPortConfig(KVHandler* handler, const QString& title, bool showCollections,
                                   int x, int y, QWidget* parent)
    : QDialog(parent)
    , form(new Form)
    , handler(handler)
    , showCollections(showCollections)
{
    form->setupUi(this);
    setWindowTitle(title);
    // (-1, -1) keeps the position chosen by the window system.
    if (x != -1 || y != -1)
        move(x, y);
    form->pushButSave->setIcon(QIcon(QPixmap(image("Check_16.png"))));
    form->pushButDiscard->setIcon(QIcon(QPixmap(image("Close_16.png"))));
    // Removes only the title-bar help button; the other flags are kept.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    // Start from the file: edits that were never saved are dropped.
    handler->LoadPipeSettings();
    handler->SavePipeSettings();

    // With the frame hidden, RefreshLists uses no collection, so every port is offered on the
    // left.
    form->frameCollection->setVisible(showCollections);

    connect(form->toolButPortCreate, &QToolButton::clicked, this, &DialogPortConfig::PortCreate);
    connect(form->toolButPortDelete, &QToolButton::clicked, this, &DialogPortConfig::PortDelete);
    connect(form->toolButPortEdit, &QToolButton::clicked, this, &DialogPortConfig::PortEdit);
    // Both a row change and a press refresh the buttons: a press also gives the list focus, and
    // selectedPort follows the focused list.
    connect(form->listWidgetPorts, &QListWidget::currentRowChanged, this, &DialogPortConfig::PortItemRowChanged);
    connect(form->listWidgetPorts, &QListWidget::itemPressed, this, &DialogPortConfig::PortItemPressed);
    connect(form->toolButEthScan, &QToolButton::clicked, this, &DialogPortConfig::DeviceScan);
    connect(form->toolButCollCreate, &QToolButton::clicked, this, &DialogPortConfig::CollectionCreate);
    connect(form->toolButCollDelete, &QToolButton::clicked, this, &DialogPortConfig::CollectionDelete);
    connect(form->toolButCollEdit, &QToolButton::clicked, this, &DialogPortConfig::CollectionEdit);
    connect(form->listWidgetCollections, &QListWidget::currentRowChanged, this,
            &DialogPortConfig::CollPortItemRowChanged);
    connect(form->listWidgetCollections, &QListWidget::itemPressed, this, &DialogPortConfig::CollPortItemPressed);
    connect(form->comboBoxCollection, &QComboBox::currentTextChanged, this, &DialogPortConfig::CurrCollTextChanged);
    connect(form->toolButCollAppendPipe, &QToolButton::clicked, this, &DialogPortConfig::AddCollectionItem);
    connect(form->toolButCollRemovePipe, &QToolButton::clicked, this, &DialogPortConfig::DelCollectionItem);

    // Each value is set before its widget is connected, so no setter runs here.
    form->chkboxAdvancedSettings->setChecked(handler->GetAdvancedSettingsEnabled());
    // Visibility follows the stored flag, as AdvancedSettingsChanged later does.
    form->grpboxAdvancedSettings->setVisible(handler->GetAdvancedSettingsEnabled());
    connect(form->chkboxAdvancedSettings, &QCheckBox::clicked, this, &DialogPortConfig::AdvancedSettingsChanged);
    form->chkBoxLegacy->setChecked(handler->GetLegacyScanningStatus());
    connect(form->chkBoxLegacy, &QCheckBox::clicked, this, &DialogPortConfig::LegacyScanningChanged);
    form->chkBoxEnableScanRange->setChecked(handler->GetSpecificScanRangeStatus());
    connect(form->chkBoxEnableScanRange, &QCheckBox::clicked, this, &DialogPortConfig::SpecificScanStatusChanged);
    // Fills both members with the stored range; Config_Save checks these.
    handler->GetSpecificScanRange(scanStartAddr, scanEndAddr);
    form->spinBoxAddrLow->setValue(scanStartAddr);
    form->spinBoxAddrHigh->setValue(scanEndAddr);
    connect(form->spinBoxAddrLow, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &DialogPortConfig::SpecificScanRangeChangedLow);
    connect(form->spinBoxAddrHigh, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &DialogPortConfig::SpecificScanRangeChangedHigh);
    form->spinBoxSerialportTimeout->setValue(handler->GetSerialportTimeout());
    connect(form->spinBoxSerialportTimeout, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &DialogPortConfig::SerialportTimeoutChanged);
    connect(form->pushButSave, &QPushButton::clicked, this, &DialogPortConfig::Config_Save);
    connect(form->pushButDiscard, &QPushButton::clicked, this, &DialogPortConfig::Config_Discard);

    // Empty names keep the current rows. On the first fill the combo box selects its blank item,
    // so no collection is chosen and all ports are offered.
    RefreshLists(QString(), QString());
    UpdateButtons();
}

DialogPortConfig::~DialogPortConfig()
{
    delete form;
}

// Shows the forced scan range 0..255 with the legacy and specific-range boxes checked and all scan
// controls locked, without writing any of it to the handler. false unlocks the controls and shows
// the stored values again.
void DialogPortConfig::showForcedFullRangeScan(bool fullrange)
{
    forcedDisplay = fullrange;
    // setChecked does not emit clicked, so the stored advanced-settings flag is not changed here.
    form->chkboxAdvancedSettings->setChecked(fullrange || handler->GetAdvancedSettingsEnabled());
    form->grpboxAdvancedSettings->setVisible(form->chkboxAdvancedSettings->isChecked());

    form->chkBoxLegacy->setEnabled(!fullrange);
    form->chkBoxEnableScanRange->setEnabled(!fullrange);
    form->spinBoxAddrLow->setEnabled(!fullrange);
    form->spinBoxAddrHigh->setEnabled(!fullrange);

    // Forced values. In forced mode the members are left alone, so Save checks the stored range,
    // not 0..255.
    quint8 first = 0;
    quint8 last = 255;
    if (!fullrange) {
        handler->GetSpecificScanRange(first, last);
        // Back to the stored settings: the range the dialog checks and writes is the stored one.
        scanStartAddr = first;
        scanEndAddr = last;
    }
    // The spin box blockers keep setValue from reaching SpecificScanRangeChangedLow/High, which
    // would store 0..255 in the handler.
    const QSignalBlocker blockLegacy(form->chkBoxLegacy);
    const QSignalBlocker blockRange(form->chkBoxEnableScanRange);
    const QSignalBlocker blockLow(form->spinBoxAddrLow);
    const QSignalBlocker blockHigh(form->spinBoxAddrHigh);
    form->chkBoxLegacy->setChecked(fullrange || handler->GetLegacyScanningStatus());
    form->chkBoxEnableScanRange->setChecked(fullrange || handler->GetSpecificScanRangeStatus());
    form->spinBoxAddrLow->setValue(first);
    form->spinBoxAddrHigh->setValue(last);
}

void DialogPortConfig::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Matched on every resize, since the combo box's height follows the layout.
    form->labelHAdjust->setMinimumHeight(form->comboBoxCollection->height());
}

// Both lists as wide as the longest name either holds (every port is in one of them), so that
// no name needs scrolling sideways and a name keeps its room when it moves to the other list.
static void fitNames(std::initializer_list<QListWidget*> lists)
{
    // E.g. a longest name of 120 pixels, a 1-pixel frame and a 17-pixel scroll bar give 120 + 2 +
    // 17 = 139 pixels for each list.
    int widest = 0;
    for (const QListWidget* list : lists)
        widest = qMax(widest, list->sizeHintForColumn(0));
    for (QListWidget* list : lists)
        list->setMinimumWidth(widest + 2 * list->frameWidth() + list->verticalScrollBar()->sizeHint().width());
}

// collection picks that entry of the combo box and port picks that row of the port list; an empty
// string keeps the current entry or row by position.
void DialogPortConfig::RefreshLists(const QString& collection, const QString& port)
{
    const QStringList collectionNames = handler->GetCollectionNames();
    {
        // Blocked so that clear and addItems do not emit currentTextChanged, which would reach
        // CurrCollTextChanged and call this method again mid-rebuild.
        const QSignalBlocker blocker(form->comboBoxCollection);
        // Remembered by position, not by name, before clear resets it.
        int index = form->comboBoxCollection->currentIndex();
        form->comboBoxCollection->clear();
        // The blank first entry stands for no collection and disables the collection buttons.
        form->comboBoxCollection->addItem(QString());
        form->comboBoxCollection->addItems(collectionNames);
        // findText gives -1 for an unknown name, and then the entry chosen by the rebuild stays.
        if (!collection.isEmpty())
            index = form->comboBoxCollection->findText(collection, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index != -1)
            form->comboBoxCollection->setCurrentIndex(index);
    }

    // Read after the combo box is set, so a collection chosen by the caller gets its members in
    // this same call.
    const QString current = showCollections ? form->comboBoxCollection->currentText() : QString();
    const QStringList members = handler->GetCollectionPipeNames(current);
    QStringList offered = handler->GetPipeNames(false);
    // Members of the current collection are taken out of the offered ports, so a port shows in
    // only one of the two lists.
    if (!current.isEmpty()) {
        for (const QString& member : members)
            offered.removeAll(member);
    }

    // Keeps the old row by position unless select names an item, and clamps to the last row. E.g.
    // row 4 in a list that now has 3 items becomes row 2, and an empty list gets row -1, no
    // current item.
    auto fill = [](QListWidget* list, const QStringList& names, const QString& select) {
        // Blocked so that currentRowChanged does not run UpdateButtons on a half-built list;
        // callers run it afterwards.
        const QSignalBlocker blocker(list);
        int row = list->currentRow();
        list->clear();
        list->addItems(names);
        if (!select.isEmpty()) {
            const int found = names.indexOf(select);
            if (found >= 0)
                row = found;
        }
        if (row >= list->count())
            row = list->count() - 1;
        list->setCurrentRow(row);
    };
    fill(form->listWidgetPorts, offered, port);
    // The member list never selects by name, even after a collection item was added.
    fill(form->listWidgetCollections, members, QString());
    fitNames({ form->listWidgetPorts, form->listWidgetCollections });

    // While the forced full range is shown, the display stays forced and the handler's answers
    // (the forced values) must not flow back into the stored range through the spin boxes.
    if (forcedDisplay)
        return;
    form->chkBoxLegacy->setChecked(handler->GetLegacyScanningStatus());
    form->chkBoxEnableScanRange->setChecked(handler->GetSpecificScanRangeStatus());
    // The members are loaded before the spin boxes are set. setValue is not blocked here, and each
    // valueChanged writes both members back to the handler, so they must already hold the stored
    // pair or one end would be overwritten.
    handler->GetSpecificScanRange(scanStartAddr, scanEndAddr);
    // Copied first because the spin box slots reassign the members during the two setValue calls.
    const quint8 first = scanStartAddr;
    const quint8 last = scanEndAddr;
    form->spinBoxAddrLow->setValue(first);
    form->spinBoxAddrHigh->setValue(last);
}

// Only the list that has keyboard focus counts, so an action works on the list the user last used.
// With neither list focused the result is empty, and Edit and Delete do nothing.
QString DialogPortConfig::selectedPort() const
{
    const QListWidget* ports = form->listWidgetPorts;
    const QListWidget* members = form->listWidgetCollections;
    if (ports->hasFocus() && ports->currentItem())
        return ports->currentItem()->text();
    if (members->hasFocus() && members->currentItem())
        return members->currentItem()->text();
    return QString();
}

void DialogPortConfig::UpdateButtons()
{
    const bool haveCollection = !form->comboBoxCollection->currentText().isEmpty();
    form->toolButCollEdit->setEnabled(haveCollection);
    form->toolButCollDelete->setEnabled(haveCollection);
    form->toolButCollAppendPipe->setEnabled(haveCollection);
    form->toolButCollRemovePipe->setEnabled(haveCollection);

    // Disabled first, then enabled only for a valid network port; serial ports cannot be edited or
    // deleted here.
    form->toolButPortEdit->setEnabled(false);
    form->toolButPortDelete->setEnabled(false);
    const QString port = selectedPort();
    if (!port.isEmpty()) {
        const KVPipeListEntry entry = handler->GetPipe(port);
        if (entry.isValid() && !entry.pipeSerial()) {
            form->toolButPortEdit->setEnabled(true);
            form->toolButPortDelete->setEnabled(true);
        }
    }
}

void DialogPortConfig::PortItemRowChanged(int)
{
    UpdateButtons();
}

void DialogPortConfig::PortItemPressed(QListWidgetItem*)
{
    UpdateButtons();
}

void DialogPortConfig::CollPortItemRowChanged(int)
{
    UpdateButtons();
}

void DialogPortConfig::CollPortItemPressed(QListWidgetItem*)
{
    UpdateButtons();
}

void DialogPortConfig::CurrCollTextChanged(const QString& collname)
{
    RefreshLists(collname, QString());
    UpdateButtons();
}

// The editor opens with its top-left corner at this dialog's centre; e.g. a dialog at x = 100 that
// is 373 wide gives x = 286.
void DialogPortConfig::openPortEditor(const QString& title, const QString& portName)
{
    QString name = portName;
    DialogPipeEditor editor(handler, title, &name, false, x() + width() / 2, y() + height() / 2, this);
    if (editor.exec() == QDialog::Accepted) {
        // Selects the saved port. If it belongs to the current collection, it is not in the port
        // list and the old row stays.
        RefreshLists(QString(), name);
        UpdateButtons();
    }
}

void DialogPortConfig::PortCreate()
{
    // The editor shows the new-port form unless a network port named New already exists, which it
    // would then edit.
    openPortEditor(tr("Create new network port"), QStringLiteral("New"));
}

void DialogPortConfig::PortEdit()
{
    // An empty selection gives an invalid entry and returns here.
    const KVPipeListEntry entry = handler->GetPipe(selectedPort());
    if (!entry.isValid() || entry.pipeSerial())
        return;
    openPortEditor(tr("Edit selected network port"), entry.pipeName());
}

void DialogPortConfig::PortDelete()
{
    const KVPipeListEntry entry = handler->GetPipe(selectedPort());
    if (!entry.isValid() || entry.pipeSerial())
        return;
    // After deletion no name is selected; the port list keeps its row by position.
    handler->NetworkPipeDel(entry.pipeName());
    RefreshLists(QString(), QString());
    UpdateButtons();
}

void DialogPortConfig::DeviceScan()
{
    QString name;
    // name receives the created port's name, which is then selected in the port list.
    DialogDeviceScan scan(handler, &name, this);
    if (scan.exec() == QDialog::Accepted) {
        RefreshLists(QString(), name);
        UpdateButtons();
    }
}

void DialogPortConfig::openCollectionDialog(const QString& initialName, bool renameMode)
{
    QString name = initialName;
    // Create and rename use the same title; renameMode decides which handler call runs.
    DialogPipeCollection dialog(handler, tr("Enter new collection name"), &name, renameMode, this);
    if (dialog.exec() == QDialog::Accepted) {
        // Selects the new or renamed collection, whose members are filled in the same refresh.
        RefreshLists(name, QString());
        UpdateButtons();
    }
}

void DialogPortConfig::CollectionCreate()
{
    openCollectionDialog(QStringLiteral("New collection"), false);
}

void DialogPortConfig::CollectionEdit()
{
    const QString current = form->comboBoxCollection->currentText();
    // The blank entry means no collection, so there is nothing to rename.
    if (current.isEmpty())
        return;
    openCollectionDialog(current, true);
}

void DialogPortConfig::CollectionDelete()
{
    const QString current = form->comboBoxCollection->currentText();
    if (current.isEmpty())
        return;
    // Deletion happens only after Ok; NoButton lets Qt choose the default button.
    const auto answer = QMessageBox::question(this, tr("Warning"), tr("Delete collection '%1' ?").arg(current),
                                              QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::NoButton);
    if (answer != QMessageBox::Ok)
        return;
    handler->CollectionDel(current);
    RefreshLists(QString(), QString());
    UpdateButtons();
}

// Texts of all selected items; with the list widgets' default single selection this holds at most
// one name.
static QStringList selectedTexts(const QListWidget* list)
{
    QStringList texts;
    const QList<QListWidgetItem*> items = list->selectedItems();
    for (const QListWidgetItem* item : items)
        texts.append(item->text());
    return texts;
}

void DialogPortConfig::AddCollectionItem()
{
    const QString current = form->comboBoxCollection->currentText();
    const QStringList ports = selectedTexts(form->listWidgetPorts);
    if (current.isEmpty() || ports.isEmpty())
        return;
    // The refresh then moves the added ports from the port list to the member list, because
    // members are removed from the offered ports.
    handler->CollectionAddPipes(current, ports);
    RefreshLists(QString(), QString());
    UpdateButtons();
}

void DialogPortConfig::DelCollectionItem()
{
    const QString current = form->comboBoxCollection->currentText();
    const QStringList ports = selectedTexts(form->listWidgetCollections);
    if (current.isEmpty() || ports.isEmpty())
        return;
    // The removed ports reappear in the port list after the refresh.
    handler->CollectionDelPipes(current, ports);
    RefreshLists(QString(), QString());
    UpdateButtons();
}

void DialogPortConfig::AdvancedSettingsChanged()
{
    handler->SetAdvancedSettingsEnabled(form->chkboxAdvancedSettings->isChecked());
    // Visibility follows the handler's answer, not the checkbox, so the group shows only if the
    // flag was stored.
    form->grpboxAdvancedSettings->setVisible(handler->GetAdvancedSettingsEnabled());
}

void DialogPortConfig::LegacyScanningChanged()
{
    // Stored in the handler at once; only Save keeps it past Discard.
    handler->SetLegacyScanningStatus(form->chkBoxLegacy->isChecked());
}

void DialogPortConfig::SpecificScanStatusChanged()
{
    handler->SetSpecificScanRangeStatus(form->chkBoxEnableScanRange->isChecked());
}

void DialogPortConfig::SpecificScanRangeChangedLow(int value)
{
    // Clamped before narrowing to quint8, so e.g. 300 becomes 255 rather than wrapping to 44; the
    // other end of the range comes from its member.
    scanStartAddr = quint8(qBound(0, value, 255));
    handler->SetSpecificScanRange(scanStartAddr, scanEndAddr);
}

void DialogPortConfig::SpecificScanRangeChangedHigh(int value)
{
    scanEndAddr = quint8(qBound(0, value, 255));
    handler->SetSpecificScanRange(scanStartAddr, scanEndAddr);
}

void DialogPortConfig::SerialportTimeoutChanged(int value)
{
    // The spin box already limits the value to 25..255; the clamp only guards the narrowing.
    handler->SetSerialportTimeout(quint8(qBound(0, value, 255)));
}

void DialogPortConfig::Config_Save()
{
    // Only a reversed range is refused: low 200 and high 100 give a warning and keep the dialog
    // open without saving, while equal ends pass.
    if (scanStartAddr > scanEndAddr) {
        QMessageBox::warning(this, QStringLiteral("Warning"),
                             QStringLiteral("Warning\nInvalid bus scanning range specified."), QMessageBox::Ok);
        return;
    }
    // Writes the handler's current state, including every change made in this dialog, before
    // closing with Accepted.
    handler->SavePipeSettings();
    accept();
}

void DialogPortConfig::Config_Discard()
{
    // Reloads the saved settings, dropping every change the dialog made to the handler since it
    // opened.
    handler->LoadPipeSettings();
    reject();
}
