#pragma once

#include "dravik_global.h"

#include <QStyledItemDelegate>

// A plain styled delegate for the current-firmware cells; it adds nothing to the base.
class DRAVIK_EXPORT CurrentFWDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit CurrentFWDelegate(QObject* parent = nullptr);
    ~CurrentFWDelegate() override;
};
