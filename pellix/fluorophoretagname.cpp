#include "fluorophoretagname.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>

FluorophoreTagName::FluorophoreTagName(const QString& name, const QString& desc, QGraphicsItem* parent)
    : QGraphicsSimpleTextItem(parent)
    , m_name(name)
    , m_desc(desc)
{
    setToolTip(desc);
}

void FluorophoreTagName::setNameDesc(const QString& name, const QString& desc)
{
    prepareGeometryChange();
    m_name = name;
    m_desc = desc;
    setToolTip(desc);
    update();
}

QRectF FluorophoreTagName::boundingRect() const
{
    const QFontMetrics metrics(font());
    return QRectF(0, 0, metrics.horizontalAdvance(m_name) + 8, metrics.height() + 4);
}

void FluorophoreTagName::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QRectF r = boundingRect();
    painter->setFont(font());
    painter->setPen(Qt::white);
    painter->setBrush(QBrush(QColor(64, 64, 64, 180), Qt::SolidPattern));
    painter->drawRoundedRect(r, 4, 4, Qt::AbsoluteSize);
    painter->drawText(r, Qt::AlignCenter, m_name);
}
