#include "fluorophoretagname.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtGui/QTextDocument>

namespace {

// Tooltips that look like markup are shown as rich text; a description is text, so such a
// one is converted to show literally (no styles, no images).
QString plainToolTip(const QString& desc)
{
    return Qt::mightBeRichText(desc) ? Qt::convertFromPlainText(desc, Qt::WhiteSpaceNormal) : desc;
}

} // namespace

FluorophoreTagName::FluorophoreTagName(const QString& name, const QString& desc, QGraphicsItem* parent)
    : QGraphicsSimpleTextItem(parent)
    , m_name(name)
    , m_desc(desc)
{
    setToolTip(plainToolTip(desc));
}

void FluorophoreTagName::setNameDesc(const QString& name, const QString& desc)
{
    prepareGeometryChange();
    m_name = name;
    m_desc = desc;
    setToolTip(plainToolTip(desc));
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
