/*
 * Lays out one page of a script listing as numbered rows. The constructor stacks an inner line
 * layout above a stretch, so rows stay packed at the top, and each addLine call appends one row
 * below the previous ones.
 */
#include "lisarnprintpage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

LisarnPrintPage::LisarnPrintPage(int number, QWidget* parent)
    : QWidget(parent)
    , m_number(number)
{
    setObjectName(QStringLiteral("LisarnPrintPage"));
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_lines = new QVBoxLayout;
    m_lines->setContentsMargins(0, 0, 0, 0);
    m_lines->setSpacing(2);
    outer->addLayout(m_lines);
    outer->addStretch(100);
}

void LisarnPrintPage::addLine(int number, const QString& text)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("LisarnPrintLine"));
    auto* layout = new QHBoxLayout(row);
    layout->setSpacing(20);
    // Right-aligns the number in a field of eight characters, e.g. 42 becomes six spaces followed
    // by 42.
    auto* numberLabel = new QLabel(QStringLiteral("%1").arg(number, 8));
    numberLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* textLabel = new QLabel(text);
    textLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(numberLabel);
    layout->addWidget(textLabel, 10);
    m_lines->addWidget(row);
}
