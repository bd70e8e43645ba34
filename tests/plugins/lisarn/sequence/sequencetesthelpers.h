#pragma once

// Finding the parts of the sequence widgets by their style type and tool tips.

#include "lineeditnumberng.h"

#include <QAbstractButton>
#include <QList>
#include <QWidget>

template<typename T>
T* childOfType(QWidget* root, const char* type)
{
    const QList<T*> children = root->findChildren<T*>();
    for (T* child : children) {
        if (child->property("type").toString() == QLatin1String(type))
            return child;
    }
    return nullptr;
}

// The number editor inside the value group with this tool tip.
inline LineEditNumberNG* editorInGroup(QWidget* root, const QString& groupToolTip)
{
    const QList<QWidget*> groups = root->findChildren<QWidget*>();
    for (QWidget* group : groups) {
        if (group->toolTip() == groupToolTip)
            return group->findChild<LineEditNumberNG*>();
    }
    return nullptr;
}

inline LineEditNumberNG* editorWithToolTip(QWidget* root, const QString& toolTip)
{
    const QList<LineEditNumberNG*> editors = root->findChildren<LineEditNumberNG*>();
    for (LineEditNumberNG* editor : editors) {
        if (editor->toolTip() == toolTip)
            return editor;
    }
    return nullptr;
}
