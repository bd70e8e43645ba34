#pragma once

#include "pellix_global.h"

#include "qwidgetng.h"

// Content widget of a ScrollAreaNG; a class of its own so the style sheet can select it.
class PELLIX_EXPORT ScrollAreaNGContainer : public QWidgetNG
{
    Q_OBJECT

public:
    explicit ScrollAreaNGContainer(QWidget* parent = nullptr);
    ~ScrollAreaNGContainer() override;
};
