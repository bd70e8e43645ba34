#pragma once

#include <QMenuBar>

class QLabel;

// The script editor window's menu bar, with a label in its top-right corner that names the
// bank being edited.
class LisarnMenuBar : public QMenuBar
{
    Q_OBJECT

public:
    explicit LisarnMenuBar(QWidget* parent = nullptr);

    void setScriptIdentifier(const QString& text);
    QString scriptIdentifier() const;

    // Diagnostic aid: writes every child widget's global position, geometry, names and whether
    // it contains the point to the debug output.
    void dumpWidgets(const QPoint& point) const;

private:
    QLabel* identifierLabel = nullptr;
};
