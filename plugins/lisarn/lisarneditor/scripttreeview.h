#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QTreeView>
#include <QVector>

// A tree view for the script model's command tree that keeps its columns fitted to their
// contents, at most once per 2500 ms however often the model reports changes.
class ScriptTreeView : public QTreeView
{
    Q_OBJECT

public:
    static constexpr qint64 ResizeInterval = 2500;

    explicit ScriptTreeView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;

    QList<int> pendingColumns() const { return m_pendingColumns; }
    void setAutoResize(bool on) { m_autoResize = on; }

public slots:
    void resizeColumnsToContents();
    void onResizeColumnsToContent(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                  const QVector<int>& roles = QVector<int>());
    void onResizeAllColumnsToContent();
    void onExpanded(const QModelIndex& index);
    void onCollapsed(const QModelIndex& index);

signals:
    // Emitted after each fitting with the columns fitted (for observers and tests).
    void columnsFitted(QList<int> columns);

private:
    bool m_autoResize = true;
    QElapsedTimer m_resizeTimer;
    QList<int> m_pendingColumns;
};
