#include "laserwatchdogpage.h"

#include "pagewidgets.h"

#include "comboboxng.h"
#include "fieldmark.h"
#include "lineeditnumber.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

LaserWatchdogPage::LaserWatchdogPage(QWidget* parent)
    : QWidget(parent)
{
    m_watchdog = new ComboBoxNG;
    m_watchdog->setObjectName(QStringLiteral("watchdogCombo"));
    m_watchdog->setProperty("type", QStringLiteral("label"));
    m_watchdog->addItem(tr("OFF"));
    m_watchdog->addItem(tr("ON"));

    auto* enableRow = new QHBoxLayout;
    enableRow->setContentsMargins(25, 0, 0, 0);
    enableRow->addWidget(PageWidgets::typedLabel(tr("Enable watchdog"), "label"));
    enableRow->addStretch();
    enableRow->addWidget(m_watchdog, 0, Qt::AlignRight);

    m_timeout = new LineEditNumber;
    m_timeout->setObjectName(QStringLiteral("watchdogTimeoutEdit"));
    m_timeout->QObject::setProperty("flat", true);
    m_timeout->QObject::setProperty("type", QStringLiteral("label"));
    m_timeout->setMaximumWidth(50);
    m_timeout->enableTimeout(true);
    m_timeout->setDarkBackground();

    auto* timeoutRow = new QHBoxLayout;
    timeoutRow->setContentsMargins(25, 0, 0, 0);
    timeoutRow->setSpacing(5);
    timeoutRow->addWidget(PageWidgets::typedLabel(tr("Watchdog timeout"), "label"));
    timeoutRow->addStretch();
    timeoutRow->addWidget(m_timeout, 0, Qt::AlignRight);
    timeoutRow->addWidget(PageWidgets::typedLabel(tr("s"), "label"), 0, Qt::AlignRight);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(25, 0, 25, 0);
    layout->setSpacing(10);
    layout->addWidget(PageWidgets::typedLabel(tr("Watchdog"), "heading"));
    layout->addLayout(enableRow);
    layout->addLayout(timeoutRow);
    layout->addStretch();

    connect(m_watchdog, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &LaserWatchdogPage::watchdogChanged);
    connect(m_timeout, &LineEditNumber::numberSaved, this, &LaserWatchdogPage::newTimeout);
}

LaserWatchdogPage::~LaserWatchdogPage() = default;

bool LaserWatchdogPage::timeoutFromNumber(double value, int* timeout)
{
    if (!std::isfinite(value))
        return false;
    const double truncated = std::trunc(value);
    if (truncated < 0.0 || truncated > double(MaxTimeout))
        return false;
    *timeout = int(truncated);
    return true;
}

void LaserWatchdogPage::setWatchdog(int index)
{
    m_watchdog->setCurrentIndexWithoutEmits(index);
}

void LaserWatchdogPage::setWatchdogTimeout(int timeout)
{
    FieldMark::clear(m_timeout);
    m_timeout->setNumber(timeout, 0, false);
}

void LaserWatchdogPage::newTimeout(double value)
{
    // A number the register cannot hold is refused: nothing is sent, and the field keeps what
    // was typed, marked with the allowed range, until the next edit or the device's value.
    int timeout = 0;
    if (!timeoutFromNumber(value, &timeout)) {
        FieldMark::markOutOfRange(m_timeout, 0, MaxTimeout, 0, tr("s"));
        return;
    }
    FieldMark::clear(m_timeout);
    emit watchdogTimeoutChanged(timeout);
}
