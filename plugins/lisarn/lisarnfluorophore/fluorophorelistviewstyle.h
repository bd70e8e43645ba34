#pragma once

#include <QProxyStyle>

// The style of the fluorophore manager's table: the application style without focus frames.
class FluorophoreListViewStyle : public QProxyStyle
{
    Q_OBJECT

public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
};
