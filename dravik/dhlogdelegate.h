#pragma once

#include "dravik_global.h"

#include <QStyledItemDelegate>

class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

// A row for a log column: a "Save log" button that toggles to "Cancel", a label and a progress
// bar. The delegate owns the row; it paints nothing itself.
class DRAVIK_EXPORT DHLogDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit DHLogDelegate(QObject* parent = nullptr);
    ~DHLogDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    QWidget* rowWidget() const { return editorWidget; }
    QPushButton* button() const { return saveButton; }
    bool isSaving() const { return saving; }

public slots:
    void slotSaveCancelClicked();

private:
    QWidget* editorWidget;
    QPushButton* saveButton;
    bool saving = false;
    QProgressBar* progressBar;
    QLabel* infoLabel;
};
