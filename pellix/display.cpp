/*
 * Shows text on a fixed grid of rows and columns. setText applies the replacement pairs in adding
 * order and cuts the result into rows, and paintEvent draws each row in white over the styled
 * background. The font size follows the widget's width through the aspect measured at
 * construction.
 */
#include "display.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtGui/QResizeEvent>
#include <QtWidgets/QStyleOption>

Display::Display(int rows, int columns, QWidget* parent)
    : QWidget(parent)
    , m_rows(rows)
    , m_columns(columns)
{
    setContentsMargins(10, 10, 10, 10);
    setMinimumSize(200, 80);
    setMaximumSize(200, 80);
    m_font.setFamily(QStringLiteral("Consolas"));
    m_font.setPixelSize(32);
    const int average = QFontMetrics(m_font).averageCharWidth();
    // The aspect is the font size over the average glyph width; for example, 16 px glyphs at 32 px
    // give 2.0.
    m_aspect = average > 0 ? 32.0 / average : 1.0;
    m_pixelSize = 18;
}

Display::~Display() = default;

void Display::setFontSize(int size)
{
    m_pixelSize = size;
    const double charWidth = size / m_aspect;
    setMinimumHeight(size * m_rows + 20);
    setMaximumHeight(size * m_rows + 20);
    const int width = static_cast<int>(m_columns * charWidth + 20);
    setMinimumWidth(width);
    setMaximumWidth(width);
    if (size > 0)
        m_font.setPixelSize(size);
}

void Display::addReplacement(QChar from, QChar to)
{
    m_replacements.append(QString(from) + to);
}

void Display::setText(const QString& text)
{
    m_lines.clear();
    QString shown = text;
    for (const QString& r : qAsConst(m_replacements))
        shown.replace(r.at(0), r.at(1), Qt::CaseSensitive);
    for (int row = 0; row < m_rows; ++row)
        m_lines.append(shown.mid(row * m_columns, m_columns));
}

void Display::resizeEvent(QResizeEvent* event)
{
    if (m_columns > 0) {
        // The integer division comes first: width 205 with ten columns gives 185 / 10 = 18, and 18
        // times aspect 2.0 gives 36 px.
        const int size = static_cast<int>((width() - 20) / m_columns * m_aspect);
        if (size > 0) {
            m_pixelSize = size;
            m_font.setPixelSize(size);
        }
    }
    QWidget::resizeEvent(event);
}

void Display::paintEvent(QPaintEvent* event)
{
    {
        QStyleOption option;
        option.initFrom(this);
        QPainter background(this);
        style()->drawPrimitive(QStyle::PE_Widget, &option, &background, this);
    }
    {
        QPainter painter(this);
        painter.setFont(m_font);
        painter.setPen(QColor(0xFF, 0xFF, 0xFF));
        for (int i = 0; i < m_rows && i < m_lines.size(); ++i)
            painter.drawText(QRect(10, 10 + i * m_pixelSize, width() - 20, m_pixelSize), 0,
                             m_lines.at(i));
    }
    QWidget::paintEvent(event);
}
