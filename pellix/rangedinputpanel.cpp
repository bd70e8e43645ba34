/*
 * Builds the two-row layout shared by the range panels and restyles it. addInputRows creates the
 * labels and unit labels, tags them and the caller's inputs with dynamic properties the style
 * sheet can match, and stacks a start row and a stop row in a column that it returns. The text
 * setters and setDarkBackground use the widgets that addInputRows stores, so it must run first.
 */
#include "rangedinputpanel.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QVBoxLayout>

namespace {

QLabel* makeLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setProperty("type", QStringLiteral("label"));
    return label;
}

void styleInput(QWidget* input)
{
    input->setProperty("flat", true);
    input->setProperty("type", QStringLiteral("label"));
    input->setMaximumWidth(120);
}

// Each row puts the label at the left, then a stretch, then the input and its unit pushed to the
// right, indented by sideMargin on both sides.
QHBoxLayout* makeRow(int sideMargin, QLabel* label, QWidget* input, QLabel* unit)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(sideMargin, 0, sideMargin, 0);
    row->setSpacing(4);
    row->addWidget(label);
    row->addStretch(25);
    row->addWidget(input);
    row->addWidget(unit);
    return row;
}

} // namespace

RangedInputPanel::RangedInputPanel(QWidget* parent)
    : QWidget(parent)
{
}

RangedInputPanel::~RangedInputPanel() = default;

QVBoxLayout* RangedInputPanel::addInputRows(int sideMargin, QWidget* startInput, QWidget* stopInput,
                                            const QString& startText, const QString& stopText,
                                            const QString& unitText)
{
    m_startLabel = makeLabel(startText);
    m_startInput = startInput;
    styleInput(m_startInput);
    m_startUnitLabel = makeLabel(unitText);
    m_stopLabel = makeLabel(stopText);
    m_stopInput = stopInput;
    styleInput(m_stopInput);
    m_stopUnitLabel = makeLabel(unitText);

    // The column is installed on this panel, which then owns the rows and their widgets.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 6, 0, 6);
    column->addLayout(makeRow(sideMargin, m_startLabel, m_startInput, m_startUnitLabel));
    column->addLayout(makeRow(sideMargin, m_stopLabel, m_stopInput, m_stopUnitLabel));
    return column;
}

void RangedInputPanel::setStartText(QString text)
{
    m_startLabel->setText(text);
}

void RangedInputPanel::setStopText(QString text)
{
    m_stopLabel->setText(text);
}

void RangedInputPanel::setUnitText(QString text)
{
    // The unit is kept for unitText as well as shown in both rows.
    m_unitText = text;
    m_startUnitLabel->setText(text);
    m_stopUnitLabel->setText(text);
}

void RangedInputPanel::setDarkBackground(bool dark)
{
    setProperty("widget-color", dark ? QStringLiteral("light-grey") : QStringLiteral("white"));
    const QString background = dark ? QStringLiteral("white") : QStringLiteral("dark");
    m_startInput->setProperty("background", background);
    m_stopInput->setProperty("background", background);
}

void RangedInputPanel::paintEvent(QPaintEvent* /*event*/)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
