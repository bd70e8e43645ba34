#pragma once

#include "pellix_global.h"

#include <QtGui/QColor>
#include <QtWidgets/QLabel>

// A label that paints its text turned by 90 degrees clockwise, reading from top to bottom; the
// title of the vertical slider panels. It is exactly one font height wide and at least as high
// as the text is long.
class PELLIX_EXPORT VerticalLabel : public QLabel
{
    Q_OBJECT

public:
    explicit VerticalLabel(QWidget* parent = nullptr);
    explicit VerticalLabel(const QString& text, QWidget* parent = nullptr);
    ~VerticalLabel() override;

    int fontSize() const { return m_fontSize; }
    void setFontSize(int size);
    QColor fontColor() const { return m_fontColor; }
    void setFontColor(QColor color);

    // Sets the text and resizes the label to it. Hides QLabel::setText: a call through a QLabel
    // pointer sets the text without the resize.
    void setText(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshSize();

    int m_fontSize = 18;
    QColor m_fontColor = QColor(0xC5, 0xC6, 0xC6);
    int m_indentOffset = 0;
};
