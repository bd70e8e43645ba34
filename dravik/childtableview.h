#pragma once

#include "dravik_global.h"

#include <QModelIndex>
#include <QPoint>
#include <QTableView>

// A table view of device rows with the same context-menu and tool-tip requests as the device
// tree view (without the widget argument).
class DRAVIK_EXPORT ChildTableView : public QTableView
{
    Q_OBJECT

public:
    explicit ChildTableView(QWidget* parent = nullptr);
    ~ChildTableView() override;

signals:
    void sigContextMenuRequest(const QModelIndex& index, int column, QPoint globalPos);
    void sigToolTipRequest(const QModelIndex& index, int column, QPoint globalPos);

public slots:
    void onCustomContextMenuRequested(const QPoint& pos);
    void onDataChanged(QModelIndex topLeft, QModelIndex bottomRight);
    void onCurrentChanged(const QModelIndex& current, const QModelIndex& previous);

protected:
    bool event(QEvent* event) override;

private:
    bool toolTipRequest(QEvent* event);
};
