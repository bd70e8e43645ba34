#pragma once

#include "pellix_global.h"

#include <QtWidgets/QTabBar>

// QTabBar under a name of its own, for the style sheet.
class PELLIX_EXPORT TabBar : public QTabBar
{
    Q_OBJECT

public:
    explicit TabBar(QWidget* parent = nullptr);
    ~TabBar() override;
};
