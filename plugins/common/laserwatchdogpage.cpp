#include "laserwatchdogpage.h"

#include "pagewidgets.h"

#include "combobox.h"
#include "comboboxng.h"
#include "fieldmark.h"
#include "lineeditnumber.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

LaserWatchdogPage::LaserWatchdogPage(QWidget* parent)
    : LaserWatchdogPage(Variant::Indented, parent)
{
}

LaserWatchdogPage::LaserWatchdogPage(Variant variant, QWidget* parent)
    : QWidget(parent)
{
    const bool mainLaser = variant == Variant::MainLaser;
    const int rowIndent = mainLaser ? 0 : 25;

    QWidget* chooser = nullptr;
    if (mainLaser) {
        m_chooser = new ComboBox;
        m_chooser->setObjectName(QStringLiteral("watchdogChooser"));
        m_chooser->setProperty("type", QStringLiteral("label"));
        m_chooser->addItem(tr("OFF"));
        m_chooser->addItem(tr("ON"));
        // Pellix's chooser emits only for the user's pick.
        connect(m_chooser, &ComboBox::currentIndexChanged, this, &LaserWatchdogPage::watchdogChanged);
        chooser = m_chooser;
    } else {
        m_combo = new ComboBoxNG;
        m_combo->setObjectName(QStringLiteral("watchdogCombo"));
        m_combo->setProperty("type", QStringLiteral("label"));
        m_combo->addItem(tr("OFF"));
        m_combo->addItem(tr("ON"));
        connect(m_combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &LaserWatchdogPage::watchdogChanged);
        chooser = m_combo;
    }

    auto* enableRow = new QHBoxLayout;
    enableRow->setContentsMargins(rowIndent, 0, 0, 0);
    enableRow->addWidget(PageWidgets::typedLabel(tr("Enable watchdog"), "label"));
    enableRow->addStretch();
    enableRow->addWidget(chooser, 0, Qt::AlignRight);

    m_timeout = new LineEditNumber;
    m_timeout->setObjectName(mainLaser ? QStringLiteral("watchdogTimeout") : QStringLiteral("watchdogTimeoutEdit"));
    m_timeout->QObject::setProperty("flat", true);
    m_timeout->QObject::setProperty("type", QStringLiteral("label"));
    m_timeout->setMaximumWidth(50);
    m_timeout->enableTimeout(true);
    m_timeout->setDarkBackground();
    // A number the register cannot hold (or no number at all) is refused: nothing is sent, the
    // field keeps what was typed, marked with the allowed range, while the user is in it, and
    // tells "Not taken" and shows the value in force once they leave it.
    m_timeout->setEntryCheck(&LaserWatchdogPage::timeoutRefusal);

    auto* timeoutRow = new QHBoxLayout;
    timeoutRow->setContentsMargins(rowIndent, 0, 0, 0);
    timeoutRow->setSpacing(5);
    timeoutRow->addWidget(PageWidgets::typedLabel(tr("Watchdog timeout"), "label"));
    timeoutRow->addStretch();
    timeoutRow->addWidget(m_timeout, 0, Qt::AlignRight);
    timeoutRow->addWidget(PageWidgets::typedLabel(tr("s"), "label"), 0, Qt::AlignRight);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(25, 0, 25, mainLaser ? 25 : 0);
    layout->setSpacing(10);
    layout->addWidget(PageWidgets::typedLabel(tr("Watchdog"), "heading"));
    layout->addLayout(enableRow);
    layout->addLayout(timeoutRow);
    if (!mainLaser)
        layout->addStretch();

    connect(m_timeout, &LineEditNumber::numberSaved, this, &LaserWatchdogPage::confirmTimeout);
}

LaserWatchdogPage::~LaserWatchdogPage() = default;

bool LaserWatchdogPage::timeoutFromNumber(double value, int* timeout)
{
    // The number typed must lie in the range, not only its whole part: -0.5 and 255.9 are refused.
    if (!std::isfinite(value) || value < 0.0 || value > double(MaxTimeout))
        return false;
    *timeout = int(std::trunc(value));
    return true;
}

QString LaserWatchdogPage::timeoutRefusal(const QString& text)
{
    bool isNumber = false;
    const double value = text.toDouble(&isNumber);
    int timeout = 0;
    if (isNumber && timeoutFromNumber(value, &timeout))
        return QString();
    return FieldMark::rangeText(0, MaxTimeout, 0, tr("s"));
}

void LaserWatchdogPage::setWatchdog(int index)
{
    if (m_chooser)
        m_chooser->setCurrentIndex(index);
    else
        m_combo->setCurrentIndexWithoutEmits(index);
}

void LaserWatchdogPage::setWatchdogTimeout(int timeout)
{
    m_timeout->setNumber(timeout, 0, false);
}

void LaserWatchdogPage::confirmTimeout(double value)
{
    // The field's check let only numbers the register holds through.
    int timeout = 0;
    if (!timeoutFromNumber(value, &timeout))
        return;
    // The field shows the whole seconds sent, not the decimals typed.
    if (m_timeout->text() != QString::number(timeout))
        setWatchdogTimeout(timeout);
    emit watchdogTimeoutChanged(timeout);
}
