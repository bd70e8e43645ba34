/*
 * Declares the sample option page, which overrides both pure virtual members of
 * OptionWidgetInterface.
 */
#pragma once

#include "optionwidgetinterface.h"

// The sample option page.
class TestOption : public OptionWidgetInterface
{
    Q_OBJECT

public:
    explicit TestOption(QObject* parent = nullptr);

    QPixmap optionIcon() override;
    QWidget* optionWidget() override;
};
