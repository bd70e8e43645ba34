/*
 * A thin widget that passes its width hint, painting and mouse presses and moves to its
 * ScriptEditor, which does all of that work.
 */
#include "linenmbarea.h"

#include "scripteditor.h"

// The editor is both the Qt parent and the target of every call.
LineNmbArea::LineNmbArea(ScriptEditor* editor)
    : QWidget(editor)
    , editor(editor)
{
}

QSize LineNmbArea::sizeHint() const
{
    return QSize(editor->lineNmbAreaWidth(), 0);
}

void LineNmbArea::paintEvent(QPaintEvent* event)
{
    editor->lineNmbAreaPaintEvent(event);
}

void LineNmbArea::mouseMoveEvent(QMouseEvent* event)
{
    editor->lineNmbAreaMouseMoveEvent(event);
}

void LineNmbArea::mousePressEvent(QMouseEvent* event)
{
    editor->lineNmbAreaMousePressEvent(event);
}
