/*
 * A menu bar with a label in its top-right corner that shows the script identifier; the setter and
 * getter go straight to that label's text. dumpWidgets writes each child widget's global origin,
 * geometry, names and whether its geometry holds the given point to the debug output.
 */
#include "lisarnmenubar.h"

#include <QDebug>
#include <QLabel>

LisarnMenuBar::LisarnMenuBar(QWidget* parent)
    : QMenuBar(parent)
    , identifierLabel(new QLabel(this))
{
    identifierLabel->setObjectName(QStringLiteral("ScriptIdentifier"));
    identifierLabel->setProperty("style", QStringLiteral("scriptidentifier"));
    setCornerWidget(identifierLabel, Qt::TopRightCorner);
}

void LisarnMenuBar::setScriptIdentifier(const QString& text)
{
    identifierLabel->setText(text);
}

QString LisarnMenuBar::scriptIdentifier() const
{
    return identifierLabel->text();
}

void LisarnMenuBar::dumpWidgets(const QPoint& point) const
{
    qDebug() << "testing";
    const QList<QWidget*> children = findChildren<QWidget*>();
    // geometry() is relative to each child's parent, so the point is tested in that parent's
    // coordinates.
    for (const QWidget* child : children) {
        qDebug() << child->mapToGlobal(QPoint(0, 0)) << child->geometry() << child->objectName()
                 << child->accessibleName() << (child->geometry().contains(point) ? "true" : "false");
    }
}
