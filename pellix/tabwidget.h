#pragma once

#include "pellix_global.h"

#include <QtWidgets/QTabWidget>

// QTabWidget under a name of its own, for the style sheet.
class PELLIX_EXPORT TabWidget : public QTabWidget
{
    Q_OBJECT

public:
    explicit TabWidget(QWidget* parent = nullptr);
    ~TabWidget() override;
};
