#pragma once

#include <QTableView>

#include <memory>

class FluorophoreListViewStyle;

// The table of the fluorophore manager: a table view that never draws a focus rectangle.
class FluorophoreListView : public QTableView
{
    Q_OBJECT

public:
    explicit FluorophoreListView(QWidget* parent = nullptr);
    ~FluorophoreListView() override;

private:
    // QWidget::setStyle does not take ownership.
    std::unique_ptr<FluorophoreListViewStyle> viewStyle;
};
