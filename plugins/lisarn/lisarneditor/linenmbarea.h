#pragma once

#include <QWidget>

class ScriptEditor;

// The strip left of the script editor's text: breakpoint dots, line numbers, parse status bars
// and the cursor or runner marker. All drawing and mouse handling are the editor's.
class LineNmbArea : public QWidget
{
    Q_OBJECT

public:
    explicit LineNmbArea(ScriptEditor* editor);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    ScriptEditor* editor;
};
