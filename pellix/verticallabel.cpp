/*
 * Draws a QLabel's text rotated a quarter turn, in a fixed Calibri font and a colour of its own,
 * ignoring the label's font. refreshSize re-derives the width and minimum height from that font
 * and the text whenever the size or the text changes. It also caches the indent offset that
 * paintEvent starts the text from.
 */
#include "verticallabel.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>

VerticalLabel::VerticalLabel(QWidget* parent)
    : VerticalLabel(QString(), parent)
{
}

VerticalLabel::VerticalLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
    m_fontSize = 18;
    refreshSize();
    m_fontColor = QColor(0xC5, 0xC6, 0xC6);
    refreshSize();
}

VerticalLabel::~VerticalLabel() = default;

void VerticalLabel::setFontSize(int size)
{
    m_fontSize = size;
    refreshSize();
    update();
}

void VerticalLabel::setFontColor(QColor color)
{
    m_fontColor = color;
    update();
}

void VerticalLabel::setText(const QString& text)
{
    QLabel::setText(text);
    refreshSize();
}

void VerticalLabel::refreshSize()
{
    // Measured with the same font paintEvent uses, so the size fits the painted text.
    const QFontMetrics metrics(QFont(QStringLiteral("Calibri"), m_fontSize));
    setMinimumWidth(metrics.height());
    setMaximumWidth(metrics.height());
    setMinimumHeight(metrics.horizontalAdvance(text()));
    // Half an X width per indent unit; QLabel's default indent of -1 and an indent of 0 both give
    // no offset. With an 11-pixel X and indent 3: 5 * 3 = 15.
    m_indentOffset = indent() > 0 ? (metrics.horizontalAdvance(QLatin1Char('X')) / 2) * indent() : 0;
}

QSize VerticalLabel::sizeHint() const
{
    // 16777215 is Qt's maximum widget size, so layouts are asked for all the height they have.
    return QSize(minimumWidth(), 16777215);
}

QSize VerticalLabel::minimumSizeHint() const
{
    return minimumSize();
}

void VerticalLabel::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    // Lets a style sheet paint the widget's background before the text.
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);

    painter.setFont(QFont(QStringLiteral("Calibri"), m_fontSize));
    // After the move to the right edge and the turn by 90 degrees, x runs down the widget and y
    // runs leftwards, so the text rectangle is height by width.
    painter.translate(width(), 0);
    painter.rotate(90);
    painter.setPen(m_fontColor);
    painter.drawText(QRect(QPoint(m_indentOffset, 0), QPoint(height() - 1, width() - 1)), int(alignment()), text());
}
