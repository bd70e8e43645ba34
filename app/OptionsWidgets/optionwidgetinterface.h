#pragma once

#include <QObject>
#include <QPixmap>

class QWidget;

// An option page: its icon and a widget holding the page.
class OptionWidgetInterface : public QObject
{
    Q_OBJECT

public:
    explicit OptionWidgetInterface(QObject* parent = nullptr);
    ~OptionWidgetInterface() override;

    virtual QPixmap optionIcon() = 0;
    // A new widget without parent; the caller owns it.
    virtual QWidget* optionWidget() = 0;
};
