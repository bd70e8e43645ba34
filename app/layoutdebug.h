#pragma once

#include <QWidget>

namespace Ui {
class LayoutDebug;
}

// A form of placeholder labels, scroll areas and images for trying out layouts.
class LayoutDebug : public QWidget
{
    Q_OBJECT

public:
    explicit LayoutDebug(QWidget* parent = nullptr);
    ~LayoutDebug() override;

private:
    Ui::LayoutDebug* ui;
};
