#pragma once

#include <QTextEdit>

// The description field of the fluorophore edit dialog.
class FluorophoreTextEdit : public QTextEdit
{
    Q_OBJECT

public:
    explicit FluorophoreTextEdit(const QString& text, QWidget* parent = nullptr);
    explicit FluorophoreTextEdit(QWidget* parent = nullptr);
};
