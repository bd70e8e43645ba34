#pragma once

#include "pellix_global.h"

#include <QtWidgets/QGraphicsSimpleTextItem>

// The rounded name label the wavelength chart places over a fluorophore's peak. It paints its
// name itself; the description is its tooltip and the chart's hover text.
class PELLIX_EXPORT FluorophoreTagName : public QGraphicsSimpleTextItem
{
public:
    FluorophoreTagName(const QString& name, const QString& desc, QGraphicsItem* parent = nullptr);

    void setNameDesc(const QString& name, const QString& desc);
    QString name() const { return m_name; }
    QString description() const { return m_desc; }

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QString m_name;
    QString m_desc;
};
