/*
 * Builds the laser's Clock page as a column of caption rows, each with its value widget pushed to
 * the right, and turns the device's date and time bytes into zero-padded text for two read-only
 * fields. The Set button's click is passed on as clockButtonClicked; the page never writes the
 * clock itself. setDate and setTime only format and show, so any byte values, even out-of-range
 * ones, appear as given.
 */
#include "laserclockpage.h"

#include "pagewidgets.h"

#include "button.h"
#include "lineedit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Indents the caption 25 pixels; the stretch pushes the value widget to the right edge.
QLayout* row(const QString& caption, QWidget* value)
{
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(25, 0, 0, 0);
    layout->addWidget(PageWidgets::typedLabel(caption, "label"));
    layout->addStretch();
    layout->addWidget(value);
    return layout;
}

LineEdit* readOnlyField(const QString& name)
{
    auto* field = new LineEdit;
    field->setObjectName(name);
    field->QObject::setProperty("flat", true);
    field->QObject::setProperty("type", QStringLiteral("label"));
    field->setDarkBackground();
    field->setReadOnly(true);
    field->setAlignment(Qt::AlignRight);
    return field;
}

// The width is a minimum: 5 gives "05", while 123 stays "123".
QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

LaserClockPage::LaserClockPage(QWidget* parent)
    : QWidget(parent)
{
    m_date = readOnlyField(QStringLiteral("dateEdit"));
    m_time = readOnlyField(QStringLiteral("timeEdit"));
    m_setClock = new Button(tr("Set"));
    m_setClock->setObjectName(QStringLiteral("setClockButton"));
    m_setClock->setSize(Button::Small);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(25, 0, 25, 0);
    layout->setSpacing(10);
    layout->addWidget(PageWidgets::typedLabel(tr("Clock"), "heading"));
    layout->addLayout(row(tr("Date"), m_date));
    layout->addLayout(row(tr("Time"), m_time));
    layout->addLayout(row(tr("Set to computer clock"), m_setClock));
    layout->addStretch();

    connect(m_setClock, &QPushButton::clicked, this, &LaserClockPage::clockButtonClicked);
}

LaserClockPage::~LaserClockPage() = default;

QString LaserClockPage::formatDate(uchar day, uchar month, uchar year)
{
    // Year byte 24 becomes 2024, padded to four digits; the two-argument arg fills %1 and %2 at
    // once, and the last arg fills %3.
    return QStringLiteral("%1/%2/%3")
        .arg(twoDigits(day), twoDigits(month))
        .arg(2000 + int(year), 4, 10, QLatin1Char('0'));
}

QString LaserClockPage::formatTime(uchar hour, uchar min, uchar sec)
{
    return QStringLiteral("%1:%2:%3").arg(twoDigits(hour), twoDigits(min), twoDigits(sec));
}

void LaserClockPage::setDate(uchar day, uchar month, uchar year)
{
    m_date->setText(formatDate(day, month, year));
}

void LaserClockPage::setTime(uchar hour, uchar min, uchar sec)
{
    m_time->setText(formatTime(hour, min, sec));
}
