/*
 * Shows a text label and an icon label side by side inside a QLabel. refresh rebuilds the row
 * layout whenever the icon placement changes.
 */
#include "iconlabel.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QHBoxLayout>

IconLabel::IconLabel(QWidget* parent)
    : IconLabel(QString(), parent)
{
}

IconLabel::IconLabel(const QString& text, QWidget* parent)
    : QLabel(parent)
    , m_textLabel(new QLabel(text, this))
    , m_iconLabel(new QLabel(this))
{
    setMargin(5);
    refresh();
}

void IconLabel::setText(const QString& text)
{
    m_textLabel->setText(text);
}

QString IconLabel::text() const
{
    return m_textLabel->text();
}

void IconLabel::setIcon(const QString& path)
{
    m_iconLabel->setPixmap(QPixmap(path));
}

void IconLabel::setIconDisplay(IconLabel::IconDisplay display)
{
    m_display = display;
    refresh();
}

void IconLabel::refresh()
{
    // A widget accepts a new layout only when it has none, so the old layout is deleted first. The
    // two labels are children of this widget, not of the layout, so they survive the deletion.
    delete layout();
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    switch (m_display) {
    case IconLeft:
        row->addWidget(m_iconLabel);
        row->addStretch(0);
        row->addWidget(m_textLabel);
        m_iconLabel->show();
        break;
    case IconRight:
        row->addWidget(m_textLabel);
        row->addStretch(0);
        row->addWidget(m_iconLabel);
        m_iconLabel->show();
        break;
    case NoIcon:
    default:
        row->addWidget(m_textLabel);
        m_iconLabel->hide();
        break;
    }
    setLayout(row);
}

QSize IconLabel::sizeHint() const
{
    const QSize text = m_textLabel->sizeHint();
    const QSize icon = m_iconLabel->sizeHint();
    // The width is both labels' widths plus 16 pixels, and the height is the taller label's
    // height.
    return QSize(text.width() + icon.width() + 16, qMax(text.height(), icon.height()));
}
