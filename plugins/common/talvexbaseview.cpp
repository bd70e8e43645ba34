/*
 * Builds the settings pages and status-column widgets that the main-laser views share, from small
 * static label helpers up to whole pages. The static helpers make styled labels, value rows, the
 * lamp grid and the system-info panel, and fill a caller's StatusWidgets with pointers to what
 * they create. The page builders keep the widgets they need in members and relay the pages'
 * signals as the view's own. The setter slots write only into those widgets, and each does nothing
 * until its page has been built.
 */
#include "talvexbaseview.h"

#include "laserclockpage.h"
#include "laserwatchdogpage.h"

#include "button.h"
#include "indicator.h"
#include "lineedit.h"
#include "lineeditnumber.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>


TalvexBaseView::TalvexBaseView(QWidget* parent)
    : MainView(parent)
{
}

TalvexBaseView::~TalvexBaseView() = default;

QLabel* TalvexBaseView::heading(const QString& text)
{
    // Each label helper returns a new parentless label; ownership passes to whichever layout or
    // widget the caller adds it to.
    auto* label = new QLabel(text);
    // The dynamic property "type" is the only difference between the helpers; the styling keys on
    // its value.
    label->setProperty("type", QStringLiteral("heading"));
    return label;
}

QLabel* TalvexBaseView::caption(const QString& text)
{
    auto* label = new QLabel(text);
    label->setProperty("type", QStringLiteral("label"));
    return label;
}

QLabel* TalvexBaseView::styledLabel(const QString& text, const char* type)
{
    auto* label = new QLabel(text);
    label->setProperty("type", QLatin1String(type));
    return label;
}

// The caller must pass a non-null value pointer: it is filled with the right-hand label before
// return, so the caller can name or update that label later.
QWidget* TalvexBaseView::valueRow(const QString& captionText, QLabel** value)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(styledLabel(captionText, "panel-text"));
    // The stretch pushes the value label to the right edge whatever the caption's width.
    layout->addStretch();
    *value = styledLabel(QString(), "panel-text");
    layout->addWidget(*value, 0, Qt::AlignRight);
    return row;
}

QGridLayout* TalvexBaseView::createLampGrid(StatusWidgets* w)
{
    // Both RESET buttons share this look and differ only in their object name.
    const auto resetButton = [](const QString& name) {
        auto* button = new Button(QStringLiteral("RESET"));
        button->setObjectName(name);
        button->setSize(Button::Small);
        button->setColor(Button::DarkGrey);
        return button;
    };
    auto* grid = new QGridLayout;
    grid->setContentsMargins(25, 0, 25, 25);
    grid->setVerticalSpacing(10);
    // Column 0 holds the captions and takes all spare width, so buttons and lamps stay packed at
    // the right.
    grid->setColumnStretch(0, 1);
    w->interlockReset = resetButton(QStringLiteral("interlockResetButton"));
    w->reset = resetButton(QStringLiteral("resetButton"));
    w->interlockIndicator = new Indicator;
    w->interlockIndicator->setObjectName(QStringLiteral("interlockIndicator"));
    w->statusIndicator = new Indicator;
    w->statusIndicator->setObjectName(QStringLiteral("statusIndicator"));
    // The status text spans all three columns of row 2; its fixed height of 50 keeps the grid from
    // growing or shrinking as wrapped messages change length.
    w->statusText = styledLabel(QString(), "panel-text");
    w->statusText->setObjectName(QStringLiteral("statusText"));
    w->statusText->setWordWrap(true);
    w->statusText->setFixedHeight(50);
    w->statusText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(styledLabel(tr("Interlock"), "panel-label"), 0, 0);
    grid->addWidget(w->interlockReset, 0, 1, Qt::AlignRight);
    grid->addWidget(w->interlockIndicator, 0, 2, Qt::AlignRight);
    grid->addWidget(styledLabel(tr("Status"), "panel-label"), 1, 0);
    grid->addWidget(w->reset, 1, 1, Qt::AlignRight);
    grid->addWidget(w->statusIndicator, 1, 2, Qt::AlignRight);
    grid->addWidget(w->statusText, 2, 0, 1, 3);
    // Both rows keep their height while their buttons are hidden.
    grid->setRowMinimumHeight(0, w->interlockReset->height());
    grid->setRowMinimumHeight(1, w->reset->height());
    return grid;
}

QWidget* TalvexBaseView::createSystemInfoPanel(StatusWidgets* w)
{
    w->systemInfoPanel = new QWidget;
    w->systemInfoPanel->setObjectName(QStringLiteral("systemInfoPanel"));
    auto* info = new QVBoxLayout(w->systemInfoPanel);
    info->setContentsMargins(25, 0, 25, 25);
    info->setSpacing(5);
    info->addWidget(styledLabel(tr("System info"), "panel-label"));
    // valueRow fills serialNumber and firmwareVersion, so the object names can only be set after
    // these two calls.
    info->addWidget(valueRow(tr("Serial number:"), &w->serialNumber));
    info->addWidget(valueRow(tr("Firmware version:"), &w->firmwareVersion));
    w->serialNumber->setObjectName(QStringLiteral("serialNumberValue"));
    w->firmwareVersion->setObjectName(QStringLiteral("firmwareVersionValue"));
    return w->systemInfoPanel;
}

QWidget* TalvexBaseView::createWatchdogPage()
{
    // The page's two signals are forwarded unchanged, so the watchdog page and the view emit the
    // same values.
    m_watchdogPage = new LaserWatchdogPage(LaserWatchdogPage::Variant::MainLaser);
    connect(m_watchdogPage, &LaserWatchdogPage::watchdogChanged, this, &TalvexBaseView::watchdogChanged);
    connect(m_watchdogPage, &LaserWatchdogPage::watchdogTimeoutChanged, this,
            &TalvexBaseView::watchdogTimeoutChanged);
    return m_watchdogPage;
}

ComboBox* TalvexBaseView::watchdogChooser() const
{
    // Both watchdog accessors return null until createWatchdogPage has run.
    return m_watchdogPage ? m_watchdogPage->watchdogChooser() : nullptr;
}

LineEditNumber* TalvexBaseView::watchdogTimeoutField() const
{
    return m_watchdogPage ? m_watchdogPage->timeoutEdit() : nullptr;
}

QWidget* TalvexBaseView::createClockPage()
{
    // The kit's clock page, its parts under the names this view has always given them.
    auto* page = new LaserClockPage;
    // The page keeps ownership of its edits and button; the members only point at them for the
    // setter slots and the accessors.
    m_dateField = page->dateEdit();
    m_dateField->setObjectName(QStringLiteral("dateField"));
    m_timeField = page->timeEdit();
    m_timeField->setObjectName(QStringLiteral("timeField"));
    m_clockButton = page->setClockButton();
    m_clockButton->setObjectName(QStringLiteral("clockSetButton"));
    // A string-based connection relays the page's click as the view's clockButtonClicked.
    connect(page, SIGNAL(clockButtonClicked()), this, SIGNAL(clockButtonClicked()));
    return page;
}

QWidget* TalvexBaseView::createViewPage(const QStringList& checkBoxTexts, QList<QCheckBox*>* checkBoxes)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(25, 0, 25, 0);
    layout->setSpacing(15);
    layout->addWidget(heading(tr("View")));
    // Check boxes are appended to the caller's list in the order of checkBoxTexts; a null list
    // still creates the boxes but hands none back.
    for (const QString& text : checkBoxTexts) {
        auto* box = new QCheckBox(text);
        box->setProperty("flat", true);
        layout->addWidget(box);
        if (checkBoxes)
            checkBoxes->append(box);
    }
    layout->addSpacing(25);
    layout->addWidget(caption(tr("User text:")));
    m_userText = new LineEdit;
    m_userText->setObjectName(QStringLiteral("userTextField"));
    m_userText->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    m_userText->enableTimeout(true);
    // The properties are set through QObject explicitly, giving the line edit the same "type" and
    // "flat" styling keys as the labels and check boxes.
    m_userText->QObject::setProperty("type", QStringLiteral("label"));
    m_userText->QObject::setProperty("flat", true);
    m_userText->setDarkBackground();
    layout->addWidget(m_userText);

    // textSaved is relayed as userAreaChanged, so the extension receives only the text the field
    // reports as saved.
    connect(m_userText, SIGNAL(textSaved(QString)), this, SIGNAL(userAreaChanged(QString)));
    return page;
}

void TalvexBaseView::setWatchdog(int index)
{
    // Each setter slot ignores its call while its page is not built, so the extension may send
    // values before the pages exist.
    if (m_watchdogPage)
        m_watchdogPage->setWatchdog(index);
}

void TalvexBaseView::setWatchdogTimeout(int timeout)
{
    if (m_watchdogPage)
        m_watchdogPage->setWatchdogTimeout(timeout);
}

void TalvexBaseView::setDate(uchar day, uchar month, uchar year)
{
    // The date and time fields show text formatted by LaserClockPage from the three raw bytes.
    if (m_dateField)
        m_dateField->setText(LaserClockPage::formatDate(day, month, year));
}

void TalvexBaseView::setTime(uchar hour, uchar min, uchar sec)
{
    if (m_timeField)
        m_timeField->setText(LaserClockPage::formatTime(hour, min, sec));
}

void TalvexBaseView::setUserAreaText(QString text)
{
    if (m_userText)
        m_userText->setText(text);
}

void TalvexBaseView::newWatchdogTimeoutValue(double value)
{
    // Confirmation is passed to the watchdog page, which decides whether the number is accepted.
    if (m_watchdogPage)
        m_watchdogPage->confirmTimeout(value);
}
